-- No toca datos: agrega los índices para leer los renglones hijos por su
-- padre. Sin ellos, armar el documento de una venta o de una devolución
-- recorre las tablas de movimientos completas, y cada venta más lo alarga.

CREATE INDEX movimiento_inventario_por_venta ON movimiento_inventario (negocio_id, venta_id)
    WHERE venta_id IS NOT NULL;
CREATE INDEX movimiento_efectivo_por_venta ON movimiento_efectivo (negocio_id, venta_id)
    WHERE venta_id IS NOT NULL;
CREATE INDEX devolucion_detalle_por_devolucion ON devolucion_detalle (negocio_id, devolucion_id);
CREATE INDEX precio_lista_de_articulo ON precio_lista (negocio_id, articulo_id);
