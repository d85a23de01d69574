// Los documentos que suben a la nube y bajan en una restauración: cada uno es
// un objeto de negocio entero (la venta con sus renglones, cobros y
// movimientos), nunca un campo suelto. La forma de cada documento sale de la
// declaración de su tabla (sus columnas con su clase de valor, su paquete y
// sus listas); aquí solo se escriben las reglas que cruzan campos. Todo objeto
// es cerrado: una llave que no está en la declaración invalida el documento.
// Primero se revisa cada campo y cada fila; las reglas de cada clase corren
// después y se juntan todas, no paran en la primera.
import { z } from 'zod';
import {
  COLUMNA_PRECIO_PAQUETE,
  COLUMNAS_PAQUETE,
  CONTROL_QUE_VIAJA,
  campoDeColumna,
  columnasSubida,
  tablaSync,
  type Campo,
  type ListaDocumento,
  type Mutabilidad,
} from './tablas';
import {
  bandera,
  entero,
  enteroNoCero,
  esBlanco,
  fecha,
  idPropio,
  instante,
  nombre,
  referencia,
  textoConContenido,
  textoHasta,
  version,
} from './valores';

export type { Mutabilidad } from './tablas';

// ------------------------------------------------------------ reglas comunes

type Ruta = (string | number)[];
type Datos = Record<string, unknown>;

function problema(ctx: z.RefinementCtx, ruta: Ruta, mensaje: string): void {
  ctx.addIssue({ code: 'custom', path: ruta, message: mensaje });
}

interface ConTrio {
  anuladoEn: string | null;
  anuladoPor: string | null;
  motivoAnulacion: string | null;
}

function reglaAnulacion(d: ConTrio, ctx: z.RefinementCtx): void {
  const vigente = d.anuladoEn === null && d.anuladoPor === null && d.motivoAnulacion === null;
  const anulado = d.anuladoEn !== null && d.anuladoPor !== null && !esBlanco(d.motivoAnulacion);
  if (!vigente && !anulado) problema(ctx, ['anuladoEn'], 'Se anula con fecha, usuario y motivo');
}

function reglaMotivo(tipos: readonly string[], d: { tipo: string; motivo?: string | null }, ctx: z.RefinementCtx): void {
  if (tipos.includes(d.tipo) && esBlanco(d.motivo)) problema(ctx, ['motivo'], 'Falta el motivo');
}

function reglaIdsUnicos(ids: readonly string[], ctx: z.RefinementCtx): void {
  if (new Set(ids).size !== ids.length) problema(ctx, [], 'Hay ids repetidos');
}

const ids = (filas: readonly { id: string }[]) => filas.map((f) => f.id);

interface Cantidad {
  cantidadMilesimas: number;
  articuloId?: string;
}

/**
 * Cada renglón se empareja, en orden, con el primer movimiento libre cuya
 * cantidad es `factor` veces la suya (y del mismo artículo, si el renglón lo
 * trae); sobra o falta un movimiento y no cuadra.
 */
function espejo(renglones: readonly Cantidad[], movimientos: readonly Cantidad[], factor: number): boolean {
  if (renglones.length !== movimientos.length) return false;
  const usados = new Set<number>();
  for (const renglon of renglones) {
    const i = movimientos.findIndex(
      (m, j) =>
        !usados.has(j) &&
        m.cantidadMilesimas === factor * renglon.cantidadMilesimas &&
        (renglon.articuloId === undefined || m.articuloId === renglon.articuloId),
    );
    if (i < 0) return false;
    usados.add(i);
  }
  return true;
}

/** Sin monto, ningún movimiento; con monto, exactamente uno y de ese monto. */
function montoUnico(movimientos: readonly { montoCentavos: number }[], monto: number | null): boolean {
  if (monto === null) return movimientos.length === 0;
  return movimientos.length === 1 && movimientos[0]?.montoCentavos === monto;
}

const suma = (valores: readonly number[]) => valores.reduce((a, v) => a + v, 0);

/**
 * Una regla de una clase de documento o de fila. Corre solo sobre datos que ya
 * pasaron la forma de la declaración, así que sus campos tienen la clase que
 * la regla espera.
 */
type Regla = (d: Datos, ctx: z.RefinementCtx) => void;

function regla<T>(revisar: (d: T, ctx: z.RefinementCtx) => void): Regla {
  return (d, ctx) => revisar(d as T, ctx);
}

const anulacion = regla(reglaAnulacion);

// --------------------------------------------------------------- movimientos

interface Movimiento {
  id: string;
  tipo: string;
  montoCentavos: number;
  motivo: string | null;
}

