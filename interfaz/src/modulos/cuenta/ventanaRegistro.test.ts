import { describe, expect, it, vi } from 'vitest';
import type { ManejadorEvento, OpcionesVentana } from '../../plataforma';
import { abrirVentanaRegistro, type PlataformaRegistro } from './ventanaRegistro';

function ventanaFalsa(nombre: string, registro: string[], { maximizada = false } = {}) {
  let alDestruir: (() => void) | null = null;
  return {
    destruir: () => alDestruir?.(),
    mostrar: vi.fn(async () => void registro.push(`${nombre}:mostrar`)),
    ocultar: vi.fn(async () => void registro.push(`${nombre}:ocultar`)),
    enfocar: vi.fn(async () => void registro.push(`${nombre}:enfocar`)),
    estaMaximizada: async () => maximizada,
    factorEscala: async () => 2,
    posicionExterior: async () => ({ x: 200, y: 100 }),
    tamanoInterior: async () => ({ ancho: 2048, alto: 1536 }),
    alDestruirse: async (m: () => void) => {
      alDestruir = m;
      return () => (alDestruir = null);
    },
  };
}

function plataformaFalsa({ existe = false, maximizada = false, lista = true } = {}) {
  const registro: string[] = [];
  const principal = ventanaFalsa('main', registro, { maximizada });
  const nueva = ventanaFalsa('registro', registro);
  const oyentes: ManejadorEvento[] = [];
  let creada: OpcionesVentana | null = null;
  let pasarEspera: () => void = () => undefined;
  const p: PlataformaRegistro = {
    obtenerVentana: async () => (existe ? nueva : null),
    crearVentana: async (o) => {
      creada = o;
      registro.push('crear');
      // La página avisa de otra ventana primero (no cuenta) y luego de la suya.
      if (lista) queueMicrotask(() => oyentes.forEach((m) => (m(null, { evento: 'registro-lista', origen: 'main' }), m(null, { evento: 'registro-lista', origen: 'registro' }))));
      return nueva;
    },
    principal: () => principal,
    escuchar: (async (_e: string, m: ManejadorEvento) => {
      oyentes.push(m);
      return () => undefined;
    }) as PlataformaRegistro['escuchar'],
    esperar: (ms) => {
      registro.push(`esperar:${ms}`);
      return new Promise((r) => (pasarEspera = r));
    },
  };
  return { p, registro, principal, nueva, creada: () => creada, pasarEspera: () => pasarEspera() };
}

describe('abrir la ventana de registro', () => {
  it('si ya existe solo la enfoca', async () => {
    const f = plataformaFalsa({ existe: true });
    await abrirVentanaRegistro(f.p);
    expect(f.registro).toEqual(['registro:enfocar']);
  });

  it('la crea sobre la principal en unidades lógicas, espera su aviso, la muestra y oculta main', async () => {
    const f = plataformaFalsa();
    await abrirVentanaRegistro(f.p);
    expect(f.creada()).toEqual({
      etiqueta: 'registro',
      pagina: 'registro.html',
      titulo: 'Crear cuenta · Quelma',
      anchoMinimo: 800,
      altoMinimo: 600,
      visible: false,
      marcoNativo: false,
      x: 100,
      y: 50,
      ancho: 1024,
      alto: 768,
    });
    expect(f.registro).toEqual(['crear', 'esperar:3000', 'registro:mostrar', 'registro:enfocar', 'main:ocultar']);
    // Cerrada por cualquier medio, main vuelve.
    f.nueva.destruir();
    await vi.waitFor(() => expect(f.registro.slice(-2)).toEqual(['main:mostrar', 'main:enfocar']));
  });

  it('con main maximizada la crea maximizada; sin aviso de la página la muestra a los 3000 ms', async () => {
    const f = plataformaFalsa({ maximizada: true, lista: false });
    const abierta = abrirVentanaRegistro(f.p);
    await vi.waitFor(() => expect(f.registro).toContain('esperar:3000'));
    expect(f.creada()).toMatchObject({ maximizada: true });
    expect(f.creada()).not.toHaveProperty('x');
    expect(f.registro).not.toContain('registro:mostrar');
    f.pasarEspera();
    await abierta;
    expect(f.registro.slice(-3)).toEqual(['registro:mostrar', 'registro:enfocar', 'main:ocultar']);
  });

  it('un error al crearla falla con su texto y deja main como estaba', async () => {
    const f = plataformaFalsa();
    f.p.crearVentana = async () => Promise.reject(new Error('Ya existe una ventana con la etiqueta registro'));
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(abrirVentanaRegistro(f.p)).rejects.toThrow('Ya existe una ventana');
    expect(error.mock.calls[0]?.[0]).toBe('No se pudo abrir la ventana de registro');
    expect(f.principal.ocultar).not.toHaveBeenCalled();
    error.mockRestore();
  });
});
