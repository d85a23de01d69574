// Un año de una tienda con mucho movimiento (100,000 ventas con 300,000
// renglones, devoluciones, gastos, compras, abonos y ajustes) contra el host
// de comandos real: cada vista del catálogo sobre el año entero. Metas:
// mediana por debajo de 300 ms por vista; un libro de 10,000 filas en menos
// de 1 s y un PDF de 20 páginas en menos de 2 s.
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { afterAll, bench, describe } from '../../interfaz/node_modules/vitest/dist/index.js';
import { abrirEscenario, DUENO, NEGOCIO } from '../../interfaz/pruebas/ayudantes/escenarios/usuarios';
import type { ParametroSentencia } from '../../interfaz/src/nucleo';
import { vistasReporte, type TablaReporte } from '../../interfaz/src/modulos/reportes';
import { bytesXlsx } from '../../interfaz/src/modulos/reportes/exportacion/xlsx';
import { bytesPdf } from '../../interfaz/src/modulos/reportes/exportacion/pdf';

const VENTAS = 100_000;
const ARTICULOS = 2_000;
const e = await abrirEscenario({ pinDueno: false });
const s = (sql: string, parametros: ParametroSentencia[] = []) => ({ sql, parametros });
const N = NEGOCIO;
// Una venta cada 315 s reparte las 100,000 en el año 2024.
const serie = (n: number) => `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${n - 1}) `;
const instante = (expr: string) => `strftime('%Y-%m-%dT%H:%M:%fZ', '2024-01-01T06:00:00Z', '+' || (${expr}) || ' seconds')`;

