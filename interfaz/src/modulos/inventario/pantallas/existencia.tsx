// Cómo se ve la existencia de un producto en las listas del inventario.
import { TextoEstado, type Tono } from '../../../kit';
import { formatearCantidad, milesimasPorUnidad } from '../../../nucleo';
import { estadoExistencia, textoExistenciaEnPaquetes, type ArticuloCatalogo } from '../catalogo';

type ProductoExistencia = Pick<ArticuloCatalogo, 'existenciaMilesimas' | 'minimoMilesimas' | 'unidadAbreviatura' | 'presentaciones'>;

const conUnidad = (milesimas: number, abreviatura: string | null) =>
  abreviatura ? `${formatearCantidad(milesimas)} ${abreviatura}` : formatearCantidad(milesimas);

export function CeldaExistencia({ producto }: { producto: ProductoExistencia }) {
  const estado = estadoExistencia(producto.existenciaMilesimas, producto.minimoMilesimas);
  const texto = textoExistenciaEnPaquetes(producto.existenciaMilesimas, producto.unidadAbreviatura, producto.presentaciones);
  return (
    <div className="celda-existencia">
      {estado.tono === 'verde' ? <span>{texto}</span> : <TextoEstado tono={estado.tono}>{texto}</TextoEstado>}
      {producto.minimoMilesimas !== null && (
        <small>mínimo {conUnidad(producto.minimoMilesimas, producto.unidadAbreviatura)}</small>
      )}
    </div>
  );
}

export function InsigniaExistencia({ producto }: { producto: ProductoExistencia }) {
  const estado = estadoExistencia(producto.existenciaMilesimas, producto.minimoMilesimas);
  return <TextoEstado tono={estado.tono as Tono}>{estado.texto}</TextoEstado>;
}

/**
 * Lo que vale la existencia a un importe por unidad: existencia por importe
 * entre mil, redondeado arriba al centavo; 0 sin existencia o sin importe.
 */
export function valorExistencia(existenciaMilesimas: number, centavosPorUnidad: number | null): number {
  if (existenciaMilesimas <= 0 || centavosPorUnidad === null) return 0;
  // Mientras el producto cabe exacto en un número entero se divide sin BigInt (que es lento
  // con miles de productos); el resto de dividir enteros así también es exacto.
  const producto = existenciaMilesimas * centavosPorUnidad;
  if (centavosPorUnidad >= 0 && Number.isSafeInteger(producto)) {
    const resto = producto % milesimasPorUnidad;
    return (producto - resto) / milesimasPorUnidad + (resto > 0 ? 1 : 0);
  }
  const n = BigInt(existenciaMilesimas) * BigInt(centavosPorUnidad);
  const m = BigInt(milesimasPorUnidad);
  return Number((n + m - 1n) / m);
}
