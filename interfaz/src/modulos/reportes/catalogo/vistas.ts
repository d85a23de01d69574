// Las vistas del catálogo de reportes: qué leen, cómo arman su tabla y cómo la
// resumen en cifras y gráficas. Los resúmenes salen de la tabla y de nada más.
import { fechaLarga, fechaLocal, fechaNumerica, interpretarDia, restarDias, separarMiles, textoPorcentaje, zonaHorariaNegocio } from '../../../nucleo';
import { leerClientesConSaldo } from '../../clientes';
import {
  abonosDeClientes,
  agruparGastosPorCategoria,
  comprasPorProveedor,
  gananciaDelPeriodo,
  ivaPorTasa,
  productosSinVenta,
  saldosDeFiado,
  valorarAjustes,
  valorarExistencias,
  ventasPorPromocion,
} from '../agregaciones';
import { leerFilasInventario, leerSinVenta } from '../inventario';
import {
  leerAbonosDelPeriodo,
  leerAjustesInventario,
  leerComprasDelPeriodo,
  leerGastosDelPeriodo,
  leerVentasConPromocion,
} from '../lecturas';
import { hoyNegocio } from '../periodos';
import { leerIvaSumado, leerRentabilidad, leerVentasPorCajero, leerVentasPorCliente, leerVentasPorDia } from '../sumas';
import type { PeriodoReporte, TotalRentabilidad } from '../tipos';
import {
  cuenta,
  graficaNombres,
  nombreArchivoReporte,
  pesos,
  rankingPorNombre,
  textoAlDia,
  textoPeriodo,
  totalColumna,
  type CeldaReporte,
  type CifraResumen,
  type ColumnaReporte,
  type GraficaResumen,
  type TablaReporte,
  type TipoColumna,
  type VistaReporte,
} from './tabla';

const col = (titulo: string, tipo: TipoColumna): ColumnaReporte => ({ titulo, tipo });
const pesosCols = (...titulos: string[]) => titulos.map((t) => col(t, 'pesos'));

function tabla(
  titulo: string,
  raiz: string,
  periodo: PeriodoReporte,
  columnas: ColumnaReporte[],
  filas: CeldaReporte[][],
  total: CeldaReporte[] | null,
  notas: (string | false | null | undefined)[],
): TablaReporte {
  return {
    titulo,
    periodo: textoPeriodo(periodo),
    nombreArchivo: nombreArchivoReporte(raiz, periodo),
    columnas,
    filas,
    total: filas.length > 0 ? total : null,
    notas: notas.filter((n): n is string => typeof n === 'string'),
  };
}

/** Las vistas al día ignoran el periodo: su fecha es hoy en la zona del negocio. */
function tablaAlDia(hoy: string, t: TablaReporte, raiz: string): TablaReporte {
  return { ...t, periodo: textoAlDia(hoy), nombreArchivo: `${raiz}-${hoy}` };
}

const COLOR = {
  marca: '--color-marca',
  error: '--color-error-punto',
  exito: '--color-exito-punto',
  efectivo: '--color-serie-efectivo',
  transferencia: '--color-serie-transferencia',
  fiado: '--color-serie-fiado',
} as const;

function notasCosto(p: TotalRentabilidad): (string | false)[] {
  return [
    p.costoEstimado && 'Ganancia estimada: algunas ventas son de antes de que se guardara el costo, y se usó el costo de hoy.',
    p.productosSinCosto > 0 &&
      `${p.productosSinCosto} ${p.productosSinCosto === 1 ? 'producto no tiene' : 'productos no tienen'} costo: sus ventas (${pesos(p.ventaSinCostoCentavos)}) no cuentan en la ganancia. Ponle su costo en Inventario → Productos.`,
  ];
}

function cifraPesos(titulo: string, centavos: number, extra: Omit<CifraResumen, 'titulo' | 'valor'> = {}): CifraResumen {
  return { titulo, valor: pesos(centavos), ...extra };
}

// Redondeo a la mitad hacia arriba de una división entera (también con negativos).
function dividirRedondeando(a: number, b: number): number {
  return a >= 0 ? Math.floor((2 * a + b) / (2 * b)) : -Math.floor((-2 * a + b) / (2 * b));
}

// ---------------------------------------------------------------- ventas

