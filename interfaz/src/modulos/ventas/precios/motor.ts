// Las promociones que dependen de todo el ticket: combos y lleva N paga M. Se
// aplican sobre piezas enteras ya con su precio por unidad, de forma voraz, y
// el resultado de cada renglón es su precio, la rebaja que baja su importe y
// el ahorro que se guarda. No guarda nada entre corridas ni lee la base: la
// terminal lo corre en cada cambio del carrito y la venta lo corre igual.
import { milesimasPorUnidad } from '../../../nucleo';
import { estadoPromocion } from '../../precios';
import type { MiembroCombo, Promocion } from '../../precios';
import { calcularImporteRenglon, multiplicarSeguro } from '../../../nucleo';
import type { PromocionRenglon } from '../reglas/registros';
import type { AhorroPromocion } from './resolucion';

/** Cuántos combos se forman a lo más en un ticket (uno por vuelta). */
export const maxRondasCombo = 1000;

/** Un renglón del ticket como lo ve el motor, en el orden del ticket. */
export interface RenglonMotor {
  articuloId: string;
  /** Solo un renglón suelto de un producto por pieza cuyo precio no es uno cotizado respetado. */
  participa: boolean;
  cantidadMilesimas: number;
  /** El precio que le dio la resolución de precios. */
  precioUnitarioCentavos: number;
  precioNormalCentavos: number;
  /** El ahorro de su descuento, si lo tiene. */
  promocion?: AhorroPromocion | null;
}

/** Lo que el motor lee de una promoción. */
export type PromocionMotor = Pick<
  Promocion,
  'id' | 'nombre' | 'clase' | 'articuloId' | 'precioCentavos' | 'llevaPiezas' | 'pagaPiezas' | 'inicio' | 'fin' | 'pausada' | 'anuladoEn'
> & { productos: readonly MiembroCombo[] };

export interface ResultadoRenglonMotor {
  precioUnitarioCentavos: number;
  promocion: PromocionRenglon | null;
}

/** Piezas enteras con que el renglón entra a las promociones; 0 si no participa. */
export function piezasQueParticipan(renglon: Pick<RenglonMotor, 'participa' | 'cantidadMilesimas'>): number {
  const q = renglon.cantidadMilesimas;
  if (!renglon.participa || !Number.isSafeInteger(q) || q <= 0 || q % milesimasPorUnidad !== 0) return 0;
  return q / milesimasPorUnidad;
}

/**
 * Reparte un ahorro en proporción a los montos por piso acumulado: cada parte
 * es lo que sube el piso de la suma acumulada, así las partes suman
 * exactamente el ahorro. Con montos que suman 0 todas las partes son 0.
 */
export function repartirAhorro(ahorroCentavos: number, montos: readonly number[]): number[] {
  const total = montos.reduce((a, m) => a + BigInt(m), 0n);
  if (total === 0n) return montos.map(() => 0);
  const ahorro = BigInt(ahorroCentavos);
  let acumulado = 0n;
  let anterior = 0n;
  return montos.map((m) => {
    acumulado += BigInt(m);
    const piso = (acumulado * ahorro) / total;
    const parte = piso - anterior;
    anterior = piso;
    return Number(parte);
  });
}

interface Toma {
  renglon: number;
  piezas: number;
  costo: number;
}

/** Las piezas que un combo tomaría de los renglones, o null si no alcanzan. */
function tomarCombo(combo: PromocionMotor, renglones: readonly RenglonMotor[], libres: readonly number[]): Toma[] | null {
  const disponibles = [...libres];
  const tomas: Toma[] = [];
  for (const miembro of combo.productos) {
    const q = miembro.cantidadMilesimas;
    if (!Number.isSafeInteger(q) || q <= 0 || q % milesimasPorUnidad !== 0) return null;
    let faltan = q / milesimasPorUnidad;
    for (let i = 0; i < renglones.length && faltan > 0; i++) {
      if (renglones[i]?.articuloId !== miembro.articuloId) continue;
      const piezas = Math.min(faltan, disponibles[i] ?? 0);
      if (piezas === 0) continue;
      disponibles[i] = (disponibles[i] ?? 0) - piezas;
      faltan -= piezas;
      tomas.push({ renglon: i, piezas, costo: multiplicarSeguro(piezas, renglones[i]?.precioUnitarioCentavos ?? 0) });
    }
    if (faltan > 0) return null;
  }
  return tomas;
}

function acreditar(creditos: Map<string, number>, promocionId: string, monto: number): void {
  creditos.set(promocionId, (creditos.get(promocionId) ?? 0) + monto);
}

