// @vitest-environment jsdom
// Los mapas de pantallas de los módulos: claves como las escribe el menú, ninguna
// repetida entre módulos, y cada pantalla registrada abre con el contexto único
// sobre el host real sin pedir nada más.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import type { PantallasModulo } from '../../src/contexto';
import { textoCargando, textoFalloCarga } from '../../src/kit';
import { pantallasBitacora } from '../../src/modulos/bitacora';
import { pantallasCaja } from '../../src/modulos/caja';
import { pantallasClientes } from '../../src/modulos/clientes';
import { pantallasCompras } from '../../src/modulos/compras';
import { pantallasCotizaciones } from '../../src/modulos/cotizaciones';
import { pantallasCuenta } from '../../src/modulos/cuenta';
import { pantallasDevoluciones } from '../../src/modulos/devoluciones';
import { pantallasExistencias } from '../../src/modulos/existencias';
import { pantallasImpresion } from '../../src/modulos/impresion';
import { pantallasInventario } from '../../src/modulos/inventario';
import { pantallasPrecios } from '../../src/modulos/precios';
import { pantallasReportes } from '../../src/modulos/reportes';
import { pantallasRespaldos } from '../../src/modulos/respaldos';
import { pantallasSincronizacion } from '../../src/modulos/sincronizacion';
import { pantallasUsuarios } from '../../src/modulos/usuarios';
import { pantallasVentas } from '../../src/modulos/ventas';
import { contextoPrueba } from '../ayudantes/contexto';
import { abrirEscenarioCaja, type EscenarioCaja } from '../ayudantes/escenarios/caja';

const mapas: Record<string, PantallasModulo> = {
  bitacora: pantallasBitacora,
  caja: pantallasCaja,
  clientes: pantallasClientes,
  compras: pantallasCompras,
  cotizaciones: pantallasCotizaciones,
  cuenta: pantallasCuenta,
  devoluciones: pantallasDevoluciones,
  existencias: pantallasExistencias,
  impresion: pantallasImpresion,
  inventario: pantallasInventario,
  precios: pantallasPrecios,
  reportes: pantallasReportes,
  respaldos: pantallasRespaldos,
  sincronizacion: pantallasSincronizacion,
  usuarios: pantallasUsuarios,
  ventas: pantallasVentas,
};

// Los módulos del menú: la parte de la clave antes del punto.
const MODULOS_MENU = ['inicio', 'ventas', 'compras', 'inventario', 'clientes', 'caja', 'contabilidad', 'cuenta', 'configuracion', 'ayuda'];

// Quién aporta cada pantalla ya hecha, con la clave exacta de su opción.
const REGISTRADAS: ReadonlyArray<readonly [modulo: string, clave: string]> = [
  ['bitacora', 'inicio.Actividad'],
  ['caja', 'caja.Corte de caja'],
  ['caja', 'caja.Arqueo'],
  ['caja', 'caja.Entradas y salidas'],
  ['caja', 'caja.Historial de cortes'],
  ['caja', 'caja.Dinero guardado'],
  ['caja', 'configuracion.Perfil de caja'],
  ['clientes', 'clientes.Clientes'],
  ['clientes', 'clientes.Fiado y abonos'],
  ['clientes', 'clientes.Estado de cuenta'],
  ['precios', 'clientes.Listas de precios'],
  ['precios', 'ventas.Promociones y paquetes'],
  ['inventario', 'inventario.Productos'],
  ['inventario', 'inventario.Categorías y unidades'],
  ['inventario', 'inventario.Existencias'],
  ['existencias', 'inventario.Ajustes y mermas'],
  ['existencias', 'inventario.Lotes y caducidades'],
  ['existencias', 'inventario.Conteo físico'],
  ['existencias', 'configuracion.Impuestos'],
  ['compras', 'contabilidad.Gastos'],
  ['impresion', 'configuracion.Negocio'],
  ['impresion', 'configuracion.Ticket'],
  ['impresion', 'configuracion.Impresoras y hardware'],
  ['usuarios', 'configuracion.Usuarios y roles'],
  ['respaldos', 'configuracion.Respaldos'],
  ['cuenta', 'cuenta.Mi perfil'],
  ['cuenta', 'cuenta.Correo y contraseña'],
  ['cuenta', 'cuenta.Mis datos'],
  ['cuenta', 'cuenta.Desconectar o eliminar'],
  ['cuenta', 'configuracion.Sincronización'],
  ['reportes', 'ventas.Reportes'],
  ['reportes', 'compras.Reportes'],
  ['reportes', 'inventario.Reportes'],
  ['reportes', 'clientes.Reportes'],
  ['reportes', 'contabilidad.Resumen'],
  ['reportes', 'contabilidad.Cuentas por cobrar'],
  ['reportes', 'contabilidad.Impuestos'],
  ['reportes', 'contabilidad.Reportes'],
];

describe('claves de pantalla', () => {
  const todas = Object.entries(mapas).flatMap(([modulo, mapa]) => Object.keys(mapa).map((clave) => ({ modulo, clave })));

  it('cada clave es "módulo.Opción" de un módulo del menú, en NFC y sin espacios sobrantes', () => {
    for (const { clave } of todas) {
      expect(clave.normalize('NFC'), clave).toBe(clave);
      const [moduloId, opcion, ...resto] = clave.split('.');
      expect(resto, clave).toEqual([]);
      expect(MODULOS_MENU, clave).toContain(moduloId);
      expect(opcion?.trim(), clave).toBe(opcion);
      expect(opcion, clave).not.toBe('');
    }
  });

  it('ninguna clave la registran dos módulos', () => {
    const duenos = new Map<string, string[]>();
    for (const { modulo, clave } of todas) duenos.set(clave, [...(duenos.get(clave) ?? []), modulo]);
    expect([...duenos].filter(([, m]) => m.length > 1)).toEqual([]);
  });

  it.each(REGISTRADAS)('%s registra "%s"', (modulo, clave) => {
    expect(Object.keys(mapas[modulo]!)).toContain(clave);
  });

  it('"Estado de cuenta" abre la misma pantalla que "Clientes"', () => {
    expect(pantallasClientes['clientes.Estado de cuenta']).toBe(pantallasClientes['clientes.Clientes']);
  });
});

describe('cada pantalla abre con el contexto único', () => {
  let e: EscenarioCaja;
  beforeAll(async () => {
    e = await abrirEscenarioCaja();
  });
  afterAll(async () => {
    await e?.cerrar();
  });
  afterEach(cleanup);

  it.each(REGISTRADAS)('%s: "%s" termina de cargar sin fallar', async (modulo, clave) => {
    e.activar();
    const Pantalla = mapas[modulo]![clave]!;
    render(<Pantalla contexto={contextoPrueba(e, { abrirOpcion: () => undefined })} />);
    await waitFor(() => expect(screen.queryByText(textoCargando)).toBeNull());
    expect(screen.queryByText(textoFalloCarga)).toBeNull();
  });
});
