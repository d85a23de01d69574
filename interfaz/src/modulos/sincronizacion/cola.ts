// La cola de cambios de un negocio: qué documentos hay que subir, cómo se
// marcan sus filas al volver la respuesta y el resumen que ve la gente.
// Ninguna fila se borra: termina enviada o rechazada para siempre.
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import { sentenciasMarcarCola } from '../../nucleo';
import { esEntidadSync, leerDocumentoSync, type DocumentoArmado, type EntidadSync } from '../nube';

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

const MOVIMIENTOS = new Set(['movimiento_inventario', 'movimiento_efectivo', 'movimiento_fiado']);

/** Las columnas que dicen a qué documento pertenece cada clase de movimiento. */
const COLUMNAS_DUENO: Readonly<Record<string, string>> = {
  movimiento_inventario: 'venta_id, compra_id, NULL AS gasto_id, NULL AS abono_proveedor_id, tipo, creado_en',
  movimiento_efectivo: 'venta_id, compra_id, gasto_id, abono_proveedor_id, tipo, creado_en',
  movimiento_fiado: 'venta_id, NULL AS compra_id, NULL AS gasto_id, NULL AS abono_proveedor_id, tipo, creado_en',
};

const texto = (v: unknown) => (typeof v === 'string' ? v : null);

export function crearLectorCola(adaptador: AdaptadorCola, negocioId: string): LectorCola {
  /** La raíz de un movimiento, o el motivo para descartarlo. */
  async function raizDeMovimiento(entidad: EntidadSync, id: string): Promise<Raiz | string> {
    const [fila] = await adaptador.consultar(`SELECT ${COLUMNAS_DUENO[entidad]} FROM ${entidad} WHERE negocio_id = ? AND id = ?`, [
      negocioId,
      id,
    ]);
    if (fila === undefined) return 'no_existe';
    const compra = texto(fila.compra_id);
    if (compra !== null) return { entidad: 'compra', id: compra };
    const abono = texto(fila.abono_proveedor_id);
    if (abono !== null) return { entidad: 'abono_proveedor', id: abono };
    const gasto = texto(fila.gasto_id);
    if (gasto !== null) return { entidad: 'gasto', id: gasto };
    const venta = texto(fila.venta_id);
    if (venta === null) return { entidad, id };
    if (fila.tipo === 'venta' || fila.tipo === 'anulacion' || fila.tipo === 'cargo') return { entidad: 'venta', id: venta };
    // Lo demás es de una devolución: la de esa venta hecha en el mismo instante.
    const devoluciones = await adaptador.consultar('SELECT id FROM devolucion WHERE negocio_id = ? AND venta_id = ? AND creado_en = ?', [
      negocioId,
      venta,
      fila.creado_en ?? null,
    ]);
    const [unica] = devoluciones;
    return devoluciones.length === 1 && unica !== undefined ? { entidad: 'devolucion', id: String(unica.id) } : 'sin_devolucion';
  }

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
        const raiz = MOVIMIENTOS.has(entidad) ? await raizDeMovimiento(entidad, id) : { entidad, id };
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
