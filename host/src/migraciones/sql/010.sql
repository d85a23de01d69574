-- Descuentos, IVA por renglón, redondeo del efectivo, devoluciones y
-- tickets en espera. Las ventas anteriores quedan con ceros.

ALTER TABLE venta ADD COLUMN descuento_centavos INTEGER NOT NULL DEFAULT 0
    CONSTRAINT venta_descuento CHECK (descuento_centavos >= 0);
-- El redondeo se cobra aparte para que los reportes lo separen.
ALTER TABLE venta ADD COLUMN redondeo_efectivo_centavos INTEGER NOT NULL DEFAULT 0
    CONSTRAINT venta_redondeo_efectivo CHECK (redondeo_efectivo_centavos >= 0);

-- El renglón conserva nombre, tasa e IVA de ese momento: cambios
-- posteriores del artículo no alteran ventas pasadas.
ALTER TABLE detalle_venta ADD COLUMN nombre_articulo TEXT;
ALTER TABLE detalle_venta ADD COLUMN descuento_centavos INTEGER NOT NULL DEFAULT 0
    CONSTRAINT detalle_venta_descuento CHECK (descuento_centavos >= 0);
ALTER TABLE detalle_venta ADD COLUMN iva_puntos_base INTEGER NOT NULL DEFAULT 0
    CONSTRAINT detalle_venta_iva_puntos_base CHECK (iva_puntos_base BETWEEN 0 AND 10000);
ALTER TABLE detalle_venta ADD COLUMN iva_centavos INTEGER NOT NULL DEFAULT 0
    CONSTRAINT detalle_venta_iva CHECK (iva_centavos >= 0);

-- Una devolución nunca cambia la venta: agrega sus propios renglones y
-- movimientos inversos.
CREATE TABLE devolucion (
    id             TEXT PRIMARY KEY,
    negocio_id     TEXT NOT NULL,
    creado_en      TEXT NOT NULL,
    actualizado_en TEXT,
    version        INTEGER NOT NULL DEFAULT 1,
    venta_id       TEXT NOT NULL REFERENCES venta (id),
    usuario_id     TEXT NOT NULL REFERENCES usuario (id),
    forma          TEXT NOT NULL
        CONSTRAINT devolucion_forma CHECK (forma IN ('efectivo', 'transferencia')),
    monto_centavos INTEGER NOT NULL
        CONSTRAINT devolucion_monto CHECK (monto_centavos > 0),
    motivo         TEXT NOT NULL
        CONSTRAINT devolucion_motivo CHECK (length(trim(motivo)) > 0)
) STRICT;

CREATE INDEX devolucion_por_venta ON devolucion (negocio_id, venta_id);
CREATE INDEX devolucion_por_fecha ON devolucion (negocio_id, creado_en);

CREATE TABLE devolucion_detalle (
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

CREATE INDEX devolucion_detalle_por_renglon ON devolucion_detalle (negocio_id, detalle_venta_id);

-- Vive solo en esta computadora: no es venta, no mueve dinero ni
-- existencias y nunca se sincroniza; por eso no lleva versión.
CREATE TABLE ticket_espera (
    id          TEXT PRIMARY KEY,
    negocio_id  TEXT NOT NULL,
    usuario_id  TEXT NOT NULL REFERENCES usuario (id),
    contenido   TEXT NOT NULL,
    creado_en   TEXT NOT NULL,
    resuelto_en TEXT
) STRICT;

CREATE INDEX ticket_espera_pendientes ON ticket_espera (negocio_id, creado_en)
    WHERE resuelto_en IS NULL;
