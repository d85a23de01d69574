// Reglas puras del catálogo: textos, códigos de barras, cantidades, empaques,
// precios por cantidad y las cuentas de costo y ganancia. Cada una lanza el
// ErrorDominio de la primera regla que no se cumple, en el orden de revisión.
import { ErrorDominio, esEnteroSeguro, exigirEnteros, formatearCantidad, largoTexto, type CodigoError } from '../../nucleo';
import type { DatosPresentacion, EntradaPrecioLista, Escalon, PresentacionValidada } from './tipos';

export const LARGO_NOMBRE_CATEGORIA = 80;
export const LARGO_NOMBRE_UNIDAD = 40;
export const LARGO_ABREVIATURA = 10;
export const LARGO_NOMBRE_ARTICULO = 120;
export const LARGO_NOMBRE_PRESENTACION = 60;
export const LARGO_CODIGO = 40;
export const MAXIMO_ESCALONES = 3;
export const FACTOR_MAXIMO = 1_000_000_000;
export const DIAS_AVISO_POR_OMISION = 7;
export const DIAS_AVISO_MAXIMO = 365;

/** Motivo de la baja de un empaque que se quitó en el editor. */
export const motivoPresentacionQuitada = 'Se quitó del producto';
/** Motivo de la baja de un precio por cantidad o de lista que se quitó. */
export const motivoPrecioQuitado = 'Se quitó el precio';

function texto(valor: unknown): string {
  return typeof valor === 'string' ? valor : '';
}

/** Recorta; vacío o más largo que el límite da el código pedido. */
export function validarTextoCatalogo(valor: string, largo: number, codigo: CodigoError): string {
  const recortado = texto(valor).trim();
  if (recortado === '' || largoTexto(recortado) > largo) throw new ErrorDominio(codigo, `Texto inválido: ${codigo}`);
  return recortado;
}

// Del espacio a la tilde: lo que teclea un lector de códigos.
const ASCII_IMPRIMIBLE = /^[\x20-\x7e]+$/;

/** Null para un código ausente o en blanco; si no, el recortado de hasta 40 caracteres ASCII imprimibles. */
export function normalizarCodigo(valor: string | null | undefined): string | null {
  if (valor == null) return null;
  if (typeof valor !== 'string') throw new ErrorDominio('codigo_invalido', 'Código de barras inválido');
  const recortado = valor.trim();
  if (recortado === '') return null;
  if (recortado.length > LARGO_CODIGO || !ASCII_IMPRIMIBLE.test(recortado))
    throw new ErrorDominio('codigo_invalido', 'Código de barras inválido');
  return recortado;
}

export function validarFactor(factor: number): void {
  if (!esEnteroSeguro(factor) || factor < 1 || factor > FACTOR_MAXIMO)
    throw new ErrorDominio('factor_invalido', `Cantidad inválida: ${String(factor)}`);
}

function errorPrecio(valor: unknown): ErrorDominio {
  return new ErrorDominio('precio_invalido', `Precio inválido: ${String(valor)}`);
}

function errorCosto(valor: unknown): ErrorDominio {
  return new ErrorDominio('costo_invalido', `Costo inválido: ${String(valor)}`);
}

/** Null, o un entero seguro de al menos 0. */
export function esImporteOpcional(valor: unknown): valor is number | null {
  return valor === null || (esEnteroSeguro(valor) && valor >= 0);
}

/** Un empaque de un producto, dada la unidad del producto o null. */
export function validarPresentacion(datos: DatosPresentacion, unidad: { permiteFraccion: boolean } | null): PresentacionValidada {
  const nombre = texto(datos.nombre).trim();
  if (nombre === '' || largoTexto(nombre) > LARGO_NOMBRE_PRESENTACION)
    throw new ErrorDominio('nombre_invalido', 'Nombre de presentación inválido');
  validarFactor(datos.factorMilesimas);
  if (unidad) exigirEnteros(datos.factorMilesimas, unidad.permiteFraccion);
  const precio = datos.precioCentavos ?? null;
  if (precio !== null && (!esEnteroSeguro(precio) || precio <= 0)) throw errorPrecio(precio);
  const costo = datos.costoCentavos ?? null;
  if (!esImporteOpcional(costo)) throw errorCosto(costo);
  const seVende = datos.seVende ?? true;
  if (!seVende && costo === null)
    throw new ErrorDominio('presentacion_sin_uso', 'Un empaque que no se vende necesita su costo');
  return {
    nombre,
    factorMilesimas: datos.factorMilesimas,
    codigo: normalizarCodigo(datos.codigo),
    precioCentavos: precio,
    costoCentavos: costo,
    seVende: seVende === true,
  };
}

/**
 * Los nombres de empaques se comparan en minúsculas de es-MX, así "Caja" y
 * "caja" son el mismo empaque para el cajero aunque la base los distinga.
 */
export function claveNombrePresentacion(nombre: string): string {
  return nombre.toLocaleLowerCase('es-MX');
}

