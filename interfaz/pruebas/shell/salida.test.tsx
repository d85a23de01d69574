// @vitest-environment jsdom
// Las revisiones de salida contra la base real: corte pendiente por turno y falta de PIN.
import { describe, expect, it, vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { abrirCaja } from '../../src/modulos/caja';
import { listarUsuarios } from '../../src/modulos/usuarios';
import type { Contexto } from '../../src/contexto';
import { usarSalida } from '../../src/shell/cuenta/usarSalida';
import { usarEscenarioCaja, type EscenarioCaja } from '../ayudantes/escenarios/caja';
import { DUENO, NEGOCIO } from '../ayudantes/escenarios/usuarios';

let e: EscenarioCaja;
usarEscenarioCaja((x) => (e = x));

async function salida(usuarioId: string, usuarios?: Contexto['usuarios']) {
  const alCambiarUsuario = vi.fn();
  const lista = usuarios ?? (await listarUsuarios(e.adaptador, NEGOCIO));
  const contexto = {
    adaptador: e.adaptador,
    negocio: { id: NEGOCIO, nombre: 'x' },
    usuario: { id: usuarioId, negocioId: NEGOCIO, nombre: 'x', rol: 'cajero' as const, permisos: { esDueno: false, niveles: {} } },
    usuarios: lista,
    alCambiarUsuario,
  };
  const { result } = renderHook(() => usarSalida(contexto));
  return { result, alCambiarUsuario };
}

describe('usarSalida', () => {
  it('la cajera que abrió por turno ve el aviso de corte; "Salir sin hacer corte" la saca porque tiene PIN', async () => {
    await e.ejecutar("UPDATE negocio SET corte_modo = 'por_turno'");
    await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 50000 }, e.caja);
    const { result, alCambiarUsuario } = await salida(e.cajera);
    await act(() => result.current.pedirSalir());
    expect(result.current.aviso).toBe('corte');
    expect(alCambiarUsuario).not.toHaveBeenCalled();
    act(() => result.current.salir());
    expect(alCambiarUsuario).toHaveBeenCalledOnce();
  });

  it('con corte libre sale directo si tiene PIN', async () => {
    await e.ejecutar("UPDATE negocio SET corte_modo = 'libre'");
    await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 50000 }, e.caja);
    const { result, alCambiarUsuario } = await salida(e.cajera);
    await act(() => result.current.pedirSalir());
    expect(result.current.aviso).toBeNull();
    expect(alCambiarUsuario).toHaveBeenCalledOnce();
  });

  it('quien no tiene PIN recibe el aviso; "Volver" lo quita y "Salir sin PIN" sale', async () => {
    const usuarios = (await listarUsuarios(e.adaptador, NEGOCIO)).map((u) => (u.id === DUENO ? { ...u, tienePin: false } : u));
    const { result, alCambiarUsuario } = await salida(DUENO, usuarios);
    await act(() => result.current.pedirSalir());
    expect(result.current.aviso).toBe('sin_pin');
    act(() => result.current.volver());
    expect(result.current.aviso).toBeNull();
    await act(() => result.current.pedirSalir());
    act(() => result.current.salir());
    expect(alCambiarUsuario).toHaveBeenCalledOnce();
  });

  it('si no se puede leer la caja, la salida sigue a la revisión del PIN', async () => {
    const alCambiarUsuario = vi.fn();
    const contexto = {
      adaptador: { ...e.adaptador, consultar: () => Promise.reject(new Error('sin base')) },
      negocio: { id: NEGOCIO, nombre: 'x' },
      usuario: { id: e.cajera, negocioId: NEGOCIO, nombre: 'x', rol: 'cajero' as const, permisos: { esDueno: false, niveles: {} } },
      usuarios: await listarUsuarios(e.adaptador, NEGOCIO),
      alCambiarUsuario,
    };
    const anotar = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { result } = renderHook(() => usarSalida(contexto));
    await act(() => result.current.pedirSalir());
    expect(alCambiarUsuario).toHaveBeenCalledOnce();
    anotar.mockRestore();
  });
});
