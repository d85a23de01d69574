// Un servicio de cuentas falso para las pruebas: escucha solo en 127.0.0.1 en
// un puerto libre, habla el contrato con el mismo módulo de esquemas que el
// cliente, guarda cuentas, sesiones y documentos en memoria, y deja programar
// fallas: respuestas dadas, demoras, conexiones cortadas y esperas del servidor.
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { randomBytes, randomInt } from 'node:crypto';
import type { z } from 'zod';
import {
  esquemaConsultaCambios,
  rutasApi,
  solicitudes,
  type MetodoApi,
} from '../../src/modulos/nube/contratoApi';
import { mutabilidadPorEntidad, validarDocumentoSync, type EntidadSync } from '../../src/modulos/nube/documentos';

export type Falla =
  /** Contesta esto en lugar de atender la petición. `crudo` va tal cual, sin pasar a JSON. */
  | { tipo: 'respuesta'; estado: number; cuerpo?: unknown; crudo?: string; encabezados?: Record<string, string> }
  /** Espera y después atiende como siempre. */
  | { tipo: 'demora'; ms: number }
  /** Cierra la conexión sin contestar nada. */
  | { tipo: 'cortar' }
  /** Manda los encabezados y parte del cuerpo, y corta. */
  | { tipo: 'cortar_a_medias' };

/** El servidor ocupado con su retry-after. */
export function ocupado(estado: 429 | 503, reintentarEn?: string): Falla {
  return {
    tipo: 'respuesta',
    estado,
    cuerpo: { error: 'ocupado', mensaje: 'El servicio está ocupado. Intenta más tarde.' },
    ...(reintentarEn === undefined ? {} : { encabezados: { 'retry-after': reintentarEn } }),
  };
}

export interface PeticionRecibida {
  metodo: MetodoApi | null;
  verbo: string;
  ruta: string;
  consulta: string;
  encabezados: IncomingMessage['headers'];
  cuerpo: unknown;
}

export interface CuentaFalsa {
  correo: string;
  contrasena: string;
  whatsapp: string;
  negocio: { id: string; nombre: string };
  usuario: { id: string; nombre: string; rol: 'dueno' | 'supervisor' | 'cajero' };
  verificada: boolean;
  eliminada: boolean;
  eliminacionProgramada: Date | null;
  aniosConservar: number | null;
  codigoVerificacion: string | null;
  codigoRecuperacion: string | null;
  codigoSoporte: string | null;
  cambioCorreo: { correo: string; codigo: string } | null;
}

export interface DocumentoGuardado {
  cursor: number;
  entidad: string;
  id: string;
  /** Versión propia más la de cada fila de sus listas. */
  version: number;
  datos: Record<string, unknown>;
}

export interface OpcionesNubeFalsa {
  /** Reloj del servicio en milisegundos; por omisión el de la máquina. */
  ahora?: () => number;
  duracionAccesoMs?: number;
  duracionRefreshMs?: number;
}

export interface NubeFalsa {
  urlBase: string;
  peticiones: PeticionRecibida[];
  /** Programa una falla para las siguientes `veces` peticiones del método ('*' para cualquiera). */
  programar(metodo: MetodoApi | '*', falla: Falla, veces?: number): void;
  limpiarFallas(): void;
  /** Borra cuentas, sesiones, documentos, fallas y peticiones. */
  reiniciar(): void;
  crearCuenta(datos: Partial<CuentaFalsa> & Pick<CuentaFalsa, 'correo' | 'contrasena' | 'negocio' | 'usuario'>): CuentaFalsa;
  cuenta(correo: string): CuentaFalsa | undefined;
  /** Da un código de soporte para entrar por WhatsApp. */
  darCodigoSoporte(correo: string): string;
  /** Vence todos los tokens de acceso dados. */
  caducarAccesos(): void;
  /** Marca la cuenta como eliminada: sus sesiones contestan 410. */
  eliminarCuenta(correo: string): void;
  sesionesAbiertas(correo: string): number;
  documentos(negocioId: string): DocumentoGuardado[];
  /** Guarda un documento sin revisarlo, como si ya estuviera en la nube. */
  sembrar(negocioId: string, entidad: string, datos: Record<string, unknown>): number;
  detener(): Promise<void>;
}

