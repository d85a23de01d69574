// Mediciones del arranque de la aplicación real bajo Xvfb, manejada con WebKitWebDriver:
//   - arranque en frío hasta el primer cuadro de la página (mediana de varias corridas);
//   - memoria residente del host y de los procesos web después de arrancar;
//   - ida y vuelta de una llamada inmediata desde la página.
// Uso: node bench/arranque.mjs [corridas]   (requiere DISPLAY y build/relwithdebinfo/quelma)
import { abrirAplicacion as abrir, mediana, percentil } from './aplicacion.mjs';

const CORRIDAS = Number(process.argv[2] ?? 7);
const esperar = (ms) => new Promise((r) => setTimeout(r, ms));
// Aquí un error del host también es una respuesta: se mide su ida y vuelta igual.
const canal = `const llamar = (m) => window.webkit.messageHandlers.quelma.postMessage(JSON.stringify(m)).then((t) => JSON.parse(t));`;

const cuadros = [];
const cargas = [];
let memoria = null;
let idaYVuelta = null;
for (let i = 0; i < CORRIDAS; i++) {
  const app = await abrir();
  try {
    // La ventana nace oculta y una página oculta no pinta: se muestra en cuanto la página existe.
    const r = await app.promesa(`${canal}
      await llamar({ tipo: 'plataforma', operacion: 'ventana:mostrar', args: {} });
      if (document.readyState !== 'complete') await new Promise((r) => addEventListener('load', r, { once: true }));
      for (let i = 0; i < 200 && !performance.getEntriesByName('first-contentful-paint').length; i++)
        await new Promise((r) => setTimeout(r, 10));
      const nav = performance.getEntriesByType('navigation')[0];
      const pintura = performance.getEntriesByName('first-contentful-paint')[0] ?? performance.getEntriesByName('first-paint')[0];
      return { origen: performance.timeOrigin, carga: nav ? nav.loadEventEnd : null, pintura: pintura ? pintura.startTime : null };`);
    cargas.push(r.origen + r.carga - app.t0);
    if (r.pintura !== null) cuadros.push(r.origen + r.pintura - app.t0);
    if (i === CORRIDAS - 1) {
      await esperar(1000);
      memoria = app.procesosWeb();
      idaYVuelta = await app.promesa(`${canal}
        // El reloj de la página tiene resolución de 1 ms: se mide por tandas y se divide.
        const medir = async (m, n) => {
          const tandas = [];
          for (let t = 0; t < 10; t++) {
            const a = performance.now();
            for (let i = 0; i < n / 10; i++) await llamar(m);
            tandas.push((performance.now() - a) / (n / 10));
          }
          tandas.sort((x, y) => x - y);
          return { mediana: tandas[5], p95: tandas[9] };
        };
        await medir({ tipo: 'comando', nombre: 'datos_equipo', args: {} }, 50);
        return {
          datos_equipo: await medir({ tipo: 'comando', nombre: 'datos_equipo', args: {} }, 2000),
          guardar_archivo_sin_args: await medir({ tipo: 'comando', nombre: 'guardar_archivo', args: {} }, 2000),
          version_app: await medir({ tipo: 'plataforma', operacion: 'app:version', args: {} }, 2000),
        };`);
    }
  } finally {
    await app.cerrar();
  }
}

const ms = (x) => `${x.toFixed(1)} ms`;
console.log(`arranque hasta el primer cuadro (mediana de ${cuadros.length}): ${ms(mediana(cuadros))}  [objetivo < 1000 ms]  corridas: ${cuadros.map((c) => Math.round(c)).join(', ')}`);
console.log(`arranque hasta el fin de carga de la página (mediana de ${cargas.length}): ${ms(mediana(cargas))}  p95 ${ms(percentil(cargas, 0.95))}`);
if (memoria?.host) {
  console.log(`memoria residente: host ${(memoria.host.rssKiB / 1024).toFixed(1)} MiB`);
  for (const p of memoria.web) console.log(`  ${p.nombre} ${(p.rssKiB / 1024).toFixed(1)} MiB`);
  const total = memoria.host.rssKiB + memoria.web.reduce((s, p) => s + p.rssKiB, 0);
  console.log(`  total ${(total / 1024).toFixed(1)} MiB`);
}
if (idaYVuelta) {
  for (const [nombre, { mediana: m, p95 }] of Object.entries(idaYVuelta))
    console.log(`ida y vuelta desde la página, ${nombre}: ${m.toFixed(3)} ms por llamada (mediana de 10 tandas; la peor ${p95.toFixed(3)} ms)  [objetivo < 1 ms]`);
}
