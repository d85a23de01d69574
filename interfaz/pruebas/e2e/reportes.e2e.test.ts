// Guardar un reporte en la aplicación real: el diálogo nativo de GTK bajo un
// escritorio propio, la terminación que pone el diálogo cuando falta y el
// archivo escrito por el host, leído después por un lector ajeno.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { TablaReporte } from '../../src/modulos/reportes/catalogo/tabla';
import { bytesCsv } from '../../src/modulos/reportes/exportacion/csv';
import { bytesXlsx } from '../../src/modulos/reportes/exportacion/xlsx';
import { bytesPdf } from '../../src/modulos/reportes/exportacion/pdf';
import { Escritorio } from './apoyo/escritorio';
import { escribirEnDialogo } from './apoyo/dialogoGuardar';
import { Aplicacion, hasta } from './webdriver';

let escritorio: Escritorio;
let app: Aplicacion;
const carpeta = mkdtempSync(join(tmpdir(), 'quelma-e2e-reportes-'));

const tabla: TablaReporte = {
  titulo: 'Ventas por día',
  periodo: 'Del 10/03/2025 al 11/03/2025',
  nombreArchivo: 'ventas-por-dia-2025-03-10-al-2025-03-11',
  columnas: [
    { titulo: 'Día', tipo: 'texto' },
    { titulo: 'Total', tipo: 'pesos' },
  ],
  filas: [['10/03/2025', 123450]],
  total: ['Total', 123450],
  notas: [],
};

beforeAll(async () => {
  escritorio = await Escritorio.levantar({ gestorDeVentanas: true });
  app = await Aplicacion.abrir({ DISPLAY: escritorio.pantalla, TZ: 'America/Mexico_City' });
  await app.plataforma('ventana:mostrar');
});

afterAll(async () => {
  await app?.cerrar();
  await escritorio?.cerrar();
  rmSync(carpeta, { recursive: true, force: true });
});

/** Abre el diálogo desde la página, lo contesta con el teclado y devuelve la ruta elegida. */
async function elegirConDialogo(extension: string, filtro: string, escrita: string): Promise<string | null> {
  const clave = `d${Math.random().toString(36).slice(2)}`;
  await app.ejecutar(
    `const [clave, mensaje] = arguments;
     const r = (window.__e2e ??= {});
     window.webkit.messageHandlers.quelma.postMessage(mensaje).then((v) => { r[clave] = v; }, (e) => { r[clave] = JSON.stringify({ error: String(e) }); });`,
    clave,
    JSON.stringify({
      tipo: 'plataforma',
      operacion: 'dialogo:guardar',
      args: { titulo: 'Guardar reporte', rutaPredeterminada: `${tabla.nombreArchivo}.${extension}`, filtros: [{ nombre: filtro, extensiones: [extension] }] },
    }),
  );
  await escribirEnDialogo(escritorio.pantalla, 'Guardar reporte', escrita);
  let crudo: string | undefined;
  await hasta(async () => {
    crudo = await app.ejecutar<string | undefined>('return (window.__e2e ?? {})[arguments[0]];', clave);
    return typeof crudo === 'string';
  }, 15000);
  const r = JSON.parse(crudo ?? '{}') as { ok?: string | null; error?: string };
  if (r.error) throw new Error(r.error);
  return r.ok ?? null;
}

describe('guardar un reporte con el diálogo real', () => {
  it.each([
    ['xlsx', 'Excel', (t: TablaReporte) => bytesXlsx(t, 'Abarrotes La Esquina')],
    ['pdf', 'PDF', (t: TablaReporte) => bytesPdf(t, { negocio: { nombre: 'Abarrotes La Esquina', rfc: null, direccion: null, telefono: null, mensajePie: null }, seccion: 'Reporte de ventas', generadoPor: 'Rosa', resumen: null })],
    ['csv', 'CSV (se abre con Excel)', bytesCsv],
  ] as const)('en %s: el diálogo agrega la terminación y el host escribe el archivo', async (extension, filtro, armar) => {
    const ruta = await elegirConDialogo(extension, filtro, join(carpeta, `ventas-${extension}`));
    expect(ruta).toBe(join(carpeta, `ventas-${extension}.${extension}`));
    const r = await app.llamar('comando', 'guardar_archivo', { ruta, contenido: Array.from(armar(tabla)) });
    expect(r).toEqual({ ok: null });
    expect(existsSync(ruta ?? '')).toBe(true);
    if (extension === 'xlsx') {
      const v = execFileSync('/usr/bin/python3', ['-c', 'import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1])["Reporte"]; print(ws["B5"].value, ws["B5"].number_format)', ruta ?? ''], { encoding: 'utf8' });
      expect(v.trim()).toBe('1234.5 $#,##0.00');
    } else if (extension === 'pdf') {
      expect(execFileSync('pdftotext', [ruta ?? '', '-'], { encoding: 'utf8' })).toContain('Quelma · Página 1 de 1');
    } else {
      expect(readFileSync(ruta ?? '', 'utf8')).toBe('\uFEFFDía,Total\r\n10/03/2025,1234.50\r\nTotal,1234.50\r\n');
    }
  });
});
