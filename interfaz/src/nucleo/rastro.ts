// Toda operación de negocio deja en su mismo lote una fila de bitácora y las
// filas de la cola de cambios que nombran cada documento por subir, la propia
// bitácora al final. Si el lote falla no queda ninguna de las dos.
import type { GeneradorId } from './ids';
import type { LectorUsuarios } from './permisos';
import type { Reloj } from './reloj';

/** Quién actúa, en qué negocio y en qué computadora. */
export interface ContextoAccion {
  negocioId: string;
  actorId: string;
  dispositivoId: string;
}

/** Lo que `armarContextoAccion` toma del contexto de la pantalla. */
export interface FuenteContextoAccion {
  negocio: { id: string };
  usuario: { id: string };
}

/**
 * Contexto de la acción a partir del de la pantalla; el id de la computadora
 * lo da la operación que lo guarda la primera vez y después lo lee.
 */
export async function armarContextoAccion(
  contexto: FuenteContextoAccion,
  obtenerIdDispositivo: () => Promise<string>,
): Promise<ContextoAccion> {
  const dispositivoId = await obtenerIdDispositivo();
  return { negocioId: contexto.negocio.id, actorId: contexto.usuario.id, dispositivoId };
}

/** Servicios que recibe toda operación junto a su entrada. */
export interface Dependencias<R, U = LectorUsuarios> {
  repositorio: R;
  usuarios: U;
  generarId: GeneradorId;
  reloj: Reloj;
}

/** Las de los módulos que deciden por día calendario del negocio. */
export interface DependenciasConZona<R, U = LectorUsuarios> extends Dependencias<R, U> {
  zonaHoraria: string;
}

export type OperacionCambio = 'crear' | 'actualizar';

/** Un documento por subir a la nube. */
export interface DocumentoCambiado {
  entidad: string;
  entidadId: string;
  operacion: OperacionCambio;
}

/** Valores de la bitácora tal como se guardan: siempre texto. */
export type ValoresAuditados = Record<string, string>;

/** Lo que se acepta al armar los valores; números y sí/no se pasan a texto. */
export type ValorAuditable = string | number | bigint | boolean;

export interface CambioAuditado {
  accion: string;
  /** Por omisión "usuario". */
  entidad?: string;
  entidadId?: string | null;
  /** Con `entidadId`, encola el documento auditado. */
  operacion?: OperacionCambio | null;
  valorAnterior?: Readonly<Record<string, ValorAuditable>> | null;
  valorNuevo?: Readonly<Record<string, ValorAuditable>> | null;
  motivo?: string | null;
  /** Documentos que se encolan antes del auditado. */
  soloCambios?: readonly DocumentoCambiado[];
  /** Documentos que se encolan después del auditado. */
  otrosCambios?: readonly DocumentoCambiado[];
}

export interface Bitacora {
  id: string;
  negocioId: string;
  usuarioId: string;
  dispositivoId: string;
  accion: string;
  entidad: string;
  entidadId: string | null;
  valorAnterior: ValoresAuditados | null;
  valorNuevo: ValoresAuditados | null;
  motivo: string | null;
  creadoEn: string;
}

export interface CambioPendiente {
  id: string;
  negocioId: string;
  entidad: string;
  entidadId: string;
  operacion: OperacionCambio;
  creadoEn: string;
}

export interface Rastro {
  bitacora: Bitacora;
  /** El último es siempre el de la propia bitácora. */
  cambiosPendientes: CambioPendiente[];
}

/** Parámetro de una sentencia tal como lo acepta el host. */
export type ParametroSentencia = null | number | string;

export interface Sentencia {
  sql: string;
  parametros: ParametroSentencia[];
}

/** Enteros como texto decimal, sin notación exponencial, y sí/no como "si"/"no". */
export function textoAuditado(valor: ValorAuditable): string {
  switch (typeof valor) {
    case 'string':
      return valor;
    case 'boolean':
      return valor ? 'si' : 'no';
    case 'bigint':
      return valor.toString();
    default:
      return Number.isInteger(valor) ? BigInt(valor).toString() : String(valor);
  }
}

function valoresAuditados(valores: Readonly<Record<string, ValorAuditable>> | null | undefined): ValoresAuditados | null {
  if (valores == null) return null;
  const texto: ValoresAuditados = {};
  for (const [campo, valor] of Object.entries(valores)) {
    // defineProperty: un campo llamado "__proto__" se guarda como campo.
    Object.defineProperty(texto, campo, { value: textoAuditado(valor), enumerable: true, writable: true, configurable: true });
  }
  return texto;
}

/**
 * Bitácora y filas de cola de una operación. Todas comparten el instante y sus
 * ids suben en orden de lista, así quien lee la cola por `creado_en` y luego
 * `id` encuentra los documentos antes que su bitácora.
 */
