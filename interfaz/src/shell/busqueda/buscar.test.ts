import { describe, expect, it } from 'vitest';
import { menuPermitido } from '../marco/modulos';
import { permisosDueno } from '../../nucleo';
import { fuentePantallas } from './BuscadorGlobal';
import { buscarEnTodo, moverResaltado, type FuenteCliente, type FuenteProducto } from './buscar';

const producto = (id: string, nombre: string, codigo: string | null): FuenteProducto => ({
  id,
  nombre,
  codigo,
  precioCentavos: 1000,
  existenciaMilesimas: 1000,
  unidadAbreviatura: null,
});
const cliente = (id: string, nombre: string, telefono: string | null = null): FuenteCliente => ({ id, nombre, telefono, saldoCentavos: 0 });
const pantallas = fuentePantallas(menuPermitido(permisosDueno));
const nombres = (g: ReturnType<typeof buscarEnTodo>, titulo: string) =>
  g.find((x) => x.titulo === titulo)?.resultados.map((r) => (r.tipo === 'pantalla' ? `${r.moduloId}.${r.opcion}` : r.nombre)) ?? [];

describe('buscarEnTodo', () => {
  it('un código exacto trae solo ese producto aunque otros lo lleven en el nombre', () => {
    const productos = [producto('1', 'Jabón 7501', null), producto('2', 'Leche', '7501'), producto('3', 'Pan 7501 grande', '111')];
    const g = buscarEnTodo({ pantallas: [], productos, clientes: [] }, ' 7501 ');
    expect(nombres(g, 'Productos')).toEqual(['Leche']);
    expect(nombres(buscarEnTodo({ pantallas: [], productos, clientes: [] }, '750'), 'Productos')).toEqual(['Jabón 7501', 'Leche', 'Pan 7501 grande']);
  });

  it('"ventas" pone primero "Ventas del día" y luego las del módulo en orden alfabético', () => {
    const g = buscarEnTodo({ pantallas, productos: [], clientes: [] }, 'ventas');
    expect(nombres(g, 'Pantallas')).toEqual([
      'ventas.Ventas del día',
      'ventas.Cotizaciones',
      'ventas.Devoluciones',
      'ventas.Promociones y paquetes',
      'ventas.Reportes',
    ]);
  });

  it('sin acentos ni mayúsculas, todas las palabras, a lo más 6 por grupo y en orden', () => {
    const clientes = ['Óscar Ruiz', 'oscar lópez', 'Ana Óscar', 'Beto', ...Array.from({ length: 8 }, (_, i) => `Zoila Oscar ${i}`)].map((n, i) =>
      cliente(String(i), n),
    );
    const g = buscarEnTodo({ pantallas: [], productos: [], clientes }, 'OSCAR');
    expect(nombres(g, 'Clientes')).toEqual(['oscar lópez', 'Óscar Ruiz', 'Ana Óscar', 'Zoila Oscar 0', 'Zoila Oscar 1', 'Zoila Oscar 2']);
    expect(nombres(buscarEnTodo({ pantallas: [], productos: [], clientes }, 'ruiz osc'), 'Clientes')).toEqual(['Óscar Ruiz']);
    expect(nombres(buscarEnTodo({ pantallas: [], productos: [], clientes: [cliente('t', 'Ana', '5512345678')] }, '551234'), 'Clientes')).toEqual(['Ana']);
  });

  it('sin palabras no hay resultados y los grupos vacíos no salen', () => {
    expect(buscarEnTodo({ pantallas, productos: [], clientes: [] }, '   ')).toEqual([]);
    expect(buscarEnTodo({ pantallas, productos: [], clientes: [] }, 'corte').map((g) => g.titulo)).toEqual(['Pantallas']);
  });
});

describe('moverResaltado', () => {
  it.each<[number | null, number, 'ArrowDown' | 'ArrowUp', number | null]>([
    [null, 5, 'ArrowUp', 4],
    [null, 5, 'ArrowDown', 0],
    [4, 5, 'ArrowDown', 0],
    [0, 5, 'ArrowUp', 4],
    [null, 0, 'ArrowDown', null],
  ])('desde %s en %s con %s', (actual, total, tecla, esperado) => {
    expect(moverResaltado(actual, total, tecla)).toBe(esperado);
  });
});
