// Compras: registrar, corregir y anular lo que llegó. Cada una revisa el
// permiso, arma los renglones (cada uno es un lote), los movimientos de
// inventario, de caja y de la cuenta del proveedor por la diferencia, y escribe
// un solo lote con su rastro. Solo la compra más reciente de un producto mueve
// su costo; un precio nuevo pide `cambiar_precios`.
import {
  armarRastro,
  ErrorDominio,
  esEnteroSeguro,
  exigirPermiso,
  interpretarDia,
  puedeHacer,
  type ContextoAccion,
  type Permisos,
  type Rastro,
  type ValorAuditable,
} from '../../nucleo';
import type { SesionCaja } from '../caja';
import { armarMovimientoInventario, type MovimientoInventario } from '../existencias';
import type { Articulo } from '../inventario';
import { CLAVE_RECIBO_COMPRA, type DependenciasCompras } from './operacionesProveedores';
import {
  calcularRenglonCompra,
  esUltimaCompra,
  limitesCompras,
  MOTIVO_COMPRA,
  MOTIVO_CORRECCION_COMPRA,
  MOTIVO_RENGLON_QUITADO,
  validarFechaCompra,
} from './reglas';
import type { ArticuloCostoCambiado } from './repositorioCompras';
import type {
  Compra,
  FormaPagoCompra,
  MovimientoEfectivoCompra,
  MovimientoProveedor,
  PrecioNuevo,
  Proveedor,
  RenglonCompra,
  RenglonPedido,
} from './tipos';

export interface EntradaRegistrarCompra extends ContextoAccion {
  proveedorId: string | null;
  fecha: string;
  formaPago: FormaPagoCompra;
  saleDeCaja: boolean;
  nota: string | null;
  renglones: readonly RenglonPedido[];
  preciosNuevos?: readonly PrecioNuevo[];
}

export interface EntradaEditarCompra extends ContextoAccion {
  compraId: string;
  proveedorId: string | null;
  fecha: string;
  nota: string | null;
  renglones: readonly RenglonPedido[];
  preciosNuevos?: readonly PrecioNuevo[];
}

function exigirMotivo(motivo: unknown): string {
  const limpio = typeof motivo === 'string' ? motivo.trim() : '';
  if (limpio === '') throw new ErrorDominio('motivo_requerido', 'Falta el motivo');
  return limpio;
}

export function limpiarNota(nota: unknown): string | null {
  if (nota == null) return null;
  if (typeof nota !== 'string') throw new ErrorDominio('nota_invalida', 'Nota no válida');
  const limpia = nota.trim();
  if (limpia === '') return null;
  if (limpia.length > limitesCompras.notaCompra) throw new ErrorDominio('nota_invalida', 'Nota de más de 200 caracteres');
  return limpia;
}

async function exigirProveedorActivo(d: DependenciasCompras, negocioId: string, id: unknown): Promise<Proveedor> {
  const proveedor = typeof id === 'string' ? await d.repositorio.buscarProveedor(negocioId, id) : null;
  if (!proveedor || proveedor.anuladoEn !== null) throw new ErrorDominio('proveedor_no_encontrado', `No hay proveedor activo ${String(id)}`);
  return proveedor;
}

async function exigirCompraVigente(d: DependenciasCompras, negocioId: string, id: unknown) {
  const hallada = typeof id === 'string' ? await d.repositorio.buscarCompra(negocioId, id) : null;
  if (!hallada || hallada.compra.anuladoEn !== null) throw new ErrorDominio('compra_no_encontrada', `No hay compra vigente ${String(id)}`);
  return hallada;
}

/**
 * Una sesión de caja abierta; con monto, su efectivo esperado debe alcanzar.
 */
export async function exigirCajaAbierta(d: DependenciasCompras, negocioId: string, monto: number | null = null): Promise<SesionCaja> {
  const sesion = await d.repositorio.leerSesionAbierta(negocioId);
  if (!sesion) throw new ErrorDominio('caja_cerrada', 'La caja está cerrada');
  if (monto !== null && monto > (await d.repositorio.leerEfectivoEsperado(negocioId, sesion.id)))
    throw new ErrorDominio('efectivo_insuficiente', 'No hay tanto efectivo en la caja');
  return sesion;
}

/** Los renglones armados y, por producto, su ficha vigente o la de su renglón guardado. */
export interface RenglonesArmados {
  renglones: RenglonCompra[];
  totalCentavos: number;
  articulos: Map<string, Articulo>;
}

