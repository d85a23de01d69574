// Crear, editar, renovar y anular cotizaciones. Cada una revisa todo antes de
// escribir y guarda un solo lote con su bitácora y su fila de cola.
import { armarRastro, diaEnZona, ErrorDominio, exigirPermiso, type ContextoAccion } from '../../nucleo';
import type { DependenciasCotizaciones } from './dependencias';
import {
  armarRenglonesCotizacion,
  CLAVE_COTIZACIONES,
  limitesCotizacion,
  MOTIVO_RENGLON_QUITADO,
  renglonCambio,
  sumarDias,
  textoOpcional,
  validarVigencia,
} from './reglas';
import type {
  Cotizacion,
  CotizacionCompleta,
  EntradaAnularCotizacion,
  EntradaCrearCotizacion,
  EntradaEditarCotizacion,
  EntradaRenovarCotizacion,
  RenglonCotizacion,
  RenglonPedido,
} from './tipos';

function actorDe(entrada: ContextoAccion): ContextoAccion {
  return { negocioId: entrada.negocioId, actorId: entrada.actorId, dispositivoId: entrada.dispositivoId };
}

function hoyDe(d: DependenciasCotizaciones): string {
  return diaEnZona(d.reloj(), d.zonaHoraria);
}

/**
 * La lista del cliente con la que se pone precio. El cliente debe existir y
 * estar activo, salvo el que ya estaba en la cotización y se dio de baja después.
 */
export async function listaDeClienteCotizacion(
  negocioId: string,
  clienteId: string | null,
  clienteAnterior: string | null,
  d: DependenciasCotizaciones,
): Promise<string | null> {
  if (clienteId === null) return null;
  const cliente = await d.repositorio.buscarCliente(negocioId, clienteId);
  if (!cliente || (cliente.anuladoEn !== null && cliente.id !== clienteAnterior)) {
    throw new ErrorDominio('cliente_no_encontrado', 'El cliente no existe');
  }
  if (cliente.listaPreciosId === null) return null;
  const lista = await d.repositorio.buscarListaPrecios(negocioId, cliente.listaPreciosId);
  return lista && lista.anuladoEn === null ? lista.id : null;
}

function nombreYNota(clienteId: string | null, nombreCliente: string | null, nota: string | null) {
  return {
    // El nombre suelto solo vale sin cliente registrado.
    nombreCliente: clienteId === null ? textoOpcional(nombreCliente, limitesCotizacion.nombreCliente, 'nombre_invalido') : null,
    nota: textoOpcional(nota, limitesCotizacion.nota, 'nota_invalida'),
  };
}

async function armarRenglones(
  actor: ContextoAccion,
  cotizacionId: string,
  pedidos: readonly RenglonPedido[],
  guardados: readonly RenglonCotizacion[],
  listaPreciosId: string | null,
  preciosDeHoy: boolean,
  d: DependenciasCotizaciones,
) {
  if (pedidos.length === 0) throw new ErrorDominio('cotizacion_vacia', 'La cotización no tiene renglones');
  const articulos = await d.repositorio.leerArticulosParaVenta(
    actor.negocioId,
    pedidos.map((p) => p.articuloId),
  );
  const iva = await d.repositorio.leerIva(actor.negocioId);
  return armarRenglonesCotizacion(
    { negocioId: actor.negocioId, cotizacionId, pedidos, guardados, articulos, listaPreciosId, ivaPuntosBase: iva, preciosDeHoy },
    d,
  );
}

