// La terminal de venta: a pantalla completa sobre el marco. El ticket se
// recalcula del carrito en cada cambio con el mismo camino de precios que la
// venta guardada; el lector de códigos es un teclado que escribe y da Enter.
import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { Dispatch, KeyboardEvent as EventoTeclaReact, ReactNode, RefObject, SetStateAction } from 'react';
import { AlertaError, atajoGlobal, AvisoRapido, Boton, BotonChico, Campo, CuadroAviso, EstadoCarga, Tecla, envioFormulario, marcaAreaArrastre, marcaTerminalVenta } from '../../../kit';
import {
  diasTranscurridos,
  ErrorDominio,
  formatearCantidad,
  formatearPesos,
  generarId,
  interpretarPesos,
  mensajeDeError,
  milesimasPorUnidad,
  numeroCotizacion,
  puedeEscribir,
  puedeHacer,
  reloj,
  textoPesosEdicion,
  zonaHorariaNegocio,
} from '../../../nucleo';
import type { Contexto } from '../../../contexto';
import { BotonesVentana, arrastrarVentana } from '../../../shell/barraTitulo';
import {
  abrirCaja,
  abrirCajonAMano,
  avisoCorte,
  dependenciasAperturaCajon,
  dependenciasCaja,
  evaluarReglaCorte,
  PantallaCorte,
} from '../../caja';
import { crearCliente, dependenciasClientes, type ClienteConSaldo } from '../../clientes';
import { abrirCajonSinEsperar, hayCajon as leerHayCajon } from '../../impresion';
import { hayQuienAutorice, type Autorizador } from '../../usuarios';
import { faltanParaGratis } from '../precios';
import { buscarCotizacion, estaVendida } from '../registrar';
import type { Descuento } from '../../../nucleo';
import {
  agregarAlCarrito,
  agregarCombo,
  ajustarALoQueHay,
  cambiarPresentacion,
  cobrarComoPaquete,
  faltantesInventario,
  fijarCantidad,
  quitarDelCarrito,
  sugerirPaquete,
  type Faltante,
} from '../terminal/carrito';
import {
  buscarMosaicos,
  buscarPorCodigo,
  etiquetaOrigenPrecio,
  precioMostrado,
  type ComboTerminal,
  type Encontrado,
} from '../terminal/catalogo';
import { cargarDatosTerminal, recargarTerminal, type CambioTerminal, type DatosTerminal } from '../terminal/datos';
import { guardarTicketEspera, resolverTicketEspera, type TicketEspera } from '../terminal/espera';
import { reimprimirUltimo } from '../terminal/impresionVenta';
import type { FormaPago } from '../terminal/pago';
import { accionTeclaRenglon, accionTeclaTerminal, vecinoEnDireccion, type Direccion } from '../terminal/teclas';
import { calcularTicketTerminal, type LineaTicket, type RenglonCotizadoTerminal, type TicketTerminal } from '../terminal/ticket';
import type { LineaCarrito, PresentacionTerminal, ProductoTerminal } from '../terminal/tipos';
import { usarFuncionEstable, ZonaMosaicos } from './mosaicos';
import { DialogoCantidad, DialogoCliente, DialogoConfirmar, DialogoDescuento, DialogoEspera, DialogoFaltantes, nombreLinea } from './dialogos';
import { PantallaCobro, type ResultadoCobro } from './PantallaCobro';
import { VentanaSimple } from './VentanaSimple';
import { VentanaVentaGuardada } from './VentanaVentaGuardada';
import './terminal.css';

/** Los avisos de impresión y del cajón se quitan solos. */
export const segundosAvisoTerminal = 10;

export interface PropsTerminal {
  contexto: Contexto;
  cotizacionId: string | null;
  alCerrar: () => void;
}

interface CotizacionEnVenta {
  id: string;
  numero: string;
  vigenteHasta: string;
  vigente: boolean;
  cotizados: RenglonCotizadoTerminal[];
  quitados: number;
}

type Dialogo =
  | { tipo: 'cobro'; forma: FormaPago }
  | { tipo: 'cliente'; desdeCobro: boolean }
  | { tipo: 'cantidad'; producto: ProductoTerminal; presentacion: PresentacionTerminal | null; desdeLinea: boolean }
  | { tipo: 'descuento' }
  | { tipo: 'espera' }
  | { tipo: 'corte' }
  | { tipo: 'faltantes'; lista: Faltante[] }
  | { tipo: 'cancelar' }
  | { tipo: 'salir' }
  | { tipo: 'guardada'; resultado: ResultadoCobro; clienteNombre: string | null };

interface Aviso {
  error: boolean;
  texto: string;
}

function fechaDDMMAAAA(dia: string): string {
  const [a, m, d] = dia.split('-');
  return `${d ?? ''}/${m ?? ''}/${a ?? ''}`;
}


function esCampo(el: Element | null): boolean {
  return el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement || el instanceof HTMLSelectElement;
}