/** Los escalones ordenados por cantidad, o el error de la primera regla rota. */
export function validarPreciosCantidad(escalones: readonly Escalon[], precioNormal: number, permiteFraccion: boolean): Escalon[] {
  if (escalones.length > MAXIMO_ESCALONES) throw new ErrorDominio('demasiados_escalones', 'Son hasta 3 precios por cantidad');
  for (const e of escalones) {
    const desde = e.desdeMilesimas;
    if (!esEnteroSeguro(desde) || desde <= 0 || desde > FACTOR_MAXIMO)
      throw new ErrorDominio('cantidad_invalida', `Cantidad inválida: ${String(desde)}`);
    exigirEnteros(desde, permiteFraccion);
    if (!esEnteroSeguro(e.precioCentavos) || e.precioCentavos <= 0) throw errorPrecio(e.precioCentavos);
    if (e.precioCentavos >= precioNormal)
      throw new ErrorDominio('escalon_no_rebaja', 'El precio por cantidad debe ser menor que el precio normal');
  }
  const ordenados = escalones
    .map((e) => ({ desdeMilesimas: e.desdeMilesimas, precioCentavos: e.precioCentavos }))
    .sort((a, b) => a.desdeMilesimas - b.desdeMilesimas);
  for (let i = 1; i < ordenados.length; i++) {
    const antes = ordenados[i - 1]!;
    const despues = ordenados[i]!;
    if (antes.desdeMilesimas === despues.desdeMilesimas)
      throw new ErrorDominio('escalon_repetido', 'Hay dos precios para la misma cantidad');
    if (despues.precioCentavos > antes.precioCentavos)
      throw new ErrorDominio('escalon_mas_caro', 'Comprar más no puede salir más caro por pieza');
  }
  return ordenados;
}

/** Precios de lista de un producto: cada uno entero de al menos 1 centavo y cada lista una sola vez. */
export function validarPreciosLista(precios: readonly EntradaPrecioLista[]): EntradaPrecioLista[] {
  const vistas = new Set<string>();
  const validados: EntradaPrecioLista[] = [];
  for (const p of precios) {
    if (!esEnteroSeguro(p.precioCentavos) || p.precioCentavos <= 0) throw errorPrecio(p.precioCentavos);
    if (vistas.has(p.listaPreciosId)) throw new ErrorDominio('precio_lista_repetido', 'Hay dos precios para la misma lista');
    vistas.add(p.listaPreciosId);
    validados.push({ listaPreciosId: p.listaPreciosId, precioCentavos: p.precioCentavos });
  }
  return validados;
}

const MAXIMO_SEGURO = BigInt(Number.MAX_SAFE_INTEGER);

function aSeguro(valor: bigint): number {
  if (valor > MAXIMO_SEGURO || valor < -MAXIMO_SEGURO)
    throw new ErrorDominio('importe_fuera_de_rango', `Importe fuera de rango: ${valor.toString()}`);
  return Number(valor);
}

/** División entera hacia abajo, también con negativos (la de BigInt corta hacia cero). */
function dividirAbajo(a: bigint, b: bigint): bigint {
  const q = a / b;
  return a % b !== 0n && a < 0n !== b < 0n ? q - 1n : q;
}

/** Costo de una unidad de un empaque, redondeado hacia arriba al centavo. */
export function costoPorUnidad(costoCentavos: number, factorMilesimas: number): number {
  if (!esEnteroSeguro(costoCentavos) || costoCentavos < 0) throw errorCosto(costoCentavos);
  validarFactor(factorMilesimas);
  const costo = BigInt(costoCentavos) * 1000n;
  const factor = BigInt(factorMilesimas);
  return aSeguro((costo + factor - 1n) / factor);
}

export interface Ganancia {
  gananciaCentavos: number;
  /** Null cuando no hay costo (0 o menos). */
  porcentajePuntosBase: number | null;
}

export function calcularGanancia(precioCentavos: number, costoCentavos: number): Ganancia {
  if (!esEnteroSeguro(precioCentavos) || !esEnteroSeguro(costoCentavos))
    throw new ErrorDominio('importe_invalido', 'Los importes van en centavos enteros');
  const ganancia = BigInt(precioCentavos) - BigInt(costoCentavos);
  const gananciaCentavos = aSeguro(ganancia);
  if (costoCentavos <= 0) return { gananciaCentavos, porcentajePuntosBase: null };
  return { gananciaCentavos, porcentajePuntosBase: aSeguro(dividirAbajo(ganancia * 10000n, BigInt(costoCentavos))) };
}

// --------------------------------------------------- textos de la bitácora

/** Un valor de un campo de producto en la bitácora: null se lee "null", sí/no "true"/"false". */
export function textoCampoArticulo(valor: string | number | boolean | null): string {
  if (valor === null) return 'null';
  return String(valor);
}

const TEXTOS_NULO_PRESENTACION: Readonly<Record<string, string>> = {
  codigo: 'sin código',
  costoCentavos: 'sin costo',
  precioCentavos: 'sin precio propio',
};

/** Un valor de un campo de empaque en la bitácora. */
export function textoCampoPresentacion(campo: keyof PresentacionValidada, valor: string | number | boolean | null): string {
  if (valor === null) return TEXTOS_NULO_PRESENTACION[campo] ?? 'null';
  return String(valor);
}

/** "desde 6 a 1000, desde 12 a 950", en orden de cantidad. */
export function describirPreciosCantidad(escalones: readonly Escalon[]): string {
  if (escalones.length === 0) return 'sin precios por cantidad';
  return [...escalones]
    .sort((a, b) => a.desdeMilesimas - b.desdeMilesimas)
    .map((e) => `desde ${formatearCantidad(e.desdeMilesimas)} a ${String(e.precioCentavos)}`)
    .join(', ');
}
