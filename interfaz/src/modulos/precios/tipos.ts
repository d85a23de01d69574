// Registros de listas de precios y promociones tal como los leen y escriben sus repositorios.
import type { EscalonPrecio, PrecioEnLista } from '../inventario';

// ------------------------------------------------------------ listas de precios

export interface ListaPrecios {
  id: string;
  negocioId: string;
  nombre: string;
  /** Siempre falso en lo que guarda esta aplicación. */
  publicoGeneral: boolean;
  anuladoEn: string | null;
}

export interface ListaConConteo extends ListaPrecios {
  /** Clientes vigentes que la llevan. */
  clientes: number;
  /** Sus precios vigentes de productos vigentes. */
  productos: number;
}

/** Un precio vigente de un producto en una lista. */
export interface PrecioLista {
  id: string;
  negocioId: string;
  articuloId: string;
  listaPreciosId: string;
  precioCentavos: number;
}

/** Un producto vigente visto desde una lista. */
export interface PrecioDeLista {
  articuloId: string;
  nombre: string;
  codigo: string | null;
  precioNormalCentavos: number;
  costoCentavos: number | null;
  /** Null cuando la lista no le tiene precio. */
  precioListaCentavos: number | null;
}

/** Un precio de lista de un producto para su editor, con el nombre de la lista. */
export interface PrecioListaDeArticulo extends PrecioEnLista {
  id: string;
  listaNombre: string;
}

export interface EscalonDeArticulo extends EscalonPrecio {
  id: string;
}

// ------------------------------------------------------------------ promociones

export const clasesPromocion = ['descuento', 'lleva_paga', 'combo'] as const;
export type ClasePromocion = (typeof clasesPromocion)[number];

export const alcancesPromocion = ['articulo', 'categoria', 'todo'] as const;
export type AlcancePromocion = (typeof alcancesPromocion)[number];

export type EstadoPromocion = 'anulada' | 'terminada' | 'pausada' | 'programada' | 'vigente';

/** Un producto de un combo, en milésimas de piezas enteras. */
export interface MiembroCombo {
  articuloId: string;
  cantidadMilesimas: number;
}

export interface ProductoPromocion extends MiembroCombo {
  id: string;
}

/** Lo que se manda a crear o editar: los campos que no son de la clase van en null. */
export interface DatosPromocion {
  nombre: string;
  clase: ClasePromocion;
  alcance: AlcancePromocion | null;
  articuloId: string | null;
  categoriaId: string | null;
  porcentajePuntosBase: number | null;
  precioCentavos: number | null;
  llevaPiezas: number | null;
  pagaPiezas: number | null;
  inicio: string;
  fin: string | null;
  productos: readonly MiembroCombo[];
}

/** Los datos ya revisados: nombre recortado y solo lo de la clase. */
export interface PromocionValidada extends Omit<DatosPromocion, 'productos'> {
  productos: MiembroCombo[];
}

export interface Promocion extends Omit<PromocionValidada, 'productos'> {
  id: string;
  negocioId: string;
  pausada: boolean;
  anuladoEn: string | null;
  /** Miembros del combo en orden de creación; vacío en las otras clases. */
  productos: ProductoPromocion[];
}

/** Un producto vigente como lo revisa una promoción. */
export interface ArticuloPromocion {
  id: string;
  nombre: string;
  precioCentavos: number;
  categoriaId: string | null;
  /** De su unidad; sin unidad cuenta como que sí. */
  permiteFraccion: boolean;
}

export interface MiembroComboConDetalle extends ProductoPromocion {
  nombre: string | null;
}

/** Para la pantalla: con los nombres y precios que la describen. */
export interface PromocionConDetalle extends Omit<Promocion, 'productos'> {
  creadoEn: string;
  articuloNombre: string | null;
  articuloPrecioCentavos: number | null;
  categoriaNombre: string | null;
  productos: MiembroComboConDetalle[];
}
