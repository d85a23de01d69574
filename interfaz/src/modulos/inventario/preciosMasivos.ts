// Cambio de precio a muchos productos a la vez: subir o bajar por porcentaje o
// por pesos, redondeando hacia arriba al paso elegido. Solo toca el precio normal.
import { ErrorDominio, esEnteroSeguro, exigirPermiso, type ContextoAccion } from '../../nucleo';
import { CLAVE_PRODUCTOS, editarArticulo, exigirCambiarPrecios } from './articulos';
import type { DependenciasCatalogo } from './dependencias';

export type CambioPrecio = { clase: 'porcentaje'; puntosBase: number } | { clase: 'monto'; centavos: number };

export type PasoRedondeo = 50 | 100 | 1;

/** Los pasos de redondeo en el orden en que se ofrecen; el primero es el de siempre. */
export const redondeosPrecio: readonly { paso: PasoRedondeo; texto: string }[] = Object.freeze([
  { paso: 50, texto: 'A 50 centavos' },
  { paso: 100, texto: 'A peso completo' },
  { paso: 1, texto: 'Sin redondear' },
]);

/** Hasta 100 %: más arriba casi siempre es que se quiso escribir pesos. */
export const PORCENTAJE_MAXIMO = 10000;

export interface CambioDeArticulo {
  articuloId: string;
  /** El precio que se vio al proponer el cambio. */
  antesCentavos: number;
  despuesCentavos: number;
}

export interface ResultadoCambioMasivo {
  cambiados: number;
  omitidos: number;
}

const precioInvalido = (valor: unknown) => new ErrorDominio('precio_invalido', `Precio inválido: ${String(valor)}`);

/**
 * El precio nuevo redondeado hacia arriba al múltiplo del paso, o null cuando
 * el cambio lo deja en cero o menos (ese producto no cambia). Al bajar, el
 * redondeo nunca deja el precio arriba del que tenía.
 */
export function precioConCambio(precioCentavos: number, cambio: CambioPrecio, pasoCentavos: number): number | null {
  if (!esEnteroSeguro(precioCentavos) || precioCentavos < 0) throw precioInvalido(precioCentavos);
  if (!esEnteroSeguro(pasoCentavos) || pasoCentavos < 1) throw new ErrorDominio('precio_invalido', `Paso inválido: ${String(pasoCentavos)}`);
  const delta = cambio.clase === 'porcentaje' ? cambio.puntosBase : cambio.centavos;
  if (!esEnteroSeguro(delta)) throw precioInvalido(delta);
  // En porcentaje se trabaja en diezmilésimas de centavo para no pasar por decimales.
  const i = cambio.clase === 'porcentaje' ? precioCentavos * (10000 + delta) : precioCentavos + delta;
  const a = cambio.clase === 'porcentaje' ? 10000 * pasoCentavos : pasoCentavos;
  if (!esEnteroSeguro(i)) throw precioInvalido(i);
  if (i <= 0) return null;
  // Con BigInt el techo de la división es exacto aunque i ande cerca del límite seguro.
  const grande = BigInt(i);
  const divisor = BigInt(a);
  const pasos = grande / divisor + (grande % divisor === 0n ? 0n : 1n);
  const nuevo = Number(pasos * BigInt(pasoCentavos));
  if (!esEnteroSeguro(nuevo)) throw precioInvalido(nuevo);
  return delta < 0 ? Math.min(nuevo, precioCentavos) : nuevo;
}

/**
 * Cambia el precio normal de cada producto que sigue con el precio que se vio;
 * cada uno en su propio lote con su bitácora. Los que alguien cambió o dio de
 * baja mientras tanto se quedan como están y se cuentan como omitidos, así
 * repetir una corrida fallida solo cambia los que siguen con su precio anterior.
 */
export async function cambiarPreciosMasivo(
  entrada: ContextoAccion & { cambios: readonly CambioDeArticulo[] },
  d: DependenciasCatalogo,
  alAvanzar?: (hechos: number) => void,
): Promise<ResultadoCambioMasivo> {
  const permisos = await exigirPermiso(entrada, d.usuarios, CLAVE_PRODUCTOS);
  exigirCambiarPrecios(permisos);
  const { cambios, ...accion } = entrada;
  let cambiados = 0;
  let hechos = 0;
  for (const c of cambios) {
    const guardado = await d.repositorio.buscarArticulo(accion.negocioId, c.articuloId);
    if (guardado && guardado.anuladoEn === null && guardado.precioCentavos === c.antesCentavos && c.despuesCentavos !== c.antesCentavos) {
      const { id: _id, negocioId: _negocio, anuladoEn: _baja, ...datos } = guardado;
      try {
        await editarArticulo({ ...accion, articuloId: guardado.id, datos: { ...datos, precioCentavos: c.despuesCentavos } }, d);
        cambiados++;
      } catch (error) {
        // Un producto que ya no pasa sus reglas se deja como está; una falla de la base sí detiene todo.
        if (!(error instanceof ErrorDominio)) throw error;
      }
    }
    hechos++;
    alAvanzar?.(hechos);
  }
  return { cambiados, omitidos: cambios.length - cambiados };
}

// -------------------------------------------------- lo que muestra la pantalla

/** El producto tiene precios que el cambio no toca: de empaque, de mayoreo o de lista. */
export function tienePreciosAparte(p: {
  presentaciones: readonly { precioCentavos: number | null }[];
  preciosCantidad: readonly unknown[];
  preciosLista: readonly unknown[];
}): boolean {
  return p.presentaciones.some((x) => x.precioCentavos !== null) || p.preciosCantidad.length > 0 || p.preciosLista.length > 0;
}

export type LecturaCambio = { estado: 'vacio' } | { estado: 'excede' } | { estado: 'listo'; cambio: CambioPrecio };

/** Lo escrito en "Cuánto", con el sentido elegido; nada que proponer si no se lee, es 0 o pasa de 100 %. */
export function leerCambio(valor: number | null, clase: CambioPrecio['clase'], bajar: boolean): LecturaCambio {
  if (valor === null || valor === 0) return { estado: 'vacio' };
  if (clase === 'porcentaje' && valor > PORCENTAJE_MAXIMO) return { estado: 'excede' };
  const firmado = bajar ? -valor : valor;
  return { estado: 'listo', cambio: clase === 'porcentaje' ? { clase, puntosBase: firmado } : { clase, centavos: firmado } };
}

export const TEXTO_LIMITE_PORCENTAJE = 'Es hasta 100%. Si querías escribir pesos, elige “Pesos”.';

export function textoBotonCambiar(n: number): string {
  return n === 1 ? 'Cambiar 1 precio' : `Cambiar ${String(n)} precios`;
}

export function textoPreciosAparte(n: number): string {
  return `${n === 1 ? '1 producto tiene' : `${String(n)} productos tienen`} precio de paquete o de mayoreo. Esos no cambian: revísalos en cada producto.`;
}

/** El aviso que queda en la lista de productos al terminar. */
export function textoResultadoCambio({ cambiados, omitidos }: ResultadoCambioMasivo): string {
  const hecho = cambiados === 1 ? 'Cambió 1 precio' : `Cambiaron ${String(cambiados)} precios`;
  const quedaron =
    omitidos === 0
      ? ''
      : omitidos === 1
        ? ' Uno se quedó igual porque alguien lo modificó mientras tanto.'
        : ` ${String(omitidos)} se quedaron igual porque alguien los modificó mientras tanto.`;
  return `Listo. ${hecho}.${quedaron}`;
}

export const TEXTO_REINTENTAR_CAMBIO = ' Puedes intentar otra vez: los que ya cambiaron no se cambian dos veces.';
