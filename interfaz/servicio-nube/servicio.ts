// El servicio de cuentas local: el mismo para `make run` y para las pruebas.
// Escucha solo en 127.0.0.1, habla el contrato con el mismo módulo de esquemas
// que el cliente, guarda cuentas, sesiones y documentos en su carpeta de datos
// (o en memoria), manda los códigos a una bandeja de salida que se puede leer,
// sirve el sustituto de la verificación anti-robots y deja programar fallas.
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { createHash, randomBytes, randomInt, scrypt, scryptSync, timingSafeEqual } from 'node:crypto';
import type { z } from 'zod';
import { esquemaConsultaCambios, rutasApi, solicitudes, type MetodoApi } from '../src/modulos/nube/contratoApi';
import { mutabilidadPorEntidad, validarDocumentoSync, versionDocumento, type EntidadSync } from '../src/modulos/nube/documentos';
import { normalizarWhatsapp } from '../src/modulos/cuenta/reglas';
import { almacenEnMemoria, type AlmacenServicio } from './almacen';
import { RUTA_GUION_VERIFICACION, guionVerificacion, paginaMarcoVerificacion } from './verificacion';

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
  /** scrypt con sal: "scrypt$sal$hash" en hexadecimal. */
  contrasenaCifrada: string;
  whatsapp: string;
  negocio: { id: string; nombre: string };
  usuario: { id: string; nombre: string; rol: 'dueno' | 'supervisor' | 'cajero' };
  giro: string | null;
  verificada: boolean;
  eliminada: boolean;
  eliminacionProgramada: string | null;
  aniosConservar: number | null;
  codigoVerificacion: string | null;
  codigoRecuperacion: string | null;
  codigoSoporte: string | null;
  cambioCorreo: { correo: string; codigo: string } | null;
}

export type DatosCuentaNueva = Partial<Omit<CuentaFalsa, 'contrasenaCifrada'>> &
  Pick<CuentaFalsa, 'correo' | 'negocio' | 'usuario'> & { contrasena: string };

export interface DocumentoGuardado {
  cursor: number;
  entidad: string;
  id: string;
  /** Versión propia más la de cada fila de sus listas. */
  version: number;
  datos: Record<string, unknown>;
}

export interface CorreoEnviado {
  para: string;
  asunto: string;
  codigo: string;
  enviadoEn: string;
}

export interface OpcionesServicioNube {
  /** Reloj del servicio en milisegundos; por omisión el de la máquina. */
  ahora?: () => number;
  duracionAccesoMs?: number;
  duracionRefreshMs?: number;
  /** 0 elige uno libre. */
  puerto?: number;
  almacen?: AlmacenServicio;
  /** La clave de sitio que acepta la verificación anti-robots. */
  claveSitio?: string;
  /** Las pruebas del cliente mandan un token cualquiera; el servicio de `make run` los revisa. */
  aceptarCualquierToken?: boolean;
  /** Orígenes a los que se contesta por CORS (la aplicación). */
  origenes?: readonly string[];
  alEnviarCorreo?: (correo: CorreoEnviado) => void;
  /** Intentos fallidos de contraseña o código por correo antes de pedir que espere. */
  maximoIntentos?: number;
  /** El coste N de scrypt; las pruebas usan uno bajo para no tardar. */
  costeContrasena?: number;
}

export interface NubeFalsa {
  urlBase: string;
  puerto: number;
  peticiones: PeticionRecibida[];
  /** Programa una falla para las siguientes `veces` peticiones del método ('*' para cualquiera). */
  programar(metodo: MetodoApi | '*', falla: Falla, veces?: number): void;
  limpiarFallas(): void;
  /** Borra cuentas, sesiones, documentos, fallas y peticiones. */
  reiniciar(): void;
  crearCuenta(datos: DatosCuentaNueva): CuentaFalsa;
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
  /** Los correos mandados, del más viejo al más nuevo. */
  bandeja(): CorreoEnviado[];
  /** Un token de verificación anti-robots válido, como lo daría el recuadro. */
  tokenVerificacion(): string;
  detener(): Promise<void>;
}

interface SesionRefresh {
  cuentaId: string;
  expira: number;
}

interface SesionAcceso extends SesionRefresh {
  refresh: string;
}

interface Contestacion {
  estado: number;
  cuerpo?: unknown;
  encabezados?: Record<string, string>;
}