interface MovimientoInventario {
  id: string;
  tipo: string;
  articuloId: string;
  cantidadMilesimas: number;
}

interface MovimientoFiado extends Movimiento {
  clienteId: string;
  anulaId: string | null;
}

interface MovimientoProveedor extends Movimiento {
  proveedorId: string;
}

function reglasFiado(d: MovimientoFiado, ctx: z.RefinementCtx): void {
  if (d.tipo === 'cargo' && d.montoCentavos < 0) problema(ctx, ['montoCentavos'], 'Un cargo suma a la deuda');
  if (d.tipo === 'abono' && d.montoCentavos > 0) problema(ctx, ['montoCentavos'], 'Un abono resta a la deuda');
  reglaMotivo(['ajuste', 'anulacion'], d, ctx);
}

// ---------------------------------------------------------- reglas de filas

interface Paquete {
  cantidadMilesimas: number;
  presentacion?: { cantidad: number; factorMilesimas: number } | null;
}

function reglaPaquete(d: Paquete, mensaje: string, ctx: z.RefinementCtx): void {
  const p = d.presentacion;
  if (p != null && p.cantidad * p.factorMilesimas !== d.cantidadMilesimas) problema(ctx, ['presentacion'], mensaje);
}

/**
 * Las reglas de cada fila de una lista, por tabla; la de anulación va antes en
 * toda tabla que se anula. El motivo se exige solo para los tipos que cada lista
 * admite, y los movimientos sueltos tienen las suyas más abajo.
 */
const reglasFila: Readonly<Record<string, Regla>> = {
  presentacion: regla<{ seVende?: boolean; costoCentavos?: number | null }>((d, ctx) => {
    if (d.seVende === false && d.costoCentavos == null) {
      problema(ctx, ['costoCentavos'], 'Un empaque que no se vende necesita su costo');
    }
  }),
  detalle_venta: regla<Paquete & { promocionId?: string; ahorroCentavos?: number }>((d, ctx) => {
    if ((d.promocionId === undefined) !== (d.ahorroCentavos === undefined)) {
      problema(ctx, ['promocionId'], 'La promoción y el ahorro van juntos');
    }
    reglaPaquete(d, 'Los paquetes no dan la cantidad del renglón', ctx);
  }),
  cobro: regla<{ metodoPago: string; montoCentavos: number; recibidoCentavos: number }>((d, ctx) => {
    const cuadra = d.metodoPago === 'fiado' ? d.recibidoCentavos === 0 : d.recibidoCentavos >= d.montoCentavos;
    if (!cuadra) problema(ctx, ['recibidoCentavos'], 'Lo recibido no cuadra con el cobro');
  }),
  renglon_compra: regla<Paquete>((d, ctx) => reglaPaquete(d, 'Las cajas no dan la cantidad', ctx)),
  renglon_cotizacion: regla<Paquete>((d, ctx) => reglaPaquete(d, 'Los paquetes no dan la cantidad', ctx)),
  movimiento_inventario: regla<Movimiento>((d, ctx) => reglaMotivo(['ajuste', 'merma', 'anulacion'], d, ctx)),
  movimiento_efectivo: regla<Movimiento>((d, ctx) => reglaMotivo(['entrada', 'salida'], d, ctx)),
  movimiento_fiado: regla(reglasFiado),
  movimiento_proveedor: regla<Movimiento>((d, ctx) => {
    if (d.tipo === 'cargo' && d.montoCentavos < 0) problema(ctx, ['montoCentavos'], 'Un cargo aumenta la deuda');
    reglaMotivo(['ajuste', 'anulacion'], d, ctx);
  }),
};

// --------------------------------------------------------- reglas por clase

interface Venta extends ConTrio {
  id: string;
  totalCentavos: number;
  redondeoEfectivoCentavos: number;
  clienteId: string | null;
  sesionCajaId: string | null;
  detalles: (Cantidad & { id: string; articuloId: string })[];
  cobros: { id: string; metodoPago: string; montoCentavos: number }[];
  movimientosInventario: MovimientoInventario[];
  movimientosEfectivo: Movimiento[];
  movimientosFiado: MovimientoFiado[];
}

