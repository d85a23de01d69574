// Tabla de casos de las funciones de fechas. No depende de Vitest ni de Node:
// la corren las pruebas unitarias bajo varias zonas y también una prueba
// dentro de la vista web real, donde las zonas vienen de su propio ICU.
import {
  diaEnZona,
  diaLocal,
  diaRelativo,
  diasEntre,
  fechaCorta,
  fechaHoraRelativa,
  fechaLarga,
  fechaLocal,
  fechaNumerica,
  horaCorta,
  interpretarDia,
  nombreDia,
  nombreMes,
  rangoDelDia,
  restarDias,
  sumarMeses,
  zonaHorariaNegocio,
} from './fechas';

export interface CasoFecha {
  nombre: string;
  /** Cuando está, el caso solo corre si la computadora tiene esta zona. */
  zonaLocal?: string;
  obtener: () => unknown;
  esperado: unknown;
}

const MX = zonaHorariaNegocio;
const NY = 'America/New_York';
const SCL = 'America/Santiago';
const AKL = 'Pacific/Auckland';

// Fecha local (mes de 1 a 12) en la zona de la computadora, sea cual sea.
function local(anio: number, mes: number, dia: number, hora = 0, minuto = 0, segundo = 0, ms = 0): Date {
  return new Date(anio, mes - 1, dia, hora, minuto, segundo, ms);
}

function utc(texto: string): Date {
  return new Date(texto);
}

