import { describe, expect, it } from 'vitest';
import {
  compararCifra,
  fraseVentas,
  horaDoce,
  notaComparacion,
  notaGanancia,
  puntosGrafica,
  redondearCociente,
  sumarVentas,
  tramosPeriodo,
} from './resumen';

// Fechas locales: las pruebas no dependen de la zona de la computadora.
const local = (a: number, m: number, d: number, h = 0, mi = 0) => new Date(a, m - 1, d, h, mi);

describe('tramosPeriodo', () => {
  it('hoy compara con el mismo día de la semana pasada a la misma hora', () => {
    const t = tramosPeriodo('hoy', local(2026, 3, 18, 15, 30));
    expect(t.actual).toEqual({ desde: local(2026, 3, 18), hasta: local(2026, 3, 18, 15, 30) });
    expect(t.anterior).toEqual({ desde: local(2026, 3, 11), hasta: local(2026, 3, 11, 15, 30) });
    expect(t.finAnterior).toEqual(local(2026, 3, 12));
    expect([t.comparacion, t.nombreAnterior]).toEqual(['vs. miércoles pasado', 'Miércoles pasado']);
  });

  it('un domingo, la semana empieza el lunes anterior', () => {
    const t = tramosPeriodo('semana', local(2026, 3, 22, 10));
    expect(t.actual.desde).toEqual(local(2026, 3, 16));
    expect(t.anterior).toEqual({ desde: local(2026, 3, 9), hasta: local(2026, 3, 15, 10) });
    expect(t.finAnterior).toEqual(local(2026, 3, 16));
  });

  it.each([
    ['31 de marzo compara con febrero hasta el 1 de marzo', local(2026, 3, 31, 12), local(2026, 2, 1), local(2026, 3, 1)],
    ['15 de marzo compara hasta el 15 de febrero', local(2026, 3, 15, 12), local(2026, 2, 1), local(2026, 2, 15, 12)],
    ['1 de enero compara con diciembre anterior', local(2026, 1, 1, 9), local(2025, 12, 1), local(2025, 12, 1, 9)],
  ])('mes: %s', (_, ahora, desde, hasta) => {
    const t = tramosPeriodo('mes', ahora);
    expect(t.anterior).toEqual({ desde, hasta });
    expect(t.finAnterior).toEqual(local(ahora.getFullYear(), ahora.getMonth() + 1, 1));
  });
});