interface EstadoGuardado {
  version: 1;
  cuentas: CuentaFalsa[];
  /** Por hash del refresh: el token mismo no se guarda. */
  refrescos: [string, SesionRefresh][];
  documentos: [string, DocumentoGuardado[]][];
  ultimoCursor: number;
}

class Rechazo extends Error {
  constructor(
    readonly estado: number,
    readonly codigo: string,
    readonly texto: string,
    readonly campos?: Record<string, string[]>,
    readonly encabezados?: Record<string, string>,
  ) {
    super(codigo);
  }
}

const LIMITE_CUERPO = 8 * 1024 * 1024;
const TREINTA_DIAS_MS = 30 * 24 * 3600 * 1000;
const VIDA_TOKEN_VERIFICACION_MS = 300 * 1000;
const VENTANA_INTENTOS_MS = 15 * 60 * 1000;
export const CLAVE_SITIO_LOCAL = '1x00000000000000000000AA';

const codigoNuevo = () => String(randomInt(0, 1000000)).padStart(6, '0');
const tokenNuevo = () => randomBytes(24).toString('hex');
const claveCorreo = (correo: string) => correo.trim().toLowerCase();
const hashToken = (token: string) => createHash('sha256').update(token).digest('hex');

const SCRYPT_LARGO = 32;
export const COSTE_SCRYPT = 16384;

/** "scrypt$N$sal$hash": el coste va en el texto, así uno guardado con otro coste se sigue revisando bien. */
function cifrarContrasena(contrasena: string, coste: number): string {
  const sal = randomBytes(16);
  const hash = scryptSync(contrasena, sal, SCRYPT_LARGO, { N: coste });
  return `scrypt$${coste}$${sal.toString('hex')}$${hash.toString('hex')}`;
}

function contrasenaCoincide(cifrada: string, contrasena: string): Promise<boolean> {
  const [tipo, coste, sal, hash] = cifrada.split('$');
  const n = Number(coste);
  if (tipo !== 'scrypt' || !Number.isInteger(n) || n < 2 || !sal || !hash) return Promise.resolve(false);
  const esperado = Buffer.from(hash, 'hex');
  return new Promise((resolver) => {
    scrypt(contrasena, Buffer.from(sal, 'hex'), esperado.length, { N: n }, (error, calculado) => {
      resolver(!error && calculado.length === esperado.length && timingSafeEqual(calculado, esperado));
    });
  });
}

