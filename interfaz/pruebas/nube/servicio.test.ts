// El servicio local de `make run` por HTTP de verdad: lo que revisa al recibir,
// lo que guarda en su carpeta (y sobrevive a un reinicio), el refresh que rota,
// la espera tras muchos intentos, la bandeja de correo y la verificación anti-robots.
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { crearGeneradorId } from '../../src/nucleo';
import { crearClienteApi, type ResultadoApi } from '../../src/modulos/nube/cliente';
import type { SolicitudRegistro } from '../../src/modulos/nube/contratoApi';
import { almacenEnCarpeta, ARCHIVO_BANDEJA, escribirAtomico } from '../../servicio-nube/almacen';
import { iniciarServicioNube, type NubeFalsa, type OpcionesServicioNube } from '../../servicio-nube/servicio';

const nuevoId = crearGeneradorId();
const CONTRASENA = 'frijol-y-maiz';
const dispositivo = () => ({ id: nuevoId(), nombre: 'Caja 1', plataforma: 'ubuntu' as const, versionApp: '10.1.3' });

const abiertos: NubeFalsa[] = [];
const carpetas: string[] = [];
afterEach(async () => {
  for (const s of abiertos.splice(0)) await s.detener();
  for (const c of carpetas.splice(0)) rmSync(c, { recursive: true, force: true });
});

async function levantar(opciones: OpcionesServicioNube = {}) {
  const s = await iniciarServicioNube(opciones);
  abiertos.push(s);
  return { servicio: s, cliente: crearClienteApi({ urlBase: s.urlBase }) };
}

function carpetaNueva(): string {
  const c = mkdtempSync(join(tmpdir(), 'quelma-nube-local-'));
  carpetas.push(c);
  return c;
}

function exito<T>(r: ResultadoApi<T>): T {
  if (!r.ok) throw new Error(`Se esperaba éxito: ${JSON.stringify(r.error)}`);
  return r.datos;
}

function solicitud(servicio: NubeFalsa, cambios: Partial<SolicitudRegistro> = {}): SolicitudRegistro {
  return {
    negocioId: nuevoId(),
    usuarioId: nuevoId(),
    correo: 'rosa@abarrotes.mx',
    contrasena: CONTRASENA,
    nombreNegocio: 'Abarrotes La Esquina',
    nombreDueno: 'Rosa',
    giro: 'abarrotes',
    whatsapp: '(55) 1111-2222',
    aceptaRecordatoriosWhatsapp: false,
    versionLegal: '2025-01-15',
    tokenTurnstile: servicio.tokenVerificacion(),
    ...cambios,
  };
}

