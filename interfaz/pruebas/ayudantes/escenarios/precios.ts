// Un negocio con catálogo para las listas de precios y las promociones sobre el
// host real: el de las pruebas de usuarios, unidades por pieza y a granel,
// una categoría, productos, quien puede cambiar precios y quien no, y un reloj
// que se pone a mano.
import { afterAll, beforeAll, beforeEach } from 'vitest';
import type { ParametroSentencia } from '../../../src/nucleo';
import { crearRol, crearUsuario } from '../../../src/modulos/usuarios';
import {
  dependenciasListasPrecios,
  dependenciasPromociones,
  type DatosPromocion,
  type DependenciasListasPrecios,
  type DependenciasPromociones,
} from '../../../src/modulos/precios';
import { relojFijo, type RelojFijo } from './caja';
import { abrirEscenario, DISPOSITIVO, DUENO, NEGOCIO, type Escenario, type Fila } from './usuarios';

export { DISPOSITIVO, DUENO, NEGOCIO };
// El mismo traductor de errores que las pruebas de caja.
export { resultado } from './caja';

export const CREADO = '2025-03-01T12:00:00.000Z';

export interface Catalogo {
  pieza: string;
  kilo: string;
  bebidas: string;
  /** Por pieza, categoría Bebidas, 18.00. */
  refresco: string;
  /** Por pieza, sin categoría, 15.00. */
  pan: string;
  /** Por pieza, 10.00. */
  jabon: string;
  /** A granel, 120.00 el kilo. */
  queso: string;
  /** Sin unidad: cuenta como que admite fracciones. */
  suelto: string;
  /** Dado de baja. */
  viejo: string;
}

export interface EscenarioPrecios extends Escenario {
  relojPrecios: RelojFijo;
  listas: DependenciasListasPrecios;
  promociones: DependenciasPromociones;
  catalogo: Catalogo;
  /** Escribe en listas de precios, pero no puede cambiar precios. */
  sinPrecios: string;
  /** Escribe en listas de precios y en promociones, y puede cambiar precios. */
  encargada: string;
  /** Solo vende. */
  cajero: string;
  /** Un producto más, por pieza y sin categoría. */
  agregarProducto(nombre: string, precioCentavos: number, extra?: { codigo?: string; unidadId?: string | null; categoriaId?: string | null }): Promise<string>;
  /** Un cliente, con o sin lista; dado de baja si se pide. */
  agregarCliente(nombre: string, listaPreciosId: string | null, anulado?: boolean): Promise<string>;
  /** Borra listas, precios, promociones, ventas y clientes; deja el catálogo de la prueba. La bitácora no se borra. */
  vaciar(): Promise<void>;
}

export async function abrirEscenarioPrecios(): Promise<EscenarioPrecios> {
  const e = await abrirEscenario();
  const relojPrecios = relojFijo('2025-03-10T18:00:00.000Z');
  const comun = { reloj: relojPrecios, generarId: e.deps.generarId };
  const listas = { ...dependenciasListasPrecios(e.adaptador), ...comun };
  const promociones = { ...dependenciasPromociones(e.adaptador), ...comun };

  const id = () => e.deps.generarId();
  const catalogo: Catalogo = {
    pieza: id(),
    kilo: id(),
    bebidas: id(),
    refresco: id(),
    pan: id(),
    jabon: id(),
    queso: id(),
    suelto: id(),
    viejo: id(),
  };
  const articulo = (articuloId: string, nombre: string, precio: number, unidad: string | null, categoria: string | null, codigo: string | null = null) => ({
    sql: 'INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos, codigo, unidad_id, categoria_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
    parametros: [articuloId, NEGOCIO, CREADO, nombre, precio, codigo, unidad, categoria] as ParametroSentencia[],
  });
  const c = catalogo;
  await e.host.invocar('ejecutar_lote', {
    sentencias: [
      {
        sql: "INSERT INTO unidad (id, negocio_id, creado_en, nombre, abreviatura, permite_fraccion) VALUES (?, ?, ?, 'Pieza', 'pza', 0)",
        parametros: [c.pieza, NEGOCIO, CREADO],
      },
      {
        sql: "INSERT INTO unidad (id, negocio_id, creado_en, nombre, abreviatura, permite_fraccion) VALUES (?, ?, ?, 'Kilo', 'kg', 1)",
        parametros: [c.kilo, NEGOCIO, CREADO],
      },
      { sql: "INSERT INTO categoria (id, negocio_id, creado_en, nombre) VALUES (?, ?, ?, 'Bebidas')", parametros: [c.bebidas, NEGOCIO, CREADO] },
      articulo(c.refresco, 'Refresco de cola', 1800, c.pieza, c.bebidas, '7501055300075'),
      articulo(c.pan, 'Pan dulce', 1500, c.pieza, null),
      articulo(c.jabon, 'Jabón de barra', 1000, c.pieza, null),
      articulo(c.queso, 'Queso fresco', 12000, c.kilo, null),
      articulo(c.suelto, 'Clavos', 500, null, null),
      articulo(c.viejo, 'Galletas viejas', 900, c.pieza, null),
      {
        sql: "UPDATE articulo SET anulado_en = ?, anulado_por = ?, motivo_anulacion = 'Ya no se vende' WHERE id = ?",
        parametros: [CREADO, DUENO, c.viejo],
      },
    ],
  });

  const dueno = e.como(DUENO);
  const rol = async (nombre: string, niveles: Record<string, string>) => (await crearRol({ ...dueno, nombre, niveles }, e.deps)).id;
  const rolSinPrecios = await rol('Listas sin precios', { 'clientes.listas-precios': 'escritura' });
  const rolEncargada = await rol('Encargada', {
    'clientes.listas-precios': 'escritura',
    'ventas.promociones': 'escritura',
    'accion.cambiar_precios': 'escritura',
  });
  const alta = async (nombre: string, rolId: string) => (await crearUsuario({ ...dueno, nombre, rolId, pin: '1357' }, e.deps)).id;
  const sinPrecios = await alta('Sara', rolSinPrecios);
  const encargada = await alta('Elena', rolEncargada);
  const cajero = await alta('Carlos', e.roles.cajero);

  return {
    ...e,
    relojPrecios,
    listas,
    promociones,
    catalogo,
    sinPrecios,
    encargada,
    cajero,
    async agregarProducto(nombre, precioCentavos, extra = {}) {
      const nuevo = id();
      const s = articulo(nuevo, nombre, precioCentavos, extra.unidadId === undefined ? c.pieza : extra.unidadId, extra.categoriaId ?? null, extra.codigo ?? null);
      await e.host.invocar('ejecutar_lote', { sentencias: [s] });
      return nuevo;
    },
    async agregarCliente(nombre, listaPreciosId, anulado = false) {
      const nuevo = id();
      await e.ejecutar(
        'INSERT INTO cliente (id, negocio_id, creado_en, nombre, lista_precios_id, anulado_en, anulado_por, motivo_anulacion) VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
        [nuevo, NEGOCIO, CREADO, nombre, listaPreciosId, anulado ? CREADO : null, anulado ? DUENO : null, anulado ? 'Se mudó' : null],
      );
      return nuevo;
    },
    async vaciar() {
      await e.host.invocar('ejecutar_lote', {
        sentencias: [
          'DELETE FROM precio_lista',
          'DELETE FROM precio_cantidad',
          'DELETE FROM lista_precios',
          'DELETE FROM promocion_producto',
          'DELETE FROM movimiento_inventario',
          'DELETE FROM movimiento_efectivo',
          'DELETE FROM movimiento_fiado',
          'DELETE FROM detalle_venta',
          'DELETE FROM cobro',
          'DELETE FROM venta',
          'DELETE FROM promocion',
          'DELETE FROM cliente',
          'UPDATE articulo SET version = 1',
        ].map((sql) => ({ sql, parametros: [] })),
      });
    },
  };
}

