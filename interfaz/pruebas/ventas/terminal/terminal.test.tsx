// @vitest-environment jsdom
// La terminal de venta y su cobro sobre el host real: escanear, cobrar, poner en
// espera, el inventario que no alcanza, el fiado con PIN y las fallas que no
// deben cobrar dos veces.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, configure, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { PantallaTerminal, PantallaCobro, VentanaVentaGuardada, type ResultadoCobro } from '../../../src/modulos/ventas';
import { dependenciasVenta } from '../../../src/modulos/ventas/registrar';
import { SQL_FOLIO_VENTA } from '../../../src/modulos/ventas/reglas';
import type { Contexto } from '../../../src/contexto';
import { instalarBloqueoTeclas } from '../../../src/kit';
import { abrirEscenarioVenta, NEGOCIO, type EscenarioVenta } from '../../ayudantes/escenarios/venta';
import { contextoDeUsuario } from '../../ayudantes/contexto';
import { hacerCorte, leerResumenSesion } from '../../../src/modulos/caja';

// Cada espera incluye lecturas al host, que en una máquina cargada tardan más de un segundo.
configure({ asyncUtilTimeout: 8000 });

let e: EscenarioVenta;
const ahora = () => new Date().toISOString();
const P = { aceite: 'a0000000-0000-7000-8000-000000000001', vela: 'a0000000-0000-7000-8000-000000000002', cerillos: 'a0000000-0000-7000-8000-000000000003' };
const CODIGO_ACEITE = '7501055300021';

beforeAll(async () => {
  e = await abrirEscenarioVenta();
  const [pieza] = await e.filas("SELECT id FROM unidad WHERE abreviatura = 'pz'");
  const unidad = pieza!.id as string;
  const articulo = (id: string, nombre: string, precio: number, codigo: string | null) =>
    e.ejecutar('INSERT INTO articulo (id, negocio_id, creado_en, nombre, codigo, precio_centavos, unidad_id, lleva_iva) VALUES (?, ?, ?, ?, ?, ?, ?, 1)', [
      id,
      NEGOCIO,
      ahora(),
      nombre,
      codigo,
      precio,
      unidad,
    ]);
  const entrada = (id: string, milesimas: number) =>
    e.ejecutar("INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo) VALUES (?, ?, ?, ?, ?, 'entrada_inicial')", [
      e.deps.generarId(),
      NEGOCIO,
      ahora(),
      id,
      milesimas,
    ]);
  await articulo(P.aceite, 'Aceite 1 l', 10330, CODIGO_ACEITE);
  await articulo(P.vela, 'Vela', 1200, null);
  await articulo(P.cerillos, 'Cerillos', 300, null);
  await entrada(P.aceite, 50000);
  await entrada(P.vela, 2000);
  // El código del aceite también es el de la caja de refresco, que va después por nombre.
  await e.ejecutar('UPDATE presentacion SET codigo = ? WHERE id = ?', [CODIGO_ACEITE, e.a.cajaRefresco]);
  await e.ejecutar("UPDATE negocio SET corte_modo = 'libre', corte_dias_maximos = NULL");
});
afterAll(async () => {
  await e?.cerrar();
});
beforeEach(async () => {
  e.activar();
  await e.ejecutar('UPDATE negocio SET vender_sin_existencias = 0');
  await e.ejecutar('DELETE FROM ticket_espera');
  await e.ejecutar("DELETE FROM ajuste_dispositivo WHERE clave IN ('cajon_dinero', 'impresora_tickets', 'imprimir_al_cobrar')");
});
afterEach(cleanup);

async function abrir(usuarioId = e.cajera, cotizacionId: string | null = null): Promise<{ contexto: Contexto; u: ReturnType<typeof userEvent.setup> }> {
  const contexto = await contextoDeUsuario(e, usuarioId);
  render(<PantallaTerminal contexto={contexto} cotizacionId={cotizacionId} alCerrar={() => undefined} />);
  await screen.findByLabelText('Escanea el código o escribe el nombre');
  return { contexto, u: userEvent.setup() };
}

const busqueda = () => screen.getByLabelText<HTMLInputElement>('Escanea el código o escribe el nombre');
const ticket = () => within(screen.getByRole('region', { name: 'Ticket' }));
const renglones = () => ticket().queryAllByRole('listitem').filter((li) => li.hasAttribute('data-renglon'));
/** Un ticket en espera de la cajera, con su contenido tal cual se guarda. */
const dejarEnEspera = (id: string, contenido: string) =>
  e.ejecutar('INSERT INTO ticket_espera (id, negocio_id, usuario_id, contenido, creado_en) VALUES (?, ?, ?, ?, ?)', [id, NEGOCIO, e.cajera, contenido, ahora()]);
