// Muestras de documentos para las pruebas de los contratos de la nube: las
// filas, los movimientos y los documentos que esas pruebas arman igual. Cada
// prueba pasa su generador de ids (la foto necesita ids fijos) y, por opción,
// lo que cambia entre ellas.
export type Datos = Record<string, unknown>;

export const EN = '2025-03-01T18:00:00.000Z';
export const DESPUES = '2025-03-02T10:00:00.000Z';
export const vigente = { anuladoEn: null, anuladoPor: null, motivoAnulacion: null };

export function crearMuestras(id: () => string) {
  const NEGOCIO = id();
  const USUARIO = id();
  const SESION = id();
  const CLIENTE = id();
  const ARTICULO = id();
  const OTRO_ARTICULO = id();
  const PROVEEDOR = id();
  const fila = () => ({ id: id(), creadoEn: EN, version: 1 });
  const propio = () => ({ ...fila(), negocioId: NEGOCIO });
  const anulado = { anuladoEn: DESPUES, anuladoPor: USUARIO, motivoAnulacion: 'Se cobró dos veces' };

  const inventario = (cantidadMilesimas: number, tipo: string, motivo: string | null = null): Datos => ({
    ...fila(),
    articuloId: ARTICULO,
    cantidadMilesimas,
    usuarioId: USUARIO,
    motivo,
    tipo,
  });
  const efectivo = (montoCentavos: number, tipo: string, motivo: string | null = null): Datos => ({
    ...fila(),
    sesionCajaId: SESION,
    usuarioId: USUARIO,
    montoCentavos,
    motivo,
    tipo,
  });
  const fiado = (montoCentavos: number, tipo: string, motivo: string | null = null, extra: Datos = {}): Datos => ({
    ...fila(),
    clienteId: CLIENTE,
    usuarioId: USUARIO,
    montoCentavos,
    sesionCajaId: null,
    motivo,
    formaPago: null,
    redondeoEfectivoCentavos: 0,
    anulaId: null,
    tipo,
    ...extra,
  });
  const proveedor = (montoCentavos: number, tipo: string, motivo: string | null = null): Datos => ({
    ...fila(),
    proveedorId: PROVEEDOR,
    usuarioId: USUARIO,
    montoCentavos,
    tipo,
    motivo,
  });

  function devolucion(forma: string, extra: Datos = {}): Datos {
    return {
      ...propio(),
      ventaId: id(),
      usuarioId: USUARIO,
      forma,
      montoCentavos: 500,
      motivo: 'Venía roto',
      detalles: [{ ...fila(), detalleVentaId: id(), cantidadMilesimas: 1000, montoCentavos: 500, motivo: null }],
      movimientosInventario: [inventario(1000, 'devolucion', 'Venía roto')],
      movimientosEfectivo: forma === 'efectivo' ? [efectivo(-500, 'devolucion', 'x')] : [],
      movimientosFiado: forma === 'fiado' ? [fiado(-500, 'ajuste', 'Corrección')] : [],
      ...extra,
    };
  }

  function compra(forma: 'credito' | 'efectivo' = 'credito', extra: Datos = {}): Datos {
    return {
      ...propio(),
      usuarioId: USUARIO,
      proveedorId: PROVEEDOR,
      fecha: '2025-03-01',
      formaPago: forma,
      saleDeCaja: forma === 'efectivo',
      totalCentavos: 6000,
      nota: null,
      ...vigente,
      renglones: [
        {
          ...fila(),
          articuloId: ARTICULO,
          cantidadMilesimas: 24000,
          presentacion: { id: id(), nombre: 'Caja', factorMilesimas: 12000, cantidad: 2 },
          costoCentavos: 3000,
          costoUnidadCentavos: 250,
          importeCentavos: 6000,
          caducidad: '2025-12-31',
          ...vigente,
        },
      ],
      movimientosInventario: [inventario(24000, 'compra')],
      movimientosEfectivo: forma === 'efectivo' ? [efectivo(-6000, 'salida', 'Compra')] : [],
      movimientosProveedor: forma === 'credito' ? [proveedor(6000, 'cargo')] : [],
      ...extra,
    };
  }

  function abono(forma: 'efectivo' | 'transferencia' = 'transferencia', extra: Datos = {}): Datos {
    return {
      ...propio(),
      proveedorId: PROVEEDOR,
      usuarioId: USUARIO,
      formaPago: forma,
      saleDeCaja: forma === 'efectivo',
      montoCentavos: 700,
      nota: null,
      ...vigente,
      movimientosProveedor: [proveedor(-700, 'abono')],
      movimientosEfectivo: forma === 'efectivo' ? [efectivo(-700, 'salida', 'Abono')] : [],
      ...extra,
    };
  }

  /** La cotización de Doña Lupe con los renglones de cada prueba (se arman después de su fila, como antes). */
  function cotizacion(renglones: () => Datos[], extra: Datos = {}): Datos {
    return {
      ...propio(),
      folio: 3,
      usuarioId: USUARIO,
      clienteId: null,
      nombreCliente: 'Doña Lupe',
      vigenteHasta: '2025-03-08',
      nota: null,
      totalCentavos: 300,
      ...vigente,
      renglones: renglones(),
      ...extra,
    };
  }

  return {
    NEGOCIO,
    USUARIO,
    SESION,
    CLIENTE,
    ARTICULO,
    OTRO_ARTICULO,
    PROVEEDOR,
    fila,
    propio,
    anulado,
    inventario,
    efectivo,
    fiado,
    proveedor,
    devolucion,
    compra,
    abono,
    cotizacion,
  };
}
