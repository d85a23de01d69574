-- Compras, proveedores y lotes. Recibir una compra mete existencias con
-- movimientos tipo compra; pagarla del cajón saca efectivo; a crédito carga
-- la cuenta del proveedor. Editar o anular agrega movimientos: nada se borra.

CREATE TABLE proveedor (
    id               TEXT PRIMARY KEY,
    negocio_id       TEXT NOT NULL,
    creado_en        TEXT NOT NULL,
    actualizado_en   TEXT,
    version          INTEGER NOT NULL DEFAULT 1,
    anulado_en       TEXT,
    anulado_por      TEXT,
    motivo_anulacion TEXT,
    nombre           TEXT NOT NULL
        CONSTRAINT proveedor_nombre CHECK (length(trim(nombre)) BETWEEN 1 AND 80),
    telefono         TEXT
        CONSTRAINT proveedor_telefono CHECK (telefono IS NULL OR length(telefono) <= 30),
    notas            TEXT
        CONSTRAINT proveedor_notas CHECK (notas IS NULL OR length(notas) <= 500),
    CONSTRAINT proveedor_anulacion CHECK (
        (anulado_en IS NULL AND anulado_por IS NULL AND motivo_anulacion IS NULL)
        OR (anulado_en IS NOT NULL AND anulado_por IS NOT NULL
            AND length(trim(coalesce(motivo_anulacion, ''))) > 0)
    )
) STRICT;

-- "Central" y "central" son el mismo proveedor.
CREATE UNIQUE INDEX proveedor_nombre_por_negocio ON proveedor (negocio_id, nombre COLLATE NOCASE)
    WHERE anulado_en IS NULL;

