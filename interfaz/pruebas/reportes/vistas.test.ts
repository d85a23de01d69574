// Cada vista del catálogo sobre el negocio chico del escenario, leída por el
// host real: títulos, columnas, filas, totales, notas que dependen de los
// datos y lo que el resumen saca de la tabla.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { vistasReporte, type CeldaReporte, type TablaReporte, type VistaReporte } from '../../src/modulos/reportes';
import type { Escenario } from '../ayudantes/escenarios/usuarios';
import { fijarZona } from '../ayudantes/escenarios/bitacora';
import { abrirEscenarioReportes, NEGOCIO } from '../ayudantes/escenarios/reportes';

const PERIODO = { desdeDia: '2025-03-10', hastaDia: '2025-03-11' };
const AHORA = new Date('2025-03-12T18:00:00.000Z');
const RANGO = 'Del 10/03/2025 al 11/03/2025';

interface Esperado {
  titulo: string;
  periodo?: string;
  archivo: string;
  columnas: string;
  filas: CeldaReporte[][];
  total: CeldaReporte[] | null;
  notas: string[];
  cifras: [string, string, string?][];
}

const casos: Record<string, Esperado> = {
  'por-dia': {
    titulo: 'Ventas por día',
    archivo: 'ventas-por-dia-2025-03-10-al-2025-03-11',
    columnas: 'Día:texto Tickets:entero Ventas:pesos Descuentos:pesos Devoluciones:pesos Total:pesos Efectivo:pesos Transferencia:pesos Fiado:pesos IVA:pesos',
    filas: [
      ['10/03/2025', 1, 9000, 1000, 0, 9000, 9000, 0, 0, 0],
      ['11/03/2025', 1, 6500, 0, 1000, 5500, 0, 2000, 4500, 621],
    ],
    total: ['Total', 2, 15500, 1000, 1000, 14500, 9000, 2000, 4500, 621],
    notas: [
      'Las ventas ya tienen restado el descuento. Total es ventas menos devoluciones.',
      'El efectivo es lo que entró al cajón: incluye el redondeo a 50 centavos.',
      '1 venta cancelada no cuenta.',
    ],
    cifras: [['Vendiste', '$145.00', 'Ya sin devoluciones'], ['Tickets', '2'], ['Ticket promedio', '$77.50'], ['Devoluciones', '$10.00']],
  },
  'por-producto': {
    titulo: 'Ventas por producto',
    archivo: 'ventas-por-producto-2025-03-10-al-2025-03-11',
    columnas: 'Producto:texto Cantidad:cantidad Vendido:pesos Costo:pesos Ganancia:pesos Margen:porcentaje',
    filas: [
      ['Frijol', 1000, 4500, 1500, 3000, 6666],
      ['Refresco *', 3000, 4500, 3000, 1500, 3333],
      ['Chicle', 1000, 2000, null, null, null],
    ],
    total: ['Total', null, 11000, 4500, 4500, null],
    notas: [
      'Lo devuelto ya está restado. El margen es la ganancia sobre lo vendido.',
      'Ganancia estimada: algunas ventas son de antes de que se guardara el costo, y se usó el costo de hoy.',
      '1 producto no tiene costo: sus ventas ($20.00) no cuentan en la ganancia. Ponle su costo en Inventario → Productos.',
      '* Con el costo de hoy.',
    ],
    cifras: [['Vendido', '$110.00', '3 productos distintos'], ['Ganancia', '$45.00', 'Antes de los gastos'], ['El que más dinero trajo', 'Frijol', '$45.00']],
  },
  'por-promocion': {
    titulo: 'Ventas por promoción',
    archivo: 'ventas-por-promocion-2025-03-10-al-2025-03-11',
    columnas: 'Promoción:texto Tickets:entero Vendido:pesos Ahorro de los clientes:pesos',
    filas: [['2x1', 1, 4500, 500]],
    total: ['Total', 1, 4500, 500],
    notas: ['Lo vendido son los productos que llevaron la promoción. Las ventas canceladas no cuentan.'],
    cifras: [['Vendido con promoción', '$45.00'], ['Ahorraron tus clientes', '$5.00'], ['Tickets', '1']],
  },
  'por-cajero': {
    titulo: 'Ventas por cajero',
    archivo: 'ventas-por-cajero-2025-03-10-al-2025-03-11',
    columnas: 'Cajero:texto Tickets:entero Canceladas:entero Descuentos:pesos Total:pesos',
    filas: [
      ['Rosa', 2, 0, 1000, 15500],
      ['Sin nombre', 0, 1, 0, 0],
    ],
    total: ['Total', 2, 1, 1000, 15500],
    notas: ['Cada venta cuenta para quien la cobró. Las canceladas no suman y las devoluciones no se restan.'],
    cifras: [['Vendieron', '$155.00', '2 tickets'], ['Descuentos', '$10.00'], ['Canceladas', '1']],
  },
  existencias: {
    titulo: 'Existencias y valor',
    periodo: 'Al 12/03/2025',
    archivo: 'existencias-y-valor-2025-03-12',
    columnas: 'Producto:texto Categoría:texto Existencia:cantidad Costo:pesos Valor a costo:pesos Precio:pesos Valor a precio:pesos',
    filas: [
      ['Frijol', 'Abarrotes', 9500, 1800, 17100, 5000, 47500],
      ['Escoba', '', 1000, 3000, 3000, 5000, 5000],
      ['Chicle', '', 2000, null, 0, 2000, 4000],
      ['Dañado', '', -2000, 500, 0, 700, 0],
      ['Refresco', '', 0, 1000, 0, 1500, 0],
    ],
    total: ['Total', '', null, null, 20100, null, 56500],
    notas: [
      '1 producto(s) con existencia no tienen costo: su valor a costo no se suma. Ponlo en Inventario → Productos o al registrar una compra.',
      '1 producto(s) tienen existencia negativa (se vendió sin tener). Corrígelo con un conteo físico.',
    ],
    cifras: [['Tu mercancía te costó', '$201.00', '5 productos'], ['Si la vendes toda', '$565.00', 'Con los precios de hoy']],
  },
  mermas: {
    titulo: 'Mermas y ajustes',
    archivo: 'mermas-y-ajustes-2025-03-10-al-2025-03-11',
    columnas: 'Día:texto Producto:texto Tipo:texto Cantidad:cantidad Valor a costo:pesos Motivo:texto',
    filas: [
      ['10/03/2025', 'Frijol', 'Merma', -500, -900, 'Se mojó'],
      ['10/03/2025', 'Chicle', 'Conteo físico', 2000, null, ''],
      ['11/03/2025', 'Refresco', 'Ajuste', 1000, 1000, 'Apareció'],
    ],
    total: null,
    notas: ['Se perdió $9.00 a costo; aparecieron $10.00.', 'El valor usa el costo de hoy del producto.', '1 movimiento(s) de productos sin costo no se valoran.'],
    cifras: [['Se perdió', '$9.00', 'A lo que te costó'], ['Apareció de más', '$10.00'], ['Movimientos', '3']],
  },
  'sin-venta': {
    titulo: 'Productos sin venta',
    archivo: 'productos-sin-venta-2025-03-10-al-2025-03-11',
    columnas: 'Producto:texto Existencia:cantidad Valor a costo:pesos Valor a precio:pesos Última venta:texto',
    // La escoba se vendió después del periodo: ese día sale como su última venta.
    filas: [['Escoba', 1000, 3000, 5000, '12/03/2025']],
    total: ['Total', null, 3000, 5000, ''],
    notas: ['Productos con existencia que no se vendieron en el periodo: dinero parado. Considera ofrecerlos en una promoción.'],
    cifras: [['No se vendieron', '1 producto'], ['Dinero parado', '$30.00', 'Lo que te costaron']],
  },
  saldos: {
    titulo: 'Saldos de fiado',
    periodo: 'Al 12/03/2025',
    archivo: 'saldos-de-fiado-2025-03-12',
    columnas: 'Cliente:texto Teléfono:texto Debe:pesos Vencido:pesos Días vencido:entero Límite de crédito:pesos',
    filas: [['Pepe', '', 3500, 0, 0, 0]],
    total: ['Total', '', 3500, 0, null, null],
    notas: ['Solo salen los clientes que deben algo.'],
    cifras: [['Te deben', '$35.00', '1 cliente'], ['Ya venció', '$0.00', 'Nadie está atrasado'], ['Todavía en plazo', '$35.00']],
  },
  abonos: {
    titulo: 'Abonos de clientes',
    archivo: 'abonos-de-clientes-2025-03-10-al-2025-03-11',
    columnas: 'Día:texto Cliente:texto Forma de pago:texto Abono:pesos',
    filas: [['11/03/2025', 'Pepe', 'Efectivo', 2000]],
    total: ['Total', '', '', 2000],
    notas: ['En efectivo: $20.00. Por transferencia: $0.00.', '1 abono(s) anulado(s) no cuentan.'],
    cifras: [['Te abonaron', '$20.00', '1 abono']],
  },
  'por-cliente': {
    titulo: 'Ventas por cliente',
    archivo: 'ventas-por-cliente-2025-03-10-al-2025-03-11',
    columnas: 'Cliente:texto Tickets:entero Total:pesos Fiado:pesos',
    filas: [
      ['Pepe', 1, 6500, 4500],
      ['Público en general', 1, 9000, 0],
    ],
    total: ['Total', 2, 15500, 4500],
    notas: ['Las ventas canceladas no cuentan; las devoluciones no se restan.'],
    cifras: [['Compraron', '$155.00', '2 tickets'], ['De eso, fiado', '$45.00']],
  },
  ganancia: {
    titulo: 'Ganancia del periodo',
    archivo: 'ganancia-2025-03-10-al-2025-03-11',
    columnas: 'Concepto:texto Importe:pesos',
    filas: [
      ['Ventas', 11000],
      ['Menos: costo de lo vendido', 4500],
      ['Ganancia bruta', 4500],
      ['Menos: gastos', 70000],
    ],
    total: ['Pérdida', -65500],
    notas: [
      'Ganancia estimada: algunas ventas son de antes de que se guardara el costo, y se usó el costo de hoy.',
      '1 producto no tiene costo: sus ventas ($20.00) no cuentan en la ganancia. Ponle su costo en Inventario → Productos.',
      'Compras del periodo: $450.00. No se restan: lo que compraste cuenta en el costo cuando lo vendes.',
    ],
    cifras: [['Vendiste', '$110.00'], ['La mercancía costó', '$45.00'], ['Gastaste', '$700.00'], ['Perdiste', '$655.00', 'Estimado']],
  },
  gastos: {
    titulo: 'Gastos por categoría',
    archivo: 'gastos-por-categoria-2025-03-10-al-2025-03-11',
    columnas: 'Categoría:texto Gastos:entero Total:pesos',
    filas: [
      ['Renta', 1, 50000],
      ['Luz', 1, 20000],
    ],
    total: ['Total', 2, 70000],
    notas: ['Los gastos anulados no cuentan.'],
    cifras: [['Gastaste', '$700.00', '2 gastos'], ['En lo que más se fue', 'Renta', '$500.00']],
  },
  compras: {
    titulo: 'Compras por proveedor',
    archivo: 'compras-por-proveedor-2025-03-10-al-2025-03-11',
    columnas: 'Proveedor:texto Compras:entero Total:pesos De contado:pesos A crédito:pesos Se le debe hoy:pesos',
    filas: [
      ['Xochitl', 2, 40000, 10000, 30000, 20000],
      ['Sin proveedor', 1, 5000, 5000, 0, 0],
    ],
    total: ['Total', 3, 45000, 15000, 30000, 20000],
    notas: ['Las compras anuladas no cuentan. Lo que se le debe es de hoy, no solo de estas compras.'],
    cifras: [['Compraste', '$450.00', '3 compras'], ['De contado', '$150.00'], ['A crédito', '$300.00'], ['Les debes hoy', '$200.00']],
  },
  iva: {
    titulo: 'IVA de tus ventas',
    archivo: 'iva-de-ventas-2025-03-10-al-2025-03-11',
    columnas: 'Tasa:texto Vendido:pesos Devuelto:pesos Queda:pesos Sin el IVA:pesos IVA:pesos',
    filas: [
      ['IVA 16%', 4500, 1000, 3500, 3017, 483],
      ['Sin IVA', 11000, 0, 11000, 11000, 0],
    ],
    total: ['Total', 15500, 1000, 14500, 14017, 483],
    notas: [
      'Es un resumen para tu contador, no una declaración ni lo que tienes que pagar.',
      'No incluye el IVA de lo que compras o gastas: ese está en las facturas de tus proveedores.',
      'De estas ventas, $45.00 se fiaron. Pregunta a tu contador cómo cuenta lo que todavía no te pagan.',
      '“Sin IVA” son los productos que no tienen marcada la casilla “Lleva IVA”. Las ventas canceladas no cuentan.',
    ],
    cifras: [['Vendiste', '$145.00', 'Ya sin devoluciones'], ['Sin el IVA', '$140.17'], ['IVA de tus ventas', '$4.83']],
  },
};