/**
 * Arma los renglones pedidos contra los guardados (ninguno en una compra
 * nueva): cada id es de un renglón guardado y una sola vez; un renglón que
 * conserva su producto y su empaque los conserva aunque ya se hayan dado de baja.
 */
export async function armarRenglonesCompra(
  d: DependenciasCompras,
  compra: { negocioId: string; compraId: string },
  pedidos: readonly RenglonPedido[],
  guardados: readonly RenglonCompra[],
): Promise<RenglonesArmados> {
  if (!Array.isArray(pedidos)) throw new ErrorDominio('compra_vacia', 'Sin renglones');
  const porId = new Map(guardados.map((r) => [r.id, r]));
  const usados = new Set<string>();
  const articulos = new Map<string, Articulo>();
  const renglones: RenglonCompra[] = [];
  const ahora = d.reloj();
  for (const p of pedidos) {
    let guardado: RenglonCompra | null = null;
    if (p.id !== null) {
      guardado = porId.get(p.id) ?? null;
      if (!guardado || usados.has(p.id)) throw new ErrorDominio('renglon_no_encontrado', `Renglón ajeno: ${String(p.id)}`);
      usados.add(p.id);
    }
    const mismoProducto = guardado !== null && guardado.articuloId === p.articuloId;
    const articulo = typeof p.articuloId === 'string' ? await d.repositorio.buscarArticulo(compra.negocioId, p.articuloId) : null;
    if (!articulo || (articulo.anuladoEn !== null && !mismoProducto))
      throw new ErrorDominio('producto_no_encontrado', `No hay producto ${String(p.articuloId)}`);
    articulos.set(articulo.id, articulo);
    if (!esEnteroSeguro(p.costoCentavos) || p.costoCentavos < 0) throw new ErrorDominio('costo_invalido', `Costo: ${String(p.costoCentavos)}`);
    if (p.caducidad !== null && (typeof p.caducidad !== 'string' || interpretarDia(p.caducidad) === null))
      throw new ErrorDominio('caducidad_invalida', `Caducidad: ${String(p.caducidad)}`);
    if (!esEnteroSeguro(p.cantidad) || p.cantidad <= 0) throw new ErrorDominio('cantidad_invalida', `Cantidad: ${String(p.cantidad)}`);

    let presentacion: RenglonCompra['presentacion'] = null;
    let cantidadMilesimas: number;
    if (p.presentacionId === null) {
      const unidad = articulo.unidadId ? await d.repositorio.buscarUnidad(compra.negocioId, articulo.unidadId) : null;
      if (unidad && !unidad.permiteFraccion && p.cantidad % 1000 !== 0)
        throw new ErrorDominio('cantidad_fraccion', 'Esa unidad solo acepta cantidades enteras');
      cantidadMilesimas = p.cantidad;
    } else {
      const guardada = mismoProducto && guardado?.presentacion?.id === p.presentacionId ? (guardado?.presentacion ?? null) : null;
      let paquete = guardada ? { id: guardada.id, nombre: guardada.nombre, factorMilesimas: guardada.factorMilesimas } : null;
      if (!paquete) {
        const vigente = (await d.repositorio.listarPresentaciones(compra.negocioId, articulo.id)).find((x) => x.id === p.presentacionId);
        if (!vigente) throw new ErrorDominio('presentacion_no_encontrada', `Empaque ajeno: ${String(p.presentacionId)}`);
        paquete = { id: vigente.id, nombre: vigente.nombre, factorMilesimas: vigente.factorMilesimas };
      }
      cantidadMilesimas = p.cantidad * paquete.factorMilesimas;
      if (!Number.isSafeInteger(cantidadMilesimas)) throw new ErrorDominio('cantidad_invalida', 'Demasiadas cajas');
      presentacion = { ...paquete, cantidad: p.cantidad };
    }
    const { importeCentavos, costoUnidadCentavos } = calcularRenglonCompra({
      cantidadMilesimas,
      costoCentavos: p.costoCentavos,
      cajas: presentacion?.cantidad ?? null,
      factorMilesimas: presentacion?.factorMilesimas ?? null,
    });
    renglones.push({
      id: guardado?.id ?? d.generarId(),
      negocioId: compra.negocioId,
      compraId: compra.compraId,
      articuloId: articulo.id,
      cantidadMilesimas,
      presentacion,
      costoCentavos: p.costoCentavos,
      costoUnidadCentavos,
      importeCentavos,
      caducidad: p.caducidad,
      creadoEn: guardado?.creadoEn ?? ahora,
    });
  }
  const totalCentavos = renglones.reduce((s, r) => s + r.importeCentavos, 0);
  if (renglones.length === 0 || totalCentavos <= 0 || !Number.isSafeInteger(totalCentavos))
    throw new ErrorDominio('compra_vacia', 'La compra no tiene nada que cueste');
  return { renglones, totalCentavos, articulos };
}

