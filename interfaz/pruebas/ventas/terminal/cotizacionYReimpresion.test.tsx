// @vitest-environment jsdom
// Vender una cotización desde la terminal, dar de alta a un cliente al vuelo y
// reimprimir: la constancia queda en la bitácora aunque la impresión falle.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { cleanup, configure, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { PantallaTerminal, reimprimirUltimo, reimprimirVenta } from '../../../src/modulos/ventas';
import { registrarVenta } from '../../../src/modulos/ventas/registrar';
import { abrirEscenarioVenta, NEGOCIO, type EscenarioVenta } from '../../ayudantes/escenarios/venta';
import { contextoDeUsuario } from '../../ayudantes/contexto';

// Cada espera incluye lecturas al host, que en una máquina cargada tardan más de un segundo.
configure({ asyncUtilTimeout: 8000 });

let e: EscenarioVenta;
const ahora = () => new Date().toISOString();
const COTIZACION = 'c0000000-0000-7000-8000-000000000001';

beforeAll(async () => {
  e = await abrirEscenarioVenta();
  await e.ejecutar("UPDATE negocio SET corte_modo = 'libre', corte_dias_maximos = NULL");
  // Vale hasta muy lejos: dos refrescos a $15 (hoy cuestan $18.50) y uno que ya no se vende.
  await e.ejecutar(
    'INSERT INTO cotizacion (id, negocio_id, creado_en, folio, usuario_id, vigente_hasta, total_centavos) VALUES (?, ?, ?, 9, ?, ?, 3900)',
    [COTIZACION, NEGOCIO, ahora(), e.cajera, '2099-12-31'],
  );
  const renglon = (articulo: string, nombre: string, precio: number) =>
    e.ejecutar(
      'INSERT INTO renglon_cotizacion (id, negocio_id, creado_en, cotizacion_id, articulo_id, nombre_articulo, cantidad_milesimas, precio_unitario_centavos, importe_centavos, iva_puntos_base) ' +
        'VALUES (?, ?, ?, ?, ?, ?, 2000, ?, ?, 0)',
      [e.deps.generarId(), NEGOCIO, ahora(), COTIZACION, articulo, nombre, precio, precio * 2],
    );
  await renglon(e.a.refresco, 'Refresco', 1500);
  await renglon(e.a.viejo, 'Viejo', 450);
});
afterAll(async () => {
  await e?.cerrar();
});
beforeEach(() => e.activar());
afterEach(cleanup);

async function abrir(cotizacionId: string | null, usuarioId = e.cajera) {
  render(<PantallaTerminal contexto={await contextoDeUsuario(e, usuarioId)} cotizacionId={cotizacionId} alCerrar={() => undefined} />);
  await screen.findByLabelText('Escanea el código o escribe el nombre');
  return userEvent.setup();
}

describe('vender una cotización', () => {
  it('llena el ticket con sus renglones, respeta su precio, avisa lo que ya no se vende y se puede quitar', async () => {
    const u = await abrir(COTIZACION);
    expect(await screen.findByText('Cotización C-0000009')).toBeTruthy();
    expect(screen.getByText(/Se respetan sus precios\. Vale hasta el 31\/12\/2099\. Un producto de la cotización ya no se vende\./)).toBeTruthy();
    const ticket = within(screen.getByRole('region', { name: 'Ticket' }));
    expect(ticket.getByText('Precio cotizado')).toBeTruthy();
    expect(ticket.getByText('$30.00', { selector: '.terminal-renglon-importe' })).toBeTruthy();
    // Llevar menos de lo cotizado va con el precio de hoy.
    await u.click(ticket.getByRole('button', { name: 'Uno menos' }));
    expect(ticket.getByText('Lleva menos de lo cotizado: va con el precio de hoy.')).toBeTruthy();
    await u.click(screen.getByTitle('Se cobra con los precios de hoy y la cotización sigue sin vender'));
    await waitFor(() => expect(screen.queryByText('Cotización C-0000009')).toBeNull());
  });

  it.each([
    ['anulada', (x: EscenarioVenta) => x.q.anulada, 'Esa cotización ya no existe o está anulada.'],
    ['que no existe', () => 'c0000000-0000-7000-8000-0000000000ff', 'Esa cotización ya no existe o está anulada.'],
  ])('una cotización %s deja el aviso y el ticket vacío', async (_, id, texto) => {
    await abrir(id(e));
    expect(await screen.findByText(texto)).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Agrega un producto para cobrar' })).toBeTruthy();
  });
});

