-- El negocio, sus usuarios y la bitácora de auditoría.

-- El id es el del negocio en la cuenta de la nube.
CREATE TABLE negocio (
    id             TEXT PRIMARY KEY,
    nombre         TEXT NOT NULL
        CONSTRAINT negocio_nombre CHECK (length(trim(nombre)) BETWEEN 1 AND 120),
    creado_en      TEXT NOT NULL,
    actualizado_en TEXT,
    version        INTEGER NOT NULL DEFAULT 1
) STRICT;

-- Por ahora solo el dueño puede quedar sin PIN.
CREATE TABLE usuario (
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
    CONSTRAINT usuario_anulacion CHECK (
        (anulado_en IS NULL AND anulado_por IS NULL AND motivo_anulacion IS NULL)
        OR (anulado_en IS NOT NULL AND anulado_por IS NOT NULL
            AND length(trim(coalesce(motivo_anulacion, ''))) > 0)
    ),
    CONSTRAINT usuario_pin CHECK (rol = 'dueno' OR hash_pin IS NOT NULL)
) STRICT;

CREATE INDEX usuario_por_negocio ON usuario (negocio_id);
CREATE UNIQUE INDEX usuario_un_dueno_por_negocio ON usuario (negocio_id) WHERE rol = 'dueno';

-- Un renglón por operación de negocio, con la misma forma que la bitácora de la nube.
CREATE TABLE bitacora_auditoria (
    id             TEXT PRIMARY KEY,
    negocio_id     TEXT NOT NULL,
    creado_en      TEXT NOT NULL,
    actualizado_en TEXT,
    version        INTEGER NOT NULL DEFAULT 1,
    usuario_id     TEXT,
    dispositivo_id TEXT,
    accion         TEXT NOT NULL,
    entidad        TEXT NOT NULL,
    entidad_id     TEXT,
    valor_anterior TEXT,
    valor_nuevo    TEXT,
    motivo         TEXT
) STRICT;

CREATE INDEX bitacora_auditoria_por_negocio_fecha ON bitacora_auditoria (negocio_id, creado_en);

-- La bitácora solo crece: ni se borra ni se reescribe. Solo actualizado_en y
-- version, que pertenecen a la sincronización, pueden cambiar.
CREATE TRIGGER bitacora_auditoria_sin_borrado
BEFORE DELETE ON bitacora_auditoria
BEGIN
    SELECT RAISE(ABORT, 'La bitácora de auditoría no se borra');
END;

CREATE TRIGGER bitacora_auditoria_sin_cambios
BEFORE UPDATE OF id, negocio_id, usuario_id, dispositivo_id, accion, entidad, entidad_id,
                 valor_anterior, valor_nuevo, motivo, creado_en
ON bitacora_auditoria
BEGIN
    SELECT RAISE(ABORT, 'La bitácora de auditoría no se modifica');
END;
