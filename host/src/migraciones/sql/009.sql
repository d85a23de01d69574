-- Regla de corte. Los negocios existentes siguen cortando libremente y sin
-- límite de días, como hasta ahora.

ALTER TABLE negocio ADD COLUMN corte_modo TEXT NOT NULL DEFAULT 'libre'
    CONSTRAINT negocio_corte_modo CHECK (corte_modo IN ('libre', 'por_turno'));

ALTER TABLE negocio ADD COLUMN corte_dias_maximos INTEGER
    CONSTRAINT negocio_corte_dias_maximos
    CHECK (corte_dias_maximos IS NULL OR corte_dias_maximos BETWEEN 1 AND 30);
