// Repositorio de proveedores sobre el adaptador de la base. La deuda con un
// proveedor nunca se guarda: es la suma de sus movimientos.
import { z } from 'zod';
import {
  ejecutarConGuardas,
  guardaLote,
  guardaSinCambio,
  sentenciasDeRastro,
  type ParametroSentencia,
  type Rastro,
  type Sentencia,
} from '../../nucleo';
import { leerEfectivoEsperado, leerSesionAbierta, sentenciasMovimientoEfectivo, type SesionCaja } from '../caja';
import { leerLotesPorArticulo as leerLotesExistencias, sentenciaMovimientoInventario, type LoteConExistencia, type MovimientoInventario } from '../existencias';
import { repositorioProducto, type Articulo, type Presentacion, type Unidad } from '../inventario';
import type { AdaptadorCompras } from './repositorioGastos';
import type {
  AbonoProveedor,
  AnulacionRegistro,
  Compra,
  CompraDelMes,
  ComprasDelMes,
  LugarCompra,
  MovimientoCuentaProveedor,
  MovimientoEfectivoCompra,
  MovimientoProveedor,
  Proveedor,
  ProveedorConSaldo,
  RenglonCompra,
  UltimoCosto,
} from './tipos';

const texto = z.string();
const textoONulo = z.string().nullable();
const entero = z.number().int();
const enteroONulo = z.number().int().nullable();
const formaCompra = z.enum(['efectivo', 'transferencia', 'credito']);
const formaAbono = z.enum(['efectivo', 'transferencia']);
const tipoProveedor = z.enum(['cargo', 'abono', 'ajuste', 'anulacion']);

async function filas<T>(adaptador: AdaptadorCompras, esquema: z.ZodType<T>, sql: string, parametros: ParametroSentencia[]) {
  const crudas = await adaptador.consultar(sql, parametros);
  return crudas.map((f) => esquema.parse(f));
}

const filaProveedor = z.object({
  id: texto,
  negocio_id: texto,
  nombre: texto,
  telefono: textoONulo,
  notas: textoONulo,
  anulado_en: textoONulo,
  anulado_por: textoONulo,
  motivo_anulacion: textoONulo,
  creado_en: texto,
  version: entero,
});

export async function buscarProveedor(adaptador: AdaptadorCompras, negocioId: string, id: string): Promise<Proveedor | null> {
  const [f] = await filas(
    adaptador,
    filaProveedor,
    'SELECT id, negocio_id, nombre, telefono, notas, anulado_en, anulado_por, motivo_anulacion, creado_en, version ' +
      'FROM proveedor WHERE negocio_id = ? AND id = ?',
    [negocioId, id],
  );
  if (!f) return null;
  return {
    id: f.id,
    negocioId: f.negocio_id,
    nombre: f.nombre,
    telefono: f.telefono,
    notas: f.notas,
    anuladoEn: f.anulado_en,
    anuladoPor: f.anulado_por,
    motivoAnulacion: f.motivo_anulacion,
    creadoEn: f.creado_en,
    version: f.version,
  };
}

export async function leerSaldoProveedor(adaptador: AdaptadorCompras, negocioId: string, proveedorId: string): Promise<number> {
  const [f] = await filas(
    adaptador,
    z.object({ total: entero }),
    'SELECT coalesce(sum(monto_centavos), 0) AS total FROM movimiento_proveedor WHERE negocio_id = ? AND proveedor_id = ?',
    [negocioId, proveedorId],
  );
  return f?.total ?? 0;
}

/** Los proveedores activos por nombre, con lo que se les debe y su última compra. */
export async function leerProveedoresConSaldo(adaptador: AdaptadorCompras, negocioId: string): Promise<ProveedorConSaldo[]> {
  const lista = await filas(
    adaptador,
    z.object({ id: texto, nombre: texto, telefono: textoONulo, notas: textoONulo, saldo: entero, ultima: textoONulo }),
    'SELECT p.id, p.nombre, p.telefono, p.notas, ' +
      '(SELECT coalesce(sum(m.monto_centavos), 0) FROM movimiento_proveedor m WHERE m.negocio_id = p.negocio_id AND m.proveedor_id = p.id) AS saldo, ' +
      '(SELECT max(c.fecha) FROM compra c WHERE c.negocio_id = p.negocio_id AND c.proveedor_id = p.id AND c.anulado_en IS NULL) AS ultima ' +
      'FROM proveedor p WHERE p.negocio_id = ? AND p.anulado_en IS NULL ORDER BY p.nombre COLLATE NOCASE, p.id',
    [negocioId],
  );
  return lista.map((f) => ({
    id: f.id,
    nombre: f.nombre,
    telefono: f.telefono,
    notas: f.notas,
    saldoCentavos: f.saldo,
    ultimaCompra: f.ultima,
  }));
}