const inicio = performance.now();
await e.adaptador.ejecutarLote([
  s("INSERT INTO categoria (id, negocio_id, creado_en, nombre) VALUES ('cat', ?, '2023-12-01T00:00:00.000Z', 'Abarrotes')", [N]),
  s("INSERT INTO categoria_gasto (id, negocio_id, creado_en, nombre) VALUES ('renta', ?, '2023-12-01T00:00:00.000Z', 'Renta')", [N]),
  s("INSERT INTO proveedor (id, negocio_id, creado_en, nombre) VALUES ('prov', ?, '2023-12-01T00:00:00.000Z', 'Proveedora')", [N]),
  s(
    'INSERT INTO cliente (id, negocio_id, creado_en, nombre) ' +
      `${serie(200)}SELECT 'cli' || i, ?, '2023-12-01T00:00:00.000Z', 'Cliente ' || i FROM n`,
    [N],
  ),
  s(
    'INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos, costo_centavos, categoria_id) ' +
      `${serie(ARTICULOS)}SELECT 'art' || i, ?, '2023-12-01T00:00:00.000Z', 'Producto ' || i, 1000 + i, CASE WHEN i % 10 = 0 THEN NULL ELSE 600 + i END, CASE WHEN i % 3 = 0 THEN 'cat' END FROM n`,
    [N],
  ),
  s(
    'INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, motivo) ' +
      `${serie(ARTICULOS)}SELECT 'ini' || i, ?, '2023-12-01T00:00:00.000Z', 'art' || i, 500000, 'entrada_inicial', NULL FROM n`,
    [N],
  ),
  s(
    'INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, motivo) ' +
      `${serie(3000)}SELECT 'mer' || i, ?, ${instante('i * 10500')}, 'art' || (i % ${ARTICULOS}), -1000, CASE i % 3 WHEN 0 THEN 'merma' WHEN 1 THEN 'ajuste' ELSE 'conteo' END, 'Se rompió' FROM n`,
    [N],
  ),
  s(
    'INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, cliente_id, descuento_centavos, anulado_en, anulado_por, motivo_anulacion) ' +
      `${serie(VENTAS)}SELECT 'v' || i, ?, ${instante('i * 315')}, 'equipo', ?, 9000, 0, CASE WHEN i % 7 = 0 THEN 'cli' || (i % 200) END, 0, ` +
      `CASE WHEN i % 97 = 0 THEN ${instante('i * 315')} END, CASE WHEN i % 97 = 0 THEN ? END, CASE WHEN i % 97 = 0 THEN 'Error' END FROM n`,
    [N, DUENO, DUENO],
  ),
  s(
    'INSERT INTO detalle_venta (id, negocio_id, creado_en, venta_id, articulo_id, cantidad_milesimas, precio_unitario_centavos, importe_centavos, descuento_centavos, iva_puntos_base, iva_centavos, costo_unitario_centavos, promocion_id, ahorro_centavos) ' +
      `${serie(VENTAS * 3)}SELECT 'd' || i, ?, '2024-01-01T06:00:00.000Z', 'v' || (i / 3), 'art' || ((i * 7) % ${ARTICULOS}), 1000, 3000, 3000, 0, ` +
      `CASE WHEN i % 2 = 0 THEN 1600 ELSE 0 END, CASE WHEN i % 2 = 0 THEN 414 ELSE 0 END, CASE WHEN i % 5 = 0 THEN NULL ELSE 1800 END, NULL, 0 FROM n`,
    [N],
  ),
  s(
    'INSERT INTO cobro (id, negocio_id, creado_en, venta_id, metodo_pago, monto_centavos, recibido_centavos) ' +
      `${serie(VENTAS)}SELECT 'c' || i, ?, '2024-01-01T06:00:00.000Z', 'v' || i, CASE i % 7 WHEN 0 THEN 'fiado' WHEN 1 THEN 'transferencia' ELSE 'efectivo' END, 9000, CASE WHEN i % 7 = 0 THEN 0 ELSE 9000 END FROM n`,
    [N],
  ),
  s(
    "INSERT INTO devolucion (id, negocio_id, creado_en, venta_id, usuario_id, forma, monto_centavos, motivo) " +
      `${serie(2000)}SELECT 'r' || i, ?, ${instante('i * 15000 + 100')}, 'v' || (i * 48 + 1), ?, 'efectivo', 3000, 'No le sirvió' FROM n`,
    [N, DUENO],
  ),
  s(
    'INSERT INTO devolucion_detalle (id, negocio_id, creado_en, devolucion_id, detalle_venta_id, cantidad_milesimas, monto_centavos) ' +
      `${serie(2000)}SELECT 'rd' || i, ?, ${instante('i * 15000 + 100')}, 'r' || i, 'd' || ((i * 48 + 1) * 3), 1000, 3000 FROM n`,
    [N],
  ),
  s(
    "INSERT INTO gasto (id, negocio_id, creado_en, usuario_id, fecha, concepto, categoria_gasto_id, forma_pago, monto_centavos, sale_de_caja) " +
      `${serie(1000)}SELECT 'g' || i, ?, '2024-01-01T06:00:00.000Z', ?, date('2024-01-01', '+' || (i % 366) || ' days'), 'Pago', 'renta', 'efectivo', 5000, 0 FROM n`,
    [N, DUENO],
  ),
  s(
    "INSERT INTO compra (id, negocio_id, creado_en, usuario_id, proveedor_id, fecha, forma_pago, sale_de_caja, total_centavos) " +
      `${serie(500)}SELECT 'k' || i, ?, '2024-01-01T06:00:00.000Z', ?, CASE WHEN i % 4 = 0 THEN NULL ELSE 'prov' END, date('2024-01-01', '+' || (i % 366) || ' days'), CASE WHEN i % 4 <> 0 AND i % 2 = 1 THEN 'credito' ELSE 'efectivo' END, 0, 40000 FROM n`,
    [N, DUENO],
  ),
  s(
    "INSERT INTO movimiento_fiado (id, negocio_id, creado_en, cliente_id, usuario_id, monto_centavos, tipo, venta_id, motivo, forma_pago, anula_id) " +
      `${serie(5000)}SELECT 'f' || i, ?, ${instante('i * 6300')}, 'cli' || (i % 200), ?, -2000, 'abono', NULL, 'Abono', CASE WHEN i % 2 = 0 THEN 'efectivo' ELSE 'transferencia' END, NULL FROM n`,
    [N, DUENO],
  ),
]);
const [cuenta] = await e.adaptador.consultar('SELECT (SELECT count(*) FROM venta) AS ventas, (SELECT count(*) FROM detalle_venta) AS renglones');
console.log(`reportes: ${cuenta?.ventas} ventas y ${cuenta?.renglones} renglones escritos en ${((performance.now() - inicio) / 1000).toFixed(1)} s`);

