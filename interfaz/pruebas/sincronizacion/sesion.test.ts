// La sesión de la cuenta contra la nube falsa por HTTP y el almacén seguro del
// host real (llavero de pruebas): renovación compartida, refresh que rota y se
// guarda, esperas tras fallar, 401 y 410, y la salida que borra el secreto.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { crearGeneradorId } from '../../src/nucleo';
import { crearClienteApi, textoErrorNube, type ClienteApi } from '../../src/modulos/nube/cliente';
import { establecerTransporte } from '../../src/plataforma';
import {
  almacenSeguro,
  crearGestorSesion,
  llamarConAcceso,
  NOMBRE_SECRETO_SESION,
  type AlmacenSeguro,
  type EstadoSesion,
  type GestorSesion,
} from '../../src/modulos/sincronizacion';
import { abrirHost, type HostPrueba } from '../ayudantes/host';
import { usarNubeFalsa } from '../ayudantes/usarNubeFalsa';
import { relojFalso, type RelojFalso } from '../ayudantes/relojFalso';

const hayLlavero = Boolean(process.env.DBUS_SESSION_BUS_ADDRESS);
const nuevoId = crearGeneradorId();
const nube = usarNubeFalsa();

const CORREO = 'rosa@abarrotes.mx';
const CONTRASENA = 'frijol-y-maiz';
const NEGOCIO = { id: nuevoId(), nombre: 'Abarrotes La Esquina' };
const USUARIO = { id: nuevoId(), nombre: 'Rosa', rol: 'dueno' as const };

/** El almacén del host con el nombre cambiado por uno propio del archivo, para no pisar a nadie. */
function almacenDelHost(host: HostPrueba, nombreReal: string): AlmacenSeguro {
  const nombre = (n: string) => (n === NOMBRE_SECRETO_SESION ? nombreReal : n);
  return {
    guardar: async (n, valor) => {
      await host.invocar('guardar_secreto', { nombre: nombre(n), valor });
    },
    leer: async (n) => host.invocar<string | null>('leer_secreto', { nombre: nombre(n) }),
    borrar: async (n) => {
      await host.invocar('borrar_secreto', { nombre: nombre(n) });
    },
  };
}

