// Los documentos que suben a la nube y bajan en una restauración: cada uno es
// un objeto de negocio entero (la venta con sus renglones, cobros y
// movimientos), nunca un campo suelto. Todo objeto es cerrado: una llave que no
// está aquí invalida el documento. Primero se revisa cada campo y cada fila; las
// reglas de cada clase corren después y se juntan todas, no paran en la primera.
import { z } from 'zod';
import { LARGOS_NEGOCIO } from '../impresion';
import { tablas } from './tablas';
import {
  bandera,
  enteroDesde,
  enteroEntre,
  enteroNoCero,
  esBlanco,
  fecha,
  idPropio,
  instante,
  nombre,
  referencia,
  textoConContenido,
  textoHasta,
  textoLibre,
  version,
} from './valores';

// ------------------------------------------------------------ reglas comunes

type Ruta = (string | number)[];

function problema(ctx: z.RefinementCtx, ruta: Ruta, mensaje: string): void {
  ctx.addIssue({ code: 'custom', path: ruta, message: mensaje });
}

const trio = {
  anuladoEn: instante.nullable(),
  anuladoPor: referencia.nullable(),
  motivoAnulacion: textoLibre.nullable(),
};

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

// --------------------------------------------------------------- movimientos

const TIPOS_INVENTARIO = ['entrada_inicial', 'venta', 'compra', 'ajuste', 'merma', 'conteo', 'devolucion', 'anulacion'] as const;
const TIPOS_EFECTIVO = ['apertura', 'venta', 'abono', 'entrada', 'salida', 'devolucion', 'anulacion'] as const;
const TIPOS_FIADO = ['cargo', 'abono', 'ajuste', 'anulacion'] as const;
type TipoInventario = (typeof TIPOS_INVENTARIO)[number];
type TipoEfectivo = (typeof TIPOS_EFECTIVO)[number];
type TipoFiado = (typeof TIPOS_FIADO)[number];

/**
 * Los tipos de movimiento de una lista del documento, los mismos con que la
 * subida la lee de su tabla: un tipo que la declaración no conoce es un error
 * al cargar, no un documento que nadie puede validar.
 */
function tiposDe<T extends string>(entidad: string, campo: string, conocidos: readonly T[]): [T, ...T[]] {
  const tipos = tablas[entidad]?.listas?.find((l) => l.campo === campo)?.tipos ?? [];
  const propios = tipos.filter((t): t is T => (conocidos as readonly string[]).includes(t));
  const [primero, ...resto] = propios;
  if (primero === undefined || propios.length !== tipos.length) throw new Error(`Tipos sin declarar en ${entidad}.${campo}`);
  return [primero, ...resto];
}

const camposInventario = {
  id: idPropio,
  articuloId: referencia,
  cantidadMilesimas: enteroNoCero,
  usuarioId: referencia.nullable(),
  motivo: textoLibre.nullable(),
  creadoEn: instante,
  version,
};

const camposEfectivo = {
  id: idPropio,
  sesionCajaId: referencia,
  usuarioId: referencia,
  montoCentavos: enteroNoCero,
  motivo: textoLibre.nullable(),
  creadoEn: instante,
  version,
};

const camposFiado = {
  id: idPropio,
  clienteId: referencia,
  usuarioId: referencia,
  montoCentavos: enteroNoCero,
  sesionCajaId: referencia.nullable(),
  motivo: textoLibre.nullable(),
  formaPago: z.enum(['efectivo', 'transferencia']).nullable(),
  redondeoEfectivoCentavos: enteroDesde(0),
  anulaId: referencia.nullable(),
  creadoEn: instante,
  version,
};

function reglasFiado(d: { tipo: string; montoCentavos: number; motivo: string | null }, ctx: z.RefinementCtx): void {
  if (d.tipo === 'cargo' && d.montoCentavos < 0) problema(ctx, ['montoCentavos'], 'Un cargo suma a la deuda');
  if (d.tipo === 'abono' && d.montoCentavos > 0) problema(ctx, ['montoCentavos'], 'Un abono resta a la deuda');
  reglaMotivo(['ajuste', 'anulacion'], d, ctx);
}

