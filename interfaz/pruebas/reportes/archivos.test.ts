// Los tres archivos de un reporte leídos por programas que no son nuestros:
// el libro con openpyxl y con la hoja de cálculo sin pantalla, el PDF con las
// herramientas de poppler. El CSV se revisa byte por byte.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { bytesCsv, textoCsv, textoParaPdf, type TablaReporte } from '../../src/modulos/reportes';
import { bytesXlsx } from '../../src/modulos/reportes/exportacion/xlsx';
import { bytesPdf } from '../../src/modulos/reportes/exportacion/pdf';

const carpeta = mkdtempSync(join(tmpdir(), 'quelma-archivos-'));
afterAll(() => rmSync(carpeta, { recursive: true, force: true }));

const tabla: TablaReporte = {
  titulo: 'Ventas por producto',
  periodo: 'Del 01/03/2025 al 31/03/2025',
  nombreArchivo: 'ventas-por-producto-2025-03-01-al-2025-03-31',
  columnas: [
    { titulo: 'Producto', tipo: 'texto' },
    { titulo: 'Cantidad', tipo: 'cantidad' },
    { titulo: 'Vendido', tipo: 'pesos' },
    { titulo: 'Margen', tipo: 'porcentaje' },
    { titulo: 'Tickets', tipo: 'entero' },
  ],
  filas: [
    ['=SUMA(A1)', 2000, 123450, 1600, 3],
    ['Pan, dulce', 1500, -150, 1250, 1],
    ['Vaso "grande"', 1, 0, null, 12345],
    // Controles y un sustituto suelto no son XML válido.
    ['Té\u0001 verde\uD800', 0, 5, -200, 0],
    ['  -resta  ', 0, 0, 0, 0],
  ],
  total: ['Total', null, 123305, null, 12349],
  notas: ['Lo devuelto ya está restado.'],
};

