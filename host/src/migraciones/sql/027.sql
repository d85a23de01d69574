-- No toca datos: cambia tres índices únicos por comunes. Si el dueño pasa a
-- otra computadora mientras la vieja sigue trabajando sin conexión, las dos
-- llevan la misma cuenta de folios y cada una puede tener su sesión de caja
-- abierta; la nube lo separa por id, y los índices únicos impedían que una
-- restauración lo trajera a otra computadora. En una misma computadora los
-- folios siguen sin repetirse (se calculan dentro del insert) y una segunda
-- sesión abierta la rechaza la sentencia que guarda la apertura.

DROP INDEX venta_folio_por_negocio;
CREATE INDEX venta_por_folio ON venta (negocio_id, folio);

DROP INDEX cotizacion_folio_por_negocio;
CREATE INDEX cotizacion_por_folio ON cotizacion (negocio_id, folio);

DROP INDEX sesion_caja_una_abierta;
CREATE INDEX sesion_caja_abierta ON sesion_caja (negocio_id) WHERE cerrada_en IS NULL;
