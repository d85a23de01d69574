// @vitest-environment jsdom
// Las pantallas de impresión con el host real: lo que se ve, lo que se guarda y lo que se reintenta.
import { execFileSync } from 'node:child_process';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, renderHook, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { permisosDueno, type Permisos } from '../../src/nucleo';
import { crearUsuario } from '../../src/modulos/usuarios';
import { imprimirTicketPrueba } from '../../src/modulos/ventas';
import {
  PantallaImpresoras,
  PantallaNegocio,
  PantallaTicket,
  TarjetaCajonDinero,
  TarjetaImpresoraTickets,
  leerCajonDinero,
  leerImpresoraTickets,
  leerImprimirAlCobrar,
  opcionesImpresora,
  repositorioNegocio,
  usarImpresion,
  type Impresora,
} from '../../src/modulos/impresion';
import { contextoPrueba, type CambiosContexto } from '../ayudantes/contexto';
import { DISPOSITIVO, DUENO, NEGOCIO, abrirEscenario, type Escenario } from '../ayudantes/escenarios/usuarios';

const impresora = (nombre: string, p: Partial<Impresora> = {}): Impresora => ({
  nombre,
  driver: '',
  puerto: '',
  predeterminada: false,
  sinConexion: false,
  ...p,
});

describe('selector de impresoras', () => {
  it('primero "Elige una impresora", la guardada que ya no está, y las demás con sus marcas', () => {
    const lista = [impresora('Térmica', { predeterminada: true }), impresora('Oficina', { sinConexion: true })];
    expect(opcionesImpresora(lista, 'Vieja').map((o) => o.texto)).toEqual([
      'Elige una impresora',
      'Vieja (no está instalada)',
      'Térmica (predeterminada)',
      'Oficina (sin conexión)',
    ]);
    expect(opcionesImpresora(lista, 'Térmica').map((o) => o.valor)).toEqual(['', 'Térmica', 'Oficina']);
  });
});

describe('usarImpresion', () => {
  afterEach(cleanup);

  function montar(contexto: Parameters<typeof usarImpresion>[0], guardado: string | null) {
    const hook = renderHook(() => usarImpresion(contexto, guardado));
    const Ventana = () => <>{hook.result.current.ventana}</>;
    const vista = render(<Ventana />);
    return { hook, redibujar: () => vista.rerender(<Ventana />) };
  }

  it('una falla abre la ventana con lo guardado y el reintento vuelve a correr la acción', async () => {
    const accion = vi.fn<() => Promise<'impreso' | 'fallo' | 'sin_impresora' | null>>().mockResolvedValueOnce('fallo').mockResolvedValueOnce('impreso');
    const { hook, redibujar } = montar({}, 'El corte sí quedó guardado.');
    await act(() => hook.result.current.imprimir(accion));
    redibujar();
    expect(screen.getByRole('heading', { name: 'La impresora no responde' })).toBeTruthy();
    expect(screen.getByText('El corte sí quedó guardado. Solo falta imprimirlo. Revisa:')).toBeTruthy();
    expect(screen.getAllByRole('listitem').map((li) => li.textContent)).toEqual([
      '¿Está encendida y con la luz verde?',
      '¿Tiene papel?',
      '¿El cable está bien conectado?',
    ]);
    // Sin poder abrir opciones no se ofrece ir a Configuración.
    expect(screen.queryByText('Revisar la impresora en Configuración')).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'Reintentar impresión' }));
    await waitFor(() => expect(accion).toHaveBeenCalledTimes(2));
    redibujar();
    expect(screen.queryByRole('heading', { name: 'La impresora no responde' })).toBeNull();
    expect(screen.getByText('Listo. La impresora lo recibió.')).toBeTruthy();
  });

  it('sin impresora: ir a elegirla cierra la ventana y abre la pantalla de impresoras', async () => {
    const abrirOpcion = vi.fn();
    const { hook, redibujar } = montar({ abrirOpcion, puedeAbrir: () => true }, null);
    await act(() => hook.result.current.imprimir(async () => 'sin_impresora'));
    redibujar();
    expect(screen.getByRole('heading', { name: 'Falta elegir la impresora' })).toBeTruthy();
    expect(screen.getByText('Para imprimir, primero elige la impresora de esta computadora.')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Elegir la impresora' }));
    expect(abrirOpcion).toHaveBeenCalledWith('configuracion', 'Impresoras y hardware');
    redibujar();
    expect(screen.queryByRole('heading', { name: 'Falta elegir la impresora' })).toBeNull();
  });

  it('nada que imprimir cierra la ventana sin aviso; una acción que lanza cuenta como falla', async () => {
    const { hook, redibujar } = montar({}, null);
    await act(() => hook.result.current.imprimir(() => Promise.reject(new Error('roto'))));
    redibujar();
    expect(screen.getByRole('heading', { name: 'La impresora no responde' })).toBeTruthy();
    await act(() => hook.result.current.imprimir(async () => null));
    redibujar();
    expect(screen.queryByRole('heading', { name: 'La impresora no responde' })).toBeNull();
    expect(screen.queryByText('Listo. La impresora lo recibió.')).toBeNull();
    expect(hook.result.current.ocupado).toBe(false);
  });
});

