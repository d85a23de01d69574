// Operaciones de gastos y sus categorías. Cada una revisa el permiso, valida,
// arma sus registros y escribe un solo lote con su rastro; lo pagado con el
// efectivo del cajón entra a la sesión abierta como salida o entrada. Solo se
// encola el gasto: su documento lleva consigo sus movimientos de efectivo.
import { anularEntidad,
  armarRastro,
  ErrorDominio,
  esEnteroSeguro,
  exigirPermiso,
  type ContextoAccion,
  type ValorAuditable,
} from '../../nucleo';
import type { SesionCaja } from '../caja';
import type { DependenciasGastos } from './dependencias';
import { limitesGasto, validarFechaCompra } from './reglas';
import type { CategoriaGasto, FormaPagoGasto, Gasto, MovimientoEfectivoGasto } from './tipos';

export const CLAVE_GASTOS = 'contabilidad.gastos';

function exigirNombreCategoria(nombre: unknown): string {
  const limpio = typeof nombre === 'string' ? nombre.trim() : '';
  if (limpio.length < 1 || limpio.length > limitesGasto.nombreCategoria)
    throw new ErrorDominio('nombre_invalido', 'Nombre de categoría vacío o muy largo');
  return limpio;
}

function exigirMotivo(motivo: unknown): string {
  const limpio = typeof motivo === 'string' ? motivo.trim() : '';
  if (limpio === '') throw new ErrorDominio('motivo_requerido', 'Falta el motivo');
  return limpio;
}

function exigirMontoGasto(monto: unknown): number {
  if (!esEnteroSeguro(monto) || monto <= 0) throw new ErrorDominio('monto_invalido', `Monto inválido: ${String(monto)}`);
  return monto;
}

function exigirConcepto(concepto: unknown): string {
  const limpio = typeof concepto === 'string' ? concepto.trim() : '';
  if (limpio.length < 1 || limpio.length > limitesGasto.concepto)
    throw new ErrorDominio('concepto_invalido', 'Concepto vacío o muy largo');
  return limpio;
}

async function exigirCategoriaActiva(dependencias: DependenciasGastos, negocioId: string, id: unknown): Promise<CategoriaGasto> {
  const categoria = typeof id === 'string' ? await dependencias.repositorio.buscarCategoriaGasto(negocioId, id) : null;
  if (!categoria || categoria.anuladoEn !== null)
    throw new ErrorDominio('categoria_no_encontrada', `No hay categoría activa ${String(id)}`);
  return categoria;
}

async function exigirSesion(dependencias: DependenciasGastos, negocioId: string): Promise<SesionCaja> {
  const sesion = await dependencias.repositorio.leerSesionAbierta(negocioId);
  if (!sesion) throw new ErrorDominio('caja_cerrada', 'La caja está cerrada');
  return sesion;
}

async function exigirEfectivo(dependencias: DependenciasGastos, sesion: SesionCaja, monto: number): Promise<void> {
  if (monto > (await dependencias.repositorio.leerEfectivoEsperado(sesion.negocioId, sesion.id)))
    throw new ErrorDominio('efectivo_insuficiente', 'No hay tanto efectivo en la caja');
}

async function exigirGastoVigente(dependencias: DependenciasGastos, negocioId: string, id: unknown): Promise<Gasto> {
  const gasto = typeof id === 'string' ? await dependencias.repositorio.buscarGasto(negocioId, id) : null;
  if (!gasto) throw new ErrorDominio('gasto_no_encontrado', `No existe el gasto ${String(id)}`);
  if (gasto.anuladoEn !== null) throw new ErrorDominio('gasto_anulado', `El gasto ${gasto.id} ya está anulado`);
  return gasto;
}

function movimiento(
  entrada: ContextoAccion,
  dependencias: DependenciasGastos,
  sesion: SesionCaja,
  gastoId: string,
  montoCentavos: number,
  motivo: string,
  creadoEn: string,
): MovimientoEfectivoGasto {
  return {
    id: dependencias.generarId(),
    negocioId: entrada.negocioId,
    sesionCajaId: sesion.id,
    usuarioId: entrada.actorId,
    gastoId,
    montoCentavos,
    tipo: montoCentavos < 0 ? 'salida' : 'entrada',
    motivo,
    creadoEn,
  };
}

// ---------------------------------------------------------------- categorías

