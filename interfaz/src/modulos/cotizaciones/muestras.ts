// Muestras para las pruebas de los documentos de la cotización: el renglón
// vigente de base y, por prueba, lo que cambia (artículo, cantidades, id).
import type { RenglonCotizacion } from './tipos';

type Predeterminado = Omit<Partial<RenglonCotizacion>, 'id'> & { id?: string | (() => string) };

/** Arma un constructor de renglones con los valores de la prueba encima de la base común. */
export function crearRenglonMuestra(predeterminado: Predeterminado = {}) {
  const { id = 'r', ...resto } = predeterminado;
  return (extra: Partial<RenglonCotizacion>): RenglonCotizacion => ({
    id: typeof id === 'function' ? id() : id,
    negocioId: 'n',
    cotizacionId: 'c',
    articuloId: 'a',
    nombreArticulo: 'Refresco',
    cantidadMilesimas: 2000,
    precioUnitarioCentavos: 1850,
    presentacion: null,
    importeCentavos: 3700,
    ivaPuntosBase: 1600,
    anuladoEn: null,
    anuladoPor: null,
    motivoAnulacion: null,
    creadoEn: '2025-03-03T15:00:00.000Z',
    ...resto,
    ...extra,
  });
}
