// @vitest-environment jsdom
// Las pantallas "Ventas del día" y "Devoluciones" sobre el host real: el día
// va de medianoche a medianoche locales, la cancelación con el PIN de una
// supervisora, los folios repetidos, el importe que se regresa al centavo y
// el importe editado que vuelve al calculado con cualquier cambio.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { PantallaDevoluciones, PantallaVentasDelDia } from '../../src/modulos/devoluciones';
import { registrarVenta, type RenglonVenta } from '../../src/modulos/ventas/registrar';
import type { Pago } from '../../src/modulos/ventas/reglas';
import { diaLocal, formatearFolio } from '../../src/nucleo';
import { abrirEscenarioVenta, NEGOCIO, paquetes, suelto, type EscenarioVenta } from '../ayudantes/escenarios/venta';
import { contextoDe } from '../ventas/terminal/contexto';

configure({ asyncUtilTimeout: 8000 });

let e: EscenarioVenta;
// Dos productos con los precios del ejemplo de redondeo: 33.20 + 66.00 = 99.20, en efectivo 99.50.
const PRIMERO = '01900000-0000-7000-8000-0000000d0001';
const SEGUNDO = '01900000-0000-7000-8000-0000000d0002';

beforeAll(async () => {
  e = await abrirEscenarioVenta();
  await e.ejecutar("UPDATE negocio SET corte_modo = 'libre', corte_dias_maximos = NULL");
  const [pieza] = await e.filas("SELECT id FROM unidad WHERE abreviatura = 'pz'");
  for (const [id, nombre, precio, codigo] of [
    [PRIMERO, 'Aceite', 3320, '7500001'],
    [SEGUNDO, 'Detergente', 6600, '7500002'],
  ] as const) {
    await e.ejecutar(
      'INSERT INTO articulo (id, negocio_id, creado_en, nombre, codigo, precio_centavos, unidad_id, lleva_iva) VALUES (?, ?, ?, ?, ?, ?, ?, 0)',
      [id, NEGOCIO, e.relojCaja(), nombre, codigo, precio, String(pieza!.id)],
    );
    await e.ejecutar("INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo) VALUES (?, ?, ?, ?, 100000, 'entrada_inicial')", [
      e.deps.generarId(),
      NEGOCIO,
      e.relojCaja(),
      id,
    ]);
  }
  await e.ejecutar("UPDATE articulo SET codigo = '750100' WHERE id = ?", [e.a.refresco]);
  await e.ejecutar("UPDATE presentacion SET codigo = '750112' WHERE id = ?", [e.a.cajaRefresco]);
});
afterAll(async () => {
  await e?.cerrar();
});
beforeEach(async () => {
  e.activar();
  await e.asegurarSesion();
});
afterEach(cleanup);

const efectivo = (recibidoCentavos: number): Pago => ({ metodoPago: 'efectivo', recibidoCentavos });
const transferencia = (recibidoCentavos: number): Pago => ({ metodoPago: 'transferencia', recibidoCentavos });
const vender = (renglones: RenglonVenta[], pagos: Pago[]) => registrarVenta({ ...e.como(e.cajera), renglones, pagos }, e.venta);
const ponerHora = (ventaId: string, iso: string) => e.ejecutar('UPDATE venta SET creado_en = ? WHERE id = ?', [iso, ventaId]);

