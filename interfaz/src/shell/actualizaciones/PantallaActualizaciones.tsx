// "configuracion.Actualizaciones": qué versión corre aquí, su último respaldo, y la versión nueva
// con su estado, la revisión a mano y la instalación (solo quien puede escribir y sin cambios por subir).
import { useEffect, useState, useSyncExternalStore } from 'react';
import { Download } from 'lucide-react';
import {
  AlertaError,
  Boton,
  CuadroAviso,
  FilaValor,
  Tarjeta,
  TextoEstado,
  VentanaConfirmar,
  type Tono,
} from '../../kit';
import { formatoFechaHoraCorta, textoFecha } from '../../nucleo/fechas';
import {
  permiteActualizar,
  textosErrorActualizacion,
  type EstadoActualizacion,
  type ServicioActualizaciones,
} from './servicio';
import './actualizaciones.css';

export interface PropsPantallaActualizaciones {
  actualizaciones: ServicioActualizaciones;
  /** Nivel de escritura en `configuracion.actualizaciones`: quien lo tiene instala. */
  puedeEscribir: boolean;
  esDueno: boolean;
  /** Cambios por subir según el resumen de la cola; null mientras no se lee. */
  pendientes: number | null;
  leerVersion: () => Promise<string>;
  /** Momento de creación de la copia local más reciente, o null sin copias. */
  leerUltimoRespaldo: () => Promise<string | null>;
  versionEsquema: number;
  /** El arranque respaldó la base antes de migrarla. */
  respaldoAlAbrir: boolean;
  /** Copia local ahora (la del servicio de respaldos); `tipo` 'fallo' cuando no se pudo. */
  copiarAhora: () => Promise<{ tipo: string }>;
  cerrarBase: () => Promise<void>;
  abrirPantalla: (clave: string) => void;
}

function usarEstado(servicio: ServicioActualizaciones): EstadoActualizacion {
  return useSyncExternalStore(
    (f) => servicio.suscribir(f),
    () => servicio.estado(),
  );
}

/** Megabytes de 1,000,000 bytes con un decimal. */
export function megas(bytes: number): string {
  return `${(bytes / 1_000_000).toFixed(1)} MB`;
}

function fechaPublicada(fecha: string): string {
  // Un día sin hora es de calendario: leído como UTC caería en el día anterior en México.
  const dia = /^(\d{4})-(\d{2})-(\d{2})$/.exec(fecha);
  const d = dia ? new Date(Number(dia[1]), Number(dia[2]) - 1, Number(dia[3])) : new Date(fecha);
  if (Number.isNaN(d.getTime())) return fecha;
  return textoFecha(d, 'corta');
}

function chip(estado: EstadoActualizacion): { tono: Tono; texto: string } | null {
  switch (estado.tipo) {
    case 'sin_revisar':
      return { tono: 'gris', texto: 'Todavía no se revisa' };
    case 'buscando':
      return { tono: 'gris', texto: 'Buscando…' };
    case 'al_dia':
      return { tono: 'verde', texto: 'Quelma está al día' };
    case 'disponible':
      return { tono: 'ambar', texto: `Versión ${estado.version} lista` };
    case 'descargando':
      return { tono: 'azul', texto: `Descargando la versión ${estado.version}…` };
    case 'instalando':
      return { tono: 'azul', texto: `Instalando la versión ${estado.version}…` };
    case 'error':
      return null;
  }
}

function Avance({ descargado, total }: { descargado: number; total: number | null }) {
  const conTotal = total !== null && total > 0;
  const p = conTotal ? Math.min(100, Math.round((descargado * 100) / total)) : 10;
  return (
    <>
      <div
        className="actualizaciones-barra"
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={p}
      >
        <div className="actualizaciones-barra-relleno" style={{ width: `${p}%` }} />
      </div>
      <p className="actualizaciones-detalle">
        {conTotal ? `${p}% (${megas(descargado)} de ${megas(total)})` : megas(descargado)}
      </p>
    </>
  );
}

