import { describe, expect, it } from 'vitest';
import { armarAlertas, contarDeInventario, detalleAlerta, type DatosAlertas } from './alertas';
import { cuentaCampana, textoInsignia } from './CampanaNotificaciones';
import { textoInsigniaInventario } from '../marco/MenuLateral';
import type { ProductoAlerta } from './repositorioAlertas';

const p = (nombre: string, existencia: number, minimo: number | null = null, unidad: string | null = null): ProductoAlerta => ({
  id: nombre,
  nombre,
  existenciaMilesimas: existencia,
  minimoMilesimas: minimo,
  unidadAbreviatura: unidad,
});
const vacio: DatosAlertas = {
  agotados: { cuenta: { total: 0, distintos: 0 }, primeros: [] },
  bajos: { cuenta: { total: 0, distintos: 0 }, primeros: [] },
  caducidades: [],
  clientes: [],
  proveedores: [],
};

describe('armarAlertas', () => {
  it('sin nada no hay alertas', () => {
    expect(armarAlertas(vacio)).toEqual([]);
  });

  it('siete agotados dan 5 renglones, 2 más, y en la campana "y 6 más"', () => {
    const primeros = ['A', 'B', 'C', 'D', 'E'].map((n) => p(n, 0, 5));
    const [a] = armarAlertas({ ...vacio, agotados: { cuenta: { total: 7, distintos: 7 }, primeros } });
    expect(a).toMatchObject({ id: 'agotados', tono: 'rojo', titulo: 'Productos agotados', renglones: ['A', 'B', 'C', 'D', 'E'], mas: 2 });
    expect(a?.ir).toEqual({ moduloId: 'compras', opcion: 'Sugerencia de compra', texto: 'Ver qué comprar' });
    expect(detalleAlerta(a!)).toBe('A y 6 más');
  });

  it('textos de por acabarse, fiado vencido, proveedores y caducidades, en el orden fijo', () => {
    const alertas = armarAlertas({
      ...vacio,
      bajos: { cuenta: { total: 2, distintos: 2 }, primeros: [p('Arroz', 500, 5000, 'kg'), p('Jabón', 2000, 2000)] },
      caducidades: [
        { nombre: 'Yogur', resumen: { tipo: 'por_caducar', caducidad: '2026-03-20', dias: 5, cantidadMilesimas: 3000 } },
        { nombre: 'Leche', resumen: { tipo: 'caducado', caducidad: '2026-03-01', dias: -2, cantidadMilesimas: 2000 } },
        { nombre: 'Queso', resumen: { tipo: 'por_caducar', caducidad: '2026-03-16', dias: 1, cantidadMilesimas: 1500 } },
      ],
      clientes: [
        { nombre: 'Ana', vencidoCentavos: 5000, diasVencido: 3 },
        { nombre: 'Beto', vencidoCentavos: 0, diasVencido: 0 },
        { nombre: 'Cris', vencidoCentavos: 12000, diasVencido: 10 },
      ],
      proveedores: [
        { nombre: 'Lala', saldoCentavos: 150000 },
        { nombre: 'Bimbo', saldoCentavos: -100 },
      ],
    });
    expect(alertas.map((a) => [a.id, a.renglones])).toEqual([
      ['caducados', ['Leche: 2 con fecha del 01/03/2026']],
      ['stock-bajo', ['Arroz: quedan 0.5 kg (mínimo 5 kg)', 'Jabón: quedan 2 pza (mínimo 2 pza)']],
      ['por-caducar', ['Queso: 1.5 con fecha del 16/03/2026', 'Yogur: 3 con fecha del 20/03/2026']],
      ['fiado-vencido', ['Cris: $120.00 vencidos hace 10 día(s)', 'Ana: $50.00 vencidos hace 3 día(s)']],
      ['proveedores', ['Lala: le debes $1,500.00']],
    ]);
    expect(alertas.find((a) => a.id === 'caducados')?.claves).toEqual(['Leche:2026-03-01']);
  });

  it('la insignia del inventario cuenta claves distintas de las cuatro alertas de existencias', () => {
    const alertas = armarAlertas({
      ...vacio,
      agotados: { cuenta: { total: 8, distintos: 7 }, primeros: [p('A', 0)] },
      bajos: { cuenta: { total: 1, distintos: 1 }, primeros: [p('Leche', 100, 500)] },
      caducidades: [{ nombre: 'Leche', resumen: { tipo: 'caducado', caducidad: '2026-03-01', dias: -1, cantidadMilesimas: 100 } }],
      clientes: [{ nombre: 'Ana', vencidoCentavos: 5000, diasVencido: 3 }],
    });
    expect(contarDeInventario(alertas)).toBe(9);
  });
});

describe('insignias', () => {
  it.each([
    [9, '9'],
    [10, '9+'],
  ])('campana %s', (n, t) => expect(textoInsignia(n)).toBe(t));
  it.each([
    [99, '99'],
    [100, '99+'],
  ])('inventario %s', (n, t) => expect(textoInsigniaInventario(n)).toBe(t));
  it('el aviso del sistema suma uno', () => {
    const alertas = armarAlertas({ ...vacio, proveedores: [{ nombre: 'X', saldoCentavos: 1 }] });
    expect(cuentaCampana(alertas, null)).toBe(1);
    expect(cuentaCampana(alertas, { titulo: 't', detalle: 'd', problema: false, alPulsar: () => {} })).toBe(2);
  });
});
