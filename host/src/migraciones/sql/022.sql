-- Dinero guardado fuera del cajón. Los cortes anteriores quedan sin
-- dejado_centavos: sus aperturas no tocaron el dinero guardado.

-- Lo dejado en el cajón sale de lo contado; el resto va al dinero guardado.
ALTER TABLE sesion_caja ADD COLUMN dejado_centavos INTEGER
    CONSTRAINT sesion_caja_dejado CHECK (
        dejado_centavos IS NULL
        OR (efectivo_contado_centavos IS NOT NULL
            AND dejado_centavos >= 0
            AND dejado_centavos <= efectivo_contado_centavos)
    );

-- El saldo guardado es la suma de estos montos: positivo entra, negativo sale.
CREATE TABLE movimiento_guardado (
    id             TEXT PRIMARY KEY,
    negocio_id     TEXT NOT NULL,
    creado_en      TEXT NOT NULL,
    actualizado_en TEXT,
    version        INTEGER NOT NULL DEFAULT 1,
    usuario_id     TEXT NOT NULL REFERENCES usuario (id),
    monto_centavos INTEGER NOT NULL,
    tipo           TEXT NOT NULL
        CONSTRAINT movimiento_guardado_tipo CHECK (tipo IN ('corte', 'apertura', 'sacar', 'agregar')),
    sesion_caja_id TEXT REFERENCES sesion_caja (id),
    motivo         TEXT,
    CONSTRAINT movimiento_guardado_monto CHECK (
        monto_centavos <> 0
        AND (tipo NOT IN ('corte', 'agregar') OR monto_centavos > 0)
        AND (tipo <> 'sacar' OR monto_centavos < 0)
    ),
    -- Solo el corte y la apertura pertenecen a una sesión.
    CONSTRAINT movimiento_guardado_sesion CHECK (
        (sesion_caja_id IS NOT NULL) = (tipo IN ('corte', 'apertura'))
    ),
    CONSTRAINT movimiento_guardado_motivo CHECK (
        tipo NOT IN ('sacar', 'agregar') OR length(trim(coalesce(motivo, ''))) > 0
    )
) STRICT;

CREATE INDEX movimiento_guardado_por_fecha ON movimiento_guardado (negocio_id, creado_en);