describe('sumas y comparaciones', () => {
  const tramo = { desde: local(2026, 3, 18), hasta: local(2026, 3, 18, 12) };
  const venta = (fecha: Date, total: number, anulada = false) => ({ creadoEn: fecha.toISOString(), totalCentavos: total, anuladoEn: anulada ? 'x' : null });

  it('cuenta las ventas vigentes con los dos extremos incluidos y redondea el promedio', () => {
    const ventas = [venta(local(2026, 3, 18), 100), venta(local(2026, 3, 18, 12), 101), venta(local(2026, 3, 18, 6), 999, true), venta(local(2026, 3, 18, 12, 1), 5)];
    expect(sumarVentas(ventas, tramo)).toEqual({ tickets: 2, ventasCentavos: 201, promedioCentavos: 101 });
    expect(sumarVentas([], tramo)).toEqual({ tickets: 0, ventasCentavos: 0, promedioCentavos: null });
  });

  it.each<[number | null, number | null, string | null]>([
    [100, 100, 'Igual'],
    [150, 100, '▲ 50%'],
    [195, 200, '▼ 3%'],
    [205, 200, '▲ 3%'],
    [1004, 1000, 'Igual'],
    [1005, 1000, '▲ 1%'],
    [0, 100, '▼ 100%'],
    [100, 0, null],
    [null, 100, null],
    [100, null, null],
  ])('%s contra %s', (a, b, texto) => {
    expect(compararCifra(a, b)?.texto ?? null).toBe(texto);
  });

  it('redondea las mitades lejos del cero', () => {
    expect([redondearCociente(5, 2), redondearCociente(-5, 2), redondearCociente(4, 3), redondearCociente(-4, 3)]).toEqual([3, -3, 1, -1]);
  });

  it('la nota dice "que" cuando es igual', () => {
    expect(notaComparacion(compararCifra(5, 5), 'vs. semana pasada')).toBe('Igual que semana pasada');
    expect(notaComparacion(compararCifra(6, 5), 'vs. semana pasada')).toBe('▲ 20% vs. semana pasada');
    expect(notaComparacion(null, 'vs. mes pasado')).toBe('Sin ventas para comparar');
  });

  it.each<[string, number, number, number, number, string]>([
    ['sin ventas', 0, 0, 0, 0, 'Todavía no hay ventas hoy.'],
    ['sin antes', 1, 1000, 0, 0, 'Llevas $10.00 en 1 ticket.'],
    ['iguales', 2, 1000, 3, 1000, 'Llevas $10.00 en 2 tickets, lo mismo que martes pasado.'],
    ['más', 2, 1500, 1, 1000, 'Llevas $15.00 en 2 tickets, $5.00 más que martes pasado a esta hora.'],
    ['menos', 2, 500, 1, 1000, 'Llevas $5.00 en 2 tickets, $5.00 menos que martes pasado a esta hora.'],
  ])('frase %s', (_, t, v, ta, va, frase) => {
    const suma = (tickets: number, ventasCentavos: number) => ({ tickets, ventasCentavos, promedioCentavos: null });
    expect(fraseVentas('hoy', suma(t, v), suma(ta, va), 'Martes pasado')).toBe(frase);
  });

  it.each([
    [{ ventaCentavos: 1000, ventaSinCostoCentavos: 200, gananciaCentavos: 100, productosSinCosto: 1 }, 'Sin contar 1 producto sin costo'],
    [{ ventaCentavos: 1000, ventaSinCostoCentavos: 200, gananciaCentavos: 100, productosSinCosto: 3 }, 'Sin contar 3 productos sin costo'],
    [{ ventaCentavos: 0, ventaSinCostoCentavos: 0, gananciaCentavos: 0, productosSinCosto: 0 }, 'Lo vendido menos su costo'],
    [{ ventaCentavos: 3000, ventaSinCostoCentavos: 0, gananciaCentavos: 1000, productosSinCosto: 0 }, 'Margen de 33.3%'],
  ])('nota de la ganancia %#', (total, nota) => {
    expect(notaGanancia(total)).toBe(nota);
  });
});

describe('la gráfica', () => {
  it('de hoy va de las 8 a 6 horas después, o más si hubo ventas fuera de ese tramo', () => {
    const ahora = local(2026, 3, 18, 9);
    const t = tramosPeriodo('hoy', ahora);
    const p = puntosGrafica('hoy', t, [], []);
    expect(p.map((x) => x.etiqueta)).toEqual(['8 am', '9 am', '10 am', '11 am', '12 pm', '1 pm', '2 pm']);
    expect(p[0]?.titulo).toBe('De 8 am a 9 am');
    const temprano = { creadoEn: local(2026, 3, 18, 6, 10).toISOString(), totalCentavos: 500, anuladoEn: null };
    const antes = { creadoEn: local(2026, 3, 11, 6, 50).toISOString(), totalCentavos: 300, anuladoEn: null };
    const q = puntosGrafica('hoy', t, [temprano], [antes]);
    expect(q[0]).toMatchObject({ etiqueta: '6 am', valor: 500, anterior: 300, detalle: 'Miércoles pasado: $3.00' });
    expect([horaDoce(0), horaDoce(12), horaDoce(23)]).toEqual(['12 am', '12 pm', '11 pm']);
  });

  it('del mes: los días que el mes pasado no tuvo no suman', () => {
    const t = tramosPeriodo('mes', local(2026, 3, 31, 12));
    const marzo1 = { creadoEn: local(2026, 3, 1, 10).toISOString(), totalCentavos: 700, anuladoEn: null };
    const feb28 = { creadoEn: local(2026, 2, 28, 10).toISOString(), totalCentavos: 200, anuladoEn: null };
    const p = puntosGrafica('mes', t, [marzo1], [feb28, marzo1]);
    expect(p).toHaveLength(31);
    expect(p[0]).toMatchObject({ etiqueta: '1', valor: 700, anterior: 0 });
    expect(p[27]).toMatchObject({ etiqueta: '28', anterior: 200 });
    expect(p[28]?.anterior).toBe(0);
  });

  it('de la semana: siete días con el nombre corto', () => {
    const p = puntosGrafica('semana', tramosPeriodo('semana', local(2026, 3, 18, 12)), [], []);
    expect(p.map((x) => x.etiqueta)).toEqual(['Lun', 'Mar', 'Mié', 'Jue', 'Vie', 'Sáb', 'Dom']);
  });
});
