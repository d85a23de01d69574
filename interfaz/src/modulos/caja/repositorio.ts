// Repositorios de la caja sobre el adaptador de la base. Cada sentencia filtra
// por `negocio_id`; cada escritura es un solo lote con su rastro al final.
import { z } from 'zod';
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import {
  ejecutarConGuardas,
  guardaLote,
  guardaSinCambio,
  sentenciasDeRastro,
  type GuardaLote,
  type ParametroSentencia,
  type Rastro,
  type Sentencia,
} from '../../nucleo';
import {
  tiposMovimientoGuardado,
  type CierreSesion,
  type MovimientoEfectivo,
  type MovimientoGuardado,
  type MovimientoSesion,
  type ReglaCorte,
  type ResumenSesion,
  type SesionCaja,
  type TipoMovimientoGuardado,
  type UltimoCorte,
} from './tipos';

/** Lo que este módulo usa del adaptador de la base. */
export type AdaptadorCaja = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

const texto = z.string();
const textoONulo = z.string().nullable();
const entero = z.number().int();
const enteroONulo = entero.nullable();

async function filas<T>(adaptador: AdaptadorCaja, esquema: z.ZodType<T>, sql: string, parametros: ParametroSentencia[]) {
  const crudas = await adaptador.consultar(sql, parametros);
  return crudas.map((f) => esquema.parse(f));
}

async function total(adaptador: AdaptadorCaja, sql: string, parametros: ParametroSentencia[]): Promise<number> {
  const [f] = await filas(adaptador, z.object({ total: entero }), sql, parametros);
  return f?.total ?? 0;
}

function sinNegocio(): Error {
  return new Error('No se encontró el negocio');
}

// ---------------------------------------------------------------- sesiones

const filaSesion = z.object({
  id: texto,
  negocio_id: texto,
  dispositivo_id: texto,
  abierta_por: texto,
  abierta_en: texto,
  cerrada_por: textoONulo,
  cerrada_en: textoONulo,
  efectivo_contado_centavos: enteroONulo,
  dejado_centavos: enteroONulo,
});

// Con dos sesiones abiertas (llegan de la nube cuando dos computadoras
// trabajaron aparte) vale la de esta computadora: la otra se corta allá.
const SQL_SESION_ABIERTA =
  'SELECT id, negocio_id, dispositivo_id, abierta_por, abierta_en, cerrada_por, cerrada_en, efectivo_contado_centavos, ' +
  'dejado_centavos FROM sesion_caja WHERE negocio_id = ? AND cerrada_en IS NULL ' +
  "ORDER BY (dispositivo_id IS (SELECT valor FROM ajuste_dispositivo WHERE clave = 'dispositivo_id')) DESC, " +
  'abierta_en DESC, id DESC LIMIT 1';

export async function leerSesionAbierta(adaptador: AdaptadorCaja, negocioId: string): Promise<SesionCaja | null> {
  const [f] = await filas(adaptador, filaSesion, SQL_SESION_ABIERTA, [negocioId]);
  if (!f) return null;
  return {
    id: f.id,
    negocioId: f.negocio_id,
    dispositivoId: f.dispositivo_id,
    abiertaPor: f.abierta_por,
    abiertaEn: f.abierta_en,
    cerradaPor: f.cerrada_por,
    cerradaEn: f.cerrada_en,
    efectivoContadoCentavos: f.efectivo_contado_centavos,
    dejadoCentavos: f.dejado_centavos,
  };
}

/** El efectivo que debe haber en el cajón: la suma de los movimientos de la sesión. */
export function leerEfectivoEsperado(adaptador: AdaptadorCaja, negocioId: string, sesionId: string): Promise<number> {
  return total(
    adaptador,
    'SELECT coalesce(sum(monto_centavos), 0) AS total FROM movimiento_efectivo WHERE negocio_id = ? AND sesion_caja_id = ?',
    [negocioId, sesionId],
  );
}

