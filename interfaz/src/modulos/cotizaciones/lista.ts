// La lista de cotizaciones en la pantalla: cifras, búsqueda y filtro por estado.
import { formatearPesos } from '../../nucleo';
import { numeroCotizacion, PUBLICO_GENERAL } from './reglas';
import type { CotizacionListada, EstadoCotizacion } from './tipos';

export type FiltroCotizaciones = 'todas' | EstadoCotizacion;

export const filtrosCotizaciones: readonly { valor: FiltroCotizaciones; texto: string }[] = [
  { valor: 'todas', texto: 'Todas' },
  { valor: 'vigente', texto: 'Vigentes' },
  { valor: 'vencida', texto: 'Vencidas' },
  { valor: 'vendida', texto: 'Vendidas' },
  { valor: 'anulada', texto: 'Anuladas' },
];

export interface CifraCotizaciones {
  valor: string;
  nota: string;
}

export interface CifrasCotizaciones {
  porCerrar: CifraCotizaciones;
  convertidas: CifraCotizaciones & { verde: boolean };
  seConvierten: CifraCotizaciones;
}

const cuantas = (n: number) => (n === 1 ? '1 cotización' : `${String(n)} cotizaciones`);

export function cifrasCotizaciones(lista: readonly CotizacionListada[]): CifrasCotizaciones {
  const de = (estado: EstadoCotizacion) => lista.filter((c) => c.estado === estado);
  const suma = (cs: readonly CotizacionListada[]) => cs.reduce((s, c) => s + c.totalCentavos, 0);
  const vigentes = de('vigente');
  const vendidas = de('vendida');
  const vencidas = de('vencida');
  const terminadas = vendidas.length + vencidas.length;
  return {
    porCerrar: {
      valor: formatearPesos(suma(vigentes)),
      nota: vigentes.length === 1 ? '1 cotización vigente' : `${String(vigentes.length)} cotizaciones vigentes`,
    },
    convertidas: { valor: formatearPesos(suma(vendidas)), nota: cuantas(vendidas.length), verde: suma(vendidas) > 0 },
    seConvierten:
      terminadas === 0
        ? { valor: '—', nota: 'Todavía no termina ninguna' }
        : {
            valor: `${String(Math.round((vendidas.length * 100) / terminadas))}%`,
            nota: `${String(vendidas.length)} de ${String(terminadas)}; las demás vencieron`,
          },
  };
}

/** Por el número ("c-0000042"), los dígitos del folio o el nombre del cliente. */
export function filtrarCotizaciones(lista: readonly CotizacionListada[], texto: string, filtro: FiltroCotizaciones): CotizacionListada[] {
  const q = texto.trim().toLocaleLowerCase('es-MX');
  return lista.filter((c) => {
    if (filtro !== 'todas' && c.estado !== filtro) return false;
    if (q === '') return true;
    return (
      numeroCotizacion(c.folio).toLocaleLowerCase('es-MX').includes(q) ||
      String(c.folio).includes(q) ||
      (c.cliente ?? PUBLICO_GENERAL).toLocaleLowerCase('es-MX').includes(q)
    );
  });
}
