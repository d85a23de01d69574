// Piezas del corte que no dependen de la pantalla: la etiqueta de la
// diferencia, el reparto de lo contado, el historial y el reporte impreso.
import { fechaHoraRelativa, formatearPesos, interpretarPesos } from '../../nucleo';
import type { Tono } from '../../kit/tonos';
import { filaConcepto, filaTitulo, SEPARADOR, type DocumentoTicket } from '../impresion';
import type { ResumenSesion } from './tipos';

export interface EtiquetaDiferencia {
  tono: Extract<Tono, 'verde' | 'ambar' | 'rojo'>;
  texto: string;
}

/** De contado menos esperado. */
export function etiquetaDiferencia(centavos: number): EtiquetaDiferencia {
  if (centavos === 0) return { tono: 'verde', texto: 'Cuadra' };
  if (centavos < 0) return { tono: 'rojo', texto: `Faltan ${formatearPesos(-centavos)}` };
  return { tono: 'ambar', texto: `Sobran ${formatearPesos(centavos)}` };
}

const nombresFormas: Readonly<Record<string, string>> = Object.freeze({
  efectivo: 'Efectivo',
  transferencia: 'Transferencia',
  fiado: 'Fiado',
});

/** El nombre de la forma de pago; una desconocida sale como su código. */
export function nombresFormaPago(codigo: string): string {
  return Object.hasOwn(nombresFormas, codigo) ? (nombresFormas[codigo] ?? codigo) : codigo;
}

export const pasosCorte = Object.freeze(['Cuenta el efectivo', 'Decide cuánto dejas', 'Cierra'] as const);

export type ModoReparto = 'todo' | 'parte';

export interface RepartoCorte {
  dejaCentavos: number;
  guardaCentavos: number;
}

/** Cuánto se queda en el cajón y cuánto pasa al guardado; null si el texto no sirve. */
export function repartoCorte(modo: ModoReparto, contadoCentavos: number, textoDeja: string): RepartoCorte | null {
  if (modo === 'todo') return { dejaCentavos: contadoCentavos, guardaCentavos: 0 };
  if (textoDeja.trim() === '') return null;
  const deja = interpretarPesos(textoDeja);
  if (deja === null || deja < 0 || deja > contadoCentavos) return null;
  return { dejaCentavos: deja, guardaCentavos: contadoCentavos - deja };
}

/** Lo que regresa o se toma del dinero guardado al abrir; null cuando no se movió nada. */
export function textoTraspasoApertura(guardadoCentavos: number): string | null {
  if (guardadoCentavos > 0) return `Listo. Los ${formatearPesos(guardadoCentavos)} que no usaste de lo que dejaste regresaron al dinero guardado.`;
  if (guardadoCentavos < 0) return `Listo. Se tomaron ${formatearPesos(-guardadoCentavos)} del dinero guardado para el fondo.`;
  return null;
}

/** La línea del encabezado mientras hay una sesión abierta. */
export function detalleSesionAbierta(resumen: ResumenSesion, hoy: Date = new Date()): string {
  const cuando = fechaHoraRelativa(resumen.abiertaEn, hoy).toLocaleLowerCase('es-MX');
  return `abierta por ${resumen.abiertaPor}: ${cuando}, con ${formatearPesos(resumen.fondoCentavos)}`;
}

// ------------------------------------------------------------ historial

export { listarCortes, type CorteListado } from './repositorio';

// --------------------------------------------------------------- reporte

export interface OpcionesReporteCorte {
  negocio: string;
  zonaHoraria: string;
}

function fechaReporte(instante: string, zona: string): string {
  return new Intl.DateTimeFormat('es-MX', { dateStyle: 'short', timeStyle: 'short', timeZone: zona }).format(new Date(instante));
}

/** Negativos con el signo de menos; positivos con "+", para que se lea el sentido. */
function conSigno(centavos: number): string {
  return centavos > 0 ? `+${formatearPesos(centavos)}` : formatearPesos(centavos);
}

export function armarReporteCorte(resumen: ResumenSesion, opciones: OpcionesReporteCorte): DocumentoTicket {
  const zona = opciones.zonaHoraria;
  const doc: DocumentoTicket = [
    filaTitulo(opciones.negocio.toLocaleUpperCase('es-MX'), 15),
    filaTitulo('CORTE DE CAJA'),
    SEPARADOR,
    filaConcepto('Abrió', resumen.abiertaPor),
    filaConcepto('', fechaReporte(resumen.abiertaEn, zona)),
  ];
  if (resumen.cerradaEn !== null) {
    doc.push(filaConcepto('Cerró', resumen.cerradaPor ?? ''), filaConcepto('', fechaReporte(resumen.cerradaEn, zona)));
  }
  doc.push(
    SEPARADOR,
    filaConcepto('Fondo inicial', formatearPesos(resumen.fondoCentavos)),
    filaConcepto('Ventas en efectivo', formatearPesos(resumen.ventasEfectivoCentavos)),
  );
  if (resumen.abonosCentavos !== 0) doc.push(filaConcepto('Abonos', formatearPesos(resumen.abonosCentavos)));
  doc.push(
    filaConcepto('Entradas', formatearPesos(resumen.entradasCentavos)),
    filaConcepto('Salidas', formatearPesos(resumen.salidasCentavos)),
  );
  if (resumen.devolucionesCentavos !== 0)
    doc.push(filaConcepto('Devoluciones y cancelaciones', formatearPesos(resumen.devolucionesCentavos)));
  doc.push(SEPARADOR, filaConcepto('Efectivo esperado', formatearPesos(resumen.esperadoCentavos), true));
  if (resumen.contadoCentavos !== null) {
    doc.push(
      filaConcepto('Efectivo contado', formatearPesos(resumen.contadoCentavos), true),
      filaConcepto('Diferencia', conSigno(resumen.contadoCentavos - resumen.esperadoCentavos), true),
    );
  }
  if (resumen.ventasPorForma.length > 0) {
    doc.push(SEPARADOR, filaTitulo('VENTAS POR FORMA DE PAGO', 12));
    for (const forma of resumen.ventasPorForma)
      doc.push(filaConcepto(`${nombresFormaPago(forma.metodoPago)} (${forma.tickets})`, formatearPesos(forma.totalCentavos)));
  }
  return doc;
}

/** Lo que ya quedó a salvo cuando falla la impresión del corte. */
export const TEXTO_CORTE_GUARDADO = 'El corte sí quedó guardado.';