export function PantallaTerminal({ contexto, cotizacionId, alCerrar }: PropsTerminal) {
  const { adaptador, negocio, permisos } = contexto;
  const [datos, setDatos] = useState<DatosTerminal | null>(null);
  const [fallo, setFallo] = useState(false);
  const [carrito, setCarrito] = useState<LineaCarrito[]>([]);
  const [descuento, setDescuento] = useState<Descuento | null>(null);
  const [aprobador, setAprobador] = useState<Autorizador | null>(null);
  const [clienteId, setClienteId] = useState<string | null>(null);
  const [cotizacion, setCotizacion] = useState<CotizacionEnVenta | null>(null);
  const [busqueda, setBusqueda] = useState('');
  const [categoria, setCategoria] = useState<string | null>(null);
  const [dialogo, setDialogo] = useState<Dialogo | null>(null);
  const [mensaje, setMensaje] = useState<string | null>(null);
  const [aviso, setAviso] = useState<Aviso | null>(null);
  const [hayCajon, setHayCajon] = useState(false);
  const [reimprimiendo, setReimprimiendo] = useState(false);
  const turno = useRef(0);
  const cajaBusqueda = useRef<HTMLInputElement>(null);
  const mosaicos = useRef<HTMLDivElement>(null);
  const ticketRef = useRef<HTMLUListElement>(null);
  const cotizacionPedida = useRef(false);

  // Las recargas van en fila: cada una parte de lo que dejó la anterior, así una recarga
  // parcial nunca pisa lo que otra acaba de leer. Tras una que falló se lee todo.
  const ultimos = useRef<DatosTerminal | null>(null);
  const fila = useRef<Promise<unknown>>(Promise.resolve());
  const completa = useRef(true);
  const cargar = useCallback(
    (cambio?: CambioTerminal): Promise<DatosTerminal | null> => {
      const mio = turno.current;
      const paso = fila.current.then(async (): Promise<DatosTerminal | null> => {
        if (mio !== turno.current) return null;
        const antes = ultimos.current;
        try {
          const nuevos =
            cambio && antes && !completa.current
              ? await recargarTerminal(adaptador, negocio.id, antes, cambio)
              : await cargarDatosTerminal(adaptador, negocio.id);
          if (mio !== turno.current) return null;
          ultimos.current = nuevos;
          completa.current = false;
          setDatos(nuevos);
          setFallo(false);
          return nuevos;
        } catch (error) {
          console.error('No se pudieron leer los datos de la terminal', error);
          completa.current = true;
          if (mio === turno.current) setFallo(true);
          return null;
        }
      });
      fila.current = paso;
      return paso;
    },
    [adaptador, negocio.id],
  );

  useEffect(() => {
    void cargar();
    leerHayCajon(adaptador).then(setHayCajon, () => setHayCajon(false));
    // El turno es un contador, no un nodo: al desmontar se adelanta para que nada tardío se aplique.
    const turnos = turno;
    return () => {
      turnos.current++;
    };
  }, [cargar, adaptador]);

  useEffect(() => {
    if (!aviso) return;
    const t = setTimeout(() => setAviso(null), segundosAvisoTerminal * 1000);
    return () => clearTimeout(t);
  }, [aviso]);

  const catalogo = datos?.catalogo;
  const porId = catalogo?.porId;
  const cliente = useMemo(() => (clienteId && datos ? (datos.clientes.find((c) => c.id === clienteId) ?? null) : null), [clienteId, datos]);
  const listaPreciosId = cliente?.listaPreciosId && datos?.listas.some((l) => l.id === cliente.listaPreciosId) ? cliente.listaPreciosId : null;
  const listaNombre = listaPreciosId ? (datos?.listas.find((l) => l.id === listaPreciosId)?.nombre ?? null) : null;

  const ticket = useMemo(() => {
    if (!datos) return null;
    return calcularTicketTerminal({
      carrito,
      porId: datos.catalogo.porId,
      listaPreciosId,
      cotizados: cotizacion?.vigente ? cotizacion.cotizados : null,
      promociones: datos.promociones,
      hoy: datos.hoy,
      ivaPuntosBase: datos.iva,
      descuento,
    });
  }, [datos, carrito, listaPreciosId, cotizacion, descuento]);

  const ahora = new Date();
  const estadoCorte =
    datos?.sesion != null
      ? evaluarReglaCorte({
          regla: datos.reglaCorte,
          sesion: datos.sesion,
          usuario: { id: contexto.usuario.id, esDueno: permisos.esDueno },
          ahora: ahora.toISOString(),
          zonaHoraria: zonaHorariaNegocio,
        })
      : null;
  const corteExigido = estadoCorte?.tipo === 'exigido';
  const lineasCobrables = ticket?.lineas.length ?? 0;
  const puedeCobrar = lineasCobrables > 0 && datos?.sesion != null && !corteExigido;
  const puedeDescuento = puedeHacer(permisos, 'dar_descuentos');
  const descuentoVisible = puedeDescuento || hayQuienAutorice(contexto);
  const carritoVacio = carrito.length === 0;

  const limpiar = useCallback(() => {
    setCarrito([]);
    setDescuento(null);
    setAprobador(null);
    setClienteId(null);
    setCotizacion(null);
    setMensaje(null);
    setDialogo(null);
    setBusqueda('');
  }, []);

  const enfocarBusqueda = () => setTimeout(() => cajaBusqueda.current?.focus(), 0);

  // ------------------------------------------------------------ cotización

  const ponerCotizacion = useCallback(
    async (id: string, d: DatosTerminal, encima?: { renglones: LineaCarrito[]; descuento: Descuento | null }) => {
      try {
        const completa = await buscarCotizacion(adaptador, negocio.id, id);
        if (!completa || completa.cotizacion.anuladoEn !== null) {
          setMensaje('Esa cotización ya no existe o está anulada.');
          return;
        }
        if (await estaVendida(adaptador, negocio.id, id)) {
          setMensaje('Esa cotización ya se vendió.');
          return;
        }
        const vigente = completa.cotizacion.vigenteHasta >= d.hoy;
        let nuevo: LineaCarrito[] = [];
        let quitados = 0;
        const cotizados: RenglonCotizadoTerminal[] = [];
        for (const r of completa.renglones) {
          const p = d.catalogo.porId.get(r.articuloId);
          const presentacionId = r.presentacionId;
          if (!p || (presentacionId !== null && !p.presentaciones.some((x) => x.id === presentacionId))) {
            quitados++;
            continue;
          }
          const cantidad = presentacionId !== null ? (r.presentacionCantidad ?? 0) * milesimasPorUnidad : r.cantidadMilesimas;
          nuevo = agregarAlCarrito(nuevo, r.articuloId, presentacionId, cantidad);
          cotizados.push({
            articuloId: r.articuloId,
            presentacionId,
            cantidadMilesimas: r.cantidadMilesimas,
            precioUnitarioCentavos: r.precioUnitarioCentavos,
            presentacionPrecioCentavos: r.presentacionPrecioCentavos,
          });
        }
        setCarrito(encima ? encima.renglones : nuevo);
        setDescuento(encima ? encima.descuento : null);
        setAprobador(null);
        setClienteId(completa.cotizacion.clienteId);
        setCotizacion({
          id,
          numero: numeroCotizacion(completa.cotizacion.folio),
          vigenteHasta: completa.cotizacion.vigenteHasta,
          vigente,
          cotizados,
          quitados,
        });
      } catch (error) {
        console.error('No se pudo leer la cotización', error);
        setMensaje('Esa cotización ya no existe o está anulada.');
      }
    },
    [adaptador, negocio.id],
  );

  useEffect(() => {
    if (!datos || !cotizacionId || cotizacionPedida.current) return;
    cotizacionPedida.current = true;
    void ponerCotizacion(cotizacionId, datos);
  }, [datos, cotizacionId, ponerCotizacion]);

  // --------------------------------------------------------------- carrito

  // Los mosaicos y el ticket reciben funciones que no cambian entre dibujos: así una tecla
  // en la búsqueda no vuelve a dibujar lo que no cambió.
  const agregar = usarFuncionEstable((e: Encontrado) => {
    setMensaje(null);
    if (e.presentacion === null && e.producto.permiteFraccion) {
      setDialogo({ tipo: 'cantidad', producto: e.producto, presentacion: null, desdeLinea: false });
      return;
    }
    setCarrito((c) => agregarAlCarrito(c, e.producto.id, e.presentacion?.id ?? null, milesimasPorUnidad));
    setBusqueda('');
    enfocarBusqueda();
  });
  const agregarComboMosaico = usarFuncionEstable((c: ComboTerminal) => {
    if (!porId) return;
    setCarrito((x) => agregarCombo(x, c, (id) => porId.has(id)));
    setBusqueda('');
    enfocarBusqueda();
  });

  const categorias = catalogo?.categorias ?? [];

  function enterEnBusqueda(e: EventoTeclaReact<HTMLInputElement>) {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    // Enter sostenido o repetido por el lector: nunca dos veces.
    if (e.repeat || !catalogo) return;
    const texto = busqueda.trim();
    if (texto === '') {
      if (puedeCobrar) cobrar();
      return;
    }
    const porCodigo = buscarPorCodigo(catalogo, texto);
    if (porCodigo) {
      agregar(porCodigo);
      return;
    }
    const lista = buscarMosaicos(catalogo, busqueda, categoria, 1);
    if (lista.total === 1 && lista.encontrados[0]) {
      agregar(lista.encontrados[0]);
      return;
    }
    setMensaje(`No se encontró "${texto}".`);
    setBusqueda('');
  }

  function cobrar() {
    if (!puedeCobrar || !datos) return;
    const lista = faltantesInventario(carrito, datos.catalogo.porId, datos.venderSinExistencias);
    if (lista.length > 0) setDialogo({ tipo: 'faltantes', lista });
    else setDialogo({ tipo: 'cobro', forma: 'efectivo' });
  }

  // ---------------------------------------------------------------- espera

  async function ponerEnEspera() {
    if (carritoVacio || !ticket) return;
    try {
      await guardarTicketEspera(adaptador, {
        id: generarId(),
        negocioId: negocio.id,
        usuarioId: contexto.usuario.id,
        contenido: { renglones: carrito, descuento: ticket.descuento, clienteId, cotizacionId: cotizacion?.id ?? null },
        creadoEn: reloj(),
      });
      limpiar();
      await cargar({ tipo: 'espera' });
      enfocarBusqueda();
    } catch (error) {
      console.error('No se pudo poner en espera', error);
      setAviso({ error: true, texto: 'No se pudo poner en espera. Intenta de nuevo.' });
    }
  }

  async function retomar(t: TicketEspera) {
    try {
      await resolverTicketEspera(adaptador, negocio.id, t.id, reloj());
    } catch (error) {
      console.error('No se pudo retomar el ticket', error);
      setAviso({ error: true, texto: 'No se pudo retomar el ticket. Intenta de nuevo.' });
      return;
    }
    setCarrito(t.contenido.renglones);
    setDescuento(t.contenido.descuento);
    setAprobador(null);
    setClienteId(t.contenido.clienteId);
    setCotizacion(null);
    setDialogo(null);
    const d = await cargar({ tipo: 'espera' });
    if (d && t.contenido.cotizacionId) {
      await ponerCotizacion(t.contenido.cotizacionId, d, { renglones: t.contenido.renglones, descuento: t.contenido.descuento });
    }
    enfocarBusqueda();
  }

  async function cancelarEspera(t: TicketEspera) {
    try {
      await resolverTicketEspera(adaptador, negocio.id, t.id, reloj());
    } catch (error) {
      console.error('No se pudo cancelar el ticket en espera', error);
    }
    await cargar({ tipo: 'espera' });
  }

  // ------------------------------------------------------------ encabezado

  async function reimprimir() {
    if (reimprimiendo) return;
    setReimprimiendo(true);
    try {
      setAviso(await reimprimirUltimo(contexto));
    } finally {
      setReimprimiendo(false);
    }
  }

  async function abrirCajonAhora() {
    const r = await abrirCajonAMano(
      { ...contexto.accion, motivo: 'sin_venta', sesionCajaId: datos?.sesion?.id ?? null },
      dependenciasAperturaCajon(adaptador),
      adaptador,
    );
    setAviso(r);
  }

  // --------------------------------------------------------------- teclado

  useEffect(() => {
    if (dialogo !== null) return;
    const alPulsar = (e: KeyboardEvent) => {
      // Ctrl+P llega ya bloqueado por el documento (la vista web no imprime la página): sigue siendo de la terminal.
      if (e.defaultPrevented && atajoGlobal(e) !== 'bloquear') return;
      const activo = document.activeElement;
      const accion = accionTeclaTerminal(e, {
        enBusqueda: activo === cajaBusqueda.current,
        enCampo: esCampo(activo),
        carritoVacio,
        puedeDescuento: descuentoVisible,
        puedeCobrar,
        reimprimiendo,
      });
      if (!accion) return;
      if (accion === 'escribir') {
        // El carácter llega a la búsqueda: solo se mueve el foco.
        cajaBusqueda.current?.focus();
        return;
      }
      e.preventDefault();
      switch (accion) {
        case 'buscar':
          cajaBusqueda.current?.focus();
          break;
        case 'cliente':
          setDialogo({ tipo: 'cliente', desdeCobro: false });
          break;
        case 'descuento':
          setDialogo({ tipo: 'descuento' });
          break;
        case 'espera':
          void ponerEnEspera();
          break;
        case 'reimprimir':
          void reimprimir();
          break;
        case 'cobrar':
          cobrar();
          break;
        case 'cancelar':
          setDialogo({ tipo: 'cancelar' });
          break;
        case 'a_productos':
          mosaicos.current?.querySelector<HTMLElement>('[data-mosaico]')?.focus();
          break;
        case 'a_ticket': {
          const filas = ticketRef.current?.querySelectorAll<HTMLElement>('[data-renglon]');
          filas?.[filas.length - 1]?.focus();
          break;
        }
      }
    };
    window.addEventListener('keydown', alPulsar);
    return () => window.removeEventListener('keydown', alPulsar);
  });

  // Solo lee nodos: no cambia nunca.
  const teclaMosaico = useCallback((e: EventoTeclaReact<HTMLButtonElement>) => {
    if (e.key !== 'ArrowUp' && e.key !== 'ArrowDown' && e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
    e.preventDefault();
    const lista = Array.from(mosaicos.current?.querySelectorAll<HTMLElement>('[data-mosaico]') ?? []);
    const i = vecinoEnDireccion(
      e.currentTarget.getBoundingClientRect(),
      lista.map((el) => el.getBoundingClientRect()),
      e.key as Direccion,
    );
    const destino = i === null ? undefined : lista[i];
    if (destino && destino !== e.currentTarget) destino.focus();
    else if (e.key === 'ArrowUp') cajaBusqueda.current?.focus();
  }, []);

  const cobrarEstable = usarFuncionEstable(cobrar);
  const ponerEnEsperaEstable = usarFuncionEstable(() => void ponerEnEspera());
  const trasAbrirCaja = usarFuncionEstable(() => void cargar({ tipo: 'caja' }));
  const alMenu = usarFuncionEstable(() => (carritoVacio ? alCerrar() : setDialogo({ tipo: 'salir' })));
  const alCorte = useCallback(() => setDialogo({ tipo: 'corte' }), []);
  const alCajon = usarFuncionEstable(() => void abrirCajonAhora());
  const alReimprimir = usarFuncionEstable(() => void reimprimir());

  // ----------------------------------------------------------------- vista

  if (!datos || !catalogo || !porId || !ticket) {
    return (
      <div className="terminal" {...{ [marcaTerminalVenta]: '' }}>
        <Encabezado contexto={contexto} datos={null} hayCajon={false} alMenu={alCerrar} alCorte={() => undefined} alCajon={() => undefined} alReimprimir={() => undefined} reimprimiendo />
        <div className="terminal-carga">
          <EstadoCarga fallo={fallo} />
          {fallo && (
            <Boton variante="secundario" onClick={() => void cargar()}>
              Reintentar
            </Boton>
          )}
        </div>
      </div>
    );
  }

  const puedeCorte = puedeEscribir(permisos, 'caja.corte');
  const textoCorte = estadoCorte ? avisoCorte(estadoCorte, datos.resumen?.abiertaPor ?? 'Otra persona') : null;

  const totalTicket = ticket.cuenta.totalCentavos;
  const dialogoVista = (() => {
    if (!dialogo) return null;
    switch (dialogo.tipo) {
      case 'cantidad': {
        const { producto, presentacion } = dialogo;
        const existente = carrito.find((l) => l.articuloId === producto.id && l.presentacionId === (presentacion?.id ?? null));
        return (
          <DialogoCantidad
            producto={producto}
            presentacion={presentacion}
            inicial={dialogo.desdeLinea && existente ? existente.cantidadMilesimas : null}
            precioCentavos={precioMostrado(producto, presentacion, listaPreciosId)}
            alCerrar={() => {
              setDialogo(null);
              enfocarBusqueda();
            }}
            alListo={(q) => {
              setCarrito((c) =>
                dialogo.desdeLinea ? fijarCantidad(c, producto.id, presentacion?.id ?? null, q) : agregarAlCarrito(c, producto.id, presentacion?.id ?? null, q),
              );
              setDialogo(null);
              setBusqueda('');
              enfocarBusqueda();
            }}
          />
        );
      }
      case 'descuento':
        return (
          <DialogoDescuento
            actual={ticket?.descuento ?? null}
            subtotalCentavos={ticket?.cuenta.subtotalCentavos ?? 0}
            puedeDar={puedeDescuento}
            contextoAutorizacion={contexto}
            alAplicar={(d, quien) => {
              setDescuento(d);
              setAprobador(quien);
              setDialogo(null);
            }}
            alQuitar={() => {
              setDescuento(null);
              setAprobador(null);
              setDialogo(null);
            }}
            alCerrar={() => setDialogo(null)}
          />
        );
      case 'cliente':
        return (
          <DialogoCliente
            clientes={datos?.clientes ?? []}
            elegido={clienteId}
            puedeCrear={puedeEscribir(permisos, 'clientes.clientes')}
            alElegir={(id) => {
              setClienteId(id);
              setDialogo(dialogo.desdeCobro ? { tipo: 'cobro', forma: id ? 'fiado' : 'efectivo' } : null);
            }}
            alCrear={async (nombre) => {
              try {
                const { id } = await crearCliente(
                  { ...contexto.accion, datos: { nombre, telefono: null, limiteCreditoCentavos: 0, diasCredito: null, listaPreciosId: null } },
                  dependenciasClientes(adaptador),
                );
                await cargar({ tipo: 'cliente' });
                setClienteId(id);
                setDialogo(dialogo.desdeCobro ? { tipo: 'cobro', forma: 'fiado' } : null);
              } catch (error) {
                throw new Error(mensajeDeError(error));
              }
            }}
            alCerrar={() => setDialogo(dialogo.desdeCobro ? { tipo: 'cobro', forma: 'efectivo' } : null)}
          />
        );
      case 'espera':
        return (
          <DialogoEspera
            tickets={datos?.tickets ?? []}
            nombres={(t) => t.contenido.renglones.map((r) => porId?.get(r.articuloId)?.nombre ?? 'Producto dado de baja').join(', ')}
            alRetomar={(t) => void retomar(t)}
            alCancelar={(t) => void cancelarEspera(t)}
            alCerrar={() => setDialogo(null)}
          />
        );
      case 'faltantes':
        return (
          <DialogoFaltantes
            faltantes={dialogo.lista}
            porId={porId!}
            bloquea={!datos?.venderSinExistencias}
            alAjustar={() => {
              setCarrito((c) => ajustarALoQueHay(c, dialogo.lista, porId!));
              setDialogo(null);
            }}
            alQuitar={() => {
              setCarrito((c) => ajustarALoQueHay(c, dialogo.lista, porId!));
              setDialogo(null);
            }}
            alVender={() => setDialogo({ tipo: 'cobro', forma: 'efectivo' })}
            alCerrar={() => setDialogo(null)}
          />
        );
      case 'cancelar': {
        const n = ticket?.lineas.length ?? 0;
        return (
          <DialogoConfirmar
            titulo="¿Cancelar esta venta?"
            si="Sí, cancelar venta"
            no="No, seguir vendiendo"
            alSi={() => {
              limpiar();
              enfocarBusqueda();
            }}
            alCerrar={() => setDialogo(null)}
          >
            <p>Se {n === 1 ? 'quita 1 producto' : `quitan ${n} productos`} del ticket. No se guarda ninguna venta.</p>
            <ul>
              {ticket?.lineas.map((l) => (
                <li key={`${l.linea.articuloId}:${l.linea.presentacionId ?? ''}`}>
                  {formatearCantidad(l.paquetes !== null ? l.paquetes * milesimasPorUnidad : l.unidadesMilesimas)} × {nombreLinea(l.producto, l.presentacion)} ·{' '}
                  {formatearPesos(l.importeCentavos)}
                </li>
              ))}
            </ul>
            <p>Total: {formatearPesos(totalTicket)}</p>
          </DialogoConfirmar>
        );
      }
      case 'salir':
        return (
          <DialogoConfirmar titulo="¿Salir sin terminar?" si="Salir y perderlo" no="Regresar" alSi={alCerrar} alCerrar={() => setDialogo(null)}>
            <p>Este ticket se pierde. Para seguirlo después, usa Poner en espera.</p>
          </DialogoConfirmar>
        );
      case 'corte':
        return (
          <VentanaSimple
            titulo="Corte de caja"
            ancho={1120}
            alCerrar={() => {
              setDialogo(null);
              void cargar({ tipo: 'caja' });
            }}
          >
            <PantallaCorte
              contexto={{ ...contexto, abrirOpcion: undefined }}
              enTerminal
            />
          </VentanaSimple>
        );
      case 'cobro':
        return (
          <PantallaCobro
            contexto={contexto}
            carrito={carrito}
            descuento={ticket?.descuento ?? null}
            aprobadorDescuento={aprobador}
            listaPreciosId={listaPreciosId}
            cotizacionId={cotizacion?.id ?? null}
            totalCentavos={totalTicket}
            cliente={cliente}
            formaInicial={dialogo.forma}
            alAprobarDescuento={setAprobador}
            alPedirCliente={() => setDialogo({ tipo: 'cliente', desdeCobro: true })}
            alCerrar={() => {
              setDialogo(null);
              enfocarBusqueda();
            }}
            alGuardada={(resultado) => {
              const vendidos = carrito.map((l) => l.articuloId);
              const conCliente = clienteId !== null;
              limpiar();
              setDialogo({ tipo: 'guardada', resultado, clienteNombre: cliente?.nombre ?? null });
              void cargar({ tipo: 'venta', vendidos, conCliente });
            }}
          />
        );
      case 'guardada':
        return (
          <VentanaVentaGuardada
            contexto={contexto}
            resultado={dialogo.resultado}
            clienteNombre={dialogo.clienteNombre}
            hayCajon={hayCajon}
            alFalloTardio={(texto) => setAviso({ error: true, texto })}
            alTerminar={() => {
              setDialogo(null);
              enfocarBusqueda();
            }}
          />
        );
    }
  })();

  const textoCobrar = carritoVacio
    ? 'Agrega un producto para cobrar'
    : !datos.sesion
      ? 'Abre la caja para cobrar'
      : corteExigido
        ? 'Falta hacer el corte'
        : `Cobrar ${formatearPesos(totalTicket)}`;

  return (
    <div className="terminal" {...{ [marcaTerminalVenta]: '' }}>
      <Encabezado
        contexto={contexto}
        datos={datos}
        hayCajon={hayCajon}
        reimprimiendo={reimprimiendo}
        alMenu={alMenu}
        alCorte={alCorte}
        alCajon={alCajon}
        alReimprimir={alReimprimir}
      />
      <div className="terminal-cuerpo">
        <section className="terminal-productos">
          {aviso && (aviso.error ? <AlertaError>{aviso.texto}</AlertaError> : <AvisoRapido texto={aviso.texto} />)}
          {!datos.sesion && <BannerCajaCerrada contexto={contexto} dejado={datos.dejadoCentavos} alAbrir={trasAbrirCaja} />}
          {datos.sesion && corteExigido && textoCorte && (
            <CuadroAviso
              tono="rojo"
              accion={
                puedeCorte ? (
                  <BotonChico variante="principal" onClick={() => setDialogo({ tipo: 'corte' })}>
                    Hacer corte
                  </BotonChico>
                ) : undefined
              }
            >
              {textoCorte.texto}
              {!puedeCorte && ' Pide a tu encargado que lo haga.'}
            </CuadroAviso>
          )}
          {cotizacion && (
            <CuadroAviso
              tono="azul"
              accion={
                <BotonChico title="Se cobra con los precios de hoy y la cotización sigue sin vender" onClick={() => setCotizacion(null)}>
                  Quitar
                </BotonChico>
              }
            >
              <strong>Cotización {cotizacion.numero}</strong>{' '}
              {cotizacion.vigente
                ? `Se respetan sus precios. Vale hasta el ${fechaDDMMAAAA(cotizacion.vigenteHasta)}.`
                : `Venció el ${fechaDDMMAAAA(cotizacion.vigenteHasta)}: va con los precios de hoy.`}
              {cotizacion.quitados === 1 && ' Un producto de la cotización ya no se vende.'}
              {cotizacion.quitados > 1 && ` ${cotizacion.quitados} productos de la cotización ya no se venden.`}
            </CuadroAviso>
          )}
          <div className="terminal-busqueda">
            <input
              ref={cajaBusqueda}
              className="terminal-caja-busqueda"
              aria-label="Escanea el código o escribe el nombre"
              placeholder="Escanea el código o escribe el nombre"
              value={busqueda}
              autoFocus
              autoComplete="off"
              onChange={(e) => {
                setBusqueda(e.target.value);
                setMensaje(null);
              }}
              onKeyDown={enterEnBusqueda}
            />
            <BotonChico
              disabled={!carritoVacio || datos.tickets.length === 0}
              title={carritoVacio ? 'Ver los tickets en espera' : 'Cobra esta venta o ponla en espera para abrir otra'}
              onClick={() => setDialogo({ tipo: 'espera' })}
            >
              En espera <span className="terminal-cuenta">{datos.tickets.length}</span>
            </BotonChico>
          </div>
          {mensaje && <p className="terminal-mensaje" role="status">{mensaje}</p>}
          {categorias.length > 0 && (
            <div className="terminal-chips" role="group" aria-label="Categorías">
              <button type="button" aria-pressed={categoria === null} onClick={() => setCategoria(null)}>
                Todos
              </button>
              {categorias.map(([id, nombre]) => (
                <button key={id} type="button" aria-pressed={categoria === id} onClick={() => setCategoria(id)}>
                  {nombre}
                </button>
              ))}
            </div>
          )}
          <ZonaMosaicos
            rejilla={mosaicos}
            catalogo={catalogo}
            busqueda={busqueda}
            categoria={categoria}
            promociones={datos.promociones}
            hoy={datos.hoy}
            listaPreciosId={listaPreciosId}
            alAgregar={agregar}
            alAgregarCombo={agregarComboMosaico}
            alTecla={teclaMosaico}
          />
        </section>

        <PanelTicket
          datos={datos}
          ticket={ticket}
          cliente={cliente}
          listaPreciosId={listaPreciosId}
          listaNombre={listaNombre}
          textoCobrar={textoCobrar}
          puedeCobrar={puedeCobrar}
          carritoVacio={carritoVacio}
          descuentoVisible={descuentoVisible}
          cajaBusqueda={cajaBusqueda}
          ticketRef={ticketRef}
          ponerCarrito={setCarrito}
          abrirDialogo={setDialogo}
          alCobrar={cobrarEstable}
          alEspera={ponerEnEsperaEstable}
        />
      </div>
      {dialogoVista}
    </div>
  );
}

interface PropsPanelTicket {
  datos: DatosTerminal;
  ticket: TicketTerminal;
  cliente: ClienteConSaldo | null;
  listaPreciosId: string | null;
  listaNombre: string | null;
  textoCobrar: string;
  puedeCobrar: boolean;
  carritoVacio: boolean;
  descuentoVisible: boolean;
  cajaBusqueda: RefObject<HTMLInputElement | null>;
  ticketRef: RefObject<HTMLUListElement | null>;
  ponerCarrito: Dispatch<SetStateAction<LineaCarrito[]>>;
  abrirDialogo: (d: Dialogo) => void;
  alCobrar: () => void;
  alEspera: () => void;
}

// El ticket y sus totales: solo se vuelven a dibujar si cambia lo que muestran, no con cada tecla de la búsqueda.
const PanelTicket = memo(function PanelTicket({
  datos,
  ticket,
  cliente,
  listaPreciosId,
  listaNombre,
  textoCobrar,
  puedeCobrar,
  carritoVacio,
  descuentoVisible,
  cajaBusqueda,
  ticketRef,
  ponerCarrito,
  abrirDialogo,
  alCobrar,
  alEspera,
}: PropsPanelTicket) {
  function teclaRenglon(e: EventoTeclaReact<HTMLLIElement>, l: LineaTicket, indice: number, total: number) {
    if (e.target !== e.currentTarget) return;
    const fraccion = l.presentacion === null && l.producto.permiteFraccion;
    const a = accionTeclaRenglon(e.key, { indice, total, fraccion, cantidadMilesimas: l.linea.cantidadMilesimas });
    if (!a) return;
    e.preventDefault();
    e.stopPropagation();
    const filas = () => ticketRef.current?.querySelectorAll<HTMLElement>('[data-renglon]');
    const { articuloId, presentacionId } = l.linea;
    switch (a.tipo) {
      case 'enfocar':
        filas()?.[a.indice]?.focus();
        break;
      case 'buscar':
        cajaBusqueda.current?.focus();
        break;
      case 'mas':
        ponerCarrito((c) => fijarCantidad(c, articuloId, presentacionId, l.linea.cantidadMilesimas + milesimasPorUnidad));
        break;
      case 'menos':
        ponerCarrito((c) => fijarCantidad(c, articuloId, presentacionId, l.linea.cantidadMilesimas - milesimasPorUnidad));
        break;
      case 'cantidad':
        abrirDialogo({ tipo: 'cantidad', producto: l.producto, presentacion: l.presentacion, desdeLinea: true });
        break;
      case 'quitar':
        ponerCarrito((c) => quitarDelCarrito(c, articuloId, presentacionId));
        setTimeout(() => {
          if (a.siguiente === null) cajaBusqueda.current?.focus();
          else filas()?.[a.siguiente]?.focus();
        }, 0);
        break;
    }
  }

  const primerasDeProducto = new Set<number>();
  {
    const vistos = new Set<string>();
    ticket.lineas.forEach((l, i) => {
      if (!vistos.has(l.producto.id)) {
        vistos.add(l.producto.id);
        primerasDeProducto.add(i);
      }
    });
  }
  const sueltasPorProducto = new Map<string, number>();
  for (const l of ticket.lineas) {
    if (l.presentacion === null) sueltasPorProducto.set(l.producto.id, (sueltasPorProducto.get(l.producto.id) ?? 0) + l.unidadesMilesimas);
  }
  const clasePromocion = new Map(datos.promociones.map((p) => [p.id, p]));

  function detalleLinea(l: LineaTicket, i: number): ReactNode[] {
    const partes: ReactNode[] = [];
    const promo = l.promocionId ? clasePromocion.get(l.promocionId) : undefined;
    if (l.precioCentavos < l.precioNormalCentavos) {
      const etiqueta = l.marca === 'respetado' ? 'Precio cotizado' : etiquetaOrigenPrecio(l.origen, datos?.listas ?? [], l.producto.unidadAbreviatura);
      partes.push(
        <p key="precio" className="terminal-etiqueta-precio">
          {etiqueta} <s>{formatearPesos(l.precioNormalCentavos)}</s>
        </p>,
      );
    }
    if (promo && (promo.clase === 'combo' || promo.clase === 'lleva_paga') && l.ahorroCentavos > 0) {
      partes.push(
        <p key="promo" className="terminal-promo">
          {promo.nombre} · ahorra {formatearPesos(l.ahorroCentavos)}
        </p>,
      );
    } else if (l.presentacion === null && !l.producto.permiteFraccion && datos) {
      const piezas = Math.floor((sueltasPorProducto.get(l.producto.id) ?? 0) / milesimasPorUnidad);
      const pista = faltanParaGratis(l.producto.id, piezas, datos.promociones, datos.hoy);
      if (pista) {
        partes.push(
          <p key="gratis" className="terminal-promo">
            {pista.nombre}: {pista.faltan === 1 ? 'lleva 1 más y le sale gratis.' : `lleva ${pista.faltan} más y le salen gratis.`}
          </p>,
        );
      }
    }
    if (l.marca === 'lleva_menos') partes.push(<p key="menos">Lleva menos de lo cotizado: va con el precio de hoy.</p>);
    if (l.presentacion === null) {
      const s = sugerirPaquete(l.producto, l.linea.cantidadMilesimas, listaPreciosId, sueltasPorProducto.get(l.producto.id));
      if (s) {
        partes.push(
          <div key="paquete" className="terminal-sugerencia">
            <span>
              Completan {s.paquetes} × {s.presentacion.nombre}. El cliente ahorra {formatearPesos(s.ahorroCentavos)}.
            </span>
            <BotonChico onClick={() => ponerCarrito((c) => cobrarComoPaquete(c, l.producto.id, s))}>Cobrar como paquete</BotonChico>
          </div>,
        );
      }
    }
    const caducidad = datos?.caducidades.get(l.producto.id);
    if (caducidad && primerasDeProducto.has(i)) partes.push(<p key="caducidad" className="terminal-caducidad">{caducidad}</p>);
    if (l.quedariaMilesimas < 0) {
      const hay = l.producto.existenciaMilesimas;
      const texto = !datos?.venderSinExistencias
        ? 'No hay suficiente en el inventario. Baja la cantidad o quítalo.'
        : hay > 0
          ? `Según el inventario solo hay ${formatearCantidad(hay)} ${l.producto.unidadAbreviatura ?? 'pza'}.`
          : 'Según el inventario ya no hay. La venta se hace igual.';
      partes.push(
        <p key="existencia" className="terminal-falta">
          {texto}
        </p>,
      );
    }
    return partes;
  }

  const totalTicket = ticket.cuenta.totalCentavos;

  return (
        <section className="terminal-ticket" aria-label="Ticket">
          <BotonChico className="terminal-boton-cliente" onClick={() => abrirDialogo({ tipo: 'cliente', desdeCobro: false })}>
            {cliente?.nombre ?? 'Cliente'} <Tecla>Ctrl E</Tecla>
          </BotonChico>
          <ul className="terminal-renglones" ref={ticketRef}>
            {ticket.lineas.map((l, i) => {
              const fraccion = l.presentacion === null && l.producto.permiteFraccion;
              const { articuloId, presentacionId } = l.linea;
              const abrirCantidad = () => abrirDialogo({ tipo: 'cantidad', producto: l.producto, presentacion: l.presentacion, desdeLinea: true });
              return (
                <li
                  key={`${articuloId}:${presentacionId ?? ''}`}
                  className="terminal-renglon"
                  tabIndex={0}
                  data-renglon=""
                  onKeyDown={(e) => teclaRenglon(e, l, i, ticket.lineas.length)}
                >
                  <div className="terminal-renglon-fila">
                    <span className="terminal-renglon-nombre">{nombreLinea(l.producto, l.presentacion)}</span>
                    <span className="terminal-renglon-importe">{formatearPesos(l.importeCentavos)}</span>
                  </div>
                  <div className="terminal-renglon-fila">
                    {!fraccion ? (
                      <span className="terminal-pasos">
                        <button
                          type="button"
                          aria-label="Uno menos"
                          disabled={l.linea.cantidadMilesimas <= milesimasPorUnidad}
                          onClick={() => ponerCarrito((c) => fijarCantidad(c, articuloId, presentacionId, l.linea.cantidadMilesimas - milesimasPorUnidad))}
                        >
                          −
                        </button>
                        <button type="button" className="terminal-cantidad" onClick={abrirCantidad}>
                          {formatearCantidad(l.linea.cantidadMilesimas)}
                        </button>
                        <button
                          type="button"
                          aria-label="Uno más"
                          onClick={() => ponerCarrito((c) => fijarCantidad(c, articuloId, presentacionId, l.linea.cantidadMilesimas + milesimasPorUnidad))}
                        >
                          +
                        </button>
                      </span>
                    ) : (
                      <button type="button" className="terminal-cantidad" onClick={abrirCantidad}>
                        {formatearCantidad(l.linea.cantidadMilesimas)}
                      </button>
                    )}
                    <span className="terminal-renglon-precio">
                      {l.presentacion ? l.presentacion.nombre : (l.producto.unidadAbreviatura ?? 'Pieza')} · {formatearPesos(l.precioCentavos)}
                    </span>
                    <BotonChico onClick={() => ponerCarrito((c) => quitarDelCarrito(c, articuloId, presentacionId))}>Quitar</BotonChico>
                  </div>
                  {l.producto.presentaciones.length > 0 && (
                    <label className="terminal-vender-como">
                      Vender como
                      <select
                        value={presentacionId ?? ''}
                        onChange={(e) => {
                          const hacia = e.target.value === '' ? null : e.target.value;
                          ponerCarrito((c) => cambiarPresentacion(c, l.producto, presentacionId, hacia));
                        }}
                      >
                        <option value="">
                          {l.producto.permiteFraccion ? `Suelto (${l.producto.unidadAbreviatura ?? 'a granel'})` : 'Pieza'} ·{' '}
                          {formatearPesos(precioMostrado(l.producto, null, listaPreciosId))}
                        </option>
                        {l.producto.presentaciones.map((x) => (
                          <option key={x.id} value={x.id}>
                            {x.nombre} · {formatearPesos(precioMostrado(l.producto, x, listaPreciosId))}
                          </option>
                        ))}
                      </select>
                    </label>
                  )}
                  {detalleLinea(l, i)}
                </li>
              );
            })}
          </ul>

          <div className="terminal-totales">
            {cliente && (
              <p className="terminal-cliente">
                {cliente.nombre}: {cliente.saldoCentavos > 0 ? `debe ${formatearPesos(cliente.saldoCentavos)}` : 'no debe'}
                {cliente.vencidoCentavos > 0 && <span className="terminal-tono-rojo"> ({formatearPesos(cliente.vencidoCentavos)} vencidos)</span>}
              </p>
            )}
            {listaNombre && (
              <p>
                Lista de precios: <strong>{listaNombre}</strong>
              </p>
            )}
            {ticket.descuento && (
              <>
                <FilaTotal nombre="Subtotal" valor={formatearPesos(ticket.cuenta.subtotalCentavos)} />
                <FilaTotal nombre="Descuento" valor={formatearPesos(-ticket.cuenta.descuentoCentavos)} />
              </>
            )}
            {ticket.ahorroCentavos > 0 && <FilaTotal nombre="Ahorra con promociones" valor={formatearPesos(ticket.ahorroCentavos)} />}
            {ticket.cuenta.ivaCentavos > 0 && <FilaTotal nombre="IVA incluido" valor={formatearPesos(ticket.cuenta.ivaCentavos)} />}
            <FilaTotal nombre="Total" valor={formatearPesos(totalTicket)} grande />
            <Boton className="terminal-cobrar" disabled={!puedeCobrar} onClick={alCobrar}>
              {textoCobrar}
              {puedeCobrar && <Tecla>Enter</Tecla>}
            </Boton>
            <div className="terminal-acciones">
              {descuentoVisible && (
                <BotonChico disabled={carritoVacio} onClick={() => abrirDialogo({ tipo: 'descuento' })}>
                  Descuento <Tecla>Ctrl D</Tecla>
                </BotonChico>
              )}
              <BotonChico disabled={carritoVacio} onClick={alEspera}>
                En espera <Tecla>Ctrl P</Tecla>
              </BotonChico>
              <BotonChico disabled={carritoVacio} onClick={() => abrirDialogo({ tipo: 'cancelar' })}>
                Cancelar <Tecla>Esc</Tecla>
              </BotonChico>
            </div>
          </div>
        </section>
  );
});

function FilaTotal({ nombre, valor, grande = false }: { nombre: string; valor: string; grande?: boolean }) {
  return (
    <div className={grande ? 'terminal-total terminal-total-grande' : 'terminal-total'}>
      <span>{nombre}</span>
      <span>{valor}</span>
    </div>
  );
}

function BannerCajaCerrada({ contexto, dejado, alAbrir }: { contexto: Contexto; dejado: number | null; alAbrir: () => void }) {
  const [fondo, setFondo] = useState(dejado !== null ? textoPesosEdicion(dejado) : '');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    const centavos = fondo.trim() === '' ? 0 : interpretarPesos(fondo);
    if (centavos === null) throw new ErrorDominio('monto_invalido', 'Fondo no válido');
    await abrirCaja({ ...contexto.accion, fondoInicialCentavos: centavos }, dependenciasCaja(contexto.adaptador));
    if (centavos > 0) (contexto.abrirCajon ?? (() => abrirCajonSinEsperar(contexto.adaptador)))();
    alAbrir();
  });
  if (!puedeEscribir(contexto.permisos, 'caja.apertura')) {
    return <CuadroAviso tono="ambar">La caja está cerrada. Pide a tu encargado que la abra para poder cobrar.</CuadroAviso>;
  }
  return (
    <form className="terminal-banner-caja" onSubmit={(e) => void enviar(e)} noValidate>
      <p>La caja está cerrada. ¿Con cuánto efectivo empiezas?</p>
      <Campo etiqueta="Fondo inicial" inputMode="decimal" value={fondo} onChange={(e) => setFondo(e.target.value)} error={error} />
      <Boton type="submit" ocupado={ocupado}>
        Abrir caja
      </Boton>
    </form>
  );
}

