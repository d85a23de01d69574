// La aplicación una vez abierta la base: la sesión de la nube, el negocio de
// esta computadora, la fase que toca y el contexto de las pantallas.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import type { ComponentType, ReactNode } from 'react';
import type { Contexto, Pantalla } from '../../contexto';
import { mensajeDeError, permisosDueno, reloj as relojNucleo } from '../../nucleo';
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import { borrarBaseDatos } from '../../plataforma/baseDatos';
import { obtenerIdDispositivo, sentenciaPonerseAlDia } from '../../modulos/equipo';
import { crearClienteNube, type ClienteApi } from '../../modulos/nube';
import type { PropsPantallaAcceso } from '../../modulos/cuenta';
import {
  almacenRestauracion,
  restaurarDesdeNube,
  type ResultadoRestauracion,
} from '../../modulos/restauracion';
import type { ComandosCopias, ServicioRespaldos } from '../../modulos/respaldos';
import {
  almacenSeguro,
  crearGestorSesion,
  llamarConAcceso,
  usarSincronizacion,
  type EstadoSesion,
  type GestorSesion,
} from '../../modulos/sincronizacion';
import { dependenciasUsuarios, entrarConPin, leerPermisos, type UsuarioSesion } from '../../modulos/usuarios';
import type { ServicioActualizaciones } from '../actualizaciones';
import { PanelAccesoTienda } from '../inicio/PanelAccesoTienda';
import { MarcoAplicacion, type PantallaTerminalProps } from '../marco/MarcoAplicacion';
import { AccesoProvisional } from './AccesoProvisional';
import { obtenerDispositivo } from './dispositivo';
import { equipoParaFase, faseAplicacion, type EstadoEquipo, type FaseConDueno } from './fases';
import {
  PantallaAvisoRestaurado,
  PantallaCuentaEliminada,
  PantallaErrorRestauracion,
  PantallaEspera,
  PantallaOtroDueno,
  PantallaOtroNegocio,
  PantallaRestaurando,
} from './PantallasFase';
import { prepararEquipo, prepararLocal, type DependenciasPreparacion, type SesionParaEquipo } from './preparacion';
import { mostrarVentanaPrincipal } from './ventanaPrincipal';
import { ARCHIVO_BASE } from './nombres';

export const TEXTO_REVISANDO = 'Revisando tu sesión…';
export const SIN_NEGOCIO = 'No se encontró el negocio en este equipo.';
export const ESPERA_RECHEQUEO_MS = 15_000;

export interface PropsAplicacion {
  adaptador: AdaptadorBase;
  versionEsquema: number;
  seRespaldo: boolean;
  respaldos: { comandos: ComandosCopias; servicio: ServicioRespaldos };
  actualizaciones: ServicioActualizaciones;
  /** Para las pruebas: el cliente y el gestor, y la restauración. */
  crearCliente?: () => ClienteApi;
  crearGestor?: (cliente: ClienteApi, adaptador: AdaptadorBase) => GestorSesion;
  restaurar?: DependenciasPreparacion['restaurar'];
  PantallaAcceso?: ComponentType<PropsPantallaAcceso>;
  Terminal?: ComponentType<PantallaTerminalProps>;
  pantallas?: Readonly<Record<string, Pantalla>>;
}


function gestorReal(cliente: ClienteApi, adaptador: AdaptadorBase): GestorSesion {
  return crearGestorSesion({
    cliente,
    almacen: almacenSeguro,
    obtenerDispositivo: () => obtenerDispositivo(adaptador),
    borrarDatosEquipo: () => borrarBaseDatos(ARCHIVO_BASE),
  });
}

function restauracionReal(adaptador: AdaptadorBase, gestor: GestorSesion, cliente: ClienteApi): DependenciasPreparacion['restaurar'] {
  return (s: SesionParaEquipo, alAvanzar): Promise<ResultadoRestauracion> =>
    restaurarDesdeNube({
      almacen: almacenRestauracion(adaptador),
      descargar: (cursor) => llamarConAcceso(gestor, (token) => cliente.descargarCambiosSync(token, cursor)),
      negocio: s.negocio,
      usuario: { id: s.usuario.id, nombre: s.usuario.nombre, rol: s.usuario.rol },
      reloj: () => new Date(),
      alAvanzar,
    });
}

