// Operaciones de clientes y de su cuenta: alta, cambios y baja, la regla de
// crédito de una venta, abonos, su anulación y los ajustes de saldo. Cada una
// revisa el permiso, valida y escribe un solo lote con su rastro.
import { anularEntidad,
  armarRastro,
  ErrorDominio,
  errorSinPermiso,
  esEnteroSeguro,
  exigirPermiso,
  puedeEscribir,
  puedeHacer,
  resolverAutorizacion,
  textoAuditado,
  type ContextoAccion,
  type DocumentoCambiado,
  type Permisos,
  type Rastro,
} from '../../nucleo';
import type { MovimientoEfectivo } from '../caja';
import type { DependenciasClientes } from './dependencias';
import { calcularAbono, CLAVE_CLIENTES, CLAVE_FIADO_ABONOS, esFormaAbono, validarCliente } from './reglas';
import type { CalculoAbono, Cliente, DatosCliente, DatosClienteValidos, FormaAbono, MovimientoFiado } from './tipos';

function creado(entidad: string, entidadId: string): DocumentoCambiado {
  return { entidad, entidadId, operacion: 'crear' };
}

function exigirMotivo(motivo: unknown): string {
  const texto = typeof motivo === 'string' ? motivo.trim() : '';
  if (texto === '') throw new ErrorDominio('motivo_requerido', 'Falta el motivo');
  return texto;
}

/** El cliente vigente, o `cliente_no_encontrado`. */
export async function buscarClienteVigente(
  negocioId: string,
  clienteId: string,
  dependencias: Pick<DependenciasClientes, 'repositorio'>,
): Promise<Cliente> {
  const cliente = typeof clienteId === 'string' ? await dependencias.repositorio.buscarCliente(negocioId, clienteId) : null;
  if (!cliente || cliente.anuladoEn !== null) throw new ErrorDominio('cliente_no_encontrado', `No existe el cliente ${String(clienteId)}`);
  return cliente;
}

/**
 * Asignar una lista pide poder dar descuentos y que la lista siga vigente;
 * dejarla igual o quitarla no pide nada.
 */
export async function revisarListaDeCliente(
  negocioId: string,
  nueva: string | null,
  actual: string | null,
  permisos: Permisos,
  dependencias: Pick<DependenciasClientes, 'repositorio'>,
): Promise<void> {
  if (nueva === null || nueva === actual) return;
  if (!puedeHacer(permisos, 'dar_descuentos')) throw errorSinPermiso();
  const lista = await dependencias.repositorio.buscarListaPrecios(negocioId, nueva);
  if (!lista || lista.anuladoEn !== null) throw new ErrorDominio('lista_no_encontrada', `No existe la lista ${nueva}`);
}

// ------------------------------------------------------------ alta y cambios

export interface EntradaCrearCliente extends ContextoAccion {
  datos: DatosCliente;
}

export async function crearCliente(entrada: EntradaCrearCliente, dependencias: DependenciasClientes): Promise<{ id: string }> {
  const permisos = await exigirPermiso(entrada, dependencias.usuarios, CLAVE_CLIENTES);
  const datos = validarCliente(entrada.datos);
  if (datos.limiteCreditoCentavos > 0 && !puedeHacer(permisos, 'autorizar_credito')) throw errorSinPermiso();
  await revisarListaDeCliente(entrada.negocioId, datos.listaPreciosId, null, permisos, dependencias);

  const cliente: Cliente = { id: dependencias.generarId(), negocioId: entrada.negocioId, ...datos, anuladoEn: null };
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'crear_cliente',
    entidad: 'cliente',
    entidadId: cliente.id,
    operacion: 'crear',
    valorNuevo: { nombre: cliente.nombre, limiteCreditoCentavos: cliente.limiteCreditoCentavos },
  });
  await dependencias.repositorio.guardarClienteNuevo(cliente, rastro);
  return { id: cliente.id };
}

const camposCliente = ['nombre', 'telefono', 'limiteCreditoCentavos', 'diasCredito', 'listaPreciosId'] as const;

function textoCampo(campo: (typeof camposCliente)[number], valor: string | number | null): string {
  if (valor === null) return campo === 'listaPreciosId' ? 'ninguna' : 'null';
  return textoAuditado(valor);
}

export interface EntradaEditarCliente extends ContextoAccion {
  clienteId: string;
  datos: DatosCliente;
}

