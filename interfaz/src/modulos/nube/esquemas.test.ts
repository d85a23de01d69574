// Una tabla de documentos válidos e inválidos por clase: de un documento válido
// de cada clase (y de la primera fila de cada lista y de cada paquete) se cambia
// un campo a la vez por valores de prueba (faltar, nulo, otro tipo, bordes de
// enteros y largos, opciones de todas las clases) y se guarda qué problemas
// salen; con todos los campos nulos a la vez, en qué orden salen. La foto fija
// lo que cada contrato acepta y rechaza, con sus mensajes y su orden: cambiar
// cómo se arman los esquemas no debe mover nada de ella.
import { describe, expect, it } from 'vitest';
import { entidadesSync, validarDocumentoSync, type EntidadSync } from './documentos';
import { crearMuestras, EN, DESPUES, vigente, type Datos } from './muestras';

let siguiente = 0;
/** Ids fijos (UUID versión 7) para que la foto no cambie de una corrida a otra. */
const id = () => `01900000-0000-7000-8000-${(++siguiente).toString(16).padStart(12, '0')}`;
const { NEGOCIO, USUARIO, SESION, CLIENTE, ARTICULO, OTRO_ARTICULO, fila, propio, anulado, inventario, efectivo, fiado, devolucion, compra, abono, cotizacion } =
  crearMuestras(id);

function venta(): Datos {
  // Anulada, con renglón de paquete y promoción, cobros en efectivo y fiado: todas las listas con filas.
  return {
    ...propio(),
    dispositivoId: id(),
    usuarioId: USUARIO,
    folio: 1,
    totalCentavos: 120,
    cambioCentavos: 0,
    descuentoCentavos: 0,
    redondeoEfectivoCentavos: 0,
    clienteId: CLIENTE,
    sesionCajaId: SESION,
    cotizacionId: id(),
    ...anulado,
    detalles: [
      {
        ...fila(),
        articuloId: ARTICULO,
        nombreArticulo: 'Frijol',
        cantidadMilesimas: 12000,
        precioUnitarioCentavos: 10,
        importeCentavos: 120,
        descuentoCentavos: 0,
        ivaCentavos: 0,
        ivaPuntosBase: 0,
        presentacion: { id: id(), nombre: 'Caja', factorMilesimas: 6000, cantidad: 2, precioCentavos: 60 },
        costoUnitarioCentavos: 5,
        promocionId: id(),
        ahorroCentavos: 10,
      },
    ],
    cobros: [
      { ...fila(), metodoPago: 'efectivo', montoCentavos: 50, recibidoCentavos: 50 },
      { ...fila(), metodoPago: 'fiado', montoCentavos: 70, recibidoCentavos: 0 },
    ],
    movimientosInventario: [inventario(-12000, 'venta'), inventario(12000, 'anulacion', 'Se cobró dos veces')],
    movimientosEfectivo: [efectivo(50, 'venta'), efectivo(-50, 'anulacion', 'x')],
    movimientosFiado: [fiado(70, 'cargo'), fiado(-70, 'anulacion', 'Corrección')],
  };
}

