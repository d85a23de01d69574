// Lo que el módulo guarda y lee: los ajustes de esta computadora (impresora, cobro, cajón), que
// nunca viajan a la nube, los datos del negocio que salen en los tickets, y los dos comandos del host.
import { z } from 'zod';
import { invocar } from '../../plataforma';
import { sentenciasDeRastro, type Rastro } from '../../nucleo';
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import type { ConectorCajon } from './escpos';
import { leerAjusteDispositivo, sentenciaAjusteDispositivo } from '../equipo';

/** Lo que se usa del adaptador de la base de datos. */
export type AdaptadorDatos = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

export type AnchoPuntos = 576 | 512 | 384;

export interface ImpresoraTickets {
  nombre: string;
  anchoPuntos: AnchoPuntos;
}

export interface CajonDinero {
  conector: ConectorCajon;
}

/** Una impresora como la lista el host. */
export interface Impresora {
  nombre: string;
  driver: string;
  puerto: string;
  predeterminada: boolean;
  sinConexion: boolean;
}

export const anchosPapel: readonly { puntos: AnchoPuntos; etiqueta: string }[] = Object.freeze([
  { puntos: 576, etiqueta: '80 mm (576 puntos, la mayoría)' },
  { puntos: 512, etiqueta: '80 mm angosto (512 puntos)' },
  { puntos: 384, etiqueta: '58 mm (384 puntos)' },
]);

export const conectoresCajon: readonly { conector: ConectorCajon; etiqueta: string }[] = Object.freeze([
  { conector: 2, etiqueta: 'Conector 2 (casi todos)' },
  { conector: 5, etiqueta: 'Conector 5' },
]);

export const CLAVE_IMPRESORA = 'impresora_tickets';
export const CLAVE_IMPRIMIR_AL_COBRAR = 'imprimir_al_cobrar';
export const CLAVE_CAJON = 'cajon_dinero';

const leerAjuste = leerAjusteDispositivo;

function guardarAjuste(adaptador: AdaptadorDatos, clave: string, valor: string, instante: string): Promise<void> {
  return adaptador.ejecutarLote([sentenciaAjusteDispositivo(clave, valor, instante)]);
}

function jsonO(valor: string | null): unknown {
  if (valor === null) return undefined;
  try {
    return JSON.parse(valor) as unknown;
  } catch {
    return undefined;
  }
}

