import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { calcularImporteRenglon, importeNetoRenglon } from '../../../nucleo';
import {
  aplicarPromociones,
  faltanParaGratis,
  maxRondasCombo,
  piezasQueParticipan,
  repartirAhorro,
  type PromocionMotor,
  type RenglonMotor,
} from './motor';

const HOY = '2025-03-10';

const renglon = (articuloId: string, piezas: number, precio: number, p: Partial<RenglonMotor> = {}): RenglonMotor => ({
  articuloId,
  participa: true,
  cantidadMilesimas: piezas * 1000,
  precioUnitarioCentavos: precio,
  precioNormalCentavos: precio,
  promocion: null,
  ...p,
});

const base = {
  articuloId: null,
  precioCentavos: null,
  llevaPiezas: null,
  pagaPiezas: null,
  inicio: '2025-03-01',
  fin: null,
  pausada: false,
  anuladoEn: null,
  productos: [],
} satisfies Partial<PromocionMotor>;

const combo = (id: string, precio: number, productos: [string, number][], p: Partial<PromocionMotor> = {}): PromocionMotor => ({
  ...base,
  id,
  nombre: `Combo ${id}`,
  clase: 'combo',
  precioCentavos: precio,
  productos: productos.map(([articuloId, piezas]) => ({ articuloId, cantidadMilesimas: piezas * 1000 })),
  ...p,
});

const llevaPaga = (id: string, articuloId: string, lleva: number, paga: number, p: Partial<PromocionMotor> = {}): PromocionMotor => ({
  ...base,
  id,
  nombre: `${lleva}x${paga}`,
  clase: 'lleva_paga',
  articuloId,
  llevaPiezas: lleva,
  pagaPiezas: paga,
  ...p,
});

const refrescoYPan = combo('desayuno', 3000, [
  ['refresco', 1],
  ['pan', 1],
]);

