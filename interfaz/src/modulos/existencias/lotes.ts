// Lotes de compra y caducidades. La existencia no se guarda por lote: se
// reparte entre las compras suponiendo que sale primero lo más viejo, así que
// lo que queda en la tienda es de las compras más recientes.
import { diaEnZona, formatearCantidad, interpretarDia, nombresMes, zonaHorariaNegocio } from '../../nucleo';
import type { Tono } from '../../kit/tonos';
import type { EstadoCaducidad, Lote, LoteConExistencia, ResumenCaducidad } from './tipos';

export const DIAS_AVISO_CADUCIDAD = 7;
const MS_DIA = 86_400_000;

function compararTexto(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/** Más viejo primero: por día de compra, instante y renglón. */
export function compararLotes(a: Lote, b: Lote): number {
  return compararTexto(a.fecha, b.fecha) || compararTexto(a.creadoEn, b.creadoEn) || compararTexto(a.renglonId, b.renglonId);
}

export function repartirExistenciaEnLotes<L extends Lote>(
  existenciaMilesimas: number,
  lotes: readonly L[],
): { lotes: (L & { quedanMilesimas: number })[]; sinLoteMilesimas: number } {
  const recientes = [...lotes].sort((a, b) => compararLotes(b, a));
  let falta = Math.max(existenciaMilesimas, 0);
  const conExistencia: (L & { quedanMilesimas: number })[] = [];
  for (const lote of recientes) {
    if (falta <= 0) break;
    const t = Math.min(falta, lote.cantidadMilesimas);
    if (t <= 0) continue;
    conExistencia.push({ ...lote, quedanMilesimas: t });
    falta -= t;
  }
  return { lotes: conExistencia.reverse(), sinLoteMilesimas: falta };
}

/** "Hoy" de las caducidades: el día calendario del negocio, no el de la computadora. */
export function hoyDelNegocio(instante: string): string {
  return diaEnZona(instante, zonaHorariaNegocio);
}

export function estadoCaducidad(caducidad: string | null, hoy: string, diasAviso: number | null): EstadoCaducidad {
  if (caducidad === null) return { tipo: 'sin_fecha' };
  const fin = interpretarDia(caducidad);
  const inicio = interpretarDia(hoy);
  if (fin === null || inicio === null) return { tipo: 'sin_fecha' };
  const dias = Math.round((fin - inicio) / MS_DIA);
  if (dias < 0) return { tipo: 'caducado', dias };
  if (dias <= (diasAviso ?? DIAS_AVISO_CADUCIDAD)) return { tipo: 'por_caducar', dias };
  return { tipo: 'vigente', dias };
}

export function resumirCaducidad(
  lotes: readonly LoteConExistencia[],
  hoy: string,
  diasAviso: number | null,
): ResumenCaducidad | null {
  const fechados = lotes
    .flatMap((l) => {
      const estado = estadoCaducidad(l.caducidad, hoy, diasAviso);
      return l.caducidad !== null && estado.tipo !== 'sin_fecha' ? [{ caducidad: l.caducidad, estado, quedan: l.quedanMilesimas }] : [];
    })
    .sort((a, b) => compararTexto(a.caducidad, b.caducidad));
  const caducados = fechados.filter((f) => f.estado.tipo === 'caducado');
  const primero = caducados[0];
  if (primero) {
    return {
      tipo: 'caducado',
      caducidad: primero.caducidad,
      dias: primero.estado.dias,
      cantidadMilesimas: caducados.reduce((s, f) => s + f.quedan, 0),
    };
  }
  const proximo = fechados.find((f) => f.estado.tipo === 'por_caducar');
  if (!proximo) return null;
  return {
    tipo: 'por_caducar',
    caducidad: proximo.caducidad,
    dias: proximo.estado.dias,
    cantidadMilesimas: fechados.filter((f) => f.caducidad === proximo.caducidad).reduce((s, f) => s + f.quedan, 0),
  };
}

/** Lo que queda de otras compras que salieron más caras que el costo dado. */
export function lotesMasCaros(
  lotes: readonly LoteConExistencia[],
  costoUnidadCentavos: number,
  compraId: string | null,
): { cantidadMilesimas: number; costoMaximoCentavos: number } | null {
  const caros = lotes.filter((l) => l.compraId !== compraId && l.costoUnidadCentavos > costoUnidadCentavos);
  if (caros.length === 0) return null;
  return {
    cantidadMilesimas: caros.reduce((s, l) => s + l.quedanMilesimas, 0),
    costoMaximoCentavos: Math.max(...caros.map((l) => l.costoUnidadCentavos)),
  };
}

export function etiquetaCaducidad(estado: EstadoCaducidad): { tono: Tono; texto: string } {
  switch (estado.tipo) {
    case 'sin_fecha':
      return { tono: 'gris', texto: 'Sin fecha' };
    case 'caducado':
      return { tono: 'rojo', texto: estado.dias === -1 ? 'Caducó ayer' : `Caducó hace ${-estado.dias} días` };
    case 'por_caducar':
      if (estado.dias === 0) return { tono: 'ambar', texto: 'Caduca hoy' };
      if (estado.dias === 1) return { tono: 'ambar', texto: 'Caduca mañana' };
      return { tono: 'ambar', texto: `Faltan ${estado.dias} días` };
    case 'vigente':
      return { tono: 'verde', texto: `Faltan ${estado.dias} días` };
  }
}

/** "3 mar 2024" para 2024-03-03. */
export function diaCorto(dia: string): string {
  const [anio, mes, d] = dia.split('-');
  const nombre = nombresMes[Number(mes) - 1] ?? '';
  return `${Number(d)} ${nombre.slice(0, 3)} ${anio ?? ''}`;
}

/** El consejo que la terminal muestra bajo un producto con caducidad cercana o pasada. */
export function consejoCaducidad(resumen: ResumenCaducidad, abreviatura: string | null): string {
  const q = `${formatearCantidad(resumen.cantidadMilesimas)} ${abreviatura ?? 'pza'}`;
  const d = diaCorto(resumen.caducidad);
  if (resumen.tipo === 'caducado') return `${q} caducaron desde el ${d}. Revísalas antes de vender.`;
  if (resumen.dias === 0) return `Vende primero las que caducan hoy, ${d} (${q}).`;
  return `Vende primero las que caducan el ${d} (${q}).`;
}
