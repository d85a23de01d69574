// Repositorio de la venta sobre el adaptador de la base. Cada lectura filtra
// por `negocio_id`; la venta se escribe en un solo lote y después se lee su folio.
import { z } from 'zod';
import type { AdaptadorBase } from '../../../plataforma/baseDatos';
import { ejecutarConGuardas, type Rastro, type Sentencia } from '../../../nucleo';
import { guardaSesionAbierta, leerReglaCorte, leerSesionAbierta, leerVentaSinExistencias, type ReglaCorte, type SesionCaja } from '../../caja';
import { buscarCliente, leerSaldoCliente } from '../../clientes';
import type { Cliente } from '../../clientes';
import { leerPreciosPorArticulo, preciosDeArticulo } from '../../inventario';
import { buscarListaPrecios } from '../../precios';
import { leerPromociones } from '../../precios';
import type { ListaPrecios, Promocion } from '../../precios';
import { loteVenta, SQL_FOLIO_VENTA, type RegistrosVenta } from '../reglas';
import type { ArticuloParaVenta, CotizacionConRenglones, PresentacionParaVenta } from './tipos';
import { leerFilas as filas, entero, enteroONulo, texto, textoONulo } from '../../../plataforma/filas';

export type AdaptadorVenta = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

/** El lote de la venta ya se escribió, pero su folio no se pudo leer: la venta existe. */
export class VentaGuardadaSinFolio extends Error {
  override readonly name = 'VentaGuardadaSinFolio';
}

function marcas(n: number): string {
  return Array.from({ length: n }, () => '?').join(', ');
}

// ------------------------------------------------------------- productos

const filaArticulo = z.object({
  id: texto,
  nombre: texto,
  precio_centavos: entero,
  costo_centavos: enteroONulo,
  lleva_iva: entero,
  permite_fraccion: enteroONulo,
  categoria_id: textoONulo,
  anulado_en: textoONulo,
  existencia_milesimas: entero,
});

const filaPresentacion = z.object({
  id: texto,
  articulo_id: texto,
  nombre: texto,
  factor_milesimas: entero,
  precio_centavos: enteroONulo,
});

/** Los productos pedidos, cancelados también, con su existencia, paquetes y reglas de precio. */
export async function leerArticulosParaVenta(
  adaptador: AdaptadorVenta,
  negocioId: string,
  ids: readonly string[],
): Promise<ArticuloParaVenta[]> {
  const distintos = [...new Set(ids)];
  if (distintos.length === 0) return [];
  const [articulos, paquetes, precios] = await Promise.all([
    filas(
      adaptador,
      filaArticulo,
      'SELECT a.id, a.nombre, a.precio_centavos, a.costo_centavos, a.lleva_iva, u.permite_fraccion, a.categoria_id, a.anulado_en, ' +
        '(SELECT coalesce(sum(m.cantidad_milesimas), 0) FROM movimiento_inventario m ' +
        'WHERE m.negocio_id = a.negocio_id AND m.articulo_id = a.id) AS existencia_milesimas ' +
        'FROM articulo a LEFT JOIN unidad u ON u.id = a.unidad_id AND u.negocio_id = a.negocio_id ' +
        `WHERE a.negocio_id = ? AND a.id IN (${marcas(distintos.length)})`,
      [negocioId, ...distintos],
    ),
    filas(
      adaptador,
      filaPresentacion,
      'SELECT id, articulo_id, nombre, factor_milesimas, precio_centavos FROM presentacion ' +
        `WHERE negocio_id = ? AND anulado_en IS NULL AND se_vende = 1 AND articulo_id IN (${marcas(distintos.length)}) ` +
        'ORDER BY factor_milesimas DESC, nombre COLLATE NOCASE',
      [negocioId, ...distintos],
    ),
    leerPreciosPorArticulo(adaptador, negocioId, distintos),
  ]);
  const porArticulo = new Map<string, PresentacionParaVenta[]>();
  for (const p of paquetes) {
    const lista = porArticulo.get(p.articulo_id) ?? [];
    lista.push({ id: p.id, nombre: p.nombre, factorMilesimas: p.factor_milesimas, precioCentavos: p.precio_centavos });
    porArticulo.set(p.articulo_id, lista);
  }
  return articulos.map((a): ArticuloParaVenta => {
    const reglas = preciosDeArticulo(precios, a.id);
    return {
      id: a.id,
      nombre: a.nombre,
      precioCentavos: a.precio_centavos,
      costoCentavos: a.costo_centavos,
      llevaIva: a.lleva_iva === 1,
      // Sin unidad, el producto admite fracciones.
      permiteFraccion: a.permite_fraccion !== 0,
      categoriaId: a.categoria_id,
      anuladoEn: a.anulado_en,
      existenciaMilesimas: a.existencia_milesimas,
      presentaciones: porArticulo.get(a.id) ?? [],
      preciosCantidad: reglas.preciosCantidad,
      preciosLista: reglas.preciosLista,
    };
  });
}

export async function leerIva(adaptador: AdaptadorVenta, negocioId: string): Promise<number> {
  const [f] = await filas(adaptador, z.object({ iva_puntos_base: entero }), 'SELECT iva_puntos_base FROM negocio WHERE id = ?', [negocioId]);
  if (!f) throw new Error('No se encontró el negocio');
  return f.iva_puntos_base;
}

// ------------------------------------------------------------ cotizaciones

const filaCotizacion = z.object({
  id: texto,
  negocio_id: texto,
  folio: entero,
  cliente_id: textoONulo,
  vigente_hasta: texto,
  anulado_en: textoONulo,
});

