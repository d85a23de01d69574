// Una subida: toma un lote de la cola, revisa cada documento contra el
// contrato, lo recorta a lo que cabe y marca las filas según lo que conteste
// el servicio. Lo que no se pudo mandar queda pendiente para otra vuelta.
import type { ErrorCliente, ResultadoApi } from '../nube';
import type { RespuestaLote } from '../nube';
import { bytesUtf8 } from '../nube';
import { validarDocumentoSync, type ProblemaDocumento } from '../nube';
import { DOCUMENTOS_POR_LOTE, type Descarte, type DocumentoTomado, type LectorCola } from './repositorio';

export const MAXIMO_BYTES_LOTE = 524288;
export const ESPERA_OCUPADO_MS = 60000;

export type ResultadoEnvio =
  | { tipo: 'sin_pendientes' }
  | { tipo: 'enviado'; enviados: number; rechazados: number; hayMas: boolean }
  | { tipo: 'sin_conexion' }
  | { tipo: 'error'; detalle: string }
  | { tipo: 'sin_sesion' }
  | { tipo: 'servidor_ocupado'; esperarMs: number };

/** Manda los documentos como {cambios}; en la aplicación pasa por `llamarConAcceso`. */
export type CanalSync = (documentos: { entidad: string; datos: unknown }[]) => Promise<ResultadoApi<RespuestaLote, ErrorCliente>>;

export interface OpcionesEnvio {
  cola: LectorCola;
  canal: CanalSync;
  /** El instante de ahora en texto ISO. */
  reloj: () => string;
  maximoBytes?: number;
}

function problemaEnTexto(p: ProblemaDocumento): string {
  // La ruta se cuenta desde los datos del documento.
  const ruta = p.ruta[0] === 'datos' ? p.ruta.slice(1) : p.ruta;
  return ruta.length === 0 ? p.mensaje : `${ruta.join('.')}: ${p.mensaje}`;
}

function errorDeEnvio(error: ErrorCliente): ResultadoEnvio {
  switch (error.tipo) {
    case 'sin_conexion':
      return { tipo: 'sin_conexion' };
    case 'inesperado':
      return { tipo: 'error', detalle: `inesperado_${error.estado}` };
    case 'rechazo':
      if (error.estado === 401) return { tipo: 'sin_sesion' };
      if (error.estado === 503 || error.estado === 429) {
        const segundos = error.reintentarEnSegundos;
        return { tipo: 'servidor_ocupado', esperarMs: segundos === undefined ? ESPERA_OCUPADO_MS : segundos * 1000 };
      }
      return { tipo: 'error', detalle: `${error.estado}_${error.codigo}` };
  }
}

export async function enviarLote({ cola, canal, reloj, maximoBytes = MAXIMO_BYTES_LOTE }: OpcionesEnvio): Promise<ResultadoEnvio> {
  const lote = await cola.tomarLote(DOCUMENTOS_POR_LOTE);
  const rechazadas: Descarte[] = [...lote.descartes];
  let hayMas = lote.hayMas;

  const enviar: DocumentoTomado[] = [];
  let bytes = 0;
  for (const documento of lote.documentos) {
    const sobre = { entidad: documento.entidad, datos: documento.datos };
    const revision = validarDocumentoSync(sobre);
    if (!revision.ok) {
      rechazadas.push({
        entradas: documento.entradas,
        motivo: `datos_invalidos: ${revision.problemas.slice(0, 3).map(problemaEnTexto).join('; ')}`,
      });
      continue;
    }
    const tamano = bytesUtf8(JSON.stringify(sobre));
    // El primero siempre va, aunque solo pase del tope; en el primero que no cabe se para.
    if (enviar.length > 0 && bytes + tamano > maximoBytes) {
      hayMas = true;
      break;
    }
    enviar.push(documento);
    bytes += tamano;
  }

  if (enviar.length === 0) {
    if (rechazadas.length === 0) return { tipo: 'sin_pendientes' };
    await cola.marcar({ enviadas: [], rechazadas }, reloj());
    return { tipo: 'enviado', enviados: 0, rechazados: rechazadas.length, hayMas };
  }

  const r = await canal(enviar.map((d) => ({ entidad: d.entidad, datos: d.datos })));
  if (!r.ok) {
    // Los descartes ya son definitivos aunque el lote no haya llegado.
    if (rechazadas.length > 0) await cola.marcar({ enviadas: [], rechazadas }, reloj());
    return errorDeEnvio(r.error);
  }

  const enviadas: string[] = [];
  let enviados = 0;
  const vistos = new Set<number>();
  for (const resultado of r.datos.resultados) {
    const documento = enviar[resultado.indice];
    // Un índice fuera de lo mandado, o repetido, no cuenta.
    if (documento === undefined || vistos.has(resultado.indice)) continue;
    vistos.add(resultado.indice);
    if (resultado.estado === 'rechazado') {
      rechazadas.push({ entradas: documento.entradas, motivo: resultado.motivo ?? 'rechazado' });
    } else {
      enviadas.push(...documento.entradas);
      enviados++;
    }
  }
  await cola.marcar({ enviadas, rechazadas }, reloj());
  return { tipo: 'enviado', enviados, rechazados: rechazadas.length, hayMas };
}
