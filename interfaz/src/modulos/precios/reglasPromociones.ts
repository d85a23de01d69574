// Reglas puras de las promociones: su estado en un día, los dos precios que
// usa la venta, la revisión de sus datos y los textos con que se describen.
import { ErrorDominio, esEnteroSeguro, fechaNumerica, formatearCantidad, formatearPesos, interpretarDia, milesimasPorUnidad, textoPorcentaje, largoTexto } from '../../nucleo';
import { calcularImporteRenglon } from '../../nucleo';
import {
  alcancesPromocion,
  type DatosPromocion,
  type EstadoPromocion,
  type MiembroCombo,
  type Promocion,
  type PromocionConDetalle,
  type PromocionValidada,
} from './tipos';

export const CLAVE_PROMOCIONES = 'ventas.promociones';

export const limitesPromocion = Object.freeze({
  nombre: 60,
  porcentajePuntosBase: 9900,
  llevaPiezas: 100,
  productosCombo: { minimo: 2, maximo: 10 },
  piezasPorProducto: 999,
});

const CIEN_POR_CIENTO = 10000;

// ------------------------------------------------------------------ estado

/** Lo que decide el estado de una promoción. */
export type FechasPromocion = Pick<Promocion, 'anuladoEn' | 'fin' | 'pausada' | 'inicio'>;

/**
 * Estado en un día calendario "AAAA-MM-DD"; gana la primera regla que se
 * cumple. Los días se comparan como texto: el formato los ordena igual.
 */
export function estadoPromocion(promocion: FechasPromocion, dia: string): EstadoPromocion {
  if (promocion.anuladoEn != null) return 'anulada';
  if (promocion.fin != null && dia > promocion.fin) return 'terminada';
  if (promocion.pausada) return 'pausada';
  if (dia < promocion.inicio) return 'programada';
  return 'vigente';
}

// ------------------------------------------------------- precios de la venta

/** El precio con el porcentaje menos, redondeado arriba al centavo y nunca menos de 1. */
export function precioConPorcentaje(precioCentavos: number, puntosBase: number): number {
  if (!esEnteroSeguro(precioCentavos) || precioCentavos < 0) throw new Error(`Precio no válido: ${String(precioCentavos)}`);
  if (!esEnteroSeguro(puntosBase) || puntosBase < 0 || puntosBase > CIEN_POR_CIENTO)
    throw new Error(`Porcentaje no válido: ${String(puntosBase)}`);
  const numerador = BigInt(precioCentavos) * BigInt(CIEN_POR_CIENTO - puntosBase);
  const divisor = BigInt(CIEN_POR_CIENTO);
  const arriba = Number((numerador + divisor - 1n) / divisor);
  return Math.max(1, arriba);
}

/** Lo que `precioDeDescuento` lee del producto. */
export interface ArticuloConPrecio {
  id: string;
  categoriaId: string | null;
  precioCentavos: number;
}

export type PromocionParaPrecio = Pick<
  Promocion,
  'clase' | 'alcance' | 'articuloId' | 'categoriaId' | 'porcentajePuntosBase' | 'precioCentavos'
>;

function alcanza(articulo: ArticuloConPrecio, p: PromocionParaPrecio): boolean {
  switch (p.alcance) {
    case 'todo':
      return true;
    case 'articulo':
      return p.articuloId != null && p.articuloId === articulo.id;
    case 'categoria':
      // Un producto sin categoría nunca entra por categoría.
      return articulo.categoriaId != null && p.categoriaId != null && articulo.categoriaId === p.categoriaId;
    default:
      return false;
  }
}

/**
 * El precio que un descuento le da al producto, o null si no es descuento o
 * no lo alcanza. Si está vigente y si baja el precio lo decide quien llama.
 */
export function precioDeDescuento(articulo: ArticuloConPrecio, promocion: PromocionParaPrecio): number | null {
  if (promocion.clase !== 'descuento' || !alcanza(articulo, promocion)) return null;
  if (promocion.porcentajePuntosBase == null) return promocion.precioCentavos ?? null;
  return precioConPorcentaje(articulo.precioCentavos, promocion.porcentajePuntosBase);
}

// --------------------------------------------------------------- validación

const invalida = (mensaje: string) => new ErrorDominio('promocion_invalida', mensaje);
const fueraDeRango = (valor: unknown) => invalida(`Número fuera de rango: ${String(valor)}`);
const noVa = (campo: string) => invalida(`No va ${campo} en esta clase de promoción`);
const fechasMal = () => new ErrorDominio('fechas_promocion', 'Fechas de promoción inválidas');

function presente(valor: unknown): boolean {
  return valor !== null && valor !== undefined;
}

function idDado(valor: unknown): valor is string {
  return typeof valor === 'string' && valor !== '';
}

function enteroEntre(valor: unknown, minimo: number, maximo: number): number {
  if (!esEnteroSeguro(valor) || valor < minimo || valor > maximo) throw fueraDeRango(valor);
  return valor;
}

function exigirAusentes(datos: DatosPromocion, campos: readonly (keyof DatosPromocion)[]): void {
  for (const campo of campos) if (presente(datos[campo])) throw noVa(campo);
}

