-- Vender sin existencias sigue permitido por omisión, como hasta ahora.

ALTER TABLE negocio ADD COLUMN vender_sin_existencias INTEGER NOT NULL DEFAULT 1
    CONSTRAINT negocio_vender_sin_existencias CHECK (vender_sin_existencias IN (0, 1));