describe('lo que el servicio revisa al crear una cuenta', () => {
  const casos: { caso: string; cambios: Partial<Record<keyof SolicitudRegistro, unknown>>; campo: string; mensaje: string }[] = [
    { caso: 'correo sin arroba', cambios: { correo: 'rosa.abarrotes.mx' }, campo: 'correo', mensaje: 'Escribe un correo válido.' },
    { caso: 'correo de 255', cambios: { correo: `${'a'.repeat(245)}@correo.mx` }, campo: 'correo', mensaje: 'El correo es demasiado largo.' },
    { caso: 'contraseña de 7', cambios: { contrasena: '1234567' }, campo: 'contrasena', mensaje: 'La contraseña debe tener al menos 8 caracteres.' },
    { caso: 'contraseña de 129', cambios: { contrasena: 'x'.repeat(129) }, campo: 'contrasena', mensaje: 'La contraseña es demasiado larga.' },
    { caso: 'negocio en blanco', cambios: { nombreNegocio: '   ' }, campo: 'nombreNegocio', mensaje: 'Escribe el nombre de tu negocio.' },
    { caso: 'negocio de 121', cambios: { nombreNegocio: 'n'.repeat(121) }, campo: 'nombreNegocio', mensaje: 'El nombre del negocio es demasiado largo.' },
    { caso: 'dueño en blanco', cambios: { nombreDueno: '' }, campo: 'nombreDueno', mensaje: 'Escribe tu nombre.' },
    { caso: 'dueño de 81', cambios: { nombreDueno: 'd'.repeat(81) }, campo: 'nombreDueno', mensaje: 'Tu nombre es demasiado largo.' },
    { caso: 'giro desconocido', cambios: { giro: 'farmacia' }, campo: 'giro', mensaje: 'Elige el giro de tu negocio.' },
    { caso: 'WhatsApp en blanco', cambios: { whatsapp: ' ' }, campo: 'whatsapp', mensaje: 'Escribe el WhatsApp del negocio.' },
    { caso: 'WhatsApp de 26', cambios: { whatsapp: '5'.repeat(26) }, campo: 'whatsapp', mensaje: 'Revisa el número de WhatsApp.' },
    { caso: 'WhatsApp de 9 dígitos', cambios: { whatsapp: '55 1111 222' }, campo: 'whatsapp', mensaje: 'Escribe un número de WhatsApp de México de 10 dígitos.' },
    { caso: 'id que no es v7', cambios: { negocioId: '3f0e8a5c-1b2d-4c3e-9f00-112233445566' }, campo: 'negocioId', mensaje: 'El identificador no es válido.' },
    { caso: 'versión legal que no es fecha', cambios: { versionLegal: '15/01/2025' }, campo: 'versionLegal', mensaje: 'Falta aceptar los términos.' },
    { caso: 'sin token', cambios: { tokenTurnstile: '' }, campo: 'tokenTurnstile', mensaje: 'Falta la verificación anti-robots.' },
  ];

  it.each(casos)('$caso: 400 con el mensaje bajo $campo y nada guardado', async ({ cambios, campo, mensaje }) => {
    const { servicio, cliente } = await levantar();
    const r = await cliente.registrar({ ...solicitud(servicio), ...cambios } as SolicitudRegistro);
    expect(r).toMatchObject({ ok: false, error: { tipo: 'rechazo', estado: 400, codigo: 'datos_invalidos' } });
    expect(r.ok ? [] : r.error.tipo === 'rechazo' ? r.error.campos[campo] : []).toEqual([mensaje]);
    expect(servicio.cuenta('rosa@abarrotes.mx')).toBeUndefined();
    expect(servicio.bandeja()).toEqual([]);
  });

  it('un token que no dio su recuadro, o ya usado, no pasa; el bueno sirve una sola vez', async () => {
    const { servicio, cliente } = await levantar();
    const inventado = await cliente.registrar(solicitud(servicio, { tokenTurnstile: 'local.inventado' }));
    expect(inventado).toMatchObject({ ok: false, error: { estado: 400, codigo: 'verificacion_fallida', campos: {} } });
    const token = servicio.tokenVerificacion();
    exito(await cliente.registrar(solicitud(servicio, { tokenTurnstile: token })));
    const repetido = await cliente.registrar(solicitud(servicio, { correo: 'otra@abarrotes.mx', tokenTurnstile: token }));
    expect(repetido).toMatchObject({ ok: false, error: { codigo: 'verificacion_fallida' } });
  });

  it('guarda el WhatsApp normalizado, la contraseña cifrada y manda el código a la bandeja', async () => {
    const carpeta = carpetaNueva();
    const { servicio, cliente } = await levantar({ almacen: almacenEnCarpeta(carpeta) });
    exito(await cliente.registrar(solicitud(servicio, { correo: ' Rosa@Abarrotes.MX ' })));
    const cuenta = servicio.cuenta('rosa@abarrotes.mx');
    expect(cuenta).toMatchObject({ whatsapp: '525511112222', verificada: false, giro: 'abarrotes' });
    expect(cuenta?.contrasenaCifrada).toMatch(/^scrypt\$16384\$[0-9a-f]{32}\$[0-9a-f]{64}$/);
    const guardado = readFileSync(join(carpeta, 'nube.json'), 'utf8');
    expect(guardado).not.toContain(CONTRASENA);
    expect(statSync(join(carpeta, 'nube.json')).mode & 0o777).toBe(0o600);
    const [correo] = servicio.bandeja();
    expect(correo).toMatchObject({ para: 'rosa@abarrotes.mx', codigo: cuenta?.codigoVerificacion });
    expect(readFileSync(join(carpeta, ARCHIVO_BANDEJA), 'utf8')).toContain(`para rosa@abarrotes.mx · Tu código para activar tu cuenta: ${correo?.codigo}`);
    // Un segundo registro con el mismo correo: 409 bajo el correo.
    const otra = await cliente.registrar(solicitud(servicio));
    expect(otra).toMatchObject({ ok: false, error: { estado: 409, codigo: 'correo_en_uso', campos: { correo: [expect.any(String)] } } });
  });
});