function diaDeTexto(ddmmaaaa: string): string | null {
  const m = /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(ddmmaaaa);
  return m ? `${m[3]}-${m[2]}-${m[1]}` : null;
}

export const vistaPorDia: VistaReporte = {
  id: 'por-dia',
  nombre: 'Por día',
  alDia: false,
  async armar(adaptador, negocioId, periodo) {
    const r = await leerVentasPorDia(adaptador, negocioId, periodo);
    const cifras = (c: (typeof r)['total']) => [
      c.tickets,
      c.ventasCentavos,
      c.descuentoCentavos,
      c.devolucionesCentavos,
      c.totalCentavos,
      c.efectivoCentavos,
      c.transferenciaCentavos,
      c.fiadoCentavos,
      c.ivaCentavos,
    ];
    const canceladas = r.total.canceladas;
    return tabla(
      'Ventas por día',
      'ventas-por-dia',
      periodo,
      [col('Día', 'texto'), col('Tickets', 'entero'), ...pesosCols('Ventas', 'Descuentos', 'Devoluciones', 'Total', 'Efectivo', 'Transferencia', 'Fiado', 'IVA')],
      r.dias.map((d) => [fechaNumerica(d.dia), ...cifras(d)]),
      ['Total', ...cifras(r.total)],
      [
        'Las ventas ya tienen restado el descuento. Total es ventas menos devoluciones.',
        'El efectivo es lo que entró al cajón: incluye el redondeo a 50 centavos.',
        canceladas > 0 && `${canceladas} ${canceladas === 1 ? 'venta cancelada no cuenta' : 'ventas canceladas no cuentan'}.`,
      ],
    );
  },
  resumir(t) {
    const total = totalColumna(t, 'Total');
    const tickets = totalColumna(t, 'Tickets');
    const ventas = totalColumna(t, 'Ventas');
    const devoluciones = totalColumna(t, 'Devoluciones');
    const graficas: GraficaResumen[] = [];
    const dias = t.filas.map((f) => diaDeTexto(String(f[0]))).filter((d): d is string => d !== null);
    if (dias.length > 0) {
      const primero = dias[0] as string;
      const ultimo = dias[dias.length - 1] as string;
      const porDia = new Map(t.filas.map((f) => [String(f[0]), f]));
      const cuantos = ((interpretarDia(ultimo) ?? 0) - (interpretarDia(primero) ?? 0)) / 86_400_000 + 1;
      if (cuantos >= 2) {
        const iTotal = t.columnas.findIndex((c) => c.titulo === 'Total');
        const iTickets = t.columnas.findIndex((c) => c.titulo === 'Tickets');
        const puntos = [];
        for (let i = cuantos - 1; i >= 0; i--) {
          const dia = restarDias(ultimo, i);
          const clave = fechaNumerica(dia);
          const fila = porDia.get(clave);
          const n = fila ? Number(fila[iTickets] ?? 0) : 0;
          const [, mes, d] = dia.split('-').map(Number);
          puntos.push({
            clave,
            etiqueta: `${d}/${mes}`,
            titulo: fechaLarga(fechaLocal(dia)),
            valor: fila ? Number(fila[iTotal] ?? 0) : 0,
            detalle: n === 1 ? '1 ticket' : `${n} tickets`,
          });
        }
        graficas.push({ tipo: 'dias', titulo: 'Ventas por día', puntos, promedio: dividirRedondeando(total, cuantos) });
      }
    }
    graficas.push({
      tipo: 'partes',
      titulo: 'Cómo te pagaron',
      partes: [
        { clave: 'efectivo', nombre: 'Efectivo', valor: totalColumna(t, 'Efectivo'), color: COLOR.efectivo },
        { clave: 'transferencia', nombre: 'Transferencia', valor: totalColumna(t, 'Transferencia'), color: COLOR.transferencia },
        { clave: 'fiado', nombre: 'Fiado', valor: totalColumna(t, 'Fiado'), color: COLOR.fiado },
      ],
    });
    return {
      cifras: [
        cifraPesos('Vendiste', total, { nota: 'Ya sin devoluciones' }),
        { titulo: 'Tickets', valor: separarMiles(tickets) },
        { titulo: 'Ticket promedio', valor: tickets > 0 ? pesos(dividirRedondeando(ventas, tickets)) : '—' },
        cifraPesos('Devoluciones', devoluciones, devoluciones === 0 ? { nota: 'Ninguna', tonoNota: 'verde' } : {}),
      ],
      graficas,
    };
  },
};