describe('combos', () => {
  it('reparte el ahorro por piso acumulado en proporción al costo de cada toma', () => {
    const r = aplicarPromociones([renglon('refresco', 1, 1800), renglon('pan', 1, 1500)], [refrescoYPan], HOY);
    // Costo 3300, ahorro 300: floor(1800 × 300 / 3300) = 163 al refresco, 137 al pan.
    expect(r).toEqual([
      { precioUnitarioCentavos: 1800, promocion: { id: 'desayuno', ahorroCentavos: 163, rebajaCentavos: 163 } },
      { precioUnitarioCentavos: 1500, promocion: { id: 'desayuno', ahorroCentavos: 137, rebajaCentavos: 137 } },
    ]);
  });

  it('con 2 y 2 piezas el combo se forma dos veces', () => {
    const r = aplicarPromociones([renglon('refresco', 2, 1800), renglon('pan', 2, 1500)], [refrescoYPan], HOY);
    expect(r.map((x) => x.promocion?.rebajaCentavos)).toEqual([326, 274]);
  });

  it('toma piezas de varios renglones del mismo producto, en orden del ticket', () => {
    const doble = combo('doble', 5000, [
      ['refresco', 2],
      ['pan', 1],
    ]);
    const r = aplicarPromociones([renglon('refresco', 1, 1800), renglon('pan', 1, 1500), renglon('refresco', 1, 1800)], [doble], HOY);
    // Tomas en orden de los productos del combo: refresco (1800, 1800) y pan (1500); costo 5100,
    // ahorro 100, pisos acumulados 35, 70 y 100.
    expect(r.map((x) => x.promocion?.rebajaCentavos)).toEqual([35, 30, 35]);
    expect(r.reduce((a, x) => a + (x.promocion?.rebajaCentavos ?? 0), 0)).toBe(100);
  });

  it('entre dos combos que se pelean las piezas, el de más ahorro las toma y el otro solo usa lo que queda', () => {
    const chico = combo('chico', 3200, [
      ['refresco', 1],
      ['pan', 1],
    ]);
    const grande = combo('grande', 4500, [
      ['refresco', 1],
      ['pan', 1],
      ['cafe', 1],
    ]);
    const r = aplicarPromociones(
      [renglon('refresco', 2, 1800), renglon('pan', 1, 1500), renglon('cafe', 1, 2000)],
      [chico, grande],
      HOY,
    );
    // El grande ahorra 800 y se queda con el único pan; el chico ya no se forma.
    expect(r.map((x) => x.promocion?.id)).toEqual(['grande', 'grande', 'grande']);
    expect(r.reduce((a, x) => a + (x.promocion?.rebajaCentavos ?? 0), 0)).toBe(800);
  });

  it('con el mismo ahorro gana el combo creado primero', () => {
    const uno = combo('uno', 3000, [
      ['refresco', 1],
      ['pan', 1],
    ]);
    const dos = combo('dos', 3000, [
      ['pan', 1],
      ['refresco', 1],
    ]);
    const r = aplicarPromociones([renglon('refresco', 1, 1800), renglon('pan', 1, 1500)], [uno, dos], HOY);
    expect(r.map((x) => x.promocion?.id)).toEqual(['uno', 'uno']);
  });

  it('no se forma sin ahorro, sin precio, fuera de sus fechas o con piezas que no participan', () => {
    const renglones = [renglon('refresco', 1, 1800), renglon('pan', 1, 1500)];
    const sinAhorro = combo('caro', 3300, [
      ['refresco', 1],
      ['pan', 1],
    ]);
    const sinPrecio = { ...refrescoYPan, precioCentavos: null };
    for (const promociones of [[sinAhorro], [sinPrecio], [{ ...refrescoYPan, fin: '2025-03-09' }], [{ ...refrescoYPan, pausada: true }]])
      expect(aplicarPromociones(renglones, promociones, HOY).map((x) => x.promocion)).toEqual([null, null]);
    const paquete = [renglon('refresco', 1, 1800, { participa: false }), renglon('pan', 1, 1500)];
    expect(aplicarPromociones(paquete, [refrescoYPan], HOY).map((x) => x.promocion)).toEqual([null, null]);
  });

  it('el ahorro se mide contra el precio normal: también cuenta el mayoreo que el combo conserva', () => {
    const r = aplicarPromociones(
      [renglon('refresco', 1, 1700, { precioNormalCentavos: 1800 }), renglon('pan', 1, 1500)],
      [combo('desayuno', 3000, [
        ['refresco', 1],
        ['pan', 1],
      ])],
      HOY,
    );
    // Costo 3200, ahorro 200: 1700 × 200 / 3200 = 106 de rebaja, y 100 más por el precio de mayoreo.
    expect(r[0]).toEqual({ precioUnitarioCentavos: 1700, promocion: { id: 'desayuno', ahorroCentavos: 206, rebajaCentavos: 106 } });
  });

  it(`se detiene a las ${maxRondasCombo} vueltas`, () => {
    const r = aplicarPromociones([renglon('refresco', 1500, 1800), renglon('pan', 1500, 1500)], [refrescoYPan], HOY);
    // 1000 combos de 300 de ahorro cada uno; quedan 500 piezas de cada uno sin combo.
    expect(r.reduce((a, x) => a + (x.promocion?.rebajaCentavos ?? 0), 0)).toBe(300 * maxRondasCombo);
  });
});

