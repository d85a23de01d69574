-- Los reportes de un periodo largo suman los renglones de las ventas vigentes
-- por producto o por día. Cada renglón lleva copia del instante de su venta
-- mientras la venta siga vigente (nula si se canceló, si no existe o si es de
-- otro negocio), y dos índices, por producto o por tasa y luego por ese
-- instante, los leen sin buscar la venta de cada renglón ni ordenarlos. La copia la mantiene la base:
-- los disparadores la ponen al escribir el renglón o la venta, y nadie más
-- puede escribirla.

ALTER TABLE detalle_venta ADD COLUMN venta_vigente_en TEXT;

UPDATE detalle_venta SET venta_vigente_en = (
    SELECT v.creado_en FROM venta v
    WHERE v.id = detalle_venta.venta_id AND v.negocio_id = detalle_venta.negocio_id AND v.anulado_en IS NULL);

CREATE INDEX detalle_venta_vigente_por_articulo ON detalle_venta
    (negocio_id, articulo_id, venta_vigente_en, cantidad_milesimas, importe_centavos, descuento_centavos,
     costo_unitario_centavos, iva_puntos_base, iva_centavos)
    WHERE venta_vigente_en IS NOT NULL;
CREATE INDEX detalle_venta_vigente_por_tasa ON detalle_venta
    (negocio_id, iva_puntos_base, venta_vigente_en, iva_centavos, importe_centavos, descuento_centavos)
    WHERE venta_vigente_en IS NOT NULL;

CREATE TRIGGER detalle_venta_vigente_solo_de_su_venta
BEFORE UPDATE OF venta_vigente_en ON detalle_venta
WHEN NEW.venta_vigente_en IS NOT (
    SELECT v.creado_en FROM venta v
    WHERE v.id = NEW.venta_id AND v.negocio_id = NEW.negocio_id AND v.anulado_en IS NULL)
BEGIN
    SELECT RAISE(ABORT, 'La fecha de la venta en el renglón solo la pone la base');
END;

CREATE TRIGGER detalle_venta_vigente_al_escribir
AFTER INSERT ON detalle_venta
BEGIN
    UPDATE detalle_venta SET venta_vigente_en = (
        SELECT v.creado_en FROM venta v
        WHERE v.id = NEW.venta_id AND v.negocio_id = NEW.negocio_id AND v.anulado_en IS NULL)
    WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER detalle_venta_vigente_al_mover
AFTER UPDATE OF venta_id, negocio_id ON detalle_venta
BEGIN
    UPDATE detalle_venta SET venta_vigente_en = (
        SELECT v.creado_en FROM venta v
        WHERE v.id = NEW.venta_id AND v.negocio_id = NEW.negocio_id AND v.anulado_en IS NULL)
    WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER venta_vigente_en_renglones_al_escribir
AFTER INSERT ON venta
BEGIN
    UPDATE detalle_venta SET venta_vigente_en = CASE WHEN NEW.anulado_en IS NULL THEN NEW.creado_en END
    WHERE venta_id = NEW.id AND negocio_id = NEW.negocio_id;
END;

CREATE TRIGGER venta_vigente_en_renglones_al_cambiar
AFTER UPDATE OF id, negocio_id, creado_en, anulado_en ON venta
BEGIN
    UPDATE detalle_venta SET venta_vigente_en = (
        SELECT v.creado_en FROM venta v
        WHERE v.id = detalle_venta.venta_id AND v.negocio_id = detalle_venta.negocio_id AND v.anulado_en IS NULL)
    WHERE venta_id IN (OLD.id, NEW.id);
END;

CREATE TRIGGER venta_vigente_en_renglones_al_borrar
AFTER DELETE ON venta
BEGIN
    UPDATE detalle_venta SET venta_vigente_en = NULL WHERE venta_id = OLD.id;
END;
