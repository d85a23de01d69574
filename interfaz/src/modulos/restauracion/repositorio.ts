// El lado local de la restauración: la tabla de espera con lo bajado, las
// claves del equipo que dicen hasta dónde se llegó y el acomodo en las tablas.
import { z } from 'zod';
import type { AdaptadorBase, Sentencia } from '../../plataforma/baseDatos';
import {
  leerAjustesDispositivo,
  leerNegocioDelEquipo,
  leerPonerseAlDia,
  sentenciaAjusteDispositivo,
  sentenciaBorrarAjustesDispositivo,
} from '../equipo';
import { ordenRestauracion, versionDocumento, type DocumentoSync } from '../nube';
import { sentenciasDocumento } from './repositorioFilas';

export const DOCUMENTOS_POR_ACOMODO = 200;

export type AdaptadorRestauracion = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

export interface EstadoRestauracion {
  negocioId: string | null;
  cursor: number;
  descargada: boolean;
}

export interface Persona {
  id: string;
  nombre: string;
}

/** El usuario de la sesión, con el rol que tiene en la cuenta. */
export interface UsuarioSesion extends Persona {
  /** Llega ya revisado por el contrato de la cuenta; la base lo vuelve a revisar. */
  rol: string;
}

export interface AlmacenRestauracion {
  leerEstado(): Promise<EstadoRestauracion>;
  guardarPagina(pagina: { negocioId: string; documentos: DocumentoSync[]; cursor: number; completa: boolean; ahora: string }): Promise<void>;
  /** Responde cuántos documentos se dejaron fuera por una referencia que nunca llegó. */
  acomodar(opciones: { negocio: Persona; usuario: UsuarioSesion; ahora: string; alAvanzar: (hechos: number, total: number) => void }): Promise<{ omitidos: number }>;
}

const CLAVES_DESCARGA = ['restauracion_negocio', 'restauracion_cursor', 'restauracion_descargada'] as const;


const esquemaEnEspera = z.object({
  entidad: z.string(),
  entidad_id: z.string(),
  orden: z.number().int(),
  creado_en: z.string(),
  datos: z.string(),
});
const esquemaCuenta = z.object({ total: z.number().int() });

const esLlaveForanea = (causa: unknown) => /FOREIGN KEY constraint failed/i.test(causa instanceof Error ? causa.message : String(causa));

const cursorDe = (texto: string | undefined) => {
  const n = texto === undefined ? NaN : Number(texto);
  return Number.isSafeInteger(n) && n >= 0 ? n : null;
};