const generales: CasoFecha[] = [
  // Día del negocio. México ya no cambia de horario: en verano sigue en UTC−6.
  { nombre: 'diaEnZona 05:30 UTC en verano es el día anterior en México', obtener: () => diaEnZona('2024-07-15T05:30:00.000Z', MX), esperado: '2024-07-14' },
  { nombre: 'diaEnZona 06:00 UTC en verano ya es el día en México', obtener: () => diaEnZona('2024-07-15T06:00:00.000Z', MX), esperado: '2024-07-15' },
  { nombre: 'diaEnZona último milisegundo del día en México', obtener: () => diaEnZona('2025-01-15T05:59:59.999Z', MX), esperado: '2025-01-14' },
  { nombre: 'diaEnZona con milisegundos en el cambio de año', obtener: () => diaEnZona(Date.parse('2025-01-01T05:59:59.999Z'), MX), esperado: '2024-12-31' },
  { nombre: 'diaEnZona primer instante del año en México', obtener: () => diaEnZona('2025-01-01T06:00:00.000Z', MX), esperado: '2025-01-01' },
  { nombre: 'diaEnZona en 2022 México aún tenía horario de verano', obtener: () => diaEnZona('2022-07-15T05:30:00.000Z', MX), esperado: '2022-07-15' },
  { nombre: 'diaEnZona Nueva York en verano (UTC−4)', obtener: () => diaEnZona('2024-07-15T03:59:59.999Z', NY), esperado: '2024-07-14' },
  { nombre: 'diaEnZona Nueva York en verano, medianoche', obtener: () => diaEnZona('2024-07-15T04:00:00.000Z', NY), esperado: '2024-07-15' },
  { nombre: 'diaEnZona Tijuana sí cambia de horario', obtener: () => diaEnZona('2024-07-15T06:30:00.000Z', 'America/Tijuana'), esperado: '2024-07-14' },
  { nombre: 'diaEnZona media hora de desfase', obtener: () => diaEnZona('2024-07-15T18:30:00.000Z', 'Asia/Kolkata'), esperado: '2024-07-16' },
  { nombre: 'diaEnZona UTC', obtener: () => diaEnZona('2024-02-29T23:59:59.999Z', 'UTC'), esperado: '2024-02-29' },

  // Día calendario escrito.
  { nombre: 'interpretarDia de un 29 de febrero bisiesto', obtener: () => interpretarDia('2024-02-29'), esperado: Date.UTC(2024, 1, 29) },
  { nombre: 'interpretarDia del origen', obtener: () => interpretarDia('1970-01-01'), esperado: 0 },
  { nombre: 'interpretarDia de un año de dos cifras no suma 1900', obtener: () => interpretarDia('0050-06-01'), esperado: -60576249600000 },
  ...(
    [
      '2023-02-29',
      '2024-02-30',
      '2024-04-31',
      '2024-13-01',
      '2024-00-10',
      '2024-01-00',
      '2024-1-01',
      '24-01-01',
      ' 2024-01-01',
      '2024-01-01 ',
      '2024-01-01T00:00:00Z',
      '2024/01/01',
      '',
    ] as const
  ).map((texto) => ({ nombre: `interpretarDia rechaza ${JSON.stringify(texto)}`, obtener: () => interpretarDia(texto), esperado: null })),
  { nombre: 'restarDias cae en el 29 de febrero', obtener: () => restarDias('2024-03-01', 1), esperado: '2024-02-29' },
  { nombre: 'restarDias en año no bisiesto', obtener: () => restarDias('2025-03-01', 1), esperado: '2025-02-28' },
  { nombre: 'restarDias cruza el año', obtener: () => restarDias('2025-01-01', 1), esperado: '2024-12-31' },
  { nombre: 'restarDias con n negativo avanza', obtener: () => restarDias('2024-12-31', -1), esperado: '2025-01-01' },
  { nombre: 'restarDias 31 días atrás', obtener: () => restarDias('2024-03-31', 31), esperado: '2024-02-29' },
  { nombre: 'restarDias un año atrás', obtener: () => restarDias('2025-01-15', 365), esperado: '2024-01-16' },
  { nombre: 'restarDias por el día del cambio de horario', obtener: () => restarDias('2024-03-11', 1), esperado: '2024-03-10' },
  { nombre: 'fechaNumerica', obtener: () => fechaNumerica('2025-03-03'), esperado: '03/03/2025' },
  { nombre: 'nombreMes marzo', obtener: () => nombreMes('2025-03'), esperado: 'Marzo de 2025' },
  { nombre: 'nombreMes septiembre', obtener: () => nombreMes('2025-09'), esperado: 'Septiembre de 2025' },
  { nombre: 'nombreMes diciembre', obtener: () => nombreMes('2024-12'), esperado: 'Diciembre de 2024' },
  { nombre: 'sumarMeses hacia atrás desde enero', obtener: () => sumarMeses('2025-01', -1), esperado: '2024-12' },
  { nombre: 'sumarMeses desde diciembre', obtener: () => sumarMeses('2025-12', 1), esperado: '2026-01' },
  { nombre: 'sumarMeses cero', obtener: () => sumarMeses('2025-03', 0), esperado: '2025-03' },
  { nombre: 'sumarMeses más de un año', obtener: () => sumarMeses('2025-03', 25), esperado: '2027-04' },
  { nombre: 'sumarMeses más de dos años atrás', obtener: () => sumarMeses('2025-03', -27), esperado: '2022-12' },

  // Textos de fechas locales, construidas en la zona que tenga la computadora.
  ...nombresDeLaSemana(),
  { nombre: 'fechaLarga', obtener: () => fechaLarga(fechaLocal('2025-03-03')), esperado: 'Lunes 3 de marzo' },
  { nombre: 'fechaLarga con acento', obtener: () => fechaLarga(fechaLocal('2025-03-05')), esperado: 'Miércoles 5 de marzo' },
  { nombre: 'fechaCorta del mismo año', obtener: () => fechaCorta(local(2025, 3, 3, 15, 5), local(2025, 6, 1)), esperado: '3 mar' },
  { nombre: 'fechaCorta de otro año', obtener: () => fechaCorta(local(2024, 3, 3), local(2025, 6, 1)), esperado: '3 mar 2024' },
  { nombre: 'fechaCorta septiembre', obtener: () => fechaCorta(local(2025, 9, 16), local(2025, 1, 1)), esperado: '16 sep' },
  { nombre: 'horaCorta tarde', obtener: () => horaCorta(local(2025, 3, 3, 15, 5)), esperado: '3:05 p. m.' },
  { nombre: 'horaCorta medianoche', obtener: () => horaCorta(local(2025, 3, 3, 0, 0)), esperado: '12:00 a. m.' },
  { nombre: 'horaCorta mediodía', obtener: () => horaCorta(local(2025, 3, 3, 12, 0)), esperado: '12:00 p. m.' },
  { nombre: 'horaCorta antes de mediodía', obtener: () => horaCorta(local(2025, 3, 3, 11, 59)), esperado: '11:59 a. m.' },
  { nombre: 'horaCorta antes de medianoche', obtener: () => horaCorta(local(2025, 3, 3, 23, 59)), esperado: '11:59 p. m.' },
  { nombre: 'horaCorta mañana', obtener: () => horaCorta(local(2025, 3, 3, 9, 0)), esperado: '9:00 a. m.' },
  { nombre: 'diaLocal primer instante del año', obtener: () => diaLocal(local(2025, 1, 1)), esperado: '2025-01-01' },
  { nombre: 'diaLocal último instante del año', obtener: () => diaLocal(local(2024, 12, 31, 23, 59, 59, 999)), esperado: '2024-12-31' },
  ...['2024-03-10', '2024-11-03', '2024-09-08', '2024-04-06', '2022-04-03', '2022-10-30', '2024-02-29'].map((dia) => ({
    nombre: `fechaLocal y diaLocal de ida y vuelta: ${dia}`,
    obtener: () => diaLocal(fechaLocal(dia)),
    esperado: dia,
  })),
  { nombre: 'diasEntre dos minutos que cruzan la medianoche', obtener: () => diasEntre(local(2025, 3, 3, 23, 59), local(2025, 3, 4, 0, 1)), esperado: 1 },
  { nombre: 'diasEntre hacia atrás', obtener: () => diasEntre(local(2025, 3, 4, 0, 1), local(2025, 3, 3, 23, 59)), esperado: -1 },
  { nombre: 'diasEntre el mismo día', obtener: () => diasEntre(local(2025, 3, 3, 0, 0), local(2025, 3, 3, 23, 59)), esperado: 0 },
  { nombre: 'diasEntre cruza el año', obtener: () => diasEntre(local(2024, 12, 31, 12), local(2025, 1, 2, 1)), esperado: 2 },
  { nombre: 'diasEntre cruza el adelanto de horario', obtener: () => diasEntre(local(2024, 3, 9, 12), local(2024, 3, 11, 0, 30)), esperado: 2 },
  { nombre: 'diasEntre cruza el atraso de horario', obtener: () => diasEntre(local(2024, 11, 2, 23, 30), local(2024, 11, 4, 0, 10)), esperado: 2 },
  { nombre: 'diasEntre un año bisiesto', obtener: () => diasEntre(local(2024, 1, 1), local(2025, 1, 1)), esperado: 366 },
  { nombre: 'diaRelativo hoy', obtener: () => diaRelativo(local(2025, 3, 3, 0, 5), local(2025, 3, 3, 23)), esperado: 'Hoy' },
  { nombre: 'diaRelativo ayer, aunque sea un minuto antes', obtener: () => diaRelativo(local(2025, 3, 2, 23, 59), local(2025, 3, 3, 0, 0)), esperado: 'Ayer' },
  { nombre: 'diaRelativo antier', obtener: () => diaRelativo(local(2025, 3, 1, 12), local(2025, 3, 3, 12)), esperado: '1 mar' },
  { nombre: 'diaRelativo de mañana no es hoy', obtener: () => diaRelativo(local(2025, 3, 4, 9), local(2025, 3, 3, 20)), esperado: '4 mar' },
  { nombre: 'diaRelativo del año pasado', obtener: () => diaRelativo(local(2024, 12, 30), local(2025, 1, 2)), esperado: '30 dic 2024' },
  { nombre: 'fechaHoraRelativa hoy', obtener: () => fechaHoraRelativa(local(2025, 3, 3, 15, 5), local(2025, 3, 3, 20)), esperado: 'Hoy, 3:05 p. m.' },
  { nombre: 'fechaHoraRelativa ayer', obtener: () => fechaHoraRelativa(local(2025, 3, 2, 0, 0), local(2025, 3, 3, 8)), esperado: 'Ayer, 12:00 a. m.' },
];

