// Un ticket de venta dibujado en la vista web de la aplicación real, a cada ancho de papel: el
// código de barras del ráster que saldría a la impresora se lee con un lector real, y el alto
// coincide con la maquetación en Node con las métricas de las fuentes del sistema.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { build } from 'vite';
import { maquetarTicket } from '../../src/modulos/impresion/dibujo';
import { medirLiberation } from '../ayudantes/medidorFuente';
import { documentoVentaE2e } from '../ayudantes/ticketE2e';
import { Aplicacion, hasta } from './webdriver';

const hayZbar = spawnSync('zbarimg', ['--version']).status === 0;
const carpeta = mkdtempSync(join(tmpdir(), 'quelma-e2e-impresion-'));
let app: Aplicacion;
let paquete: string;

beforeAll(async () => {
  // El módulo de impresión empaquetado para correr dentro de la página de la aplicación.
  const modulo = resolve(import.meta.dirname, '../../src/modulos/impresion');
  const ticket = resolve(import.meta.dirname, '../ayudantes/ticketE2e');
  writeFileSync(
    join(carpeta, 'entrada.ts'),
    `import { convertirAMapaDeBits, dibujarTicket } from '${modulo}/dibujo';
     import { documentoVentaE2e } from '${ticket}';
     (window as unknown as Record<string, unknown>).__impresionE2e = async (ancho: number) => {
       const mapa = convertirAMapaDeBits(await dibujarTicket(documentoVentaE2e(), ancho));
       let texto = '';
       for (const b of mapa.bits) texto += String.fromCharCode(b);
       return { ancho: mapa.ancho, alto: mapa.alto, bits: btoa(texto) };
     };`,
  );
  await build({
    configFile: false,
    logLevel: 'warn',
    root: carpeta,
    build: {
      outDir: join(carpeta, 'dist'),
      lib: { entry: join(carpeta, 'entrada.ts'), formats: ['iife'], name: 'impresionE2e', fileName: () => 'impresion.js' },
    },
  });
  paquete = readFileSync(join(carpeta, 'dist/impresion.js'), 'utf8');
  app = await Aplicacion.abrir({ TZ: 'America/Mexico_City' });
});

afterAll(async () => {
  await app?.cerrar();
  rmSync(carpeta, { recursive: true, force: true });
});

async function dibujarEnLaVistaWeb(ancho: number): Promise<{ ancho: number; alto: number; bits: string }> {
  await app.ejecutar(
    `${paquete}
     window.__impresionResultado = undefined;
     window.__impresionE2e(arguments[0]).then(
       (r) => { window.__impresionResultado = r; },
       (e) => { window.__impresionResultado = { error: String(e) }; });`,
    ancho,
  );
  let r: { ancho: number; alto: number; bits: string; error?: string } | undefined;
  await hasta(async () => {
    r = await app.ejecutar('return window.__impresionResultado ?? null;');
    return r != null;
  }, 20000);
  if (!r || r.error) throw new Error(r?.error ?? 'sin resultado');
  return r;
}

describe.skipIf(!hayZbar)('ticket de venta en la vista web', () => {
  it.each([576, 512, 384])('a %i puntos se lee el folio en el código de barras', async (ancho) => {
    const r = await dibujarEnLaVistaWeb(ancho);
    expect(r.ancho).toBe(ancho);
    expect(r.alto).toBe(maquetarTicket(documentoVentaE2e(), ancho, medirLiberation).alto);
    const archivo = join(carpeta, `ticket-${ancho}.pbm`);
    writeFileSync(archivo, Buffer.concat([Buffer.from(`P4\n${r.ancho} ${r.alto}\n`), Buffer.from(r.bits, 'base64')]));
    const leido = execFileSync('zbarimg', ['--quiet', '--raw', '-Sdisable', '-Scode128.enable', archivo], {
      stdio: ['ignore', 'pipe', 'ignore'],
    }).toString();
    expect(leido).toBe('0000042\n');
  });
});