// El motivo se exige solo para los tipos que el lugar admite.
function movimientoInventario<const T extends readonly [TipoInventario, ...TipoInventario[]]>(tipos: T) {
  return z
    .strictObject({ ...camposInventario, tipo: z.enum(tipos) })
    .superRefine((d, ctx) => reglaMotivo(['ajuste', 'merma', 'anulacion'], d, ctx));
}

function movimientoEfectivo<const T extends readonly [TipoEfectivo, ...TipoEfectivo[]]>(tipos: T) {
  return z
    .strictObject({ ...camposEfectivo, tipo: z.enum(tipos) })
    .superRefine((d, ctx) => reglaMotivo(['entrada', 'salida'], d, ctx));
}

function movimientoFiado<const T extends readonly [TipoFiado, ...TipoFiado[]]>(tipos: T) {
  return z.strictObject({ ...camposFiado, tipo: z.enum(tipos) }).superRefine(reglasFiado);
}

// ------------------------------------------------------------------ catálogos

const propio = { id: idPropio, negocioId: referencia, creadoEn: instante, version };

export const documentoNegocio = z
  .strictObject({
    id: idPropio,
    nombre: nombre(120),
    ivaPuntosBase: enteroEntre(0, 10000),
    corteModo: z.enum(['libre', 'por_turno']),
    corteDiasMaximos: enteroEntre(1, 30).nullable(),
    rfc: textoHasta(LARGOS_NEGOCIO.rfc).nullable().optional(),
    direccion: textoHasta(LARGOS_NEGOCIO.direccion).nullable().optional(),
    telefono: textoHasta(LARGOS_NEGOCIO.telefono).nullable().optional(),
    mensajePie: textoHasta(LARGOS_NEGOCIO.mensajePie).nullable().optional(),
    venderSinExistencias: bandera.optional(),
    creadoEn: instante,
    version,
  });

export const documentoUsuario = z
  .strictObject({ ...propio, nombre: nombre(80), rol: z.enum(['dueno', 'supervisor', 'cajero']), rolId: referencia.nullable(), ...trio })
  .superRefine(reglaAnulacion);

const permisoRol = z.strictObject({
  id: idPropio,
  clave: textoConContenido(100, 'Falta la clave'),
  nivel: z.enum(['sin_acceso', 'lectura', 'escritura']),
  creadoEn: instante,
  version,
});

export const documentoRol = z
  .strictObject({ ...propio, nombre: nombre(60), ...trio, permisos: z.array(permisoRol) })
  .superRefine((d, ctx) => {
    reglaAnulacion(d, ctx);
    reglaIdsUnicos([d.id, ...ids(d.permisos)], ctx);
    const claves = d.permisos.map((p) => p.clave);
    if (new Set(claves).size !== claves.length) problema(ctx, ['permisos'], 'Permiso repetido');
  });

function catalogoConNombre(maximo: number) {
  return z.strictObject({ ...propio, nombre: nombre(maximo), ...trio }).superRefine(reglaAnulacion);
}

export const documentoCategoria = catalogoConNombre(80);
export const documentoCategoriaGasto = catalogoConNombre(80);

export const documentoUnidad = z
  .strictObject({ ...propio, nombre: nombre(40), abreviatura: nombre(10), permiteFraccion: bandera, ...trio })
  .superRefine(reglaAnulacion);

export const documentoListaPrecios = z
  .strictObject({ ...propio, nombre: nombre(60), publicoGeneral: bandera, ...trio })
  .superRefine(reglaAnulacion);

export const documentoProveedor = z
  .strictObject({ ...propio, nombre: nombre(80), telefono: textoHasta(30).nullable(), notas: textoHasta(500).nullable(), ...trio })
  .superRefine(reglaAnulacion);

export const documentoCliente = z
  .strictObject({
    ...propio,
    nombre: nombre(120),
    telefono: textoLibre.nullable(),
    limiteCreditoCentavos: enteroDesde(0),
    diasCredito: enteroDesde(0).nullable(),
    listaPreciosId: referencia.nullable().optional(),
    ...trio,
  })
  .superRefine(reglaAnulacion);