describe('teclado y diálogos chicos', () => {
  it('granel pide el peso; dos resultados sin código no agregan; Esc pide confirmar y cancela', async () => {
    const u = await abrir(null);
    const caja = screen.getByLabelText<HTMLInputElement>('Escanea el código o escribe el nombre');
    await u.type(caja, 'frijol{Enter}');
    const d = await screen.findByRole('dialog', { name: 'Frijol' });
    const peso = within(d).getByLabelText('Peso o medida (kg)');
    await u.type(peso, 'medio{Enter}');
    expect(within(d).getByText('Escribe la cantidad con números, como 2 o 1.5.')).toBeTruthy();
    await u.clear(peso);
    await u.type(peso, '1.250{Enter}');
    const ticket = within(screen.getByRole('region', { name: 'Ticket' }));
    expect(await ticket.findByRole('button', { name: '1.25' })).toBeTruthy();
    expect(ticket.getByText('$40.00', { selector: '.terminal-renglon-importe' })).toBeTruthy();

    // "refresco" da el producto y sus paquetes: más de uno, y no es un código.
    await u.type(caja, 'refresco{Enter}');
    expect(await screen.findByText('No se encontró "refresco".')).toBeTruthy();
    expect(caja.value).toBe('');

    await u.keyboard('{Escape}');
    const confirmar = await screen.findByRole('dialog', { name: '¿Cancelar esta venta?' });
    expect(within(confirmar).getByText('Se quita 1 producto del ticket. No se guarda ninguna venta.')).toBeTruthy();
    expect(within(confirmar).getByText('Total: $40.00')).toBeTruthy();
    await u.click(within(confirmar).getByRole('button', { name: 'Sí, cancelar venta' }));
    expect(screen.getByRole('button', { name: 'Agrega un producto para cobrar' })).toBeTruthy();
  });

  it('quien puede dar descuentos lo aplica y el total baja', async () => {
    const u = await abrir(null, e.supervisor);
    await u.type(screen.getByLabelText('Escanea el código o escribe el nombre'), 'galleta{Enter}');
    await u.keyboard('{Control>}d{/Control}');
    const d = await screen.findByRole('dialog', { name: 'Descuento' });
    expect(within(d).getByText('Subtotal: $12.00. Queda en Actividad con tu nombre.')).toBeTruthy();
    await u.type(within(d).getByLabelText('Cuántos pesos'), '12');
    await u.click(within(d).getByRole('button', { name: 'Aplicar' }));
    expect(within(d).getByText('El descuento debe ser mayor que cero y menor que el total.')).toBeTruthy();
    await u.clear(within(d).getByLabelText('Cuántos pesos'));
    await u.type(within(d).getByLabelText('Cuántos pesos'), '2');
    await u.click(within(d).getByRole('button', { name: 'Aplicar' }));
    const ticket = within(screen.getByRole('region', { name: 'Ticket' }));
    expect(ticket.getByText('$10.00', { selector: '.terminal-total-grande span' })).toBeTruthy();
    expect(ticket.getByText('Galleta 20 %')).toBeTruthy();
  });
});

describe('cliente al vuelo', () => {
  it('sin coincidencias da de alta al cliente con solo su nombre y lo elige', async () => {
    const u = await abrir(null);
    await u.keyboard('{Control>}e{/Control}');
    const d = await screen.findByRole('dialog', { name: 'Cliente' });
    await u.type(within(d).getByLabelText('Nombre'), 'Tienda Nueva');
    await u.click(within(d).getByRole('button', { name: 'Dar de alta a Tienda Nueva' }));
    expect(await screen.findByRole('button', { name: /^Tienda Nueva/ })).toBeTruthy();
    expect(await e.filas("SELECT telefono, limite_credito_centavos, dias_credito, lista_precios_id FROM cliente WHERE nombre = 'Tienda Nueva'")).toEqual([
      { telefono: null, limite_credito_centavos: 0, dias_credito: null, lista_precios_id: null },
    ]);
  });
});

describe('reimprimir', () => {
  it('sin ventas lo dice; con una, deja la constancia antes de imprimir aunque no haya impresora', async () => {
    const contexto = await contextoDeUsuario(e, e.cajera);
    expect(await reimprimirUltimo(contexto)).toEqual({ error: true, texto: 'Todavía no hay ventas.' });
    await e.ejecutar("DELETE FROM ajuste_dispositivo WHERE clave = 'impresora_tickets'");
    const venta = await registrarVenta(
      { ...contexto.accion, renglones: [{ articuloId: e.a.jabon, cantidadMilesimas: 1000 }], pagos: [{ metodoPago: 'efectivo', recibidoCentavos: 1000 }] },
      { ...e.venta, reloj: ahora },
    );
    const r = await reimprimirUltimo(contexto);
    expect(r).toEqual({ error: true, texto: 'No se imprimió. Aún no eliges impresora: ve a Configuración → Impresoras y hardware.' });
    expect(await e.filas("SELECT entidad_id, valor_nuevo FROM bitacora_auditoria WHERE accion = 'reimprimir_ticket'")).toEqual([
      { entidad_id: venta.venta.id, valor_nuevo: expect.stringContaining(String(venta.folio)) },
    ]);
    expect(await reimprimirVenta(contexto, 'no-existe')).toEqual({ error: true, texto: 'No se encontró ese ticket.' });
  });
});

describe('mosaicos', () => {
  it('a lo más 60 a la vista con el aviso de cuántos hay; un agotado lo dice', async () => {
    const [pieza] = await e.filas("SELECT id FROM unidad WHERE abreviatura = 'pz'");
    const sentencias = Array.from({ length: 60 }, (_, i) => ({
      sql: 'INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos, unidad_id, lleva_iva) VALUES (?, ?, ?, ?, 1000, ?, 0)',
      parametros: [e.deps.generarId(), NEGOCIO, ahora(), `Zz relleno ${String(i).padStart(2, '0')}`, pieza!.id as string],
    }));
    await e.host.invocar('ejecutar_lote', { sentencias });
    const total = (await e.filas('SELECT count(*) AS n FROM articulo WHERE negocio_id = ? AND anulado_en IS NULL', [NEGOCIO]))[0]!.n as number;
    const u = await abrir(null);
    expect(await screen.findByText(`Se muestran 60 de ${total}. Escribe para encontrar los demás.`)).toBeTruthy();
    expect(document.querySelectorAll('[data-mosaico]')).toHaveLength(60);
    await u.type(screen.getByLabelText('Escanea el código o escribe el nombre'), 'relleno 07');
    const mosaico = await screen.findByRole('button', { name: /Zz relleno 07/ });
    expect(within(mosaico).getByText('Agotado')).toBeTruthy();
    expect(screen.queryByText(/Se muestran 60/)).toBeNull();
  });
});