// Si el UPDATE no tocó fila (el proveedor ya estaba de baja), la guarda tumba
// el lote entero con su rastro.
const guardaProveedor = () => guardaSinCambio('proveedor_no_encontrado');

// ---------------------------------------------------------------- compras

const filaCompra = z.object({
  id: texto,
  negocio_id: texto,
  usuario_id: texto,
  proveedor_id: textoONulo,
  fecha: texto,
  forma_pago: formaCompra,
  sale_de_caja: entero,
  total_centavos: entero,
  nota: textoONulo,
  anulado_en: textoONulo,
  anulado_por: textoONulo,
  motivo_anulacion: textoONulo,
  creado_en: texto,
});

const filaRenglon = z.object({
  id: texto,
  negocio_id: texto,
  compra_id: texto,
  articulo_id: texto,
  cantidad_milesimas: entero,
  presentacion_id: textoONulo,
  presentacion_nombre: textoONulo,
  presentacion_factor_milesimas: enteroONulo,
  presentacion_cantidad: enteroONulo,
  costo_centavos: entero,
  costo_unidad_centavos: entero,
  importe_centavos: entero,
  caducidad: textoONulo,
  creado_en: texto,
});

function compraDeFila(f: z.infer<typeof filaCompra>): Compra {
  return {
    id: f.id,
    negocioId: f.negocio_id,
    usuarioId: f.usuario_id,
    proveedorId: f.proveedor_id,
    fecha: f.fecha,
    formaPago: f.forma_pago,
    saleDeCaja: f.sale_de_caja === 1,
    totalCentavos: f.total_centavos,
    nota: f.nota,
    anuladoEn: f.anulado_en,
    anuladoPor: f.anulado_por,
    motivoAnulacion: f.motivo_anulacion,
    creadoEn: f.creado_en,
  };
}

function renglonDeFila(f: z.infer<typeof filaRenglon>): RenglonCompra {
  const conCaja =
    f.presentacion_id !== null && f.presentacion_nombre !== null && f.presentacion_factor_milesimas !== null && f.presentacion_cantidad !== null;
  return {
    id: f.id,
    negocioId: f.negocio_id,
    compraId: f.compra_id,
    articuloId: f.articulo_id,
    cantidadMilesimas: f.cantidad_milesimas,
    presentacion: conCaja
      ? {
          id: f.presentacion_id ?? '',
          nombre: f.presentacion_nombre ?? '',
          factorMilesimas: f.presentacion_factor_milesimas ?? 0,
          cantidad: f.presentacion_cantidad ?? 0,
        }
      : null,
    costoCentavos: f.costo_centavos,
    costoUnidadCentavos: f.costo_unidad_centavos,
    importeCentavos: f.importe_centavos,
    caducidad: f.caducidad,
    creadoEn: f.creado_en,
  };
}

/** La compra con sus renglones vigentes en el orden en que se anotaron, o null. */
export async function buscarCompra(
  adaptador: AdaptadorCompras,
  negocioId: string,
  id: string,
): Promise<{ compra: Compra; renglones: RenglonCompra[] } | null> {
  const [f] = await filas(
    adaptador,
    filaCompra,
    'SELECT id, negocio_id, usuario_id, proveedor_id, fecha, forma_pago, sale_de_caja, total_centavos, nota, anulado_en, anulado_por, ' +
      'motivo_anulacion, creado_en FROM compra WHERE negocio_id = ? AND id = ?',
    [negocioId, id],
  );
  if (!f) return null;
  const renglones = await filas(
    adaptador,
    filaRenglon,
    'SELECT id, negocio_id, compra_id, articulo_id, cantidad_milesimas, presentacion_id, presentacion_nombre, presentacion_factor_milesimas, ' +
      'presentacion_cantidad, costo_centavos, costo_unidad_centavos, importe_centavos, caducidad, creado_en FROM renglon_compra ' +
      'WHERE negocio_id = ? AND compra_id = ? AND anulado_en IS NULL ORDER BY creado_en, rowid',
    [negocioId, id],
  );
  return { compra: compraDeFila(f), renglones: renglones.map(renglonDeFila) };
}

