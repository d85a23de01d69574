// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useCallback, useEffect, useState } from 'react';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';

vi.mock('../../plataforma/ventana', () => ({ ventanaActual: () => ({ arrastrar: async () => {}, alternarMaximizar: async () => {}, estaMaximizada: async () => true }) }));

import type { Contexto, Pantalla } from '../../contexto';
import { permisosDueno, type Permisos } from '../../nucleo';
import { cargarDatos } from '../../kit';
import { nivelesCajero } from '../../modulos/usuarios';
import { crearServicioActualizaciones } from '../actualizaciones';
import { MarcoAplicacion, textoSinPantalla, type PantallaTerminalProps } from './MarcoAplicacion';

afterEach(() => {
  cleanup();
  document.body.innerHTML = '';
});

const nube = { tono: 'bien' as const, titulo: 'Todo guardado y sincronizado', detalle: null };

function contextoDe(permisos: Permisos, consultar: Contexto['adaptador']['consultar'] = async () => []): Contexto {
  const adaptador = { nombre: 'x', apertura: { version: 27, versionAnterior: 27, respaldo: null }, consultar, consultarColumnas: async () => ({ columnas: [], valores: [] }), ejecutarLote: async () => {}, cerrar: async () => {} };
  return {
    adaptador,
    versionEsquema: 27,
    seRespaldo: false,
    gestor: {} as Contexto['gestor'],
    cliente: {} as Contexto['cliente'],
    negocio: { id: 'n', nombre: 'Tienda' },
    usuario: { id: 'u', negocioId: 'n', nombre: 'Rosa', rol: permisos.esDueno ? 'dueno' : 'cajero', permisos },
    permisos,
    usuarios: [],
    roles: [],
    haySesionEquipo: false,
    correoCuenta: null,
    sincronizacion: { aviso: { tono: 'bien', titulo: 'Todo guardado y sincronizado', detalle: null }, resumen: null, estado: null, enviarAhora: null },
    respaldos: {} as Contexto['respaldos'],
    actualizaciones: crearServicioActualizaciones({ actualizador: { buscar: async () => null } as never, reiniciar: async () => {} }),
    dispositivoId: 'd',
    accion: { negocioId: 'n', actorId: 'u', dispositivoId: 'd' },
    alCambiarUsuario: () => {},
    alDesconectarCuenta: async () => {},
    alCambiarUsuarios: async () => {},
    alTraerDeLaNube: async () => {},
  };
}

let abrirDesdePantalla: Contexto['abrirOpcion'];
const Inicio: Pantalla = ({ contexto }) => {
  abrirDesdePantalla = contexto.abrirOpcion;
  return <p>pantalla de inicio</p>;
};

const Clientes: Pantalla = ({ contexto }) => <p>clientes {contexto.intencion?.tipo ?? 'sin intención'}</p>;
function Terminal({ cotizacionId, alCerrar }: PantallaTerminalProps) {
  return (
    <div data-terminal-venta="">
      terminal {cotizacionId ?? 'sin cotización'}
      <button type="button" onClick={alCerrar}>
        cerrar terminal
      </button>
    </div>
  );
}

function montar(permisos: Permisos = permisosDueno) {
  return render(
    <MarcoAplicacion
      contexto={contextoDe(permisos)}
      nube={nube}
      Terminal={Terminal}
      pantallas={{ 'inicio.Resumen': Inicio, 'inicio.Accesos rápidos': Inicio, 'clientes.Clientes': Clientes, 'clientes.Estado de cuenta': Clientes }}
    />,
  );
}

const tecla = (key: string, extra: Partial<KeyboardEventInit> = {}) =>
  act(() => {
    document.dispatchEvent(new KeyboardEvent('keydown', { key, ctrlKey: true, bubbles: true, cancelable: true, ...extra }));
  });

