// El único contexto que recibe toda pantalla. Lo arma el shell a partir de la
// sesión (y el marco le suma la navegación); ninguna pantalla lee por su cuenta
// el negocio, el usuario ni el id de esta computadora.
import type { ComponentType } from 'react';
import type { ContextoAccion, Permisos } from '../nucleo';
import type { AdaptadorBase } from '../plataforma/baseDatos';
import type { DatosNegocio } from '../modulos/impresion';
import type { ClienteApi } from '../modulos/nube';
import type { GestorSesion, EstadoSincronizacion } from '../modulos/sincronizacion';
import type { ComandosCopias, ServicioRespaldos } from '../modulos/respaldos';
import type { RolListado, UsuarioListado, UsuarioSesion } from '../modulos/usuarios';
import type { ServicioActualizaciones } from '../shell/actualizaciones/servicio';

/** Lo que una navegación pide a la pantalla que abre. */
export type Intencion = { tipo: 'nuevo' } | { tipo: 'ver'; id: string };

export interface Contexto {
  adaptador: AdaptadorBase;
  versionEsquema: number;
  seRespaldo: boolean;
  gestor: GestorSesion;
  cliente: ClienteApi;
  negocio: { id: string; nombre: string };
  usuario: UsuarioSesion;
  permisos: Permisos;
  usuarios: UsuarioListado[];
  roles: RolListado[];
  haySesionEquipo: boolean;
  correoCuenta: string | null;
  sincronizacion: EstadoSincronizacion;
  respaldos: { comandos: ComandosCopias; servicio: ServicioRespaldos };
  actualizaciones: ServicioActualizaciones;
  /** El id de esta computadora, fijado al arrancar. */
  dispositivoId: string;
  /** Quién actúa, en qué negocio y en qué computadora, para las operaciones. */
  accion: ContextoAccion;
  alCambiarUsuario: () => void;
  alDesconectarCuenta: () => Promise<void>;
  alCambiarUsuarios: () => Promise<void>;
  alTraerDeLaNube: () => Promise<void>;

  // Lo que un módulo presta a las pantallas de otro sin que estas dependan de él.
  /** Abre el cajón a mano con su permiso y su bitácora (lo presta la caja: `accionCajonAMano`). */
  abrirCajonAMano?: (motivo: 'prueba', sesionCajaId: null) => Promise<{ error: boolean; texto: string }>;
  /** Imprime el ticket de prueba (lo presta la venta: `imprimirTicketPrueba`). */
  imprimirTicketPrueba?: (
    impresora: { nombre: string; anchoPuntos: number },
    datos: { negocio: DatosNegocio; cajero: string },
  ) => Promise<void>;

  // Lo que suma el marco de la aplicación.
  intencion?: Intencion;
  venderCotizacion?: (cotizacionId: string) => void;
  /** Solo cuando el usuario puede vender. */
  abrirTerminal?: () => void;
  abrirOpcion?: (moduloId: string, opcion: string, intencion?: Intencion) => void;
  puedeAbrir?: (moduloId: string, opcion: string) => boolean;
  /** El pulso del cajón; sin él, el de la impresora de esta computadora. */
  abrirCajon?: () => void;
}

// Los módulos solo toman tipos de aquí; la ayuda vive en el núcleo.
export { puedeAbrirOpcion } from '../nucleo';

/** Una pantalla del registro: recibe el contexto y nada más. */
export type Pantalla = ComponentType<{ contexto: Contexto }>;

/** Las pantallas que aporta un módulo, por clave de pantalla ("caja.Corte de caja"). */
export type PantallasModulo = Readonly<Record<string, Pantalla>>;
