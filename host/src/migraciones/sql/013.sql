-- Cambios rechazados para siempre: se guardan con fecha y motivo y ya no
-- cuentan como pendientes, así que el índice se rehace con la nueva condición.

ALTER TABLE cola_cambios ADD COLUMN rechazado_en TEXT;
ALTER TABLE cola_cambios ADD COLUMN motivo_rechazo TEXT;

DROP INDEX cola_cambios_pendientes;
CREATE INDEX cola_cambios_pendientes ON cola_cambios (creado_en)
    WHERE enviado_en IS NULL AND rechazado_en IS NULL;
