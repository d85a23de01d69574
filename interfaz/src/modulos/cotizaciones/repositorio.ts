// Repositorio de cotizaciones sobre el adaptador de la base. Cada lectura
// filtra por `negocio_id`; cada guardado es un solo lote y el folio se calcula
// dentro del INSERT, así un lote que falla no gasta número.
import { z } from 'zod';
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import { ejecutarConGuardas, guardaLote, guardaSinCambio, sentenciasDeRastro, type ParametroSentencia, type Rastro, type Sentencia } from '../../nucleo';
import { buscarCliente } from '../clientes';
import type { Cliente } from '../clientes';
import { buscarListaPrecios } from '../precios';
import type { ListaPrecios } from '../precios';
import { estaVendida, leerArticulosParaVenta, leerIva, type ArticuloParaVenta } from '../ventas';
import { estadoCotizacion } from './reglas';
import type { Cotizacion, CotizacionCompleta, CotizacionListada, RenglonCotizacion } from './tipos';

export type AdaptadorCotizaciones = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

const texto = z.string();
const textoONulo = z.string().nullable();
const entero = z.number().int();
const enteroONulo = entero.nullable();

async function filas<T>(adaptador: AdaptadorCotizaciones, esquema: z.ZodType<T>, sql: string, parametros: ParametroSentencia[]): Promise<T[]> {
  const crudas = await adaptador.consultar(sql, parametros);
  return crudas.map((f) => esquema.parse(f));
}

const filaCotizacion = z.object({
  id: texto,
  negocio_id: texto,
  folio: entero,
  usuario_id: texto,
  cliente_id: textoONulo,
  nombre_cliente: textoONulo,
  vigente_hasta: texto,
  nota: textoONulo,
  total_centavos: entero,
  anulado_en: textoONulo,
  anulado_por: textoONulo,
  motivo_anulacion: textoONulo,
  creado_en: texto,
});

const COLUMNAS_COTIZACION =
  'c.id, c.negocio_id, c.folio, c.usuario_id, c.cliente_id, c.nombre_cliente, c.vigente_hasta, c.nota, c.total_centavos, ' +
  'c.anulado_en, c.anulado_por, c.motivo_anulacion, c.creado_en';

function cotizacionDeFila(f: z.infer<typeof filaCotizacion>): Cotizacion {
  return {
    id: f.id,
    negocioId: f.negocio_id,
    folio: f.folio,
    usuarioId: f.usuario_id,
    clienteId: f.cliente_id,
    nombreCliente: f.nombre_cliente,
    vigenteHasta: f.vigente_hasta,
    nota: f.nota,
    totalCentavos: f.total_centavos,
    anuladoEn: f.anulado_en,
    anuladoPor: f.anulado_por,
    motivoAnulacion: f.motivo_anulacion,
    creadoEn: f.creado_en,
  };
}

const filaRenglon = z.object({
  id: texto,
  negocio_id: texto,
  cotizacion_id: texto,
  articulo_id: texto,
  nombre_articulo: texto,
  cantidad_milesimas: entero,
  precio_unitario_centavos: entero,
  presentacion_id: textoONulo,
  presentacion_nombre: textoONulo,
  presentacion_factor_milesimas: enteroONulo,
  presentacion_cantidad: enteroONulo,
  presentacion_precio_centavos: enteroONulo,
  importe_centavos: entero,
  iva_puntos_base: entero,
  anulado_en: textoONulo,
  anulado_por: textoONulo,
  motivo_anulacion: textoONulo,
  creado_en: texto,
});

