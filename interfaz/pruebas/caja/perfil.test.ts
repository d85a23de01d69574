// Las dos reglas del perfil de caja contra el host real: qué se guarda, qué
// queda en la bitácora y que repetir la misma regla no escriba nada.
import { describe, expect, it } from 'vitest';
import {
  cambiarReglaCorte,
  cambiarVentaSinExistencias,
  leerReglaCorte,
  leerVentaSinExistencias,
  type ReglaCorte,
} from '../../src/modulos/caja';
import { DUENO, huellaCaja, NEGOCIO, resultado, type EscenarioCaja, usarEscenarioCaja, perfilInicial } from '../ayudantes/escenarios/caja';

describe('perfil de caja', () => {
  let e: EscenarioCaja;

  usarEscenarioCaja((x) => (e = x), perfilInicial);

  const cambiar = (regla: ReglaCorte, actor = DUENO) => cambiarReglaCorte({ ...e.como(actor), regla }, e.perfil);
  const bitacoras = (accion: string) =>
    e.filas('SELECT entidad, entidad_id, valor_anterior, valor_nuevo FROM bitacora_auditoria WHERE accion = ? ORDER BY rowid', [accion]);

  it('un negocio nuevo es libre sin tope', async () => {
    expect(await leerReglaCorte(e.adaptador, NEGOCIO)).toEqual({ modo: 'libre', diasMaximos: null });
    expect(await leerVentaSinExistencias(e.adaptador, NEGOCIO)).toBe(true);
  });

  it('cada cambio deja su bitácora con la regla anterior y la nueva; repetir no escribe nada', async () => {
    const antes = (await bitacoras('cambiar_regla_corte')).length;
    const encolados = () => e.filas("SELECT count(*) AS n FROM cola_cambios WHERE entidad = 'negocio' AND operacion = 'actualizar'");
    const [{ n: encoladosAntes }] = (await encolados()) as [{ n: number }];
    await cambiar({ modo: 'libre', diasMaximos: 3 });
    await cambiar({ modo: 'libre', diasMaximos: 3 });
    expect(await leerReglaCorte(e.adaptador, NEGOCIO)).toEqual({ modo: 'libre', diasMaximos: 3 });
    await cambiar({ modo: 'libre', diasMaximos: null });
    await cambiar({ modo: 'por_turno' });
    expect(await e.filas('SELECT corte_modo, corte_dias_maximos FROM negocio')).toEqual([{ corte_modo: 'por_turno', corte_dias_maximos: null }]);
    const huella = await huellaCaja(e);
    await cambiar({ modo: 'por_turno' });
    expect(await huellaCaja(e)).toEqual(huella);

    const filas = (await bitacoras('cambiar_regla_corte')).slice(antes);
    expect(filas.map((f) => [f.valor_anterior, f.valor_nuevo])).toEqual([
      ['{"modo":"libre","diasMaximos":"sin_limite"}', '{"modo":"libre","diasMaximos":"3"}'],
      ['{"modo":"libre","diasMaximos":"3"}', '{"modo":"libre","diasMaximos":"sin_limite"}'],
      ['{"modo":"libre","diasMaximos":"sin_limite"}', '{"modo":"por_turno"}'],
    ]);
    expect(filas.every((f) => f.entidad === 'negocio' && f.entidad_id === NEGOCIO)).toBe(true);
    // El negocio se encola para subir con cada cambio.
    expect(await encolados()).toEqual([{ n: encoladosAntes + 3 }]);
  });

  it.each([0, 31, 2.5, -3, Number.NaN, '3' as unknown as number])('%s días es dias_corte_invalidos y no escribe nada', async (dias) => {
    const antes = await huellaCaja(e);
    expect(await resultado(cambiar({ modo: 'libre', diasMaximos: dias }))).toBe('dias_corte_invalidos');
    expect(await huellaCaja(e)).toEqual(antes);
  });

  it('los topes 1 y 30 se aceptan', async () => {
    await cambiar({ modo: 'libre', diasMaximos: 1 });
    await cambiar({ modo: 'libre', diasMaximos: 30 });
    expect(await leerReglaCorte(e.adaptador, NEGOCIO)).toEqual({ modo: 'libre', diasMaximos: 30 });
  });

  it('por turno no guarda tope aunque venga uno', async () => {
    await cambiar({ modo: 'libre', diasMaximos: 5 });
    await cambiar({ modo: 'por_turno', diasMaximos: 5 } as unknown as ReglaCorte);
    expect(await e.filas('SELECT corte_modo, corte_dias_maximos FROM negocio')).toEqual([{ corte_modo: 'por_turno', corte_dias_maximos: null }]);
  });

  it('sin permiso de perfil de caja nada cambia', async () => {
    const antes = await huellaCaja(e);
    expect(await resultado(cambiar({ modo: 'por_turno' }, e.cajera))).toBe('sin_permiso');
    expect(await resultado(cambiarVentaSinExistencias({ ...e.como(e.cajera), permitir: false }, e.existencias))).toBe('sin_permiso');
    expect(await huellaCaja(e)).toEqual(antes);
  });

  it('vender sin existencias: cambia con su bitácora en si/no; el mismo valor no escribe nada', async () => {
    const antes = (await bitacoras('cambiar_venta_sin_existencias')).length;
    const poner = (permitir: boolean) => cambiarVentaSinExistencias({ ...e.como(DUENO), permitir }, e.existencias);
    await poner(false);
    expect(await leerVentaSinExistencias(e.adaptador, NEGOCIO)).toBe(false);
    const huella = await huellaCaja(e);
    await poner(false);
    expect(await huellaCaja(e)).toEqual(huella);
    await poner(true);
    expect(await leerVentaSinExistencias(e.adaptador, NEGOCIO)).toBe(true);
    expect((await bitacoras('cambiar_venta_sin_existencias')).slice(antes).map((f) => [f.valor_anterior, f.valor_nuevo])).toEqual([
      ['{"venderSinExistencias":"si"}', '{"venderSinExistencias":"no"}'],
      ['{"venderSinExistencias":"no"}', '{"venderSinExistencias":"si"}'],
    ]);
  });

  it('un negocio que no existe es un error simple', async () => {
    await expect(leerReglaCorte(e.adaptador, 'otro-negocio')).rejects.toThrow('No se encontró el negocio');
    await expect(leerVentaSinExistencias(e.adaptador, 'otro-negocio')).rejects.toThrow('No se encontró el negocio');
  });
});