describe('los rechazos de las cuentas', () => {
  async function conSesion() {
    const { servicio, cliente } = await levantar();
    servicio.crearCuenta({
      correo: 'rosa@abarrotes.mx',
      contrasena: CONTRASENA,
      negocio: { id: nuevoId(), nombre: 'La Esquina' },
      usuario: { id: nuevoId(), nombre: 'Rosa', rol: 'dueno' },
    });
    servicio.crearCuenta({
      correo: 'beto@tlapaleria.mx',
      contrasena: CONTRASENA,
      negocio: { id: nuevoId(), nombre: 'Tlapalería' },
      usuario: { id: nuevoId(), nombre: 'Beto', rol: 'dueno' },
    });
    const sesion = exito(await cliente.iniciarSesion({ correo: 'rosa@abarrotes.mx', contrasena: CONTRASENA, dispositivo: dispositivo() }));
    return { servicio, cliente, token: sesion.acceso.token };
  }

  it.each([
    ['la contraseña de ahora mal', { contrasenaActual: 'otra-cosa', contrasenaNueva: 'arroz-y-azucar' }, 403, 'contrasena_incorrecta', 'contrasenaActual'],
    ['la nueva igual a la de ahora', { contrasenaActual: CONTRASENA, contrasenaNueva: CONTRASENA }, 400, 'contrasena_igual', 'contrasenaNueva'],
  ])('cambiar la contraseña con %s', async (_caso, cuerpo, estado, codigo, campo) => {
    const { cliente, token } = await conSesion();
    const r = await cliente.cambiarContrasena(token, cuerpo);
    expect(r).toMatchObject({ ok: false, error: { estado, codigo, campos: { [campo]: [expect.any(String)] } } });
  });

  it.each([
    ['la contraseña mal', { correoNuevo: 'rosa@nuevo.mx', contrasena: 'otra-cosa' }, 403, 'contrasena_incorrecta', 'contrasena'],
    ['el mismo correo', { correoNuevo: 'ROSA@abarrotes.mx', contrasena: CONTRASENA }, 400, 'correo_igual', 'correoNuevo'],
    ['un correo con otra cuenta', { correoNuevo: 'beto@tlapaleria.mx', contrasena: CONTRASENA }, 409, 'correo_en_uso', 'correoNuevo'],
  ])('pedir el cambio de correo con %s', async (_caso, cuerpo, estado, codigo, campo) => {
    const { cliente, token } = await conSesion();
    const r = await cliente.solicitarCambioCorreo(token, cuerpo);
    expect(r).toMatchObject({ ok: false, error: { estado, codigo, campos: { [campo]: [expect.any(String)] } } });
  });

  it('un código malo es codigo_invalido; el bueno llega por la bandeja y cambia el correo', async () => {
    const { servicio, cliente, token } = await conSesion();
    exito(await cliente.solicitarCambioCorreo(token, { correoNuevo: 'rosa@nuevo.mx', contrasena: CONTRASENA }));
    const malo = await cliente.confirmarCambioCorreo(token, { codigo: '000000' === servicio.bandeja().at(-1)?.codigo ? '111111' : '000000' });
    expect(malo).toMatchObject({ ok: false, error: { estado: 400, codigo: 'codigo_invalido', campos: { codigo: [expect.any(String)] } } });
    const codigo = servicio.bandeja().at(-1);
    expect(codigo?.para).toBe('rosa@nuevo.mx');
    expect(exito(await cliente.confirmarCambioCorreo(token, { codigo: codigo?.codigo ?? '' }))).toEqual({ correo: 'rosa@nuevo.mx', sesionesCerradas: 0 });
  });

  it('sin token de acceso es 401 sin_sesion; tras diez contraseñas malas pide esperar con Retry-After', async () => {
    const { cliente } = await conSesion();
    expect(await cliente.consultarConservacion('no-es-un-token')).toMatchObject({ ok: false, error: { estado: 401, codigo: 'sin_sesion' } });
    for (let i = 0; i < 10; i++) {
      const r = await cliente.iniciarSesion({ correo: 'beto@tlapaleria.mx', contrasena: `mala-${i}`, dispositivo: dispositivo() });
      expect(r).toMatchObject({ ok: false, error: { estado: 401, codigo: 'credenciales_invalidas' } });
    }
    const r = await cliente.iniciarSesion({ correo: 'beto@tlapaleria.mx', contrasena: CONTRASENA, dispositivo: dispositivo() });
    expect(r).toMatchObject({ ok: false, error: { estado: 429, codigo: 'demasiados_intentos' } });
    expect(!r.ok && r.error.tipo === 'rechazo' ? r.error.reintentarEnSegundos : 0).toBeGreaterThan(800);
    // Los intentos de una cuenta no frenan a otra.
    exito(await cliente.iniciarSesion({ correo: 'rosa@abarrotes.mx', contrasena: CONTRASENA, dispositivo: dispositivo() }));
  });

  it('sin poder guardar en disco contesta 503 con Retry-After y no da la sesión', async () => {
    const carpeta = carpetaNueva();
    const almacen = almacenEnCarpeta(carpeta);
    let roto = false;
    const { servicio, cliente } = await levantar({
      almacen: { ...almacen, guardar: (e) => (roto ? (() => { throw new Error('disco lleno'); })() : almacen.guardar(e)) },
    });
    servicio.crearCuenta({ correo: 'rosa@abarrotes.mx', contrasena: CONTRASENA, negocio: { id: nuevoId(), nombre: 'N' }, usuario: { id: nuevoId(), nombre: 'R', rol: 'dueno' } });
    roto = true;
    const r = await cliente.iniciarSesion({ correo: 'rosa@abarrotes.mx', contrasena: CONTRASENA, dispositivo: dispositivo() });
    expect(r).toMatchObject({ ok: false, error: { estado: 503, codigo: 'sin_almacen', reintentarEnSegundos: 30 } });
  });
});