/** Los productos de las compras vigentes, en el orden de sus renglones. */
export async function leerComprasDelMes(adaptador: AdaptadorCompras, negocioId: string, mes: string): Promise<ComprasDelMes> {
  if (!/^[0-9]{4}-[0-9]{2}$/.test(mes)) throw new Error(`Mes no válido: ${mes}`);
  const lista = await filas(
    adaptador,
    z.object({
      id: texto,
      fecha: texto,
      creado_en: texto,
      proveedor_id: textoONulo,
      proveedor: textoONulo,
      forma_pago: formaCompra,
      sale_de_caja: entero,
      total_centavos: entero,
      nota: textoONulo,
      usuario: textoONulo,
      anulado_en: textoONulo,
      motivo_anulacion: textoONulo,
    }),
    'SELECT c.id, c.fecha, c.creado_en, c.proveedor_id, p.nombre AS proveedor, c.forma_pago, c.sale_de_caja, c.total_centavos, c.nota, ' +
      'u.nombre AS usuario, c.anulado_en, c.motivo_anulacion FROM compra c ' +
      'LEFT JOIN proveedor p ON p.id = c.proveedor_id AND p.negocio_id = c.negocio_id ' +
      'LEFT JOIN usuario u ON u.id = c.usuario_id ' +
      'WHERE c.negocio_id = ? AND c.fecha BETWEEN ? AND ? ORDER BY c.fecha DESC, c.creado_en DESC, c.id DESC',
    [negocioId, `${mes}-01`, `${mes}-31`],
  );
  const renglones = await filas(
    adaptador,
    z.object({ compra_id: texto, nombre: texto }),
    'SELECT r.compra_id, a.nombre FROM renglon_compra r JOIN compra c ON c.id = r.compra_id AND c.negocio_id = r.negocio_id ' +
      'JOIN articulo a ON a.id = r.articulo_id AND a.negocio_id = r.negocio_id ' +
      'WHERE r.negocio_id = ? AND c.fecha BETWEEN ? AND ? AND r.anulado_en IS NULL ORDER BY r.creado_en, r.rowid',
    [negocioId, `${mes}-01`, `${mes}-31`],
  );
  const porCompra = new Map<string, { cuenta: number; nombres: string[] }>();
  for (const r of renglones) {
    const de = porCompra.get(r.compra_id) ?? { cuenta: 0, nombres: [] };
    de.cuenta += 1;
    if (!de.nombres.includes(r.nombre)) de.nombres.push(r.nombre);
    porCompra.set(r.compra_id, de);
  }
  const compras = lista.map(
    (f): CompraDelMes => ({
      id: f.id,
      fecha: f.fecha,
      creadoEn: f.creado_en,
      proveedorId: f.proveedor_id,
      proveedor: f.proveedor,
      formaPago: f.forma_pago,
      saleDeCaja: f.sale_de_caja === 1,
      totalCentavos: f.total_centavos,
      nota: f.nota,
      usuario: f.usuario ?? '',
      anuladoEn: f.anulado_en,
      motivoAnulacion: f.motivo_anulacion,
      renglones: porCompra.get(f.id)?.cuenta ?? 0,
      productos: porCompra.get(f.id)?.nombres ?? [],
    }),
  );
  return { compras, totalCentavos: compras.reduce((s, c) => (c.anuladoEn === null ? s + c.totalCentavos : s), 0) };
}

const filaLugar = z.object({
  articulo_id: texto,
  proveedor_id: textoONulo,
  proveedor: textoONulo,
  fecha: texto,
  costo_centavos: entero,
  costo_unidad_centavos: entero,
  presentacion_nombre: textoONulo,
});

