-- Costo unitario al momento de la venta, para la utilidad. Nulo en ventas
-- anteriores: los reportes usan el costo actual y marcan la utilidad como estimada.

ALTER TABLE detalle_venta ADD COLUMN costo_unitario_centavos INTEGER
    CONSTRAINT detalle_venta_costo_unitario
    CHECK (costo_unitario_centavos IS NULL OR costo_unitario_centavos >= 0);
