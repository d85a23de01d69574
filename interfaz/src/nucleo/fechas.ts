// Días y horas. Las reglas de negocio ("hoy", vigencias, vencimientos) usan
// la zona del negocio; los rangos de reportes, bitácora y copias usan la zona
// de la computadora. Un día calendario es texto AAAA-MM-DD.
// Solo se usan Date e Intl: estas funciones corren igual en la vista web.

export const zonaHorariaNegocio = 'America/Mexico_City';

const MS_DIA = 86_400_000;

export const nombresMes = [
  'enero',
  'febrero',
  'marzo',
  'abril',
  'mayo',
  'junio',
  'julio',
  'agosto',
  'septiembre',
  'octubre',
  'noviembre',
  'diciembre',
] as const;

export const nombresDia = ['domingo', 'lunes', 'martes', 'miércoles', 'jueves', 'viernes', 'sábado'] as const;

function mayuscula(texto: string): string {
  return texto.charAt(0).toLocaleUpperCase('es-MX') + texto.slice(1);
}

function relleno(valor: number, digitos: number): string {
  return String(valor).padStart(digitos, '0');
}

function textoDia(anio: number, mes: number, dia: number): string {
  return `${relleno(anio, 4)}-${relleno(mes, 2)}-${relleno(dia, 2)}`;
}

function mesDe(indice: number): string {
  return nombresMes[indice] ?? '';
}

// Un formateador por zona: crearlos es caro y se piden muchas veces.
const formateadores = new Map<string, Intl.DateTimeFormat>();

function formateadorDeZona(zona: string): Intl.DateTimeFormat {
  let formato = formateadores.get(zona);
  if (!formato) {
    formato = new Intl.DateTimeFormat('en-US', {
      timeZone: zona,
      year: 'numeric',
      month: 'numeric',
      day: 'numeric',
      calendar: 'gregory',
      numberingSystem: 'latn',
    });
    formateadores.set(zona, formato);
  }
  return formato;
}

function instanteDe(instante: string | number | Date): Date {
  const fecha = instante instanceof Date ? new Date(instante.getTime()) : new Date(instante);
  if (Number.isNaN(fecha.getTime())) throw new Error(`Instante no válido: ${String(instante)}`);
  return fecha;
}

/** Día calendario de un instante (texto ISO o milisegundos) en una zona horaria. */
export function diaEnZona(instante: string | number | Date, zona: string): string {
  const partes = formateadorDeZona(zona).formatToParts(instanteDe(instante));
  const valor = (tipo: Intl.DateTimeFormatPartTypes): number =>
    Number(partes.find((p) => p.type === tipo)?.value ?? NaN);
  return textoDia(valor('year'), valor('month'), valor('day'));
}

const FORMATO_DIA = /^([0-9]{4})-([0-9]{2})-([0-9]{2})$/;

interface PartesDia {
  anio: number;
  mes: number;
  dia: number;
}

function partesDia(texto: string): PartesDia | null {
  if (typeof texto !== 'string') return null;
  const m = FORMATO_DIA.exec(texto);
  if (!m) return null;
  const anio = Number(m[1]);
  const mes = Number(m[2]);
  const dia = Number(m[3]);
  if (mes < 1 || mes > 12 || dia < 1) return null;
  const fecha = new Date(0);
  fecha.setUTCFullYear(anio, mes - 1, dia);
  if (fecha.getUTCFullYear() !== anio || fecha.getUTCMonth() !== mes - 1 || fecha.getUTCDate() !== dia) return null;
  return { anio, mes, dia };
}

function exigirDia(texto: string): PartesDia {
  const partes = partesDia(texto);
  if (!partes) throw new Error(`Día no válido: ${String(texto)}`);
  return partes;
}

/** Milisegundos de la medianoche UTC del día, o null si el texto no es un día que exista. */
export function interpretarDia(texto: string): number | null {
  const partes = partesDia(texto);
  if (!partes) return null;
  const fecha = new Date(0);
  fecha.setUTCFullYear(partes.anio, partes.mes - 1, partes.dia);
  return fecha.getTime();
}

// Medianoche local; si ese día el reloj salta justo a medianoche, la fecha
// cae en la primera hora que sí existe.
function medianocheLocal(anio: number, mesIndice: number, dia: number): Date {
  const fecha = new Date(2000, 0, 1, 0, 0, 0, 0);
  fecha.setFullYear(anio, mesIndice, dia);
  return fecha;
}

/** Fecha a la medianoche local del día (en la zona de la computadora). */
export function fechaLocal(dia: string): Date {
  const partes = exigirDia(dia);
  return medianocheLocal(partes.anio, partes.mes - 1, partes.dia);
}

/** Desde la medianoche local del día hasta la medianoche local del siguiente. */
export function rangoDelDia(dia: string): { desde: string; hasta: string } {
  const partes = exigirDia(dia);
  return {
    desde: medianocheLocal(partes.anio, partes.mes - 1, partes.dia).toISOString(),
    hasta: medianocheLocal(partes.anio, partes.mes - 1, partes.dia + 1).toISOString(),
  };
}

/** Día calendario de una fecha en la zona de la computadora. */
export function diaLocal(fecha: Date): string {
  return textoDia(fecha.getFullYear(), fecha.getMonth() + 1, fecha.getDate());
}

