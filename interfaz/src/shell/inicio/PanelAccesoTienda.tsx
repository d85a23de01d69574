// El panel lateral de la pantalla de acceso con los avisos de la tienda. Nadie
// ha entrado todavía: las alertas no se filtran por permiso.
import { useEffect, useState } from 'react';
import { PanelAcceso, usarEnLinea } from '../../kit';
import { fechaHoraRelativa } from '../../nucleo';
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import { leerSesionAbierta } from '../../modulos/caja';
import { leerImpresoraTickets } from '../../modulos/impresion';
import type { AvisoSincronizacion } from '../../modulos/sincronizacion';
import type { UsuarioListado } from '../../modulos/usuarios';
import { leerAlertas } from './alertas';
import { consejosAcceso, type TiendaAcceso } from './consejos';

export const CADA_CUANTO_PANEL_MS = 60_000;

type Adaptador = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

export async function leerTiendaAcceso(adaptador: Adaptador, negocioId: string, usuarios: readonly UsuarioListado[]): Promise<TiendaAcceso> {
  const [sesion, lectura, impresora] = await Promise.all([
    leerSesionAbierta(adaptador, negocioId),
    leerAlertas(adaptador, negocioId),
    leerImpresoraTickets(adaptador),
  ]);
  const quien = sesion ? (usuarios.find((u) => u.id === sesion.abiertaPor)?.nombre ?? 'Otra persona') : '';
  return {
    caja: sesion ? { quien, cuando: fechaHoraRelativa(sesion.abiertaEn) } : null,
    alertas: lectura.alertas,
    productos: lectura.productos,
    hayImpresora: impresora !== null,
    usuarios: usuarios.length,
  };
}

export function PanelAccesoTienda({
  adaptador,
  negocio,
  usuarios,
  nube,
}: {
  adaptador: Adaptador;
  negocio: { id: string; nombre: string } | null;
  usuarios: readonly UsuarioListado[];
  nube: AvisoSincronizacion;
}) {
  const conectada = usarEnLinea();
  const [tienda, setTienda] = useState<TiendaAcceso | null>(null);
  const negocioId = negocio?.id ?? null;

  useEffect(() => {
    setTienda(null);
    if (negocioId === null) return;
    let vigente = true;
    const leer = () =>
      leerTiendaAcceso(adaptador, negocioId, usuarios).then(
        (t) => vigente && setTienda(t),
        (error: unknown) => console.error('No se pudieron leer los avisos de la tienda', error),
      );
    void leer();
    const t = setInterval(() => void leer(), CADA_CUANTO_PANEL_MS);
    return () => {
      vigente = false;
      clearInterval(t);
    };
  }, [adaptador, negocioId, usuarios]);

  const avisos = negocioId === null ? consejosAcceso({ tienda: null, nube, conectada }) : tienda ? consejosAcceso({ tienda, nube, conectada }) : [];
  return <PanelAcceso negocio={negocio?.nombre ?? null} avisos={avisos} />;
}
