// Agregaciones puras de los reportes: agrupan, valoran y ordenan las filas que
// leen los lectores. Nada redondea salvo el importe de un renglón y el IVA.
import { calcularImporteRenglon, calcularIvaIncluido } from '../../nucleo';
import { compararNombres, compararSinAcentos } from './periodo';
import type {
  AbonoDelPeriodo,
  AbonosDeClientes,
  AjusteInventario,
  AjustesValorados,
  CifrasDia,
  CifrasIva,
  ClienteSaldo,
  CompraDelPeriodo,
  ComprasPorProveedor,
  CifrasProveedor,
  DevolucionDelPeriodo,
  FilaInventario,
  FilaSinVenta,
  FilaValorada,
  GananciaDelPeriodo,
  GastoDelPeriodo,
  GastosPorCategoria,
  IvaDelPeriodo,
  IvaPorTasa,
  Rentabilidad,
  RentabilidadProducto,
  RenglonVendido,
  SaldosDeFiado,
  TotalRentabilidad,
  ValorExistencias,
  VentaConCajero,
  VentaConCliente,
  VentaConPromocion,
  VentaDelPeriodo,
  VentasPorCajero,
  VentasPorCliente,
  VentasPorDia,
  VentasPorPromocion,
} from './tipos';

// ---------------------------------------------------------------- ventas por día

function cifrasDiaEnCero(): CifrasDia {
  return {
    tickets: 0,
    canceladas: 0,
    ventasCentavos: 0,
    descuentoCentavos: 0,
    devolucionesCentavos: 0,
    totalCentavos: 0,
    efectivoCentavos: 0,
    transferenciaCentavos: 0,
    fiadoCentavos: 0,
    ivaCentavos: 0,
  };
}

const figuraDeMetodo = {
  efectivo: 'efectivoCentavos',
  transferencia: 'transferenciaCentavos',
  fiado: 'fiadoCentavos',
} as const;

export function ventasPorDia(ventas: VentaDelPeriodo[], devoluciones: DevolucionDelPeriodo[]): VentasPorDia {
  const dias = new Map<string, CifrasDia>();
  const total = cifrasDiaEnCero();
  const delDia = (dia: string): CifrasDia => {
    let c = dias.get(dia);
    if (!c) {
      c = cifrasDiaEnCero();
      dias.set(dia, c);
    }
    return c;
  };
  for (const v of ventas) {
    for (const c of [delDia(v.dia), total]) {
      if (v.anulada) {
        c.canceladas += 1;
        continue;
      }
      c.tickets += 1;
      c.ventasCentavos += v.totalCentavos;
      c.totalCentavos += v.totalCentavos;
      c.descuentoCentavos += v.descuentoCentavos;
      c.ivaCentavos += v.ivaCentavos;
      for (const cobro of v.cobros) {
        const figura = figuraDeMetodo[cobro.metodoPago as keyof typeof figuraDeMetodo] as keyof CifrasDia | undefined;
        if (figura) c[figura] += cobro.montoCentavos;
      }
    }
  }
  for (const d of devoluciones) {
    for (const c of [delDia(d.dia), total]) {
      c.devolucionesCentavos += d.montoCentavos;
      c.totalCentavos -= d.montoCentavos;
    }
  }
  return {
    dias: [...dias.entries()].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)).map(([dia, c]) => ({ dia, ...c })),
    total,
  };
}

// ---------------------------------------------------------------- rentabilidad

/** Lo vendido de un artículo ya sumado renglón por renglón. */
export interface GrupoArticulo {
  articuloId: string;
  nombre: string;
  cantidadMilesimas: number;
  ventaCentavos: number;
  costoCentavos: number;
  sinCosto: boolean;
  costoEstimado: boolean;
}

