// Usuarios, PIN, roles y autorización por PIN: la cara pública del módulo.
export { autorizables, autorizarAccion, candidatosAutorizacion, hayQuienAutorice, type AccionAutorizable, type Autorizable, type Autorizacion, type ContextoCandidatos } from './autorizacion';
export { CLAVE_USUARIOS_ROLES, CLAVE_VENTA, NOMBRE_TERMINAL_VENTA, catalogoModulos, claveOpcion, clavesAcciones, clavesDeModulo, nivelesCajero, nivelesSinAcceso, nivelesSupervisor, puedeVender, type MapaNiveles, type ModuloCatalogo, type OpcionCatalogo } from './catalogo';
export { cifrador, dependenciasUsuarios, type Cifrador, type DependenciasUsuarios } from './dependencias';
export { LARGO_NOMBRE_ROL, LARGO_NOMBRE_USUARIO, exigirGestionUsuarios, exigirPuedeGestionar, exigirPuedeOtorgar, exigirRol, exigirUsuarioVigente, validarMotivo, validarNiveles, validarNombreRol, validarNombreUsuario, type Administracion } from './guardias';
export { anularUsuario, cambiarNombreUsuario, cambiarRolUsuario, crearUsuario, definirPin, entrarConPin, restablecerPin, type EntradaConPin } from './operaciones';
export { BLOQUEO_PIN_MS, INTENTOS_ANTES_DE_BLOQUEO, esPinValido } from './reglasPin';
export { crearRolesBase, leerNivelesRol, leerPermisos, listarRoles, listarUsuarios, mapaNiveles, repositorioUsuarios, sentenciasNivelesRol, vincularEquipoANegocio, type AdaptadorUsuarios, type Anulacion, type CreacionRolesBase, type RepositorioUsuarios, type RolBase, type Vinculacion } from './repositorio';
export { anularRol, crearRol, editarRol } from './roles';
export { rolesUsuario, type FilaNivel, type MapaNivelesRol, type Rol, type RolListado, type TipoUsuario, type Usuario, type UsuarioEntrado, type UsuarioListado, type UsuarioSesion } from './tipos';
export { AutorizacionConPin, type Autorizador, type ContextoAutorizacion, type PropsAutorizacionConPin } from './pantallas/AutorizacionConPin';
export { PantallaUsuariosRoles } from './pantallas/PantallaUsuariosRoles';
export { pantallasUsuarios } from './pantallas/registro';
