// La preparación del negocio de esta computadora contra la base real, con la
// restauración de la nube sustituida por un doble que dice qué trajo.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { abrirHost, type HostPrueba } from '../ayudantes/host';
import { establecerTransporte } from '../../src/plataforma';
import { abrirBaseDatos, type AdaptadorBase } from '../../src/plataforma/baseDatos';
import type { ResultadoRestauracion } from '../../src/modulos/restauracion';
import { leerPonerseAlDia, sentenciaPonerseAlDia } from '../../src/modulos/equipo';
import { vincularEquipoANegocio } from '../../src/modulos/usuarios';
import { prepararEquipo, type DependenciasPreparacion, type SesionParaEquipo } from '../../src/shell/arranque/preparacion';
import type { EstadoEquipo } from '../../src/shell/arranque/fases';

const A = { id: '01900000-0000-7000-8000-0000000000a1', nombre: 'Tienda A' };
const B = { id: '01900000-0000-7000-8000-0000000000b1', nombre: 'Tienda B' };
const ROSA = { id: '01900000-0000-7000-8000-0000000000d1', nombre: 'Rosa', rol: 'dueno' };
const CARLOS = { id: '01900000-0000-7000-8000-0000000000c1', nombre: 'Carlos', rol: 'cajero' };
const AHORA = '2026-03-10T18:00:00.000Z';

let host: HostPrueba | null = null;
afterEach(async () => {
  await host?.cerrar();
  host = null;
});

async function base(): Promise<AdaptadorBase> {
  host = await abrirHost();
  const h = host;
  establecerTransporte((nombre, args) => h.invocar(nombre, args));
  return abrirBaseDatos('quelma.db');
}

const filas = (a: AdaptadorBase, sql: string, p: (string | number | null)[] = []) => a.consultar(sql, p);

/** Un doble de la restauración: con `restaurado` deja el negocio en la base como lo haría la real. */
function restauracion(a: AdaptadorBase, resultado: ResultadoRestauracion) {
  return vi.fn(async (s: SesionParaEquipo, alAvanzar: (p: number) => void): Promise<ResultadoRestauracion> => {
    alAvanzar(50);
    if (resultado.tipo === 'restaurado')
      await a.ejecutarLote([{ sql: 'INSERT INTO negocio (id, nombre, creado_en) VALUES (?, ?, ?) ON CONFLICT (id) DO NOTHING', parametros: [s.negocio.id, s.negocio.nombre, AHORA] }]);
    return resultado;
  });
}

function deps(a: AdaptadorBase, restaurar: DependenciasPreparacion['restaurar']) {
  const registrar = vi.fn((_mensaje: string, _detalle?: unknown) => {});
  return { adaptador: a, restaurar, reloj: () => AHORA, registrar };
}

const listo = (e: EstadoEquipo) => (e.tipo === 'listo' ? e : null);

