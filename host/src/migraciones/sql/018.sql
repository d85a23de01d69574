-- Presentaciones (caja, paquete, bulto). La existencia sigue en la unidad
-- del artículo: vender 2 paquetes de 12 saca 24 piezas.

CREATE TABLE presentacion (
    id               TEXT PRIMARY KEY,
    negocio_id       TEXT NOT NULL,
    creado_en        TEXT NOT NULL,
    actualizado_en   TEXT,
    version          INTEGER NOT NULL DEFAULT 1,
    anulado_en       TEXT,
    anulado_por      TEXT,
    motivo_anulacion TEXT,
    articulo_id      TEXT NOT NULL REFERENCES articulo (id),
    nombre           TEXT NOT NULL
        CONSTRAINT presentacion_nombre CHECK (length(trim(nombre)) BETWEEN 1 AND 60),
    factor_milesimas INTEGER NOT NULL
        CONSTRAINT presentacion_factor CHECK (factor_milesimas BETWEEN 1 AND 1000000000),
    codigo           TEXT,
    -- Nulo: cuesta lo que sus piezas sueltas.
    precio_centavos  INTEGER
        CONSTRAINT presentacion_precio CHECK (precio_centavos IS NULL OR precio_centavos > 0),
    CONSTRAINT presentacion_anulacion CHECK (
        (anulado_en IS NULL AND anulado_por IS NULL AND motivo_anulacion IS NULL)
        OR (anulado_en IS NOT NULL AND anulado_por IS NOT NULL
            AND length(trim(coalesce(motivo_anulacion, ''))) > 0)
    )
) STRICT;

CREATE INDEX presentacion_por_articulo ON presentacion (negocio_id, articulo_id);
CREATE UNIQUE INDEX presentacion_codigo_por_negocio ON presentacion (negocio_id, codigo)
    WHERE codigo IS NOT NULL AND anulado_en IS NULL;
CREATE UNIQUE INDEX presentacion_nombre_por_articulo ON presentacion (negocio_id, articulo_id, nombre)
    WHERE anulado_en IS NULL;

-- El renglón guarda la presentación tal como se vendió, para tickets y
-- devoluciones. O todo o nada: una venta suelta deja las cinco en nulo.
ALTER TABLE detalle_venta ADD COLUMN presentacion_id TEXT REFERENCES presentacion (id);
ALTER TABLE detalle_venta ADD COLUMN presentacion_nombre TEXT;
ALTER TABLE detalle_venta ADD COLUMN presentacion_factor_milesimas INTEGER
    CONSTRAINT detalle_venta_presentacion_factor
    CHECK (presentacion_factor_milesimas IS NULL OR presentacion_factor_milesimas > 0);
ALTER TABLE detalle_venta ADD COLUMN presentacion_precio_centavos INTEGER
    CONSTRAINT detalle_venta_presentacion_precio
    CHECK (presentacion_precio_centavos IS NULL OR presentacion_precio_centavos > 0);
ALTER TABLE detalle_venta ADD COLUMN presentacion_cantidad INTEGER
    CONSTRAINT detalle_venta_presentacion CHECK (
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
    );
