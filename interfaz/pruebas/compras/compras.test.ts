// Compras contra el host real: los lotes que quedan en renglon_compra, el
// inventario, el efectivo y la deuda con el proveedor al registrar, corregir y
// anular; el costo que solo mueve la compra más reciente; y que el documento
// de la compra siga cuadrando para la nube después de cada cambio.
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { abrirCaja, hacerCorte, leerEfectivoEsperado, leerSesionAbierta } from '../../src/modulos/caja';
import {
  abonarProveedor,
  anularAbonoProveedor,
  anularCompra,
  crearProveedor,
  dependenciasCompras,
  editarCompra,
  leerComprasDelMes,
  leerLotesPorArticulo,
  leerMovimientosProveedor,
  leerSaldoProveedor,
  leerSugerenciaCompra,
  leerUltimosCostos,
  registrarCompra,
  type DependenciasCompras,
  type EntradaRegistrarCompra,
  type RenglonPedido,
} from '../../src/modulos/compras';
import { leerExistencia } from '../../src/modulos/existencias';
import { crearArticulo, crearUnidadesBase, dependenciasCatalogo, listarUnidades, type DependenciasCatalogo } from '../../src/modulos/inventario';
import { leerDocumentoSync, validarDocumentoSync } from '../../src/modulos/nube';
import { crearRol, crearUsuario } from '../../src/modulos/usuarios';
import { DUENO, NEGOCIO, resultado, usarEscenarioCaja, type EscenarioCaja } from '../ayudantes/escenarios/caja';

// 09:00 del 3 de marzo de 2025 en la Ciudad de México.
const HOY = '2025-03-03';

