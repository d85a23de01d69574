-- Cotizaciones. No mueven existencias ni dinero. Que una cotización se
-- vendió no se guarda aquí: la venta la nombra en cotizacion_id, sin llave
-- foránea porque en una restauración las ventas llegan antes que las cotizaciones.

CREATE TABLE cotizacion (
    id               TEXT PRIMARY KEY,
    negocio_id       TEXT NOT NULL,
    creado_en        TEXT NOT NULL,
    actualizado_en   TEXT,
    version          INTEGER NOT NULL DEFAULT 1,
    anulado_en       TEXT,
    anulado_por      TEXT,
    motivo_anulacion TEXT,
    folio            INTEGER NOT NULL
        CONSTRAINT cotizacion_folio CHECK (folio > 0),
    usuario_id       TEXT NOT NULL REFERENCES usuario (id),
    cliente_id       TEXT REFERENCES cliente (id),
    nombre_cliente   TEXT
        CONSTRAINT cotizacion_nombre_cliente
        CHECK (nombre_cliente IS NULL OR length(trim(nombre_cliente)) BETWEEN 1 AND 80),
    vigente_hasta    TEXT NOT NULL
        CONSTRAINT cotizacion_vigente_hasta
        CHECK (vigente_hasta GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    nota             TEXT
        CONSTRAINT cotizacion_nota CHECK (nota IS NULL OR length(nota) <= 200),
    total_centavos   INTEGER NOT NULL
        CONSTRAINT cotizacion_total CHECK (total_centavos > 0),
    CONSTRAINT cotizacion_anulacion CHECK (
        (anulado_en IS NULL AND anulado_por IS NULL AND motivo_anulacion IS NULL)
        OR (anulado_en IS NOT NULL AND anulado_por IS NOT NULL
            AND length(trim(coalesce(motivo_anulacion, ''))) > 0)
    ),
    -- Un cliente registrado o un nombre suelto, nunca los dos; sin ninguno es
    -- para público en general.
    CONSTRAINT cotizacion_cliente CHECK (cliente_id IS NULL OR nombre_cliente IS NULL)
) STRICT;

CREATE UNIQUE INDEX cotizacion_folio_por_negocio ON cotizacion (negocio_id, folio);
CREATE INDEX cotizacion_por_fecha ON cotizacion (negocio_id, creado_en);

CREATE TABLE renglon_cotizacion (
    id                            TEXT PRIMARY KEY,
    negocio_id                    TEXT NOT NULL,
    creado_en                     TEXT NOT NULL,
    actualizado_en                TEXT,
    version                       INTEGER NOT NULL DEFAULT 1,
    anulado_en                    TEXT,
    anulado_por                   TEXT,
    motivo_anulacion              TEXT,
    cotizacion_id                 TEXT NOT NULL REFERENCES cotizacion (id),
    articulo_id                   TEXT NOT NULL REFERENCES articulo (id),
    nombre_articulo               TEXT NOT NULL,
    cantidad_milesimas            INTEGER NOT NULL
        CONSTRAINT renglon_cotizacion_cantidad CHECK (cantidad_milesimas > 0),
    precio_unitario_centavos      INTEGER NOT NULL
        CONSTRAINT renglon_cotizacion_precio_unitario CHECK (precio_unitario_centavos >= 0),
    presentacion_id               TEXT,
    presentacion_nombre           TEXT,
    presentacion_factor_milesimas INTEGER
        CONSTRAINT renglon_cotizacion_presentacion_factor
        CHECK (presentacion_factor_milesimas IS NULL OR presentacion_factor_milesimas > 0),
    presentacion_cantidad         INTEGER,
    presentacion_precio_centavos  INTEGER
        CONSTRAINT renglon_cotizacion_presentacion_precio
        CHECK (presentacion_precio_centavos IS NULL OR presentacion_precio_centavos >= 0),
    importe_centavos              INTEGER NOT NULL
        CONSTRAINT renglon_cotizacion_importe CHECK (importe_centavos >= 0),
    iva_puntos_base               INTEGER NOT NULL
        CONSTRAINT renglon_cotizacion_iva_puntos_base CHECK (iva_puntos_base BETWEEN 0 AND 10000),
    CONSTRAINT renglon_cotizacion_anulacion CHECK (
        (anulado_en IS NULL AND anulado_por IS NULL AND motivo_anulacion IS NULL)
        OR (anulado_en IS NOT NULL AND anulado_por IS NOT NULL
            AND length(trim(coalesce(motivo_anulacion, ''))) > 0)
    ),
    CONSTRAINT renglon_cotizacion_presentacion CHECK (
        (presentacion_cantidad IS NULL
            AND presentacion_id IS NULL
            AND presentacion_nombre IS NULL
            AND presentacion_factor_milesimas IS NULL
            AND presentacion_precio_centavos IS NULL)
        OR (presentacion_cantidad IS NOT NULL
            AND presentacion_id IS NOT NULL
            AND presentacion_nombre IS NOT NULL
            AND presentacion_factor_milesimas IS NOT NULL
            AND presentacion_cantidad > 0
            AND presentacion_cantidad * presentacion_factor_milesimas = cantidad_milesimas)
    )
) STRICT;

CREATE INDEX renglon_cotizacion_por_cotizacion ON renglon_cotizacion (negocio_id, cotizacion_id);

ALTER TABLE venta ADD COLUMN cotizacion_id TEXT;
CREATE INDEX venta_por_cotizacion ON venta (negocio_id, cotizacion_id) WHERE cotizacion_id IS NOT NULL;
