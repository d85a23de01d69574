// Apertura, entradas y salidas, arqueo y corte contra el host real: lo que queda
// en sesion_caja, movimiento_efectivo, movimiento_guardado, bitácora y cola, y
// que un rechazo (validación, permiso o seguro del lote) no deje nada.
import { describe, expect, it } from 'vitest';
import {
  abrirCaja,
  hacerCorte,
  leerEfectivoEsperado,
  leerSaldoGuardado,
  leerSesionAbierta,
  leerUltimoCorte,
  registrarArqueo,
  registrarMovimientoEfectivo,
  type SesionCaja,
} from '../../src/modulos/caja';
import { armarRastro } from '../../src/nucleo';
import { DISPOSITIVO, DUENO, huellaCaja, NEGOCIO, resultado, type EscenarioCaja, usarEscenarioCaja } from '../ayudantes/escenarios/caja';

describe('sesiones de caja', () => {
  let e: EscenarioCaja;

  usarEscenarioCaja((x) => (e = x));

  const abrir = (fondoInicialCentavos: number, actor = e.cajera) => abrirCaja({ ...e.como(actor), fondoInicialCentavos }, e.caja);
  const cortar = (contadoCentavos: number, extra: { dejaCentavos?: number | null; nota?: string } = {}, actor = e.cajera) =>
    hacerCorte({ ...e.como(actor), contadoCentavos, ...extra }, e.caja);
  const mover = (tipo: 'entrada' | 'salida', montoCentavos: number, motivo = 'Cambio para el día', actor = e.cajera) =>
    registrarMovimientoEfectivo({ ...e.como(actor), tipo, montoCentavos, motivo }, e.caja);
  const esperado = async () => leerEfectivoEsperado(e.adaptador, NEGOCIO, (await leerSesionAbierta(e.adaptador, NEGOCIO))!.id);
  const ultimaBitacora = async () =>
    (await e.filas('SELECT accion, entidad, entidad_id, valor_anterior, valor_nuevo, motivo, usuario_id FROM bitacora_auditoria ORDER BY rowid DESC LIMIT 1'))[0]!;
  /** Filas de cola de la operación de la última bitácora de `accion`: desde la bitácora anterior hasta la suya. */
  const colaDe = async (accion: string) => {
    const [b] = await e.filas('SELECT id FROM bitacora_auditoria WHERE accion = ? ORDER BY rowid DESC LIMIT 1', [accion]);
    const cola = await e.filas('SELECT entidad, entidad_id, operacion FROM cola_cambios ORDER BY rowid');
    const fin = cola.findIndex((f) => f.entidad === 'bitacora_auditoria' && f.entidad_id === b!.id);
    let inicio = fin;
    while (inicio > 0 && cola[inicio - 1]!.entidad !== 'bitacora_auditoria') inicio--;
    return cola.slice(inicio, fin + 1).map((f) => `${f.entidad}:${f.operacion}`);
  };

  describe('apertura', () => {
    it('con fondo de 0 no hay movimiento de apertura y el esperado empieza en 0', async () => {
      const r = await abrir(0);
      expect(r.guardadoCentavos).toBe(0);
      expect(await e.filas('SELECT count(*) AS n FROM movimiento_efectivo')).toEqual([{ n: 0 }]);
      expect(await esperado()).toBe(0);
      const sesion = await leerSesionAbierta(e.adaptador, NEGOCIO);
      expect(sesion).toEqual<SesionCaja>({
        id: r.sesionId,
        negocioId: NEGOCIO,
        dispositivoId: DISPOSITIVO,
        abiertaPor: e.cajera,
        abiertaEn: '2025-03-03T15:00:00.000Z',
        cerradaPor: null,
        cerradaEn: null,
        efectivoContadoCentavos: null,
        dejadoCentavos: null,
      });
      const b = await ultimaBitacora();
      expect(b).toMatchObject({ accion: 'abrir_caja', entidad: 'sesion_caja', entidad_id: r.sesionId, usuario_id: e.cajera });
      expect(JSON.parse(b.valor_nuevo as string)).toEqual({ fondoInicialCentavos: '0' });
    });

    // Último corte (contado y dejado, o sin corte), fondo nuevo → lo que pasa al dinero guardado.
    const traspasos: {
      nombre: string;
      corte: { contado: number; deja: number | null } | null;
      fondo: number;
      traspaso: number;
      saldoDespues: number;
    }[] = [
      { nombre: 'dejó 500 y abre con 300: regresan 200', corte: { contado: 50000, deja: 50000 }, fondo: 30000, traspaso: 20000, saldoDespues: 20000 },
      { nombre: 'dejó 500 y abre con 0: regresa todo', corte: { contado: 50000, deja: 50000 }, fondo: 0, traspaso: 50000, saldoDespues: 50000 },
      { nombre: 'dejó 500 y abre con 500: nada', corte: { contado: 50000, deja: 50000 }, fondo: 50000, traspaso: 0, saldoDespues: 0 },
      { nombre: 'abre con 800, guardado 1000: se toman 300', corte: { contado: 150000, deja: 50000 }, fondo: 80000, traspaso: -30000, saldoDespues: 70000 },
      { nombre: 'abre con 800, guardado 100: se toma solo 100', corte: { contado: 60000, deja: 50000 }, fondo: 80000, traspaso: -10000, saldoDespues: 0 },
      { nombre: 'abre con 800, guardado 0: nada, y abre igual', corte: { contado: 50000, deja: 50000 }, fondo: 80000, traspaso: 0, saldoDespues: 0 },
      { nombre: 'el corte no decidió qué dejar: el guardado no se toca', corte: { contado: 50000, deja: null }, fondo: 30000, traspaso: 0, saldoDespues: 0 },
      { nombre: 'sin ningún corte: el guardado no se toca', corte: null, fondo: 30000, traspaso: 0, saldoDespues: 0 },
    ];

    it.each(traspasos)('$nombre', async (c) => {
      if (c.corte) {
        await abrir(0);
        await cortar(c.corte.contado, { dejaCentavos: c.corte.deja });
        e.relojCaja.avanzar(60_000);
      }
      const saldoAntes = await leerSaldoGuardado(e.adaptador, NEGOCIO);
      const r = await abrir(c.fondo);
      expect(r.guardadoCentavos).toBe(c.traspaso);
      expect(await leerSaldoGuardado(e.adaptador, NEGOCIO)).toBe(c.saldoDespues);
      expect(c.saldoDespues - saldoAntes).toBe(c.traspaso);

      const guardados = await e.filas("SELECT monto_centavos, sesion_caja_id, motivo FROM movimiento_guardado WHERE tipo = 'apertura'");
      expect(guardados).toEqual(c.traspaso === 0 ? [] : [{ monto_centavos: c.traspaso, sesion_caja_id: r.sesionId, motivo: null }]);
      // El fondo entra al cajón siempre, se haya tomado del guardado o no.
      expect(await esperado()).toBe(c.fondo);

      const b = await ultimaBitacora();
      const nuevo = JSON.parse(b.valor_nuevo as string) as Record<string, string>;
      expect(nuevo).toEqual(
        c.traspaso === 0 ? { fondoInicialCentavos: String(c.fondo) } : { fondoInicialCentavos: String(c.fondo), guardadoCentavos: String(c.traspaso) },
      );
    });

    it('encola la sesión, el fondo y el traspaso antes de su bitácora', async () => {
      await abrir(0);
      await cortar(150000, { dejaCentavos: 50000 });
      await abrir(80000);
      expect(await colaDe('abrir_caja')).toEqual([
        'sesion_caja:crear',
        'movimiento_efectivo:crear',
        'movimiento_guardado:crear',
        'bitacora_auditoria:crear',
      ]);
    });

    it('una segunda apertura se rechaza y no escribe nada', async () => {
      await abrir(10000);
      const antes = await huellaCaja(e);
      expect(await resultado(abrir(5000, e.cajera2))).toBe('caja_ya_abierta');
      expect(await huellaCaja(e)).toEqual(antes);
    });

    it('el lote de apertura se cae solo si otra sesión se abrió después de revisar', async () => {
      const abierta = await abrir(10000);
      const antes = await huellaCaja(e);
      // Lo que haría una segunda apertura que ya pasó su revisión: sesión, fondo y rastro en un lote.
      const id = e.caja.generarId();
      const ahora = e.relojCaja();
      const sesion: SesionCaja = {
        id,
        negocioId: NEGOCIO,
        dispositivoId: DISPOSITIVO,
        abiertaPor: e.cajera2,
        abiertaEn: ahora,
        cerradaPor: null,
        cerradaEn: null,
        efectivoContadoCentavos: null,
        dejadoCentavos: null,
      };
      const fondo = {
        id: e.caja.generarId(),
        negocioId: NEGOCIO,
        sesionCajaId: id,
        usuarioId: e.cajera2,
        montoCentavos: 5000,
        tipo: 'apertura' as const,
        motivo: null,
        creadoEn: ahora,
      };
      const rastro = armarRastro(e.como(e.cajera2), e.caja, { accion: 'abrir_caja', entidad: 'sesion_caja', entidadId: id, operacion: 'crear' });
      expect(await resultado(e.caja.repositorio.guardarApertura(sesion, fondo, null, rastro))).toBe('caja_ya_abierta');
      expect(await huellaCaja(e)).toEqual(antes);
      expect((await leerSesionAbierta(e.adaptador, NEGOCIO))?.id).toBe(abierta.sesionId);
    });

    it.each([-1, 1.5, Number.NaN, 2 ** 53, '100' as unknown as number])('un fondo de %s es monto_invalido', async (fondo) => {
      const antes = await huellaCaja(e);
      expect(await resultado(abrir(fondo))).toBe('monto_invalido');
      expect(await huellaCaja(e)).toEqual(antes);
    });
  });

  describe('entradas y salidas', () => {
    it('una salida igual al esperado deja 0; un centavo más es efectivo_insuficiente', async () => {
      await abrir(10000);
      await mover('entrada', 5000, '  Cambio del banco  ');
      expect(await esperado()).toBe(15000);
      await mover('salida', 15000, 'Pago al repartidor');
      expect(await esperado()).toBe(0);

      const b = await ultimaBitacora();
      expect(b).toMatchObject({ accion: 'salida_efectivo', entidad: 'sesion_caja', motivo: 'Pago al repartidor' });
      expect(JSON.parse(b.valor_nuevo as string)).toEqual({ montoCentavos: '-15000' });
      expect(await colaDe('salida_efectivo')).toEqual(['movimiento_efectivo:crear', 'bitacora_auditoria:crear']);
      expect(await e.filas("SELECT tipo, monto_centavos, motivo FROM movimiento_efectivo WHERE tipo IN ('entrada', 'salida') ORDER BY rowid")).toEqual([
        { tipo: 'entrada', monto_centavos: 5000, motivo: 'Cambio del banco' },
        { tipo: 'salida', monto_centavos: -15000, motivo: 'Pago al repartidor' },
      ]);

      await mover('entrada', 15000);
      const antes = await huellaCaja(e);
      expect(await resultado(mover('salida', 15001))).toBe('efectivo_insuficiente');
      expect(await huellaCaja(e)).toEqual(antes);
    });

    // Con la caja cerrada: el monto y el motivo se revisan antes de buscar la sesión.
    it.each([
      ['entrada', 0, 'Cambio', 'monto_invalido'],
      ['salida', -500, 'Cambio', 'monto_invalido'],
      ['salida', 12.5, 'Cambio', 'monto_invalido'],
      ['entrada', 500, '   ', 'motivo_requerido'],
      ['salida', 500, '', 'motivo_requerido'],
      ['salida', 500, 'Cambio', 'caja_cerrada'],
    ] as const)('%s de %s con motivo "%s" y la caja cerrada: %s', async (tipo, monto, motivo, codigo) => {
      const antes = await huellaCaja(e);
      expect(await resultado(mover(tipo, monto, motivo))).toBe(codigo);
      expect(await huellaCaja(e)).toEqual(antes);
    });
  });

  describe('arqueo', () => {
    it('solo deja la bitácora con esperado, contado y diferencia', async () => {
      const { sesionId } = await abrir(10000);
      await mover('salida', 2500);
      const antes = await huellaCaja(e);
      const r = await registrarArqueo({ ...e.como(e.cajera), contadoCentavos: 7000 }, e.caja);
      expect(r).toEqual({ sesionId, esperadoCentavos: 7500, contadoCentavos: 7000, diferenciaCentavos: -500 });
      const b = await ultimaBitacora();
      expect(b).toMatchObject({ accion: 'arqueo_caja', entidad: 'sesion_caja', entidad_id: sesionId });
      expect(JSON.parse(b.valor_nuevo as string)).toEqual({ esperadoCentavos: '7500', contadoCentavos: '7000', diferenciaCentavos: '-500' });
      const despues = await huellaCaja(e);
      expect({ ...despues, bitacora: antes.bitacora, cola: antes.cola }).toEqual(antes);
      expect(despues.cola).toBe((antes.cola as number) + 1);
    });
  });

  describe('corte', () => {
    it('dejando una parte: cierra una vez, guarda el resto y encola sesión, guardado y bitácora', async () => {
      const { sesionId } = await abrir(10000);
      await mover('entrada', 50000);
      e.relojCaja.fijar('2025-03-03T23:30:00.000Z');
      const r = await cortar(61000, { dejaCentavos: 20000, nota: '  Sobró uno de a diez  ' });
      expect(r).toEqual({ sesionId, esperadoCentavos: 60000, contadoCentavos: 61000, diferenciaCentavos: 1000, dejadoCentavos: 20000, guardadoCentavos: 41000 });
      expect(await leerSesionAbierta(e.adaptador, NEGOCIO)).toBeNull();
      expect(await e.filas('SELECT cerrada_por, cerrada_en, efectivo_contado_centavos, dejado_centavos, version FROM sesion_caja')).toEqual([
        { cerrada_por: e.cajera, cerrada_en: '2025-03-03T23:30:00.000Z', efectivo_contado_centavos: 61000, dejado_centavos: 20000, version: 2 },
      ]);
      expect(await e.filas('SELECT tipo, monto_centavos, sesion_caja_id FROM movimiento_guardado')).toEqual([
        { tipo: 'corte', monto_centavos: 41000, sesion_caja_id: sesionId },
      ]);
      expect(await leerUltimoCorte(e.adaptador, NEGOCIO)).toEqual({ sesionId, dejadoCentavos: 20000 });

      const b = await ultimaBitacora();
      expect(b).toMatchObject({ accion: 'corte_caja', entidad: 'sesion_caja', entidad_id: sesionId, motivo: 'Sobró uno de a diez' });
      expect(JSON.parse(b.valor_nuevo as string)).toEqual({
        esperadoCentavos: '60000',
        contadoCentavos: '61000',
        diferenciaCentavos: '1000',
        dejadoCentavos: '20000',
        guardadoCentavos: '41000',
      });
      expect(await colaDe('corte_caja')).toEqual(['sesion_caja:actualizar', 'movimiento_guardado:crear', 'bitacora_auditoria:crear']);
    });

    it.each([
      ['dejando todo lo contado', 30000, { contado: 30000, dejado: 30000, guardado: 0 }, { dejadoCentavos: '30000', guardadoCentavos: '0' }],
      ['sin decir cuánto se deja', undefined, { contado: 30000, dejado: null, guardado: 0 }, {}],
      ['dejando 0', 0, { contado: 30000, dejado: 0, guardado: 30000 }, { dejadoCentavos: '0', guardadoCentavos: '30000' }],
    ] as const)('%s', async (_n, deja, cierre, extra) => {
      await abrir(30000);
      const r = await cortar(30000, deja === undefined ? {} : { dejaCentavos: deja });
      expect({ dejado: r.dejadoCentavos, guardado: r.guardadoCentavos }).toEqual({ dejado: cierre.dejado, guardado: cierre.guardado });
      expect(await e.filas('SELECT efectivo_contado_centavos AS contado, dejado_centavos AS dejado FROM sesion_caja')).toEqual([
        { contado: cierre.contado, dejado: cierre.dejado },
      ]);
      expect(await leerSaldoGuardado(e.adaptador, NEGOCIO)).toBe(cierre.guardado);
      expect(JSON.parse((await ultimaBitacora()).valor_nuevo as string)).toEqual({
        esperadoCentavos: '30000',
        contadoCentavos: '30000',
        diferenciaCentavos: '0',
        ...extra,
      });
    });

    it.each([30001, -1, 100.5, '100' as unknown as number])('dejar %s de 30000 es deja_invalido y la sesión sigue abierta', async (deja) => {
      const { sesionId } = await abrir(30000);
      const antes = await huellaCaja(e);
      expect(await resultado(cortar(30000, { dejaCentavos: deja }))).toBe('deja_invalido');
      expect(await huellaCaja(e)).toEqual(antes);
      expect((await leerSesionAbierta(e.adaptador, NEGOCIO))?.id).toBe(sesionId);
    });

    it('el conteo se revisa antes que la sesión, y lo que se deja después', async () => {
      expect(await resultado(cortar(-1, { dejaCentavos: 5 }))).toBe('monto_invalido');
      expect(await resultado(cortar(100, { dejaCentavos: 500 }))).toBe('caja_cerrada');
    });

    it('un segundo corte se rechaza sin cambiar nada', async () => {
      await abrir(10000);
      await cortar(10000, { dejaCentavos: 4000 });
      const antes = await huellaCaja(e);
      expect(await resultado(cortar(99999, { dejaCentavos: 0 }))).toBe('caja_cerrada');
      expect(await huellaCaja(e)).toEqual(antes);
    });

    it('el lote de un corte sobre una sesión ya cortada se cae entero', async () => {
      // Dos pantallas que ya pasaron su revisión: el segundo lote no pisa el cierre ni guarda otra vez.
      const { sesionId } = await abrir(10000);
      await cortar(10000, { dejaCentavos: 4000 });
      const antes = await huellaCaja(e);
      const ahora = e.relojCaja();
      const guardado = {
        id: e.caja.generarId(),
        negocioId: NEGOCIO,
        usuarioId: e.cajera2,
        montoCentavos: 99999,
        tipo: 'corte' as const,
        sesionCajaId: sesionId,
        motivo: null,
        creadoEn: ahora,
      };
      const rastro = armarRastro(e.como(e.cajera2), e.caja, { accion: 'corte_caja', entidad: 'sesion_caja', entidadId: sesionId, operacion: 'actualizar' });
      const segundo = e.caja.repositorio.guardarCorte(
        { sesionId, negocioId: NEGOCIO, cerradaPor: e.cajera2, cerradaEn: ahora, efectivoContadoCentavos: 99999, dejadoCentavos: 0 },
        guardado,
        rastro,
      );
      expect(await resultado(segundo)).toBe('caja_cerrada');
      expect(await huellaCaja(e)).toEqual(antes);

      // Tampoco cierra una sesión que no existe.
      const rastro2 = armarRastro(e.como(e.cajera2), e.caja, { accion: 'corte_caja', entidad: 'sesion_caja', entidadId: 'no-existe', operacion: 'actualizar' });
      const fantasma = e.caja.repositorio.guardarCorte(
        { sesionId: 'no-existe', negocioId: NEGOCIO, cerradaPor: e.cajera2, cerradaEn: ahora, efectivoContadoCentavos: 1, dejadoCentavos: null },
        null,
        rastro2,
      );
      expect(await resultado(fantasma)).toBe('caja_cerrada');
      expect(await huellaCaja(e)).toEqual(antes);
    });

    it('dos cortes a la vez: uno cierra, el otro no escribe nada', async () => {
      const { sesionId } = await abrir(10000);
      const [a, b] = await Promise.all([
        resultado(cortar(10000, { dejaCentavos: 2000 }, e.cajera)),
        resultado(cortar(55555, { dejaCentavos: 0 }, e.cajera2)),
      ]);
      // Los dos pasaron su revisión con la sesión abierta: al segundo lo para el seguro del lote.
      expect([a, b].filter((r) => r === 'ok')).toHaveLength(1);
      expect(a === 'ok' ? b : a).toBe('caja_cerrada');
      const gano = a === 'ok' ? { por: e.cajera, contado: 10000, dejado: 2000, guardado: 8000 } : { por: e.cajera2, contado: 55555, dejado: 0, guardado: 55555 };
      expect(await e.filas('SELECT cerrada_por, efectivo_contado_centavos, dejado_centavos, version FROM sesion_caja WHERE id = ?', [sesionId])).toEqual([
        { cerrada_por: gano.por, efectivo_contado_centavos: gano.contado, dejado_centavos: gano.dejado, version: 2 },
      ]);
      expect(await e.filas("SELECT monto_centavos FROM movimiento_guardado WHERE tipo = 'corte'")).toEqual([{ monto_centavos: gano.guardado }]);
      expect(await e.filas("SELECT count(*) AS n FROM bitacora_auditoria WHERE accion = 'corte_caja' AND entidad_id = ?", [sesionId])).toEqual([{ n: 1 }]);
    });
  });

  it('sin permiso de caja nada se escribe', async () => {
    await abrir(10000);
    const antes = await huellaCaja(e);
    const v = e.vendedor;
    expect(await resultado(abrir(0, v))).toBe('sin_permiso');
    expect(await resultado(mover('entrada', 100, 'x', v))).toBe('sin_permiso');
    expect(await resultado(registrarArqueo({ ...e.como(v), contadoCentavos: 0 }, e.caja))).toBe('sin_permiso');
    expect(await resultado(cortar(0, {}, v))).toBe('sin_permiso');
    expect(await huellaCaja(e)).toEqual(antes);
    // El dueño puede todo sin rol.
    expect(await resultado(cortar(10000, {}, DUENO))).toBe('ok');
  });
});
