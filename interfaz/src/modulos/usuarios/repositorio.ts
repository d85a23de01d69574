// Repositorio de usuarios y roles sobre el adaptador de la base. Cada sentencia
// filtra por `negocio_id`; cada escritura es un solo lote con su rastro al final.
import { z } from 'zod';
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import {
  esNivel,
  generarId as generarIdNucleo,
  permisosDueno,
  sentenciaCambioPendiente,
  sentenciasDeRastro,
  type GeneradorId,
  type Permisos,
  type Rastro,
  type Sentencia,
} from '../../nucleo';
import { CLAVE_NEGOCIO_ID, leerAjusteDispositivo, sentenciaAjusteDispositivo, sentenciaNegocioDelEquipo } from '../equipo';
import { rolesUsuario, type FilaNivel, type MapaNivelesRol, type Rol, type RolListado, type Usuario, type UsuarioListado } from './tipos';
import { leerFilas as filas, entero, texto, textoONulo } from '../../plataforma/filas';

/** Lo que este módulo usa del adaptador de la base. */
export type AdaptadorUsuarios = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

const filaUsuario = z.object({
  id: texto,
  negocio_id: texto,
  nombre: texto,
  rol: z.enum(rolesUsuario),
  rol_id: textoONulo,
  hash_pin: textoONulo,
  intentos_pin: entero,
  bloqueado_hasta: textoONulo,
  anulado_en: textoONulo,
});

const filaRol = z.object({ id: texto, negocio_id: texto, nombre: texto, anulado_en: textoONulo });
const filaNivel = z.object({ rol_id: texto, clave: texto, nivel: texto });

/** Mapa de niveles que guarda como propias también claves como "__proto__". */
export function mapaNiveles(entradas: Iterable<readonly [string, unknown]>): MapaNivelesRol {
  const mapa: MapaNivelesRol = {};
  for (const [clave, nivel] of entradas) {
    if (!esNivel(nivel)) continue;
    Object.defineProperty(mapa, clave, { value: nivel, enumerable: true, writable: true, configurable: true });
  }
  return mapa;
}

// ---------------------------------------------------------------- lecturas

const SQL_USUARIO =
  'SELECT id, negocio_id, nombre, rol, rol_id, hash_pin, intentos_pin, bloqueado_hasta, anulado_en ' +
  'FROM usuario WHERE negocio_id = ? AND id = ?';

async function buscarUsuario(adaptador: AdaptadorUsuarios, negocioId: string, usuarioId: string): Promise<Usuario | null> {
  const [f] = await filas(adaptador, filaUsuario, SQL_USUARIO, [negocioId, usuarioId]);
  if (!f) return null;
  return {
    id: f.id,
    negocioId: f.negocio_id,
    nombre: f.nombre,
    rol: f.rol,
    rolId: f.rol_id,
    hashPin: f.hash_pin,
    intentosPin: f.intentos_pin,
    bloqueadoHasta: f.bloqueado_hasta,
    anuladoEn: f.anulado_en,
  };
}

export async function leerNivelesRol(adaptador: AdaptadorUsuarios, negocioId: string, rolId: string): Promise<MapaNivelesRol> {
  const niveles = await filas(
    adaptador,
    filaNivel,
    'SELECT rol_id, clave, nivel FROM permiso_rol WHERE negocio_id = ? AND rol_id = ? ORDER BY clave',
    [negocioId, rolId],
  );
  return mapaNiveles(niveles.map((n) => [n.clave, n.nivel] as const));
}

const SIN_PERMISOS: Permisos = Object.freeze({ esDueno: false, niveles: Object.freeze({}) });

/**
 * Permisos de un usuario vigente: los del dueño, los de su rol vigente, o
 * ninguno (sin usuario, sin rol o con el rol dado de baja).
 */
