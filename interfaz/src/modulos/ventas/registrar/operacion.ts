// Registrar una venta: vuelve a leer todo lo que necesita (permisos, sesión,
// regla de corte, productos, existencias, lista, promociones, cotización, IVA y
// saldo del cliente), pone los precios como los mostró la terminal, arma los
// registros y los guarda en un solo lote. Si algo falla no se escribe nada.
import { armarRastro, diaEnZona, ErrorDominio, errorSinPermiso, esEnteroSeguro, exigirPermiso, puedeEscribir, type ContextoAccion, type Rastro, type ValorAuditable, type PresentacionVendida } from '../../../nucleo';
import { evaluarReglaCorte } from '../../caja';
import { autorizarAccion } from '../../usuarios';
import {
  ahorroPromocion,
  aplicarPromociones,
  mejorPrecioPromocion,
  resolverPrecio,
  respetarPrecioCotizado,
  sumarSueltasPorArticulo,
  type RenglonMotor,
} from '../precios';
import { armarRegistrosVenta, guardarRegistrosVenta, type RegistrosVentaGuardados, type RenglonEntradaVenta } from '../reglas';
import type { DependenciasVenta } from './dependencias';
import { VentaGuardadaSinFolio } from './repositorio';
import type { ArticuloParaVenta, CotizacionConRenglones, EntradaRegistrarVenta, RenglonVenta } from './tipos';

/** Clave de permiso del módulo de venta. */
export const CLAVE_VENTA = 'terminal.venta';
const CLAVE_FIADO_ABONOS = 'clientes.fiado-abonos';

function falla(codigo: ConstructorParameters<typeof ErrorDominio>[0], mensaje: string): ErrorDominio {
  return new ErrorDominio(codigo, mensaje);
}

/** Un renglón ya revisado contra el catálogo. */
interface RenglonResuelto {
  articulo: ArticuloParaVenta;
  cantidadMilesimas: number;
  /** Null en un renglón suelto. */
  paquete: PresentacionVendida | null;
}

function esDePaquete(r: RenglonVenta): r is Extract<RenglonVenta, { presentacionId: string }> {
  return r.presentacionId != null;
}

function revisarProducto(articulo: ArticuloParaVenta | undefined, cantidadMilesimas: number): ArticuloParaVenta {
  if (!articulo || articulo.anuladoEn !== null) throw falla('producto_no_encontrado', 'El producto ya no existe');
  if (!esEnteroSeguro(cantidadMilesimas) || cantidadMilesimas <= 0) {
    throw falla('cantidad_invalida', `Cantidad inválida: ${String(cantidadMilesimas)}`);
  }
  if (!articulo.permiteFraccion && cantidadMilesimas % 1000 !== 0) {
    throw falla('cantidad_fraccion', 'Esa unidad solo acepta cantidades enteras');
  }
  return articulo;
}

/** Revisa un renglón contra el producto leído y le pone su cantidad en milésimas. */
export function resolverRenglon(renglon: RenglonVenta, articulos: ReadonlyMap<string, ArticuloParaVenta>): RenglonResuelto {
  const articulo = articulos.get(renglon.articuloId);
  if (!esDePaquete(renglon)) {
    return { articulo: revisarProducto(articulo, renglon.cantidadMilesimas), cantidadMilesimas: renglon.cantidadMilesimas, paquete: null };
  }
  const paquetes = renglon.cantidadPresentaciones;
  if (!esEnteroSeguro(paquetes) || paquetes <= 0) throw falla('cantidad_invalida', 'Los paquetes se venden enteros');
  const presentacion = articulo?.presentaciones.find((p) => p.id === renglon.presentacionId);
  if (!presentacion) throw falla('presentacion_no_encontrada', 'Esa presentación ya no existe');
  const cantidadMilesimas = paquetes * presentacion.factorMilesimas;
  if (!esEnteroSeguro(cantidadMilesimas)) throw falla('cantidad_invalida', 'Son demasiados paquetes');
  return {
    articulo: revisarProducto(articulo, cantidadMilesimas),
    cantidadMilesimas,
    paquete: {
      id: presentacion.id,
      nombre: presentacion.nombre,
      factorMilesimas: presentacion.factorMilesimas,
      precioCentavos: presentacion.precioCentavos,
      cantidad: paquetes,
    },
  };
}

