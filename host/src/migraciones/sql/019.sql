-- Costo de la presentación y presentaciones solo de compra. Las existentes
-- se siguen vendiendo y no tienen costo.

ALTER TABLE presentacion ADD COLUMN costo_centavos INTEGER
    CONSTRAINT presentacion_costo CHECK (costo_centavos IS NULL OR costo_centavos >= 0);

-- Una presentación que no se vende solo sirve para comprar, así que necesita costo.
ALTER TABLE presentacion ADD COLUMN se_vende INTEGER NOT NULL DEFAULT 1
    CONSTRAINT presentacion_se_vende
    CHECK (se_vende = 1 OR (se_vende = 0 AND costo_centavos IS NOT NULL));
