import { afterEach, describe, expect, it } from 'vitest';
import {
  abrirDialogo,
  abrirUrl,
  buscarActualizacion,
  crearVentana,
  emitir,
  escuchar,
  guardarDialogo,
  reiniciar,
  SIN_HOST,
  ventanaActual,
  versionApp,
} from '.';
import { globalQuelma } from './canal';

// Canal falso con la forma del de WebKit: guarda los mensajes y contesta como el host.
function canalFalso(contestar: (m: { tipo: string; operacion?: string; nombre?: string; args: Record<string, unknown> }) => unknown) {
  const mensajes: Array<{ tipo: string; operacion?: string; args: Record<string, unknown> }> = [];
  const g = globalQuelma();
  g.webkit = {
    messageHandlers: {
      quelma: {
        postMessage: async (crudo: unknown) => {
          const m = JSON.parse(crudo as string);
          mensajes.push(m);
          return JSON.stringify(contestar(m));
        },
      },
    },
  };
  return mensajes;
}

afterEach(() => {
  const g = globalQuelma();
  delete g.webkit;
  delete g.__quelmaVentana;
  delete g.__quelmaEvento;
});

describe('sin host', () => {
  it.each([
    ['mostrar', () => ventanaActual().mostrar()],
    ['esVisible', () => ventanaActual().esVisible()],
    ['crearVentana', () => crearVentana({ etiqueta: 'registro', pagina: 'registro.html' })],
    ['emitir', () => emitir('registro-lista')],
    ['escuchar', () => escuchar('x', () => undefined)],
    ['versionApp', () => versionApp()],
    ['abrirDialogo', () => abrirDialogo()],
    ['guardarDialogo', () => guardarDialogo()],
    ['abrirUrl', () => abrirUrl('https://wa.me/5215555555555')],
    ['reiniciar', () => reiniciar()],
    ['buscarActualizacion', () => buscarActualizacion()],
  ])('%s rechaza con un texto', async (_nombre, llamar) => {
    await expect(llamar()).rejects.toBe(SIN_HOST);
  });

  it('la ventana actual sale de la página cuando el host no la puso', () => {
    expect(ventanaActual().etiqueta).toBe('main');
  });
});

describe('con el canal de la vista web', () => {
  it('manda la operación con la etiqueta de la ventana y rechaza con el texto del host', async () => {
    globalQuelma().__quelmaVentana = 'registro';
    const mensajes = canalFalso((m) =>
      m.operacion === 'ventana:esta_maximizada' ? { ok: true } : { error: `Command ${m.operacion} not allowed by ACL` },
    );
    await expect(ventanaActual().estaMaximizada()).resolves.toBe(true);
    await expect(ventanaActual().ocultar()).rejects.toBe('Command ventana:ocultar not allowed by ACL');
    expect(mensajes[0]).toEqual({ tipo: 'plataforma', operacion: 'ventana:esta_maximizada', args: { etiqueta: 'registro' } });
  });

  it('reparte los eventos del host a sus oyentes y deja de escuchar', async () => {
    const mensajes = canalFalso(() => ({ ok: null }));
    const recibidos: unknown[] = [];
    const dejar = await escuchar<{ correo: string }>('registro-enviado', (datos, e) => recibidos.push([datos.correo, e.origen]));
    const repartir = globalQuelma().__quelmaEvento;
    expect(repartir).toBeTypeOf('function');
    repartir?.({ evento: 'registro-enviado', datos: { correo: 'a@b.mx' }, origen: 'registro' });
    repartir?.({ evento: 'otro', datos: null, origen: 'registro' });
    dejar();
    repartir?.({ evento: 'registro-enviado', datos: { correo: 'c@d.mx' }, origen: 'registro' });
    expect(recibidos).toEqual([['a@b.mx', 'registro']]);
    await Promise.resolve();
    expect(mensajes.map((m) => m.operacion)).toEqual(['evento:escuchar', 'evento:dejar_de_escuchar']);
  });
});
