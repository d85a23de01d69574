import { describe, expect, it } from 'vitest';
import { rankingPorNombre, totalColumna, type TablaReporte } from './tabla';
import { vistaPorDia } from './vistas';

const base = (filas: TablaReporte['filas'], total: TablaReporte['total'] = null): TablaReporte => ({
  titulo: 'T',
  periodo: '',
  nombreArchivo: 'x',
  columnas: [
    { titulo: 'Nombre', tipo: 'texto' },
    { titulo: 'Valor', tipo: 'pesos' },
  ],
  filas,
  total,
  notas: [],
});

describe('ayudas del resumen', () => {
  it('el total de una columna es la celda del total o la suma de la columna', () => {
    expect(totalColumna(base([['a', 5], ['b', null], ['c', 7]]), 'Valor')).toBe(12);
    expect(totalColumna(base([['a', 5]], ['Total', 99]), 'Valor')).toBe(99);
    expect(totalColumna(base([['a', 5]], ['Total', null]), 'Valor')).toBe(0);
    expect(() => totalColumna(base([]), 'Otra')).toThrow('El reporte no tiene "Otra"');
  });

  it('el ranking junta nombres con y sin " *", nombra los vacíos y deja fuera lo que no suma', () => {
    const t = base([['Pan *', 100], ['Pan', 50], ['', 30], ['Leche', 200], ['Agua', 0], ['Sal', -5]]);
    expect(rankingPorNombre(t, 'Nombre', 'Valor').map((f) => [f.nombre, f.valor])).toEqual([
      ['Leche', 200],
      ['Pan', 150],
      ['Sin anotar', 30],
    ]);
    expect(rankingPorNombre(t, 'Nombre', 'Valor', { signo: -1 }).map((f) => f.nombre)).toEqual(['Sal']);
  });
});

describe('la gráfica de días', () => {
  const fila = (dia: string, total: number, tickets: number) => [dia, tickets, total, 0, 0, total, total, 0, 0, 0];
  const tabla = (filas: (string | number)[][]): TablaReporte => ({
    titulo: 'Ventas por día',
    periodo: '',
    nombreArchivo: 'x',
    columnas: ['Día', 'Tickets', 'Ventas', 'Descuentos', 'Devoluciones', 'Total', 'Efectivo', 'Transferencia', 'Fiado', 'IVA'].map((titulo, i) => ({
      titulo,
      tipo: i === 0 ? 'texto' : i === 1 ? 'entero' : 'pesos',
    })),
    filas,
    total: null,
    notas: [],
  });

  it('un solo día no tiene gráfica de días, solo la de formas de pago', () => {
    expect(vistaPorDia.resumir(tabla([fila('05/03/2025', 100, 1)])).graficas.map((g) => g.tipo)).toEqual(['partes']);
  });

  it('de la primera a la última venta salen todos los días, en cero los que no tienen', () => {
    const r = vistaPorDia.resumir(tabla([fila('25/02/2025', 1000, 2), fila('06/03/2025', 1001, 1)]));
    const dias = r.graficas[0];
    if (dias?.tipo !== 'dias') throw new Error('sin gráfica de días');
    expect(dias.puntos).toHaveLength(10);
    expect(dias.puntos[0]).toMatchObject({ clave: '25/02/2025', etiqueta: '25/2', valor: 1000, detalle: '2 tickets' });
    expect(dias.puntos[4]).toMatchObject({ clave: '01/03/2025', etiqueta: '1/3', valor: 0, detalle: '0 tickets' });
    expect(dias.puntos[9]).toMatchObject({ clave: '06/03/2025', valor: 1001, detalle: '1 ticket' });
    // 2001 / 10 = 200.1 → 200 centavos
    expect(dias.promedio).toBe(200);
  });
});