export const vistaPorProducto: VistaReporte = {
  id: 'por-producto',
  nombre: 'Por producto',
  alDia: false,
  async armar(adaptador, negocioId, periodo) {
    const r = await leerRentabilidad(adaptador, negocioId, periodo);
    return tabla(
      'Ventas por producto',
      'ventas-por-producto',
      periodo,
      [col('Producto', 'texto'), col('Cantidad', 'cantidad'), ...pesosCols('Vendido', 'Costo', 'Ganancia'), col('Margen', 'porcentaje')],
      r.productos.map((p) => [
        p.costoEstimado ? `${p.nombre} *` : p.nombre,
        p.cantidadMilesimas,
        p.ventaCentavos,
        p.costoCentavos,
        p.gananciaCentavos,
        p.margenPuntosBase,
      ]),
      ['Total', null, r.total.ventaCentavos, r.total.costoCentavos, r.total.gananciaCentavos, null],
      [
        'Lo devuelto ya está restado. El margen es la ganancia sobre lo vendido.',
        ...notasCosto(r.total),
        r.total.costoEstimado && '* Con el costo de hoy.',
      ],
    );
  },
  resumir(t) {
    const porVendido = rankingPorNombre(t, 'Producto', 'Vendido');
    const mejor = porVendido[0];
    return {
      cifras: [
        cifraPesos('Vendido', totalColumna(t, 'Vendido'), { nota: cuenta(t.filas.length, 'producto distinto', 'productos distintos') }),
        cifraPesos('Ganancia', totalColumna(t, 'Ganancia'), { nota: 'Antes de los gastos' }),
        mejor ? { titulo: 'El que más dinero trajo', valor: mejor.nombre, nota: pesos(mejor.valor) } : { titulo: 'El que más dinero trajo', valor: '—' },
      ],
      graficas: [graficaNombres('Lo que más vendiste', porVendido), graficaNombres('Lo que más te dejó', rankingPorNombre(t, 'Producto', 'Ganancia'))],
    };
  },
};

export const vistaPorPromocion: VistaReporte = {
  id: 'por-promocion',
  nombre: 'Por promoción',
  alDia: false,
  async armar(adaptador, negocioId, periodo) {
    const r = ventasPorPromocion(await leerVentasConPromocion(adaptador, negocioId, periodo));
    return tabla(
      'Ventas por promoción',
      'ventas-por-promocion',
      periodo,
      [col('Promoción', 'texto'), col('Tickets', 'entero'), ...pesosCols('Vendido', 'Ahorro de los clientes')],
      r.filas.map((f) => [f.promocion, f.tickets, f.vendidoCentavos, f.ahorroCentavos]),
      ['Total', r.total.tickets, r.total.vendidoCentavos, r.total.ahorroCentavos],
      ['Lo vendido son los productos que llevaron la promoción. Las ventas canceladas no cuentan.'],
    );
  },
  resumir(t) {
    return {
      cifras: [
        cifraPesos('Vendido con promoción', totalColumna(t, 'Vendido')),
        cifraPesos('Ahorraron tus clientes', totalColumna(t, 'Ahorro de los clientes')),
        { titulo: 'Tickets', valor: separarMiles(totalColumna(t, 'Tickets')) },
      ],
      graficas: [graficaNombres('Las que más vendieron', rankingPorNombre(t, 'Promoción', 'Vendido'))],
    };
  },
};

