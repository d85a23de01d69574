-- Tres tablas cambian su CHECK y el motor no lo permite en sitio: se
-- reconstruyen (tabla nueva, copia completa, borrar la vieja, renombrar,
-- volver a crear índices). Ninguna otra tabla apunta a estas tres.

-- cobro: se acepta el fiado, que no recibe dinero en el momento.
CREATE TABLE cobro_nuevo (
    id                TEXT PRIMARY KEY,
    negocio_id        TEXT NOT NULL,
    creado_en         TEXT NOT NULL,
    actualizado_en    TEXT,
    version           INTEGER NOT NULL DEFAULT 1,
    venta_id          TEXT NOT NULL REFERENCES venta (id),
    metodo_pago       TEXT NOT NULL
        CONSTRAINT cobro_metodo_pago CHECK (metodo_pago IN ('efectivo', 'transferencia', 'fiado')),
    monto_centavos    INTEGER NOT NULL
        CONSTRAINT cobro_monto CHECK (monto_centavos > 0),
    recibido_centavos INTEGER NOT NULL,
    CONSTRAINT cobro_recibido CHECK (
        (metodo_pago = 'fiado' AND recibido_centavos = 0)
        OR (metodo_pago <> 'fiado' AND recibido_centavos >= monto_centavos)
    )
) STRICT;

INSERT INTO cobro_nuevo (
    id, negocio_id, creado_en, actualizado_en, version,
    venta_id, metodo_pago, monto_centavos, recibido_centavos
)
SELECT id, negocio_id, creado_en, actualizado_en, version,
       venta_id, metodo_pago, monto_centavos, recibido_centavos
FROM cobro;

DROP TABLE cobro;
ALTER TABLE cobro_nuevo RENAME TO cobro;
CREATE INDEX cobro_por_venta ON cobro (venta_id);

-- movimiento_inventario: todos los tipos de movimiento, quién lo hizo y por
-- qué. Los movimientos anteriores quedan sin usuario ni motivo.
CREATE TABLE movimiento_inventario_nuevo (
    id                 TEXT PRIMARY KEY,
    negocio_id         TEXT NOT NULL,
    creado_en          TEXT NOT NULL,
    actualizado_en     TEXT,
    version            INTEGER NOT NULL DEFAULT 1,
    articulo_id        TEXT NOT NULL REFERENCES articulo (id),
    cantidad_milesimas INTEGER NOT NULL
        CONSTRAINT movimiento_inventario_cantidad CHECK (cantidad_milesimas <> 0),
    tipo               TEXT NOT NULL
        CONSTRAINT movimiento_inventario_tipo CHECK (tipo IN (
            'entrada_inicial', 'venta', 'compra', 'ajuste', 'merma', 'conteo',
            'devolucion', 'anulacion'
        )),
    venta_id           TEXT REFERENCES venta (id),
    usuario_id         TEXT,
    motivo             TEXT,
    CONSTRAINT movimiento_inventario_venta CHECK (
        (venta_id IS NOT NULL) = (tipo IN ('venta', 'devolucion', 'anulacion'))
    ),
    CONSTRAINT movimiento_inventario_motivo CHECK (
        tipo NOT IN ('ajuste', 'merma', 'anulacion') OR length(trim(coalesce(motivo, ''))) > 0
    )
) STRICT;

INSERT INTO movimiento_inventario_nuevo (
    id, negocio_id, creado_en, actualizado_en, version,
    articulo_id, cantidad_milesimas, tipo, venta_id
)
SELECT id, negocio_id, creado_en, actualizado_en, version,
       articulo_id, cantidad_milesimas, tipo, venta_id
FROM movimiento_inventario;

DROP TABLE movimiento_inventario;
ALTER TABLE movimiento_inventario_nuevo RENAME TO movimiento_inventario;
CREATE INDEX movimiento_inventario_por_articulo ON movimiento_inventario (negocio_id, articulo_id);

-- cola_cambios: los datos editables también se suben al cambiar.
CREATE TABLE cola_cambios_nueva (
    id         TEXT PRIMARY KEY,
    negocio_id TEXT NOT NULL,
    creado_en  TEXT NOT NULL,
    entidad    TEXT NOT NULL,
    entidad_id TEXT NOT NULL,
    operacion  TEXT NOT NULL
        CONSTRAINT cola_cambios_operacion CHECK (operacion IN ('crear', 'actualizar')),
    enviado_en TEXT
) STRICT;

INSERT INTO cola_cambios_nueva (id, negocio_id, creado_en, entidad, entidad_id, operacion, enviado_en)
SELECT id, negocio_id, creado_en, entidad, entidad_id, operacion, enviado_en
FROM cola_cambios;

DROP TABLE cola_cambios;
ALTER TABLE cola_cambios_nueva RENAME TO cola_cambios;
CREATE INDEX cola_cambios_pendientes ON cola_cambios (creado_en) WHERE enviado_en IS NULL;