const filaRenglonCotizacion = z.object({
  id: texto,
  articulo_id: texto,
  cantidad_milesimas: entero,
  precio_unitario_centavos: entero,
  presentacion_id: textoONulo,
  presentacion_precio_centavos: enteroONulo,
  presentacion_cantidad: enteroONulo,
});

/** La cotización con sus renglones vigentes en orden de creación, o null. */
export async function buscarCotizacion(adaptador: AdaptadorVenta, negocioId: string, id: string): Promise<CotizacionConRenglones | null> {
  const [c] = await filas(
    adaptador,
    filaCotizacion,
    'SELECT id, negocio_id, folio, cliente_id, vigente_hasta, anulado_en FROM cotizacion WHERE negocio_id = ? AND id = ?',
    [negocioId, id],
  );
  if (!c) return null;
  const renglones = await filas(
    adaptador,
    filaRenglonCotizacion,
    'SELECT id, articulo_id, cantidad_milesimas, precio_unitario_centavos, presentacion_id, presentacion_precio_centavos, presentacion_cantidad ' +
      'FROM renglon_cotizacion WHERE negocio_id = ? AND cotizacion_id = ? AND anulado_en IS NULL ORDER BY creado_en, id',
    [negocioId, id],
  );
  return {
    cotizacion: {
      id: c.id,
      negocioId: c.negocio_id,
      folio: c.folio,
      clienteId: c.cliente_id,
      vigenteHasta: c.vigente_hasta,
      anuladoEn: c.anulado_en,
    },
    renglones: renglones.map((r) => ({
      id: r.id,
      articuloId: r.articulo_id,
      cantidadMilesimas: r.cantidad_milesimas,
      precioUnitarioCentavos: r.precio_unitario_centavos,
      presentacionId: r.presentacion_id,
      presentacionPrecioCentavos: r.presentacion_precio_centavos,
      presentacionCantidad: r.presentacion_cantidad,
    })),
  };
}

/** Si una venta no cancelada ya nombra la cotización. */
export async function estaVendida(adaptador: AdaptadorVenta, negocioId: string, cotizacionId: string): Promise<boolean> {
  const [f] = await filas(
    adaptador,
    z.object({ hay: entero }),
    'SELECT EXISTS (SELECT 1 FROM venta WHERE negocio_id = ? AND cotizacion_id = ? AND anulado_en IS NULL) AS hay',
    [negocioId, cotizacionId],
  );
  return f?.hay === 1;
}

// ------------------------------------------------------------------ guardar

export interface RepositorioVenta {
  leerArticulosParaVenta(negocioId: string, ids: readonly string[]): Promise<ArticuloParaVenta[]>;
  leerIva(negocioId: string): Promise<number>;
  leerPromociones(negocioId: string): Promise<Promocion[]>;
  leerReglaCorte(negocioId: string): Promise<ReglaCorte>;
  leerVentaSinExistencias(negocioId: string): Promise<boolean>;
  leerSesionAbierta(negocioId: string): Promise<SesionCaja | null>;
  buscarCliente(negocioId: string, id: string): Promise<Cliente | null>;
  leerSaldoCliente(negocioId: string, clienteId: string): Promise<number>;
  buscarListaPrecios(negocioId: string, id: string): Promise<ListaPrecios | null>;
  buscarCotizacion(negocioId: string, id: string): Promise<CotizacionConRenglones | null>;
  estaVendida(negocioId: string, cotizacionId: string): Promise<boolean>;
  /** Un solo lote con la venta y los rastros; después lee el folio que le tocó. */
  guardarVenta(registros: RegistrosVenta, rastros: readonly Rastro[]): Promise<{ folio: unknown }>;
}

export function repositorioVenta(adaptador: AdaptadorVenta): RepositorioVenta {
  return {
    leerArticulosParaVenta: (negocioId, ids) => leerArticulosParaVenta(adaptador, negocioId, ids),
    leerIva: (negocioId) => leerIva(adaptador, negocioId),
    leerPromociones: (negocioId) => leerPromociones(adaptador, negocioId),
    leerReglaCorte: (negocioId) => leerReglaCorte(adaptador, negocioId),
    leerVentaSinExistencias: (negocioId) => leerVentaSinExistencias(adaptador, negocioId),
    leerSesionAbierta: (negocioId) => leerSesionAbierta(adaptador, negocioId),
    buscarCliente: (negocioId, id) => buscarCliente(adaptador, negocioId, id),
    leerSaldoCliente: (negocioId, clienteId) => leerSaldoCliente(adaptador, negocioId, clienteId),
    buscarListaPrecios: (negocioId, id) => buscarListaPrecios(adaptador, negocioId, id),
    buscarCotizacion: (negocioId, id) => buscarCotizacion(adaptador, negocioId, id),
    estaVendida: (negocioId, cotizacionId) => estaVendida(adaptador, negocioId, cotizacionId),
    async guardarVenta(registros, rastros) {
      const { venta } = registros;
      const lote: Sentencia[] = loteVenta(registros, rastros);
      // Las lecturas corren fuera del lote: si entre tanto otra pantalla hizo el
      // corte, la venta y su efectivo no caen en la sesión ya cortada.
      if (venta.sesionCajaId !== null) lote.unshift(guardaSesionAbierta(venta.negocioId, venta.sesionCajaId));
      await ejecutarConGuardas(adaptador, lote);
      const [f] = await adaptador.consultar(SQL_FOLIO_VENTA, [venta.negocioId, venta.id]);
      if (!f) throw new VentaGuardadaSinFolio('La venta se guardó, pero no se encontró su folio');
      return { folio: f.folio };
    },
  };
}