function sinProductos(datos: DatosPromocion, mensaje: string): void {
  if (Array.isArray(datos.productos) && datos.productos.length > 0) throw invalida(mensaje);
  if (presente(datos.productos) && !Array.isArray(datos.productos)) throw invalida(mensaje);
}

function validarMiembros(productos: unknown): MiembroCombo[] {
  const { minimo, maximo } = limitesPromocion.productosCombo;
  if (!Array.isArray(productos) || productos.length < minimo || productos.length > maximo)
    throw invalida(`Un combo lleva de ${minimo} a ${maximo} productos`);
  const vistos = new Set<string>();
  const miembros: MiembroCombo[] = [];
  for (const p of productos as unknown[]) {
    const articuloId = (p as Partial<MiembroCombo> | null)?.articuloId;
    const cantidad = (p as Partial<MiembroCombo> | null)?.cantidadMilesimas;
    if (!idDado(articuloId)) throw invalida('Falta el producto');
    if (vistos.has(articuloId)) throw invalida('Producto repetido en el combo');
    vistos.add(articuloId);
    if (esEnteroSeguro(cantidad) && cantidad % milesimasPorUnidad !== 0) throw invalida('En un combo van piezas enteras');
    enteroEntre(cantidad, milesimasPorUnidad, limitesPromocion.piezasPorProducto * milesimasPorUnidad);
    miembros.push({ articuloId, cantidadMilesimas: cantidad as number });
  }
  return miembros;
}

/**
 * Revisa los datos de una promoción contra el día de hoy del negocio. Los
 * campos de otra clase deben llegar en null: la tabla los rechazaría igual.
 */
export function validarPromocion(datos: DatosPromocion, hoy: string): PromocionValidada {
  const nombre = typeof datos.nombre === 'string' ? datos.nombre.trim() : '';
  if (nombre === '' || largoTexto(nombre) > limitesPromocion.nombre)
    throw new ErrorDominio('nombre_invalido', 'Nombre de promoción inválido');

  const inicio = datos.inicio;
  const fin = datos.fin ?? null;
  if (typeof inicio !== 'string' || interpretarDia(inicio) === null) throw fechasMal();
  if (fin !== null && (typeof fin !== 'string' || interpretarDia(fin) === null || fin < inicio)) throw fechasMal();
  if (fin !== null && fin < hoy) throw fechasMal();

  const comun = {
    nombre,
    clase: datos.clase,
    alcance: null,
    articuloId: null,
    categoriaId: null,
    porcentajePuntosBase: null,
    precioCentavos: null,
    llevaPiezas: null,
    pagaPiezas: null,
    inicio,
    fin,
    productos: [] as MiembroCombo[],
  };

  switch (datos.clase) {
    case 'descuento': {
      exigirAusentes(datos, ['llevaPiezas', 'pagaPiezas']);
      sinProductos(datos, 'Un descuento no es combo');
      const alcance = datos.alcance;
      if (typeof alcance !== 'string' || !(alcancesPromocion as readonly string[]).includes(alcance))
        throw invalida('Falta a qué se aplica');
      if (alcance === 'articulo') {
        if (!idDado(datos.articuloId)) throw invalida('Falta el producto');
        exigirAusentes(datos, ['categoriaId']);
      } else if (alcance === 'categoria') {
        if (!idDado(datos.categoriaId)) throw invalida('Falta la categoría');
        exigirAusentes(datos, ['articuloId']);
      } else {
        exigirAusentes(datos, ['articuloId', 'categoriaId']);
      }
      const conPorcentaje = presente(datos.porcentajePuntosBase);
      if (conPorcentaje === presente(datos.precioCentavos)) throw invalida('Es en porcentaje o a un precio, uno de los dos');
      if (conPorcentaje) {
        enteroEntre(datos.porcentajePuntosBase, 1, limitesPromocion.porcentajePuntosBase);
      } else {
        if (alcance !== 'articulo') throw invalida('El precio fijo es solo para un producto');
        enteroEntre(datos.precioCentavos, 1, Number.MAX_SAFE_INTEGER);
      }
      return {
        ...comun,
        alcance,
        articuloId: alcance === 'articulo' ? (datos.articuloId as string) : null,
        categoriaId: alcance === 'categoria' ? (datos.categoriaId as string) : null,
        porcentajePuntosBase: conPorcentaje ? (datos.porcentajePuntosBase as number) : null,
        precioCentavos: conPorcentaje ? null : (datos.precioCentavos as number),
      };
    }
    case 'lleva_paga': {
      exigirAusentes(datos, ['alcance', 'categoriaId', 'porcentajePuntosBase', 'precioCentavos']);
      if (!idDado(datos.articuloId)) throw invalida('Falta el producto');
      sinProductos(datos, 'Un 3x2 no es combo');
      const lleva = enteroEntre(datos.llevaPiezas, 2, limitesPromocion.llevaPiezas);
      const paga = enteroEntre(datos.pagaPiezas, 1, lleva - 1);
      return { ...comun, articuloId: datos.articuloId, llevaPiezas: lleva, pagaPiezas: paga };
    }
    case 'combo': {
      exigirAusentes(datos, ['alcance', 'categoriaId', 'porcentajePuntosBase', 'articuloId', 'llevaPiezas', 'pagaPiezas']);
      const precio = enteroEntre(datos.precioCentavos, 1, Number.MAX_SAFE_INTEGER);
      return { ...comun, precioCentavos: precio, productos: validarMiembros(datos.productos) };
    }
    default:
      throw invalida('Clase de promoción inválida');
  }
}

