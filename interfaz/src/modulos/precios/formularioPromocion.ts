// Lectura del formulario de una promoción: los textos que escribió el usuario
// a los datos que reciben las operaciones, o el error de cada campo. Nada se
// manda mientras haya un error; solo van los campos de la clase elegida.
import {
  formatearCantidad,
  interpretarCantidad,
  interpretarDecimal,
  interpretarPesos,
  interpretarPorcentaje,
  milesimasPorUnidad,
  textoPesosEdicion,
  textoPorcentaje,
} from '../../nucleo';
import type { AlcancePromocion, ClasePromocion, DatosPromocion, PromocionConDetalle } from './tipos';

export type RebajaFormulario = 'porcentaje' | 'precio';

export interface MiembroFormulario {
  articuloId: string;
  piezas: string;
}

export interface CamposFormularioPromocion {
  nombre: string;
  clase: ClasePromocion;
  alcance: AlcancePromocion;
  articuloId: string | null;
  categoriaId: string;
  rebaja: RebajaFormulario;
  porcentaje: string;
  precio: string;
  lleva: string;
  paga: string;
  productos: MiembroFormulario[];
  precioCombo: string;
  inicio: string;
  fin: string;
}

export type CampoPromocion = 'nombre' | 'fin' | 'articulo' | 'categoria' | 'porcentaje' | 'precio' | 'piezas' | 'productos';

export interface ErroresPromocion {
  campos: Partial<Record<CampoPromocion, string>>;
  /** Uno por producto del combo, null si está bien. */
  miembros: (string | null)[];
}

export type LecturaPromocion = { datos: DatosPromocion; errores: null } | { datos: null; errores: ErroresPromocion };

export const textosErrorPromocion = Object.freeze({
  nombre: 'Escribe el nombre de la promoción.',
  fin: 'El último día va después del primero.',
  articulo: 'Elige el producto.',
  categoria: 'Elige la categoría.',
  porcentaje: 'Escribe un porcentaje de 1 a 99.',
  precio: 'Escribe un precio.',
  piezas: 'Lleva más piezas de las que paga, por ejemplo 3 y 2.',
  productos: 'Un combo lleva al menos 2 productos.',
  miembro: 'Cada producto va en piezas enteras.',
});

/** Un formulario nuevo: descuento en porcentaje a un producto, desde hoy, y 3x2 si se cambia a lleva y paga. */
export function formularioNuevo(hoy: string): CamposFormularioPromocion {
  return {
    nombre: '',
    clase: 'descuento',
    alcance: 'articulo',
    articuloId: null,
    categoriaId: '',
    rebaja: 'porcentaje',
    porcentaje: '',
    precio: '',
    lleva: '3',
    paga: '2',
    productos: [],
    precioCombo: '',
    inicio: hoy,
    fin: '',
  };
}

/** El formulario de una promoción guardada, para editarla. */
export function formularioDe(p: PromocionConDetalle): CamposFormularioPromocion {
  return {
    nombre: p.nombre,
    clase: p.clase,
    alcance: p.alcance ?? 'articulo',
    articuloId: p.articuloId,
    categoriaId: p.categoriaId ?? '',
    rebaja: p.clase === 'descuento' && p.porcentajePuntosBase === null ? 'precio' : 'porcentaje',
    porcentaje: p.porcentajePuntosBase === null ? '' : textoPorcentaje(p.porcentajePuntosBase),
    precio: p.clase === 'descuento' && p.precioCentavos !== null ? textoPesosEdicion(p.precioCentavos) : '',
    lleva: p.llevaPiezas === null ? '3' : String(p.llevaPiezas),
    paga: p.pagaPiezas === null ? '2' : String(p.pagaPiezas),
    productos: p.productos.map((m) => ({ articuloId: m.articuloId, piezas: formatearCantidad(m.cantidadMilesimas) })),
    precioCombo: p.clase === 'combo' && p.precioCentavos !== null ? textoPesosEdicion(p.precioCentavos) : '',
    inicio: p.inicio,
    fin: p.fin ?? '',
  };
}

