// @vitest-environment jsdom
// Los recorridos del arranque sobre la base real, con un gestor de sesión de
// prueba y la restauración de la nube sustituida: qué fase se ve y a dónde lleva.
import { StrictMode, useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';

vi.mock('../../src/shell/arranque/ventanaPrincipal', () => ({ mostrarVentanaPrincipal: vi.fn() }));

import { abrirHost, type HostPrueba } from '../ayudantes/host';
import { establecerTransporte } from '../../src/plataforma';
import { abrirBaseDatos, type AdaptadorBase } from '../../src/plataforma/baseDatos';
import type { Contexto } from '../../src/contexto';
import type { ClienteApi } from '../../src/modulos/nube';
import type { PropsPantallaAcceso } from '../../src/modulos/cuenta';
import type { ResultadoRestauracion } from '../../src/modulos/restauracion';
import type { ComandosCopias, ServicioRespaldos } from '../../src/modulos/respaldos';
import type { EstadoSesion, GestorSesion } from '../../src/modulos/sincronizacion';
import { vincularEquipoANegocio } from '../../src/modulos/usuarios';
import { crearServicioActualizaciones } from '../../src/shell/actualizaciones';
import { Aplicacion } from '../../src/shell/arranque/Aplicacion';
import type { SesionParaEquipo } from '../../src/shell/arranque/preparacion';
import { registroPantallas } from '../../src/shell/marco/pantallas';

const A = { id: '01900000-0000-7000-8000-0000000000a1', nombre: 'Tienda A' };
const B = { id: '01900000-0000-7000-8000-0000000000b1', nombre: 'Tienda B' };
const ROSA = { id: '01900000-0000-7000-8000-0000000000d1', nombre: 'Rosa', rol: 'dueno' as const };
const AHORA = '2026-03-10T18:00:00.000Z';

let host: HostPrueba | null = null;
afterEach(async () => {
  cleanup();
  await host?.cerrar();
  host = null;
});

async function base(): Promise<AdaptadorBase> {
  host = await abrirHost();
  const h = host;
  establecerTransporte((nombre, args) => h.invocar(nombre, args));
  return abrirBaseDatos('quelma.db');
}

/** Un gestor de sesión que publica lo que la prueba le dice. */
function gestorFalso(alRestaurar: EstadoSesion) {
  let estado: EstadoSesion = { tipo: 'cargando' };
  const oyentes = new Set<(e: EstadoSesion) => void>();
  const publicar = (e: EstadoSesion) => {
    estado = e;
    for (const o of [...oyentes]) o(e);
  };
  const gestor: GestorSesion & { publicar: typeof publicar } = {
    estado: () => estado,
    suscribir(o) {
      oyentes.add(o);
      return () => oyentes.delete(o);
    },
    restaurar: vi.fn(async () => publicar(alRestaurar)),
    iniciarSesion: async () => ({ ok: true as const }),
    obtenerAcceso: vi.fn(async () => null),
    cerrarSesion: vi.fn(async () => publicar({ tipo: 'sin_sesion' })),
    actualizarCorreo: async () => {},
    detener: vi.fn(),
    publicar,
  };
  return gestor;
}

const activa = (negocio: { id: string; nombre: string }, usuario = ROSA): EstadoSesion => ({
  tipo: 'activa',
  usuario,
  negocio,
  correo: 'rosa@example.com',
  conectada: true,
  revisando: false,
});

function AccesoDePrueba({ pin, panel }: PropsPantallaAcceso) {
  return (
    <div data-testid="acceso">
      <p>Usuarios con PIN: {pin.usuarios.map((u) => u.nombre).join(', ') || 'ninguno'}</p>
      {panel}
    </div>
  );
}

/** La primera pantalla del dueño, para poder pedir cosas al contexto. */
function PantallaDePrueba({ contexto }: { contexto: Contexto }) {
  const [error, setError] = useState<string | null>(null);
  return (
    <div>
      <p>Dentro como {contexto.usuario.nombre} en {contexto.negocio.nombre}</p>
      <button type="button" onClick={() => contexto.alCambiarUsuarios().then(() => setError('sin error'), (e: unknown) => setError(String(e)))}>
        Recargar usuarios
      </button>
      <button type="button" onClick={contexto.alCambiarUsuario}>
        Salir
      </button>
      {error && <p>Respuesta: {error}</p>}
    </div>
  );
}

function montar(
  adaptador: AdaptadorBase,
  gestor: GestorSesion,
  restaurar: (s: SesionParaEquipo, alAvanzar: (p: number) => void) => Promise<ResultadoRestauracion>,
) {
  const copiarSiToca = vi.fn(async () => ({ tipo: 'no_toca' }));
  const respaldos = {
    comandos: { listarCopias: async () => [] } as unknown as ComandosCopias,
    servicio: { copiarSiToca, copiarAhora: copiarSiToca, estado: () => ({ copiando: false, fallo: false }), suscribir: () => () => {} } as unknown as ServicioRespaldos,
  };
  const actualizaciones = crearServicioActualizaciones({
    actualizador: { buscar: async () => null } as never,
    reiniciar: async () => {},
  });
  const cliente = { enviarLoteSync: async () => ({ ok: false, error: { tipo: 'sin_conexion' } }) } as unknown as ClienteApi;
  render(
    <StrictMode>
      <Aplicacion
        adaptador={adaptador}
        versionEsquema={27}
        seRespaldo={false}
        respaldos={respaldos}
        actualizaciones={actualizaciones}
        crearCliente={() => cliente}
        crearGestor={() => gestor}
        restaurar={restaurar}
        PantallaAcceso={AccesoDePrueba}
        pantallas={{ ...registroPantallas, 'inicio.Resumen': PantallaDePrueba }}
      />
    </StrictMode>,
  );
  return { copiarSiToca };
}

const fase = () => document.querySelector<HTMLElement>('[data-fase]')?.dataset.fase;
const esperarFase = (f: string) => waitFor(() => expect(fase()).toBe(f), { timeout: 10000 });

describe('arranque', () => {
  it('la primera vez, sin sesión ni negocio, muestra el acceso con el panel de una computadora nueva', async () => {
    const a = await base();
    const g = gestorFalso({ tipo: 'sin_sesion' });
    const r = vi.fn();
    montar(a, g, r);
    await esperarFase('acceso');
    expect(screen.getByText('Usuarios con PIN: ninguno')).toBeTruthy();
    expect(screen.getAllByText('¿Ya tienes cuenta?').length).toBeGreaterThan(0);
    expect(r).not.toHaveBeenCalled();
    expect(g.restaurar).toHaveBeenCalledOnce();
  });

  it('con sesión y sin negocio restaura, avisa, y "Continuar" entra como dueño', async () => {
    const a = await base();
    const restaurar = vi.fn(async (s: SesionParaEquipo) => {
      await a.ejecutarLote([{ sql: 'INSERT INTO negocio (id, nombre, creado_en) VALUES (?, ?, ?)', parametros: [s.negocio.id, s.negocio.nombre, AHORA] }]);
      return { tipo: 'restaurado' } as const;
    });
    const { copiarSiToca } = montar(a, gestorFalso(activa(A)), restaurar);
    await esperarFase('aviso_restaurado');
    expect(screen.getByText('Listo. Ya están los datos de tu negocio')).toBeTruthy();
    expect(restaurar).toHaveBeenCalledOnce();
    // La copia del día sale de un efecto que corre tras pintar el aviso: con la máquina ocupada llega después.
    await waitFor(() => expect(copiarSiToca).toHaveBeenCalled());
    fireEvent.click(screen.getByText('Continuar'));
    await esperarFase('sistema');
    expect(await screen.findByText('Dentro como Rosa en Tienda A')).toBeTruthy();
    expect(document.querySelector('nav.migas')?.textContent?.replace(/\s+/g, ' ')).toBe('Inicio / Resumen');
  });

  it('si la nube no tenía nada, ata el equipo y el dueño solo entra sin PIN; al salir pide PIN', async () => {
    const a = await base();
    montar(a, gestorFalso(activa(A)), async () => ({ tipo: 'sin_datos' }));
    await esperarFase('sistema');
    expect(await screen.findByText('Dentro como Rosa en Tienda A')).toBeTruthy();
    fireEvent.click(screen.getByText('Salir'));
    await esperarFase('acceso');
  });

  it('un equipo de la tienda A con sesión de la tienda B es de otro negocio', async () => {
    const a = await base();
    await vincularEquipoANegocio(a, { negocio: A, dueno: { id: ROSA.id, nombre: ROSA.nombre }, ahora: AHORA });
    const g = gestorFalso(activa(B, { ...ROSA, id: '01900000-0000-7000-8000-0000000000d2' }));
    montar(a, g, async () => ({ tipo: 'sin_datos' }));
    await esperarFase('otro_negocio');
    expect(screen.getByText('Este equipo es de otro negocio')).toBeTruthy();
    fireEvent.click(screen.getByText('Cerrar sesión'));
    await waitFor(() => expect(g.cerrarSesion).toHaveBeenCalled());
    await esperarFase('acceso');
  });

  it('una sesión de cajero no entra sola: ata el equipo y pide PIN', async () => {
    const a = await base();
    montar(a, gestorFalso(activa(A, { id: '01900000-0000-7000-8000-0000000000c1', nombre: 'Carlos', rol: 'cajero' } as never)), async () => ({
      tipo: 'sin_datos',
    }));
    await esperarFase('acceso');
    expect(await a.consultar("SELECT valor FROM ajuste_dispositivo WHERE clave = 'negocio_id'")).toEqual([{ valor: A.id }]);
    expect(await a.consultar("SELECT id FROM usuario WHERE rol = 'dueno'")).toEqual([]);
  });

  it('una preparación vieja que termina tarde no pisa a la nueva', async () => {
    const a = await base();
    let soltar: (r: ResultadoRestauracion) => void = () => {};
    const restaurar = vi.fn(() => new Promise<ResultadoRestauracion>((res) => (soltar = res)));
    const g = gestorFalso(activa(A));
    montar(a, g, restaurar);
    await esperarFase('restaurando');
    // La sesión se cierra mientras baja la tienda A.
    act(() => g.publicar({ tipo: 'sin_sesion' }));
    await act(async () => {
      await a.ejecutarLote([{ sql: 'INSERT INTO negocio (id, nombre, creado_en) VALUES (?, ?, ?)', parametros: [A.id, A.nombre, AHORA] }]);
      soltar({ tipo: 'restaurado' });
    });
    await esperarFase('acceso');
    // La respuesta vieja no dejó nada: al volver la sesión se entra directo, sin el aviso de "ya están tus datos".
    await new Promise((r) => setTimeout(r, 300));
    expect(fase()).toBe('acceso');
    act(() => g.publicar(activa(A)));
    await esperarFase('sistema');
    expect(restaurar).toHaveBeenCalledOnce();
  });

  it('sin conexión, volver el internet o el foco revisa la sesión a lo más cada 15 s', async () => {
    const a = await base();
    const g = gestorFalso({ ...activa(A), conectada: false } as EstadoSesion);
    montar(a, g, async () => ({ tipo: 'sin_datos' }));
    await esperarFase('sistema');
    let ahora = 1_000_000;
    const reloj = vi.spyOn(Date, 'now').mockImplementation(() => ahora);
    const forzadas = () => vi.mocked(g.obtenerAcceso).mock.calls.filter(([o]) => o?.forzar === true).length;
    act(() => void window.dispatchEvent(new Event('online')));
    act(() => void window.dispatchEvent(new Event('focus')));
    expect(forzadas()).toBe(1);
    ahora += 15_000;
    act(() => void window.dispatchEvent(new Event('focus')));
    expect(forzadas()).toBe(2);
    reloj.mockRestore();
  });

  it('si falla recargar los usuarios, el marco sigue y la pantalla recibe el error', async () => {
    const a = await base();
    let fallar = false;
    const envuelto: AdaptadorBase = {
      ...a,
      apertura: a.apertura,
      nombre: a.nombre,
      ejecutarLote: (s) => a.ejecutarLote(s),
      cerrar: () => a.cerrar(),
      consultar: (sql, p) => (fallar && /FROM rol\b/.test(sql) ? Promise.reject(new Error('disco lleno')) : a.consultar(sql, p)),
    };
    montar(envuelto, gestorFalso(activa(A)), async () => ({ tipo: 'sin_datos' }));
    expect(await screen.findByText('Dentro como Rosa en Tienda A', {}, { timeout: 10000 })).toBeTruthy();
    fallar = true;
    fireEvent.click(screen.getByText('Recargar usuarios'));
    expect(await screen.findByText('Respuesta: Error: disco lleno')).toBeTruthy();
    expect(fase()).toBe('sistema');
    expect(screen.getByText('Dentro como Rosa en Tienda A')).toBeTruthy();
    fallar = false;
    fireEvent.click(screen.getByText('Recargar usuarios'));
    expect(await screen.findByText('Respuesta: sin error')).toBeTruthy();
  });
});
