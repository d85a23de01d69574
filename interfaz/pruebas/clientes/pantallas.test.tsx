// @vitest-environment jsdom
// Las pantallas de clientes y de fiado con el host real.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { permisosDueno, type Permisos } from '../../src/nucleo';
import { leerPermisos } from '../../src/modulos/usuarios';
import { abrirCaja, leerSesionAbierta } from '../../src/modulos/caja';
import { PantallaClientes, PantallaFiadoAbonos, leerSaldoCliente } from '../../src/modulos/clientes';
import { contextoPrueba, usarHoraFija, type CambiosContexto } from '../ayudantes/contexto';
import { instalarPlataforma, type PlataformaPrueba } from '../ayudantes/plataforma';
import { abrirEscenarioClientes, DUENO, NEGOCIO, type EscenarioClientes } from '../ayudantes/escenarios/clientes';

let e: EscenarioClientes;
let plataforma: PlataformaPrueba;
/** Los enlaces que la pantalla pidió abrir afuera. */
const enlaces = () => plataforma.operaciones.filter((o) => o.operacion === 'abridor:abrir_url').map((o) => o.args.url);
const AHORA = new Date('2025-03-20T18:00:00.000Z');

const contexto = (permisos: Permisos = permisosDueno, usuarioId = DUENO, extra: CambiosContexto = {}) =>
  contextoPrueba(e, { negocio: { id: NEGOCIO, nombre: 'La Esquina' }, usuario: { id: usuarioId, nombre: 'Rosa' }, permisos, ...extra });

beforeAll(async () => {
  e = await abrirEscenarioClientes();
  e.relojCaja.fijar(AHORA.toISOString());
});
afterAll(() => e?.cerrar());
beforeEach(async () => {
  e.activar();
  plataforma = instalarPlataforma();
  await e.host.invocar('ejecutar_lote', {
    sentencias: [
      { sql: 'DELETE FROM movimiento_fiado', parametros: [] },
      { sql: 'DELETE FROM cliente', parametros: [] },
    ],
  });
});
afterEach(() => {
  cleanup();
  plataforma.quitar();
});
usarHoraFija(AHORA);