const ANIO = { desdeDia: '2024-01-01', hastaDia: '2024-12-31' };
const opciones = { ahora: new Date('2024-12-31T20:00:00.000Z') };

function tablaGrande(filas: number, columnas: number): TablaReporte {
  return {
    titulo: 'Ventas por producto',
    periodo: 'Del 01/01/2024 al 31/12/2024',
    nombreArchivo: 'ventas-por-producto',
    columnas: Array.from({ length: columnas }, (_, i) => ({ titulo: i === 0 ? 'Producto' : `Cifra ${i}`, tipo: i === 0 ? 'texto' : i % 2 ? 'pesos' : 'cantidad' })),
    filas: Array.from({ length: filas }, (_, r) => Array.from({ length: columnas }, (_, i) => (i === 0 ? `Producto ${r}` : r * 137 + i))),
    total: ['Total', ...Array.from({ length: columnas - 1 }, () => 123456)],
    notas: ['Lo devuelto ya está restado.'],
  };
}
const libro = tablaGrande(10_000, 6);
// 20 páginas de carta vertical a 9.5 pt son unas 560 filas.
const veintePaginas = tablaGrande(560, 6);
// Vitest no da la mediana: cada medición anota sus tiempos y se imprimen al final.
const tiempos = new Map<string, number[]>();
function medido<T>(nombre: string, f: () => T | Promise<T>): () => Promise<void> {
  return async () => {
    const t = performance.now();
    await f();
    tiempos.set(nombre, [...(tiempos.get(nombre) ?? []), performance.now() - t]);
    imprimirMedianas();
  };
}
// Vitest no muestra lo que la medición escribe al terminar: las medianas van a un archivo que
// se reescribe después de cada corrida.
const ARCHIVO_MEDIANAS = join(import.meta.dirname, '../../build/artefactos/medianas-reportes.txt');
function imprimirMedianas(): void {
  const lineas: string[] = [];
  for (const [nombre, lista] of tiempos) {
    const orden = [...lista].sort((a, b) => a - b);
    const m = orden.length % 2 ? orden[(orden.length - 1) / 2]! : (orden[orden.length / 2 - 1]! + orden[orden.length / 2]!) / 2;
    lineas.push(`mediana ${nombre}: ${m.toFixed(1)} ms (${orden.length} corridas)`);
  }
  mkdirSync(dirname(ARCHIVO_MEDIANAS), { recursive: true });
  writeFileSync(ARCHIVO_MEDIANAS, `${lineas.join('\n')}\n`);
}
const negocio = { nombre: 'Abarrotes de medición', rfc: 'XAXX010101000', direccion: 'Calle 1', telefono: '555', mensajePie: null };

describe('cada vista sobre un año de 100,000 ventas', () => {
  afterAll(async () => {
    await e.cerrar();
  });
  for (const v of vistasReporte) {
    bench(
      `${v.id}: armar y resumir`,
      medido(v.id, async () => v.resumir(await v.armar(e.adaptador, NEGOCIO, ANIO, opciones))),
      { iterations: 5, warmupIterations: 1 },
    );
  }
});

describe('archivos grandes', () => {
  bench('libro de 10,000 filas', medido('libro de 10,000 filas', () => bytesXlsx(libro, negocio.nombre)), { iterations: 5 });
  bench(
    'PDF de 20 páginas',
    medido('PDF de 20 páginas', () => {
      const bytes = bytesPdf(veintePaginas, { negocio, seccion: 'Reporte de ventas', generadoPor: 'Rosa', resumen: null });
      const paginas = new TextDecoder('latin1').decode(bytes).match(/\/Type \/Page\b/g)?.length ?? 0;
      if (paginas < 20) throw new Error(`el PDF tiene ${paginas} páginas`);
    }),
    { iterations: 5 },
  );
});