export const vistaPorCajero: VistaReporte = {
  id: 'por-cajero',
  nombre: 'Por cajero',
  alDia: false,
  async armar(adaptador, negocioId, periodo) {
    const r = await leerVentasPorCajero(adaptador, negocioId, periodo);
    return tabla(
      'Ventas por cajero',
      'ventas-por-cajero',
      periodo,
      [col('Cajero', 'texto'), col('Tickets', 'entero'), col('Canceladas', 'entero'), ...pesosCols('Descuentos', 'Total')],
      r.filas.map((f) => [f.cajero, f.tickets, f.canceladas, f.descuentoCentavos, f.totalCentavos]),
      ['Total', r.total.tickets, r.total.canceladas, r.total.descuentoCentavos, r.total.totalCentavos],
      ['Cada venta cuenta para quien la cobró. Las canceladas no suman y las devoluciones no se restan.'],
    );
  },
  resumir(t) {
    const tickets = totalColumna(t, 'Tickets');
    return {
      cifras: [
        cifraPesos('Vendieron', totalColumna(t, 'Total'), { nota: cuenta(tickets, 'ticket', 'tickets') }),
        cifraPesos('Descuentos', totalColumna(t, 'Descuentos')),
        { titulo: 'Canceladas', valor: separarMiles(totalColumna(t, 'Canceladas')) },
      ],
      graficas: [graficaNombres('Quién vendió más', rankingPorNombre(t, 'Cajero', 'Total'))],
    };
  },
};

// ---------------------------------------------------------------- inventario

export const vistaExistencias: VistaReporte = {
  id: 'existencias',
  nombre: 'Existencias y valor',
  alDia: true,
  async armar(adaptador, negocioId, periodo, opciones) {
    const hoy = hoyNegocio(opciones?.ahora);
    const r = valorarExistencias(await leerFilasInventario(adaptador, negocioId));
    const t = tabla(
      'Existencias y valor',
      'existencias-y-valor',
      periodo,
      [col('Producto', 'texto'), col('Categoría', 'texto'), col('Existencia', 'cantidad'), ...pesosCols('Costo', 'Valor a costo', 'Precio', 'Valor a precio')],
      r.filas.map((f) => [f.nombre, f.categoria ?? '', f.existenciaMilesimas, f.costoCentavos, f.valorCostoCentavos, f.precioCentavos, f.valorVentaCentavos]),
      ['Total', '', null, null, r.total.valorCostoCentavos, null, r.total.valorVentaCentavos],
      [
        r.sinCosto > 0 &&
          `${r.sinCosto} producto(s) con existencia no tienen costo: su valor a costo no se suma. Ponlo en Inventario → Productos o al registrar una compra.`,
        r.negativos > 0 && `${r.negativos} producto(s) tienen existencia negativa (se vendió sin tener). Corrígelo con un conteo físico.`,
      ],
    );
    return tablaAlDia(hoy, t, 'existencias-y-valor');
  },
  resumir(t) {
    return {
      cifras: [
        cifraPesos('Tu mercancía te costó', totalColumna(t, 'Valor a costo'), { nota: cuenta(t.filas.length, 'producto', 'productos') }),
        cifraPesos('Si la vendes toda', totalColumna(t, 'Valor a precio'), { nota: 'Con los precios de hoy' }),
      ],
      graficas: [
        graficaNombres('Dónde está tu dinero', rankingPorNombre(t, 'Categoría', 'Valor a costo', { vacio: 'Sin categoría' })),
        graficaNombres('Los que más valen en tu tienda', rankingPorNombre(t, 'Producto', 'Valor a costo')),
      ],
    };
  },
};

const TIPOS_AJUSTE = { merma: 'Merma', ajuste: 'Ajuste', conteo: 'Conteo físico' } as const;

export const vistaMermas: VistaReporte = {
  id: 'mermas',
  nombre: 'Mermas y ajustes',
  alDia: false,
  async armar(adaptador, negocioId, periodo) {
    const r = valorarAjustes(await leerAjustesInventario(adaptador, negocioId, periodo));
    return tabla(
      'Mermas y ajustes',
      'mermas-y-ajustes',
      periodo,
      [col('Día', 'texto'), col('Producto', 'texto'), col('Tipo', 'texto'), col('Cantidad', 'cantidad'), col('Valor a costo', 'pesos'), col('Motivo', 'texto')],
      r.filas.map((f) => [fechaNumerica(f.dia), f.producto, TIPOS_AJUSTE[f.tipo], f.cantidadMilesimas, f.valorCentavos, f.motivo ?? '']),
      null,
      [
        `Se perdió ${pesos(r.perdidaCentavos)} a costo; aparecieron ${pesos(r.ganadoCentavos)}.`,
        'El valor usa el costo de hoy del producto.',
        r.sinCosto > 0 && `${r.sinCosto} movimiento(s) de productos sin costo no se valoran.`,
      ],
    );
  },
  resumir(t) {
    const i = t.columnas.findIndex((c) => c.titulo === 'Valor a costo');
    if (i < 0) throw new Error('El reporte no tiene "Valor a costo"');
    let perdido = 0;
    let ganado = 0;
    for (const f of t.filas) {
      const v = f[i];
      if (typeof v !== 'number') continue;
      if (v < 0) perdido -= v;
      else ganado += v;
    }
    return {
      cifras: [
        cifraPesos('Se perdió', perdido, { nota: 'A lo que te costó', tonoNota: perdido > 0 ? 'rojo' : 'gris' }),
        cifraPesos('Apareció de más', ganado),
        { titulo: 'Movimientos', valor: separarMiles(t.filas.length) },
      ],
      graficas: [graficaNombres('En qué productos se pierde', rankingPorNombre(t, 'Producto', 'Valor a costo', { signo: -1 }))],
    };
  },
};

