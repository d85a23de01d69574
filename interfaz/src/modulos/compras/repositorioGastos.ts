// Repositorio de gastos y categorías de gasto sobre el adaptador de la base.
// Cada sentencia filtra por `negocio_id`; cada escritura es un solo lote con
// su rastro al final.
import { z } from 'zod';
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import { ejecutarConGuardas, guardaSinCambio, sentenciaCambioPendienteSiCambio, sentenciasDeRastro, type ParametroSentencia, type Rastro, type Sentencia } from '../../nucleo';
import { leerEfectivoEsperado, leerSesionAbierta, sentenciasMovimientoEfectivo, type SesionCaja } from '../caja';
import { categoriasGastoIniciales } from './reglas';
import type {
  AnulacionRegistro,
  CategoriaGasto,
  Gasto,
  GastoDelMes,
  GastosDelMes,
  MovimientoEfectivoGasto,
} from './tipos';

export type AdaptadorCompras = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

const texto = z.string();
const textoONulo = z.string().nullable();
const entero = z.number().int();
const formaPago = z.enum(['efectivo', 'transferencia']);

async function filas<T>(adaptador: AdaptadorCompras, esquema: z.ZodType<T>, sql: string, parametros: ParametroSentencia[]) {
  const crudas = await adaptador.consultar(sql, parametros);
  return crudas.map((f) => esquema.parse(f));
}

/** Los nombres se comparan en minúsculas de es-MX. */
export function claveNombreCategoria(nombre: string): string {
  return nombre.trim().toLocaleLowerCase('es-MX');
}

// ---------------------------------------------------------------- categorías

const filaCategoria = z.object({
  id: texto,
  negocio_id: texto,
  nombre: texto,
  anulado_en: textoONulo,
  anulado_por: textoONulo,
  motivo_anulacion: textoONulo,
  creado_en: texto,
  version: entero,
});

function categoriaDeFila(f: z.infer<typeof filaCategoria>): CategoriaGasto {
  return {
    id: f.id,
    negocioId: f.negocio_id,
    nombre: f.nombre,
    anuladoEn: f.anulado_en,
    anuladoPor: f.anulado_por,
    motivoAnulacion: f.motivo_anulacion,
    creadoEn: f.creado_en,
    version: f.version,
  };
}

export async function buscarCategoriaGasto(adaptador: AdaptadorCompras, negocioId: string, id: string): Promise<CategoriaGasto | null> {
  const [f] = await filas(
    adaptador,
    filaCategoria,
    'SELECT id, negocio_id, nombre, anulado_en, anulado_por, motivo_anulacion, creado_en, version ' +
      'FROM categoria_gasto WHERE negocio_id = ? AND id = ?',
    [negocioId, id],
  );
  return f ? categoriaDeFila(f) : null;
}

export async function leerCategoriasGasto(adaptador: AdaptadorCompras, negocioId: string): Promise<{ id: string; nombre: string }[]> {
  const lista = await filas(
    adaptador,
    z.object({ id: texto, nombre: texto }),
    'SELECT id, nombre FROM categoria_gasto WHERE negocio_id = ? AND anulado_en IS NULL',
    [negocioId],
  );
  const comparar = new Intl.Collator('es-MX', { sensitivity: 'base' }).compare;
  return lista.sort((a, b) => comparar(a.nombre, b.nombre) || a.id.localeCompare(b.id));
}

/** Solo la primera vez que el negocio no tiene ninguna categoría, ni dada de baja. */
export async function sembrarCategoriasGasto(
  adaptador: AdaptadorCompras,
  datos: { negocioId: string; generarId: () => string; ahora: string },
): Promise<boolean> {
  const [f] = await filas(
    adaptador,
    z.object({ hay: entero }),
    'SELECT EXISTS (SELECT 1 FROM categoria_gasto WHERE negocio_id = ?) AS hay',
    [datos.negocioId],
  );
  if (f?.hay) return false;
  const sentencias: Sentencia[] = [];
  for (const nombre of categoriasGastoIniciales) {
    const id = datos.generarId();
    // El NOT EXISTS cubre dos pantallas que siembran a la vez.
    sentencias.push(
      {
        sql: 'INSERT INTO categoria_gasto (id, negocio_id, nombre, creado_en) SELECT ?, ?, ?, ? WHERE NOT EXISTS ' +
          '(SELECT 1 FROM categoria_gasto WHERE negocio_id = ? AND lower(nombre) = lower(?) AND anulado_en IS NULL)',
        parametros: [id, datos.negocioId, nombre, datos.ahora, datos.negocioId, nombre],
      },
      sentenciaCambioPendienteSiCambio({
        id: datos.generarId(),
        negocioId: datos.negocioId,
        entidad: 'categoria_gasto',
        entidadId: id,
        operacion: 'crear',
        creadoEn: datos.ahora,
      }),
    );
  }
  await adaptador.ejecutarLote(sentencias);
  return true;
}

