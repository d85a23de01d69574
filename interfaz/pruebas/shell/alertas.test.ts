// Las alertas contra la base real: lo que cuenta como agotado o por acabarse, y
// que de muchos productos solo vuelvan los renglones que se muestran.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { leerAlertas } from '../../src/shell/inicio/alertas';
import { leerExistenciasAlertas } from '../../src/shell/inicio/repositorioAlertas';
import { abrirEscenario, NEGOCIO, type Escenario } from '../ayudantes/escenarios/usuarios';

let esc: Escenario;
const AHORA = '2026-03-10T18:00:00.000Z';
let n = 0;

async function producto(nombre: string, existencia: number, minimo: number | null, otro = NEGOCIO): Promise<string> {
  const id = `01900000-0000-7000-8000-${String(++n).padStart(12, '0')}`;
  await esc.host.invocar('ejecutar_lote', {
    sentencias: [
      {
        sql: 'INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos, minimo_milesimas) VALUES (?, ?, ?, ?, ?, ?)',
        parametros: [id, otro, AHORA, nombre, 1000, minimo],
      },
      ...(existencia === 0
        ? []
        : [
            {
              sql: "INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, motivo) VALUES (?, ?, ?, ?, ?, 'ajuste', 'prueba')",
              parametros: [`${id}-m`, otro, AHORA, id, existencia],
            },
          ]),
    ],
  });
  return id;
}

beforeAll(async () => {
  esc = await abrirEscenario();
  await producto('Agua', 0, 5000);
  await producto('Bolillo', 5000, 5000);
  await producto('Café', 6000, 5000);
  await producto('Dulce', -1000, null);
  await producto('Elote', 1000, null);
  await producto('Frijol', 2000, 3000);
});

afterAll(async () => {
  await esc?.cerrar();
});

describe('alertas de existencias', () => {
  it('0 con mínimo 5 es agotado; en el mínimo es por acabarse; sin mínimo nunca', async () => {
    const { alertas, productos } = await leerAlertas(esc.adaptador, NEGOCIO, new Date(AHORA));
    expect(productos).toBe(6);
    expect(alertas.map((a) => [a.id, a.renglones, a.mas])).toEqual([
      ['agotados', ['Agua', 'Dulce'], 0],
      ['stock-bajo', ['Frijol: quedan 2 pza (mínimo 3 pza)', 'Bolillo: quedan 5 pza (mínimo 5 pza)'], 0],
    ]);
  });

  it('de muchos agotados vuelven 5 renglones y la cuenta', async () => {
    for (let i = 0; i < 7; i++) await producto(`Zeta ${i}`, 0, null);
    const e = await leerExistenciasAlertas(esc.adaptador, NEGOCIO);
    expect(e.agotados.cuenta).toEqual({ total: 9, distintos: 9 });
    expect(e.agotados.primeros.map((p) => p.nombre)).toEqual(['Agua', 'Dulce', 'Zeta 0', 'Zeta 1', 'Zeta 2']);
    const { alertas } = await leerAlertas(esc.adaptador, NEGOCIO, new Date(AHORA));
    expect(alertas[0]).toMatchObject({ id: 'agotados', mas: 4 });
  });

  it('los productos de otro negocio no cuentan', async () => {
    await producto('Ajeno', 0, 5, '01900000-0000-7000-8000-0000000000ff');
    const e = await leerExistenciasAlertas(esc.adaptador, NEGOCIO);
    expect(e.agotados.cuenta.total).toBe(9);
  });
});
