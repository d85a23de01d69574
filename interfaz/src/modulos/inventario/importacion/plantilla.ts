// La plantilla para llenar desde cero: los nueve títulos, dos ejemplos que la
// importación se salta, y la columna del código ya como texto para que los
// códigos largos no se recorten.
import { bytesLibro, type CeldaHoja } from '../../../nucleo/xlsx';
import { camposImportacion } from './campos';

export const NOMBRE_PLANTILLA = 'productos-quelma.xlsx';
const RENGLONES_VACIOS = 3000;
const EJEMPLOS: readonly (readonly string[])[] = [
  ['Refresco de cola 600 ml', '18.50', '0000000000017', '13.20', '24', '6', 'Refrescos', 'Pieza', 'Sí'],
  ['Frijol negro', '42', '', '31', '12.5', '5', 'Abarrotes', 'Kilo', 'No'],
];

export function generarPlantilla(): Uint8Array {
  const titulos: CeldaHoja[] = camposImportacion.map((c) => ({
    texto: c.titulo,
    estilo: { negrita: true, fondo: c.obligatorio ? 'EAF0FC' : 'F2F2EF' },
  }));
  const ejemplos: CeldaHoja[][] = EJEMPLOS.map((valores) =>
    valores.map((v, i): CeldaHoja => {
      if (v === '') return null;
      return { texto: i === 0 ? `EJEMPLO ${v}` : v, estilo: { formato: '@' } };
    }),
  );
  const columnaCodigo = camposImportacion.findIndex((c) => c.campo === 'codigo');
  const vacios: CeldaHoja[][] = [];
  for (let i = 0; i < RENGLONES_VACIOS; i++) {
    const fila: CeldaHoja[] = new Array<CeldaHoja>(columnaCodigo).fill(null);
    fila.push({ vacia: true, estilo: { formato: '@' } });
    vacios.push(fila);
  }
  return bytesLibro([
    {
      nombre: 'Productos',
      filas: [titulos, ...ejemplos, ...vacios],
      filasFijas: 1,
      anchos: camposImportacion.map((c) => (c.campo === 'nombre' ? 36 : 18)),
    },
  ]);
}
