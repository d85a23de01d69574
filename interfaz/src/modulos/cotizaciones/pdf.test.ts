// El PDF de la cotización leído de vuelta por las herramientas de poppler:
// los textos, los importes al centavo y las hojas de una cotización larga.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import type { DatosDocumentoCotizacion } from './index';
import { crearRenglonMuestra } from './muestras';
import { armarPdfCotizacion } from './pdf';

const carpeta = mkdtempSync(join(tmpdir(), 'quelma-pdf-cotizacion-'));
afterAll(() => rmSync(carpeta, { recursive: true, force: true }));

let n = 0;
const renglon = crearRenglonMuestra({
  id: () => `r${String(++n)}`,
  nombreArticulo: 'Aceite 1 l',
  cantidadMilesimas: 10000,
  precioUnitarioCentavos: 11600,
  importeCentavos: 116000,
});

const datos: DatosDocumentoCotizacion = {
  negocio: { nombre: 'Abarrotes Mary', rfc: 'MAR850101AB1', direccion: 'Calle 5 → esquina con 8', telefono: '5551234567', mensajePie: null },
  folio: 42,
  // 05:30 UTC del 4 de marzo todavía es 3 de marzo en la Ciudad de México.
  creadoEn: '2025-03-04T05:30:00.000Z',
  vigenteHasta: '2025-03-10',
  cliente: 'José Pérez & Hijos',
  atendio: 'Carla',
  nota: 'Entrega el lunes − sin falta',
  renglones: [
    renglon({}),
    renglon({
      nombreArticulo: 'Refresco',
      cantidadMilesimas: 24000,
      precioUnitarioCentavos: 1850,
      presentacion: { id: 'p', nombre: 'Caja 12', factorMilesimas: 12000, cantidad: 2, precioCentavos: 20000 },
      importeCentavos: 40000,
      ivaPuntosBase: 0,
    }),
    renglon({ nombreArticulo: 'Frijol', cantidadMilesimas: 1500, precioUnitarioCentavos: 3200, importeCentavos: 4800, ivaPuntosBase: 0 }),
  ],
  totalCentavos: 160800,
  zonaHoraria: 'America/Mexico_City',
};

function leer(bytes: Uint8Array, nombre: string): { paginas: number; texto: (pagina?: number) => string } {
  const ruta = join(carpeta, nombre);
  writeFileSync(ruta, bytes);
  const info = execFileSync('pdfinfo', [ruta], { encoding: 'utf8' });
  const paginas = Number(/Pages:\s+(\d+)/.exec(info)?.[1]);
  const texto = (pagina?: number) =>
    execFileSync('pdftotext', ['-layout', ...(pagina ? ['-f', String(pagina), '-l', String(pagina)] : []), ruta, '-'], { encoding: 'utf8' });
  return { paginas, texto };
}

/** Las líneas del texto con los espacios juntados, para buscar renglones completos. */
const lineas = (t: string) => t.split('\n').map((l) => l.replace(/\s+/g, ' ').trim());

describe('PDF de la cotización', () => {
  it('trae encabezado, cliente, vigencia, renglones, total e IVA al centavo, cierre y pie', () => {
    const bytes = armarPdfCotizacion(datos);
    expect(new TextDecoder().decode(bytes.slice(0, 5))).toBe('%PDF-');
    const pdf = leer(bytes, 'corta.pdf');
    expect(pdf.paginas).toBe(1);
    const l = lineas(pdf.texto());
    const hay = (t: string) => expect(l.some((x) => x.includes(t)), t).toBe(true);
    hay('Abarrotes Mary');
    hay('Cotización');
    hay('RFC: MAR850101AB1');
    // Las fuentes estándar no traen la flecha ni el signo menos: van sus sustitutos.
    hay('Calle 5 › esquina con 8');
    hay('Tel: 5551234567');
    hay('C-0000042');
    hay('3 de marzo de 2025');
    hay('PARA');
    hay('VÁLIDA HASTA');
    hay('José Pérez & Hijos');
    hay('Cantidad Descripción Precio Importe');
    hay('10 Aceite 1 l $116.00 $1,160.00');
    hay('2 Caja 12 · Refresco $200.00 $400.00');
    hay('1.5 Frijol $32.00 $48.00');
    hay('Total $1,608.00');
    hay('IVA incluido $160.00');
    hay('Entrega el lunes - sin falta');
    hay('Precios válidos hasta el 10/03/2025. Esta cotización no es comprobante de venta.');
    hay('Atendió: Carla');
    hay('Hecha con Quelma');
    hay('Página 1 de 1');
    expect(l.some((x) => x.includes('→') || x.includes('−'))).toBe(false);
  });

  it('sin IVA ni nota ni datos del negocio no escribe esas líneas', () => {
    const sinIva = {
      ...datos,
      negocio: { nombre: 'Tienda', rfc: null, direccion: null, telefono: null, mensajePie: null },
      cliente: null,
      nota: null,
      renglones: [renglon({ ivaPuntosBase: 0 })],
      totalCentavos: 116000,
    };
    const t = leer(armarPdfCotizacion(sinIva), 'sin-iva.pdf').texto();
    expect(t).toContain('Público en general');
    expect(t).toMatch(/Total\s+\$1,160\.00/);
    expect(t).not.toContain('IVA incluido');
    expect(t).not.toContain('RFC');
    expect(t).not.toContain('Tel:');
  });

  it('una cotización larga sigue en varias hojas con el encabezado de la tabla, el pie en cada una y el total al final', () => {
    const renglones = Array.from({ length: 90 }, (_, i) =>
      renglon({ nombreArticulo: `Producto número ${String(i + 1)}`, cantidadMilesimas: 1000, precioUnitarioCentavos: 1001, importeCentavos: 1001, ivaPuntosBase: 0 }),
    );
    const pdf = leer(armarPdfCotizacion({ ...datos, renglones, totalCentavos: 90 * 1001, nota: null }), 'larga.pdf');
    expect(pdf.paginas).toBeGreaterThanOrEqual(3);
    for (let p = 1; p <= pdf.paginas; p++) {
      const t = pdf.texto(p);
      expect(t).toContain(`Página ${String(p)} de ${String(pdf.paginas)}`);
      expect(t).toContain('Hecha con Quelma');
      if (p < pdf.paginas) expect(t).toContain('Descripción');
    }
    const todo = lineas(pdf.texto());
    for (const i of [1, 45, 90]) expect(todo.some((x) => x === `1 Producto número ${String(i)} $10.01 $10.01`), String(i)).toBe(true);
    const ultima = lineas(pdf.texto(pdf.paginas));
    expect(ultima.some((x) => x.includes('Total $900.90'))).toBe(true);
    expect(ultima.some((x) => x.includes('Atendió: Carla'))).toBe(true);
  });
});
