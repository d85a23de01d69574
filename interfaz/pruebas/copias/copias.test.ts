// Ida y vuelta de una copia contra el host real: copiar a la carpeta de copias y a una "USB",
// listar, preparar, mirar dentro, restaurar con las sentencias de la interfaz y borrar la base.
import { existsSync, mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { establecerTransporte } from '../../src/plataforma';
import { abrirBaseDatos, borrarBaseDatos, type AdaptadorBase, type Apertura } from '../../src/plataforma/baseDatos';
import { abrirHost, type HostPrueba } from '../ayudantes/host';

interface Copia {
  nombre: string;
  bytes: number;
  creadaEn: number;
}

interface Preparacion {
  valida: boolean;
  version: number;
}

const ARCHIVO = 'quelma.db';

describe('copias de la base', () => {
  let host: HostPrueba;
  let usb: string;
  let base: AdaptadorBase;

  beforeEach(async () => {
    host = await abrirHost();
    usb = mkdtempSync(join(tmpdir(), 'quelma-usb-'));
    establecerTransporte((n, a) => host.invocar(n, a));
    base = await abrirBaseDatos(ARCHIVO);
    await base.ejecutarLote([
      {
        sql: 'INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES (?, ?, ?)',
        parametros: ['impresora', 'Caja 1', '2025-03-01T10:00:00.000Z'],
      },
    ]);
  });
  afterEach(async () => {
    await host.cerrar();
    rmSync(usb, { recursive: true, force: true });
  });

  const ajustes = () => base.consultar('SELECT clave, valor FROM ajuste_dispositivo ORDER BY clave');

  it('una copia hecha, listada y exportada vuelve a su lugar con las sentencias de la interfaz', async () => {
    const copia = await host.invocar<Copia>('crear_copia', { archivo: ARCHIVO });
    expect(copia.nombre).toBe(`quelma-copia-${copia.creadaEn}.db`);
    expect(copia.bytes).toBe(statSync(join(host.carpetaApp, 'copias', copia.nombre)).size);
    await expect(host.invocar<Copia[]>('listar_copias', { archivo: ARCHIVO })).resolves.toEqual([copia]);

    const ruta = join(usb, 'Quelma Mi tienda 2025-03-01.QUELMA');
    const bytes = await host.invocar<number>('copiar_a', { archivo: ARCHIVO, ruta });
    expect(bytes).toBe(statSync(ruta).size);
    expect(readdirSync(usb)).toEqual(['Quelma Mi tienda 2025-03-01.QUELMA']);
    await expect(host.invocar('copiar_a', { archivo: ARCHIVO, ruta: join(usb, 'copia.db') })).rejects.toBe(
      'ruta_no_valida',
    );

    // Después de la copia cambia la base; restaurar la devuelve a como estaba.
    await base.ejecutarLote([{ sql: "UPDATE ajuste_dispositivo SET valor = 'Caja 2'", parametros: [] }]);
    await expect(
      host.invocar<Preparacion>('preparar_copia', { archivo: ARCHIVO, nombre: null, ruta }),
    ).resolves.toEqual({ valida: true, version: base.apertura.version });
    await expect(
      host.invocar('consultar_copia', {
        archivo: ARCHIVO,
        sql: 'SELECT valor FROM ajuste_dispositivo WHERE clave = ?',
        parametros: ['impresora'],
      }),
    ).resolves.toEqual([{ valor: 'Caja 1' }]);

    const apertura = await host.invocar<Apertura>('restaurar_copia', {
      archivo: ARCHIVO,
      sentencias: [
        {
          sql: 'INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES (?, ?, ?)',
          parametros: ['ultima_copia_usb', '1740823200000', '2025-03-01T10:05:00.000Z'],
        },
      ],
    });
    expect(apertura).toEqual({ versionAnterior: base.apertura.version, version: base.apertura.version, respaldo: null });
    // El adaptador sigue sirviendo: la conexión compartida ya es la de la copia restaurada.
    await expect(ajustes()).resolves.toEqual([
      { clave: 'impresora', valor: 'Caja 1' },
      { clave: 'ultima_copia_usb', valor: '1740823200000' },
    ]);
    await expect(
      host.invocar('consultar_copia', { archivo: ARCHIVO, sql: 'SELECT 1', parametros: [] }),
    ).rejects.toBe('no_hay_copia_preparada');

    // Borrar la base se lleva la copia de la carpeta, pero no la que está en la USB.
    await borrarBaseDatos(ARCHIVO);
    await expect(host.invocar('listar_copias', { archivo: ARCHIVO })).resolves.toEqual([]);
    expect(existsSync(join(host.carpetaApp, ARCHIVO))).toBe(false);
    expect(existsSync(ruta)).toBe(true);
    await expect(ajustes()).rejects.toBe('La base de datos no está abierta');
  });

  it('los errores de preparar y restaurar llegan como sus códigos', async () => {
    await expect(host.invocar('restaurar_copia', { archivo: ARCHIVO, sentencias: [] })).rejects.toBe(
      'no_hay_copia_preparada',
    );
    await expect(
      host.invocar('preparar_copia', { archivo: ARCHIVO, nombre: 'quelma-copia-1.db', ruta: join(usb, 'x.quelma') }),
    ).rejects.toBe('ruta_no_valida');
    await expect(host.invocar('preparar_copia', { archivo: ARCHIVO, ruta: join(usb, 'falta.quelma') })).rejects.toBe(
      'no_se_pudo_leer: No such file or directory',
    );
    await expect(host.invocar('borrar_copia', { archivo: ARCHIVO, nombre: 'otra-copia-1.db' })).rejects.toBe(
      'No es una copia de esta base: otra-copia-1.db',
    );

    // Una copia con sentencias que fallan: el texto del motor tras el código, y la base como estaba.
    const ruta = join(usb, 'c.quelma');
    await host.invocar('copiar_a', { archivo: ARCHIVO, ruta });
    await base.ejecutarLote([{ sql: "UPDATE ajuste_dispositivo SET valor = 'Caja 2'", parametros: [] }]);
    await host.invocar('preparar_copia', { archivo: ARCHIVO, ruta });
    await expect(
      host.invocar('restaurar_copia', {
        archivo: ARCHIVO,
        sentencias: [{ sql: 'INSERT INTO ajuste_dispositivo (clave) VALUES (?)', parametros: ['x'] }],
      }),
    ).rejects.toBe('no_se_pudo_restaurar: NOT NULL constraint failed: ajuste_dispositivo.valor');
    await expect(ajustes()).resolves.toEqual([{ clave: 'impresora', valor: 'Caja 2' }]);
  });
});
