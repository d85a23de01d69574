// @vitest-environment jsdom
// "Recibir compra" contra el host real: escanear el código de una caja agrega el
// producto en esa caja a su costo, Enter en un campo nunca guarda, lo que falta
// queda marcado sin escribir nada, y con la caja cerrada el efectivo se anota
// como pagado de la bolsa.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { PantallaRecibirCompra, crearProveedor, dependenciasCompras, registrarCompra } from '../../src/modulos/compras';
import { crearArticulo, crearUnidadesBase, dependenciasCatalogo, listarUnidades } from '../../src/modulos/inventario';
import { contextoPrueba, usarHoraFija } from '../ayudantes/contexto';
import { abrirEscenarioCaja, DUENO, NEGOCIO, type EscenarioCaja } from '../ayudantes/escenarios/caja';

describe('PantallaRecibirCompra', () => {
  let e: EscenarioCaja;
  let abrirCajon: ReturnType<typeof vi.fn<() => void>>;
  let refresco: string;

  beforeAll(async () => {
    e = await abrirEscenarioCaja();
    const cat = { ...dependenciasCatalogo(e.adaptador), reloj: e.relojCaja, generarId: e.caja.generarId };
    await crearUnidadesBase(e.adaptador, { negocioId: NEGOCIO, generarId: cat.generarId, ahora: e.relojCaja() });
    const pieza = (await listarUnidades(e.adaptador, NEGOCIO)).find((u) => u.nombre === 'Pieza')!.id;
    const { id } = await crearArticulo(
      { ...e.como(DUENO), datos: { nombre: 'Refresco de cola', codigo: '7501', unidadId: pieza, precioCentavos: 1500, costoCentavos: 700 } },
      cat,
    );
    await e.ejecutar(
      'INSERT INTO presentacion (id, negocio_id, creado_en, articulo_id, nombre, factor_milesimas, codigo, costo_centavos, se_vende) ' +
        "VALUES (?, ?, ?, ?, 'Caja', 24000, '7502', 15600, 1)",
      [cat.generarId(), NEGOCIO, e.relojCaja(), id],
    );
    refresco = id;
  });
  afterAll(async () => {
    await e?.cerrar();
  });
  beforeEach(async () => {
    e.activar();
    abrirCajon = vi.fn<() => void>();
    await e.vaciarCaja();
  });
  usarHoraFija('2025-03-03T15:00:00.000Z');
  afterEach(cleanup);

  const compras = () => e.filas('SELECT forma_pago, sale_de_caja, total_centavos FROM compra ORDER BY rowid');

  it('escanea la caja, Enter no guarda y con la caja cerrada se paga de la bolsa', async () => {
    const usuario = userEvent.setup();
    render(<PantallaRecibirCompra contexto={contextoPrueba(e, { abrirCajon })} />);
    await usuario.click(await screen.findByRole('button', { name: 'Anotar una compra' }));
    const busqueda = await screen.findByLabelText('Escanea o busca el producto que llegó');
    await usuario.type(busqueda, 'leche{Enter}');
    expect(await screen.findByText('No se encontró “leche”. Si es nuevo, dalo de alta en Inventario → Productos.')).toBeTruthy();
    await usuario.clear(busqueda);
    await usuario.type(busqueda, '7502{Enter}');
    const linea = await screen.findByRole('group', { name: 'Refresco de cola' });
    expect((within(linea).getByLabelText('Llegó en') as HTMLSelectElement).value).not.toBe('');
    expect((within(linea).getByLabelText('Costo de cada una') as HTMLInputElement).value).toBe('156.00');
    expect(within(linea).getByText(/Entran 24 pza\. Cada pza te sale en \$6\.50/)).toBeTruthy();
    // El lector manda Enter al final de cada lectura: en un campo nunca guarda.
    await usuario.type(within(linea).getByLabelText('¿Cuántas?'), '{Enter}');
    expect(await compras()).toEqual([]);

    expect(screen.getByText('La caja está cerrada: se anota como pagado de tu bolsa.')).toBeTruthy();
    await usuario.click(screen.getByRole('button', { name: 'Guardar compra' }));
    expect(await screen.findByText('Listo. Se guardó la compra de $156.00.')).toBeTruthy();
    expect(await compras()).toEqual([{ forma_pago: 'efectivo', sale_de_caja: 0, total_centavos: 15600 }]);
    expect(abrirCajon).not.toHaveBeenCalled();
  });

  it('marca lo que falta y no escribe nada', async () => {
    const antes = await compras();
    const usuario = userEvent.setup();
    render(<PantallaRecibirCompra contexto={contextoPrueba(e, { abrirCajon })} />);
    await usuario.click(await screen.findByRole('button', { name: /Nueva compra/ }));
    await usuario.type(await screen.findByLabelText('Escanea o busca el producto que llegó'), '7501{Enter}');
    const linea = await screen.findByRole('group', { name: 'Refresco de cola' });
    await usuario.selectOptions(within(linea).getByLabelText('Llegó en'), 'Suelto, por pza');
    const costo = within(linea).getByLabelText('Costo por pza');
    await usuario.clear(costo);
    await usuario.type(costo, '4.795');
    await usuario.click(screen.getByRole('button', { name: 'A crédito' }));
    await usuario.click(screen.getByRole('button', { name: 'Guardar compra' }));
    expect(await screen.findByText('Revisa lo que está marcado en rojo.')).toBeTruthy();
    expect(screen.getByText('A crédito, escribe a quién se le debe.')).toBeTruthy();
    expect(within(linea).getByText('Usa solo dos decimales, como 4.79.')).toBeTruthy();
    expect(await compras()).toEqual(antes);
    expect(await e.filas('SELECT count(*) AS n FROM proveedor')).toEqual([{ n: 0 }]);
  });

  it('al corregir una compra a crédito el proveedor queda fijo; anularla dice qué regresa', async () => {
    const d = { ...dependenciasCompras(e.adaptador), reloj: e.relojCaja, generarId: e.caja.generarId };
    const proveedorId = (await crearProveedor({ ...e.como(DUENO), nombre: 'Don Pepe' }, d)).id;
    const { compraId } = await registrarCompra(
      {
        ...e.como(DUENO),
        proveedorId,
        fecha: '2025-03-03',
        formaPago: 'credito',
        saleDeCaja: false,
        nota: null,
        renglones: [{ id: null, articuloId: refresco, presentacionId: null, cantidad: 10000, costoCentavos: 700, caducidad: null }],
      },
      d,
    );
    const usuario = userEvent.setup();
    render(<PantallaRecibirCompra contexto={contextoPrueba(e, { abrirCajon })} />);
    const fila = (await screen.findByText('Don Pepe', { selector: 'td' })).closest('tr')!;
    await usuario.click(within(fila).getByRole('button', { name: 'Opciones de la compra del 03/03/2025' }));
    await usuario.click(await screen.findByRole('menuitem', { name: 'Editar' }));
    expect(((await screen.findByLabelText('Proveedor o lugar')) as HTMLInputElement).disabled).toBe(true);
    expect(screen.getByText('A crédito. La forma de pago no se cambia: si fue otra, anula la compra y vuelve a capturarla.')).toBeTruthy();
    const linea = await screen.findByRole('group', { name: 'Refresco de cola' });
    const cantidad = within(linea).getByLabelText('¿Cuántos pza?');
    await usuario.clear(cantidad);
    await usuario.type(cantidad, '12');
    await usuario.click(screen.getByRole('button', { name: 'Guardar cambios' }));
    expect(await screen.findByText('Listo. Se guardaron los cambios de la compra.')).toBeTruthy();
    expect(await e.filas('SELECT total_centavos FROM compra WHERE id = ?', [compraId])).toEqual([{ total_centavos: 8400 }]);

    await usuario.click(within((await screen.findByText('Don Pepe', { selector: 'td' })).closest('tr')!).getByRole('button', { name: /Opciones de la compra/ }));
    await usuario.click(await screen.findByRole('menuitem', { name: 'Anular' }));
    const ventana = await screen.findByRole('dialog', { name: '¿Anular la compra?' });
    expect(
      within(ventana).getByText('No se borra: queda en la lista como anulada. Lo que entró sale del inventario. La deuda con el proveedor se cancela.'),
    ).toBeTruthy();
    await usuario.type(within(ventana).getByLabelText('Motivo'), 'No llegó');
    await usuario.click(within(ventana).getByRole('button', { name: 'Anular compra' }));
    expect(await screen.findByText('Listo. Se anuló la compra.')).toBeTruthy();
    expect(await screen.findByText('Anulada')).toBeTruthy();
  });
});