describe('catálogo de reportes sobre la base real', () => {
  let e: Escenario;
  let regresarZona = () => {};
  const tablas = new Map<string, TablaReporte>();

  beforeAll(async () => {
    regresarZona = fijarZona('America/Mexico_City');
    e = await abrirEscenarioReportes();
    for (const v of vistasReporte) tablas.set(v.id, await v.armar(e.adaptador, NEGOCIO, PERIODO, { ahora: AHORA }));
  });
  afterAll(async () => {
    regresarZona();
    await e?.cerrar();
  });

  it('hay catorce vistas distintas', () => {
    expect(new Set(vistasReporte.map((v) => v.id))).toEqual(new Set(Object.keys(casos)));
  });

  it.each(vistasReporte.map((v) => [v.id, v] as [string, VistaReporte]))('%s', (id, vista) => {
    const t = tablas.get(id);
    const c = casos[id];
    if (!t || !c) throw new Error(`falta ${id}`);
    expect(t.titulo).toBe(c.titulo);
    expect(t.periodo).toBe(c.periodo ?? RANGO);
    expect(t.nombreArchivo).toBe(c.archivo);
    expect(t.columnas.map((k) => `${k.titulo}:${k.tipo}`).join(' ')).toBe(c.columnas);
    expect(t.filas).toEqual(c.filas);
    expect(t.total).toEqual(c.total);
    expect(t.notas).toEqual(c.notas);
    const r = vista.resumir(t);
    expect(r.cifras.map((x) => (x.nota === undefined ? [x.titulo, x.valor] : [x.titulo, x.valor, x.nota]))).toEqual(c.cifras);
  });

  it('el resumen lleva los tonos, las gráficas y el aviso que piden los datos', () => {
    const resumen = (id: string) => {
      const v = vistasReporte.find((x) => x.id === id);
      const t = tablas.get(id);
      if (!v || !t) throw new Error(id);
      return v.resumir(t);
    };
    const dia = resumen('por-dia');
    expect(dia.graficas[0]).toMatchObject({ tipo: 'dias', promedio: 7250, puntos: [{ etiqueta: '10/3', valor: 9000, detalle: '1 ticket' }, { etiqueta: '11/3', valor: 5500 }] });
    expect(dia.graficas[1]).toMatchObject({ tipo: 'partes', partes: [{ nombre: 'Efectivo', valor: 9000 }, { nombre: 'Transferencia', valor: 2000 }, { nombre: 'Fiado', valor: 4500 }] });
    // El producto con costo estimado se agrupa bajo su nombre sin la marca.
    expect(resumen('por-producto').graficas[1]).toMatchObject({ filas: [{ nombre: 'Frijol', valor: 3000 }, { nombre: 'Refresco', valor: 1500 }] });
    expect(resumen('existencias').graficas[0]).toMatchObject({ filas: [{ nombre: 'Abarrotes' }, { nombre: 'Sin categoría', valor: 3000 }] });
    expect(resumen('mermas').cifras[0]?.tonoNota).toBe('rojo');
    expect(resumen('mermas').graficas[0]).toMatchObject({ filas: [{ nombre: 'Frijol', valor: 900 }] });
    expect(resumen('saldos').cifras[1]?.tonoNota).toBe('verde');
    const ganancia = resumen('ganancia');
    expect(ganancia.cifras[3]?.destacada).toBe(false);
    expect(ganancia.graficas[0]).toMatchObject({
      tipo: 'cascada',
      escalones: [
        { nombre: 'Ventas', valor: 11000, esTotal: true },
        { nombre: 'Costo', valor: -4500, esTotal: false },
        { nombre: 'Ganancia bruta', valor: 4500, esTotal: true },
        { nombre: 'Gastos', valor: -70000, esTotal: false },
        { nombre: 'Pérdida', valor: -65500, esTotal: true, color: '--color-error-punto' },
      ],
    });
    const iva = resumen('iva');
    expect(iva.aviso).toBe('Es un resumen para tu contador, no una declaración ni lo que tienes que pagar.');
    expect(iva.graficas).toEqual([]);
  });

  it('un periodo sin movimientos deja las tablas sin filas ni total, salvo la ganancia', async () => {
    const vacio = { desdeDia: '2024-06-01', hastaDia: '2024-06-01' };
    const porDia = await vistasReporte[0]!.armar(e.adaptador, NEGOCIO, vacio);
    expect(porDia).toMatchObject({ filas: [], total: null, periodo: '01/06/2024', nombreArchivo: 'ventas-por-dia-2024-06-01' });
    const ganancia = await vistasReporte.find((v) => v.id === 'ganancia')!.armar(e.adaptador, NEGOCIO, vacio);
    expect(ganancia.filas.map((f) => f[1])).toEqual([0, 0, 0, 0]);
    expect(ganancia.total).toEqual(['Ganancia estimada', 0]);
  });
});