describe('pantalla de clientes', () => {
  it('sin clientes invita a agregar el primero; el formulario lee límite y días y guarda', async () => {
    render(<PantallaClientes contexto={contexto()} />);
    expect(await screen.findByText('Todavía no hay clientes')).toBeTruthy();
    const u = userEvent.setup();
    await u.click(screen.getByRole('button', { name: 'Agregar el primero' }));
    const ventana = await screen.findByRole('dialog', { name: 'Nuevo cliente' });
    const guardar = await within(ventana).findByRole('button', { name: /Guardar/ });
    expect((guardar as HTMLButtonElement).disabled).toBe(true);
    await u.type(within(ventana).getByLabelText('Nombre'), ' Lupe ');
    const limite = within(ventana).getByLabelText('Límite de crédito');
    await u.clear(limite);
    await u.type(limite, '5OO');
    await u.click(guardar);
    expect(await within(ventana).findByText('Escribe el límite con números, como 500.')).toBeTruthy();
    await u.clear(limite);
    await u.type(limite, '500');
    await u.type(within(ventana).getByLabelText('Días para pagar'), '15 ');
    await u.type(within(ventana).getByLabelText('Días para pagar'), 'x');
    await u.click(guardar);
    expect(await within(ventana).findByText('Escribe los días con números, como 15.')).toBeTruthy();
    await u.clear(within(ventana).getByLabelText('Días para pagar'));
    await u.type(within(ventana).getByLabelText('Días para pagar'), '15');
    await u.click(guardar);

    expect(await screen.findByText('Listo. Se guardó Lupe.')).toBeTruthy();
    const ficha = await screen.findByRole('region', { name: 'Lupe' });
    expect(within(ficha).getByText('$500.00')).toBeTruthy();
    expect(within(ficha).getByText('15 días')).toBeTruthy();
    expect(within(ficha).getByText('No debe')).toBeTruthy();
    expect(await within(ficha).findByText('Todavía no tiene movimientos. Lo que le fíes en la terminal aparece aquí.')).toBeTruthy();
  });

  it('a la cajera no la deja cambiar el límite ni los días', async () => {
    const id = await e.alta({ nombre: 'Beto' });
    const permisos = await leerPermisos(e.adaptador, NEGOCIO, e.cajera);
    render(<PantallaClientes contexto={contexto(permisos, e.cajera, { intencion: { tipo: 'ver', id } })} />);
    const u = userEvent.setup();
    await u.click(await screen.findByRole('button', { name: 'Editar' }));
    const ventana = await screen.findByRole('dialog', { name: 'Editar cliente' });
    expect((within(ventana).getByLabelText('Límite de crédito') as HTMLInputElement).disabled).toBe(true);
    expect((within(ventana).getByLabelText('Días para pagar') as HTMLInputElement).disabled).toBe(true);
    expect(within(ventana).getByText('Solo lo cambia quien pueda autorizar crédito.')).toBeTruthy();
    // Sin derecho de crédito tampoco ve "Ajustar deuda".
    expect(screen.queryByRole('button', { name: 'Ajustar deuda' })).toBeNull();
  });

  it('"Me deben" ordena por vencido y luego por saldo, y busca por teléfono', async () => {
    const a = await e.alta({ nombre: 'Ana', diasCredito: 5, telefono: '55 1111 2222' });
    const b = await e.alta({ nombre: 'Beto', telefono: '55 3333 4444' });
    await e.alta({ nombre: 'Carla' });
    await e.apuntar(a, 1000, '2025-03-01T18:00:00.000Z');
    await e.apuntar(b, 5000, '2025-03-19T18:00:00.000Z');
    render(<PantallaClientes contexto={contexto()} />);
    const u = userEvent.setup();
    await u.click(await screen.findByRole('button', { name: /Me deben/ }));
    const filas = () => Array.from(document.querySelectorAll('.clientes-lista tbody tr')).map((x) => x.textContent ?? '');
    await waitFor(() => expect(filas()).toHaveLength(2));
    expect(filas()).toEqual([expect.stringContaining('Ana'), expect.stringContaining('Beto')]);
    expect(filas()[0]).toContain('Debe $10.00');
    await u.type(screen.getByLabelText('Nombre o teléfono'), '3333');
    await waitFor(() => expect(filas()).toEqual([expect.stringContaining('Beto')]));
    await u.clear(screen.getByLabelText('Nombre o teléfono'));
    await u.type(screen.getByLabelText('Nombre o teléfono'), 'zz');
    expect(await screen.findByText('Ningún cliente coincide.')).toBeTruthy();
  });

  it('registra un abono en efectivo con redondeo, ofrece el recibo y muestra el movimiento', async () => {
    if (!(await leerSesionAbierta(e.adaptador, NEGOCIO))) await abrirCaja({ ...e.como(DUENO), fondoInicialCentavos: 0 }, e.caja);
    const id = await e.alta({ nombre: 'Ana', telefono: '(55) 1234-5678' });
    await e.apuntar(id, 9920, '2025-03-19T18:00:00.000Z');
    render(<PantallaClientes contexto={contexto()} />);
    const u = userEvent.setup();

    await u.click(await screen.findByRole('button', { name: 'Recordar por WhatsApp' }));
    await waitFor(() => expect(enlaces()).toHaveLength(1));
    expect(enlaces()[0]).toBe(
      'https://wa.me/525512345678?text=' +
        encodeURIComponent('Hola, Ana. Te escribimos de La Esquina: tu cuenta es de $99.20. ¡Gracias!'),
    );

    await u.click(screen.getByRole('button', { name: 'Registrar abono' }));
    const ventana = await screen.findByRole('dialog', { name: 'Abono de Ana' });
    expect(within(ventana).getByText('Debe $99.20. No se cobra interés ni recargo.')).toBeTruthy();
    const registrar = within(ventana).getByRole('button', { name: 'Registrar abono' }) as HTMLButtonElement;
    await u.type(within(ventana).getByLabelText('Cuánto abona'), '99.21');
    expect(within(ventana).getByText('Revisa el monto: no puede ser mayor que lo que debe.')).toBeTruthy();
    expect(registrar.disabled).toBe(true);
    await u.click(within(ventana).getByRole('button', { name: 'Paga todo lo que debe' }));
    expect(within(ventana).getByText('Entrega $99.50. Queda debiendo $0.00.')).toBeTruthy();
    await u.click(within(ventana).getByRole('button', { name: 'Transferencia' }));
    expect(within(ventana).getByText('Entrega $99.20. Queda debiendo $0.00.')).toBeTruthy();
    await u.click(within(ventana).getByRole('button', { name: 'Efectivo' }));
    await u.click(registrar);

    expect(await screen.findByText('Listo. Entregó $99.50. Ahora debe $0.00.')).toBeTruthy();
    expect(await leerSaldoCliente(e.adaptador, NEGOCIO, id)).toBe(0);
    expect(await screen.findByText('Abono en efectivo')).toBeTruthy();
    // Sin impresora elegida el recibo no sale, pero el abono quedó.
    await u.click(screen.getByRole('button', { name: 'Imprimir recibo de Ana' }));
    expect(await screen.findByText(/Aún no eliges impresora.*El abono sí quedó guardado\./)).toBeTruthy();
  });

  it('anula un abono desde su menú', async () => {
    const id = await e.alta({ nombre: 'Ana' });
    await e.apuntar(id, 5000, '2025-03-19T18:00:00.000Z');
    await e.apuntar(id, -2000, '2025-03-19T19:00:00.000Z', 'abono', null);
    render(<PantallaClientes contexto={contexto()} />);
    const u = userEvent.setup();
    await u.click(await screen.findByRole('button', { name: 'Opciones del abono de $20.00' }));
    await u.click(screen.getByRole('menuitem', { name: 'Anular el abono' }));
    const ventana = await screen.findByRole('dialog', { name: '¿Anular el abono de $20.00?' });
    await u.type(within(ventana).getByLabelText('Motivo'), 'No era de ella');
    await u.click(within(ventana).getByRole('button', { name: 'Anular el abono' }));
    expect(await screen.findByText('Listo. El abono se anuló y la deuda regresó.')).toBeTruthy();
    expect(await screen.findByText('Abono anulado: No era de ella')).toBeTruthy();
    expect(screen.getByText('Anulado')).toBeTruthy();
    expect(await leerSaldoCliente(e.adaptador, NEGOCIO, id)).toBe(5000);
  });
});