export async function leerPermisos(adaptador: AdaptadorUsuarios, negocioId: string, usuarioId: string): Promise<Permisos> {
  const [f] = await filas(
    adaptador,
    z.object({ rol: texto, rol_id: textoONulo, rol_encontrado: textoONulo, rol_anulado_en: textoONulo }),
    'SELECT u.rol, u.rol_id, r.id AS rol_encontrado, r.anulado_en AS rol_anulado_en ' +
      'FROM usuario u LEFT JOIN rol r ON r.id = u.rol_id AND r.negocio_id = u.negocio_id ' +
      'WHERE u.negocio_id = ? AND u.id = ? AND u.anulado_en IS NULL',
    [negocioId, usuarioId],
  );
  if (!f) return SIN_PERMISOS;
  if (f.rol === 'dueno') return permisosDueno;
  if (f.rol_id === null || f.rol_encontrado === null || f.rol_anulado_en !== null) return SIN_PERMISOS;
  return { esDueno: false, niveles: await leerNivelesRol(adaptador, negocioId, f.rol_id) };
}

/** Usuarios vigentes, el dueño primero y luego por nombre. */
export async function listarUsuarios(adaptador: AdaptadorUsuarios, negocioId: string): Promise<UsuarioListado[]> {
  const lista = await filas(
    adaptador,
    z.object({ id: texto, nombre: texto, rol: z.enum(rolesUsuario), rol_id: textoONulo, rol_nombre: textoONulo, tiene_pin: entero }),
    'SELECT u.id, u.nombre, u.rol, u.rol_id, r.nombre AS rol_nombre, (u.hash_pin IS NOT NULL) AS tiene_pin ' +
      'FROM usuario u LEFT JOIN rol r ON r.id = u.rol_id AND r.negocio_id = u.negocio_id ' +
      "WHERE u.negocio_id = ? AND u.anulado_en IS NULL ORDER BY (u.rol = 'dueno') DESC, u.nombre, u.id",
    [negocioId],
  );
  return lista.map((f) => ({
    id: f.id,
    nombre: f.nombre,
    rol: f.rol,
    rolId: f.rol_id,
    rolNombre: f.rol === 'dueno' ? 'Dueño' : (f.rol_nombre ?? 'Sin rol'),
    tienePin: f.tiene_pin === 1,
  }));
}

async function buscarRol(adaptador: AdaptadorUsuarios, negocioId: string, rolId: string): Promise<Rol | null> {
  const [f] = await filas(adaptador, filaRol, 'SELECT id, negocio_id, nombre, anulado_en FROM rol WHERE negocio_id = ? AND id = ?', [
    negocioId,
    rolId,
  ]);
  if (!f) return null;
  return { id: f.id, negocioId: f.negocio_id, nombre: f.nombre, anuladoEn: f.anulado_en, niveles: await leerNivelesRol(adaptador, negocioId, f.id) };
}

/** Roles vigentes por nombre, con cuántos usuarios vigentes tienen y sus niveles. */
export async function listarRoles(adaptador: AdaptadorUsuarios, negocioId: string): Promise<RolListado[]> {
  const roles = await filas(
    adaptador,
    z.object({ id: texto, nombre: texto, usuarios: entero }),
    'SELECT r.id, r.nombre, (SELECT count(*) FROM usuario u WHERE u.negocio_id = r.negocio_id AND u.rol_id = r.id ' +
      'AND u.anulado_en IS NULL) AS usuarios FROM rol r WHERE r.negocio_id = ? AND r.anulado_en IS NULL ORDER BY r.nombre, r.id',
    [negocioId],
  );
  const niveles = await filas(
    adaptador,
    filaNivel,
    'SELECT p.rol_id, p.clave, p.nivel FROM permiso_rol p JOIN rol r ON r.id = p.rol_id AND r.negocio_id = p.negocio_id ' +
      'WHERE p.negocio_id = ? AND r.anulado_en IS NULL ORDER BY p.clave',
    [negocioId],
  );
  return roles.map((r) => ({
    id: r.id,
    nombre: r.nombre,
    usuarios: r.usuarios,
    niveles: mapaNiveles(niveles.filter((n) => n.rol_id === r.id).map((n) => [n.clave, n.nivel] as const)),
  }));
}

// ------------------------------------------------------------- escrituras