// Cambia con los datos y la impresión, no con cada tecla.
const Encabezado = memo(function Encabezado({
  contexto,
  datos,
  hayCajon,
  reimprimiendo,
  alMenu,
  alCorte,
  alCajon,
  alReimprimir,
}: {
  contexto: Contexto;
  datos: DatosTerminal | null;
  hayCajon: boolean;
  reimprimiendo: boolean;
  alMenu: () => void;
  alCorte: () => void;
  alCajon: () => void;
  alReimprimir: () => void;
}) {
  const sesion = datos?.sesion ?? null;
  const dias = sesion ? diasTranscurridos(sesion.abiertaEn, new Date(), zonaHorariaNegocio) : 0;
  const puedeCorte = puedeEscribir(contexto.permisos, 'caja.corte');
  return (
    // Con su propia zona de arrastre y sus botones, la franja de título de la página se esconde.
    <header className="terminal-encabezado" {...{ [marcaAreaArrastre]: '' }} onMouseDown={(e) => e.target === e.currentTarget && arrastrarVentana(e)}>
      <BotonChico onClick={alMenu}>Menú</BotonChico>
      <h1 className="terminal-titulo">Terminal de venta</h1>
      {datos &&
        (sesion ? (
          <span className="terminal-insignia terminal-tono-verde">Abierta · {datos.resumen?.abiertaPor ?? ''}</span>
        ) : (
          <span className="terminal-insignia terminal-tono-rojo">Caja cerrada</span>
        ))}
      {sesion && dias > 0 && (
        <span className="terminal-insignia terminal-tono-ambar">
          {dias === 1 ? 'Abierta desde ayer' : `Abierta hace ${dias} días`}
          {puedeCorte && (
            <>
              {' ·'}{' '}
              <button type="button" className="terminal-enlace" onClick={alCorte}>
                Hacer corte
              </button>
            </>
          )}
        </span>
      )}
      <span className="terminal-atiende">Atiende: {contexto.usuario.nombre}</span>
      {hayCajon && puedeHacer(contexto.permisos, 'abrir_cajon') && (
        <BotonChico title="Queda anotado quién lo abrió" onClick={alCajon}>
          Abrir cajón
        </BotonChico>
      )}
      <BotonChico disabled={reimprimiendo} onClick={alReimprimir}>
        Reimprimir último <Tecla>Ctrl I</Tecla>
      </BotonChico>
      <BotonesVentana chicos />
    </header>
  );
});
