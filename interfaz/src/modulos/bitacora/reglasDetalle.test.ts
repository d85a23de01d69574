// Las frases de la bitácora: catálogo, categorías, detalle por acción, unión,
// ventas por persona y el filtro en memoria de la pantalla.
import { describe, expect, it } from 'vitest';
import { accionesAuditoria, categoriaAccion, textoAccion, textosAccion } from './reglasAcciones';
import { filtrarActividad, textoActividad, ventasPorPersona } from './reglasDetalle';
import { type EntradaActividad } from './tipos';

const HOY = new Date(2025, 2, 10, 12, 0);

function fila(accion: string, n: Record<string, string> | null = null, p: Record<string, string> | null = null, extra: Partial<EntradaActividad> = {}): EntradaActividad {
  return { id: 'x', creadoEn: '2025-03-10T18:00:00.000Z', usuario: 'Rosa', accion, valorAnterior: p, valorNuevo: n, motivo: null, ...extra };
}

describe('catálogo de acciones', () => {
  it('tiene las 76 acciones, cada una con su frase y sin nombres repetidos', () => {
    expect(accionesAuditoria).toHaveLength(76);
    expect(new Set(accionesAuditoria).size).toBe(76);
    for (const a of accionesAuditoria) {
      expect(a).toMatch(/^[a-z]+(_[a-z]+)*$/);
      expect(textosAccion[a]).toBeTruthy();
    }
  });

  it.each([
    ['registrar_venta', 'Vendió', 'venta'],
    ['registrar_abono', 'Recibió un abono', 'venta'],
    ['autorizar_credito', 'Autorizó fiar de más', 'venta'],
    ['anular_venta', 'Canceló una venta', 'cancelacion'],
    ['anular_abono_proveedor', 'Anuló un abono a un proveedor', 'cancelacion'],
    ['anular_cotizacion', 'Anuló una cotización', 'cancelacion'],
    ['abrir_cajon', 'Abrió el cajón sin venta', 'caja'],
    ['agregar_guardado', 'Agregó dinero guardado', 'caja'],
    ['cambiar_precio', 'Cambió un precio', 'precio'],
    ['dar_descuento', 'Dio un descuento', 'precio'],
    ['anular_promocion', 'Anuló una promoción', 'precio'],
    ['cambiar_datos_negocio', 'Cambió los datos del ticket', 'otra'],
    ['editar_categoria_gasto', 'Cambió el nombre de una categoría de gasto', 'otra'],
    ['anular_articulo', 'Dio de baja un producto', 'otra'],
  ])('%s se lee "%s" y es de %s', (accion, texto, categoria) => {
    expect(textoAccion(accion)).toBe(texto);
    expect(categoriaAccion(accion)).toBe(categoria);
  });

  it.each(['accion_inventada', '', 'Registrar_Venta', 'constructor', 'toString', '__proto__', 'hasOwnProperty'])(
    'un nombre fuera del catálogo (%j) se lee "Hizo un cambio" y es de otra',
    (accion) => {
      expect(textoAccion(accion)).toBe('Hizo un cambio');
      expect(categoriaAccion(accion)).toBe('otra');
      expect(textoActividad(fila(accion, { totalCentavos: '100', nombre: 'X' }))).toBe('Hizo un cambio');
    },
  );
});

