// @vitest-environment jsdom
// La pantalla de promociones con el host real: tarjetas, cifras del mes,
// elecciones, pausa y anulación, y el formulario de alta y edición.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { armarRastro, crearGeneradorId, permisosDueno, reloj, type Permisos } from '../../src/nucleo';
import {
  crearPromocion,
  leerPromociones,
  PantallaPromociones,
  pausarPromocion,
  type DatosPromocion,
} from '../../src/modulos/precios';
import { armarRegistrosVenta, loteVenta } from '../../src/modulos/ventas/reglas';
import { contextoPrueba, fijarHora } from '../ayudantes/contexto';
import { DUENO, NEGOCIO, type EscenarioPrecios, usarEscenarioPrecios, promocionVacia } from '../ayudantes/escenarios/precios';

const HOY = '2025-03-10';

describe('pantalla de promociones', () => {
  let e: EscenarioPrecios;
  // La pantalla se muestra a la hora del reloj del escenario.
  const contexto = (permisos: Permisos = permisosDueno) => {
    fijarHora(e.relojPrecios());
    return contextoPrueba(e, { permisos });
  };
  const base = promocionVacia(HOY);
  const crear = async (datos: Partial<DatosPromocion> & Pick<DatosPromocion, 'nombre' | 'clase'>) => {
    const { id } = await crearPromocion({ ...e.como(DUENO), datos: { ...base, ...datos } }, e.promociones);
    // Cada una un segundo después: el orden de "la más nueva primero" no depende del azar de los ids.
    e.relojPrecios.avanzar(1000);
    return id;
  };

  usarEscenarioPrecios((x) => (e = x), '2025-03-10T18:00:00.000Z');
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  const vender = async (promocionId: string, importe: number, ahorro: number) => {
    const generarId = crearGeneradorId();
    const registros = armarRegistrosVenta(
      {
        negocioId: NEGOCIO,
        dispositivoId: 'equipo',
        usuarioId: DUENO,
        pagos: [{ metodoPago: 'transferencia', recibidoCentavos: importe }],
        renglones: [
          { articuloId: e.catalogo.jabon, cantidadMilesimas: 1000, precioUnitarioCentavos: importe, promocion: { id: promocionId, ahorroCentavos: ahorro } },
        ],
      },
      { generarId, reloj: () => '2025-03-05T18:00:00.000Z' },
    );
    const rastro = armarRastro({ negocioId: NEGOCIO, actorId: DUENO, dispositivoId: 'equipo' }, { generarId, reloj }, { accion: 'registrar_venta' });
    await e.adaptador.ejecutarLote(loteVenta(registros, [rastro]));
  };

  it('sin promociones invita a crear la primera', async () => {
    render(<PantallaPromociones contexto={contexto()} />);
    expect(await screen.findByText('Todavía no hay promociones')).toBeTruthy();
    expect(screen.getByText('Por ejemplo “Refresco a 10% menos esta semana”, un 3x2 o un combo de desayuno.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Crear la primera' })).toBeTruthy();
  });

  it('tarjetas con clase, estado, descripción, fechas y tickets del mes; cifras y elecciones', async () => {
    const jabon = await crear({ nombre: 'Jabón 3x2', clase: 'lleva_paga', articuloId: e.catalogo.jabon, llevaPiezas: 3, pagaPiezas: 2 });
    await crear({
      nombre: 'Bebidas',
      clase: 'descuento',
      alcance: 'categoria',
      categoriaId: e.catalogo.bebidas,
      porcentajePuntosBase: 1000,
      inicio: '2025-03-15',
      fin: '2025-03-20',
    });
    await crear({
      nombre: 'Desayuno',
      clase: 'combo',
      precioCentavos: 3000,
      productos: [
        { articuloId: e.catalogo.refresco, cantidadMilesimas: 1000 },
        { articuloId: e.catalogo.pan, cantidadMilesimas: 1000 },
      ],
      fin: HOY,
    });
    await vender(jabon, 2000, 1000);
    await vender(jabon, 3000, 1000);

    render(<PantallaPromociones contexto={contexto()} />);
    expect(await screen.findByText('Vigentes hoy')).toBeTruthy();
    expect(screen.getByText('De 3 que has creado')).toBeTruthy();
    expect(screen.getByText('$50.00')).toBeTruthy();
    expect(screen.getByText('$20.00')).toBeTruthy();

    const tarjetas = screen.getAllByRole('heading', { level: 2 }).map((h) => h.textContent);
    // Vigentes primero (la más nueva arriba), luego la programada.
    expect(tarjetas).toEqual(['Desayuno', 'Jabón 3x2', 'Bebidas']);
    const tarjeta = (nombre: string) => screen.getByRole('heading', { name: nombre }).closest('section') as HTMLElement;
    expect(within(tarjeta('Jabón 3x2')).getByText('Lleva y paga')).toBeTruthy();
    expect(within(tarjeta('Jabón 3x2')).getByText('Lleva 3, paga 2: Jabón de barra')).toBeTruthy();
    expect(within(tarjeta('Jabón 3x2')).getByText('En 2 tickets este mes')).toBeTruthy();
    expect(within(tarjeta('Bebidas')).getByText('Programada')).toBeTruthy();
    expect(within(tarjeta('Bebidas')).getByText('10% menos en Bebidas')).toBeTruthy();
    expect(within(tarjeta('Bebidas')).getByText('Del 15/03/2025 al 20/03/2025')).toBeTruthy();
    expect(within(tarjeta('Bebidas')).getByText('Sin ventas este mes')).toBeTruthy();
    expect(within(tarjeta('Desayuno')).getByText('Combo')).toBeTruthy();
    expect(within(tarjeta('Desayuno')).getByText('1 Refresco de cola + 1 Pan dulce a $30.00')).toBeTruthy();

    const usuario = userEvent.setup();
    await usuario.click(screen.getByRole('button', { name: /Combos/ }));
    expect(screen.getAllByRole('heading', { level: 2 }).map((h) => h.textContent)).toEqual(['Desayuno']);
    await usuario.click(screen.getByRole('button', { name: /Terminadas/ }));
    expect(screen.getByText('No hay promociones de este tipo.')).toBeTruthy();
  });

  it('pausa y reanuda desde el menú; una terminada no ofrece reanudar', async () => {
    const id = await crear({ nombre: 'Jabón 3x2', clase: 'lleva_paga', articuloId: e.catalogo.jabon, llevaPiezas: 3, pagaPiezas: 2, fin: HOY });
    render(<PantallaPromociones contexto={contexto()} />);
    const usuario = userEvent.setup();
    await usuario.click(await screen.findByRole('button', { name: 'Opciones de Jabón 3x2' }));
    await usuario.click(screen.getByRole('menuitem', { name: 'Pausar' }));
    expect(await screen.findByText('Listo. La promoción Jabón 3x2 quedó en pausa.')).toBeTruthy();
    expect(await screen.findByText('Pausada')).toBeTruthy();
    await usuario.click(screen.getByRole('button', { name: 'Opciones de Jabón 3x2' }));
    await usuario.click(screen.getByRole('menuitem', { name: 'Reanudar' }));
    expect(await screen.findByText('Listo. La promoción Jabón 3x2 sigue.')).toBeTruthy();
    expect((await leerPromociones(e.adaptador, NEGOCIO))[0]?.pausada).toBe(false);

    await pausarPromocion({ ...e.como(DUENO), promocionId: id, pausada: true }, e.promociones);
    cleanup();
    e.relojPrecios.fijar('2025-03-11T18:00:00.000Z');
    render(<PantallaPromociones contexto={contexto()} />);
    await usuario.click(await screen.findByRole('button', { name: /Terminadas/ }));
    expect(screen.getByText('Terminada')).toBeTruthy();
    await usuario.click(screen.getByRole('button', { name: 'Opciones de Jabón 3x2' }));
    expect(screen.queryByRole('menuitem', { name: 'Reanudar' })).toBeNull();
    expect(screen.getByRole('menuitem', { name: 'Anular' })).toBeTruthy();
  });

  it('una pausa que falla dice que no se pudo', async () => {
    const id = await crear({ nombre: 'Jabón 3x2', clase: 'lleva_paga', articuloId: e.catalogo.jabon, llevaPiezas: 3, pagaPiezas: 2 });
    render(<PantallaPromociones contexto={contexto()} />);
    const usuario = userEvent.setup();
    await usuario.click(await screen.findByRole('button', { name: 'Opciones de Jabón 3x2' }));
    // Otra computadora la anuló mientras tanto.
    await e.ejecutar("UPDATE promocion SET anulado_en = ?, anulado_por = ?, motivo_anulacion = 'x' WHERE id = ?", [e.relojPrecios(), DUENO, id]);
    await usuario.click(screen.getByRole('menuitem', { name: 'Pausar' }));
    expect(await screen.findByText('No se pudo cambiar la promoción. Intenta de nuevo.')).toBeTruthy();
  });

  it('anula con motivo; la anulada queda en Terminadas sin acciones', async () => {
    await crear({ nombre: 'Jabón 3x2', clase: 'lleva_paga', articuloId: e.catalogo.jabon, llevaPiezas: 3, pagaPiezas: 2 });
    render(<PantallaPromociones contexto={contexto()} />);
    const usuario = userEvent.setup();
    await usuario.click(await screen.findByRole('button', { name: 'Opciones de Jabón 3x2' }));
    await usuario.click(screen.getByRole('menuitem', { name: 'Anular' }));
    const ventana = await screen.findByRole('dialog', { name: '¿Anular Jabón 3x2?' });
    const anular = within(ventana).getByRole('button', { name: 'Anular' }) as HTMLButtonElement;
    expect(anular.disabled).toBe(true);
    await usuario.type(within(ventana).getByLabelText('Motivo'), 'Se acabó');
    await usuario.click(anular);
    expect(await screen.findByText('Listo. Se anuló la promoción Jabón 3x2.')).toBeTruthy();
    await usuario.click(screen.getByRole('button', { name: /Terminadas/ }));
    expect(screen.getByText('Anulada')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Opciones de Jabón 3x2' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Editar' })).toBeNull();
  });

  it('sin escritura solo se ven', async () => {
    await crear({ nombre: 'Jabón 3x2', clase: 'lleva_paga', articuloId: e.catalogo.jabon, llevaPiezas: 3, pagaPiezas: 2 });
    render(<PantallaPromociones contexto={contexto({ esDueno: false, niveles: { 'ventas.promociones': 'lectura' } })} />);
    expect(await screen.findByRole('heading', { name: 'Jabón 3x2' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Opciones de Jabón 3x2' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Editar' })).toBeNull();
  });

  describe('formulario', () => {
    const abrirNueva = async () => {
      render(<PantallaPromociones contexto={contexto()} />);
      await userEvent.click(await screen.findByRole('button', { name: 'Crear la primera' }));
      return screen.findByRole('dialog', { name: 'Nueva promoción' });
    };

    it('marca cada campo que falta y no guarda nada', async () => {
      const ventana = await abrirNueva();
      const usuario = userEvent.setup();
      await usuario.click(await within(ventana).findByRole('button', { name: /Guardar/ }));
      expect(await within(ventana).findByText('Escribe el nombre de la promoción.')).toBeTruthy();
      expect(within(ventana).getByText('Elige el producto.')).toBeTruthy();
      expect(within(ventana).getByText('Escribe un porcentaje de 1 a 99.')).toBeTruthy();
      expect(await leerPromociones(e.adaptador, NEGOCIO)).toEqual([]);
    });

    it('un descuento en porcentaje a un producto buscado, con la ayuda de su precio', async () => {
      const ventana = await abrirNueva();
      const usuario = userEvent.setup();
      await usuario.type(within(ventana).getByLabelText('Nombre'), 'Refresco 15');
      await usuario.type(within(ventana).getByLabelText('Producto'), 'refresco{Enter}');
      // Enter no guarda: la ventana sigue abierta hasta elegir.
      expect(await leerPromociones(e.adaptador, NEGOCIO)).toEqual([]);
      await usuario.click(within(ventana).getByRole('option', { name: /Refresco de cola/ }));
      expect(within(ventana).getByText('Refresco de cola · $18.00')).toBeTruthy();
      await usuario.type(within(ventana).getByLabelText('Porcentaje de descuento'), '15');
      expect(within(ventana).getByText('Refresco de cola de $18.00 queda en $15.30.')).toBeTruthy();
      await usuario.click(within(ventana).getByRole('button', { name: /Guardar/ }));
      expect(await screen.findByText('Listo. Se guardó la promoción Refresco 15.')).toBeTruthy();
      expect(await leerPromociones(e.adaptador, NEGOCIO)).toEqual([
        expect.objectContaining({ clase: 'descuento', alcance: 'articulo', articuloId: e.catalogo.refresco, porcentajePuntosBase: 1500, inicio: HOY }),
      ]);
    });

    it('un 3x2 solo ofrece productos por pieza', async () => {
      const ventana = await abrirNueva();
      const usuario = userEvent.setup();
      await usuario.click(within(ventana).getByRole('radio', { name: /Lleva y paga menos/ }));
      expect(within(ventana).getByText(/Solo salen productos que se venden por pieza/)).toBeTruthy();
      await usuario.type(within(ventana).getByLabelText('Producto'), 'queso');
      expect(within(ventana).queryByRole('option')).toBeNull();
      await usuario.clear(within(ventana).getByLabelText('Producto'));
      await usuario.type(within(ventana).getByLabelText('Producto'), 'jabon');
      await usuario.click(within(ventana).getByRole('option', { name: /Jabón de barra/ }));
      await usuario.type(within(ventana).getByLabelText('Nombre'), 'Jabón 3x2');
      expect((within(ventana).getByLabelText('Lleva (piezas)') as HTMLInputElement).value).toBe('3');
      await usuario.click(within(ventana).getByRole('button', { name: /Guardar/ }));
      expect(await screen.findByText('Listo. Se guardó la promoción Jabón 3x2.')).toBeTruthy();
      expect((await leerPromociones(e.adaptador, NEGOCIO))[0]).toMatchObject({ clase: 'lleva_paga', llevaPiezas: 3, pagaPiezas: 2 });
    });

    it('un combo dice cuánto cuestan sueltos y cuánto ahorra el cliente', async () => {
      const ventana = await abrirNueva();
      const usuario = userEvent.setup();
      await usuario.click(within(ventana).getByRole('radio', { name: /Combo/ }));
      await usuario.type(within(ventana).getByLabelText('Agregar producto'), 'refresco');
      await usuario.click(within(ventana).getByRole('option', { name: /Refresco de cola/ }));
      await usuario.type(within(ventana).getByLabelText('Agregar producto'), 'pan');
      await usuario.click(within(ventana).getByRole('option', { name: /Pan dulce/ }));
      const piezas = within(ventana).getAllByLabelText('Piezas') as HTMLInputElement[];
      await usuario.clear(piezas[1]!);
      await usuario.type(piezas[1]!, '2');
      expect(within(ventana).getByText('Sueltos cuestan $48.00.')).toBeTruthy();
      await usuario.type(within(ventana).getByLabelText('Precio del combo'), '40');
      expect(within(ventana).getByText('Sueltos cuestan $48.00: el cliente ahorra $8.00.')).toBeTruthy();
      await usuario.type(within(ventana).getByLabelText('Nombre'), 'Desayuno');
      await usuario.click(within(ventana).getByRole('button', { name: /Guardar/ }));
      expect(await screen.findByText('Listo. Se guardó la promoción Desayuno.')).toBeTruthy();
      expect((await leerPromociones(e.adaptador, NEGOCIO))[0]?.productos.map((m) => m.cantidadMilesimas)).toEqual([1000, 2000]);
    });

    it('al editar la clase y el producto no se tocan y el error de la operación se muestra', async () => {
      await crear({ nombre: 'Refresco fijo', clase: 'descuento', alcance: 'articulo', articuloId: e.catalogo.refresco, precioCentavos: 1500 });
      render(<PantallaPromociones contexto={contexto()} />);
      const usuario = userEvent.setup();
      await usuario.click(await screen.findByRole('button', { name: 'Editar' }));
      const ventana = await screen.findByRole('dialog', { name: 'Editar promoción' });
      expect(within(ventana).getByText('La clase, el producto y lo que lleva no se cambian: para eso anula esta promoción y crea otra.')).toBeTruthy();
      expect((within(ventana).getByRole('radio', { name: /Combo/ }) as HTMLInputElement).disabled).toBe(true);
      expect(within(ventana).queryByRole('button', { name: 'Cambiar' })).toBeNull();
      const precio = within(ventana).getByLabelText('Precio con la promoción, por pieza') as HTMLInputElement;
      expect(precio.value).toBe('15.00');
      expect(within(ventana).getByText('Normal: $18.00.')).toBeTruthy();
      await usuario.clear(precio);
      await usuario.type(precio, '18');
      await usuario.click(within(ventana).getByRole('button', { name: /Guardar/ }));
      expect(await within(ventana).findByText('La promoción debe costar menos que el precio normal. Baja el precio.')).toBeTruthy();
      await usuario.clear(precio);
      await usuario.type(precio, '14');
      await usuario.click(within(ventana).getByRole('button', { name: /Guardar/ }));
      expect(await screen.findByText('Listo. Se guardó la promoción Refresco fijo.')).toBeTruthy();
      await waitFor(async () => expect((await leerPromociones(e.adaptador, NEGOCIO))[0]?.precioCentavos).toBe(1400));
    });
  });
});
