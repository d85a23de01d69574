// Registros del catálogo tal como los leen y escriben sus repositorios.

export interface Categoria {
  id: string;
  negocioId: string;
  nombre: string;
  anuladoEn: string | null;
}

export interface Unidad {
  id: string;
  negocioId: string;
  nombre: string;
  abreviatura: string;
  permiteFraccion: boolean;
  anuladoEn: string | null;
}

export interface CategoriaListada {
  id: string;
  nombre: string;
  /** Productos vigentes de la categoría. */
  productos: number;
}

/** Una categoría vigente para elegirla en un selector: sin la cuenta de sus productos, que recorre el catálogo. */
export type CategoriaParaElegir = Omit<CategoriaListada, 'productos'>;

export interface UnidadListada {
  id: string;
  nombre: string;
  abreviatura: string;
  permiteFraccion: boolean;
  /** Productos vigentes que se cuentan en esta unidad. */
  productos: number;
}

/** Una unidad vigente para elegirla, también sin la cuenta de sus productos. */
export type UnidadParaElegir = Omit<UnidadListada, 'productos'>;

/** Lo que se escribe de un producto; el id, el negocio y la baja van aparte. */
export interface DatosArticuloValidados {
  nombre: string;
  codigo: string | null;
  categoriaId: string | null;
  unidadId: string | null;
  precioCentavos: number;
  costoCentavos: number | null;
  minimoMilesimas: number | null;
  llevaIva: boolean;
  tieneCaducidad: boolean;
  diasAvisoCaducidad: number | null;
}

/**
 * Datos de un producto como llegan de un formulario o de la importación: los
 * opcionales pueden faltar y todo se valida antes de escribir.
 */
export interface DatosArticulo {
  nombre: string;
  codigo?: string | null;
  categoriaId?: string | null;
  unidadId?: string | null;
  precioCentavos: number;
  costoCentavos?: number | null;
  minimoMilesimas?: number | null;
  /** Por omisión sí lleva IVA. */
  llevaIva?: boolean;
  tieneCaducidad?: boolean;
  diasAvisoCaducidad?: number | null;
}

export interface Articulo extends DatosArticuloValidados {
  id: string;
  negocioId: string;
  anuladoEn: string | null;
}

export interface DatosPresentacion {
  nombre: string;
  factorMilesimas: number;
  codigo?: string | null;
  /** Null: cuesta lo que sus piezas sueltas. */
  precioCentavos?: number | null;
  /** Lo que cuesta el empaque completo. */
  costoCentavos?: number | null;
  /** Por omisión se vende; si no, es solo de compra y necesita su costo. */
  seVende?: boolean;
}

export interface PresentacionValidada {
  nombre: string;
  factorMilesimas: number;
  codigo: string | null;
  precioCentavos: number | null;
  costoCentavos: number | null;
  seVende: boolean;
}

export interface Presentacion extends PresentacionValidada {
  id: string;
  negocioId: string;
  articuloId: string;
  anuladoEn: string | null;
}

/** Un escalón de precio por cantidad: desde esa cantidad, ese precio por unidad. */
export interface Escalon {
  desdeMilesimas: number;
  precioCentavos: number;
}

export interface PrecioCantidad extends Escalon {
  id: string;
  negocioId: string;
  articuloId: string;
  anuladoEn: string | null;
}

/** El precio de un producto en una lista, como lo manda el editor. */
export interface EntradaPrecioLista {
  listaPreciosId: string;
  precioCentavos: number;
}

/** Un precio vigente de un producto en una lista vigente. */
export interface PrecioLista extends EntradaPrecioLista {
  id: string;
  listaNombre: string;
}

export interface ListaPrecios {
  id: string;
  negocioId: string;
  nombre: string;
  anuladoEn: string | null;
}

/** Datos de una baja: quién, cuándo y por qué. */
export interface Anulacion {
  negocioId: string;
  id: string;
  anuladoEn: string;
  anuladoPor: string;
  motivo: string;
}

/** Movimiento de inventario de la existencia inicial de un producto nuevo. */
export interface MovimientoInicial {
  id: string;
  articuloId: string;
  cantidadMilesimas: number;
  usuarioId: string;
}

/** Desde esa cantidad, ese precio por unidad. */
export interface EscalonPrecio {
  desdeMilesimas: number;
  precioCentavos: number;
}

export interface PrecioEnLista {
  listaPreciosId: string;
  precioCentavos: number;
}

/** Las reglas de precio de un producto al vender. */
export interface PreciosArticulo {
  /** En `desdeMilesimas` creciente. */
  preciosCantidad: EscalonPrecio[];
  preciosLista: PrecioEnLista[];
}