const FACTOR_MAXIMO = 1000000000;

const paquete = z
  .strictObject({
    id: idPropio,
    nombre: nombre(60),
    factorMilesimas: enteroEntre(1, FACTOR_MAXIMO),
    codigo: textoLibre.nullable(),
    precioCentavos: enteroDesde(1).nullable(),
    costoCentavos: enteroDesde(0).nullable().optional(),
    seVende: bandera.optional(),
    ...trio,
    creadoEn: instante,
    version,
  })
  .superRefine((d, ctx) => {
    reglaAnulacion(d, ctx);
    if (d.seVende === false && d.costoCentavos == null) {
      problema(ctx, ['costoCentavos'], 'Un empaque que no se vende necesita su costo');
    }
  });

const precioCantidad = z
  .strictObject({
    id: idPropio,
    desdeMilesimas: enteroEntre(1, FACTOR_MAXIMO),
    precioCentavos: enteroDesde(1),
    ...trio,
    creadoEn: instante,
    version,
  })
  .superRefine(reglaAnulacion);

const precioLista = z
  .strictObject({ id: idPropio, listaPreciosId: referencia, precioCentavos: enteroDesde(1), ...trio, creadoEn: instante, version })
  .superRefine(reglaAnulacion);

export const documentoArticulo = z
  .strictObject({
    ...propio,
    nombre: textoConContenido(2000, 'Falta el nombre'),
    codigo: textoLibre.nullable(),
    categoriaId: referencia.nullable(),
    unidadId: referencia.nullable(),
    precioCentavos: enteroDesde(0),
    costoCentavos: enteroDesde(0).nullable(),
    minimoMilesimas: enteroDesde(0).nullable(),
    llevaIva: bandera,
    ...trio,
    tieneCaducidad: bandera.optional(),
    diasAvisoCaducidad: enteroEntre(0, 365).nullable().optional(),
    presentaciones: z.array(paquete).optional(),
    preciosCantidad: z.array(precioCantidad).optional(),
    preciosLista: z.array(precioLista).optional(),
  })
  .superRefine((d, ctx) => {
    reglaAnulacion(d, ctx);
    reglaIdsUnicos([d.id, ...ids(d.presentaciones ?? []), ...ids(d.preciosCantidad ?? []), ...ids(d.preciosLista ?? [])], ctx);
  });

// ---------------------------------------------------------------------- caja

export const documentoSesionCaja = z
  .strictObject({
    ...propio,
    dispositivoId: referencia,
    abiertaPor: referencia,
    abiertaEn: instante,
    cerradaPor: referencia.nullable(),
    cerradaEn: instante.nullable(),
    efectivoContadoCentavos: enteroDesde(0).nullable(),
    dejadoCentavos: enteroDesde(0).nullable().optional(),
  })
  .superRefine((d, ctx) => {
    const puestos = [d.cerradaPor, d.cerradaEn, d.efectivoContadoCentavos].filter((v) => v !== null).length;
    if (puestos !== 0 && puestos !== 3) problema(ctx, ['cerradaEn'], 'El corte necesita fecha, usuario y efectivo contado');
    if (d.dejadoCentavos != null && (d.efectivoContadoCentavos === null || d.dejadoCentavos > d.efectivoContadoCentavos)) {
      problema(ctx, ['dejadoCentavos'], 'No se deja más de lo contado');
    }
  });

export const documentoMovimientoGuardado = z
  .strictObject({
    ...propio,
    usuarioId: referencia,
    montoCentavos: enteroNoCero,
    tipo: z.enum(['corte', 'apertura', 'sacar', 'agregar']),
    sesionCajaId: referencia.nullable(),
    motivo: textoLibre.nullable(),
  })
  .superRefine((d, ctx) => {
    const deSesion = d.tipo === 'corte' || d.tipo === 'apertura';
    if (deSesion !== (d.sesionCajaId !== null)) {
      problema(ctx, ['sesionCajaId'], 'Solo el corte y la apertura van con su sesión');
    }
    const negativoMal = (d.tipo === 'corte' || d.tipo === 'agregar') && d.montoCentavos < 0;
    const positivoMal = d.tipo === 'sacar' && d.montoCentavos > 0;
    if (negativoMal || positivoMal) problema(ctx, ['montoCentavos'], 'El signo no cuadra con el tipo');
    reglaMotivo(['sacar', 'agregar'], d, ctx);
  });

