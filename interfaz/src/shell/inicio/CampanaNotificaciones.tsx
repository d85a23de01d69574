// La campana de la barra superior: las alertas permitidas y el aviso del sistema.
import { useEffect, useRef, useState } from 'react';
import { Bell } from 'lucide-react';
import { clases } from '../marco/clases';
import { detalleAlerta, type Alerta } from './alertas';

export interface AvisoSistemaMarco {
  titulo: string;
  detalle: string;
  /** Un problema pinta la insignia de rojo. */
  problema: boolean;
  alPulsar: () => void;
}

export function cuentaCampana(alertas: readonly Alerta[], aviso: AvisoSistemaMarco | null): number {
  return alertas.length + (aviso ? 1 : 0);
}

export function textoInsignia(n: number): string {
  return n > 9 ? '9+' : String(n);
}

export function CampanaNotificaciones({
  alertas,
  aviso,
  revisar,
  abrirOpcion,
  verPendientes,
}: {
  alertas: readonly Alerta[];
  aviso: AvisoSistemaMarco | null;
  revisar: () => void;
  abrirOpcion: (moduloId: string, opcion: string) => void;
  /** Solo cuando el usuario puede abrir "inicio.Pendientes". */
  verPendientes: (() => void) | null;
}) {
  const [abierta, setAbierta] = useState(false);
  const caja = useRef<HTMLDivElement>(null);
  const n = cuentaCampana(alertas, aviso);
  const rojo = alertas.some((a) => a.tono === 'rojo') || (aviso?.problema ?? false);

  useEffect(() => {
    if (!abierta) return;
    const fuera = (e: MouseEvent) => {
      if (caja.current && e.target instanceof Node && !caja.current.contains(e.target)) setAbierta(false);
    };
    const tecla = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        setAbierta(false);
      }
    };
    document.addEventListener('mousedown', fuera);
    document.addEventListener('keydown', tecla);
    return () => {
      document.removeEventListener('mousedown', fuera);
      document.removeEventListener('keydown', tecla);
    };
  }, [abierta]);

  const alternar = () => {
    if (!abierta) revisar();
    setAbierta(!abierta);
  };

  return (
    <div className="campana" ref={caja}>
      <button
        type="button"
        className="barra-boton"
        aria-label={n > 0 ? `Notificaciones: ${n} pendientes` : 'Notificaciones'}
        title="Notificaciones"
        aria-expanded={abierta}
        onClick={alternar}
      >
        <Bell size={18} aria-hidden="true" />
        {n > 0 && <span className={clases('insignia', rojo ? 'tono-rojo' : 'tono-ambar')}>{textoInsignia(n)}</span>}
      </button>
      {abierta && (
        <div className="panel-flotante campana-panel" role="dialog" aria-label="Notificaciones">
          <p className="panel-flotante-titulo">Notificaciones</p>
          {n === 0 ? (
            <p className="campana-vacia">Todo en orden. No hay nada pendiente.</p>
          ) : (
            <ul className="campana-lista">
              {aviso && (
                <li>
                  <button
                    type="button"
                    className="campana-fila"
                    onClick={() => {
                      setAbierta(false);
                      aviso.alPulsar();
                    }}
                  >
                    <span className={clases('punto', aviso.problema ? 'tono-rojo' : 'tono-ambar')} aria-hidden="true" />
                    <span className="campana-textos">
                      <span className="campana-titulo">{aviso.titulo}</span>
                      <span className="campana-detalle">{aviso.detalle}</span>
                    </span>
                  </button>
                </li>
              )}
              {alertas.map((a) => (
                <li key={a.id}>
                  <button
                    type="button"
                    className="campana-fila"
                    onClick={() => {
                      setAbierta(false);
                      abrirOpcion(a.ir.moduloId, a.ir.opcion);
                    }}
                  >
                    <span className={clases('punto', a.tono === 'rojo' ? 'tono-rojo' : 'tono-ambar')} aria-hidden="true" />
                    <span className="campana-textos">
                      <span className="campana-titulo">{a.titulo}</span>
                      <span className="campana-detalle">{detalleAlerta(a)}</span>
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          )}
          {verPendientes && (
            <button
              type="button"
              className="boton-enlace campana-pie"
              onClick={() => {
                setAbierta(false);
                verPendientes();
              }}
            >
              Ver todos los pendientes
            </button>
          )}
        </div>
      )}
    </div>
  );
}