function renglonDeFila(f: z.infer<typeof filaRenglon>): RenglonCotizacion {
  const conPaquete = f.presentacion_cantidad !== null && f.presentacion_id !== null && f.presentacion_factor_milesimas !== null;
  return {
    id: f.id,
    negocioId: f.negocio_id,
    cotizacionId: f.cotizacion_id,
    articuloId: f.articulo_id,
    nombreArticulo: f.nombre_articulo,
    cantidadMilesimas: f.cantidad_milesimas,
    precioUnitarioCentavos: f.precio_unitario_centavos,
    presentacion: conPaquete
      ? {
          id: f.presentacion_id as string,
          nombre: f.presentacion_nombre ?? '',
          factorMilesimas: f.presentacion_factor_milesimas as number,
          cantidad: f.presentacion_cantidad as number,
          precioCentavos: f.presentacion_precio_centavos,
        }
      : null,
    importeCentavos: f.importe_centavos,
    ivaPuntosBase: f.iva_puntos_base,
    anuladoEn: f.anulado_en,
    anuladoPor: f.anulado_por,
    motivoAnulacion: f.motivo_anulacion,
    creadoEn: f.creado_en,
  };
}

/** La cotización con sus renglones vigentes en orden de creación, o null. */
export async function buscarCotizacionCompleta(
  adaptador: AdaptadorCotizaciones,
  negocioId: string,
  id: string,
): Promise<CotizacionCompleta | null> {
  const [c] = await filas(adaptador, filaCotizacion, `SELECT ${COLUMNAS_COTIZACION} FROM cotizacion c WHERE c.negocio_id = ? AND c.id = ?`, [
    negocioId,
    id,
  ]);
  if (!c) return null;
  const renglones = await filas(
    adaptador,
    filaRenglon,
    'SELECT * FROM renglon_cotizacion WHERE negocio_id = ? AND cotizacion_id = ? AND anulado_en IS NULL ORDER BY creado_en, id',
    [negocioId, id],
  );
  return { cotizacion: cotizacionDeFila(c), renglones: renglones.map(renglonDeFila) };
}

const filaListada = filaCotizacion.extend({
  nombre_registrado: textoONulo,
  nombre_usuario: textoONulo,
  vendida: entero,
  renglones: entero,
});

/** Todas las cotizaciones, el número más nuevo primero, con su estado en `hoy`. */
export async function leerCotizaciones(adaptador: AdaptadorCotizaciones, negocioId: string, hoy: string): Promise<CotizacionListada[]> {
  const crudas = await filas(
    adaptador,
    filaListada,
    `SELECT ${COLUMNAS_COTIZACION}, cl.nombre AS nombre_registrado, u.nombre AS nombre_usuario, ` +
      'EXISTS (SELECT 1 FROM venta v WHERE v.negocio_id = c.negocio_id AND v.cotizacion_id = c.id AND v.anulado_en IS NULL) AS vendida, ' +
      '(SELECT count(*) FROM renglon_cotizacion r WHERE r.negocio_id = c.negocio_id AND r.cotizacion_id = c.id AND r.anulado_en IS NULL) AS renglones ' +
      'FROM cotizacion c LEFT JOIN cliente cl ON cl.negocio_id = c.negocio_id AND cl.id = c.cliente_id ' +
      'LEFT JOIN usuario u ON u.negocio_id = c.negocio_id AND u.id = c.usuario_id ' +
      'WHERE c.negocio_id = ? ORDER BY c.folio DESC, c.creado_en DESC',
    [negocioId],
  );
  return crudas.map((f): CotizacionListada => {
    const c = cotizacionDeFila(f);
    return {
      id: c.id,
      folio: c.folio,
      cliente: f.nombre_registrado ?? c.nombreCliente ?? null,
      clienteId: c.clienteId,
      nombreCliente: c.nombreCliente,
      vigenteHasta: c.vigenteHasta,
      nota: c.nota,
      totalCentavos: c.totalCentavos,
      estado: estadoCotizacion(c, f.vendida === 1, hoy),
      motivoAnulacion: c.motivoAnulacion,
      creadoEn: c.creadoEn,
      usuario: f.nombre_usuario ?? '',
      renglones: f.renglones,
    };
  });
}