export async function editarCliente(entrada: EntradaEditarCliente, dependencias: DependenciasClientes): Promise<void> {
  const permisos = await exigirPermiso(entrada, dependencias.usuarios, CLAVE_CLIENTES);
  const actual = await buscarClienteVigente(entrada.negocioId, entrada.clienteId, dependencias);
  const datos: DatosClienteValidos = validarCliente(entrada.datos);
  if (
    (datos.limiteCreditoCentavos !== actual.limiteCreditoCentavos || datos.diasCredito !== actual.diasCredito) &&
    !puedeHacer(permisos, 'autorizar_credito')
  )
    throw errorSinPermiso();
  await revisarListaDeCliente(entrada.negocioId, datos.listaPreciosId, actual.listaPreciosId, permisos, dependencias);

  const antes: Record<string, string> = {};
  const despues: Record<string, string> = {};
  for (const campo of camposCliente) {
    if (datos[campo] === actual[campo]) continue;
    antes[campo] = textoCampo(campo, actual[campo]);
    despues[campo] = textoCampo(campo, datos[campo]);
  }
  if (Object.keys(despues).length === 0) return;

  const rastro = armarRastro(entrada, dependencias, {
    accion: 'editar_cliente',
    entidad: 'cliente',
    entidadId: actual.id,
    operacion: 'actualizar',
    valorAnterior: antes,
    valorNuevo: despues,
  });
  await dependencias.repositorio.guardarCambiosCliente({ ...actual, ...datos }, rastro);
}

export interface EntradaBajaCliente extends ContextoAccion {
  clienteId: string;
  motivo: string;
}

/** Solo sin deuda: un cliente dado de baja sale de las listas, pero sus ventas y su libreta se quedan. */
export async function darDeBajaCliente(entrada: EntradaBajaCliente, dependencias: DependenciasClientes): Promise<void> {
  await anularEntidad(entrada, dependencias, {
    accion: 'anular_cliente',
    entidad: 'cliente',
    exigirPermiso: () => exigirPermiso(entrada, dependencias.usuarios, CLAVE_CLIENTES),
    buscarVigente: () => buscarClienteVigente(entrada.negocioId, entrada.clienteId, dependencias),
    revisar: async (cliente) => {
      if ((await dependencias.repositorio.leerSaldoCliente(entrada.negocioId, cliente.id)) !== 0)
        throw new ErrorDominio('cliente_con_saldo', 'El cliente todavía debe');
    },
    valorAnterior: (cliente) => ({ nombre: cliente.nombre }),
    guardar: (a, rastro) => dependencias.repositorio.guardarBajaCliente(a.negocioId, a.id, a, rastro),
  });
}

// ---------------------------------------------------------- regla de crédito

export interface EntradaRevisarCredito {
  actor: ContextoAccion;
  permisos: Permisos;
  clienteId: string | null;
  fiadoCentavos: number;
  autorizaCreditoId: string | null;
}

/**
 * La regla que pasa toda venta con fiado. Dentro del límite no deja nada; por
 * encima devuelve el rastro de quien autorizó, para el lote de la venta.
 */
export async function revisarCredito(entrada: EntradaRevisarCredito, dependencias: DependenciasClientes): Promise<Rastro | null> {
  const { actor, permisos, clienteId, fiadoCentavos } = entrada;
  if (!esEnteroSeguro(fiadoCentavos) || fiadoCentavos < 0)
    throw new ErrorDominio('monto_invalido', `Fiado inválido: ${String(fiadoCentavos)}`);
  if (clienteId === null || clienteId === '') {
    if (fiadoCentavos > 0) throw new ErrorDominio('fiado_sin_cliente', 'Fiado sin cliente');
    return null;
  }
  const cliente = await buscarClienteVigente(actor.negocioId, clienteId, dependencias);
  if (fiadoCentavos === 0) return null;
  if (!puedeEscribir(permisos, CLAVE_FIADO_ABONOS)) throw errorSinPermiso();

  const saldo = await dependencias.repositorio.leerSaldoCliente(actor.negocioId, cliente.id);
  const nuevo = saldo + fiadoCentavos;
  if (nuevo <= cliente.limiteCreditoCentavos) return null;

  const autorizador = await resolverAutorizacion(
    actor,
    permisos,
    entrada.autorizaCreditoId,
    (p) => puedeHacer(p, 'autorizar_credito'),
    dependencias.usuarios,
  );
  if (autorizador === null) throw new ErrorDominio('credito_excedido', 'El fiado pasa del límite sin autorización');
  return armarRastro({ ...actor, actorId: autorizador }, dependencias, {
    accion: 'autorizar_credito',
    entidad: 'cliente',
    entidadId: cliente.id,
    valorAnterior: { saldoCentavos: saldo },
    valorNuevo: { saldoCentavos: nuevo, limiteCreditoCentavos: cliente.limiteCreditoCentavos, atendio: actor.actorId },
  });
}

