// Las pantallas de espera y de aviso del arranque.
import { useEffect, useState } from 'react';
import { AlertaError, Boton, MarcoMensaje } from '../../kit';
import type { MotivoFallo } from '../../modulos/restauracion';

/** Espera con la marca; aparece solo si tarda más de `retrasoMs` (un arranque rápido no muestra nada). */
export function PantallaEspera({ texto, retrasoMs = 0 }: { texto: string; retrasoMs?: number }) {
  const [visible, setVisible] = useState(retrasoMs === 0);
  useEffect(() => {
    if (retrasoMs === 0) return;
    const t = setTimeout(() => setVisible(true), retrasoMs);
    return () => clearTimeout(t);
  }, [retrasoMs]);
  return (
    <div className={['pantalla-espera', visible ? 'pantalla-espera-visible' : ''].join(' ')} aria-busy="true">
      {visible && (
        <MarcoMensaje>
          <p role="status">{texto}</p>
        </MarcoMensaje>
      )}
    </div>
  );
}

export function PantallaErrorBase({ detalle }: { detalle: string }) {
  return (
    <MarcoMensaje>
      <AlertaError>
        <p>No se pudo abrir la base de datos. No registres ventas y llama a soporte.</p>
        <p className="texto-chico">{detalle}</p>
      </AlertaError>
    </MarcoMensaje>
  );
}

export function PantallaCuentaEliminada({ datosBorrados }: { datosBorrados: boolean }) {
  return (
    <MarcoMensaje>
      <h1>Tu cuenta se eliminó</h1>
      {datosBorrados ? (
        <>
          <p>Se borraron tu negocio y los datos de esta computadora, como pediste. Gracias por usar Quelma.</p>
          <Boton onClick={() => window.location.reload()}>Empezar de nuevo</Boton>
        </>
      ) : (
        <AlertaError>No se pudieron borrar los datos de esta computadora. Cierra Quelma y vuelve a abrirlo para intentarlo otra vez.</AlertaError>
      )}
    </MarcoMensaje>
  );
}

function BotonCerrarSesion({ cerrar }: { cerrar: () => Promise<void> }) {
  const [ocupado, setOcupado] = useState(false);
  return (
    <Boton
      variante="secundario"
      ocupado={ocupado}
      onClick={() => {
        setOcupado(true);
        cerrar()
          .catch((error: unknown) => console.error('No se pudo cerrar la sesión', error))
          .finally(() => setOcupado(false));
      }}
    >
      Cerrar sesión
    </Boton>
  );
}

export function PantallaOtroNegocio({ cerrarSesion }: { cerrarSesion: () => Promise<void> }) {
  return (
    <MarcoMensaje>
      <h1>Este equipo es de otro negocio</h1>
      <p>
        Aquí ya están guardados los datos de otro negocio, y no se mezclan. Entra con la cuenta de ese negocio o usa otra computadora.
      </p>
      <BotonCerrarSesion cerrar={cerrarSesion} />
    </MarcoMensaje>
  );
}

export function PantallaOtroDueno({ cerrarSesion }: { cerrarSesion: () => Promise<void> }) {
  return (
    <MarcoMensaje>
      <h1>Esta cuenta no es la del dueño de este equipo</h1>
      <p>El negocio guardado aquí tiene otro dueño. Entra con la cuenta del dueño o llama a soporte.</p>
      <BotonCerrarSesion cerrar={cerrarSesion} />
    </MarcoMensaje>
  );
}

export function PantallaRestaurando({ porcentaje }: { porcentaje: number | null }) {
  return (
    <MarcoMensaje>
      <p role="status">Trayendo los datos de tu negocio…</p>
      {porcentaje !== null && (
        <label className="avance">
          <span>Avance</span>
          <progress max={100} value={porcentaje} aria-label="Avance" />
          <span>{porcentaje}%</span>
        </label>
      )}
    </MarcoMensaje>
  );
}

export function textoErrorRestauracion(motivo: MotivoFallo): string {
  return motivo === 'sin_conexion' || motivo === 'servidor'
    ? 'No se pudieron traer tus datos. Revisa tu internet.'
    : 'No se pudieron traer tus datos. Llama a soporte.';
}

export function PantallaErrorRestauracion({ motivo, reintentar }: { motivo: MotivoFallo; reintentar: () => void }) {
  return (
    <MarcoMensaje>
      <AlertaError>{textoErrorRestauracion(motivo)}</AlertaError>
      <Boton onClick={reintentar}>Reintentar</Boton>
    </MarcoMensaje>
  );
}

export function PantallaAvisoRestaurado({ hayPersonal, continuar }: { hayPersonal: boolean; continuar: () => void }) {
  return (
    <MarcoMensaje>
      <h1>Listo. Ya están los datos de tu negocio</h1>
      {hayPersonal && <p>Cada persona necesita un PIN nuevo. Dáselo en Configuración → Usuarios y roles.</p>}
      <Boton onClick={continuar}>Continuar</Boton>
    </MarcoMensaje>
  );
}
