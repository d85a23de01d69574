// Cómo se escribe cada documento bajado de la nube en las tablas del negocio:
// qué columnas, con qué regla de escritura y con qué guardas para no romper las
// reglas locales (nombres repetidos, códigos ocupados, llaves naturales).
import type { Sentencia, ValorSql } from '../../plataforma/baseDatos';
import { tablas } from '../nube';


type Datos = Record<string, unknown>;

const aCamello = (columna: string) => columna.replace(/_([a-z])/g, (_, letra: string) => letra.toUpperCase());

function convertir(valor: unknown): ValorSql {
  if (valor === undefined || valor === null) return null;
  if (valor === true) return 1;
  if (valor === false) return 0;
  if (typeof valor === 'number' || typeof valor === 'string') return valor;
  return JSON.stringify(valor);
}

const lista = (datos: Datos, campo: string): Datos[] => {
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

const PREDETERMINADOS: Readonly<Record<string, Record<string, ValorSql>>> = {
  negocio: { vender_sin_existencias: 1 },
  articulo: { tiene_caducidad: 0 },
  presentacion: { se_vende: 1 },
  detalle_venta: { ahorro_centavos: 0 },
};

/** El sufijo de un nombre que choca con otro vivo: cabe en el máximo con los 4 últimos caracteres del id. */
export function nombreRepetido(nombre: string, id: string, maximo: number): string {
  const sufijo = ` (repetido ${[...id].slice(-4).join('')})`;
  return [...nombre].slice(0, Math.max(0, maximo - sufijo.length)).join('') + sufijo;
}

/** Una fila: los valores fijos mandan; lo demás sale del campo del mismo nombre en camello. */
export function sentenciaFila(tabla: string, fila: Datos, fijos: Record<string, ValorSql>): Sentencia {
  const t = tablas[tabla];
  if (!t) throw new Error(`Tabla sin reglas de restauración: ${tabla}`);
  const columnas = [...t.columnas, 'creado_en', 'version'];
  const valores = columnas.map((c): ValorSql => {
    if (c in fijos) return fijos[c] ?? null;
    const v = convertir(fila[aCamello(c)]);
    return v === null ? (PREDETERMINADOS[tabla]?.[c] ?? null) : v;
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

/** Las sentencias de un documento: su fila y después las de sus listas. */
export function sentenciasDocumento(entidad: string, datos: Datos, negocioId: string): Sentencia[] {
  const n = { negocio_id: negocioId };
  const id = convertir(datos.id);
  const hijas = (tabla: string, campo: string, fijos: Record<string, ValorSql>, armar: (f: Datos) => Datos = (f) => f) =>
    lista(datos, campo).map((f) => sentenciaFila(tabla, armar(f), { ...n, ...fijos }));
  const movimientos = (fijos: Record<string, ValorSql>) => [
    ...hijas('movimiento_inventario', 'movimientosInventario', fijos),
    ...hijas('movimiento_efectivo', 'movimientosEfectivo', fijos),
    ...hijas('movimiento_fiado', 'movimientosFiado', fijos),
  ];
  switch (entidad) {
    case 'negocio':
      return [sentenciaFila('negocio', datos, { id: negocioId })];
    case 'rol':
      return [sentenciaFila('rol', datos, n), ...hijas('permiso_rol', 'permisos', { rol_id: id })];
    case 'articulo':
      return [
        sentenciaFila('articulo', datos, n),
        ...hijas('presentacion', 'presentaciones', { articulo_id: id }),
        ...hijas('precio_cantidad', 'preciosCantidad', { articulo_id: id }),
        ...hijas('precio_lista', 'preciosLista', { articulo_id: id }),
      ];
    case 'promocion':
      return [sentenciaFila('promocion', datos, n), ...hijas('promocion_producto', 'productos', { promocion_id: id })];
    case 'venta':
      return [
        sentenciaFila('venta', datos, n),
        ...hijas('detalle_venta', 'detalles', { venta_id: id }, aplanarPaquete),
        ...hijas('cobro', 'cobros', { venta_id: id }),
        ...movimientos({ venta_id: id }),
      ];
    case 'devolucion':
      return [
        sentenciaFila('devolucion', datos, n),
        ...hijas('devolucion_detalle', 'detalles', { devolucion_id: id }),
        ...movimientos({ venta_id: convertir(datos.ventaId) }),
      ];
    case 'gasto':
      return [sentenciaFila('gasto', datos, n), ...hijas('movimiento_efectivo', 'movimientosEfectivo', { gasto_id: id })];
    case 'compra':
      return [
        sentenciaFila('compra', datos, n),
        ...hijas('renglon_compra', 'renglones', { compra_id: id }, aplanarPaquete),
        ...hijas('movimiento_inventario', 'movimientosInventario', { compra_id: id }),
        ...hijas('movimiento_efectivo', 'movimientosEfectivo', { compra_id: id }),
        ...hijas('movimiento_proveedor', 'movimientosProveedor', { compra_id: id }),
      ];
    case 'cotizacion':
      return [sentenciaFila('cotizacion', datos, n), ...hijas('renglon_cotizacion', 'renglones', { cotizacion_id: id }, aplanarPaquete)];
    case 'abono_proveedor':
      return [
        sentenciaFila('abono_proveedor', datos, n),
        ...hijas('movimiento_proveedor', 'movimientosProveedor', { abono_proveedor_id: id }),
        ...hijas('movimiento_efectivo', 'movimientosEfectivo', { abono_proveedor_id: id }),
      ];
    default:
      return [sentenciaFila(entidad, datos, n)];
  }
}
