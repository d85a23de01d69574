-- No toca datos: el índice de los productos vigentes por nombre lleva la baja
-- justo después del negocio. Así el motor lo recorre ya en orden con la baja
-- como igualdad, sin volver a la tabla cuando solo pide el id o el número de
-- fila, y sabe que cada producto sale una vez: juntar con cada producto sus
-- empaques, sus reglas o su existencia sigue el orden de sus índices sin volver a ordenar.

CREATE INDEX articulo_catalogo ON articulo (negocio_id, anulado_en, nombre COLLATE NOCASE, id) WHERE anulado_en IS NULL;
DROP INDEX articulo_por_nombre;

-- Cuántos productos vigentes lleva cada categoría y cada unidad se cuenta en
-- su tramo del índice, no recorriendo todos los productos una vez por cada una.
CREATE INDEX articulo_por_categoria ON articulo (negocio_id, anulado_en, categoria_id) WHERE anulado_en IS NULL;
CREATE INDEX articulo_por_unidad ON articulo (negocio_id, anulado_en, unidad_id) WHERE anulado_en IS NULL;
