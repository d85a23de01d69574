// La sesión de la cuenta en la nube: el refresh vive en el almacén seguro (así
// el equipo sigue dentro tras reiniciar) y el token de acceso solo en memoria.
// Todo corre en el único hilo de la interfaz; lo único compartido es la
// renovación, y nunca corren dos: el refresh rota en cada una y presentar el
// mismo dos veces cerraría la sesión.
import { z } from 'zod';
import { invocar } from '../../plataforma/invocar';
import type { ClienteApi, ErrorCliente, FalloNube, ResultadoApi } from '../nube';
import { rolesCuenta, type Dispositivo, type TokensSesion } from '../nube';

export const NOMBRE_SECRETO_SESION = 'sesion';
export const ANTICIPO_RENOVACION_MS = 60000;
export const PRIMERA_ESPERA_RENOVACION_MS = 15000;
export const MAYOR_ESPERA_RENOVACION_MS = 300000;

const textoNoVacio = z.string().min(1);

/** Lo guardado bajo `sesion`; las llaves de más se ignoran al leer. */
export const esquemaSesionGuardada = z.object({
  refreshToken: textoNoVacio,
  usuario: z.object({ id: textoNoVacio, nombre: z.string(), rol: z.enum(rolesCuenta) }),
  negocio: z.object({ id: textoNoVacio, nombre: z.string() }),
  correo: z.string().optional(),
});
export type SesionGuardada = z.output<typeof esquemaSesionGuardada>;

export type UsuarioCuenta = SesionGuardada['usuario'];
export type NegocioCuenta = SesionGuardada['negocio'];

export type EstadoSesion =
  | { tipo: 'cargando' }
  | { tipo: 'sin_sesion' }
  | {
      tipo: 'activa';
      usuario: UsuarioCuenta;
      negocio: NegocioCuenta;
      correo: string | null;
      conectada: boolean;
      revisando: boolean;
    }
  | { tipo: 'cuenta_eliminada'; datosBorrados: boolean };

/** El puente al almacén seguro del host. */
export interface AlmacenSeguro {
  guardar(nombre: string, valor: string): Promise<void>;
  leer(nombre: string): Promise<string | null>;
  borrar(nombre: string): Promise<void>;
}

export const almacenSeguro: AlmacenSeguro = {
  async guardar(nombre, valor) {
    await invocar('guardar_secreto', { nombre, valor });
  },
  async leer(nombre) {
    const valor = await invocar<unknown>('leer_secreto', { nombre });
    return typeof valor === 'string' ? valor : null;
  },
  async borrar(nombre) {
    await invocar('borrar_secreto', { nombre });
  },
};

/** Programar y cancelar esperas; en las pruebas, un reloj falso. */
export interface Temporizadores {
  ahora(): number;
  programar(accion: () => void, ms: number): unknown;
  cancelar(marca: unknown): void;
}

export const temporizadoresReales: Temporizadores = {
  ahora: () => Date.now(),
  programar: (accion, ms) => setTimeout(accion, ms),
  cancelar: (marca) => clearTimeout(marca as ReturnType<typeof setTimeout>),
};

export interface OpcionesGestorSesion {
  cliente: ClienteApi;
  almacen: AlmacenSeguro;
  obtenerDispositivo: () => Promise<Dispositivo>;
  borrarDatosEquipo: () => Promise<void>;
  temporizadores?: Temporizadores;
}

export interface GestorSesion {
  estado(): EstadoSesion;
  suscribir(oyente: (estado: EstadoSesion) => void): () => void;
  restaurar(): Promise<void>;
  iniciarSesion(correo: string, contrasena: string): Promise<{ ok: true } | { ok: false; error: FalloNube }>;
  obtenerAcceso(opciones?: { forzar?: boolean }): Promise<string | null>;
  cerrarSesion(): Promise<void>;
  actualizarCorreo(correo: string): Promise<void>;
  detener(): void;
}

const normalizarCorreo = (correo: string) => correo.trim().toLowerCase();

function leerGuardada(texto: string): SesionGuardada | null {
  let valor: unknown;
  try {
    valor = JSON.parse(texto) as unknown;
  } catch {
    return null;
  }
  const r = esquemaSesionGuardada.safeParse(valor);
  return r.success ? r.data : null;
}

