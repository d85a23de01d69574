// El documento de sincronización de una venta (la venta con sus renglones, cobros y movimientos)
// leído de una base con 1 000 y con 100 000 ventas, contra el host de comandos real. Meta: menos de
// 2 ms por documento con 100 000 ventas, y parejo entre las dos bases (los hijos se leen por índice,
// no recorriendo las tablas).
import { afterAll, bench, describe } from '../../interfaz/pruebas/ayudantes/medicion';
import { abrirHost } from '../../interfaz/pruebas/ayudantes/host';
import { establecerTransporte } from '../../interfaz/src/plataforma';
import { abrirBaseDatos } from '../../interfaz/src/plataforma/baseDatos';
import { leerDocumentoSync } from '../../interfaz/src/modulos/nube';

const NEGOCIO = 'n1';
const host = await abrirHost();
establecerTransporte((nombre, args) => host.invocar(nombre, args));
const adaptador = await abrirBaseDatos('quelma.db');

await adaptador.ejecutarLote([
  { sql: "INSERT INTO negocio (id, nombre, creado_en) VALUES ('n1', 'Abarrotes de medición', 'T')", parametros: [] },
  { sql: "INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol) VALUES ('u1', 'n1', 'T', 'Dueña', 'dueno')", parametros: [] },
  { sql: "INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos) VALUES ('a1', 'n1', 'T', 'Jabón', 1500)", parametros: [] },
  {
    sql: "INSERT INTO sesion_caja (id, negocio_id, creado_en, dispositivo_id, abierta_por, abierta_en) VALUES ('s1', 'n1', 'T', 'eq1', 'u1', 'T')",
    parametros: [],
  },
]);

let ventas = 0;
/** Agrega ventas hasta tener `hasta`, cada una con un renglón, un cobro y sus dos movimientos. */
async function llenarHasta(hasta: number): Promise<void> {
  const serie = 'WITH RECURSIVE s(i) AS (SELECT ? UNION ALL SELECT i + 1 FROM s WHERE i < ?) ';
  const rango = [ventas + 1, hasta];
  const id = (prefijo: string) => `'${prefijo}' || printf('%07d', i)`;
  await adaptador.ejecutarLote([
    {
      sql:
        serie +
        'INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, folio, sesion_caja_id) ' +
        `SELECT ${id('v')}, 'n1', '2025-01-01T10:00:00.000Z', 'eq1', 'u1', 1500, 0, i, 's1' FROM s`,
      parametros: rango,
    },
    {
      sql:
        serie +
        'INSERT INTO detalle_venta (id, negocio_id, creado_en, venta_id, articulo_id, cantidad_milesimas, precio_unitario_centavos, importe_centavos) ' +
        `SELECT ${id('d')}, 'n1', 'T', ${id('v')}, 'a1', 1000, 1500, 1500 FROM s`,
      parametros: rango,
    },
    {
      sql:
        serie +
        'INSERT INTO cobro (id, negocio_id, creado_en, venta_id, metodo_pago, monto_centavos, recibido_centavos) ' +
        `SELECT ${id('c')}, 'n1', 'T', ${id('v')}, 'efectivo', 1500, 2000 FROM s`,
      parametros: rango,
    },
    {
      sql:
        serie +
        'INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, venta_id, usuario_id) ' +
        `SELECT ${id('mi')}, 'n1', 'T', 'a1', -1000, 'venta', ${id('v')}, 'u1' FROM s`,
      parametros: rango,
    },
    {
      sql:
        serie +
        'INSERT INTO movimiento_efectivo (id, negocio_id, creado_en, sesion_caja_id, usuario_id, monto_centavos, tipo, venta_id) ' +
        `SELECT ${id('me')}, 'n1', 'T', 's1', 'u1', 1500, 'venta', ${id('v')} FROM s`,
      parametros: rango,
    },
  ]);
  ventas = hasta;
}

let cual = 0;
/** Una venta distinta cada vez, repartidas en toda la base. */
async function unDocumento(): Promise<void> {
  cual = (cual + 7919) % ventas;
  const documento = await leerDocumentoSync(adaptador, NEGOCIO, 'venta', `v${String(cual + 1).padStart(7, '0')}`);
  if (documento === null) throw new Error('falta la venta');
}

afterAll(async () => {
  await host.cerrar();
});

for (const cuantas of [1_000, 100_000]) {
  describe(`documento de una venta con ${cuantas} ventas en la base`, () => {
    bench('leerDocumentoSync', unDocumento, {
      time: 1000,
      setup: async () => {
        if (ventas < cuantas) await llenarHasta(cuantas);
      },
    });
  });
}
