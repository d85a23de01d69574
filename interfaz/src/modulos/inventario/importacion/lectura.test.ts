// Lectura de archivos para importar: libros escritos por openpyxl y por la
// hoja de cálculo sin pantalla (ver pruebas/importacion/archivos/generar.py),
// bombas, DTD, y textos separados en UTF-8, Windows-1252 y UTF-16.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { zipSync, strToU8 } from 'fflate';
import {
  detectarEncabezado,
  ErrorArchivoImportacion,
  leerArchivoProductos,
  leerTextoDelimitado,
  textosFallaArchivo,
  type FallaArchivo,
} from './index';
import { leerPrimeraHoja, limitesLibro, recorrerXml, leerXml } from '../../../nucleo/xlsx';

const archivo = (nombre: string) => new Uint8Array(readFileSync(join(import.meta.dirname, '..', '..', '..', '..', 'pruebas', 'importacion', 'archivos', nombre)));

function falla(fn: () => unknown): FallaArchivo | null {
  try {
    fn();
    return null;
  } catch (e) {
    if (e instanceof ErrorArchivoImportacion) return e.falla;
    throw e;
  }
}

afterEach(() => vi.restoreAllMocks());

describe('libros de escritores ajenos', () => {
  it('openpyxl: textos recortados, números, fechas integradas y propias, sí/no, errores, fórmula sin valor y huecos', () => {
    const filas = leerArchivoProductos('tipos.xlsx', archivo('openpyxl-tipos.xlsx'));
    expect(filas).toEqual([
      ['Nombre', 'Precio', 'Código', 'Existencia', 'Alta', 'Activo', 'Nota'],
      ['Arroz 1 kg', '32.5', '7501000000017', '10', '2024-02-29', 'sí', ''],
      // La fórmula sin valor guardado queda vacía.
      ['Azúcar', '28', '7501000000024', '2.125', '1900-01-01', 'no'],
      [],
      [],
      ['Sal', '', '', '3'],
      ['Con hora', '0.3', '', '', '2031-12-31'],
    ]);
  });

  it('el sistema de fechas 1904, de openpyxl y de la hoja de cálculo', () => {
    expect(leerArchivoProductos('a.xlsx', archivo('openpyxl-1904.xlsx'))).toEqual([
      ['Nombre', 'Caduca'],
      ['Leche', '2027-03-15'],
      ['Primer día', '1904-01-01'],
    ]);
    expect(leerArchivoProductos('b.xlsx', archivo('libreoffice.xlsx'))).toEqual([
      ['Descripción', 'P. Venta', 'Existencias', 'Caduca', 'IVA', 'Doble'],
      // Cadenas compartidas, el valor guardado de la fórmula y el error como vacío.
      ['Café soluble 200 g', '89.9', '12', '2027-03-15', 'sí', '179.8'],
      ['Piña en almíbar', '35', '-4', '1904-01-02', 'no', ''],
    ]);
  });

  it('textos con tramos sin la guía fonética, y cadenas en línea con tramos', () => {
    expect(leerArchivoProductos('r.xlsx', archivo('openpyxl-ricas.xlsx'))).toEqual([
      ['Nombre', 'Precio'],
      ['Galletas de & avena', '10'],
      // _x000D_ es un retorno escapado; al recortar se va.
      ['Chicle menta', '20'],
    ]);
  });

  it('la primera hoja es la primera del libro aunque su archivo sea sheet2.xml', () => {
    expect(leerArchivoProductos('h.xlsx', archivo('openpyxl-hojas.xlsx'))).toEqual([
      ['Nombre', 'Precio'],
      ['Jabón', '15'],
    ]);
  });

  it('un ZIP con descriptores de datos se lee por su directorio central', () => {
    expect(leerArchivoProductos('d.xlsx', archivo('descriptor.xlsx'))[1]).toEqual(['Leche', '2027-03-15']);
  });
});