export function armarRastro(
  contexto: ContextoAccion,
  dependencias: { generarId: GeneradorId; reloj: Reloj },
  cambio: CambioAuditado,
): Rastro {
  const instante = dependencias.reloj();
  const bitacora: Bitacora = {
    id: dependencias.generarId(),
    negocioId: contexto.negocioId,
    usuarioId: contexto.actorId,
    dispositivoId: contexto.dispositivoId,
    accion: cambio.accion,
    entidad: cambio.entidad ?? 'usuario',
    entidadId: cambio.entidadId ?? null,
    valorAnterior: valoresAuditados(cambio.valorAnterior),
    valorNuevo: valoresAuditados(cambio.valorNuevo),
    motivo: cambio.motivo ?? null,
    creadoEn: instante,
  };

  const documentos: DocumentoCambiado[] = [...(cambio.soloCambios ?? [])];
  if (cambio.entidadId != null && cambio.operacion != null) {
    documentos.push({ entidad: bitacora.entidad, entidadId: cambio.entidadId, operacion: cambio.operacion });
  }
  documentos.push(...(cambio.otrosCambios ?? []));
  documentos.push({ entidad: 'bitacora_auditoria', entidadId: bitacora.id, operacion: 'crear' });

  const cambiosPendientes = documentos.map(
    (documento): CambioPendiente => ({
      id: dependencias.generarId(),
      negocioId: contexto.negocioId,
      entidad: documento.entidad,
      entidadId: documento.entidadId,
      operacion: documento.operacion,
      creadoEn: instante,
    }),
  );
  return { bitacora, cambiosPendientes };
}

const SQL_BITACORA =
  'INSERT INTO bitacora_auditoria (id, negocio_id, usuario_id, dispositivo_id, accion, entidad, entidad_id, ' +
  'valor_anterior, valor_nuevo, motivo, creado_en) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)';

// La única inserción en la cola de cambios: todo documento por subir entra por aquí.
const SQL_COLA =
  'INSERT INTO cola_cambios (id, negocio_id, entidad, entidad_id, operacion, creado_en) VALUES (?, ?, ?, ?, ?, ?)';

/** La fila de cola de un documento por subir; la usan los lotes que anotan un cambio sin rastro propio. */
export function sentenciaCambioPendiente(c: CambioPendiente): Sentencia {
  return { sql: SQL_COLA, parametros: [c.id, c.negocioId, c.entidad, c.entidadId, c.operacion, c.creadoEn] };
}

/** La misma fila de cola, solo si la sentencia anterior del lote cambió algo (una siembra que ya estaba no se sube). */
export function sentenciaCambioPendienteSiCambio(c: CambioPendiente): Sentencia {
  return {
    sql: 'INSERT INTO cola_cambios (id, negocio_id, entidad, entidad_id, operacion, creado_en) SELECT ?, ?, ?, ?, ?, ? WHERE changes() > 0',
    parametros: [c.id, c.negocioId, c.entidad, c.entidadId, c.operacion, c.creadoEn],
  };
}

/**
 * Las marcas de subida de la cola: enviadas, o rechazadas con su motivo, en
 * trozos de `porSentencia` ids. Cada UPDATE exige el negocio y que la fila siga
 * pendiente: una fila se marca una sola vez.
 */
export function sentenciasMarcarCola(
  negocioId: string,
  marcas: { enviadas: readonly string[]; rechazadas: readonly { entradas: readonly string[]; motivo: string }[] },
  ahora: string,
  porSentencia: number,
): Sentencia[] {
  const sentencias: Sentencia[] = [];
  const porTrozos = (ids: readonly string[], set: string, valores: ParametroSentencia[]) => {
    for (let i = 0; i < ids.length; i += porSentencia) {
      const trozo = ids.slice(i, i + porSentencia);
      sentencias.push({
        sql:
          `UPDATE cola_cambios SET ${set} WHERE negocio_id = ? AND enviado_en IS NULL AND rechazado_en IS NULL ` +
          `AND id IN (${trozo.map(() => '?').join(', ')})`,
        parametros: [...valores, negocioId, ...trozo],
      });
    }
  };
  porTrozos(marcas.enviadas, 'enviado_en = ?', [ahora]);
  for (const { entradas, motivo } of marcas.rechazadas) porTrozos(entradas, 'rechazado_en = ?, motivo_rechazo = ?', [ahora, motivo]);
  return sentencias;
}

/** Sentencias que guardan un rastro; van al final del lote de la operación. */
export function sentenciasDeRastro(rastro: Rastro): Sentencia[] {
  const b = rastro.bitacora;
  const bitacora: Sentencia = {
    sql: SQL_BITACORA,
    parametros: [
      b.id,
      b.negocioId,
      b.usuarioId,
      b.dispositivoId,
      b.accion,
      b.entidad,
      b.entidadId,
      b.valorAnterior === null ? null : JSON.stringify(b.valorAnterior),
      b.valorNuevo === null ? null : JSON.stringify(b.valorNuevo),
      b.motivo,
      b.creadoEn,
    ],
  };
  return [bitacora, ...rastro.cambiosPendientes.map(sentenciaCambioPendiente)];
}