// ---------------------------------------------------------------- gastos

const filaGasto = z.object({
  id: texto,
  negocio_id: texto,
  usuario_id: texto,
  fecha: texto,
  concepto: texto,
  categoria_gasto_id: texto,
  forma_pago: formaPago,
  monto_centavos: entero,
  sale_de_caja: entero,
  anulado_en: textoONulo,
  anulado_por: textoONulo,
  motivo_anulacion: textoONulo,
  creado_en: texto,
});

export async function buscarGasto(adaptador: AdaptadorCompras, negocioId: string, id: string): Promise<Gasto | null> {
  const [f] = await filas(
    adaptador,
    filaGasto,
    'SELECT id, negocio_id, usuario_id, fecha, concepto, categoria_gasto_id, forma_pago, monto_centavos, sale_de_caja, ' +
      'anulado_en, anulado_por, motivo_anulacion, creado_en FROM gasto WHERE negocio_id = ? AND id = ?',
    [negocioId, id],
  );
  if (!f) return null;
  return {
    id: f.id,
    negocioId: f.negocio_id,
    usuarioId: f.usuario_id,
    fecha: f.fecha,
    concepto: f.concepto,
    categoriaGastoId: f.categoria_gasto_id,
    formaPago: f.forma_pago,
    montoCentavos: f.monto_centavos,
    saleDeCaja: f.sale_de_caja === 1,
    anuladoEn: f.anulado_en,
    anuladoPor: f.anulado_por,
    motivoAnulacion: f.motivo_anulacion,
    creadoEn: f.creado_en,
  };
}

const filaGastoMes = z.object({
  id: texto,
  fecha: texto,
  concepto: texto,
  categoria_gasto_id: texto,
  categoria: textoONulo,
  forma_pago: formaPago,
  monto_centavos: entero,
  sale_de_caja: entero,
  usuario: textoONulo,
  anulado_en: textoONulo,
  motivo_anulacion: textoONulo,
});

/** Los gastos de un mes "AAAA-MM", del día más nuevo al más viejo. */
export async function leerGastosDelMes(adaptador: AdaptadorCompras, negocioId: string, mes: string): Promise<GastosDelMes> {
  if (!/^[0-9]{4}-[0-9]{2}$/.test(mes)) throw new Error(`Mes no válido: ${mes}`);
  const lista = await filas(
    adaptador,
    filaGastoMes,
    'SELECT g.id, g.fecha, g.concepto, g.categoria_gasto_id, c.nombre AS categoria, g.forma_pago, g.monto_centavos, ' +
      'g.sale_de_caja, u.nombre AS usuario, g.anulado_en, g.motivo_anulacion FROM gasto g ' +
      'LEFT JOIN categoria_gasto c ON c.id = g.categoria_gasto_id AND c.negocio_id = g.negocio_id ' +
      'LEFT JOIN usuario u ON u.id = g.usuario_id ' +
      'WHERE g.negocio_id = ? AND g.fecha BETWEEN ? AND ? ORDER BY g.fecha DESC, g.creado_en DESC, g.id DESC',
    [negocioId, `${mes}-01`, `${mes}-31`],
  );
  const gastos = lista.map(
    (f): GastoDelMes => ({
      id: f.id,
      fecha: f.fecha,
      concepto: f.concepto,
      categoriaGastoId: f.categoria_gasto_id,
      categoria: f.categoria ?? f.categoria_gasto_id,
      formaPago: f.forma_pago,
      montoCentavos: f.monto_centavos,
      saleDeCaja: f.sale_de_caja === 1,
      usuario: f.usuario ?? '',
      anuladoEn: f.anulado_en,
      motivoAnulacion: f.motivo_anulacion,
    }),
  );
  const totalCentavos = gastos.reduce((s, g) => (g.anuladoEn === null ? s + g.montoCentavos : s), 0);
  return { gastos, totalCentavos };
}

// ---------------------------------------------------------------- escrituras


// Si el UPDATE anterior no tocó ninguna fila (el registro ya estaba anulado o
// no existe), la guarda tumba el lote entero: no queda dinero movido sin su gasto.
const guardaGasto = () => guardaSinCambio('gasto_anulado');
const guardaCategoria = () => guardaSinCambio('categoria_no_encontrada');