describe('libros que no se leen', () => {
  it.each([
    ['una parte que infla 200 MiB', 'bomba.xlsx'],
    ['partes que juntas pasan del total', 'bomba-total.xlsx'],
    ['una DTD con entidades', 'entidades.xlsx'],
  ])('%s: se corta y da el texto de ilegible', (_caso, nombre) => {
    const registro = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(falla(() => leerArchivoProductos(nombre, archivo(nombre)))).toBe('ilegible');
    expect(registro).toHaveBeenCalledWith('No se pudo leer el Excel', expect.anything());
  });

  it('la bomba se corta al pasar del tope que se le ponga, contado mientras se infla', () => {
    const bytes = archivo('bomba.xlsx');
    expect(() => leerPrimeraHoja(bytes, { ...limitesLibro, porParte: 1024 * 1024 })).toThrow(/Una parte del libro crece demasiado/);
    expect(() => leerPrimeraHoja(archivo('bomba-total.xlsx'))).toThrow(/El libro crece demasiado/);
  });

  it.each([
    ['basura', strToU8('esto no es un zip')],
    ['un ZIP sin libro', zipSync({ 'hola.txt': strToU8('hola') })],
    ['un ZIP cortado', archivo('openpyxl-1904.xlsx').subarray(0, 2000)],
  ])('%s: ilegible', (_caso, bytes) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(falla(() => leerArchivoProductos('x.xlsx', bytes))).toBe('ilegible');
  });

  it('un libro con más de 20,000 renglones con algo es muy grande; uno con 20,000 se lee', () => {
    const libro = (renglones: number) =>
      zipSync({
        '_rels/.rels': strToU8(
          '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="r" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        ),
        'xl/workbook.xml': strToU8('<workbook xmlns:r="x"><sheets><sheet name="H" sheetId="1" r:id="rId1"/></sheets></workbook>'),
        'xl/_rels/workbook.xml.rels': strToU8('<Relationships><Relationship Id="rId1" Type="t/worksheet" Target="worksheets/h.xml"/></Relationships>'),
        'xl/worksheets/h.xml': strToU8(`<worksheet><sheetData><row r="${renglones}"><c r="A${renglones}"><v>1</v></c></row></sheetData></worksheet>`),
      });
    expect(leerArchivoProductos('x.xlsx', libro(20_000))).toHaveLength(20_000);
    expect(falla(() => leerArchivoProductos('x.xlsx', libro(20_001)))).toBe('muy_grande');
  });
});

describe('el lector de XML', () => {
  it.each([
    ['<!DOCTYPE a [<!ENTITY e "x">]><a>&e;</a>'],
    ['<a>&e;</a>'],
    ['<a>& b</a>'],
    ['<a><b></a></b>'],
    ['<a x="1" x="2"/>'],
    ['<a>&#0;</a>'],
    ['<a/><b/>'],
    ['<a'],
  ])('rechaza %s', (xml) => {
    expect(() => recorrerXml(xml, { abrir() {}, cerrar() {}, texto() {} })).toThrow();
  });

  it('entiende entidades de XML, referencias, CDATA, comentarios y prefijos', () => {
    const raiz = leerXml('<?xml version="1.0"?><!-- c --><x:a q=\'&lt;&#x41;\'><x:b>1 &amp; 2<![CDATA[<3>]]></x:b></x:a>');
    expect(raiz.nombre).toBe('a');
    expect(raiz.atributos.q).toBe('<A');
    expect(raiz.hijos[0]!.texto).toBe('1 & 2<3>');
  });
});

