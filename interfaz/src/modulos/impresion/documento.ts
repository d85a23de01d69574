// Todo ticket se arma primero como un documento sin puntos, fuentes ni impresoras: filas de
// celdas de texto, separadores y códigos de barras. El dibujo lo pasa al ancho del papel.

export type PesoFuente = 400 | 700 | 800;
export type Alineacion = 'izquierda' | 'centro' | 'derecha';

export interface Fragmento {
  texto: string;
  peso?: PesoFuente;
}

export interface CeldaTicket {
  fragmentos: Fragmento[];
  alineacion?: Alineacion;
  /** Parte del ancho útil (0.45…); las celdas sin ancho se reparten lo que quede. */
  ancho?: number;
}

export interface FilaTicket {
  tipo: 'fila';
  /** Tamaño del texto en puntos. */
  tamano: number;
  /** Espacio extra arriba, en puntos. */
  margenArriba?: number;
  celdas: CeldaTicket[];
}

export interface SeparadorTicket {
  tipo: 'separador';
}

export interface CodigoBarrasTicket {
  tipo: 'codigoBarras';
  /** De 1 a 40 caracteres ASCII imprimibles. */
  datos: string;
}

export type BloqueTicket = FilaTicket | SeparadorTicket | CodigoBarrasTicket;
export type DocumentoTicket = BloqueTicket[];

/** Los datos del negocio que salen en el encabezado (sin el mensaje del pie). */
export interface EncabezadoNegocio {
  nombre: string;
  rfc: string | null;
  direccion: string | null;
  telefono: string | null;
}

export type MetodoPago = 'efectivo' | 'transferencia' | 'fiado';

export const nombresMetodoPago: Readonly<Record<MetodoPago, string>> = Object.freeze({
  efectivo: 'Efectivo',
  transferencia: 'Transferencia',
  fiado: 'Fiado',
});

export const SEPARADOR: SeparadorTicket = Object.freeze({ tipo: 'separador' }) as SeparadorTicket;

export function fragmento(texto: string, peso?: PesoFuente): Fragmento {
  return peso === undefined ? { texto } : { texto, peso };
}

function fila(tamano: number, celdas: CeldaTicket[], margenArriba?: number): FilaTicket {
  return margenArriba === undefined ? { tipo: 'fila', tamano, celdas } : { tipo: 'fila', tamano, margenArriba, celdas };
}

export function filaCentrada(texto: string, tamano: number, peso?: PesoFuente, margenArriba?: number): FilaTicket {
  return fila(tamano, [{ fragmentos: [fragmento(texto, peso)], alineacion: 'centro' }], margenArriba);
}

export function filaEtiquetaValor(
  izquierda: Fragmento[],
  derecha: Fragmento[],
  tamano = 12,
  margenArriba?: number,
): FilaTicket {
  return fila(
    tamano,
    [{ fragmentos: izquierda }, { fragmentos: derecha, alineacion: 'derecha', ancho: 0.45 }],
    margenArriba,
  );
}

export function filasEncabezadoNegocio(negocio: EncabezadoNegocio): FilaTicket[] {
  const filas = [filaCentrada(negocio.nombre.toLocaleUpperCase('es-MX'), 17, 800)];
  if (negocio.rfc) filas.push(filaCentrada(`RFC: ${negocio.rfc}`, 12));
  if (negocio.direccion) filas.push(filaCentrada(negocio.direccion, 12));
  if (negocio.telefono) filas.push(filaCentrada(`Tel: ${negocio.telefono}`, 12));
  return filas;
}

export function filaTitulo(texto: string, tamano = 14): FilaTicket {
  return filaCentrada(texto, tamano, 800);
}

export function filaConcepto(etiqueta: string, valor: string, destacado = false): FilaTicket {
  const peso: PesoFuente = destacado ? 700 : 400;
  return fila(13, [
    { fragmentos: [fragmento(etiqueta, peso)] },
    { fragmentos: [fragmento(valor, peso)], alineacion: 'derecha', ancho: 0.4 },
  ]);
}

// Un formateador por zona; solo da los números del reloj de pared de esa zona.
const relojesDeZona = new Map<string, Intl.DateTimeFormat>();

function relojDeZona(zona: string): Intl.DateTimeFormat {
  let formato = relojesDeZona.get(zona);
  if (!formato) {
    formato = new Intl.DateTimeFormat('en-US', {
      timeZone: zona,
      year: 'numeric',
      month: 'numeric',
      day: 'numeric',
      hour: 'numeric',
      minute: 'numeric',
      hourCycle: 'h23',
      calendar: 'gregory',
      numberingSystem: 'latn',
    });
    relojesDeZona.set(zona, formato);
  }
  return formato;
}

function dos(valor: number): string {
  return String(valor).padStart(2, '0');
}

/**
 * 05/03/2025 01:40 p.m. en la zona dada. El texto se arma a mano (no con el formato de
 * la plataforma) para que salga igual en cualquier motor: día, mes y año, hora de 12.
 */
export function formatearFechaTicket(instante: string | number | Date, zona: string): string {
  const fecha = instante instanceof Date ? new Date(instante.getTime()) : new Date(instante);
  if (Number.isNaN(fecha.getTime())) throw new Error(`Instante no válido: ${String(instante)}`);
  const partes = relojDeZona(zona).formatToParts(fecha);
  const valor = (tipo: Intl.DateTimeFormatPartTypes): number => Number(partes.find((p) => p.type === tipo)?.value);
  const hora = valor('hour') % 24;
  const hora12 = hora % 12 === 0 ? 12 : hora % 12;
  const sufijo = hora < 12 ? 'a.m.' : 'p.m.';
  return `${dos(valor('day'))}/${dos(valor('month'))}/${String(valor('year')).padStart(4, '0')} ${dos(hora12)}:${dos(valor('minute'))} ${sufijo}`;
}
