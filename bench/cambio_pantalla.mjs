// Cambiar entre dos pantallas del marco en la aplicación real (WebKitGTK con WebKitWebDriver),
// con el dueño dentro y un catálogo grande: desde el clic en el menú hasta que la pantalla
// nueva está dibujada y la página ya no espera ninguna respuesta del host (la relectura de
// las alertas incluida). Da la mediana de 20 cambios.
// Uso: node bench/cambio_pantalla.mjs [productos]   (requiere DISPLAY, el llavero de pruebas y build/host/quelma)
import { abrirAplicacion } from './aplicacion.mjs';

const PRODUCTOS = Number(process.argv[2] ?? 50000);
const CAMBIOS = 20;
const app = await abrirAplicacion();
const { pedir, promesa, hasta } = app;
const canal = `const llamar = async (m) => { const r = JSON.parse(await window.webkit.messageHandlers.quelma.postMessage(JSON.stringify(m))); if ('error' in r) throw new Error(r.error); return r.ok; };`;

try {
  await hasta("return document.querySelector('[data-fase]')?.dataset.fase === 'acceso'");
  const NEGOCIO = '01900000-0000-7000-8000-0000000b0001';
  const DUENO = '01900000-0000-7000-8000-0000000b0002';
  await promesa(`${canal}
    const ahora = new Date().toISOString();
    const [N, D, P] = [${JSON.stringify(NEGOCIO)}, ${JSON.stringify(DUENO)}, ${PRODUCTOS}];
    await llamar({ tipo: 'comando', nombre: 'ejecutar_lote', args: { sentencias: [
      { sql: 'INSERT INTO negocio (id, nombre, creado_en) VALUES (?, ?, ?)', parametros: [N, 'Abarrotes Medición', ahora] },
      { sql: "INSERT INTO usuario (id, negocio_id, nombre, rol, creado_en) VALUES (?, ?, ?, 'dueno', ?)", parametros: [D, N, 'Rosa', ahora] },
      { sql: "INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES ('negocio_id', ?, ?)", parametros: [N, ahora] },
    ] } });
    // Productos con y sin existencia, algunos con mínimo: así las alertas tienen qué contar.
    for (let desde = 0; desde < P; desde += 2000) {
      const sentencias = [];
      for (let i = desde; i < Math.min(P, desde + 2000); i++) {
        const id = 'p' + String(i).padStart(8, '0');
        sentencias.push({ sql: 'INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos, minimo_milesimas) VALUES (?, ?, ?, ?, ?, ?)',
          parametros: [id, N, ahora, 'Producto ' + i, 1000 + (i % 500), i % 3 === 0 ? 5000 : null] });
        if (i % 4 !== 0) sentencias.push({ sql: "INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, motivo) VALUES (?, ?, ?, ?, ?, 'ajuste', 'inicial')",
          parametros: ['m' + id, N, ahora, id, 1000 * (i % 9 + 1)] });
      }
      await llamar({ tipo: 'comando', nombre: 'ejecutar_lote', args: { sentencias } });
    }
    await llamar({ tipo: 'comando', nombre: 'guardar_secreto', args: { nombre: 'sesion', valor: JSON.stringify({
      refreshToken: 'token-de-medicion', usuario: { id: D, nombre: 'Rosa', rol: 'dueno' }, negocio: { id: N, nombre: 'Abarrotes Medición' } }) } });
    return true;`);
  await pedir('POST', '/refresh', {});
  await hasta("return document.querySelector('#area-pagina')?.dataset.pantalla === 'inicio.Resumen'");
  const resultado = await promesa(`
    // Cuenta las llamadas al host que siguen sin respuesta.
    const h = window.webkit.messageHandlers.quelma;
    if (!window.__pendientes) {
      window.__pendientes = 0;
      const original = h.postMessage.bind(h);
      // Sin esta referencia el recolector puede soltar el objeto del canal y el siguiente que da
      // la página ya no lleva la cuenta: los cambios dejarían de contar sus llamadas.
      window.__canalMedido = h;
      window.__ultima = performance.now();
      h.postMessage = (m) => { window.__pendientes++; window.__llamadas = (window.__llamadas ?? 0) + 1; return original(m).finally(() => { window.__pendientes--; window.__ultima = performance.now(); }); };
    }
    // Quieta: 400 ms sin llamadas pendientes; el cambio termina con la última respuesta. El marco
    // relee las alertas 150 ms después de que la pantalla deja de leer: la espera las alcanza.
    const quieto = async () => {
      for (;;) {
        while (window.__pendientes > 0) await new Promise((r) => setTimeout(r, 1));
        const marca = window.__ultima;
        await new Promise((r) => setTimeout(r, 400));
        if (window.__pendientes === 0 && window.__ultima === marca) return;
      }
    };
    const ir = (nombre) => [...document.querySelectorAll('[data-menu-elemento="opcion"][data-modulo="inicio"]')].find((b) => b.textContent === nombre).click();
    await quieto();
    const tiempos = [];
    const dibujos = [];
    const llamadas = [];
    const destinos = ['Accesos rápidos', 'Actividad'];
    for (let i = 0; i < ${CAMBIOS} + 2; i++) {
      const nombre = destinos[i % 2];
      const t = performance.now();
      const antes = window.__llamadas ?? 0;
      ir(nombre);
      while (document.querySelector('#area-pagina')?.dataset.pantalla !== 'inicio.' + nombre) await new Promise((r) => setTimeout(r, 0));
      const dibujada = performance.now();
      await quieto();
      if (i >= 2) tiempos.push(Math.max(dibujada, window.__ultima) - t);
      if (i >= 2) dibujos.push(dibujada - t);
      if (i >= 2) llamadas.push((window.__llamadas ?? 0) - antes);
    }
    tiempos.sort((a, b) => a - b);
    dibujos.sort((a, b) => a - b);
    return { dibujada: dibujos[Math.floor(dibujos.length / 2)], llamadas: llamadas.sort((a, b) => a - b)[Math.floor(llamadas.length / 2)], mediana: tiempos[Math.floor(tiempos.length / 2)], minimo: tiempos[0], maximo: tiempos[tiempos.length - 1],
      insignia: document.querySelector('.menu-lateral .insignia')?.textContent ?? null };`);
  console.log(
    `cambio de pantalla con la relectura de alertas, ${PRODUCTOS} productos: mediana ${resultado.mediana.toFixed(1)} ms ` +
      `(mínimo ${resultado.minimo.toFixed(1)}, máximo ${resultado.maximo.toFixed(1)}, ${CAMBIOS} cambios; ${resultado.llamadas} llamadas al host por cambio; insignia del inventario ${resultado.insignia}); ` +
      `la pantalla nueva en el área: mediana ${resultado.dibujada.toFixed(1)} ms`,
  );
} catch (error) {
  console.error('cambio_pantalla:', error);
  process.exitCode = 1;
} finally {
  await app.cerrar();
}