const dialogo = (nombre: string) => screen.findByRole('dialog', { name: nombre });
const ventas = async () => (await e.filas('SELECT count(*) AS n FROM venta'))[0]!.n as number;

describe('escanear y cobrar', () => {
  it('el lector da el código y Enter; se cobra con "150" y el cambio sale con el redondeo', async () => {
    const antes = await ventas();
    const { u } = await abrir();
    await u.type(busqueda(), `${CODIGO_ACEITE}{Enter}`);
    // El código propio de un producto gana al de un paquete de otro que va después.
    await waitFor(() => expect(renglones().map((r) => r.querySelector('.terminal-renglon-nombre')?.textContent)).toEqual(['Aceite 1 l']));
    expect(busqueda().value).toBe('');
    expect(ticket().getByText('$103.30', { selector: '.terminal-total-grande span' })).toBeTruthy();

    // Enter con la caja vacía abre el cobro.
    await u.keyboard('{Enter}');
    const cobro = await dialogo('Cobrar');
    await u.type(within(cobro).getByLabelText('El cliente paga con'), '150');
    expect(within(cobro).getByText('Total a pagar').nextSibling?.textContent).toBe('$103.50');
    expect(within(cobro).getByText('Cambio').nextSibling?.textContent).toBe('$46.50');
    expect(within(cobro).getByText('Total $103.30 + redondeo del efectivo $0.20')).toBeTruthy();
    await u.click(within(cobro).getByRole('button', { name: 'Cobrar e imprimir ticket' }));

    const guardada = await dialogo('Venta guardada');
    expect(within(guardada).getByText('Cambio').nextSibling?.textContent).toBe('$46.50');
    // Sin impresora elegida: la venta queda y se dice qué falta.
    expect(await within(guardada).findByText('Falta elegir la impresora')).toBeTruthy();
    expect(within(guardada).getByRole('button', { name: 'Reintentar impresión' })).toBeTruthy();
    expect(await ventas()).toBe(antes + 1);
    const [v] = await e.filas('SELECT id, total_centavos, redondeo_efectivo_centavos, cambio_centavos FROM venta ORDER BY folio DESC LIMIT 1');
    expect(v).toMatchObject({ total_centavos: 10330, redondeo_efectivo_centavos: 20, cambio_centavos: 4650 });
    expect(await e.filas('SELECT metodo_pago, monto_centavos, recibido_centavos FROM cobro WHERE venta_id = ?', [v!.id as string])).toEqual([
      { metodo_pago: 'efectivo', monto_centavos: 10350, recibido_centavos: 15000 },
    ]);
    // El carrito ya se vació: "Nueva venta" no deja nada que cobrar otra vez.
    await u.click(within(guardada).getByRole('button', { name: 'Seguir sin ticket (Enter)' }));
    expect(renglones()).toHaveLength(0);
    // La existencia que muestra la terminal ya es la de después de la venta.
    await u.type(busqueda(), 'aceite');
    expect(await screen.findByText('49 pz')).toBeTruthy();
  });

  it('con cajón, si no imprime avisa que tampoco abrió el cajón', async () => {
    await e.ejecutar("INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES ('cajon_dinero', ?, ?)", [JSON.stringify({ conector: 2 }), ahora()]);
    const { u } = await abrir();
    await u.type(busqueda(), `${CODIGO_ACEITE}{Enter}`);
    await u.keyboard('{F4}');
    const cobro = await dialogo('Cobrar');
    await u.click(within(cobro).getByRole('button', { name: '$200' }));
    await u.click(within(cobro).getByRole('button', { name: 'Cobrar e imprimir ticket' }));
    const guardada = await dialogo('Venta guardada');
    expect((await within(guardada).findByRole('alert')).textContent).toMatch(/ Tampoco se abrió el cajón: ábrelo con la llave\.$/);
  });

  it('un Enter repetido o un segundo envío mientras cobra no guardan dos ventas', async () => {
    const antes = await ventas();
    const { u } = await abrir();
    await u.type(busqueda(), `${CODIGO_ACEITE}{Enter}`);
    // Un Enter sostenido en la búsqueda tampoco vuelve a agregar.
    fireEvent.change(busqueda(), { target: { value: CODIGO_ACEITE } });
    fireEvent.keyDown(busqueda(), { key: 'Enter', repeat: true });
    expect(renglones()).toHaveLength(1);
    fireEvent.change(busqueda(), { target: { value: '' } });
    await u.keyboard('{F4}');
    const cobro = await dialogo('Cobrar');
    await u.click(within(cobro).getByRole('button', { name: 'Exacto' }));
    const formulario = cobro.querySelector('form')!;
    const boton = within(cobro).getByRole('button', { name: 'Cobrar e imprimir ticket' });
    fireEvent.keyDown(boton, { key: 'Enter', repeat: true });
    act(() => {
      fireEvent.submit(formulario);
      fireEvent.submit(formulario);
    });
    await dialogo('Venta guardada');
    expect(await ventas()).toBe(antes + 1);
  });
});