// ------------------------------------------------------------------ abonos

export interface EntradaRegistrarAbono extends ContextoAccion {
  clienteId: string;
  montoCentavos: number;
  forma: FormaAbono;
}

export interface ResultadoAbono extends CalculoAbono {
  movimientoId: string;
  /** Lo que queda debiendo. */
  saldoCentavos: number;
}

export async function registrarAbono(entrada: EntradaRegistrarAbono, dependencias: DependenciasClientes): Promise<ResultadoAbono> {
  await exigirPermiso(entrada, dependencias.usuarios, CLAVE_FIADO_ABONOS);
  if (!esFormaAbono(entrada.forma)) throw new Error(`Forma de pago no válida: ${String(entrada.forma)}`);
  const cliente = await buscarClienteVigente(entrada.negocioId, entrada.clienteId, dependencias);
  const saldo = await dependencias.repositorio.leerSaldoCliente(entrada.negocioId, cliente.id);
  const calculo = calcularAbono(saldo, entrada.montoCentavos, entrada.forma);
  const sesion = await dependencias.repositorio.leerSesionAbierta(entrada.negocioId);
  if (entrada.forma === 'efectivo' && !sesion) throw new ErrorDominio('caja_cerrada', 'La caja está cerrada');

  const ahora = dependencias.reloj();
  const movimiento: MovimientoFiado = {
    id: dependencias.generarId(),
    negocioId: entrada.negocioId,
    clienteId: cliente.id,
    usuarioId: entrada.actorId,
    montoCentavos: -calculo.aplicadoCentavos,
    tipo: 'abono',
    ventaId: null,
    sesionCajaId: sesion?.id ?? null,
    motivo: null,
    formaPago: entrada.forma,
    redondeoEfectivoCentavos: calculo.redondeoCentavos,
    anulaId: null,
    creadoEn: ahora,
  };
  const efectivo: MovimientoEfectivo | null =
    entrada.forma === 'efectivo' && sesion
      ? {
          id: dependencias.generarId(),
          negocioId: entrada.negocioId,
          sesionCajaId: sesion.id,
          usuarioId: entrada.actorId,
          montoCentavos: calculo.cobradoCentavos,
          tipo: 'abono',
          motivo: null,
          creadoEn: ahora,
        }
      : null;
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'registrar_abono',
    entidad: 'cliente',
    entidadId: cliente.id,
    valorNuevo: { aplicadoCentavos: calculo.aplicadoCentavos, cobradoCentavos: calculo.cobradoCentavos, forma: entrada.forma },
    soloCambios: [creado('movimiento_fiado', movimiento.id), ...(efectivo ? [creado('movimiento_efectivo', efectivo.id)] : [])],
  });
  await dependencias.repositorio.guardarMovimientoFiado(movimiento, efectivo, rastro);
  return { movimientoId: movimiento.id, ...calculo, saldoCentavos: saldo - calculo.aplicadoCentavos };
}

export interface EntradaAnularAbono extends ContextoAccion {
  movimientoId: string;
  motivo: string;
}