describe('compras', () => {
  let e: EscenarioCaja;
  let d: DependenciasCompras;
  let cat: DependenciasCatalogo;
  let pieza: string;
  let kilo: string;
  let comprador: string;
  let central: string;
  let nombreCentral: string;
  let n = 0;

  usarEscenarioCaja(
    (x) => {
      e = x;
    },
    async (x) => {
      await x.vaciarCaja();
      await x.host.invocar('ejecutar_lote', {
        sentencias: ['movimiento_proveedor', 'abono_proveedor', 'movimiento_inventario', 'renglon_compra', 'compra'].map((t) => ({
          sql: `DELETE FROM ${t}`,
          parametros: [],
        })),
      });
      x.relojCaja.fijar('2025-03-03T15:00:00.000Z');
    },
  );

  beforeAll(async () => {
    d = { ...dependenciasCompras(e.adaptador), reloj: e.relojCaja, generarId: e.caja.generarId };
    cat = { ...dependenciasCatalogo(e.adaptador), reloj: e.relojCaja, generarId: e.caja.generarId };
    await crearUnidadesBase(e.adaptador, { negocioId: NEGOCIO, generarId: d.generarId, ahora: e.relojCaja() });
    const unidades = await listarUnidades(e.adaptador, NEGOCIO);
    pieza = unidades.find((u) => u.nombre === 'Pieza')!.id;
    kilo = unidades.find((u) => u.nombre === 'Kilo')!.id;
    const dueno = e.como(DUENO);
    const { id: rol } = await crearRol({ ...dueno, nombre: 'Compras', niveles: { 'compras.recibo-compra': 'escritura', 'compras.proveedores': 'escritura' } }, e.deps);
    comprador = (await crearUsuario({ ...dueno, nombre: 'Cora', rolId: rol, pin: '9753' }, e.deps)).id;
  });

  beforeEach(async () => {
    nombreCentral = `Central ${++n}`;
    central = (await crearProveedor({ ...e.como(DUENO), nombre: nombreCentral }, d)).id;
  });

  /** Un producto nuevo (pieza por omisión, costo 3.00, precio 10.00) y, si se pide, una caja. */
  const producto = async (opciones: { unidadId?: string; caja?: { factor: number; costo: number | null } } = {}) => {
    const { id } = await crearArticulo(
      { ...e.como(DUENO), datos: { nombre: `Producto ${++n}`, unidadId: opciones.unidadId ?? pieza, precioCentavos: 1000, costoCentavos: 300 } },
      cat,
    );
    let cajaId: string | null = null;
    if (opciones.caja) {
      cajaId = d.generarId();
      await e.ejecutar(
        'INSERT INTO presentacion (id, negocio_id, creado_en, articulo_id, nombre, factor_milesimas, costo_centavos, se_vende) ' +
          "VALUES (?, ?, ?, ?, 'Caja', ?, ?, 1)",
        [cajaId, NEGOCIO, e.relojCaja(), id, opciones.caja.factor, opciones.caja.costo],
      );
    }
    return { id, cajaId };
  };
  const suelto = (articuloId: string, cantidad: number, costoCentavos: number, extra: Partial<RenglonPedido> = {}): RenglonPedido => ({
    id: null,
    articuloId,
    presentacionId: null,
    cantidad,
    costoCentavos,
    caducidad: null,
    ...extra,
  });
  const comprar = (renglones: RenglonPedido[], cambios: Partial<EntradaRegistrarCompra> = {}) =>
    registrarCompra(
      { ...e.como(DUENO), proveedorId: central, fecha: HOY, formaPago: 'transferencia', saleDeCaja: false, nota: null, renglones, ...cambios },
      d,
    );
  const costo = async (id: string) => (await e.filas('SELECT costo_centavos, precio_centavos, version FROM articulo WHERE id = ?', [id]))[0]!;
  const documentoValido = async (compraId: string) => {
    const documento = await leerDocumentoSync(e.adaptador, NEGOCIO, 'compra', compraId);
    const r = validarDocumentoSync(documento);
    expect(r.ok ? [] : r.problemas).toEqual([]);
  };
  const abrir = (fondo: number) => abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: fondo }, e.caja);
  const efectivo = async () => {
    const s = await leerSesionAbierta(e.adaptador, NEGOCIO);
    return leerEfectivoEsperado(e.adaptador, NEGOCIO, s!.id);
  };
  const renglonesDe = (compraId: string) =>
    e.filas(
      'SELECT articulo_id, cantidad_milesimas, presentacion_nombre, presentacion_factor_milesimas, presentacion_cantidad, costo_centavos, ' +
        'costo_unidad_centavos, importe_centavos, caducidad, motivo_anulacion FROM renglon_compra WHERE compra_id = ? ORDER BY rowid',
      [compraId],
    );

  it('guarda cada renglón como lote: 2 cajas de 24 a 100.00 y 1.5 kg a 23.33', async () => {
    const refresco = await producto({ caja: { factor: 24000, costo: 9000 } });
    const frijol = await producto({ unidadId: kilo });
    const { compraId } = await comprar([
      { ...suelto(refresco.id, 2, 10000), presentacionId: refresco.cajaId },
      suelto(frijol.id, 1500, 2333, { caducidad: '2025-06-30' }),
    ]);
    expect(await renglonesDe(compraId)).toEqual([
      expect.objectContaining({ cantidad_milesimas: 48000, presentacion_nombre: 'Caja', presentacion_factor_milesimas: 24000, presentacion_cantidad: 2, costo_centavos: 10000, costo_unidad_centavos: 417, importe_centavos: 20000, caducidad: null }),
      expect.objectContaining({ cantidad_milesimas: 1500, presentacion_nombre: null, costo_centavos: 2333, costo_unidad_centavos: 2333, importe_centavos: 3500, caducidad: '2025-06-30' }),
    ]);
    expect((await e.filas('SELECT total_centavos FROM compra WHERE id = ?', [compraId]))[0]!.total_centavos).toBe(23500);
    expect(await leerExistencia(e.adaptador, NEGOCIO, refresco.id)).toBe(48000);
    // El costo por pieza y el de la caja quedan con lo de esta compra.
    expect(await costo(refresco.id)).toMatchObject({ costo_centavos: 417 });
    expect((await e.filas('SELECT costo_centavos FROM presentacion WHERE id = ?', [refresco.cajaId]))[0]!.costo_centavos).toBe(10000);
    const lotes = await leerLotesPorArticulo(e.adaptador, NEGOCIO, [{ id: frijol.id, existenciaMilesimas: 1000 }]);
    expect(lotes.get(frijol.id)).toEqual([expect.objectContaining({ compraId, caducidad: '2025-06-30', quedanMilesimas: 1000, proveedor: nombreCentral })]);
    await documentoValido(compraId);
  });

  it('rechaza lo que no cuadra sin escribir nada', async () => {
    const p = await producto();
    const caja = await producto({ caja: { factor: 12000, costo: null } });
    const casos: [string, () => Promise<unknown>][] = [
      ['compra_vacia', () => comprar([suelto(p.id, 1000, 0)])],
      ['compra_vacia', () => comprar([])],
      ['cantidad_fraccion', () => comprar([suelto(p.id, 1500, 100)])],
      ['cantidad_invalida', () => comprar([suelto(p.id, 0, 100)])],
      ['costo_invalido', () => comprar([suelto(p.id, 1000, -1)])],
      ['caducidad_invalida', () => comprar([suelto(p.id, 1000, 100, { caducidad: '2025-02-30' })])],
      ['presentacion_no_encontrada', () => comprar([{ ...suelto(p.id, 1, 100), presentacionId: caja.cajaId }])],
      ['producto_no_encontrado', () => comprar([suelto('no-existe', 1000, 100)])],
      ['renglon_no_encontrado', () => comprar([suelto(p.id, 1000, 100, { id: 'otro' })])],
      ['proveedor_requerido', () => comprar([suelto(p.id, 1000, 100)], { formaPago: 'credito', proveedorId: null })],
      ['sale_de_caja_invalido', () => comprar([suelto(p.id, 1000, 100)], { saleDeCaja: true })],
      ['caja_cerrada', () => comprar([suelto(p.id, 1000, 100)], { formaPago: 'efectivo', saleDeCaja: true })],
      ['fecha_invalida', () => comprar([suelto(p.id, 1000, 100)], { fecha: '2025-01-30' })],
      ['fecha_invalida', () => comprar([suelto(p.id, 1000, 100)], { fecha: '2025-03-04' })],
      ['nota_invalida', () => comprar([suelto(p.id, 1000, 100)], { nota: 'x'.repeat(201) })],
      ['sin_permiso', () => comprar([suelto(p.id, 1000, 100)], { preciosNuevos: [{ articuloId: p.id, precioCentavos: 1200 }], actorId: comprador })],
      ['sin_permiso', () => comprar([suelto(p.id, 1000, 100)], { actorId: e.cajera })],
    ];
    for (const [esperado, intento] of casos) expect(await resultado(intento()), esperado).toBe(esperado);
    expect((await e.filas('SELECT count(*) AS n FROM compra'))[0]!.n).toBe(0);
    expect(await leerExistencia(e.adaptador, NEGOCIO, p.id)).toBe(0);
    // 31 días atrás todavía se acepta.
    expect(await resultado(comprar([suelto(p.id, 1000, 100)], { fecha: '2025-01-31' }))).toBe('ok');
  });

  it('solo la compra más reciente mueve el costo; un precio nuevo entra con cualquiera', async () => {
    const p = await producto();
    await comprar([suelto(p.id, 1000, 500)]);
    expect(await costo(p.id)).toMatchObject({ costo_centavos: 500 });
    e.relojCaja.avanzar(60_000);
    // Anotada después pero del 28 de febrero: no toca el costo, sí el precio pedido.
    await comprar([suelto(p.id, 1000, 450)], { fecha: '2025-02-28', preciosNuevos: [{ articuloId: p.id, precioCentavos: 1200 }] });
    expect(await costo(p.id)).toMatchObject({ costo_centavos: 500, precio_centavos: 1200 });
    e.relojCaja.avanzar(60_000);
    await comprar([suelto(p.id, 1000, 520)]);
    expect(await costo(p.id)).toMatchObject({ costo_centavos: 520 });
    const acciones = await e.filas("SELECT accion, valor_anterior, valor_nuevo FROM bitacora_auditoria WHERE entidad = 'articulo' AND entidad_id = ? ORDER BY rowid", [p.id]);
    expect(acciones.map((a) => [a.accion, a.valor_nuevo])).toEqual([
      ['crear_articulo', expect.any(String)],
      ['editar_articulo', '{"costoCentavos":"500"}'],
      ['cambiar_precio', '{"precioCentavos":"1200"}'],
      ['editar_articulo', '{"costoCentavos":"520"}'],
    ]);
    const ultimos = await leerUltimosCostos(e.adaptador, NEGOCIO, null);
    expect(ultimos.get(p.id)).toMatchObject({ costoUnidadCentavos: 520, fecha: HOY });
  });

  it('corregir de 12 cajas a 10 saca 2 cajas y regresa la diferencia a la caja', async () => {
    await abrir(200000);
    const p = await producto({ caja: { factor: 6000, costo: 6000 } });
    const { compraId } = await comprar([{ ...suelto(p.id, 12, 10000), presentacionId: p.cajaId }], { formaPago: 'efectivo', saleDeCaja: true });
    expect(await efectivo()).toBe(80000);
    const [renglon] = await e.filas('SELECT id FROM renglon_compra WHERE compra_id = ?', [compraId]);
    await editarCompra(
      { ...e.como(DUENO), compraId, proveedorId: central, fecha: HOY, nota: null, renglones: [{ ...suelto(p.id, 10, 10000), id: String(renglon!.id), presentacionId: p.cajaId }] },
      d,
    );
    const inventario = await e.filas('SELECT cantidad_milesimas, motivo FROM movimiento_inventario WHERE compra_id = ? ORDER BY rowid', [compraId]);
    expect(inventario).toEqual([
      { cantidad_milesimas: 72000, motivo: null },
      { cantidad_milesimas: -12000, motivo: 'Se corrigió la compra' },
    ]);
    const caja = await e.filas('SELECT monto_centavos, tipo, motivo FROM movimiento_efectivo WHERE compra_id = ? ORDER BY rowid', [compraId]);
    expect(caja).toEqual([
      { monto_centavos: -120000, tipo: 'salida', motivo: 'Compra' },
      { monto_centavos: 20000, tipo: 'entrada', motivo: 'Se corrigió la compra' },
    ]);
    await documentoValido(compraId);
    // Cambiar solo la nota es una sola actualización y ningún movimiento.
    await editarCompra(
      { ...e.como(DUENO), compraId, proveedorId: central, fecha: HOY, nota: 'Pagar el viernes', renglones: [{ ...suelto(p.id, 10, 10000), id: String(renglon!.id), presentacionId: p.cajaId }] },
      d,
    );
    expect((await e.filas('SELECT count(*) AS n FROM movimiento_inventario WHERE compra_id = ?', [compraId]))[0]!.n).toBe(2);
    expect((await e.filas('SELECT nota, version FROM compra WHERE id = ?', [compraId]))[0]).toEqual({ nota: 'Pagar el viernes', version: 3 });
    await documentoValido(compraId);
  });

  it('quitar y agregar renglones al corregir deja un movimiento por producto y anula el quitado', async () => {
    const a = await producto();
    const b = await producto();
    const c = await producto();
    const { compraId } = await comprar([suelto(a.id, 2000, 100), suelto(b.id, 3000, 100)], { formaPago: 'credito' });
    const guardados = await e.filas('SELECT id, articulo_id FROM renglon_compra WHERE compra_id = ? ORDER BY rowid', [compraId]);
    await editarCompra(
      { ...e.como(DUENO), compraId, proveedorId: central, fecha: HOY, nota: null, renglones: [suelto(a.id, 5000, 100, { id: String(guardados[0]!.id) }), suelto(c.id, 1000, 100)] },
      d,
    );
    const movimientos = await e.filas('SELECT articulo_id, cantidad_milesimas FROM movimiento_inventario WHERE compra_id = ? AND motivo IS NOT NULL', [compraId]);
    expect(new Map(movimientos.map((m) => [m.articulo_id, m.cantidad_milesimas]))).toEqual(
      new Map([[a.id, 3000], [b.id, -3000], [c.id, 1000]]),
    );
    expect((await renglonesDe(compraId)).map((r) => r.motivo_anulacion)).toEqual([null, 'Se quitó de la compra', null]);
    // 500 → 600: un ajuste de +1.00 en la cuenta.
    expect(await leerSaldoProveedor(e.adaptador, NEGOCIO, central)).toBe(600);
    await documentoValido(compraId);
  });

  it('anular regresa inventario, efectivo a la caja abierta de hoy y deuda; lo abonado lo impide', async () => {
    await abrir(50000);
    const p = await producto();
    const deCaja = await comprar([suelto(p.id, 4000, 1000)], { formaPago: 'efectivo', saleDeCaja: true });
    const credito = await comprar([suelto(p.id, 5000, 10000)], { formaPago: 'credito' });
    expect(await efectivo()).toBe(46000);
    // Se corta y se abre otra sesión: el dinero vuelve a la nueva.
    await hacerCorte({ ...e.como(e.cajera), contadoCentavos: 46000 }, e.caja);
    expect(await resultado(anularCompra({ ...e.como(DUENO), compraId: deCaja.compraId, motivo: 'Se devolvió' }, d))).toBe('caja_cerrada');
    const { sesionId: nueva } = await abrir(0);

    const { abonoId } = await abonarProveedor({ ...e.como(DUENO), proveedorId: central, montoCentavos: 40000, formaPago: 'transferencia', saleDeCaja: false, nota: null }, d);
    expect(await resultado(anularCompra({ ...e.como(DUENO), compraId: credito.compraId, motivo: 'No llegó' }, d))).toBe('compra_abonada');
    const corregir = editarCompra(
      { ...e.como(DUENO), compraId: credito.compraId, proveedorId: central, fecha: HOY, nota: null, renglones: [suelto(p.id, 1000, 10000, { id: String((await e.filas('SELECT id FROM renglon_compra WHERE compra_id = ?', [credito.compraId]))[0]!.id) })] },
      d,
    );
    expect(await resultado(corregir)).toBe('compra_abonada');
    await anularAbonoProveedor({ ...e.como(DUENO), abonoId, motivo: 'Era de otra' }, d);
    await anularCompra({ ...e.como(DUENO), compraId: credito.compraId, motivo: 'No llegó' }, d);
    expect(await leerSaldoProveedor(e.adaptador, NEGOCIO, central)).toBe(0);

    await anularCompra({ ...e.como(DUENO), compraId: deCaja.compraId, motivo: 'Se devolvió' }, d);
    expect((await leerSesionAbierta(e.adaptador, NEGOCIO))!.id).toBe(nueva);
    expect(await efectivo()).toBe(4000);
    expect(await leerExistencia(e.adaptador, NEGOCIO, p.id)).toBe(0);
    expect((await e.filas('SELECT motivo FROM movimiento_efectivo WHERE compra_id = ? ORDER BY rowid', [deCaja.compraId])).map((f) => f.motivo)).toEqual([
      'Compra',
      'Anulación de la compra: Se devolvió',
    ]);
    expect(await resultado(anularCompra({ ...e.como(DUENO), compraId: deCaja.compraId, motivo: 'Otra vez' }, d))).toBe('compra_no_encontrada');
    for (const id of [deCaja.compraId, credito.compraId]) await documentoValido(id);
    const mes = await leerComprasDelMes(e.adaptador, NEGOCIO, '2025-03');
    expect(mes.totalCentavos).toBe(0);
    expect(mes.compras.map((c) => [c.anuladoEn !== null, c.renglones])).toEqual([
      [true, 0],
      [true, 0],
    ]);
  });

  it('el estado de cuenta lleva la deuda corrida; el abono no pasa de la deuda', async () => {
    await abrir(100000);
    const p = await producto();
    await comprar([suelto(p.id, 1000, 50000)], { formaPago: 'credito' });
    e.relojCaja.avanzar(1000);
    expect(await resultado(abonarProveedor({ ...e.como(DUENO), proveedorId: central, montoCentavos: 50001, formaPago: 'transferencia', saleDeCaja: false, nota: null }, d))).toBe(
      'abono_excede_deuda',
    );
    const r = await abonarProveedor({ ...e.como(DUENO), proveedorId: central, montoCentavos: 20000, formaPago: 'efectivo', saleDeCaja: true, nota: ' Factura 120 ' }, d);
    expect(r.saldoCentavos).toBe(30000);
    expect(await efectivo()).toBe(80000);
    e.relojCaja.avanzar(1000);
    const todo = await abonarProveedor({ ...e.como(DUENO), proveedorId: central, montoCentavos: 30000, formaPago: 'transferencia', saleDeCaja: false, nota: null }, d);
    expect(todo.saldoCentavos).toBe(0);
    e.relojCaja.avanzar(1000);
    await anularAbonoProveedor({ ...e.como(DUENO), abonoId: r.abonoId, motivo: 'Error' }, d);
    expect(await efectivo()).toBe(100000);
    const cuenta = await leerMovimientosProveedor(e.adaptador, NEGOCIO, central);
    expect(cuenta.map((m) => [m.tipo, m.montoCentavos, m.saldoCentavos, m.compraFecha, m.abono?.nota ?? null])).toEqual([
      ['cargo', 50000, 50000, HOY, null],
      ['abono', -20000, 30000, null, 'Factura 120'],
      ['abono', -30000, 0, null, null],
      ['anulacion', 20000, 20000, null, 'Factura 120'],
    ]);
    expect(await resultado(anularAbonoProveedor({ ...e.como(DUENO), abonoId: r.abonoId, motivo: 'Error' }, d))).toBe('abono_anulado');
    const caja = await e.filas('SELECT monto_centavos, tipo, motivo FROM movimiento_efectivo WHERE abono_proveedor_id = ? ORDER BY rowid', [r.abonoId]);
    expect(caja.map((f) => f.motivo)).toEqual([`Abono a ${nombreCentral}`, `Anulación del abono a ${nombreCentral}: Error`]);
    for (const abonoId of [r.abonoId, todo.abonoId]) {
      const documento = await leerDocumentoSync(e.adaptador, NEGOCIO, 'abono_proveedor', abonoId);
      const v = validarDocumentoSync(documento);
      expect(v.ok ? [] : v.problemas).toEqual([]);
    }
  });

  it('la sugerencia da cada lugar con su última compra, del más barato al más caro', async () => {
    const p = await producto();
    const otro = (await crearProveedor({ ...e.como(DUENO), nombre: `Otro ${++n}` }, d)).id;
    await comprar([suelto(p.id, 1000, 1000)], { fecha: '2025-03-01' });
    e.relojCaja.avanzar(1000);
    await comprar([suelto(p.id, 1000, 900)], { fecha: '2025-03-02', proveedorId: otro });
    e.relojCaja.avanzar(1000);
    await comprar([suelto(p.id, 1000, 1100)]);
    const nunca = await producto();
    const base = { nombre: 'x', minimoMilesimas: 5000 };
    const lista = await leerSugerenciaCompra(e.adaptador, NEGOCIO, [
      { ...base, id: p.id, nombre: 'Zanahoria', existenciaMilesimas: 5000 },
      { ...base, id: nunca.id, nombre: 'Arroz', existenciaMilesimas: 5001 },
      { ...base, id: 'agotado', nombre: 'Zacate', existenciaMilesimas: 0 },
      { ...base, id: 'sin-minimo', nombre: 'Atún', existenciaMilesimas: 0, minimoMilesimas: null },
    ]);
    expect(lista.map((s) => [s.articulo.nombre, s.lugares.map((l) => [l.proveedorId, l.costoUnidadCentavos])])).toEqual([
      ['Zacate', []],
      [
        'Zanahoria',
        [
          [otro, 900],
          [central, 1100],
        ],
      ],
    ]);
  });
});
