-- usuario se reconstruye sin la regla de que el personal deba tener PIN: los
-- PIN nunca se suben a la nube, así que el personal restaurado llega sin uno
-- y el dueño le asigna otro. Otras tablas apuntan a usuario; el cambio se
-- hace con las llaves foráneas apagadas y cada referencia se verifica antes
-- de confirmar.

CREATE TABLE usuario_nuevo (
    id               TEXT PRIMARY KEY,
    negocio_id       TEXT NOT NULL,
    creado_en        TEXT NOT NULL,
    actualizado_en   TEXT,
    version          INTEGER NOT NULL DEFAULT 1,
    anulado_en       TEXT,
    anulado_por      TEXT,
    motivo_anulacion TEXT,
    nombre           TEXT NOT NULL
        CONSTRAINT usuario_nombre CHECK (length(trim(nombre)) BETWEEN 1 AND 80),
    rol              TEXT NOT NULL
        CONSTRAINT usuario_rol CHECK (rol IN ('dueno', 'supervisor', 'cajero')),
    hash_pin         TEXT,
    intentos_pin     INTEGER NOT NULL DEFAULT 0
        CONSTRAINT usuario_intentos_pin CHECK (intentos_pin >= 0),
    bloqueado_hasta  TEXT,
    rol_id           TEXT REFERENCES rol (id),
    CONSTRAINT usuario_anulacion CHECK (
        (anulado_en IS NULL AND anulado_por IS NULL AND motivo_anulacion IS NULL)
        OR (anulado_en IS NOT NULL AND anulado_por IS NOT NULL
            AND length(trim(coalesce(motivo_anulacion, ''))) > 0)
    )
) STRICT;

INSERT INTO usuario_nuevo (
    id, negocio_id, creado_en, actualizado_en, version,
    anulado_en, anulado_por, motivo_anulacion,
    nombre, rol, hash_pin, intentos_pin, bloqueado_hasta, rol_id
)
SELECT id, negocio_id, creado_en, actualizado_en, version,
       anulado_en, anulado_por, motivo_anulacion,
       nombre, rol, hash_pin, intentos_pin, bloqueado_hasta, rol_id
FROM usuario;

DROP TABLE usuario;
ALTER TABLE usuario_nuevo RENAME TO usuario;

CREATE INDEX usuario_por_negocio ON usuario (negocio_id);
CREATE INDEX usuario_por_rol ON usuario (negocio_id, rol_id);
CREATE UNIQUE INDEX usuario_un_dueno_por_negocio ON usuario (negocio_id) WHERE rol = 'dueno';

-- Área de espera de una restauración desde la nube: los documentos llegan en el
-- orden en que cambiaron y esperan aquí hasta aplicarse en orden de
-- dependencias. Es tránsito, no datos del negocio: nada de aquí se encola.
CREATE TABLE restauracion_documento (
    entidad    TEXT NOT NULL,
    entidad_id TEXT NOT NULL,
    negocio_id TEXT NOT NULL,
    version    INTEGER NOT NULL
        CONSTRAINT restauracion_documento_version CHECK (version > 0),
    orden      INTEGER NOT NULL
        CONSTRAINT restauracion_documento_orden CHECK (orden >= 0),
    creado_en  TEXT NOT NULL,
    datos      TEXT NOT NULL,
    PRIMARY KEY (entidad, entidad_id)
) STRICT;

CREATE INDEX restauracion_documento_en_orden ON restauracion_documento (orden, creado_en, entidad_id);
