-- Tasa de IVA del negocio (16 % = 1600 puntos base) y si cada artículo la
-- lleva. Los artículos existentes siguen con IVA.

ALTER TABLE negocio ADD COLUMN iva_puntos_base INTEGER NOT NULL DEFAULT 1600
    CONSTRAINT negocio_iva CHECK (iva_puntos_base BETWEEN 0 AND 10000);

ALTER TABLE articulo ADD COLUMN lleva_iva INTEGER NOT NULL DEFAULT 1
    CONSTRAINT articulo_lleva_iva CHECK (lleva_iva IN (0, 1));

CREATE INDEX articulo_por_negocio ON articulo (negocio_id, nombre);
CREATE INDEX movimiento_inventario_por_fecha ON movimiento_inventario (negocio_id, creado_en);