const base: Record<EntidadSync, Record<string, () => Datos>> = {
  negocio: {
    completo: () => ({
      id: NEGOCIO,
      nombre: 'Abarrotes',
      ivaPuntosBase: 1600,
      corteModo: 'por_turno',
      corteDiasMaximos: 1,
      rfc: 'XAXX010101000',
      direccion: 'Calle 1',
      telefono: '555',
      mensajePie: 'Gracias',
      venderSinExistencias: true,
      creadoEn: EN,
      version: 1,
    }),
  },
  rol: {
    conPermisos: () => ({
      ...propio(),
      nombre: 'Cajero',
      ...vigente,
      permisos: [
        { ...fila(), clave: 'caja.corte', nivel: 'lectura' },
        { ...fila(), clave: 'terminal.venta', nivel: 'escritura' },
      ],
    }),
  },
  usuario: { cajero: () => ({ ...propio(), nombre: 'Ana', rol: 'cajero', rolId: id(), ...vigente }) },
  categoria: { anulada: () => ({ ...propio(), nombre: 'Granos', ...anulado }) },
  unidad: { vigente: () => ({ ...propio(), nombre: 'Kilo', abreviatura: 'kg', permiteFraccion: true, ...vigente }) },
  articulo: {
    completo: () => ({
      ...propio(),
      nombre: 'Frijol',
      codigo: '750100',
      categoriaId: id(),
      unidadId: id(),
      precioCentavos: 3200,
      costoCentavos: 2000,
      minimoMilesimas: 5000,
      llevaIva: false,
      ...vigente,
      tieneCaducidad: true,
      diasAvisoCaducidad: 30,
      presentaciones: [
        { ...fila(), nombre: 'Caja', factorMilesimas: 12000, codigo: null, precioCentavos: 36000, costoCentavos: 20000, seVende: true, ...vigente },
      ],
      preciosCantidad: [{ ...fila(), desdeMilesimas: 10000, precioCentavos: 3000, ...vigente }],
      preciosLista: [{ ...fila(), listaPreciosId: id(), precioCentavos: 3100, ...vigente }],
    }),
  },
  cliente: {
    vigente: () => ({
      ...propio(),
      nombre: 'Don Pepe',
      telefono: '555',
      limiteCreditoCentavos: 100000,
      diasCredito: 15,
      listaPreciosId: id(),
      ...vigente,
    }),
  },
  sesion_caja: {
    cerrada: () => ({
      ...propio(),
      dispositivoId: id(),
      abiertaPor: USUARIO,
      abiertaEn: EN,
      cerradaPor: USUARIO,
      cerradaEn: DESPUES,
      efectivoContadoCentavos: 500,
      dejadoCentavos: 200,
    }),
  },
  venta: { anulada: venta },
  devolucion: { efectivo: () => devolucion('efectivo'), fiado: () => devolucion('fiado') },
  movimiento_inventario: { ajuste: () => ({ ...inventario(-1000, 'ajuste', 'Se rompió'), negocioId: NEGOCIO }) },
  movimiento_efectivo: { entrada: () => ({ ...efectivo(100, 'entrada', 'Cambio'), negocioId: NEGOCIO }) },
  movimiento_fiado: { abono: () => ({ ...fiado(-100, 'abono'), formaPago: 'efectivo', sesionCajaId: SESION, negocioId: NEGOCIO }) },
  categoria_gasto: { vigente: () => ({ ...propio(), nombre: 'Servicios', ...vigente }) },
  gasto: {
    deCaja: () => ({
      ...propio(),
      usuarioId: USUARIO,
      fecha: '2025-03-01',
      concepto: 'Luz',
      categoriaGastoId: id(),
      formaPago: 'efectivo',
      montoCentavos: 900,
      saleDeCaja: true,
      ...vigente,
      movimientosEfectivo: [efectivo(-900, 'salida', 'Luz')],
    }),
  },
  proveedor: { vigente: () => ({ ...propio(), nombre: 'La Central', telefono: '555', notas: 'Martes', ...vigente }) },
  compra: { credito: () => compra('credito'), efectivo: () => compra('efectivo') },
  abono_proveedor: { efectivo: () => abono('efectivo'), transferencia: () => abono('transferencia') },
  movimiento_guardado: {
    sacar: () => ({ ...propio(), usuarioId: USUARIO, montoCentavos: -100, tipo: 'sacar', sesionCajaId: null, motivo: 'Banco' }),
  },
  bitacora_auditoria: {
    cambio: () => ({
      ...propio(),
      usuarioId: USUARIO,
      dispositivoId: null,
      accion: 'abrir_caja',
      entidad: 'sesion_caja',
      entidadId: SESION,
      valorAnterior: { fondo: '0' },
      valorNuevo: { fondo: '100' },
      motivo: null,
    }),
  },
  lista_precios: { vigente: () => ({ ...propio(), nombre: 'Mayoreo', publicoGeneral: false, ...vigente }) },
  cotizacion: {
    conPaquete: () =>
      cotizacion(() => [
        {
          ...fila(),
          articuloId: ARTICULO,
          nombreArticulo: 'Frijol',
          cantidadMilesimas: 12000,
          precioUnitarioCentavos: 25,
          presentacion: { id: id(), nombre: 'Caja', factorMilesimas: 12000, cantidad: 1, precioCentavos: 300 },
          importeCentavos: 300,
          ivaPuntosBase: 1600,
          ...vigente,
        },
      ]),
  },
  promocion: {
    combo: () => ({
      ...propio(),
      nombre: 'Combo',
      clase: 'combo',
      alcance: null,
      articuloId: null,
      categoriaId: null,
      porcentajePuntosBase: null,
      precioCentavos: 5000,
      llevaPiezas: null,
      pagaPiezas: null,
      inicio: '2025-03-01',
      fin: '2025-03-31',
      pausada: false,
      ...vigente,
      productos: [
        { ...fila(), articuloId: ARTICULO, cantidadMilesimas: 1000 },
        { ...fila(), articuloId: OTRO_ARTICULO, cantidadMilesimas: 2000 },
      ],
    }),
    descuento: () => ({
      ...propio(),
      nombre: 'Diez',
      clase: 'descuento',
      alcance: 'articulo',
      articuloId: ARTICULO,
      categoriaId: null,
      porcentajePuntosBase: 1000,
      precioCentavos: null,
      llevaPiezas: null,
      pagaPiezas: null,
      inicio: '2025-03-01',
      fin: null,
      pausada: true,
      ...anulado,
      productos: [],
    }),
  },
};