export function PantallaActualizaciones(props: PropsPantallaActualizaciones) {
  const { actualizaciones, puedeEscribir, esDueno, pendientes } = props;
  const estado = usarEstado(actualizaciones);
  const [version, setVersion] = useState<string>('…');
  const [respaldo, setRespaldo] = useState<string>('…');
  const [confirmando, setConfirmando] = useState(false);
  const { leerVersion, leerUltimoRespaldo } = props;

  useEffect(() => {
    let vivo = true;
    leerVersion().then(
      (v) => vivo && setVersion(v),
      () => vivo && setVersion('desconocida'),
    );
    leerUltimoRespaldo().then(
      (c) => vivo && setRespaldo(c ? formatoFechaHoraCorta(new Date(c)) : 'Todavía no hay copias'),
      () => vivo && setRespaldo('Todavía no hay copias'),
    );
    return () => {
      vivo = false;
    };
  }, [leerVersion, leerUltimoRespaldo]);

  const puerta = permiteActualizar({ pendientes });
  const c = chip(estado);

  function instalar(): void {
    setConfirmando(false);
    void actualizaciones.actualizar({
      antesDeInstalar: async () => {
        // Una copia fallida detiene todo antes de cerrar la base.
        const r = await props.copiarAhora();
        if (r.tipo === 'fallo') throw new Error('no se pudo respaldar');
        await props.cerrarBase();
      },
    });
  }

  return (
    <div className="actualizaciones">
      <Tarjeta titulo="Esta computadora">
        <div className="actualizaciones-cuerpo">
          <FilaValor titulo="Versión de Quelma" valor={version} />
          <FilaValor titulo="Último respaldo" valor={respaldo} />
          <FilaValor titulo="Esquema de la base" valor={String(props.versionEsquema)} />
          {props.respaldoAlAbrir && <FilaValor titulo="Al abrir" valor="Se respaldó la base antes de actualizarla." />}
          {esDueno && (
            <div>
              <Boton variante="enlace" onClick={() => props.abrirPantalla('configuracion.Respaldos')}>
                Restaurar una copia anterior
              </Boton>
            </div>
          )}
        </div>
      </Tarjeta>

      <Tarjeta titulo="Versión nueva">
        <div className="actualizaciones-cuerpo">
          {c && (
            <div>
              <TextoEstado tono={c.tono}>{c.texto}</TextoEstado>
            </div>
          )}
          {estado.tipo === 'al_dia' && <p>Revisado: {formatoFechaHoraCorta(estado.revisadoEn)}</p>}
          {estado.tipo === 'disponible' && estado.fecha && <p>Publicada: {fechaPublicada(estado.fecha)}</p>}
          {estado.tipo === 'disponible' && estado.notas && (
            <div>
              <h3>Qué hay de nuevo</h3>
              <p className="actualizaciones-notas">{estado.notas}</p>
            </div>
          )}
          {estado.tipo === 'descargando' && <Avance descargado={estado.descargado} total={estado.total} />}
          {estado.tipo === 'instalando' && (
            <p>Quelma se va a cerrar y volverá a abrir solo en unos momentos. No apagues la computadora.</p>
          )}
          {estado.tipo === 'error' && <AlertaError>{textosErrorActualizacion[estado.motivo]}</AlertaError>}
          {estado.tipo === 'disponible' && !puerta.permite && (
            <CuadroAviso tono="ambar">{puerta.mensaje}</CuadroAviso>
          )}

          {estado.tipo === 'disponible' ? (
            puedeEscribir ? (
              <Boton disabled={!puerta.permite} onClick={() => setConfirmando(true)}>
                Actualizar ahora
              </Boton>
            ) : (
              <p>Pídele al dueño que la instale.</p>
            )
          ) : (
            <Boton
              variante="secundario"
              ocupado={estado.tipo === 'buscando'}
              disabled={estado.tipo === 'descargando' || estado.tipo === 'instalando'}
              onClick={() => void actualizaciones.buscar()}
            >
              Buscar actualizaciones
            </Boton>
          )}
        </div>
      </Tarjeta>

      {confirmando && estado.tipo === 'disponible' && (
        <VentanaConfirmar
          icono={Download}
          tonoIcono="azul"
          titulo={`¿Actualizar a la versión ${estado.version}?`}
          alCerrar={() => setConfirmando(false)}
        >
          <p>
            Quelma hará un respaldo, descargará la versión nueva y se reiniciará. Tarda unos minutos. No apagues la
            computadora mientras tanto.
          </p>
          <p className="actualizaciones-detalle">Tus ventas, productos y clientes se quedan como están.</p>
          <div className="botones-formulario">
            <Boton variante="secundario" autoFocus onClick={() => setConfirmando(false)}>
              Más tarde
            </Boton>
            <Boton onClick={instalar}>Actualizar ahora</Boton>
          </div>
        </VentanaConfirmar>
      )}
    </div>
  );
}
