// Cómo se cuenta una fila de la bitácora: la frase de su acción y, cuando sus
// valores lo permiten, el detalle ("Vendió $120.00"). Un valor que falta o no
// tiene la forma esperada solo acorta la frase: nunca tumba la pantalla.
import { fechaCorta, fechaLocal, formatearPesos, interpretarDia, normalizarBusqueda, textoPorcentaje, formatearFolio } from '../../nucleo';
import { entraEnFiltro, esAccionAuditoria, textoAccion, type AccionAuditoria, type FiltroActividad } from './reglasAcciones';
import type { EntradaActividad, ValoresActividad, VentasPersona } from './tipos';

const ENTERO = /^-?[0-9]+$/;
const NATURAL = /^[0-9]+$/;

function valor(valores: ValoresActividad | null, campo: string): string | undefined {
  if (valores === null || !Object.hasOwn(valores, campo)) return undefined;
  const v = valores[campo];
  return typeof v === 'string' ? v : undefined;
}

function entero(texto: string | undefined, forma: RegExp): number | null {
  if (texto === undefined || !forma.test(texto)) return null;
  const n = Number(texto);
  return Number.isSafeInteger(n) ? n : null;
}

/** Centavos enteros escritos como texto (con signo si hace falta). */
function monto(texto: string | undefined): number | null {
  return entero(texto, ENTERO);
}

/** Un importe se muestra sin signo: la frase ya dice hacia dónde fue. */
function pesos(texto: string | undefined): string | null {
  const n = monto(texto);
  return n === null ? null : formatearPesos(Math.abs(n));
}

function folio(texto: string | undefined): string | null {
  const n = entero(texto, NATURAL);
  return n === null ? null : formatearFolio(n);
}

function porcentaje(texto: string | undefined): string | null {
  const n = entero(texto, NATURAL);
  return n === null ? null : `${textoPorcentaje(n)}%`;
}

/** Un nombre en blanco no dice nada: cuenta como faltante. */
function nombre(texto: string | undefined): string | null {
  return texto === undefined || texto.trim() === '' ? null : texto;
}

/** Une los trozos solo si ninguno falta. */
function juntar(...partes: (string | null)[]): string | null {
  return partes.some((p) => p === null) ? null : partes.join('');
}

function entreComillas(texto: string | null): string | null {
  return texto === null ? null : `“${texto}”`;
}

function deA(anterior: string | undefined, nuevo: string | undefined): string | null {
  return juntar('de ', pesos(anterior), ' a ', pesos(nuevo));
}

function etiquetaDiferencia(texto: string | undefined): string | null {
  const n = monto(texto);
  if (n === null) return null;
  if (n === 0) return 'Cuadra';
  return n < 0 ? `Faltan ${formatearPesos(-n)}` : `Sobran ${formatearPesos(n)}`;
}

const nombresCampoNegocio: Readonly<Record<string, string>> = Object.freeze({
  rfc: 'RFC',
  direccion: 'dirección',
  telefono: 'teléfono',
  mensajePie: 'mensaje del pie',
});

function nombreCampoNegocio(campo: string): string {
  return Object.hasOwn(nombresCampoNegocio, campo) ? (nombresCampoNegocio[campo] ?? campo) : campo;
}

interface Valores {
  p: ValoresActividad | null;
  n: ValoresActividad | null;
  hoy: Date;
}

type Regla = (v: Valores) => string | null;

const deMontoNuevo: Regla = ({ n }) => juntar('de ', pesos(valor(n, 'montoCentavos')));
const nombreNuevo: Regla = ({ n }) => nombre(valor(n, 'nombre'));
const nombreAnterior: Regla = ({ p }) => nombre(valor(p, 'nombre'));
const saleDeCaja = (n: ValoresActividad | null) => (valor(n, 'saleDeCaja') === 'si' ? ', salió de la caja' : '');
const gastoOAbono: Regla = ({ n }) => {
  const base = juntar('de ', pesos(valor(n, 'montoCentavos')));
  return base === null ? null : base + saleDeCaja(n);
};
const corte: Regla = ({ n }) => {
  const etiqueta = etiquetaDiferencia(valor(n, 'diferenciaCentavos'));
  const guardado = monto(valor(n, 'guardadoCentavos'));
  if (guardado === null || guardado === 0) return etiqueta;
  const cuanto = formatearPesos(Math.abs(guardado));
  return etiqueta === null ? `y guardó ${cuanto}` : `${etiqueta} y guardó ${cuanto}`;
};
const deTotalAnterior: Regla = ({ p }) => juntar('de ', pesos(valor(p, 'totalCentavos')));
const promocionNueva: Regla = ({ p, n }) => entreComillas(nombre(valor(n, 'nombre')) ?? nombre(valor(p, 'nombre')));
const promocionAnterior: Regla = ({ p }) => entreComillas(nombre(valor(p, 'nombre')));
const ventaDevuelta =
  (campoMonto: string): Regla =>
  ({ n }) => {
    const base = juntar('de ', pesos(valor(n, campoMonto)), ', ticket ', folio(valor(n, 'folio')));
    if (base === null) return null;
    const calculado = pesos(valor(n, 'calculadoCentavos'));
    return calculado === null ? base : `${base} (correspondían ${calculado})`;
  };