describe('ficha, ajuste y baja desde la pantalla', () => {
  it('con la intención "nuevo" abre el formulario; la lista de precios solo la elige quien da descuentos', async () => {
    await e.ejecutar(
      "INSERT OR IGNORE INTO lista_precios (id, negocio_id, creado_en, nombre) VALUES ('lista-fondas', ?, '2025-01-01T00:00:00.000Z', 'Fondas')",
      [NEGOCIO],
    );
    render(<PantallaClientes contexto={contexto(permisosDueno, DUENO, { intencion: { tipo: 'nuevo' } })} />);
    const ventana = await screen.findByRole('dialog', { name: 'Nuevo cliente' });
    const selector = (await within(ventana).findByLabelText('Lista de precios')) as HTMLSelectElement;
    expect(Array.from(selector.options).map((o) => o.text)).toEqual(['Ninguna (precios normales)', 'Fondas']);
    cleanup();

    const id = await e.alta({ nombre: 'Fonda Mary', listaPreciosId: 'lista-fondas' });
    const permisos = await leerPermisos(e.adaptador, NEGOCIO, e.cajera);
    render(<PantallaClientes contexto={contexto(permisos, e.cajera, { intencion: { tipo: 'ver', id } })} />);
    const u = userEvent.setup();
    await u.click(await screen.findByRole('button', { name: 'Editar' }));
    const editar = await screen.findByRole('dialog', { name: 'Editar cliente' });
    const suyo = (await within(editar).findByLabelText('Lista de precios')) as HTMLSelectElement;
    expect(Array.from(suyo.options).map((o) => o.text)).toEqual(['Ninguna (precios normales)', 'Fondas']);
    expect(suyo.disabled).toBe(false);
    expect(within(editar).getByText('Solo la asigna quien pueda dar descuentos.')).toBeTruthy();
  });

  it('ajusta la deuda y no deja dar de baja a quien todavía debe', async () => {
    const id = await e.alta({ nombre: 'Ana' });
    await e.apuntar(id, 5000, '2025-03-19T18:00:00.000Z');
    render(<PantallaClientes contexto={contexto()} />);
    const u = userEvent.setup();
    await u.click(await screen.findByRole('button', { name: 'Ajustar deuda' }));
    const ventana = await screen.findByRole('dialog', { name: 'Ajustar lo que debe Ana' });
    const guardar = within(ventana).getByRole('button', { name: 'Guardar ajuste' }) as HTMLButtonElement;
    await u.click(within(ventana).getByRole('button', { name: 'Baja' }));
    await u.type(within(ventana).getByLabelText('Cuánto'), '20');
    expect(guardar.disabled).toBe(true);
    await u.type(within(ventana).getByLabelText('Motivo'), 'Error de la libreta');
    await u.click(guardar);
    expect(await screen.findByText('Listo. Ana ahora debe $30.00.')).toBeTruthy();
    expect(await screen.findByText('Se bajó: Error de la libreta')).toBeTruthy();

    await u.click(screen.getByRole('button', { name: 'Opciones de Ana' }));
    await u.click(screen.getByRole('menuitem', { name: 'Dar de baja' }));
    const baja = await screen.findByRole('dialog', { name: '¿Dar de baja a Ana?' });
    await u.type(within(baja).getByLabelText('Motivo'), 'Se mudó');
    await u.click(within(baja).getByRole('button', { name: 'Dar de baja' }));
    expect(await within(baja).findByText('Ese cliente todavía debe. Primero liquida su cuenta.')).toBeTruthy();
  });

  it('un rol que no ve el estado de cuenta no ve los movimientos', async () => {
    const id = await e.alta({ nombre: 'Ana' });
    await e.apuntar(id, 5000, '2025-03-19T18:00:00.000Z');
    const permisos: Permisos = { esDueno: false, niveles: { 'clientes.clientes': 'lectura' } };
    render(<PantallaClientes contexto={contexto(permisos, e.vendedor)} />);
    expect(await screen.findByText('Tu rol no ve los movimientos de la cuenta.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Registrar abono' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Editar' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Imprimir estado de cuenta' })).toBeNull();
  });
});

