-- No toca datos: agrega los índices para leer los renglones hijos por su
-- padre. Sin ellos, armar el documento de una venta o de una devolución
-- recorre las tablas de movimientos completas, y cada venta más lo alarga.
-- Llevan además el orden en que se leen (creado_en, id): así el motor los
-- prefiere al índice por fecha y no ordena aparte.

CREATE INDEX movimiento_inventario_por_venta ON movimiento_inventario (negocio_id, venta_id, creado_en, id)
    WHERE venta_id IS NOT NULL;
CREATE INDEX movimiento_efectivo_por_venta ON movimiento_efectivo (negocio_id, venta_id, creado_en, id)
    WHERE venta_id IS NOT NULL;
CREATE INDEX devolucion_detalle_por_devolucion ON devolucion_detalle (negocio_id, devolucion_id, creado_en, id);
CREATE INDEX precio_lista_de_articulo ON precio_lista (negocio_id, articulo_id, creado_en, id);
