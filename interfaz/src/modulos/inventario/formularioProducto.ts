// El editor de productos guarda todo como texto; aquí se arma su estado
// inicial, su resumen en vivo y la entrada del guardado con un mensaje por campo.
import { formatearCantidad, interpretarCantidad, interpretarPesos, milesimasPorUnidad, textoPesosEdicion } from '../../nucleo';
import { calcularImporteRenglon } from '../../nucleo';
import type { ArticuloCatalogo } from './catalogo';
import type { EntradaProductoEditado, PresentacionEditada } from './productoEditado';
import { calcularGanancia, costoPorUnidad, type Ganancia } from './reglas';
import type { EntradaPrecioLista, Escalon } from './tipos';

export interface CajaFormulario {
  id: string | null;
  nombre: string;
  trae: string;
  costo: string;
  codigo: string;
  seVende: boolean;
  precio: string;
}

export interface EmpaqueFormulario {
  clave: string;
  id: string | null;
  nombre: string;
  trae: string;
  codigo: string;
  precio: string;
  /** El guardado; aquí no se edita. */
  costoCentavos: number | null;
  seVende: boolean;
}

export interface EscalonFormulario {
  clave: string;
  desde: string;
  precio: string;
}

export interface EstadoFormularioProducto {
  nombre: string;
  codigo: string;
  categoriaId: string;
  unidadId: string;
  compra: 'suelto' | 'empaque';
  costo: string;
  caja: CajaFormulario;
  precio: string;
  llevaIva: boolean;
  empaques: EmpaqueFormulario[];
  existenciaCajas: string;
  existencia: string;
  minimo: string;
  tieneCaducidad: boolean;
  diasAviso: string;
  escalones: EscalonFormulario[];
  preciosLista: Record<string, string>;
}

/** Lo que se le pasa a `guardarProductoEditado`, sin el producto ni el actor. */
export type GuardadoFormulario = Required<Pick<EntradaProductoEditado, 'datos' | 'presentaciones'>> & {
  existenciaInicialMilesimas: number;
  preciosCantidad: Escalon[];
  preciosLista: EntradaPrecioLista[];
};

export interface DatosFormulario {
  errores: Record<string, string>;
  guardado: GuardadoFormulario | null;
}

const pesos = (c: number | null | undefined) => (c == null ? '' : textoPesosEdicion(c));
const cantidad = (m: number | null | undefined) => (m == null ? '' : formatearCantidad(m));

/** Claves "empaque-1", "empaque-2"… para los renglones que arma el formulario. */
export function creadorDeClaves(): () => string {
  let n = 0;
  return () => `empaque-${String(++n)}`;
}

/** La unidad "pieza", si no la primera que se vende entera, si no ninguna. */
export function unidadPorOmision(unidades: readonly { id: string; nombre: string; permiteFraccion: boolean }[]): string | null {
  const pieza = unidades.find((u) => u.nombre.trim().toLowerCase() === 'pieza');
  return (pieza ?? unidades.find((u) => !u.permiteFraccion))?.id ?? null;
}

