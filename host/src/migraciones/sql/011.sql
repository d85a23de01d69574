-- Abonos de fiado con forma de pago y redondeo, anulación de movimientos de
-- fiado y devoluciones acreditadas al fiado.

ALTER TABLE movimiento_fiado ADD COLUMN forma_pago TEXT
    CONSTRAINT movimiento_fiado_forma_pago
    CHECK (forma_pago IS NULL OR forma_pago IN ('efectivo', 'transferencia'));
-- La deuda baja por el monto exacto aunque se entreguen 50 centavos de más.
ALTER TABLE movimiento_fiado ADD COLUMN redondeo_efectivo_centavos INTEGER NOT NULL DEFAULT 0
    CONSTRAINT movimiento_fiado_redondeo_efectivo CHECK (redondeo_efectivo_centavos >= 0);
ALTER TABLE movimiento_fiado ADD COLUMN anula_id TEXT REFERENCES movimiento_fiado (id);

-- Un movimiento se revierte a lo más una vez, aunque una pantalla no lo evite.
CREATE UNIQUE INDEX movimiento_fiado_anula_una_vez ON movimiento_fiado (negocio_id, anula_id)
    WHERE anula_id IS NOT NULL;

CREATE INDEX venta_por_cliente ON venta (negocio_id, cliente_id) WHERE cliente_id IS NOT NULL;

-- devolucion cambia su CHECK para aceptar la forma fiado: se reconstruye
-- junto con su hija devolucion_detalle. Se llenan las dos tablas nuevas, se
-- borra la hija antes que el padre y las nuevas toman los nombres viejos.
CREATE TABLE devolucion_nueva (
    id             TEXT PRIMARY KEY,
    negocio_id     TEXT NOT NULL,
    creado_en      TEXT NOT NULL,
    actualizado_en TEXT,
    version        INTEGER NOT NULL DEFAULT 1,
    venta_id       TEXT NOT NULL REFERENCES venta (id),
    usuario_id     TEXT NOT NULL REFERENCES usuario (id),
    forma          TEXT NOT NULL
        CONSTRAINT devolucion_forma CHECK (forma IN ('efectivo', 'transferencia', 'fiado')),
    monto_centavos INTEGER NOT NULL
        CONSTRAINT devolucion_monto CHECK (monto_centavos > 0),
    motivo         TEXT NOT NULL
        CONSTRAINT devolucion_motivo CHECK (length(trim(motivo)) > 0)
) STRICT;

-- La hija apunta ya al nombre definitivo del padre.
CREATE TABLE devolucion_detalle_nueva (
    id                 TEXT PRIMARY KEY,
    negocio_id         TEXT NOT NULL,
    creado_en          TEXT NOT NULL,
    actualizado_en     TEXT,
    version            INTEGER NOT NULL DEFAULT 1,
    devolucion_id      TEXT NOT NULL REFERENCES devolucion (id),
    detalle_venta_id   TEXT NOT NULL REFERENCES detalle_venta (id),
    cantidad_milesimas INTEGER NOT NULL
        CONSTRAINT devolucion_detalle_cantidad CHECK (cantidad_milesimas > 0),
    monto_centavos     INTEGER NOT NULL
        CONSTRAINT devolucion_detalle_monto CHECK (monto_centavos >= 0)
) STRICT;

INSERT INTO devolucion_nueva (
    id, negocio_id, creado_en, actualizado_en, version,
    venta_id, usuario_id, forma, monto_centavos, motivo
)
SELECT id, negocio_id, creado_en, actualizado_en, version,
       venta_id, usuario_id, forma, monto_centavos, motivo
FROM devolucion;

INSERT INTO devolucion_detalle_nueva (
    id, negocio_id, creado_en, actualizado_en, version,
    devolucion_id, detalle_venta_id, cantidad_milesimas, monto_centavos
)
SELECT id, negocio_id, creado_en, actualizado_en, version,
       devolucion_id, detalle_venta_id, cantidad_milesimas, monto_centavos
FROM devolucion_detalle;

DROP TABLE devolucion_detalle;
DROP TABLE devolucion;
ALTER TABLE devolucion_nueva RENAME TO devolucion;
ALTER TABLE devolucion_detalle_nueva RENAME TO devolucion_detalle;

CREATE INDEX devolucion_por_venta ON devolucion (negocio_id, venta_id);
CREATE INDEX devolucion_por_fecha ON devolucion (negocio_id, creado_en);
CREATE INDEX devolucion_detalle_por_renglon ON devolucion_detalle (negocio_id, detalle_venta_id);