describe('inventario que no alcanza', () => {
  async function tresVelas(u: ReturnType<typeof userEvent.setup>) {
    await u.type(busqueda(), 'vela');
    const mosaico = await screen.findByRole('button', { name: /^Vela/ });
    await u.click(mosaico);
    const renglon = renglones().find((r) => r.textContent?.startsWith('Vela'))!;
    await u.click(within(renglon).getByRole('button', { name: 'Uno más' }));
    await u.click(within(renglon).getByRole('button', { name: 'Uno más' }));
  }

  it('la tienda que no vende sin existencias solo deja ajustar o regresar', async () => {
    const { u } = await abrir();
    await tresVelas(u);
    expect(ticket().getByText('No hay suficiente en el inventario. Baja la cantidad o quítalo.')).toBeTruthy();
    await u.click(ticket().getByRole('button', { name: /^Cobrar/ }));
    const d = await dialogo('No alcanza el inventario');
    expect(within(d).getByText('Quieres vender 3 pz de Vela, pero el sistema dice que hay 2 pz.')).toBeTruthy();
    expect(within(d).getByText(/Tu tienda no permite vender sin existencias/)).toBeTruthy();
    expect(within(d).getByRole('button', { name: 'Regresar al ticket' })).toBeTruthy();
    await u.click(within(d).getByRole('button', { name: 'Vender solo 2 pz' }));
    expect(ticket().getByRole('button', { name: '2' })).toBeTruthy();
  });

  it('la que sí vende: un agotado pasa directo al cobro y uno corto avisa y deja vender todo', async () => {
    await e.ejecutar('UPDATE negocio SET vender_sin_existencias = 1');
    const { u } = await abrir();
    await u.type(busqueda(), 'cerillos');
    await u.click(await screen.findByRole('button', { name: /^Cerillos/ }));
    expect(ticket().getByText('Según el inventario ya no hay. La venta se hace igual.')).toBeTruthy();
    await u.keyboard('{F4}');
    await u.click(within(await dialogo('Cobrar')).getByRole('button', { name: /^Cerrar/ }));
    await tresVelas(u);
    expect(ticket().getByText('Según el inventario solo hay 2 pz.')).toBeTruthy();
    await u.keyboard('{F4}');
    const d = await dialogo('No alcanza el inventario');
    expect(within(d).getByText('Si sí lo tienes, véndelo y después corrige la existencia.')).toBeTruthy();
    await u.click(within(d).getByRole('button', { name: 'Vender 3 pz de todos modos' }));
    expect(await dialogo('Cobrar')).toBeTruthy();
  });
});

