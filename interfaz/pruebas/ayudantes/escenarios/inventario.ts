// Un negocio con catálogo sobre el host real: el de las pruebas de usuarios,
// con las unidades base, un encargado que cambia el catálogo pero no precios,
// un cajero que solo lo ve, y atajos para leer lo que quedó escrito.
import { ErrorDominio } from '../../../src/nucleo';
import { crearRol, crearUsuario } from '../../../src/modulos/usuarios';
import {
  crearUnidadesBase,
  dependenciasCatalogo,
  dependenciasProducto,
  listarUnidades,
  type DependenciasCatalogo,
  type DependenciasProducto,
} from '../../../src/modulos/inventario';
import { abrirEscenario, DISPOSITIVO, DUENO, NEGOCIO, type Escenario, type Fila } from './usuarios';

export { DISPOSITIVO, DUENO, NEGOCIO };
export type { Fila };

export interface EscenarioCatalogo extends Escenario {
  catalogo: DependenciasCatalogo;
  producto: DependenciasProducto;
  /** Escribe en productos y categorías, sin `cambiar_precios`. */
  encargado: string;
  /** Solo lee el catálogo (rol base "Cajero"). */
  cajero: string;
  unidades: { pieza: string; kilo: string; litro: string; metro: string };
  /** Cuenta de filas de bitácora y cola, para ver que algo no escribió. */
  huella(): Promise<Fila>;
}

export async function abrirEscenarioCatalogo(): Promise<EscenarioCatalogo> {
  const e = await abrirEscenario();
  const comun = { reloj: e.reloj, generarId: e.deps.generarId };
  const catalogo = { ...dependenciasCatalogo(e.adaptador), ...comun };
  const producto = { ...dependenciasProducto(e.adaptador), ...comun };
  await crearUnidadesBase(e.adaptador, { negocioId: NEGOCIO, generarId: e.deps.generarId, ahora: e.reloj() });
  const lista = await listarUnidades(e.adaptador, NEGOCIO);
  const unidad = (nombre: string) => lista.find((u) => u.nombre === nombre)!.id;

  const dueno = e.como(DUENO);
  const { id: rolEncargado } = await crearRol(
    { ...dueno, nombre: 'Encargado', niveles: { 'inventario.productos': 'escritura', 'inventario.categorias': 'escritura' } },
    e.deps,
  );
  const encargado = (await crearUsuario({ ...dueno, nombre: 'Elsa', rolId: rolEncargado, pin: '1357' }, e.deps)).id;
  const cajero = (await crearUsuario({ ...dueno, nombre: 'Carlos', rolId: e.roles.cajero, pin: '2468' }, e.deps)).id;

  return {
    ...e,
    catalogo,
    producto,
    encargado,
    cajero,
    unidades: { pieza: unidad('Pieza'), kilo: unidad('Kilo'), litro: unidad('Litro'), metro: unidad('Metro') },
    async huella() {
      const [f] = await e.filas(
        'SELECT (SELECT count(*) FROM bitacora_auditoria) AS bitacora, (SELECT count(*) FROM cola_cambios) AS cola, ' +
          '(SELECT group_concat(id || version, \',\') FROM articulo) AS articulos, ' +
          '(SELECT count(*) FROM presentacion) AS presentaciones, (SELECT count(*) FROM precio_cantidad) AS escalones, ' +
          '(SELECT count(*) FROM precio_lista) AS precios_lista, (SELECT count(*) FROM categoria) AS categorias, ' +
          '(SELECT group_concat(id || version, \',\') FROM unidad) AS unidades, (SELECT count(*) FROM movimiento_inventario) AS movimientos',
      );
      return f!;
    },
  };
}

/** "codigo: mensaje" de un ErrorDominio, "ok" si no falló; cualquier otro error se vuelve a lanzar. */
export async function resultado(p: Promise<unknown>): Promise<string> {
  try {
    await p;
    return 'ok';
  } catch (e) {
    if (e instanceof ErrorDominio) return `${e.codigo}: ${e.message}`;
    throw e;
  }
}

export const codigo = async (p: Promise<unknown>) => (await resultado(p)).split(':')[0];

/** Los valores de la bitácora como objetos, en el orden en que se escribieron. */
export async function bitacoraDe(e: Escenario, entidadId: string): Promise<Fila[]> {
  const filas = await e.filas(
    'SELECT accion, entidad, usuario_id, valor_anterior, valor_nuevo, motivo FROM bitacora_auditoria WHERE entidad_id = ? ORDER BY id',
    [entidadId],
  );
  return filas.map((f) => ({
    ...f,
    valor_anterior: typeof f.valor_anterior === 'string' ? JSON.parse(f.valor_anterior) : null,
    valor_nuevo: typeof f.valor_nuevo === 'string' ? JSON.parse(f.valor_nuevo) : null,
  }));
}

/** Filas de cola de un documento. */
export async function colaDe(e: Escenario, entidad: string, entidadId: string): Promise<Fila[]> {
  return e.filas('SELECT operacion FROM cola_cambios WHERE entidad = ? AND entidad_id = ? ORDER BY id', [entidad, entidadId]);
}
