// Arma cada documento de la nube con las filas de hoy: el registro por negocio
// e id y sus listas por negocio y enlace, cada una por `creado_en` y luego
// `id`. Qué columnas, qué listas y cómo viaja cada valor sale de la declaración
// de cada tabla. No revisa nada: lo que no cumpla el contrato lo rechaza
// después la validación, con su motivo, en lugar de perderse aquí.
import type { AdaptadorBase, Fila, ValorColumna } from '../../plataforma/baseDatos';
import { entidadesSync, type EntidadSync } from './documentos';
import { COLUMNA_PRECIO_PAQUETE, COLUMNAS_PAQUETE, COLUMNAS_SI_NO, campoDeColumna, columnasSubida, tablaSync, type ListaDocumento } from './tablas';

export type AdaptadorNube = Pick<AdaptadorBase, 'consultar'>;

/** Un documento tal como salió de las tablas, todavía sin revisar. */
export interface DocumentoArmado {
  entidad: EntidadSync;
  datos: Record<string, unknown>;
}

type Datos = Record<string, unknown>;

/** El JSON guardado; si no se puede leer se queda el texto y la validación lo rechaza. */
function valorGuardado(texto: ValorColumna): unknown {
  if (typeof texto !== 'string') return texto;
  try {
    return JSON.parse(texto) as unknown;
  } catch {
    return texto;
  }
}

/** Una fila como viaja: campos en camello, 1/0 como sí/no, JSON leído, opcionales fuera y el paquete junto. */
function aCampos(tabla: string, fila: Fila): Datos {
  const t = tablaSync(tabla);
  const json = new Set(t.json ?? []);
  const paquete: readonly string[] = t.paquete ? [...COLUMNAS_PAQUETE, ...(t.paquete.conPrecio ? [COLUMNA_PRECIO_PAQUETE] : [])] : [];
  const fuera = new Set(paquete);
  for (const [primera, ...resto] of t.opcionales ?? []) {
    if (primera !== undefined && fila[primera] === null) for (const c of [primera, ...resto]) fuera.add(c);
  }
  const datos: Datos = {};
  for (const [columna, valor] of Object.entries(fila)) {
    if (fuera.has(columna)) continue;
    if (COLUMNAS_SI_NO.has(columna) && (valor === 0 || valor === 1)) datos[campoDeColumna(columna)] = valor === 1;
    else datos[campoDeColumna(columna)] = json.has(columna) ? valorGuardado(valor) : valor;
  }
  if (t.paquete) {
    // La foto del paquete del renglón, o nada si falta alguna de sus columnas.
    const completo = COLUMNAS_PAQUETE.every((c) => fila[c] !== null && fila[c] !== undefined);
    if (completo) {
      datos.presentacion = {
        id: fila.presentacion_id,
        nombre: fila.presentacion_nombre,
        factorMilesimas: fila.presentacion_factor_milesimas,
        cantidad: fila.presentacion_cantidad,
        ...(t.paquete.conPrecio ? { precioCentavos: fila[COLUMNA_PRECIO_PAQUETE] } : {}),
      };
    } else if (!t.paquete.ausenteSiNo) {
      datos.presentacion = null;
    }
  }
  return datos;
}

/** Los tipos que separan las filas de la lista de las de otro documento con el mismo enlace, si los hay. */
function soloSusTipos(l: ListaDocumento): readonly string[] | undefined {
  return l.separaPorTipo ? l.tipos : undefined;
}

/** Las filas de una lista del registro; los nombres de tabla y columna son de la declaración, los valores van como parámetros. */
async function leerLista(adaptador: AdaptadorNube, l: ListaDocumento, negocioId: string, registro: Fila): Promise<Datos[]> {
  const enlaces = Object.entries(l.enlace);
  const tipos = soloSusTipos(l);
  const condiciones = [...enlaces.map(([hija]) => `${hija} = ?`), ...(tipos ? [`tipo IN (${tipos.map(() => '?').join(', ')})`] : [])];
  const parametros = [negocioId, ...enlaces.map(([, padre]) => registro[padre] ?? null), ...(tipos ?? [])];
  const filas = await adaptador.consultar(
    `SELECT ${columnasSubida(l.tabla, true).join(', ')} FROM ${l.tabla} WHERE negocio_id = ? AND ${condiciones.join(' AND ')} ORDER BY creado_en, id`,
    parametros,
  );
  return filas.map((f) => aCampos(l.tabla, f));
}

