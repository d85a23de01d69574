// La cola de cambios de un negocio: qué documentos hay que subir (cada fila va
// en el documento que la lleva, según la declaración de las tablas que viajan),
// cómo se marcan sus filas al volver la respuesta y el resumen que ve la gente.
// Ninguna fila se borra: termina enviada o rechazada para siempre.
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import { sentenciasMarcarCola } from '../../nucleo';
import { esEntidadSync, leerDocumentoSync, leerRaizSync, type DocumentoArmado, type EntidadSync } from '../nube';

export const FILAS_POR_LECTURA = 2000;
export const DOCUMENTOS_POR_LOTE = 200;
export const IDS_POR_SENTENCIA = 500;
export const GRUPOS_DE_RECHAZO = 50;

export type AdaptadorCola = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

export interface DocumentoTomado extends DocumentoArmado {
  /** Las filas de la cola que viajan en este documento. */
  entradas: string[];
}

export interface Descarte {
  entradas: string[];
  motivo: string;
}

export interface LoteTomado {
  documentos: DocumentoTomado[];
  descartes: Descarte[];
  hayMas: boolean;
}

export interface Marcas {
  enviadas: string[];
  rechazadas: Descarte[];
}

export interface LectorCola {
  tomarLote(maximo: number): Promise<LoteTomado>;
  marcar(marcas: Marcas, ahora: string): Promise<void>;
}

interface Raiz {
  entidad: EntidadSync;
  id: string;
}

const texto = (v: unknown) => (typeof v === 'string' ? v : null);

export function crearLectorCola(adaptador: AdaptadorCola, negocioId: string): LectorCola {
  return {
    async tomarLote(maximo) {
      const filas = await adaptador.consultar(
        'SELECT id, entidad, entidad_id FROM cola_cambios WHERE negocio_id = ? AND enviado_en IS NULL AND rechazado_en IS NULL ' +
          'ORDER BY creado_en, id LIMIT ?',
        [negocioId, FILAS_POR_LECTURA],
      );
      let hayMas = filas.length === FILAS_POR_LECTURA;
      const raices = new Map<string, Raiz & { entradas: string[] }>();
      const descartes = new Map<string, string[]>();
      const descartar = (motivo: string, entradas: string[]) => {
        const grupo = descartes.get(motivo) ?? [];
        grupo.push(...entradas);
        descartes.set(motivo, grupo);
      };

      for (const fila of filas) {
        const entrada = String(fila.id);
        const entidad = String(fila.entidad);
        const id = String(fila.entidad_id);
        if (!esEntidadSync(entidad)) {
          descartar('entidad_desconocida', [entrada]);
          continue;
        }
        const raiz = await leerRaizSync(adaptador, negocioId, entidad, id);
        if (typeof raiz === 'string') {
          descartar(raiz, [entrada]);
          continue;
        }
        const clave = `${raiz.entidad}\u0000${raiz.id}`;
        const tenida = raices.get(clave);
        if (tenida !== undefined) {
          tenida.entradas.push(entrada);
        } else if (raices.size >= maximo) {
          // Queda pendiente; las filas de raíces ya tomadas sí entran.
          hayMas = true;
        } else {
          raices.set(clave, { ...raiz, entradas: [entrada] });
        }
      }

      const documentos: DocumentoTomado[] = [];
      for (const raiz of raices.values()) {
        const documento = await leerDocumentoSync(adaptador, negocioId, raiz.entidad, raiz.id);
        if (documento === null) descartar('no_existe', raiz.entradas);
        else documentos.push({ ...documento, entradas: raiz.entradas });
      }
      return {
        documentos,
        descartes: [...descartes].map(([motivo, entradas]) => ({ motivo, entradas })),
        hayMas,
      };
    },

    async marcar({ enviadas, rechazadas }, ahora) {
      const sentencias = sentenciasMarcarCola(negocioId, { enviadas, rechazadas }, ahora, IDS_POR_SENTENCIA);
      if (sentencias.length > 0) await adaptador.ejecutarLote(sentencias);
    },
  };
}

export interface GrupoRechazo {
  entidad: string;
  motivo: string;
  cantidad: number;
  ultimaFecha: string;
}

export interface ResumenCola {
  pendientes: number;
  rechazados: number;
  ultimoEnvioEn: string | null;
  rechazos: GrupoRechazo[];
}

const numero = (v: unknown) => (typeof v === 'number' ? v : 0);

export async function leerResumenCola(adaptador: Pick<AdaptadorBase, 'consultar'>, negocioId: string): Promise<ResumenCola> {
  const [fila] = await adaptador.consultar(
    'SELECT ' +
      "(SELECT COUNT(*) FROM (SELECT DISTINCT entidad, entidad_id FROM cola_cambios WHERE negocio_id = ?1 AND enviado_en IS NULL AND rechazado_en IS NULL AND entidad <> 'bitacora_auditoria')) AS documentos, " +
      "(SELECT COUNT(*) FROM cola_cambios WHERE negocio_id = ?1 AND enviado_en IS NULL AND rechazado_en IS NULL AND entidad = 'bitacora_auditoria') AS bitacora, " +
      '(SELECT COUNT(*) FROM cola_cambios WHERE negocio_id = ?1 AND rechazado_en IS NOT NULL) AS rechazados, ' +
      '(SELECT MAX(enviado_en) FROM cola_cambios WHERE negocio_id = ?1 AND enviado_en IS NOT NULL) AS ultimo_envio',
    [negocioId],
  );
  const documentos = numero(fila?.documentos);
  const rechazados = numero(fila?.rechazados);
  const resumen: ResumenCola = {
    pendientes: documentos > 0 ? documentos : numero(fila?.bitacora),
    rechazados,
    ultimoEnvioEn: texto(fila?.ultimo_envio),
    rechazos: [],
  };
  if (rechazados > 0) {
    const grupos = await adaptador.consultar(
      "SELECT entidad, COALESCE(motivo_rechazo, '') AS motivo, COUNT(*) AS cantidad, MAX(rechazado_en) AS ultima " +
        'FROM cola_cambios WHERE negocio_id = ? AND rechazado_en IS NOT NULL ' +
        "GROUP BY entidad, COALESCE(motivo_rechazo, '') ORDER BY ultima DESC, entidad LIMIT ?",
      [negocioId, GRUPOS_DE_RECHAZO],
    );
    resumen.rechazos = grupos.map((g) => ({
      entidad: String(g.entidad),
      motivo: String(g.motivo),
      cantidad: numero(g.cantidad),
      ultimaFecha: String(g.ultima),
    }));
  }
  return resumen;
}
