-- Listas de precios y precios por cantidad (mayoreo). Las referencias a una
-- lista no llevan llave foránea: en una restauración desde la nube los
-- artículos y clientes llegan antes que las listas; los casos de uso
-- verifican que la lista exista y esté activa.

CREATE TABLE lista_precios (
    id               TEXT PRIMARY KEY,
    negocio_id       TEXT NOT NULL,
    creado_en        TEXT NOT NULL,
    actualizado_en   TEXT,
    version          INTEGER NOT NULL DEFAULT 1,
    anulado_en       TEXT,
    anulado_por      TEXT,
    motivo_anulacion TEXT,
    nombre           TEXT NOT NULL
        CONSTRAINT lista_precios_nombre CHECK (length(trim(nombre)) BETWEEN 1 AND 60),
    -- 1: el cajero puede aplicarla a una venta sin cliente.
    publico_general  INTEGER NOT NULL DEFAULT 0
        CONSTRAINT lista_precios_publico_general CHECK (publico_general IN (0, 1)),
    CONSTRAINT lista_precios_anulacion CHECK (
        (anulado_en IS NULL AND anulado_por IS NULL AND motivo_anulacion IS NULL)
        OR (anulado_en IS NOT NULL AND anulado_por IS NOT NULL
            AND length(trim(coalesce(motivo_anulacion, ''))) > 0)
    )
) STRICT;

CREATE UNIQUE INDEX lista_precios_nombre_por_negocio ON lista_precios (negocio_id, nombre)
    WHERE anulado_en IS NULL;

CREATE TABLE precio_cantidad (
    id               TEXT PRIMARY KEY,
    negocio_id       TEXT NOT NULL,
    creado_en        TEXT NOT NULL,
    actualizado_en   TEXT,
    version          INTEGER NOT NULL DEFAULT 1,
    anulado_en       TEXT,
    anulado_por      TEXT,
    motivo_anulacion TEXT,
    articulo_id      TEXT NOT NULL REFERENCES articulo (id),
    desde_milesimas  INTEGER NOT NULL
        CONSTRAINT precio_cantidad_desde CHECK (desde_milesimas BETWEEN 1 AND 1000000000),
    precio_centavos  INTEGER NOT NULL
        CONSTRAINT precio_cantidad_precio CHECK (precio_centavos > 0),
    CONSTRAINT precio_cantidad_anulacion CHECK (
        (anulado_en IS NULL AND anulado_por IS NULL AND motivo_anulacion IS NULL)
        OR (anulado_en IS NOT NULL AND anulado_por IS NOT NULL
            AND length(trim(coalesce(motivo_anulacion, ''))) > 0)
    )
) STRICT;

-- Un escalón activo por cantidad inicial; uno anulado la libera.
CREATE UNIQUE INDEX precio_cantidad_por_articulo ON precio_cantidad (negocio_id, articulo_id, desde_milesimas)
    WHERE anulado_en IS NULL;

CREATE TABLE precio_lista (
    id               TEXT PRIMARY KEY,
    negocio_id       TEXT NOT NULL,
    creado_en        TEXT NOT NULL,
    actualizado_en   TEXT,
    version          INTEGER NOT NULL DEFAULT 1,
    anulado_en       TEXT,
    anulado_por      TEXT,
    motivo_anulacion TEXT,
    articulo_id      TEXT NOT NULL REFERENCES articulo (id),
    lista_precios_id TEXT NOT NULL,
    precio_centavos  INTEGER NOT NULL
        CONSTRAINT precio_lista_precio CHECK (precio_centavos > 0),
    CONSTRAINT precio_lista_anulacion CHECK (
        (anulado_en IS NULL AND anulado_por IS NULL AND motivo_anulacion IS NULL)
        OR (anulado_en IS NOT NULL AND anulado_por IS NOT NULL
            AND length(trim(coalesce(motivo_anulacion, ''))) > 0)
    )
) STRICT;

-- Un solo precio activo por artículo y lista.
CREATE UNIQUE INDEX precio_lista_por_articulo ON precio_lista (negocio_id, lista_precios_id, articulo_id)
    WHERE anulado_en IS NULL;
CREATE INDEX precio_lista_por_lista ON precio_lista (negocio_id, lista_precios_id);

-- Nulo: el cliente paga los precios normales.
ALTER TABLE cliente ADD COLUMN lista_precios_id TEXT;
