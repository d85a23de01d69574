-- Pagos a proveedores. Cada pago agrega un movimiento negativo a la cuenta
-- del proveedor y, si se anula, uno positivo; si sale del cajón, una salida
-- de efectivo (y una entrada al anularse), todos ligados al pago.

CREATE TABLE abono_proveedor (
    id               TEXT PRIMARY KEY,
    negocio_id       TEXT NOT NULL,
    creado_en        TEXT NOT NULL,
    actualizado_en   TEXT,
    version          INTEGER NOT NULL DEFAULT 1,
    anulado_en       TEXT,
    anulado_por      TEXT,
    motivo_anulacion TEXT,
    proveedor_id     TEXT NOT NULL REFERENCES proveedor (id),
    usuario_id       TEXT NOT NULL REFERENCES usuario (id),
    forma_pago       TEXT NOT NULL
        CONSTRAINT abono_proveedor_forma_pago CHECK (forma_pago IN ('efectivo', 'transferencia')),
    sale_de_caja     INTEGER NOT NULL
        CONSTRAINT abono_proveedor_sale_de_caja CHECK (sale_de_caja IN (0, 1)),
    monto_centavos   INTEGER NOT NULL
        CONSTRAINT abono_proveedor_monto CHECK (monto_centavos > 0),
    nota             TEXT
        CONSTRAINT abono_proveedor_nota CHECK (nota IS NULL OR length(nota) <= 200),
    CONSTRAINT abono_proveedor_anulacion CHECK (
        (anulado_en IS NULL AND anulado_por IS NULL AND motivo_anulacion IS NULL)
        OR (anulado_en IS NOT NULL AND anulado_por IS NOT NULL
            AND length(trim(coalesce(motivo_anulacion, ''))) > 0)
    ),
    CONSTRAINT abono_proveedor_caja_solo_efectivo CHECK (sale_de_caja = 0 OR forma_pago = 'efectivo')
) STRICT;

CREATE INDEX abono_proveedor_por_proveedor ON abono_proveedor (negocio_id, proveedor_id);

ALTER TABLE movimiento_proveedor ADD COLUMN abono_proveedor_id TEXT REFERENCES abono_proveedor (id);
CREATE INDEX movimiento_proveedor_por_abono ON movimiento_proveedor (negocio_id, abono_proveedor_id)
    WHERE abono_proveedor_id IS NOT NULL;

ALTER TABLE movimiento_efectivo ADD COLUMN abono_proveedor_id TEXT REFERENCES abono_proveedor (id);
CREATE INDEX movimiento_efectivo_por_abono ON movimiento_efectivo (negocio_id, abono_proveedor_id)
    WHERE abono_proveedor_id IS NOT NULL;