describe('lleva N paga M', () => {
  const tres = llevaPaga('3x2', 'jabon', 3, 2);

  it('3x2 en 7 piezas con mayoreo: cobra el normal y regala 2 en los primeros renglones', () => {
    const r = aplicarPromociones(
      [
        renglon('jabon', 1, 900, { precioNormalCentavos: 1000 }),
        renglon('pan', 1, 1500),
        renglon('jabon', 6, 900, { precioNormalCentavos: 1000 }),
      ],
      [tres],
      HOY,
    );
    // Hoy 7 × 9.00 = 63.00; con 3x2, 5 × 10.00 = 50.00.
    expect(r).toEqual([
      { precioUnitarioCentavos: 1000, promocion: { id: '3x2', ahorroCentavos: 1000, rebajaCentavos: 1000 } },
      { precioUnitarioCentavos: 1500, promocion: null },
      { precioUnitarioCentavos: 1000, promocion: { id: '3x2', ahorroCentavos: 1000, rebajaCentavos: 1000 } },
    ]);
  });

  it('dos renglones de 3 y 4 piezas cuentan como 7', () => {
    const r = aplicarPromociones([renglon('jabon', 3, 1000), renglon('jabon', 4, 1000)], [tres], HOY);
    expect(r.map((x) => x.promocion?.rebajaCentavos ?? 0)).toEqual([2000, 0]);
  });

  it('el renglón que no se lleva pieza gratis sube al normal y queda sin promoción porque no ahorra', () => {
    const r = aplicarPromociones(
      [renglon('jabon', 2, 900, { precioNormalCentavos: 1000 }), renglon('jabon', 1, 900, { precioNormalCentavos: 1000 })],
      [tres],
      HOY,
    );
    // 3 piezas: 1 gratis en el primer renglón; el segundo sube al normal y no ahorra nada.
    expect(r).toEqual([
      { precioUnitarioCentavos: 1000, promocion: { id: '3x2', ahorroCentavos: 1000, rebajaCentavos: 1000 } },
      { precioUnitarioCentavos: 1000, promocion: null },
    ]);
  });

  it('en 2 piezas no hay pieza gratis y no aplica', () => {
    const renglones = [renglon('jabon', 2, 1000)];
    expect(aplicarPromociones(renglones, [tres], HOY)).toEqual([{ precioUnitarioCentavos: 1000, promocion: null }]);
  });

  it('no aplica si no deja el producto estrictamente más barato que con sus precios de hoy', () => {
    // Con mayoreo a 6.00: 3 × 6.00 = 18.00 contra 2 × 10.00 = 20.00.
    const r = aplicarPromociones([renglon('jabon', 3, 600, { precioNormalCentavos: 1000 })], [tres], HOY);
    expect(r).toEqual([{ precioUnitarioCentavos: 600, promocion: null }]);
  });

  it('entre dos del mismo producto gana la que deja menos por pagar; con empate, la primera', () => {
    const cuatroTres = llevaPaga('4x3', 'jabon', 4, 3);
    const dosUno = llevaPaga('2x1', 'jabon', 2, 1);
    expect(aplicarPromociones([renglon('jabon', 4, 1000)], [cuatroTres, dosUno], HOY)[0]?.promocion?.id).toBe('2x1');
    const otroDosUno = llevaPaga('otro 2x1', 'jabon', 2, 1);
    expect(aplicarPromociones([renglon('jabon', 4, 1000)], [dosUno, otroDosUno], HOY)[0]?.promocion?.id).toBe('2x1');
  });

  it('el renglón de un combo no toma lleva y paga aunque le sobren piezas; otro renglón del producto sí', () => {
    const panYJabon = combo('aseo', 2000, [
      ['jabon', 1],
      ['pan', 1],
    ]);
    const r = aplicarPromociones(
      [renglon('jabon', 3, 1000), renglon('pan', 1, 1500), renglon('jabon', 3, 1000)],
      [panYJabon, tres],
      HOY,
    );
    expect(r.map((x) => x.promocion?.id)).toEqual(['aseo', 'aseo', '3x2']);
    expect(r[2]?.promocion?.rebajaCentavos).toBe(1000);
  });

  it('ni a granel, ni en paquete, ni con precio cotizado respetado', () => {
    expect(piezasQueParticipan({ participa: true, cantidadMilesimas: 2500 })).toBe(0);
    expect(piezasQueParticipan({ participa: false, cantidadMilesimas: 3000 })).toBe(0);
    expect(piezasQueParticipan({ participa: true, cantidadMilesimas: 3000 })).toBe(3);
    const granel = renglon('jabon', 3, 1000, { cantidadMilesimas: 3500 });
    expect(aplicarPromociones([granel], [tres], HOY)[0]?.promocion).toBeNull();
  });

  it('sin promoción que aplique, el renglón conserva el ahorro de su descuento', () => {
    const conDescuento = renglon('jabon', 1, 800, { precioNormalCentavos: 1000, promocion: { id: 'semana', ahorroCentavos: 200 } });
    expect(aplicarPromociones([conDescuento], [tres], HOY)).toEqual([
      { precioUnitarioCentavos: 800, promocion: { id: 'semana', ahorroCentavos: 200 } },
    ]);
  });
});