export function rentabilidadPorProducto(renglones: RenglonVendido[]): Rentabilidad {
  const grupos = new Map<string, GrupoArticulo>();
  for (const r of renglones) {
    const neta = r.cantidadMilesimas - r.devueltaMilesimas;
    if (neta <= 0) continue;
    let g = grupos.get(r.articuloId);
    if (!g) {
      g = {
        articuloId: r.articuloId,
        nombre: r.nombre,
        cantidadMilesimas: 0,
        ventaCentavos: 0,
        costoCentavos: 0,
        sinCosto: false,
        costoEstimado: false,
      };
      grupos.set(r.articuloId, g);
    }
    const pagado = r.importeCentavos - r.descuentoCentavos;
    g.cantidadMilesimas += neta;
    g.ventaCentavos += neta === r.cantidadMilesimas ? pagado : Math.floor((pagado * neta) / r.cantidadMilesimas);
    const costo = r.costoUnitarioCentavos ?? r.costoActualCentavos;
    if (costo === null) {
      g.sinCosto = true;
    } else {
      g.costoCentavos += calcularImporteRenglon(neta, costo);
      if (r.costoUnitarioCentavos === null) g.costoEstimado = true;
    }
  }
  return rentabilidadDeGrupos([...grupos.values()]);
}

/** Ganancia, margen, orden y total de los artículos ya sumados. */
export function rentabilidadDeGrupos(grupos: readonly GrupoArticulo[]): Rentabilidad {
  const productos: RentabilidadProducto[] = grupos.map((g) => {
    const ganancia = g.sinCosto ? null : g.ventaCentavos - g.costoCentavos;
    return {
      articuloId: g.articuloId,
      nombre: g.nombre,
      cantidadMilesimas: g.cantidadMilesimas,
      ventaCentavos: g.ventaCentavos,
      costoCentavos: g.sinCosto ? null : g.costoCentavos,
      gananciaCentavos: ganancia,
      margenPuntosBase: ganancia === null || g.ventaCentavos === 0 ? null : Math.trunc((ganancia * 10000) / g.ventaCentavos),
      costoEstimado: !g.sinCosto && g.costoEstimado,
    };
  });
  productos.sort((a, b) => b.ventaCentavos - a.ventaCentavos || compararNombres(a.nombre, b.nombre));
  const total: TotalRentabilidad = {
    ventaCentavos: 0,
    costoCentavos: 0,
    gananciaCentavos: 0,
    ventaSinCostoCentavos: 0,
    productosSinCosto: 0,
    costoEstimado: false,
  };
  for (const p of productos) {
    total.ventaCentavos += p.ventaCentavos;
    if (p.costoCentavos === null || p.gananciaCentavos === null) {
      total.ventaSinCostoCentavos += p.ventaCentavos;
      total.productosSinCosto += 1;
    } else {
      total.costoCentavos += p.costoCentavos;
      total.gananciaCentavos += p.gananciaCentavos;
      if (p.costoEstimado) total.costoEstimado = true;
    }
  }
  return { productos, total };
}

export function gananciaDelPeriodo(entrada: {
  productos: TotalRentabilidad;
  gastosCentavos: number;
  comprasCentavos: number;
}): GananciaDelPeriodo {
  const p = entrada.productos;
  return {
    ventasCentavos: p.ventaCentavos,
    costoCentavos: p.costoCentavos,
    gananciaBrutaCentavos: p.gananciaCentavos,
    gastosCentavos: entrada.gastosCentavos,
    // Las compras solo se informan: su costo cuenta cuando se vende la mercancía.
    gananciaCentavos: p.gananciaCentavos - entrada.gastosCentavos,
    comprasCentavos: entrada.comprasCentavos,
    ventaSinCostoCentavos: p.ventaSinCostoCentavos,
    productosSinCosto: p.productosSinCosto,
    costoEstimado: p.costoEstimado,
  };
}

// ---------------------------------------------------------------- gastos y compras