function reglaVenta(v: Venta, ctx: z.RefinementCtx): void {
  reglaIdsUnicos(
    [v.id, ...ids(v.detalles), ...ids(v.cobros), ...ids(v.movimientosInventario), ...ids(v.movimientosEfectivo), ...ids(v.movimientosFiado)],
    ctx,
  );
  if (v.detalles.length === 0) problema(ctx, ['detalles'], 'La venta no tiene renglones');
  if (v.cobros.length === 0) problema(ctx, ['cobros'], 'La venta no tiene cobros');
  const metodos = v.cobros.map((c) => c.metodoPago);
  if (new Set(metodos).size !== metodos.length) problema(ctx, ['cobros'], 'Método de pago repetido');
  if (suma(v.cobros.map((c) => c.montoCentavos)) !== v.totalCentavos + v.redondeoEfectivoCentavos) {
    problema(ctx, ['cobros'], 'Los cobros no suman el total');
  }

  const deTipo = <T extends { tipo: string }>(lista: readonly T[], tipo: string) => lista.filter((m) => m.tipo === tipo);
  if (!espejo(v.detalles, deTipo(v.movimientosInventario, 'venta'), -1)) {
    problema(ctx, ['movimientosInventario'], 'Cada renglón necesita su salida de inventario');
  }
  // Con varios cobros del mismo método la regla de arriba ya falló; aquí vale el primero.
  const efectivo = v.cobros.find((c) => c.metodoPago === 'efectivo');
  const fiado = v.cobros.find((c) => c.metodoPago === 'fiado');
  const efectivoEnCaja = efectivo !== undefined && v.sesionCajaId !== null ? efectivo.montoCentavos : null;
  if (!montoUnico(deTipo(v.movimientosEfectivo, 'venta'), efectivoEnCaja)) {
    problema(ctx, ['movimientosEfectivo'], 'El efectivo de la venta no cuadra con la caja');
  }
  if (fiado !== undefined && v.clienteId === null) problema(ctx, ['clienteId'], 'Una venta fiada necesita cliente');
  const cargos = deTipo(v.movimientosFiado, 'cargo');
  if (!montoUnico(cargos, fiado?.montoCentavos ?? null) || cargos.some((c) => c.clienteId !== v.clienteId)) {
    problema(ctx, ['movimientosFiado'], 'Lo fiado no cuadra con el cargo al cliente');
  }

  const inventarioAnulado = deTipo(v.movimientosInventario, 'anulacion');
  const efectivoAnulado = deTipo(v.movimientosEfectivo, 'anulacion');
  const fiadoAnulado = deTipo(v.movimientosFiado, 'anulacion');
  if (v.anuladoEn !== null) {
    if (!espejo(v.detalles, inventarioAnulado, 1)) {
      problema(ctx, ['movimientosInventario'], 'La anulación debe regresar cada renglón');
    }
    if (!montoUnico(efectivoAnulado, efectivo === undefined ? null : -efectivo.montoCentavos)) {
      problema(ctx, ['movimientosEfectivo'], 'La anulación debe regresar el efectivo');
    }
    if (!montoUnico(fiadoAnulado, fiado === undefined ? null : -fiado.montoCentavos)) {
      problema(ctx, ['movimientosFiado'], 'La anulación debe quitar el cargo al cliente');
    }
  } else if (inventarioAnulado.length + efectivoAnulado.length + fiadoAnulado.length > 0) {
    problema(ctx, ['anuladoEn'], 'Hay movimientos de anulación en una venta vigente');
  }
}

interface Devolucion {
  id: string;
  forma: string;
  montoCentavos: number;
  detalles: { id: string; cantidadMilesimas: number }[];
  movimientosInventario: MovimientoInventario[];
  movimientosEfectivo: Movimiento[];
  movimientosFiado: Movimiento[];
}

function reglaDevolucion(d: Devolucion, ctx: z.RefinementCtx): void {
  reglaIdsUnicos([d.id, ...ids(d.detalles), ...ids(d.movimientosInventario), ...ids(d.movimientosEfectivo), ...ids(d.movimientosFiado)], ctx);
  if (d.detalles.length === 0) problema(ctx, ['detalles'], 'La devolución no tiene renglones');
  // Los renglones devueltos no traen artículo: se emparejan solo por cantidad.
  const cantidades = d.detalles.map((r) => ({ cantidadMilesimas: r.cantidadMilesimas }));
  if (!espejo(cantidades, d.movimientosInventario, 1)) {
    problema(ctx, ['movimientosInventario'], 'Cada renglón devuelto necesita su regreso a inventario');
  }
  if (!montoUnico(d.movimientosEfectivo, d.forma === 'efectivo' ? -d.montoCentavos : null)) {
    problema(ctx, ['movimientosEfectivo'], 'El efectivo devuelto no cuadra con la caja');
  }
  if (!montoUnico(d.movimientosFiado, d.forma === 'fiado' ? -d.montoCentavos : null)) {
    problema(ctx, ['movimientosFiado'], 'Lo devuelto a fiado no cuadra con el cliente');
  }
}

