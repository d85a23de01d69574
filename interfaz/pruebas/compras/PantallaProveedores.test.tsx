// @vitest-environment jsdom
// "Proveedores" y "Cuentas por pagar" contra el host real: un abono de un
// centavo de más se rechaza, el que salda la deuda lo dice, y anular el abono
// regresa la deuda y lo marca "Anulado" en el estado de cuenta.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { PantallaCuentasPorPagar, PantallaProveedores, crearProveedor, dependenciasCompras, leerSaldoProveedor } from '../../src/modulos/compras';
import { contextoPrueba, usarHoraFija } from '../ayudantes/contexto';
import { abrirEscenarioCaja, DUENO, NEGOCIO, type EscenarioCaja } from '../ayudantes/escenarios/caja';

describe('PantallaProveedores', () => {
  let e: EscenarioCaja;
  let central: string;

  beforeAll(async () => {
    e = await abrirEscenarioCaja();
    const d = { ...dependenciasCompras(e.adaptador), reloj: e.relojCaja, generarId: e.caja.generarId };
    central = (await crearProveedor({ ...e.como(DUENO), nombre: 'Central de abasto', telefono: '55 1234 5678' }, d)).id;
    await crearProveedor({ ...e.como(DUENO), nombre: 'Sabritas' }, d);
    // Una compra a crédito de 300.00, como la deja su operación.
    const compra = d.generarId();
    await e.host.invocar('ejecutar_lote', {
      sentencias: [
        {
          sql:
            'INSERT INTO compra (id, negocio_id, creado_en, usuario_id, proveedor_id, fecha, forma_pago, sale_de_caja, total_centavos) ' +
            "VALUES (?, ?, ?, ?, ?, '2025-03-03', 'credito', 0, 30000)",
          parametros: [compra, NEGOCIO, e.relojCaja(), DUENO, central],
        },
        {
          sql:
            'INSERT INTO movimiento_proveedor (id, negocio_id, creado_en, proveedor_id, usuario_id, monto_centavos, tipo, compra_id) ' +
            "VALUES (?, ?, ?, ?, ?, 30000, 'cargo', ?)",
          parametros: [d.generarId(), NEGOCIO, e.relojCaja(), central, DUENO, compra],
        },
      ],
    });
  });
  afterAll(async () => {
    await e?.cerrar();
  });
  beforeEach(() => {
    e.activar();
  });
  usarHoraFija('2025-03-03T15:00:00.000Z');
  afterEach(cleanup);

  it('en modo deuda solo salen los que tienen deuda, con sus cifras', async () => {
    render(<PantallaCuentasPorPagar contexto={contextoPrueba(e)} />);
    expect(await screen.findByText('A quien más le debes')).toBeTruthy();
    expect(screen.getByText('A 1 proveedor')).toBeTruthy();
    expect(screen.queryByText('Sabritas')).toBeNull();
    expect(screen.queryByRole('button', { name: /Nuevo proveedor/ })).toBeNull();
  });

  it('abona, rechaza un centavo de más y anula el abono', async () => {
    const usuario = userEvent.setup();
    render(<PantallaProveedores contexto={contextoPrueba(e)} />);
    await usuario.click(await screen.findByText('55 1234 5678'));
    await usuario.click(await screen.findByRole('button', { name: 'Abonar' }));
    let ventana = await screen.findByRole('dialog', { name: 'Abonar a Central de abasto' });
    const monto = within(ventana).getByLabelText('¿Cuánto le pagas?');
    await usuario.type(monto, '300.01{Enter}');
    // Enter no guarda; el botón sí, y la deuda no alcanza.
    expect(await leerSaldoProveedor(e.adaptador, NEGOCIO, central)).toBe(30000);
    await usuario.click(within(ventana).getByRole('button', { name: 'Transferencia' }));
    await usuario.click(within(ventana).getByRole('button', { name: 'Guardar abono' }));
    expect(await within(ventana).findByText('Eso es más de lo que le debes.')).toBeTruthy();
    await usuario.click(within(ventana).getByRole('button', { name: 'Pagar todo ($300.00)' }));
    await usuario.click(within(ventana).getByRole('button', { name: 'Guardar abono' }));
    expect(await screen.findByText('Listo. Ya no le debes nada a Central de abasto.')).toBeTruthy();
    expect(await leerSaldoProveedor(e.adaptador, NEGOCIO, central)).toBe(0);

    await usuario.click(await screen.findByRole('button', { name: 'Opciones del abono de $300.00' }));
    await usuario.click(await screen.findByRole('menuitem', { name: 'Anular abono' }));
    ventana = await screen.findByRole('dialog', { name: '¿Anular el abono de $300.00?' });
    await usuario.type(within(ventana).getByLabelText('Motivo'), 'Era de otro');
    await usuario.click(within(ventana).getByRole('button', { name: 'Anular abono' }));
    expect(await screen.findByText('Listo. Se anuló el abono.')).toBeTruthy();
    expect(await screen.findByText('Anulado')).toBeTruthy();
    expect(await screen.findByText('Se anuló un abono: Era de otro')).toBeTruthy();
    expect(await leerSaldoProveedor(e.adaptador, NEGOCIO, central)).toBe(30000);
  });
});