export function agruparGastosPorCategoria(gastos: GastoDelPeriodo[]): GastosPorCategoria {
  const grupos = new Map<string, { categoria: string; gastos: number; totalCentavos: number }>();
  const total = { gastos: 0, totalCentavos: 0 };
  for (const g of gastos) {
    if (g.anulado) continue;
    const grupo = grupos.get(g.categoria) ?? { categoria: g.categoria, gastos: 0, totalCentavos: 0 };
    grupo.gastos += 1;
    grupo.totalCentavos += g.montoCentavos;
    grupos.set(g.categoria, grupo);
    total.gastos += 1;
    total.totalCentavos += g.montoCentavos;
  }
  const categorias = [...grupos.values()].sort(
    (a, b) => b.totalCentavos - a.totalCentavos || compararNombres(a.categoria, b.categoria),
  );
  return { categorias, total };
}

function cifrasProveedorEnCero(): CifrasProveedor {
  return { compras: 0, totalCentavos: 0, contadoCentavos: 0, creditoCentavos: 0, debeCentavos: 0 };
}

export function comprasPorProveedor(compras: CompraDelPeriodo[], deudas: Map<string, number>): ComprasPorProveedor {
  type Grupo = ComprasPorProveedor['proveedores'][number];
  const grupos = new Map<string | null, Grupo>();
  const total = cifrasProveedorEnCero();
  for (const c of compras) {
    if (c.anulada) continue;
    let g = grupos.get(c.proveedorId);
    if (!g) {
      const debe = c.proveedorId === null ? 0 : (deudas.get(c.proveedorId) ?? 0);
      g = { proveedorId: c.proveedorId, proveedor: c.proveedor, ...cifrasProveedorEnCero(), debeCentavos: debe };
      grupos.set(c.proveedorId, g);
      total.debeCentavos += debe;
    }
    for (const cifras of [g, total]) {
      cifras.compras += 1;
      cifras.totalCentavos += c.totalCentavos;
      if (c.formaPago === 'credito') cifras.creditoCentavos += c.totalCentavos;
      else cifras.contadoCentavos += c.totalCentavos;
    }
  }
  const proveedores = [...grupos.values()].sort((a, b) => {
    if ((a.proveedorId === null) !== (b.proveedorId === null)) return a.proveedorId === null ? 1 : -1;
    return b.totalCentavos - a.totalCentavos || compararNombres(a.proveedor ?? '', b.proveedor ?? '');
  });
  return { proveedores, total };
}

// ---------------------------------------------------------------- inventario

function valorar<F extends FilaInventario>(filas: F[]): ValorExistencias<F & FilaValorada> {
  const total = { valorCostoCentavos: 0, valorVentaCentavos: 0 };
  let sinCosto = 0;
  let negativos = 0;
  const valoradas = filas.map((f) => {
    const hay = f.existenciaMilesimas > 0;
    const valorCostoCentavos = hay && f.costoCentavos !== null ? calcularImporteRenglon(f.existenciaMilesimas, f.costoCentavos) : 0;
    const valorVentaCentavos = hay ? calcularImporteRenglon(f.existenciaMilesimas, f.precioCentavos) : 0;
    total.valorCostoCentavos += valorCostoCentavos;
    total.valorVentaCentavos += valorVentaCentavos;
    if (hay && f.costoCentavos === null) sinCosto += 1;
    if (f.existenciaMilesimas < 0) negativos += 1;
    return { ...f, valorCostoCentavos, valorVentaCentavos };
  });
  return { filas: valoradas, total, sinCosto, negativos };
}

export function valorarExistencias<F extends FilaInventario>(filas: F[]): ValorExistencias<F & FilaValorada> {
  const r = valorar(filas);
  r.filas.sort((a, b) => b.valorVentaCentavos - a.valorVentaCentavos || compararSinAcentos(a.nombre, b.nombre));
  return r;
}

export function productosSinVenta<F extends FilaSinVenta>(filas: F[]): ValorExistencias<F & FilaValorada> {
  const r = valorar(filas.filter((f) => f.existenciaMilesimas > 0 && f.vendidoMilesimas <= 0));
  r.filas.sort(
    (a, b) =>
      b.valorCostoCentavos - a.valorCostoCentavos ||
      b.valorVentaCentavos - a.valorVentaCentavos ||
      compararSinAcentos(a.nombre, b.nombre),
  );
  return r;
}

