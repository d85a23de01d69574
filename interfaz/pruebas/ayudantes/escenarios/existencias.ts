// Un negocio con catálogo sobre el host real, con quien corrige el inventario,
// quien solo entra a la pantalla sin el derecho de ajustar, y atajos para
// escribir ventas y compras como las dejarían sus propios módulos.
import { crearRol, crearUsuario } from '../../../src/modulos/usuarios';
import { crearArticulo, type DatosArticulo } from '../../../src/modulos/inventario';
import { dependenciasExistencias, type DependenciasExistencias } from '../../../src/modulos/existencias';
import { abrirEscenarioCatalogo, DISPOSITIVO, DUENO, NEGOCIO, type EscenarioCatalogo } from './inventario';

export { DISPOSITIVO, DUENO, NEGOCIO };

export interface EscenarioExistencias extends EscenarioCatalogo {
  existencias: DependenciasExistencias;
  /** Ajustes, mermas y conteo, con `ajustar_inventario`. */
  almacenista: string;
  /** Las mismas pantallas con escritura, pero sin `ajustar_inventario`. */
  ayudante: string;
  nuevoProducto(nombre: string, unidadId: string | null, inicialMilesimas?: number, extra?: Partial<DatosArticulo>): Promise<string>;
  /** Una venta con su salida de inventario. */
  venta(articuloId: string, milesimas: number): Promise<string>;
  /** Una compra con un renglón por lote. */
  compra(
    fecha: string,
    renglones: { articuloId: string; milesimas: number; costoUnidad: number; caducidad?: string | null }[],
    opciones?: { proveedor?: string | null; anulada?: boolean; creadoEn?: string },
  ): Promise<{ compraId: string; renglones: string[] }>;
}

export async function abrirEscenarioExistencias(): Promise<EscenarioExistencias> {
  const e = await abrirEscenarioCatalogo();
  const existencias = { ...dependenciasExistencias(e.adaptador), reloj: e.reloj, generarId: e.deps.generarId };
  const dueno = e.como(DUENO);
  const pantallas = { 'inventario.ajustes-mermas': 'escritura', 'inventario.conteo-fisico': 'escritura' } as const;
  const { id: rolAlmacen } = await crearRol({ ...dueno, nombre: 'Almacén', niveles: { ...pantallas, 'accion.ajustar_inventario': 'escritura' } }, e.deps);
  const { id: rolAyudante } = await crearRol({ ...dueno, nombre: 'Ayudante', niveles: pantallas }, e.deps);
  const almacenista = (await crearUsuario({ ...dueno, nombre: 'Alma', rolId: rolAlmacen, pin: '1122' }, e.deps)).id;
  const ayudante = (await crearUsuario({ ...dueno, nombre: 'Beto', rolId: rolAyudante, pin: '3344' }, e.deps)).id;
  let folio = 0;
  const proveedores = new Map<string, string>();

  return {
    ...e,
    existencias,
    almacenista,
    ayudante,
    async nuevoProducto(nombre, unidadId, inicial = 0, extra = {}) {
      const { id } = await crearArticulo(
        { ...dueno, datos: { nombre, unidadId, precioCentavos: 1000, costoCentavos: 500, ...extra }, existenciaInicialMilesimas: inicial },
        e.catalogo,
      );
      return id;
    },
    async venta(articuloId, milesimas) {
      const id = e.deps.generarId();
      const ahora = e.reloj();
      await e.host.invocar('ejecutar_lote', {
        sentencias: [
          {
            sql:
              'INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, folio) ' +
              'VALUES (?, ?, ?, ?, ?, 100, 0, ?)',
            parametros: [id, NEGOCIO, ahora, DISPOSITIVO, DUENO, ++folio],
          },
          {
            sql:
              'INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, venta_id, usuario_id) ' +
              "VALUES (?, ?, ?, ?, ?, 'venta', ?, ?)",
            parametros: [e.deps.generarId(), NEGOCIO, ahora, articuloId, -milesimas, id, DUENO],
          },
        ],
      });
      return id;
    },
    async compra(fecha, renglones, opciones = {}) {
      const compraId = e.deps.generarId();
      const creadoEn = opciones.creadoEn ?? e.reloj();
      let proveedorId: string | null = null;
      const nombre = opciones.proveedor ?? null;
      if (nombre !== null) {
        proveedorId = proveedores.get(nombre) ?? e.deps.generarId();
        if (!proveedores.has(nombre)) {
          proveedores.set(nombre, proveedorId);
          await e.ejecutar('INSERT INTO proveedor (id, negocio_id, creado_en, nombre) VALUES (?, ?, ?, ?)', [proveedorId, NEGOCIO, creadoEn, nombre]);
        }
      }
      const anulada = opciones.anulada ?? false;
      const ids = renglones.map(() => e.deps.generarId());
      await e.host.invocar('ejecutar_lote', {
        sentencias: [
          {
            sql:
              'INSERT INTO compra (id, negocio_id, creado_en, usuario_id, proveedor_id, fecha, forma_pago, sale_de_caja, total_centavos, ' +
              "anulado_en, anulado_por, motivo_anulacion) VALUES (?, ?, ?, ?, ?, ?, 'transferencia', 0, 100, ?, ?, ?)",
            parametros: [compraId, NEGOCIO, creadoEn, DUENO, proveedorId, fecha, anulada ? creadoEn : null, anulada ? DUENO : null, anulada ? 'Error' : null],
          },
          ...renglones.flatMap((r, i) => [
            {
              sql:
                'INSERT INTO renglon_compra (id, negocio_id, creado_en, compra_id, articulo_id, cantidad_milesimas, costo_centavos, ' +
                'costo_unidad_centavos, importe_centavos, caducidad) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
              parametros: [ids[i]!, NEGOCIO, creadoEn, compraId, r.articuloId, r.milesimas, r.costoUnidad, r.costoUnidad, r.costoUnidad, r.caducidad ?? null],
            },
            {
              sql:
                'INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, compra_id, usuario_id) ' +
                "VALUES (?, ?, ?, ?, ?, 'compra', ?, ?)",
              parametros: [e.deps.generarId(), NEGOCIO, creadoEn, r.articuloId, r.milesimas, compraId, DUENO],
            },
          ]),
        ],
      });
      return { compraId, renglones: ids };
    },
  };
}