/** Nombre de quien hizo la cotización, vacío si ya no está. */
export async function leerNombreUsuario(adaptador: AdaptadorCotizaciones, negocioId: string, usuarioId: string): Promise<string> {
  const [f] = await filas(adaptador, z.object({ nombre: texto }), 'SELECT nombre FROM usuario WHERE negocio_id = ? AND id = ?', [
    negocioId,
    usuarioId,
  ]);
  return f?.nombre ?? '';
}

// ------------------------------------------------------------------ guardar

export interface GuardadoCotizacion {
  cotizacion: Cotizacion;
  esNueva: boolean;
  renglonesNuevos: readonly RenglonCotizacion[];
  renglonesCambiados: readonly RenglonCotizacion[];
  renglonesAnulados: readonly RenglonCotizacion[];
  rastro: Rastro;
}

const SQL_INSERTAR =
  'INSERT INTO cotizacion (id, negocio_id, creado_en, folio, usuario_id, cliente_id, nombre_cliente, vigente_hasta, nota, total_centavos, ' +
  'anulado_en, anulado_por, motivo_anulacion) ' +
  'SELECT ?, ?, ?, coalesce(max(folio), 0) + 1, ?, ?, ?, ?, ?, ?, ?, ?, ? FROM cotizacion WHERE negocio_id = ?';

const SQL_ACTUALIZAR =
  'UPDATE cotizacion SET cliente_id = ?, nombre_cliente = ?, vigente_hasta = ?, nota = ?, total_centavos = ?, ' +
  'anulado_en = ?, anulado_por = ?, motivo_anulacion = ?, version = version + 1 WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL';

// Otra pantalla pudo anular o vender la cotización entre la lectura y este lote: si la
// actualización no tocó nada o ya hay una venta viva con ella, las guardas tumban el lote
// entero, así nunca queda a medias ni se informa un éxito falso.
const SQL_YA_VENDIDA = 'EXISTS (SELECT 1 FROM venta WHERE negocio_id = ? AND cotizacion_id = ? AND anulado_en IS NULL)';

const SQL_ANULAR_RENGLON =
  'UPDATE renglon_cotizacion SET anulado_en = ?, anulado_por = ?, motivo_anulacion = ?, version = version + 1 ' +
  'WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL';

const SQL_CAMBIAR_RENGLON =
  'UPDATE renglon_cotizacion SET articulo_id = ?, nombre_articulo = ?, cantidad_milesimas = ?, precio_unitario_centavos = ?, ' +
  'presentacion_id = ?, presentacion_nombre = ?, presentacion_factor_milesimas = ?, presentacion_cantidad = ?, presentacion_precio_centavos = ?, ' +
  'importe_centavos = ?, iva_puntos_base = ?, version = version + 1 WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL';

const SQL_INSERTAR_RENGLON =
  'INSERT INTO renglon_cotizacion (id, negocio_id, creado_en, cotizacion_id, articulo_id, nombre_articulo, cantidad_milesimas, ' +
  'precio_unitario_centavos, presentacion_id, presentacion_nombre, presentacion_factor_milesimas, presentacion_cantidad, ' +
  'presentacion_precio_centavos, importe_centavos, iva_puntos_base) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)';

function columnasPaquete(r: RenglonCotizacion): ParametroSentencia[] {
  const p = r.presentacion;
  return [p?.id ?? null, p?.nombre ?? null, p?.factorMilesimas ?? null, p?.cantidad ?? null, p?.precioCentavos ?? null];
}