export interface CostosActualizados {
  articulos: ArticuloCostoCambiado[];
  presentaciones: { id: string; articuloId: string; costoCentavos: number }[];
  rastros: Rastro[];
}

/**
 * Con los renglones ya armados: la compra más reciente de cada producto pone su
 * costo (y el de la caja con la que llegó); un precio nuevo se pone venga con
 * la compra que venga, con `cambiar_precios`.
 */
export async function actualizarCostosDeCompra(
  entrada: ContextoAccion,
  d: DependenciasCompras,
  permisos: Permisos,
  compra: Pick<Compra, 'id' | 'fecha' | 'creadoEn'>,
  armados: RenglonesArmados,
  preciosNuevos: readonly PrecioNuevo[],
): Promise<CostosActualizados> {
  const precios = new Map<string, number>();
  for (const p of preciosNuevos) {
    if (!armados.renglones.some((r) => r.articuloId === p.articuloId))
      throw new ErrorDominio('producto_no_encontrado', `Precio de un producto ajeno: ${String(p.articuloId)}`);
    if (!esEnteroSeguro(p.precioCentavos) || p.precioCentavos < 0) throw new ErrorDominio('precio_invalido', `Precio: ${String(p.precioCentavos)}`);
    precios.set(p.articuloId, p.precioCentavos);
  }
  const ultimoRenglon = new Map<string, RenglonCompra>();
  for (const r of armados.renglones) ultimoRenglon.set(r.articuloId, r);

  const resultado: CostosActualizados = { articulos: [], presentaciones: [], rastros: [] };
  for (const [articuloId, renglon] of ultimoRenglon) {
    const articulo = armados.articulos.get(articuloId);
    // Un producto dado de baja que sigue en una compra vieja ya no cambia.
    if (!articulo || articulo.anuladoEn !== null) continue;
    const otra = await d.repositorio.ultimaCompraDe(entrada.negocioId, articuloId, compra.id);
    const ultima = esUltimaCompra(compra, otra);
    const anterior: Record<string, ValorAuditable> = {};
    const nuevo: Record<string, ValorAuditable> = {};
    let costo = articulo.costoCentavos;
    let precio = articulo.precioCentavos;
    if (ultima && renglon.costoUnidadCentavos !== articulo.costoCentavos) {
      anterior['costoCentavos'] = articulo.costoCentavos ?? 'sin costo';
      nuevo['costoCentavos'] = renglon.costoUnidadCentavos;
      costo = renglon.costoUnidadCentavos;
    }
    if (ultima && renglon.presentacion) {
      const caja = (await d.repositorio.listarPresentaciones(entrada.negocioId, articuloId)).find((x) => x.id === renglon.presentacion?.id);
      if (caja && caja.costoCentavos !== renglon.costoCentavos) {
        anterior['costoCaja'] = caja.costoCentavos ?? 'sin costo';
        nuevo['costoCaja'] = renglon.costoCentavos;
        resultado.presentaciones.push({ id: caja.id, articuloId, costoCentavos: renglon.costoCentavos });
      }
    }
    const pedido = precios.get(articuloId);
    if (pedido !== undefined && pedido !== articulo.precioCentavos) {
      if (!puedeHacer(permisos, 'cambiar_precios')) throw new ErrorDominio('sin_permiso', 'Sin permiso para cambiar precios');
      anterior['precioCentavos'] = articulo.precioCentavos;
      nuevo['precioCentavos'] = pedido;
      precio = pedido;
    }
    if (Object.keys(nuevo).length === 0) continue;
    // Un cambio solo en la caja también sube la versión del producto, que la lleva en su documento.
    resultado.articulos.push({ id: articuloId, costoCentavos: costo, precioCentavos: precio });
    resultado.rastros.push(
      armarRastro(entrada, d, {
        accion: precio !== articulo.precioCentavos ? 'cambiar_precio' : 'editar_articulo',
        entidad: 'articulo',
        entidadId: articuloId,
        operacion: 'actualizar',
        valorAnterior: anterior,
        valorNuevo: nuevo,
      }),
    );
  }
  return resultado;
}

