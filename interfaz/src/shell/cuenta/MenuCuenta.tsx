// El menú de la cuenta, bajo la inicial del usuario.
import { useEffect, useRef, useState } from 'react';
import type { Contexto } from '../../contexto';
import { colorAvatar } from '../../nucleo';
import type { AvisoSincronizacion } from '../../modulos/sincronizacion';
import { SelectorTema } from '../tema';
import { clases } from '../marco/clases';
import type { Menu } from '../marco/modulos';
import { AvisoSalida } from './AvisoSalida';
import { abrirSoporte, textoFalloSoporte } from './soporte';
import { usarSalida } from './usarSalida';

const tonoPunto: Record<AvisoSincronizacion['tono'], string> = {
  bien: 'tono-verde',
  enviando: 'tono-verde',
  aviso: 'tono-ambar',
  problema: 'tono-rojo',
};

export function inicialDe(nombre: string): string {
  const [primera = ''] = nombre.trim();
  return primera.toUpperCase();
}

export function MenuCuenta({
  contexto,
  menu,
  nube,
  abrir,
}: {
  contexto: Contexto;
  menu: Menu;
  nube: AvisoSincronizacion;
  abrir: (moduloId: string, opcion: string) => void;
}) {
  const [abierto, setAbierto] = useState(false);
  const [falloSoporte, setFalloSoporte] = useState(false);
  const caja = useRef<HTMLDivElement>(null);
  const salida = usarSalida(contexto);
  const { usuario, permisos } = contexto;
  const { volver } = salida;

  const cerrar = () => {
    setAbierto(false);
    setFalloSoporte(false);
    volver();
  };

  useEffect(() => {
    if (!abierto) return;
    const fuera = (e: MouseEvent) => {
      if (caja.current && e.target instanceof Node && !caja.current.contains(e.target)) {
        setAbierto(false);
        volver();
      }
    };
    const tecla = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        setAbierto(false);
        volver();
      }
    };
    document.addEventListener('mousedown', fuera);
    document.addEventListener('keydown', tecla);
    return () => {
      document.removeEventListener('mousedown', fuera);
      document.removeEventListener('keydown', tecla);
    };
  }, [abierto, volver]);

  const ir = (moduloId: string, opcion: string) => {
    cerrar();
    abrir(moduloId, opcion);
  };

  const config = menu.find((m) => m.id === 'configuracion')?.opciones[0];
  const detalle =
    permisos.esDueno && contexto.haySesionEquipo && contexto.correoCuenta
      ? contexto.correoCuenta
      : (contexto.usuarios.find((u) => u.id === usuario.id)?.rolNombre ?? (permisos.esDueno ? 'Dueño' : ''));

  return (
    <div className="menu-cuenta" ref={caja}>
      <button
        type="button"
        className="avatar-cuenta"
        style={{ background: colorAvatar(usuario.id, permisos.esDueno) }}
        title={`${usuario.nombre}: mi cuenta`}
        aria-label={`${usuario.nombre}: mi cuenta`}
        aria-expanded={abierto}
        onClick={() => (abierto ? cerrar() : setAbierto(true))}
      >
        {inicialDe(usuario.nombre)}
        <span className={clases('punto avatar-punto', tonoPunto[nube.tono])} aria-hidden="true" />
      </button>
      {abierto && (
        <div className="panel-flotante menu-cuenta-panel" role="menu" onMouseDown={(e) => e.stopPropagation()}>
          <div className="menu-cuenta-usuario">
            <p className="menu-cuenta-nombre">{usuario.nombre}</p>
            <p className="menu-cuenta-detalle">{detalle}</p>
          </div>
          <button type="button" role="menuitem" className="menu-cuenta-entrada" onClick={() => ir('cuenta', 'Mi perfil')}>
            Mi cuenta
          </button>
          {config && (
            <button type="button" role="menuitem" className="menu-cuenta-entrada" onClick={() => ir('configuracion', config.nombre)}>
              Configuración
            </button>
          )}
          <div className="menu-cuenta-apariencia">
            <p>Apariencia</p>
            <SelectorTema />
          </div>
          <button type="button" role="menuitem" className="menu-cuenta-entrada" onClick={() => ir('ayuda', 'Ayuda y tutoriales')}>
            Ayuda y tutoriales
          </button>
          <button
            type="button"
            role="menuitem"
            className="menu-cuenta-entrada"
            onClick={() => {
              setFalloSoporte(false);
              abrirSoporte().catch((error: unknown) => {
                console.error('No se pudo abrir el soporte', error);
                setFalloSoporte(true);
              });
            }}
          >
            Contactar soporte
          </button>
          {falloSoporte && <p className="texto-error">{textoFalloSoporte()}</p>}
          {permisos.esDueno && !contexto.haySesionEquipo && (
            <button
              type="button"
              role="menuitem"
              className="menu-cuenta-entrada"
              onClick={() => {
                cerrar();
                contexto.alCambiarUsuario();
              }}
            >
              Conectar con mi correo
            </button>
          )}
          {salida.aviso ? (
            <AvisoSalida
              aviso={salida.aviso}
              volver={salida.volver}
              salir={salida.salir}
              ponerPin={() => ir('cuenta', 'Mi perfil')}
            />
          ) : (
            <button
              type="button"
              role="menuitem"
              className="menu-cuenta-entrada menu-cuenta-salir"
              disabled={salida.revisando}
              onClick={() => void salida.pedirSalir()}
            >
              Cerrar sesión
            </button>
          )}
        </div>
      )}
    </div>
  );
}
