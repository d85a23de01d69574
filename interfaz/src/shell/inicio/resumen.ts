// Las cuentas del tablero de inicio: los tramos del periodo contra el mismo
// tramo del periodo anterior, las sumas, la comparación y los puntos de la gráfica.
import { formatearPesos, nombresDia, textoPorcentaje } from '../../nucleo';
import type { PuntoTiempo } from '../../kit';

export type Periodo = 'hoy' | 'semana' | 'mes';

export interface Tramo {
  desde: Date;
  hasta: Date;
}

export interface TramosPeriodo {
  actual: Tramo;
  anterior: Tramo;
  /** Hasta dónde se leen los datos del periodo anterior (excluido). */
  finAnterior: Date;
  comparacion: string;
  nombreAnterior: string;
}

const mayuscula = (t: string) => t.charAt(0).toUpperCase() + t.slice(1);

const medianoche = (d: Date, dias = 0) => new Date(d.getFullYear(), d.getMonth(), d.getDate() + dias);
const mismaHoraDias = (d: Date, dias: number) =>
  new Date(d.getFullYear(), d.getMonth(), d.getDate() + dias, d.getHours(), d.getMinutes(), d.getSeconds(), d.getMilliseconds());
const diasDelMes = (anio: number, mes: number) => new Date(anio, mes + 1, 0).getDate();

export function tramosPeriodo(periodo: Periodo, ahora: Date): TramosPeriodo {
  switch (periodo) {
    case 'hoy': {
      const dia = nombresDia[ahora.getDay()] ?? '';
      const inicioAnterior = medianoche(ahora, -7);
      return {
        actual: { desde: medianoche(ahora), hasta: ahora },
        anterior: { desde: inicioAnterior, hasta: mismaHoraDias(ahora, -7) },
        finAnterior: medianoche(inicioAnterior, 1),
        comparacion: `vs. ${dia} pasado`,
        nombreAnterior: `${mayuscula(dia)} pasado`,
      };
    }
    case 'semana': {
      // La semana empieza en lunes: domingo (0) cuenta como el día 7.
      const desdeLunes = (ahora.getDay() + 6) % 7;
      const lunes = medianoche(ahora, -desdeLunes);
      return {
        actual: { desde: lunes, hasta: ahora },
        anterior: { desde: medianoche(lunes, -7), hasta: mismaHoraDias(ahora, -7) },
        finAnterior: lunes,
        comparacion: 'vs. semana pasada',
        nombreAnterior: 'Semana pasada',
      };
    }
    case 'mes': {
      const primero = new Date(ahora.getFullYear(), ahora.getMonth(), 1);
      const primeroAnterior = new Date(ahora.getFullYear(), ahora.getMonth() - 1, 1);
      const cabe = ahora.getDate() <= diasDelMes(primeroAnterior.getFullYear(), primeroAnterior.getMonth());
      const hasta = cabe
        ? new Date(
            primeroAnterior.getFullYear(),
            primeroAnterior.getMonth(),
            ahora.getDate(),
            ahora.getHours(),
            ahora.getMinutes(),
            ahora.getSeconds(),
            ahora.getMilliseconds(),
          )
        : primero;
      return {
        actual: { desde: primero, hasta: ahora },
        anterior: { desde: primeroAnterior, hasta },
        finAnterior: primero,
        comparacion: 'vs. mes pasado',
        nombreAnterior: 'Mes pasado',
      };
    }
  }
}

export interface VentaResumen {
  creadoEn: string;
  totalCentavos: number;
  anuladoEn: string | null;
}

export interface SumaVentas {
  tickets: number;
  ventasCentavos: number;
  promedioCentavos: number | null;
}

const dentro = (v: VentaResumen, t: Tramo) => {
  const m = Date.parse(v.creadoEn);
  return m >= t.desde.getTime() && m <= t.hasta.getTime();
};

/** Ventas vigentes creadas dentro del tramo, con los dos extremos incluidos. */
export function sumarVentas(ventas: readonly VentaResumen[], tramo: Tramo): SumaVentas {
  let tickets = 0;
  let total = 0;
  for (const v of ventas) {
    if (v.anuladoEn !== null || !dentro(v, tramo)) continue;
    tickets += 1;
    total += v.totalCentavos;
  }
  return { tickets, ventasCentavos: total, promedioCentavos: tickets === 0 ? null : redondearCociente(total, tickets) };
}

/** a / b redondeado al entero más cercano, las mitades lejos del cero; b > 0. */
export function redondearCociente(a: number, b: number): number {
  const signo = a < 0 ? -1 : 1;
  return signo * Math.floor((2 * Math.abs(a) + b) / (2 * b));
}

export interface Comparacion {
  sentido: -1 | 0 | 1;
  texto: string;
}

export function compararCifra(actual: number | null, anterior: number | null): Comparacion | null {
  if (actual === null || anterior === null || anterior <= 0) return null;
  const n = redondearCociente((actual - anterior) * 100, anterior);
  if (n === 0) return { sentido: 0, texto: 'Igual' };
  return n > 0 ? { sentido: 1, texto: `▲ ${n}%` } : { sentido: -1, texto: `▼ ${-n}%` };
}

/** La nota de una cifra: la comparación y el texto del periodo ("que" en lugar de "vs." cuando es igual). */
export function notaComparacion(c: Comparacion | null, comparacion: string): string {
  if (!c) return 'Sin ventas para comparar';
  const periodo = c.sentido === 0 ? comparacion.replace(/^vs\./, 'que') : comparacion;
  return `${c.texto} ${periodo}`;
}