/** Un descuento que no es a un producto siempre va en porcentaje. */
export function rebajaEfectiva(f: Pick<CamposFormularioPromocion, 'alcance' | 'rebaja'>): RebajaFormulario {
  return f.alcance === 'articulo' ? f.rebaja : 'porcentaje';
}

/** Puntos base de 1 % a 99 %, con a lo más dos decimales, o null. */
export function leerPorcentaje(texto: string): number | null {
  const pb = interpretarPorcentaje(texto.trim());
  return pb !== null && pb >= 100 && pb <= 9900 ? pb : null;
}

function leerPrecio(texto: string): number | null {
  const c = interpretarPesos(texto.trim());
  return c !== null && c > 0 ? c : null;
}

function leerEntero(texto: string): number | null {
  return interpretarDecimal(texto.trim(), 0);
}

/** Las milésimas de piezas enteras de un producto del combo, o null. */
export function leerPiezas(texto: string): number | null {
  const q = interpretarCantidad(texto.trim());
  return q !== null && q > 0 && q % milesimasPorUnidad === 0 ? q : null;
}

export function leerFormularioPromocion(f: CamposFormularioPromocion): LecturaPromocion {
  const campos: ErroresPromocion['campos'] = {};
  let miembros: (string | null)[] = [];
  const nombre = f.nombre.trim();
  if (nombre === '') campos.nombre = textosErrorPromocion.nombre;
  const fin = f.fin.trim() === '' ? null : f.fin.trim();
  if (fin !== null && fin < f.inicio) campos.fin = textosErrorPromocion.fin;

  const datos: DatosPromocion = {
    nombre,
    clase: f.clase,
    alcance: null,
    articuloId: null,
    categoriaId: null,
    porcentajePuntosBase: null,
    precioCentavos: null,
    llevaPiezas: null,
    pagaPiezas: null,
    inicio: f.inicio,
    fin,
    productos: [],
  };

  if (f.clase === 'descuento') {
    datos.alcance = f.alcance;
    if (f.alcance === 'articulo') {
      if (f.articuloId === null) campos.articulo = textosErrorPromocion.articulo;
      datos.articuloId = f.articuloId;
    } else if (f.alcance === 'categoria') {
      if (f.categoriaId === '') campos.categoria = textosErrorPromocion.categoria;
      datos.categoriaId = f.categoriaId;
    }
    if (rebajaEfectiva(f) === 'precio') {
      datos.precioCentavos = leerPrecio(f.precio);
      if (datos.precioCentavos === null) campos.precio = textosErrorPromocion.precio;
    } else {
      datos.porcentajePuntosBase = leerPorcentaje(f.porcentaje);
      if (datos.porcentajePuntosBase === null) campos.porcentaje = textosErrorPromocion.porcentaje;
    }
  } else if (f.clase === 'lleva_paga') {
    if (f.articuloId === null) campos.articulo = textosErrorPromocion.articulo;
    datos.articuloId = f.articuloId;
    const lleva = leerEntero(f.lleva);
    const paga = leerEntero(f.paga);
    if (lleva === null || paga === null || lleva < 2 || lleva > 100 || paga < 1 || paga >= lleva) campos.piezas = textosErrorPromocion.piezas;
    datos.llevaPiezas = lleva;
    datos.pagaPiezas = paga;
  } else {
    datos.precioCentavos = leerPrecio(f.precioCombo);
    if (datos.precioCentavos === null) campos.precio = textosErrorPromocion.precio;
    if (f.productos.length < 2) campos.productos = textosErrorPromocion.productos;
    miembros = f.productos.map((m) => (leerPiezas(m.piezas) === null ? textosErrorPromocion.miembro : null));
    datos.productos = f.productos.map((m) => ({ articuloId: m.articuloId, cantidadMilesimas: leerPiezas(m.piezas) ?? 0 }));
  }

  if (Object.keys(campos).length > 0 || miembros.some((m) => m !== null)) return { datos: null, errores: { campos, miembros } };
  return { datos, errores: null };
}
