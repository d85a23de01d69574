// Cómo se escribe cada documento bajado de la nube en las tablas del negocio,
// según la declaración de cada tabla: qué columnas y listas, con qué regla de
// escritura y con qué guardas para no romper las reglas locales (nombres
// repetidos, códigos ocupados, llaves naturales).
import type { Sentencia, ValorSql } from '../../plataforma/baseDatos';
import { campoDeColumna, columnasRestauradas, tablaSync } from '../nube';
import { nombreRepetido } from './reglas';

type Datos = Record<string, unknown>;


function convertir(valor: unknown): ValorSql {
  if (valor === undefined || valor === null) return null;
  if (valor === true) return 1;
  if (valor === false) return 0;
  if (typeof valor === 'number' || typeof valor === 'string') return valor;
  return JSON.stringify(valor);
}

const filasDe = (datos: Datos, campo: string): Datos[] => {
  const v = datos[campo];
  return Array.isArray(v) ? (v as Datos[]) : [];
};

// El paquete viaja como objeto y se guarda en las columnas presentacion_*.
function aplanarPaquete(fila: Datos): Datos {
  const p = fila.presentacion as Datos | null | undefined;
  const { presentacion: _omitido, ...resto } = fila;
  if (p == null) return resto;
  return {
    ...resto,
    presentacionId: p.id,
    presentacionNombre: p.nombre,
    presentacionFactorMilesimas: p.factorMilesimas,
    presentacionCantidad: p.cantidad,
    presentacionPrecioCentavos: p.precioCentavos,
  };
}

/** Una fila: los valores fijos mandan; lo demás sale del campo del mismo nombre en camello. */
export function sentenciaFila(tabla: string, fila: Datos, fijos: Record<string, ValorSql>): Sentencia {
  const t = tablaSync(tabla);
  const columnas = columnasRestauradas(tabla);
  const campos = t.paquete ? aplanarPaquete(fila) : fila;
  const valores = columnas.map((c): ValorSql => {
    if (c in fijos) return fijos[c] ?? null;
    const v = convertir(campos[campoDeColumna(c)]);
    return v === null ? (t.predeterminados?.[c] ?? null) : v;
  });
  const valor = (c: string) => valores[columnas.indexOf(c)] ?? null;
  const id = valor('id');
  const negocioId = tabla === 'negocio' ? id : valor('negocio_id');
  const viva = !t.columnas.includes('anulado_en') || valor('anulado_en') === null;

  // Las guardas se evalúan dentro de la sentencia, contra lo que ya hay escrito.
  const expresiones: string[] = [];
  const parametros: ValorSql[] = [];
  for (const c of columnas) {
    const v = valor(c);
    if (c === 'nombre' && t.nombre && viva && typeof v === 'string') {
      const comparar = t.nombre.sinMayusculas ? 'nombre = ? COLLATE NOCASE' : 'nombre = ?';
      const mismoArticulo = t.nombre.porArticulo ? ' AND articulo_id IS ?' : '';
      expresiones.push(
        `CASE WHEN EXISTS (SELECT 1 FROM ${tabla} WHERE negocio_id = ? AND id <> ? AND anulado_en IS NULL AND ${comparar}${mismoArticulo}) THEN ? ELSE ? END`,
      );
      parametros.push(negocioId, id, v, ...(t.nombre.porArticulo ? [valor('articulo_id')] : []), nombreRepetido(v, String(id), t.nombre.maximo), v);
    } else if (c === 'codigo' && t.codigo && viva && v !== null) {
      expresiones.push(
        `CASE WHEN EXISTS (SELECT 1 FROM ${tabla} WHERE negocio_id = ? AND id <> ? AND anulado_en IS NULL AND codigo = ?) THEN NULL ELSE ? END`,
      );
      parametros.push(negocioId, id, v, v);
    } else {
      expresiones.push('?');
      parametros.push(v);
    }
  }

  let condicion = '1';
  if (t.llave && t.llave.columnas.every((c) => valor(c) !== null) && (!t.llave.soloVivas || viva)) {
    const iguales = t.llave.columnas.map((c) => `${c} = ?`).join(' AND ');
    condicion = `NOT EXISTS (SELECT 1 FROM ${tabla} WHERE negocio_id = ? AND id <> ?${t.llave.soloVivas ? ' AND anulado_en IS NULL' : ''} AND ${iguales})`;
    parametros.push(negocioId, id, ...t.llave.columnas.map(valor));
  }

  const alChocar =
    t.modo === 'si_falta'
      ? 'DO NOTHING'
      : `DO UPDATE SET ${columnas
          .filter((c) => c !== 'id')
          .map((c) => `${c} = excluded.${c}`)
          .join(', ')} WHERE excluded.version > ${tabla}.version`;
  return {
    sql: `INSERT INTO ${tabla} (${columnas.join(', ')}) SELECT ${expresiones.join(', ')} WHERE ${condicion} ON CONFLICT (id) ${alChocar}`,
    parametros,
  };
}

/**
 * Las sentencias de un documento: su fila y después las de sus listas, que
 * reciben del registro las columnas de enlace que no viajan.
 */
export function sentenciasDocumento(entidad: string, datos: Datos, negocioId: string): Sentencia[] {
  const t = tablaSync(entidad);
  const propios: Record<string, ValorSql> = t.columnas.includes('negocio_id') ? { negocio_id: negocioId } : { id: negocioId };
  const listas = (t.listas ?? []).flatMap((l) => {
    const deLista = tablaSync(l.tabla).enlaces ?? [];
    const fijos: Record<string, ValorSql> = { negocio_id: negocioId };
    for (const [hija, padre] of Object.entries(l.enlace)) if (deLista.includes(hija)) fijos[hija] = convertir(datos[campoDeColumna(padre)]);
    return filasDe(datos, l.campo).map((f) => sentenciaFila(l.tabla, f, fijos));
  });
  return [sentenciaFila(entidad, datos, propios), ...listas];
}