interface Servicios {
  cliente: ClienteApi;
  gestor: GestorSesion;
}

export function Aplicacion(props: PropsAplicacion) {
  const { adaptador } = props;
  // El cliente y el gestor se crean una sola vez por aplicación.
  const servicios = useRef<Servicios | null>(null);
  if (servicios.current === null) {
    const cliente = (props.crearCliente ?? crearClienteNube)();
    servicios.current = { cliente, gestor: (props.crearGestor ?? gestorReal)(cliente, adaptador) };
  }
  const { cliente, gestor } = servicios.current;

  const sesion = useSyncExternalStore(
    (f) => gestor.suscribir(f),
    () => gestor.estado(),
  );

  // Restaurar la sesión una sola vez; detenerla solo si de verdad se desmonta
  // (en modo estricto el efecto se monta dos veces seguidas).
  const vivo = useRef(false);
  const restaurada = useRef(false);
  useEffect(() => {
    vivo.current = true;
    if (!restaurada.current) {
      restaurada.current = true;
      void gestor.restaurar();
    }
    return () => {
      vivo.current = false;
      setTimeout(() => {
        if (!vivo.current) gestor.detener();
      }, 0);
    };
  }, [gestor]);

  const [equipo, setEquipo] = useState<EstadoEquipo>({ tipo: 'cargando' });
  const [activo, setActivo] = useState<UsuarioSesion | null>(null);
  const [entroConCorreo, setEntroConCorreo] = useState(false);
  const [cerroSesion, setCerroSesion] = useState(false);
  const [recienRestaurado, setRecienRestaurado] = useState(false);
  const [reintento, setReintento] = useState(0);
  const [dispositivoId, setDispositivoId] = useState<string | null>(null);
  const [vuelta, setVuelta] = useState(0);

  useEffect(() => {
    let vigente = true;
    obtenerIdDispositivo(adaptador).then(
      (id) => vigente && setDispositivoId(id),
      (error: unknown) => console.error('No se pudo leer el id del equipo', error),
    );
    return () => {
      vigente = false;
    };
  }, [adaptador]);

  const dependencias = useMemo<DependenciasPreparacion>(
    () => ({ adaptador, restaurar: props.restaurar ?? restauracionReal(adaptador, gestor, cliente) }),
    [adaptador, gestor, cliente, props.restaurar],
  );

  // Solo la corrida más reciente deja su estado; las corridas van una tras
  // otra para que dos preparaciones nunca escriban a la vez.
  const corrida = useRef(0);
  const cola = useRef<Promise<unknown>>(Promise.resolve());
  const enCola = useCallback(<T,>(trabajo: () => Promise<T>): Promise<T> => {
    const p = cola.current.then(trabajo, trabajo);
    cola.current = p.catch(() => undefined);
    return p;
  }, []);

  const activa = sesion.tipo === 'activa' ? sesion : null;
  const negocioSesionId = activa?.negocio.id ?? null;
  const negocioSesionNombre = activa?.negocio.nombre ?? null;
  const duenoId = activa?.usuario.id ?? null;
  const duenoNombre = activa?.usuario.nombre ?? null;
  const duenoRol = activa?.usuario.rol ?? null;

  useEffect(() => {
    if (sesion.tipo === 'cargando' || sesion.tipo === 'cuenta_eliminada') return;
    const mia = ++corrida.current;
    const s: SesionParaEquipo | null =
      negocioSesionId !== null && duenoId !== null
        ? { negocio: { id: negocioSesionId, nombre: negocioSesionNombre ?? '' }, usuario: { id: duenoId, nombre: duenoNombre ?? '', rol: duenoRol ?? '' } }
        : null;
    void enCola(async () => {
      if (mia !== corrida.current) return;
      const r = await prepararEquipo(dependencias, s, (e) => {
        if (mia === corrida.current) setEquipo(e);
      });
      if (mia !== corrida.current) return;
      setEquipo(r.estado);
      if (r.recienRestaurado) setRecienRestaurado(true);
    });
  }, [sesion.tipo, negocioSesionId, negocioSesionNombre, duenoId, duenoNombre, duenoRol, reintento, dependencias, enCola]);

  // La copia diaria, cada vez que queda listo un negocio.
  const negocioListoId = equipo.tipo === 'listo' ? (equipo.negocio?.id ?? null) : null;
  useEffect(() => {
    if (negocioListoId === null) return;
    props.respaldos.servicio.copiarSiToca().catch((error: unknown) => console.error('No se pudo hacer la copia del día', error));
  }, [negocioListoId, equipo, props.respaldos.servicio]);

  // Sin conexión, volver a revisar al regresar el internet o el foco, a lo más cada 15 s.
  const desconectada = activa !== null && !activa.conectada;
  useEffect(() => {
    if (!desconectada) return;
    let ultimo = 0;
    const revisar = () => {
      const ahora = Date.now();
      if (ahora - ultimo < ESPERA_RECHEQUEO_MS) return;
      ultimo = ahora;
      void gestor.obtenerAcceso({ forzar: true });
    };
    window.addEventListener('online', revisar);
    window.addEventListener('focus', revisar);
    return () => {
      window.removeEventListener('online', revisar);
      window.removeEventListener('focus', revisar);
    };
  }, [desconectada, gestor]);

  const usuarios = equipo.tipo === 'listo' ? equipo.usuarios : [];
  const fase: FaseConDueno = faseAplicacion({
    sesion: sesion.tipo,
    equipo: equipoParaFase(equipo, negocioSesionId),
    hayUsuarioActivo: activo !== null,
    hayPersonal: usuarios.some((u) => u.rol !== 'dueno'),
    entroConCorreo,
    recienRestaurado,
    cerroSesion,
    sesionEsDueno: duenoRol === 'dueno',
  });

  useEffect(() => {
    if (fase !== 'entrar_como_dueno' || !activa) return;
    setActivo({ id: activa.usuario.id, negocioId: activa.negocio.id, nombre: activa.usuario.nombre, rol: 'dueno', permisos: permisosDueno });
    setVuelta((n) => n + 1);
  }, [fase, activa]);

  useEffect(() => {
    if (fase !== 'cargando' && fase !== 'entrar_como_dueno') mostrarVentanaPrincipal();
  }, [fase]);

  const sync = usarSincronizacion(
    adaptador,
    gestor,
    cliente,
    equipo.tipo === 'listo' ? (equipo.negocio?.id ?? null) : null,
    negocioSesionId,
  );

  const negocio = equipo.tipo === 'listo' ? equipo.negocio : null;

  const alEntrarPin = useCallback(
    async (usuarioId: string, pin: string): Promise<string | null> => {
      if (!negocio) return SIN_NEGOCIO;
      try {
        const deps = dependenciasUsuarios(adaptador);
        const u = await entrarConPin({ negocioId: negocio.id, usuarioId, pin }, deps);
        const permisos = await leerPermisos(adaptador, negocio.id, u.id);
        setActivo({ ...u, permisos });
        setVuelta((n) => n + 1);
        return null;
      } catch (error) {
        return mensajeDeError(error);
      }
    },
    [adaptador, negocio],
  );

  const alCambiarUsuario = useCallback(() => {
    setActivo(null);
    setEntroConCorreo(false);
    setCerroSesion(true);
  }, []);

  const alDesconectarCuenta = useCallback(async () => {
    await gestor.cerrarSesion();
    setEntroConCorreo(false);
    setActivo(null);
  }, [gestor]);

  const preparadoPara = equipo.tipo === 'listo' ? equipo.preparadoPara : null;
  const alCambiarUsuarios = useCallback(async () => {
    const pedida = corrida.current;
    // Si falla, el estado anterior se queda y quien pidió recibe el error.
    const nuevo = await enCola(() => prepararLocal(dependencias, preparadoPara));
    if (pedida === corrida.current) setEquipo(nuevo);
  }, [enCola, dependencias, preparadoPara]);

  const alTraerDeLaNube = useCallback(async () => {
    if (!negocio) return;
    await adaptador.ejecutarLote([sentenciaPonerseAlDia(negocio.id, relojNucleo())]);
    setReintento((n) => n + 1);
  }, [adaptador, negocio]);

  const cerrarSesionNube = useCallback(() => gestor.cerrarSesion(), [gestor]);

  const contexto = useMemo<Contexto | null>(() => {
    if (!activo || !negocio || dispositivoId === null || equipo.tipo !== 'listo') return null;
    return {
      adaptador,
      versionEsquema: props.versionEsquema,
      seRespaldo: props.seRespaldo,
      gestor,
      cliente,
      negocio,
      usuario: activo,
      permisos: activo.permisos,
      usuarios: equipo.usuarios,
      roles: equipo.roles,
      haySesionEquipo: activa !== null,
      correoCuenta: activa?.correo ?? null,
      sincronizacion: sync,
      respaldos: props.respaldos,
      actualizaciones: props.actualizaciones,
      dispositivoId,
      accion: { negocioId: negocio.id, actorId: activo.id, dispositivoId },
      alCambiarUsuario,
      alDesconectarCuenta,
      alCambiarUsuarios,
      alTraerDeLaNube,
    };
  }, [
    activo,
    negocio,
    dispositivoId,
    equipo,
    adaptador,
    props.versionEsquema,
    props.seRespaldo,
    props.respaldos,
    props.actualizaciones,
    gestor,
    cliente,
    activa,
    sync,
    alCambiarUsuario,
    alDesconectarCuenta,
    alCambiarUsuarios,
    alTraerDeLaNube,
  ]);

  const Acceso = props.PantallaAcceso ?? AccesoProvisional;

  let pantalla: ReactNode;
  switch (fase) {
    case 'cuenta_eliminada':
      pantalla = <PantallaCuentaEliminada datosBorrados={(sesion as Extract<EstadoSesion, { tipo: 'cuenta_eliminada' }>).datosBorrados} />;
      break;
    case 'cargando':
    case 'entrar_como_dueno':
      pantalla = <PantallaEspera texto={TEXTO_REVISANDO} />;
      break;
    case 'otro_negocio':
      pantalla = <PantallaOtroNegocio cerrarSesion={cerrarSesionNube} />;
      break;
    case 'otro_dueno':
      pantalla = <PantallaOtroDueno cerrarSesion={cerrarSesionNube} />;
      break;
    case 'restaurando':
      pantalla = <PantallaRestaurando porcentaje={equipo.tipo === 'restaurando' ? equipo.porcentaje : null} />;
      break;
    case 'error_restauracion':
      pantalla = (
        <PantallaErrorRestauracion
          motivo={equipo.tipo === 'error_restauracion' ? equipo.motivo : 'servidor'}
          reintentar={() => setReintento((n) => n + 1)}
        />
      );
      break;
    case 'aviso_restaurado':
      pantalla = (
        <PantallaAvisoRestaurado hayPersonal={usuarios.some((u) => u.rol !== 'dueno')} continuar={() => setRecienRestaurado(false)} />
      );
      break;
    case 'acceso':
      pantalla = (
        <Acceso
          gestor={gestor}
          cliente={cliente}
          pin={{
            usuarios: usuarios.filter((u) => u.tienePin).map((u) => ({ id: u.id, nombre: u.nombre, rolNombre: u.rolNombre })),
            alEntrar: alEntrarPin,
          }}
          panel={<PanelAccesoTienda adaptador={adaptador} negocio={negocio} usuarios={usuarios} nube={sync.aviso} />}
          alEntrarConCorreo={() => setEntroConCorreo(true)}
        />
      );
      break;
    case 'sistema':
      pantalla = contexto ? (
        <MarcoAplicacion key={`${contexto.usuario.id}:${vuelta}`} contexto={contexto}
          nube={sync.aviso}
          {...(props.Terminal ? { Terminal: props.Terminal } : {})}
          {...(props.pantallas ? { pantallas: props.pantallas } : {})}
        />
      ) : (
        <PantallaEspera texto={TEXTO_REVISANDO} />
      );
      break;
  }
  return <div className="aplicacion" data-fase={fase}>{pantalla}</div>;
}