export const vistaSinVenta: VistaReporte = {
  id: 'sin-venta',
  nombre: 'Sin venta',
  alDia: false,
  async armar(adaptador, negocioId, periodo) {
    const r = productosSinVenta(await leerSinVenta(adaptador, negocioId, periodo));
    return tabla(
      'Productos sin venta',
      'productos-sin-venta',
      periodo,
      [col('Producto', 'texto'), col('Existencia', 'cantidad'), ...pesosCols('Valor a costo', 'Valor a precio'), col('Última venta', 'texto')],
      r.filas.map((f) => [f.nombre, f.existenciaMilesimas, f.valorCostoCentavos, f.valorVentaCentavos, f.ultimaVenta ? fechaNumerica(f.ultimaVenta) : 'Nunca']),
      ['Total', null, r.total.valorCostoCentavos, r.total.valorVentaCentavos, ''],
      ['Productos con existencia que no se vendieron en el periodo: dinero parado. Considera ofrecerlos en una promoción.'],
    );
  },
  resumir(t) {
    return {
      cifras: [
        { titulo: 'No se vendieron', valor: cuenta(t.filas.length, 'producto', 'productos') },
        cifraPesos('Dinero parado', totalColumna(t, 'Valor a costo'), { nota: 'Lo que te costaron' }),
      ],
      graficas: [graficaNombres('Donde hay más dinero parado', rankingPorNombre(t, 'Producto', 'Valor a costo'))],
    };
  },
};

// ---------------------------------------------------------------- clientes

export const vistaSaldos: VistaReporte = {
  id: 'saldos',
  nombre: 'Saldos de fiado',
  alDia: true,
  async armar(adaptador, negocioId, periodo, opciones) {
    const ahora = opciones?.ahora ?? new Date();
    const hoy = hoyNegocio(ahora);
    const r = saldosDeFiado(await leerClientesConSaldo(adaptador, negocioId, ahora, zonaHorariaNegocio));
    const t = tabla(
      'Saldos de fiado',
      'saldos-de-fiado',
      periodo,
      [col('Cliente', 'texto'), col('Teléfono', 'texto'), ...pesosCols('Debe', 'Vencido'), col('Días vencido', 'entero'), col('Límite de crédito', 'pesos')],
      r.filas.map((c) => [c.nombre, c.telefono ?? '', c.saldoCentavos, c.vencidoCentavos, c.diasVencido, c.limiteCreditoCentavos]),
      ['Total', '', r.total.saldoCentavos, r.total.vencidoCentavos, null, null],
      ['Solo salen los clientes que deben algo.'],
    );
    return tablaAlDia(hoy, t, 'saldos-de-fiado');
  },
  resumir(t) {
    const debe = totalColumna(t, 'Debe');
    const vencido = totalColumna(t, 'Vencido');
    return {
      cifras: [
        cifraPesos('Te deben', debe, { nota: cuenta(t.filas.length, 'cliente', 'clientes') }),
        cifraPesos(
          'Ya venció',
          vencido,
          vencido === 0 ? { nota: 'Nadie está atrasado', tonoNota: 'verde' } : { nota: 'Cóbralo primero', tonoNota: 'rojo' },
        ),
        cifraPesos('Todavía en plazo', debe - vencido),
      ],
      graficas: [graficaNombres('Quién debe más', rankingPorNombre(t, 'Cliente', 'Debe'))],
    };
  },
};

