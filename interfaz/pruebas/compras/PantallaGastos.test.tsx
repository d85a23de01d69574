// @vitest-environment jsdom
// La pantalla de gastos contra el host real: la primera visita siembra las
// categorías, se anota un gasto de la bolsa y otro del cajón, se anula, y quien
// solo lee no ve los botones de escritura.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { abrirCaja, leerEfectivoEsperado } from '../../src/modulos/caja';
import { dependenciasGastos, leerCategoriasGasto, PantallaGastos, registrarGasto, sembrarCategoriasGasto, type DependenciasGastos } from '../../src/modulos/compras';
import { permisosDueno, type Permisos } from '../../src/nucleo';
import { contextoPrueba, usarHoraFija, type CambiosContexto } from '../ayudantes/contexto';
import { abrirEscenarioCaja, DUENO, NEGOCIO, type EscenarioCaja } from '../ayudantes/escenarios/caja';

describe('PantallaGastos', () => {
  let e: EscenarioCaja;
  let d: DependenciasGastos;
  let abrirCajon: ReturnType<typeof vi.fn<() => void>>;

  const contexto = (permisos: Permisos = permisosDueno, extra: CambiosContexto = {}) => contextoPrueba(e, { permisos, abrirCajon, ...extra });

  beforeAll(async () => {
    e = await abrirEscenarioCaja();
    d = { ...dependenciasGastos(e.adaptador), reloj: e.relojCaja, generarId: e.caja.generarId };
  });
  afterAll(async () => {
    await e?.cerrar();
  });
  beforeEach(async () => {
    e.activar();
    e.relojCaja.fijar('2025-03-03T15:00:00.000Z');
    abrirCajon = vi.fn<() => void>();
    await e.host.invocar('ejecutar_lote', {
      sentencias: [
        { sql: 'DELETE FROM movimiento_efectivo', parametros: [] },
        { sql: 'DELETE FROM gasto', parametros: [] },
        { sql: 'DELETE FROM categoria_gasto', parametros: [] },
      ],
    });
    await e.vaciarCaja();
  });
  usarHoraFija('2025-03-03T15:00:00.000Z');
  afterEach(cleanup);

  async function llenar(usuario: ReturnType<typeof userEvent.setup>, concepto: string, monto: string) {
    const ventana = await screen.findByRole('dialog', { name: 'Nuevo gasto' });
    await usuario.type(within(ventana).getByLabelText('Concepto'), concepto);
    await usuario.selectOptions(within(ventana).getByLabelText('Categoría'), 'Luz');
    await usuario.type(within(ventana).getByLabelText('Monto'), monto);
    return ventana;
  }

  it('la primera visita siembra las categorías y anota un gasto pagado de la bolsa', async () => {
    const usuario = userEvent.setup();
    render(<PantallaGastos contexto={contexto()} />);
    expect(await screen.findByText('No hay gastos en este mes')).toBeTruthy();
    expect(screen.getByText('Marzo de 2025')).toBeTruthy();
    expect((screen.getByRole('button', { name: /Siguiente/ }) as HTMLButtonElement).disabled).toBe(true);
    expect(await e.filas('SELECT count(*) AS n FROM categoria_gasto')).toEqual([{ n: 8 }]);

    await usuario.click(screen.getByRole('button', { name: 'Anotar un gasto' }));
    const ventana = await llenar(usuario, 'Recibo de luz', '150.50');
    const guardar = within(ventana).getByRole('button', { name: 'Guardar gasto' }) as HTMLButtonElement;
    // Falta decir si sale de la caja.
    expect(guardar.disabled).toBe(true);
    expect(within(ventana).getByText('La caja está cerrada. Ábrela primero en Caja → Corte de caja.')).toBeTruthy();
    await usuario.click(within(ventana).getByLabelText(/No, lo pagué de mi bolsa/));
    await usuario.click(guardar);

    expect(await screen.findByText('Se guardó el gasto.')).toBeTruthy();
    expect(await screen.findByText('Efectivo, fuera de caja')).toBeTruthy();
    expect(screen.getAllByText('$150.50').length).toBeGreaterThan(0);
    expect(screen.getByText('1 gasto')).toBeTruthy();
    expect(abrirCajon).not.toHaveBeenCalled();
    expect(await e.filas('SELECT concepto, monto_centavos, sale_de_caja, fecha FROM gasto')).toEqual([
      { concepto: 'Recibo de luz', monto_centavos: 15050, sale_de_caja: 0, fecha: '2025-03-03' },
    ]);
  });

  it('un gasto del cajón abre el cajón y al anularlo el dinero regresa', async () => {
    const { sesionId } = await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 10000 }, e.caja);
    const usuario = userEvent.setup();
    render(<PantallaGastos contexto={contexto(permisosDueno, { intencion: { tipo: 'nuevo' } })} />);
    const ventana = await llenar(usuario, 'Garrafón', 'doce');
    await usuario.click(within(ventana).getByLabelText(/Sí, sale de la caja/));
    expect(within(ventana).getByText('Se resta del efectivo de la caja y aparece en el corte.')).toBeTruthy();
    await usuario.click(within(ventana).getByRole('button', { name: 'Guardar gasto' }));
    expect(await within(ventana).findByText('Escribe el monto con números, como 250.50.')).toBeTruthy();

    await usuario.clear(within(ventana).getByLabelText('Monto'));
    await usuario.type(within(ventana).getByLabelText('Monto'), '150');
    await usuario.click(within(ventana).getByRole('button', { name: 'Guardar gasto' }));
    expect(await within(ventana).findByText('No hay tanto efectivo en la caja.')).toBeTruthy();

    await usuario.clear(within(ventana).getByLabelText('Monto'));
    await usuario.type(within(ventana).getByLabelText('Monto'), '30');
    await usuario.click(within(ventana).getByRole('button', { name: 'Guardar gasto' }));
    expect(await screen.findByText('Se guardó el gasto. Salieron $30.00 de la caja.')).toBeTruthy();
    expect(abrirCajon).toHaveBeenCalledTimes(1);
    expect(await leerEfectivoEsperado(e.adaptador, NEGOCIO, sesionId)).toBe(7000);

    await usuario.click(await screen.findByRole('button', { name: 'Opciones de Garrafón' }));
    await usuario.click(screen.getByRole('menuitem', { name: 'Anular' }));
    const anular = await screen.findByRole('dialog', { name: '¿Anular el gasto?' });
    expect(within(anular).getByText(/El dinero regresa a la caja abierta/)).toBeTruthy();
    await usuario.type(within(anular).getByLabelText('Motivo'), 'Se devolvió');
    await usuario.click(within(anular).getByRole('button', { name: 'Anular el gasto' }));
    expect(await screen.findByText('Se anuló el gasto. Regresaron $30.00 a la caja.')).toBeTruthy();
    expect(await screen.findByText('Anulado')).toBeTruthy();
    expect(screen.getByText('Los gastos de este mes están anulados.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Opciones de Garrafón' })).toBeNull();
    await waitFor(async () => expect(await leerEfectivoEsperado(e.adaptador, NEGOCIO, sesionId)).toBe(10000));
  });

  it('al editar un gasto del cajón la diferencia sale o regresa', async () => {
    const { sesionId } = await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 20000 }, e.caja);
    await sembrarCategoriasGasto(e.adaptador, { negocioId: NEGOCIO, generarId: d.generarId, ahora: e.relojCaja() });
    const luz = (await leerCategoriasGasto(e.adaptador, NEGOCIO)).find((c) => c.nombre === 'Luz')!.id;
    await registrarGasto(
      { ...e.como(DUENO), fecha: '2025-03-03', concepto: 'Luz', categoriaId: luz, formaPago: 'efectivo', montoCentavos: 10000, saleDeCaja: true },
      d,
    );
    const usuario = userEvent.setup();
    render(<PantallaGastos contexto={contexto()} />);
    const editar = async (monto: string) => {
      await usuario.click(await screen.findByRole('button', { name: 'Opciones de Luz' }));
      await usuario.click(screen.getByRole('menuitem', { name: 'Editar' }));
      const ventana = await screen.findByRole('dialog', { name: 'Editar gasto' });
      expect(within(ventana).getByText('Forma de pago: Efectivo de la caja')).toBeTruthy();
      expect(within(ventana).getByText(/^Si cambias el monto, la diferencia sale o entra en la caja abierta\. La forma de pago no se cambia/)).toBeTruthy();
      await usuario.clear(within(ventana).getByLabelText('Monto'));
      await usuario.type(within(ventana).getByLabelText('Monto'), monto);
      await usuario.click(within(ventana).getByRole('button', { name: 'Guardar cambios' }));
    };
    await editar('150');
    expect(await screen.findByText('Se guardaron los cambios. Salieron $50.00 más de la caja.')).toBeTruthy();
    await editar('80');
    expect(await screen.findByText('Se guardaron los cambios. Regresaron $70.00 a la caja.')).toBeTruthy();
    await editar('80.00');
    expect(await screen.findByText('Se guardaron los cambios del gasto.')).toBeTruthy();
    expect(await leerEfectivoEsperado(e.adaptador, NEGOCIO, sesionId)).toBe(12000);
  });

  it('las categorías se agregan, se renombran y se dan de baja', async () => {
    const usuario = userEvent.setup();
    render(<PantallaGastos contexto={contexto()} />);
    await usuario.click(await screen.findByRole('button', { name: 'Categorías' }));
    const ventana = await screen.findByRole('dialog', { name: 'Categorías de gasto' });
    const nueva = within(ventana).getByLabelText('Nueva categoría');
    await usuario.type(nueva, 'luz');
    await usuario.click(within(ventana).getByRole('button', { name: 'Agregar' }));
    expect(await within(ventana).findByText('Ya existe una categoría con ese nombre.')).toBeTruthy();
    await usuario.clear(nueva);
    await usuario.type(nueva, 'Gas');
    await usuario.click(within(ventana).getByRole('button', { name: 'Agregar' }));
    expect(await screen.findByText('Se agregó la categoría Gas.')).toBeTruthy();
    expect(await within(ventana).findByRole('button', { name: 'Opciones de Gas' })).toBeTruthy();

    await usuario.click(within(ventana).getByRole('button', { name: 'Opciones de Luz' }));
    await usuario.click(screen.getByRole('menuitem', { name: 'Cambiar nombre' }));
    const campo = within(ventana).getByLabelText('Nuevo nombre de Luz');
    await usuario.clear(campo);
    await usuario.type(campo, 'Electricidad');
    await usuario.click(within(ventana).getByRole('button', { name: 'Guardar nombre' }));
    expect(await screen.findByText('La categoría Luz ahora se llama Electricidad.')).toBeTruthy();

    await usuario.click(await within(ventana).findByRole('button', { name: 'Opciones de Agua' }));
    await usuario.click(screen.getByRole('menuitem', { name: 'Dar de baja' }));
    expect(within(ventana).getByText('¿Dar de baja Agua?')).toBeTruthy();
    await usuario.type(within(ventana).getByLabelText('Motivo'), 'Viene incluida en la renta');
    await usuario.click(within(ventana).getByRole('button', { name: 'Dar de baja' }));
    expect(await screen.findByText('Se dio de baja la categoría Agua.')).toBeTruthy();
    await waitFor(() => expect(within(ventana).queryByRole('button', { name: 'Opciones de Agua' })).toBeNull());
    expect((await leerCategoriasGasto(e.adaptador, NEGOCIO)).map((c) => c.nombre)).toEqual([
      'Electricidad',
      'Gas',
      'Mantenimiento',
      'Otros',
      'Renta',
      'Sueldos',
      'Teléfono e internet',
      'Transporte',
    ]);
  });

  it('las cifras, el filtro por categoría y el paso entre meses', async () => {
    await sembrarCategoriasGasto(e.adaptador, { negocioId: NEGOCIO, generarId: d.generarId, ahora: e.relojCaja() });
    const categorias = await leerCategoriasGasto(e.adaptador, NEGOCIO);
    const id = (nombre: string) => categorias.find((c) => c.nombre === nombre)!.id;
    const anotar = (concepto: string, categoria: string, montoCentavos: number) =>
      registrarGasto(
        { ...e.como(DUENO), fecha: '2025-03-02', concepto, categoriaId: id(categoria), formaPago: 'transferencia', montoCentavos, saleDeCaja: false },
        d,
      );
    await anotar('Recibo de luz', 'Luz', 40000);
    await anotar('Renta de marzo', 'Renta', 300000);
    const usuario = userEvent.setup();
    render(<PantallaGastos contexto={contexto()} />);
    expect(await screen.findByText('Renta de marzo')).toBeTruthy();
    expect(screen.getByText('2 gastos')).toBeTruthy();
    expect(screen.getByText('$3,400.00')).toBeTruthy();
    expect(screen.getAllByText('$3,000.00').length).toBeGreaterThan(0);

    await usuario.selectOptions(screen.getByLabelText('Categoría'), 'Luz');
    expect(screen.queryByText('Renta de marzo')).toBeNull();
    expect(screen.getByText('Recibo de luz')).toBeTruthy();

    await usuario.click(screen.getByRole('button', { name: /Anterior/ }));
    expect(await screen.findByText('No hay gastos en este mes')).toBeTruthy();
    expect(screen.getByText('Febrero de 2025')).toBeTruthy();
    expect(screen.getByText('—')).toBeTruthy();
    await usuario.click(screen.getByRole('button', { name: /Siguiente/ }));
    expect(await screen.findByText('Recibo de luz')).toBeTruthy();
  });

  it('quien solo consulta no ve cómo escribir', async () => {
    const usuario = userEvent.setup();
    render(<PantallaGastos contexto={contexto()} />);
    await screen.findByText('No hay gastos en este mes');
    await usuario.click(screen.getByRole('button', { name: 'Anotar un gasto' }));
    await llenar(usuario, 'Renta de marzo', '2000');
    await usuario.click(screen.getByLabelText(/No, lo pagué de mi bolsa/));
    await usuario.click(screen.getByRole('button', { name: 'Guardar gasto' }));
    await screen.findByText('Se guardó el gasto.');
    cleanup();

    render(<PantallaGastos contexto={contexto({ esDueno: false, niveles: { 'contabilidad.gastos': 'lectura' } })} />);
    expect(await screen.findByText('Renta de marzo')).toBeTruthy();
    expect(screen.queryByRole('button', { name: /Nuevo gasto/ })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Categorías' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Opciones de Renta de marzo' })).toBeNull();
  });
});