// --------------------------------------------------------------------- venta

const paqueteVendido = z.strictObject({
  id: referencia,
  nombre: nombre(60),
  factorMilesimas: enteroEntre(1, FACTOR_MAXIMO),
  cantidad: enteroDesde(1),
  precioCentavos: enteroDesde(1).nullable(),
});

function reglaPaquete(
  d: { cantidadMilesimas: number; presentacion?: { cantidad: number; factorMilesimas: number } | null },
  mensaje: string,
  ctx: z.RefinementCtx,
): void {
  const p = d.presentacion;
  if (p != null && p.cantidad * p.factorMilesimas !== d.cantidadMilesimas) problema(ctx, ['presentacion'], mensaje);
}

const detalleVenta = z
  .strictObject({
    id: idPropio,
    articuloId: referencia,
    nombreArticulo: textoLibre.nullable(),
    cantidadMilesimas: enteroDesde(1),
    precioUnitarioCentavos: enteroDesde(0),
    importeCentavos: enteroDesde(0),
    descuentoCentavos: enteroDesde(0),
    ivaCentavos: enteroDesde(0),
    ivaPuntosBase: enteroEntre(0, 10000),
    presentacion: paqueteVendido.nullable().optional(),
    costoUnitarioCentavos: enteroDesde(0).nullable().optional(),
    promocionId: referencia.optional(),
    ahorroCentavos: enteroDesde(1).optional(),
    creadoEn: instante,
    version,
  })
  .superRefine((d, ctx) => {
    if ((d.promocionId === undefined) !== (d.ahorroCentavos === undefined)) {
      problema(ctx, ['promocionId'], 'La promoción y el ahorro van juntos');
    }
    reglaPaquete(d, 'Los paquetes no dan la cantidad del renglón', ctx);
  });

const cobro = z
  .strictObject({
    id: idPropio,
    metodoPago: z.enum(['efectivo', 'transferencia', 'fiado']),
    montoCentavos: enteroDesde(1),
    recibidoCentavos: enteroDesde(0),
    creadoEn: instante,
    version,
  })
  .superRefine((d, ctx) => {
    const cuadra = d.metodoPago === 'fiado' ? d.recibidoCentavos === 0 : d.recibidoCentavos >= d.montoCentavos;
    if (!cuadra) problema(ctx, ['recibidoCentavos'], 'Lo recibido no cuadra con el cobro');
  });

export const documentoVenta = z
  .strictObject({
    ...propio,
    dispositivoId: referencia,
    usuarioId: referencia,
    folio: enteroDesde(1),
    totalCentavos: enteroDesde(1),
    cambioCentavos: enteroDesde(0),
    descuentoCentavos: enteroDesde(0),
    redondeoEfectivoCentavos: enteroDesde(0),
    clienteId: referencia.nullable(),
    sesionCajaId: referencia.nullable(),
    cotizacionId: referencia.optional(),
    ...trio,
    detalles: z.array(detalleVenta),
    cobros: z.array(cobro),
    movimientosInventario: z.array(movimientoInventario(tiposDe('venta', 'movimientosInventario', TIPOS_INVENTARIO))),
    movimientosEfectivo: z.array(movimientoEfectivo(tiposDe('venta', 'movimientosEfectivo', TIPOS_EFECTIVO))),
    movimientosFiado: z.array(movimientoFiado(tiposDe('venta', 'movimientosFiado', TIPOS_FIADO))),
  })
  .superRefine((v, ctx) => {
    reglaAnulacion(v, ctx);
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
  });

// ---------------------------------------------------------------- devolución

