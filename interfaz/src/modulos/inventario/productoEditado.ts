// El guardado del editor de productos: el producto con sus empaques, sus
// precios por cantidad y sus precios de lista en un solo lote, con una fila de
// bitácora por cambio. Todo se revisa antes de escribir.
import {
  armarRastro,
  ErrorDominio,
  exigirPermiso,
  type CambioAuditado,
  type ContextoAccion,
  type Rastro,
} from '../../nucleo';
import {
  CLAVE_PRODUCTOS,
  diferenciaArticulo,
  exigirCambiarPrecios,
  productoNoEncontrado,
  revisarPresentaciones,
  validarArticuloConUnidad,
  validarExistenciaInicial,
} from './articulos';
import type { DependenciasProducto } from './dependencias';
import {
  describirPreciosCantidad,
  motivoPresentacionQuitada,
  textoCampoPresentacion,
  validarPreciosCantidad,
  validarPreciosLista,
  validarPresentacion,
} from './reglas';
import { sinCambiosPrecios, type CambiosPrecios } from './repositorio';
import type {
  Articulo,
  DatosArticulo,
  DatosPresentacion,
  EntradaPrecioLista,
  Escalon,
  MovimientoInicial,
  Presentacion,
  PresentacionValidada,
} from './tipos';

export interface PresentacionEditada {
  /** Null para un empaque nuevo. */
  id: string | null;
  datos: DatosPresentacion;
}

export interface EntradaProductoEditado {
  /** Null para un producto nuevo. */
  articuloId: string | null;
  datos: DatosArticulo;
  existenciaInicialMilesimas?: number;
  presentaciones: readonly PresentacionEditada[];
  /** Ausente: los guardados no se tocan; vacío: se quitan todos. */
  preciosCantidad?: readonly Escalon[] | null;
  preciosLista?: readonly EntradaPrecioLista[] | null;
}

const CAMPOS_PRESENTACION = [
  'nombre',
  'factorMilesimas',
  'codigo',
  'precioCentavos',
  'costoCentavos',
  'seVende',
] as const satisfies readonly (keyof PresentacionValidada)[];

function textosPresentacion(id: string, p: PresentacionValidada, campos: readonly (keyof PresentacionValidada)[]) {
  const valores: Record<string, string> = { presentacionId: id };
  for (const campo of campos) valores[campo] = textoCampoPresentacion(campo, p[campo]);
  return valores;
}

const textoPrecio = (precio: number | null) => (precio === null ? 'sin precio' : String(precio));