describe('tickets en espera', () => {
  it('uno ilegible se salta y se registra; el bueno se pone en espera y se retoma', async () => {
    await dejarEnEspera('roto', '{"renglones": "no es lista"');
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { u } = await abrir();
    expect(error.mock.calls.some((c) => String(c[0]).includes('ticket en espera ilegible'))).toBe(true);
    error.mockRestore();

    await u.type(busqueda(), `${CODIGO_ACEITE}{Enter}`);
    // Como en la aplicación: el documento bloquea Ctrl+P para que la vista web no imprima la página.
    const quitarBloqueo = instalarBloqueoTeclas(document);
    await u.keyboard('{Control>}p{/Control}');
    quitarBloqueo();
    await waitFor(() => expect(renglones()).toHaveLength(0));
    const enEspera = await screen.findByRole('button', { name: 'En espera 1' });
    await u.click(enEspera);
    const d = await dialogo('Tickets en espera');
    expect(within(d).getByText('Aceite 1 l')).toBeTruthy();
    expect(within(d).getByText(/^Carla · /)).toBeTruthy();
    await u.click(within(d).getByRole('button', { name: 'Retomar' }));
    await waitFor(() => expect(renglones()).toHaveLength(1));
    expect(await e.filas('SELECT id FROM ticket_espera WHERE resuelto_en IS NULL')).toEqual([{ id: 'roto' }]);
  });

  it('un descuento retomado por quien no puede darlo pide autorización al cobrar', async () => {
    await dejarEnEspera(
      'con-descuento',
      JSON.stringify({ renglones: [{ articuloId: P.aceite, presentacionId: null, cantidadMilesimas: 1000 }], descuento: { tipo: 'monto', centavos: 330 }, clienteId: null }),
    );
    const { u } = await abrir();
    await u.click(await screen.findByRole('button', { name: 'En espera 1' }));
    await u.click(within(await dialogo('Tickets en espera')).getByRole('button', { name: 'Retomar' }));
    await waitFor(() => expect(ticket().getByText('Descuento', { selector: '.terminal-total span' })).toBeTruthy());
    await u.keyboard('{F4}');
    const cobro = await dialogo('Cobrar');
    await u.click(within(cobro).getByRole('button', { name: 'Exacto' }));
    expect(within(cobro).getByText('Este ticket lleva un descuento: falta autorizarlo.')).toBeTruthy();
    expect(within(cobro).getByRole('button', { name: 'Falta que lo autorice un encargado' })).toHaveProperty('disabled', true);
  });
});

describe('fiado', () => {
  it('pasar del límite lo autoriza un supervisor con su PIN y queda en la bitácora a su nombre', async () => {
    const { u } = await abrir();
    await u.type(busqueda(), `${CODIGO_ACEITE}{Enter}`);
    await u.keyboard('{Control>}e{/Control}');
    const cliente = await dialogo('Cliente');
    await u.type(within(cliente).getByLabelText('Nombre'), 'pepe{Enter}');
    expect(await ticket().findByText('Don Pepe: debe $400.00')).toBeTruthy();
    await u.keyboard('{F4}');
    const cobro = await dialogo('Cobrar');
    await u.click(within(cobro).getByRole('button', { name: 'Fiado' }));
    expect(within(cobro).getByText('Con esto deberá $503.30: pasa de su límite.')).toBeTruthy();
    expect(within(cobro).getByRole('button', { name: 'Falta que lo autorice un encargado' })).toHaveProperty('disabled', true);
    await u.selectOptions(within(cobro).getByLabelText('Autoriza'), 'Sara');
    await u.type(within(cobro).getByLabelText('Su PIN'), '2468');
    await u.click(within(cobro).getByRole('button', { name: 'Autorizar' }));
    await u.click(await within(cobro).findByRole('button', { name: 'Apuntar e imprimir ticket' }));
    await dialogo('Venta guardada');
    const [v] = await e.filas('SELECT id FROM venta ORDER BY folio DESC LIMIT 1');
    expect(await e.filas("SELECT monto_centavos FROM movimiento_fiado WHERE venta_id = ? AND tipo = 'cargo'", [v!.id as string])).toEqual([
      { monto_centavos: 10330 },
    ]);
    expect(await e.filas("SELECT usuario_id FROM bitacora_auditoria WHERE accion = 'autorizar_credito' ORDER BY creado_en DESC LIMIT 1")).toEqual([
      { usuario_id: e.supervisor },
    ]);
  });
});

