import { describe, expect, it } from 'vitest';
import { permisosDueno, type Permisos } from '../../nucleo';
import { nivelesCajero } from '../../modulos/usuarios';
import { clavePantalla, menuPermitido, moduloDisponible, modulosAplicacion, opcionDisponible, primeraOpcion } from './modulos';
import { LIMITE_HISTORIA, navegacionInicial, navegar, recargar, regresar } from './navegacion';
import { clavesSinPantalla, registroPantallas, unirPantallas } from './pantallas';

const cajero: Permisos = { esDueno: false, niveles: nivelesCajero() };
const vista = (menu: ReturnType<typeof menuPermitido>) => menu.map((m) => `${m.id}: ${m.opciones.map((o) => o.nombre).join(', ')}`);

describe('el registro de módulos', () => {
  it('tiene 10 módulos y 51 opciones con claves únicas', () => {
    expect(modulosAplicacion).toHaveLength(10);
    const claves = modulosAplicacion.flatMap((m) => m.opciones.map((o) => clavePantalla(m.id, o.nombre)));
    expect(claves).toHaveLength(51);
    expect(new Set(claves).size).toBe(51);
  });

  it('el dueño ve todo y empieza en el resumen', () => {
    const menu = menuPermitido(permisosDueno);
    expect(menu).toHaveLength(10);
    expect(primeraOpcion(menu)).toEqual({ moduloId: 'inicio', opcion: 'Resumen' });
  });

  it('el cajero con el rol base ve solo lo que su plantilla le deja', () => {
    expect(vista(menuPermitido(cajero))).toEqual([
      'inicio: Accesos rápidos',
      'ventas: Ventas del día, Cotizaciones',
      'inventario: Productos, Categorías y unidades, Existencias',
      'clientes: Clientes, Fiado y abonos, Estado de cuenta',
      'caja: Corte de caja, Arqueo, Entradas y salidas',
      'cuenta: Mi perfil',
      'ayuda: Ayuda y tutoriales',
    ]);
    expect(primeraOpcion(menuPermitido(cajero))).toEqual({ moduloId: 'inicio', opcion: 'Accesos rápidos' });
  });

  it('sin ninguna clave quedan solo Mi perfil y la ayuda', () => {
    const menu = menuPermitido({ esDueno: false, niveles: {} });
    expect(vista(menu)).toEqual(['cuenta: Mi perfil', 'ayuda: Ayuda y tutoriales']);
    expect(primeraOpcion(menu)).toEqual({ moduloId: 'cuenta', opcion: 'Mi perfil' });
  });

  it('disponibilidad y errores', () => {
    const menu = menuPermitido(cajero);
    expect(opcionDisponible(menu, 'caja', 'Corte de caja')).toBe(true);
    expect(opcionDisponible(menu, 'caja', 'Dinero guardado')).toBe(false);
    expect(opcionDisponible(menu, 'inicio', 'Accesos ra\u0301pidos')).toBe(true);
    expect(() => moduloDisponible(menu, 'contabilidad')).toThrow('Módulo no disponible: contabilidad');
    expect(() => primeraOpcion([])).toThrow('Sin módulos para este rol');
    expect(() => primeraOpcion([{ ...modulosAplicacion[0]!, opciones: [] }])).toThrow('Módulo sin opciones: inicio');
  });
});


describe('registroPantallas', () => {
  it('cada opción del menú tiene su pantalla', () => {
    expect(clavesSinPantalla()).toEqual([]);
    for (const c of Object.keys(registroPantallas)) expect(c).toBe(c.normalize('NFC'));
    for (const c of ['inicio.Resumen', 'inicio.Pendientes', 'inicio.Accesos rápidos', 'ayuda.Ayuda y tutoriales', 'configuracion.Actualizaciones'])
      expect(registroPantallas[c], c).toBeDefined();
  });

  it('une en NFC, rechaza una clave repetida y da el estado de cuenta con la pantalla de clientes', () => {
    const A = () => null;
    const B = () => null;
    const u = unirPantallas([{ 'inicio.Accesos ra\u0301pidos': A }, { 'clientes.Clientes': B }]);
    expect(u['inicio.Accesos rápidos']).toBe(A);
    expect(u['clientes.Estado de cuenta']).toBe(B);
    expect(() => unirPantallas([{ 'caja.Arqueo': A }, { 'caja.Arqueo': B }])).toThrow('Pantalla repetida: caja.Arqueo');
  });
});

describe('navegación', () => {
  const inicio = navegacionInicial({ moduloId: 'inicio', opcion: 'Resumen' });

  it('guarda a lo más 30 lugares y atrás se vacía en 30', () => {
    let n = inicio;
    for (let i = 0; i < 35; i++) n = navegar(n, { moduloId: 'caja', opcion: i % 2 ? 'Arqueo' : 'Corte de caja' });
    expect(n.anteriores).toHaveLength(LIMITE_HISTORIA);
    expect(n.destino.visita).toBe(35);
    for (let i = 0; i < 30; i++) n = regresar(n);
    expect(n.anteriores).toHaveLength(0);
    const igual = regresar(n);
    expect(igual).toBe(n);
  });

  it('el mismo lugar o recargar no agregan historia pero sí rehacen la pantalla', () => {
    const a = navegar(inicio, { moduloId: 'inicio', opcion: 'Resumen', intencion: { tipo: 'nuevo' } });
    expect(a.anteriores).toEqual([]);
    expect(a.destino).toEqual({ moduloId: 'inicio', opcion: 'Resumen', intencion: { tipo: 'nuevo' }, visita: 1 });
    const r = recargar(a);
    expect(r.anteriores).toEqual([]);
    expect(r.destino.visita).toBe(2);
    expect(r.destino.intencion).toBeUndefined();
  });

  it('atrás no conserva la intención', () => {
    const a = navegar(inicio, { moduloId: 'inventario', opcion: 'Productos', intencion: { tipo: 'ver', id: 'p1' } });
    const b = navegar(a, { moduloId: 'caja', opcion: 'Arqueo' });
    expect(regresar(b).destino).toEqual({ moduloId: 'inventario', opcion: 'Productos', visita: 3 });
  });
});
