-- No toca datos: índices para el catálogo grande.
-- La existencia de cada producto se suma leyendo solo el índice: lleva la
-- cantidad, y reemplaza al de (negocio_id, articulo_id), que es su prefijo.
-- Buscar un código sin fijarse en las bajas (la importación, la restauración)
-- ya no recorre todos los productos del negocio; el índice único sigue siendo
-- el de los vigentes. El fiado de una venta se lee por la venta.

CREATE INDEX movimiento_inventario_existencia ON movimiento_inventario (negocio_id, articulo_id, cantidad_milesimas);
DROP INDEX movimiento_inventario_por_articulo;
CREATE INDEX articulo_por_codigo ON articulo (negocio_id, codigo) WHERE codigo IS NOT NULL;
CREATE INDEX movimiento_fiado_por_venta ON movimiento_fiado (negocio_id, venta_id) WHERE venta_id IS NOT NULL;
