// El enlace que corre en la aplicación, sobre el host real y la nube falsa con
// un reloj falso: el resumen cada 5 s, la vuelta adelantada a 2 s cuando crecen
// los pendientes, y los eventos de la ventana a lo más uno cada 15 s.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { crearGeneradorId } from '../../src/nucleo';
import type { ClienteApi } from '../../src/modulos/nube/cliente';
import { crearEnlaceSincronizacion, type EnlaceSincronizacion, type EscucharVentana, type GestorSesion } from '../../src/modulos/sincronizacion';
import { usarNubeFalsa } from '../ayudantes/usarNubeFalsa';
import { abrirEscenarioNube, NEGOCIO, type EscenarioNube } from '../ayudantes/escenarios/nube';
import { sesionIniciada } from '../ayudantes/cuentaNube';
import { relojFalso, type RelojFalso } from '../ayudantes/relojFalso';

const nube = usarNubeFalsa();
const nuevoId = crearGeneradorId();

describe('el enlace de la sincronización', () => {
  let e: EscenarioNube;
  let cliente: ClienteApi;
  let gestor: GestorSesion;
  let reloj: RelojFalso;
  let enlace: EnlaceSincronizacion | null = null;
  let oyentes: Map<string, () => void>;
  const escucharVentana: EscucharVentana = (evento, accion) => {
    oyentes.set(evento, accion);
    return () => oyentes.delete(evento);
  };

  beforeAll(async () => {
    e = await abrirEscenarioNube();
  }, 60_000);
  afterAll(async () => {
    await e?.cerrar();
  });
  beforeEach(async () => {
    e.activar();
    ({ cliente, gestor } = await sesionIniciada(nube()));
    gestor.detener();
    oyentes = new Map();
    reloj = relojFalso(Date.now());
    // Todo lo que dejó el escenario ya subió.
    await e.ejecutar("UPDATE cola_cambios SET enviado_en = '2025-03-04T00:00:00.000Z' WHERE enviado_en IS NULL AND rechazado_en IS NULL");
  });
  afterEach(() => {
    enlace?.detener();
    enlace = null;
  });

  const abrir = (negocioId: string | null) => {
    enlace = crearEnlaceSincronizacion({
      adaptador: e.adaptador,
      gestor,
      cliente,
      negocioEquipoId: NEGOCIO,
      negocioId,
      alCambiar: () => undefined,
      temporizadores: reloj,
      escucharVentana,
      programador: { azar: () => 0.5 },
    });
    return enlace;
  };
  const encolarCategoria = async () => {
    const id = nuevoId();
    const en = new Date(reloj.ahora()).toISOString();
    await e.host.invocar('ejecutar_lote', {
      sentencias: [
        { sql: 'INSERT INTO categoria (id, negocio_id, creado_en, version, nombre) VALUES (?, ?, ?, 1, ?)', parametros: [id, NEGOCIO, en, `Nueva ${id}`] },
        {
          sql: "INSERT INTO cola_cambios (id, negocio_id, creado_en, entidad, entidad_id, operacion) VALUES (?, ?, ?, 'categoria', ?, 'crear')",
          parametros: [nuevoId(), NEGOCIO, en, id],
        },
      ],
    });
    return id;
  };
  const lotes = () => nube().peticiones.filter((p) => p.metodo === 'enviarLoteSync').length;

  it('lee el resumen enseguida y cada 5 s; si crecen los pendientes, la vuelta se adelanta a 2 s y sube', async () => {
    const en = abrir(NEGOCIO);
    await vi.waitFor(() => expect(en.resumen()).toMatchObject({ pendientes: 0 }));
    // Primera vuelta a los 3 s: nada que subir, la siguiente a los 20 s.
    await reloj.avanzar(3000);
    await vi.waitFor(() => expect(en.estado()?.ultimo).toEqual({ tipo: 'sin_pendientes' }));
    expect(reloj.esperas()).toContain(20000);

    const id = await encolarCategoria();
    await reloj.avanzar(2000, { soltar: false });
    await vi.waitFor(() => expect(en.resumen()?.pendientes).toBe(1));
    // La vuelta quedó a 2 s de esta lectura, antes que los 20 s.
    expect(reloj.proxima()).toBe(2000);
    await reloj.avanzar(2000, { soltar: false });
    await vi.waitFor(() => expect(en.resumen()?.pendientes).toBe(0));
    expect(en.estado()?.ultimo).toEqual({ tipo: 'enviado', enviados: 1, rechazados: 0, hayMas: false });
    expect(nube().documentos(NEGOCIO).map((d) => d.id)).toEqual([id]);
  });

  it('el foco o la red de vuelta intentan subir, a lo más una vez cada 15 s', async () => {
    const en = abrir(NEGOCIO);
    await vi.waitFor(() => expect(en.resumen()).not.toBeNull());
    await encolarCategoria();
    oyentes.get('focus')?.();
    await vi.waitFor(() => expect(en.estado()?.ultimo?.tipo).toBe('enviado'));
    expect(lotes()).toBe(1);

    await encolarCategoria();
    await reloj.avanzar(10000, { soltar: false });
    oyentes.get('focus')?.();
    oyentes.get('online')?.();
    await new Promise((r) => setTimeout(r, 100));
    expect(lotes()).toBe(1);
    await reloj.avanzar(5000, { soltar: false });
    oyentes.get('online')?.();
    await vi.waitFor(() => expect(lotes()).toBe(2));
  });

  it('sin negocio de sesión lee el resumen pero no sube ni escucha la ventana', async () => {
    await encolarCategoria();
    const en = abrir(null);
    expect(en.enviarAhora).toBeNull();
    await vi.waitFor(() => expect(en.resumen()?.pendientes).toBe(1));
    expect(reloj.esperas()).toEqual([5000]);
    expect(oyentes.size).toBe(0);
    expect(en.estado()).toBeNull();
  });

  it('al detenerse quita todo: ni lecturas, ni vueltas, ni oyentes', async () => {
    const en = abrir(NEGOCIO);
    await vi.waitFor(() => expect(en.resumen()).not.toBeNull());
    en.detener();
    expect(reloj.esperas()).toEqual([]);
    expect(oyentes.size).toBe(0);
  });
});