interface DeCaja {
  saleDeCaja: boolean;
  formaPago: string;
  anuladoEn: string | null;
}

/**
 * Lo que sale de la caja: con `saleDeCaja` cada salida resta, cada entrada
 * suma y el total es menos el monto (0 ya anulado); sin ella, nada.
 */
function cuadraCaja(d: DeCaja, movimientos: readonly Movimiento[], monto: number, exigeSalida: boolean): boolean {
  if (!d.saleDeCaja) return movimientos.length === 0;
  const signos = movimientos.every((m) => (m.tipo === 'salida' ? m.montoCentavos < 0 : m.montoCentavos > 0));
  const haySalida = !exigeSalida || movimientos.some((m) => m.tipo === 'salida');
  const esperado = d.anuladoEn !== null ? 0 : -monto;
  return signos && haySalida && suma(movimientos.map((m) => m.montoCentavos)) === esperado;
}

function reglaSoloEfectivo(d: DeCaja, ctx: z.RefinementCtx): void {
  if (d.saleDeCaja && d.formaPago !== 'efectivo') problema(ctx, ['saleDeCaja'], 'Solo lo pagado en efectivo sale de la caja');
}

interface Gasto extends DeCaja {
  montoCentavos: number;
  movimientosEfectivo: Movimiento[];
}

function reglaGasto(g: Gasto, ctx: z.RefinementCtx): void {
  reglaSoloEfectivo(g, ctx);
  if (!cuadraCaja(g, g.movimientosEfectivo, g.montoCentavos, true)) {
    problema(ctx, ['movimientosEfectivo'], 'El efectivo no cuadra con el gasto');
  }
  reglaIdsUnicos(ids(g.movimientosEfectivo), ctx);
}

interface Compra extends DeCaja {
  id: string;
  proveedorId: string | null;
  totalCentavos: number;
  renglones: { id: string; articuloId: string; cantidadMilesimas: number; importeCentavos: number; anuladoEn: string | null }[];
  movimientosInventario: MovimientoInventario[];
  movimientosEfectivo: Movimiento[];
  movimientosProveedor: MovimientoProveedor[];
}

function reglaCompra(c: Compra, ctx: z.RefinementCtx): void {
  reglaSoloEfectivo(c, ctx);
  if (c.formaPago === 'credito' && c.proveedorId === null) {
    problema(ctx, ['proveedorId'], 'A crédito hay que decir a quién se le debe');
  }
  const anulada = c.anuladoEn !== null;
  const vigentes = c.renglones.filter((r) => r.anuladoEn === null);
  if (!anulada && suma(vigentes.map((r) => r.importeCentavos)) !== c.totalCentavos) {
    problema(ctx, ['totalCentavos'], 'El total no cuadra con los renglones');
  }
  const saldo = new Map<string, number>();
  for (const m of c.movimientosInventario) saldo.set(m.articuloId, (saldo.get(m.articuloId) ?? 0) + m.cantidadMilesimas);
  if (!anulada) for (const r of vigentes) saldo.set(r.articuloId, (saldo.get(r.articuloId) ?? 0) - r.cantidadMilesimas);
  if ([...saldo.values()].some((s) => s !== 0)) problema(ctx, ['movimientosInventario'], 'El inventario no cuadra con la compra');
  if (!cuadraCaja(c, c.movimientosEfectivo, c.totalCentavos, false)) {
    problema(ctx, ['movimientosEfectivo'], 'El efectivo no cuadra con la compra');
  }
  const proveedor = c.movimientosProveedor;
  const cuadraDeuda =
    c.formaPago === 'credito'
      ? proveedor.filter((m) => m.tipo === 'cargo').length === 1 &&
        proveedor.every((m) => m.proveedorId === c.proveedorId) &&
        suma(proveedor.map((m) => m.montoCentavos)) === (anulada ? 0 : c.totalCentavos)
      : proveedor.length === 0;
  if (!cuadraDeuda) problema(ctx, ['movimientosProveedor'], 'La deuda no cuadra con la compra');
  reglaIdsUnicos([c.id, ...ids(c.renglones), ...ids(c.movimientosInventario), ...ids(c.movimientosEfectivo), ...ids(proveedor)], ctx);
}

interface AbonoProveedor extends DeCaja {
  id: string;
  proveedorId: string;
  montoCentavos: number;
  movimientosProveedor: MovimientoProveedor[];
  movimientosEfectivo: Movimiento[];
}