export async function crearCotizacion(entrada: EntradaCrearCotizacion, d: DependenciasCotizaciones): Promise<{ id: string; folio: number }> {
  const actor = actorDe(entrada);
  await exigirPermiso(actor, d.usuarios, CLAVE_COTIZACIONES);
  const vigenteHasta = validarVigencia(entrada.vigenteHasta, hoyDe(d));
  const id = d.generarId();
  const clienteId = entrada.clienteId ?? null;
  const lista = await listaDeClienteCotizacion(actor.negocioId, clienteId, null, d);
  const { renglones, totalCentavos } = await armarRenglones(actor, id, entrada.renglones, [], lista, true, d);
  const { nombreCliente, nota } = nombreYNota(clienteId, entrada.nombreCliente, entrada.nota);

  const cotizacion: Cotizacion = {
    id,
    negocioId: actor.negocioId,
    // Lo pone el INSERT: el más alto del negocio más uno.
    folio: 0,
    usuarioId: actor.actorId,
    clienteId,
    nombreCliente,
    vigenteHasta,
    nota,
    totalCentavos,
    anuladoEn: null,
    anuladoPor: null,
    motivoAnulacion: null,
    creadoEn: d.reloj(),
  };
  const rastro = armarRastro(actor, d, {
    accion: 'crear_cotizacion',
    entidad: 'cotizacion',
    entidadId: id,
    operacion: 'crear',
    valorNuevo: { totalCentavos, vigenteHasta },
  });
  const { folio } = await d.repositorio.guardarCotizacion({
    cotizacion,
    esNueva: true,
    renglonesNuevos: renglones,
    renglonesCambiados: [],
    renglonesAnulados: [],
    rastro,
  });
  return { id, folio };
}

/** La cotización que todavía se puede cambiar: existe, no está anulada ni vendida. */
async function cotizacionEditable(negocioId: string, cotizacionId: string, d: DependenciasCotizaciones): Promise<CotizacionCompleta> {
  const encontrada = await d.repositorio.buscarCotizacion(negocioId, cotizacionId);
  if (!encontrada) throw new ErrorDominio('cotizacion_no_encontrada', 'No existe esa cotización');
  if (encontrada.cotizacion.anuladoEn !== null) throw new ErrorDominio('cotizacion_anulada', 'Esa cotización está anulada');
  if (await d.repositorio.estaVendida(negocioId, cotizacionId)) throw new ErrorDominio('cotizacion_vendida', 'Esa cotización ya se vendió');
  return encontrada;
}

interface Cambios {
  clienteId: string | null;
  nombreCliente: string | null;
  vigenteHasta: string;
  nota: string | null;
  renglones: readonly RenglonPedido[];
  preciosDeHoy: boolean;
  accion: 'editar_cotizacion' | 'renovar_cotizacion';
}

/** Editar y renovar: el mismo camino, con la bitácora de cada una. */
async function guardarCambiosCotizacion(
  entrada: ContextoAccion & { cotizacionId: string },
  cambios: (guardada: CotizacionCompleta, hoy: string) => Cambios,
  d: DependenciasCotizaciones,
): Promise<void> {
  const actor = actorDe(entrada);
  await exigirPermiso(actor, d.usuarios, CLAVE_COTIZACIONES);
  const guardada = await cotizacionEditable(actor.negocioId, entrada.cotizacionId, d);
  const anterior = guardada.cotizacion;
  const hoy = hoyDe(d);
  const pedido = cambios(guardada, hoy);
  const vigenteHasta = validarVigencia(pedido.vigenteHasta, hoy);
  const clienteId = pedido.clienteId ?? null;
  // Vencida o con otro cliente, se vuelve a poner precio de hoy.
  const preciosDeHoy = pedido.preciosDeHoy || anterior.vigenteHasta < hoy || clienteId !== anterior.clienteId;
  const lista = await listaDeClienteCotizacion(actor.negocioId, clienteId, anterior.clienteId, d);
  const { renglones, totalCentavos } = await armarRenglones(actor, anterior.id, pedido.renglones, guardada.renglones, lista, preciosDeHoy, d);
  const { nombreCliente, nota } = nombreYNota(clienteId, pedido.nombreCliente, pedido.nota);

  const porId = new Map(guardada.renglones.map((r) => [r.id, r]));
  const pedidos = new Set(renglones.map((r) => r.id));
  const nuevos = renglones.filter((r) => !porId.has(r.id));
  const cambiados = renglones.filter((r) => {
    const antes = porId.get(r.id);
    return antes !== undefined && renglonCambio(antes, r);
  });
  const instante = d.reloj();
  const anulados = guardada.renglones
    .filter((r) => !pedidos.has(r.id))
    .map((r): RenglonCotizacion => ({ ...r, anuladoEn: instante, anuladoPor: actor.actorId, motivoAnulacion: MOTIVO_RENGLON_QUITADO }));

  const cotizacion: Cotizacion = { ...anterior, clienteId, nombreCliente, vigenteHasta, nota, totalCentavos };
  const sinCambios =
    nuevos.length === 0 &&
    cambiados.length === 0 &&
    anulados.length === 0 &&
    clienteId === anterior.clienteId &&
    nombreCliente === anterior.nombreCliente &&
    vigenteHasta === anterior.vigenteHasta &&
    nota === anterior.nota &&
    totalCentavos === anterior.totalCentavos;
  // Sin nada distinto no se escribe ni se deja bitácora.
  if (sinCambios) return;

  const rastro = armarRastro(actor, d, {
    accion: pedido.accion,
    entidad: 'cotizacion',
    entidadId: anterior.id,
    operacion: 'actualizar',
    valorAnterior: { totalCentavos: anterior.totalCentavos, vigenteHasta: anterior.vigenteHasta },
    valorNuevo: { totalCentavos, vigenteHasta },
  });
  await d.repositorio.guardarCotizacion({
    cotizacion,
    esNueva: false,
    renglonesNuevos: nuevos,
    renglonesCambiados: cambiados,
    renglonesAnulados: anulados,
    rastro,
  });
}