describe('pantallas con el host', () => {
  let e: Escenario;
  let cajero: string;
  const contexto = (usuarioId: string, permisos: Permisos, extra: CambiosContexto = {}) =>
    contextoPrueba(e, { usuario: { id: usuarioId, nombre: 'Quien sea' }, permisos, ...extra });

  beforeAll(async () => {
    e = await abrirEscenario();
    ({ id: cajero } = await crearUsuario({ ...e.como(DUENO), nombre: 'Toño', rolId: e.roles.cajero, pin: '4826' }, e.deps));
  });
  afterAll(async () => {
    await e.cerrar();
  });
  beforeEach(() => e.activar());
  afterEach(cleanup);

  it('Negocio: el dueño guarda el RFC limpio, ve el aviso y el formulario vuelve con lo guardado', async () => {
    const alCambiarUsuarios = vi.fn();
    render(<PantallaNegocio contexto={contexto(DUENO, permisosDueno, { alCambiarUsuarios })} />);
    const rfc = (await screen.findByLabelText('RFC')) as HTMLInputElement;
    const usuario = userEvent.setup();
    await usuario.type(rfc, 'xaxx-010101 000');
    await usuario.type(screen.getByLabelText('Dirección'), '  Calle   Hidalgo 4 ');
    await usuario.click(screen.getByRole('button', { name: 'Guardar cambios' }));
    expect(await screen.findByText('Listo. Se guardaron los datos.')).toBeTruthy();
    await waitFor(() => expect(rfc.value).toBe('XAXX010101000'));
    expect((screen.getByLabelText('Dirección') as HTMLInputElement).value).toBe('Calle Hidalgo 4');
    expect(alCambiarUsuarios).not.toHaveBeenCalled();

    await usuario.clear(rfc);
    await usuario.type(rfc, 'ABC');
    await usuario.click(screen.getByRole('button', { name: 'Guardar cambios' }));
    expect(
      await screen.findByText('Revisa el RFC: son 12 o 13 letras y números, como XAXX010101000. Si no lo usas, déjalo en blanco.'),
    ).toBeTruthy();
    expect((await repositorioNegocio(e.adaptador).leerDatosNegocio(NEGOCIO)).rfc).toBe('XAXX010101000');

    const nombre = screen.getByLabelText('Nombre de la tienda') as HTMLInputElement;
    await usuario.clear(rfc);
    await usuario.clear(nombre);
    await usuario.type(nombre, 'La Esquina de Rosa');
    await usuario.click(screen.getByRole('button', { name: 'Guardar cambios' }));
    await waitFor(() => expect(alCambiarUsuarios).toHaveBeenCalledTimes(1));
  });

  it('Negocio: quien no es dueño no cambia el nombre, y sin escritura no hay botón', async () => {
    const cajeroConEscritura: Permisos = { esDueno: false, niveles: { 'configuracion.negocio': 'escritura' } };
    render(<PantallaNegocio contexto={contexto(cajero, cajeroConEscritura)} />);
    const nombre = (await screen.findByLabelText('Nombre de la tienda')) as HTMLInputElement;
    expect(nombre.disabled).toBe(true);
    expect(screen.getByText('Solo el dueño puede cambiar el nombre.')).toBeTruthy();
    expect((screen.getByLabelText('Teléfono') as HTMLInputElement).disabled).toBe(false);
    cleanup();
    render(<PantallaNegocio contexto={contexto(cajero, { esDueno: false, niveles: { 'configuracion.negocio': 'lectura' } })} />);
    expect(((await screen.findByLabelText('Teléfono')) as HTMLInputElement).disabled).toBe(true);
    expect(screen.queryByRole('button', { name: 'Guardar cambios' })).toBeNull();
  });

  it('Ticket: la vista previa sigue lo que se escribe', async () => {
    render(<PantallaTicket contexto={contexto(DUENO, permisosDueno)} />);
    const pie = (await screen.findByLabelText('Mensaje al final')) as HTMLInputElement;
    const vista = screen.getByLabelText('Vista previa del ticket');
    expect(vista.textContent).toContain('La Esquina de Rosa');
    expect(vista.textContent).toContain('2 × Refresco de cola 600 ml$36.00');
    expect(vista.textContent).toContain('TOTAL$53.75');
    expect(vista.textContent).not.toContain('Vuelva pronto');
    await userEvent.type(pie, 'Vuelva pronto');
    expect(vista.textContent?.endsWith('Vuelva pronto')).toBe(true);
  });

  it('Impresoras: el cajón de prueba queda en la bitácora de la caja antes del pulso', async () => {
    await e.ejecutar("DELETE FROM ajuste_dispositivo WHERE clave IN ('cajon_dinero', 'impresora_tickets')");
    render(<PantallaImpresoras contexto={contexto(DUENO, permisosDueno)} />);
    const usuario = userEvent.setup();
    await usuario.click(await screen.findByRole('switch', { name: /Abrir el cajón al cobrar/ }));
    await usuario.click(screen.getByRole('button', { name: 'Abrir cajón de prueba' }));
    expect(
      await screen.findByText('No se abrió el cajón. Aún no eliges impresora: ve a Configuración → Impresoras y hardware.'),
    ).toBeTruthy();
    expect(await leerCajonDinero(e.adaptador)).toEqual({ conector: 2 });
    const [b] = await e.filas(
      "SELECT usuario_id, dispositivo_id, entidad, entidad_id, motivo FROM bitacora_auditoria WHERE accion = 'abrir_cajon' ORDER BY id DESC LIMIT 1",
    );
    expect(b).toEqual({
      usuario_id: DUENO,
      dispositivo_id: DISPOSITIVO,
      entidad: 'sesion_caja',
      entidad_id: null,
      motivo: 'Prueba desde Configuración',
    });
  });

  it('Cajón: la prueba guarda el conector primero y solo se ofrece con el permiso', async () => {
    const abrirCajonAMano = vi.fn(async () => ({ error: false, texto: 'Listo. Se abrió el cajón.' }));
    await e.ejecutar("DELETE FROM ajuste_dispositivo WHERE clave = 'cajon_dinero'");
    render(<TarjetaCajonDinero adaptador={e.adaptador} puedeAbrirCajon abrirCajonAMano={abrirCajonAMano} />);
    const usuario = userEvent.setup();
    const interruptor = await screen.findByRole('switch', { name: /Abrir el cajón al cobrar/ });
    expect(screen.queryByRole('button', { name: 'Abrir cajón de prueba' })).toBeNull();
    await usuario.click(interruptor);
    await usuario.selectOptions(screen.getByLabelText('Conector'), '5');
    await usuario.click(screen.getByRole('button', { name: 'Abrir cajón de prueba' }));
    expect(await screen.findByText('Listo. Se abrió el cajón. Si no se abrió, prueba con el otro conector.')).toBeTruthy();
    expect(abrirCajonAMano).toHaveBeenCalledWith('prueba', null);
    expect(await leerCajonDinero(e.adaptador)).toEqual({ conector: 5 });

    await usuario.click(interruptor);
    await usuario.click(screen.getByRole('button', { name: 'Guardar' }));
    expect(await screen.findByText('Listo. Este equipo ya no abre el cajón.')).toBeTruthy();
    expect(await leerCajonDinero(e.adaptador)).toBeNull();
    cleanup();
    render(<TarjetaCajonDinero adaptador={e.adaptador} puedeAbrirCajon={false} abrirCajonAMano={abrirCajonAMano} />);
    await usuario.click(await screen.findByRole('switch', { name: /Abrir el cajón al cobrar/ }));
    expect(screen.queryByRole('button', { name: 'Abrir cajón de prueba' })).toBeNull();
  });
});