describe('Ventas del día', () => {
  it('un día local va de medianoche a medianoche; se cancela con el PIN de la supervisora', async () => {
    // Un 20 de enero local: la venta de las 00:00 es de ese día; la de un milisegundo antes, del 19.
    const medianoche = new Date(2024, 0, 20, 0, 0, 0, 0);
    const antes = await vender([suelto(e.a.costal, 1000)], [efectivo(10000)]);
    const justo = await vender([suelto(e.a.refresco, 2000)], [efectivo(3700)]);
    const ultima = await vender([suelto(e.a.jabon, 1000)], [transferencia(1000)]);
    await ponerHora(antes.venta.id, new Date(medianoche.getTime() - 1).toISOString());
    await ponerHora(justo.venta.id, medianoche.toISOString());
    await ponerHora(ultima.venta.id, new Date(2024, 0, 20, 23, 59, 59, 999).toISOString());

    const contexto = await contextoDe(e, e.cajera);
    render(<PantallaVentasDelDia contexto={contexto} />);
    const u = userEvent.setup();
    expect(await screen.findByText(`Hoy, ${['domingo', 'lunes', 'martes', 'miércoles', 'jueves', 'viernes', 'sábado'][new Date().getDay()]}`, { exact: false })).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Ir a otro día'), { target: { value: diaLocal(medianoche) } });
    await screen.findByText(formatearFolio(justo.folio));
    expect(screen.getByText(formatearFolio(ultima.folio))).toBeTruthy();
    expect(screen.queryByText(formatearFolio(antes.folio))).toBeNull();
    const cifras = (titulo: string) => screen.getByText(titulo, { selector: '.indicador-titulo' }).parentElement!.textContent;
    expect(cifras('Vendido')).toBe('Vendido$47.00');
    expect(cifras('Tickets')).toBe('Tickets2');

    // El día anterior trae solo la del último milisegundo.
    await u.click(screen.getByRole('button', { name: 'Anterior' }));
    await screen.findByText(formatearFolio(antes.folio));
    expect(screen.queryByText(formatearFolio(justo.folio))).toBeNull();
    await u.click(screen.getByRole('button', { name: 'Siguiente' }));
    await u.click(await screen.findByText(formatearFolio(justo.folio)));

    // Carla no puede cancelar sola: la autoriza Sara con su PIN.
    const detalle = await screen.findByText(`Ticket ${formatearFolio(justo.folio)}`, { selector: 'h2' });
    const tarjeta = within(detalle.closest('section')!);
    expect(await tarjeta.findByText('2 × Refresco')).toBeTruthy();
    expect(tarjeta.getByText('Efectivo')).toBeTruthy();
    await u.click(tarjeta.getByRole('button', { name: 'Cancelar venta' }));
    const dialogo = within(await screen.findByRole('dialog'));
    expect(dialogo.getByText('Un encargado tiene que autorizarlo con su PIN.')).toBeTruthy();
    const cancelar = () => dialogo.getByRole('button', { name: 'Cancelar la venta' }) as HTMLButtonElement;
    // Enter en el motivo no envía nada.
    await u.type(dialogo.getByLabelText('Motivo'), 'Se arrepintió{Enter}');
    expect(cancelar().disabled).toBe(true);
    await u.selectOptions(dialogo.getByLabelText('Autoriza'), 'Sara');
    await u.type(dialogo.getByLabelText('Su PIN'), '2468');
    await u.click(dialogo.getByRole('button', { name: 'Autorizar' }));
    expect(await dialogo.findByText('Autorizó Sara.')).toBeTruthy();
    // Ya autorizada, Enter en el motivo tampoco cancela: va con el botón.
    await u.type(dialogo.getByLabelText('Motivo'), '{Enter}');
    expect(cancelar().disabled).toBe(false);
    expect(await e.filas('SELECT anulado_en FROM venta WHERE id = ?', [justo.venta.id])).toEqual([{ anulado_en: null }]);
    await u.click(cancelar());
    expect(await screen.findByText('Listo. La venta se canceló.')).toBeTruthy();
    await waitFor(() => expect(screen.getAllByText('Cancelada').length).toBeGreaterThan(0));
    expect(screen.getByText('Se canceló: Se arrepintió')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Cancelar venta' })).toBeNull();

    const [rastro] = await e.filas("SELECT usuario_id, valor_nuevo FROM bitacora_auditoria WHERE accion = 'anular_venta' AND entidad_id = ?", [justo.venta.id]);
    expect(rastro!.usuario_id).toBe(e.supervisor);
    expect(JSON.parse(String(rastro!.valor_nuevo))).toMatchObject({ atendio: e.cajera });
  });

  it('sin derecho a cancelar y sin nadie más con PIN no se ofrece cancelar; reimprimir deja constancia aunque falte la impresora', async () => {
    const venta = await vender([suelto(e.a.costal, 1000)], [efectivo(10000)]);
    const contexto = await contextoDe(e, e.cajera);
    // Solo ella tiene PIN en esta computadora.
    render(<PantallaVentasDelDia contexto={{ ...contexto, usuarios: contexto.usuarios.filter((x) => x.id === e.cajera) }} />);
    fireEvent.change(await screen.findByLabelText('Ir a otro día'), { target: { value: diaLocal(new Date(venta.venta.creadoEn)) } });
    await userEvent.setup().click(await screen.findByText(formatearFolio(venta.folio)));
    await screen.findByRole('button', { name: 'Reimprimir' });
    expect(screen.queryByRole('button', { name: 'Cancelar venta' })).toBeNull();

    await userEvent.setup().click(screen.getByRole('button', { name: 'Reimprimir' }));
    expect(await screen.findByText('Falta elegir la impresora')).toBeTruthy();
    expect(await e.filas("SELECT usuario_id, valor_nuevo FROM bitacora_auditoria WHERE accion = 'reimprimir_ticket' AND entidad_id = ?", [venta.venta.id])).toEqual([
      { usuario_id: e.cajera, valor_nuevo: JSON.stringify({ folio: String(venta.folio) }) },
    ]);
  });
});

describe('Devoluciones', () => {
  // El rol base de cajero no devuelve; el de supervisor sí.
  async function abrir(cambios: Parameters<typeof contextoDe>[2] = {}) {
    render(<PantallaDevoluciones contexto={await contextoDe(e, e.supervisor, cambios)} />);
    return userEvent.setup();
  }
  const monto = () => (screen.getByLabelText('Dinero que se regresa') as HTMLInputElement).value;
  const casilla = (nombre: string) => screen.getByText(nombre, { selector: 'strong' }).closest('label')!.querySelector('input')!;

  it('sin permiso de devoluciones solo lo dice', async () => {
    render(<PantallaDevoluciones contexto={await contextoDe(e, e.cajera)} />);
    expect(screen.getByText('No tienes permiso para hacer devoluciones.')).toBeTruthy();
  });

  it('un folio repetido en otra computadora pide elegir; una cancelada no se puede elegir', async () => {
    const propia = await vender([suelto(PRIMERO, 1000)], [transferencia(3320)]);
    for (const anulada of [false, true]) {
      await e.ejecutar(
        'INSERT INTO venta (id, negocio_id, dispositivo_id, usuario_id, total_centavos, cambio_centavos, descuento_centavos, redondeo_efectivo_centavos, creado_en, folio, anulado_en, anulado_por, motivo_anulacion) ' +
          "VALUES (?, ?, 'otra-computadora', ?, ?, 0, 0, 0, ?, ?, ?, ?, ?)",
        [e.deps.generarId(), NEGOCIO, e.cajera2, anulada ? 700 : 500, e.relojCaja(), propia.folio, anulada ? e.relojCaja() : null, anulada ? e.cajera2 : null, anulada ? 'Error' : null],
      );
    }
    const u = await abrir();
    const buscar = screen.getByRole('button', { name: 'Buscar' }) as HTMLButtonElement;
    expect(buscar.disabled).toBe(true);
    // Enter en el número no busca: la búsqueda va con su botón.
    await u.type(screen.getByLabelText('Número de ticket'), `${propia.folio}{Enter}`);
    expect(screen.queryByText('Hay más de un ticket con ese número')).toBeNull();
    await u.click(buscar);
    const tarjeta = within((await screen.findByText('Hay más de un ticket con ese número')).closest('section')!);
    expect(tarjeta.getAllByRole('button', { name: 'Es este' })).toHaveLength(2);
    expect(tarjeta.getByText('Cancelada')).toBeTruthy();
    const fila = tarjeta.getByText('$33.20').closest('.fila-lista')!;
    await u.click(within(fila as HTMLElement).getByRole('button', { name: 'Es este' }));
    expect(await screen.findByText('Aceite', { selector: 'strong' })).toBeTruthy();
    // Se pagó solo por transferencia: es la única forma que se ofrece.
    expect(screen.getAllByRole('radio').map((r) => r.closest('label')!.textContent)).toEqual(['Transferencia, la hace el negocio']);
  });

  it('en efectivo regresa 33.50 y después 66.00 de una venta de 99.20 cobrada en 99.50, y abre el cajón', async () => {
    const venta = await vender([suelto(PRIMERO, 1000), suelto(SEGUNDO, 1000)], [efectivo(10000)]);
    expect(venta.venta.redondeoEfectivoCentavos).toBe(30);
    const abrirCajon = vi.fn();
    const u = await abrir({ abrirCajon });
    await u.type(screen.getByLabelText('Número de ticket'), String(venta.folio));
    await u.click(screen.getByRole('button', { name: 'Buscar' }));
    await screen.findByText('Aceite', { selector: 'strong' });
    expect(screen.getByText('Marca primero lo que regresa.')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Devolver' }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole('radio', { name: 'Efectivo, de la caja' }) as HTMLInputElement).checked).toBe(true);

    // El lector marca la primera línea; un código ajeno lo dice.
    const escaner = screen.getByLabelText('Escanea lo que regresan');
    await u.type(escaner, '999{Enter}');
    expect(screen.getByText('Ese producto no está en este ticket, o ya no queda nada por devolver.')).toBeTruthy();
    await u.type(escaner, '7500001{Enter}');
    expect(monto()).toBe('33.50');
    expect(screen.getByText(/^Le corresponden \$33\.50, lo que pagó por eso\./)).toBeTruthy();
    await u.click(screen.getByRole('button', { name: 'Devolver' }));
    expect(await screen.findByText('Listo. Se devolvieron $33.50 y la mercancía regresó al inventario.')).toBeTruthy();
    expect(abrirCajon).toHaveBeenCalledTimes(1);

    await u.type(screen.getByLabelText('Número de ticket'), String(venta.folio));
    await u.click(screen.getByRole('button', { name: 'Buscar' }));
    await screen.findByText('Detergente', { selector: 'strong' });
    expect(casilla('Aceite').disabled).toBe(true);
    expect(screen.getByText('Ya se devolvió')).toBeTruthy();
    await u.click(casilla('Detergente'));
    expect(monto()).toBe('66.00');
    await u.click(screen.getByRole('button', { name: 'Devolver' }));
    await screen.findByText('Listo. Se devolvieron $66.00 y la mercancía regresó al inventario.');
    const filas = await e.filas('SELECT forma, monto_centavos FROM devolucion WHERE venta_id = ? ORDER BY creado_en, id', [venta.venta.id]);
    expect(filas).toEqual([
      { forma: 'efectivo', monto_centavos: 3350 },
      { forma: 'efectivo', monto_centavos: 6600 },
    ]);

    // Ya no queda nada.
    await u.type(screen.getByLabelText('Número de ticket'), String(venta.folio));
    await u.click(screen.getByRole('button', { name: 'Buscar' }));
    expect(await screen.findByText('Este ticket ya se devolvió completo. No queda nada por regresar.')).toBeTruthy();
  });

  it('el importe editado vuelve al calculado al marcar otro renglón, cambiar una cantidad o la forma; un paquete se escanea entero', async () => {
    // Costal 3 × 100.00, dos cajas de refresco a 200.00 y 3 refrescos a 18.50: 755.50, 300.00 por transferencia.
    const venta = await vender(
      [suelto(e.a.costal, 3000), paquetes(e.a.refresco, e.a.cajaRefresco, 2), suelto(e.a.refresco, 3000)],
      [transferencia(30000), efectivo(50000)],
    );
    const u = await abrir();
    await u.type(screen.getByLabelText('Número de ticket'), String(venta.folio));
    await u.click(screen.getByRole('button', { name: 'Buscar' }));
    await screen.findByText('Caja 12 · Refresco', { selector: 'strong' });
    expect(screen.getByText('Compró 2 · Pagó $400.00')).toBeTruthy();

    // Tres pasadas del refresco suelto marcan 3; una de la caja, un paquete.
    const escaner = screen.getByLabelText('Escanea lo que regresan');
    for (let i = 0; i < 3; i++) await u.type(escaner, '750100{Enter}');
    await u.type(escaner, '750112{Enter}');
    expect((screen.getByLabelText('Cuántos paquetes regresa') as HTMLInputElement).value).toBe('1');
    expect((screen.getByLabelText('Cuántos regresa') as HTMLInputElement).value).toBe('3');
    // 200.00 + 55.50, ya en monedas de 50 centavos.
    expect(monto()).toBe('255.50');

    const editar = async (texto: string) => {
      await u.clear(screen.getByLabelText('Dinero que se regresa'));
      await u.type(screen.getByLabelText('Dinero que se regresa'), texto);
    };
    await editar('100.30');
    expect(screen.getByText('En efectivo no hay monedas para eso. Usa múltiplos de 50 centavos, como 33.50.')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Devolver' }) as HTMLButtonElement).disabled).toBe(true);
    await editar('100');
    expect(monto()).toBe('100');
    // Enter en un campo no devuelve nada.
    await u.type(screen.getByLabelText('Motivo (opcional)'), 'Dañado{Enter}');
    await u.type(screen.getByLabelText('Dinero que se regresa'), '{Enter}');
    expect(await e.filas('SELECT id FROM devolucion WHERE venta_id = ?', [venta.venta.id])).toEqual([]);
    // Marcar otro renglón: de vuelta al calculado, con un costal sumado.
    await u.click(casilla('Costal'));
    expect(monto()).toBe('355.50');
    // Cambiar una cantidad: dos refrescos en lugar de tres.
    await editar('100');
    const refrescos = () => screen.getAllByLabelText('Cuántos regresa')[1]!;
    await u.clear(refrescos());
    await u.type(refrescos(), '2');
    expect(monto()).toBe('337.00');
    // Cambiar la forma.
    await editar('100');
    await u.click(screen.getByRole('radio', { name: 'Transferencia, la hace el negocio' }));
    expect(monto()).toBe('337.00');

    // Un precio en lugar de cantidad no se acepta.
    await u.clear(refrescos());
    await u.type(refrescos(), '18.50');
    expect(screen.getByText('Revisa las cantidades: escribe cuántos regresa, no el precio. No puede ser más de lo que compró.')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Devolver' }) as HTMLButtonElement).disabled).toBe(true);

    // Solo un costal por transferencia, con otro importe: queda lo calculado en la bitácora.
    await u.click(casilla('Caja 12 · Refresco'));
    await u.click(casilla('Refresco'));
    expect(monto()).toBe('100.00');
    await editar('120');
    await u.click(screen.getByRole('button', { name: 'Devolver' }));
    await screen.findByText('Listo. Se devolvieron $120.00 y la mercancía regresó al inventario.');
    const [r] = await e.filas("SELECT valor_nuevo FROM bitacora_auditoria WHERE accion = 'devolver_venta' ORDER BY rowid DESC LIMIT 1");
    expect(JSON.parse(String(r!.valor_nuevo))).toMatchObject({ montoCentavos: '12000', calculadoCentavos: '10000', forma: 'transferencia' });
  });

  it('abierta con una venta desde Ventas del día, la elige y pone su número', async () => {
    const venta = await vender([suelto(PRIMERO, 3000)], [transferencia(9960)]);
    const u = await abrir({ intencion: { tipo: 'ver', id: venta.venta.id } });
    await screen.findByText('Aceite', { selector: 'strong' });
    expect((screen.getByLabelText('Número de ticket') as HTMLInputElement).value).toBe(String(venta.folio));
    // Una pieza de tres por transferencia: 33.20 al centavo.
    await u.click(casilla('Aceite'));
    expect(monto()).toBe('33.20');
  });
});