export async function crearCategoriaGasto(entrada: ContextoAccion & { nombre: string }, dependencias: DependenciasGastos): Promise<{ id: string }> {
  await exigirPermiso(entrada, dependencias.usuarios, CLAVE_GASTOS);
  const nombre = exigirNombreCategoria(entrada.nombre);
  if (await dependencias.repositorio.existeCategoriaGastoConNombre(entrada.negocioId, nombre))
    throw new ErrorDominio('categoria_repetida', `Ya hay una categoría ${nombre}`);
  const id = dependencias.generarId();
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'crear_categoria_gasto',
    entidad: 'categoria_gasto',
    entidadId: id,
    operacion: 'crear',
    valorNuevo: { nombre },
  });
  await dependencias.repositorio.guardarCategoriaGastoNueva(
    {
      id,
      negocioId: entrada.negocioId,
      nombre,
      anuladoEn: null,
      anuladoPor: null,
      motivoAnulacion: null,
      creadoEn: rastro.bitacora.creadoEn,
      version: 1,
    },
    rastro,
  );
  return { id };
}

export async function renombrarCategoriaGasto(
  entrada: ContextoAccion & { categoriaId: string; nombre: string },
  dependencias: DependenciasGastos,
): Promise<void> {
  await exigirPermiso(entrada, dependencias.usuarios, CLAVE_GASTOS);
  const nombre = exigirNombreCategoria(entrada.nombre);
  const categoria = await exigirCategoriaActiva(dependencias, entrada.negocioId, entrada.categoriaId);
  // Solo un cambio de mayúsculas también se escribe: la comparación es exacta.
  if (nombre === categoria.nombre) return;
  if (await dependencias.repositorio.existeCategoriaGastoConNombre(entrada.negocioId, nombre, categoria.id))
    throw new ErrorDominio('categoria_repetida', `Ya hay una categoría ${nombre}`);
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'editar_categoria_gasto',
    entidad: 'categoria_gasto',
    entidadId: categoria.id,
    operacion: 'actualizar',
    valorAnterior: { nombre: categoria.nombre },
    valorNuevo: { nombre },
  });
  await dependencias.repositorio.guardarNombreCategoriaGasto({ ...categoria, nombre }, rastro);
}

export async function darDeBajaCategoriaGasto(
  entrada: ContextoAccion & { categoriaId: string; motivo: string },
  dependencias: DependenciasGastos,
): Promise<void> {
  await anularEntidad(entrada, dependencias, {
    accion: 'anular_categoria_gasto',
    entidad: 'categoria_gasto',
    exigirPermiso: () => exigirPermiso(entrada, dependencias.usuarios, CLAVE_GASTOS),
    buscarVigente: () => exigirCategoriaActiva(dependencias, entrada.negocioId, entrada.categoriaId),
    valorAnterior: (categoria) => ({ nombre: categoria.nombre }),
    guardar: (a, rastro) => dependencias.repositorio.guardarBajaCategoriaGasto({ ...a, categoriaId: a.id }, rastro),
  });
}

// ---------------------------------------------------------------- gastos

export interface EntradaRegistrarGasto extends ContextoAccion {
  fecha: string;
  concepto: string;
  categoriaId: string;
  formaPago: FormaPagoGasto;
  montoCentavos: number;
  saleDeCaja: boolean;
}

export async function registrarGasto(entrada: EntradaRegistrarGasto, dependencias: DependenciasGastos): Promise<{ gastoId: string }> {
  await exigirPermiso(entrada, dependencias.usuarios, CLAVE_GASTOS);
  const monto = exigirMontoGasto(entrada.montoCentavos);
  const concepto = exigirConcepto(entrada.concepto);
  if (entrada.formaPago !== 'efectivo' && entrada.formaPago !== 'transferencia')
    throw new Error(`Forma de pago no válida: ${String(entrada.formaPago)}`);
  if (typeof entrada.saleDeCaja !== 'boolean') throw new Error('Falta decir si sale de la caja');
  if (entrada.saleDeCaja && entrada.formaPago !== 'efectivo')
    throw new ErrorDominio('sale_de_caja_invalido', 'Solo el efectivo sale de la caja');
  const ahora = dependencias.reloj();
  const fecha = validarFechaCompra(entrada.fecha, ahora, dependencias.zonaHoraria);
  const categoria = await exigirCategoriaActiva(dependencias, entrada.negocioId, entrada.categoriaId);

  const gastoId = dependencias.generarId();
  let salida: MovimientoEfectivoGasto | null = null;
  if (entrada.saleDeCaja) {
    const sesion = await exigirSesion(dependencias, entrada.negocioId);
    await exigirEfectivo(dependencias, sesion, monto);
    salida = movimiento(entrada, dependencias, sesion, gastoId, -monto, `Gasto: ${concepto}`, ahora);
  }
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'registrar_gasto',
    entidad: 'gasto',
    entidadId: gastoId,
    operacion: 'crear',
    valorNuevo: { montoCentavos: monto, formaPago: entrada.formaPago, saleDeCaja: entrada.saleDeCaja },
  });
  await dependencias.repositorio.guardarGasto(
    {
      id: gastoId,
      negocioId: entrada.negocioId,
      usuarioId: entrada.actorId,
      fecha,
      concepto,
      categoriaGastoId: categoria.id,
      formaPago: entrada.formaPago,
      montoCentavos: monto,
      saleDeCaja: entrada.saleDeCaja,
      anuladoEn: null,
      anuladoPor: null,
      motivoAnulacion: null,
      creadoEn: ahora,
    },
    salida,
    rastro,
  );
  return { gastoId };
}

