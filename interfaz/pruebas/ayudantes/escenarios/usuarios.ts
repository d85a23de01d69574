// Un negocio de prueba sobre el host real: base abierta con abrir_base (el
// esquema de verdad), equipo vinculado, roles base y un reloj que se mueve a mano.
import { abrirHost, type HostPrueba } from '../host';
import { establecerTransporte } from '../../../src/plataforma';
import { abrirBaseDatos, type AdaptadorBase } from '../../../src/plataforma/baseDatos';
import { crearGeneradorId, type ContextoAccion, type ParametroSentencia } from '../../../src/nucleo';
import {
  crearRolesBase,
  definirPin,
  dependenciasUsuarios,
  listarRoles,
  nivelesCajero,
  nivelesSupervisor,
  vincularEquipoANegocio,
  type DependenciasUsuarios,
  type RolBase,
} from '../../../src/modulos/usuarios';

import { DISPOSITIVO, DUENO, NEGOCIO } from './ids';

export { DISPOSITIVO, DUENO, NEGOCIO };
export const PIN_DUENO = '2580';

export type Fila = Record<string, unknown>;

export interface RelojFalso {
  (): string;
  avanzar(ms: number): void;
}

export function relojFalso(inicio = '2025-03-01T18:00:00.000Z'): RelojFalso {
  let ahora = Date.parse(inicio);
  const reloj = (() => new Date(ahora).toISOString()) as RelojFalso;
  reloj.avanzar = (ms) => {
    ahora += ms;
  };
  return reloj;
}

export interface Escenario {
  host: HostPrueba;
  adaptador: AdaptadorBase;
  reloj: RelojFalso;
  deps: DependenciasUsuarios;
  roles: { supervisor: string; cajero: string };
  /** Contexto de acción de un actor de este negocio. */
  como(actorId: string): ContextoAccion;
  filas(sql: string, parametros?: ParametroSentencia[]): Promise<Fila[]>;
  ejecutar(sql: string, parametros?: ParametroSentencia[]): Promise<void>;
  /** Vuelve a llevar `invocar` (el cifrador) a este host. */
  activar(): void;
  cerrar(): Promise<void>;
}

/** Los dos roles base, como los crea la aplicación al arrancar. */
export const ROLES_BASE: RolBase[] = [
  { nombre: 'Supervisor', rolAnterior: 'supervisor', niveles: nivelesSupervisor() },
  { nombre: 'Cajero', rolAnterior: 'cajero', niveles: nivelesCajero() },
];

export async function abrirEscenario(opciones: { pinDueno?: boolean; rolesBase?: boolean } = {}): Promise<Escenario> {
  const host = await abrirHost();
  const activar = () => establecerTransporte((nombre, args) => host.invocar(nombre, args));
  activar();
  const adaptador = await abrirBaseDatos('quelma.db');
  const reloj = relojFalso();
  const generarId = crearGeneradorId();
  const deps: DependenciasUsuarios = { ...dependenciasUsuarios(adaptador), reloj, generarId };
  const como = (actorId: string): ContextoAccion => ({ negocioId: NEGOCIO, actorId, dispositivoId: DISPOSITIVO });

  await vincularEquipoANegocio(adaptador, {
    negocio: { id: NEGOCIO, nombre: 'Abarrotes La Esquina' },
    dueno: { id: DUENO, nombre: 'Rosa' },
    ahora: reloj(),
    generarId,
  });
  if (opciones.rolesBase ?? true) await crearRolesBase(adaptador, { negocioId: NEGOCIO, roles: ROLES_BASE, generarId, ahora: reloj() });
  if (opciones.pinDueno ?? true) await definirPin({ ...como(DUENO), pin: PIN_DUENO }, deps);
  const roles = await listarRoles(adaptador, NEGOCIO);
  const id = (nombre: string) => roles.find((r) => r.nombre === nombre)?.id ?? '';

  return {
    host,
    adaptador,
    reloj,
    deps,
    roles: { supervisor: id('Supervisor'), cajero: id('Cajero') },
    como,
    filas: (sql, parametros = []) => host.invocar<Fila[]>('consultar', { sql, parametros }),
    ejecutar: async (sql, parametros = []) => {
      await host.invocar('ejecutar_lote', { sentencias: [{ sql, parametros }] });
    },
    activar,
    cerrar: () => host.cerrar(),
  };
}

/** Cuenta filas de las tablas que una operación puede tocar. */
export async function huella(e: Escenario): Promise<Fila> {
  const [f] = await e.filas(`
    SELECT (SELECT count(*) FROM bitacora_auditoria) AS bitacora,
           (SELECT count(*) FROM cola_cambios) AS cola,
           (SELECT group_concat(id || ':' || version || ':' || nombre || ':' || coalesce(rol_id, '-') || ':' ||
                   coalesce(anulado_en, '-') || ':' || coalesce(hash_pin, '-'), ',') FROM usuario) AS usuarios,
           (SELECT group_concat(id || ':' || version || ':' || nombre || ':' || coalesce(anulado_en, '-'), ',') FROM rol) AS roles,
           (SELECT group_concat(id || ':' || version || ':' || nivel, ',') FROM permiso_rol) AS niveles`);
  return f!;
}