// ------------------------------------------------------------ valores de prueba

const FALTA = Symbol('falta');
type Prueba = { nombre: string; valor: unknown };

const OPCIONES = [
  'libre', 'por_turno', 'dueno', 'supervisor', 'cajero', 'sin_acceso', 'lectura', 'escritura', 'efectivo', 'transferencia', 'fiado',
  'credito', 'descuento', 'lleva_paga', 'combo', 'articulo', 'categoria', 'todo', 'corte', 'apertura', 'sacar', 'agregar',
  'entrada_inicial', 'venta', 'compra', 'ajuste', 'merma', 'conteo', 'devolucion', 'anulacion', 'abono', 'entrada', 'salida', 'cargo',
];
const LARGOS = [10, 11, 30, 31, 40, 41, 60, 61, 80, 81, 100, 101, 120, 121, 200, 201, 500, 501, 2000, 2001];
const ENTEROS = [
  -1, 0, 1, 2, 10, 99, 100, 101, 365, 366, 999, 1000, 1500, 2000, 9900, 9901, 10000, 10001, 999000, 999001, 1000000000, 1000000001,
];

const comunes: Prueba[] = [
  { nombre: 'falta', valor: FALTA },
  { nombre: 'null', valor: null },
];

function pruebasPara(valor: unknown): Prueba[] {
  if (typeof valor === 'number') {
    return [
      ...comunes,
      { nombre: "'5'", valor: '5' },
      { nombre: '1.5', valor: 1.5 },
      { nombre: 'max+1', valor: Number.MAX_SAFE_INTEGER + 1 },
      ...ENTEROS.map((n) => ({ nombre: String(n), valor: n })),
    ];
  }
  if (typeof valor === 'boolean') {
    return [...comunes, { nombre: 'true', valor: true }, { nombre: 'false', valor: false }, { nombre: '1', valor: 1 }];
  }
  if (Array.isArray(valor)) {
    const primera = valor[0] as Datos | undefined;
    const copias = (n: number) => Array.from({ length: n }, () => ({ ...primera, id: id() }));
    return [
      ...comunes,
      { nombre: '{}', valor: {} },
      { nombre: '[]', valor: [] },
      ...(primera ? [{ nombre: 'x2', valor: copias(2) }, { nombre: 'x11', valor: copias(11) }] : []),
    ];
  }
  if (typeof valor === 'object' && valor !== null) {
    return [...comunes, { nombre: "'x'", valor: 'x' }, { nombre: '{}', valor: {} }, { nombre: '[]', valor: [] }];
  }
  // Textos: también todos los que podrían ser otra clase de texto.
  return [
    ...comunes,
    { nombre: '5', valor: 5 },
    { nombre: "''", valor: '' },
    { nombre: "'   '", valor: '   ' },
    { nombre: "'x'", valor: 'x' },
    { nombre: 'interno', valor: 'ab_c' },
    { nombre: 'no interno', valor: 'Ab-C' },
    { nombre: 'uuid4', valor: '01900000-0000-4000-8000-00000000000a' },
    { nombre: 'uuid7', valor: '01900000-0000-7000-8000-00000000000B' },
    { nombre: 'uuid nulo', valor: '00000000-0000-0000-0000-000000000000' },
    { nombre: 'uuid f', valor: 'ffffffff-ffff-ffff-ffff-ffffffffffff' },
    { nombre: 'uuid malo', valor: '01900000-0000-9000-c000-00000000000a' },
    { nombre: 'fecha', valor: '2025-03-01' },
    { nombre: 'fecha antes', valor: '2025-02-28' },
    { nombre: 'fecha que no existe', valor: '2025-02-29' },
    { nombre: 'instante', valor: '2025-03-01T12:00:00-06:00' },
    { nombre: 'instante sin zona', valor: '2025-03-01T12:00:00' },
    ...OPCIONES.map((o) => ({ nombre: o, valor: o })),
    ...LARGOS.map((n) => ({ nombre: `ñ×${n}`, valor: 'ñ'.repeat(n) })),
    ...[60, 80, 120].map((n) => ({ nombre: `␠ñ×${n}␠`, valor: ` ${'ñ'.repeat(n)} ` })),
  ];
}