function reglaAbonoProveedor(a: AbonoProveedor, ctx: z.RefinementCtx): void {
  reglaSoloEfectivo(a, ctx);
  const proveedor = a.movimientosProveedor;
  const cuadraDeuda =
    proveedor.filter((m) => m.tipo === 'abono').length === 1 &&
    proveedor.every((m) => m.proveedorId === a.proveedorId) &&
    proveedor.every((m) => (m.tipo === 'abono' ? m.montoCentavos < 0 : m.montoCentavos > 0)) &&
    suma(proveedor.map((m) => m.montoCentavos)) === (a.anuladoEn !== null ? 0 : -a.montoCentavos);
  if (!cuadraDeuda) problema(ctx, ['movimientosProveedor'], 'La deuda no cuadra con el abono');
  if (!cuadraCaja(a, a.movimientosEfectivo, a.montoCentavos, true)) {
    problema(ctx, ['movimientosEfectivo'], 'El efectivo no cuadra con el abono');
  }
  reglaIdsUnicos([a.id, ...ids(proveedor), ...ids(a.movimientosEfectivo)], ctx);
}

interface Cotizacion {
  id: string;
  clienteId: string | null;
  nombreCliente: string | null;
  totalCentavos: number;
  renglones: { id: string; importeCentavos: number; anuladoEn: string | null }[];
}

function reglaCotizacion(c: Cotizacion, ctx: z.RefinementCtx): void {
  if (c.clienteId !== null && c.nombreCliente !== null) {
    problema(ctx, ['nombreCliente'], 'Es un cliente registrado o un nombre suelto');
  }
  const vigentes = c.renglones.filter((r) => r.anuladoEn === null);
  if (suma(vigentes.map((r) => r.importeCentavos)) !== c.totalCentavos) {
    problema(ctx, ['totalCentavos'], 'El total no cuadra con los renglones');
  }
  reglaIdsUnicos([c.id, ...ids(c.renglones)], ctx);
}

interface Promocion {
  id: string;
  clase: 'descuento' | 'lleva_paga' | 'combo';
  alcance: 'articulo' | 'categoria' | 'todo' | null;
  articuloId: string | null;
  categoriaId: string | null;
  porcentajePuntosBase: number | null;
  precioCentavos: number | null;
  llevaPiezas: number | null;
  pagaPiezas: number | null;
  inicio: string;
  fin: string | null;
  productos: readonly { id: string; articuloId: string }[];
}

function cuadraClase(p: Promocion): boolean {
  const nulo = (...valores: unknown[]) => valores.every((v) => v === null);
  switch (p.clase) {
    case 'descuento':
      return (
        p.alcance !== null &&
        (p.articuloId !== null) === (p.alcance === 'articulo') &&
        (p.categoriaId !== null) === (p.alcance === 'categoria') &&
        (p.porcentajePuntosBase !== null) !== (p.precioCentavos !== null) &&
        (p.precioCentavos === null || p.alcance === 'articulo') &&
        nulo(p.llevaPiezas, p.pagaPiezas) &&
        p.productos.length === 0
      );
    case 'lleva_paga':
      return (
        p.alcance === null &&
        p.articuloId !== null &&
        nulo(p.categoriaId, p.porcentajePuntosBase, p.precioCentavos) &&
        p.llevaPiezas !== null &&
        p.pagaPiezas !== null &&
        p.pagaPiezas < p.llevaPiezas &&
        p.productos.length === 0
      );
    case 'combo':
      return (
        nulo(p.alcance, p.articuloId, p.categoriaId, p.porcentajePuntosBase, p.llevaPiezas, p.pagaPiezas) &&
        p.precioCentavos !== null &&
        p.productos.length >= 2 &&
        new Set(p.productos.map((x) => x.articuloId)).size === p.productos.length
      );
  }
}

function reglaPromocion(p: Promocion, ctx: z.RefinementCtx): void {
  if (p.fin !== null && p.fin < p.inicio) problema(ctx, ['fin'], 'El fin va después del inicio');
  if (!cuadraClase(p)) problema(ctx, ['clase'], 'Los datos no cuadran con la clase');
  reglaIdsUnicos([p.id, ...ids(p.productos)], ctx);
}

interface Articulo {
  id: string;
  presentaciones?: { id: string }[];
  preciosCantidad?: { id: string }[];
  preciosLista?: { id: string }[];
}

interface SesionCaja {
  cerradaPor: string | null;
  cerradaEn: string | null;
  efectivoContadoCentavos: number | null;
  dejadoCentavos?: number | null;
}