export async function leerUltimoCorte(adaptador: AdaptadorCaja, negocioId: string): Promise<UltimoCorte | null> {
  const [f] = await filas(
    adaptador,
    z.object({ id: texto, dejado_centavos: enteroONulo }),
    'SELECT id, dejado_centavos FROM sesion_caja WHERE negocio_id = ? AND cerrada_en IS NOT NULL ' +
      'ORDER BY cerrada_en DESC, rowid DESC LIMIT 1',
    [negocioId],
  );
  return f ? { sesionId: f.id, dejadoCentavos: f.dejado_centavos } : null;
}

/** Saldo del dinero guardado fuera del cajón. */
export function leerSaldoGuardado(adaptador: AdaptadorCaja, negocioId: string): Promise<number> {
  return total(adaptador, 'SELECT coalesce(sum(monto_centavos), 0) AS total FROM movimiento_guardado WHERE negocio_id = ?', [
    negocioId,
  ]);
}

// ------------------------------------------------------------- resúmenes

const SQL_RESUMEN_SESION =
  'SELECT s.id, s.abierta_en, a.nombre AS abierta_por, s.cerrada_en, c.nombre AS cerrada_por, s.efectivo_contado_centavos ' +
  'FROM sesion_caja s JOIN usuario a ON a.id = s.abierta_por AND a.negocio_id = s.negocio_id ' +
  'LEFT JOIN usuario c ON c.id = s.cerrada_por AND c.negocio_id = s.negocio_id ' +
  'WHERE s.negocio_id = ? AND s.id = ?';

const SQL_SUMAS_POR_TIPO =
  'SELECT tipo, sum(monto_centavos) AS total FROM movimiento_efectivo WHERE negocio_id = ? AND sesion_caja_id = ? GROUP BY tipo';

const SQL_VENTAS_POR_FORMA =
  'SELECT c.metodo_pago, sum(c.monto_centavos) AS total, count(DISTINCT c.venta_id) AS tickets ' +
  'FROM cobro c JOIN venta v ON v.id = c.venta_id AND v.negocio_id = c.negocio_id ' +
  'WHERE c.negocio_id = ? AND v.sesion_caja_id = ? AND v.anulado_en IS NULL ' +
  'GROUP BY c.metodo_pago ORDER BY c.metodo_pago';

export async function leerResumenSesion(adaptador: AdaptadorCaja, negocioId: string, sesionId: string): Promise<ResumenSesion | null> {
  const [sesion] = await filas(
    adaptador,
    z.object({
      id: texto,
      abierta_en: texto,
      abierta_por: texto,
      cerrada_en: textoONulo,
      cerrada_por: textoONulo,
      efectivo_contado_centavos: enteroONulo,
    }),
    SQL_RESUMEN_SESION,
    [negocioId, sesionId],
  );
  if (!sesion) return null;
  const [sumas, formas] = await Promise.all([
    filas(adaptador, z.object({ tipo: texto, total: entero }), SQL_SUMAS_POR_TIPO, [negocioId, sesionId]),
    filas(adaptador, z.object({ metodo_pago: texto, total: entero, tickets: entero }), SQL_VENTAS_POR_FORMA, [negocioId, sesionId]),
  ]);
  const de = (...tipos: string[]) => sumas.filter((s) => tipos.includes(s.tipo)).reduce((a, s) => a + s.total, 0);
  return {
    sesionId: sesion.id,
    abiertaEn: sesion.abierta_en,
    abiertaPor: sesion.abierta_por,
    cerradaEn: sesion.cerrada_en,
    cerradaPor: sesion.cerrada_por,
    contadoCentavos: sesion.efectivo_contado_centavos,
    fondoCentavos: de('apertura'),
    ventasEfectivoCentavos: de('venta'),
    abonosCentavos: de('abono'),
    entradasCentavos: de('entrada'),
    salidasCentavos: de('salida'),
    devolucionesCentavos: de('devolucion', 'anulacion'),
    esperadoCentavos: sumas.reduce((a, s) => a + s.total, 0),
    ventasPorForma: formas.map((f) => ({ metodoPago: f.metodo_pago, totalCentavos: f.total, tickets: f.tickets })),
  };
}