function nombresDeLaSemana(): CasoFecha[] {
  const nombres = ['domingo', 'lunes', 'martes', 'miércoles', 'jueves', 'viernes', 'sábado'];
  // El 2 de marzo de 2025 fue domingo.
  return nombres.map((esperado, i) => ({
    nombre: `nombreDia ${esperado}`,
    obtener: () => nombreDia(local(2025, 3, 2 + i, 23, 59)),
    esperado,
  }));
}

const porZona: CasoFecha[] = [
  // La computadora en la zona del negocio, en verano.
  { zonaLocal: MX, nombre: 'rangoDelDia en verano sigue en UTC−6', obtener: () => rangoDelDia('2024-07-15'), esperado: { desde: '2024-07-15T06:00:00.000Z', hasta: '2024-07-16T06:00:00.000Z' } },
  { zonaLocal: MX, nombre: 'rangoDelDia en invierno', obtener: () => rangoDelDia('2025-01-15'), esperado: { desde: '2025-01-15T06:00:00.000Z', hasta: '2025-01-16T06:00:00.000Z' } },
  { zonaLocal: MX, nombre: 'rangoDelDia cruza el mes', obtener: () => rangoDelDia('2024-07-31'), esperado: { desde: '2024-07-31T06:00:00.000Z', hasta: '2024-08-01T06:00:00.000Z' } },
  { zonaLocal: MX, nombre: 'rangoDelDia del último adelanto de horario (2022)', obtener: () => rangoDelDia('2022-04-03'), esperado: { desde: '2022-04-03T06:00:00.000Z', hasta: '2022-04-04T05:00:00.000Z' } },
  { zonaLocal: MX, nombre: 'rangoDelDia del último atraso de horario (2022)', obtener: () => rangoDelDia('2022-10-30'), esperado: { desde: '2022-10-30T05:00:00.000Z', hasta: '2022-10-31T06:00:00.000Z' } },
  { zonaLocal: MX, nombre: 'fechaLocal en verano', obtener: () => fechaLocal('2024-07-15').toISOString(), esperado: '2024-07-15T06:00:00.000Z' },
  { zonaLocal: MX, nombre: 'diaLocal un milisegundo antes de la medianoche', obtener: () => diaLocal(utc('2024-07-15T05:59:59.999Z')), esperado: '2024-07-14' },
  { zonaLocal: MX, nombre: 'diaLocal en la medianoche', obtener: () => diaLocal(utc('2024-07-15T06:00:00.000Z')), esperado: '2024-07-15' },
  { zonaLocal: MX, nombre: 'horaCorta de la medianoche local', obtener: () => horaCorta(utc('2024-07-15T06:00:00.000Z')), esperado: '12:00 a. m.' },
  { zonaLocal: MX, nombre: 'diaRelativo ayer a las 11:30 p. m.', obtener: () => diaRelativo(utc('2024-07-15T05:30:00.000Z'), utc('2024-07-15T07:00:00.000Z')), esperado: 'Ayer' },
  { zonaLocal: MX, nombre: 'fechaHoraRelativa de un texto ISO', obtener: () => fechaHoraRelativa('2024-07-15T21:05:00.000Z', utc('2024-07-15T23:00:00.000Z')), esperado: 'Hoy, 3:05 p. m.' },

  // Una zona con cambio de horario a las 2:00.
  { zonaLocal: NY, nombre: 'rangoDelDia del adelanto dura 23 horas', obtener: () => rangoDelDia('2024-03-10'), esperado: { desde: '2024-03-10T05:00:00.000Z', hasta: '2024-03-11T04:00:00.000Z' } },
  { zonaLocal: NY, nombre: 'rangoDelDia del atraso dura 25 horas', obtener: () => rangoDelDia('2024-11-03'), esperado: { desde: '2024-11-03T04:00:00.000Z', hasta: '2024-11-04T05:00:00.000Z' } },
  { zonaLocal: NY, nombre: 'rangoDelDia en verano', obtener: () => rangoDelDia('2024-07-04'), esperado: { desde: '2024-07-04T04:00:00.000Z', hasta: '2024-07-05T04:00:00.000Z' } },
  { zonaLocal: NY, nombre: 'diaLocal antes de la medianoche de verano', obtener: () => diaLocal(utc('2024-07-15T03:59:59.999Z')), esperado: '2024-07-14' },

  // Una zona donde el reloj salta justo a medianoche: el día empieza a la 1:00.
  { zonaLocal: SCL, nombre: 'rangoDelDia sin medianoche', obtener: () => rangoDelDia('2024-09-08'), esperado: { desde: '2024-09-08T04:00:00.000Z', hasta: '2024-09-09T03:00:00.000Z' } },
  { zonaLocal: SCL, nombre: 'rangoDelDia del día anterior termina donde empieza el siguiente', obtener: () => rangoDelDia('2024-09-07').hasta, esperado: '2024-09-08T04:00:00.000Z' },
  { zonaLocal: SCL, nombre: 'rangoDelDia del atraso a medianoche', obtener: () => rangoDelDia('2024-04-06'), esperado: { desde: '2024-04-06T03:00:00.000Z', hasta: '2024-04-07T04:00:00.000Z' } },

  // Una zona adelantada a UTC: la medianoche local cae el día anterior en UTC.
  { zonaLocal: AKL, nombre: 'rangoDelDia adelantado a UTC', obtener: () => rangoDelDia('2024-07-15'), esperado: { desde: '2024-07-14T12:00:00.000Z', hasta: '2024-07-15T12:00:00.000Z' } },
  { zonaLocal: AKL, nombre: 'diaLocal adelantado a UTC', obtener: () => diaLocal(utc('2024-07-14T12:00:00.000Z')), esperado: '2024-07-15' },

  { zonaLocal: 'UTC', nombre: 'rangoDelDia en UTC', obtener: () => rangoDelDia('2024-02-29'), esperado: { desde: '2024-02-29T00:00:00.000Z', hasta: '2024-03-01T00:00:00.000Z' } },
];

