// La lectura de la actividad contra el host real: el día en la zona de la
// computadora, el orden, los filtros, los nombres, el tope de 200 y los
// valores guardados.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { rangoDelDia } from '../../src/nucleo';
import { anularUsuario, crearUsuario } from '../../src/modulos/usuarios';
import { leerActividad, type AdaptadorBitacora, type ConsultaActividad } from '../../src/modulos/bitacora';
import { abrirEscenario, DUENO, NEGOCIO, type Escenario } from '../ayudantes/escenarios/usuarios';
import { escribirFilas, fijarZona } from '../ayudantes/escenarios/bitacora';

const OTRO_NEGOCIO = '01900000-0000-7000-8000-0000000000ff';
const SIN_USUARIO = '01900000-0000-7000-8000-00000000dead';

describe('leerActividad', () => {
  let e: Escenario;
  let carla: string;
  let regresarZona: () => void;

  const delDia = (dia: string, filtros: Partial<ConsultaActividad> = {}): ConsultaActividad => ({
    ...rangoDelDia(dia),
    usuarioId: null,
    accion: null,
    ...filtros,
  });

  beforeAll(async () => {
    // El día de la bitácora es el de la computadora; aquí, la Ciudad de México (UTC−6).
    regresarZona = fijarZona('America/Mexico_City');
    e = await abrirEscenario();
    carla = (await crearUsuario({ ...e.como(DUENO), nombre: 'Carla', rolId: e.roles.cajero, pin: '1357' }, e.deps)).id;
    await escribirFilas(e, [
      // 9 de marzo a las 23:59:59.999 de la Ciudad de México: otro día.
      { actorId: DUENO, en: '2025-03-10T05:59:59.999Z', accion: 'abrir_caja', valorNuevo: { fondoInicialCentavos: 50000 } },
      { actorId: DUENO, en: '2025-03-10T06:00:00.000Z', accion: 'abrir_caja', valorNuevo: { fondoInicialCentavos: 20000 } },
      { actorId: carla, en: '2025-03-10T18:00:00.000Z', accion: 'registrar_venta', entidad: 'venta', valorNuevo: { totalCentavos: 12000 } },
      // Dos en el mismo milisegundo: el id decide, el último escrito va primero.
      { actorId: carla, en: '2025-03-10T19:00:00.000Z', accion: 'registrar_venta', entidad: 'venta', valorNuevo: { totalCentavos: 100 } },
      { actorId: carla, en: '2025-03-10T19:00:00.000Z', accion: 'dar_descuento', entidad: 'venta', valorNuevo: { descuentoCentavos: 50 } },
      { actorId: SIN_USUARIO, en: '2025-03-10T20:00:00.000Z', accion: 'salida_efectivo', motivo: 'Garrafón', valorNuevo: { montoCentavos: -3000 } },
      { actorId: DUENO, en: '2025-03-11T05:59:59.999Z', accion: 'corte_caja', valorAnterior: {}, valorNuevo: { diferenciaCentavos: 0 } },
      // 11 de marzo a la medianoche: otro día.
      { actorId: DUENO, en: '2025-03-11T06:00:00.000Z', accion: 'abrir_caja', valorNuevo: { fondoInicialCentavos: 0 } },
      // El mismo día en otro negocio.
      { actorId: DUENO, en: '2025-03-10T18:30:00.000Z', accion: 'registrar_venta', negocioId: OTRO_NEGOCIO, valorNuevo: { totalCentavos: 1 } },
    ]);
    // Después de vender, Carla se da de baja: su nombre sigue en sus filas.
    e.reloj.avanzar(30 * 86_400_000);
    await anularUsuario({ ...e.como(DUENO), usuarioId: carla, motivo: 'Ya no trabaja aquí' }, e.deps);
  });

  afterAll(async () => {
    await e?.cerrar();
    regresarZona();
  });

  it('lee el día local completo, de la más nueva a la más vieja, con sus nombres y valores', async () => {
    const filas = await leerActividad(e.adaptador, NEGOCIO, delDia('2025-03-10'));
    expect(filas.map((f) => [f.creadoEn, f.usuario, f.accion])).toEqual([
      ['2025-03-11T05:59:59.999Z', 'Rosa', 'corte_caja'],
      ['2025-03-10T20:00:00.000Z', 'Desconocido', 'salida_efectivo'],
      ['2025-03-10T19:00:00.000Z', 'Carla', 'dar_descuento'],
      ['2025-03-10T19:00:00.000Z', 'Carla', 'registrar_venta'],
      ['2025-03-10T18:00:00.000Z', 'Carla', 'registrar_venta'],
      ['2025-03-10T06:00:00.000Z', 'Rosa', 'abrir_caja'],
    ]);
    expect(filas[0]).toMatchObject({ valorAnterior: {}, valorNuevo: { diferenciaCentavos: '0' }, motivo: null });
    expect(filas[1]).toMatchObject({ valorAnterior: null, valorNuevo: { montoCentavos: '-3000' }, motivo: 'Garrafón' });
  });

  it('filtra por persona y por acción en la consulta', async () => {
    const deCarla = await leerActividad(e.adaptador, NEGOCIO, delDia('2025-03-10', { usuarioId: carla }));
    expect(deCarla.map((f) => f.accion)).toEqual(['dar_descuento', 'registrar_venta', 'registrar_venta']);
    const ventas = await leerActividad(e.adaptador, NEGOCIO, delDia('2025-03-10', { accion: 'registrar_venta' }));
    expect(ventas.map((f) => f.valorNuevo)).toEqual([{ totalCentavos: '100' }, { totalCentavos: '12000' }]);
    const ambos = await leerActividad(e.adaptador, NEGOCIO, delDia('2025-03-10', { usuarioId: DUENO, accion: 'registrar_venta' }));
    expect(ambos).toEqual([]);
    expect(await leerActividad(e.adaptador, OTRO_NEGOCIO, delDia('2025-03-10'))).toHaveLength(1);
  });

  it('un día sin filas da una lista vacía', async () => {
    expect(await leerActividad(e.adaptador, NEGOCIO, delDia('2025-03-12'))).toEqual([]);
  });

  it('en otra zona de la computadora el mismo instante cae en otro día, también el día del cambio de horario', async () => {
    const regresar = fijarZona('America/Tijuana');
    try {
      // El 9 de marzo de 2025 Tijuana adelantó la hora: ese día duró 23 horas (08:00Z a 07:00Z).
      expect(rangoDelDia('2025-03-09')).toEqual({ desde: '2025-03-09T08:00:00.000Z', hasta: '2025-03-10T07:00:00.000Z' });
      const nueve = await leerActividad(e.adaptador, NEGOCIO, delDia('2025-03-09'));
      expect(nueve.map((f) => f.creadoEn)).toEqual(['2025-03-10T06:00:00.000Z', '2025-03-10T05:59:59.999Z']);
    } finally {
      regresar();
    }
  });

  it('nunca da más de 200: las más nuevas', async () => {
    await escribirFilas(
      e,
      Array.from({ length: 250 }, (_, i) => ({
        actorId: DUENO,
        en: new Date(Date.parse('2025-03-20T15:00:00.000Z') + i * 1000).toISOString(),
        accion: 'reimprimir_ticket',
        valorNuevo: { folio: i },
      })),
    );
    const filas = await leerActividad(e.adaptador, NEGOCIO, delDia('2025-03-20'));
    expect(filas).toHaveLength(200);
    expect(filas[0]?.valorNuevo).toEqual({ folio: '249' });
    expect(filas[199]?.valorNuevo).toEqual({ folio: '50' });
  });

  it('consulta por el índice de negocio y fecha', async () => {
    const vistas: { sql: string; parametros: unknown[] }[] = [];
    const espia: AdaptadorBitacora = {
      consultar: (sql, parametros = []) => {
        vistas.push({ sql, parametros });
        return e.adaptador.consultar(sql, parametros);
      },
    };
    await leerActividad(espia, NEGOCIO, delDia('2025-03-10', { usuarioId: carla }));
    const [vista] = vistas;
    const plan = await e.filas(`EXPLAIN QUERY PLAN ${vista!.sql}`, vista!.parametros as (string | null)[]);
    expect(plan.map((p) => String(p.detail)).join('\n')).toMatch(/bitacora_auditoria_por_negocio_fecha/);
  });

  describe('valores guardados', () => {
    // Cada caso en su propio día: una fila que no se puede leer tumba la lectura de su día.
    const insertar = async (dia: string, valorNuevo: string) => {
      await e.ejecutar(
        'INSERT INTO bitacora_auditoria (id, negocio_id, usuario_id, accion, entidad, valor_nuevo, creado_en) VALUES (?, ?, ?, ?, ?, ?, ?)',
        [e.deps.generarId(), NEGOCIO, DUENO, 'registrar_venta', 'venta', valorNuevo, `${dia}T18:00:00.000Z`],
      );
      return leerActividad(e.adaptador, NEGOCIO, delDia(dia));
    };

    it('un miembro que no es texto se deja fuera y los demás se leen', async () => {
      const [fila] = await insertar('2025-04-02', '{"totalCentavos": 12000, "folio": "7", "__proto__": "x"}');
      expect(fila?.valorNuevo).toEqual(Object.fromEntries([['folio', '7'], ['__proto__', 'x']]));
      expect(Object.getPrototypeOf(fila?.valorNuevo)).toBe(Object.prototype);
    });

    it.each([
      ['2025-04-03', 'un texto que no es JSON', '{"totalCentavos": '],
      ['2025-04-04', 'un JSON que no es un mapa', '["12000"]'],
      ['2025-04-05', 'un JSON nulo', 'null'],
    ])('%s: %s tumba la lectura', async (dia, _caso, valor) => {
      await expect(insertar(dia, valor)).rejects.toThrow(/valores que no/);
    });
  });
});