interface MovimientoGuardado extends Movimiento {
  sesionCajaId: string | null;
}

/**
 * Las reglas de cada clase de documento, en el orden en que se restauran: cada
 * referencia encuentra su destino, salvo listas de precios, cotizaciones y
 * promociones, que van al final y se referencian sin llave foránea. La de
 * anulación corre antes en toda clase que se anula; `null` es que no tiene
 * más reglas que su forma.
 */
const reglasDocumento = {
  negocio: null,
  rol: regla<{ id: string; permisos: { id: string; clave: string }[] }>((d, ctx) => {
    reglaIdsUnicos([d.id, ...ids(d.permisos)], ctx);
    const claves = d.permisos.map((p) => p.clave);
    if (new Set(claves).size !== claves.length) problema(ctx, ['permisos'], 'Permiso repetido');
  }),
  usuario: null,
  categoria: null,
  unidad: null,
  articulo: regla<Articulo>((d, ctx) => {
    reglaIdsUnicos([d.id, ...ids(d.presentaciones ?? []), ...ids(d.preciosCantidad ?? []), ...ids(d.preciosLista ?? [])], ctx);
  }),
  cliente: null,
  sesion_caja: regla<SesionCaja>((d, ctx) => {
    const puestos = [d.cerradaPor, d.cerradaEn, d.efectivoContadoCentavos].filter((v) => v !== null).length;
    if (puestos !== 0 && puestos !== 3) problema(ctx, ['cerradaEn'], 'El corte necesita fecha, usuario y efectivo contado');
    if (d.dejadoCentavos != null && (d.efectivoContadoCentavos === null || d.dejadoCentavos > d.efectivoContadoCentavos)) {
      problema(ctx, ['dejadoCentavos'], 'No se deja más de lo contado');
    }
  }),
  venta: regla(reglaVenta),
  devolucion: regla(reglaDevolucion),
  movimiento_inventario: regla<Movimiento>((d, ctx) => reglaMotivo(['ajuste', 'merma'], d, ctx)),
  movimiento_efectivo: regla<Movimiento>((d, ctx) => reglaMotivo(['entrada', 'salida', 'anulacion'], d, ctx)),
  movimiento_fiado: regla<MovimientoFiado>((d, ctx) => {
    reglasFiado(d, ctx);
    if (d.tipo === 'anulacion' && d.anulaId === null) problema(ctx, ['anulaId'], 'Falta qué movimiento anula');
  }),
  categoria_gasto: null,
  gasto: regla(reglaGasto),
  proveedor: null,
  compra: regla(reglaCompra),
  abono_proveedor: regla(reglaAbonoProveedor),
  movimiento_guardado: regla<MovimientoGuardado>((d, ctx) => {
    const deSesion = d.tipo === 'corte' || d.tipo === 'apertura';
    if (deSesion !== (d.sesionCajaId !== null)) {
      problema(ctx, ['sesionCajaId'], 'Solo el corte y la apertura van con su sesión');
    }
    const negativoMal = (d.tipo === 'corte' || d.tipo === 'agregar') && d.montoCentavos < 0;
    const positivoMal = d.tipo === 'sacar' && d.montoCentavos > 0;
    if (negativoMal || positivoMal) problema(ctx, ['montoCentavos'], 'El signo no cuadra con el tipo');
    reglaMotivo(['sacar', 'agregar'], d, ctx);
  }),
  bitacora_auditoria: null,
  lista_precios: null,
  cotizacion: regla(reglaCotizacion),
  promocion: regla(reglaPromocion),
} as const satisfies Record<string, Regla | null>;

export type EntidadSync = keyof typeof reglasDocumento;

export const entidadesSync = Object.freeze(Object.keys(reglasDocumento) as EntidadSync[]);

// ------------------------------------------------- la forma, de la declaración

const nombreInterno = z.string().regex(/^[a-z_]{1,80}$/);
const valoresAuditados = z.record(z.string(), textoHasta(2000));

function esquemaEntero(c: { minimo?: number; maximo?: number; noCero?: boolean; piezasEnteras?: boolean }) {
  if (c.noCero) return enteroNoCero;
  let e = entero;
  if (c.minimo !== undefined) e = e.min(c.minimo);
  if (c.maximo !== undefined) e = e.max(c.maximo);
  return c.piezasEnteras ? e.refine((v) => v % 1000 === 0, { message: 'Piezas enteras' }) : e;
}