interface Sesion {
  correo: string;
  expira: number;
}

interface Contestacion {
  estado: number;
  cuerpo?: unknown;
  encabezados?: Record<string, string>;
}

class Rechazo extends Error {
  constructor(
    readonly estado: number,
    readonly codigo: string,
    readonly texto: string,
    readonly campos?: Record<string, string[]>,
  ) {
    super(codigo);
  }
}

const LIMITE_CUERPO = 8 * 1024 * 1024;
const TREINTA_DIAS_MS = 30 * 24 * 3600 * 1000;

const codigoNuevo = () => String(randomInt(0, 1000000)).padStart(6, '0');
const tokenNuevo = () => randomBytes(24).toString('hex');
const claveCorreo = (correo: string) => correo.trim().toLowerCase();

/** Los mensajes de zod por campo de primer nivel, como los muestran los formularios. */
function camposDe(error: z.ZodError): Record<string, string[]> {
  const campos: Record<string, string[]> = {};
  for (const issue of error.issues) {
    const campo = String(issue.path[0] ?? '');
    (campos[campo] ??= []).push(issue.message);
  }
  return campos;
}

/** La versión de un documento: la suya más la de cada fila de sus listas. */
function versionSumada(datos: Record<string, unknown>): number {
  let total = typeof datos.version === 'number' ? datos.version : 0;
  for (const valor of Object.values(datos)) {
    if (!Array.isArray(valor)) continue;
    for (const fila of valor as unknown[]) {
      const v = (fila as { version?: unknown } | null)?.version;
      if (typeof v === 'number') total += v;
    }
  }
  return total;
}

function metodoDe(verbo: string, ruta: string): MetodoApi | null {
  for (const [metodo, r] of Object.entries(rutasApi) as [MetodoApi, (typeof rutasApi)[MetodoApi]][]) {
    if (r.verbo === verbo && r.ruta === ruta) return metodo;
  }
  return null;
}

function leerCuerpo(peticion: IncomingMessage): Promise<string | null> {
  return new Promise((resolver, rechazar) => {
    const partes: Buffer[] = [];
    let bytes = 0;
    peticion.on('data', (parte: Buffer) => {
      bytes += parte.length;
      if (bytes <= LIMITE_CUERPO) partes.push(parte);
    });
    peticion.on('end', () => resolver(bytes > LIMITE_CUERPO ? null : Buffer.concat(partes).toString('utf8')));
    peticion.on('error', rechazar);
  });
}

const esperar = (ms: number) => new Promise((r) => setTimeout(r, ms));

