// Lo fijo de la importación: los campos con sus títulos y sinónimos, las
// palabras de unidad y de IVA, los topes y los textos que ve el usuario.
import { separarMiles } from '../../../nucleo';

export const BYTES_MAXIMOS = 15_728_640;
export const RENGLONES_MAXIMOS = 20_000;
export const RENGLONES_ENCABEZADO = 20;
export const MUESTRA_NUEVOS = 8;
export const MUESTRA_ERRORES = 200;

export type FallaArchivo = 'muy_grande' | 'excel_viejo' | 'no_es_hoja' | 'vacio' | 'ilegible';

export const textosFallaArchivo: Readonly<Record<FallaArchivo, string>> = {
  muy_grande: 'El archivo es muy grande. Divídelo en partes de hasta 20,000 renglones.',
  excel_viejo: 'Ese archivo es de un Excel viejo (.xls). Ábrelo, elige Guardar como, “Libro de Excel (.xlsx)”, e importa ese.',
  no_es_hoja: 'Elige un archivo de Excel (.xlsx) o CSV.',
  vacio: 'El archivo no tiene nada en su primera hoja.',
  ilegible: 'No se pudo leer el archivo. Ábrelo en Excel, guárdalo otra vez como .xlsx e inténtalo de nuevo.',
};

/** Un archivo que no se puede importar; `falla` dice por qué. */
export class ErrorArchivoImportacion extends Error {
  override readonly name = 'ErrorArchivoImportacion';
  constructor(readonly falla: FallaArchivo) {
    super(textosFallaArchivo[falla]);
  }
}

export type CampoImportacion = 'nombre' | 'precio' | 'codigo' | 'costo' | 'existencia' | 'minimo' | 'categoria' | 'unidad' | 'iva';

export interface DefinicionCampo {
  campo: CampoImportacion;
  titulo: string;
  obligatorio: boolean;
  /** Ya normalizados. */
  sinonimos: readonly string[];
}

export const camposImportacion: readonly DefinicionCampo[] = [
  { campo: 'nombre', titulo: 'Nombre', obligatorio: true, sinonimos: ['producto', 'descripcion', 'articulo', 'nombre del producto', 'nombre producto', 'descripcion del producto'] },
  {
    campo: 'precio',
    titulo: 'Precio de venta',
    obligatorio: true,
    sinonimos: ['precio', 'precio venta', 'p. venta', 'p venta', 'precio publico', 'precio al publico', 'precio unitario', 'venta', 'precio 1', 'precio1'],
  },
  {
    campo: 'codigo',
    titulo: 'Código de barras',
    obligatorio: false,
    sinonimos: ['codigo', 'codigo barras', 'clave', 'sku', 'cod. barras', 'cod barras', 'ean', 'upc', 'codigo del producto'],
  },
  {
    campo: 'costo',
    titulo: 'Costo',
    obligatorio: false,
    sinonimos: ['precio costo', 'precio de costo', 'p. costo', 'p costo', 'precio compra', 'precio de compra', 'costo unitario', 'compra'],
  },
  { campo: 'existencia', titulo: 'Existencia', obligatorio: false, sinonimos: ['existencias', 'cantidad', 'stock', 'inventario', 'existencia actual', 'stock actual', 'exist.'] },
  { campo: 'minimo', titulo: 'Mínimo', obligatorio: false, sinonimos: ['inv. minimo', 'inventario minimo', 'stock minimo', 'existencia minima', 'min', 'inv minimo'] },
  { campo: 'categoria', titulo: 'Categoría', obligatorio: false, sinonimos: ['departamento', 'familia', 'linea', 'grupo', 'rubro'] },
  { campo: 'unidad', titulo: 'Unidad', obligatorio: false, sinonimos: ['unidad de medida', 'unidad medida', 'medida', 'u. medida', 'um'] },
  { campo: 'iva', titulo: 'Lleva IVA', obligatorio: false, sinonimos: ['iva', 'impuesto', 'impuestos', 'tasa iva', 'con iva', 'i.v.a.', 'iva %'] },
];