/** Los movimientos de una tabla de dinero con el nombre de quien los hizo; `condicion` es SQL fijo de este archivo. */
function sqlMovimientosConUsuario(tabla: 'movimiento_efectivo' | 'movimiento_guardado', condicion: string): string {
  return (
    "SELECT m.id, m.tipo, m.monto_centavos, m.motivo, coalesce(u.nombre, '—') AS usuario, m.creado_en " +
    `FROM ${tabla} m LEFT JOIN usuario u ON u.id = m.usuario_id AND u.negocio_id = m.negocio_id WHERE ${condicion}`
  );
}

function filaMovimientoConUsuario<const T extends readonly [string, ...string[]]>(tipos: T) {
  return z.object({ id: texto, tipo: z.enum(tipos), monto_centavos: entero, motivo: textoONulo, usuario: texto, creado_en: texto });
}

function movimientoConUsuario<T extends string>(f: { id: string; tipo: T; monto_centavos: number; motivo: string | null; usuario: string; creado_en: string }) {
  return { id: f.id, tipo: f.tipo, montoCentavos: f.monto_centavos, motivo: f.motivo, usuario: f.usuario, creadoEn: f.creado_en };
}

/** Entradas y salidas de la sesión, la más nueva primero. */
export async function leerMovimientosSesion(adaptador: AdaptadorCaja, negocioId: string, sesionId: string): Promise<MovimientoSesion[]> {
  const lista = await filas(
    adaptador,
    filaMovimientoConUsuario(['entrada', 'salida']),
    sqlMovimientosConUsuario(
      'movimiento_efectivo',
      "m.negocio_id = ? AND m.sesion_caja_id = ? AND m.tipo IN ('entrada', 'salida') ORDER BY m.creado_en DESC, m.id DESC",
    ),
    [negocioId, sesionId],
  );
  return lista.map(movimientoConUsuario);
}

// ------------------------------------------------------------- escrituras

// La única inserción de movimientos de efectivo: la caja es dueña de la tabla y
// la venta, la devolución, el gasto y el abono de un cliente usan esta misma.
const SQL_MOVIMIENTO_EFECTIVO =
  'INSERT INTO movimiento_efectivo (id, negocio_id, creado_en, sesion_caja_id, usuario_id, monto_centavos, tipo, motivo, ' +
  'venta_id, gasto_id, compra_id, abono_proveedor_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)';

const SQL_MOVIMIENTO_GUARDADO =
  'INSERT INTO movimiento_guardado (id, negocio_id, usuario_id, monto_centavos, tipo, sesion_caja_id, motivo, creado_en) ' +
  'VALUES (?, ?, ?, ?, ?, ?, ?, ?)';

// No hay índice único de sesiones abiertas porque dos pueden llegar de la nube;
// aquí solo se impide abrir una segunda en local, con la guarda del lote.
const SQL_APERTURA =
  'INSERT INTO sesion_caja (id, negocio_id, creado_en, dispositivo_id, abierta_por, abierta_en) VALUES (?, ?, ?, ?, ?, ?)';

// El corte solo toca una sesión que sigue abierta: los datos del cierre se
// escriben una sola vez.
const SQL_CORTE =
  'UPDATE sesion_caja SET cerrada_por = ?, cerrada_en = ?, efectivo_contado_centavos = ?, dejado_centavos = ?, ' +
  'version = version + 1 WHERE negocio_id = ? AND id = ? AND cerrada_en IS NULL';

/** Un movimiento de efectivo de cualquier documento; el documento que lo causa va en su columna. */
export interface FilaMovimientoEfectivo {
  id: string;
  negocioId: string;
  creadoEn: string;
  sesionCajaId: string;
  usuarioId: string;
  montoCentavos: number;
  tipo: string;
  motivo: string | null;
  ventaId?: string | null;
  gastoId?: string | null;
  compraId?: string | null;
  abonoProveedorId?: string | null;
}