describe('pantalla de fiado y abonos', () => {
  it('suma lo que deben y lo vencido, y al elegir un cliente abre su ficha', async () => {
    const a = await e.alta({ nombre: 'Ana', diasCredito: 5 });
    const b = await e.alta({ nombre: 'Beto' });
    await e.alta({ nombre: 'Carla' });
    await e.apuntar(a, 1000, '2025-03-01T18:00:00.000Z');
    await e.apuntar(b, 5000, '2025-03-19T18:00:00.000Z');
    const abiertos: unknown[] = [];
    render(<PantallaFiadoAbonos contexto={contexto(permisosDueno, DUENO, { abrirOpcion: (...x) => void abiertos.push(x) })} />);
    expect(await screen.findByText('$60.00')).toBeTruthy();
    expect(screen.getByText('2 clientes')).toBeTruthy();
    expect(screen.getByText('1 cliente atrasado')).toBeTruthy();
    expect(screen.getByText('Vencido hace 14 días')).toBeTruthy();
    expect(screen.queryByText('Carla')).toBeNull();
    expect(screen.getByText('Quién debe más')).toBeTruthy();
    const u = userEvent.setup();
    await u.click(screen.getByRole('button', { name: /Vencidos/ }));
    const tabla = screen.getByRole('table');
    await waitFor(() => expect(within(tabla).queryByText('Beto')).toBeNull());
    await u.click(within(tabla).getByText('Ana'));
    expect(abiertos).toEqual([['clientes', 'Clientes', { tipo: 'ver', id: a }]]);
  });

  it('sin deudas lo dice', async () => {
    await e.alta({ nombre: 'Carla' });
    render(<PantallaFiadoAbonos contexto={contexto()} />);
    expect(await screen.findByText('Nadie te debe')).toBeTruthy();
    expect(screen.getByText('Nadie atrasado')).toBeTruthy();
  });
});
