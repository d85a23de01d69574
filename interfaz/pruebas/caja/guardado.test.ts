// El dinero guardado contra el host real: su saldo sale de los cortes, las
// aperturas y los movimientos a mano; sacar nunca lo deja abajo de 0.
import { describe, expect, it } from 'vitest';
import {
  abrirCaja,
  hacerCorte,
  leerSaldoGuardado,
  listarMovimientosGuardado,
  moverDineroGuardado,
  textoMovimientoGuardado,
} from '../../src/modulos/caja';
import { DUENO, huellaCaja, NEGOCIO, resultado, type EscenarioCaja, usarEscenarioCaja } from '../ayudantes/escenarios/caja';

describe('dinero guardado', () => {
  let e: EscenarioCaja;

  usarEscenarioCaja((x) => (e = x));

  const mover = (tipo: 'sacar' | 'agregar', montoCentavos: number, motivo = 'Lo deposité en el banco', actor = DUENO) =>
    moverDineroGuardado({ ...e.como(actor), tipo, montoCentavos, motivo }, e.caja);
  const abrir = (fondoInicialCentavos: number) => abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos }, e.caja);
  const cortar = (contadoCentavos: number, dejaCentavos: number | null) =>
    hacerCorte({ ...e.como(e.cajera), contadoCentavos, dejaCentavos }, e.caja);
  const saldo = () => leerSaldoGuardado(e.adaptador, NEGOCIO);

  it('sin cortes que decidan el saldo es 0 y el libro está vacío', async () => {
    await abrir(50000);
    await cortar(50000, null);
    expect(await saldo()).toBe(0);
    expect(await listarMovimientosGuardado(e.adaptador, NEGOCIO)).toEqual([]);
  });

  it('suma cortes, aperturas, agregar y sacar, con saldo corrido del más nuevo al más viejo', async () => {
    await abrir(50000);
    e.relojCaja.avanzar(1000);
    await cortar(180000, 50000); // guarda 1300
    e.relojCaja.avanzar(1000);
    await abrir(80000); // toma 300 del guardado
    e.relojCaja.avanzar(1000);
    expect(await mover('agregar', 20000, '  Lo que ya tenía guardado ')).toEqual({ saldoCentavos: 120000 });
    e.relojCaja.avanzar(1000);
    expect(await mover('sacar', 5000)).toEqual({ saldoCentavos: 115000 });
    e.relojCaja.avanzar(1000);
    await cortar(80000, 60000); // guarda 200
    e.relojCaja.avanzar(1000);
    await abrir(30000); // regresan 300

    const libro = await listarMovimientosGuardado(e.adaptador, NEGOCIO);
    expect(libro.map((r) => [r.tipo, r.montoCentavos, r.saldoCentavos, textoMovimientoGuardado(r)])).toEqual([
      ['apertura', 30000, 165000, 'Regresó al abrir la caja con menos fondo'],
      ['corte', 20000, 135000, 'Se guardó en el corte'],
      ['sacar', -5000, 115000, 'Lo deposité en el banco'],
      ['agregar', 20000, 120000, 'Lo que ya tenía guardado'],
      ['apertura', -30000, 100000, 'Se tomó para el fondo al abrir la caja'],
      ['corte', 130000, 130000, 'Se guardó en el corte'],
    ]);
    expect(await saldo()).toBe(165000);
    expect(libro[0]!.usuario).toBe('Carla');
  });

  it('a mano deja bitácora con texto y encola el movimiento y la bitácora', async () => {
    await mover('agregar', 10000);
    const { saldoCentavos } = await mover('sacar', 2500, 'Pagué la renta');
    expect(saldoCentavos).toBe(7500);
    const [b] = await e.filas(
      "SELECT accion, entidad, entidad_id, valor_nuevo, motivo FROM bitacora_auditoria WHERE accion = 'sacar_guardado' ORDER BY rowid DESC LIMIT 1",
    );
    const [m] = await e.filas("SELECT id, sesion_caja_id, motivo FROM movimiento_guardado WHERE tipo = 'sacar'");
    expect(b).toMatchObject({ entidad: 'movimiento_guardado', entidad_id: m!.id, motivo: 'Pagué la renta' });
    expect(JSON.parse(String(b!.valor_nuevo))).toEqual({ montoCentavos: '-2500', saldoCentavos: '7500' });
    expect(m).toMatchObject({ sesion_caja_id: null, motivo: 'Pagué la renta' });
    const cola = await e.filas('SELECT entidad, entidad_id FROM cola_cambios ORDER BY rowid DESC LIMIT 2');
    expect(cola.map((c) => c.entidad).sort()).toEqual(['bitacora_auditoria', 'movimiento_guardado']);
    expect(cola.some((c) => c.entidad_id === m!.id)).toBe(true);
  });

  it('sacar todo el saldo deja 0; un centavo más se rechaza sin tocar nada', async () => {
    await mover('agregar', 10000);
    const antes = await huellaCaja(e);
    expect(await resultado(mover('sacar', 10001))).toBe('guardado_insuficiente');
    expect(await huellaCaja(e)).toEqual(antes);
    expect(await mover('sacar', 10000)).toEqual({ saldoCentavos: 0 });
    expect(await resultado(mover('sacar', 1))).toBe('guardado_insuficiente');
  });

  it.each([
    ['monto en cero', 'agregar', 0, 'Motivo', 'monto_invalido'],
    ['monto negativo', 'agregar', -100, 'Motivo', 'monto_invalido'],
    ['monto con centavos partidos', 'agregar', 10.5, 'Motivo', 'monto_invalido'],
    ['motivo en blanco', 'agregar', 100, '   ', 'motivo_requerido'],
  ] as const)('rechaza %s sin escribir nada', async (_caso, tipo, monto, motivo, codigo) => {
    const antes = await huellaCaja(e);
    expect(await resultado(mover(tipo, monto, motivo))).toBe(codigo);
    expect(await huellaCaja(e)).toEqual(antes);
  });

  it('pide el permiso del dinero guardado', async () => {
    expect(await resultado(mover('agregar', 100, 'Motivo', e.vendedor))).toBe('sin_permiso');
    expect(await saldo()).toBe(0);
  });

  it('con el mismo instante respeta el orden de inserción, y sin usuario muestra —', async () => {
    await mover('agregar', 1000, 'Uno');
    await mover('sacar', 400, 'Dos');
    await mover('agregar', 50, 'Tres');
    // El usuario es de otro negocio: para este libro no se encuentra.
    const ajeno = '01900000-0000-7000-8000-0000000000ff';
    await e.ejecutar('INSERT OR IGNORE INTO negocio (id, nombre, creado_en) VALUES (?, ?, ?)', [ajeno, 'Otra tienda', e.relojCaja()]);
    await e.ejecutar("INSERT OR IGNORE INTO usuario (id, negocio_id, creado_en, nombre, rol) VALUES (?, ?, ?, 'Ajeno', 'dueno')", [
      ajeno,
      ajeno,
      e.relojCaja(),
    ]);
    await e.ejecutar("UPDATE movimiento_guardado SET usuario_id = ? WHERE motivo = 'Dos'", [ajeno]);
    const libro = await listarMovimientosGuardado(e.adaptador, NEGOCIO);
    expect(libro.map((r) => [r.motivo, r.saldoCentavos, r.usuario])).toEqual([
      ['Tres', 650, 'Rosa'],
      ['Dos', 600, '—'],
      ['Uno', 1000, 'Rosa'],
    ]);
  });
});