// ------------------------------------------------------------ la tabla

type Ruta = (string | number)[];

/** Las rutas que se prueban: cada campo, y dentro de la primera fila de cada lista y de cada objeto. */
function rutas(datos: Datos, prefijo: Ruta = []): Ruta[] {
  return Object.entries(datos).flatMap(([campo, valor]) => {
    const ruta = [...prefijo, campo];
    if (Array.isArray(valor) && typeof valor[0] === 'object' && valor[0] !== null) return [ruta, ...rutas(valor[0] as Datos, [...ruta, 0])];
    if (typeof valor === 'object' && valor !== null && !Array.isArray(valor)) return [ruta, ...rutas(valor as Datos, ruta)];
    return [ruta];
  });
}

function leer(datos: unknown, ruta: Ruta): unknown {
  return ruta.reduce<unknown>((v, paso) => (v as Record<string | number, unknown>)[paso], datos);
}

function cambiar(datos: Datos, ruta: Ruta, valor: unknown): Datos {
  const copia = structuredClone(datos);
  const padre = leer(copia, ruta.slice(0, -1)) as Record<string | number, unknown>;
  const ultimo = ruta[ruta.length - 1] as string | number;
  if (valor === FALTA) delete padre[ultimo];
  else padre[ultimo] = valor;
  return copia;
}

function resultado(entidad: string, datos: unknown): string {
  const r = validarDocumentoSync({ entidad, datos });
  return r.ok ? 'acepta' : r.problemas.map((p) => `${p.ruta.slice(1).join('.')}: ${p.mensaje}`).join(' | ');
}

/** Por cada ruta, qué valores de prueba dan cada resultado. */
function tabla(entidad: EntidadSync, datos: Datos): Record<string, Record<string, string>> {
  const salida: Record<string, Record<string, string>> = {};
  for (const ruta of rutas(datos)) {
    const porResultado: Record<string, string[]> = {};
    for (const p of pruebasPara(leer(datos, ruta))) {
      const r = resultado(entidad, cambiar(datos, ruta, p.valor));
      (porResultado[r] ??= []).push(p.nombre);
    }
    salida[ruta.join('.')] = Object.fromEntries(Object.entries(porResultado).map(([r, nombres]) => [r, nombres.join(', ')]));
  }
  salida['llave de más'] = { [resultado(entidad, { ...datos, existencias: 5 })]: 'existencias' };
  return salida;
}

describe('tabla de documentos válidos e inválidos', () => {
  it('tiene un documento de muestra para cada clase', () => {
    expect(Object.keys(base).sort()).toEqual([...entidadesSync].sort());
  });

  const casos = Object.entries(base).flatMap(([entidad, muestras]) =>
    Object.entries(muestras).map(([muestra, armar]) => ({ entidad: entidad as EntidadSync, muestra, armar })),
  );

  it.each(casos)('$entidad ($muestra)', ({ entidad, armar }) => {
    const datos = armar();
    expect(resultado(entidad, datos)).toBe('acepta');
    expect(tabla(entidad, datos)).toMatchSnapshot();
  });

  it.each(casos)('$entidad ($muestra): el orden de los problemas', ({ entidad, armar }) => {
    const datos = armar();
    const hojas = rutas(datos).filter((ruta) => {
      const valor = leer(datos, ruta);
      return typeof valor !== 'object' || valor === null;
    });
    const nulos = hojas.reduce((d, ruta) => cambiar(d, ruta, null), datos);
    expect(resultado(entidad, nulos).split(' | ')).toMatchSnapshot();
  });
});