export const vistaAbonos: VistaReporte = {
  id: 'abonos',
  nombre: 'Abonos',
  alDia: false,
  async armar(adaptador, negocioId, periodo) {
    const r = abonosDeClientes(await leerAbonosDelPeriodo(adaptador, negocioId, periodo));
    return tabla(
      'Abonos de clientes',
      'abonos-de-clientes',
      periodo,
      [col('Día', 'texto'), col('Cliente', 'texto'), col('Forma de pago', 'texto'), col('Abono', 'pesos')],
      r.filas.map((a) => [fechaNumerica(a.dia), a.cliente, a.formaPago === 'transferencia' ? 'Transferencia' : 'Efectivo', a.montoCentavos]),
      ['Total', '', '', r.total.montoCentavos],
      [
        `En efectivo: ${pesos(r.total.efectivoCentavos)}. Por transferencia: ${pesos(r.total.transferenciaCentavos)}.`,
        r.anulados > 0 && `${r.anulados} abono(s) anulado(s) no cuentan.`,
      ],
    );
  },
  resumir(t) {
    return {
      cifras: [cifraPesos('Te abonaron', totalColumna(t, 'Abono'), { nota: cuenta(t.filas.length, 'abono', 'abonos') })],
      graficas: [
        {
          tipo: 'partes',
          titulo: 'Cómo te pagaron',
          partes: rankingPorNombre(t, 'Forma de pago', 'Abono').map((f) => ({
            ...f,
            color: f.nombre === 'Transferencia' ? COLOR.transferencia : COLOR.efectivo,
          })),
        },
        graficaNombres('Quién abonó más', rankingPorNombre(t, 'Cliente', 'Abono')),
      ],
    };
  },
};

export const vistaPorCliente: VistaReporte = {
  id: 'por-cliente',
  nombre: 'Ventas por cliente',
  alDia: false,
  async armar(adaptador, negocioId, periodo) {
    const r = await leerVentasPorCliente(adaptador, negocioId, periodo);
    return tabla(
      'Ventas por cliente',
      'ventas-por-cliente',
      periodo,
      [col('Cliente', 'texto'), col('Tickets', 'entero'), ...pesosCols('Total', 'Fiado')],
      r.filas.map((f) => [f.cliente, f.tickets, f.totalCentavos, f.fiadoCentavos]),
      ['Total', r.total.tickets, r.total.totalCentavos, r.total.fiadoCentavos],
      ['Las ventas canceladas no cuentan; las devoluciones no se restan.'],
    );
  },
  resumir(t) {
    return {
      cifras: [
        cifraPesos('Compraron', totalColumna(t, 'Total'), { nota: cuenta(totalColumna(t, 'Tickets'), 'ticket', 'tickets') }),
        cifraPesos('De eso, fiado', totalColumna(t, 'Fiado')),
      ],
      graficas: [graficaNombres('Quién compra más', rankingPorNombre(t, 'Cliente', 'Total'))],
    };
  },
};

// ---------------------------------------------------------------- contabilidad

const CONCEPTOS = ['Ventas', 'Menos: costo de lo vendido', 'Ganancia bruta', 'Menos: gastos'] as const;