export interface RepositorioGastos {
  buscarCategoriaGasto(negocioId: string, id: string): Promise<CategoriaGasto | null>;
  existeCategoriaGastoConNombre(negocioId: string, nombre: string, sinId?: string): Promise<boolean>;
  guardarCategoriaGastoNueva(categoria: CategoriaGasto, rastro: Rastro): Promise<void>;
  guardarNombreCategoriaGasto(categoria: CategoriaGasto, rastro: Rastro): Promise<void>;
  guardarBajaCategoriaGasto(baja: AnulacionRegistro & { categoriaId: string }, rastro: Rastro): Promise<void>;
  buscarGasto(negocioId: string, id: string): Promise<Gasto | null>;
  leerSesionAbierta(negocioId: string): Promise<SesionCaja | null>;
  leerEfectivoEsperado(negocioId: string, sesionId: string): Promise<number>;
  guardarGasto(gasto: Gasto, movimiento: MovimientoEfectivoGasto | null, rastro: Rastro): Promise<void>;
  guardarCambiosGasto(gasto: Gasto, movimiento: MovimientoEfectivoGasto | null, rastro: Rastro): Promise<void>;
  guardarAnulacionGasto(
    anulacion: AnulacionRegistro & { gastoId: string },
    movimiento: MovimientoEfectivoGasto | null,
    rastro: Rastro,
  ): Promise<void>;
}

export function repositorioGastos(adaptador: AdaptadorCompras): RepositorioGastos {
  const lote = (sentencias: Sentencia[], rastro: Rastro) => ejecutarConGuardas(adaptador, [...sentencias, ...sentenciasDeRastro(rastro)]);
  const conMovimiento = (m: MovimientoEfectivoGasto | null) => (m ? sentenciasMovimientoEfectivo(m) : []);
  return {
    buscarCategoriaGasto: (negocioId, id) => buscarCategoriaGasto(adaptador, negocioId, id),

    async existeCategoriaGastoConNombre(negocioId, nombre, sinId) {
      const activas = await filas(
        adaptador,
        z.object({ id: texto, nombre: texto }),
        'SELECT id, nombre FROM categoria_gasto WHERE negocio_id = ? AND anulado_en IS NULL',
        [negocioId],
      );
      const clave = claveNombreCategoria(nombre);
      return activas.some((c) => c.id !== sinId && claveNombreCategoria(c.nombre) === clave);
    },

    guardarCategoriaGastoNueva: (c, rastro) =>
      lote(
        [
          {
            sql: 'INSERT INTO categoria_gasto (id, negocio_id, nombre, creado_en) VALUES (?, ?, ?, ?)',
            parametros: [c.id, c.negocioId, c.nombre, rastro.bitacora.creadoEn],
          },
        ],
        rastro,
      ),

    guardarNombreCategoriaGasto: (c, rastro) =>
      lote(
        [
          {
            sql: 'UPDATE categoria_gasto SET nombre = ?, version = version + 1 WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
            parametros: [c.nombre, c.negocioId, c.id],
          },
          guardaCategoria(),
        ],
        rastro,
      ),

    guardarBajaCategoriaGasto: (b, rastro) =>
      lote(
        [
          {
            sql: 'UPDATE categoria_gasto SET anulado_en = ?, anulado_por = ?, motivo_anulacion = ?, version = version + 1 ' +
              'WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
            parametros: [b.anuladoEn, b.anuladoPor, b.motivo, b.negocioId, b.categoriaId],
          },
          guardaCategoria(),
        ],
        rastro,
      ),

    buscarGasto: (negocioId, id) => buscarGasto(adaptador, negocioId, id),
    leerSesionAbierta: (negocioId) => leerSesionAbierta(adaptador, negocioId),
    leerEfectivoEsperado: (negocioId, sesionId) => leerEfectivoEsperado(adaptador, negocioId, sesionId),

    guardarGasto: (g, movimiento, rastro) =>
      lote(
        [
          {
            sql: 'INSERT INTO gasto (id, negocio_id, creado_en, usuario_id, fecha, concepto, categoria_gasto_id, forma_pago, ' +
              'monto_centavos, sale_de_caja) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
            parametros: [
              g.id,
              g.negocioId,
              g.creadoEn,
              g.usuarioId,
              g.fecha,
              g.concepto,
              g.categoriaGastoId,
              g.formaPago,
              g.montoCentavos,
              g.saleDeCaja ? 1 : 0,
            ],
          },
          ...conMovimiento(movimiento),
        ],
        rastro,
      ),

    guardarCambiosGasto: (g, movimiento, rastro) =>
      lote(
        [
          {
            sql: 'UPDATE gasto SET fecha = ?, concepto = ?, categoria_gasto_id = ?, monto_centavos = ?, version = version + 1 ' +
              'WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
            parametros: [g.fecha, g.concepto, g.categoriaGastoId, g.montoCentavos, g.negocioId, g.id],
          },
          guardaGasto(),
          ...conMovimiento(movimiento),
        ],
        rastro,
      ),

    guardarAnulacionGasto: (a, movimiento, rastro) =>
      lote(
        [
          {
            sql: 'UPDATE gasto SET anulado_en = ?, anulado_por = ?, motivo_anulacion = ?, version = version + 1 ' +
              'WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
            parametros: [a.anuladoEn, a.anuladoPor, a.motivo, a.negocioId, a.gastoId],
          },
          guardaGasto(),
          ...conMovimiento(movimiento),
        ],
        rastro,
      ),
  };
}