export function valorarAjustes(ajustes: AjusteInventario[]): AjustesValorados {
  let perdidaCentavos = 0;
  let ganadoCentavos = 0;
  let sinCosto = 0;
  // Orden estable: dentro de un día siguen en el orden de la lectura (por hora).
  const ordenadas = [...ajustes].sort((a, b) => (a.dia < b.dia ? -1 : a.dia > b.dia ? 1 : 0));
  const filas = ordenadas.map((a) => {
    if (a.costoCentavos === null) {
      sinCosto += 1;
      return { ...a, valorCentavos: null };
    }
    const valor = calcularImporteRenglon(Math.abs(a.cantidadMilesimas), a.costoCentavos);
    if (a.cantidadMilesimas < 0) perdidaCentavos += valor;
    else ganadoCentavos += valor;
    return { ...a, valorCentavos: a.cantidadMilesimas < 0 ? -valor : valor };
  });
  return { filas, perdidaCentavos, ganadoCentavos, sinCosto };
}

// ---------------------------------------------------------------- clientes

export function saldosDeFiado<C extends ClienteSaldo>(clientes: C[]): SaldosDeFiado<C> {
  const filas = clientes
    .filter((c) => c.saldoCentavos > 0)
    .sort((a, b) => b.saldoCentavos - a.saldoCentavos || compararSinAcentos(a.nombre, b.nombre));
  const total = { saldoCentavos: 0, vencidoCentavos: 0 };
  for (const c of filas) {
    total.saldoCentavos += c.saldoCentavos;
    total.vencidoCentavos += c.vencidoCentavos;
  }
  return { filas, total };
}

export function abonosDeClientes(abonos: AbonoDelPeriodo[]): AbonosDeClientes {
  const filas = abonos.filter((a) => !a.anulado).sort((a, b) => (a.dia < b.dia ? -1 : a.dia > b.dia ? 1 : 0));
  const total = { montoCentavos: 0, efectivoCentavos: 0, transferenciaCentavos: 0 };
  for (const a of filas) {
    total.montoCentavos += a.montoCentavos;
    if (a.formaPago === 'efectivo') total.efectivoCentavos += a.montoCentavos;
    if (a.formaPago === 'transferencia') total.transferenciaCentavos += a.montoCentavos;
  }
  return { filas, total, anulados: abonos.length - filas.length };
}

export const PUBLICO_EN_GENERAL = 'Público en general';

export function ventasPorCliente(ventas: VentaConCliente[]): VentasPorCliente {
  type Grupo = VentasPorCliente['filas'][number];
  const grupos = new Map<string, Grupo>();
  let sinCliente: Grupo | null = null;
  for (const v of ventas) {
    if (v.anulada) continue;
    let g: Grupo | null | undefined = v.cliente === null ? sinCliente : grupos.get(v.cliente);
    if (!g) {
      g = {
        cliente: v.cliente ?? PUBLICO_EN_GENERAL,
        sinCliente: v.cliente === null,
        tickets: 0,
        totalCentavos: 0,
        fiadoCentavos: 0,
      };
      if (v.cliente === null) sinCliente = g;
      else grupos.set(v.cliente, g);
    }
    g.tickets += 1;
    g.totalCentavos += v.totalCentavos;
    g.fiadoCentavos += v.fiadoCentavos;
  }
  const filas = [...grupos.values()].sort(
    (a, b) => b.totalCentavos - a.totalCentavos || compararSinAcentos(a.cliente, b.cliente),
  );
  if (sinCliente) filas.push(sinCliente);
  const total = { tickets: 0, totalCentavos: 0, fiadoCentavos: 0 };
  for (const f of filas) {
    total.tickets += f.tickets;
    total.totalCentavos += f.totalCentavos;
    total.fiadoCentavos += f.fiadoCentavos;
  }
  return { filas, total };
}

