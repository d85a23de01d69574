// Imprimir y abrir el cajón hasta una cola de CUPS de verdad: se leen los bytes que le llegaron.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { abrirCajon, hayCajon, imprimirTicket } from '../../src/modulos/impresion/acciones';
import { convertirAMapaDeBits, dibujarTicket } from '../../src/modulos/impresion/dibujo';
import { filaCentrada, type DocumentoTicket } from '../../src/modulos/impresion/documento';
import { bytesTicket } from '../../src/modulos/impresion/escpos';
import { guardarCajonDinero, guardarImpresoraTickets } from '../../src/modulos/impresion/repositorio';
import { abrirEscenario, type Escenario } from '../ayudantes/escenarios/usuarios';
import { instalarLienzoFalso } from '../ayudantes/lienzoFalso';

const hayCups = Boolean(process.env.CUPS_SERVER);

describe.skipIf(!hayCups)('impresión y cajón por CUPS', () => {
  let e: Escenario;
  let carpeta: string;
  let quitarLienzo: () => void;
  const colas: string[] = [];

  function crearCola(tipo: 'quelma-archivo' | 'quelma-falla'): string {
    const nombre = `interfaz-${process.pid}-${colas.length}`;
    const uri = tipo === 'quelma-archivo' ? `quelma-archivo:${join(carpeta, nombre)}` : 'quelma-falla:/';
    const extra = tipo === 'quelma-falla' ? ['-o', 'printer-error-policy=abort-job'] : [];
    execFileSync('lpadmin', ['-p', nombre, '-v', uri, '-E', ...extra]);
    colas.push(nombre);
    return nombre;
  }

  /** Los trabajos que recibió la cola, en orden. */
  function recibidos(cola: string): Uint8Array[] {
    const dir = join(carpeta, cola);
    let archivos: string[] = [];
    try {
      archivos = readdirSync(dir).filter((a) => a.endsWith('.bin'));
    } catch {
      return [];
    }
    return archivos
      .sort((a, b) => parseInt(a, 10) - parseInt(b, 10))
      .map((a) => new Uint8Array(readFileSync(join(dir, a))));
  }

  beforeAll(async () => {
    carpeta = mkdtempSync(join(tmpdir(), 'quelma-cups-interfaz-'));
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

  const documento: DocumentoTicket = [filaCentrada('Hola', 12), { tipo: 'codigoBarras', datos: '0000042' }];

  it('sin impresora elegida no manda nada; sin cajón tampoco', async () => {
    expect(await imprimirTicket(e.adaptador, documento)).toBe('sin_impresora');
    expect(await abrirCajon(e.adaptador)).toBe('sin_cajon');
    expect(await hayCajon(e.adaptador)).toBe(false);
    await guardarCajonDinero(e.adaptador, { conector: 2 });
    expect(await hayCajon(e.adaptador)).toBe(true);
    expect(await abrirCajon(e.adaptador)).toBe('sin_impresora');
  });

  it('el pulso del cajón llega solo, al conector guardado', async () => {
    const cola = crearCola('quelma-archivo');
    await guardarImpresoraTickets(e.adaptador, { nombre: cola, anchoPuntos: 384 });
    await guardarCajonDinero(e.adaptador, { conector: 5 });
    expect(await abrirCajon(e.adaptador)).toBe('abierto');
    await guardarCajonDinero(e.adaptador, { conector: 2 });
    expect(await abrirCajon(e.adaptador)).toBe('abierto');
    expect(recibidos(cola).map((b) => [...b])).toEqual([
      [27, 64, 27, 112, 1, 25, 250],
      [27, 64, 27, 112, 0, 25, 250],
    ]);
  });

  it('un cobro en efectivo: un solo trabajo con reinicio, pulso, imagen, avance y corte', async () => {
    const cola = crearCola('quelma-archivo');
    await guardarImpresoraTickets(e.adaptador, { nombre: cola, anchoPuntos: 512 });
    await guardarCajonDinero(e.adaptador, { conector: 2 });
    expect(await imprimirTicket(e.adaptador, documento, { abrirCajon: true })).toBe('impreso');
    // Sin pedir el cajón, o pidiéndolo sin cajón guardado, el ticket sale sin pulso.
    expect(await imprimirTicket(e.adaptador, documento)).toBe('impreso');
    await guardarCajonDinero(e.adaptador, null);
    expect(await imprimirTicket(e.adaptador, documento, { abrirCajon: true })).toBe('impreso');

    const mapa = convertirAMapaDeBits(await dibujarTicket(documento, 512));
    const [conPulso, sinPulso, sinCajon] = recibidos(cola);
    expect(conPulso).toEqual(bytesTicket(mapa, 2));
    expect([...(conPulso ?? new Uint8Array()).subarray(0, 15)]).toEqual([27, 64, 27, 112, 0, 25, 250, 29, 118, 48, 0, 64, 0, mapa.alto, 0]);
    expect([...(conPulso ?? new Uint8Array()).subarray(-7)]).toEqual([27, 100, 4, 29, 86, 66, 0]);
    expect(sinPulso).toEqual(bytesTicket(mapa, null));
    expect(sinCajon).toEqual(bytesTicket(mapa, null));
    // Las barras del folio están en el ráster que llegó: hay negro en la fila de en medio de las barras.
    const filaBarras = Math.round(8 * (576 / 272)) + 40;
    const inicio = 2 + 5 + 8 + filaBarras * 64;
    expect((conPulso ?? new Uint8Array()).subarray(inicio, inicio + 64).some((b) => b !== 0)).toBe(true);
  });

  it('una impresora que falla, una que no existe y un código imposible dan fallo', async () => {
    await guardarImpresoraTickets(e.adaptador, { nombre: crearCola('quelma-falla'), anchoPuntos: 576 });
    expect(await imprimirTicket(e.adaptador, documento)).toBe('fallo');
    await guardarCajonDinero(e.adaptador, { conector: 2 });
    expect(await abrirCajon(e.adaptador)).toBe('fallo');

    await guardarImpresoraTickets(e.adaptador, { nombre: `no-existe-${process.pid}`, anchoPuntos: 576 });
    expect(await imprimirTicket(e.adaptador, documento)).toBe('fallo');

    const cola = crearCola('quelma-archivo');
    await guardarImpresoraTickets(e.adaptador, { nombre: cola, anchoPuntos: 576 });
    expect(await imprimirTicket(e.adaptador, [{ tipo: 'codigoBarras', datos: 'Peña' }])).toBe('fallo');
    expect(recibidos(cola)).toEqual([]);
  });
});
