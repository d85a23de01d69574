// Kit de pantallas: componentes y ganchos que comparten todas las pantallas.
export * from './marcas';
export * from './tonos';
export * from './teclas';
export * from './botones';
export * from './campos';
export * from './presentacion';
export * from './encabezado';
export * from './ventana';
export * from './tabla';
export * from './menuOpciones';
export * from './avisoRapido';
export * from './carga';
export * from './formulario';
export * from './conexion';
export * from './marca';
export * from './panelAcceso';
export * from './graficas';