describe('textoActividad', () => {
  type Caso = [string, string, Record<string, string> | null, Record<string, string> | null, string];
  // [caso, acción, nuevos, anteriores, frase]
  const casos: Caso[] = [
    ['venta', 'registrar_venta', { totalCentavos: '12000' }, null, 'Vendió $120.00'],
    ['venta sin total', 'registrar_venta', {}, null, 'Vendió'],
    ['venta con total no entero', 'registrar_venta', { totalCentavos: '120.5' }, null, 'Vendió'],
    ['venta con total fuera de rango', 'registrar_venta', { totalCentavos: '99999999999999999999' }, null, 'Vendió'],
    ['corte que cuadra y guarda', 'corte_caja', { diferenciaCentavos: '0', guardadoCentavos: '50000' }, null, 'Hizo el corte: Cuadra y guardó $500.00'],
    ['corte que cuadra', 'corte_caja', { diferenciaCentavos: '0', guardadoCentavos: '0' }, null, 'Hizo el corte: Cuadra'],
    ['corte sin valores', 'corte_caja', null, null, 'Hizo el corte'],
    ['corte con faltante', 'corte_caja', { diferenciaCentavos: '-2550' }, null, 'Hizo el corte: Faltan $25.50'],
    ['corte con sobrante', 'corte_caja', { diferenciaCentavos: '100' }, null, 'Hizo el corte: Sobran $1.00'],
    ['corte que solo guarda', 'corte_caja', { diferenciaCentavos: 'x', guardadoCentavos: '20000' }, null, 'Hizo el corte: y guardó $200.00'],
    ['arqueo con faltante', 'arqueo_caja', { diferenciaCentavos: '-5' }, null, 'Hizo un arqueo: Faltan $0.05'],
    ['apertura', 'abrir_caja', { fondoInicialCentavos: '50000' }, null, 'Abrió la caja con $500.00 de fondo'],
    ['salida de efectivo negativa', 'salida_efectivo', { montoCentavos: '-15000' }, null, 'Registró una salida de efectivo de $150.00'],
    ['entrada de efectivo', 'entrada_efectivo', { montoCentavos: '2000' }, null, 'Registró una entrada de efectivo de $20.00'],
    ['sacar guardado', 'sacar_guardado', { montoCentavos: '100000' }, null, 'Sacó dinero guardado de $1,000.00'],
    ['IVA a entero', 'cambiar_iva', { ivaPuntosBase: '800' }, { ivaPuntosBase: '1600' }, 'Cambió el IVA de 16% a 8%'],
    ['IVA con decimal', 'cambiar_iva', { ivaPuntosBase: '850' }, { ivaPuntosBase: '1600' }, 'Cambió el IVA de 16% a 8.5%'],
    ['IVA con dos decimales', 'cambiar_iva', { ivaPuntosBase: '1205' }, { ivaPuntosBase: '0' }, 'Cambió el IVA de 0% a 12.05%'],
    ['IVA sin anterior', 'cambiar_iva', { ivaPuntosBase: '800' }, null, 'Cambió el IVA'],
    ['vender sin existencias: no', 'cambiar_venta_sin_existencias', { venderSinExistencias: 'no' }, null, 'Cambió la regla del inventario: no vender más de lo que hay'],
    ['vender sin existencias: sí', 'cambiar_venta_sin_existencias', { venderSinExistencias: 'si' }, null, 'Cambió la regla del inventario: vender aunque no haya'],
    ['vender sin existencias: otro', 'cambiar_venta_sin_existencias', { venderSinExistencias: 'tal vez' }, null, 'Cambió la regla del inventario'],
    [
      'datos del ticket',
      'cambiar_datos_negocio',
      { rfc: 'X', direccion: 'Y', telefono: '1', mensajePie: 'Gracias', nombre: 'Z' },
      { rfc: '' },
      'Cambió los datos del ticket: RFC, dirección, teléfono, mensaje del pie, nombre',
    ],
    ['datos del ticket sin cambios', 'cambiar_datos_negocio', {}, null, 'Cambió los datos del ticket'],
    ['precio', 'cambiar_precio', { precioCentavos: '1500' }, { precioCentavos: '1250' }, 'Cambió un precio de $12.50 a $15.00'],
    ['precio por cantidad', 'cambiar_precio', { preciosCantidad: '3 a $10' }, { precioCentavos: '1' }, 'Cambió un precio por cantidad'],
    ['precio nuevo en lista', 'cambiar_precio', { lista: 'Mayoreo', precioCentavos: '900' }, { lista: 'Mayoreo', precioCentavos: 'sin precio' }, 'Cambió un precio en la lista Mayoreo: $9.00'],
    ['precio quitado de lista', 'cambiar_precio', { lista: 'Mayoreo', precioCentavos: 'sin precio' }, { lista: 'Mayoreo', precioCentavos: '900' }, 'Cambió un precio en la lista Mayoreo: lo quitó'],
    ['precio cambiado en lista', 'cambiar_precio', { lista: 'Mayoreo', precioCentavos: '950' }, { lista: 'Mayoreo', precioCentavos: '900' }, 'Cambió un precio en la lista Mayoreo, de $9.00 a $9.50'],
    ['precio sin anterior', 'cambiar_precio', { precioCentavos: '1500' }, null, 'Cambió un precio'],
    ['alta de producto', 'crear_articulo', { nombre: 'Coca 600', precioCentavos: '1800' }, null, 'Dio de alta un producto: Coca 600'],
    ['alta de producto sin nombre', 'crear_articulo', { nombre: '  ' }, null, 'Dio de alta un producto'],
    ['presentación editada', 'editar_presentacion', { nombre: 'Caja con 12' }, null, 'Editó una presentación: Caja con 12'],
    ['presentación quitada', 'anular_presentacion', null, { nombre: 'Six' }, 'Dio de baja una presentación: Six'],
    ['proveedor', 'crear_proveedor', { nombre: 'Bimbo del Norte' }, null, 'Agregó un proveedor Bimbo del Norte'],
    ['baja de lista', 'anular_lista_precios', null, { nombre: 'Mayoreo' }, 'Dio de baja una lista de precios: Mayoreo'],
    ['categoría de gasto renombrada', 'editar_categoria_gasto', { nombre: 'Luz y agua' }, { nombre: 'Luz' }, 'Cambió el nombre de una categoría de gasto de Luz a Luz y agua'],
    ['gasto de la caja', 'registrar_gasto', { montoCentavos: '30000', saleDeCaja: 'si' }, null, 'Registró un gasto de $300.00, salió de la caja'],
    ['gasto aparte', 'registrar_gasto', { montoCentavos: '30000', saleDeCaja: 'no' }, null, 'Registró un gasto de $300.00'],
    ['abono a proveedor', 'abonar_proveedor', { montoCentavos: '5000', saleDeCaja: 'si' }, null, 'Abonó a un proveedor de $50.00, salió de la caja'],
    ['gasto editado', 'editar_gasto', { montoCentavos: '2000', concepto: 'Luz' }, { montoCentavos: '1000' }, 'Editó un gasto de $10.00 a $20.00'],
    ['gasto editado sin importes', 'editar_gasto', { concepto: 'Luz de marzo' }, null, 'Editó un gasto Luz de marzo'],
    ['gasto anulado', 'anular_gasto', null, { montoCentavos: '1000' }, 'Anuló un gasto de $10.00'],
    ['compra a crédito', 'registrar_compra', { totalCentavos: '150000', formaPago: 'credito', saleDeCaja: 'si' }, null, 'Registró una compra de $1,500.00, a crédito'],
    ['compra de la caja', 'registrar_compra', { totalCentavos: '150000', formaPago: 'efectivo', saleDeCaja: 'si' }, null, 'Registró una compra de $1,500.00, salió de la caja'],
    ['compra editada', 'editar_compra', { totalCentavos: '2000' }, { totalCentavos: '1000' }, 'Editó una compra de $10.00 a $20.00'],
    ['compra anulada', 'anular_compra', null, { totalCentavos: '1000' }, 'Anuló una compra de $10.00'],
    ['cotización', 'crear_cotizacion', { totalCentavos: '45000', vigenteHasta: '2025-03-17' }, null, 'Hizo una cotización de $450.00'],
    ['cotización editada, mismo total', 'editar_cotizacion', { totalCentavos: '45000' }, { totalCentavos: '45000' }, 'Editó una cotización de $450.00'],
    ['cotización editada, otro total', 'editar_cotizacion', { totalCentavos: '46000' }, { totalCentavos: '45000' }, 'Editó una cotización de $450.00 a $460.00'],
    ['cotización editada sin anterior', 'editar_cotizacion', { totalCentavos: '46000' }, null, 'Editó una cotización'],
    ['cotización renovada', 'renovar_cotizacion', { vigenteHasta: '2025-03-17' }, null, 'Renovó una cotización hasta el 17 mar'],
    ['cotización renovada a otro año', 'renovar_cotizacion', { vigenteHasta: '2026-01-02' }, null, 'Renovó una cotización hasta el 2 ene 2026'],
    ['cotización renovada a un día que no existe', 'renovar_cotizacion', { vigenteHasta: '2025-02-30' }, null, 'Renovó una cotización'],
    ['cotización anulada', 'anular_cotizacion', null, { totalCentavos: '45000' }, 'Anuló una cotización de $450.00'],
    ['promoción nueva', 'crear_promocion', { nombre: '2x1 en pan' }, null, 'Creó una promoción “2x1 en pan”'],
    ['promoción cambiada sin nombre nuevo', 'editar_promocion', { porcentaje: '10' }, { nombre: 'Pan' }, 'Cambió una promoción “Pan”'],
    ['promoción pausada', 'pausar_promocion', { nombre: 'Otro' }, { nombre: 'Pan' }, 'Pausó una promoción “Pan”'],
    ['promoción anulada sin nombre', 'anular_promocion', { nombre: 'Pan' }, null, 'Anuló una promoción'],
    ['abono recibido', 'registrar_abono', { cobradoCentavos: '10000' }, null, 'Recibió un abono $100.00'],
    ['abono anulado', 'anular_abono', { aplicadoCentavos: '10000' }, null, 'Anuló un abono $100.00'],
    ['saldo ajustado', 'ajustar_saldo', { saldoCentavos: '0' }, { saldoCentavos: '-500' }, 'Ajustó el saldo de un cliente de $5.00 a $0.00'],
    [
      'crédito autorizado',
      'autorizar_credito',
      { saldoCentavos: '120000', limiteCreditoCentavos: '100000' },
      null,
      'Autorizó fiar de más: debe $1,200.00 y su límite es $1,000.00',
    ],
    ['crédito autorizado sin límite', 'autorizar_credito', { saldoCentavos: '120000' }, null, 'Autorizó fiar de más'],
    ['descuento', 'dar_descuento', { descuentoCentavos: '500' }, null, 'Dio un descuento de $5.00'],
    ['reimpresión', 'reimprimir_ticket', { folio: '42' }, null, 'Reimprimió un ticket 0000042'],
    ['reimpresión con folio negativo', 'reimprimir_ticket', { folio: '-42' }, null, 'Reimprimió un ticket'],
    ['cancelación', 'anular_venta', { totalCentavos: '12000', folio: '7' }, null, 'Canceló una venta de $120.00, ticket 0000007'],
    [
      'devolución con lo calculado',
      'devolver_venta',
      { montoCentavos: '5000', folio: '42', calculadoCentavos: '5050' },
      null,
      'Hizo una devolución de $50.00, ticket 0000042 (correspondían $50.50)',
    ],
    ['devolución sin folio', 'devolver_venta', { montoCentavos: '5000' }, null, 'Hizo una devolución'],
    ['devolución con lo calculado mal escrito', 'devolver_venta', { montoCentavos: '5000', folio: '42', calculadoCentavos: 'n/a' }, null, 'Hizo una devolución de $50.00, ticket 0000042'],
    ['acción sin detalle', 'crear_usuario', { nombre: 'Carla', rol: 'Cajero' }, null, 'Dio de alta un usuario'],
    ['conteo físico', 'conteo_fisico', { articulos: '12' }, null, 'Hizo un conteo físico'],
  ];

  it.each(casos)('%s', (_caso, accion, n, p, esperado) => {
    expect(textoActividad(fila(accion, n, p), HOY)).toBe(esperado);
  });

  it('un valor que no es texto (llegado de otra parte) solo acorta la frase', () => {
    const n = { totalCentavos: 12000 } as unknown as Record<string, string>;
    expect(textoActividad(fila('registrar_venta', n), HOY)).toBe('Vendió');
  });
});