describe('prepararEquipo', () => {
  it('sin sesión y sin negocio queda listo y vacío, sin tocar la nube', async () => {
    const a = await base();
    const r = restauracion(a, { tipo: 'sin_datos' });
    const res = await prepararEquipo(deps(a, r), null, () => {});
    expect(res).toEqual({ estado: { tipo: 'listo', negocio: null, usuarios: [], roles: [], preparadoPara: null }, recienRestaurado: false });
    expect(r).not.toHaveBeenCalled();
  });

  it('con sesión del dueño y sin negocio: restaura, ata, crea roles y unidades y avisa que se restauró', async () => {
    const a = await base();
    const r = restauracion(a, { tipo: 'restaurado' });
    const vistos: EstadoEquipo[] = [];
    const res = await prepararEquipo(deps(a, r), { negocio: A, usuario: ROSA }, (e) => vistos.push(e));
    expect(vistos).toEqual([
      { tipo: 'restaurando', porcentaje: null },
      { tipo: 'restaurando', porcentaje: 50 },
    ]);
    expect(res.recienRestaurado).toBe(true);
    const e = listo(res.estado);
    expect(e?.negocio).toEqual(A);
    expect(e?.preparadoPara).toBe(A.id);
    expect(e?.usuarios.map((u) => [u.nombre, u.rol])).toEqual([['Rosa', 'dueno']]);
    expect(e?.roles.map((x) => x.nombre).sort()).toEqual(['Cajero', 'Supervisor']);
    expect((await filas(a, 'SELECT count(*) AS n FROM unidad WHERE negocio_id = ?', [A.id]))[0]?.n).toBeGreaterThan(0);
  });

  it('si la nube no tenía nada, ata el equipo sin aviso de restaurado', async () => {
    const a = await base();
    const res = await prepararEquipo(deps(a, restauracion(a, { tipo: 'sin_datos' })), { negocio: A, usuario: ROSA }, () => {});
    expect(res.recienRestaurado).toBe(false);
    expect(listo(res.estado)?.negocio).toEqual(A);
  });

  it('la marca de ponerse al día se borra siempre que coincidió, y sin negocio atado cuenta como recién restaurado', async () => {
    const a = await base();
    await a.ejecutarLote([sentenciaPonerseAlDia(A.id, AHORA)]);
    const res = await prepararEquipo(deps(a, restauracion(a, { tipo: 'restaurado' })), { negocio: A, usuario: ROSA }, () => {});
    expect(await leerPonerseAlDia(a)).toBeNull();
    expect(res.recienRestaurado).toBe(true);

    // Ya atado: ponerse al día vuelve a bajar, borra la marca y no es "recién restaurado".
    await a.ejecutarLote([sentenciaPonerseAlDia(A.id, AHORA)]);
    const r2 = restauracion(a, { tipo: 'restaurado' });
    const otra = await prepararEquipo(deps(a, r2), { negocio: A, usuario: ROSA }, () => {});
    expect(r2).toHaveBeenCalledOnce();
    expect(await leerPonerseAlDia(a)).toBeNull();
    expect(otra.recienRestaurado).toBe(false);

    // Atado y sin marca: no se baja nada.
    const r3 = restauracion(a, { tipo: 'restaurado' });
    await prepararEquipo(deps(a, r3), { negocio: A, usuario: ROSA }, () => {});
    expect(r3).not.toHaveBeenCalled();
  });

  it('atado a A con sesión de B es otro negocio', async () => {
    const a = await base();
    await vincularEquipoANegocio(a, { negocio: A, dueno: { id: ROSA.id, nombre: ROSA.nombre }, ahora: AHORA });
    const res = await prepararEquipo(deps(a, restauracion(a, { tipo: 'sin_datos' })), { negocio: B, usuario: { ...ROSA, id: '01900000-0000-7000-8000-0000000000d2' } }, () => {});
    expect(res.estado).toEqual({ tipo: 'otro_negocio' });
  });

  it('una sesión de cajero ata el equipo sin dejar fila de dueño', async () => {
    const a = await base();
    const res = await prepararEquipo(deps(a, restauracion(a, { tipo: 'sin_datos' })), { negocio: A, usuario: CARLOS }, () => {});
    expect(listo(res.estado)?.negocio).toEqual(A);
    expect(await filas(a, "SELECT id FROM usuario WHERE rol = 'dueno'")).toEqual([]);
    expect(await filas(a, "SELECT entidad FROM cola_cambios WHERE entidad IN ('negocio', 'usuario')")).toEqual([]);
  });

  it('un dueño de sesión distinto al dueño guardado es su propio error, no "sin negocio"', async () => {
    const a = await base();
    await vincularEquipoANegocio(a, { negocio: A, dueno: { id: ROSA.id, nombre: ROSA.nombre }, ahora: AHORA });
    const d = deps(a, restauracion(a, { tipo: 'sin_datos' }));
    const res = await prepararEquipo(d, { negocio: A, usuario: { id: '01900000-0000-7000-8000-0000000000d9', nombre: 'Otra', rol: 'dueno' } }, () => {});
    expect(res.estado).toEqual({ tipo: 'otro_dueno' });
    expect(d.registrar).not.toHaveBeenCalled();
  });

  it.each([
    [{ tipo: 'fallo', motivo: 'sin_conexion' } as const, { tipo: 'error_restauracion', motivo: 'sin_conexion' }],
    [{ tipo: 'otro_negocio' } as const, { tipo: 'otro_negocio' }],
  ])('la restauración que termina en %j', async (resultado, estado) => {
    const a = await base();
    const d = deps(a, restauracion(a, resultado));
    const res = await prepararEquipo(d, { negocio: A, usuario: ROSA }, () => {});
    expect(res.estado).toEqual(estado);
    if (resultado.tipo === 'fallo') expect(d.registrar).toHaveBeenCalledWith('Restauración:', 'sin_conexion');
    expect(await filas(a, "SELECT valor FROM ajuste_dispositivo WHERE clave = 'negocio_id'")).toEqual([]);
  });

  it('un error inesperado deja listo y vacío', async () => {
    const a = await base();
    const d = deps(a, async () => {
      throw new Error('se cayó');
    });
    const res = await prepararEquipo(d, { negocio: A, usuario: ROSA }, () => {});
    expect(res.estado).toEqual({ tipo: 'listo', negocio: null, usuarios: [], roles: [], preparadoPara: null });
    expect(d.registrar).toHaveBeenCalledWith('No se pudieron leer los usuarios del equipo', expect.any(Error));
  });
});
