// "Respaldos": las copias de este equipo, la copia a una USB y, solo para el dueño,
// regresar la computadora a como estaba en una copia.
import { useCallback, useEffect, useState } from 'react';
import { DatabaseBackup } from 'lucide-react';
import { AlertaError, AvisoRapido, Boton, EstadoCarga, Tarjeta, TextoEstado, VentanaConfirmar, cargarDatos, type Tono } from '../../../kit';
import {
  diaLocal,
  fechaHoraRelativa,
  formatoFechaHoraCorta,
  generarId,
  puedeEscribir,
  reloj,
} from '../../../nucleo';
import { abrirDialogo, guardarDialogo, type OpcionesAbrir, type OpcionesGuardar } from '../../../plataforma';
import { repositorioUsuarios } from '../../usuarios';
import { guardarUltimaCopiaUsb, leerUltimaCopiaUsb } from '../repositorio';
import type { Contexto } from '../../../contexto';
import { MS_DIA, copiaMasReciente, nombreCopiaExportada, tocaCopiaUsb } from '../politica';
import { restaurarCopiaPreparada, revisarCopia, type CopiaRevisada } from '../restauracion';
import type { Copia, OrigenCopia, TipoRevision } from '../tipos';
import './respaldos.css';

export const CLAVE_RESPALDOS = 'configuracion.respaldos';

export interface DialogosArchivos {
  guardar(opciones: OpcionesGuardar): Promise<string | null>;
  abrir(opciones: OpcionesAbrir): Promise<string | null>;
}

const dialogosNativos: DialogosArchivos = {
  guardar: (opciones) => guardarDialogo(opciones),
  abrir: (opciones) => abrirDialogo({ ...opciones, multiple: false }),
};

const FILTRO_COPIAS = [{ nombre: 'Copia de Quelma', extensiones: ['quelma'] }];

const textosRevision: Record<Exclude<TipoRevision, 'lista'>, string> = {
  danada: 'Ese archivo no es una copia de Quelma o está dañado.',
  sin_negocio: 'Esa copia no tiene datos de ningún negocio.',
  otro_negocio: 'Esa copia es de otro negocio. Solo se restauran copias de este.',
  mas_nueva: 'Esa copia la hizo una versión más nueva de Quelma. Actualiza Quelma primero.',
};

type Mensaje = { tipo: 'exito' | 'error'; texto: string } | null;

interface DatosRespaldos {
  copias: Copia[];
  ultimaUsb: number | null;
  ahora: number;
}

function textoUsb(ultima: number, ahora: number): string {
  const dias = Math.max(0, Math.floor((ahora - ultima) / MS_DIA));
  if (dias === 0) return 'hoy';
  if (dias === 1) return 'ayer';
  return `hace ${dias} días`;
}

function CopiasDelEquipo({
  datos,
  copiando,
  fallo,
  escribe,
  alRespaldar,
}: {
  datos: DatosRespaldos;
  copiando: boolean;
  fallo: boolean;
  escribe: boolean;
  alRespaldar: () => void;
}) {
  const ultima = copiaMasReciente(datos.copias, datos.ahora);
  let estado: { tono: Tono; texto: string };
  if (copiando) estado = { tono: 'gris', texto: 'Haciendo una copia…' };
  else if (fallo) estado = { tono: 'rojo', texto: 'No se pudo hacer la última copia' };
  else if (ultima === null) estado = { tono: 'ambar', texto: 'Todavía no hay copias' };
  else estado = { tono: 'verde', texto: `Última copia: ${formatoFechaHoraCorta(new Date(ultima.creadaEn))}` };
  return (
    <Tarjeta titulo="Copias en este equipo" accion={<TextoEstado tono={estado.tono}>{estado.texto}</TextoEstado>}>
      <div className="respaldos-cuerpo">
        <p>
          Quelma hace una copia sola cada día y otra al hacer el corte de caja. Guarda las de los últimos 7 días y, de las más
          viejas, una por semana hasta un mes. Las demás se borran solas para no llenar la computadora.
        </p>
        {escribe && (
          <div className="respaldos-botones">
            <Boton ocupado={copiando} onClick={alRespaldar}>
              Respaldar ahora
            </Boton>
          </div>
        )}
      </div>
    </Tarjeta>
  );
}