/** Tumba el lote si la sesión ya no está abierta: nada cae en una sesión que otra pantalla cortó. */
export function guardaSesionAbierta(negocioId: string, sesionId: string): GuardaLote {
  return guardaLote('caja_cerrada', 'NOT EXISTS (SELECT 1 FROM sesion_caja WHERE negocio_id = ? AND id = ? AND cerrada_en IS NULL)', [
    negocioId,
    sesionId,
  ]);
}

/** El movimiento y, antes, la guarda de su sesión: todo efectivo cae en una sesión abierta o no cae. */
export function sentenciasMovimientoEfectivo(m: FilaMovimientoEfectivo): Sentencia[] {
  return [guardaSesionAbierta(m.negocioId, m.sesionCajaId), sentenciaInsertarEfectivo(m)];
}

function sentenciaInsertarEfectivo(m: FilaMovimientoEfectivo): Sentencia {
  return {
    sql: SQL_MOVIMIENTO_EFECTIVO,
    parametros: [
      m.id,
      m.negocioId,
      m.creadoEn,
      m.sesionCajaId,
      m.usuarioId,
      m.montoCentavos,
      m.tipo,
      m.motivo,
      m.ventaId ?? null,
      m.gastoId ?? null,
      m.compraId ?? null,
      m.abonoProveedorId ?? null,
    ],
  };
}

/** La misma inserción que usan el corte, la apertura y el dinero guardado a mano. */
export function sentenciaMovimientoGuardado(m: MovimientoGuardado): Sentencia {
  return {
    sql: SQL_MOVIMIENTO_GUARDADO,
    parametros: [m.id, m.negocioId, m.usuarioId, m.montoCentavos, m.tipo, m.sesionCajaId, m.motivo, m.creadoEn],
  };
}

/** El corte de la sesión y la guarda que tumba el lote si la sesión ya no estaba abierta. */
export function sentenciasCorte(cierre: CierreSesion): Sentencia[] {
  return [
    {
      sql: SQL_CORTE,
      parametros: [
        cierre.cerradaPor,
        cierre.cerradaEn,
        cierre.efectivoContadoCentavos,
        cierre.dejadoCentavos,
        cierre.negocioId,
        cierre.sesionId,
      ],
    },
    // La sesión ya tenía corte o no existe: un segundo corte no pisa las cifras del primero.
    guardaSinCambio('caja_cerrada'),
  ];
}

export interface RepositorioCaja {
  leerSesionAbierta(negocioId: string): Promise<SesionCaja | null>;
  leerEfectivoEsperado(negocioId: string, sesionId: string): Promise<number>;
  leerUltimoCorte(negocioId: string): Promise<UltimoCorte | null>;
  leerSaldoGuardado(negocioId: string): Promise<number>;
  guardarApertura(
    sesion: SesionCaja,
    movimientoEfectivo: MovimientoEfectivo | null,
    movimientoGuardado: MovimientoGuardado | null,
    rastro: Rastro,
  ): Promise<void>;
  guardarMovimiento(movimiento: MovimientoEfectivo, rastro: Rastro): Promise<void>;
  guardarCorte(cierre: CierreSesion, movimientoGuardado: MovimientoGuardado | null, rastro: Rastro): Promise<void>;
  guardarMovimientoGuardado(movimiento: MovimientoGuardado, rastro: Rastro): Promise<void>;
  /** Un arqueo solo deja su bitácora. */
  guardarArqueo(rastro: Rastro): Promise<void>;
}