// Lo más nuevo primero: día de la compra, su instante, el del renglón y el orden de inserción.
const SQL_RENGLONES_RECIENTES =
  'SELECT r.articulo_id, c.proveedor_id, p.nombre AS proveedor, c.fecha, r.costo_centavos, r.costo_unidad_centavos, r.presentacion_nombre ' +
  'FROM renglon_compra r JOIN compra c ON c.id = r.compra_id AND c.negocio_id = r.negocio_id ' +
  'LEFT JOIN proveedor p ON p.id = c.proveedor_id AND p.negocio_id = c.negocio_id ' +
  'WHERE r.negocio_id = ? AND r.anulado_en IS NULL AND c.anulado_en IS NULL AND c.id IS NOT ? ' +
  'ORDER BY c.fecha DESC, c.creado_en DESC, r.creado_en DESC, r.rowid DESC';

/** Por producto, su renglón vigente más reciente fuera de la compra dada. */
export async function leerUltimosCostos(
  adaptador: AdaptadorCompras,
  negocioId: string,
  compraId: string | null = null,
): Promise<Map<string, UltimoCosto>> {
  const lista = await filas(adaptador, filaLugar, SQL_RENGLONES_RECIENTES, [negocioId, compraId]);
  const mapa = new Map<string, UltimoCosto>();
  for (const f of lista) {
    if (mapa.has(f.articulo_id)) continue;
    mapa.set(f.articulo_id, {
      fecha: f.fecha,
      proveedor: f.proveedor,
      costoCentavos: f.costo_centavos,
      costoUnidadCentavos: f.costo_unidad_centavos,
      presentacionNombre: f.presentacion_nombre,
    });
  }
  return mapa;
}

/** Los lotes de cada producto con la existencia que les toca (lo más viejo sale primero). */
export function leerLotesPorArticulo(
  adaptador: AdaptadorCompras,
  negocioId: string,
  articulos: readonly { id: string; existenciaMilesimas: number }[],
): Promise<Map<string, LoteConExistencia[]>> {
  return leerLotesExistencias(adaptador, negocioId, articulos);
}

/**
 * Lo sugerido: productos con mínimo en su mínimo o abajo; para cada uno, la
 * compra más reciente de cada proveedor (las sin proveedor cuentan como un
 * lugar), del costo por unidad más bajo al más alto. Los agotados van primero.
 */
export async function leerSugerenciaCompra<A extends { id: string; nombre: string; existenciaMilesimas: number; minimoMilesimas: number | null }>(
  adaptador: AdaptadorCompras,
  negocioId: string,
  articulos: readonly A[],
): Promise<{ articulo: A; lugares: LugarCompra[] }[]> {
  const candidatos = articulos.filter((a) => a.minimoMilesimas !== null && a.existenciaMilesimas <= a.minimoMilesimas);
  if (candidatos.length === 0) return [];
  const lista = await filas(adaptador, filaLugar, SQL_RENGLONES_RECIENTES, [negocioId, null]);
  const lugares = new Map<string, Map<string, LugarCompra>>();
  for (const f of lista) {
    const de = lugares.get(f.articulo_id) ?? new Map<string, LugarCompra>();
    const clave = f.proveedor_id ?? '';
    if (!de.has(clave))
      de.set(clave, {
        proveedorId: f.proveedor_id,
        proveedor: f.proveedor,
        fecha: f.fecha,
        costoUnidadCentavos: f.costo_unidad_centavos,
        costoCentavos: f.costo_centavos,
        presentacionNombre: f.presentacion_nombre,
      });
    lugares.set(f.articulo_id, de);
  }
  const comparar = new Intl.Collator('es-MX').compare;
  return candidatos
    .map((articulo) => ({
      articulo,
      lugares: [...(lugares.get(articulo.id)?.values() ?? [])].sort((a, b) => a.costoUnidadCentavos - b.costoUnidadCentavos),
    }))
    .sort(
      (a, b) =>
        Number(b.articulo.existenciaMilesimas <= 0) - Number(a.articulo.existenciaMilesimas <= 0) ||
        comparar(a.articulo.nombre, b.articulo.nombre),
    );
}

// ---------------------------------------------------------------- abonos

const filaAbono = z.object({
  id: texto,
  negocio_id: texto,
  proveedor_id: texto,
  usuario_id: texto,
  forma_pago: formaAbono,
  sale_de_caja: entero,
  monto_centavos: entero,
  nota: textoONulo,
  anulado_en: textoONulo,
  anulado_por: textoONulo,
  motivo_anulacion: textoONulo,
  creado_en: texto,
});

