// @vitest-environment jsdom
// "Importar productos" con el host real: elegir un archivo, revisar, cambiar
// una columna, importar y ver el resumen; y los textos de un archivo que no sirve.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { permisosDueno } from '../../src/nucleo';
import { crearArticulo } from '../../src/modulos/inventario';
import { contarProductos } from '../../src/modulos/inventario/importacion';
import { PantallaImportarProductos, resumenImportacion } from '../../src/modulos/inventario/pantallas/importacion/PantallaImportarProductos';
import { contextoPrueba } from '../ayudantes/contexto';
import { abrirEscenarioCatalogo, DUENO, type EscenarioCatalogo } from '../ayudantes/escenarios/inventario';

let esc: EscenarioCatalogo;
beforeAll(async () => {
  esc = await abrirEscenarioCatalogo();
  await crearArticulo({ ...esc.como(DUENO), datos: { nombre: 'Café', precioCentavos: 5000, costoCentavos: 3000 } }, esc.catalogo);
});
afterAll(async () => {
  await esc.cerrar();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function montar() {
  const alVolver = vi.fn();
  render(<PantallaImportarProductos contexto={contextoPrueba(esc, { permisos: permisosDueno, usuario: { id: DUENO } })} alVolver={alVolver} />);
  return alVolver;
}

function elegir(nombre: string, texto: string) {
  const entrada = document.querySelector<HTMLInputElement>('input[type="file"][name="Archivo de productos"]')!;
  expect(entrada.accept).toBe('.xlsx,.xls,.csv,.txt');
  const archivo = new File([texto], nombre);
  fireEvent.change(entrada, { target: { files: [archivo] } });
}

describe('PantallaImportarProductos', () => {
  it('de un archivo con encabezado en el renglón 3 a la lista, con sus problemas y el resumen', async () => {
    const usuario = userEvent.setup();
    const alVolver = montar();
    expect(screen.getByText('Trae tu lista de productos')).toBeTruthy();
    elegir(
      'inventario.csv',
      [
        'Mi tienda;;',
        ';;',
        'Descripción;P. Venta;Existencias;Depto',
        'Pan, blanco;12;-3;Panadería',
        'Café;55;;',
        'Leche;18.505;6;Lácteos',
        'Leche;19;;',
        'Huevo;gratis;;',
      ].join('\n'),
    );
    await screen.findByText('inventario.csv');
    const tiles = () => [...document.querySelectorAll('.indicador')].map((t) => t.textContent);
    // Sin columna de categoría reconocida ("Depto" no es sinónimo): aún no hay categorías nuevas.
    expect(tiles()).toEqual(['Nuevos2Se agregan a tu lista', 'Ya los tienes1No se duplican', 'No pueden entrar2Abajo dice por qué']);
    expect(screen.getByText('¿Los productos nuevos llevan IVA?')).toBeTruthy();
    expect(screen.getByText(/Un producto trae existencia negativa: entra en cero\. Después corrígelo con un conteo\./)).toBeTruthy();
    expect(screen.getByText('1 producto que ya tienes trae otro precio o costo')).toBeTruthy();
    const errores = within(screen.getByText('2 productos con problema').closest('section')!);
    expect(errores.getAllByRole('row').map((r) => r.textContent)).toEqual([
      'RenglónProductoQué pasa',
      '7LecheEstá repetido en el archivo',
      '8HuevoEl precio falta o no es un número',
    ]);
    expect(screen.getByText('Así van a entrar')).toBeTruthy();
    expect(screen.getByText('$18.51')).toBeTruthy();

    // La categoría se elige a mano.
    await usuario.selectOptions(screen.getByLabelText('Categoría'), 'Depto');
    expect(tiles()[0]).toBe('Nuevos2Con 2 categorías nuevas');
    await usuario.click(screen.getByText('Poner los del archivo'));
    await usuario.click(screen.getByRole('button', { name: 'Importar 3 productos' }));
    await screen.findByText('Listo. Entraron 2 productos y cambió el precio o costo de 1 producto.');
    expect(screen.getAllByRole('listitem').filter((p) => p.getAttribute('aria-current') !== null)).toHaveLength(0);
    const guardados = await esc.filas(
      "SELECT a.nombre, a.precio_centavos, c.nombre AS categoria FROM articulo a LEFT JOIN categoria c ON c.id = a.categoria_id WHERE a.anulado_en IS NULL ORDER BY a.nombre",
    );
    expect(guardados).toEqual([
      { nombre: 'Café', precio_centavos: 5500, categoria: null },
      { nombre: 'Leche', precio_centavos: 1851, categoria: 'Lácteos' },
      { nombre: 'Pan, blanco', precio_centavos: 1200, categoria: 'Panadería' },
    ]);
    await usuario.click(screen.getByRole('button', { name: 'Ver mis productos' }));
    expect(alVolver).toHaveBeenCalledTimes(1);

    // El mismo archivo otra vez: nada nuevo.
    cleanup();
    montar();
    elegir('inventario.csv', 'Descripción;P. Venta\nPan, blanco;12\nLeche;18.505');
    expect(await screen.findByRole('button', { name: 'No hay nada que importar' })).toHaveProperty('disabled', true);
  });

  it('"Detener" para antes del siguiente producto; salir de la pantalla también', async () => {
    const usuario = userEvent.setup();
    const lista = (prefijo: string) => ['Nombre,Precio', ...Array.from({ length: 300 }, (_, i) => `${prefijo} ${i},10`)].join('\n');
    const cuantos = async (prefijo: string) => Number((await esc.filas('SELECT count(*) AS n FROM articulo WHERE nombre LIKE ?', [`${prefijo} %`]))[0]!.n);

    montar();
    elegir('detener.csv', lista('Detenido'));
    await usuario.click(await screen.findByRole('button', { name: 'Importar 300 productos' }));
    await screen.findByText(/^Guardando \d+ de 300$/);
    expect(screen.getByRole('button', { name: 'Volver a productos' })).toHaveProperty('disabled', true);
    await usuario.click(screen.getByRole('button', { name: 'Detener' }));
    const aviso = await screen.findByText(/^Se detuvo\. .* Para seguir, importa el mismo archivo: lo guardado no se repite\.$/);
    const guardados = await cuantos('Detenido');
    expect(guardados).toBeLessThan(300);
    expect(aviso.textContent).toContain(guardados === 0 ? 'No se guardó ningún cambio.' : `${guardados === 1 ? 'Entró' : 'Entraron'} ${contarProductos(guardados)}.`);

    cleanup();
    montar();
    elegir('salir.csv', lista('Abandonado'));
    await usuario.click(await screen.findByRole('button', { name: 'Importar 300 productos' }));
    await screen.findByText(/^Guardando \d+ de 300$/);
    cleanup();
    const alSalir = await cuantos('Abandonado');
    await new Promise((r) => setTimeout(r, 500));
    // A lo más el que ya iba en camino.
    expect((await cuantos('Abandonado')) - alSalir).toBeLessThanOrEqual(1);
    expect(await cuantos('Abandonado')).toBeLessThan(300);
  });

  it('sin nombre o precio reconocidos pide elegir las columnas', async () => {
    montar();
    elegir('lista.csv', 'Artículo X,Cuánto\nPan,10');
    await screen.findByText('Elige de qué columna salen el nombre y el precio para poder revisar tus productos.');
    expect(within(screen.getByLabelText('Nombre (obligatorio)')).getAllByRole('option').map((o) => o.textContent)).toEqual([
      'Elige la columna',
      'Artículo X',
      'Cuánto',
    ]);
    await userEvent.selectOptions(screen.getByLabelText('Nombre (obligatorio)'), 'Artículo X');
    await userEvent.selectOptions(screen.getByLabelText('Precio de venta (obligatorio)'), 'Cuánto');
    expect(await screen.findByRole('button', { name: 'Importar 1 producto' })).toBeTruthy();
  });

  it.each([
    ['lista.xls', 'x', 'Ese archivo es de un Excel viejo (.xls). Ábrelo, elige Guardar como, “Libro de Excel (.xlsx)”, e importa ese.'],
    ['lista.pdf', 'x', 'Elige un archivo de Excel (.xlsx) o CSV.'],
    ['lista.xlsx', 'no es un libro', 'No se pudo leer el archivo. Ábrelo en Excel, guárdalo otra vez como .xlsx e inténtalo de nuevo.'],
    ['lista.csv', '\n\n', 'El archivo no tiene nada en su primera hoja.'],
  ])('%s muestra su texto', async (nombre, contenido, texto) => {
    const registro = vi.spyOn(console, 'error').mockImplementation(() => {});
    montar();
    elegir(nombre, contenido);
    expect((await screen.findByRole('alert')).textContent).toBe(texto);
    expect(registro).toHaveBeenCalledWith('No se pudo leer el archivo', expect.anything());
    expect(screen.getByText('Trae tu lista de productos')).toBeTruthy();
  });
});

describe('resumenImportacion', () => {
  it.each([
    [{ creados: 1, actualizados: 0 }, 'Entró 1 producto.'],
    [{ creados: 1200, actualizados: 2 }, 'Entraron 1,200 productos y cambió el precio o costo de 2 productos.'],
    [{ creados: 0, actualizados: 1 }, 'Cambió el precio o costo de 1 producto.'],
    [{ creados: 0, actualizados: 0 }, 'No se guardó ningún cambio.'],
  ])('%o', (r, texto) => {
    expect(resumenImportacion(r)).toBe(texto);
  });
});
