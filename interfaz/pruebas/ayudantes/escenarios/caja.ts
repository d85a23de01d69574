// Un negocio con caja sobre el host real: el de las pruebas de usuarios, con
// este equipo identificado, una cajera, alguien sin permisos de caja y un reloj
// que se pone a mano en cualquier instante.
import { afterAll, beforeAll, beforeEach } from 'vitest';
import { ErrorDominio } from '../../../src/nucleo';
import { crearRol, crearUsuario } from '../../../src/modulos/usuarios';
import {
  dependenciasAperturaCajon,
  dependenciasCaja,
  dependenciasPerfilCaja,
  dependenciasVentaSinExistencias,
  type DependenciasAperturaCajon,
  type DependenciasCaja,
  type DependenciasPerfilCaja,
  type DependenciasVentaSinExistencias,
} from '../../../src/modulos/caja';
import { abrirEscenario, DISPOSITIVO, DUENO, NEGOCIO, type Escenario, type Fila } from './usuarios';

export { DISPOSITIVO, DUENO, NEGOCIO };

export interface RelojFijo {
  (): string;
  fijar(iso: string): void;
  avanzar(ms: number): void;
}

export function relojFijo(inicio = '2025-03-03T15:00:00.000Z'): RelojFijo {
  let ahora = Date.parse(inicio);
  const reloj = (() => new Date(ahora).toISOString()) as RelojFijo;
  reloj.fijar = (iso) => {
    ahora = Date.parse(iso);
  };
  reloj.avanzar = (ms) => {
    ahora += ms;
  };
  return reloj;
}

export interface EscenarioCaja extends Escenario {
  relojCaja: RelojFijo;
  caja: DependenciasCaja;
  perfil: DependenciasPerfilCaja;
  existencias: DependenciasVentaSinExistencias;
  cajon: DependenciasAperturaCajon;
  /** Cajera con el rol base "Cajero": abre, mete, saca, arquea y corta. */
  cajera: string;
  /** Otra cajera, para los turnos. */
  cajera2: string;
  /** Vende, pero no toca la caja. */
  vendedor: string;
  /** Pone la caja en cero: sin sesiones ni movimientos ni rastro. */
  vaciarCaja(): Promise<void>;
}

export async function abrirEscenarioCaja(): Promise<EscenarioCaja> {
  const e = await abrirEscenario();
  const relojCaja = relojFijo();
  const comun = { reloj: relojCaja, generarId: e.deps.generarId };
  const caja = { ...dependenciasCaja(e.adaptador), ...comun };
  const perfil = { ...dependenciasPerfilCaja(e.adaptador), ...comun };
  const existencias = { ...dependenciasVentaSinExistencias(e.adaptador), ...comun };
  const cajon = { ...dependenciasAperturaCajon(e.adaptador), ...comun };
  await e.ejecutar("INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES ('dispositivo_id', ?, ?)", [
    DISPOSITIVO,
    relojCaja(),
  ]);
  const dueno = e.como(DUENO);
  const alta = async (nombre: string, rolId: string) => (await crearUsuario({ ...dueno, nombre, rolId, pin: '1357' }, e.deps)).id;
  const { id: rolVendedor } = await crearRol({ ...dueno, nombre: 'Vendedor', niveles: { 'terminal.venta': 'escritura' } }, e.deps);
  const cajera = await alta('Carla', e.roles.cajero);
  const cajera2 = await alta('Cintia', e.roles.cajero);
  const vendedor = await alta('Víctor', rolVendedor);

  return {
    ...e,
    relojCaja,
    caja,
    perfil,
    existencias,
    cajon,
    cajera,
    cajera2,
    vendedor,
    async vaciarCaja() {
      await e.host.invocar('ejecutar_lote', {
        sentencias: [
          { sql: 'DELETE FROM cobro', parametros: [] },
          { sql: 'DELETE FROM movimiento_efectivo', parametros: [] },
          { sql: 'DELETE FROM movimiento_guardado', parametros: [] },
          { sql: 'DELETE FROM venta', parametros: [] },
          { sql: 'DELETE FROM sesion_caja', parametros: [] },
        ],
      });
    },
  };
}

/** La caja en cero y el reloj a las 15:00: de donde parte casi toda prueba de caja. */
export async function cajaEnCero(e: EscenarioCaja): Promise<void> {
  await e.vaciarCaja();
  e.relojCaja.fijar('2025-03-03T15:00:00.000Z');
}

/** El perfil de caja de un negocio nuevo: corte libre sin tope y venta sin existencias. */
export async function perfilInicial(e: EscenarioCaja): Promise<void> {
  await e.ejecutar("UPDATE negocio SET corte_modo = 'libre', corte_dias_maximos = NULL, vender_sin_existencias = 1");
}

/**
 * Un escenario para el archivo o el bloque donde se llama: se abre una vez, se
 * entrega a `recibir`, se cierra al final y antes de cada prueba se activa y
 * pasa por `preparar`.
 */
export function usarEscenarioCaja(
  recibir: (e: EscenarioCaja) => void,
  preparar: (e: EscenarioCaja) => Promise<unknown> | void = cajaEnCero,
): void {
  let e: EscenarioCaja | undefined;
  beforeAll(async () => {
    e = await abrirEscenarioCaja();
    recibir(e);
  });
  afterAll(async () => {
    await e?.cerrar();
  });
  beforeEach(async () => {
    e!.activar();
    await preparar(e!);
  });
}

/** El código del error de negocio, "ok", o el texto del host tal cual. */
export async function resultado(p: Promise<unknown>): Promise<string> {
  try {
    await p;
    return 'ok';
  } catch (e) {
    if (e instanceof ErrorDominio) return e.codigo;
    if (typeof e === 'string') return e;
    throw e;
  }
}

/** Todo lo que una operación de caja puede cambiar, para ver que un rechazo no tocó nada. */
export async function huellaCaja(e: Escenario): Promise<Fila> {
  const [f] = await e.filas(`
    SELECT (SELECT count(*) FROM bitacora_auditoria) AS bitacora,
           (SELECT count(*) FROM cola_cambios) AS cola,
           (SELECT group_concat(id || ':' || version || ':' || coalesce(cerrada_en, '-') || ':' ||
                   coalesce(efectivo_contado_centavos, '-') || ':' || coalesce(dejado_centavos, '-'), ',')
              FROM sesion_caja) AS sesiones,
           (SELECT group_concat(id || ':' || monto_centavos, ',') FROM movimiento_efectivo) AS efectivo,
           (SELECT group_concat(id || ':' || monto_centavos, ',') FROM movimiento_guardado) AS guardado,
           (SELECT corte_modo || ':' || coalesce(corte_dias_maximos, '-') || ':' || vender_sin_existencias || ':' || version
              FROM negocio) AS negocio`);
  return f!;
}