function movimientoEfectivo(
  entrada: ContextoAccion,
  d: DependenciasCompras,
  sesion: SesionCaja,
  compraId: string,
  montoCentavos: number,
  motivo: string,
  creadoEn: string,
): MovimientoEfectivoCompra {
  return {
    id: d.generarId(),
    negocioId: entrada.negocioId,
    sesionCajaId: sesion.id,
    usuarioId: entrada.actorId,
    compraId,
    montoCentavos,
    tipo: montoCentavos < 0 ? 'salida' : 'entrada',
    motivo,
    creadoEn,
  };
}

function movimientoProveedor(
  entrada: ContextoAccion,
  d: DependenciasCompras,
  datos: { proveedorId: string; compraId: string; montoCentavos: number; tipo: MovimientoProveedor['tipo']; motivo: string | null; creadoEn: string },
): MovimientoProveedor {
  return {
    id: d.generarId(),
    negocioId: entrada.negocioId,
    usuarioId: entrada.actorId,
    abonoProveedorId: null,
    ...datos,
  };
}

/** Por producto, la suma de sus cantidades. */
function cantidadesPorProducto(renglones: readonly RenglonCompra[]): Map<string, number> {
  const mapa = new Map<string, number>();
  for (const r of renglones) mapa.set(r.articuloId, (mapa.get(r.articuloId) ?? 0) + r.cantidadMilesimas);
  return mapa;
}

function movimientoInventario(entrada: ContextoAccion, d: DependenciasCompras, articuloId: string, cantidadMilesimas: number, motivo: string | null) {
  return armarMovimientoInventario(entrada, d, { articuloId, cantidadMilesimas, tipo: 'compra', motivo });
}

export async function registrarCompra(entrada: EntradaRegistrarCompra, d: DependenciasCompras): Promise<{ compraId: string }> {
  const permisos = await exigirPermiso(entrada, d.usuarios, CLAVE_RECIBO_COMPRA);
  const forma = entrada.formaPago;
  if (forma !== 'efectivo' && forma !== 'transferencia' && forma !== 'credito') throw new Error(`Forma de pago no válida: ${String(forma)}`);
  if (typeof entrada.saleDeCaja !== 'boolean') throw new Error('Falta decir si sale de la caja');
  if (entrada.saleDeCaja && forma !== 'efectivo') throw new ErrorDominio('sale_de_caja_invalido', 'Solo el efectivo sale de la caja');
  if (forma === 'credito' && (entrada.proveedorId === null || entrada.proveedorId === ''))
    throw new ErrorDominio('proveedor_requerido', 'A crédito hace falta el proveedor');
  const ahora = d.reloj();
  const fecha = validarFechaCompra(entrada.fecha, ahora, d.zonaHoraria);
  const proveedor = entrada.proveedorId ? await exigirProveedorActivo(d, entrada.negocioId, entrada.proveedorId) : null;

  const compraId = d.generarId();
  const armados = await armarRenglonesCompra(d, { negocioId: entrada.negocioId, compraId }, entrada.renglones, []);
  const nota = limpiarNota(entrada.nota);
  const total = armados.totalCentavos;
  const compra: Compra = {
    id: compraId,
    negocioId: entrada.negocioId,
    usuarioId: entrada.actorId,
    proveedorId: proveedor?.id ?? null,
    fecha,
    formaPago: forma,
    saleDeCaja: entrada.saleDeCaja,
    totalCentavos: total,
    nota,
    anuladoEn: null,
    anuladoPor: null,
    motivoAnulacion: null,
    creadoEn: ahora,
  };
  let efectivo: MovimientoEfectivoCompra | null = null;
  if (entrada.saleDeCaja) {
    const sesion = await exigirCajaAbierta(d, entrada.negocioId, total);
    efectivo = movimientoEfectivo(entrada, d, sesion, compraId, -total, MOTIVO_COMPRA, ahora);
  }
  const costos = await actualizarCostosDeCompra(entrada, d, permisos, compra, armados, entrada.preciosNuevos ?? []);
  const movimientos = armados.renglones.map((r) => movimientoInventario(entrada, d, r.articuloId, r.cantidadMilesimas, null));
  const deuda =
    forma === 'credito' && proveedor
      ? movimientoProveedor(entrada, d, { proveedorId: proveedor.id, compraId, montoCentavos: total, tipo: 'cargo', motivo: null, creadoEn: ahora })
      : null;
  const rastro = armarRastro(entrada, d, {
    accion: 'registrar_compra',
    entidad: 'compra',
    entidadId: compraId,
    operacion: 'crear',
    valorNuevo: { totalCentavos: total, formaPago: forma, saleDeCaja: entrada.saleDeCaja },
  });
  await d.repositorio.guardarCompra({
    compra,
    esNueva: true,
    renglonesNuevos: armados.renglones,
    renglonesCambiados: [],
    renglonesAnulados: [],
    movimientosInventario: movimientos,
    efectivo,
    deuda,
    revisarDeuda: false,
    articulosCambiados: costos.articulos,
    presentacionesCambiadas: costos.presentaciones,
    rastros: [rastro, ...costos.rastros],
  });
  return { compraId };
}

