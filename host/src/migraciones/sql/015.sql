-- Datos opcionales del negocio para el ticket. Nulo no imprime nada, así que
-- los tickets no cambian hasta que el dueño capture algo.

ALTER TABLE negocio ADD COLUMN rfc TEXT
    CONSTRAINT negocio_rfc CHECK (rfc IS NULL OR length(rfc) BETWEEN 12 AND 13);
ALTER TABLE negocio ADD COLUMN direccion TEXT
    CONSTRAINT negocio_direccion CHECK (direccion IS NULL OR length(direccion) BETWEEN 1 AND 200);
ALTER TABLE negocio ADD COLUMN telefono TEXT
    CONSTRAINT negocio_telefono CHECK (telefono IS NULL OR length(telefono) BETWEEN 1 AND 30);
ALTER TABLE negocio ADD COLUMN mensaje_pie TEXT
    CONSTRAINT negocio_mensaje_pie CHECK (mensaje_pie IS NULL OR length(mensaje_pie) BETWEEN 1 AND 200);
