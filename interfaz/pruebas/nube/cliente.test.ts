// El cliente de la nube contra el servicio falso por HTTP de verdad: cada
// método con su camino bueno y cada falla que el servicio puede dar (red caída,
// tiempo agotado, 401, 429 con retry-after, 5xx y respuestas mal formadas).
import { beforeEach, describe, expect, it } from 'vitest';
import { crearGeneradorId } from '../../src/nucleo';
import { crearClienteApi, type ClienteApi, type ResultadoApi } from '../../src/modulos/nube/cliente';
import type { Dispositivo, MetodoApi } from '../../src/modulos/nube/contratoApi';
import { ocupado, usarNubeFalsa, type Falla } from '../ayudantes/usarNubeFalsa';

const nuevoId = crearGeneradorId();
const nube = usarNubeFalsa();

const CORREO = 'rosa@abarrotes.mx';
const CONTRASENA = 'frijol-y-maiz';
const dispositivo = (): Dispositivo => ({ id: nuevoId(), nombre: 'Caja 1', plataforma: 'ubuntu', versionApp: '10.1.3' });

function exito<T>(r: ResultadoApi<T>): T {
  if (!r.ok) throw new Error(`Se esperaba éxito: ${JSON.stringify(r.error)}`);
  return r.datos;
}

function nuevaCuenta(correo = CORREO) {
  return nube().crearCuenta({
    correo,
    contrasena: CONTRASENA,
    whatsapp: '525511112222',
    negocio: { id: nuevoId(), nombre: 'Abarrotes La Esquina' },
    usuario: { id: nuevoId(), nombre: 'Rosa', rol: 'dueno' },
  });
}