/** Los productos que no alcanzan, en el orden en que los devolvió la base. */
export function productosSinExistencia(articulos: readonly ArticuloParaVenta[], renglones: readonly RenglonResuelto[]): string[] {
  const demanda = new Map<string, number>();
  for (const r of renglones) demanda.set(r.articulo.id, (demanda.get(r.articulo.id) ?? 0) + r.cantidadMilesimas);
  return articulos.filter((a) => demanda.has(a.id) && a.existenciaMilesimas - (demanda.get(a.id) ?? 0) < 0).map((a) => a.nombre);
}

async function revisarCotizacion(
  negocioId: string,
  cotizacionId: string,
  d: DependenciasVenta,
): Promise<CotizacionConRenglones> {
  const encontrada = await d.repositorio.buscarCotizacion(negocioId, cotizacionId);
  if (!encontrada) throw falla('cotizacion_no_encontrada', 'No existe esa cotización');
  if (encontrada.cotizacion.anuladoEn !== null) throw falla('cotizacion_anulada', 'Esa cotización está anulada');
  if (await d.repositorio.estaVendida(negocioId, cotizacionId)) throw falla('cotizacion_vendida', 'Esa cotización ya se vendió');
  return encontrada;
}

async function validarListaDelCliente(
  negocioId: string,
  listaPreciosId: string,
  clienteId: string | null,
  d: DependenciasVenta,
): Promise<void> {
  const cliente = clienteId === null ? null : await d.repositorio.buscarCliente(negocioId, clienteId);
  if (!cliente || cliente.listaPreciosId !== listaPreciosId) {
    throw falla('lista_no_cliente', 'Esa lista de precios no es la del cliente');
  }
  const lista = await d.repositorio.buscarListaPrecios(negocioId, listaPreciosId);
  if (!lista || lista.anuladoEn !== null) throw falla('lista_no_encontrada', 'La lista de precios ya no existe');
}

/** La regla de crédito de la venta: el rastro de quien autorizó pasar el límite, o nada. */
async function revisarCreditoVenta(
  actor: ContextoAccion,
  permisos: Awaited<ReturnType<typeof exigirPermiso>>,
  clienteId: string | null,
  fiadoCentavos: number,
  autorizaCreditoId: string | null,
  d: DependenciasVenta,
): Promise<Rastro | null> {
  if (clienteId === null) return null;
  const cliente = await d.repositorio.buscarCliente(actor.negocioId, clienteId);
  if (!cliente || cliente.anuladoEn !== null) throw falla('cliente_no_encontrado', 'El cliente no existe');
  if (fiadoCentavos === 0) return null;
  if (!puedeEscribir(permisos, CLAVE_FIADO_ABONOS)) throw errorSinPermiso();
  const saldo = await d.repositorio.leerSaldoCliente(actor.negocioId, cliente.id);
  const nuevo = saldo + fiadoCentavos;
  // Con límite 0 todo fiado pide autorización.
  if (nuevo <= cliente.limiteCreditoCentavos) return null;
  // Nadie que pueda autorizarlo: `credito_excedido`.
  const autorizacion = await autorizarAccion('credito', actor, permisos, autorizaCreditoId, d.usuarios);
  return armarRastro({ ...actor, actorId: autorizacion.usuarioId }, d, {
    accion: 'autorizar_credito',
    entidad: 'cliente',
    entidadId: cliente.id,
    valorAnterior: { saldoCentavos: saldo },
    valorNuevo: { saldoCentavos: nuevo, limiteCreditoCentavos: cliente.limiteCreditoCentavos, atendio: actor.actorId },
  });
}

