-- Ajustes de esta computadora. No llevan negocio_id ni versión porque no
-- son datos del negocio: nunca entran a la cola ni se sincronizan.

CREATE TABLE ajuste_dispositivo (
    clave          TEXT PRIMARY KEY,
    valor          TEXT NOT NULL,
    actualizado_en TEXT NOT NULL
) STRICT;