export async function iniciarNubeFalsa(opciones: OpcionesNubeFalsa = {}): Promise<NubeFalsa> {
  const ahora = opciones.ahora ?? Date.now;
  const duracionAcceso = opciones.duracionAccesoMs ?? 15 * 60 * 1000;
  const duracionRefresh = opciones.duracionRefreshMs ?? 60 * 24 * 3600 * 1000;

  let cuentas = new Map<string, CuentaFalsa>();
  let refrescos = new Map<string, Sesion>();
  let accesos = new Map<string, Sesion & { refresh: string }>();
  let documentos = new Map<string, Map<string, DocumentoGuardado>>();
  let ultimoCursor = 0;
  let fallas: { metodo: MetodoApi | '*'; falla: Falla; veces: number }[] = [];
  const peticiones: PeticionRecibida[] = [];

  const iso = (ms: number) => new Date(ms).toISOString();

  function abrirSesion(cuenta: CuentaFalsa) {
    const refresh = tokenNuevo();
    const acceso = tokenNuevo();
    const t = ahora();
    refrescos.set(refresh, { correo: claveCorreo(cuenta.correo), expira: t + duracionRefresh });
    accesos.set(acceso, { correo: claveCorreo(cuenta.correo), expira: t + duracionAcceso, refresh });
    return {
      acceso: { token: acceso, expiraEn: iso(t + duracionAcceso) },
      refresh: { token: refresh, expiraEn: iso(t + duracionRefresh) },
    };
  }

  /** Cierra las sesiones de la cuenta menos `salvo`; responde cuántas cerró. */
  function cerrarSesiones(correo: string, salvo?: string): number {
    let cerradas = 0;
    for (const [token, s] of refrescos) {
      if (s.correo !== claveCorreo(correo) || token === salvo) continue;
      refrescos.delete(token);
      cerradas++;
    }
    for (const [token, s] of accesos) if (!refrescos.has(s.refresh)) accesos.delete(token);
    return cerradas;
  }

  function cuentaActiva(correo: string): CuentaFalsa {
    const cuenta = cuentas.get(claveCorreo(correo));
    if (cuenta?.eliminada) throw new Rechazo(410, 'cuenta_eliminada', 'La cuenta se eliminó.');
    if (!cuenta) throw new Rechazo(401, 'sin_sesion', 'Tu sesión terminó. Entra de nuevo.');
    return cuenta;
  }

  function conAcceso(peticion: IncomingMessage): { cuenta: CuentaFalsa; refresh: string } {
    const [esquema, token] = (peticion.headers.authorization ?? '').split(' ');
    const sesion = esquema === 'Bearer' && token !== undefined ? accesos.get(token) : undefined;
    if (!sesion || sesion.expira <= ahora()) throw new Rechazo(401, 'sin_sesion', 'Tu sesión terminó. Entra de nuevo.');
    return { cuenta: cuentaActiva(sesion.correo), refresh: sesion.refresh };
  }

  function contrasenaCorrecta(cuenta: CuentaFalsa, contrasena: string): void {
    if (cuenta.contrasena !== contrasena) {
      throw new Rechazo(403, 'contrasena_incorrecta', 'La contraseña no es correcta.', { contrasena: ['La contraseña no es correcta.'] });
    }
  }

  function codigoCorrecto(esperado: string | null, codigo: string): void {
    if (esperado === null || esperado !== codigo) {
      throw new Rechazo(400, 'codigo_incorrecto', 'El código no es correcto.', { codigo: ['El código no es correcto.'] });
    }
  }

  function guardarDocumento(negocioId: string, entidad: string, id: string, datos: Record<string, unknown>): number {
    const deNegocio = documentos.get(negocioId) ?? new Map<string, DocumentoGuardado>();
    documentos.set(negocioId, deNegocio);
    const cursor = ++ultimoCursor;
    deNegocio.set(`${entidad}:${id}`, { cursor, entidad, id, version: versionSumada(datos), datos });
    return cursor;
  }

  function recibirLote(cuenta: CuentaFalsa, cambios: { entidad: string; datos: Record<string, unknown> }[]) {
    const negocioId = cuenta.negocio.id;
    const resultados = cambios.map((cambio, indice) => {
      const revision = validarDocumentoSync(cambio);
      if (!revision.ok) {
        const detalle = revision.problemas
          .slice(0, 3)
          .map((p) => `${p.ruta.join('.')}: ${p.mensaje}`)
          .join('; ');
        return { indice, estado: 'rechazado' as const, motivo: `datos_invalidos: ${detalle}` };
      }
      const datos = cambio.datos;
      const id = String(datos.id);
      const duenoDelDocumento = cambio.entidad === 'negocio' ? id : datos.negocioId;
      if (duenoDelDocumento !== negocioId) return { indice, estado: 'rechazado' as const, motivo: 'otro_negocio' };
      const previo = documentos.get(negocioId)?.get(`${cambio.entidad}:${id}`);
      const version = versionSumada(datos);
      if (previo) {
        if (mutabilidadPorEntidad[cambio.entidad as EntidadSync] === 'inmutable' || version === previo.version) {
          return { indice, estado: 'ya_estaba' as const };
        }
        if (version < previo.version) return { indice, estado: 'obsoleto' as const };
      }
      guardarDocumento(negocioId, cambio.entidad, id, datos);
      return { indice, estado: 'guardado' as const };
    });
    return { resultados, cursor: ultimoCursor };
  }

  function paginaCambios(cuenta: CuentaFalsa, consulta: URLSearchParams) {
    const crudo = Object.fromEntries(consulta.entries());
    const q = esquemaConsultaCambios.safeParse(crudo);
    if (!q.success) throw new Rechazo(400, 'consulta_invalida', 'La consulta no es válida.', camposDe(q.error));
    const todos = [...(documentos.get(cuenta.negocio.id)?.values() ?? [])].sort((a, b) => a.cursor - b.cursor);
    const siguientes = todos.filter((d) => d.cursor > q.data.cursor);
    const pagina = siguientes.slice(0, q.data.limite);
    return {
      cambios: pagina.map((d) => ({ cursor: d.cursor, entidad: d.entidad, datos: d.datos })),
      cursor: pagina.at(-1)?.cursor ?? q.data.cursor,
      hayMas: siguientes.length > pagina.length,
      ultimoCursor: todos.at(-1)?.cursor ?? 0,
    };
  }

  // Cada método con su cuerpo ya revisado contra el contrato.
  async function atender(metodo: MetodoApi, peticion: IncomingMessage, cuerpo: unknown, consulta: URLSearchParams): Promise<Contestacion> {
    // Primero quién llama, después qué manda.
    const acceso = rutasApi[metodo].conAcceso ? conAcceso(peticion) : null;
    const sesion = () => {
      if (acceso === null) throw new Error(`${metodo} no lleva token`);
      return acceso;
    };
    const esquema = (solicitudes as Partial<Record<MetodoApi, z.ZodType>>)[metodo];
    let datos: Record<string, unknown> = {};
    if (esquema) {
      const r = esquema.safeParse(cuerpo);
      if (!r.success) throw new Rechazo(400, 'datos_invalidos', 'Revisa los datos.', camposDe(r.error));
      datos = r.data as Record<string, unknown>;
    }
    const texto = (campo: string) => String(datos[campo]);
    const mensaje = (m: string): Contestacion => ({ estado: 200, cuerpo: { mensaje: m } });

    switch (metodo) {
      case 'registrar': {
        if (cuentas.has(claveCorreo(texto('correo')))) {
          throw new Rechazo(409, 'correo_registrado', 'Ese correo ya tiene cuenta.', { correo: ['Ese correo ya tiene cuenta.'] });
        }
        const cuenta = nuevaCuenta({
          correo: texto('correo'),
          contrasena: texto('contrasena'),
          whatsapp: texto('whatsapp'),
          negocio: { id: texto('negocioId'), nombre: texto('nombreNegocio') },
          usuario: { id: texto('usuarioId'), nombre: texto('nombreDueno'), rol: 'dueno' },
          verificada: false,
        });
        cuenta.codigoVerificacion = codigoNuevo();
        return { estado: 201, cuerpo: { mensaje: 'Te mandamos un código a tu correo.' } };
      }
      case 'verificarCorreo': {
        const cuenta = cuentas.get(claveCorreo(texto('correo')));
        codigoCorrecto(cuenta?.codigoVerificacion ?? null, texto('codigo'));
        if (cuenta) cuenta.verificada = true;
        return { estado: 200, cuerpo: { verificada: true } };
      }
      case 'reenviarCodigo': {
        const cuenta = cuentas.get(claveCorreo(texto('correo')));
        if (cuenta && !cuenta.verificada) cuenta.codigoVerificacion = codigoNuevo();
        return mensaje('Si el correo tiene cuenta, te mandamos otro código.');
      }
      case 'solicitarRecuperacion': {
        const cuenta = cuentas.get(claveCorreo(texto('correo')));
        if (cuenta) cuenta.codigoRecuperacion = codigoNuevo();
        return mensaje('Si el correo tiene cuenta, te mandamos un código.');
      }
      case 'confirmarRecuperacion': {
        const cuenta = cuentas.get(claveCorreo(texto('correo')));
        codigoCorrecto(cuenta?.codigoRecuperacion ?? null, texto('codigo'));
        if (cuenta) {
          cuenta.contrasena = texto('contrasenaNueva');
          cuenta.codigoRecuperacion = null;
          cerrarSesiones(cuenta.correo);
        }
        return mensaje('Listo. Ya puedes entrar con tu contraseña nueva.');
      }
      case 'entrarConCodigoTarvio': {
        const cuenta = [...cuentas.values()].find((c) => c.whatsapp === texto('whatsapp'));
        codigoCorrecto(cuenta?.codigoSoporte ?? null, texto('codigo'));
        if (!cuenta) throw new Rechazo(400, 'codigo_incorrecto', 'El código no es correcto.');
        cuenta.contrasena = texto('contrasenaNueva');
        cuenta.codigoSoporte = null;
        cerrarSesiones(cuenta.correo);
        return { estado: 200, cuerpo: { mensaje: 'Listo. Ya puedes entrar con tu contraseña nueva.', correo: cuenta.correo } };
      }
      case 'iniciarSesion': {
        const cuenta = cuentas.get(claveCorreo(texto('correo')));
        if (!cuenta || cuenta.contrasena !== texto('contrasena')) {
          throw new Rechazo(401, 'credenciales_invalidas', 'El correo o la contraseña no coinciden.');
        }
        if (cuenta.eliminada) throw new Rechazo(410, 'cuenta_eliminada', 'La cuenta se eliminó.');
        if (!cuenta.verificada) throw new Rechazo(403, 'correo_sin_verificar', 'Confirma tu correo con el código que te mandamos.');
        return { estado: 200, cuerpo: { ...abrirSesion(cuenta), usuario: cuenta.usuario, negocio: cuenta.negocio } };
      }
      case 'renovarSesion': {
        const token = texto('refreshToken');
        const sesion = refrescos.get(token);
        if (!sesion || sesion.expira <= ahora()) throw new Rechazo(401, 'sesion_invalida', 'Tu sesión terminó. Entra de nuevo.');
        const cuenta = cuentaActiva(sesion.correo);
        // El refresh rota en cada renovación: el viejo ya no sirve.
        refrescos.delete(token);
        for (const [acceso, s] of accesos) if (s.refresh === token) accesos.delete(acceso);
        return { estado: 200, cuerpo: abrirSesion(cuenta) };
      }
      case 'cerrarSesion': {
        const token = texto('refreshToken');
        refrescos.delete(token);
        for (const [acceso, s] of accesos) if (s.refresh === token) accesos.delete(acceso);
        return { estado: 204 };
      }
      case 'consultarEliminacion':
      case 'solicitarEliminacion':
      case 'cancelarEliminacion': {
        const { cuenta } = sesion();
        if (metodo === 'solicitarEliminacion') {
          contrasenaCorrecta(cuenta, texto('contrasena'));
          cuenta.eliminacionProgramada = new Date(ahora() + TREINTA_DIAS_MS);
        }
        if (metodo === 'cancelarEliminacion') cuenta.eliminacionProgramada = null;
        return { estado: 200, cuerpo: { programadaPara: cuenta.eliminacionProgramada?.toISOString() ?? null } };
      }
      case 'cambiarContrasena': {
        const { cuenta, refresh } = sesion();
        if (cuenta.contrasena !== texto('contrasenaActual')) {
          throw new Rechazo(403, 'contrasena_incorrecta', 'La contraseña no es correcta.', {
            contrasenaActual: ['La contraseña no es correcta.'],
          });
        }
        cuenta.contrasena = texto('contrasenaNueva');
        return { estado: 200, cuerpo: { sesionesCerradas: cerrarSesiones(cuenta.correo, refresh) } };
      }
      case 'solicitarCambioCorreo': {
        const { cuenta } = sesion();
        contrasenaCorrecta(cuenta, texto('contrasena'));
        const correoNuevo = claveCorreo(texto('correoNuevo'));
        if (cuentas.has(correoNuevo)) {
          throw new Rechazo(409, 'correo_registrado', 'Ese correo ya tiene cuenta.', { correoNuevo: ['Ese correo ya tiene cuenta.'] });
        }
        cuenta.cambioCorreo = { correo: correoNuevo, codigo: codigoNuevo() };
        return { estado: 200, cuerpo: { correoNuevo } };
      }
      case 'confirmarCambioCorreo': {
        const { cuenta, refresh } = sesion();
        codigoCorrecto(cuenta.cambioCorreo?.codigo ?? null, texto('codigo'));
        const anterior = claveCorreo(cuenta.correo);
        const nuevo = cuenta.cambioCorreo?.correo ?? anterior;
        const sesionesCerradas = cerrarSesiones(anterior, refresh);
        cuentas.delete(anterior);
        cuenta.correo = nuevo;
        cuenta.cambioCorreo = null;
        cuentas.set(nuevo, cuenta);
        for (const s of [...refrescos.values(), ...accesos.values()]) if (s.correo === anterior) s.correo = nuevo;
        return { estado: 200, cuerpo: { correo: nuevo, sesionesCerradas } };
      }
      case 'consultarConservacion':
      case 'cambiarConservacion': {
        const { cuenta } = sesion();
        if (metodo === 'cambiarConservacion') cuenta.aniosConservar = datos.aniosConservar as number | null;
        return { estado: 200, cuerpo: { aniosConservar: cuenta.aniosConservar } };
      }
      case 'enviarLoteSync': {
        const { cuenta } = sesion();
        return { estado: 200, cuerpo: recibirLote(cuenta, datos.cambios as { entidad: string; datos: Record<string, unknown> }[]) };
      }
      case 'descargarCambiosSync': {
        const { cuenta } = sesion();
        return { estado: 200, cuerpo: paginaCambios(cuenta, consulta) };
      }
    }
  }

  function nuevaCuenta(datos: Partial<CuentaFalsa> & Pick<CuentaFalsa, 'correo' | 'contrasena' | 'negocio' | 'usuario'>): CuentaFalsa {
    const cuenta: CuentaFalsa = {
      whatsapp: '525512345678',
      verificada: true,
      eliminada: false,
      eliminacionProgramada: null,
      aniosConservar: null,
      codigoVerificacion: null,
      codigoRecuperacion: null,
      codigoSoporte: null,
      cambioCorreo: null,
      ...datos,
      correo: claveCorreo(datos.correo),
    };
    cuentas.set(cuenta.correo, cuenta);
    return cuenta;
  }

  function escribir(respuesta: ServerResponse, c: Contestacion): void {
    const encabezados = { ...(c.cuerpo === undefined ? {} : { 'content-type': 'application/json' }), ...c.encabezados };
    respuesta.writeHead(c.estado, encabezados);
    respuesta.end(c.cuerpo === undefined ? undefined : JSON.stringify(c.cuerpo));
  }

  function tomarFalla(metodo: MetodoApi | null): Falla | null {
    const i = fallas.findIndex((f) => f.veces > 0 && (f.metodo === '*' || f.metodo === metodo));
    const programada = fallas[i];
    if (!programada) return null;
    programada.veces -= 1;
    if (programada.veces === 0) fallas.splice(i, 1);
    return programada.falla;
  }

  const servidor = createServer((peticion, respuesta) => {
    respuesta.on('error', () => undefined);
    void (async () => {
      const url = new URL(peticion.url ?? '/', 'http://127.0.0.1');
      const verbo = peticion.method ?? 'GET';
      const metodo = metodoDe(verbo, url.pathname);
      const texto = await leerCuerpo(peticion);
      let cuerpo: unknown;
      let jsonInvalido = false;
      if (texto !== null && texto !== '') {
        try {
          cuerpo = JSON.parse(texto);
        } catch {
          jsonInvalido = true;
        }
      }
      peticiones.push({ metodo, verbo, ruta: url.pathname, consulta: url.search, encabezados: peticion.headers, cuerpo });

      let falla = tomarFalla(metodo);
      while (falla?.tipo === 'demora') {
        await esperar(falla.ms);
        falla = tomarFalla(metodo);
      }
      if (falla?.tipo === 'cortar') {
        peticion.socket.destroy();
        return;
      }
      if (falla?.tipo === 'cortar_a_medias') {
        respuesta.writeHead(200, { 'content-type': 'application/json', 'content-length': '1000' });
        respuesta.write('{"resultados": [');
        setTimeout(() => peticion.socket.destroy(), 20);
        return;
      }
      if (falla?.tipo === 'respuesta') {
        const encabezados = { 'content-type': 'application/json', ...falla.encabezados };
        respuesta.writeHead(falla.estado, encabezados);
        respuesta.end(falla.crudo ?? (falla.cuerpo === undefined ? undefined : JSON.stringify(falla.cuerpo)));
        return;
      }

      try {
        if (metodo === null) throw new Rechazo(404, 'no_encontrado', 'No existe esa ruta.');
        if (texto === null) throw new Rechazo(413, 'muy_grande', 'La petición es demasiado grande.');
        if (jsonInvalido) throw new Rechazo(400, 'json_invalido', 'La petición no es JSON.');
        escribir(respuesta, await atender(metodo, peticion, cuerpo, url.searchParams));
      } catch (e) {
        if (e instanceof Rechazo) {
          escribir(respuesta, {
            estado: e.estado,
            cuerpo: { error: e.codigo, mensaje: e.texto, ...(e.campos ? { campos: e.campos } : {}) },
          });
        } else {
          escribir(respuesta, { estado: 500, cuerpo: { error: 'interno', mensaje: String(e) } });
        }
      }
    })();
  });

  await new Promise<void>((resolver) => servidor.listen(0, '127.0.0.1', resolver));
  const { port } = servidor.address() as AddressInfo;

  return {
    urlBase: `http://127.0.0.1:${port}`,
    peticiones,
    programar(metodo, falla, veces = 1) {
      fallas.push({ metodo, falla, veces });
    },
    limpiarFallas() {
      fallas = [];
    },
    reiniciar() {
      cuentas = new Map();
      refrescos = new Map();
      accesos = new Map();
      documentos = new Map();
      fallas = [];
      peticiones.length = 0;
    },
    crearCuenta: nuevaCuenta,
    cuenta: (correo) => cuentas.get(claveCorreo(correo)),
    darCodigoSoporte(correo) {
      const cuenta = cuentas.get(claveCorreo(correo));
      if (!cuenta) throw new Error(`No hay cuenta ${correo}`);
      cuenta.codigoSoporte = codigoNuevo();
      return cuenta.codigoSoporte;
    },
    caducarAccesos() {
      for (const s of accesos.values()) s.expira = 0;
    },
    eliminarCuenta(correo) {
      const cuenta = cuentas.get(claveCorreo(correo));
      if (cuenta) cuenta.eliminada = true;
    },
    sesionesAbiertas: (correo) => [...refrescos.values()].filter((s) => s.correo === claveCorreo(correo)).length,
    documentos: (negocioId) => [...(documentos.get(negocioId)?.values() ?? [])].sort((a, b) => a.cursor - b.cursor),
    sembrar: (negocioId, entidad, datos) => guardarDocumento(negocioId, entidad, String(datos.id), datos),
    async detener() {
      servidor.closeAllConnections();
      await new Promise<void>((resolver) => servidor.close(() => resolver()));
    },
  };
}
