import { describe, expect, it } from 'vitest';
import { esPinValido } from './reglasPin';
import {
  catalogoModulos,
  claveOpcion,
  clavesDeModulo,
  nivelesCajero,
  nivelesSinAcceso,
  nivelesSupervisor,
  puedeVender,
} from './catalogo';
import { esClaveAsignable, permisosDueno } from '../../nucleo';

describe('esPinValido', () => {
  const todos = Array.from({ length: 10000 }, (_, i) => String(i).padStart(4, '0'));

  it('rechaza exactamente 30 combinaciones: cuatro iguales y corridas, también por el 9→0', () => {
    const rechazados = todos.filter((p) => !esPinValido(p)).sort();
    const esperados = new Set<string>();
    for (let d = 0; d < 10; d++) {
      esperados.add(String(d).repeat(4));
      esperados.add([0, 1, 2, 3].map((k) => (d + k) % 10).join(''));
      esperados.add([0, 1, 2, 3].map((k) => (d - k + 10) % 10).join(''));
    }
    expect(rechazados).toEqual([...esperados].sort());
    expect(rechazados).toHaveLength(30);
    for (const p of ['7890', '8901', '9012', '1098', '2109', '0987', '1234', '7777', '3210'])
      expect(rechazados).toContain(p);
  });

  it.each(['1357', '2580', '0001', '9010', '1235'])('acepta %s', (pin) => expect(esPinValido(pin)).toBe(true));

  it.each(['12a4', '12345', '123', '', ' 135', '１３５７', '13.5', '١٣٥٧'])('rechaza la forma %j', (pin) =>
    expect(esPinValido(pin)).toBe(false),
  );
});

describe('plantillas de niveles', () => {
  const escritura = (n: Record<string, string>) =>
    Object.keys(n)
      .filter((k) => n[k] === 'escritura')
      .sort();

  it('sin acceso cubre la venta, toda opción asignable (pausadas incluidas) y las seis acciones', () => {
    const n = nivelesSinAcceso();
    expect(Object.values(n).every((v) => v === 'sin_acceso')).toBe(true);
    expect(n['terminal.venta']).toBe('sin_acceso');
    expect(n['compras.orden-compra']).toBe('sin_acceso');
    expect(n['servicios.recargas']).toBe('sin_acceso');
    expect(n['accion.abrir_cajon']).toBe('sin_acceso');
    for (const k of ['cuentas.mi-cuenta', 'configuracion.ayuda', 'cuentas.eliminar-cuenta', 'configuracion.mis-datos'])
      expect(k in n).toBe(false);
    const opciones = catalogoModulos.reduce((s, m) => s + m.opciones.length, 0);
    expect(Object.keys(n)).toHaveLength(1 + (opciones - 4) + 6);
    expect(Object.keys(n).every(esClaveAsignable)).toBe(true);
  });

  it('supervisor: venta, las seis acciones y 39 opciones', () => {
    const n = nivelesSupervisor();
    expect(Object.keys(n)).toEqual(Object.keys(nivelesSinAcceso()));
    const opciones = {
      inicio: ['tablero', 'alertas', 'accesos-rapidos'],
      ventas: ['tablero', 'ventas-del-dia', 'cotizaciones', 'devoluciones'],
      compras: ['tablero', 'proveedores', 'solicitud-cotizacion', 'orden-compra', 'recibo-compra', 'factura-compra', 'sugerencia-compra'],
      inventario: ['tablero', 'productos', 'categorias', 'existencias', 'ajustes-mermas', 'lotes', 'traspasos', 'etiquetas', 'conteo-fisico'],
      clientes: ['tablero', 'clientes', 'fiado-abonos', 'estado-cuenta', 'listas-precios'],
      caja: ['tablero', 'apertura', 'entradas-salidas', 'corte', 'historial-cortes', 'arqueo'],
      mas: ['produccion', 'mesas', 'reservas', 'reparto', 'forrajeria'],
    };
    const esperadas = Object.entries(opciones).flatMap(([m, os]) => os.map((o) => claveOpcion(m, o)));
    expect(esperadas).toHaveLength(39);
    const acciones = ['anular_ventas', 'dar_descuentos', 'cambiar_precios', 'ajustar_inventario', 'autorizar_credito', 'abrir_cajon'];
    expect(escritura(n)).toEqual(['terminal.venta', ...acciones.map((a) => `accion.${a}`), ...esperadas].sort());
    expect(Object.values(n).includes('lectura')).toBe(false);
  });

  it('cajero: tres lecturas de inventario, once escrituras y ninguna acción', () => {
    const n = nivelesCajero();
    expect(Object.keys(n)).toEqual(Object.keys(nivelesSinAcceso()));
    expect(
      Object.keys(n)
        .filter((k) => n[k] === 'lectura')
        .sort(),
    ).toEqual(['inventario.categorias', 'inventario.existencias', 'inventario.productos']);
    expect(escritura(n)).toEqual(
      [
        'terminal.venta',
        'inicio.accesos-rapidos',
        'ventas.ventas-del-dia',
        'ventas.cotizaciones',
        'clientes.clientes',
        'clientes.fiado-abonos',
        'clientes.estado-cuenta',
        'caja.apertura',
        'caja.entradas-salidas',
        'caja.corte',
        'caja.arqueo',
      ].sort(),
    );
  });

  it('las claves de un módulo excluyen las siempre abiertas y las del dueño', () => {
    const cuentas = catalogoModulos.find((m) => m.id === 'cuentas')!;
    expect(clavesDeModulo(cuentas)).toEqual(['cuentas.usuarios-roles', 'cuentas.actividad']);
    const config = catalogoModulos.find((m) => m.id === 'configuracion')!;
    expect(clavesDeModulo(config)).not.toContain('configuracion.ayuda');
    expect(clavesDeModulo(config)).not.toContain('configuracion.mis-datos');
  });

  it('puedeVender pide escritura en la terminal', () => {
    expect(puedeVender(permisosDueno)).toBe(true);
    expect(puedeVender({ esDueno: false, niveles: nivelesCajero() })).toBe(true);
    expect(puedeVender({ esDueno: false, niveles: { 'terminal.venta': 'lectura' } })).toBe(false);
    expect(puedeVender({ esDueno: false, niveles: {} })).toBe(false);
  });
});
