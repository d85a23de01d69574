// Un negocio listo para vender sobre el host real: el escenario de la caja con
// un catálogo chico (granel, piezas, paquetes, promociones), clientes con
// saldo y listas, cotizaciones en cada estado y una sesión de caja abierta.
import { abrirCaja } from '../../../src/modulos/caja';
import { crearRol, crearUsuario } from '../../../src/modulos/usuarios';
import { dependenciasVenta, type DependenciasVenta, type RenglonVenta } from '../../../src/modulos/ventas/registrar';
import { zonaHorariaNegocio, type ParametroSentencia } from '../../../src/nucleo';
import { abrirEscenarioCaja, DISPOSITIVO, DUENO, NEGOCIO, type EscenarioCaja } from './caja';

export { DISPOSITIVO, DUENO, NEGOCIO };

export interface EscenarioVenta extends EscenarioCaja {
  venta: DependenciasVenta;
  supervisor: string;
  /** No puede vender. */
  bodeguero: string;
  a: Record<
    | 'frijol'
    | 'refresco'
    | 'cajaRefresco'
    | 'sixRefresco'
    | 'tarima'
    | 'jabon'
    | 'parJabon'
    | 'galleta'
    | 'chicle'
    | 'costal'
    | 'viejo'
    | 'cajaVieja',
    string
  >;
  c: Record<'pepe' | 'mayoreo' | 'sol' | 'baja', string>;
  l: Record<'mayoreo' | 'vieja', string>;
  q: Record<'vigente' | 'vencida' | 'anulada' | 'vendida', string>;
  sesion: string;
  /** Abre una sesión nueva (a nombre de Cintia) si no hay una abierta. */
  asegurarSesion(): Promise<string>;
  /** Cuántas filas hay en las tablas que una venta escribe. */
  conteo(): Promise<Record<string, unknown>>;
  existencia(articuloId: string): Promise<number>;
}

export const suelto = (articuloId: string, cantidadMilesimas: number): RenglonVenta => ({ articuloId, cantidadMilesimas });
export const paquetes = (articuloId: string, presentacionId: string, cantidadPresentaciones: number): RenglonVenta => ({
  articuloId,
  presentacionId,
  cantidadPresentaciones,
});