export function estadoInicialProducto(
  producto: ArticuloCatalogo | null,
  unidadInicial: string | null,
  clave: () => string,
): EstadoFormularioProducto {
  const presentaciones = producto?.presentaciones ?? [];
  const caja = presentaciones.find((p) => p.costoCentavos !== null) ?? null;
  return {
    nombre: producto?.nombre ?? '',
    codigo: producto?.codigo ?? '',
    categoriaId: producto?.categoriaId ?? '',
    unidadId: producto ? (producto.unidadId ?? '') : (unidadInicial ?? ''),
    compra: caja ? 'empaque' : 'suelto',
    costo: caja ? '' : pesos(producto?.costoCentavos),
    caja: caja
      ? {
          id: caja.id,
          nombre: caja.nombre,
          trae: cantidad(caja.factorMilesimas),
          costo: pesos(caja.costoCentavos),
          codigo: caja.codigo ?? '',
          seVende: caja.seVende,
          precio: pesos(caja.precioCentavos),
        }
      : { id: null, nombre: 'Caja', trae: '', costo: '', codigo: '', seVende: false, precio: '' },
    precio: pesos(producto?.precioCentavos),
    llevaIva: producto?.llevaIva ?? true,
    empaques: presentaciones
      .filter((p) => p !== caja)
      .map((p) => ({
        clave: clave(),
        id: p.id,
        nombre: p.nombre,
        trae: cantidad(p.factorMilesimas),
        codigo: p.codigo ?? '',
        precio: pesos(p.precioCentavos),
        costoCentavos: p.costoCentavos,
        seVende: p.seVende,
      })),
    existenciaCajas: '',
    existencia: '',
    minimo: cantidad(producto?.minimoMilesimas),
    tieneCaducidad: producto?.tieneCaducidad ?? false,
    diasAviso: producto?.tieneCaducidad ? cantidad(producto.diasAvisoCaducidad === null ? null : producto.diasAvisoCaducidad * 1000) : '',
    escalones: (producto?.preciosCantidad ?? []).map((e) => ({ clave: clave(), desde: cantidad(e.desdeMilesimas), precio: pesos(e.precioCentavos) })),
    preciosLista: Object.fromEntries((producto?.preciosLista ?? []).map((p) => [p.listaPreciosId, pesos(p.precioCentavos)])),
  };
}

// ------------------------------------------------------------ mensajes

const TRES_DECIMALES = /^\s*\$?\s*[0-9,]*\.[0-9]{3,}\s*$/;

export function textoErrorImporte(valor: string): string {
  return TRES_DECIMALES.test(valor) ? 'Usa solo dos decimales, como 4.79.' : 'Escribe solo números, como 12.50.';
}

const MSG_PRECIO = 'Escribe el precio.';
const MSG_FACTOR = 'Escribe cuántas trae, como 24.';
const MSG_NUMEROS = 'Escribe solo números, como 5.';
const MSG_PIEZAS = 'Solo piezas completas.';
const MSG_CAJAS = 'Solo cajas completas.';
const MSG_DIAS = 'Escribe los días con números enteros, como 7.';
const MSG_DESDE = 'Escribe desde cuántas, como 12.';
const MSG_COSTO_CAJA = 'Escribe cuánto te cuesta.';

const enBlanco = (t: string) => t.trim() === '';
const esEntero = (m: number) => m % milesimasPorUnidad === 0;

