// El menú lateral: módulos de la barra con sus opciones, la insignia del
// inventario, el aviso del sistema y el estado de la nube. Se maneja también
// con flechas, Enter y Escape.
import { Fragment, useEffect, useRef, useState } from 'react';
import type { KeyboardEvent } from 'react';
import { ChevronDown, ChevronRight, ShoppingCart } from 'lucide-react';
import { idAreaPagina, Logotipo, teclaMenu, Tecla } from '../../kit';
import type { AvisoSincronizacion } from '../../modulos/sincronizacion';
import type { AvisoSistemaMarco } from '../inicio/CampanaNotificaciones';
import { clases } from './clases';
import type { Menu, Modulo } from './modulos';
import type { Lugar } from './navegacion';

export function textoInsigniaInventario(n: number): string {
  return n > 99 ? '99+' : String(n);
}

const tonoNube: Record<AvisoSincronizacion['tono'], string> = {
  bien: 'tono-verde',
  enviando: 'tono-azul',
  aviso: 'tono-ambar',
  problema: 'tono-rojo',
};

export interface PropsMenuLateral {
  menu: Menu;
  negocio: string;
  actual: Lugar;
  abrir: (moduloId: string, opcion: string) => void;
  /** Solo cuando el usuario puede vender. */
  vender: (() => void) | null;
  deInventario: number;
  aviso: AvisoSistemaMarco | null;
  nube: AvisoSincronizacion;
  /** Abre "configuracion.Sincronización" cuando se puede. */
  verNube: (() => void) | null;
  /** Sube cuando el marco pide el foco en el menú (Ctrl+M). */
  pedidoFoco: number;
  /** A dónde vuelve el foco con Escape. */
  focoAnterior: { current: HTMLElement | null };
}

const marcaElemento = 'data-menu-elemento';