export async function editarCotizacion(entrada: EntradaEditarCotizacion, d: DependenciasCotizaciones): Promise<void> {
  await guardarCambiosCotizacion(
    entrada,
    () => ({
      clienteId: entrada.clienteId ?? null,
      nombreCliente: entrada.nombreCliente,
      vigenteHasta: entrada.vigenteHasta,
      nota: entrada.nota,
      renglones: entrada.renglones,
      preciosDeHoy: entrada.preciosDeHoy === true,
      accion: 'editar_cotizacion',
    }),
    d,
  );
}

/** Los renglones guardados tal como se pedirían otra vez: mismos ids, productos, paquetes y cantidades. */
export function pedidosDeRenglones(renglones: readonly RenglonCotizacion[]): RenglonPedido[] {
  return renglones.map((r) => ({
    id: r.id,
    articuloId: r.articuloId,
    presentacionId: r.presentacion?.id ?? null,
    cantidad: r.presentacion ? r.presentacion.cantidad : r.cantidadMilesimas,
  }));
}

export async function renovarCotizacion(entrada: EntradaRenovarCotizacion, d: DependenciasCotizaciones): Promise<void> {
  await guardarCambiosCotizacion(
    entrada,
    (guardada, hoy) => ({
      clienteId: guardada.cotizacion.clienteId,
      nombreCliente: guardada.cotizacion.nombreCliente,
      vigenteHasta: sumarDias(hoy, limitesCotizacion.vigenciaPorOmisionDias),
      nota: guardada.cotizacion.nota,
      renglones: pedidosDeRenglones(guardada.renglones),
      preciosDeHoy: true,
      accion: 'renovar_cotizacion',
    }),
    d,
  );
}

export async function anularCotizacion(entrada: EntradaAnularCotizacion, d: DependenciasCotizaciones): Promise<void> {
  const actor = actorDe(entrada);
  await exigirPermiso(actor, d.usuarios, CLAVE_COTIZACIONES);
  const motivo = typeof entrada.motivo === 'string' ? entrada.motivo.trim() : '';
  if (motivo === '') throw new ErrorDominio('motivo_requerido', 'Falta el motivo');
  const { cotizacion: anterior } = await cotizacionEditable(actor.negocioId, entrada.cotizacionId, d);
  const cotizacion: Cotizacion = { ...anterior, anuladoEn: d.reloj(), anuladoPor: actor.actorId, motivoAnulacion: motivo };
  const rastro = armarRastro(actor, d, {
    accion: 'anular_cotizacion',
    entidad: 'cotizacion',
    entidadId: anterior.id,
    operacion: 'actualizar',
    valorAnterior: { totalCentavos: anterior.totalCentavos },
    motivo,
  });
  await d.repositorio.guardarCotizacion({
    cotizacion,
    esNueva: false,
    renglonesNuevos: [],
    renglonesCambiados: [],
    renglonesAnulados: [],
    rastro,
  });
}