export async function abrirEscenarioVenta(): Promise<EscenarioVenta> {
  const e = await abrirEscenarioCaja();
  const id = () => e.deps.generarId();
  const ahora = e.relojCaja();
  const dueno = e.como(DUENO);
  const supervisor = (await crearUsuario({ ...dueno, nombre: 'Sara', rolId: e.roles.supervisor, pin: '2468' }, e.deps)).id;
  const { id: rolBodega } = await crearRol({ ...dueno, nombre: 'Bodega', niveles: { 'inventario.productos': 'escritura' } }, e.deps);
  const bodeguero = (await crearUsuario({ ...dueno, nombre: 'Beto', rolId: rolBodega, pin: '8642' }, e.deps)).id;

  const a = {
    frijol: id(),
    refresco: id(),
    cajaRefresco: id(),
    sixRefresco: id(),
    tarima: id(),
    jabon: id(),
    parJabon: id(),
    galleta: id(),
    chicle: id(),
    costal: id(),
    viejo: id(),
    cajaVieja: id(),
  };
  const c = { pepe: id(), mayoreo: id(), sol: id(), baja: id() };
  const l = { mayoreo: id(), vieja: id() };
  const q = { vigente: id(), vencida: id(), anulada: id(), vendida: id() };
  const kg = id();
  const pieza = id();

  const s = (sql: string, parametros: ParametroSentencia[]) => ({ sql, parametros });
  const articulo = (aid: string, nombre: string, precio: number, costo: number | null, unidad: string, iva: number, anulado = false) =>
    s(
      'INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos, costo_centavos, unidad_id, lleva_iva, ' +
        'anulado_en, anulado_por, motivo_anulacion) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
      [aid, NEGOCIO, ahora, nombre, precio, costo, unidad, iva, anulado ? ahora : null, anulado ? DUENO : null, anulado ? 'Ya no se vende' : null],
    );
  const paquete = (pid: string, aid: string, nombre: string, factor: number, precio: number | null, seVende = 1) =>
    s(
      'INSERT INTO presentacion (id, negocio_id, creado_en, articulo_id, nombre, factor_milesimas, precio_centavos, se_vende, costo_centavos) ' +
        'VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)',
      [pid, NEGOCIO, ahora, aid, nombre, factor, precio, seVende, seVende ? null : 500000],
    );
  const entrada = (aid: string, milesimas: number) =>
    s("INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo) VALUES (?, ?, ?, ?, ?, 'entrada_inicial')", [
      id(),
      NEGOCIO,
      ahora,
      aid,
      milesimas,
    ]);
  const cliente = (cid: string, nombre: string, limite: number, lista: string | null, anulado = false) =>
    s(
      'INSERT INTO cliente (id, negocio_id, creado_en, nombre, limite_credito_centavos, lista_precios_id, anulado_en, anulado_por, motivo_anulacion) ' +
        'VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)',
      [cid, NEGOCIO, ahora, nombre, limite, lista, anulado ? ahora : null, anulado ? DUENO : null, anulado ? 'Se mudó' : null],
    );
  const cotizacion = (cid: string, folio: number, vigenteHasta: string, anulada = false) =>
    s(
      'INSERT INTO cotizacion (id, negocio_id, creado_en, folio, usuario_id, vigente_hasta, total_centavos, anulado_en, anulado_por, motivo_anulacion) ' +
        'VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
      [cid, NEGOCIO, ahora, folio, DUENO, vigenteHasta, 3000, anulada ? ahora : null, anulada ? DUENO : null, anulada ? 'Se equivocó' : null],
    );
  // Dos refrescos sueltos a 15 pesos.
  const renglonCotizado = (cid: string) =>
    s(
      'INSERT INTO renglon_cotizacion (id, negocio_id, creado_en, cotizacion_id, articulo_id, nombre_articulo, cantidad_milesimas, ' +
        "precio_unitario_centavos, importe_centavos, iva_puntos_base) VALUES (?, ?, ?, ?, ?, 'Refresco', 2000, 1500, 3000, 1600)",
      [id(), NEGOCIO, ahora, cid, a.refresco],
    );

  await e.host.invocar('ejecutar_lote', {
    sentencias: [
      s("INSERT INTO unidad (id, negocio_id, creado_en, nombre, abreviatura, permite_fraccion) VALUES (?, ?, ?, 'Kilo', 'kg', 1)", [kg, NEGOCIO, ahora]),
      s("INSERT INTO unidad (id, negocio_id, creado_en, nombre, abreviatura, permite_fraccion) VALUES (?, ?, ?, 'Pieza', 'pz', 0)", [pieza, NEGOCIO, ahora]),
      articulo(a.frijol, 'Frijol', 3200, 2500, kg, 0),
      articulo(a.refresco, 'Refresco', 1850, 1200, pieza, 1),
      articulo(a.jabon, 'Jabón', 1000, 600, pieza, 1),
      articulo(a.galleta, 'Galleta', 1500, 900, pieza, 1),
      articulo(a.chicle, 'Chicle', 500, 200, pieza, 1),
      articulo(a.costal, 'Costal', 10000, 8000, pieza, 0),
      articulo(a.viejo, 'Viejo', 900, null, pieza, 1, true),
      paquete(a.cajaRefresco, a.refresco, 'Caja 12', 12000, 20000),
      paquete(a.sixRefresco, a.refresco, 'Six', 6000, null),
      paquete(a.tarima, a.refresco, 'Tarima', 480000, 700000, 0),
      paquete(a.parJabon, a.jabon, 'Par', 2000, null),
      paquete(a.cajaVieja, a.viejo, 'Caja vieja', 6000, 5000),
      entrada(a.frijol, 10000),
      entrada(a.refresco, 48000),
      entrada(a.jabon, 2000),
      entrada(a.galleta, 100000),
      entrada(a.chicle, 100000),
      entrada(a.costal, 100000),
      entrada(a.viejo, 100000),
      s("INSERT INTO lista_precios (id, negocio_id, creado_en, nombre) VALUES (?, ?, ?, 'Mayoreo')", [l.mayoreo, NEGOCIO, ahora]),
      s(
        "INSERT INTO lista_precios (id, negocio_id, creado_en, nombre, anulado_en, anulado_por, motivo_anulacion) VALUES (?, ?, ?, 'Vieja', ?, ?, 'Ya no')",
        [l.vieja, NEGOCIO, ahora, ahora, DUENO],
      ),
      s('INSERT INTO precio_lista (id, negocio_id, creado_en, articulo_id, lista_precios_id, precio_centavos) VALUES (?, ?, ?, ?, ?, 1700)', [
        id(),
        NEGOCIO,
        ahora,
        a.refresco,
        l.mayoreo,
      ]),
      cliente(c.pepe, 'Don Pepe', 50000, null),
      cliente(c.mayoreo, 'Abarrotes Lupita', 0, l.mayoreo),
      cliente(c.sol, 'Tienda Sol', 0, l.vieja),
      cliente(c.baja, 'Doña Chole', 0, null, true),
      s("INSERT INTO movimiento_fiado (id, negocio_id, creado_en, cliente_id, usuario_id, monto_centavos, tipo) VALUES (?, ?, ?, ?, ?, 40000, 'cargo')", [
        id(),
        NEGOCIO,
        ahora,
        c.pepe,
        DUENO,
      ]),
      // Galleta al 20 % y chicle lleva 3 paga 2, desde antes de hoy.
      s(
        "INSERT INTO promocion (id, negocio_id, creado_en, nombre, clase, alcance, articulo_id, porcentaje_puntos_base, inicio) VALUES (?, ?, ?, 'Galleta 20 %', 'descuento', 'articulo', ?, 2000, '2025-01-01')",
        [id(), NEGOCIO, ahora, a.galleta],
      ),
      s(
        "INSERT INTO promocion (id, negocio_id, creado_en, nombre, clase, articulo_id, lleva_piezas, paga_piezas, inicio) VALUES (?, ?, ?, 'Chicle 3x2', 'lleva_paga', ?, 3, 2, '2025-01-01')",
        [id(), NEGOCIO, ahora, a.chicle],
      ),
      cotizacion(q.vigente, 1, '2025-03-10'),
      cotizacion(q.vencida, 2, '2025-03-02'),
      cotizacion(q.anulada, 3, '2025-03-10', true),
      cotizacion(q.vendida, 4, '2025-03-10'),
      renglonCotizado(q.vigente),
      renglonCotizado(q.vencida),
      renglonCotizado(q.vendida),
      s('UPDATE negocio SET vender_sin_existencias = 0 WHERE id = ?', [NEGOCIO]),
    ],
  });

  const venta: DependenciasVenta = { ...dependenciasVenta(e.adaptador), reloj: e.relojCaja, generarId: e.deps.generarId, zonaHoraria: zonaHorariaNegocio };
  const asegurarSesion = async () => {
    const [f] = await e.filas('SELECT id FROM sesion_caja WHERE negocio_id = ? AND cerrada_en IS NULL', [NEGOCIO]);
    if (f) return f.id as string;
    return (await abrirCaja({ ...e.como(e.cajera2), fondoInicialCentavos: 0 }, e.caja)).sesionId;
  };
  const sesion = await asegurarSesion();

  return {
    ...e,
    venta,
    supervisor,
    bodeguero,
    a,
    c,
    l,
    q,
    sesion,
    asegurarSesion,
    async conteo() {
      const [f] = await e.filas(`
        SELECT (SELECT count(*) FROM venta) AS venta, (SELECT count(*) FROM detalle_venta) AS detalle,
               (SELECT count(*) FROM cobro) AS cobro, (SELECT count(*) FROM movimiento_inventario) AS inventario,
               (SELECT count(*) FROM movimiento_efectivo) AS efectivo, (SELECT count(*) FROM movimiento_fiado) AS fiado,
               (SELECT count(*) FROM cola_cambios) AS cola, (SELECT count(*) FROM bitacora_auditoria) AS bitacora`);
      return f!;
    },
    async existencia(articuloId) {
      const [f] = await e.filas('SELECT coalesce(sum(cantidad_milesimas), 0) AS n FROM movimiento_inventario WHERE articulo_id = ?', [articuloId]);
      return f!.n as number;
    },
  };
}