export const casosFechas: readonly CasoFecha[] = [...generales, ...porZona];

/** Zonas con casos propios en la tabla. */
export const zonasDeCasos: readonly string[] = [...new Set(porZona.map((c) => c.zonaLocal ?? ''))];

export function zonaDelEquipo(): string {
  return new Intl.DateTimeFormat().resolvedOptions().timeZone;
}

// Cada ICU tiene sus nombres canónicos (Asia/Calcutta por Asia/Kolkata,
// Etc/UTC por UTC): se comparan ya resueltos.
export function mismaZona(a: string, b: string): boolean {
  const canonica = (zona: string) => new Intl.DateTimeFormat('en-US', { timeZone: zona }).resolvedOptions().timeZone;
  return a === b || canonica(a) === canonica(b);
}

function comoTexto(valor: unknown): string {
  return valor === undefined ? 'undefined' : JSON.stringify(valor);
}

/**
 * Corre los casos que valen en la zona dada (por omisión, la de la
 * computadora) y devuelve una línea por cada uno que falló; vacío si todos pasan.
 */
export function correrCasosFechas(zona: string = zonaDelEquipo()): string[] {
  const fallas: string[] = [];
  for (const caso of casosFechas) {
    if (caso.zonaLocal !== undefined && !mismaZona(caso.zonaLocal, zona)) continue;
    try {
      const obtenido = comoTexto(caso.obtener());
      const esperado = comoTexto(caso.esperado);
      if (obtenido !== esperado) fallas.push(`${caso.nombre}: se esperaba ${esperado} y salió ${obtenido}`);
    } catch (error) {
      fallas.push(`${caso.nombre}: lanzó ${String(error)}`);
    }
  }
  return fallas;
}
