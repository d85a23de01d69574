// Traer el negocio de la nube a este equipo: bajar por páginas a la tabla de
// espera (se retoma donde quedó) y después acomodar en las tablas.
import type { ErrorCliente, ResultadoApi } from '../nube';
import type { PaginaCambios } from '../nube';
import { validarDocumentoSync, type DocumentoSync } from '../nube';
import { instantesEnUtc } from './reglas';
import type { AlmacenRestauracion, Persona, UsuarioSesion } from './repositorio';

export type MotivoFallo = 'sin_conexion' | 'servidor' | 'datos_invalidos' | 'base_local';

export type ResultadoRestauracion =
  /** `omitidos`: documentos que se dejaron fuera porque su referencia nunca llegó; la restauración siempre lo dice. */
  | { tipo: 'restaurado'; omitidos?: number }
  | { tipo: 'sin_datos' }
  | { tipo: 'otro_negocio' }
  | { tipo: 'fallo'; motivo: MotivoFallo };

export interface OpcionesRestauracion {
  almacen: AlmacenRestauracion;
  descargar: (cursor: number) => Promise<ResultadoApi<PaginaCambios, ErrorCliente>>;
  negocio: Persona;
  usuario: UsuarioSesion;
  reloj: () => Date;
  alAvanzar: (porcentaje: number) => void;
  registrar?: (mensaje: string, detalle?: unknown) => void;
}

class FalloLocal extends Error {}

const local = async <T>(trabajo: () => Promise<T>): Promise<T> => {
  try {
    return await trabajo();
  } catch (causa) {
    throw new FalloLocal(String(causa));
  }
};

async function restaurar(o: OpcionesRestauracion): Promise<ResultadoRestauracion> {
  const registrar = o.registrar ?? ((mensaje: string, detalle?: unknown) => console.error(mensaje, detalle));
  let ultimo = -1;
  // Solo enteros, nunca pasa de 100 ni baja.
  const avanzar = (valor: number) => {
    const p = Math.min(100, Math.floor(valor));
    if (p <= ultimo) return;
    ultimo = p;
    o.alAvanzar(p);
  };
  const ahora = () => o.reloj().toISOString();

  try {
    const estado = await local(() => o.almacen.leerEstado());
    if (estado.negocioId !== null && estado.negocioId !== o.negocio.id) return { tipo: 'otro_negocio' };

    if (!estado.descargada) {
      let cursor = estado.cursor;
      for (;;) {
        const r = await o.descargar(cursor);
        if (!r.ok) return { tipo: 'fallo', motivo: r.error.tipo === 'sin_conexion' ? 'sin_conexion' : 'servidor' };
        const pagina = r.datos;
        if (estado.negocioId === null && cursor === 0 && pagina.cambios.length === 0 && !pagina.hayMas) return { tipo: 'sin_datos' };

        // Toda la página se revisa antes de guardar nada de ella.
        const documentos: DocumentoSync[] = [];
        for (const cambio of pagina.cambios) {
          const revision = validarDocumentoSync({ entidad: cambio.entidad, datos: cambio.datos });
          if (!revision.ok) {
            registrar('Restauración: documento que no pasa el esquema', {
              entidad: cambio.entidad,
              rutas: revision.problemas.map((p) => p.ruta.join('.')),
            });
            return { tipo: 'fallo', motivo: 'datos_invalidos' };
          }
          const duenoDoc = cambio.entidad === 'negocio' ? cambio.datos.id : cambio.datos.negocioId;
          if (duenoDoc !== o.negocio.id) {
            registrar('Restauración: documento de otro negocio', { entidad: cambio.entidad });
            return { tipo: 'fallo', motivo: 'datos_invalidos' };
          }
          documentos.push(instantesEnUtc(revision.documento));
        }
        if (pagina.hayMas && pagina.cursor <= cursor) return { tipo: 'fallo', motivo: 'servidor' };

        await local(() =>
          o.almacen.guardarPagina({ negocioId: o.negocio.id, documentos, cursor: pagina.cursor, completa: !pagina.hayMas, ahora: ahora() }),
        );
        cursor = pagina.cursor;
        const tope = pagina.ultimoCursor;
        if (tope !== undefined && tope > 0) avanzar((Math.min(cursor, tope) / tope) * 90);
        if (!pagina.hayMas) break;
      }
    }

    avanzar(90);
    const { omitidos } = await local(() =>
      o.almacen.acomodar({
        negocio: o.negocio,
        usuario: o.usuario,
        ahora: ahora(),
        alAvanzar: (hechos, total) => avanzar(total === 0 ? 90 : 90 + (hechos / total) * 10),
      }),
    );
    avanzar(100);
    if (omitidos > 0) registrar('Restauración: documentos dejados fuera por una referencia que no llegó', { omitidos });
    return { tipo: 'restaurado', omitidos };
  } catch (error) {
    if (!(error instanceof FalloLocal)) throw error;
    registrar('No se pudo guardar la restauración en este equipo', error.message);
    return { tipo: 'fallo', motivo: 'base_local' };
  }
}

let enCurso: Promise<ResultadoRestauracion> | null = null;

/** A lo más una restauración a la vez: quien llega mientras corre recibe la misma. */
export function restaurarDesdeNube(opciones: OpcionesRestauracion): Promise<ResultadoRestauracion> {
  if (enCurso) return enCurso;
  const corrida = restaurar(opciones).finally(() => {
    enCurso = null;
  });
  enCurso = corrida;
  return corrida;
}