/** La deuda regresa por lo aplicado y de la caja sale todo el efectivo que entró. */
export async function anularAbono(entrada: EntradaAnularAbono, dependencias: DependenciasClientes): Promise<void> {
  const permisos = await exigirPermiso(entrada, dependencias.usuarios, CLAVE_FIADO_ABONOS);
  if (!puedeHacer(permisos, 'anular_ventas')) throw errorSinPermiso();
  const motivo = exigirMotivo(entrada.motivo);
  const abono =
    typeof entrada.movimientoId === 'string' ? await dependencias.repositorio.leerMovimientoFiado(entrada.negocioId, entrada.movimientoId) : null;
  if (!abono || abono.tipo !== 'abono') throw new ErrorDominio('abono_no_encontrado', `No existe el abono ${String(entrada.movimientoId)}`);
  if (await dependencias.repositorio.abonoAnulado(entrada.negocioId, abono.id)) throw new ErrorDominio('abono_anulado', 'El abono ya está anulado');

  const aplicado = -abono.montoCentavos;
  const enEfectivo = abono.formaPago === 'efectivo';
  const sesion = enEfectivo ? await dependencias.repositorio.leerSesionAbierta(entrada.negocioId) : null;
  const sale = aplicado + abono.redondeoEfectivoCentavos;
  if (enEfectivo) {
    if (!sesion) throw new ErrorDominio('caja_cerrada', 'La caja está cerrada');
    if (sale > (await dependencias.repositorio.leerEfectivoEsperado(entrada.negocioId, sesion.id)))
      throw new ErrorDominio('efectivo_insuficiente', 'No hay tanto efectivo en la caja');
  }

  const ahora = dependencias.reloj();
  const movimiento: MovimientoFiado = {
    id: dependencias.generarId(),
    negocioId: entrada.negocioId,
    clienteId: abono.clienteId,
    usuarioId: entrada.actorId,
    montoCentavos: aplicado,
    tipo: 'anulacion',
    ventaId: null,
    sesionCajaId: sesion?.id ?? null,
    motivo,
    formaPago: null,
    redondeoEfectivoCentavos: 0,
    anulaId: abono.id,
    creadoEn: ahora,
  };
  const efectivo: MovimientoEfectivo | null = sesion
    ? {
        id: dependencias.generarId(),
        negocioId: entrada.negocioId,
        sesionCajaId: sesion.id,
        usuarioId: entrada.actorId,
        montoCentavos: -sale,
        tipo: 'anulacion',
        motivo,
        creadoEn: ahora,
      }
    : null;
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'anular_abono',
    entidad: 'cliente',
    entidadId: abono.clienteId,
    valorNuevo: { aplicadoCentavos: aplicado },
    motivo,
    soloCambios: [creado('movimiento_fiado', movimiento.id), ...(efectivo ? [creado('movimiento_efectivo', efectivo.id)] : [])],
  });
  await dependencias.repositorio.guardarMovimientoFiado(movimiento, efectivo, rastro);
}

export interface EntradaAjustarSaldo extends ContextoAccion {
  clienteId: string;
  /** Positivo sube la deuda, negativo la baja. */
  montoCentavos: number;
  motivo: string;
}

/** No mueve dinero de la caja. */
export async function ajustarSaldo(entrada: EntradaAjustarSaldo, dependencias: DependenciasClientes): Promise<{ saldoCentavos: number }> {
  const permisos = await exigirPermiso(entrada, dependencias.usuarios, CLAVE_FIADO_ABONOS);
  if (!puedeHacer(permisos, 'autorizar_credito')) throw errorSinPermiso();
  const motivo = exigirMotivo(entrada.motivo);
  const monto: unknown = entrada.montoCentavos;
  if (!esEnteroSeguro(monto) || monto === 0) throw new ErrorDominio('monto_invalido', `Ajuste inválido: ${String(monto)}`);
  const cliente = await buscarClienteVigente(entrada.negocioId, entrada.clienteId, dependencias);
  const saldo = await dependencias.repositorio.leerSaldoCliente(entrada.negocioId, cliente.id);
  const nuevo = saldo + monto;
  if (nuevo < 0) throw new ErrorDominio('abono_excede_saldo', 'El ajuste deja el saldo en negativo');
  if (!esEnteroSeguro(nuevo)) throw new ErrorDominio('monto_invalido', 'Ajuste fuera de rango');

  const movimiento: MovimientoFiado = {
    id: dependencias.generarId(),
    negocioId: entrada.negocioId,
    clienteId: cliente.id,
    usuarioId: entrada.actorId,
    montoCentavos: monto,
    tipo: 'ajuste',
    ventaId: null,
    sesionCajaId: null,
    motivo,
    formaPago: null,
    redondeoEfectivoCentavos: 0,
    anulaId: null,
    creadoEn: dependencias.reloj(),
  };
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'ajustar_saldo',
    entidad: 'cliente',
    entidadId: cliente.id,
    valorAnterior: { saldoCentavos: saldo },
    valorNuevo: { saldoCentavos: nuevo },
    motivo,
    soloCambios: [creado('movimiento_fiado', movimiento.id)],
  });
  await dependencias.repositorio.guardarMovimientoFiado(movimiento, null, rastro);
  return { saldoCentavos: nuevo };
}
