// El marco de la aplicación: menú lateral, barra superior y el área de la
// pantalla elegida, con los atajos globales y la terminal encima de todo.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import type { ComponentType } from 'react';
import type { Contexto, Intencion, Pantalla } from '../../contexto';
import {
  atajoGlobal,

  EncabezadoPantalla,
  idAreaPagina,
  marcaAccionesPantalla,
  marcaBotonPrincipal,
  marcaVacio,
  marcaVentanaPagina,
  Tarjeta,
} from '../../kit';
import { AvisoCorteRequerido } from '../../modulos/caja';
import type { AvisoSincronizacion } from '../../modulos/sincronizacion';
import { puedeVender } from '../../modulos/usuarios';
import { observarAdaptador } from '../../plataforma/baseDatos';
import { avisoActualizacion } from '../actualizaciones';
import { VentanaAtajos } from '../ayuda/VentanaAtajos';
import { BuscadorGlobal } from '../busqueda/BuscadorGlobal';
import { MenuCuenta } from '../cuenta/MenuCuenta';
import { CampanaNotificaciones, type AvisoSistemaMarco } from '../inicio/CampanaNotificaciones';
import { usarAlertas } from '../inicio/usarAlertas';
import { BarraSuperior } from './BarraSuperior';
import { MenuLateral } from './MenuLateral';
import { menuPermitido, nombreModulo, opcionDisponible, primeraOpcion } from './modulos';
import { navegacionInicial, navegar, recargar, regresar } from './navegacion';
import { lecturasPantalla } from './lecturasPantalla';
import { pantallaDe, registroPantallas } from './pantallas';
import { TerminalProvisional } from './TerminalProvisional';
import './marco.css';

export type PantallaTerminalProps = { contexto: Contexto; cotizacionId: string | null; alCerrar: () => void };

export const textoSinPantalla = 'Esta pantalla todavía no está lista.';

function SinPantalla() {
  return (
    <Tarjeta>
      <p>{textoSinPantalla}</p>
    </Tarjeta>
  );
}

const visible = (el: Element): el is HTMLElement => el instanceof HTMLElement && el.offsetParent !== null && !el.closest('[hidden]');

/** Hay un diálogo de página o un diálogo modal abierto. */
function hayDialogo(): boolean {
  return document.querySelector(`[${marcaVentanaPagina}], [role="dialog"][aria-modal="true"], dialog[open]`) !== null;
}

function enfocarBusquedaLista(): void {
  const area = document.getElementById(idAreaPagina);
  const campo = [...(area?.querySelectorAll('input[type="search"]') ?? [])].find(visible);
  (campo as HTMLInputElement | undefined)?.focus();
}

function pulsarNuevo(): void {
  const area = document.getElementById(idAreaPagina);
  if (!area) return;
  const candidatos = [
    ...area.querySelectorAll(`[${marcaAccionesPantalla}] [${marcaBotonPrincipal}], [${marcaVacio}] [${marcaBotonPrincipal}]`),
  ];
  const boton = candidatos.find((b): b is HTMLButtonElement => b instanceof HTMLButtonElement && !b.disabled && visible(b));
  boton?.click();
}

export interface PropsMarco {
  contexto: Contexto;
  nube: AvisoSincronizacion;
  pantallas?: Readonly<Record<string, Pantalla>>;
  Terminal?: ComponentType<PantallaTerminalProps>;
}