describe.skipIf(!process.env.CUPS_SERVER)('tarjeta de la impresora de tickets con CUPS', () => {
  let e: Escenario;
  let cola: string;
  beforeAll(async () => {
    e = await abrirEscenario({ pinDueno: false, rolesBase: false });
    cola = `pantalla-${process.pid}`;
    execFileSync('lpadmin', ['-p', cola, '-v', 'quelma-falla:/', '-E']);
    execFileSync('cupsdisable', [cola]);
  });
  afterAll(async () => {
    execFileSync('lpadmin', ['-x', cola]);
    await e.cerrar();
  });
  beforeEach(() => e.activar());
  afterEach(cleanup);

  it('elige, guarda y marca la impresora sin conexión; la prueba sin lienzo dice por qué no imprimió', async () => {
    await e.ejecutar("DELETE FROM ajuste_dispositivo WHERE clave IN ('impresora_tickets', 'imprimir_al_cobrar')");
    render(<TarjetaImpresoraTickets adaptador={e.adaptador} negocio={{ id: NEGOCIO, nombre: 'La Esquina' }} cajero="Rosa" imprimirPrueba={imprimirTicketPrueba} />);
    const usuario = userEvent.setup();
    expect(screen.getByText('Todavía no eliges una impresora')).toBeTruthy();
    expect(screen.getByText('Conéctala, instala su programa y elígela aquí.')).toBeTruthy();
    const selector = screen.getByLabelText('Impresora') as HTMLSelectElement;
    await waitFor(() => expect([...selector.options].map((o) => o.text)).toContain(`${cola} (sin conexión)`));
    expect((screen.getByRole('button', { name: 'Guardar impresora' }) as HTMLButtonElement).disabled).toBe(true);

    await usuario.selectOptions(selector, cola);
    await usuario.selectOptions(screen.getByLabelText('Tamaño de papel'), '384');
    await usuario.click(screen.getByRole('button', { name: 'Guardar impresora' }));
    expect(await screen.findByText(`Se guardó "${cola}" como impresora de tickets.`)).toBeTruthy();
    expect(screen.getByText('Sin conexión')).toBeTruthy();
    expect(await leerImpresoraTickets(e.adaptador)).toEqual({ nombre: cola, anchoPuntos: 384 });

    // jsdom no tiene lienzo 2D: el ticket no se puede dibujar y se dice.
    await usuario.click(screen.getByRole('button', { name: 'Imprimir prueba' }));
    expect(await screen.findByText('No se pudo imprimir: No se pudo crear el lienzo para dibujar el ticket')).toBeTruthy();

    const interruptor = screen.getByRole('switch', { name: /Imprimir ticket al cobrar/ }) as HTMLInputElement;
    expect(interruptor.checked).toBe(true);
    await usuario.click(interruptor);
    await waitFor(async () => expect(await leerImprimirAlCobrar(e.adaptador)).toBe(false));
  });
});
