// La regla de corte con la regla y la sesión guardadas y leídas del host real:
// días de calendario en la zona del negocio (medianoche, verano con y sin
// horario de verano), turnos por persona y el tope de días del corte libre.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { abrirCaja, avisoCorte, cambiarReglaCorte, debeCortarAlSalir, evaluarReglaCorte, leerReglaCorte, leerSesionAbierta, type EstadoCorte, type ReglaCorte } from '../../src/modulos/caja';
import { zonaHorariaNegocio, diasTranscurridos } from '../../src/nucleo';
import { abrirEscenarioCaja, DUENO, NEGOCIO, type EscenarioCaja } from '../ayudantes/escenarios/caja';

const EXIGE = ' Hay que hacer el corte para seguir vendiendo.';

type Persona = 'dueño' | 'Carla' | 'Cintia';

interface Caso {
  nombre: string;
  regla: ReglaCorte;
  abierta: string;
  ahora: string;
  abre: Persona;
  usa: Persona;
  estado: EstadoCorte;
  texto: string | null;
}

const libre = (diasMaximos: number | null): ReglaCorte => ({ modo: 'libre', diasMaximos });
const turno: ReglaCorte = { modo: 'por_turno' };

// 05:59Z del 3 de marzo de 2025 son las 23:59 del día 2 en la Ciudad de México
// (UTC−6 todo el año desde 2022); 06:01Z ya es el día 3, aunque en UTC sea el mismo día.
const ANTES_MEDIANOCHE = '2025-03-03T05:59:00.000Z';
const DESPUES_MEDIANOCHE = '2025-03-03T06:01:00.000Z';