describe('CSV', () => {
  it('marca de orden, CR LF, textos protegidos y entrecomillados, números sin proteger', () => {
    expect(textoCsv(tabla)).toBe(
      '\uFEFFProducto,Cantidad,Vendido,Margen,Tickets\r\n' +
        "'=SUMA(A1),2,1234.50,16,3\r\n" +
        '"Pan, dulce",1.5,-1.50,12.5,1\r\n' +
        '"Vaso ""grande""",0.001,0.00,,12345\r\n' +
        'Té\u0001 verde\uD800,0,0.05,-2,0\r\n' +
        "'-resta,0,0.00,0,0\r\n" +
        'Total,,1233.05,,12349\r\n',
    );
    const bytes = bytesCsv({ ...tabla, filas: [], total: null });
    expect([...bytes.slice(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
  });

  it.each([
    ['+1', "'+1"],
    ['@x', "'@x"],
    ['\tx', 'x'], // se recorta antes de revisar
    ['a\nb', '"a\nb"'],
    ['=a,"b"', `"'=a,""b"""`],
  ])('la celda %j se escribe %j', (texto, csv) => {
    const t: TablaReporte = { ...tabla, columnas: [{ titulo: 'A', tipo: 'texto' }], filas: [[texto]], total: null };
    expect(textoCsv(t)).toBe(`\uFEFFA\r\n${csv}\r\n`);
  });

  it('un número que no es entero seguro no se escribe', () => {
    expect(() => textoCsv({ ...tabla, filas: [['x', 1.5, 0, 0, 0]] })).toThrow('No entero: 1.5');
  });
});

describe('libro', () => {
  const ruta = join(carpeta, 'reporte.xlsx');
  writeFileSync(ruta, bytesXlsx(tabla, 'Abarrotes Lupita'));

  it('openpyxl lee la hoja, sus estilos, formatos, filas fijas y anchos', () => {
    const guion = `
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb["Reporte"]
c = lambda r: ws[r]
print(json.dumps({
  "hojas": wb.sheetnames,
  "fijo": ws.freeze_panes,
  "a1": [c("A1").value, c("A1").font.b, c("A1").font.sz],
  "a2": c("A2").value,
  "a3": c("A3").value,
  "titulos": [[x.value, x.font.b, x.alignment.horizontal, x.border.bottom.style] for x in ws[4]],
  "fila5": [[x.value, x.number_format] for x in ws[5]],
  "fila6": [x.value for x in ws[6]],
  "vaso": [c("C7").value, c("D7").value],
  "te": c("A8").value,
  "total": [[x.value, x.font.b] for x in ws[10]],
  "notas": [c("A11").value, c("A12").value],
  "anchos": [ws.column_dimensions[l].width for l in "ABCDE"],
}, ensure_ascii=False))
`;
    const r = JSON.parse(execFileSync('/usr/bin/python3', ['-c', guion, ruta], { encoding: 'utf8' })) as Record<string, unknown>;
    expect(r.hojas).toEqual(['Reporte']);
    expect(r.fijo).toBe('A5');
    expect(r.a1).toEqual(['Ventas por producto', true, 14]);
    expect(r.a2).toBe('Abarrotes Lupita · Del 01/03/2025 al 31/03/2025');
    expect(r.a3).toBeNull();
    expect(r.titulos).toEqual([
      ['Producto', true, 'left', 'thin'],
      ['Cantidad', true, 'right', 'thin'],
      ['Vendido', true, 'right', 'thin'],
      ['Margen', true, 'right', 'thin'],
      ['Tickets', true, 'right', 'thin'],
    ]);
    expect(r.fila5).toEqual([
      ['=SUMA(A1)', 'General'],
      [2, 'General'],
      [1234.5, '$#,##0.00'],
      [16, '0.00"%"'],
      [3, '#,##0'],
    ]);
    expect(r.fila6).toEqual(['Pan, dulce', 1.5, -1.5, 12.5, 1]);
    expect(r.vaso).toEqual([0, null]);
    expect(r.te).toBe('Té verde');
    expect(r.total).toEqual([['Total', true], [null, false], [1233.05, true], [null, false], [12349, true]]);
    expect(r.notas).toEqual([null, 'Lo devuelto ya está restado.']);
    // El texto más largo en pantalla (Vaso "grande", $1,234.50) más 2, con 10 de mínimo.
    expect(r.anchos).toEqual([15, 12, 12, 12, 12]);
  });

  it('la hoja de cálculo sin pantalla lo abre y lo convierte a CSV', () => {
    const salida = join(carpeta, 'lo');
    execFileSync('soffice', ['--headless', '--norestore', `-env:UserInstallation=file://${join(carpeta, 'perfil')}`, '--convert-to', 'csv', '--outdir', salida, ruta], {
      timeout: 120_000,
      stdio: 'pipe',
    });
    expect(readdirSync(salida)).toEqual(['reporte.csv']);
    const csv = readFileSync(join(salida, 'reporte.csv'), 'utf8');
    expect(csv.split('\n')[0]).toContain('Ventas por producto');
    expect(csv).toContain('Pan, dulce');
    expect(csv).toContain('1233.05');
  });
});

describe('PDF', () => {
  const once: TablaReporte = {
    titulo: 'Ventas por día',
    periodo: 'Del 01/03/2025 al 31/03/2025',
    nombreArchivo: 'x',
    columnas: ['Día', 'Tickets', 'Ventas', 'Descuentos', 'Devoluciones', 'Total', 'Efectivo', 'Transferencia', 'Fiado', 'IVA', 'Otra'].map((titulo, i) => ({
      titulo,
      tipo: i === 0 ? 'texto' : i === 1 ? 'entero' : 'pesos',
    })),
    filas: Array.from({ length: 90 }, (_, i) => [`Día ${i + 1}`, i, 100 * i, null, -150, 5, 6, 7, 8, 9, 10]),
    total: ['Total', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10],
    notas: ['Ponlo en Inventario → Productos. Te faltan −3 😀 Ω piezas.'],
  };
  const opciones = {
    negocio: { nombre: 'Abarrotes Lupita', rfc: 'LUPA800101AB1', direccion: 'Calle 5 #10\nCentro', telefono: '555 123 4567', mensajePie: null },
    seccion: 'Reporte de ventas',
    generadoPor: 'Rosa',
    resumen: {
      aviso: 'Es un resumen para tu contador.',
      cifras: [{ titulo: 'Vendiste', valor: '$145.00', destacada: true }],
      graficas: [
        { tipo: 'nombres' as const, titulo: 'Lo que más vendiste', filas: [{ clave: 'a', nombre: 'Frijol', valor: 4500 }] },
        { tipo: 'partes' as const, titulo: 'Cómo te pagaron', partes: [{ clave: 'e', nombre: 'Efectivo', valor: 9000, color: '--color-serie-efectivo' }] },
      ],
    },
    generadoEn: new Date('2025-03-12T18:00:00.000Z'),
  };
  const ruta = join(carpeta, 'reporte.pdf');
  writeFileSync(ruta, bytesPdf(once, opciones));

  it('once columnas van en carta horizontal con el pie en cada página', () => {
    const info = execFileSync('pdfinfo', [ruta], { encoding: 'utf8' });
    expect(info).toMatch(/Page size:\s+792 x 612 pts/);
    const paginas = Number(/Pages:\s+(\d+)/.exec(info)?.[1]);
    expect(paginas).toBeGreaterThan(1);
    const texto = execFileSync('pdftotext', ['-layout', ruta, '-'], { encoding: 'utf8' });
    const hojas = texto.split('\f').filter((h) => h.trim() !== '');
    expect(hojas).toHaveLength(paginas);
    hojas.forEach((h, i) => expect(h).toContain(`Quelma · Página ${i + 1} de ${paginas}`));
    expect(hojas[0]).toContain('Generado por Rosa ·');
    expect(hojas[0]).toContain('REPORTE DE VENTAS');
    expect(hojas[0]).toContain('RFC LUPA800101AB1 · Tel. 555 123 4567');
    expect(hojas[0]).toContain('Calle 5 #10');
    expect(hojas[0]).not.toContain('Centro');
    expect(hojas[0]).toContain('Es un resumen para tu contador.');
    expect(hojas[0]).toContain('Detalle');
    // La celda vacía se lee como raya y el negativo con su signo.
    expect(hojas[0]).toMatch(/Día 1\s+0\s+\$0\.00\s+—\s+-\$1\.50/);
    const ultima = hojas[hojas.length - 1] ?? '';
    expect(ultima).toContain('Cómo leer este reporte');
    // Sin basura: la flecha cambia, el menos se vuelve guion y lo que la fuente no tiene se quita.
    expect(ultima).toContain('Ponlo en Inventario › Productos. Te faltan -3 piezas.');
  });

  it('siete columnas van en vertical', () => {
    const siete = { ...once, columnas: once.columnas.slice(0, 7), filas: [once.filas[0]!.slice(0, 7)], total: null };
    const r = join(carpeta, 'siete.pdf');
    writeFileSync(r, bytesPdf(siete, { ...opciones, resumen: null }));
    expect(execFileSync('pdfinfo', [r], { encoding: 'utf8' })).toMatch(/Page size:\s+612 x 792 pts/);
  });

  it.each([
    ['Inventario → Productos', 'Inventario › Productos'],
    ['−3', '-3'],
    ['Año “señal” — 5 € · ñ', 'Año “señal” — 5 € · ñ'],
    ['3:05\u202fp.m.', '3:05 p.m.'],
    ['hola 😀 Ω 漢', 'hola   '],
  ])('textoParaPdf(%j) es %j', (entrada, salida) => {
    expect(textoParaPdf(entrada)).toBe(salida);
  });
});