/** El texto de un formulario a la entrada del guardado, con los mensajes de cada campo. */
export function datosDeFormularioProducto(estado: EstadoFormularioProducto, opciones: { permiteFraccion: boolean }): DatosFormulario {
  const errores: Record<string, string> = {};
  const marcar = (clave: string, mensaje: string) => {
    if (!(clave in errores)) errores[clave] = mensaje;
  };

  const importe = (clave: string, valor: string, requerido: string | null): number | null => {
    if (enBlanco(valor)) {
      if (requerido) marcar(clave, requerido);
      return null;
    }
    const leido = interpretarPesos(valor);
    if (leido === null) marcar(clave, textoErrorImporte(valor));
    return leido;
  };
  const factor = (clave: string, valor: string): number => {
    const leido = interpretarCantidad(valor);
    if (leido === null || leido <= 0) {
      marcar(clave, MSG_FACTOR);
      return 0;
    }
    return leido;
  };
  const cantidadCampo = (clave: string, valor: string, mensajeEnteros: string | null): number => {
    if (enBlanco(valor)) return 0;
    const leido = interpretarCantidad(valor);
    if (leido === null) {
      marcar(clave, MSG_NUMEROS);
      return 0;
    }
    if (mensajeEnteros !== null && !esEntero(leido)) marcar(clave, mensajeEnteros);
    return leido;
  };
  const enteros = opciones.permiteFraccion ? null : MSG_PIEZAS;

  const precio = importe('precio', estado.precio, MSG_PRECIO);

  const presentaciones: PresentacionEditada[] = [];
  let costoUnidad: number | null;
  if (estado.compra === 'empaque') {
    const caja = estado.caja;
    const trae = factor('cajaTrae', caja.trae);
    const costoCaja = importe('cajaCosto', caja.costo, MSG_COSTO_CAJA);
    const precioCaja = caja.seVende ? importe('cajaPrecio', caja.precio, null) : null;
    costoUnidad = trae > 0 && costoCaja !== null ? costoPorUnidad(costoCaja, trae) : null;
    presentaciones.push({
      id: caja.id,
      datos: {
        nombre: enBlanco(caja.nombre) ? 'Caja' : caja.nombre,
        factorMilesimas: trae,
        codigo: caja.codigo,
        precioCentavos: precioCaja,
        costoCentavos: costoCaja,
        seVende: caja.seVende,
      },
    });
  } else {
    costoUnidad = importe('costo', estado.costo, null);
  }

  for (const e of estado.empaques) {
    presentaciones.push({
      id: e.id,
      datos: {
        nombre: e.nombre,
        factorMilesimas: factor(`${e.clave}:trae`, e.trae),
        codigo: e.codigo,
        precioCentavos: importe(`${e.clave}:precio`, e.precio, null),
        costoCentavos: e.costoCentavos,
        seVende: e.seVende,
      },
    });
  }

  let diasAviso: number | null = null;
  if (estado.tieneCaducidad && !enBlanco(estado.diasAviso)) {
    const leido = interpretarCantidad(estado.diasAviso);
    if (leido === null || !esEntero(leido)) marcar('diasAviso', MSG_DIAS);
    else diasAviso = leido / milesimasPorUnidad;
  }

  const minimo = enBlanco(estado.minimo) ? null : cantidadCampo('minimo', estado.minimo, enteros);
  const sueltas = cantidadCampo('existencia', estado.existencia, enteros);
  const cajas = estado.compra === 'empaque' ? cantidadCampo('existenciaCajas', estado.existenciaCajas, MSG_CAJAS) : 0;

  const preciosCantidad: Escalon[] = [];
  for (const e of estado.escalones) {
    if (enBlanco(e.desde) && enBlanco(e.precio)) continue;
    let desde = 0;
    if (enBlanco(e.desde)) marcar(`${e.clave}:desde`, MSG_DESDE);
    else desde = cantidadCampo(`${e.clave}:desde`, e.desde, enteros);
    const p = importe(`${e.clave}:precio`, e.precio, MSG_PRECIO);
    if (desde > 0 && p !== null) preciosCantidad.push({ desdeMilesimas: desde, precioCentavos: p });
  }

  const preciosLista: EntradaPrecioLista[] = [];
  for (const [lista, valor] of Object.entries(estado.preciosLista)) {
    if (enBlanco(valor)) continue;
    const p = importe(`lista:${lista}`, valor, null);
    if (p !== null) preciosLista.push({ listaPreciosId: lista, precioCentavos: p });
  }

  if (Object.keys(errores).length > 0 || precio === null) return { errores, guardado: null };
  const primerFactor = presentaciones[0]?.datos.factorMilesimas ?? 0;
  return {
    errores,
    guardado: {
      datos: {
        nombre: estado.nombre,
        codigo: estado.codigo,
        categoriaId: estado.categoriaId === '' ? null : estado.categoriaId,
        unidadId: estado.unidadId === '' ? null : estado.unidadId,
        precioCentavos: precio,
        costoCentavos: costoUnidad,
        minimoMilesimas: minimo,
        llevaIva: estado.llevaIva,
        tieneCaducidad: estado.tieneCaducidad,
        diasAvisoCaducidad: diasAviso,
      },
      presentaciones,
      existenciaInicialMilesimas: (cajas / milesimasPorUnidad) * primerFactor + sueltas,
      preciosCantidad,
      preciosLista,
    },
  };
}

// ------------------------------------------------------- resumen en vivo

export interface ResumenFormularioProducto {
  precioCentavos: number | null;
  factorCaja: number | null;
  costoCajaCentavos: number | null;
  costoUnidadCentavos: number | null;
  /** El costo por unidad sale sin redondear. */
  costoExacto: boolean;
  ganancia: Ganancia | null;
  precioCajaPorPiezas: number | null;
  gananciaCaja: Ganancia | null;
  empaques: Record<string, { precioCentavos: number | null; ganancia: Ganancia | null }>;
  escalones: Record<string, Ganancia | null>;
  preciosLista: Record<string, Ganancia | null>;
  existenciaTotalMilesimas: number | null;
}