function mismoRenglon(a: RenglonCompra, b: RenglonCompra): boolean {
  return (
    a.articuloId === b.articuloId &&
    a.cantidadMilesimas === b.cantidadMilesimas &&
    a.costoCentavos === b.costoCentavos &&
    a.caducidad === b.caducidad &&
    (a.presentacion?.id ?? null) === (b.presentacion?.id ?? null) &&
    (a.presentacion?.cantidad ?? null) === (b.presentacion?.cantidad ?? null)
  );
}

export async function editarCompra(entrada: EntradaEditarCompra, d: DependenciasCompras): Promise<void> {
  const permisos = await exigirPermiso(entrada, d.usuarios, CLAVE_RECIBO_COMPRA);
  const { compra, renglones: guardados } = await exigirCompraVigente(d, entrada.negocioId, entrada.compraId);
  const ahora = d.reloj();
  const proveedorId = entrada.proveedorId === '' ? null : entrada.proveedorId;
  if (proveedorId !== compra.proveedorId) {
    if (compra.formaPago === 'credito') throw new ErrorDominio('proveedor_fijo', 'El proveedor de una compra a crédito no cambia');
    if (proveedorId !== null) await exigirProveedorActivo(d, entrada.negocioId, proveedorId);
  }
  const fecha = entrada.fecha === compra.fecha ? compra.fecha : validarFechaCompra(entrada.fecha, ahora, d.zonaHoraria);
  const armados = await armarRenglonesCompra(d, { negocioId: entrada.negocioId, compraId: compra.id }, entrada.renglones, guardados);
  const nota = limpiarNota(entrada.nota);
  const total = armados.totalCentavos;

  const anterior: Record<string, ValorAuditable> = {};
  const nuevo: Record<string, ValorAuditable> = {};
  const campos: [string, string | number | null, string | number | null][] = [
    ['proveedorId', compra.proveedorId, proveedorId],
    ['fecha', compra.fecha, fecha],
    ['nota', compra.nota, nota],
    ['totalCentavos', compra.totalCentavos, total],
  ];
  for (const [campo, antes, despues] of campos) {
    if (antes === despues) continue;
    anterior[campo] = antes ?? '';
    nuevo[campo] = despues ?? '';
  }
  const porId = new Map(guardados.map((r) => [r.id, r]));
  const nuevos = armados.renglones.filter((r) => !porId.has(r.id));
  const cambiados = armados.renglones.filter((r) => {
    const antes = porId.get(r.id);
    return antes !== undefined && !mismoRenglon(antes, r);
  });
  const pedidos = new Set(armados.renglones.map((r) => r.id));
  const quitados = guardados.filter((r) => !pedidos.has(r.id));
  const preciosNuevos = entrada.preciosNuevos ?? [];
  if (Object.keys(nuevo).length === 0 && nuevos.length === 0 && cambiados.length === 0 && quitados.length === 0 && preciosNuevos.length === 0) return;

  const cambiada: Compra = { ...compra, proveedorId, fecha, nota, totalCentavos: total };

  const antes = cantidadesPorProducto(guardados);
  const despues = cantidadesPorProducto(armados.renglones);
  const movimientos: MovimientoInventario[] = [];
  for (const articuloId of new Set([...antes.keys(), ...despues.keys()])) {
    const diferencia = (despues.get(articuloId) ?? 0) - (antes.get(articuloId) ?? 0);
    if (diferencia !== 0) movimientos.push(movimientoInventario(entrada, d, articuloId, diferencia, MOTIVO_CORRECCION_COMPRA));
  }

  const diferencia = total - compra.totalCentavos;
  let deuda: MovimientoProveedor | null = null;
  if (compra.formaPago === 'credito' && compra.proveedorId !== null && diferencia !== 0) {
    if (diferencia < 0 && (await d.repositorio.leerSaldoProveedor(entrada.negocioId, compra.proveedorId)) < -diferencia)
      throw new ErrorDominio('compra_abonada', 'La deuda quedaría en negativo');
    deuda = movimientoProveedor(entrada, d, {
      proveedorId: compra.proveedorId,
      compraId: compra.id,
      montoCentavos: diferencia,
      tipo: 'ajuste',
      motivo: MOTIVO_CORRECCION_COMPRA,
      creadoEn: ahora,
    });
  }
  let efectivo: MovimientoEfectivoCompra | null = null;
  if (compra.saleDeCaja && diferencia !== 0) {
    const sesion = await exigirCajaAbierta(d, entrada.negocioId, diferencia > 0 ? diferencia : null);
    efectivo = movimientoEfectivo(entrada, d, sesion, compra.id, -diferencia, MOTIVO_CORRECCION_COMPRA, ahora);
  }
  const costos = await actualizarCostosDeCompra(entrada, d, permisos, cambiada, armados, preciosNuevos);
  const rastro = armarRastro(entrada, d, {
    accion: 'editar_compra',
    entidad: 'compra',
    entidadId: compra.id,
    operacion: 'actualizar',
    valorAnterior: anterior,
    valorNuevo: nuevo,
  });
  await d.repositorio.guardarCompra({
    compra: cambiada,
    esNueva: false,
    renglonesNuevos: nuevos,
    renglonesCambiados: cambiados,
    renglonesAnulados: quitados.map((r) => ({ id: r.id, motivo: MOTIVO_RENGLON_QUITADO })),
    movimientosInventario: movimientos,
    efectivo,
    deuda,
    revisarDeuda: diferencia < 0,
    articulosCambiados: costos.articulos,
    presentacionesCambiadas: costos.presentaciones,
    rastros: [rastro, ...costos.rastros],
  });
}

