import { describe, expect, it } from 'vitest';
import {
  ALTO_BARRAS,
  ESCALA,
  anchosCeldas,
  cortarLineas,
  maquetarTicket,
  type Trazo,
} from './dibujo';
import { SEPARADOR, fragmento, type DocumentoTicket, type FilaTicket } from './documento';
import { armarTicketVenta } from './ticketVenta';
import { opcionesTicketPrueba, registrosVentaPrueba } from '../ventas';
import { hayFuentesLiberation, medirFijo, medirLiberation } from '../../../pruebas/ayudantes/medidorFuente';

const barras = (t: Trazo[]) => t.filter((x): x is Extract<Trazo, { tipo: 'barra' }> => x.tipo === 'barra');
const textos = (t: Trazo[]) => t.filter((x): x is Extract<Trazo, { tipo: 'texto' }> => x.tipo === 'texto');

function filaTexto(texto: string, tamano = 10, ancho?: number): FilaTicket {
  return { tipo: 'fila', tamano, celdas: [{ fragmentos: [fragmento(texto)], ...(ancho === undefined ? {} : { ancho }) }] };
}

describe('maquetación del ticket', () => {
  it('dos celdas de 0.5 en 576 puntos: hueco de 12.7 y celdas de 281.6', () => {
    const [a, b] = anchosCeldas([{ fragmentos: [], ancho: 0.5 }, { fragmentos: [], ancho: 0.5 }], 576);
    expect(6 * ESCALA).toBeCloseTo(12.706, 3);
    expect(a).toBeCloseTo(281.65, 2);
    expect(b).toBeCloseTo(281.65, 2);
  });

  it('las celdas sin ancho se reparten lo que sobra, nunca menos de cero', () => {
    const hueco = 6 * ESCALA;
    const util = 576 - 3 * hueco;
    const anchos = anchosCeldas([{ fragmentos: [], ancho: 0.1 }, { fragmentos: [] }, { fragmentos: [], ancho: 0.2 }, { fragmentos: [], ancho: 0.22 }], 576);
    expect(anchos[1]).toBeCloseTo(util * 0.48, 6);
    expect(anchosCeldas([{ fragmentos: [], ancho: 0.7 }, { fragmentos: [], ancho: 0.6 }, { fragmentos: [] }], 384)[2]).toBe(0);
  });

  it('corte de líneas: codicioso, los blancos del final no cuentan, la palabra larga no se parte', () => {
    // medidor fijo: 10 px de letra dan 5 px por carácter
    const celda = { fragmentos: [fragmento('uno dos '), fragmento('tres', 700), fragmento(' supercalifragilistico fin')] };
    const lineas = cortarLineas(celda, 40, 10, medirFijo).map((l) => l.map((t) => t.texto).join(''));
    expect(lineas).toEqual(['uno dos ', 'tres ', 'supercalifragilistico ', 'fin']);
    // "uno dos " mide 40 con su blanco: "uno" cabe justo en 20 + "dos" 15 = 35 ≤ 40
    expect(cortarLineas({ fragmentos: [fragmento('uno dos')] }, 35, 10, medirFijo)).toHaveLength(1);
    expect(cortarLineas({ fragmentos: [fragmento('uno dos')] }, 34, 10, medirFijo)).toHaveLength(2);
    // cada trozo conserva el peso de su fragmento
    expect(cortarLineas(celda, 40, 10, medirFijo)[1]?.[0]).toEqual({ texto: 'tres', peso: 700 });
    // una celda sin texto guarda una línea vacía
    expect(cortarLineas({ fragmentos: [] }, 40, 10, medirFijo)).toEqual([[]]);
  });

  it('alto de filas, márgenes, separadores y el alto final redondeado hacia arriba', () => {
    const doc: DocumentoTicket = [{ ...filaTexto('a b c d', 10, 0.01), margenArriba: 4 }, SEPARADOR];
    const m = maquetarTicket(doc, 576, medirFijo);
    const alto = 4 * ESCALA + 4 * 1.3 * 10 * ESCALA + 12 * ESCALA;
    expect(m.alto).toBe(Math.ceil(alto));
    const sep = m.trazos.find((t) => t.tipo === 'separador');
    expect(sep).toEqual({
      tipo: 'separador',
      y: 4 * ESCALA + 4 * 13 * ESCALA + 6 * ESCALA,
      grosor: 2,
      trazo: 4 * ESCALA,
      hueco: 3 * ESCALA,
    });
    expect(maquetarTicket([], 384, medirFijo).alto).toBe(1);
  });

  it('alineación: a la derecha termina en el borde de la celda y al centro queda centrada', () => {
    const m = maquetarTicket(
      [
        {
          tipo: 'fila',
          tamano: 10,
          celdas: [
            { fragmentos: [fragmento('izq  ')] },
            { fragmentos: [fragmento('der  ')], alineacion: 'derecha', ancho: 0.45 },
          ],
        },
        { tipo: 'fila', tamano: 10, celdas: [{ fragmentos: [fragmento('centro')], alineacion: 'centro' }] },
      ],
      576,
      medirFijo,
    );
    const t = textos(m.trazos);
    const px = 10 * ESCALA * 0.5;
    expect(t[0]?.tramos).toEqual([{ texto: 'izq', peso: 400, x: 0 }]);
    expect(t[1]?.tramos[0]?.texto).toBe('der');
    expect((t[1]?.tramos[0]?.x ?? 0) + 3 * px).toBeCloseTo(576, 6);
    expect(t[2]?.tramos[0]?.x).toBeCloseTo((576 - 6 * px) / 2, 6);
    expect(t[0]?.yCentro).toBeCloseTo(0.5 * 13 * ESCALA, 6);
  });

  it.each([
    [384, 2, 224],
    [512, 2, 224],
    [576, 2, 224],
  ])('folio de 7 dígitos a %i puntos: módulo %i, %i puntos de ancho, centrado', (ancho, modulo, total) => {
    const m = maquetarTicket([{ tipo: 'codigoBarras', datos: '0000042' }], ancho, medirFijo);
    const b = barras(m.trazos);
    const izquierda = Math.floor((ancho - total) / 2);
    expect(b[0]?.x).toBe(izquierda);
    const ultima = b[b.length - 1];
    expect((ultima?.x ?? 0) + (ultima?.ancho ?? 0)).toBe(izquierda + total);
    expect(b.every((x) => x.alto === 85 && x.y === Math.round(8 * ESCALA) && x.ancho % modulo === 0)).toBe(true);
    expect(m.alto).toBe(Math.ceil(8 * ESCALA + 55.6 * ESCALA));
    const leyenda = textos(m.trazos)[0];
    expect(leyenda?.yCentro).toBeCloseTo(Math.round(8 * ESCALA) + ALTO_BARRAS + 0.65 * 12 * ESCALA, 6);
  });

  it('un código de 40 caracteres va a 1 punto en 512 y 576, y en 384 se sale por ambos lados', () => {
    const datos = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.$/';
    for (const ancho of [512, 576]) {
      const b = barras(maquetarTicket([{ tipo: 'codigoBarras', datos }], ancho, medirFijo).trazos);
      expect(b[0]?.x).toBe(Math.floor((ancho - 475) / 2));
      expect(Math.min(...b.map((x) => x.ancho))).toBe(1);
    }
    const b = barras(maquetarTicket([{ tipo: 'codigoBarras', datos }], 384, medirFijo).trazos);
    const ultima = b[b.length - 1];
    expect(b[0]?.x).toBeLessThan(0);
    expect((ultima?.x ?? 0) + (ultima?.ancho ?? 0)).toBeGreaterThan(384);
  });

  it('anchos que no son múltiplo de 8 y códigos que no se pueden imprimir', () => {
    expect(() => maquetarTicket([], 580, medirFijo)).toThrow('El ancho debe ser múltiplo de 8: 580');
    expect(() => maquetarTicket([{ tipo: 'codigoBarras', datos: 'Ñ' }], 576, medirFijo)).toThrow(
      'Datos no válidos para código de barras: Ñ',
    );
  });

  it.skipIf(!hayFuentesLiberation)('con las métricas reales, el papel angosto parte más renglones que el ancho', async () => {
    let n = 0;
    const doc = armarTicketVenta(
      await registrosVentaPrueba(() => `id-${n++}`, () => '2025-03-05T19:40:00.000Z'),
      opcionesTicketPrueba({ nombre: 'Abarrotes y Cremería La Esperanza de San Juan', rfc: null, direccion: 'Calle 5 de Mayo número 123, colonia Centro, Oaxaca de Juárez', telefono: null, mensajePie: null }, 'María'),
    );
    const alto = (ancho: number) => maquetarTicket(doc, ancho, medirLiberation).alto;
    expect(alto(384)).toBeGreaterThan(alto(576));
    expect(alto(512)).toBeGreaterThanOrEqual(alto(576));
    // El nombre (17 pt, negrita) no cabe en 58 mm: va en dos renglones.
    const nombre = textos(maquetarTicket(doc, 384, medirLiberation).trazos).filter((t) => t.tamanoPx === 17 * ESCALA);
    expect(nombre.length).toBeGreaterThan(1);
  });
});
