-- Catálogos, caja y fiado. Ningún saldo se guarda en columna: existencias,
-- efectivo esperado y deuda de clientes son sumas de movimientos.

CREATE TABLE categoria (
    id               TEXT PRIMARY KEY,
    negocio_id       TEXT NOT NULL,
    creado_en        TEXT NOT NULL,
    actualizado_en   TEXT,
    version          INTEGER NOT NULL DEFAULT 1,
    anulado_en       TEXT,
    anulado_por      TEXT,
    motivo_anulacion TEXT,
    nombre           TEXT NOT NULL
        CONSTRAINT categoria_nombre CHECK (length(trim(nombre)) BETWEEN 1 AND 80)
) STRICT;

-- Una categoría anulada libera su nombre.
CREATE UNIQUE INDEX categoria_nombre_por_negocio ON categoria (negocio_id, nombre)
    WHERE anulado_en IS NULL;

CREATE TABLE unidad (
    id               TEXT PRIMARY KEY,
    negocio_id       TEXT NOT NULL,
    creado_en        TEXT NOT NULL,
    actualizado_en   TEXT,
    version          INTEGER NOT NULL DEFAULT 1,
    anulado_en       TEXT,
    anulado_por      TEXT,
    motivo_anulacion TEXT,
    nombre           TEXT NOT NULL
        CONSTRAINT unidad_nombre CHECK (length(trim(nombre)) BETWEEN 1 AND 40),
    abreviatura      TEXT NOT NULL
        CONSTRAINT unidad_abreviatura CHECK (length(trim(abreviatura)) BETWEEN 1 AND 10),
    permite_fraccion INTEGER NOT NULL DEFAULT 0
        CONSTRAINT unidad_permite_fraccion CHECK (permite_fraccion IN (0, 1))
) STRICT;

CREATE UNIQUE INDEX unidad_nombre_por_negocio ON unidad (negocio_id, nombre)
    WHERE anulado_en IS NULL;

ALTER TABLE articulo ADD COLUMN codigo TEXT;
ALTER TABLE articulo ADD COLUMN categoria_id TEXT REFERENCES categoria (id);
ALTER TABLE articulo ADD COLUMN unidad_id TEXT REFERENCES unidad (id);
ALTER TABLE articulo ADD COLUMN costo_centavos INTEGER
    CONSTRAINT articulo_costo CHECK (costo_centavos IS NULL OR costo_centavos >= 0);
ALTER TABLE articulo ADD COLUMN minimo_milesimas INTEGER
    CONSTRAINT articulo_minimo CHECK (minimo_milesimas IS NULL OR minimo_milesimas >= 0);
ALTER TABLE articulo ADD COLUMN anulado_en TEXT;
ALTER TABLE articulo ADD COLUMN anulado_por TEXT;
ALTER TABLE articulo ADD COLUMN motivo_anulacion TEXT;

-- Un código identifica a un solo artículo activo al escanearlo.
CREATE UNIQUE INDEX articulo_codigo_por_negocio ON articulo (negocio_id, codigo)
    WHERE codigo IS NOT NULL AND anulado_en IS NULL;

CREATE TABLE cliente (
    id                      TEXT PRIMARY KEY,
    negocio_id              TEXT NOT NULL,
    creado_en               TEXT NOT NULL,
    actualizado_en          TEXT,
    version                 INTEGER NOT NULL DEFAULT 1,
    anulado_en              TEXT,
    anulado_por             TEXT,
    motivo_anulacion        TEXT,
    nombre                  TEXT NOT NULL
        CONSTRAINT cliente_nombre CHECK (length(trim(nombre)) BETWEEN 1 AND 120),
    telefono                TEXT,
    limite_credito_centavos INTEGER NOT NULL DEFAULT 0
        CONSTRAINT cliente_limite_credito CHECK (limite_credito_centavos >= 0),
    dias_credito            INTEGER
        CONSTRAINT cliente_dias_credito CHECK (dias_credito IS NULL OR dias_credito >= 0)
) STRICT;

CREATE INDEX cliente_por_negocio ON cliente (negocio_id);