export function repositorioCaja(adaptador: AdaptadorCaja): RepositorioCaja {
  const lote = (sentencias: Sentencia[], rastro: Rastro) => ejecutarConGuardas(adaptador, [...sentencias, ...sentenciasDeRastro(rastro)]);
  return {
    leerSesionAbierta: (negocioId) => leerSesionAbierta(adaptador, negocioId),
    leerEfectivoEsperado: (negocioId, sesionId) => leerEfectivoEsperado(adaptador, negocioId, sesionId),
    leerUltimoCorte: (negocioId) => leerUltimoCorte(adaptador, negocioId),
    leerSaldoGuardado: (negocioId) => leerSaldoGuardado(adaptador, negocioId),

    guardarApertura: (s, efectivo, guardado, rastro) =>
      lote(
        [
          guardaLote('caja_ya_abierta', 'EXISTS (SELECT 1 FROM sesion_caja WHERE negocio_id = ? AND cerrada_en IS NULL)', [s.negocioId]),
          {
            sql: SQL_APERTURA,
            parametros: [s.id, s.negocioId, s.abiertaEn, s.dispositivoId, s.abiertaPor, s.abiertaEn],
          },
          ...(efectivo ? sentenciasMovimientoEfectivo(efectivo) : []),
          ...(guardado ? [sentenciaMovimientoGuardado(guardado)] : []),
        ],
        rastro,
      ),

    guardarMovimiento: (m, rastro) => lote(sentenciasMovimientoEfectivo(m), rastro),

    guardarCorte: (cierre, guardado, rastro) =>
      lote([...sentenciasCorte(cierre), ...(guardado ? [sentenciaMovimientoGuardado(guardado)] : [])], rastro),

    guardarMovimientoGuardado: (m, rastro) => lote([sentenciaMovimientoGuardado(m)], rastro),

    guardarArqueo: (rastro) => adaptador.ejecutarLote(sentenciasDeRastro(rastro)),
  };
}

// ------------------------------------------------------- regla de corte

export async function leerReglaCorte(adaptador: AdaptadorCaja, negocioId: string): Promise<ReglaCorte> {
  const [f] = await filas(
    adaptador,
    z.object({ corte_modo: texto, corte_dias_maximos: enteroONulo }),
    'SELECT corte_modo, corte_dias_maximos FROM negocio WHERE id = ?',
    [negocioId],
  );
  if (!f) throw sinNegocio();
  // Cualquier otro modo se lee como libre, como los negocios de antes de la regla.
  if (f.corte_modo === 'por_turno') return { modo: 'por_turno' };
  return { modo: 'libre', diasMaximos: f.corte_dias_maximos };
}

export interface RepositorioReglaCorte {
  leerReglaCorte(negocioId: string): Promise<ReglaCorte>;
  guardarReglaCorte(negocioId: string, regla: ReglaCorte, rastro: Rastro): Promise<void>;
}

export function repositorioReglaCorte(adaptador: AdaptadorCaja): RepositorioReglaCorte {
  return {
    leerReglaCorte: (negocioId) => leerReglaCorte(adaptador, negocioId),
    guardarReglaCorte: (negocioId, regla, rastro) =>
      adaptador.ejecutarLote([
        {
          sql: 'UPDATE negocio SET corte_modo = ?, corte_dias_maximos = ?, version = version + 1 WHERE id = ?',
          parametros: [regla.modo, regla.modo === 'libre' ? regla.diasMaximos : null, negocioId],
        },
        ...sentenciasDeRastro(rastro),
      ]),
  };
}

// ------------------------------------------------- vender sin existencias

export async function leerVentaSinExistencias(adaptador: AdaptadorCaja, negocioId: string): Promise<boolean> {
  const [f] = await filas(adaptador, z.object({ vender_sin_existencias: entero }), 'SELECT vender_sin_existencias FROM negocio WHERE id = ?', [
    negocioId,
  ]);
  if (!f) throw sinNegocio();
  return f.vender_sin_existencias === 1;
}

export interface RepositorioVentaSinExistencias {
  leerVentaSinExistencias(negocioId: string): Promise<boolean>;
  guardarVentaSinExistencias(negocioId: string, permitir: boolean, rastro: Rastro): Promise<void>;
}