const COLUMNAS_ABONO =
  'id, negocio_id, proveedor_id, usuario_id, forma_pago, sale_de_caja, monto_centavos, nota, anulado_en, anulado_por, motivo_anulacion, creado_en';

function abonoDeFila(f: z.infer<typeof filaAbono>): AbonoProveedor {
  return {
    id: f.id,
    negocioId: f.negocio_id,
    proveedorId: f.proveedor_id,
    usuarioId: f.usuario_id,
    formaPago: f.forma_pago,
    saleDeCaja: f.sale_de_caja === 1,
    montoCentavos: f.monto_centavos,
    nota: f.nota,
    anuladoEn: f.anulado_en,
    anuladoPor: f.anulado_por,
    motivoAnulacion: f.motivo_anulacion,
    creadoEn: f.creado_en,
  };
}

export async function buscarAbonoProveedor(adaptador: AdaptadorCompras, negocioId: string, id: string): Promise<AbonoProveedor | null> {
  const [f] = await filas(adaptador, filaAbono, `SELECT ${COLUMNAS_ABONO} FROM abono_proveedor WHERE negocio_id = ? AND id = ?`, [negocioId, id]);
  return f ? abonoDeFila(f) : null;
}

/** La cuenta del proveedor en el orden en que se anotó, con lo que se debía después de cada fila. */
export async function leerMovimientosProveedor(
  adaptador: AdaptadorCompras,
  negocioId: string,
  proveedorId: string,
): Promise<MovimientoCuentaProveedor[]> {
  const [lista, abonos] = await Promise.all([
    filas(
      adaptador,
      z.object({
        id: texto,
        tipo: tipoProveedor,
        monto_centavos: entero,
        creado_en: texto,
        motivo: textoONulo,
        usuario: textoONulo,
        compra_fecha: textoONulo,
        abono_proveedor_id: textoONulo,
      }),
      'SELECT m.id, m.tipo, m.monto_centavos, m.creado_en, m.motivo, u.nombre AS usuario, c.fecha AS compra_fecha, m.abono_proveedor_id ' +
        'FROM movimiento_proveedor m LEFT JOIN usuario u ON u.id = m.usuario_id ' +
        'LEFT JOIN compra c ON c.id = m.compra_id AND c.negocio_id = m.negocio_id ' +
        'WHERE m.negocio_id = ? AND m.proveedor_id = ? ORDER BY m.creado_en, m.rowid',
      [negocioId, proveedorId],
    ),
    filas(adaptador, filaAbono, `SELECT ${COLUMNAS_ABONO} FROM abono_proveedor WHERE negocio_id = ? AND proveedor_id = ?`, [
      negocioId,
      proveedorId,
    ]),
  ]);
  const porId = new Map(abonos.map((f) => [f.id, abonoDeFila(f)]));
  let saldo = 0;
  return lista.map((f) => {
    saldo += f.monto_centavos;
    return {
      id: f.id,
      tipo: f.tipo,
      montoCentavos: f.monto_centavos,
      saldoCentavos: saldo,
      creadoEn: f.creado_en,
      motivo: f.motivo,
      usuario: f.usuario ?? '—',
      compraFecha: f.compra_fecha,
      abono: f.abono_proveedor_id ? (porId.get(f.abono_proveedor_id) ?? null) : null,
    };
  });
}

// ---------------------------------------------------------------- escrituras

// La deuda con un proveedor nunca queda en negativo, aunque otra pantalla haya
// abonado entre la lectura y el lote.
function guardaDeudaNoNegativa(motivo: 'compra_abonada' | 'abono_excede_deuda', negocioId: string, proveedorId: string) {
  return guardaLote(
    motivo,
    '(SELECT coalesce(sum(monto_centavos), 0) FROM movimiento_proveedor WHERE negocio_id = ? AND proveedor_id = ?) < 0',
    [negocioId, proveedorId],
  );
}

function sentenciaMovimientoProveedor(m: MovimientoProveedor): Sentencia {
  return {
    sql:
      'INSERT INTO movimiento_proveedor (id, negocio_id, creado_en, proveedor_id, usuario_id, monto_centavos, tipo, compra_id, ' +
      'abono_proveedor_id, motivo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
    parametros: [m.id, m.negocioId, m.creadoEn, m.proveedorId, m.usuarioId, m.montoCentavos, m.tipo, m.compraId, m.abonoProveedorId, m.motivo],
  };
}

