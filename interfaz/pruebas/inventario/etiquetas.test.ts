// Las etiquetas hasta una cola de CUPS propia: los bytes que le llegan son
// reinicio, la imagen en bandas, avance y corte, sin pulso del cajón.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { bytesEtiquetas, imprimirEtiquetas, type PedidoEtiqueta } from '../../src/modulos/inventario';
import { guardarCajonDinero, guardarImpresoraTickets } from '../../src/modulos/impresion';
import { abrirEscenario, type Escenario } from '../ayudantes/escenarios/usuarios';
import { instalarLienzoFalso } from '../ayudantes/lienzoFalso';

const hayCups = Boolean(process.env.CUPS_SERVER);

/** Los comandos del flujo, con cada banda de imagen como un solo comando (sus datos no se leen como comandos). */
function comandos(bytes: Uint8Array): string[] {
  const vistos: string[] = [];
  let i = 0;
  while (i < bytes.length) {
    const b = bytes[i]!;
    if (b === 29 && bytes[i + 1] === 118 && bytes[i + 2] === 48) {
      const porFila = bytes[i + 4]! | (bytes[i + 5]! << 8);
      const filas = bytes[i + 6]! | (bytes[i + 7]! << 8);
      vistos.push(`GS v 0 ${String(porFila)}×${String(filas)}`);
      i += 8 + porFila * filas;
    } else if (b === 27 && bytes[i + 1] === 64) {
      vistos.push('ESC @');
      i += 2;
    } else if (b === 27 && bytes[i + 1] === 100) {
      vistos.push(`ESC d ${String(bytes[i + 2])}`);
      i += 3;
    } else if (b === 29 && bytes[i + 1] === 86) {
      vistos.push(`GS V ${String(bytes[i + 2])} ${String(bytes[i + 3])}`);
      i += 4;
    } else {
      vistos.push(`? ${String(b)}`);
      i += 1;
    }
  }
  return vistos;
}

describe.skipIf(!hayCups)('etiquetas por CUPS', () => {
  let e: Escenario;
  let carpeta: string;
  let quitarLienzo: () => void;
  const colas: string[] = [];

  function crearCola(tipo: 'quelma-archivo' | 'quelma-falla'): string {
    const nombre = `etiquetas-${String(process.pid)}-${String(colas.length)}`;
    const uri = tipo === 'quelma-archivo' ? `quelma-archivo:${join(carpeta, nombre)}` : 'quelma-falla:/';
    execFileSync('lpadmin', ['-p', nombre, '-v', uri, '-E', ...(tipo === 'quelma-falla' ? ['-o', 'printer-error-policy=abort-job'] : [])]);
    colas.push(nombre);
    return nombre;
  }

  function recibidos(cola: string): Uint8Array[] {
    let archivos: string[] = [];
    try {
      archivos = readdirSync(join(carpeta, cola)).filter((a) => a.endsWith('.bin'));
    } catch {
      return [];
    }
    return archivos.sort((a, b) => parseInt(a, 10) - parseInt(b, 10)).map((a) => new Uint8Array(readFileSync(join(carpeta, cola, a))));
  }

  beforeAll(async () => {
    carpeta = mkdtempSync(join(tmpdir(), 'quelma-cups-etiquetas-'));
    e = await abrirEscenario({ pinDueno: false, rolesBase: false });
    quitarLienzo = instalarLienzoFalso();
  });
  afterAll(async () => {
    quitarLienzo();
    for (const c of colas) execFileSync('lpadmin', ['-x', c]);
    await e.cerrar();
    rmSync(carpeta, { recursive: true, force: true });
  });
  beforeEach(async () => {
    e.activar();
    await e.ejecutar("DELETE FROM ajuste_dispositivo WHERE clave IN ('impresora_tickets', 'cajon_dinero')");
  });

  const pedidos: PedidoEtiqueta[] = [
    { datos: { nombre: 'Refresco de cola 600 ml', precioCentavos: 1850, codigo: '7501055300021' }, copias: 3 },
    { datos: { nombre: 'Jabón de pasta Ñañá', precioCentavos: 2450, codigo: 'JABON-1' }, copias: 2 },
  ];

  it('un solo trabajo al ancho de la impresora: reinicio, imagen, avance y corte, sin pulso aunque haya cajón', async () => {
    const cola = crearCola('quelma-archivo');
    await guardarImpresoraTickets(e.adaptador, { nombre: cola, anchoPuntos: 384 });
    // Con cajón configurado, las etiquetas tampoco lo abren.
    await guardarCajonDinero(e.adaptador, { conector: 2 });
    expect(await imprimirEtiquetas(e.adaptador, pedidos)).toBe('impreso');

    const [trabajo, ...otros] = recibidos(cola);
    expect(otros).toEqual([]);
    expect(trabajo).toEqual(await bytesEtiquetas(pedidos, 384));
    const bytes = trabajo ?? new Uint8Array();
    expect([...bytes.subarray(0, 2)]).toEqual([0x1b, 0x40]);
    expect([...bytes.subarray(-7)]).toEqual([0x1b, 0x64, 0x04, 0x1d, 0x56, 0x42, 0x00]);
    // Fuera de los datos de imagen no hay más comandos: en particular, ningún ESC p (1B 70).
    const vistos = comandos(bytes);
    expect(vistos[0]).toBe('ESC @');
    expect(vistos.slice(-2)).toEqual(['ESC d 4', 'GS V 66 0']);
    expect(vistos.slice(1, -2).every((c) => c.startsWith('GS v 0 48×'))).toBe(true);
    expect(vistos.some((c) => c.startsWith('ESC p') || c.startsWith('?'))).toBe(false);
    // Cinco etiquetas de casi 100 puntos cada una: la imagen pasa de una banda.
    expect(vistos.length - 3).toBeGreaterThan(1);
  });

  it('sin impresora no manda nada; una cola que falla da fallo y lo anota', async () => {
    expect(await imprimirEtiquetas(e.adaptador, pedidos)).toBe('sin_impresora');
    const anotado = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    try {
      await guardarImpresoraTickets(e.adaptador, { nombre: crearCola('quelma-falla'), anchoPuntos: 576 });
      expect(await imprimirEtiquetas(e.adaptador, pedidos)).toBe('fallo');
      expect(await imprimirEtiquetas(e.adaptador, [])).toBe('fallo');
      expect(anotado.mock.calls.map((c) => c[0])).toEqual(['No se pudieron imprimir las etiquetas', 'No se pudieron imprimir las etiquetas']);
    } finally {
      anotado.mockRestore();
    }
  });
});