export async function registrarVenta(entrada: EntradaRegistrarVenta, d: DependenciasVenta): Promise<RegistrosVentaGuardados> {
  const actor: ContextoAccion = { negocioId: entrada.negocioId, actorId: entrada.actorId, dispositivoId: entrada.dispositivoId };
  const { negocioId } = actor;
  const descuento = entrada.descuento ?? null;
  const clienteId = entrada.clienteId ?? null;
  const listaPreciosId = entrada.listaPreciosId ?? null;
  const cotizacionId = entrada.cotizacionId ?? null;
  const repo = d.repositorio;

  const permisos = await exigirPermiso(actor, d.usuarios, CLAVE_VENTA);
  const autorizaDescuento = descuento ? await autorizarAccion('descuento', actor, permisos, entrada.autorizaDescuentoId, d.usuarios) : null;

  const sesion = await repo.leerSesionAbierta(negocioId);
  if (!sesion) throw falla('caja_cerrada', 'La caja está cerrada');
  const ahora = d.reloj();
  const estadoCorte = evaluarReglaCorte({
    regla: await repo.leerReglaCorte(negocioId),
    sesion,
    usuario: { id: actor.actorId, esDueno: permisos.esDueno },
    ahora,
    zonaHoraria: d.zonaHoraria,
  });
  if (estadoCorte.tipo === 'exigido') throw falla('corte_requerido', 'Falta hacer el corte de caja');

  const articulos = await repo.leerArticulosParaVenta(
    negocioId,
    entrada.renglones.map((r) => r.articuloId),
  );
  const porId = new Map(articulos.map((a) => [a.id, a]));
  const renglones = entrada.renglones.map((r) => resolverRenglon(r, porId));

  if (listaPreciosId !== null) await validarListaDelCliente(negocioId, listaPreciosId, clienteId, d);

  const hoy = diaEnZona(ahora, d.zonaHoraria);
  const promociones = await repo.leerPromociones(negocioId);
  for (const a of articulos) a.promocion = mejorPrecioPromocion(a, promociones, hoy);
  const sueltas = sumarSueltasPorArticulo(
    renglones.map((r) => ({ articuloId: r.articulo.id, cantidadMilesimas: r.cantidadMilesimas, enPaquete: r.paquete !== null })),
  );

  const cotizacion = cotizacionId !== null ? await revisarCotizacion(negocioId, cotizacionId, d) : null;
  const cotizacionVigente = cotizacion !== null && cotizacion.cotizacion.vigenteHasta >= hoy ? cotizacion : null;

  const iva = await repo.leerIva(negocioId);

  if (!(await repo.leerVentaSinExistencias(negocioId))) {
    const cortos = productosSinExistencia(articulos, renglones);
    if (cortos.length > 0) throw falla('sin_existencias', 'No alcanza el inventario: ' + cortos.join(', '));
  }

  // Precio de cada renglón: el resuelto, o el cotizado cuando la cotización lo respeta.
  const precios = renglones.map((r) => {
    const aplicado = resolverPrecio(r.articulo, r.paquete ? 0 : (sueltas.get(r.articulo.id) ?? 0), listaPreciosId);
    let unitario = aplicado.precioCentavos;
    let paquete = r.paquete ? r.paquete.precioCentavos : null;
    let respetado = false;
    const cotizado = cotizacionVigente?.renglones.find(
      (c) => c.articuloId === r.articulo.id && c.presentacionId === (r.paquete?.id ?? null),
    );
    if (cotizado) {
      const decidido = respetarPrecioCotizado({
        cotizado: { precioUnitarioCentavos: cotizado.precioUnitarioCentavos, precioPaqueteCentavos: cotizado.presentacionPrecioCentavos },
        hoy: { precioUnitarioCentavos: unitario, precioPaqueteCentavos: paquete },
        cantidadCotizadaMilesimas: cotizado.cantidadMilesimas,
        cantidadMilesimas: r.cantidadMilesimas,
        paquetes: r.paquete?.cantidad ?? null,
      });
      unitario = decidido.precioUnitarioCentavos;
      paquete = decidido.precioPaqueteCentavos;
      respetado = decidido.respetado;
    }
    return { aplicado, unitario, paquete, respetado };
  });

  const lineasMotor = renglones.map((r, i): RenglonMotor => {
    const p = precios[i]!;
    return {
      articuloId: r.articulo.id,
      participa: r.paquete === null && !r.articulo.permiteFraccion && !p.respetado,
      cantidadMilesimas: r.cantidadMilesimas,
      precioUnitarioCentavos: p.unitario,
      precioNormalCentavos: r.articulo.precioCentavos,
      promocion: ahorroPromocion(p.aplicado, p.unitario, p.paquete, r.articulo.precioCentavos, r.cantidadMilesimas),
    };
  });
  const motor = aplicarPromociones(lineasMotor, promociones, hoy);

  const registros = armarRegistrosVenta(
    {
      negocioId,
      dispositivoId: actor.dispositivoId,
      usuarioId: actor.actorId,
      sesionCajaId: sesion.id,
      clienteId,
      cotizacionId,
      descuento,
      pagos: entrada.pagos,
      renglones: renglones.map((r, i): RenglonEntradaVenta => {
        const resultado = motor[i]!;
        const p = precios[i]!;
        return {
          articuloId: r.articulo.id,
          nombreArticulo: r.articulo.nombre,
          cantidadMilesimas: r.cantidadMilesimas,
          precioUnitarioCentavos: resultado.precioUnitarioCentavos,
          costoUnitarioCentavos: r.articulo.costoCentavos,
          ivaPuntosBase: r.articulo.llevaIva ? iva : 0,
          presentacion: r.paquete ? { ...r.paquete, precioCentavos: p.paquete } : null,
          promocion: resultado.promocion,
        };
      }),
    },
    d,
  );

  const fiado = registros.cobros.find((c) => c.metodoPago === 'fiado')?.montoCentavos ?? 0;
  const rastroCredito = await revisarCreditoVenta(actor, permisos, clienteId, fiado, entrada.autorizaCreditoId ?? null, d);

  const { venta } = registros;
  const valorVenta: Record<string, ValorAuditable> = {
    totalCentavos: venta.totalCentavos,
    redondeoEfectivoCentavos: venta.redondeoEfectivoCentavos,
  };
  if (cotizacion) valorVenta.cotizacion = cotizacion.cotizacion.folio;
  const rastros: Rastro[] = [armarRastro(actor, d, { accion: 'registrar_venta', entidad: 'venta', entidadId: venta.id, valorNuevo: valorVenta })];
  if (descuento && autorizaDescuento) {
    const valorDescuento: Record<string, ValorAuditable> =
      descuento.tipo === 'monto' ? { tipo: 'monto', centavos: descuento.centavos } : { tipo: 'porcentaje', puntosBase: descuento.puntosBase };
    valorDescuento.descuentoCentavos = venta.descuentoCentavos;
    if (autorizaDescuento.atendio !== null) valorDescuento.atendio = autorizaDescuento.atendio;
    rastros.push(
      armarRastro({ ...actor, actorId: autorizaDescuento.usuarioId }, d, {
        accion: 'dar_descuento',
        entidad: 'venta',
        entidadId: venta.id,
        valorNuevo: valorDescuento,
      }),
    );
  }
  if (rastroCredito) rastros.push(rastroCredito);

  return guardarRegistrosVenta(registros, d, rastros);
}

/** Si el error llegó después de escribir la venta: volver a cobrar la duplicaría. */
export function ventaQuedoGuardada(error: unknown): boolean {
  return error instanceof VentaGuardadaSinFolio || (error instanceof ErrorDominio && error.codigo === 'folio_invalido');
}
