// La consulta desnuda de las filas de productos que lee el catálogo, sin armar
// nada: el piso que pone el canal. La usan la medición por el canal de pruebas
// y la de la vista web, así las dos comparan contra lo mismo.
export const SQL_DESNUDA =
  'SELECT a.id, a.negocio_id, a.nombre, a.codigo, a.categoria_id, a.unidad_id, a.precio_centavos, a.costo_centavos, ' +
  'a.minimo_milesimas, a.lleva_iva, a.tiene_caducidad, a.dias_aviso_caducidad, a.anulado_en FROM articulo a ' +
  'WHERE a.negocio_id = ? AND a.anulado_en IS NULL ORDER BY a.nombre COLLATE NOCASE, a.id';