CREATE TABLE compra (
    id               TEXT PRIMARY KEY,
    negocio_id       TEXT NOT NULL,
    creado_en        TEXT NOT NULL,
    actualizado_en   TEXT,
    version          INTEGER NOT NULL DEFAULT 1,
    anulado_en       TEXT,
    anulado_por      TEXT,
    motivo_anulacion TEXT,
    usuario_id       TEXT NOT NULL REFERENCES usuario (id),
    proveedor_id     TEXT REFERENCES proveedor (id),
    fecha            TEXT NOT NULL
        CONSTRAINT compra_fecha CHECK (fecha GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    forma_pago       TEXT NOT NULL
        CONSTRAINT compra_forma_pago CHECK (forma_pago IN ('efectivo', 'transferencia', 'credito')),
    sale_de_caja     INTEGER NOT NULL
        CONSTRAINT compra_sale_de_caja CHECK (sale_de_caja IN (0, 1)),
    total_centavos   INTEGER NOT NULL
        CONSTRAINT compra_total CHECK (total_centavos > 0),
    nota             TEXT
        CONSTRAINT compra_nota CHECK (nota IS NULL OR length(nota) <= 200),
    CONSTRAINT compra_anulacion CHECK (
        (anulado_en IS NULL AND anulado_por IS NULL AND motivo_anulacion IS NULL)
        OR (anulado_en IS NOT NULL AND anulado_por IS NOT NULL
            AND length(trim(coalesce(motivo_anulacion, ''))) > 0)
    ),
    CONSTRAINT compra_caja_solo_efectivo CHECK (sale_de_caja = 0 OR forma_pago = 'efectivo'),
    -- A crédito alguien es el acreedor.
    CONSTRAINT compra_credito_con_proveedor CHECK (forma_pago <> 'credito' OR proveedor_id IS NOT NULL)
) STRICT;

CREATE INDEX compra_por_fecha ON compra (negocio_id, fecha);
CREATE INDEX compra_por_proveedor ON compra (negocio_id, proveedor_id) WHERE proveedor_id IS NOT NULL;

-- Cada renglón de compra es un lote, con su caducidad.
CREATE TABLE renglon_compra (
    id                            TEXT PRIMARY KEY,
    negocio_id                    TEXT NOT NULL,
    creado_en                     TEXT NOT NULL,
    actualizado_en                TEXT,
    version                       INTEGER NOT NULL DEFAULT 1,
    anulado_en                    TEXT,
    anulado_por                   TEXT,
    motivo_anulacion              TEXT,
    compra_id                     TEXT NOT NULL REFERENCES compra (id),
    articulo_id                   TEXT NOT NULL REFERENCES articulo (id),
    cantidad_milesimas            INTEGER NOT NULL
        CONSTRAINT renglon_compra_cantidad CHECK (cantidad_milesimas > 0),
    presentacion_id               TEXT REFERENCES presentacion (id),
    presentacion_nombre           TEXT,
    presentacion_factor_milesimas INTEGER
        CONSTRAINT renglon_compra_presentacion_factor
        CHECK (presentacion_factor_milesimas IS NULL OR presentacion_factor_milesimas > 0),
    presentacion_cantidad         INTEGER,
    costo_centavos                INTEGER NOT NULL
        CONSTRAINT renglon_compra_costo CHECK (costo_centavos >= 0),
    costo_unidad_centavos         INTEGER NOT NULL
        CONSTRAINT renglon_compra_costo_unidad CHECK (costo_unidad_centavos >= 0),
    importe_centavos              INTEGER NOT NULL
        CONSTRAINT renglon_compra_importe CHECK (importe_centavos >= 0),
    caducidad                     TEXT
        CONSTRAINT renglon_compra_caducidad
        CHECK (caducidad IS NULL OR caducidad GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    CONSTRAINT renglon_compra_anulacion CHECK (
        (anulado_en IS NULL AND anulado_por IS NULL AND motivo_anulacion IS NULL)
        OR (anulado_en IS NOT NULL AND anulado_por IS NOT NULL
            AND length(trim(coalesce(motivo_anulacion, ''))) > 0)
    ),
    CONSTRAINT renglon_compra_presentacion CHECK (
        (presentacion_cantidad IS NULL
            AND presentacion_id IS NULL
            AND presentacion_nombre IS NULL
            AND presentacion_factor_milesimas IS NULL)
        OR (presentacion_cantidad IS NOT NULL
            AND presentacion_id IS NOT NULL
            AND presentacion_nombre IS NOT NULL
            AND presentacion_factor_milesimas IS NOT NULL
            AND presentacion_cantidad > 0
            AND presentacion_cantidad * presentacion_factor_milesimas = cantidad_milesimas)
    )
) STRICT;

CREATE INDEX renglon_compra_por_compra ON renglon_compra (negocio_id, compra_id);
CREATE INDEX renglon_compra_por_articulo ON renglon_compra (negocio_id, articulo_id);

-- Cuenta con el proveedor: positivo aumenta lo que se le debe, negativo lo reduce.
CREATE TABLE movimiento_proveedor (
    id             TEXT PRIMARY KEY,
    negocio_id     TEXT NOT NULL,
    creado_en      TEXT NOT NULL,
    actualizado_en TEXT,
    version        INTEGER NOT NULL DEFAULT 1,
    proveedor_id   TEXT NOT NULL REFERENCES proveedor (id),
    usuario_id     TEXT NOT NULL REFERENCES usuario (id),
    monto_centavos INTEGER NOT NULL,
    tipo           TEXT NOT NULL
        CONSTRAINT movimiento_proveedor_tipo CHECK (tipo IN ('cargo', 'abono', 'ajuste', 'anulacion')),
    compra_id      TEXT REFERENCES compra (id),
    motivo         TEXT,
    CONSTRAINT movimiento_proveedor_monto CHECK (
        monto_centavos <> 0
        AND (tipo <> 'cargo' OR monto_centavos > 0)
        AND (tipo <> 'abono' OR monto_centavos < 0)
    ),
    -- Un cargo es siempre una compra a crédito.
    CONSTRAINT movimiento_proveedor_cargo_con_compra CHECK (tipo <> 'cargo' OR compra_id IS NOT NULL),
    CONSTRAINT movimiento_proveedor_motivo CHECK (
        tipo NOT IN ('ajuste', 'anulacion') OR length(trim(coalesce(motivo, ''))) > 0
    )
) STRICT;

CREATE INDEX movimiento_proveedor_por_proveedor ON movimiento_proveedor (negocio_id, proveedor_id);

ALTER TABLE movimiento_inventario ADD COLUMN compra_id TEXT REFERENCES compra (id);
CREATE INDEX movimiento_inventario_por_compra ON movimiento_inventario (negocio_id, compra_id)
    WHERE compra_id IS NOT NULL;

ALTER TABLE movimiento_efectivo ADD COLUMN compra_id TEXT REFERENCES compra (id);
CREATE INDEX movimiento_efectivo_por_compra ON movimiento_efectivo (negocio_id, compra_id)
    WHERE compra_id IS NOT NULL;

ALTER TABLE articulo ADD COLUMN tiene_caducidad INTEGER NOT NULL DEFAULT 0
    CONSTRAINT articulo_tiene_caducidad CHECK (tiene_caducidad IN (0, 1));
ALTER TABLE articulo ADD COLUMN dias_aviso_caducidad INTEGER
    CONSTRAINT articulo_dias_aviso_caducidad
    CHECK (dias_aviso_caducidad IS NULL OR dias_aviso_caducidad BETWEEN 0 AND 365);