/** Las sentencias del guardado, en el orden en que van al lote. */
export function loteCotizacion(g: GuardadoCotizacion): Sentencia[] {
  const c = g.cotizacion;
  const lote: Sentencia[] = [];
  if (g.esNueva) {
    lote.push({
      sql: SQL_INSERTAR,
      parametros: [
        c.id,
        c.negocioId,
        c.creadoEn,
        c.usuarioId,
        c.clienteId,
        c.nombreCliente,
        c.vigenteHasta,
        c.nota,
        c.totalCentavos,
        c.anuladoEn,
        c.anuladoPor,
        c.motivoAnulacion,
        c.negocioId,
      ],
    });
  } else {
    lote.push({
      sql: SQL_ACTUALIZAR,
      parametros: [
        c.clienteId,
        c.nombreCliente,
        c.vigenteHasta,
        c.nota,
        c.totalCentavos,
        c.anuladoEn,
        c.anuladoPor,
        c.motivoAnulacion,
        c.negocioId,
        c.id,
      ],
    });
    lote.push(guardaSinCambio('cotizacion_anulada'), guardaLote('cotizacion_vendida', SQL_YA_VENDIDA, [c.negocioId, c.id]));
  }
  for (const r of g.renglonesAnulados) {
    lote.push({ sql: SQL_ANULAR_RENGLON, parametros: [r.anuladoEn, r.anuladoPor, r.motivoAnulacion, r.negocioId, r.id] });
  }
  for (const r of g.renglonesCambiados) {
    lote.push({
      sql: SQL_CAMBIAR_RENGLON,
      parametros: [
        r.articuloId,
        r.nombreArticulo,
        r.cantidadMilesimas,
        r.precioUnitarioCentavos,
        ...columnasPaquete(r),
        r.importeCentavos,
        r.ivaPuntosBase,
        r.negocioId,
        r.id,
      ],
    });
  }
  for (const r of g.renglonesNuevos) {
    lote.push({
      sql: SQL_INSERTAR_RENGLON,
      parametros: [
        r.id,
        r.negocioId,
        r.creadoEn,
        r.cotizacionId,
        r.articuloId,
        r.nombreArticulo,
        r.cantidadMilesimas,
        r.precioUnitarioCentavos,
        ...columnasPaquete(r),
        r.importeCentavos,
        r.ivaPuntosBase,
      ],
    });
  }
  lote.push(...sentenciasDeRastro(g.rastro));
  return lote;
}

export interface RepositorioCotizaciones {
  buscarCotizacion(negocioId: string, id: string): Promise<CotizacionCompleta | null>;
  estaVendida(negocioId: string, id: string): Promise<boolean>;
  leerArticulosParaVenta(negocioId: string, ids: readonly string[]): Promise<ArticuloParaVenta[]>;
  leerIva(negocioId: string): Promise<number>;
  buscarCliente(negocioId: string, id: string): Promise<Cliente | null>;
  buscarListaPrecios(negocioId: string, id: string): Promise<ListaPrecios | null>;
  guardarCotizacion(guardado: GuardadoCotizacion): Promise<{ folio: number }>;
}

export function repositorioCotizaciones(adaptador: AdaptadorCotizaciones): RepositorioCotizaciones {
  return {
    buscarCotizacion: (negocioId, id) => buscarCotizacionCompleta(adaptador, negocioId, id),
    estaVendida: (negocioId, id) => estaVendida(adaptador, negocioId, id),
    // La venta lee también los cancelados; aquí cuentan como ausentes en las reglas.
    leerArticulosParaVenta: (negocioId, ids) => leerArticulosParaVenta(adaptador, negocioId, ids),
    leerIva: (negocioId) => leerIva(adaptador, negocioId),
    buscarCliente: (negocioId, id) => buscarCliente(adaptador, negocioId, id),
    buscarListaPrecios: (negocioId, id) => buscarListaPrecios(adaptador, negocioId, id),
    async guardarCotizacion(guardado) {
      await ejecutarConGuardas(adaptador, loteCotizacion(guardado));
      const [f] = await filas(adaptador, z.object({ folio: entero }), 'SELECT folio FROM cotizacion WHERE negocio_id = ? AND id = ?', [
        guardado.cotizacion.negocioId,
        guardado.cotizacion.id,
      ]);
      if (!f) throw new Error('La cotización se guardó, pero no se encontró su folio');
      return { folio: f.folio };
    },
  };
}