/** El esquema de un valor según su clase; `tipos` reemplaza las opciones de la columna `tipo` donde la lista las acota. */
function esquemaCampo(c: Campo, opciones?: readonly [string, ...string[]]): z.ZodType {
  let e: z.ZodType;
  switch (c.clase) {
    case 'id':
      e = idPropio;
      break;
    case 'referencia':
      e = referencia;
      break;
    case 'instante':
      e = instante;
      break;
    case 'fecha':
      e = fecha;
      break;
    case 'texto':
      e = textoHasta(c.maximo);
      break;
    case 'nombre':
      e = nombre(c.maximo);
      break;
    case 'conContenido':
      e = textoConContenido(c.maximo, c.falta);
      break;
    case 'interno':
      e = nombreInterno;
      break;
    case 'entero':
    case 'centavos':
    case 'milesimas':
    case 'puntosBase':
      e = esquemaEntero(c);
      break;
    case 'siNo':
      e = bandera;
      break;
    case 'opcion':
      e = z.enum(opciones ?? c.valores);
      break;
    case 'valores':
      e = valoresAuditados;
      break;
  }
  if (c.nulo) e = e.nullable();
  if (c.puedeFaltar) e = e.optional();
  return e;
}

/** Los tipos de una fila: los que la lista admite, o los que viaja suelta, todos de los que la tabla conoce. */
function tiposDe(tabla: string, tipos: readonly [string, ...string[]] | undefined, lugar: string): readonly [string, ...string[]] | undefined {
  if (tipos === undefined) return undefined;
  const columna = tablaSync(tabla).campos.tipo;
  const conocidos: readonly string[] = columna?.clase === 'opcion' ? columna.valores : [];
  // Un tipo que la tabla no conoce es un error al cargar, no un documento que nadie puede validar.
  if (tipos.some((t) => !conocidos.includes(t))) throw new Error(`Tipos sin declarar en ${lugar}`);
  return tipos;
}

/** El objeto `presentacion` de un renglón: las columnas presentacion_* sin el prefijo. */
function esquemaPaquete(tabla: string): z.ZodType {
  const t = tablaSync(tabla);
  const columnas = [...COLUMNAS_PAQUETE, ...(t.paquete?.conPrecio ? [COLUMNA_PRECIO_PAQUETE] : [])];
  const forma: Record<string, z.ZodType> = {};
  for (const c of columnas) {
    const campo = t.campos[c];
    if (!campo) throw new Error(`${tabla}: falta ${c}`);
    forma[campoDeColumna(c.slice('presentacion_'.length))] = esquemaCampo(campo);
  }
  const paquete = z.strictObject(forma).nullable();
  return t.paquete?.ausenteSiNo ? paquete.optional() : paquete;
}

function esquemaLista(l: ListaDocumento, lugar: string): z.ZodType {
  let filas = z.array(esquemaFila(l.tabla, tiposDe(l.tabla, l.tipos, `${lugar}.${l.campo}`), true, reglasFila[l.tabla] ?? null));
  if (l.minimo !== undefined) filas = filas.min(l.minimo);
  if (l.maximo !== undefined) filas = filas.max(l.maximo);
  return l.vaciaNoViaja ? filas.optional() : filas;
}

/**
 * El orden en que se revisan los campos, que es el orden de sus problemas: un
 * documento que empieza por id y negocio revisa enseguida sus columnas de
 * control; las demás filas, al final, y después su negocio (si viajan sueltas)
 * y su tipo de movimiento.
 */
function ordenCampos(columnas: readonly string[]): readonly string[] {
  const control: readonly string[] = CONTROL_QUE_VIAJA;
  const [id, negocio, ...resto] = columnas;
  if (id === 'id' && negocio === 'negocio_id') return [id, negocio, ...control, ...resto.filter((c) => !control.includes(c))];
  const alFinal = ['negocio_id', 'tipo'].filter((c) => columnas.includes(c));
  return [...columnas.filter((c) => !control.includes(c) && !alFinal.includes(c)), ...control, ...alFinal];
}

/**
 * La forma de una fila como viaja: sus columnas de subida en camello, el
 * paquete donde van sus columnas y las listas del documento; luego la regla de
 * anulación, si se anula, y la suya.
 */