/**
 * Un escenario para el bloque donde se llama: se abre una vez, se entrega a
 * `recibir`, se cierra al final y antes de cada prueba se activa y se vacía;
 * con `relojEn`, además, el reloj vuelve a ese instante.
 */
export function usarEscenarioPrecios(recibir: (e: EscenarioPrecios) => void, relojEn?: string): void {
  let e: EscenarioPrecios | undefined;
  beforeAll(async () => {
    e = await abrirEscenarioPrecios();
    recibir(e);
  });
  afterAll(async () => {
    await e?.cerrar();
  });
  beforeEach(async () => {
    e!.activar();
    await e!.vaciar();
    if (relojEn !== undefined) e!.relojPrecios.fijar(relojEn);
  });
}

/** Una promoción sin nada elegido que empieza en `inicio`; cada prueba le pone lo suyo. */
export function promocionVacia(inicio: string): Omit<DatosPromocion, 'nombre' | 'clase'> {
  return {
    alcance: null,
    articuloId: null,
    categoriaId: null,
    porcentajePuntosBase: null,
    precioCentavos: null,
    llevaPiezas: null,
    pagaPiezas: null,
    inicio,
    fin: null,
    productos: [],
  };
}

/** Todo lo que una operación de precios puede cambiar, para ver que un rechazo o un "sin cambios" no tocó nada. */
export async function huellaPrecios(e: Escenario): Promise<Fila> {
  const [f] = await e.filas(`
    SELECT (SELECT count(*) FROM bitacora_auditoria) AS bitacora,
           (SELECT count(*) FROM cola_cambios) AS cola,
           (SELECT group_concat(id || ':' || version || ':' || nombre || ':' || coalesce(anulado_en, '-'), ',') FROM lista_precios) AS listas,
           (SELECT group_concat(id || ':' || version || ':' || precio_centavos || ':' || coalesce(anulado_en, '-'), ',') FROM precio_lista) AS precios,
           (SELECT group_concat(id || ':' || version || ':' || nombre || ':' || pausada || ':' || coalesce(fin, '-') || ':' ||
                   coalesce(anulado_en, '-'), ',') FROM promocion) AS promociones,
           (SELECT count(*) FROM promocion_producto) AS miembros,
           (SELECT group_concat(id || ':' || version, ',') FROM articulo) AS articulos`);
  return f!;
}

/** La última fila de la bitácora, con sus valores ya leídos. */
export async function ultimaBitacora(e: Escenario): Promise<Fila> {
  const [f] = await e.filas(
    'SELECT accion, entidad, entidad_id, usuario_id, valor_anterior, valor_nuevo, motivo, creado_en FROM bitacora_auditoria ORDER BY rowid DESC LIMIT 1',
  );
  const leer = (v: unknown) => (typeof v === 'string' ? (JSON.parse(v) as unknown) : v);
  return { ...f!, valor_anterior: leer(f!.valor_anterior), valor_nuevo: leer(f!.valor_nuevo) };
}

/** Las filas de cola de la última operación: desde la bitácora anterior hasta la suya. */
export async function colaUltima(e: Escenario): Promise<string[]> {
  const cola = await e.filas('SELECT entidad, entidad_id, operacion FROM cola_cambios ORDER BY rowid');
  let inicio = cola.length - 1;
  while (inicio > 0 && cola[inicio - 1]!.entidad !== 'bitacora_auditoria') inicio--;
  return cola.slice(inicio).map((f) => `${String(f.entidad)}:${String(f.operacion)}`);
}