describe('ventasPorPersona', () => {
  it('cuenta solo las ventas, por nombre, de la que más a la que menos', () => {
    const entradas = [
      fila('registrar_venta', null, null, { usuario: 'Carla' }),
      fila('registrar_venta', null, null, { usuario: 'Rosa' }),
      fila('anular_venta', null, null, { usuario: 'Rosa' }),
      fila('registrar_venta', null, null, { usuario: 'Carla' }),
      fila('registrar_abono', null, null, { usuario: 'Beto' }),
      fila('registrar_venta', null, null, { usuario: 'Desconocido' }),
    ];
    expect(ventasPorPersona(entradas)).toEqual([
      { clave: 'Carla', nombre: 'Carla', valor: 2 },
      { clave: 'Desconocido', nombre: 'Desconocido', valor: 1 },
      { clave: 'Rosa', nombre: 'Rosa', valor: 1 },
    ]);
    expect(ventasPorPersona([fila('abrir_cajon')])).toEqual([]);
  });
});

describe('filtrarActividad', () => {
  const entradas = [
    fila('anular_venta', { totalCentavos: '100', folio: '1' }, null, { id: '1', usuario: 'Carla' }),
    fila('registrar_venta', { totalCentavos: '100' }, null, { id: '2', usuario: 'José Ñúñez' }),
    fila('salida_efectivo', { montoCentavos: '-100' }, null, { id: '3', usuario: 'Rosa', motivo: 'Pagó el garrafón' }),
    fila('cambiar_precio', { precioCentavos: '2' }, { precioCentavos: '1' }, { id: '4', usuario: 'Rosa' }),
    fila('crear_usuario', null, null, { id: '5', usuario: 'Rosa' }),
  ];
  const ids = (filtro: Parameters<typeof filtrarActividad>[1]) => filtrarActividad(entradas, filtro, HOY).map((e) => e.id);

  it.each([
    ['todo sin búsqueda', { filtro: 'todo', busqueda: '' }, ['1', '2', '3', '4', '5']],
    ['por categoría', { filtro: 'cancelacion', busqueda: '' }, ['1']],
    ['caja', { filtro: 'caja', busqueda: '' }, ['3']],
    ['precios', { filtro: 'precio', busqueda: '' }, ['4']],
    ['sin acentos encuentra la frase con acento', { filtro: 'todo', busqueda: 'cancelo' }, ['1']],
    ['en mayúsculas y con acento', { filtro: 'todo', busqueda: 'CANCELÓ' }, ['1']],
    ['por el nombre', { filtro: 'todo', busqueda: 'nunez' }, ['2']],
    ['por el motivo', { filtro: 'todo', busqueda: 'garrafon' }, ['3']],
    ['por el detalle de la frase', { filtro: 'todo', busqueda: '$1.00' }, ['1', '2', '3']],
    ['búsqueda de solo espacios no filtra', { filtro: 'todo', busqueda: '   ' }, ['1', '2', '3', '4', '5']],
    ['categoría y búsqueda juntas', { filtro: 'venta', busqueda: 'rosa' }, []],
  ] as const)('%s', (_caso, filtro, esperado) => {
    expect(ids(filtro)).toEqual(esperado);
  });
});
