// Bitácora: las acciones que se auditan, cómo se cuenta cada fila y la pantalla de actividad.
export { accionesAuditoria, categoriaAccion, categoriasAccion, entraEnFiltro, esAccionAuditoria, filtrosActividad, textoAccion, textoAccionDesconocida, textosAccion, type AccionAuditoria, type CategoriaAccion, type FiltroActividad } from './reglasAcciones';
export { detalleAccion, filtrarActividad, textoActividad, textoMovimientos, textoTickets, ventasPorPersona, type FiltrosActividad } from './reglasDetalle';
export { leerActividad, limiteActividad, usuarioDesconocido, type AdaptadorBitacora } from './repositorio';
export { type ConsultaActividad, type EntradaActividad, type ValoresActividad, type VentasPersona } from './tipos';
export { PantallaActividad, pantallaActividad, textoDiaActividad, textoLimiteActividad } from './pantallas/PantallaActividad';
export { pantallasBitacora } from './pantallas/registro';