describe('el cliente contra la nube falsa', () => {
  let cliente: ClienteApi;
  beforeEach(() => {
    nube().reiniciar();
    cliente = crearClienteApi({ urlBase: nube().urlBase });
  });

  const entrar = async (correo = CORREO, contrasena = CONTRASENA) =>
    exito(await cliente.iniciarSesion({ correo, contrasena, dispositivo: dispositivo() }));

  describe('caminos buenos', () => {
    it('crea la cuenta, confirma el correo y entra', async () => {
      const negocioId = nuevoId();
      const solicitud = {
        negocioId,
        usuarioId: nuevoId(),
        correo: CORREO,
        contrasena: CONTRASENA,
        nombreNegocio: 'Abarrotes La Esquina',
        nombreDueno: 'Rosa',
        giro: 'abarrotes' as const,
        whatsapp: '55 1111 2222',
        aceptaRecordatoriosWhatsapp: true,
        versionLegal: '2025-01-15',
        tokenTurnstile: 'token-de-prueba',
      };
      expect(await cliente.registrar(solicitud)).toEqual({ ok: true, datos: 'Te mandamos un código a tu correo.' });
      // El servicio revisa con el mismo contrato: la página no puede mandar de más.
      const repetido = await cliente.registrar({ ...solicitud, correo: 'otra@abarrotes.mx', extra: 1 } as typeof solicitud);
      expect(repetido).toMatchObject({ ok: false, error: { tipo: 'rechazo', estado: 400, codigo: 'datos_invalidos' } });

      expect(exito(await cliente.reenviarCodigo({ correo: CORREO }))).toMatch(/código/);
      const sinConfirmar = await cliente.iniciarSesion({ correo: CORREO, contrasena: CONTRASENA, dispositivo: dispositivo() });
      expect(sinConfirmar).toMatchObject({ ok: false, error: { tipo: 'rechazo', estado: 403, codigo: 'correo_sin_verificar' } });

      const codigo = nube().cuenta(CORREO)?.codigoVerificacion ?? '';
      expect(await cliente.verificarCorreo({ correo: CORREO, codigo })).toEqual({ ok: true, datos: { verificada: true } });

      const sesion = await entrar();
      expect(sesion.negocio).toEqual({ id: negocioId, nombre: 'Abarrotes La Esquina' });
      expect(sesion.usuario).toMatchObject({ nombre: 'Rosa', rol: 'dueno' });
      expect(sesion.acceso.expiraEn).toBeInstanceOf(Date);
      expect(sesion.refresh.expiraEn.getTime()).toBeGreaterThan(sesion.acceso.expiraEn.getTime());
    });

    it('manda JSON con su tipo, el token solo donde toca y ningún cuerpo en un GET', async () => {
      nuevaCuenta();
      const { acceso } = await entrar();
      exito(await cliente.consultarConservacion(acceso.token));
      const [entrada, consulta] = nube().peticiones;
      expect(entrada?.encabezados['content-type']).toBe('application/json');
      expect(entrada?.encabezados.authorization).toBeUndefined();
      expect(consulta).toMatchObject({ verbo: 'GET', ruta: '/api/cuentas/conservacion', cuerpo: undefined });
      expect(consulta?.encabezados.authorization).toBe(`Bearer ${acceso.token}`);
      expect(consulta?.encabezados['content-type']).toBeUndefined();
    });

    it('da las mismas rutas con o sin diagonal al final de la dirección', async () => {
      const conDiagonal = crearClienteApi({ urlBase: `${nube().urlBase}//` });
      await conDiagonal.solicitarRecuperacion({ correo: CORREO });
      await cliente.solicitarRecuperacion({ correo: CORREO });
      expect(nube().peticiones.map((p) => p.ruta)).toEqual(['/api/cuentas/recuperacion', '/api/cuentas/recuperacion']);
    });

    it('renueva con el refresh, que rota, y cierra la sesión sin leer cuerpo', async () => {
      nuevaCuenta();
      const sesion = await entrar();
      const renovada = exito(await cliente.renovarSesion(sesion.refresh.token));
      expect(renovada.refresh.token).not.toBe(sesion.refresh.token);
      expect(await cliente.renovarSesion(sesion.refresh.token)).toMatchObject({ ok: false, error: { estado: 401, codigo: 'sesion_invalida' } });
      // El token de acceso viejo se fue con su refresh.
      expect(await cliente.consultarEliminacion(sesion.acceso.token)).toMatchObject({ ok: false, error: { estado: 401, codigo: 'sin_sesion' } });
      expect(await cliente.cerrarSesion(renovada.refresh.token)).toEqual({ ok: true, datos: undefined });
      expect(nube().sesionesAbiertas(CORREO)).toBe(0);
    });

    it('programa y cancela la eliminación de la cuenta', async () => {
      nuevaCuenta();
      const { acceso } = await entrar();
      expect(await cliente.consultarEliminacion(acceso.token)).toEqual({ ok: true, datos: { programadaPara: null } });
      const mal = await cliente.solicitarEliminacion(acceso.token, { contrasena: 'otra' });
      expect(mal).toMatchObject({ ok: false, error: { tipo: 'rechazo', estado: 403, campos: { contrasena: ['La contraseña no es correcta.'] } } });
      const { programadaPara } = exito(await cliente.solicitarEliminacion(acceso.token, { contrasena: CONTRASENA }));
      expect(programadaPara).toBeInstanceOf(Date);
      expect(exito(await cliente.consultarEliminacion(acceso.token)).programadaPara?.getTime()).toBe(programadaPara?.getTime());
      expect(await cliente.cancelarEliminacion(acceso.token)).toEqual({ ok: true, datos: { programadaPara: null } });
    });

    it('cambia la contraseña y el correo cerrando las otras sesiones', async () => {
      nuevaCuenta();
      await entrar();
      const { acceso } = await entrar();
      const cambio = await cliente.cambiarContrasena(acceso.token, { contrasenaActual: CONTRASENA, contrasenaNueva: 'arroz-y-azucar' });
      expect(cambio).toEqual({ ok: true, datos: { sesionesCerradas: 1 } });
      await entrar(CORREO, 'arroz-y-azucar');
      expect(await cliente.solicitarCambioCorreo(acceso.token, { correoNuevo: 'Rosa@Nuevo.mx', contrasena: 'arroz-y-azucar' })).toEqual({
        ok: true,
        datos: { correoNuevo: 'rosa@nuevo.mx' },
      });
      const codigo = nube().cuenta(CORREO)?.cambioCorreo?.codigo ?? '';
      expect(await cliente.confirmarCambioCorreo(acceso.token, { codigo })).toEqual({
        ok: true,
        datos: { correo: 'rosa@nuevo.mx', sesionesCerradas: 1 },
      });
      await entrar('rosa@nuevo.mx', 'arroz-y-azucar');
    });

    it('recupera la cuenta por correo y con el código de soporte por WhatsApp', async () => {
      nuevaCuenta();
      exito(await cliente.solicitarRecuperacion({ correo: CORREO }));
      const codigo = nube().cuenta(CORREO)?.codigoRecuperacion ?? '';
      exito(await cliente.confirmarRecuperacion({ correo: CORREO, codigo, contrasenaNueva: 'nueva-contrasena' }));
      await entrar(CORREO, 'nueva-contrasena');

      const soporte = nube().darCodigoSoporte(CORREO);
      const r = await cliente.entrarConCodigoTarvio({ whatsapp: '525511112222', codigo: soporte, contrasenaNueva: 'otra-mas-nueva' });
      expect(exito(r).correo).toBe(CORREO);
      await entrar(CORREO, 'otra-mas-nueva');
    });

    it('guarda y cambia los años que se conservan los datos', async () => {
      nuevaCuenta();
      const { acceso } = await entrar();
      expect(await cliente.consultarConservacion(acceso.token)).toEqual({ ok: true, datos: { aniosConservar: null } });
      expect(await cliente.cambiarConservacion(acceso.token, { aniosConservar: 5 })).toEqual({ ok: true, datos: { aniosConservar: 5 } });
      const fuera = await cliente.cambiarConservacion(acceso.token, { aniosConservar: 11 });
      expect(fuera).toMatchObject({ ok: false, error: { campos: { aniosConservar: ['Elige de 1 a 10 años.'] } } });
    });

    it('sube documentos y los baja por páginas desde un cursor', async () => {
      const cuenta = nuevaCuenta();
      const { acceso } = await entrar();
      const categoria = (nombre: string, version = 1) => ({
        entidad: 'categoria',
        datos: {
          id: nuevoId(),
          negocioId: cuenta.negocio.id,
          nombre,
          anuladoEn: null,
          anuladoPor: null,
          motivoAnulacion: null,
          creadoEn: '2025-03-01T18:00:00.000Z',
          version,
        },
      });
      const bebidas = categoria('Bebidas');
      const lote = await cliente.enviarLoteSync(acceso.token, {
        cambios: [bebidas, categoria(' '), { ...categoria('Ajena'), datos: { ...categoria('Ajena').datos, negocioId: nuevoId() } }],
      });
      expect(exito(lote).resultados).toEqual([
        { indice: 0, estado: 'guardado' },
        { indice: 1, estado: 'rechazado', motivo: 'datos_invalidos: datos.nombre: Debe tener de 1 a 80 caracteres' },
        { indice: 2, estado: 'rechazado', motivo: 'otro_negocio' },
      ]);
      const otraVez = exito(await cliente.enviarLoteSync(acceso.token, { cambios: [bebidas, { ...bebidas, datos: { ...bebidas.datos, version: 2 } }] }));
      expect(otraVez.resultados.map((r) => r.estado)).toEqual(['ya_estaba', 'guardado']);

      exito(await cliente.enviarLoteSync(acceso.token, { cambios: [categoria('Limpieza'), categoria('Lácteos')] }));
      const primera = exito(await cliente.descargarCambiosSync(acceso.token, 0));
      expect(nube().peticiones.at(-1)?.consulta).toBe('?cursor=0&limite=500');
      expect(primera.cambios.map((c) => c.datos.nombre)).toEqual(['Bebidas', 'Limpieza', 'Lácteos']);
      expect(primera.cambios[0]?.datos.version).toBe(2);
      expect(primera).toMatchObject({ hayMas: false, cursor: primera.ultimoCursor });
      const despues = exito(await cliente.descargarCambiosSync(acceso.token, primera.cambios[0]?.cursor ?? 0));
      expect(despues.cambios.map((c) => c.datos.nombre)).toEqual(['Limpieza', 'Lácteos']);
    });
  });

  describe('respuestas fuera del contrato', () => {
    const tokens = { acceso: { token: 'a', expiraEn: '2030-01-01T00:00:00Z' }, refresh: { token: 'r', expiraEn: '2030-02-01T00:00:00Z' } };
    const responder = (metodo: MetodoApi, estado: number, cuerpo: unknown, encabezados?: Record<string, string>) =>
      nube().programar(metodo, { tipo: 'respuesta', estado, cuerpo, ...(encabezados ? { encabezados } : {}) });
    const iniciar = () => cliente.iniciarSesion({ correo: CORREO, contrasena: CONTRASENA, dispositivo: dispositivo() });

    it('un 200 al entrar sin usuario es inesperado con su estado', async () => {
      responder('iniciarSesion', 200, { ...tokens, negocio: { id: 'n', nombre: 'N' } });
      expect(await iniciar()).toEqual({ ok: false, error: { tipo: 'inesperado', estado: 200 } });
    });

    it('tira las llaves de más de una respuesta y pasa los instantes a fechas', async () => {
      responder('renovarSesion', 200, { ...tokens, sobra: true, acceso: { ...tokens.acceso, tipo: 'bearer' } });
      expect(await cliente.renovarSesion('r')).toEqual({
        ok: true,
        datos: {
          acceso: { token: 'a', expiraEn: new Date('2030-01-01T00:00:00Z') },
          refresh: { token: 'r', expiraEn: new Date('2030-02-01T00:00:00Z') },
        },
      });
    });

    it('un 400 sin mensaje es inesperado; con error, mensaje y campos es rechazo', async () => {
      responder('iniciarSesion', 400, { error: 'datos_invalidos' });
      expect(await iniciar()).toEqual({ ok: false, error: { tipo: 'inesperado', estado: 400 } });
      responder('iniciarSesion', 400, { error: 'datos_invalidos', mensaje: 'Revisa los datos.', campos: { correo: ['Escribe un correo válido.'] } });
      expect(await iniciar()).toEqual({
        ok: false,
        error: { tipo: 'rechazo', estado: 400, codigo: 'datos_invalidos', mensaje: 'Revisa los datos.', campos: { correo: ['Escribe un correo válido.'] } },
      });
    });

    it.each([
      [' 120 ', 120],
      ['Wed, 21 Oct 2026 07:28:00 GMT', undefined],
      ['1234567', undefined],
    ])('un 503 con retry-after %j da %j segundos', async (encabezado, segundos) => {
      nube().programar('iniciarSesion', ocupado(503, encabezado));
      const r = await iniciar();
      expect(r).toMatchObject({ ok: false, error: { tipo: 'rechazo', estado: 503, codigo: 'ocupado', campos: {} } });
      expect(r.ok ? null : 'reintentarEnSegundos' in r.error ? r.error.reintentarEnSegundos : undefined).toBe(segundos);
    });

    it('una respuesta cortada a medias cuenta como sin conexión', async () => {
      nuevaCuenta();
      const { acceso } = await entrar();
      nube().programar('descargarCambiosSync', { tipo: 'cortar_a_medias' });
      expect(await cliente.descargarCambiosSync(acceso.token, 0)).toEqual({ ok: false, error: { tipo: 'sin_conexion' } });
    });

    it('sin servicio del otro lado es sin conexión', async () => {
      const sinServicio = crearClienteApi({ urlBase: 'http://127.0.0.1:9' });
      expect(await sinServicio.solicitarRecuperacion({ correo: CORREO })).toEqual({ ok: false, error: { tipo: 'sin_conexion' } });
    });
  });

  // Cada método ante cada falla. Los argumentos no importan: la falla contesta antes.
  const llamadas: [MetodoApi, (c: ClienteApi) => Promise<ResultadoApi<unknown>>][] = [
    ['registrar', (c) => c.registrar({} as never)],
    ['verificarCorreo', (c) => c.verificarCorreo({ correo: CORREO, codigo: '123456' })],
    ['reenviarCodigo', (c) => c.reenviarCodigo({ correo: CORREO })],
    ['solicitarRecuperacion', (c) => c.solicitarRecuperacion({ correo: CORREO })],
    ['confirmarRecuperacion', (c) => c.confirmarRecuperacion({ correo: CORREO, codigo: '123456', contrasenaNueva: CONTRASENA })],
    ['entrarConCodigoTarvio', (c) => c.entrarConCodigoTarvio({ whatsapp: '5511112222', codigo: '123456', contrasenaNueva: CONTRASENA })],
    ['iniciarSesion', (c) => c.iniciarSesion({ correo: CORREO, contrasena: CONTRASENA, dispositivo: dispositivo() })],
    ['renovarSesion', (c) => c.renovarSesion('r')],
    ['cerrarSesion', (c) => c.cerrarSesion('r')],
    ['consultarEliminacion', (c) => c.consultarEliminacion('t')],
    ['solicitarEliminacion', (c) => c.solicitarEliminacion('t', { contrasena: CONTRASENA })],
    ['cancelarEliminacion', (c) => c.cancelarEliminacion('t')],
    ['cambiarContrasena', (c) => c.cambiarContrasena('t', { contrasenaActual: CONTRASENA, contrasenaNueva: 'otra-contrasena' })],
    ['solicitarCambioCorreo', (c) => c.solicitarCambioCorreo('t', { correoNuevo: 'x@y.mx', contrasena: CONTRASENA })],
    ['confirmarCambioCorreo', (c) => c.confirmarCambioCorreo('t', { codigo: '123456' })],
    ['consultarConservacion', (c) => c.consultarConservacion('t')],
    ['cambiarConservacion', (c) => c.cambiarConservacion('t', { aniosConservar: 3 })],
    ['enviarLoteSync', (c) => c.enviarLoteSync('t', { cambios: [{ entidad: 'categoria', datos: {} }] })],
    ['descargarCambiosSync', (c) => c.descargarCambiosSync('t', 0)],
  ];

  const error = (estado: number, codigo: string) => ({ error: codigo, mensaje: `Falla ${estado}` });
  const rechazo = (estado: number, codigo: string, extra = {}) => ({
    ok: false,
    error: { tipo: 'rechazo', estado, codigo, mensaje: `Falla ${estado}`, campos: {}, ...extra },
  });
  // El cierre de sesión no lee cuerpo: todo lo que no es 2xx es inesperado y cualquier 2xx es éxito.
  const fallas: { falla: string; programar: Falla; esperado: unknown; alCerrar?: unknown }[] = [
    { falla: 'conexión cortada', programar: { tipo: 'cortar' }, esperado: { ok: false, error: { tipo: 'sin_conexion' } } },
    { falla: '401', programar: { tipo: 'respuesta', estado: 401, cuerpo: error(401, 'sin_sesion') }, esperado: rechazo(401, 'sin_sesion'), alCerrar: 401 },
    {
      falla: '429 con retry-after',
      programar: { tipo: 'respuesta', estado: 429, cuerpo: error(429, 'ocupado'), encabezados: { 'retry-after': '30' } },
      esperado: rechazo(429, 'ocupado', { reintentarEnSegundos: 30 }),
      alCerrar: 429,
    },
    { falla: '503 sin retry-after', programar: { tipo: 'respuesta', estado: 503, cuerpo: error(503, 'ocupado') }, esperado: rechazo(503, 'ocupado'), alCerrar: 503 },
    {
      falla: '500 con una página de error',
      programar: { tipo: 'respuesta', estado: 500, crudo: '<html>Error</html>', encabezados: { 'content-type': 'text/html' } },
      esperado: { ok: false, error: { tipo: 'inesperado', estado: 500 } },
      alCerrar: 500,
    },
    {
      falla: '200 que no es JSON',
      programar: { tipo: 'respuesta', estado: 200, crudo: 'listo' },
      esperado: { ok: false, error: { tipo: 'inesperado', estado: 200 } },
      alCerrar: 'ok',
    },
    {
      falla: '200 con un objeto vacío',
      programar: { tipo: 'respuesta', estado: 200, cuerpo: {} },
      esperado: { ok: false, error: { tipo: 'inesperado', estado: 200 } },
      alCerrar: 'ok',
    },
  ];

  describe.each(llamadas)('%s', (metodo, llamar) => {
    it.each(fallas)('ante $falla', async ({ programar, esperado, alCerrar }) => {
      nube().programar(metodo, programar);
      const r = await llamar(cliente);
      if (metodo !== 'cerrarSesion' || alCerrar === undefined) expect(r).toEqual(esperado);
      else if (alCerrar === 'ok') expect(r).toEqual({ ok: true, datos: undefined });
      else expect(r).toEqual({ ok: false, error: { tipo: 'inesperado', estado: alCerrar } });
      expect(nube().peticiones.at(-1)?.metodo).toBe(metodo);
    });
  });

  it.each(llamadas.filter(([m]) => m !== 'enviarLoteSync' && m !== 'descargarCambiosSync'))(
    '%s agota el tiempo en una respuesta lenta y da sin conexión',
    async (metodo, llamar) => {
      const apurado = crearClienteApi({ urlBase: nube().urlBase, tiempoLimiteMs: 100 });
      nube().programar(metodo, { tipo: 'demora', ms: 400 });
      expect(await llamar(apurado)).toEqual({ ok: false, error: { tipo: 'sin_conexion' } });
    },
  );
});