const SQL_NIVEL =
  'INSERT INTO permiso_rol (id, negocio_id, rol_id, clave, nivel, creado_en) VALUES (?, ?, ?, ?, ?, ?) ' +
  'ON CONFLICT (rol_id, clave) DO UPDATE SET nivel = excluded.nivel, version = version + 1';

/** Un renglón por clave; si el rol ya la tiene, cambia su nivel y sube su versión. */
export function sentenciasNivelesRol(negocioId: string, rolId: string, niveles: readonly FilaNivel[], creadoEn: string): Sentencia[] {
  return niveles.map((n) => ({ sql: SQL_NIVEL, parametros: [n.id, negocioId, rolId, n.clave, n.nivel, creadoEn] }));
}

export interface Anulacion {
  negocioId: string;
  anuladoEn: string;
  anuladoPor: string;
  motivo: string;
}

export interface RepositorioUsuarios {
  buscarUsuario(negocioId: string, usuarioId: string): Promise<Usuario | null>;
  leerPermisos(negocioId: string, usuarioId: string): Promise<Permisos>;
  guardarUsuarioNuevo(usuario: Usuario, rastro: Rastro): Promise<void>;
  guardarPin(negocioId: string, usuarioId: string, hash: string, rastro: Rastro): Promise<void>;
  guardarNombreUsuario(negocioId: string, usuarioId: string, nombre: string, rastro: Rastro): Promise<void>;
  guardarRolDeUsuario(negocioId: string, usuarioId: string, rolId: string, rastro: Rastro): Promise<void>;
  guardarAnulacion(anulacion: Anulacion & { usuarioId: string }, rastro: Rastro): Promise<void>;
  /** Columnas de esta computadora: sin versión, sin bitácora, sin cola. */
  guardarIntentosPin(negocioId: string, usuarioId: string, intentos: number, bloqueadoHasta: string | null): Promise<void>;

  buscarRol(negocioId: string, rolId: string): Promise<Rol | null>;
  existeRolConNombre(negocioId: string, nombre: string, ignorarRolId?: string): Promise<boolean>;
  contarUsuariosDeRol(negocioId: string, rolId: string): Promise<number>;
  guardarRolNuevo(rol: { id: string; negocioId: string; nombre: string }, niveles: readonly FilaNivel[], rastro: Rastro): Promise<void>;
  guardarCambiosRol(rol: { id: string; negocioId: string; nombre: string }, niveles: readonly FilaNivel[], rastro: Rastro): Promise<void>;
  guardarAnulacionRol(anulacion: Anulacion & { rolId: string }, rastro: Rastro): Promise<void>;
}