function esquemaFila(tabla: string, tipos: readonly [string, ...string[]] | undefined, comoLista: boolean, reglaPropia: Regla | null) {
  const t = tablaSync(tabla);
  const paquete = new Set<string>(t.paquete ? [...COLUMNAS_PAQUETE, COLUMNA_PRECIO_PAQUETE] : []);
  const forma: Record<string, z.ZodType> = {};
  for (const c of ordenCampos(columnasSubida(tabla, comoLista))) {
    if (paquete.has(c)) {
      forma.presentacion ??= esquemaPaquete(tabla);
      continue;
    }
    const campo = t.campos[c];
    if (c === 'creado_en') forma.creadoEn = instante;
    else if (c === 'version') forma.version = version;
    else if (!campo) throw new Error(`${tabla}: ${c} sin clase de valor`);
    else forma[campoDeColumna(c)] = esquemaCampo(campo, c === 'tipo' ? tipos : undefined);
  }
  for (const l of t.listas ?? []) forma[l.campo] = esquemaLista(l, tabla);
  const seAnula = t.columnas.includes('anulado_en');
  const objeto = z.strictObject(forma);
  if (!seAnula && reglaPropia === null) return objeto;
  return objeto.superRefine((d, ctx) => {
    if (seAnula) anulacion(d, ctx);
    reglaPropia?.(d, ctx);
  });
}

function esquemaDocumento(entidad: EntidadSync) {
  return esquemaFila(entidad, tiposDe(entidad, tablaSync(entidad).tiposSueltos, entidad), false, reglasDocumento[entidad]);
}

// ------------------------------------------------------------------ el sobre

function porEntidad<T>(valor: (entidad: EntidadSync) => T): Readonly<Record<EntidadSync, T>> {
  return Object.freeze(Object.fromEntries(entidadesSync.map((entidad) => [entidad, valor(entidad)])) as Record<EntidadSync, T>);
}

/** El esquema de cada clase de documento, en el orden en que se restauran. */
export const esquemasPorEntidad = porEntidad<z.ZodType<Datos>>(esquemaDocumento);

/**
 * Qué cambia de cada clase una vez guardada: la venta y el abono a proveedor
 * solo se amplían con su anulación; lo inmutable no cambia nunca. También es
 * la lista de clases conocidas.
 */
export const mutabilidadPorEntidad = porEntidad<Mutabilidad>((entidad) => {
  const mutabilidad = tablaSync(entidad).mutabilidad;
  if (!mutabilidad) throw new Error(`La tabla ${entidad} no dice qué cambia una vez guardada`);
  return mutabilidad;
});

/** Orden de escritura de una restauración: el de `reglasDocumento`. */
export const ordenRestauracion = porEntidad((entidad) => entidadesSync.indexOf(entidad));

export function esEntidadSync(entidad: string): entidad is EntidadSync {
  return Object.hasOwn(mutabilidadPorEntidad, entidad);
}

const sobres = entidadesSync.map((entidad) => z.strictObject({ entidad: z.literal(entidad), datos: esquemasPorEntidad[entidad] }));

/** El sobre {entidad, datos}: `entidad` elige contra qué se revisa `datos`. */
export const esquemaDocumentoSync = z.discriminatedUnion('entidad', sobres as [(typeof sobres)[number], ...(typeof sobres)[number][]]);

/** Los datos de un documento ya revisado: la forma la dio la declaración de su tabla. */
export type DatosDocumento = Datos;

export interface DocumentoSync {
  entidad: EntidadSync;
  datos: DatosDocumento;
}

export interface ProblemaDocumento {
  /** Llaves e índices desde el sobre; lo del documento empieza en `datos`. */
  ruta: (string | number)[];
  mensaje: string;
}

export type ValidacionDocumento = { ok: true; documento: DocumentoSync } | { ok: false; problemas: ProblemaDocumento[] };

/** Revisa un sobre entero y responde el documento o todos sus problemas. */
export function validarDocumentoSync(valor: unknown): ValidacionDocumento {
  const r = esquemaDocumentoSync.safeParse(valor);
  if (r.success) return { ok: true, documento: r.data as DocumentoSync };
  return {
    ok: false,
    problemas: r.error.issues.map((i) => ({ ruta: i.path.map((p) => (typeof p === 'symbol' ? String(p) : p)), mensaje: i.message })),
  };
}

/**
 * La versión con que se comparan dos copias de un documento: la suya más la de
 * cada fila de sus listas, así un renglón que cambió también la sube.
 */
export function versionDocumento(datos: Record<string, unknown>): number {
  let total = typeof datos.version === 'number' ? datos.version : 0;
  for (const valor of Object.values(datos)) {
    if (!Array.isArray(valor)) continue;
    for (const fila of valor as unknown[]) {
      const v = (fila as { version?: unknown } | null)?.version;
      if (typeof v === 'number') total += v;
    }
  }
  return total;
}