const casos: Caso[] = [
  {
    nombre: 'por turno, pasada la medianoche del negocio: otro día',
    regla: turno,
    abierta: ANTES_MEDIANOCHE,
    ahora: DESPUES_MEDIANOCHE,
    abre: 'Carla',
    usa: 'Carla',
    estado: { tipo: 'exigido', razon: 'otro_dia', diasAbierta: 1 },
    texto: 'Esta caja sigue abierta desde otro día.' + EXIGE,
  },
  {
    nombre: 'por turno, al día siguiente también el dueño',
    regla: turno,
    abierta: ANTES_MEDIANOCHE,
    ahora: DESPUES_MEDIANOCHE,
    abre: 'Carla',
    usa: 'dueño',
    estado: { tipo: 'exigido', razon: 'otro_dia', diasAbierta: 1 },
    texto: 'Esta caja sigue abierta desde otro día.' + EXIGE,
  },
  {
    nombre: 'libre sin tope, pasada la medianoche: aviso de ayer',
    regla: libre(null),
    abierta: ANTES_MEDIANOCHE,
    ahora: DESPUES_MEDIANOCHE,
    abre: 'Carla',
    usa: 'Carla',
    estado: { tipo: 'aviso', diasAbierta: 1 },
    texto: 'Esta caja sigue abierta desde ayer. Conviene hacer el corte.',
  },
  {
    nombre: 'libre con tope 1, pasada la medianoche: "1 día"',
    regla: libre(1),
    abierta: ANTES_MEDIANOCHE,
    ahora: DESPUES_MEDIANOCHE,
    abre: 'Carla',
    usa: 'Cintia',
    estado: { tipo: 'exigido', razon: 'limite_dias', diasAbierta: 1 },
    texto: 'Esta caja lleva 1 día sin corte y llegó al límite del negocio.' + EXIGE,
  },
  {
    // 23:00Z del 3 son las 17:00 del 3 y 05:00Z del 4 las 23:00 del 3: en UTC ya son dos días.
    nombre: 'libre con tope 1, mismo día del negocio aunque en UTC cambie',
    regla: libre(1),
    abierta: '2025-03-03T23:00:00.000Z',
    ahora: '2025-03-04T05:00:00.000Z',
    abre: 'Carla',
    usa: 'Carla',
    estado: { tipo: 'al_dia' },
    texto: null,
  },
  {
    // Julio de 2022 todavía tenía horario de verano (UTC−5): 04:59Z son las 23:59 del 14.
    nombre: 'verano de 2022 con horario de verano, pasada la medianoche',
    regla: turno,
    abierta: '2022-07-15T04:59:00.000Z',
    ahora: '2022-07-15T05:01:00.000Z',
    abre: 'Carla',
    usa: 'Carla',
    estado: { tipo: 'exigido', razon: 'otro_dia', diasAbierta: 1 },
    texto: 'Esta caja sigue abierta desde otro día.' + EXIGE,
  },
  {
    // Julio de 2025 ya no lo tiene: 05:01Z son las 23:01 del 14, todavía el mismo día.
    nombre: 'verano de 2025 sin horario de verano, antes de la medianoche',
    regla: turno,
    abierta: '2025-07-15T04:59:00.000Z',
    ahora: '2025-07-15T05:01:00.000Z',
    abre: 'Carla',
    usa: 'Carla',
    estado: { tipo: 'al_dia' },
    texto: null,
  },
  {
    nombre: 'verano de 2025, pasada la medianoche',
    regla: libre(null),
    abierta: '2025-07-15T05:59:00.000Z',
    ahora: '2025-07-15T06:01:00.000Z',
    abre: 'Carla',
    usa: 'Carla',
    estado: { tipo: 'aviso', diasAbierta: 1 },
    texto: 'Esta caja sigue abierta desde ayer. Conviene hacer el corte.',
  },
  {
    // El 3 de abril de 2022 el reloj saltó de 2:00 a 3:00: el día corto no cambia la cuenta.
    nombre: 'a través del cambio de horario',
    regla: libre(null),
    abierta: '2022-04-02T12:00:00.000Z',
    ahora: '2022-04-04T12:00:00.000Z',
    abre: 'Carla',
    usa: 'Carla',
    estado: { tipo: 'aviso', diasAbierta: 2 },
    texto: 'Esta caja lleva 2 días abierta. Conviene hacer el corte.',
  },
  {
    nombre: 'por turno, mismo día, quien abrió',
    regla: turno,
    abierta: '2025-03-03T15:00:00.000Z',
    ahora: '2025-03-04T05:00:00.000Z',
    abre: 'Carla',
    usa: 'Carla',
    estado: { tipo: 'al_dia' },
    texto: null,
  },
  {
    nombre: 'por turno, mismo día, el dueño',
    regla: turno,
    abierta: '2025-03-03T15:00:00.000Z',
    ahora: '2025-03-03T20:00:00.000Z',
    abre: 'Carla',
    usa: 'dueño',
    estado: { tipo: 'al_dia' },
    texto: null,
  },
  {
    nombre: 'por turno, mismo día, otra cajera',
    regla: turno,
    abierta: '2025-03-03T15:00:00.000Z',
    ahora: '2025-03-03T20:00:00.000Z',
    abre: 'Carla',
    usa: 'Cintia',
    estado: { tipo: 'exigido', razon: 'otro_empleado', diasAbierta: 0 },
    texto: 'Carla todavía no hace su corte.' + EXIGE,
  },
  {
    nombre: 'por turno, la caja que abrió el dueño pide corte a la cajera',
    regla: turno,
    abierta: '2025-03-03T15:00:00.000Z',
    ahora: '2025-03-03T20:00:00.000Z',
    abre: 'dueño',
    usa: 'Carla',
    estado: { tipo: 'exigido', razon: 'otro_empleado', diasAbierta: 0 },
    texto: 'Rosa todavía no hace su corte.' + EXIGE,
  },
  // Tope 3: abre el lunes 3 de marzo; vende lunes, martes y miércoles; el jueves pide corte.
  ...(
    [
      ['2025-03-03T22:00:00.000Z', { tipo: 'al_dia' }, null],
      ['2025-03-04T18:00:00.000Z', { tipo: 'aviso', diasAbierta: 1 }, 'Esta caja sigue abierta desde ayer. Conviene hacer el corte.'],
      ['2025-03-05T18:00:00.000Z', { tipo: 'aviso', diasAbierta: 2 }, 'Esta caja lleva 2 días abierta. Conviene hacer el corte.'],
      [
        '2025-03-06T18:00:00.000Z',
        { tipo: 'exigido', razon: 'limite_dias', diasAbierta: 3 },
        'Esta caja lleva 3 días sin corte y llegó al límite del negocio.' + EXIGE,
      ],
    ] as const
  ).map(
    ([ahora, estado, texto]): Caso => ({
      nombre: `libre con tope 3, ${ahora.slice(0, 10)}`,
      regla: libre(3),
      abierta: '2025-03-03T15:00:00.000Z',
      ahora,
      abre: 'Carla',
      usa: 'Carla',
      estado,
      texto,
    }),
  ),
  {
    nombre: 'libre sin tope nunca exige, aunque pasen meses',
    regla: libre(null),
    abierta: '2025-01-01T18:00:00.000Z',
    ahora: '2025-04-11T18:00:00.000Z',
    abre: 'Carla',
    usa: 'Cintia',
    estado: { tipo: 'aviso', diasAbierta: 100 },
    texto: 'Esta caja lleva 100 días abierta. Conviene hacer el corte.',
  },
  {
    nombre: 'un reloj atrasado, antes de la apertura, cuenta 0 días',
    regla: libre(1),
    abierta: '2025-03-05T18:00:00.000Z',
    ahora: '2025-03-01T18:00:00.000Z',
    abre: 'Carla',
    usa: 'Carla',
    estado: { tipo: 'al_dia' },
    texto: null,
  },
];