export function ventasPorPromocion(renglones: VentaConPromocion[]): VentasPorPromocion {
  const grupos = new Map<string, { promocion: string; ventas: Set<string>; vendidoCentavos: number; ahorroCentavos: number }>();
  const todas = new Set<string>();
  const total = { tickets: 0, vendidoCentavos: 0, ahorroCentavos: 0 };
  for (const r of renglones) {
    if (r.anulada) continue;
    const g = grupos.get(r.promocion) ?? { promocion: r.promocion, ventas: new Set<string>(), vendidoCentavos: 0, ahorroCentavos: 0 };
    g.ventas.add(r.ventaId);
    g.vendidoCentavos += r.importeCentavos;
    g.ahorroCentavos += r.ahorroCentavos;
    grupos.set(r.promocion, g);
    todas.add(r.ventaId);
    total.vendidoCentavos += r.importeCentavos;
    total.ahorroCentavos += r.ahorroCentavos;
  }
  total.tickets = todas.size;
  const filas = [...grupos.values()]
    .map((g) => ({ promocion: g.promocion, tickets: g.ventas.size, vendidoCentavos: g.vendidoCentavos, ahorroCentavos: g.ahorroCentavos }))
    .sort((a, b) => b.vendidoCentavos - a.vendidoCentavos || compararSinAcentos(a.promocion, b.promocion));
  return { filas, total };
}

export function ventasPorCajero(ventas: VentaConCajero[]): VentasPorCajero {
  type Grupo = VentasPorCajero['filas'][number];
  const grupos = new Map<string, Grupo>();
  const total = { tickets: 0, canceladas: 0, descuentoCentavos: 0, totalCentavos: 0 };
  for (const v of ventas) {
    let g = grupos.get(v.usuarioId);
    if (!g) {
      g = { usuarioId: v.usuarioId, cajero: v.nombre, tickets: 0, canceladas: 0, descuentoCentavos: 0, totalCentavos: 0 };
      grupos.set(v.usuarioId, g);
    }
    for (const c of [g, total]) {
      if (v.anulada) {
        c.canceladas += 1;
      } else {
        c.tickets += 1;
        c.descuentoCentavos += v.descuentoCentavos;
        c.totalCentavos += v.totalCentavos;
      }
    }
  }
  const filas = [...grupos.values()].sort((a, b) => b.totalCentavos - a.totalCentavos || compararSinAcentos(a.cajero, b.cajero));
  return { filas, total };
}

// ---------------------------------------------------------------- impuestos

function cifrasIvaEnCero(): CifrasIva {
  return { vendidoCentavos: 0, devueltoCentavos: 0, netoCentavos: 0, ivaCentavos: 0, baseCentavos: 0 };
}

export function ivaPorTasa(entrada: Pick<IvaDelPeriodo, 'renglones' | 'devueltos'>): IvaPorTasa {
  const tasas = new Map<number, CifrasIva>();
  const total = cifrasIvaEnCero();
  const deTasa = (tasa: number): CifrasIva => {
    let c = tasas.get(tasa);
    if (!c) {
      c = cifrasIvaEnCero();
      tasas.set(tasa, c);
    }
    return c;
  };
  const cuadrar = (c: CifrasIva) => {
    c.netoCentavos = c.vendidoCentavos - c.devueltoCentavos;
    c.baseCentavos = c.netoCentavos - c.ivaCentavos;
  };
  for (const r of entrada.renglones) {
    for (const c of [deTasa(r.ivaPuntosBase), total]) {
      c.vendidoCentavos += r.pagadoCentavos;
      c.ivaCentavos += r.ivaCentavos;
      cuadrar(c);
    }
  }
  for (const d of entrada.devueltos) {
    const veces = d.veces ?? 1;
    const iva = calcularIvaIncluido(d.montoCentavos, d.ivaPuntosBase);
    for (const c of [deTasa(d.ivaPuntosBase), total]) {
      c.devueltoCentavos += d.montoCentavos * veces;
      c.ivaCentavos -= iva * veces;
      cuadrar(c);
    }
  }
  return {
    tasas: [...tasas.entries()].sort(([a], [b]) => b - a).map(([ivaPuntosBase, c]) => ({ ivaPuntosBase, ...c })),
    total,
  };
}