/** Los mensajes de zod por campo de primer nivel, como los muestran los formularios. */
function camposDe(error: z.ZodError): Record<string, string[]> {
  const campos: Record<string, string[]> = {};
  for (const issue of error.issues) {
    const campo = String(issue.path[0] ?? '');
    (campos[campo] ??= []).push(issue.message);
  }
  return campos;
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

const MENSAJE_CODIGO_MALO = 'El código no es correcto. Revisa el último que te mandamos.';
const MENSAJE_CONTRASENA_MALA = 'La contraseña no es correcta.';

export async function iniciarServicioNube(opciones: OpcionesServicioNube = {}): Promise<NubeFalsa> {
  const ahora = opciones.ahora ?? Date.now;
  const duracionAcceso = opciones.duracionAccesoMs ?? 15 * 60 * 1000;
  const duracionRefresh = opciones.duracionRefreshMs ?? 60 * 24 * 3600 * 1000;
  const almacen = opciones.almacen ?? almacenEnMemoria();
  const claveSitio = opciones.claveSitio ?? CLAVE_SITIO_LOCAL;
  const origenes = new Set(opciones.origenes ?? ['quelma://app']);
  const maximoIntentos = opciones.maximoIntentos ?? 10;
  const coste = opciones.costeContrasena ?? COSTE_SCRYPT;

  let cuentas = new Map<string, CuentaFalsa>();
  let refrescos = new Map<string, SesionRefresh>();
  let documentos = new Map<string, Map<string, DocumentoGuardado>>();
  let ultimoCursor = 0;
  // Solo en memoria: tras un reinicio el equipo renueva con su refresh.
  let accesos = new Map<string, SesionAcceso>();
  let fallas: { metodo: MetodoApi | '*'; falla: Falla; veces: number }[] = [];
  let correos: CorreoEnviado[] = [];
  const tokensVerificacion = new Map<string, number>();
  const intentos = new Map<string, number[]>();
  const peticiones: PeticionRecibida[] = [];

  const iso = (ms: number) => new Date(ms).toISOString();

  // ------------------------------------------------------------ guardado
  function cargar(): void {
    const crudo = almacen.leer() as EstadoGuardado | null;
    if (!crudo) return;
    if (crudo.version !== 1) throw new Error('El archivo de la nube local es de otra versión');
    cuentas = new Map(crudo.cuentas.map((c) => [claveCorreo(c.correo), c]));
    refrescos = new Map(crudo.refrescos);
    documentos = new Map(crudo.documentos.map(([negocio, docs]) => [negocio, new Map(docs.map((d) => [`${d.entidad}:${d.id}`, d]))]));
    ultimoCursor = crudo.ultimoCursor;
  }

  function guardar(): void {
    const estado: EstadoGuardado = {
      version: 1,
      cuentas: [...cuentas.values()],
      refrescos: [...refrescos.entries()],
      documentos: [...documentos.entries()].map(([negocio, docs]) => [negocio, [...docs.values()]]),
      ultimoCursor,
    };
    try {
      almacen.guardar(estado);
    } catch (e) {
      // Sin disco no se promete nada: el cliente vuelve a intentar más tarde.
      console.error('No se pudo guardar la nube local:', e);
      throw new Rechazo(503, 'sin_almacen', 'El servicio no pudo guardar. Intenta en un momento.', undefined, { 'retry-after': '30' });
    }
  }

  function enviarCorreo(para: string, asunto: string, codigo: string): void {
    const correo: CorreoEnviado = { para, asunto, codigo, enviadoEn: iso(ahora()) };
    correos.push(correo);
    almacen.anotarCorreo(`${correo.enviadoEn} para ${para} · ${asunto}: ${codigo}`);
    opciones.alEnviarCorreo?.(correo);
  }

  // ------------------------------------------------------------ intentos
  /** Muchas contraseñas o códigos malos seguidos: 429 hasta que pase la ventana. */
  function revisarIntentos(clave: string): void {
    const t = ahora();
    const recientes = (intentos.get(clave) ?? []).filter((en) => en > t - VENTANA_INTENTOS_MS);
    intentos.set(clave, recientes);
    const primero = recientes[0];
    if (recientes.length >= maximoIntentos && primero !== undefined) {
      const segundos = Math.max(1, Math.ceil((primero + VENTANA_INTENTOS_MS - t) / 1000));
      throw new Rechazo(429, 'demasiados_intentos', 'Hubo muchos intentos. Espera unos minutos e intenta de nuevo.', undefined, {
        'retry-after': String(segundos),
      });
    }
  }

  function anotarFallo(clave: string): void {
    (intentos.get(clave) ?? intentos.set(clave, []).get(clave))?.push(ahora());
  }

  // ------------------------------------------------------------ sesiones
  function porId(cuentaId: string): CuentaFalsa | undefined {
    for (const c of cuentas.values()) if (c.usuario.id === cuentaId) return c;
    return undefined;
  }

  function abrirSesion(cuenta: CuentaFalsa) {
    const refresh = tokenNuevo();
    const acceso = tokenNuevo();
    const t = ahora();
    refrescos.set(hashToken(refresh), { cuentaId: cuenta.usuario.id, expira: t + duracionRefresh });
    accesos.set(acceso, { cuentaId: cuenta.usuario.id, expira: t + duracionAcceso, refresh: hashToken(refresh) });
    return {
      acceso: { token: acceso, expiraEn: iso(t + duracionAcceso) },
      refresh: { token: refresh, expiraEn: iso(t + duracionRefresh) },
    };
  }

  function quitarRefresh(hash: string): void {
    refrescos.delete(hash);
    for (const [token, s] of accesos) if (s.refresh === hash) accesos.delete(token);
  }

  /** Cierra las sesiones de la cuenta menos `salvo` (hash de su refresh); responde cuántas cerró. */
  function cerrarSesiones(cuenta: CuentaFalsa, salvo?: string): number {
    let cerradas = 0;
    for (const [hash, s] of [...refrescos]) {
      if (s.cuentaId !== cuenta.usuario.id || hash === salvo) continue;
      quitarRefresh(hash);
      cerradas++;
    }
    return cerradas;
  }

  /** La eliminación programada se cumple al llegar su día: se borran los datos y queda la marca. */
  function cumplirEliminacion(cuenta: CuentaFalsa): void {
    if (cuenta.eliminada || cuenta.eliminacionProgramada === null) return;
    if (Date.parse(cuenta.eliminacionProgramada) > ahora()) return;
    cuenta.eliminada = true;
    documentos.delete(cuenta.negocio.id);
    guardar();
  }

  function cuentaActiva(cuentaId: string): CuentaFalsa {
    const cuenta = porId(cuentaId);
    if (cuenta) cumplirEliminacion(cuenta);
    if (cuenta?.eliminada) throw new Rechazo(410, 'cuenta_eliminada', 'La cuenta se eliminó.');
    if (!cuenta) throw new Rechazo(401, 'sin_sesion', 'Tu sesión terminó. Entra de nuevo.');
    return cuenta;
  }

  function conAcceso(peticion: IncomingMessage): { cuenta: CuentaFalsa; refresh: string } {
    const [esquema, token] = (peticion.headers.authorization ?? '').split(' ');
    const sesion = esquema === 'Bearer' && token !== undefined ? accesos.get(token) : undefined;
    if (!sesion || sesion.expira <= ahora()) throw new Rechazo(401, 'sin_sesion', 'Tu sesión terminó. Entra de nuevo.');
    return { cuenta: cuentaActiva(sesion.cuentaId), refresh: sesion.refresh };
  }

  async function exigirContrasena(cuenta: CuentaFalsa, contrasena: string, campo: string): Promise<void> {
    const clave = `contrasena:${cuenta.usuario.id}`;
    revisarIntentos(clave);
    if (!(await contrasenaCoincide(cuenta.contrasenaCifrada, contrasena))) {
      anotarFallo(clave);
      throw new Rechazo(403, 'contrasena_incorrecta', MENSAJE_CONTRASENA_MALA, { [campo]: [MENSAJE_CONTRASENA_MALA] });
    }
  }

  function exigirCodigo(clave: string, esperado: string | null, codigo: string): void {
    revisarIntentos(`codigo:${clave}`);
    if (esperado === null || esperado !== codigo) {
      anotarFallo(`codigo:${clave}`);
      throw new Rechazo(400, 'codigo_invalido', MENSAJE_CODIGO_MALO, { codigo: [MENSAJE_CODIGO_MALO] });
    }
  }

  function exigirTokenVerificacion(token: string): void {
    if (opciones.aceptarCualquierToken) return;
    const vence = tokensVerificacion.get(token);
    // Un token sirve una sola vez.
    tokensVerificacion.delete(token);
    if (vence === undefined || vence <= ahora()) {
      throw new Rechazo(400, 'verificacion_fallida', 'No se pudo comprobar la verificación anti-robots. Intenta de nuevo.');
    }
  }

  function correoLibre(correo: string): boolean {
    const otra = cuentas.get(claveCorreo(correo));
    return !otra || otra.eliminada;
  }

  // ------------------------------------------------------------ documentos
  function guardarDocumento(negocioId: string, entidad: string, id: string, datos: Record<string, unknown>): number {
    const deNegocio = documentos.get(negocioId) ?? new Map<string, DocumentoGuardado>();
    documentos.set(negocioId, deNegocio);
    const cursor = ++ultimoCursor;
    // Se vuelve a poner al final: el cursor de la descarga va en orden de guardado.
    deNegocio.delete(`${entidad}:${id}`);
    deNegocio.set(`${entidad}:${id}`, { cursor, entidad, id, version: versionDocumento(datos), datos });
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
      const version = versionDocumento(datos);
      if (previo) {
        if (mutabilidadPorEntidad[cambio.entidad as EntidadSync] === 'inmutable' || version === previo.version) {
          return { indice, estado: 'ya_estaba' as const };
        }
        if (version < previo.version) return { indice, estado: 'obsoleto' as const };
      }
      guardarDocumento(negocioId, cambio.entidad, id, datos);
      return { indice, estado: 'guardado' as const };
    });
    guardar();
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

  function nuevaCuenta(datos: DatosCuentaNueva): CuentaFalsa {
    const { contrasena, ...resto } = datos;
    const cuenta: CuentaFalsa = {
      whatsapp: '525512345678',
      giro: null,
      verificada: true,
      eliminada: false,
      eliminacionProgramada: null,
      aniosConservar: null,
      codigoVerificacion: null,
      codigoRecuperacion: null,
      codigoSoporte: null,
      cambioCorreo: null,
      ...resto,
      contrasenaCifrada: cifrarContrasena(contrasena, coste),
      correo: claveCorreo(datos.correo),
    };
    cuentas.set(cuenta.correo, cuenta);
    return cuenta;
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
    const buscar = (correo: string) => {
      const c = cuentas.get(claveCorreo(correo));
      return c && !c.eliminada ? c : undefined;
    };

    switch (metodo) {
      case 'registrar': {
        let whatsapp: string;
        try {
          whatsapp = normalizarWhatsapp(texto('whatsapp'));
        } catch {
          throw new Rechazo(400, 'datos_invalidos', 'Revisa los datos.', {
            whatsapp: ['Escribe un número de WhatsApp de México de 10 dígitos.'],
          });
        }
        exigirTokenVerificacion(texto('tokenTurnstile'));
        if (!correoLibre(texto('correo'))) {
          throw new Rechazo(409, 'correo_en_uso', 'Ese correo ya tiene una cuenta de Quelma.', {
            correo: ['Ese correo ya tiene una cuenta de Quelma. Inicia sesión o recupera tu contraseña.'],
          });
        }
        const negocioId = texto('negocioId');
        if ([...cuentas.values()].some((c) => c.negocio.id === negocioId || c.usuario.id === texto('usuarioId'))) {
          throw new Rechazo(409, 'id_en_uso', 'Cierra esta ventana y vuelve a intentar crear tu cuenta.');
        }
        const cuenta = nuevaCuenta({
          correo: texto('correo'),
          contrasena: texto('contrasena'),
          whatsapp,
          giro: texto('giro'),
          negocio: { id: negocioId, nombre: texto('nombreNegocio') },
          usuario: { id: texto('usuarioId'), nombre: texto('nombreDueno'), rol: 'dueno' },
          verificada: false,
        });
        cuenta.codigoVerificacion = codigoNuevo();
        guardar();
        enviarCorreo(cuenta.correo, 'Tu código para activar tu cuenta', cuenta.codigoVerificacion);
        return { estado: 201, cuerpo: { mensaje: 'Te mandamos un código a tu correo.' } };
      }
      case 'verificarCorreo': {
        const cuenta = buscar(texto('correo'));
        exigirCodigo(claveCorreo(texto('correo')), cuenta?.codigoVerificacion ?? null, texto('codigo'));
        if (cuenta) {
          cuenta.verificada = true;
          cuenta.codigoVerificacion = null;
          guardar();
        }
        return { estado: 200, cuerpo: { verificada: true } };
      }
      case 'reenviarCodigo': {
        const cuenta = buscar(texto('correo'));
        if (cuenta && !cuenta.verificada) {
          cuenta.codigoVerificacion = codigoNuevo();
          guardar();
          enviarCorreo(cuenta.correo, 'Tu código para activar tu cuenta', cuenta.codigoVerificacion);
        }
        return mensaje('Si el correo tiene cuenta, te mandamos otro código.');
      }
      case 'solicitarRecuperacion': {
        const cuenta = buscar(texto('correo'));
        if (cuenta) {
          cuenta.codigoRecuperacion = codigoNuevo();
          guardar();
          enviarCorreo(cuenta.correo, 'Tu código para crear una contraseña nueva', cuenta.codigoRecuperacion);
        }
        return mensaje('Si el correo tiene cuenta, te mandamos un código.');
      }
      case 'confirmarRecuperacion': {
        const cuenta = buscar(texto('correo'));
        exigirCodigo(claveCorreo(texto('correo')), cuenta?.codigoRecuperacion ?? null, texto('codigo'));
        if (cuenta) {
          cuenta.contrasenaCifrada = cifrarContrasena(texto('contrasenaNueva'), coste);
          cuenta.codigoRecuperacion = null;
          // Quien recibe el código por correo también demuestra que el correo es suyo.
          cuenta.verificada = true;
          cerrarSesiones(cuenta);
          guardar();
        }
        return mensaje('Listo. Ya puedes entrar con tu contraseña nueva.');
      }
      case 'entrarConCodigoTarvio': {
        let whatsapp: string | null = null;
        try {
          whatsapp = normalizarWhatsapp(texto('whatsapp'));
        } catch {
          whatsapp = null;
        }
        const cuenta = [...cuentas.values()].find((c) => !c.eliminada && c.whatsapp === whatsapp);
        exigirCodigo(`whatsapp:${whatsapp ?? texto('whatsapp')}`, cuenta?.codigoSoporte ?? null, texto('codigo'));
        if (!cuenta) throw new Rechazo(400, 'codigo_invalido', MENSAJE_CODIGO_MALO, { codigo: [MENSAJE_CODIGO_MALO] });
        cuenta.contrasenaCifrada = cifrarContrasena(texto('contrasenaNueva'), coste);
        cuenta.codigoSoporte = null;
        cerrarSesiones(cuenta);
        guardar();
        return { estado: 200, cuerpo: { mensaje: 'Listo. Ya puedes entrar con tu contraseña nueva.', correo: cuenta.correo } };
      }
      case 'iniciarSesion': {
        const clave = `entrar:${claveCorreo(texto('correo'))}`;
        revisarIntentos(clave);
        const cuenta = cuentas.get(claveCorreo(texto('correo')));
        if (!cuenta || !(await contrasenaCoincide(cuenta.contrasenaCifrada, texto('contrasena')))) {
          anotarFallo(clave);
          throw new Rechazo(401, 'credenciales_invalidas', 'El correo o la contraseña no coinciden.');
        }
        cumplirEliminacion(cuenta);
        if (cuenta.eliminada) throw new Rechazo(410, 'cuenta_eliminada', 'La cuenta se eliminó.');
        if (!cuenta.verificada) throw new Rechazo(403, 'correo_sin_verificar', 'Confirma tu correo con el código que te mandamos.');
        const tokens = abrirSesion(cuenta);
        guardar();
        return { estado: 200, cuerpo: { ...tokens, usuario: cuenta.usuario, negocio: cuenta.negocio } };
      }
      case 'renovarSesion': {
        const hash = hashToken(texto('refreshToken'));
        const s = refrescos.get(hash);
        if (!s || s.expira <= ahora()) throw new Rechazo(401, 'sesion_invalida', 'Tu sesión terminó. Entra de nuevo.');
        const cuenta = cuentaActiva(s.cuentaId);
        // El refresh rota en cada renovación: el viejo ya no sirve.
        quitarRefresh(hash);
        const tokens = abrirSesion(cuenta);
        guardar();
        return { estado: 200, cuerpo: tokens };
      }
      case 'cerrarSesion': {
        quitarRefresh(hashToken(texto('refreshToken')));
        guardar();
        return { estado: 204 };
      }
      case 'consultarEliminacion':
      case 'solicitarEliminacion':
      case 'cancelarEliminacion': {
        const { cuenta } = sesion();
        if (metodo === 'solicitarEliminacion') {
          await exigirContrasena(cuenta, texto('contrasena'), 'contrasena');
          cuenta.eliminacionProgramada = iso(ahora() + TREINTA_DIAS_MS);
          guardar();
        }
        if (metodo === 'cancelarEliminacion') {
          cuenta.eliminacionProgramada = null;
          guardar();
        }
        return { estado: 200, cuerpo: { programadaPara: cuenta.eliminacionProgramada } };
      }
      case 'cambiarContrasena': {
        const { cuenta, refresh } = sesion();
        await exigirContrasena(cuenta, texto('contrasenaActual'), 'contrasenaActual');
        if (texto('contrasenaNueva') === texto('contrasenaActual')) {
          throw new Rechazo(400, 'contrasena_igual', 'La contraseña nueva es igual a la de ahora.', {
            contrasenaNueva: ['Escribe una contraseña distinta a la de ahora.'],
          });
        }
        cuenta.contrasenaCifrada = cifrarContrasena(texto('contrasenaNueva'), coste);
        const sesionesCerradas = cerrarSesiones(cuenta, refresh);
        guardar();
        return { estado: 200, cuerpo: { sesionesCerradas } };
      }
      case 'solicitarCambioCorreo': {
        const { cuenta } = sesion();
        await exigirContrasena(cuenta, texto('contrasena'), 'contrasena');
        const correoNuevo = claveCorreo(texto('correoNuevo'));
        if (correoNuevo === claveCorreo(cuenta.correo)) {
          throw new Rechazo(400, 'correo_igual', 'Ese ya es el correo de tu cuenta.', { correoNuevo: ['Ese ya es el correo de tu cuenta.'] });
        }
        if (!correoLibre(correoNuevo)) {
          throw new Rechazo(409, 'correo_en_uso', 'Ese correo ya tiene una cuenta de Quelma.', {
            correoNuevo: ['Ese correo ya tiene una cuenta de Quelma.'],
          });
        }
        cuenta.cambioCorreo = { correo: correoNuevo, codigo: codigoNuevo() };
        guardar();
        enviarCorreo(correoNuevo, 'Tu código para cambiar el correo de tu cuenta', cuenta.cambioCorreo.codigo);
        return { estado: 200, cuerpo: { correoNuevo } };
      }
      case 'confirmarCambioCorreo': {
        const { cuenta, refresh } = sesion();
        exigirCodigo(`cambio:${cuenta.usuario.id}`, cuenta.cambioCorreo?.codigo ?? null, texto('codigo'));
        const anterior = claveCorreo(cuenta.correo);
        const nuevo = cuenta.cambioCorreo?.correo ?? anterior;
        if (nuevo !== anterior && !correoLibre(nuevo)) {
          cuenta.cambioCorreo = null;
          guardar();
          throw new Rechazo(409, 'correo_en_uso', 'Ese correo ya tiene una cuenta de Quelma.', {
            correoNuevo: ['Ese correo ya tiene una cuenta de Quelma.'],
          });
        }
        const sesionesCerradas = cerrarSesiones(cuenta, refresh);
        cuentas.delete(anterior);
        cuenta.correo = nuevo;
        cuenta.cambioCorreo = null;
        cuentas.set(nuevo, cuenta);
        guardar();
        return { estado: 200, cuerpo: { correo: nuevo, sesionesCerradas } };
      }
      case 'consultarConservacion':
      case 'cambiarConservacion': {
        const { cuenta } = sesion();
        if (metodo === 'cambiarConservacion') {
          cuenta.aniosConservar = datos.aniosConservar as number | null;
          guardar();
        }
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

  // ------------------------------------------------------------ HTTP
  function cabecerasCors(peticion: IncomingMessage): Record<string, string> {
    const origen = peticion.headers.origin;
    if (typeof origen !== 'string' || !origenes.has(origen)) return {};
    return {
      'access-control-allow-origin': origen,
      'access-control-allow-methods': 'GET, POST',
      'access-control-allow-headers': 'content-type, authorization',
      'access-control-expose-headers': 'retry-after',
      'access-control-max-age': '600',
      vary: 'origin',
    };
  }

  function escribir(respuesta: ServerResponse, cors: Record<string, string>, c: Contestacion): void {
    const encabezados = { ...cors, ...(c.cuerpo === undefined ? {} : { 'content-type': 'application/json' }), ...c.encabezados };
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

  function nuevoTokenVerificacion(): string {
    const token = `local.${randomBytes(32).toString('base64url')}`;
    tokensVerificacion.set(token, ahora() + VIDA_TOKEN_VERIFICACION_MS);
    return token;
  }

  /** El sustituto de la verificación: su guion, el marco que resuelve y el que da el token. */
  async function atenderVerificacion(peticion: IncomingMessage, respuesta: ServerResponse, url: URL): Promise<boolean> {
    if (peticion.method === 'GET' && url.pathname === RUTA_GUION_VERIFICACION) {
      respuesta.writeHead(200, { 'content-type': 'text/javascript; charset=utf-8', 'cache-control': 'no-store' });
      respuesta.end(guionVerificacion(`http://127.0.0.1:${puerto}`));
      return true;
    }
    if (peticion.method === 'GET' && url.pathname === '/verificacion/marco') {
      respuesta.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' });
      respuesta.end(paginaMarcoVerificacion());
      return true;
    }
    if (peticion.method === 'POST' && url.pathname === '/verificacion/resolver') {
      const texto = await leerCuerpo(peticion);
      let clave: unknown;
      try {
        clave = (JSON.parse(texto ?? '') as { clave?: unknown }).clave;
      } catch {
        clave = undefined;
      }
      if (clave !== claveSitio) {
        escribir(respuesta, {}, { estado: 400, cuerpo: { error: 'clave_invalida', mensaje: 'La clave de sitio no es válida.' } });
      } else {
        escribir(respuesta, {}, { estado: 200, cuerpo: { token: nuevoTokenVerificacion() } });
      }
      return true;
    }
    return false;
  }

  cargar();

  const servidor = createServer((peticion, respuesta) => {
    respuesta.on('error', () => undefined);
    void (async () => {
      const url = new URL(peticion.url ?? '/', 'http://127.0.0.1');
      if (!url.pathname.startsWith('/api/')) {
        if (await atenderVerificacion(peticion, respuesta, url)) return;
      }
      const cors = cabecerasCors(peticion);
      const verbo = peticion.method ?? 'GET';
      if (verbo === 'OPTIONS') {
        respuesta.writeHead(204, cors);
        respuesta.end();
        return;
      }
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
        respuesta.writeHead(200, { ...cors, 'content-type': 'application/json', 'content-length': '1000' });
        respuesta.write('{"resultados": [');
        setTimeout(() => peticion.socket.destroy(), 20);
        return;
      }
      if (falla?.tipo === 'respuesta') {
        const encabezados = { ...cors, 'content-type': 'application/json', ...falla.encabezados };
        respuesta.writeHead(falla.estado, encabezados);
        respuesta.end(falla.crudo ?? (falla.cuerpo === undefined ? undefined : JSON.stringify(falla.cuerpo)));
        return;
      }

      try {
        if (metodo === null) throw new Rechazo(404, 'no_encontrado', 'No existe esa ruta.');
        if (texto === null) throw new Rechazo(413, 'muy_grande', 'La petición es demasiado grande.');
        if (jsonInvalido) throw new Rechazo(400, 'json_invalido', 'La petición no es JSON.');
        escribir(respuesta, cors, await atender(metodo, peticion, cuerpo, url.searchParams));
      } catch (e) {
        if (e instanceof Rechazo) {
          escribir(respuesta, cors, {
            estado: e.estado,
            cuerpo: { error: e.codigo, mensaje: e.texto, ...(e.campos ? { campos: e.campos } : {}) },
            ...(e.encabezados ? { encabezados: e.encabezados } : {}),
          });
        } else {
          console.error('Falló una petición de la nube local:', e);
          escribir(respuesta, cors, { estado: 500, cuerpo: { error: 'interno', mensaje: 'Algo salió mal en el servicio.' } });
        }
      }
    })();
  });

  await new Promise<void>((resolver, rechazar) => {
    servidor.once('error', rechazar);
    servidor.listen(opciones.puerto ?? 0, '127.0.0.1', () => {
      servidor.off('error', rechazar);
      resolver();
    });
  });
  const { port: puerto } = servidor.address() as AddressInfo;

  return {
    urlBase: `http://127.0.0.1:${puerto}`,
    puerto,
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
      ultimoCursor = 0;
      fallas = [];
      correos = [];
      intentos.clear();
      tokensVerificacion.clear();
      peticiones.length = 0;
      guardar();
    },
    crearCuenta(datos) {
      const cuenta = nuevaCuenta(datos);
      guardar();
      return cuenta;
    },
    cuenta: (correo) => cuentas.get(claveCorreo(correo)),
    darCodigoSoporte(correo) {
      const cuenta = cuentas.get(claveCorreo(correo));
      if (!cuenta) throw new Error(`No hay cuenta ${correo}`);
      cuenta.codigoSoporte = codigoNuevo();
      guardar();
      return cuenta.codigoSoporte;
    },
    caducarAccesos() {
      for (const s of accesos.values()) s.expira = 0;
    },
    eliminarCuenta(correo) {
      const cuenta = cuentas.get(claveCorreo(correo));
      if (cuenta) cuenta.eliminada = true;
      guardar();
    },
    sesionesAbiertas(correo) {
      const cuenta = cuentas.get(claveCorreo(correo));
      return cuenta ? [...refrescos.values()].filter((s) => s.cuentaId === cuenta.usuario.id).length : 0;
    },
    documentos: (negocioId) => [...(documentos.get(negocioId)?.values() ?? [])].sort((a, b) => a.cursor - b.cursor),
    sembrar(negocioId, entidad, datos) {
      const cursor = guardarDocumento(negocioId, entidad, String(datos.id), datos);
      guardar();
      return cursor;
    },
    bandeja: () => [...correos],
    tokenVerificacion: nuevoTokenVerificacion,
    async detener() {
      servidor.closeAllConnections();
      await new Promise<void>((resolver) => servidor.close(() => resolver()));
    },
  };
}
