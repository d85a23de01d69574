-- No toca datos: índices para los reportes de un año de ventas.
-- Las ventas de un periodo se recorren por fecha sin volver a la tabla: el
-- índice lleva lo que suman los reportes y reemplaza al de (negocio_id,
-- creado_en), que es su prefijo; el id va enseguida de la fecha para que el
-- orden por fecha e id siga saliendo del índice.
-- Los renglones y los cobros de cada venta se leen del índice por la venta
-- (reemplazan a los de venta_id solo, su prefijo). Los renglones de un
-- producto se buscan por el producto: si se vendió en el periodo y cuándo
-- fue su última venta, sin recorrer todas las ventas.

DROP INDEX venta_por_negocio_fecha;
CREATE INDEX venta_por_fecha ON venta
    (negocio_id, creado_en, id, anulado_en, total_centavos, descuento_centavos, cliente_id);
DROP INDEX detalle_venta_por_venta;
CREATE INDEX detalle_venta_por_venta ON detalle_venta
    (venta_id, negocio_id, articulo_id, cantidad_milesimas, importe_centavos, descuento_centavos, costo_unitario_centavos,
     iva_puntos_base, iva_centavos);
CREATE INDEX detalle_venta_por_articulo ON detalle_venta (negocio_id, articulo_id, venta_id);
DROP INDEX cobro_por_venta;
CREATE INDEX cobro_por_venta ON cobro (venta_id, negocio_id, metodo_pago, monto_centavos);