const renglonDevuelto = z.strictObject({
  id: idPropio,
  detalleVentaId: referencia,
  cantidadMilesimas: enteroDesde(1),
  montoCentavos: enteroDesde(0),
  motivo: textoLibre.nullable(),
  creadoEn: instante,
  version,
});

export const documentoDevolucion = z
  .strictObject({
    ...propio,
    ventaId: referencia,
    usuarioId: referencia,
    forma: z.enum(['efectivo', 'transferencia', 'fiado']),
    montoCentavos: enteroDesde(1),
    motivo: textoConContenido(2000, 'Falta el motivo'),
    detalles: z.array(renglonDevuelto),
    movimientosInventario: z.array(movimientoInventario(tiposDe('devolucion', 'movimientosInventario', TIPOS_INVENTARIO))),
    movimientosEfectivo: z.array(movimientoEfectivo(tiposDe('devolucion', 'movimientosEfectivo', TIPOS_EFECTIVO))),
    movimientosFiado: z.array(movimientoFiado(tiposDe('devolucion', 'movimientosFiado', TIPOS_FIADO))),
  })
  .superRefine((d, ctx) => {
    reglaIdsUnicos(
      [d.id, ...ids(d.detalles), ...ids(d.movimientosInventario), ...ids(d.movimientosEfectivo), ...ids(d.movimientosFiado)],
      ctx,
    );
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
  });

// ------------------------------------------------- gasto, compra y abono

interface MovimientoCaja {
  tipo: string;
  montoCentavos: number;
}

/**
 * Lo que sale de la caja: con `saleDeCaja` cada salida resta, cada entrada
 * suma y el total es menos el monto (0 ya anulado); sin ella, nada.
 */
function cuadraCaja(
  d: { saleDeCaja: boolean; anuladoEn: string | null },
  movimientos: readonly MovimientoCaja[],
  monto: number,
  exigeSalida: boolean,
): boolean {
  if (!d.saleDeCaja) return movimientos.length === 0;
  const signos = movimientos.every((m) => (m.tipo === 'salida' ? m.montoCentavos < 0 : m.montoCentavos > 0));
  const haySalida = !exigeSalida || movimientos.some((m) => m.tipo === 'salida');
  const esperado = d.anuladoEn !== null ? 0 : -monto;
  return signos && haySalida && suma(movimientos.map((m) => m.montoCentavos)) === esperado;
}

function reglaSoloEfectivo(d: { saleDeCaja: boolean; formaPago: string }, ctx: z.RefinementCtx): void {
  if (d.saleDeCaja && d.formaPago !== 'efectivo') problema(ctx, ['saleDeCaja'], 'Solo lo pagado en efectivo sale de la caja');
}

export const documentoGasto = z
  .strictObject({
    ...propio,
    usuarioId: referencia,
    fecha,
    concepto: nombre(120),
    categoriaGastoId: referencia,
    formaPago: z.enum(['efectivo', 'transferencia']),
    montoCentavos: enteroDesde(1),
    saleDeCaja: bandera,
    ...trio,
    movimientosEfectivo: z.array(movimientoEfectivo(['salida', 'entrada'])),
  })
  .superRefine((g, ctx) => {
    reglaAnulacion(g, ctx);
    reglaSoloEfectivo(g, ctx);
    if (!cuadraCaja(g, g.movimientosEfectivo, g.montoCentavos, true)) {
      problema(ctx, ['movimientosEfectivo'], 'El efectivo no cuadra con el gasto');
    }
    reglaIdsUnicos(ids(g.movimientosEfectivo), ctx);
  });

const camposMovimientoProveedor = {
  id: idPropio,
  proveedorId: referencia,
  usuarioId: referencia,
  montoCentavos: enteroNoCero,
  motivo: textoLibre.nullable(),
  creadoEn: instante,
  version,
};