/** Por nombre normalizado de una unidad del negocio. */
export const sinonimosUnidad: Readonly<Record<string, readonly string[]>> = {
  pieza: ['pza', 'pz', 'pzas', 'piezas', 'unidad', 'unidades', 'h87', 'pzs'],
  kilo: ['kg', 'kgs', 'kilos', 'kilogramo', 'kilogramos', 'kgm', 'k'],
  litro: ['l', 'lt', 'lts', 'litros', 'ltr', 'ltrs'],
  metro: ['m', 'mt', 'mts', 'mtr', 'metros'],
};

export const ivaSi: ReadonlySet<string> = new Set(['si', 's', 'x', '1', '16', '0.16', '8', '0.08', 'iva', 'gravado', 'iva16', 'coniva', 'verdadero', 'true']);
export const ivaNo: ReadonlySet<string> = new Set(['no', 'n', '0', 'exento', 'iva0', 'siniva', 'ninguno', 'falso', 'false']);

/** Problemas de un renglón: los de la revisión y los que dejan las operaciones al guardar. */
export type CodigoErrorFila =
  | 'nombre_invalido'
  | 'precio_invalido'
  | 'precio_en_ceros'
  | 'costo_invalido'
  | 'cantidad_invalida'
  | 'minimo_invalido'
  | 'cantidad_fraccion'
  | 'unidad_desconocida'
  | 'iva_desconocido'
  | 'codigo_invalido'
  | 'codigo_perdido'
  | 'codigo_repetido'
  | 'codigo_de_paquete'
  | 'repetido_en_archivo'
  | 'nombre_de_varios'
  | 'producto_no_encontrado'
  | 'categoria_invalida';

export const textosErrorFila: Readonly<Record<CodigoErrorFila, string>> = {
  nombre_invalido: 'Le falta el nombre o pasa de 120 letras',
  precio_invalido: 'El precio falta o no es un número',
  precio_en_ceros: 'El precio está en ceros',
  costo_invalido: 'El costo no es un número',
  cantidad_invalida: 'La existencia no es un número',
  minimo_invalido: 'El mínimo no es un número',
  cantidad_fraccion: 'Tiene decimales y se vende por pieza. Escribe su unidad, como Kilo',
  unidad_desconocida: 'Esa unidad no existe en Quelma. Créala en Categorías y unidades',
  iva_desconocido: 'En IVA escribe Sí o No',
  codigo_invalido: 'El código tiene letras con acento o es muy largo',
  codigo_perdido: 'Excel recortó el código. Pon la columna como Texto y escríbelo otra vez',
  codigo_repetido: 'Ese código ya es de otro producto',
  codigo_de_paquete: 'Ese código ya es de un paquete o caja',
  repetido_en_archivo: 'Está repetido en el archivo',
  nombre_de_varios: 'Hay varios con ese nombre. Escribe su código para saber cuál es',
  producto_no_encontrado: 'Se dio de baja mientras se importaba',
  // Una categoría larga no es un nombre de producto largo: se dice aparte.
  categoria_invalida: 'La categoría pasa de 80 letras',
};

export function textoErrorFila(codigo: string): string {
  return Object.hasOwn(textosErrorFila, codigo) ? textosErrorFila[codigo as CodigoErrorFila] : 'No se pudo guardar';
}

/** Un renglón que no entra, con el nombre (o el código si no hay nombre). */
export interface ErrorFila {
  renglon: number;
  nombre: string;
  codigo: string;
}

/** "1 producto", "1,250 productos". */
export function contarProductos(n: number): string {
  return `${separarMiles(n)} ${n === 1 ? 'producto' : 'productos'}`;
}

// Marcas de acento que se quitan; la tilde tras una n se queda (ñ).
const MARCAS = /[\u0300-\u036f]/;

/** Forma canónica para comparar nombres, títulos, categorías y unidades. */
export function normalizarNombreProducto(texto: string): string {
  const descompuesto = texto.normalize('NFD');
  let salida = '';
  let anterior = '';
  for (const c of descompuesto) {
    if (MARCAS.test(c)) {
      if (anterior === 'n' || anterior === 'N') salida += c;
      continue;
    }
    salida += c;
    anterior = c;
  }
  return salida.normalize('NFC').trim().replace(/\s+/g, ' ').toLowerCase();
}