export function repositorioVentaSinExistencias(adaptador: AdaptadorCaja): RepositorioVentaSinExistencias {
  return {
    leerVentaSinExistencias: (negocioId) => leerVentaSinExistencias(adaptador, negocioId),
    guardarVentaSinExistencias: (negocioId, permitir, rastro) =>
      adaptador.ejecutarLote([
        {
          sql: 'UPDATE negocio SET vender_sin_existencias = ?, version = version + 1 WHERE id = ?',
          parametros: [permitir ? 1 : 0, negocioId],
        },
        ...sentenciasDeRastro(rastro),
      ]),
  };
}

// ------------------------------------------------------ apertura del cajón

export interface RepositorioAperturaCajon {
  /** Abrir el cajón sin venta solo deja su bitácora. */
  guardarAperturaCajon(rastro: Rastro): Promise<void>;
}

export function repositorioAperturaCajon(adaptador: AdaptadorCaja): RepositorioAperturaCajon {
  return { guardarAperturaCajon: (rastro) => adaptador.ejecutarLote(sentenciasDeRastro(rastro)) };
}

// ------------------------------------------- historial de cortes y dinero guardado

export interface CorteListado {
  sesionId: string;
  abiertaEn: string;
  cerradaEn: string;
  cerradaPor: string;
  esperadoCentavos: number;
  contadoCentavos: number;
  diferenciaCentavos: number;
}

const filaCorte = z.object({
  id: z.string(),
  abierta_en: z.string(),
  cerrada_en: z.string(),
  cerrada_por: z.string(),
  esperado: z.number().int(),
  contado: z.number().int().nullable(),
});

// Un corte que llegó sin conteo cuenta como contado en 0: así su diferencia se ve.
const SQL_CORTES =
  'SELECT s.id, s.abierta_en, s.cerrada_en, u.nombre AS cerrada_por, s.efectivo_contado_centavos AS contado, ' +
  '(SELECT coalesce(sum(m.monto_centavos), 0) FROM movimiento_efectivo m ' +
  'WHERE m.negocio_id = s.negocio_id AND m.sesion_caja_id = s.id) AS esperado ' +
  'FROM sesion_caja s JOIN usuario u ON u.id = s.cerrada_por AND u.negocio_id = s.negocio_id ' +
  'WHERE s.negocio_id = ? AND s.cerrada_en IS NOT NULL ORDER BY s.cerrada_en DESC, s.id DESC LIMIT ?';

export async function listarCortes(adaptador: AdaptadorCaja, negocioId: string, limite = 60): Promise<CorteListado[]> {
  const crudas = await adaptador.consultar(SQL_CORTES, [negocioId, limite]);
  return crudas.map((cruda) => {
    const f = filaCorte.parse(cruda);
    const contado = f.contado ?? 0;
    return {
      sesionId: f.id,
      abiertaEn: f.abierta_en,
      cerradaEn: f.cerrada_en,
      cerradaPor: f.cerrada_por,
      esperadoCentavos: f.esperado,
      contadoCentavos: contado,
      diferenciaCentavos: contado - f.esperado,
    };
  });
}

export interface RenglonGuardado {
  id: string;
  tipo: TipoMovimientoGuardado;
  montoCentavos: number;
  motivo: string | null;
  usuario: string;
  creadoEn: string;
  /** Saldo después de este movimiento. */
  saldoCentavos: number;
}

const filaGuardado = filaMovimientoConUsuario(tiposMovimientoGuardado);

/** El libro del dinero guardado, el más nuevo primero; el primero lleva el saldo actual. */
export async function listarMovimientosGuardado(adaptador: AdaptadorCaja, negocioId: string): Promise<RenglonGuardado[]> {
  const crudas = await adaptador.consultar(sqlMovimientosConUsuario('movimiento_guardado', 'm.negocio_id = ? ORDER BY m.creado_en, m.rowid'), [negocioId]);
  let saldo = 0;
  const renglones = crudas.map((cruda) => {
    const f = filaGuardado.parse(cruda);
    saldo += f.monto_centavos;
    return { ...movimientoConUsuario(f), saldoCentavos: saldo };
  });
  return renglones.reverse();
}