function parametrosRenglon(r: RenglonCompra): ParametroSentencia[] {
  return [
    r.articuloId,
    r.cantidadMilesimas,
    r.presentacion?.id ?? null,
    r.presentacion?.nombre ?? null,
    r.presentacion?.factorMilesimas ?? null,
    r.presentacion?.cantidad ?? null,
    r.costoCentavos,
    r.costoUnidadCentavos,
    r.importeCentavos,
    r.caducidad,
  ];
}

export interface ArticuloCostoCambiado {
  id: string;
  costoCentavos: number | null;
  precioCentavos: number;
}

export interface GuardadoCompra {
  compra: Compra;
  esNueva: boolean;
  renglonesNuevos: readonly RenglonCompra[];
  renglonesCambiados: readonly RenglonCompra[];
  renglonesAnulados: readonly { id: string; motivo: string }[];
  movimientosInventario: readonly MovimientoInventario[];
  efectivo: MovimientoEfectivoCompra | null;
  deuda: MovimientoProveedor | null;
  /** La deuda baja: se revisa dentro del lote que no quede en negativo. */
  revisarDeuda: boolean;
  articulosCambiados: readonly ArticuloCostoCambiado[];
  presentacionesCambiadas: readonly { id: string; articuloId: string; costoCentavos: number }[];
  rastros: readonly Rastro[];
}

export interface GuardadoAbono {
  abono: AbonoProveedor;
  esNuevo: boolean;
  deuda: MovimientoProveedor;
  efectivo: MovimientoEfectivoCompra | null;
  rastro: Rastro;
}

export interface RepositorioCompras {
  buscarProveedor(negocioId: string, id: string): Promise<Proveedor | null>;
  existeProveedorConNombre(negocioId: string, nombre: string, sinId?: string): Promise<boolean>;
  leerSaldoProveedor(negocioId: string, proveedorId: string): Promise<number>;
  guardarProveedor(proveedor: Proveedor, esNuevo: boolean, rastro: Rastro): Promise<void>;
  guardarAnulacionProveedor(anulacion: AnulacionRegistro & { proveedorId: string }, rastro: Rastro): Promise<void>;
  buscarCompra(negocioId: string, id: string): Promise<{ compra: Compra; renglones: RenglonCompra[] } | null>;
  buscarArticulo(negocioId: string, id: string): Promise<Articulo | null>;
  buscarUnidad(negocioId: string, id: string): Promise<Unidad | null>;
  listarPresentaciones(negocioId: string, articuloId: string): Promise<Presentacion[]>;
  /** La otra compra vigente más reciente con un renglón vigente del producto. */
  ultimaCompraDe(negocioId: string, articuloId: string, sinCompraId: string): Promise<{ fecha: string; creadoEn: string } | null>;
  leerSesionAbierta(negocioId: string): Promise<SesionCaja | null>;
  leerEfectivoEsperado(negocioId: string, sesionId: string): Promise<number>;
  guardarCompra(guardado: GuardadoCompra): Promise<void>;
  buscarAbonoProveedor(negocioId: string, id: string): Promise<AbonoProveedor | null>;
  guardarAbonoProveedor(guardado: GuardadoAbono): Promise<void>;
}

