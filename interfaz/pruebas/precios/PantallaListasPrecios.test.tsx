// @vitest-environment jsdom
// La pantalla de listas de precios con el host real: alta, baja con clientes y
// los precios de una lista celda por celda.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { permisosDueno, type ParametroSentencia, type Permisos } from '../../src/nucleo';
import {
  cambiarPrecioEnLista,
  crearListaPrecios,
  leerPreciosDeLista,
  PantallaListasPrecios,
} from '../../src/modulos/precios';
import { contextoPrueba, fijarHora } from '../ayudantes/contexto';
import { CREADO, DUENO, NEGOCIO, type EscenarioPrecios, usarEscenarioPrecios } from '../ayudantes/escenarios/precios';

describe('pantalla de listas de precios', () => {
  let e: EscenarioPrecios;
  // La pantalla se muestra a la hora del reloj del escenario.
  const contexto = (usuarioId: string, permisos: Permisos) => {
    fijarHora(e.relojPrecios());
    return contextoPrueba(e, { permisos, usuario: { id: usuarioId } });
  };
  const soloLectura: Permisos = { esDueno: false, niveles: { 'clientes.listas-precios': 'lectura' } };
  const sinPrecios: Permisos = { esDueno: false, niveles: { 'clientes.listas-precios': 'escritura' } };

  usarEscenarioPrecios((x) => (e = x));
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  const crear = async (nombre: string) => (await crearListaPrecios({ ...e.como(DUENO), datos: { nombre } }, e.listas)).id;

  it('sin listas invita a crear la primera; la nueva aparece con sus insignias', async () => {
    render(<PantallaListasPrecios contexto={contexto(DUENO, permisosDueno)} />);
    expect(await screen.findByText('Todavía no hay listas')).toBeTruthy();
    expect(screen.getByText(/Crea una, por ejemplo “Clientes frecuentes”/)).toBeTruthy();
    const usuario = userEvent.setup();
    await usuario.click(screen.getByRole('button', { name: 'Crear la primera' }));

    const ventana = await screen.findByRole('dialog', { name: 'Nueva lista' });
    const guardar = await within(ventana).findByRole('button', { name: /Guardar/ });
    expect((guardar as HTMLButtonElement).disabled).toBe(true);
    await usuario.type(within(ventana).getByLabelText('Nombre'), '  Fondas ');
    await usuario.click(guardar);

    expect(await screen.findByText('Listo. Se guardó la lista Fondas.')).toBeTruthy();
    expect(await screen.findByRole('heading', { name: 'Fondas' })).toBeTruthy();
    expect(screen.getByText('0 productos con precio')).toBeTruthy();
    expect(screen.getByText('0 clientes')).toBeTruthy();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('un nombre repetido se queda en la ventana con su mensaje', async () => {
    await crear('Fondas');
    render(<PantallaListasPrecios contexto={contexto(DUENO, permisosDueno)} />);
    const usuario = userEvent.setup();
    await usuario.click(await screen.findByRole('button', { name: 'Opciones de Fondas' }));
    await usuario.click(screen.getByRole('menuitem', { name: 'Cambiar nombre' }));
    const ventana = await screen.findByRole('dialog', { name: 'Editar lista' });
    await crear('Tienditas');
    const campo = within(ventana).getByLabelText('Nombre');
    await usuario.clear(campo);
    await usuario.type(campo, 'TIENDITAS');
    await usuario.click(within(ventana).getByRole('button', { name: /Guardar/ }));
    expect(await within(ventana).findByText('Ya existe uno con ese nombre.')).toBeTruthy();
  });

  it('la baja no se deja mientras un cliente lleva la lista', async () => {
    const id = await crear('Mayoreo');
    await e.agregarCliente('Don Pepe', id);
    render(<PantallaListasPrecios contexto={contexto(DUENO, permisosDueno)} />);
    expect(await screen.findByText('1 cliente')).toBeTruthy();
    const usuario = userEvent.setup();
    await usuario.click(screen.getByRole('button', { name: 'Opciones de Mayoreo' }));
    await usuario.click(screen.getByRole('menuitem', { name: 'Dar de baja' }));
    const ventana = await screen.findByRole('dialog', { name: '¿Dar de baja la lista Mayoreo?' });
    expect(within(ventana).getByText(/Un cliente tiene esta lista\. Primero cámbialos a otra en su ficha\./)).toBeTruthy();
    await usuario.type(within(ventana).getByLabelText('Motivo'), 'Ya no');
    expect((within(ventana).getByRole('button', { name: 'Dar de baja' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('la baja pide motivo y después la lista se va', async () => {
    await crear('Mayoreo');
    render(<PantallaListasPrecios contexto={contexto(DUENO, permisosDueno)} />);
    const usuario = userEvent.setup();
    await usuario.click(await screen.findByRole('button', { name: 'Opciones de Mayoreo' }));
    await usuario.click(screen.getByRole('menuitem', { name: 'Dar de baja' }));
    const ventana = await screen.findByRole('dialog', { name: '¿Dar de baja la lista Mayoreo?' });
    const boton = within(ventana).getByRole('button', { name: 'Dar de baja' }) as HTMLButtonElement;
    expect(boton.disabled).toBe(true);
    await usuario.type(within(ventana).getByLabelText('Motivo'), 'Cerró la fonda');
    await usuario.click(boton);
    expect(await screen.findByText('Listo. Se dio de baja la lista Mayoreo.')).toBeTruthy();
    expect(await screen.findByText('Todavía no hay listas')).toBeTruthy();
  });

  it('quien solo lee no ve acciones', async () => {
    await crear('Mayoreo');
    render(<PantallaListasPrecios contexto={contexto(DUENO, soloLectura)} />);
    expect(await screen.findByRole('heading', { name: 'Mayoreo' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Opciones de Mayoreo' })).toBeNull();
    cleanup();
    await e.vaciar();
    render(<PantallaListasPrecios contexto={contexto(DUENO, soloLectura)} />);
    expect(await screen.findByText('Todavía no hay listas')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Crear la primera' })).toBeNull();
  });

  describe('precios de una lista', () => {
    const abrirPrecios = async (permisos: Permisos = permisosDueno) => {
      render(<PantallaListasPrecios contexto={contexto(DUENO, permisos)} />);
      await userEvent.click(await screen.findByRole('button', { name: 'Ver precios' }));
      return screen.findByRole('columnheader', { name: 'Precio en Mayoreo' });
    };
    const celda = (producto: string) => screen.findByLabelText(`Precio de ${producto} en la lista`) as Promise<HTMLInputElement>;

    it('guarda, avisa el precio que no rebaja, rechaza lo ilegible y quita', async () => {
      const lista = await crear('Mayoreo');
      await abrirPrecios();
      const usuario = userEvent.setup();
      const refresco = await celda('Refresco de cola');
      expect(refresco.placeholder).toBe('Normal');
      expect(screen.queryByRole('button', { name: 'Guardar' })).toBeNull();

      await usuario.type(refresco, '16.50');
      await usuario.click(screen.getByRole('button', { name: 'Guardar' }));
      expect(await screen.findByText('Listo. Refresco de cola queda a $16.50.')).toBeTruthy();
      await waitFor(async () => expect((await leerPreciosDeLista(e.adaptador, NEGOCIO, lista))[0]?.precioListaCentavos).toBe(1650));
      // Vuelve a leer: la celda empieza en lo guardado y ya no ofrece guardar.
      await waitFor(async () => expect((await celda('Refresco de cola')).value).toBe('16.50'));
      expect(screen.queryByRole('button', { name: 'Guardar' })).toBeNull();

      const pan = await celda('Pan dulce');
      await usuario.type(pan, '15');
      expect(screen.getByText('No es menos que el normal: se cobrará el normal.')).toBeTruthy();
      await usuario.clear(pan);
      await usuario.type(pan, 'quince');
      expect(screen.queryByText('No es menos que el normal: se cobrará el normal.')).toBeNull();
      await usuario.click(screen.getByRole('button', { name: 'Guardar' }));
      expect(await screen.findByText('Escribe el precio con números, como 16.50.')).toBeTruthy();
      expect((await leerPreciosDeLista(e.adaptador, NEGOCIO, lista)).find((p) => p.nombre === 'Pan dulce')?.precioListaCentavos).toBeNull();

      const guardado = await celda('Refresco de cola');
      await usuario.clear(guardado);
      await usuario.click(screen.getByRole('button', { name: 'Quitar' }));
      expect(await screen.findByText('Listo. Refresco de cola ya no tiene precio en la lista.')).toBeTruthy();
      await waitFor(async () => expect((await leerPreciosDeLista(e.adaptador, NEGOCIO, lista))[0]?.precioListaCentavos).toBeNull());
    });

    it('un precio guardado igual al normal se muestra con el aviso', async () => {
      const lista = await crear('Mayoreo');
      await cambiarPrecioEnLista({ ...e.como(DUENO), listaPreciosId: lista, articuloId: e.catalogo.pan, precioCentavos: 1500 }, e.listas);
      await abrirPrecios();
      expect((await celda('Pan dulce')).value).toBe('15.00');
      expect(screen.getByText('No es menos que el normal: se cobrará el normal.')).toBeTruthy();
    });

    it('sin el derecho de cambiar precios los campos no se tocan', async () => {
      await crear('Mayoreo');
      await abrirPrecios(sinPrecios);
      expect(screen.getByText('Solo los cambia quien pueda cambiar precios.')).toBeTruthy();
      expect((await celda('Pan dulce')).disabled).toBe(true);
    });

    it('busca por palabras sin acentos en nombre y código, y muestra hasta 100', async () => {
      await crear('Mayoreo');
      const sentencias = Array.from({ length: 101 }, (_, i) => ({
        sql: 'INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos) VALUES (?, ?, ?, ?, ?)',
        parametros: [`extra-${String(i).padStart(3, '0')}`, NEGOCIO, CREADO, `Producto ${i}`, 100 + i] as ParametroSentencia[],
      }));
      await e.host.invocar('ejecutar_lote', { sentencias });
      try {
        await abrirPrecios();
        expect(screen.getByText('Se muestran 100 de 106. Escribe para encontrar los demás.')).toBeTruthy();
        const usuario = userEvent.setup();
        const busqueda = screen.getByRole('searchbox', { name: 'Buscar producto' });
        await usuario.type(busqueda, 'JABON barra');
        expect(screen.getAllByRole('row')).toHaveLength(2);
        expect(screen.getByText('Jabón de barra')).toBeTruthy();
        await usuario.clear(busqueda);
        await usuario.type(busqueda, 'cola 7501');
        expect(screen.getByText('Refresco de cola')).toBeTruthy();
        expect(screen.getByText('7501055300075')).toBeTruthy();
        expect(screen.queryByText(/Se muestran/)).toBeNull();
      } finally {
        await e.ejecutar("DELETE FROM articulo WHERE id LIKE 'extra-%'");
      }
    });

    it('vuelve a las listas', async () => {
      await crear('Mayoreo');
      await abrirPrecios();
      await userEvent.click(screen.getByRole('button', { name: 'Volver a las listas' }));
      expect(await screen.findByRole('button', { name: 'Ver precios' })).toBeTruthy();
    });
  });
});