describe('repartirAhorro', () => {
  it.each([
    [300, [1800, 1500], [163, 137]],
    [100, [1, 1, 1], [33, 33, 34]],
    [5, [0, 10], [0, 5]],
    [7, [0, 0], [0, 0]],
  ])('%i sobre %j da %j', (ahorro, montos, partes) => {
    expect(repartirAhorro(ahorro, montos)).toEqual(partes);
  });

  it('las partes suman el ahorro y ninguna pasa de su monto cuando el ahorro es menor que el total', () => {
    fc.assert(
      fc.property(fc.array(fc.integer({ min: 0, max: 10_000_000 }), { minLength: 1, maxLength: 12 }), fc.nat(), (montos, n) => {
        const total = montos.reduce((a, m) => a + m, 0);
        fc.pre(total > 0);
        const ahorro = n % total;
        const partes = repartirAhorro(ahorro, montos);
        expect(partes.reduce((a, p) => a + p, 0)).toBe(ahorro);
        partes.forEach((p, i) => {
          expect(p).toBeGreaterThanOrEqual(0);
          expect(p).toBeLessThanOrEqual(montos[i] ?? 0);
        });
      }),
    );
  });
});

describe('la rebaja nunca deja un renglón negativo', () => {
  it('en tickets al azar de combos y 3x2, cada importe neto es válido y el ahorro positivo', () => {
    const productos = ['refresco', 'pan', 'jabon', 'cafe'];
    const promociones = [
      combo('c1', 2500, [
        ['refresco', 1],
        ['pan', 2],
      ]),
      combo('c2', 4000, [
        ['cafe', 1],
        ['refresco', 2],
      ]),
      llevaPaga('l1', 'jabon', 3, 2),
      llevaPaga('l2', 'refresco', 2, 1),
    ];
    const arbRenglon = fc.record({
      producto: fc.integer({ min: 0, max: productos.length - 1 }),
      piezas: fc.integer({ min: 1, max: 9 }),
      precio: fc.integer({ min: 1, max: 3000 }),
      rebajaMayoreo: fc.integer({ min: 0, max: 500 }),
      participa: fc.boolean(),
    });
    fc.assert(
      fc.property(fc.array(arbRenglon, { minLength: 1, maxLength: 8 }), (datos) => {
        const renglones = datos.map((d) =>
          renglon(productos[d.producto] as string, d.piezas, Math.max(1, d.precio - d.rebajaMayoreo), {
            precioNormalCentavos: d.precio,
            participa: d.participa,
          }),
        );
        const r = aplicarPromociones(renglones, promociones, HOY);
        r.forEach((x, i) => {
          const q = renglones[i]?.cantidadMilesimas ?? 0;
          const neto = importeNetoRenglon({ cantidadMilesimas: q, precioUnitarioCentavos: x.precioUnitarioCentavos, rebajaCentavos: x.promocion?.rebajaCentavos ?? 0 });
          expect(neto).toBeGreaterThanOrEqual(0);
          if (x.promocion) {
            expect(x.promocion.ahorroCentavos).toBe(calcularImporteRenglon(q, renglones[i]?.precioNormalCentavos ?? 0) - neto);
            expect(x.promocion.ahorroCentavos).toBeGreaterThan(0);
          }
        });
      }),
    );
  });
});

describe('faltanParaGratis', () => {
  const tres = llevaPaga('3x2', 'jabon', 3, 2, { nombre: 'Jabón 3x2' });

  it.each([
    [2, { faltan: 1, nombre: 'Jabón 3x2' }],
    [5, { faltan: 1, nombre: 'Jabón 3x2' }],
    [3, null],
    [0, null],
  ])('con %i piezas', (piezas, esperado) => {
    expect(faltanParaGratis('jabon', piezas, [tres], HOY)).toEqual(esperado);
  });

  it('solo avisa cuando lo que falta cabe en lo que sale gratis', () => {
    const seisCinco = llevaPaga('6x5', 'jabon', 6, 5, { nombre: '6x5' });
    // Con 4 piezas faltan 2 y solo sale 1 gratis: no se avisa.
    expect(faltanParaGratis('jabon', 4, [seisCinco], HOY)).toBeNull();
    expect(faltanParaGratis('jabon', 5, [seisCinco], HOY)).toEqual({ faltan: 1, nombre: '6x5' });
  });

  it('ignora las que no están vigentes y las de otros productos', () => {
    expect(faltanParaGratis('jabon', 2, [{ ...tres, pausada: true }], HOY)).toBeNull();
    expect(faltanParaGratis('pan', 2, [tres], HOY)).toBeNull();
  });
});