export function repositorioCompras(adaptador: AdaptadorCompras): RepositorioCompras {
  const catalogo = repositorioProducto(adaptador);
  return {
    buscarProveedor: (negocioId, id) => buscarProveedor(adaptador, negocioId, id),

    async existeProveedorConNombre(negocioId, nombre, sinId) {
      const [f] = await filas(
        adaptador,
        z.object({ hay: entero }),
        'SELECT EXISTS (SELECT 1 FROM proveedor WHERE negocio_id = ? AND anulado_en IS NULL AND nombre = ? COLLATE NOCASE ' +
          'AND id IS NOT ?) AS hay',
        [negocioId, nombre, sinId ?? null],
      );
      return f?.hay === 1;
    },

    leerSaldoProveedor: (negocioId, proveedorId) => leerSaldoProveedor(adaptador, negocioId, proveedorId),

    guardarProveedor: (p, esNuevo, rastro) =>
      ejecutarConGuardas(adaptador, [
        esNuevo
          ? {
              sql: 'INSERT INTO proveedor (id, negocio_id, creado_en, nombre, telefono, notas) VALUES (?, ?, ?, ?, ?, ?)',
              parametros: [p.id, p.negocioId, rastro.bitacora.creadoEn, p.nombre, p.telefono, p.notas],
            }
          : {
              sql: 'UPDATE proveedor SET nombre = ?, telefono = ?, notas = ?, version = version + 1 ' +
                'WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
              parametros: [p.nombre, p.telefono, p.notas, p.negocioId, p.id],
            },
        ...(esNuevo ? [] : [guardaProveedor()]),
        ...sentenciasDeRastro(rastro),
      ]),

    guardarAnulacionProveedor: (a, rastro) =>
      ejecutarConGuardas(adaptador, [
        {
          sql: 'UPDATE proveedor SET anulado_en = ?, anulado_por = ?, motivo_anulacion = ?, version = version + 1 ' +
            'WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
          parametros: [a.anuladoEn, a.anuladoPor, a.motivo, a.negocioId, a.proveedorId],
        },
        guardaProveedor(),
        ...sentenciasDeRastro(rastro),
      ]),

    buscarCompra: (negocioId, id) => buscarCompra(adaptador, negocioId, id),
    buscarArticulo: (negocioId, id) => catalogo.buscarArticulo(negocioId, id),
    buscarUnidad: (negocioId, id) => catalogo.buscarUnidad(negocioId, id),
    listarPresentaciones: (negocioId, articuloId) => catalogo.listarPresentaciones(negocioId, articuloId),

    async ultimaCompraDe(negocioId, articuloId, sinCompraId) {
      const [f] = await filas(
        adaptador,
        z.object({ fecha: texto, creado_en: texto }),
        'SELECT c.fecha, c.creado_en FROM compra c WHERE c.negocio_id = ? AND c.anulado_en IS NULL AND c.id IS NOT ? ' +
          'AND EXISTS (SELECT 1 FROM renglon_compra r WHERE r.negocio_id = c.negocio_id AND r.compra_id = c.id AND r.articulo_id = ? ' +
          'AND r.anulado_en IS NULL) ORDER BY c.fecha DESC, c.creado_en DESC LIMIT 1',
        [negocioId, sinCompraId, articuloId],
      );
      return f ? { fecha: f.fecha, creadoEn: f.creado_en } : null;
    },

    leerSesionAbierta: (negocioId) => leerSesionAbierta(adaptador, negocioId),
    leerEfectivoEsperado: (negocioId, sesionId) => leerEfectivoEsperado(adaptador, negocioId, sesionId),

    guardarCompra(g) {
      const c = g.compra;
      const instante = g.rastros[0]?.bitacora.creadoEn ?? c.creadoEn;
      const sentencias: Sentencia[] = [];
      if (g.esNueva) {
        sentencias.push({
          sql:
            'INSERT INTO compra (id, negocio_id, creado_en, usuario_id, proveedor_id, fecha, forma_pago, sale_de_caja, total_centavos, nota) ' +
            'VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
          parametros: [c.id, c.negocioId, c.creadoEn, c.usuarioId, c.proveedorId, c.fecha, c.formaPago, c.saleDeCaja ? 1 : 0, c.totalCentavos, c.nota],
        });
      } else {
        sentencias.push(
          {
            sql:
              'UPDATE compra SET proveedor_id = ?, fecha = ?, total_centavos = ?, nota = ?, anulado_en = ?, anulado_por = ?, ' +
              'motivo_anulacion = ?, version = version + 1 WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
            parametros: [c.proveedorId, c.fecha, c.totalCentavos, c.nota, c.anuladoEn, c.anuladoPor, c.motivoAnulacion, c.negocioId, c.id],
          },
          guardaSinCambio('compra_no_encontrada'),
        );
      }
      for (const r of g.renglonesAnulados)
        sentencias.push({
          sql:
            'UPDATE renglon_compra SET anulado_en = ?, anulado_por = ?, motivo_anulacion = ?, version = version + 1 ' +
            'WHERE negocio_id = ? AND compra_id = ? AND id = ? AND anulado_en IS NULL',
          parametros: [instante, g.rastros[0]?.bitacora.usuarioId ?? c.usuarioId, r.motivo, c.negocioId, c.id, r.id],
        });
      for (const r of g.renglonesCambiados)
        sentencias.push({
          sql:
            'UPDATE renglon_compra SET articulo_id = ?, cantidad_milesimas = ?, presentacion_id = ?, presentacion_nombre = ?, ' +
            'presentacion_factor_milesimas = ?, presentacion_cantidad = ?, costo_centavos = ?, costo_unidad_centavos = ?, importe_centavos = ?, ' +
            'caducidad = ?, version = version + 1 WHERE negocio_id = ? AND compra_id = ? AND id = ? AND anulado_en IS NULL',
          parametros: [...parametrosRenglon(r), c.negocioId, c.id, r.id],
        });
      for (const r of g.renglonesNuevos)
        sentencias.push({
          sql:
            'INSERT INTO renglon_compra (id, negocio_id, creado_en, compra_id, articulo_id, cantidad_milesimas, presentacion_id, ' +
            'presentacion_nombre, presentacion_factor_milesimas, presentacion_cantidad, costo_centavos, costo_unidad_centavos, ' +
            'importe_centavos, caducidad) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
          parametros: [r.id, c.negocioId, r.creadoEn, c.id, ...parametrosRenglon(r)],
        });
      for (const m of g.movimientosInventario) sentencias.push(sentenciaMovimientoInventario({ ...m, compraId: c.id }));
      if (g.efectivo) sentencias.push(...sentenciasMovimientoEfectivo(g.efectivo));
      if (g.deuda) {
        sentencias.push(sentenciaMovimientoProveedor(g.deuda));
        if (g.revisarDeuda) sentencias.push(guardaDeudaNoNegativa('compra_abonada', c.negocioId, g.deuda.proveedorId));
      }
      for (const a of g.articulosCambiados)
        sentencias.push(
          {
            sql:
              'UPDATE articulo SET costo_centavos = ?, precio_centavos = ?, version = version + 1 ' +
              'WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
            parametros: [a.costoCentavos, a.precioCentavos, c.negocioId, a.id],
          },
          guardaSinCambio('producto_no_encontrado'),
        );
      for (const p of g.presentacionesCambiadas)
        sentencias.push({
          sql:
            'UPDATE presentacion SET costo_centavos = ?, version = version + 1 ' +
            'WHERE negocio_id = ? AND articulo_id = ? AND id = ? AND anulado_en IS NULL',
          parametros: [p.costoCentavos, c.negocioId, p.articuloId, p.id],
        });
      for (const r of g.rastros) sentencias.push(...sentenciasDeRastro(r));
      return ejecutarConGuardas(adaptador, sentencias);
    },

    buscarAbonoProveedor: (negocioId, id) => buscarAbonoProveedor(adaptador, negocioId, id),

    guardarAbonoProveedor(g) {
      const a = g.abono;
      const sentencias: Sentencia[] = g.esNuevo
        ? [
            {
              sql:
                'INSERT INTO abono_proveedor (id, negocio_id, creado_en, proveedor_id, usuario_id, forma_pago, sale_de_caja, monto_centavos, nota) ' +
                'VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)',
              parametros: [a.id, a.negocioId, a.creadoEn, a.proveedorId, a.usuarioId, a.formaPago, a.saleDeCaja ? 1 : 0, a.montoCentavos, a.nota],
            },
          ]
        : [
            {
              sql:
                'UPDATE abono_proveedor SET anulado_en = ?, anulado_por = ?, motivo_anulacion = ?, version = version + 1 ' +
                'WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
              parametros: [a.anuladoEn, a.anuladoPor, a.motivoAnulacion, a.negocioId, a.id],
            },
            guardaSinCambio('abono_anulado'),
          ];
      sentencias.push(sentenciaMovimientoProveedor(g.deuda));
      if (g.esNuevo) sentencias.push(guardaDeudaNoNegativa('abono_excede_deuda', a.negocioId, a.proveedorId));
      if (g.efectivo) sentencias.push(...sentenciasMovimientoEfectivo(g.efectivo));
      sentencias.push(...sentenciasDeRastro(g.rastro));
      return ejecutarConGuardas(adaptador, sentencias);
    },
  };
}