function CopiaUsb({
  datos,
  haySesionEquipo,
  escribe,
  ocupado,
  alCopiar,
}: {
  datos: DatosRespaldos;
  haySesionEquipo: boolean;
  escribe: boolean;
  ocupado: boolean;
  alCopiar: () => void;
}) {
  const { ultimaUsb, ahora } = datos;
  const tono: Tono = !haySesionEquipo && tocaCopiaUsb(ultimaUsb, ahora) ? 'ambar' : 'gris';
  const texto = ultimaUsb === null ? 'Nunca se ha copiado a una USB' : `Última copia en USB: ${textoUsb(ultimaUsb, ahora)}`;
  return (
    <Tarjeta titulo="Copia en una USB" accion={<TextoEstado tono={tono}>{texto}</TextoEstado>}>
      <div className="respaldos-cuerpo">
        <p>
          {haySesionEquipo
            ? 'Tus datos también se guardan en la nube: si cambias de computadora, entras con tu correo y bajan solos. La USB es una copia extra que no necesita internet.'
            : 'Este equipo no guarda tus datos en la nube: si la computadora se descompone o se la roban, se pierden con ella. Copia a una USB cada semana.'}
        </p>
        <p>Guarda la USB en un lugar seguro: trae los datos de tus clientes.</p>
        {escribe && (
          <div className="respaldos-botones">
            <Boton variante="secundario" ocupado={ocupado} onClick={alCopiar}>
              Copiar a una USB…
            </Boton>
          </div>
        )}
      </div>
    </Tarjeta>
  );
}

interface Confirmacion {
  preparada: CopiaRevisada;
  /** Hora de la copia cuando se sabe. */
  creadaEn: number | null;
}

function ConfirmarRestauracion({
  confirmacion,
  restaurando,
  error,
  alCancelar,
  alRestaurar,
}: {
  confirmacion: Confirmacion;
  restaurando: boolean;
  error: string | null;
  alCancelar: () => void;
  alRestaurar: () => void;
}) {
  const { datos } = confirmacion.preparada;
  const venta = datos.ultimaVenta;
  return (
    <VentanaConfirmar
      titulo="¿Restaurar esta copia?"
      icono={DatabaseBackup}
      alCerrar={() => {
        if (!restaurando) alCancelar();
      }}
    >
      <div className="respaldos-cuerpo">
        {confirmacion.creadaEn !== null && (
          <p>
            <strong>Copia del</strong> {formatoFechaHoraCorta(new Date(confirmacion.creadaEn))}
          </p>
        )}
        <p>
          <strong>Última venta en la copia</strong>{' '}
          {venta === null
            ? 'No tiene ventas'
            : `Folio ${String(venta.folio).padStart(7, '0')}, ${formatoFechaHoraCorta(new Date(venta.creadaEn))} (${datos.ventas} ventas en total)`}
        </p>
        <p>
          Lo que hiciste en esta computadora después de esa copia se reemplaza. Al terminar, Quelma baja de la nube lo que ya se
          había subido. Necesitas internet para volver a vender.
        </p>
        <p>Antes de restaurar se guarda una copia de cómo están tus datos ahora.</p>
        {error && <AlertaError>{error}</AlertaError>}
        <div className="respaldos-botones">
          <Boton variante="secundario" autoFocus disabled={restaurando} onClick={alCancelar}>
            No, volver
          </Boton>
          <Boton variante="peligro" ocupado={restaurando} onClick={alRestaurar}>
            Sí, restaurar
          </Boton>
        </div>
      </div>
    </VentanaConfirmar>
  );
}