const reglas: Partial<Record<AccionAuditoria, Regla>> = {
  abrir_caja: ({ n }) => juntar('con ', pesos(valor(n, 'fondoInicialCentavos')), ' de fondo'),
  entrada_efectivo: deMontoNuevo,
  salida_efectivo: deMontoNuevo,
  sacar_guardado: deMontoNuevo,
  agregar_guardado: deMontoNuevo,
  corte_caja: corte,
  arqueo_caja: corte,
  cambiar_iva: ({ p, n }) => juntar('de ', porcentaje(valor(p, 'ivaPuntosBase')), ' a ', porcentaje(valor(n, 'ivaPuntosBase'))),
  cambiar_venta_sin_existencias: ({ n }) => {
    const vender = valor(n, 'venderSinExistencias');
    if (vender === 'no') return 'no vender más de lo que hay';
    if (vender === 'si') return 'vender aunque no haya';
    return null;
  },
  cambiar_datos_negocio: ({ n }) => {
    const campos = n === null ? [] : Object.keys(n);
    return campos.length === 0 ? null : campos.map(nombreCampoNegocio).join(', ');
  },
  cambiar_precio: ({ p, n }) => {
    if (n !== null && Object.hasOwn(n, 'preciosCantidad')) return 'por cantidad';
    const nuevo = valor(n, 'precioCentavos');
    const anterior = valor(p, 'precioCentavos');
    if (n !== null && Object.hasOwn(n, 'lista')) {
      const lista = nombre(valor(n, 'lista'));
      if (pesos(nuevo) === null) return juntar('en la lista ', lista, ': lo quitó');
      if (pesos(anterior) === null) return juntar('en la lista ', lista, ': ', pesos(nuevo));
      return juntar('en la lista ', lista, ', ', deA(anterior, nuevo));
    }
    return deA(anterior, nuevo);
  },
  crear_articulo: nombreNuevo,
  crear_presentacion: nombreNuevo,
  editar_presentacion: nombreNuevo,
  crear_categoria_gasto: nombreNuevo,
  crear_lista_precios: nombreNuevo,
  editar_lista_precios: nombreNuevo,
  crear_proveedor: nombreNuevo,
  anular_presentacion: nombreAnterior,
  anular_categoria_gasto: nombreAnterior,
  anular_lista_precios: nombreAnterior,
  anular_proveedor: nombreAnterior,
  editar_categoria_gasto: ({ p, n }) => juntar('de ', nombre(valor(p, 'nombre')), ' a ', nombre(valor(n, 'nombre'))),
  registrar_gasto: gastoOAbono,
  abonar_proveedor: gastoOAbono,
  editar_gasto: ({ p, n }) => deA(valor(p, 'montoCentavos'), valor(n, 'montoCentavos')) ?? nombre(valor(n, 'concepto')),
  anular_gasto: ({ p }) => juntar('de ', pesos(valor(p, 'montoCentavos'))),
  anular_abono_proveedor: ({ p }) => juntar('de ', pesos(valor(p, 'montoCentavos'))),
  registrar_compra: ({ n }) => {
    const base = juntar('de ', pesos(valor(n, 'totalCentavos')));
    if (base === null) return null;
    return valor(n, 'formaPago') === 'credito' ? `${base}, a crédito` : base + saleDeCaja(n);
  },
  editar_compra: ({ p, n }) => deA(valor(p, 'totalCentavos'), valor(n, 'totalCentavos')),
  anular_compra: deTotalAnterior,
  anular_cotizacion: deTotalAnterior,
  crear_cotizacion: ({ n }) => juntar('de ', pesos(valor(n, 'totalCentavos'))),
  editar_cotizacion: ({ p, n }) => {
    const anterior = monto(valor(p, 'totalCentavos'));
    const nuevo = monto(valor(n, 'totalCentavos'));
    if (anterior === null || nuevo === null) return null;
    return anterior === nuevo ? `de ${formatearPesos(Math.abs(nuevo))}` : deA(valor(p, 'totalCentavos'), valor(n, 'totalCentavos'));
  },
  renovar_cotizacion: ({ n, hoy }) => {
    const dia = valor(n, 'vigenteHasta');
    if (dia === undefined || interpretarDia(dia) === null) return null;
    return `hasta el ${fechaCorta(fechaLocal(dia), hoy)}`;
  },
  crear_promocion: promocionNueva,
  editar_promocion: promocionNueva,
  pausar_promocion: promocionAnterior,
  reanudar_promocion: promocionAnterior,
  anular_promocion: promocionAnterior,
  registrar_abono: ({ n }) => pesos(valor(n, 'cobradoCentavos')),
  anular_abono: ({ n }) => pesos(valor(n, 'aplicadoCentavos')),
  ajustar_saldo: ({ p, n }) => deA(valor(p, 'saldoCentavos'), valor(n, 'saldoCentavos')),
  autorizar_credito: ({ n }) =>
    juntar('debe ', pesos(valor(n, 'saldoCentavos')), ' y su límite es ', pesos(valor(n, 'limiteCreditoCentavos'))),
  registrar_venta: ({ n }) => pesos(valor(n, 'totalCentavos')),
  dar_descuento: ({ n }) => juntar('de ', pesos(valor(n, 'descuentoCentavos'))),
  reimprimir_ticket: ({ n }) => folio(valor(n, 'folio')),
  anular_venta: ventaDevuelta('totalCentavos'),
  devolver_venta: ventaDevuelta('montoCentavos'),
};

