-- Gastos y sus categorías. Un gasto pagado del cajón reutiliza los tipos
-- salida y entrada de movimiento_efectivo: esa tabla no se reconstruye y el
-- corte los suma sin cambios.

CREATE TABLE categoria_gasto (
    id               TEXT PRIMARY KEY,
    negocio_id       TEXT NOT NULL,
    creado_en        TEXT NOT NULL,
    actualizado_en   TEXT,
    version          INTEGER NOT NULL DEFAULT 1,
    anulado_en       TEXT,
    anulado_por      TEXT,
    motivo_anulacion TEXT,
    nombre           TEXT NOT NULL
        CONSTRAINT categoria_gasto_nombre CHECK (length(trim(nombre)) BETWEEN 1 AND 80),
    CONSTRAINT categoria_gasto_anulacion CHECK (
        (anulado_en IS NULL AND anulado_por IS NULL AND motivo_anulacion IS NULL)
        OR (anulado_en IS NOT NULL AND anulado_por IS NOT NULL
            AND length(trim(coalesce(motivo_anulacion, ''))) > 0)
    )
) STRICT;

CREATE UNIQUE INDEX categoria_gasto_nombre_por_negocio ON categoria_gasto (negocio_id, nombre)
    WHERE anulado_en IS NULL;

-- El monto es siempre positivo; lo que salió del cajón está en movimiento_efectivo.
CREATE TABLE gasto (
    id                 TEXT PRIMARY KEY,
    negocio_id         TEXT NOT NULL,
    creado_en          TEXT NOT NULL,
    actualizado_en     TEXT,
    version            INTEGER NOT NULL DEFAULT 1,
    anulado_en         TEXT,
    anulado_por        TEXT,
    motivo_anulacion   TEXT,
    usuario_id         TEXT NOT NULL REFERENCES usuario (id),
    fecha              TEXT NOT NULL
        CONSTRAINT gasto_fecha CHECK (fecha GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    concepto           TEXT NOT NULL
        CONSTRAINT gasto_concepto CHECK (length(trim(concepto)) BETWEEN 1 AND 120),
    categoria_gasto_id TEXT NOT NULL REFERENCES categoria_gasto (id),
    forma_pago         TEXT NOT NULL
        CONSTRAINT gasto_forma_pago CHECK (forma_pago IN ('efectivo', 'transferencia')),
    monto_centavos     INTEGER NOT NULL
        CONSTRAINT gasto_monto CHECK (monto_centavos > 0),
    sale_de_caja       INTEGER NOT NULL
        CONSTRAINT gasto_sale_de_caja CHECK (sale_de_caja IN (0, 1)),
    CONSTRAINT gasto_anulacion CHECK (
        (anulado_en IS NULL AND anulado_por IS NULL AND motivo_anulacion IS NULL)
        OR (anulado_en IS NOT NULL AND anulado_por IS NOT NULL
            AND length(trim(coalesce(motivo_anulacion, ''))) > 0)
    ),
    -- Solo el efectivo puede salir del cajón.
    CONSTRAINT gasto_caja_solo_efectivo CHECK (sale_de_caja = 0 OR forma_pago = 'efectivo')
) STRICT;

CREATE INDEX gasto_por_fecha ON gasto (negocio_id, fecha);

ALTER TABLE movimiento_efectivo ADD COLUMN gasto_id TEXT REFERENCES gasto (id);
CREATE INDEX movimiento_efectivo_por_gasto ON movimiento_efectivo (negocio_id, gasto_id)
    WHERE gasto_id IS NOT NULL;