describe.skipIf(!hayLlavero)('la sesión de la cuenta', () => {
  let host: HostPrueba;
  let almacen: AlmacenSeguro;
  let cliente: ClienteApi;
  let reloj: RelojFalso;
  let gestor: GestorSesion;
  let estados: EstadoSesion[];
  let borrados: number;
  const entrada = `prueba-${process.pid}-sesion`;

  beforeAll(async () => {
    host = await abrirHost();
    almacen = almacenDelHost(host, entrada);
  });
  afterAll(async () => {
    await host?.invocar('borrar_secreto', { nombre: entrada });
    await host?.cerrar();
  });

  function nuevoGestor(opciones: { almacen?: AlmacenSeguro; borrar?: () => Promise<void> } = {}) {
    const g = crearGestorSesion({
      cliente,
      almacen: opciones.almacen ?? almacen,
      obtenerDispositivo: async () => ({ id: nuevoId(), nombre: 'Caja 1', plataforma: 'ubuntu', versionApp: '1.0.0' }),
      borrarDatosEquipo:
        opciones.borrar ??
        (async () => {
          borrados++;
        }),
      temporizadores: reloj,
    });
    g.suscribir((e) => estados.push(e));
    return g;
  }

  const guardado = async () => {
    const texto = await host.invocar<string | null>('leer_secreto', { nombre: entrada });
    return texto === null ? null : (JSON.parse(texto) as Record<string, unknown>);
  };
  const renovaciones = () => nube().peticiones.filter((p) => p.metodo === 'renovarSesion').length;

  beforeEach(async () => {
    nube().reiniciar();
    nube().crearCuenta({ correo: CORREO, contrasena: CONTRASENA, whatsapp: '525511112222', negocio: NEGOCIO, usuario: USUARIO });
    await host.invocar('borrar_secreto', { nombre: entrada });
    cliente = crearClienteApi({ urlBase: nube().urlBase });
    // El reloj del equipo empieza en la hora de la máquina, como la nube falsa.
    reloj = relojFalso(Date.now());
    estados = [];
    borrados = 0;
    gestor = nuevoGestor();
  });

  const entrar = async () => {
    expect(await gestor.iniciarSesion('  Rosa@Abarrotes.MX ', CONTRASENA)).toEqual({ ok: true });
  };

  it('entra, guarda la sesión con el correo limpio y publica activa y conectada', async () => {
    await entrar();
    expect(gestor.estado()).toEqual({ tipo: 'activa', usuario: USUARIO, negocio: NEGOCIO, correo: CORREO, conectada: true, revisando: false });
    const s = await guardado();
    expect(s).toMatchObject({ usuario: USUARIO, negocio: NEGOCIO, correo: CORREO });
    expect(typeof s?.refreshToken).toBe('string');
    // La próxima renovación queda 60 s antes de que venza el acceso (15 min en la nube falsa).
    expect(reloj.esperas()).toHaveLength(1);
    // (el reloj del equipo salió unos milisegundos antes que la respuesta de la nube)
    expect(Math.abs((reloj.proxima() ?? 0) - (15 * 60_000 - 60_000))).toBeLessThan(5_000);
  });

  it('una contraseña mala se contesta tal cual y no guarda nada', async () => {
    const r = await gestor.iniciarSesion(CORREO, 'otra-cosa');
    expect(r).toMatchObject({ ok: false, error: { tipo: 'rechazo', estado: 401, codigo: 'credenciales_invalidas' } });
    expect(await guardado()).toBeNull();
    expect(gestor.estado()).toEqual({ tipo: 'cargando' });
  });

  it('dos pedidos cuando faltan 30 s hacen una sola renovación y reciben el mismo token; el refresh nuevo queda guardado', async () => {
    await entrar();
    const primero = await gestor.obtenerAcceso();
    const refreshViejo = (await guardado())?.refreshToken;
    const vence = reloj.ahora() + (reloj.proxima() ?? 0) + 60_000;
    await reloj.avanzar(vence - 61_000 - reloj.ahora());
    // A 61 s todavía sirve sin renovar.
    await expect(gestor.obtenerAcceso()).resolves.toBe(primero);
    expect(renovaciones()).toBe(0);
    // Sin disparar la renovación programada, el reloj pasa a 30 s del vencimiento.
    Object.assign(reloj, { ahora: () => vence - 30_000 });
    const [a, b] = await Promise.all([gestor.obtenerAcceso(), gestor.obtenerAcceso()]);
    expect(renovaciones()).toBe(1);
    expect(a).not.toBe(primero);
    expect(b).toBe(a);
    const refreshNuevo = (await guardado())?.refreshToken;
    expect(refreshNuevo).not.toBe(refreshViejo);
    // El viejo ya no vale en la nube: presentar el guardado es lo único que funciona.
    expect((await cliente.renovarSesion(String(refreshViejo))).ok).toBe(false);
  });

  it('a 59 s del vencimiento renueva', async () => {
    await entrar();
    const primero = await gestor.obtenerAcceso();
    const vence = reloj.ahora() + (reloj.proxima() ?? 0) + 60_000;
    Object.assign(reloj, { ahora: () => vence - 59_000 });
    const nuevo = await gestor.obtenerAcceso();
    expect(renovaciones()).toBe(1);
    expect(nuevo).not.toBe(primero);
  });

  it('sin conexión reintenta a los 15, 30, 60, 120 y 240 s, luego cada 300 s, y un éxito reinicia la serie', async () => {
    await entrar();
    nube().programar('renovarSesion', { tipo: 'cortar' }, 7);
    const esperas: number[] = [];
    await gestor.obtenerAcceso({ forzar: true });
    expect(gestor.estado()).toMatchObject({ tipo: 'activa', conectada: false });
    for (let i = 0; i < 6; i++) {
      expect(reloj.esperas()).toHaveLength(1);
      esperas.push(await reloj.siguiente());
      await gestor.obtenerAcceso();
    }
    expect(esperas).toEqual([15_000, 30_000, 60_000, 120_000, 240_000, 300_000]);
    // Ahora contesta: la sesión vuelve conectada y, si vuelve a fallar, empieza otra vez en 15 s.
    esperas.push(await reloj.siguiente());
    await gestor.obtenerAcceso();
    expect(esperas.at(-1)).toBe(300_000);
    expect(gestor.estado()).toMatchObject({ tipo: 'activa', conectada: true });
    nube().programar('renovarSesion', { tipo: 'cortar' }, 1);
    await gestor.obtenerAcceso({ forzar: true });
    expect(reloj.esperas()).toEqual([15_000]);
  });

  it('restaura lo guardado: activa revisando y sin conexión, y al renovar queda conectada', async () => {
    await entrar();
    gestor.detener();
    estados = [];
    const otro = nuevoGestor();
    await otro.restaurar();
    expect(estados.map((e) => (e.tipo === 'activa' ? [e.conectada, e.revisando] : e.tipo))).toEqual([
      [false, true],
      [true, false],
    ]);
    expect(otro.estado()).toMatchObject({ tipo: 'activa', correo: CORREO, negocio: NEGOCIO });
  });

  it('restaura sin red: queda activa sin conexión y programa reintentar a los 15 s', async () => {
    await entrar();
    gestor.detener();
    nube().programar('renovarSesion', { tipo: 'cortar' });
    const otro = nuevoGestor();
    await otro.restaurar();
    expect(otro.estado()).toMatchObject({ tipo: 'activa', conectada: false, revisando: false });
    expect(reloj.esperas()).toEqual([15_000]);
    // Quien pide acceso mientras tanto no espera a los 15 s: renueva ya.
    await expect(otro.obtenerAcceso()).resolves.not.toBeNull();
    expect(otro.estado()).toMatchObject({ tipo: 'activa', conectada: true });
  });

  it.each([
    ['no es JSON', 'esto no es json'],
    ['le falta el negocio', JSON.stringify({ refreshToken: 'x', usuario: USUARIO })],
  ])('una sesión guardada que %s se borra al arrancar', async (_, texto) => {
    await host.invocar('guardar_secreto', { nombre: entrada, valor: texto });
    await gestor.restaurar();
    expect(gestor.estado()).toEqual({ tipo: 'sin_sesion' });
    expect(await guardado()).toBeNull();
    expect(renovaciones()).toBe(0);
  });

  it('una sesión guardada con llaves de más se lee igual', async () => {
    await entrar();
    const s = await guardado();
    await host.invocar('guardar_secreto', { nombre: entrada, valor: JSON.stringify({ ...s, tema: 'oscuro' }) });
    const otro = nuevoGestor();
    await otro.restaurar();
    expect(otro.estado()).toMatchObject({ tipo: 'activa', conectada: true });
  });

  it('sin nada guardado queda sin sesión', async () => {
    await gestor.restaurar();
    expect(gestor.estado()).toEqual({ tipo: 'sin_sesion' });
  });

  it('una renovación con 401 cierra la sesión y borra el secreto', async () => {
    await entrar();
    nube().programar('renovarSesion', { tipo: 'respuesta', estado: 401, cuerpo: { error: 'sin_sesion', mensaje: 'Tu sesión terminó.' } });
    await expect(gestor.obtenerAcceso({ forzar: true })).resolves.toBeNull();
    expect(gestor.estado()).toEqual({ tipo: 'sin_sesion' });
    expect(await guardado()).toBeNull();
    expect(reloj.esperas()).toEqual([]);
  });

  it('una renovación con 410 cuenta_eliminada borra los datos del equipo y el secreto', async () => {
    await entrar();
    nube().eliminarCuenta(CORREO);
    await expect(gestor.obtenerAcceso({ forzar: true })).resolves.toBeNull();
    expect(borrados).toBe(1);
    expect(gestor.estado()).toEqual({ tipo: 'cuenta_eliminada', datosBorrados: true });
    expect(await guardado()).toBeNull();
  });

  it('si no se pueden borrar los datos del equipo, el secreto se queda para el próximo arranque', async () => {
    const g = nuevoGestor({ borrar: () => Promise.reject(new Error('ocupado')) });
    expect(await g.iniciarSesion(CORREO, CONTRASENA)).toEqual({ ok: true });
    nube().eliminarCuenta(CORREO);
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await g.obtenerAcceso({ forzar: true });
    expect(error).toHaveBeenCalledWith('No se pudieron borrar los datos del equipo');
    error.mockRestore();
    expect(g.estado()).toEqual({ tipo: 'cuenta_eliminada', datosBorrados: false });
    expect(await guardado()).not.toBeNull();
  });

  it('salir revoca el refresh en la nube y borra el secreto; sin red también sale', async () => {
    await entrar();
    const refresh = String((await guardado())?.refreshToken);
    await gestor.cerrarSesion();
    expect(gestor.estado()).toEqual({ tipo: 'sin_sesion' });
    expect(await guardado()).toBeNull();
    expect(nube().sesionesAbiertas(CORREO)).toBe(0);
    expect((await cliente.renovarSesion(refresh)).ok).toBe(false);
    expect(reloj.esperas()).toEqual([]);

    await entrar();
    nube().programar('cerrarSesion', { tipo: 'cortar' });
    await gestor.cerrarSesion();
    expect(gestor.estado()).toEqual({ tipo: 'sin_sesion' });
    expect(await guardado()).toBeNull();
  });

  it('salir durante una renovación la espera y no presenta el refresh dos veces', async () => {
    await entrar();
    nube().programar('renovarSesion', { tipo: 'demora', ms: 200 });
    const acceso = gestor.obtenerAcceso({ forzar: true });
    await gestor.cerrarSesion();
    expect(await acceso).not.toBeNull();
    expect(renovaciones()).toBe(1);
    expect(gestor.estado()).toEqual({ tipo: 'sin_sesion' });
    expect(await guardado()).toBeNull();
    expect(nube().sesionesAbiertas(CORREO)).toBe(0);
  });

  it('un 401 sin_sesion en una llamada renueva y repite una vez; el segundo 401 vuelve a quien llama', async () => {
    await entrar();
    const r1 = await llamarConAcceso(gestor, (t) => cliente.consultarConservacion(t));
    expect(r1.ok).toBe(true);
    nube().caducarAccesos();
    const r2 = await llamarConAcceso(gestor, (t) => cliente.consultarConservacion(t));
    expect(r2.ok).toBe(true);
    expect(renovaciones()).toBe(1);

    const rechazo = { tipo: 'respuesta' as const, estado: 401, cuerpo: { error: 'sin_sesion', mensaje: 'Tu sesión terminó.' } };
    nube().programar('consultarConservacion', rechazo, 2);
    const r3 = await llamarConAcceso(gestor, (t) => cliente.consultarConservacion(t));
    expect(r3).toMatchObject({ ok: false, error: { tipo: 'rechazo', estado: 401, codigo: 'sin_sesion' } });
    expect(renovaciones()).toBe(2);
  });

  it('sin token, la llamada contesta sin_conexion sin llamar', async () => {
    await gestor.restaurar();
    const llamada = vi.fn(async () => ({ ok: true as const, datos: 1 }));
    expect(await llamarConAcceso(gestor, llamada)).toEqual({ ok: false, error: { tipo: 'sin_conexion' } });
    expect(llamada).not.toHaveBeenCalled();
  });

  it('el puente al almacén seguro guarda, lee y borra por los comandos del host', async () => {
    establecerTransporte((n, a) => host.invocar(n, a));
    const nombre = `${entrada}-puente`;
    await expect(almacenSeguro.leer(nombre)).resolves.toBeNull();
    await almacenSeguro.guardar(nombre, '{"refreshToken":"ñ"}');
    await expect(almacenSeguro.leer(nombre)).resolves.toBe('{"refreshToken":"ñ"}');
    await almacenSeguro.borrar(nombre);
    await expect(almacenSeguro.leer(nombre)).resolves.toBeNull();
    await expect(almacenSeguro.guardar('No Vale', 'x')).rejects.toBe('Nombre de secreto no válido: No Vale');
  });

  it('cambiar el correo lo guarda limpio en la sesión', async () => {
    await entrar();
    await gestor.actualizarCorreo(' Nuevo@Correo.MX');
    expect(await guardado()).toMatchObject({ correo: 'nuevo@correo.mx' });
    expect(gestor.estado()).toMatchObject({ correo: 'nuevo@correo.mx' });
  });

  describe('con un almacén que no se puede abrir', () => {
    let sinAlmacen: HostPrueba;
    const carpeta = mkdtempSync(join(tmpdir(), 'quelma-sin-bus-'));
    beforeAll(async () => {
      sinAlmacen = await abrirHost({ entorno: { DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(carpeta, 'no-existe')}` } });
    });
    afterAll(async () => {
      await sinAlmacen?.cerrar();
      rmSync(carpeta, { recursive: true, force: true });
    });

    it('entrar revoca el refresh recién dado y contesta almacen', async () => {
      const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
      const g = nuevoGestor({ almacen: almacenDelHost(sinAlmacen, entrada) });
      const r = await g.iniciarSesion(CORREO, CONTRASENA);
      expect(r).toEqual({ ok: false, error: { tipo: 'almacen' } });
      if (!r.ok) {
        expect(textoErrorNube(r.error, 'entrar')).toBe('No se pudo guardar la sesión en este equipo. Cierra Quelma, ábrelo e intenta de nuevo.');
      }
      expect(error).toHaveBeenCalledWith('No se pudo guardar la sesión');
      expect(nube().sesionesAbiertas(CORREO)).toBe(0);
      expect(g.estado()).toEqual({ tipo: 'cargando' });
      // Leer tampoco puede: cuenta como sin sesión guardada.
      await g.restaurar();
      expect(g.estado()).toEqual({ tipo: 'sin_sesion' });
      expect(error).toHaveBeenCalledWith('No se pudo leer el almacén seguro');
      error.mockRestore();
    });
  });
});