/** El detalle de la acción según sus valores, o null cuando no hay qué decir. */
export function detalleAccion(
  accion: string,
  valorAnterior: ValoresActividad | null,
  valorNuevo: ValoresActividad | null,
  hoy: Date = new Date(),
): string | null {
  if (!esAccionAuditoria(accion)) return null;
  const regla = reglas[accion];
  return regla ? regla({ p: valorAnterior, n: valorNuevo, hoy }) : null;
}

const conDosPuntos: ReadonlySet<string> = new Set<AccionAuditoria>([
  'arqueo_caja',
  'corte_caja',
  'crear_articulo',
  'crear_presentacion',
  'editar_presentacion',
  'anular_presentacion',
  'cambiar_datos_negocio',
  'cambiar_venta_sin_existencias',
  'crear_lista_precios',
  'editar_lista_precios',
  'anular_lista_precios',
  'autorizar_credito',
]);

/** La frase de una fila, lo que va después del nombre: "Vendió $120.00". */
export function textoActividad(entrada: EntradaActividad, hoy: Date = new Date()): string {
  const frase = textoAccion(entrada.accion);
  const detalle = detalleAccion(entrada.accion, entrada.valorAnterior, entrada.valorNuevo, hoy);
  if (detalle === null) return frase;
  return frase + (conDosPuntos.has(entrada.accion) ? ': ' : ' ') + detalle;
}

/** Cuántas ventas hizo cada persona, de la que más a la que menos. */
export function ventasPorPersona(entradas: readonly EntradaActividad[]): VentasPersona[] {
  const cuentas = new Map<string, number>();
  for (const e of entradas) {
    if (e.accion === 'registrar_venta') cuentas.set(e.usuario, (cuentas.get(e.usuario) ?? 0) + 1);
  }
  return [...cuentas]
    .map(([persona, valor]) => ({ clave: persona, nombre: persona, valor }))
    .sort((a, b) => b.valor - a.valor || a.nombre.localeCompare(b.nombre, 'es-MX'));
}

export interface FiltrosActividad {
  filtro: FiltroActividad;
  busqueda: string;
}

/**
 * Lo que queda tras el tipo y la búsqueda. La búsqueda mira el nombre, la
 * frase y el motivo, sin acentos ni mayúsculas.
 */
export function filtrarActividad(
  entradas: readonly EntradaActividad[],
  { filtro, busqueda }: FiltrosActividad,
  hoy: Date = new Date(),
): EntradaActividad[] {
  const buscado = normalizarBusqueda(busqueda);
  return entradas.filter((e) => {
    if (!entraEnFiltro(e.accion, filtro)) return false;
    if (buscado === '') return true;
    return normalizarBusqueda(`${e.usuario} ${textoActividad(e, hoy)} ${e.motivo ?? ''}`).includes(buscado);
  });
}

export function textoMovimientos(n: number): string {
  return n === 1 ? '1 movimiento' : `${n} movimientos`;
}

export function textoTickets(n: number): string {
  return n === 1 ? '1 ticket' : `${n} tickets`;
}
