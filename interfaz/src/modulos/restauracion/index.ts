// Restauración desde la nube: bajar los documentos del negocio y acomodarlos en este equipo.
export * from './almacen';
export * from './filas';
export * from './restaurar';