/**
 * El documento de (`entidad`, `id`) del negocio armado con las filas actuales,
 * o null si el registro ya no existe.
 */
export async function leerDocumentoSync(
  adaptador: AdaptadorNube,
  negocioId: string,
  entidad: EntidadSync,
  id: string,
): Promise<DocumentoArmado | null> {
  const t = tablaSync(entidad);
  const columnas = columnasSubida(entidad);
  // El negocio no lleva negocio_id: solo el propio, otro id cuenta como inexistente.
  const deNegocio = t.columnas.includes('negocio_id');
  if (!deNegocio && id !== negocioId) return null;
  const [registro] = await adaptador.consultar(
    `SELECT ${columnas.join(', ')} FROM ${entidad} WHERE ${deNegocio ? 'negocio_id = ? AND ' : ''}id = ?`,
    deNegocio ? [negocioId, id] : [id],
  );
  if (registro === undefined) return null;
  const datos = aCampos(entidad, registro);
  const listas = await Promise.all((t.listas ?? []).map((l) => leerLista(adaptador, l, negocioId, registro)));
  (t.listas ?? []).forEach((l, i) => {
    const filas = listas[i] ?? [];
    if (filas.length > 0 || !l.vaciaNoViaja) datos[l.campo] = filas;
  });
  return { entidad, datos };
}

/** El documento que lleva una fila: su clase y su id, o el motivo por el que no se sabe. */
export type RaizSync = { entidad: EntidadSync; id: string } | 'no_existe' | `sin_${EntidadSync}`;

/** Las listas de documento en que puede viajar una fila de `tabla`, con la clase del documento que la lleva. */
function listasQueLlevan(tabla: string): { raiz: EntidadSync; lista: ListaDocumento }[] {
  return entidadesSync.flatMap((raiz) => (tablaSync(raiz).listas ?? []).filter((l) => l.tabla === tabla).map((lista) => ({ raiz, lista })));
}

/**
 * El documento en que sube el registro (`entidad`, `id`): el suyo propio, o el
 * que lo lleva en una de sus listas según sus columnas de enlace y su tipo. Una
 * fila enlazada cuyo documento no se encuentra uno a uno no se sube suelta.
 */
export async function leerRaizSync(adaptador: AdaptadorNube, negocioId: string, entidad: EntidadSync, id: string): Promise<RaizSync> {
  const contenedoras = listasQueLlevan(entidad);
  if (contenedoras.length === 0) return { entidad, id };
  const columnas = new Set(contenedoras.flatMap(({ lista }) => [...Object.keys(lista.enlace), ...(soloSusTipos(lista) ? ['tipo'] : [])]));
  const [fila] = await adaptador.consultar(`SELECT ${[...columnas].join(', ')} FROM ${entidad} WHERE negocio_id = ? AND id = ?`, [negocioId, id]);
  if (fila === undefined) return 'no_existe';
  let sinDocumento: RaizSync | null = null;
  for (const { raiz, lista } of contenedoras) {
    const pares = Object.entries(lista.enlace);
    if (pares.some(([hija]) => fila[hija] === null || fila[hija] === undefined)) continue;
    const tipos = soloSusTipos(lista);
    if (tipos && !tipos.includes(String(fila.tipo))) {
      sinDocumento = `sin_${raiz}`;
      continue;
    }
    const [porId] = pares;
    if (pares.length === 1 && porId !== undefined && porId[1] === 'id') return { entidad: raiz, id: String(fila[porId[0]]) };
    // Enlazada por otras columnas (la devolución: la venta y el instante): debe haber un solo documento así.
    const encontrados = await adaptador.consultar(
      `SELECT id FROM ${raiz} WHERE negocio_id = ? AND ${pares.map(([, padre]) => `${padre} = ?`).join(' AND ')}`,
      [negocioId, ...pares.map(([hija]) => fila[hija] ?? null)],
    );
    const [unico] = encontrados;
    return encontrados.length === 1 && unico !== undefined ? { entidad: raiz, id: String(unico.id) } : `sin_${raiz}`;
  }
  return sinDocumento ?? { entidad, id };
}