export function MenuLateral(p: PropsMenuLateral) {
  const [abiertos, setAbiertos] = useState<ReadonlySet<string>>(new Set());
  const raiz = useRef<HTMLElement>(null);
  const modulos = p.menu.filter((m) => m.lugar === 'barra');

  // Al cambiar de módulo activo se olvidan los que el usuario había abierto.
  useEffect(() => setAbiertos(new Set()), [p.actual.moduloId]);

  const expandido = (m: Modulo) => m.id === p.actual.moduloId || abiertos.has(m.id);
  const alternar = (m: Modulo) => {
    if (m.id === p.actual.moduloId) return;
    setAbiertos((antes) => {
      const nuevo = new Set(antes);
      if (nuevo.has(m.id)) nuevo.delete(m.id);
      else nuevo.add(m.id);
      return nuevo;
    });
  };

  useEffect(() => {
    if (p.pedidoFoco === 0) return;
    const r = raiz.current;
    if (!r) return;
    const actual = r.querySelector<HTMLElement>(`[${marcaElemento}="modulo"][data-modulo="${p.actual.moduloId}"]`);
    (actual ?? r.querySelector<HTMLElement>(`[${marcaElemento}="modulo"]`))?.focus();
  }, [p.pedidoFoco, p.actual.moduloId]);

  const elementos = () => [...(raiz.current?.querySelectorAll<HTMLElement>(`[${marcaElemento}]`) ?? [])];

  const alTeclear = (e: KeyboardEvent<HTMLElement>) => {
    const foco = document.activeElement;
    if (!(foco instanceof HTMLElement) || !foco.hasAttribute(marcaElemento)) return;
    if (e.key === 'Escape') {
      e.preventDefault();
      const volver = p.focoAnterior.current;
      if (volver && volver.isConnected) volver.focus();
      else document.getElementById(idAreaPagina)?.focus();
      return;
    }
    const enModulo = foco.getAttribute(marcaElemento) === 'modulo';
    const moduloId = foco.dataset.modulo ?? '';
    const modulo = modulos.find((m) => m.id === moduloId);
    const varias = modulo !== undefined && modulo.opciones.length > 1;
    const estaExpandido = modulo !== undefined && varias && expandido(modulo);
    const accion = teclaMenu(e.key, enModulo, enModulo ? estaExpandido : false);
    if (!accion) return;
    e.preventDefault();
    const lista = elementos();
    const i = lista.indexOf(foco);
    switch (accion) {
      case 'bajar':
        lista[Math.min(lista.length - 1, i + 1)]?.focus();
        break;
      case 'subir':
        lista[Math.max(0, i - 1)]?.focus();
        break;
      case 'desplegar':
        if (modulo && varias) setAbiertos((a) => new Set(a).add(modulo.id));
        break;
      case 'entrar':
        raiz.current?.querySelector<HTMLElement>(`[${marcaElemento}="opcion"][data-modulo="${moduloId}"]`)?.focus();
        break;
      case 'plegar':
        if (modulo && modulo.id !== p.actual.moduloId)
          setAbiertos((a) => {
            const n = new Set(a);
            n.delete(modulo.id);
            return n;
          });
        break;
      case 'al_modulo':
        raiz.current?.querySelector<HTMLElement>(`[${marcaElemento}="modulo"][data-modulo="${moduloId}"]`)?.focus();
        break;
    }
  };

  const abrirYEnfocar = (moduloId: string, opcion: string, conTeclado: boolean) => {
    p.abrir(moduloId, opcion);
    if (conTeclado) setTimeout(() => document.getElementById(idAreaPagina)?.focus(), 0);
  };

  return (
    <nav className="menu-lateral" ref={raiz} onKeyDown={alTeclear} aria-label="Menú">
      <div className="menu-lateral-marca">
        <Logotipo tamano="menu" />
        <div className="menu-lateral-negocio">
          <p className="menu-lateral-nombre">{p.negocio}</p>
          <p className="menu-lateral-producto">Quelma</p>
        </div>
      </div>
      {p.vender && (
        <button type="button" className="boton boton-principal menu-lateral-vender" onClick={p.vender}>
          <ShoppingCart size={18} aria-hidden="true" />
          <span>Vender</span>
          <Tecla>Ctrl T</Tecla>
        </button>
      )}
      <ul className="menu-lateral-modulos">
        {modulos.map((m) => {
          const Icono = m.icono;
          const activo = m.id === p.actual.moduloId;
          const primera = m.opciones[0];
          if (m.opciones.length === 1 && primera) {
            return (
              <li key={m.id}>
                <button
                  type="button"
                  className={clases('menu-modulo', activo && 'menu-actual')}
                  aria-current={activo ? 'page' : undefined}
                  data-menu-elemento="modulo"
                  data-modulo={m.id}
                  onClick={() => p.abrir(m.id, primera.nombre)}
                  onKeyDown={(e) => {
                    if (e.key === 'Enter') {
                      e.preventDefault();
                      abrirYEnfocar(m.id, primera.nombre, true);
                    }
                  }}
                >
                  <Icono size={18} aria-hidden="true" />
                  <span>{m.nombre}</span>
                </button>
              </li>
            );
          }
          const abierto = expandido(m);
          const insignia = m.id === 'inventario' && !abierto && p.deInventario > 0;
          let grupo: string | undefined;
          return (
            <li key={m.id}>
              <button
                type="button"
                className={clases('menu-modulo', activo && 'menu-modulo-activo')}
                aria-expanded={abierto}
                data-menu-elemento="modulo"
                data-modulo={m.id}
                onClick={() => alternar(m)}
              >
                <Icono size={18} aria-hidden="true" />
                <span>{m.nombre}</span>
                {insignia && (
                  <span className="insignia tono-rojo" title={`${p.deInventario} por revisar`}>
                    {textoInsigniaInventario(p.deInventario)}
                  </span>
                )}
                {abierto ? <ChevronDown size={16} aria-hidden="true" /> : <ChevronRight size={16} aria-hidden="true" />}
              </button>
              {abierto && (
                <ul className="menu-lateral-opciones">
                  {m.opciones.map((op) => {
                    const encabezado = op.grupo && op.grupo !== grupo ? op.grupo : null;
                    grupo = op.grupo;
                    const actual = activo && op.nombre === p.actual.opcion;
                    return (
                      <Fragment key={op.nombre}>
                        {encabezado && <li className="menu-grupo">{encabezado}</li>}
                        <li>
                          <button
                            type="button"
                            className={clases('menu-opcion', actual && 'menu-actual')}
                            aria-current={actual ? 'page' : undefined}
                            data-menu-elemento="opcion"
                            data-modulo={m.id}
                            onClick={() => p.abrir(m.id, op.nombre)}
                            onKeyDown={(e) => {
                              if (e.key === 'Enter') {
                                e.preventDefault();
                                abrirYEnfocar(m.id, op.nombre, true);
                              }
                            }}
                          >
                            {op.nombre}
                          </button>
                        </li>
                      </Fragment>
                    );
                  })}
                </ul>
              )}
            </li>
          );
        })}
      </ul>
      <div className="menu-lateral-pie">
        {p.aviso && (
          <div className="menu-aviso tono-ambar">
            <p className="menu-aviso-titulo">{p.aviso.titulo}</p>
            <p className="menu-aviso-detalle">{p.aviso.detalle}</p>
            <button type="button" className="boton-chico" title="Actualizar" onClick={p.aviso.alPulsar}>
              Actualizar
            </button>
          </div>
        )}
        <button
          type="button"
          className={clases('menu-nube', tonoNube[p.nube.tono], (p.nube.tono === 'aviso' || p.nube.tono === 'problema') && 'menu-nube-caja')}
          title={p.verNube ? 'Ver el respaldo en la nube' : undefined}
          disabled={!p.verNube}
          onClick={() => p.verNube?.()}
        >
          <span className="punto" aria-hidden="true" />
          <span className="menu-nube-textos">
            <span className="menu-nube-titulo">{p.nube.titulo}</span>
            {p.nube.detalle && <span className="menu-nube-detalle">{p.nube.detalle}</span>}
          </span>
        </button>
      </div>
    </nav>
  );
}