export function MarcoAplicacion({ contexto, nube, pantallas = registroPantallas, Terminal = TerminalProvisional }: PropsMarco) {
  const { permisos } = contexto;
  const menu = useMemo(() => menuPermitido(permisos), [permisos]);
  const [nav, setNav] = useState(() => navegacionInicial(primeraOpcion(menu)));
  const [terminal, setTerminal] = useState<{ cotizacionId: string | null } | null>(null);
  const [menuVisible, setMenuVisible] = useState(() => window.innerWidth >= 1000);
  const [atajos, setAtajos] = useState(false);
  const [buscador, setBuscador] = useState(false);
  const [pedidoFoco, setPedidoFoco] = useState(0);
  const focoAnterior = useRef<HTMLElement | null>(null);
  const vende = puedeVender(permisos);
  // Lo que la terminal escribe (ventas, cortes, clientes) cambia lo que muestra la pantalla de abajo.
  const escribioTerminal = useRef(false);
  const [generacion, setGeneracion] = useState(0);

  const puedeAbrir = useCallback((m: string, o: string) => opcionDisponible(menu, m, o), [menu]);
  const abrirOpcion = useCallback(
    (moduloId: string, opcion: string, intencion?: Intencion) => {
      // Un enlace viejo nunca abre una pantalla que el usuario no puede ver.
      if (!opcionDisponible(menu, moduloId, opcion)) return;
      escribioTerminal.current = false;
      setTerminal(null);
      setNav((n) => navegar(n, { moduloId, opcion, ...(intencion ? { intencion } : {}) }));
    },
    [menu],
  );
  const abrirTerminal = useCallback(() => setTerminal((t) => t ?? { cotizacionId: null }), []);
  const venderCotizacion = useCallback((cotizacionId: string) => setTerminal({ cotizacionId }), []);
  const cerrarTerminal = useCallback(() => {
    setTerminal(null);
    if (!escribioTerminal.current) return;
    escribioTerminal.current = false;
    setGeneracion((g) => g + 1);
  }, []);

  const { destino } = nav;
  // Las pantallas leen por un adaptador que cuenta sus consultas: las alertas esperan a que terminen.
  const lecturas = useMemo(() => lecturasPantalla(), []);
  // Tras cerrar una terminal que escribió, la pantalla recibe otro adaptador: sus cargadores cambian
  // y vuelve a leer sin desmontarse, con la búsqueda y la vista que el usuario tenía.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const adaptadorPantalla = useMemo(() => lecturas.envolver(contexto.adaptador), [lecturas, contexto.adaptador, generacion]);
  const contextoPantalla = useMemo<Contexto>(() => {
    const c: Contexto = { ...contexto, adaptador: adaptadorPantalla, venderCotizacion, abrirOpcion, puedeAbrir };
    if (destino.intencion) c.intencion = destino.intencion;
    else delete c.intencion;
    if (vende) c.abrirTerminal = abrirTerminal;
    else delete c.abrirTerminal;
    return c;
  }, [contexto, adaptadorPantalla, destino.intencion, venderCotizacion, abrirOpcion, puedeAbrir, vende, abrirTerminal]);

  const contextoTerminal = useMemo<Contexto>(() => {
    const adaptador = observarAdaptador(adaptadorPantalla, {
      lotes: () => {
        escribioTerminal.current = true;
      },
    });
    return { ...contextoPantalla, adaptador };
  }, [contextoPantalla, adaptadorPantalla]);

  const alertas = usarAlertas(contexto.adaptador, contexto.negocio.id, menu, `${destino.visita}:${terminal ? 'abierta' : 'cerrada'}`, {
    esperar: lecturas.calma,
  });

  const servicio = contexto.actualizaciones;
  const estadoActualizacion = useSyncExternalStore(
    (f) => servicio.suscribir(f),
    () => servicio.estado(),
  );
  const aviso = useMemo<AvisoSistemaMarco | null>(() => {
    const a = avisoActualizacion(estadoActualizacion, { puedeActualizar: opcionDisponible(menu, 'configuracion', 'Actualizaciones') });
    if (!a) return null;
    return { titulo: a.titulo, detalle: a.detalle, problema: false, alPulsar: () => abrirOpcion('configuracion', 'Actualizaciones') };
  }, [estadoActualizacion, menu, abrirOpcion]);

  // Los atajos del marco; lo que una pantalla ya atendió no se toca.
  const estado = useRef({ terminal, vende, abrirTerminal });
  estado.current = { terminal, vende, abrirTerminal };
  useEffect(() => {
    const alPulsar = (e: KeyboardEvent) => {
      const accion = atajoGlobal(e);
      if (!accion) return;
      if (accion === 'atajos') {
        e.preventDefault();
        setAtajos(true);
        return;
      }
      const { terminal: abierta, vende: puede, abrirTerminal: abrir } = estado.current;
      if (abierta) {
        // Con la terminal abierta las teclas son suyas; solo se evita la recarga del navegador.
        if (accion === 'bloquear' && e.key.toLowerCase() === 'r') e.preventDefault();
        return;
      }
      if (e.defaultPrevented && accion !== 'bloquear') return;
      e.preventDefault();
      if (accion === 'buscar_lista') {
        enfocarBusquedaLista();
        return;
      }
      if (hayDialogo()) return;
      switch (accion) {
        case 'vender':
          if (puede) abrir();
          break;
        case 'buscar':
          setBuscador(true);
          break;
        case 'menu':
          focoAnterior.current = document.activeElement instanceof HTMLElement ? document.activeElement : null;
          setMenuVisible(true);
          setPedidoFoco((n) => n + 1);
          break;
        case 'nuevo':
          pulsarNuevo();
          break;
        case 'atras':
          setNav((n) => regresar(n));
          break;
        case 'bloquear':
          break;
      }
    };
    document.addEventListener('keydown', alPulsar);
    return () => document.removeEventListener('keydown', alPulsar);
  }, []);

  const PantallaActual = pantallaDe(destino.moduloId, destino.opcion, pantallas) ?? SinPantalla;
  const conAvisoCorte = destino.moduloId !== 'inicio' && destino.moduloId !== 'caja' && puedeAbrir('caja', 'Corte de caja');

  return (
    <div className="marco">
      {menuVisible && (
        <MenuLateral
          menu={menu}
          negocio={contexto.negocio.nombre}
          actual={destino}
          abrir={abrirOpcion}
          vender={vende ? abrirTerminal : null}
          deInventario={alertas.deInventario}
          aviso={aviso}
          nube={nube}
          verNube={puedeAbrir('configuracion', 'Sincronización') ? () => abrirOpcion('configuracion', 'Sincronización') : null}
          pedidoFoco={pedidoFoco}
          focoAnterior={focoAnterior}
        />
      )}
      <div className="marco-cuerpo">
        <BarraSuperior
          menuVisible={menuVisible}
          alternarMenu={() => setMenuVisible((v) => !v)}
          puedeRegresar={nav.anteriores.length > 0}
          regresar={() => setNav((n) => regresar(n))}
          recargar={() => setNav((n) => recargar(n))}
          modulo={nombreModulo(destino.moduloId)}
          opcion={destino.opcion}
          buscar={() => setBuscador(true)}
          campana={
            <CampanaNotificaciones
              alertas={alertas.alertas}
              aviso={aviso}
              revisar={alertas.revisar}
              abrirOpcion={abrirOpcion}
              verPendientes={puedeAbrir('inicio', 'Pendientes') ? () => abrirOpcion('inicio', 'Pendientes') : null}
            />
          }
          cuenta={<MenuCuenta contexto={contextoPantalla} menu={menu} nube={nube} abrir={abrirOpcion} />}
        />
        <main id={idAreaPagina} className="area-pagina" tabIndex={-1} key={destino.visita} data-pantalla={`${destino.moduloId}.${destino.opcion}`}>
          {conAvisoCorte && <AvisoCorteRequerido contexto={{ ...contextoPantalla, abrirOpcion }} />}
          <EncabezadoPantalla titulo={destino.opcion}>
            <PantallaActual contexto={contextoPantalla} />
          </EncabezadoPantalla>
        </main>
      </div>
      {buscador && (
        <div className="buscador-fondo">
          <BuscadorGlobal contexto={contexto} menu={menu} alCerrar={() => setBuscador(false)} abrir={abrirOpcion} />
        </div>
      )}
      {terminal && <Terminal contexto={contextoTerminal} cotizacionId={terminal.cotizacionId} alCerrar={cerrarTerminal} />}
      {atajos && <VentanaAtajos alCerrar={() => setAtajos(false)} />}
    </div>
  );
}