export const vistaGanancia: VistaReporte = {
  id: 'ganancia',
  nombre: 'Ganancia',
  alDia: false,
  async armar(adaptador, negocioId, periodo) {
    const productos = (await leerRentabilidad(adaptador, negocioId, periodo)).total;
    const gastos = agruparGastosPorCategoria(await leerGastosDelPeriodo(adaptador, negocioId, periodo)).total.totalCentavos;
    const { compras } = await leerComprasDelPeriodo(adaptador, negocioId, periodo);
    const comprasCentavos = compras.filter((c) => !c.anulada).reduce((s, c) => s + c.totalCentavos, 0);
    const g = gananciaDelPeriodo({ productos, gastosCentavos: gastos, comprasCentavos });
    const t = tabla(
      'Ganancia del periodo',
      'ganancia',
      periodo,
      [col('Concepto', 'texto'), col('Importe', 'pesos')],
      [
        [CONCEPTOS[0], g.ventasCentavos],
        [CONCEPTOS[1], g.costoCentavos],
        [CONCEPTOS[2], g.gananciaBrutaCentavos],
        [CONCEPTOS[3], g.gastosCentavos],
      ],
      [g.gananciaCentavos < 0 ? 'Pérdida' : 'Ganancia estimada', g.gananciaCentavos],
      [
        ...notasCosto(productos),
        `Compras del periodo: ${pesos(g.comprasCentavos)}. No se restan: lo que compraste cuenta en el costo cuando lo vendes.`,
      ],
    );
    return t;
  },
  resumir(t) {
    const fila = (c: string) => {
      const v = t.filas.find((f) => f[0] === c)?.[1];
      return typeof v === 'number' ? v : 0;
    };
    const ventas = fila(CONCEPTOS[0]);
    const costo = fila(CONCEPTOS[1]);
    const bruta = fila(CONCEPTOS[2]);
    const gastos = fila(CONCEPTOS[3]);
    const ganancia = totalColumna(t, 'Importe');
    const perdio = ganancia < 0;
    return {
      cifras: [
        cifraPesos('Vendiste', ventas),
        cifraPesos('La mercancía costó', costo),
        cifraPesos('Gastaste', gastos),
        cifraPesos(perdio ? 'Perdiste' : 'Te quedó', Math.abs(ganancia), {
          destacada: ganancia > 0,
          nota: ventas > 0 && ganancia > 0 ? `${dividirRedondeando(ganancia * 100, ventas)}% de lo que vendiste` : 'Estimado',
        }),
      ],
      graficas: [
        {
          tipo: 'cascada',
          titulo: 'De lo que vendiste a lo que te quedó',
          escalones: [
            { clave: 'ventas', nombre: 'Ventas', valor: ventas, esTotal: true, color: COLOR.marca },
            { clave: 'costo', nombre: 'Costo', valor: -costo, esTotal: false, color: COLOR.error },
            { clave: 'bruta', nombre: 'Ganancia bruta', valor: bruta, esTotal: true, color: COLOR.marca },
            { clave: 'gastos', nombre: 'Gastos', valor: -gastos, esTotal: false, color: COLOR.error },
            { clave: 'queda', nombre: perdio ? 'Pérdida' : 'Te quedó', valor: ganancia, esTotal: true, color: perdio ? COLOR.error : COLOR.exito },
          ],
        },
      ],
    };
  },
};

export const vistaGastos: VistaReporte = {
  id: 'gastos',
  nombre: 'Gastos por categoría',
  alDia: false,
  async armar(adaptador, negocioId, periodo) {
    const r = agruparGastosPorCategoria(await leerGastosDelPeriodo(adaptador, negocioId, periodo));
    return tabla(
      'Gastos por categoría',
      'gastos-por-categoria',
      periodo,
      [col('Categoría', 'texto'), col('Gastos', 'entero'), col('Total', 'pesos')],
      r.categorias.map((c) => [c.categoria, c.gastos, c.totalCentavos]),
      ['Total', r.total.gastos, r.total.totalCentavos],
      ['Los gastos anulados no cuentan.'],
    );
  },
  resumir(t) {
    const ranking = rankingPorNombre(t, 'Categoría', 'Total');
    const mayor = ranking[0];
    return {
      cifras: [
        cifraPesos('Gastaste', totalColumna(t, 'Total'), { nota: cuenta(totalColumna(t, 'Gastos'), 'gasto', 'gastos') }),
        mayor ? { titulo: 'En lo que más se fue', valor: mayor.nombre, nota: pesos(mayor.valor) } : { titulo: 'En lo que más se fue', valor: '—' },
      ],
      graficas: [graficaNombres('En qué se fue', ranking)],
    };
  },
};