-- Una sesión está abierta mientras no tenga corte: los tres datos del corte
-- llegan juntos.
CREATE TABLE sesion_caja (
    id                        TEXT PRIMARY KEY,
    negocio_id                TEXT NOT NULL,
    creado_en                 TEXT NOT NULL,
    actualizado_en            TEXT,
    version                   INTEGER NOT NULL DEFAULT 1,
    dispositivo_id            TEXT NOT NULL,
    abierta_por               TEXT NOT NULL REFERENCES usuario (id),
    abierta_en                TEXT NOT NULL,
    cerrada_por               TEXT REFERENCES usuario (id),
    cerrada_en                TEXT,
    efectivo_contado_centavos INTEGER
        CONSTRAINT sesion_caja_efectivo_contado
        CHECK (efectivo_contado_centavos IS NULL OR efectivo_contado_centavos >= 0),
    CONSTRAINT sesion_caja_corte CHECK (
        (cerrada_en IS NULL) = (cerrada_por IS NULL)
        AND (cerrada_en IS NULL) = (efectivo_contado_centavos IS NULL)
    )
) STRICT;

CREATE UNIQUE INDEX sesion_caja_una_abierta ON sesion_caja (negocio_id) WHERE cerrada_en IS NULL;

ALTER TABLE venta ADD COLUMN cliente_id TEXT REFERENCES cliente (id);
ALTER TABLE venta ADD COLUMN sesion_caja_id TEXT REFERENCES sesion_caja (id);
ALTER TABLE venta ADD COLUMN anulado_en TEXT;
ALTER TABLE venta ADD COLUMN anulado_por TEXT;
ALTER TABLE venta ADD COLUMN motivo_anulacion TEXT;

-- El efectivo esperado de una sesión es la suma de sus movimientos: positivo
-- entra al cajón, negativo sale.
CREATE TABLE movimiento_efectivo (
    id             TEXT PRIMARY KEY,
    negocio_id     TEXT NOT NULL,
    creado_en      TEXT NOT NULL,
    actualizado_en TEXT,
    version        INTEGER NOT NULL DEFAULT 1,
    sesion_caja_id TEXT NOT NULL REFERENCES sesion_caja (id),
    usuario_id     TEXT NOT NULL REFERENCES usuario (id),
    monto_centavos INTEGER NOT NULL
        CONSTRAINT movimiento_efectivo_monto CHECK (monto_centavos <> 0),
    tipo           TEXT NOT NULL
        CONSTRAINT movimiento_efectivo_tipo CHECK (tipo IN (
            'apertura', 'venta', 'abono', 'entrada', 'salida', 'devolucion', 'anulacion'
        )),
    venta_id       TEXT REFERENCES venta (id),
    motivo         TEXT,
    CONSTRAINT movimiento_efectivo_motivo CHECK (
        tipo NOT IN ('entrada', 'salida') OR length(trim(coalesce(motivo, ''))) > 0
    )
) STRICT;

CREATE INDEX movimiento_efectivo_por_sesion ON movimiento_efectivo (negocio_id, sesion_caja_id);

-- La deuda de un cliente es la suma de estos movimientos: positivo la
-- aumenta, negativo la reduce.
CREATE TABLE movimiento_fiado (
    id             TEXT PRIMARY KEY,
    negocio_id     TEXT NOT NULL,
    creado_en      TEXT NOT NULL,
    actualizado_en TEXT,
    version        INTEGER NOT NULL DEFAULT 1,
    cliente_id     TEXT NOT NULL REFERENCES cliente (id),
    usuario_id     TEXT NOT NULL REFERENCES usuario (id),
    monto_centavos INTEGER NOT NULL,
    tipo           TEXT NOT NULL
        CONSTRAINT movimiento_fiado_tipo CHECK (tipo IN ('cargo', 'abono', 'ajuste', 'anulacion')),
    venta_id       TEXT REFERENCES venta (id),
    sesion_caja_id TEXT REFERENCES sesion_caja (id),
    motivo         TEXT,
    CONSTRAINT movimiento_fiado_monto CHECK (
        monto_centavos <> 0
        AND (tipo <> 'cargo' OR monto_centavos > 0)
        AND (tipo <> 'abono' OR monto_centavos < 0)
    ),
    CONSTRAINT movimiento_fiado_motivo CHECK (
        tipo NOT IN ('ajuste', 'anulacion') OR length(trim(coalesce(motivo, ''))) > 0
    )
) STRICT;

CREATE INDEX movimiento_fiado_por_cliente ON movimiento_fiado (negocio_id, cliente_id);
