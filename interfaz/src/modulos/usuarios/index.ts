// Usuarios, PIN, roles y autorización por PIN: la cara pública del módulo.
export { autorizables, autorizarAccion, hayQuienAutorice, type AccionAutorizable } from './autorizacion';
export { nivelesCajero, nivelesSupervisor } from './catalogo';
export { dependenciasUsuarios, type DependenciasUsuarios } from './dependencias';
export { anularUsuario, cambiarNombreUsuario, cambiarRolUsuario, crearUsuario, definirPin, entrarConPin, restablecerPin } from './operaciones';
export { crearRolesBase, leerPermisos, listarRoles, listarUsuarios, repositorioUsuarios, vincularEquipoANegocio, type RolBase } from './repositorio';
export { anularRol, crearRol, editarRol } from './roles';
export { type RolListado, type Usuario, type UsuarioListado, type UsuarioSesion } from './tipos';
export { AutorizacionConPin, type ContextoAutorizacion } from './pantallas/AutorizacionConPin';
export { type ContextoPantallaUsuarios } from './pantallas/contexto';
export { PantallaUsuariosRoles } from './pantallas/PantallaUsuariosRoles';
export { pantallasUsuarios } from './pantallas/registro';
