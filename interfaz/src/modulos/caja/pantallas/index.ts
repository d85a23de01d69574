// Pantallas de la caja.
export * from './PantallaDineroGuardado';
export * from './PantallaCajaCerrada';
export * from './PantallaEntradasSalidas';
export * from './piezasConteo';
export * from './PantallaCorte';
export * from './PantallaArqueo';
export * from './PantallaHistorialCortes';
export * from './PantallaPerfilCaja';