export function repositorioUsuarios(adaptador: AdaptadorUsuarios): RepositorioUsuarios {
  const lote = (sentencias: Sentencia[], rastro: Rastro) => adaptador.ejecutarLote([...sentencias, ...sentenciasDeRastro(rastro)]);
  return {
    buscarUsuario: (negocioId, usuarioId) => buscarUsuario(adaptador, negocioId, usuarioId),
    leerPermisos: (negocioId, usuarioId) => leerPermisos(adaptador, negocioId, usuarioId),

    guardarUsuarioNuevo: (u, rastro) =>
      lote(
        [
          {
            sql:
              'INSERT INTO usuario (id, negocio_id, nombre, rol, rol_id, hash_pin, creado_en) VALUES (?, ?, ?, ?, ?, ?, ?)',
            parametros: [u.id, u.negocioId, u.nombre, u.rol, u.rolId, u.hashPin, rastro.bitacora.creadoEn],
          },
        ],
        rastro,
      ),

    guardarPin: (negocioId, usuarioId, hash, rastro) =>
      lote(
        [
          {
            sql:
              'UPDATE usuario SET hash_pin = ?, intentos_pin = 0, bloqueado_hasta = NULL, version = version + 1 ' +
              'WHERE negocio_id = ? AND id = ?',
            parametros: [hash, negocioId, usuarioId],
          },
        ],
        rastro,
      ),

    guardarNombreUsuario: (negocioId, usuarioId, nombre, rastro) =>
      lote(
        [
          {
            sql: 'UPDATE usuario SET nombre = ?, version = version + 1 WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
            parametros: [nombre, negocioId, usuarioId],
          },
        ],
        rastro,
      ),

    guardarRolDeUsuario: (negocioId, usuarioId, rolId, rastro) =>
      lote(
        [
          {
            sql: 'UPDATE usuario SET rol_id = ?, version = version + 1 WHERE negocio_id = ? AND id = ?',
            parametros: [rolId, negocioId, usuarioId],
          },
        ],
        rastro,
      ),

    guardarAnulacion: (a, rastro) =>
      lote(
        [
          {
            sql:
              'UPDATE usuario SET anulado_en = ?, anulado_por = ?, motivo_anulacion = ?, version = version + 1 ' +
              'WHERE negocio_id = ? AND id = ?',
            parametros: [a.anuladoEn, a.anuladoPor, a.motivo, a.negocioId, a.usuarioId],
          },
        ],
        rastro,
      ),

    guardarIntentosPin: (negocioId, usuarioId, intentos, bloqueadoHasta) =>
      adaptador.ejecutarLote([
        {
          sql: 'UPDATE usuario SET intentos_pin = ?, bloqueado_hasta = ? WHERE negocio_id = ? AND id = ?',
          parametros: [intentos, bloqueadoHasta, negocioId, usuarioId],
        },
      ]),

    buscarRol: (negocioId, rolId) => buscarRol(adaptador, negocioId, rolId),

    async existeRolConNombre(negocioId, nombre, ignorarRolId) {
      const r = await filas(
        adaptador,
        z.object({ hay: entero }),
        'SELECT EXISTS (SELECT 1 FROM rol WHERE negocio_id = ? AND nombre = ? AND anulado_en IS NULL AND id IS NOT ?) AS hay',
        [negocioId, nombre, ignorarRolId ?? null],
      );
      return r[0]?.hay === 1;
    },

    async contarUsuariosDeRol(negocioId, rolId) {
      const r = await filas(
        adaptador,
        z.object({ n: entero }),
        'SELECT count(*) AS n FROM usuario WHERE negocio_id = ? AND rol_id = ? AND anulado_en IS NULL',
        [negocioId, rolId],
      );
      return r[0]?.n ?? 0;
    },

    guardarRolNuevo: (rol, niveles, rastro) =>
      lote(
        [
          {
            sql: 'INSERT INTO rol (id, negocio_id, nombre, creado_en) VALUES (?, ?, ?, ?)',
            parametros: [rol.id, rol.negocioId, rol.nombre, rastro.bitacora.creadoEn],
          },
          ...sentenciasNivelesRol(rol.negocioId, rol.id, niveles, rastro.bitacora.creadoEn),
        ],
        rastro,
      ),

    guardarCambiosRol: (rol, niveles, rastro) =>
      lote(
        [
          {
            sql: 'UPDATE rol SET nombre = ?, version = version + 1 WHERE negocio_id = ? AND id = ?',
            parametros: [rol.nombre, rol.negocioId, rol.id],
          },
          ...sentenciasNivelesRol(rol.negocioId, rol.id, niveles, rastro.bitacora.creadoEn),
        ],
        rastro,
      ),

    guardarAnulacionRol: (a, rastro) =>
      lote(
        [
          {
            sql:
              'UPDATE rol SET anulado_en = ?, anulado_por = ?, motivo_anulacion = ?, version = version + 1 ' +
              'WHERE negocio_id = ? AND id = ?',
            parametros: [a.anuladoEn, a.anuladoPor, a.motivo, a.negocioId, a.rolId],
          },
        ],
        rastro,
      ),
  };
}

// ------------------------------------------------- negocio de este equipo

const leerAjuste = leerAjusteDispositivo;

function cola(id: string, negocioId: string, entidad: string, entidadId: string, creadoEn: string): Sentencia {
  return sentenciaCambioPendiente({ id, negocioId, entidad, entidadId, operacion: 'crear', creadoEn });
}