export function almacenRestauracion(adaptador: AdaptadorRestauracion): AlmacenRestauracion {
  const ajustes = (claves: readonly string[]) => leerAjustesDispositivo(adaptador, claves);

  const sentenciasEnEspera = (filas: z.output<typeof esquemaEnEspera>[], negocioId: string) =>
    filas.flatMap((f) => sentenciasDocumento(f.entidad, JSON.parse(f.datos) as Record<string, unknown>, negocioId));

  /**
   * Escribe los documentos en un lote. Si uno rompe una llave foránea (su
   * referencia nunca llegó), se reintenta uno por uno y los que la rompen se
   * dejan fuera: el resto del negocio se restaura y la restauración no se atora.
   */
  const escribirDocumentos = async (filas: z.output<typeof esquemaEnEspera>[], negocioId: string, despues: Sentencia[] = []): Promise<number> => {
    try {
      await adaptador.ejecutarLote([...sentenciasEnEspera(filas, negocioId), ...despues]);
      return 0;
    } catch (causa) {
      if (!esLlaveForanea(causa)) throw causa;
    }
    let omitidos = 0;
    for (const f of filas) {
      try {
        await adaptador.ejecutarLote(sentenciasEnEspera([f], negocioId));
      } catch (causa) {
        if (!esLlaveForanea(causa)) throw causa;
        omitidos += 1;
      }
    }
    if (despues.length > 0) await adaptador.ejecutarLote(despues);
    return omitidos;
  };

  return {
    async leerEstado() {
      const a = await ajustes([...CLAVES_DESCARGA, 'restauracion_traido_hasta']);
      return {
        negocioId: a.get('restauracion_negocio') ?? null,
        cursor: cursorDe(a.get('restauracion_cursor')) ?? cursorDe(a.get('restauracion_traido_hasta')) ?? 0,
        descargada: a.get('restauracion_descargada') === 'si',
      };
    },

    async guardarPagina({ negocioId, documentos, cursor, completa, ahora }) {
      // Un documento visto dos veces se queda con su versión más alta.
      const sentencias: Sentencia[] = documentos.map((d) => {
        const datos = d.datos as Record<string, unknown>;
        const id = String(d.entidad === 'negocio' ? negocioId : datos.id);
        return {
          sql:
            'INSERT INTO restauracion_documento (entidad, entidad_id, negocio_id, version, orden, creado_en, datos) VALUES (?, ?, ?, ?, ?, ?, ?) ' +
            'ON CONFLICT (entidad, entidad_id) DO UPDATE SET version = excluded.version, datos = excluded.datos ' +
            'WHERE excluded.version > restauracion_documento.version',
          parametros: [d.entidad, id, negocioId, versionDocumento(datos), ordenRestauracion[d.entidad], String(datos.creadoEn ?? ''), JSON.stringify(datos)],
        };
      });
      sentencias.push(sentenciaAjusteDispositivo('restauracion_negocio', negocioId, ahora), sentenciaAjusteDispositivo('restauracion_cursor', String(cursor), ahora));
      if (completa) sentencias.push(sentenciaAjusteDispositivo('restauracion_descargada', 'si', ahora));
      await adaptador.ejecutarLote(sentencias);
    },

    async acomodar({ negocio, usuario, ahora, alAvanzar }) {
      const n = negocio.id;
      const [cuenta] = await adaptador.consultar('SELECT count(*) AS total FROM restauracion_documento WHERE negocio_id = ?', [n]);
      const total = esquemaCuenta.parse(cuenta).total;
      const columnas = 'entidad, entidad_id, orden, creado_en, datos';

      // Negocio, roles y usuarios van juntos con el negocio y el usuario de la
      // sesión, por si su documento no llegó; con su rol de verdad, nunca otro.
      const primeros = (
        await adaptador.consultar(
          `SELECT ${columnas} FROM restauracion_documento WHERE negocio_id = ? AND orden <= 2 ORDER BY orden, creado_en, entidad_id`,
          [n],
        )
      ).map((f) => esquemaEnEspera.parse(f));
      let omitidos = await escribirDocumentos(primeros, n, [
        { sql: 'INSERT INTO negocio (id, nombre, creado_en) VALUES (?, ?, ?) ON CONFLICT (id) DO NOTHING', parametros: [n, negocio.nombre, ahora] },
        {
          sql: 'INSERT INTO usuario (id, negocio_id, nombre, rol, creado_en) VALUES (?, ?, ?, ?, ?) ON CONFLICT (id) DO NOTHING',
          parametros: [usuario.id, n, usuario.nombre, usuario.rol, ahora],
        },
      ]);
      let hechos = primeros.length;
      alAvanzar(hechos, total);

      // Recorrido por llave sobre el índice de espera: la memoria no crece con el negocio.
      let ultima: { orden: number; creado_en: string; entidad_id: string } = { orden: 2, creado_en: '\uffff', entidad_id: '\uffff' };
      for (;;) {
        const pagina = (
          await adaptador.consultar(
            `SELECT ${columnas} FROM restauracion_documento WHERE negocio_id = ? AND (orden, creado_en, entidad_id) > (?, ?, ?) ` +
              'ORDER BY orden, creado_en, entidad_id LIMIT ?',
            [n, ultima.orden, ultima.creado_en, ultima.entidad_id, DOCUMENTOS_POR_ACOMODO],
          )
        ).map((f) => esquemaEnEspera.parse(f));
        const fin = pagina.at(-1);
        if (!fin) break;
        omitidos += await escribirDocumentos(pagina, n);
        hechos += pagina.length;
        alAvanzar(hechos, total);
        ultima = fin;
      }

      const a = await ajustes(['restauracion_cursor', 'negocio_id']);
      const [clases] = await adaptador.consultar(
        "SELECT EXISTS (SELECT 1 FROM restauracion_documento WHERE negocio_id = ? AND entidad = 'rol') AS roles, " +
          "EXISTS (SELECT 1 FROM restauracion_documento WHERE negocio_id = ? AND entidad = 'unidad') AS unidades",
        [n, n],
      );
      const hay = z.object({ roles: z.number(), unidades: z.number() }).parse(clases);
      const cierre: Sentencia[] = [
        sentenciaAjusteDispositivo('restaurado_en', ahora, ahora),
        sentenciaAjusteDispositivo('negocio_y_dueno_encolados', n, ahora),
      ];
      const traido = a.get('restauracion_cursor');
      if (traido !== undefined) cierre.push(sentenciaAjusteDispositivo('restauracion_traido_hasta', traido, ahora));
      if (!a.has('negocio_id')) cierre.push(sentenciaAjusteDispositivo('negocio_id', n, ahora));
      if (hay.roles) cierre.push(sentenciaAjusteDispositivo('roles_base_creados', n, ahora));
      if (hay.unidades) cierre.push(sentenciaAjusteDispositivo('unidades_base_creadas', n, ahora));
      cierre.push(
        { sql: 'DELETE FROM restauracion_documento WHERE negocio_id = ?', parametros: [n] },
        sentenciaBorrarAjustesDispositivo(CLAVES_DESCARGA),
      );
      await adaptador.ejecutarLote(cierre);
      return { omitidos };
    },
  };
}

// ------------------------------------------------------- ponerse al día

export type NecesidadRestauracion = 'primera' | 'ponerse_al_dia' | null;

/**
 * Si el equipo debe bajar el negocio de la sesión: por primera vez cuando no hay
 * negocio local (la clave `negocio_id` unida a su fila), o para ponerse al día
 * cuando la marca `ponerse_al_dia` nombra al negocio de la sesión.
 */
export async function leerNecesidadRestauracion(
  adaptador: Pick<AdaptadorBase, 'consultar'>,
  negocioSesionId: string,
): Promise<NecesidadRestauracion> {
  const [negocio, ponerseAlDia] = await Promise.all([leerNegocioDelEquipo(adaptador), leerPonerseAlDia(adaptador)]);
  if (negocio === null) return 'primera';
  return ponerseAlDia === negocioSesionId ? 'ponerse_al_dia' : null;
}