const movimientoProveedorDeCompra = z
  .strictObject({ ...camposMovimientoProveedor, tipo: z.enum(['cargo', 'ajuste', 'anulacion']) })
  .superRefine((d, ctx) => {
    if (d.tipo === 'cargo' && d.montoCentavos < 0) problema(ctx, ['montoCentavos'], 'Un cargo aumenta la deuda');
    reglaMotivo(['ajuste', 'anulacion'], d, ctx);
  });

const movimientoProveedorDeAbono = z
  .strictObject({ ...camposMovimientoProveedor, tipo: z.enum(['abono', 'anulacion']) })
  .superRefine((d, ctx) => reglaMotivo(['anulacion'], d, ctx));

const paqueteComprado = z.strictObject({
  id: referencia,
  nombre: nombre(60),
  factorMilesimas: enteroEntre(1, FACTOR_MAXIMO),
  cantidad: enteroDesde(1),
});

const renglonCompra = z
  .strictObject({
    id: idPropio,
    articuloId: referencia,
    cantidadMilesimas: enteroDesde(1),
    presentacion: paqueteComprado.nullable(),
    costoCentavos: enteroDesde(0),
    costoUnidadCentavos: enteroDesde(0),
    importeCentavos: enteroDesde(0),
    caducidad: fecha.nullable(),
    ...trio,
    creadoEn: instante,
    version,
  })
  .superRefine((d, ctx) => {
    reglaAnulacion(d, ctx);
    reglaPaquete(d, 'Las cajas no dan la cantidad', ctx);
  });

export const documentoCompra = z
  .strictObject({
    ...propio,
    usuarioId: referencia,
    proveedorId: referencia.nullable(),
    fecha,
    formaPago: z.enum(['efectivo', 'transferencia', 'credito']),
    saleDeCaja: bandera,
    totalCentavos: enteroDesde(1),
    nota: textoHasta(200).nullable(),
    ...trio,
    renglones: z.array(renglonCompra).min(1),
    movimientosInventario: z.array(z.strictObject({ ...camposInventario, tipo: z.literal('compra') })),
    movimientosEfectivo: z.array(movimientoEfectivo(['salida', 'entrada'])),
    movimientosProveedor: z.array(movimientoProveedorDeCompra),
  })
  .superRefine((c, ctx) => {
    reglaAnulacion(c, ctx);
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
    reglaIdsUnicos(
      [c.id, ...ids(c.renglones), ...ids(c.movimientosInventario), ...ids(c.movimientosEfectivo), ...ids(proveedor)],
      ctx,
    );
  });

export const documentoAbonoProveedor = z
  .strictObject({
    ...propio,
    proveedorId: referencia,
    usuarioId: referencia,
    formaPago: z.enum(['efectivo', 'transferencia']),
    saleDeCaja: bandera,
    montoCentavos: enteroDesde(1),
    nota: textoHasta(200).nullable(),
    ...trio,
    movimientosProveedor: z.array(movimientoProveedorDeAbono),
    movimientosEfectivo: z.array(movimientoEfectivo(['salida', 'entrada'])),
  })
  .superRefine((a, ctx) => {
    reglaAnulacion(a, ctx);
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
  });

// -------------------------------------------------- cotización y promoción

const paqueteCotizado = z.strictObject({
  id: referencia,
  nombre: nombre(60),
  factorMilesimas: enteroEntre(1, FACTOR_MAXIMO),
  cantidad: enteroDesde(1),
  precioCentavos: enteroDesde(0).nullable(),
});

const renglonCotizacion = z
  .strictObject({
    id: idPropio,
    articuloId: referencia,
    nombreArticulo: textoLibre,
    cantidadMilesimas: enteroDesde(1),
    precioUnitarioCentavos: enteroDesde(0),
    presentacion: paqueteCotizado.nullable(),
    importeCentavos: enteroDesde(0),
    ivaPuntosBase: enteroEntre(0, 10000),
    ...trio,
    creadoEn: instante,
    version,
  })
  .superRefine((d, ctx) => {
    reglaAnulacion(d, ctx);
    reglaPaquete(d, 'Los paquetes no dan la cantidad', ctx);
  });