function esObjeto(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

export function esAnchoPuntos(v: unknown): v is AnchoPuntos {
  return v === 576 || v === 512 || v === 384;
}

function esConector(v: unknown): v is ConectorCajon {
  return v === 2 || v === 5;
}

function ahora(): string {
  return new Date().toISOString();
}

/** Un valor que no se pueda leer como se espera cuenta como no elegido. */
export async function leerImpresoraTickets(adaptador: AdaptadorDatos): Promise<ImpresoraTickets | null> {
  const v = jsonO(await leerAjuste(adaptador, CLAVE_IMPRESORA));
  if (!esObjeto(v) || typeof v.nombre !== 'string' || v.nombre === '' || !esAnchoPuntos(v.anchoPuntos)) return null;
  return { nombre: v.nombre, anchoPuntos: v.anchoPuntos };
}

export async function guardarImpresoraTickets(
  adaptador: AdaptadorDatos,
  impresora: { nombre: string; anchoPuntos: number },
  instante: string = ahora(),
): Promise<void> {
  if (impresora.nombre.trim() === '') throw new Error('Elige una impresora');
  if (!esAnchoPuntos(impresora.anchoPuntos)) throw new Error(`Ancho de papel no válido: ${String(impresora.anchoPuntos)}`);
  const valor = JSON.stringify({ nombre: impresora.nombre, anchoPuntos: impresora.anchoPuntos });
  await guardarAjuste(adaptador, CLAVE_IMPRESORA, valor, instante);
}

/** Solo "no", tal cual, apaga la impresión al cobrar; sin fila se imprime. */
export async function leerImprimirAlCobrar(adaptador: AdaptadorDatos): Promise<boolean> {
  return (await leerAjuste(adaptador, CLAVE_IMPRIMIR_AL_COBRAR)) !== 'no';
}

export async function guardarImprimirAlCobrar(
  adaptador: AdaptadorDatos,
  imprimir: boolean,
  instante: string = ahora(),
): Promise<void> {
  await guardarAjuste(adaptador, CLAVE_IMPRIMIR_AL_COBRAR, imprimir ? 'si' : 'no', instante);
}

export async function leerCajonDinero(adaptador: AdaptadorDatos): Promise<CajonDinero | null> {
  const v = jsonO(await leerAjuste(adaptador, CLAVE_CAJON));
  if (!esObjeto(v) || !esConector(v.conector)) return null;
  return { conector: v.conector };
}

export async function guardarCajonDinero(
  adaptador: AdaptadorDatos,
  cajon: { conector: number } | null,
  instante: string = ahora(),
): Promise<void> {
  if (cajon !== null && !esConector(cajon.conector)) {
    throw new Error(`Conector del cajón no válido: ${String(cajon.conector)}`);
  }
  await guardarAjuste(adaptador, CLAVE_CAJON, cajon === null ? 'null' : JSON.stringify({ conector: cajon.conector }), instante);
}

const esquemaImpresoras = z.array(
  z.object({
    nombre: z.string(),
    driver: z.string(),
    puerto: z.string(),
    predeterminada: z.boolean(),
    sinConexion: z.boolean(),
  }),
);

export async function listarImpresoras(): Promise<Impresora[]> {
  return esquemaImpresoras.parse(await invocar('listar_impresoras', {}));
}

export async function imprimirCrudo(impresora: string, bytes: Uint8Array): Promise<void> {
  await invocar('imprimir_crudo', { impresora, datos: Array.from(bytes) });
}

/** Datos del negocio que salen en los tickets; null es una línea que no se imprime. */
export interface DatosNegocio {
  nombre: string;
  rfc: string | null;
  direccion: string | null;
  telefono: string | null;
  mensajePie: string | null;
}

const SQL_LEER_NEGOCIO =
  'SELECT nombre, rfc, direccion, telefono, mensaje_pie AS mensajePie FROM negocio WHERE id = ?';
const SQL_GUARDAR_NEGOCIO =
  'UPDATE negocio SET nombre = ?, rfc = ?, direccion = ?, telefono = ?, mensaje_pie = ?, version = version + 1 WHERE id = ?';

function textoONulo(v: unknown): string | null {
  return typeof v === 'string' ? v : null;
}

export interface RepositorioNegocio {
  leerDatosNegocio(negocioId: string): Promise<DatosNegocio>;
  guardarDatosNegocio(negocioId: string, datos: DatosNegocio, rastro: Rastro): Promise<void>;
}

export function repositorioNegocio(adaptador: AdaptadorDatos): RepositorioNegocio {
  return {
    async leerDatosNegocio(negocioId) {
      const fila = (await adaptador.consultar(SQL_LEER_NEGOCIO, [negocioId]))[0];
      if (!fila) throw new Error('No se encontró el negocio');
      return {
        nombre: textoONulo(fila.nombre) ?? '',
        rfc: textoONulo(fila.rfc),
        direccion: textoONulo(fila.direccion),
        telefono: textoONulo(fila.telefono),
        mensajePie: textoONulo(fila.mensajePie),
      };
    },
    async guardarDatosNegocio(negocioId, d, rastro) {
      await adaptador.ejecutarLote([
        { sql: SQL_GUARDAR_NEGOCIO, parametros: [d.nombre, d.rfc, d.direccion, d.telefono, d.mensajePie, negocioId] },
        ...sentenciasDeRastro(rastro),
      ]);
    },
  };
}
