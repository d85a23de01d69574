// @vitest-environment jsdom
// Las entradas de "Productos" a la importación y al cambio de precios, y el
// cambio de precios de punta a punta sobre el host real: la propuesta, los
// que se desmarcan, el aviso de precios aparte y el que alguien editó.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { permisosDueno, type Permisos } from '../../src/nucleo';
import { EncabezadoPantalla } from '../../src/kit';
import { leerPermisos } from '../../src/modulos/usuarios';
import { darDeBajaArticulo, editarArticulo, guardarProductoEditado, listarCatalogo, PantallaProductos } from '../../src/modulos/inventario';
import { contextoPrueba, fijarHora } from '../ayudantes/contexto';
import { abrirEscenarioCatalogo, DUENO, NEGOCIO, type EscenarioCatalogo } from '../ayudantes/escenarios/inventario';

// La pantalla de importar es de otro equipo; aquí solo importa cómo se entra y se sale de ella.
vi.mock('../../src/modulos/inventario/pantallas/importacion/PantallaImportarProductos', () => ({
  PantallaImportarProductos: ({ alVolver }: { alVolver: () => void }) => (
    <button type="button" onClick={alVolver}>
      Terminar la importación
    </button>
  ),
}));

let esc: EscenarioCatalogo;
const ids: Record<string, string> = {};
beforeAll(async () => {
  esc = await abrirEscenarioCatalogo();
  const nuevo = async (nombre: string, precioCentavos: number, extra: object = {}) => {
    ids[nombre] = (
      await guardarProductoEditado(
        { ...esc.como(DUENO), articuloId: null, datos: { nombre, precioCentavos, ...extra }, presentaciones: [], preciosCantidad: [] },
        esc.producto,
      )
    ).id;
  };
  await nuevo('Arroz', 1850, { costoCentavos: 2000 });
  await nuevo('Café', 1850, { codigo: '7501' });
  await nuevo('Chicle', 30);
  await guardarProductoEditado(
    { ...esc.como(DUENO), articuloId: null, datos: { nombre: 'Refresco', precioCentavos: 1850 }, presentaciones: [], preciosCantidad: [{ desdeMilesimas: 6000, precioCentavos: 1700 }] },
    esc.producto,
  );
});
afterAll(async () => {
  await esc.cerrar();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function montar(permisos: Permisos, usuario: string) {
  fijarHora(esc.reloj());
  const contexto = contextoPrueba(esc, { permisos, usuario: { id: usuario } });
  // Como en el marco: la pantalla vive dentro del encabezado que pone el título y las acciones.
  render(
    <EncabezadoPantalla titulo="Productos">
      <PantallaProductos contexto={contexto} />
    </EncabezadoPantalla>,
  );
}

// Con la máquina cargada, leer el catálogo y que el encabezado muestre sus acciones puede pasar de
// los 5 s de espera de siempre.
const botonCambiarPrecios = () => screen.findByRole('button', { name: 'Cambiar precios' }, { timeout: 20000 });

const botonesEncabezado = () =>
  Array.from(document.querySelectorAll('[data-acciones-pantalla] button')).map((b) => b.textContent);
const filas = () =>
  screen
    .getAllByRole('row')
    .slice(1)
    .map((f) => Array.from(f.querySelectorAll('td')).map((c) => c.textContent));

describe('entradas de la lista de productos', () => {
  it('cada botón del encabezado según el permiso: cambiar precios pide además la acción', async () => {
    const casos: [string, () => Promise<[Permisos, string]>, string[]][] = [
      ['dueño', async () => [permisosDueno, DUENO], ['Cambiar precios', 'Importar', 'Nuevo producto']],
      ['encargado sin cambiar precios', async () => [await leerPermisos(esc.adaptador, NEGOCIO, esc.encargado), esc.encargado], ['Importar', 'Nuevo producto']],
      ['cajero que solo ve', async () => [await leerPermisos(esc.adaptador, NEGOCIO, esc.cajero), esc.cajero], []],
    ];
    for (const [nombre, quien, esperado] of casos) {
      const [permisos, usuario] = await quien();
      montar(permisos, usuario);
      await screen.findByText('Estado de 4 productos', {}, { timeout: 20000 });
      expect(botonesEncabezado(), nombre).toEqual(esperado);
      cleanup();
    }
  }, 60000);
});

describe('Cambiar precios', () => {
  it('propone, respeta lo desmarcado, avisa de precios aparte y vuelve a la lista con el aviso', async () => {
    const usuario = userEvent.setup();
    montar(permisosDueno, DUENO);
    await usuario.click(await botonCambiarPrecios());
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Cambiar precios');
    const cuanto = screen.getByLabelText('Cuánto (%)');
    expect(document.activeElement).toBe(cuanto);
    expect(filas().map((f) => f.slice(1))).toEqual([
      ['ArrozSin categoría', '$20.00', '$18.50', '—'],
      ['CaféSin categoría', '—', '$18.50', '—'],
      ['ChicleSin categoría', '—', '$0.30', '—'],
      ['RefrescoSin categoría', '—', '$18.50', '—'],
    ]);
    expect((screen.getByRole('button', { name: 'Cambiar 0 precios' }) as HTMLButtonElement).disabled).toBe(true);

    // Más de 100 % no propone nada.
    await usuario.type(cuanto, '100.01');
    expect(screen.getByText('Es hasta 100%. Si querías escribir pesos, elige “Pesos”.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Cambiar 0 precios' })).toBeTruthy();

    // Bajar un peso: el chicle de 30 centavos no cambia; el arroz queda abajo de su costo.
    await usuario.click(screen.getByRole('button', { name: 'Pesos' }));
    await usuario.click(screen.getByRole('button', { name: 'Bajar' }));
    await usuario.clear(screen.getByLabelText('Cuánto ($)'));
    await usuario.type(screen.getByLabelText('Cuánto ($)'), '1{Enter}');
    expect(filas().map((f) => f[4])).toEqual(['$17.50Menos de lo que cuesta', '$17.50', 'Igual', '$17.50']);
    expect(screen.getByText('1 producto tiene precio de paquete o de mayoreo. Esos no cambian: revísalos en cada producto.')).toBeTruthy();

    // Subir 10 % a 50 centavos, sin el café.
    await usuario.click(screen.getByRole('button', { name: 'Subir' }));
    await usuario.click(screen.getByRole('button', { name: 'Por ciento' }));
    await usuario.clear(screen.getByLabelText('Cuánto (%)'));
    await usuario.type(screen.getByLabelText('Cuánto (%)'), '10');
    await usuario.click(screen.getByRole('checkbox', { name: 'Cambiar Café' }));
    expect(filas().map((f) => f[4])).toEqual(['$20.50', 'Igual', '$0.50', '$20.50']);
    expect(screen.getByText('Desmarca los que no quieras cambiar.')).toBeTruthy();
    // La búsqueda y la categoría acotan a quiénes se cambia.
    await usuario.type(screen.getByLabelText('Nombre o código de barras'), 'chicle');
    expect(screen.getByRole('button', { name: 'Cambiar 1 precio' })).toBeTruthy();
    await usuario.clear(screen.getByLabelText('Nombre o código de barras'));

    // Mientras tanto, alguien cambia el precio del arroz en otra pantalla.
    await editarArticulo({ ...esc.como(DUENO), articuloId: ids.Arroz!, datos: { nombre: 'Arroz', precioCentavos: 1900, costoCentavos: 2000 } }, esc.catalogo);
    await usuario.click(screen.getByRole('button', { name: 'Cambiar 3 precios' }));
    expect(await screen.findByText('Listo. Cambiaron 2 precios. Uno se quedó igual porque alguien lo modificó mientras tanto.', {}, { timeout: 20000 })).toBeTruthy();
    // De vuelta en la lista, ya recargada con los precios nuevos.
    await waitFor(() => expect(within(screen.getAllByRole('row')[4]!).getByText('$20.50')).toBeTruthy(), { timeout: 20000 });
    expect(botonesEncabezado()).toEqual(['Cambiar precios', 'Importar', 'Nuevo producto']);
    const precios = Object.fromEntries((await listarCatalogo(esc.adaptador, NEGOCIO)).map((p) => [p.nombre, p.precioCentavos]));
    expect(precios).toEqual({ Arroz: 1900, Café: 1850, Chicle: 50, Refresco: 2050 });
  }, 60000);

  it('"Volver a productos" regresa sin cambiar nada', async () => {
    const usuario = userEvent.setup();
    montar(permisosDueno, DUENO);
    await usuario.click(await botonCambiarPrecios());
    const antes = await esc.huella();
    await usuario.click(screen.getByRole('button', { name: 'Volver a productos' }));
    expect(await screen.findByText('Estado de 4 productos', {}, { timeout: 20000 })).toBeTruthy();
    expect(await esc.huella()).toEqual(antes);
  });
});

describe('cuando guardar falla', () => {
  it('dice por qué y cómo seguir, y se queda en la pantalla sin cambiar nada', async () => {
    const usuario = userEvent.setup();
    // La pantalla se abrió con el permiso, pero quien guarda ya no tiene la acción en la base.
    fijarHora(esc.reloj());
    render(
      <EncabezadoPantalla titulo="Productos">
        <PantallaProductos contexto={contextoPrueba(esc, { permisos: permisosDueno, usuario: { id: esc.encargado } })} />
      </EncabezadoPantalla>,
    );
    await usuario.click(await botonCambiarPrecios());
    await usuario.type(screen.getByLabelText('Cuánto (%)'), '10');
    const antes = await esc.huella();
    await usuario.click(screen.getByRole('button', { name: /^Cambiar \d+ precios$/ }));
    expect(
      (await screen.findByRole('alert', {}, { timeout: 20000 })).textContent,
    ).toBe('No tienes permiso para hacer esto. Puedes intentar otra vez: los que ya cambiaron no se cambian dos veces.');
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Cambiar precios');
    expect(await esc.huella()).toEqual(antes);
  });
});

describe('con muchos productos', () => {
  it('dibuja los primeros 200 y el cambio es para todos los que pasan los filtros', async () => {
    const usuario = userEvent.setup();
    await esc.ejecutar(
      'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 205) ' +
        "INSERT INTO articulo (id, negocio_id, nombre, precio_centavos, creado_en) SELECT 'granel-' || i, ?, printf('Granel %03d', i), 1000, ? FROM n",
      [NEGOCIO, esc.reloj()],
    );
    try {
      montar(permisosDueno, DUENO);
      await usuario.click(await botonCambiarPrecios());
      await usuario.type(screen.getByLabelText('Cuánto (%)'), '5');
      expect(screen.getByRole('button', { name: 'Cambiar 209 precios' })).toBeTruthy();
      expect(
        screen.getByText('Se ven los primeros 200 de 209. El cambio es para todos los de la categoría o la búsqueda, menos los que desmarques.'),
      ).toBeTruthy();
      await usuario.type(screen.getByLabelText('Nombre o código de barras'), 'granel');
      expect(screen.getByRole('button', { name: 'Cambiar 205 precios' })).toBeTruthy();
      await usuario.type(screen.getByLabelText('Nombre o código de barras'), ' 20');
      expect(screen.getByText('Desmarca los que no quieras cambiar.')).toBeTruthy();
      await usuario.type(screen.getByLabelText('Nombre o código de barras'), 'x');
      expect(screen.getByText('Ningún producto coincide')).toBeTruthy();
    } finally {
      await esc.ejecutar("UPDATE articulo SET anulado_en = ?, anulado_por = ?, motivo_anulacion = 'Prueba' WHERE id LIKE 'granel-%'", [esc.reloj(), DUENO]);
    }
  }, 60000);
});

describe('sin productos', () => {
  it('"Traerlos de Excel" abre la importación y al volver la lista se recarga; sin escritura no se ofrece', async () => {
    const usuario = userEvent.setup();
    // Sin productos vigentes: todos dados de baja.
    for (const p of await listarCatalogo(esc.adaptador, NEGOCIO))
      await darDeBajaArticulo({ ...esc.como(DUENO), articuloId: p.id, motivo: 'Prueba' }, esc.catalogo);
    montar(await leerPermisos(esc.adaptador, NEGOCIO, esc.cajero), esc.cajero);
    await screen.findByText('Todavía no hay productos');
    expect(screen.queryByRole('button', { name: 'Traerlos de Excel' })).toBeNull();
    cleanup();

    montar(permisosDueno, DUENO);
    await usuario.click(await screen.findByRole('button', { name: 'Traerlos de Excel' }, { timeout: 20000 }));
    expect(screen.queryByText('Todavía no hay productos')).toBeNull();
    // Mientras se importa llega un producto: al volver, la lista ya lo trae.
    await guardarProductoEditado(
      { ...esc.como(DUENO), articuloId: null, datos: { nombre: 'Importado', precioCentavos: 100 }, presentaciones: [] },
      esc.producto,
    );
    await usuario.click(screen.getByRole('button', { name: 'Terminar la importación' }));
    expect(await screen.findByText('Estado de 1 producto', {}, { timeout: 20000 })).toBeTruthy();
    await usuario.click(screen.getByRole('button', { name: 'Importar' }));
    expect(screen.getByRole('button', { name: 'Terminar la importación' })).toBeTruthy();
  }, 60000);
});
