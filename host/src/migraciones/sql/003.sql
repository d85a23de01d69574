-- Folio de venta: consecutivo por negocio que se imprime en el ticket.

ALTER TABLE venta ADD COLUMN folio INTEGER
    CONSTRAINT venta_folio CHECK (folio IS NULL OR folio > 0);

-- Las ventas que ya existían se numeran en el orden en que se hicieron:
-- el folio es cuántas ventas del negocio se crearon antes, o en el mismo
-- instante con un id no mayor. Con una función de ventana basta una pasada.
UPDATE venta
SET folio = numerada.folio
FROM (
    SELECT id,
           row_number() OVER (PARTITION BY negocio_id ORDER BY creado_en, id) AS folio
    FROM venta
) AS numerada
WHERE numerada.id = venta.id;

CREATE UNIQUE INDEX venta_folio_por_negocio ON venta (negocio_id, folio);