describe('MarcoAplicacion', () => {
  it('el dueño empieza en el resumen con su migaja, y una clave sin pantalla muestra el aviso', async () => {
    montar();
    expect(screen.getByText('pantalla de inicio')).toBeTruthy();
    expect(document.querySelector('nav.migas')?.textContent?.replace(/\s+/g, ' ')).toBe('Inicio / Resumen');
    act(() => abrirDesdePantalla?.('caja', 'Arqueo'));
    expect(screen.getByText(textoSinPantalla)).toBeTruthy();
  });

  it('abrirOpcion ignora lo que el usuario no puede abrir y pasa la intención', () => {
    montar({ esDueno: false, niveles: nivelesCajero() });
    act(() => abrirDesdePantalla?.('contabilidad', 'Gastos'));
    expect(document.querySelector('#area-pagina')?.getAttribute('data-pantalla')).toBe('inicio.Accesos rápidos');
    act(() => abrirDesdePantalla?.('clientes', 'Estado de cuenta', { tipo: 'nuevo' }));
    expect(screen.getByText('clientes nuevo')).toBeTruthy();
  });

  it('Ctrl+T abre la terminal; con ella abierta Ctrl+K no abre la búsqueda pero Ctrl+/ sí abre los atajos', () => {
    montar();
    tecla('t');
    expect(screen.getByText('terminal sin cotización')).toBeTruthy();
    tecla('k');
    expect(screen.queryByLabelText('Buscar pantallas, productos y clientes')).toBeNull();
    tecla('/');
    expect(screen.getByText('Atajos del teclado')).toBeTruthy();
    fireEvent.click(screen.getByText('cerrar terminal'));
    expect(screen.queryByText('terminal sin cotización')).toBeNull();
  });

  it('Ctrl+P se traga; Ctrl+K abre la búsqueda; Alt+← regresa', () => {
    montar();
    const e = new KeyboardEvent('keydown', { key: 'p', ctrlKey: true, bubbles: true, cancelable: true });
    act(() => {
      document.dispatchEvent(e);
    });
    expect(e.defaultPrevented).toBe(true);
    tecla('k');
    expect(screen.getByLabelText('Buscar pantallas, productos y clientes')).toBeTruthy();
    act(() => abrirDesdePantalla?.('clientes', 'Clientes'));
    expect(screen.getByText('clientes sin intención')).toBeTruthy();
    tecla('ArrowLeft', { ctrlKey: false, altKey: true });
    expect(screen.getByText('pantalla de inicio')).toBeTruthy();
  });

  it('con un diálogo modal abierto Ctrl+T no hace nada', () => {
    montar();
    const dialogo = document.createElement('div');
    dialogo.setAttribute('role', 'dialog');
    dialogo.setAttribute('aria-modal', 'true');
    document.body.appendChild(dialogo);
    tecla('t');
    expect(screen.queryByText('terminal sin cotización')).toBeNull();
    dialogo.remove();
    tecla('t');
    expect(screen.getByText('terminal sin cotización')).toBeTruthy();
  });

  it('el cajero sin permiso de venta no tiene terminal', () => {
    montar({ esDueno: false, niveles: { ...nivelesCajero(), 'terminal.venta': 'lectura' } });
    expect(screen.queryByText('Vender')).toBeNull();
    tecla('t');
    expect(screen.queryByText('terminal sin cotización')).toBeNull();
  });

  it('las alertas esperan a que la pantalla termine de leer: el host contesta en orden y la retrasarían', async () => {
    const pedidas: string[] = [];
    let contestar: () => void = () => {};
    const lecturaPantalla = new Promise<[]>((r) => (contestar = () => r([])));
    const consultar = (sql: string) => {
      pedidas.push(sql);
      return sql === 'SELECT pantalla' ? lecturaPantalla : Promise.resolve([]);
    };
    const Lee: Pantalla = ({ contexto }) => {
      const [leido, setLeido] = useState(false);
      useEffect(() => {
        void contexto.adaptador.consultar('SELECT pantalla').then(() => setLeido(true));
      }, [contexto.adaptador]);
      return <p>{leido ? 'pantalla leída' : 'leyendo'}</p>;
    };
    render(<MarcoAplicacion contexto={contextoDe(permisosDueno, consultar)} nube={nube} Terminal={Terminal} pantallas={{ 'inicio.Resumen': Lee }} />);
    await act(() => new Promise((r) => setTimeout(r, 300)));
    expect(pedidas).toEqual(['SELECT pantalla']);

    act(() => contestar());
    expect(await screen.findByText('pantalla leída')).toBeTruthy();
    await waitFor(() => expect(pedidas.length).toBeGreaterThan(1));
    expect(pedidas[0]).toBe('SELECT pantalla');
  });
  it.each([
    { caso: 'la terminal escribió: la pantalla de abajo vuelve a leer y conserva lo que tenía', escribe: true, lecturas: 2 },
    { caso: 'la terminal no escribió: la pantalla no vuelve a leer', escribe: false, lecturas: 1 },
  ])('al cerrar la terminal, $caso', async ({ escribe, lecturas }) => {
    let leidas = 0;
    const consultar = async (sql: string) => (sql === 'SELECT existencia' ? [{ n: ++leidas }] : []);
    const Existencias: Pantalla = ({ contexto }) => {
      const [busqueda, setBusqueda] = useState('');
      const cargador = useCallback(async () => (await contexto.adaptador.consultar('SELECT existencia'))[0]?.n, [contexto.adaptador]);
      const { datos } = cargarDatos(cargador);
      return (
        <>
          <input aria-label="Buscar" value={busqueda} onChange={(e) => setBusqueda(e.target.value)} />
          <p>lectura {String(datos ?? 'ninguna')}</p>
        </>
      );
    };
    const Vende = ({ contexto, alCerrar }: PantallaTerminalProps) => (
      <button
        type="button"
        onClick={async () => {
          if (escribe) await contexto.adaptador.ejecutarLote([{ sql: 'INSERT venta', parametros: [] }]);
          alCerrar();
        }}
      >
        cobrar y salir
      </button>
    );
    render(<MarcoAplicacion contexto={contextoDe(permisosDueno, consultar)} nube={nube} Terminal={Vende} pantallas={{ 'inicio.Resumen': Existencias }} />);
    expect(await screen.findByText('lectura 1')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Buscar'), { target: { value: 'arroz' } });
    tecla('t');
    await act(async () => fireEvent.click(screen.getByText('cobrar y salir')));
    expect(await screen.findByText(`lectura ${lecturas}`)).toBeTruthy();
    await act(() => new Promise((r) => setTimeout(r, 50)));
    expect(leidas).toBe(lecturas);
    expect((screen.getByLabelText('Buscar') as HTMLInputElement).value).toBe('arroz');
  });
});
