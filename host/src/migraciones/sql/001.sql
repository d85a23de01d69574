-- Esquema mínimo de venta: artículos, ventas con sus renglones y cobros,
-- movimientos de inventario y la cola de cambios por subir a la nube.
-- Todas las tablas son STRICT para que la base misma rechace decimales:
-- dinero en centavos, cantidades en milésimas.

CREATE TABLE articulo (
    id              TEXT PRIMARY KEY,
    negocio_id      TEXT NOT NULL,
    creado_en       TEXT NOT NULL,
    actualizado_en  TEXT,
    version         INTEGER NOT NULL DEFAULT 1,
    nombre          TEXT NOT NULL,
    precio_centavos INTEGER NOT NULL
        CONSTRAINT articulo_precio CHECK (precio_centavos >= 0)
) STRICT;

-- El usuario queda como texto: la tabla de usuarios todavía no existe.
CREATE TABLE venta (
    id              TEXT PRIMARY KEY,
    negocio_id      TEXT NOT NULL,
    creado_en       TEXT NOT NULL,
    actualizado_en  TEXT,
    version         INTEGER NOT NULL DEFAULT 1,
    dispositivo_id  TEXT NOT NULL,
    usuario_id      TEXT NOT NULL,
    total_centavos  INTEGER NOT NULL
        CONSTRAINT venta_total CHECK (total_centavos > 0),
    cambio_centavos INTEGER NOT NULL
        CONSTRAINT venta_cambio CHECK (cambio_centavos >= 0)
) STRICT;

CREATE INDEX venta_por_negocio_fecha ON venta (negocio_id, creado_en);

-- Cada renglón guarda precio e importe tal como se cobraron.
CREATE TABLE detalle_venta (
    id                       TEXT PRIMARY KEY,
    negocio_id               TEXT NOT NULL,
    creado_en                TEXT NOT NULL,
    actualizado_en           TEXT,
    version                  INTEGER NOT NULL DEFAULT 1,
    venta_id                 TEXT NOT NULL REFERENCES venta (id),
    articulo_id              TEXT NOT NULL REFERENCES articulo (id),
    cantidad_milesimas       INTEGER NOT NULL
        CONSTRAINT detalle_venta_cantidad CHECK (cantidad_milesimas > 0),
    precio_unitario_centavos INTEGER NOT NULL
        CONSTRAINT detalle_venta_precio_unitario CHECK (precio_unitario_centavos >= 0),
    importe_centavos         INTEGER NOT NULL
        CONSTRAINT detalle_venta_importe CHECK (importe_centavos >= 0)
) STRICT;

CREATE INDEX detalle_venta_por_venta ON detalle_venta (venta_id);

CREATE TABLE cobro (
    id                TEXT PRIMARY KEY,
    negocio_id        TEXT NOT NULL,
    creado_en         TEXT NOT NULL,
    actualizado_en    TEXT,
    version           INTEGER NOT NULL DEFAULT 1,
    venta_id          TEXT NOT NULL REFERENCES venta (id),
    metodo_pago       TEXT NOT NULL
        CONSTRAINT cobro_metodo_pago CHECK (metodo_pago IN ('efectivo', 'transferencia')),
    monto_centavos    INTEGER NOT NULL
        CONSTRAINT cobro_monto CHECK (monto_centavos > 0),
    recibido_centavos INTEGER NOT NULL,
    CONSTRAINT cobro_recibido CHECK (recibido_centavos >= monto_centavos)
) STRICT;

CREATE INDEX cobro_por_venta ON cobro (venta_id);

-- La existencia es la suma de estos movimientos; nunca se guarda un saldo.
CREATE TABLE movimiento_inventario (
    id                 TEXT PRIMARY KEY,
    negocio_id         TEXT NOT NULL,
    creado_en          TEXT NOT NULL,
    actualizado_en     TEXT,
    version            INTEGER NOT NULL DEFAULT 1,
    articulo_id        TEXT NOT NULL REFERENCES articulo (id),
    cantidad_milesimas INTEGER NOT NULL
        CONSTRAINT movimiento_inventario_cantidad CHECK (cantidad_milesimas <> 0),
    tipo               TEXT NOT NULL
        CONSTRAINT movimiento_inventario_tipo CHECK (tipo IN ('entrada_inicial', 'venta')),
    venta_id           TEXT REFERENCES venta (id)
) STRICT;

CREATE INDEX movimiento_inventario_por_articulo ON movimiento_inventario (negocio_id, articulo_id);

-- Bandeja de salida: un renglón por registro creado que falta subir.
CREATE TABLE cola_cambios (
    id         TEXT PRIMARY KEY,
    negocio_id TEXT NOT NULL,
    creado_en  TEXT NOT NULL,
    entidad    TEXT NOT NULL,
    entidad_id TEXT NOT NULL,
    operacion  TEXT NOT NULL
        CONSTRAINT cola_cambios_operacion CHECK (operacion IN ('crear')),
    enviado_en TEXT
) STRICT;

CREATE INDEX cola_cambios_pendientes ON cola_cambios (creado_en) WHERE enviado_en IS NULL;