describe('regla de corte con la sesión y la regla del host', () => {
  let e: EscenarioCaja;
  const nombres: Record<Persona, string> = { dueño: 'Rosa', Carla: 'Carla', Cintia: 'Cintia' };
  let ids: Record<Persona, string>;

  beforeAll(async () => {
    e = await abrirEscenarioCaja();
    ids = { dueño: DUENO, Carla: e.cajera, Cintia: e.cajera2 };
  });
  afterAll(async () => {
    await e.cerrar();
  });

  it.each(casos)('$nombre', async (c) => {
    e.activar();
    await e.vaciarCaja();
    await cambiarReglaCorte({ ...e.como(DUENO), regla: c.regla }, e.perfil);
    e.relojCaja.fijar(c.abierta);
    await abrirCaja({ ...e.como(ids[c.abre]), fondoInicialCentavos: 0 }, e.caja);

    const [sesion, regla] = await Promise.all([leerSesionAbierta(e.adaptador, NEGOCIO), leerReglaCorte(e.adaptador, NEGOCIO)]);
    expect(regla).toEqual(c.regla);
    expect(sesion?.abiertaEn).toBe(c.abierta);
    const estado = evaluarReglaCorte({
      regla,
      sesion: sesion!,
      usuario: { id: ids[c.usa], esDueno: c.usa === 'dueño' },
      ahora: c.ahora,
      zonaHoraria: zonaHorariaNegocio,
    });
    expect(estado).toEqual(c.estado);
    expect(avisoCorte(estado, nombres[c.abre])?.texto ?? null).toBe(c.texto);
    expect(avisoCorte(estado, nombres[c.abre])?.tono ?? null).toBe(c.estado.tipo === 'al_dia' ? null : c.estado.tipo);
  });
});

describe('días de calendario', () => {
  it('se cuentan en la zona del negocio aunque la computadora esté una hora adelante', () => {
    const antes = process.env.TZ;
    try {
      // Cancún va una hora adelante de la Ciudad de México todo el año.
      process.env.TZ = 'America/Cancun';
      expect(new Date(DESPUES_MEDIANOCHE).getHours()).toBe(1);
      expect(diasTranscurridos(ANTES_MEDIANOCHE, DESPUES_MEDIANOCHE, zonaHorariaNegocio)).toBe(1);
      // A las 23:30 de la Ciudad de México la computadora ya marca el día siguiente.
      expect(diasTranscurridos('2025-03-03T18:00:00.000Z', '2025-03-04T05:30:00.000Z', zonaHorariaNegocio)).toBe(0);
    } finally {
      if (antes === undefined) delete process.env.TZ;
      else process.env.TZ = antes;
    }
  });

  it('un instante que no se puede leer falla en vez de contar días', () => {
    expect(() => diasTranscurridos('ayer', DESPUES_MEDIANOCHE, zonaHorariaNegocio)).toThrow();
  });
});

describe('aviso al salir', () => {
  const sesion = { abiertaPor: 'carla' };
  it.each([
    [turno, sesion, 'carla', true],
    [turno, sesion, 'cintia', false],
    [turno, null, 'carla', false],
    [libre(1), sesion, 'carla', false],
  ] as const)('%o, %o, %s → %s', (regla, abierta, usuario, esperado) => {
    expect(debeCortarAlSalir(regla, abierta, usuario)).toBe(esperado);
  });
});