describe('venta guardada sin folio legible', () => {
  it('dice que quedó guardada y no deja cobrar otra vez', async () => {
    const antes = await ventas();
    const contexto = await contextoDeUsuario(e, e.cajera);
    // El lote se escribe de verdad; solo la lectura del folio vuelve vacía.
    const sinFolio = { ...e.adaptador, consultar: (sql: string, p?: (string | number | null)[]) => (sql === SQL_FOLIO_VENTA ? Promise.resolve([]) : e.adaptador.consultar(sql, p)) };
    let resultado: ResultadoCobro | null = null;
    render(
      <PantallaCobro
        contexto={contexto}
        carrito={[{ articuloId: P.aceite, presentacionId: null, cantidadMilesimas: 1000 }]}
        descuento={null}
        aprobadorDescuento={null}
        listaPreciosId={null}
        cotizacionId={null}
        totalCentavos={10330}
        cliente={null}
        formaInicial="transferencia"
        alAprobarDescuento={() => undefined}
        alPedirCliente={() => undefined}
        alGuardada={(r) => (resultado = r)}
        alCerrar={() => undefined}
        dependencias={dependenciasVenta(sinFolio)}
      />,
    );
    const u = userEvent.setup();
    await u.click(await screen.findByRole('button', { name: 'Cobrar e imprimir ticket' }));
    await waitFor(() => expect(resultado).not.toBeNull());
    expect(resultado).toEqual({ tipo: 'sin_folio', cambioCentavos: 0, conEfectivo: false });
    expect(screen.queryByText('No se pudo guardar. Intenta de nuevo.')).toBeNull();
    expect(await ventas()).toBe(antes + 1);
    cleanup();
    render(<VentanaVentaGuardada contexto={contexto} resultado={resultado!} clienteNombre={null} hayCajon={false} alFalloTardio={() => undefined} alTerminar={() => undefined} />);
    expect(screen.getByText(/La venta sí quedó guardada, pero no se pudo leer su número de ticket\. No la cobres otra vez/)).toBeTruthy();
    expect(screen.queryByRole('button', { name: /Cobrar/ })).toBeNull();
  });
});

describe('encabezado', () => {
  it('"Abrir cajón" anota quién lo abrió antes del pulso y dice por qué no abrió', async () => {
    await e.ejecutar("INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES ('cajon_dinero', ?, ?)", [JSON.stringify({ conector: 2 }), ahora()]);
    const antes = (await e.filas("SELECT count(*) AS n FROM bitacora_auditoria WHERE accion = 'abrir_cajon'"))[0]!.n as number;
    const { u } = await abrir(e.supervisor);
    await u.click(await screen.findByRole('button', { name: 'Abrir cajón' }));
    expect(await screen.findByText('No se abrió el cajón. Aún no eliges impresora: ve a Configuración → Impresoras y hardware.')).toBeTruthy();
    expect((await e.filas("SELECT count(*) AS n FROM bitacora_auditoria WHERE accion = 'abrir_cajon'"))[0]!.n).toBe(antes + 1);
  });
});

describe('lo que se vuelve a leer tras cada paso', () => {
  it('cancelar un ticket en espera lo quita de la cuenta y deja el inventario igual; abrir la caja quita el aviso y la da por abierta', async () => {
    await dejarEnEspera(
      'para-cancelar',
      JSON.stringify({ renglones: [{ articuloId: P.vela, presentacionId: null, cantidadMilesimas: 2000 }], descuento: null, clienteId: null }),
    );
    // El corte ya se hizo: la terminal abre con la caja cerrada y lo que quedó en el cajón.
    const [s] = await e.filas('SELECT id FROM sesion_caja WHERE negocio_id = ? AND cerrada_en IS NULL', [NEGOCIO]);
    if (s) {
      const resumen = await leerResumenSesion(e.adaptador, NEGOCIO, s.id as string);
      await hacerCorte({ ...e.como(e.cajera), contadoCentavos: resumen?.esperadoCentavos ?? 0, dejaCentavos: 0 }, e.caja);
    }
    const { u } = await abrir();
    expect(await screen.findByText('La caja está cerrada. ¿Con cuánto efectivo empiezas?')).toBeTruthy();
    expect(screen.getByText('Caja cerrada')).toBeTruthy();

    await u.click(await screen.findByRole('button', { name: 'En espera 1' }));
    await u.click(within(await dialogo('Tickets en espera')).getByRole('button', { name: 'Cancelar' }));
    expect(await screen.findByRole('button', { name: 'En espera 0' })).toHaveProperty('disabled', true);
    expect(await e.filas('SELECT id FROM ticket_espera WHERE resuelto_en IS NULL')).toEqual([]);
    await u.keyboard('{Escape}');
    await u.type(busqueda(), 'vela');
    expect(await screen.findByText('2 pz')).toBeTruthy();

    const fondo = screen.getByLabelText<HTMLInputElement>('Fondo inicial');
    await u.clear(fondo);
    await u.type(fondo, '250');
    await u.click(screen.getByRole('button', { name: 'Abrir caja' }));
    expect(await screen.findByText('Abierta · Carla')).toBeTruthy();
    expect(screen.queryByText('La caja está cerrada. ¿Con cuánto efectivo empiezas?')).toBeNull();
    await u.type(busqueda(), `{Control>}a{/Control}${CODIGO_ACEITE}{Enter}`);
    expect(await screen.findByRole('button', { name: /^Cobrar \$103\.30/ })).toHaveProperty('disabled', false);
  });
});