describe('límites y extensiones', () => {
  it.each([
    ['LISTA.XLSX', archivo('openpyxl-1904.xlsx'), null],
    ['lista.xls', new Uint8Array(10), 'excel_viejo'],
    ['lista.ods', new Uint8Array(10), 'no_es_hoja'],
    ['lista', new Uint8Array(10), 'no_es_hoja'],
    ['lista.csv', strToU8(' , \n\n'), 'vacio'],
  ] as const)('%s', (nombre, bytes, esperado) => {
    expect(falla(() => leerArchivoProductos(nombre, bytes))).toBe(esperado);
  });

  it('15,728,640 bytes se leen; uno más es muy grande', () => {
    const encabezado = 'Nombre,Precio\n';
    const bytes = new Uint8Array(15_728_640).fill(0x20);
    bytes.set(strToU8(encabezado));
    bytes[bytes.length - 1] = 0x0a;
    expect(leerArchivoProductos('a.csv', bytes)[0]).toEqual(['Nombre', 'Precio']);
    const mas = new Uint8Array(15_728_641).fill(0x20);
    expect(falla(() => leerArchivoProductos('a.csv', mas))).toBe('muy_grande');
    expect(textosFallaArchivo.muy_grande).toBe('El archivo es muy grande. Divídelo en partes de hasta 20,000 renglones.');
  });

  it('más de 20,000 renglones de texto es muy grande', () => {
    expect(falla(() => leerArchivoProductos('a.csv', strToU8('a\n'.repeat(20_001))))).toBe('muy_grande');
    expect(leerArchivoProductos('a.csv', strToU8('a\n'.repeat(20_000)))).toHaveLength(20_000);
  });
});

describe('textos separados', () => {
  it('punto y coma con comas dentro de comillas', () => {
    expect(leerArchivoProductos('a.csv', strToU8('Nombre;Precio\r\n"Pan, blanco";12\r\n'))).toEqual([
      ['Nombre', 'Precio'],
      ['Pan, blanco', '12'],
    ]);
  });

  it.each([
    ['comillas dobladas y saltos dentro', 'a,"di ""hola""\ny adiós",c\n', [['a', 'di "hola"\ny adiós', 'c']]],
    ['una comilla a media celda es texto', 'a,b"c",d', [['a', 'b"c"', 'd']]],
    ['espacios antes de la comilla', 'a,  "x,y"  ,z', [['a', 'x,y', 'z']]],
    ['renglones en blanco conservan el número', 'a\n\nb\n', [['a'], [''], ['b']]],
    ['empate de separadores: coma', 'a,b;c\n', [['a', 'b;c']]],
    ['tabuladores', 'a\tb\tc,d\n', [['a', 'b', 'c,d']]],
    ['sin salto al final', 'a,b', [['a', 'b']]],
  ])('%s', (_caso, texto, esperado) => {
    expect(leerTextoDelimitado(texto)).toEqual(esperado);
  });

  it('UTF-8 con marca: se quita una sola', () => {
    const bytes = new Uint8Array([0xef, 0xbb, 0xbf, ...strToU8('Nombre,Precio\nCafé,10\n')]);
    expect(leerArchivoProductos('a.csv', bytes)).toEqual([
      ['Nombre', 'Precio'],
      ['Café', '10'],
    ]);
  });

  it('lo que no es UTF-8 se lee como Windows-1252', () => {
    const bytes = new Uint8Array([...strToU8('Nombre,Precio\nPi'), 0xf1, ...strToU8('a,10\nCaf'), 0xe9, 0x80, ...strToU8(',5\n')]);
    expect(leerArchivoProductos('a.txt', bytes).slice(1)).toEqual([
      ['Piña', '10'],
      ['Café€', '5'],
    ]);
  });

  it('el texto Unicode de la hoja de cálculo (UTF-16 con marca) se lee y su encabezado se encuentra', () => {
    const filas = leerArchivoProductos('unicode.txt', archivo('unicode.txt'));
    expect(filas[0]).toEqual(['Descripción', 'P. Venta', 'Existencias', 'Caduca', 'IVA', 'Doble']);
    expect(filas[1]![0]).toBe('Café soluble 200 g');
    expect(detectarEncabezado(filas).columnas).toMatchObject({ nombre: 0, precio: 1, existencia: 2, iva: 4 });
  });
});