export const vistaCompras: VistaReporte = {
  id: 'compras',
  nombre: 'Compras por proveedor',
  alDia: false,
  async armar(adaptador, negocioId, periodo) {
    const { compras, deudas } = await leerComprasDelPeriodo(adaptador, negocioId, periodo);
    const r = comprasPorProveedor(compras, deudas);
    const cifras = (c: (typeof r)['total']) => [c.compras, c.totalCentavos, c.contadoCentavos, c.creditoCentavos, c.debeCentavos];
    return tabla(
      'Compras por proveedor',
      'compras-por-proveedor',
      periodo,
      [col('Proveedor', 'texto'), col('Compras', 'entero'), ...pesosCols('Total', 'De contado', 'A crédito', 'Se le debe hoy')],
      r.proveedores.map((p) => [p.proveedor ?? 'Sin proveedor', ...cifras(p)]),
      ['Total', ...cifras(r.total)],
      ['Las compras anuladas no cuentan. Lo que se le debe es de hoy, no solo de estas compras.'],
    );
  },
  resumir(t) {
    const debe = totalColumna(t, 'Se le debe hoy');
    return {
      cifras: [
        cifraPesos('Compraste', totalColumna(t, 'Total'), { nota: cuenta(totalColumna(t, 'Compras'), 'compra', 'compras') }),
        cifraPesos('De contado', totalColumna(t, 'De contado')),
        cifraPesos('A crédito', totalColumna(t, 'A crédito')),
        cifraPesos('Les debes hoy', debe, debe === 0 ? { nota: 'Al corriente', tonoNota: 'verde' } : {}),
      ],
      graficas: [graficaNombres('A quién le compraste más', rankingPorNombre(t, 'Proveedor', 'Total'))],
    };
  },
};

export const vistaIva: VistaReporte = {
  id: 'iva',
  nombre: 'IVA de ventas',
  alDia: false,
  async armar(adaptador, negocioId, periodo) {
    const datos = await leerIvaSumado(adaptador, negocioId, periodo);
    const r = ivaPorTasa(datos);
    const cifras = (c: (typeof r)['total']) => [c.vendidoCentavos, c.devueltoCentavos, c.netoCentavos, c.baseCentavos, c.ivaCentavos];
    return tabla(
      'IVA de tus ventas',
      'iva-de-ventas',
      periodo,
      [col('Tasa', 'texto'), ...pesosCols('Vendido', 'Devuelto', 'Queda', 'Sin el IVA', 'IVA')],
      r.tasas.map((t) => [t.ivaPuntosBase === 0 ? 'Sin IVA' : `IVA ${textoPorcentaje(t.ivaPuntosBase)}%`, ...cifras(t)]),
      ['Total', ...cifras(r.total)],
      [
        'Es un resumen para tu contador, no una declaración ni lo que tienes que pagar.',
        'No incluye el IVA de lo que compras o gastas: ese está en las facturas de tus proveedores.',
        datos.fiadoCentavos > 0 &&
          `De estas ventas, ${pesos(datos.fiadoCentavos)} se fiaron. Pregunta a tu contador cómo cuenta lo que todavía no te pagan.`,
        '“Sin IVA” son los productos que no tienen marcada la casilla “Lleva IVA”. Las ventas canceladas no cuentan.',
      ],
    );
  },
  resumir(t) {
    return {
      aviso: t.notas[0],
      cifras: [
        cifraPesos('Vendiste', totalColumna(t, 'Queda'), { nota: 'Ya sin devoluciones' }),
        cifraPesos('Sin el IVA', totalColumna(t, 'Sin el IVA')),
        cifraPesos('IVA de tus ventas', totalColumna(t, 'IVA')),
      ],
      graficas: [],
    };
  },
};

// ---------------------------------------------------------------- por pantalla

export const vistasReporteVentas: readonly VistaReporte[] = [vistaPorDia, vistaPorProducto, vistaPorPromocion, vistaPorCajero];
export const vistasReporteInventario: readonly VistaReporte[] = [vistaExistencias, vistaMermas, vistaSinVenta];
export const vistasReporteClientes: readonly VistaReporte[] = [vistaSaldos, vistaAbonos, vistaPorCliente];
export const vistasCuentasPorCobrar: readonly VistaReporte[] = [vistaSaldos, vistaAbonos];
export const vistasReporteGeneral: readonly VistaReporte[] = [vistaGanancia, vistaGastos];
export const vistasReporteCompras: readonly VistaReporte[] = [vistaCompras];
export const vistasReporteImpuestos: readonly VistaReporte[] = [vistaIva];

export const vistasReporte: readonly VistaReporte[] = [
  ...vistasReporteVentas,
  ...vistasReporteInventario,
  vistaSaldos,
  vistaAbonos,
  vistaPorCliente,
  ...vistasReporteGeneral,
  ...vistasReporteCompras,
  ...vistasReporteImpuestos,
];
