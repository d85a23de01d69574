// Dibujar y codificar un ticket de venta de 60 renglones a 576 puntos dentro de la vista web
// (WebKitGTK, manejada por WebKitWebDriver): lienzo, fuentes, ráster de 1 bit y ESC/POS.
// Da la mediana de 25 vueltas. Necesita DISPLAY (la pantalla virtual de las pruebas).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const raiz = resolve(import.meta.dirname, '..');
const { build } = await import(join(raiz, 'interfaz/node_modules/vite/dist/node/index.js'));
const carpeta = mkdtempSync(join(tmpdir(), 'quelma-bench-ticket-'));
const modulo = join(raiz, 'interfaz/src/modulos/impresion');
writeFileSync(
  join(carpeta, 'entrada.ts'),
  `import { convertirAMapaDeBits, dibujarTicket } from '${modulo}/dibujo';
   import { bytesTicket } from '${modulo}/escpos';
   import { armarTicketVenta } from '${modulo}/ticketVenta';
   (window as unknown as Record<string, unknown>).medir = async (vueltas: number) => {
     const detalles = Array.from({ length: 60 }, (_, i) => ({
       articuloId: 'a' + i, nombreArticulo: 'Producto de abarrotes número ' + (i + 1) + ' con nombre largo',
       cantidadMilesimas: 1000 + (i % 3) * 500, precioUnitarioCentavos: 1250 + i, importeCentavos: 1500 + i * 3,
       ivaCentavos: 0, ahorroCentavos: 0 }));
     const total = detalles.reduce((s, d) => s + d.importeCentavos, 0);
     const doc = armarTicketVenta(
       { venta: { creadoEn: '2025-03-05T19:40:00.000Z', totalCentavos: total, cambioCentavos: 0, descuentoCentavos: 0, redondeoEfectivoCentavos: 0 },
         detalles, cobros: [{ metodoPago: 'transferencia', montoCentavos: total, recibidoCentavos: total }] },
       { negocio: { nombre: 'Abarrotes La Esquina', rfc: 'XAXX010101000', direccion: 'Calle Hidalgo 4', telefono: '55 1234 5678' },
         mensajePie: 'Gracias por su compra', cajero: 'María', cliente: null, folio: 1234, nombresArticulos: {},
         nombresPromociones: {}, zonaHoraria: 'America/Mexico_City' });
     const tiempos: number[] = [];
     let alto = 0;
     for (let k = 0; k < vueltas + 3; k++) {
       const t = performance.now();
       const mapa = convertirAMapaDeBits(await dibujarTicket(doc, 576));
       bytesTicket(mapa, 2);
       if (k >= 3) tiempos.push(performance.now() - t);
       alto = mapa.alto;
     }
     tiempos.sort((a, b) => a - b);
     return { mediana: tiempos[Math.floor(tiempos.length / 2)], minimo: tiempos[0], alto };
   };`,
);
await build({
  configFile: false,
  logLevel: 'warn',
  root: carpeta,
  build: { outDir: join(carpeta, 'dist'), lib: { entry: join(carpeta, 'entrada.ts'), formats: ['iife'], name: 'm', fileName: () => 'm.js' } },
});
writeFileSync(join(carpeta, 'dist/index.html'), '<!doctype html><meta charset="utf-8"><script src="m.js"></script>');

const puerto = 4700 + (process.pid % 200);
const wd = spawn('WebKitWebDriver', [`--port=${puerto}`], { stdio: 'ignore' });
const pedir = async (metodo, ruta, cuerpo) => {
  const r = await fetch(`http://127.0.0.1:${puerto}${ruta}`, {
    method: metodo,
    headers: { 'content-type': 'application/json' },
    body: cuerpo ? JSON.stringify(cuerpo) : undefined,
  });
  return (await r.json()).value;
};
try {
  let sesion;
  for (let i = 0; i < 50 && !sesion; i++) {
    try {
      sesion = await pedir('POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', args: ['--automation'] } } },
      });
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  const id = sesion?.sessionId;
  if (!id) throw new Error(`No se abrió la vista web: ${JSON.stringify(sesion)}`);
  await pedir('POST', `/session/${id}/url`, { url: `file://${join(carpeta, 'dist/index.html')}` });
  const r = await pedir('POST', `/session/${id}/execute/async`, {
    script: 'const listo = arguments[arguments.length - 1]; window.medir(25).then(listo, (e) => listo({ error: String(e) }));',
    args: [],
  });
  await pedir('DELETE', `/session/${id}`);
  if (r.error) throw new Error(r.error);
  console.log(`ticket de 60 renglones a 576 puntos en la vista web (${r.alto} filas): mediana ${r.mediana.toFixed(1)} ms, mínimo ${r.minimo.toFixed(1)} ms`);
} finally {
  wd.kill();
  rmSync(carpeta, { recursive: true, force: true });
}
