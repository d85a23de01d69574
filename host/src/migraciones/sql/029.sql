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

-- El catálogo se lee por nombre sin distinguir mayúsculas, y cada empaque y
-- cada precio por cantidad en el orden en que se muestran: con estos índices
-- el motor los recorre ya ordenados y sin volver a la tabla (la baja va al
-- final del índice para que el motor no la busque en la tabla).
CREATE INDEX articulo_por_nombre ON articulo (negocio_id, nombre COLLATE NOCASE, id) WHERE anulado_en IS NULL;
CREATE INDEX presentacion_catalogo ON presentacion
    (negocio_id, articulo_id, factor_milesimas DESC, nombre COLLATE NOCASE, id, codigo, precio_centavos, costo_centavos, se_vende,
     anulado_en)
    WHERE anulado_en IS NULL;
CREATE INDEX precio_cantidad_catalogo ON precio_cantidad (negocio_id, articulo_id, desde_milesimas, id, precio_centavos, anulado_en)
    WHERE anulado_en IS NULL;