function RestaurarCopia({
  datos,
  revisando,
  alRevisar,
  alElegirArchivo,
}: {
  datos: DatosRespaldos;
  revisando: boolean;
  alRevisar: (origen: OrigenCopia, creadaEn: number | null) => void;
  alElegirArchivo: () => void;
}) {
  const hoy = new Date(datos.ahora);
  return (
    <Tarjeta titulo="Restaurar una copia" peligro>
      <div className="respaldos-cuerpo">
        <p>
          Regresa esta computadora a como estaba en una copia. Úsalo solo si algo salió mal aquí, por ejemplo después de un
          apagón. Para cambiarte de computadora no hace falta: entra con tu correo y tus datos bajan de la nube.
        </p>
        {datos.copias.length > 0 && (
          <ul className="respaldos-lista">
            {datos.copias.map((copia) => (
              <li key={copia.nombre}>
                <span>{fechaHoraRelativa(new Date(copia.creadaEn), hoy)}</span>
                <Boton variante="secundario" disabled={revisando} onClick={() => alRevisar({ nombre: copia.nombre }, copia.creadaEn)}>
                  Restaurar
                </Boton>
              </li>
            ))}
          </ul>
        )}
        <div className="respaldos-botones">
          <Boton variante="secundario" disabled={revisando} onClick={alElegirArchivo}>
            Restaurar desde un archivo…
          </Boton>
        </div>
      </div>
    </Tarjeta>
  );
}

