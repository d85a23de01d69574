-- Promociones: descuentos con fechas, lleva N paga M y combos. Solo se
-- llenan las columnas de su clase.

CREATE TABLE promocion (
    id                     TEXT PRIMARY KEY,
    negocio_id             TEXT NOT NULL,
    creado_en              TEXT NOT NULL,
    actualizado_en         TEXT,
    version                INTEGER NOT NULL DEFAULT 1,
    anulado_en             TEXT,
    anulado_por            TEXT,
    motivo_anulacion       TEXT,
    nombre                 TEXT NOT NULL
        CONSTRAINT promocion_nombre CHECK (length(trim(nombre)) BETWEEN 1 AND 60),
    clase                  TEXT NOT NULL
        CONSTRAINT promocion_clase CHECK (clase IN ('descuento', 'lleva_paga', 'combo')),
    alcance                TEXT
        CONSTRAINT promocion_alcance
        CHECK (alcance IS NULL OR alcance IN ('articulo', 'categoria', 'todo')),
    articulo_id            TEXT REFERENCES articulo (id),
    categoria_id           TEXT REFERENCES categoria (id),
    -- A lo más 99 %.
    porcentaje_puntos_base INTEGER
        CONSTRAINT promocion_porcentaje
        CHECK (porcentaje_puntos_base IS NULL OR porcentaje_puntos_base BETWEEN 1 AND 9900),
    precio_centavos        INTEGER
        CONSTRAINT promocion_precio CHECK (precio_centavos IS NULL OR precio_centavos > 0),
    lleva_piezas           INTEGER
        CONSTRAINT promocion_lleva_piezas CHECK (lleva_piezas IS NULL OR lleva_piezas BETWEEN 2 AND 100),
    paga_piezas            INTEGER
        CONSTRAINT promocion_paga_piezas CHECK (
            paga_piezas IS NULL
            OR (lleva_piezas IS NOT NULL AND paga_piezas >= 1 AND paga_piezas < lleva_piezas)
        ),
    inicio                 TEXT NOT NULL
        CONSTRAINT promocion_inicio CHECK (inicio GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    fin                    TEXT
        CONSTRAINT promocion_fin CHECK (
            fin IS NULL
            OR (fin GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND fin >= inicio)
        ),
    pausada                INTEGER NOT NULL DEFAULT 0
        CONSTRAINT promocion_pausada CHECK (pausada IN (0, 1)),
    CONSTRAINT promocion_anulacion CHECK (
        (anulado_en IS NULL AND anulado_por IS NULL AND motivo_anulacion IS NULL)
        OR (anulado_en IS NOT NULL AND anulado_por IS NOT NULL
            AND length(trim(coalesce(motivo_anulacion, ''))) > 0)
    ),
    -- Cada clase con sus columnas. IS en lugar de = para que ninguna
    -- comparación dé nulo, que el motor tomaría por aprobado.
    CONSTRAINT promocion_columnas_de_clase CHECK (
        (clase = 'descuento'
            AND alcance IS NOT NULL
            AND lleva_piezas IS NULL
            AND paga_piezas IS NULL
            AND (articulo_id IS NOT NULL) = (alcance IS 'articulo')
            AND (categoria_id IS NOT NULL) = (alcance IS 'categoria')
            AND (porcentaje_puntos_base IS NOT NULL) <> (precio_centavos IS NOT NULL)
            AND (precio_centavos IS NULL OR alcance IS 'articulo'))
        OR (clase = 'lleva_paga'
            AND alcance IS NULL
            AND articulo_id IS NOT NULL
            AND categoria_id IS NULL
            AND porcentaje_puntos_base IS NULL
            AND precio_centavos IS NULL
            AND lleva_piezas IS NOT NULL
            AND paga_piezas IS NOT NULL)
        OR (clase = 'combo'
            AND alcance IS NULL
            AND articulo_id IS NULL
            AND categoria_id IS NULL
            AND porcentaje_puntos_base IS NULL
            AND lleva_piezas IS NULL
            AND paga_piezas IS NULL
            AND precio_centavos IS NOT NULL)
    )
) STRICT;

CREATE INDEX promocion_por_negocio ON promocion (negocio_id, anulado_en);

-- Productos de un combo, en piezas enteras. No cambian después de crearse:
-- se anula la promoción entera.
CREATE TABLE promocion_producto (
    id                 TEXT PRIMARY KEY,
    negocio_id         TEXT NOT NULL,
    creado_en          TEXT NOT NULL,
    actualizado_en     TEXT,
    version            INTEGER NOT NULL DEFAULT 1,
    promocion_id       TEXT NOT NULL REFERENCES promocion (id),
    articulo_id        TEXT NOT NULL REFERENCES articulo (id),
    cantidad_milesimas INTEGER NOT NULL
        CONSTRAINT promocion_producto_cantidad
        CHECK (cantidad_milesimas BETWEEN 1000 AND 999000 AND cantidad_milesimas % 1000 = 0)
) STRICT;

CREATE UNIQUE INDEX promocion_producto_por_promocion
    ON promocion_producto (negocio_id, promocion_id, articulo_id);

-- Sin llave foránea: en una restauración las ventas llegan antes que las
-- promociones. Ventas anteriores: sin promoción y sin ahorro.
ALTER TABLE detalle_venta ADD COLUMN promocion_id TEXT;
ALTER TABLE detalle_venta ADD COLUMN ahorro_centavos INTEGER NOT NULL DEFAULT 0
    CONSTRAINT detalle_venta_ahorro CHECK (ahorro_centavos >= 0);