/** Aplica combos y lleva N paga M vigentes en el día; un resultado por renglón, en el mismo orden. */
export function aplicarPromociones(
  renglones: readonly RenglonMotor[],
  promociones: readonly PromocionMotor[],
  dia: string,
): ResultadoRenglonMotor[] {
  const vigentes = promociones.filter((p) => estadoPromocion(p, dia) === 'vigente');
  const libres = renglones.map(piezasQueParticipan);
  const precios = renglones.map((r) => r.precioUnitarioCentavos);
  const rebajas = renglones.map(() => 0);
  // Por renglón, lo que le acreditó cada promoción, en orden de su primer crédito.
  const creditos = renglones.map(() => new Map<string, number>());
  const conCombo = new Set<number>();

  const combos = vigentes.filter((p) => p.clase === 'combo' && p.precioCentavos != null);
  for (let ronda = 0; ronda < maxRondasCombo; ronda++) {
    let mejor: { combo: PromocionMotor; tomas: Toma[]; ahorro: number } | null = null;
    for (const combo of combos) {
      const tomas = tomarCombo(combo, renglones, libres);
      if (!tomas) continue;
      const costo = tomas.reduce((a, t) => a + t.costo, 0);
      const ahorro = costo - (combo.precioCentavos ?? costo);
      // Solo uno estrictamente mejor reemplaza: con empate gana el primero.
      if (ahorro > 0 && (mejor === null || ahorro > mejor.ahorro)) mejor = { combo, tomas, ahorro };
    }
    if (!mejor) break;
    const partes = repartirAhorro(
      mejor.ahorro,
      mejor.tomas.map((t) => t.costo),
    );
    mejor.tomas.forEach((t, k) => {
      const parte = partes[k] ?? 0;
      libres[t.renglon] = (libres[t.renglon] ?? 0) - t.piezas;
      conCombo.add(t.renglon);
      rebajas[t.renglon] = (rebajas[t.renglon] ?? 0) + parte;
      acreditar(creditos[t.renglon] as Map<string, number>, mejor.combo.id, parte);
    });
  }

  // Lleva N paga M por producto, en orden de primera aparición, sin los renglones de un combo.
  const grupos = new Map<string, number[]>();
  renglones.forEach((r, i) => {
    if (conCombo.has(i) || piezasQueParticipan(r) === 0) return;
    const grupo = grupos.get(r.articuloId) ?? [];
    grupo.push(i);
    grupos.set(r.articuloId, grupo);
  });
  for (const [articuloId, indices] of grupos) {
    const primero = renglones[indices[0] as number] as RenglonMotor;
    const normal = primero.precioNormalCentavos;
    let piezas = 0;
    let actual = 0;
    for (const i of indices) {
      const r = renglones[i] as RenglonMotor;
      piezas += piezasQueParticipan(r);
      actual += calcularImporteRenglon(r.cantidadMilesimas, r.precioUnitarioCentavos);
    }
    let elegida: { promocion: PromocionMotor; gratis: number; monto: number } | null = null;
    for (const p of vigentes) {
      if (p.clase !== 'lleva_paga' || p.articuloId !== articuloId || p.llevaPiezas == null || p.pagaPiezas == null) continue;
      const lleva = p.llevaPiezas;
      const gratis = Math.floor(piezas / lleva) * (lleva - p.pagaPiezas);
      const monto = multiplicarSeguro(piezas - gratis, normal);
      if (gratis > 0 && monto < actual && (elegida === null || monto < elegida.monto)) elegida = { promocion: p, gratis, monto };
    }
    if (!elegida) continue;
    let quedan = elegida.gratis;
    for (const i of indices) {
      precios[i] = normal;
      const n = Math.min(quedan, piezasQueParticipan(renglones[i] as RenglonMotor));
      quedan -= n;
      const monto = n > 0 ? multiplicarSeguro(n, normal) : 0;
      rebajas[i] = (rebajas[i] ?? 0) + monto;
      acreditar(creditos[i] as Map<string, number>, elegida.promocion.id, monto);
    }
  }

  return renglones.map((r, i): ResultadoRenglonMotor => {
    const precio = precios[i] as number;
    const credito = creditos[i] as Map<string, number>;
    if (credito.size === 0) return { precioUnitarioCentavos: precio, promocion: r.promocion ?? null };
    let id = '';
    let mayor = -1;
    for (const [promocionId, monto] of credito) {
      if (monto > mayor) {
        id = promocionId;
        mayor = monto;
      }
    }
    const rebaja = rebajas[i] as number;
    const ahorro =
      calcularImporteRenglon(r.cantidadMilesimas, r.precioNormalCentavos) - (calcularImporteRenglon(r.cantidadMilesimas, precio) - rebaja);
    if (ahorro <= 0) return { precioUnitarioCentavos: precio, promocion: null };
    return { precioUnitarioCentavos: precio, promocion: rebaja > 0 ? { id, ahorroCentavos: ahorro, rebajaCentavos: rebaja } : { id, ahorroCentavos: ahorro } };
  });
}

/** Para la terminal: cuántas piezas más le faltan al cliente para llevarse piezas gratis. */
export function faltanParaGratis(
  articuloId: string,
  piezas: number,
  promociones: readonly PromocionMotor[],
  dia: string,
): { faltan: number; nombre: string } | null {
  if (!(piezas > 0)) return null;
  for (const p of promociones) {
    if (p.clase !== 'lleva_paga' || p.articuloId !== articuloId || p.llevaPiezas == null || p.pagaPiezas == null) continue;
    if (estadoPromocion(p, dia) !== 'vigente') continue;
    const resto = piezas % p.llevaPiezas;
    if (resto === 0) continue;
    const faltan = p.llevaPiezas - resto;
    if (faltan <= p.llevaPiezas - p.pagaPiezas) return { faltan, nombre: p.nombre };
  }
  return null;
}