export const PALABRAS_PERIODO: Readonly<Record<Periodo, string>> = { hoy: 'hoy', semana: 'esta semana', mes: 'este mes' };

export function fraseVentas(periodo: Periodo, actual: SumaVentas, anterior: SumaVentas, nombreAnterior: string): string {
  if (actual.tickets === 0) return `Todavía no hay ventas ${PALABRAS_PERIODO[periodo]}.`;
  const inicio = `Llevas ${formatearPesos(actual.ventasCentavos)} en ${actual.tickets === 1 ? '1 ticket' : `${actual.tickets} tickets`}`;
  if (anterior.tickets === 0) return `${inicio}.`;
  const nombre = nombreAnterior.toLowerCase();
  const diferencia = actual.ventasCentavos - anterior.ventasCentavos;
  if (diferencia === 0) return `${inicio}, lo mismo que ${nombre}.`;
  return `${inicio}, ${formatearPesos(Math.abs(diferencia))} ${diferencia > 0 ? 'más que' : 'menos que'} ${nombre} a esta hora.`;
}

export function notaGanancia(total: { ventaCentavos: number; ventaSinCostoCentavos: number; gananciaCentavos: number; productosSinCosto: number }): string {
  if (total.productosSinCosto > 0)
    return `Sin contar ${total.productosSinCosto === 1 ? '1 producto' : `${total.productosSinCosto} productos`} sin costo`;
  const conCosto = total.ventaCentavos - total.ventaSinCostoCentavos;
  if (conCosto <= 0) return 'Lo vendido menos su costo';
  return `Margen de ${textoPorcentaje(Math.trunc((total.gananciaCentavos * 1000) / conCosto) * 10)}%`;
}

// ------------------------------------------------------------ la gráfica

export function horaDoce(h: number): string {
  const doce = h % 12 === 0 ? 12 : h % 12;
  return `${doce} ${h < 12 ? 'am' : 'pm'}`;
}

const vigentes = (ventas: readonly VentaResumen[]) => ventas.filter((v) => v.anuladoEn === null);

export function puntosGrafica(
  periodo: Periodo,
  tramos: TramosPeriodo,
  actuales: readonly VentaResumen[],
  anteriores: readonly VentaResumen[],
  formato: (centavos: number) => string = formatearPesos,
): PuntoTiempo[] {
  const hoy = vigentes(actuales).filter((v) => Date.parse(v.creadoEn) >= tramos.actual.desde.getTime());
  const antes = vigentes(anteriores).filter(
    (v) => Date.parse(v.creadoEn) >= tramos.anterior.desde.getTime() && Date.parse(v.creadoEn) < tramos.finAnterior.getTime(),
  );
  const detalle = (valor: number) => `${tramos.nombreAnterior}: ${formato(valor)}`;
  if (periodo === 'hoy') {
    const ahora = tramos.actual.hasta.getHours();
    const horas = hoy.map((v) => new Date(v.creadoEn).getHours());
    const inicio = Math.min(8, ahora, ...horas);
    const fin = Math.min(23, Math.max(inicio + 6, ahora, ...horas));
    const puntos: PuntoTiempo[] = [];
    for (let h = inicio; h <= fin; h++) {
      const valor = hoy.filter((v) => new Date(v.creadoEn).getHours() === h).reduce((s, v) => s + v.totalCentavos, 0);
      const anterior = antes.filter((v) => new Date(v.creadoEn).getHours() === h).reduce((s, v) => s + v.totalCentavos, 0);
      puntos.push({
        clave: String(h),
        etiqueta: horaDoce(h),
        valor,
        anterior,
        titulo: `De ${horaDoce(h)} a ${horaDoce((h + 1) % 24)}`,
        detalle: detalle(anterior),
      });
    }
    return puntos;
  }
  const desde = tramos.actual.desde;
  const desdeAnterior = tramos.anterior.desde;
  const cuantos = periodo === 'semana' ? 7 : diasDelMes(desde.getFullYear(), desde.getMonth());
  const puntos: PuntoTiempo[] = [];
  for (let i = 0; i < cuantos; i++) {
    const dia = medianoche(desde, i);
    const diaAntes = periodo === 'semana' ? medianoche(desdeAnterior, i) : new Date(desdeAnterior.getFullYear(), desdeAnterior.getMonth(), 1 + i);
    const suma = (lista: readonly VentaResumen[], inicio: Date) => {
      const a = inicio.getTime();
      const b = medianoche(inicio, 1).getTime();
      return lista.filter((v) => {
        const m = Date.parse(v.creadoEn);
        return m >= a && m < b;
      }).reduce((s, v) => s + v.totalCentavos, 0);
    };
    // El día del periodo anterior cuenta solo mientras cae antes del fin de sus datos.
    const anterior = diaAntes.getTime() < tramos.finAnterior.getTime() ? suma(antes, diaAntes) : 0;
    const etiqueta = periodo === 'semana' ? mayuscula((nombresDia[dia.getDay()] ?? '').slice(0, 3)) : String(dia.getDate());
    puntos.push({ clave: String(i), etiqueta, valor: suma(hoy, dia), anterior, detalle: detalle(anterior) });
  }
  return puntos;
}