export const documentoCotizacion = z
  .strictObject({
    ...propio,
    folio: enteroDesde(1),
    usuarioId: referencia,
    clienteId: referencia.nullable(),
    nombreCliente: nombre(80).nullable(),
    vigenteHasta: fecha,
    nota: textoHasta(200).nullable(),
    totalCentavos: enteroDesde(1),
    ...trio,
    renglones: z.array(renglonCotizacion).min(1),
  })
  .superRefine((c, ctx) => {
    reglaAnulacion(c, ctx);
    if (c.clienteId !== null && c.nombreCliente !== null) {
      problema(ctx, ['nombreCliente'], 'Es un cliente registrado o un nombre suelto');
    }
    const vigentes = c.renglones.filter((r) => r.anuladoEn === null);
    if (suma(vigentes.map((r) => r.importeCentavos)) !== c.totalCentavos) {
      problema(ctx, ['totalCentavos'], 'El total no cuadra con los renglones');
    }
    reglaIdsUnicos([c.id, ...ids(c.renglones)], ctx);
  });

const productoCombo = z.strictObject({
  id: idPropio,
  articuloId: referencia,
  cantidadMilesimas: enteroEntre(1000, 999000).refine((v) => v % 1000 === 0, { message: 'Piezas enteras' }),
  creadoEn: instante,
  version,
});

interface DatosPromocion {
  clase: 'descuento' | 'lleva_paga' | 'combo';
  alcance: 'articulo' | 'categoria' | 'todo' | null;
  articuloId: string | null;
  categoriaId: string | null;
  porcentajePuntosBase: number | null;
  precioCentavos: number | null;
  llevaPiezas: number | null;
  pagaPiezas: number | null;
  productos: readonly { articuloId: string }[];
}