export async function guardarProductoEditado(
  entrada: ContextoAccion & EntradaProductoEditado,
  d: DependenciasProducto,
): Promise<{ id: string }> {
  const { negocioId } = entrada;
  const repo = d.repositorio;
  const permisos = await exigirPermiso(entrada, d.usuarios, CLAVE_PRODUCTOS);

  let guardado: Articulo | null = null;
  if (entrada.articuloId !== null) {
    guardado = await repo.buscarArticulo(negocioId, entrada.articuloId);
    if (!guardado || guardado.anuladoEn !== null) throw productoNoEncontrado();
  }
  const articuloId = guardado?.id ?? null;
  const revisor = (codigo: string) => repo.codigoDeOtroProducto(negocioId, codigo, articuloId);
  const { datos, unidad } = await validarArticuloConUnidad(negocioId, entrada.datos, repo, revisor);
  const id = guardado?.id ?? d.generarId();

  let inicial = 0;
  if (!guardado) inicial = validarExistenciaInicial(entrada.existenciaInicialMilesimas ?? 0, unidad);

  // Empaques: los que traen id deben ser vigentes de este producto y venir una sola vez.
  const vigentes = guardado ? await repo.listarPresentaciones(negocioId, guardado.id) : [];
  const porId = new Map(vigentes.map((p) => [p.id, p]));
  const vistos = new Set<string>();
  for (const p of entrada.presentaciones) {
    if (p.id === null) continue;
    if (!porId.has(p.id) || vistos.has(p.id)) throw new ErrorDominio('presentacion_no_encontrada', 'Presentación no encontrada');
    vistos.add(p.id);
  }
  const validadas = entrada.presentaciones.map((p) => ({ id: p.id, datos: validarPresentacion(p.datos, unidad) }));
  await revisarPresentaciones(datos, validadas.map((p) => p.datos), revisor);

  const escalones =
    entrada.preciosCantidad == null
      ? null
      : validarPreciosCantidad(entrada.preciosCantidad, datos.precioCentavos, unidad?.permiteFraccion ?? false);

  let preciosLista: (EntradaPrecioLista & { listaNombre: string })[] | null = null;
  if (entrada.preciosLista != null) {
    preciosLista = [];
    for (const p of validarPreciosLista(entrada.preciosLista)) {
      const lista = await repo.buscarListaPrecios(negocioId, p.listaPreciosId);
      if (!lista || lista.anuladoEn !== null) throw new ErrorDominio('lista_no_encontrada', 'La lista de precios no existe');
      preciosLista.push({ ...p, listaNombre: lista.nombre });
    }
  }

  // ------------------------------------------------------------ bitácora
  // Cada fila es del producto; la primera encola además el documento del
  // producto, y las demás solo a sí mismas: el producto sube una sola vez.
  const rastros: Rastro[] = [];
  const auditar = (cambio: Omit<CambioAuditado, 'entidad' | 'entidadId' | 'operacion'>) => {
    const primera = rastros.length === 0;
    rastros.push(
      armarRastro(entrada, d, {
        ...cambio,
        entidad: 'articulo',
        entidadId: id,
        operacion: primera ? (guardado ? 'actualizar' : 'crear') : null,
        otrosCambios: primera ? cambio.otrosCambios : [],
      }),
    );
  };
  const exigirPrecios = () => {
    if (guardado) exigirCambiarPrecios(permisos);
  };

  let articuloNuevo: Articulo | null = null;
  let articuloCambiado: Articulo | null = null;
  let movimiento: MovimientoInicial | null = null;
  if (!guardado) {
    articuloNuevo = { id, negocioId, anuladoEn: null, ...datos };
    if (inicial > 0) movimiento = { id: d.generarId(), articuloId: id, cantidadMilesimas: inicial, usuarioId: entrada.actorId };
    auditar({
      accion: 'crear_articulo',
      valorNuevo: { nombre: datos.nombre, precioCentavos: String(datos.precioCentavos), llevaIva: String(datos.llevaIva) },
      otrosCambios: movimiento ? [{ entidad: 'movimiento_inventario', entidadId: movimiento.id, operacion: 'crear' }] : [],
    });
  } else {
    const diferencia = diferenciaArticulo(guardado, datos);
    if (diferencia) {
      if (diferencia.cambioPrecio) exigirCambiarPrecios(permisos);
      articuloCambiado = { ...guardado, ...datos };
      auditar({
        accion: diferencia.cambioPrecio ? 'cambiar_precio' : 'editar_articulo',
        valorAnterior: diferencia.anterior,
        valorNuevo: diferencia.nuevo,
      });
    }
  }

  const presentacionesNuevas: Presentacion[] = [];
  for (const p of validadas) {
    if (p.id !== null) continue;
    const nueva: Presentacion = { id: d.generarId(), negocioId, articuloId: id, anuladoEn: null, ...p.datos };
    presentacionesNuevas.push(nueva);
    auditar({ accion: 'crear_presentacion', valorNuevo: textosPresentacion(nueva.id, p.datos, CAMPOS_PRESENTACION) });
  }

  const presentacionesCambiadas: Presentacion[] = [];
  for (const p of validadas) {
    if (p.id === null) continue;
    const antes = porId.get(p.id)!;
    const cambiados = CAMPOS_PRESENTACION.filter((campo) => antes[campo] !== p.datos[campo]);
    if (cambiados.length === 0) continue;
    const cambioPrecio = cambiados.includes('precioCentavos');
    if (cambioPrecio) exigirPrecios();
    presentacionesCambiadas.push({ ...antes, ...p.datos });
    auditar({
      accion: cambioPrecio ? 'cambiar_precio' : 'editar_presentacion',
      valorAnterior: textosPresentacion(antes.id, antes, cambiados),
      valorNuevo: textosPresentacion(antes.id, p.datos, cambiados),
    });
  }

  const presentacionesAnuladas: string[] = [];
  for (const antes of vigentes) {
    if (vistos.has(antes.id)) continue;
    presentacionesAnuladas.push(antes.id);
    auditar({
      accion: 'anular_presentacion',
      valorAnterior: { presentacionId: antes.id, nombre: antes.nombre },
      motivo: motivoPresentacionQuitada,
    });
  }

  const precios: CambiosPrecios = sinCambiosPrecios();
  if (escalones) {
    const guardados = guardado ? await repo.listarPreciosCantidad(negocioId, guardado.id) : [];
    const porDesde = new Map(guardados.map((e) => [e.desdeMilesimas, e]));
    const pedidos = new Set(escalones.map((e) => e.desdeMilesimas));
    for (const e of escalones) {
      const antes = porDesde.get(e.desdeMilesimas);
      if (!antes) precios.escalonesNuevos.push({ id: d.generarId(), ...e });
      else if (antes.precioCentavos !== e.precioCentavos) precios.escalonesCambiados.push({ id: antes.id, precioCentavos: e.precioCentavos });
    }
    for (const antes of guardados) if (!pedidos.has(antes.desdeMilesimas)) precios.escalonesAnulados.push({ id: antes.id });
    if (precios.escalonesNuevos.length + precios.escalonesCambiados.length + precios.escalonesAnulados.length > 0) {
      exigirPrecios();
      auditar({
        accion: 'cambiar_precio',
        valorAnterior: { preciosCantidad: describirPreciosCantidad(guardados) },
        valorNuevo: { preciosCantidad: describirPreciosCantidad(escalones) },
      });
    }
  }

  if (preciosLista) {
    const guardados = guardado ? await repo.listarPreciosLista(negocioId, guardado.id) : [];
    const porLista = new Map(guardados.map((p) => [p.listaPreciosId, p]));
    const pedidas = new Set(preciosLista.map((p) => p.listaPreciosId));
    const auditarLista = (lista: string, antes: number | null, despues: number | null) => {
      exigirPrecios();
      auditar({
        accion: 'cambiar_precio',
        valorAnterior: { lista, precioCentavos: textoPrecio(antes) },
        valorNuevo: { lista, precioCentavos: textoPrecio(despues) },
      });
    };
    for (const p of preciosLista) {
      const antes = porLista.get(p.listaPreciosId);
      if (!antes) {
        precios.listaNuevos.push({ id: d.generarId(), listaPreciosId: p.listaPreciosId, precioCentavos: p.precioCentavos });
        auditarLista(p.listaNombre, null, p.precioCentavos);
      } else if (antes.precioCentavos !== p.precioCentavos) {
        precios.listaCambiados.push({ id: antes.id, precioCentavos: p.precioCentavos });
        auditarLista(p.listaNombre, antes.precioCentavos, p.precioCentavos);
      }
    }
    for (const antes of guardados) {
      if (pedidas.has(antes.listaPreciosId)) continue;
      precios.listaAnulados.push({ id: antes.id });
      auditarLista(antes.listaNombre || antes.listaPreciosId, antes.precioCentavos, null);
    }
  }

  if (rastros.length === 0) return { id };
  await repo.guardarProducto({
    negocioId,
    articuloId: id,
    actorId: entrada.actorId,
    articuloNuevo,
    movimiento,
    articuloCambiado,
    presentacionesNuevas,
    presentacionesCambiadas,
    presentacionesAnuladas,
    precios,
    rastros,
  });
  return { id };
}