export function PantallaRespaldos({ contexto }: { contexto: Contexto }) {
  const { adaptador, respaldos, permisos, negocio } = contexto;
  const { comandos, servicio } = respaldos;
  const dialogos = dialogosNativos;
  const escribe = puedeEscribir(permisos, CLAVE_RESPALDOS);

  const cargador = useCallback(async (): Promise<DatosRespaldos> => {
    const [copias, ultimaUsb] = await Promise.all([comandos.listarCopias(), leerUltimaCopiaUsb(adaptador)]);
    return { copias, ultimaUsb, ahora: Date.now() };
  }, [comandos, adaptador]);
  const { datos, fallo, recargar } = cargarDatos(cargador);

  const [estado, setEstado] = useState(() => servicio.estado());
  useEffect(() => {
    setEstado(servicio.estado());
    let copiando = servicio.estado().copiando;
    return servicio.suscribir((nuevo) => {
      setEstado(nuevo);
      // Al terminar una copia (de quien sea) se vuelve a leer la lista.
      if (copiando && !nuevo.copiando) void recargar();
      copiando = nuevo.copiando;
    });
  }, [servicio, recargar]);

  const [mensaje, setMensaje] = useState<Mensaje>(null);
  const [copiandoUsb, setCopiandoUsb] = useState(false);
  const [revisando, setRevisando] = useState(false);
  const [confirmacion, setConfirmacion] = useState<Confirmacion | null>(null);
  const [restaurando, setRestaurando] = useState(false);
  const [errorRestaurar, setErrorRestaurar] = useState<string | null>(null);

  async function respaldar() {
    setMensaje(null);
    const resultado = await servicio.copiarAhora();
    setMensaje(
      resultado.tipo === 'fallo'
        ? { tipo: 'error', texto: 'No se pudo hacer la copia. Revisa que haya espacio en el disco.' }
        : { tipo: 'exito', texto: 'Listo. Se hizo una copia en este equipo.' },
    );
    await recargar();
  }

  async function copiarAUsb() {
    setMensaje(null);
    const instante = new Date();
    const ruta = await dialogos.guardar({
      titulo: 'Copiar a una USB',
      rutaPredeterminada: nombreCopiaExportada(negocio.nombre, diaLocal(instante)),
      filtros: FILTRO_COPIAS,
    });
    if (ruta === null) return;
    setCopiandoUsb(true);
    try {
      await comandos.copiarA(ruta);
      await guardarUltimaCopiaUsb(adaptador, new Date());
      setMensaje({ tipo: 'exito', texto: `Listo. La copia quedó en ${ruta}.` });
      await recargar();
    } catch (error) {
      console.error('No se pudo copiar a la USB', error);
      setMensaje({
        tipo: 'error',
        texto:
          error === 'archivo_en_uso'
            ? 'No se pudo reemplazar la copia anterior porque está abierta. Ciérrala e intenta de nuevo.'
            : 'No se pudo copiar. Revisa que la USB esté conectada y tenga espacio.',
      });
    } finally {
      setCopiandoUsb(false);
    }
  }

  async function revisar(origen: OrigenCopia, creadaEn: number | null) {
    setMensaje(null);
    setRevisando(true);
    try {
      const preparada = await revisarCopia({ comandos, origen, negocioId: negocio.id, versionApp: contexto.versionEsquema });
      if (preparada.revision.tipo === 'lista') {
        setErrorRestaurar(null);
        setConfirmacion({ preparada, creadaEn });
      } else {
        setMensaje({ tipo: 'error', texto: textosRevision[preparada.revision.tipo] });
      }
    } catch (error) {
      console.error('No se pudo leer la copia', error);
      setMensaje({ tipo: 'error', texto: 'No se pudo leer la copia. Si está en una USB, revisa que siga conectada.' });
    } finally {
      setRevisando(false);
    }
  }

  async function elegirArchivo() {
    const ruta = await dialogos.abrir({ titulo: 'Restaurar desde un archivo', directorio: false, filtros: FILTRO_COPIAS });
    if (ruta !== null) await revisar({ ruta }, null);
  }

  async function restaurar(c: Confirmacion) {
    setRestaurando(true);
    setErrorRestaurar(null);
    try {
      const dependencias = { usuarios: repositorioUsuarios(adaptador), generarId, reloj };
      await restaurarCopiaPreparada(
        {
          ...contexto.accion,
          comandos,
          preparada: c.preparada,
          hechaEn: c.creadaEn === null ? null : new Date(c.creadaEn).toISOString(),
          ultimaCopiaUsb: await leerUltimaCopiaUsb(adaptador),
        },
        dependencias,
      );
    } catch (error) {
      console.error('No se pudo restaurar la copia', error);
      setErrorRestaurar('No se pudo restaurar. Tus datos quedaron como estaban. Intenta de nuevo o llama a soporte.');
      setRestaurando(false);
      return;
    }
    // La base ya es la restaurada: la interfaz arranca de nuevo sobre ella.
    window.location.reload();
  }

  if (datos === undefined) return <EstadoCarga fallo={fallo} />;
  return (
    <div className="respaldos-pantalla">
      {mensaje?.tipo === 'error' && <AlertaError>{mensaje.texto}</AlertaError>}
      <AvisoRapido texto={mensaje?.tipo === 'exito' ? mensaje.texto : null} />
      <CopiasDelEquipo datos={datos} copiando={estado.copiando} fallo={estado.fallo} escribe={escribe} alRespaldar={() => void respaldar()} />
      <CopiaUsb
        datos={datos}
        haySesionEquipo={contexto.haySesionEquipo}
        escribe={escribe}
        ocupado={copiandoUsb}
        alCopiar={() => void copiarAUsb()}
      />
      {permisos.esDueno && (
        <RestaurarCopia
          datos={datos}
          revisando={revisando}
          alRevisar={(origen, creadaEn) => void revisar(origen, creadaEn)}
          alElegirArchivo={() => void elegirArchivo()}
        />
      )}
      {confirmacion && (
        <ConfirmarRestauracion
          confirmacion={confirmacion}
          restaurando={restaurando}
          error={errorRestaurar}
          alCancelar={() => setConfirmacion(null)}
          alRestaurar={() => void restaurar(confirmacion)}
        />
      )}
    </div>
  );
}
