// @vitest-environment jsdom
// La pantalla de actividad con filas del host real: el día y su navegación,
// las frases, los filtros en memoria, la persona que vuelve a consultar, el
// tope de 200, la gráfica de ventas y el fallo de lectura con su reintento.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { crearUsuario, listarUsuarios, type UsuarioListado } from '../../src/modulos/usuarios';
import { PantallaActividad } from '../../src/modulos/bitacora';
import type { AdaptadorBase } from '../../src/plataforma/baseDatos';
import { contextoPrueba, usarHoraFija } from '../ayudantes/contexto';
import { abrirEscenario, DUENO, NEGOCIO, type Escenario } from '../ayudantes/escenarios/usuarios';
import { escribirFilas, fijarZona, type FilaEscrita } from '../ayudantes/escenarios/bitacora';

// Lunes 10 de marzo de 2025, 12:30 en la Ciudad de México.
const AHORA = '2025-03-10T18:30:00.000Z';

describe('PantallaActividad', () => {
  let e: Escenario;
  let carla: string;
  let usuarios: UsuarioListado[];
  let regresarZona: () => void;

  beforeAll(async () => {
    regresarZona = fijarZona('America/Mexico_City');
    e = await abrirEscenario();
    carla = (await crearUsuario({ ...e.como(DUENO), nombre: 'Carla', rolId: e.roles.cajero, pin: '1357' }, e.deps)).id;
    usuarios = await listarUsuarios(e.adaptador, NEGOCIO);
    const venta = (actorId: string, en: string, total: number): FilaEscrita => ({
      actorId,
      en,
      accion: 'registrar_venta',
      entidad: 'venta',
      valorNuevo: { totalCentavos: total },
    });
    await escribirFilas(e, [
      { actorId: DUENO, en: '2025-03-10T15:00:00.000Z', accion: 'abrir_caja', valorNuevo: { fondoInicialCentavos: 50000 } },
      venta(carla, '2025-03-10T16:00:00.000Z', 12000),
      venta(carla, '2025-03-10T16:30:00.000Z', 5000),
      {
        actorId: DUENO,
        en: '2025-03-10T17:00:00.000Z',
        accion: 'anular_venta',
        entidad: 'venta',
        valorNuevo: { totalCentavos: 5000, folio: 2 },
        motivo: 'Se equivocó de producto',
      },
      venta(DUENO, '2025-03-10T17:30:00.000Z', 100),
      // Lunes 3 de marzo: 250 filas, las 10 más viejas son ventas de Carla.
      ...Array.from({ length: 10 }, (_, i) => venta(carla, new Date(Date.parse('2025-03-03T15:00:00.000Z') + i * 1000).toISOString(), 100)),
      ...Array.from(
        { length: 240 },
        (_, i): FilaEscrita => ({
          actorId: DUENO,
          en: new Date(Date.parse('2025-03-03T16:00:00.000Z') + i * 1000).toISOString(),
          accion: 'abrir_cajon',
        }),
      ),
    ]);
  });

  afterAll(async () => {
    await e?.cerrar();
    regresarZona();
  });
  usarHoraFija(AHORA);
  afterEach(cleanup);

  /** Un adaptador que anota cada consulta y puede hacerse esperar o fallar a voluntad. */
  function espia() {
    const estado = { consultas: [] as unknown[][], fallar: false, espera: Promise.resolve() };
    const adaptador: AdaptadorBase = {
      ...e.adaptador,
      consultar: async (sql, parametros = []) => {
        estado.consultas.push(parametros);
        await estado.espera;
        if (estado.fallar) throw 'no such table: bitacora_auditoria';
        return e.adaptador.consultar(sql, parametros);
      },
    };
    return { adaptador, estado };
  }

  function mostrar(adaptador: AdaptadorBase = e.adaptador) {
    const contexto = contextoPrueba(e, { adaptador, usuarios });
    return render(<PantallaActividad contexto={contexto} />);
  }

  const frases = () => Array.from(document.querySelectorAll('.actividad-frase')).map((p) => p.textContent);
  const tarjetaLista = () => screen.getByRole('heading', { level: 2, name: /marzo/ }).closest('section')!;

  it('muestra el día de hoy con sus frases, horas, motivo y la gráfica de ventas', async () => {
    mostrar();
    await waitFor(() => expect(frases()).toHaveLength(5));
    expect(frases()).toEqual([
      'Rosa Vendió $1.00',
      'Rosa Canceló una venta de $50.00, ticket 0000002',
      'Carla Vendió $50.00',
      'Carla Vendió $120.00',
      'Rosa Abrió la caja con $500.00 de fondo',
    ]);
    expect(document.querySelector('.actividad-frase strong')?.textContent).toBe('Rosa');
    const filas = document.querySelectorAll('.actividad-fila');
    expect(filas[1]?.querySelector('.actividad-hora')?.textContent).toBe('11:00 a. m.');
    expect(filas[1]?.querySelector('.actividad-motivo')?.textContent).toBe('Se equivocó de producto');
    expect(filas[1]?.querySelector('.actividad-categoria-cancelacion')).not.toBeNull();
    expect(filas[0]?.querySelector('.actividad-motivo')).toBeNull();

    expect(screen.getByText('Hoy, lunes 10 de marzo', { selector: '.actividad-navegador-texto' })).toBeTruthy();
    expect(within(tarjetaLista()).getByRole('heading', { name: 'Hoy, lunes 10 de marzo' })).toBeTruthy();
    expect(within(tarjetaLista()).getByText('5 movimientos')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Día anterior' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Día siguiente' })).toBeNull();
    expect(screen.queryByText(/Se muestran los/)).toBeNull();

    const grafica = screen.getByRole('heading', { name: 'Ventas por persona' }).closest('section')!;
    const barras = Array.from(grafica.querySelectorAll('.grafica-barras-fila')).map((f) => f.textContent);
    expect(barras).toEqual(['Carla2 tickets', 'Rosa1 ticket']);
  });

  it('filtra en memoria por tipo y por palabras sin volver a consultar', async () => {
    const { adaptador, estado } = espia();
    mostrar(adaptador);
    await waitFor(() => expect(frases()).toHaveLength(5));
    const usuario = userEvent.setup();

    await usuario.click(screen.getByRole('button', { name: 'Ver cancelaciones' }));
    expect(frases()).toEqual(['Rosa Canceló una venta de $50.00, ticket 0000002']);
    expect(screen.getByRole('button', { name: 'Cancelaciones' }).getAttribute('aria-pressed')).toBe('true');
    expect(screen.queryByRole('button', { name: 'Ver cancelaciones' })).toBeNull();
    expect(within(tarjetaLista()).getByText('1 movimiento')).toBeTruthy();

    await usuario.click(screen.getByRole('button', { name: 'Todo' }));
    const busqueda = screen.getByRole('searchbox', { name: 'Buscar en la actividad' });
    await usuario.type(busqueda, 'cancelo');
    expect(frases()).toEqual(['Rosa Canceló una venta de $50.00, ticket 0000002']);
    await usuario.clear(busqueda);
    await usuario.type(busqueda, 'EQUIVOCO');
    expect(frases()).toEqual(['Rosa Canceló una venta de $50.00, ticket 0000002']);
    await usuario.clear(busqueda);
    await usuario.type(busqueda, 'carla');
    expect(frases()).toEqual(['Carla Vendió $50.00', 'Carla Vendió $120.00']);

    await usuario.click(screen.getByRole('button', { name: 'Caja' }));
    expect(frases()).toEqual([]);
    expect(screen.getByText('No hay actividad')).toBeTruthy();
    expect(screen.getByText('Prueba con otro filtro o con otras palabras.')).toBeTruthy();
    expect(estado.consultas).toHaveLength(1);
  });

  it('se mueve de día con las flechas y con "Ir a otro día", sin pasar de hoy', async () => {
    mostrar();
    await waitFor(() => expect(frases()).toHaveLength(5));
    const usuario = userEvent.setup();

    await usuario.click(screen.getByRole('button', { name: 'Día anterior' }));
    await screen.findByText('Nadie hizo nada ese día.');
    expect(screen.getByText('Domingo 9 de marzo', { selector: '.actividad-navegador-texto' })).toBeTruthy();
    expect(within(tarjetaLista()).getByRole('heading', { name: 'Domingo 9 de marzo' })).toBeTruthy();
    expect(within(tarjetaLista()).getByText('0 movimientos')).toBeTruthy();
    expect(screen.queryByRole('heading', { name: 'Ventas por persona' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Ver cancelaciones' })).toBeTruthy();

    await usuario.click(screen.getByRole('button', { name: 'Día siguiente' }));
    await waitFor(() => expect(frases()).toHaveLength(5));
    expect(screen.queryByRole('button', { name: 'Día siguiente' })).toBeNull();

    const campo = screen.getByLabelText('Ir a otro día') as HTMLInputElement;
    expect(campo.max).toBe('2025-03-10');
    fireEvent.change(campo, { target: { value: '2025-03-11' } });
    expect(screen.getByText('Hoy, lunes 10 de marzo', { selector: '.actividad-navegador-texto' })).toBeTruthy();
    expect(campo.value).toBe('2025-03-10');
    fireEvent.change(campo, { target: { value: '2025-03-03' } });
    await screen.findByText('Lunes 3 de marzo', { selector: '.actividad-navegador-texto' });
  });

  it('un día con 250 filas muestra las 200 más nuevas y el aviso; elegir persona consulta solo sus filas', async () => {
    const { adaptador, estado } = espia();
    mostrar(adaptador);
    await waitFor(() => expect(frases()).toHaveLength(5));
    fireEvent.change(screen.getByLabelText('Ir a otro día'), { target: { value: '2025-03-03' } });
    // La lista dice las 200 y monta solo una ventana de ellas.
    expect(await screen.findByText('200 movimientos')).toBeTruthy();
    expect(frases().length).toBeGreaterThan(0);
    expect(frases().length).toBeLessThan(200);
    expect(new Set(frases())).toEqual(new Set(['Rosa Abrió el cajón sin venta']));
    expect(screen.getByText('Se muestran los 200 más recientes. Elige una persona para ver menos.')).toBeTruthy();
    expect(screen.queryByRole('heading', { name: 'Ventas por persona' })).toBeNull();

    await userEvent.setup().selectOptions(screen.getByLabelText('Persona'), carla);
    await waitFor(() => expect(frases()).toHaveLength(10));
    expect(new Set(frases())).toEqual(new Set(['Carla Vendió $1.00']));
    expect(screen.queryByText(/Se muestran los/)).toBeNull();
    expect(screen.getByRole('heading', { name: 'Ventas por persona' })).toBeTruthy();
    expect(estado.consultas.at(-1)).toContain(carla);
    expect(estado.consultas).toHaveLength(3);
  });

  it('si la lectura falla muestra el aviso y "Intentar de nuevo" vuelve a leer', async () => {
    const { adaptador, estado } = espia();
    estado.fallar = true;
    mostrar(adaptador);
    await screen.findByText('No se pudieron leer los datos. Intenta de nuevo.');
    expect(frases()).toEqual([]);
    estado.fallar = false;
    await userEvent.setup().click(screen.getByRole('button', { name: 'Intentar de nuevo' }));
    await waitFor(() => expect(frases()).toHaveLength(5));
    expect(screen.queryByText('No se pudieron leer los datos. Intenta de nuevo.')).toBeNull();
  });

  it('mientras llega otro día se ve "Cargando…", no las filas del anterior', async () => {
    const { adaptador, estado } = espia();
    mostrar(adaptador);
    await waitFor(() => expect(frases()).toHaveLength(5));
    let soltar = () => {};
    estado.espera = new Promise<void>((r) => (soltar = r));
    await userEvent.setup().click(screen.getByRole('button', { name: 'Día anterior' }));
    expect(screen.getByText('Cargando…')).toBeTruthy();
    expect(frases()).toEqual([]);
    soltar();
    await screen.findByText('Nadie hizo nada ese día.');
  });
});