describe('la carpeta de datos', () => {
  it('la cuenta, su sesión y su negocio sobreviven a un reinicio; el refresh viejo no sirve', async () => {
    const carpeta = carpetaNueva();
    const primero = await levantar({ almacen: almacenEnCarpeta(carpeta) });
    const negocioId = nuevoId();
    exito(await primero.cliente.registrar(solicitud(primero.servicio, { negocioId })));
    const codigo = primero.servicio.bandeja()[0]?.codigo ?? '';
    exito(await primero.cliente.verificarCorreo({ correo: 'rosa@abarrotes.mx', codigo }));
    const sesion = exito(await primero.cliente.iniciarSesion({ correo: 'rosa@abarrotes.mx', contrasena: CONTRASENA, dispositivo: dispositivo() }));
    const categoria = {
      id: nuevoId(),
      negocioId,
      nombre: 'Bebidas',
      anuladoEn: null,
      anuladoPor: null,
      motivoAnulacion: null,
      creadoEn: '2025-03-01T18:00:00.000Z',
      version: 1,
    };
    exito(await primero.cliente.enviarLoteSync(sesion.acceso.token, { cambios: [{ entidad: 'categoria', datos: categoria }] }));
    await primero.servicio.detener();
    abiertos.splice(abiertos.indexOf(primero.servicio), 1);

    const segundo = await levantar({ almacen: almacenEnCarpeta(carpeta) });
    // El token de acceso vivía en memoria; el refresh renueva y rota.
    expect(await segundo.cliente.consultarConservacion(sesion.acceso.token)).toMatchObject({ ok: false, error: { estado: 401, codigo: 'sin_sesion' } });
    const renovada = exito(await segundo.cliente.renovarSesion(sesion.refresh.token));
    expect(await segundo.cliente.renovarSesion(sesion.refresh.token)).toMatchObject({ ok: false, error: { estado: 401, codigo: 'sesion_invalida' } });
    const pagina = exito(await segundo.cliente.descargarCambiosSync(renovada.acceso.token, 0));
    expect(pagina.cambios).toEqual([{ cursor: 1, entidad: 'categoria', datos: categoria }]);
    // Otra computadora entra con la misma cuenta y ve el mismo negocio.
    const otra = exito(await segundo.cliente.iniciarSesion({ correo: 'rosa@abarrotes.mx', contrasena: CONTRASENA, dispositivo: dispositivo() }));
    expect(otra.negocio).toEqual({ id: negocioId, nombre: 'Abarrotes La Esquina' });
    // El refresh no se guarda tal cual.
    expect(readFileSync(join(carpeta, 'nube.json'), 'utf8')).not.toContain(renovada.refresh.token);
  });

  it('la escritura atómica deja el archivo anterior entero si el temporal no llega a renombrarse', () => {
    const carpeta = carpetaNueva();
    const ruta = join(carpeta, 'nube.json');
    escribirAtomico(ruta, '{"version":1}');
    writeFileSync(`${ruta}.${process.pid}.tmp`, '{"vers');
    expect(readFileSync(ruta, 'utf8')).toBe('{"version":1}');
    escribirAtomico(ruta, '{"version":2}');
    expect(readFileSync(ruta, 'utf8')).toBe('{"version":2}');
  });
});