function cuadraClase(p: DatosPromocion): boolean {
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

export const documentoPromocion = z
  .strictObject({
    ...propio,
    nombre: nombre(60),
    clase: z.enum(['descuento', 'lleva_paga', 'combo']),
    alcance: z.enum(['articulo', 'categoria', 'todo']).nullable(),
    articuloId: referencia.nullable(),
    categoriaId: referencia.nullable(),
    porcentajePuntosBase: enteroEntre(1, 9900).nullable(),
    precioCentavos: enteroDesde(1).nullable(),
    llevaPiezas: enteroEntre(2, 100).nullable(),
    pagaPiezas: enteroDesde(1).nullable(),
    inicio: fecha,
    fin: fecha.nullable(),
    pausada: bandera,
    ...trio,
    productos: z.array(productoCombo).max(10),
  })
  .superRefine((p, ctx) => {
    reglaAnulacion(p, ctx);
    if (p.fin !== null && p.fin < p.inicio) problema(ctx, ['fin'], 'El fin va después del inicio');
    if (!cuadraClase(p)) problema(ctx, ['clase'], 'Los datos no cuadran con la clase');
    reglaIdsUnicos([p.id, ...ids(p.productos)], ctx);
  });

// ------------------------------------------------- movimientos sueltos y bitácora

export const documentoMovimientoInventario = z
  .strictObject({
    ...camposInventario,
    negocioId: referencia,
    tipo: z.enum(['entrada_inicial', 'compra', 'ajuste', 'merma', 'conteo']),
  })
  .superRefine((d, ctx) => reglaMotivo(['ajuste', 'merma'], d, ctx));

export const documentoMovimientoEfectivo = z
  .strictObject({
    ...camposEfectivo,
    negocioId: referencia,
    tipo: z.enum(['apertura', 'abono', 'entrada', 'salida', 'anulacion']),
  })
  .superRefine((d, ctx) => reglaMotivo(['entrada', 'salida', 'anulacion'], d, ctx));

export const documentoMovimientoFiado = z
  .strictObject({ ...camposFiado, negocioId: referencia, tipo: z.enum(['abono', 'ajuste', 'anulacion']) })
  .superRefine((d, ctx) => {
    reglasFiado(d, ctx);
    if (d.tipo === 'anulacion' && d.anulaId === null) problema(ctx, ['anulaId'], 'Falta qué movimiento anula');
  });

const nombreInterno = z.string().regex(/^[a-z_]{1,80}$/);
const valoresAuditados = z.record(z.string(), textoLibre).nullable();

export const documentoBitacoraAuditoria = z.strictObject({
  ...propio,
  usuarioId: referencia.nullable(),
  dispositivoId: referencia.nullable(),
  accion: nombreInterno,
  entidad: nombreInterno,
  entidadId: referencia.nullable(),
  valorAnterior: valoresAuditados,
  valorNuevo: valoresAuditados,
  motivo: textoLibre.nullable(),
});

// ------------------------------------------------------------------ el sobre

/** El esquema de cada clase de documento, en el orden en que se restauran. */
export const esquemasPorEntidad = {
  negocio: documentoNegocio,
  rol: documentoRol,
  usuario: documentoUsuario,
  categoria: documentoCategoria,
  unidad: documentoUnidad,
  articulo: documentoArticulo,
  cliente: documentoCliente,
  sesion_caja: documentoSesionCaja,
  venta: documentoVenta,
  devolucion: documentoDevolucion,
  movimiento_inventario: documentoMovimientoInventario,
  movimiento_efectivo: documentoMovimientoEfectivo,
  movimiento_fiado: documentoMovimientoFiado,
  categoria_gasto: documentoCategoriaGasto,
  gasto: documentoGasto,
  proveedor: documentoProveedor,
  compra: documentoCompra,
  abono_proveedor: documentoAbonoProveedor,
  movimiento_guardado: documentoMovimientoGuardado,
  bitacora_auditoria: documentoBitacoraAuditoria,
  lista_precios: documentoListaPrecios,
  cotizacion: documentoCotizacion,
  promocion: documentoPromocion,
} as const;

export type EntidadSync = keyof typeof esquemasPorEntidad;

export type Mutabilidad = 'editable' | 'ampliable' | 'inmutable';

/**
 * Qué cambia de cada clase una vez guardada: la venta y el abono a proveedor
 * solo se amplían con su anulación; lo inmutable no cambia nunca. También es
 * la lista de clases conocidas.
 */
export const mutabilidadPorEntidad: Readonly<Record<EntidadSync, Mutabilidad>> = Object.freeze(
  Object.fromEntries(
    (Object.keys(esquemasPorEntidad) as EntidadSync[]).map((entidad) => {
      const mutabilidad = tablas[entidad]?.mutabilidad;
      if (!mutabilidad) throw new Error(`La tabla ${entidad} no dice qué cambia una vez guardada`);
      return [entidad, mutabilidad];
    }),
  ) as Record<EntidadSync, Mutabilidad>,
);

export const entidadesSync = Object.freeze(Object.keys(esquemasPorEntidad) as EntidadSync[]);

/**
 * Orden de escritura de una restauración: cada referencia encuentra su destino,
 * salvo listas de precios, cotizaciones y promociones, que van al final y se
 * referencian sin llave foránea.
 */
export const ordenRestauracion: Readonly<Record<EntidadSync, number>> = Object.freeze(
  Object.fromEntries(entidadesSync.map((entidad, i) => [entidad, i])) as Record<EntidadSync, number>,
);

export function esEntidadSync(entidad: string): entidad is EntidadSync {
  return Object.hasOwn(mutabilidadPorEntidad, entidad);
}

function sobre<E extends EntidadSync>(entidad: E) {
  return z.strictObject({ entidad: z.literal(entidad), datos: esquemasPorEntidad[entidad] });
}

const sobres = entidadesSync.map((entidad) => sobre(entidad));

/** El sobre {entidad, datos}: `entidad` elige contra qué se revisa `datos`. */
export const esquemaDocumentoSync = z.discriminatedUnion('entidad', sobres as [(typeof sobres)[number], ...(typeof sobres)[number][]]);

export type DocumentoSync = { [E in EntidadSync]: { entidad: E; datos: z.output<(typeof esquemasPorEntidad)[E]> } }[EntidadSync];

export type DatosDocumento<E extends EntidadSync> = z.output<(typeof esquemasPorEntidad)[E]>;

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