// ------------------------------------------------------------------- combos

/** Lo que cuestan sueltos los productos de un combo a su precio normal. */
export function costoSueltoCombo(miembros: readonly { cantidadMilesimas: number; precioCentavos: number }[]): number {
  let suma = 0;
  for (const m of miembros) suma += calcularImporteRenglon(m.cantidadMilesimas, m.precioCentavos);
  if (!esEnteroSeguro(suma)) throw new ErrorDominio('importe_fuera_de_rango', 'El combo cuesta demasiado');
  return suma;
}

// ------------------------------------------------------------------- textos

/** Los miembros de un combo como se guardan en la bitácora: "id:milésimas" separados por ",". */
export function textoMiembros(miembros: readonly MiembroCombo[]): string {
  return miembros.map((m) => `${m.articuloId}:${String(m.cantidadMilesimas)}`).join(',');
}

/** Los mismos textos ordenados: así se comparan los miembros de dos combos. */
export function claveMiembros(miembros: readonly MiembroCombo[]): string {
  return miembros
    .map((m) => `${m.articuloId}:${String(m.cantidadMilesimas)}`)
    .sort()
    .join(',');
}

/** "A $8.00 en Refresco", "15% menos en Bebidas", "Lleva 3, paga 2: Jabón", "2 Pan + 1 Café a $30.00". */
export function describirPromocion(p: PromocionConDetalle): string {
  switch (p.clase) {
    case 'descuento': {
      const rebaja =
        p.porcentajePuntosBase === null ? `A ${formatearPesos(p.precioCentavos ?? 0)}` : `${textoPorcentaje(p.porcentajePuntosBase)}% menos`;
      if (p.alcance === 'todo') return `${rebaja} en toda la tienda`;
      if (p.alcance === 'categoria') return `${rebaja} en ${p.categoriaNombre ?? 'una categoría'}`;
      return `${rebaja} en ${p.articuloNombre ?? 'un producto'}`;
    }
    case 'lleva_paga':
      return `Lleva ${String(p.llevaPiezas)}, paga ${String(p.pagaPiezas)}: ${p.articuloNombre ?? 'un producto'}`;
    case 'combo': {
      const miembros = p.productos.map((m) => `${formatearCantidad(m.cantidadMilesimas)} ${m.nombre ?? 'un producto'}`).join(' + ');
      return `${miembros} a ${formatearPesos(p.precioCentavos ?? 0)}`;
    }
    default:
      return '';
  }
}

/** "Desde el 01/03/2025" o "Del 01/03/2025 al 07/03/2025". */
export function textoFechasPromocion(p: Pick<Promocion, 'inicio' | 'fin'>): string {
  if (p.fin === null) return `Desde el ${fechaNumerica(p.inicio)}`;
  return `Del ${fechaNumerica(p.inicio)} al ${fechaNumerica(p.fin)}`;
}

/** Pie de la tarjeta: en cuántos tickets del mes salió. */
export function textoTicketsDelMes(tickets: number): string {
  if (tickets === 0) return 'Sin ventas este mes';
  if (tickets === 1) return 'En 1 ticket este mes';
  return `En ${String(tickets)} tickets este mes`;
}

export const ordenEstados: readonly EstadoPromocion[] = ['vigente', 'programada', 'pausada', 'terminada', 'anulada'];

export type FiltroPromociones = 'todas' | 'descuento' | 'lleva_paga' | 'combo' | 'terminadas';

/** Las de la elección, por estado y dentro de cada estado la más nueva primero. */
export function filtrarPromociones<P extends PromocionConDetalle>(promociones: readonly P[], filtro: FiltroPromociones, dia: string): P[] {
  const conEstado = promociones.map((p) => ({ p, estado: estadoPromocion(p, dia) }));
  const elegidas = conEstado.filter(({ p, estado }) => {
    const acabada = estado === 'terminada' || estado === 'anulada';
    if (filtro === 'terminadas') return acabada;
    if (acabada) return false;
    return filtro === 'todas' || p.clase === filtro;
  });
  return elegidas
    .sort((a, b) => {
      const porEstado = ordenEstados.indexOf(a.estado) - ordenEstados.indexOf(b.estado);
      if (porEstado !== 0) return porEstado;
      if (a.p.creadoEn !== b.p.creadoEn) return a.p.creadoEn < b.p.creadoEn ? 1 : -1;
      return a.p.id < b.p.id ? 1 : a.p.id > b.p.id ? -1 : 0;
    })
    .map(({ p }) => p);
}