export function crearGestorSesion(opciones: OpcionesGestorSesion): GestorSesion {
  const { cliente, almacen, obtenerDispositivo, borrarDatosEquipo } = opciones;
  const reloj = opciones.temporizadores ?? temporizadoresReales;

  let estado: EstadoSesion = { tipo: 'cargando' };
  const oyentes = new Set<(estado: EstadoSesion) => void>();
  let registro: SesionGuardada | null = null;
  let acceso: { token: string; expiraEn: number } | null = null;
  let temporizador: unknown = null;
  let renovacion: Promise<string | null> | null = null;
  let fallos = 0;
  let revisando = false;
  let conectada = false;
  // Sube cada vez que la sesión se olvida: una renovación que termina tarde
  // no debe revivir una sesión cerrada mientras tanto.
  let generacion = 0;

  function publicar(nuevo: EstadoSesion) {
    if (JSON.stringify(nuevo) === JSON.stringify(estado)) return;
    estado = nuevo;
    for (const oyente of [...oyentes]) oyente(nuevo);
  }

  function publicarActiva() {
    if (registro === null) return;
    publicar({
      tipo: 'activa',
      usuario: registro.usuario,
      negocio: registro.negocio,
      correo: registro.correo ?? null,
      conectada,
      revisando,
    });
  }

  function cancelarTemporizador() {
    if (temporizador !== null) reloj.cancelar(temporizador);
    temporizador = null;
  }

  function programarRenovacion(ms: number) {
    cancelarTemporizador();
    temporizador = reloj.programar(
      () => {
        temporizador = null;
        void obtenerAcceso({ forzar: true });
      },
      Math.max(0, ms),
    );
  }

  async function guardarRegistro(r: SesionGuardada): Promise<boolean> {
    try {
      await almacen.guardar(NOMBRE_SECRETO_SESION, JSON.stringify(r));
      return true;
    } catch {
      return false;
    }
  }

  async function aplicarTokens(tokens: TokensSesion) {
    if (registro === null) return;
    registro = { ...registro, refreshToken: tokens.refresh.token };
    if (!(await guardarRegistro(registro))) console.error('No se pudo guardar el refresh nuevo');
    acceso = { token: tokens.acceso.token, expiraEn: tokens.acceso.expiraEn.getTime() };
    fallos = 0;
    programarRenovacion(acceso.expiraEn - ANTICIPO_RENOVACION_MS - reloj.ahora());
  }

  async function limpiar(final: EstadoSesion = { tipo: 'sin_sesion' }) {
    cancelarTemporizador();
    generacion++;
    registro = null;
    acceso = null;
    fallos = 0;
    revisando = false;
    conectada = false;
    try {
      await almacen.borrar(NOMBRE_SECRETO_SESION);
    } catch {
      console.error('No se pudo borrar la sesión del almacén seguro');
    }
    publicar(final);
  }

  async function cuentaEliminada() {
    cancelarTemporizador();
    acceso = null;
    try {
      await borrarDatosEquipo();
    } catch {
      console.error('No se pudieron borrar los datos del equipo');
      // El secreto se queda: el próximo arranque vuelve a intentarlo.
      generacion++;
      registro = null;
      fallos = 0;
      revisando = false;
      publicar({ tipo: 'cuenta_eliminada', datosBorrados: false });
      return;
    }
    await limpiar({ tipo: 'cuenta_eliminada', datosBorrados: true });
  }

  async function renovar(): Promise<string | null> {
    if (registro === null) return null;
    const propia = generacion;
    const r = await cliente.renovarSesion(registro.refreshToken);
    revisando = false;
    if (propia !== generacion || registro === null) return null;
    if (r.ok) {
      await aplicarTokens(r.datos);
      if (propia !== generacion) return null;
      conectada = true;
      publicarActiva();
      return acceso?.token ?? null;
    }
    const error = r.error;
    if (error.tipo === 'rechazo' && error.estado === 410 && error.codigo === 'cuenta_eliminada') {
      await cuentaEliminada();
      return null;
    }
    if (error.tipo === 'rechazo' && error.estado === 401) {
      await limpiar();
      return null;
    }
    const espera = Math.min(PRIMERA_ESPERA_RENOVACION_MS * 2 ** fallos, MAYOR_ESPERA_RENOVACION_MS);
    fallos++;
    acceso = null;
    conectada = false;
    publicarActiva();
    programarRenovacion(espera);
    return null;
  }

  function obtenerAcceso(opc: { forzar?: boolean } = {}): Promise<string | null> {
    if (renovacion !== null) return renovacion;
    if (!opc.forzar && acceso !== null && acceso.expiraEn - reloj.ahora() > ANTICIPO_RENOVACION_MS) {
      return Promise.resolve(acceso.token);
    }
    const propia = renovar().finally(() => {
      if (renovacion === propia) renovacion = null;
    });
    renovacion = propia;
    return propia;
  }

  async function esperarRenovacion() {
    if (renovacion !== null) await renovacion.catch(() => null);
  }

  return {
    estado: () => estado,
    suscribir(oyente) {
      oyentes.add(oyente);
      return () => {
        oyentes.delete(oyente);
      };
    },
    async restaurar() {
      let texto: string | null;
      try {
        texto = await almacen.leer(NOMBRE_SECRETO_SESION);
      } catch {
        console.error('No se pudo leer el almacén seguro');
        publicar({ tipo: 'sin_sesion' });
        return;
      }
      if (texto === null) {
        publicar({ tipo: 'sin_sesion' });
        return;
      }
      const leida = leerGuardada(texto);
      if (leida === null) {
        await limpiar();
        return;
      }
      registro = leida;
      revisando = true;
      conectada = false;
      publicarActiva();
      await obtenerAcceso({ forzar: true });
      revisando = false;
      if (estado.tipo === 'activa') publicarActiva();
    },
    async iniciarSesion(correo, contrasena) {
      const dispositivo = await obtenerDispositivo();
      const r = await cliente.iniciarSesion({ correo, contrasena, dispositivo });
      if (!r.ok) return r;
      const nuevo: SesionGuardada = {
        refreshToken: r.datos.refresh.token,
        usuario: r.datos.usuario,
        negocio: r.datos.negocio,
        correo: normalizarCorreo(correo),
      };
      if (!(await guardarRegistro(nuevo))) {
        console.error('No se pudo guardar la sesión');
        await cliente.cerrarSesion(nuevo.refreshToken);
        return { ok: false, error: { tipo: 'almacen' } };
      }
      await esperarRenovacion();
      generacion++;
      registro = nuevo;
      revisando = false;
      await aplicarTokens(r.datos);
      conectada = true;
      publicarActiva();
      return { ok: true };
    },
    obtenerAcceso,
    async cerrarSesion() {
      await esperarRenovacion();
      cancelarTemporizador();
      if (registro !== null) await cliente.cerrarSesion(registro.refreshToken);
      await limpiar();
    },
    async actualizarCorreo(correo) {
      if (registro === null) return;
      registro = { ...registro, correo: normalizarCorreo(correo) };
      if (!(await guardarRegistro(registro))) console.error('No se pudo guardar la sesión');
      publicarActiva();
    },
    detener() {
      cancelarTemporizador();
    },
  };
}

const SIN_CONEXION: ErrorCliente = Object.freeze({ tipo: 'sin_conexion' });

/** Hace la llamada con un token vigente; un 401 `sin_sesion` renueva y repite una sola vez. */
export async function llamarConAcceso<T>(
  gestor: Pick<GestorSesion, 'obtenerAcceso'>,
  llamada: (token: string) => Promise<ResultadoApi<T>>,
): Promise<ResultadoApi<T>> {
  const token = await gestor.obtenerAcceso();
  if (token === null) return { ok: false, error: SIN_CONEXION };
  const r = await llamada(token);
  if (r.ok || r.error.tipo !== 'rechazo' || r.error.estado !== 401 || r.error.codigo !== 'sin_sesion') return r;
  const nuevo = await gestor.obtenerAcceso({ forzar: true });
  if (nuevo === null) return { ok: false, error: SIN_CONEXION };
  return llamada(nuevo);
}
