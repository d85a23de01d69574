-- Roles del negocio y sus permisos. usuario.rol se queda para distinguir al
-- dueño, que tiene todo, de los demás, que actúan por su rol_id.

CREATE TABLE rol (
    id               TEXT PRIMARY KEY,
    negocio_id       TEXT NOT NULL,
    creado_en        TEXT NOT NULL,
    actualizado_en   TEXT,
    version          INTEGER NOT NULL DEFAULT 1,
    anulado_en       TEXT,
    anulado_por      TEXT,
    motivo_anulacion TEXT,
    nombre           TEXT NOT NULL
        CONSTRAINT rol_nombre CHECK (length(trim(nombre)) BETWEEN 1 AND 60),
    CONSTRAINT rol_anulacion CHECK (
        (anulado_en IS NULL AND anulado_por IS NULL AND motivo_anulacion IS NULL)
        OR (anulado_en IS NOT NULL AND anulado_por IS NOT NULL
            AND length(trim(coalesce(motivo_anulacion, ''))) > 0)
    )
) STRICT;

-- Un rol anulado libera su nombre.
CREATE UNIQUE INDEX rol_nombre_por_negocio ON rol (negocio_id, nombre) WHERE anulado_en IS NULL;

-- Quitar un permiso cambia su nivel; el renglón nunca se borra.
CREATE TABLE permiso_rol (
    id             TEXT PRIMARY KEY,
    negocio_id     TEXT NOT NULL,
    creado_en      TEXT NOT NULL,
    actualizado_en TEXT,
    version        INTEGER NOT NULL DEFAULT 1,
    rol_id         TEXT NOT NULL REFERENCES rol (id),
    clave          TEXT NOT NULL
        CONSTRAINT permiso_rol_clave CHECK (length(trim(clave)) > 0),
    nivel          TEXT NOT NULL
        CONSTRAINT permiso_rol_nivel CHECK (nivel IN ('sin_acceso', 'lectura', 'escritura')),
    UNIQUE (rol_id, clave)
) STRICT;

CREATE INDEX permiso_rol_por_negocio ON permiso_rol (negocio_id, rol_id);

ALTER TABLE usuario ADD COLUMN rol_id TEXT REFERENCES rol (id);
CREATE INDEX usuario_por_rol ON usuario (negocio_id, rol_id);