/** El día n días antes, por aritmética de calendario. */
export function restarDias(dia: string, n: number): string {
  const ms = interpretarDia(dia);
  if (ms === null) throw new Error(`Día no válido: ${String(dia)}`);
  const fecha = new Date(ms - n * MS_DIA);
  return textoDia(fecha.getUTCFullYear(), fecha.getUTCMonth() + 1, fecha.getUTCDate());
}

/** DD/MM/AAAA. */
export function fechaNumerica(dia: string): string {
  const { anio, mes, dia: d } = exigirDia(dia);
  return `${relleno(d, 2)}/${relleno(mes, 2)}/${relleno(anio, 4)}`;
}

const FORMATO_MES = /^([0-9]{4})-([0-9]{2})$/;

function partesMes(mes: string): { anio: number; mes: number } {
  const m = FORMATO_MES.exec(mes);
  const numero = Number(m?.[2]);
  if (!m || numero < 1 || numero > 12) throw new Error(`Mes no válido: ${String(mes)}`);
  return { anio: Number(m[1]), mes: numero };
}

/** "Marzo de 2025" para 2025-03. */
export function nombreMes(mes: string): string {
  const partes = partesMes(mes);
  return `${mayuscula(mesDe(partes.mes - 1))} de ${partes.anio}`;
}

/** El mes n meses después (n puede ser negativo), AAAA-MM. */
export function sumarMeses(mes: string, n: number): string {
  const partes = partesMes(mes);
  const total = partes.anio * 12 + (partes.mes - 1) + n;
  const anio = Math.floor(total / 12);
  return `${relleno(anio, 4)}-${relleno(total - anio * 12 + 1, 2)}`;
}

export function nombreDia(fecha: Date): string {
  return nombresDia[fecha.getDay()] ?? '';
}

/** "Lunes 3 de marzo". */
export function fechaLarga(fecha: Date): string {
  return `${mayuscula(nombreDia(fecha))} ${fecha.getDate()} de ${mesDe(fecha.getMonth())}`;
}

/** "3 mar", con el año cuando no es el de hoy: "3 mar 2024". */
export function fechaCorta(fecha: Date, hoy: Date = new Date()): string {
  const texto = `${fecha.getDate()} ${mesDe(fecha.getMonth()).slice(0, 3)}`;
  return fecha.getFullYear() === hoy.getFullYear() ? texto : `${texto} ${fecha.getFullYear()}`;
}

export type FormaFecha = 'corta' | 'larga';

/**
 * La fecha de un día en pantalla donde no hay otra forma fijada, siempre de aquí:
 * corta "3 mar" (con el año cuando no es el de hoy: "3 mar 2024"), larga "3 de marzo de 2025",
 * la misma que el estilo largo de es-MX.
 */
export function textoFecha(fecha: Date, forma: FormaFecha = 'corta', hoy: Date = new Date()): string {
  if (forma === 'corta') return fechaCorta(fecha, hoy);
  return `${fecha.getDate()} de ${mesDe(fecha.getMonth())} de ${fecha.getFullYear()}`;
}

/** Reloj de 12 horas: "3:05 p. m."; la medianoche es "12:00 a. m.". */
export function horaCorta(fecha: Date): string {
  const horas = fecha.getHours();
  const minutos = relleno(fecha.getMinutes(), 2);
  return `${horas % 12 || 12}:${minutos} ${horas < 12 ? 'a' : 'p'}. m.`;
}

// Milisegundos de la medianoche UTC del día local de la fecha: restar dos de
// estos da días exactos aunque en medio haya cambio de horario.
function diaComoUtc(fecha: Date): number {
  const utc = new Date(0);
  utc.setUTCFullYear(fecha.getFullYear(), fecha.getMonth(), fecha.getDate());
  return utc.getTime();
}

/** Días de calendario local de la primera fecha a la segunda (negativo si va antes). */
export function diasEntre(desde: Date, hasta: Date): number {
  return Math.round((diaComoUtc(hasta) - diaComoUtc(desde)) / MS_DIA);
}

/** "Hoy", "Ayer" o la fecha corta. */
export function diaRelativo(fecha: Date, hoy: Date = new Date()): string {
  const dias = diasEntre(fecha, hoy);
  if (dias === 0) return 'Hoy';
  if (dias === 1) return 'Ayer';
  return fechaCorta(fecha, hoy);
}

/** "Hoy, 3:05 p. m.". */
export function fechaHoraRelativa(fecha: Date | string, hoy: Date = new Date()): string {
  const instante = instanteDe(fecha);
  return `${diaRelativo(instante, hoy)}, ${horaCorta(instante)}`;
}

/** Fecha y hora cortas de la plataforma en es-MX, en la zona de la computadora. */
export function formatoFechaHoraCorta(fecha: Date): string {
  // Sin guardar el formateador: así siempre toma la zona vigente de la computadora.
  return new Intl.DateTimeFormat('es-MX', { dateStyle: 'short', timeStyle: 'short' }).format(fecha);
}

/** Fecha que la zona muestra para el instante, como milisegundos de su medianoche UTC. */
export function diaCalendarioUtc(instante: string | number | Date, zona: string): number {
  const dia = interpretarDia(diaEnZona(instante, zona));
  if (dia === null) throw new Error(`Instante no válido: ${String(instante)}`);
  return dia;
}

/** Días de calendario entre dos instantes en la zona; nunca menos de 0. */
export function diasTranscurridos(desdeIso: string, hasta: string | number | Date, zona: string): number {
  const dias = Math.round((diaCalendarioUtc(hasta, zona) - diaCalendarioUtc(desdeIso, zona)) / MS_DIA);
  return Math.max(dias, 0);
}
