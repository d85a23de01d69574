// El sustituto local de la verificación anti-robots, con la misma forma de
// dibujo explícito que el del proveedor: un guion que ofrece `render`,
// `reset`, `remove` y `getResponse`, y un marco servido por este servicio que
// pide el token y se lo pasa a la página. El servicio revisa después ese token.

export const RUTA_GUION_VERIFICACION = '/turnstile/v0/api.js';

/** El guion que carga la página; `origen` es la dirección de este servicio. */
export function guionVerificacion(origen: string): string {
  return `(() => {
  'use strict';
  const ORIGEN = ${JSON.stringify(origen)};
  const VIDA_MS = 290000;
  const recuadros = new Map();
  let siguiente = 0;

  window.addEventListener('message', (e) => {
    if (e.origin !== ORIGEN || !e.data || e.data.tipo !== 'verificacion-local') return;
    const r = recuadros.get(e.data.id);
    if (!r) return;
    clearTimeout(r.espera);
    if (typeof e.data.token === 'string') {
      r.token = e.data.token;
      clearTimeout(r.vence);
      r.vence = setTimeout(() => {
        r.token = '';
        if (typeof r.opciones['expired-callback'] === 'function') r.opciones['expired-callback']();
      }, VIDA_MS);
      if (typeof r.opciones.callback === 'function') r.opciones.callback(e.data.token);
    } else if (typeof r.opciones['error-callback'] === 'function') {
      r.opciones['error-callback'](e.data.error || 'error');
    }
  });

  function dibujar(r) {
    r.caja.replaceChildren();
    r.token = '';
    const marco = document.createElement('iframe');
    const datos = new URLSearchParams({ clave: String(r.opciones.sitekey || ''), id: r.id, origen: location.origin, tema: String(r.opciones.theme || 'light') });
    marco.src = ORIGEN + '/verificacion/marco#' + datos.toString();
    marco.title = 'Verificación anti-robots';
    marco.style.border = '0';
    marco.style.width = r.opciones.size === 'flexible' ? '100%' : '300px';
    marco.style.minWidth = '300px';
    marco.style.height = '65px';
    r.caja.appendChild(marco);
    clearTimeout(r.espera);
    // Un marco que nunca contesta cuenta como falla de la verificación.
    r.espera = setTimeout(() => {
      if (!r.token && typeof r.opciones['error-callback'] === 'function') r.opciones['error-callback']('sin_respuesta');
    }, 15000);
  }

  window.turnstile = {
    render(contenedor, opciones) {
      const caja = typeof contenedor === 'string' ? document.querySelector(contenedor) : contenedor;
      if (!caja) throw new Error('No existe el contenedor de la verificación');
      const id = 'v' + (++siguiente);
      const r = { id, caja, opciones: opciones || {}, token: '', espera: 0, vence: 0 };
      recuadros.set(id, r);
      dibujar(r);
      return id;
    },
    reset(id) {
      const r = recuadros.get(id);
      if (r) { clearTimeout(r.vence); dibujar(r); }
    },
    remove(id) {
      const r = recuadros.get(id);
      if (!r) return;
      clearTimeout(r.vence);
      clearTimeout(r.espera);
      r.caja.replaceChildren();
      recuadros.delete(id);
    },
    getResponse(id) {
      const r = recuadros.get(id);
      return r && r.token ? r.token : undefined;
    },
  };
})();
`;
}

/** El marco: pide el token a este servicio con la clave de sitio y se lo manda a la página. */
export function paginaMarcoVerificacion(): string {
  return `<!doctype html>
<html lang="es"><head><meta charset="utf-8"><title>Verificación</title>
<style>
  html, body { margin: 0; height: 100%; font: 14px system-ui, sans-serif; }
  .caja { box-sizing: border-box; height: 65px; display: flex; align-items: center; gap: 12px; padding: 0 16px;
          border: 1px solid #d0d5dd; border-radius: 6px; background: #fafafa; color: #1d2939; }
  .oscuro .caja { background: #1d2939; color: #f2f4f7; border-color: #475467; }
  .marca { width: 22px; height: 22px; border-radius: 50%; border: 3px solid #98a2b3; border-top-color: #12b76a; animation: g 0.8s linear infinite; }
  .lista .marca { animation: none; border-color: #12b76a; background: #12b76a; }
  .falla .marca { animation: none; border-color: #f04438; }
  @keyframes g { to { transform: rotate(360deg); } }
</style></head>
<body><div class="caja"><span class="marca"></span><span id="texto">Verificando que eres una persona…</span></div>
<script>
(async () => {
  const datos = new URLSearchParams(location.hash.slice(1));
  const id = datos.get('id');
  const origen = datos.get('origen') || '*';
  if (datos.get('tema') === 'dark') document.documentElement.classList.add('oscuro');
  const avisar = (mensaje) => {
    const carta = Object.assign({ tipo: 'verificacion-local', id }, mensaje);
    // Un origen opaco no sirve como destino: entonces se manda a quien sea el padre.
    try { parent.postMessage(carta, origen); } catch { parent.postMessage(carta, '*'); }
  };
  try {
    const r = await fetch('/verificacion/resolver', { method: 'POST', headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ clave: datos.get('clave') }) });
    const cuerpo = await r.json();
    if (!r.ok || typeof cuerpo.token !== 'string') throw new Error(cuerpo.mensaje || 'sin token');
    document.body.classList.add('lista');
    document.getElementById('texto').textContent = 'Listo: eres una persona.';
    avisar({ token: cuerpo.token });
  } catch (e) {
    document.body.classList.add('falla');
    document.getElementById('texto').textContent = 'No se pudo verificar.';
    avisar({ error: String(e && e.message || e) });
  }
})();
</script></body></html>
`;
}