export interface EntradaEditarGasto extends ContextoAccion {
  gastoId: string;
  fecha: string;
  concepto: string;
  categoriaId: string;
  montoCentavos: number;
}

export async function editarGasto(entrada: EntradaEditarGasto, dependencias: DependenciasGastos): Promise<void> {
  await exigirPermiso(entrada, dependencias.usuarios, CLAVE_GASTOS);
  const monto = exigirMontoGasto(entrada.montoCentavos);
  const concepto = exigirConcepto(entrada.concepto);
  const gasto = await exigirGastoVigente(dependencias, entrada.negocioId, entrada.gastoId);
  const ahora = dependencias.reloj();
  // Un gasto viejo se puede corregir sin tocar su día.
  const fecha = entrada.fecha === gasto.fecha ? gasto.fecha : validarFechaCompra(entrada.fecha, ahora, dependencias.zonaHoraria);
  const categoriaNueva =
    entrada.categoriaId === gasto.categoriaGastoId ? null : await exigirCategoriaActiva(dependencias, entrada.negocioId, entrada.categoriaId);

  const anterior: Record<string, ValorAuditable> = {};
  const nuevo: Record<string, ValorAuditable> = {};
  if (concepto !== gasto.concepto) {
    anterior['concepto'] = gasto.concepto;
    nuevo['concepto'] = concepto;
  }
  if (categoriaNueva) {
    const vieja = await dependencias.repositorio.buscarCategoriaGasto(entrada.negocioId, gasto.categoriaGastoId);
    anterior['categoria'] = vieja?.nombre ?? gasto.categoriaGastoId;
    nuevo['categoria'] = categoriaNueva.nombre;
  }
  if (fecha !== gasto.fecha) {
    anterior['fecha'] = gasto.fecha;
    nuevo['fecha'] = fecha;
  }
  if (monto !== gasto.montoCentavos) {
    anterior['montoCentavos'] = gasto.montoCentavos;
    nuevo['montoCentavos'] = monto;
  }
  if (Object.keys(nuevo).length === 0) return;

  const diferencia = monto - gasto.montoCentavos;
  let ajuste: MovimientoEfectivoGasto | null = null;
  if (gasto.saleDeCaja && diferencia !== 0) {
    const sesion = await exigirSesion(dependencias, entrada.negocioId);
    if (diferencia > 0) await exigirEfectivo(dependencias, sesion, diferencia);
    ajuste = movimiento(entrada, dependencias, sesion, gasto.id, -diferencia, `Ajuste del gasto: ${concepto}`, ahora);
  }
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'editar_gasto',
    entidad: 'gasto',
    entidadId: gasto.id,
    operacion: 'actualizar',
    valorAnterior: anterior,
    valorNuevo: nuevo,
  });
  await dependencias.repositorio.guardarCambiosGasto(
    { ...gasto, fecha, concepto, categoriaGastoId: categoriaNueva?.id ?? gasto.categoriaGastoId, montoCentavos: monto },
    ajuste,
    rastro,
  );
}

export async function anularGasto(entrada: ContextoAccion & { gastoId: string; motivo: string }, dependencias: DependenciasGastos): Promise<void> {
  await exigirPermiso(entrada, dependencias.usuarios, CLAVE_GASTOS);
  const motivo = exigirMotivo(entrada.motivo);
  const gasto = await exigirGastoVigente(dependencias, entrada.negocioId, entrada.gastoId);
  const ahora = dependencias.reloj();
  let regreso: MovimientoEfectivoGasto | null = null;
  if (gasto.saleDeCaja) {
    // El dinero vuelve a la sesión abierta ahora, aunque salió en otra ya cortada.
    const sesion = await exigirSesion(dependencias, entrada.negocioId);
    regreso = movimiento(entrada, dependencias, sesion, gasto.id, gasto.montoCentavos, `Anulación del gasto: ${gasto.concepto}`, ahora);
  }
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'anular_gasto',
    entidad: 'gasto',
    entidadId: gasto.id,
    operacion: 'actualizar',
    valorAnterior: { montoCentavos: gasto.montoCentavos },
    motivo,
  });
  await dependencias.repositorio.guardarAnulacionGasto(
    { negocioId: entrada.negocioId, gastoId: gasto.id, anuladoEn: rastro.bitacora.creadoEn, anuladoPor: entrada.actorId, motivo },
    regreso,
    rastro,
  );
}