const leerPesos = (t: string) => (enBlanco(t) ? null : interpretarPesos(t));
const leerFactor = (t: string) => {
  const m = interpretarCantidad(t);
  return m !== null && m > 0 ? m : null;
};
const ganancia = (precio: number | null, costo: number | null) => (precio === null || costo === null ? null : calcularGanancia(precio, costo));

export function resumenFormularioProducto(estado: EstadoFormularioProducto): ResumenFormularioProducto {
  const precio = leerPesos(estado.precio);
  const caja = estado.compra === 'empaque';
  const factorCaja = caja ? leerFactor(estado.caja.trae) : null;
  const costoCaja = caja ? leerPesos(estado.caja.costo) : null;
  let costoUnidad: number | null = null;
  let exacto = true;
  if (caja) {
    if (factorCaja !== null && costoCaja !== null) {
      costoUnidad = costoPorUnidad(costoCaja, factorCaja);
      exacto = (costoCaja * 1000) % factorCaja === 0;
    }
  } else costoUnidad = leerPesos(estado.costo);

  const precioDe = (q: number) => (precio === null ? null : calcularImporteRenglon(q, precio));
  const costoDe = (q: number) => {
    if (factorCaja !== null && costoCaja !== null && q === factorCaja) return costoCaja;
    return costoUnidad === null ? null : calcularImporteRenglon(q, costoUnidad);
  };

  const precioCajaPorPiezas = factorCaja === null ? null : precioDe(factorCaja);
  const gananciaCaja =
    caja && estado.caja.seVende ? ganancia(leerPesos(estado.caja.precio) ?? precioCajaPorPiezas, costoCaja) : null;

  const empaques: ResumenFormularioProducto['empaques'] = {};
  for (const e of estado.empaques) {
    const f = leerFactor(e.trae);
    const p = leerPesos(e.precio) ?? (f === null ? null : precioDe(f));
    empaques[e.clave] = { precioCentavos: p, ganancia: f === null ? null : ganancia(p, costoDe(f)) };
  }
  const escalones: ResumenFormularioProducto['escalones'] = {};
  for (const e of estado.escalones) escalones[e.clave] = ganancia(leerPesos(e.precio), costoUnidad);
  const preciosLista: ResumenFormularioProducto['preciosLista'] = {};
  for (const [lista, valor] of Object.entries(estado.preciosLista)) preciosLista[lista] = ganancia(leerPesos(valor), costoUnidad);

  let total: number | null = null;
  const sueltas = enBlanco(estado.existencia) ? 0 : interpretarCantidad(estado.existencia);
  const cajas = caja ? (enBlanco(estado.existenciaCajas) ? 0 : interpretarCantidad(estado.existenciaCajas)) : 0;
  if (sueltas !== null && cajas !== null && (cajas === 0 || factorCaja !== null))
    total = (cajas / milesimasPorUnidad) * (factorCaja ?? 0) + sueltas;

  return {
    precioCentavos: precio,
    factorCaja,
    costoCajaCentavos: costoCaja,
    costoUnidadCentavos: costoUnidad,
    costoExacto: exacto,
    ganancia: ganancia(precio, costoUnidad),
    precioCajaPorPiezas,
    gananciaCaja,
    empaques,
    escalones,
    preciosLista,
    existenciaTotalMilesimas: total === null || !Number.isSafeInteger(total) ? null : total,
  };
}

// ----------------------------------------------------- palabras de la unidad

export function palabraUnidad(unidad: { nombre: string } | null): string {
  return unidad ? unidad.nombre.trim().toLowerCase() : 'unidad';
}

export function pluralUnidad(palabra: string): string {
  return /[aeiouáéíóú]$/i.test(palabra) ? `${palabra}s` : `${palabra}es`;
}

export function cuantasUnidad(palabra: string): string {
  return palabra.endsWith('a') ? 'Cuántas' : 'Cuántos';
}

export function sueltasUnidad(palabra: string): string {
  return palabra.endsWith('a') ? 'sueltas' : 'sueltos';
}