describe('la eliminación programada', () => {
  it('al llegar el día la cuenta contesta 410 y su negocio ya no está', async () => {
    let ahora = Date.parse('2026-01-10T12:00:00Z');
    const { servicio, cliente } = await levantar({ ahora: () => ahora, duracionAccesoMs: 90 * 24 * 3600 * 1000 });
    const negocioId = nuevoId();
    servicio.crearCuenta({ correo: 'rosa@abarrotes.mx', contrasena: CONTRASENA, negocio: { id: negocioId, nombre: 'N' }, usuario: { id: nuevoId(), nombre: 'R', rol: 'dueno' } });
    servicio.sembrar(negocioId, 'categoria', { id: nuevoId(), negocioId });
    const sesion = exito(await cliente.iniciarSesion({ correo: 'rosa@abarrotes.mx', contrasena: CONTRASENA, dispositivo: dispositivo() }));
    const { programadaPara } = exito(await cliente.solicitarEliminacion(sesion.acceso.token, { contrasena: CONTRASENA }));
    expect(programadaPara?.toISOString()).toBe('2026-02-09T12:00:00.000Z');
    ahora = Date.parse('2026-02-09T11:59:59Z');
    exito(await cliente.consultarConservacion(sesion.acceso.token));
    ahora = Date.parse('2026-02-09T12:00:00Z');
    expect(await cliente.renovarSesion(sesion.refresh.token)).toMatchObject({ ok: false, error: { estado: 410, codigo: 'cuenta_eliminada' } });
    expect(servicio.documentos(negocioId)).toEqual([]);
  });
});

describe('la verificación anti-robots local', () => {
  it('sirve su guion y da tokens solo con la clave de sitio', async () => {
    const { servicio } = await levantar({ claveSitio: '1x00000000000000000000AA' });
    const guion = await fetch(`${servicio.urlBase}/turnstile/v0/api.js?render=explicit`);
    expect(guion.headers.get('content-type')).toContain('javascript');
    expect(await guion.text()).toContain('window.turnstile');
    const pedir = (clave: string) =>
      fetch(`${servicio.urlBase}/verificacion/resolver`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ clave }) });
    expect((await pedir('otra-clave')).status).toBe(400);
    const { token } = (await (await pedir('1x00000000000000000000AA')).json()) as { token: string };
    const cliente = crearClienteApi({ urlBase: servicio.urlBase });
    exito(await cliente.registrar(solicitud(servicio, { tokenTurnstile: token })));
  });

  it('contesta CORS solo a la aplicación', async () => {
    const { servicio } = await levantar();
    const previa = (origen: string) =>
      fetch(`${servicio.urlBase}/api/sesiones`, { method: 'OPTIONS', headers: { origin: origen, 'access-control-request-method': 'POST' } });
    const propia = await previa('quelma://app');
    expect(propia.status).toBe(204);
    expect(propia.headers.get('access-control-allow-origin')).toBe('quelma://app');
    expect(propia.headers.get('access-control-allow-headers')).toContain('authorization');
    expect((await previa('https://otro.example.com')).headers.get('access-control-allow-origin')).toBeNull();
  });
});
