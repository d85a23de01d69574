import { describe, expect, it } from 'vitest';
import { equipoParaFase, faseAplicacion, type EntradaFase, type EquipoFase, type TipoSesion } from './fases';

const base: EntradaFase = {
  sesion: 'activa',
  equipo: 'preparado',
  hayUsuarioActivo: false,
  hayPersonal: false,
  entroConCorreo: false,
  recienRestaurado: false,
  cerroSesion: false,
  sesionEsDueno: true,
};

describe('faseAplicacion', () => {
  it.each<[string, Partial<EntradaFase>, string]>([
    ['cuenta eliminada gana aunque haya usuario', { sesion: 'cuenta_eliminada', hayUsuarioActivo: true }, 'cuenta_eliminada'],
    ['sesión cargando', { sesion: 'cargando' }, 'cargando'],
    ['equipo cargando', { equipo: 'cargando' }, 'cargando'],
    ['restaurando aunque haya usuario', { equipo: 'restaurando', hayUsuarioActivo: true }, 'restaurando'],
    ['falló la restauración', { equipo: 'error_restauracion' }, 'error_restauracion'],
    ['otro negocio', { equipo: 'otro_negocio', hayUsuarioActivo: true }, 'otro_negocio'],
    ['otro dueño', { equipo: 'otro_dueno' }, 'otro_dueno'],
    ['usuario activo', { hayUsuarioActivo: true, recienRestaurado: true }, 'sistema'],
    ['recién restaurado y preparado', { recienRestaurado: true }, 'aviso_restaurado'],
    ['recién restaurado sin preparar', { recienRestaurado: true, equipo: 'sin_preparar' }, 'acceso'],
    ['dueño solo, sin salir', {}, 'entrar_como_dueno'],
    ['dueño solo que ya salió una vez', { cerroSesion: true }, 'acceso'],
    ['con personal pide PIN', { hayPersonal: true }, 'acceso'],
    ['con personal pero entró con correo', { hayPersonal: true, entroConCorreo: true }, 'entrar_como_dueno'],
    ['cuenta de cajero nunca entra sola', { sesionEsDueno: false, entroConCorreo: true }, 'acceso'],
    ['sin sesión', { sesion: 'sin_sesion', equipo: 'sin_preparar' }, 'acceso'],
    ['sesión activa sin preparar', { equipo: 'sin_preparar' }, 'acceso'],
  ])('%s', (_, cambio, fase) => {
    expect(faseAplicacion({ ...base, ...cambio })).toBe(fase);
  });

  it('cumple sus garantías en toda combinación de entradas', () => {
    const sesiones: TipoSesion[] = ['cargando', 'sin_sesion', 'activa', 'cuenta_eliminada'];
    const equipos: EquipoFase[] = ['preparado', 'sin_preparar', 'cargando', 'restaurando', 'error_restauracion', 'otro_negocio', 'otro_dueno'];
    let vistas = 0;
    for (const sesion of sesiones)
      for (const equipo of equipos)
        for (let bits = 0; bits < 128; bits++) {
          const [hayUsuarioActivo, hayPersonal, entroConCorreo, recienRestaurado, cerroSesion, sesionEsDueno] = [0, 1, 2, 3, 4, 5].map(
            (b) => (bits & (1 << b)) !== 0,
          ) as [boolean, boolean, boolean, boolean, boolean, boolean];
          const fase = faseAplicacion({ sesion, equipo, hayUsuarioActivo, hayPersonal, entroConCorreo, recienRestaurado, cerroSesion, sesionEsDueno });
          vistas++;
          if (sesion === 'cuenta_eliminada') expect(fase).toBe('cuenta_eliminada');
          if (fase === 'entrar_como_dueno' || fase === 'aviso_restaurado') expect(equipo).toBe('preparado');
          if (fase === 'entrar_como_dueno') expect(sesionEsDueno && sesion === 'activa').toBe(true);
          if (['restaurando', 'error_restauracion', 'otro_negocio', 'otro_dueno'].includes(equipo)) expect(fase).not.toBe('sistema');
        }
    expect(vistas).toBe(4 * 7 * 128);
  });
});

describe('equipoParaFase', () => {
  const listo = (preparadoPara: string | null) => ({ tipo: 'listo' as const, negocio: null, usuarios: [], roles: [], preparadoPara });
  it.each<[string, Parameters<typeof equipoParaFase>[0], string | null, EquipoFase]>([
    ['preparado para la sesión', listo('a'), 'a', 'preparado'],
    ['preparado para otra sesión', listo('a'), 'b', 'sin_preparar'],
    ['sin sesión', listo(null), null, 'sin_preparar'],
    ['restaurando', { tipo: 'restaurando', porcentaje: 3 }, 'a', 'restaurando'],
  ])('%s', (_, equipo, negocio, esperado) => {
    expect(equipoParaFase(equipo, negocio)).toBe(esperado);
  });
});
