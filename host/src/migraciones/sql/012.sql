-- Motivo propio de cada renglón devuelto; nulo: rige el de la devolución.

ALTER TABLE devolucion_detalle ADD COLUMN motivo TEXT;