export async function anularCompra(entrada: ContextoAccion & { compraId: string; motivo: string }, d: DependenciasCompras): Promise<void> {
  await exigirPermiso(entrada, d.usuarios, CLAVE_RECIBO_COMPRA);
  const motivo = exigirMotivo(entrada.motivo);
  const { compra, renglones } = await exigirCompraVigente(d, entrada.negocioId, entrada.compraId);
  const ahora = d.reloj();
  let deuda: MovimientoProveedor | null = null;
  if (compra.formaPago === 'credito' && compra.proveedorId !== null) {
    if ((await d.repositorio.leerSaldoProveedor(entrada.negocioId, compra.proveedorId)) < compra.totalCentavos)
      throw new ErrorDominio('compra_abonada', 'La deuda quedaría en negativo');
    deuda = movimientoProveedor(entrada, d, {
      proveedorId: compra.proveedorId,
      compraId: compra.id,
      montoCentavos: -compra.totalCentavos,
      tipo: 'anulacion',
      motivo,
      creadoEn: ahora,
    });
  }
  let efectivo: MovimientoEfectivoCompra | null = null;
  if (compra.saleDeCaja) {
    // El dinero vuelve a la sesión abierta ahora, aunque salió en otra ya cortada.
    const sesion = await exigirCajaAbierta(d, entrada.negocioId);
    efectivo = movimientoEfectivo(entrada, d, sesion, compra.id, compra.totalCentavos, `Anulación de la compra: ${motivo}`, ahora);
  }
  const movimientos = [...cantidadesPorProducto(renglones)].map(([articuloId, cantidad]) =>
    movimientoInventario(entrada, d, articuloId, -cantidad, motivo),
  );
  const rastro = armarRastro(entrada, d, {
    accion: 'anular_compra',
    entidad: 'compra',
    entidadId: compra.id,
    operacion: 'actualizar',
    valorAnterior: { totalCentavos: compra.totalCentavos },
    motivo,
  });
  await d.repositorio.guardarCompra({
    compra: { ...compra, anuladoEn: rastro.bitacora.creadoEn, anuladoPor: entrada.actorId, motivoAnulacion: motivo },
    esNueva: false,
    renglonesNuevos: [],
    renglonesCambiados: [],
    renglonesAnulados: renglones.map((r) => ({ id: r.id, motivo })),
    movimientosInventario: movimientos,
    efectivo,
    deuda,
    revisarDeuda: deuda !== null,
    articulosCambiados: [],
    presentacionesCambiadas: [],
    rastros: [rastro],
  });
}
