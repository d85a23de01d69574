// El libro de un reporte: título, negocio y periodo arriba, los títulos de
// columna fijos al desplazarse y números de verdad con su formato.
import { bytesLibro, type CeldaHoja, type EstiloCelda } from '../../../nucleo/xlsx';
import type { CeldaReporte, TablaReporte, TipoColumna } from '../catalogo/tabla';
import { textoCelda, valorArchivo } from './valores';

const FORMATO: Record<TipoColumna, string> = {
  pesos: '$#,##0.00',
  cantidad: 'General',
  porcentaje: '0.00"%"',
  entero: '#,##0',
  texto: 'General',
};

function celda(valor: CeldaReporte, tipo: TipoColumna, negrita: boolean): CeldaHoja {
  if (valor === null) return null;
  const estilo: EstiloCelda = negrita ? { negrita } : {};
  if (typeof valor === 'string') return { texto: valor, estilo };
  return { numero: Number(valorArchivo(valor, tipo)), estilo: { ...estilo, formato: FORMATO[tipo] } };
}

function anchoColumna(tabla: TablaReporte, i: number): number {
  const columna = tabla.columnas[i];
  if (!columna) return 10;
  let largo = [...columna.titulo].length;
  for (const fila of tabla.total ? [...tabla.filas, tabla.total] : tabla.filas) {
    largo = Math.max(largo, [...textoCelda(fila[i] ?? null, columna.tipo)].length);
  }
  return Math.min(45, Math.max(10, largo) + 2);
}

export function bytesXlsx(tabla: TablaReporte, nombreNegocio: string): Uint8Array {
  const filas: CeldaHoja[][] = [
    [{ texto: tabla.titulo, estilo: { negrita: true, tamano: 14 } }],
    [{ texto: `${nombreNegocio} · ${tabla.periodo}` }],
    [],
    tabla.columnas.map((c) => ({
      texto: c.titulo,
      estilo: { negrita: true, bordeInferior: true, alineacion: c.tipo === 'texto' ? 'izquierda' : 'derecha' },
    })),
  ];
  const tipos = tabla.columnas.map((c) => c.tipo);
  for (const f of tabla.filas) filas.push(f.map((v, i) => celda(v, tipos[i] ?? 'texto', false)));
  if (tabla.total) filas.push(tabla.total.map((v, i) => celda(v, tipos[i] ?? 'texto', true)));
  if (tabla.notas.length > 0) {
    filas.push([]);
    for (const n of tabla.notas) filas.push([{ texto: n }]);
  }
  return bytesLibro([
    {
      nombre: 'Reporte',
      filas,
      filasFijas: 4,
      anchos: tabla.columnas.map((_, i) => anchoColumna(tabla, i)),
    },
  ]);
}