export interface Vinculacion {
  negocio: { id: string; nombre: string };
  /** Solo una sesión de rol `dueno` deja fila de dueño; las demás atan el equipo sin ella. */
  dueno: { id: string; nombre: string } | null;
  ahora: string;
  generarId?: GeneradorId;
}

/**
 * Deja esta computadora atada al negocio de la sesión con su dueño. El
 * negocio y el dueño se encolan para subir una sola vez por negocio.
 */
export async function vincularEquipoANegocio(adaptador: AdaptadorUsuarios, v: Vinculacion): Promise<'otro_negocio' | 'listo'> {
  const generarId = v.generarId ?? generarIdNucleo;
  const [negocioDelEquipo, encolado] = await Promise.all([
    leerAjuste(adaptador, CLAVE_NEGOCIO_ID),
    leerAjuste(adaptador, 'negocio_y_dueno_encolados'),
  ]);
  if (negocioDelEquipo !== null && negocioDelEquipo !== v.negocio.id) return 'otro_negocio';
  const lote: Sentencia[] = [
    sentenciaNegocioDelEquipo(v.negocio.id, v.ahora),
    {
      sql: 'INSERT INTO negocio (id, nombre, creado_en) VALUES (?, ?, ?) ON CONFLICT (id) DO NOTHING',
      parametros: [v.negocio.id, v.negocio.nombre, v.ahora],
    },
  ];
  const dueno = v.dueno;
  if (dueno)
    lote.push({
      sql: "INSERT INTO usuario (id, negocio_id, nombre, rol, creado_en) VALUES (?, ?, ?, 'dueno', ?) ON CONFLICT (id) DO NOTHING",
      parametros: [dueno.id, v.negocio.id, dueno.nombre, v.ahora],
    });
  // Sin dueño no se marca como encolado: la primera sesión del dueño sube los dos.
  if (dueno && encolado !== v.negocio.id) {
    lote.push(
      cola(generarId(), v.negocio.id, 'negocio', v.negocio.id, v.ahora),
      cola(generarId(), v.negocio.id, 'usuario', dueno.id, v.ahora),
      sentenciaAjusteDispositivo('negocio_y_dueno_encolados', v.negocio.id, v.ahora),
    );
  }
  await adaptador.ejecutarLote(lote);
  return 'listo';
}

// ------------------------------------------------------------ roles base

export interface RolBase {
  nombre: string;
  /** Valor de `rol` de los usuarios de antes de los roles que pasan a este. */
  rolAnterior: 'supervisor' | 'cajero';
  niveles: MapaNivelesRol;
}

export interface CreacionRolesBase {
  negocioId: string;
  roles: readonly RolBase[];
  generarId: GeneradorId;
  ahora: string;
}

/**
 * Crea los roles base una vez por negocio en esta computadora y pasa a ellos
 * a los usuarios que venían del `rol` fijo. Sin bitácora: no lo hizo nadie.
 */
export async function crearRolesBase(adaptador: AdaptadorUsuarios, c: CreacionRolesBase): Promise<void> {
  if ((await leerAjuste(adaptador, 'roles_base_creados')) === c.negocioId) return;
  const lote: Sentencia[] = [];
  for (const rol of c.roles) {
    const id = c.generarId();
    lote.push({ sql: 'INSERT INTO rol (id, negocio_id, nombre, creado_en) VALUES (?, ?, ?, ?)', parametros: [id, c.negocioId, rol.nombre, c.ahora] });
    const filasNivel = Object.entries(rol.niveles).map(([clave, nivel]): FilaNivel => ({ id: c.generarId(), clave, nivel }));
    lote.push(...sentenciasNivelesRol(c.negocioId, id, filasNivel, c.ahora));
    lote.push({
      sql: 'UPDATE usuario SET rol_id = ?, version = version + 1 WHERE negocio_id = ? AND rol = ? AND rol_id IS NULL',
      parametros: [id, c.negocioId, rol.rolAnterior],
    });
    lote.push(cola(c.generarId(), c.negocioId, 'rol', id, c.ahora));
  }
  lote.push(sentenciaAjusteDispositivo('roles_base_creados', c.negocioId, c.ahora));
  await adaptador.ejecutarLote(lote);
}
