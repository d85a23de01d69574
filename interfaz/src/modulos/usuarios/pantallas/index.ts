// Pantallas de usuarios y roles.
export * from './niveles';
export * from './dialogos';
export * from './EditorRol';
export * from './PantallaUsuariosRoles';
