// El cambio de precios en bloque contra el host real: solo cambian los que
// siguen con el precio que se vio, cada uno con su bitácora y su cola, y
// repetir la corrida no cambia nada dos veces.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  cambiarPreciosMasivo,
  darDeBajaArticulo,
  editarArticulo,
  guardarProductoEditado,
  leerCambiosDePrecioRecientes,
  listarCatalogo,
  textoResultadoCambio,
  type DatosArticulo,
} from '../../src/modulos/inventario';
import { abrirEscenarioCatalogo, bitacoraDe, codigo, colaDe, DUENO, NEGOCIO, type EscenarioCatalogo } from '../ayudantes/escenarios/inventario';

let esc: EscenarioCatalogo;
const ids: Record<'refresco' | 'galletas' | 'jabon' | 'queso', string> = { refresco: '', galletas: '', jabon: '', queso: '' };
let inicio: string;

const nuevo = async (datos: DatosArticulo, escalones: { desdeMilesimas: number; precioCentavos: number }[] = []) =>
  (
    await guardarProductoEditado(
      { ...esc.como(DUENO), articuloId: null, datos, presentaciones: [], preciosCantidad: escalones },
      esc.producto,
    )
  ).id;

beforeAll(async () => {
  esc = await abrirEscenarioCatalogo();
  ids.refresco = await nuevo({ nombre: 'Refresco', precioCentavos: 1850, codigo: '7501', costoCentavos: 1200 });
  ids.galletas = await nuevo({ nombre: 'Galletas', precioCentavos: 1850 });
  ids.jabon = await nuevo({ nombre: 'Jabón', precioCentavos: 1850 });
  ids.queso = await nuevo({ nombre: 'Queso', precioCentavos: 1850, unidadId: esc.unidades.kilo }, [{ desdeMilesimas: 3000, precioCentavos: 1700 }]);
  esc.reloj.avanzar(60_000);
  inicio = esc.reloj();
});
afterAll(async () => {
  await esc.cerrar();
});

const precios = async () =>
  Object.fromEntries((await listarCatalogo(esc.adaptador, NEGOCIO)).map((p) => [p.nombre, [p.precioCentavos, p.preciosCantidad.map((e) => e.precioCentavos)]]));

describe('cambiarPreciosMasivo', () => {
  it('sin la acción de cambiar precios no escribe nada', async () => {
    const antes = await esc.huella();
    const cambios = [{ articuloId: ids.refresco, antesCentavos: 1850, despuesCentavos: 2050 }];
    expect(await codigo(cambiarPreciosMasivo({ ...esc.como(esc.encargado), cambios }, esc.catalogo))).toBe('sin_permiso');
    expect(await codigo(cambiarPreciosMasivo({ ...esc.como(esc.cajero), cambios }, esc.catalogo))).toBe('sin_permiso');
    expect(await esc.huella()).toEqual(antes);
  });

  it('salta al que alguien editó y al dado de baja, cambia los demás y repetir no cambia nada dos veces', async () => {
    // Lo que propuso la pantalla con la lista leída al abrir: +10 % a 50 centavos.
    const cambios = [ids.refresco, ids.galletas, ids.jabon, ids.queso].map((articuloId) => ({ articuloId, antesCentavos: 1850, despuesCentavos: 2050 }));
    // Mientras tanto, alguien cambia el precio de las galletas y da de baja el jabón.
    await editarArticulo({ ...esc.como(DUENO), articuloId: ids.galletas, datos: { nombre: 'Galletas', precioCentavos: 1900 } }, esc.catalogo);
    await darDeBajaArticulo({ ...esc.como(DUENO), articuloId: ids.jabon, motivo: 'Ya no se vende' }, esc.catalogo);

    const avance: number[] = [];
    const r = await cambiarPreciosMasivo({ ...esc.como(DUENO), cambios }, esc.catalogo, (n) => avance.push(n));
    expect(r).toEqual({ cambiados: 2, omitidos: 2 });
    expect(textoResultadoCambio(r)).toBe('Listo. Cambiaron 2 precios. 2 se quedaron igual porque alguien los modificó mientras tanto.');
    expect(avance).toEqual([1, 2, 3, 4]);
    // El escalón del queso no se toca; solo su precio normal.
    expect(await precios()).toEqual({ Galletas: [1900, []], Queso: [2050, [1700]], Refresco: [2050, []] });

    const bitacora = await bitacoraDe(esc, ids.refresco);
    expect(bitacora.at(-1)).toMatchObject({
      accion: 'cambiar_precio',
      usuario_id: DUENO,
      valor_anterior: { precioCentavos: '1850' },
      valor_nuevo: { precioCentavos: '2050' },
    });
    expect((await colaDe(esc, 'articulo', ids.refresco)).map((c) => c.operacion)).toEqual(['crear', 'actualizar']);

    // Una segunda corrida con la misma propuesta: ya nadie sigue en 1850.
    const antes = await esc.huella();
    expect(await cambiarPreciosMasivo({ ...esc.como(DUENO), cambios }, esc.catalogo)).toEqual({ cambiados: 0, omitidos: 4 });
    expect(await esc.huella()).toEqual(antes);
  });
});

describe('leerCambiosDePrecioRecientes', () => {
  it('da cada producto con precio cambiado desde el instante, una vez, y nada de antes', async () => {
    const recientes = await leerCambiosDePrecioRecientes(esc.adaptador, NEGOCIO, inicio);
    expect([...recientes].sort()).toEqual([ids.refresco, ids.galletas, ids.queso].sort());
    expect(await leerCambiosDePrecioRecientes(esc.adaptador, NEGOCIO, '2999-01-01T00:00:00.000Z')).toEqual([]);
    expect(await leerCambiosDePrecioRecientes(esc.adaptador, 'otro-negocio', inicio)).toEqual([]);
  });
});
