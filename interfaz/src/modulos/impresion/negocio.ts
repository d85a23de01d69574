// Los datos del negocio que se imprimen: se limpian, se revisan y se cambian con su permiso y
// su bitácora. Los largos cuentan caracteres como los cuenta SQLite (puntos de código).
import {
  ErrorDominio,
  armarRastro,
  errorSinPermiso,
  exigirPermiso,
  type ContextoAccion,
  type Dependencias,
} from '../../nucleo';
import { repositorioNegocio, type AdaptadorDatos, type DatosNegocio, type RepositorioNegocio } from './repositorio';

export type { DatosNegocio } from './repositorio';

export const claveNegocio = 'configuracion.negocio';
export const LARGO_NOMBRE_NEGOCIO = 120;
export const LARGOS_NEGOCIO = Object.freeze({ rfc: 13, direccion: 200, telefono: 30, mensajePie: 200 });
/** Lo que deja escribir el campo del RFC: los blancos y guiones se quitan al guardar. */
export const LARGO_CAMPO_RFC = 16;

export const datosNegocioVacios = Object.freeze({ rfc: null, direccion: null, telefono: null, mensajePie: null });

/** Tres o cuatro letras, año, mes, día y tres letras o dígitos de homoclave. */
export const patronRfc = /^[A-ZÑ&]{3,4}[0-9]{2}(0[1-9]|1[0-2])(0[1-9]|[12][0-9]|3[01])[A-Z0-9]{3}$/u;

export function largoTexto(texto: string): number {
  let n = 0;
  for (const _ of texto) n++;
  return n;
}

/** Recorta y deja un solo blanco en cada racha interior; lo vacío es null. */
export function limpiarTexto(texto: string | null | undefined): string | null {
  if (texto == null) return null;
  const limpio = texto.trim().replace(/\s+/gu, ' ');
  return limpio === '' ? null : limpio;
}

/** Lo que escribe el usuario: los opcionales pueden venir vacíos o faltar. */
export interface DatosNegocioEscritos {
  nombre: string;
  rfc?: string | null;
  direccion?: string | null;
  telefono?: string | null;
  mensajePie?: string | null;
}

export function validarDatosNegocio(escritos: DatosNegocioEscritos): DatosNegocio {
  const nombre = limpiarTexto(escritos.nombre);
  if (nombre === null || largoTexto(nombre) > LARGO_NOMBRE_NEGOCIO) {
    throw new ErrorDominio('nombre_negocio_invalido', 'El nombre debe tener de 1 a 120 caracteres');
  }
  const rfcLimpio = limpiarTexto(escritos.rfc)?.toLocaleUpperCase('es-MX').replace(/[\s-]/gu, '') ?? null;
  const rfc = rfcLimpio === '' ? null : rfcLimpio;
  if (rfc !== null && !patronRfc.test(rfc)) throw new ErrorDominio('rfc_invalido', `RFC inválido: ${rfc}`);
  const datos: DatosNegocio = {
    nombre,
    rfc,
    direccion: limpiarTexto(escritos.direccion),
    telefono: limpiarTexto(escritos.telefono),
    mensajePie: limpiarTexto(escritos.mensajePie),
  };
  for (const clave of ['rfc', 'direccion', 'telefono', 'mensajePie'] as const) {
    const valor = datos[clave];
    const limite = LARGOS_NEGOCIO[clave];
    if (valor !== null && largoTexto(valor) > limite) {
      throw new ErrorDominio('dato_negocio_muy_largo', `${clave} pasa de ${limite} caracteres`);
    }
  }
  return datos;
}

const CAMPOS = ['nombre', 'rfc', 'direccion', 'telefono', 'mensajePie'] as const;
export type CampoNegocio = (typeof CAMPOS)[number];

export interface EntradaCambiarDatosNegocio extends ContextoAccion {
  datos: DatosNegocioEscritos;
}

/** Cambia los datos del negocio; solo el dueño cambia el nombre. Sin cambios no escribe nada. */
export async function cambiarDatosNegocio(
  entrada: EntradaCambiarDatosNegocio,
  dependencias: Dependencias<RepositorioNegocio>,
): Promise<{ cambios: CampoNegocio[] }> {
  const { datos: escritos, ...contexto } = entrada;
  const permisos = await exigirPermiso(contexto, dependencias.usuarios, claveNegocio);
  const nuevos = validarDatosNegocio(escritos);
  const guardados = await dependencias.repositorio.leerDatosNegocio(contexto.negocioId);
  const cambios = CAMPOS.filter((c) => guardados[c] !== nuevos[c]);
  if (cambios.length === 0) return { cambios };
  if (cambios.includes('nombre') && !permisos.esDueno) throw errorSinPermiso();
  const antes: Record<string, string> = {};
  const despues: Record<string, string> = {};
  for (const c of cambios) {
    antes[c] = guardados[c] ?? '';
    despues[c] = nuevos[c] ?? '';
  }
  const rastro = armarRastro(contexto, dependencias, {
    accion: 'cambiar_datos_negocio',
    entidad: 'negocio',
    entidadId: contexto.negocioId,
    operacion: 'actualizar',
    valorAnterior: antes,
    valorNuevo: despues,
  });
  await dependencias.repositorio.guardarDatosNegocio(contexto.negocioId, nuevos, rastro);
  return { cambios };
}

/** Para imprimir: si no se pueden leer, el ticket sale igual con el nombre solo. */
export async function leerDatosTicket(
  adaptador: AdaptadorDatos,
  negocio: { id: string; nombre: string },
): Promise<DatosNegocio> {
  try {
    return await repositorioNegocio(adaptador).leerDatosNegocio(negocio.id);
  } catch (error) {
    console.error('No se pudieron leer los datos del ticket', error);
    return { nombre: negocio.nombre, ...datosNegocioVacios };
  }
}
