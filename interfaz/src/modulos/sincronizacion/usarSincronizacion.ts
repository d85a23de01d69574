// El enlace de la sincronización para las pantallas: uno solo en toda la
// aplicación, rehecho cuando cambia el negocio de la base o de la sesión.
import { useEffect, useMemo, useState } from 'react';
import { usarEnLinea } from '../../kit/conexion';
import type { ClienteApi } from '../nube';
import { avisoSincronizacion, type AvisoSincronizacion } from './aviso';
import type { ResumenCola } from './repositorio';
import { crearEnlaceSincronizacion, type EnlaceSincronizacion, type OpcionesEnlace } from './enlace';
import type { EstadoSincronizacion } from './programador';
import type { GestorSesion } from './sesion';

export interface Sincronizacion {
  aviso: AvisoSincronizacion;
  resumen: ResumenCola | null;
  estado: EstadoSincronizacion | null;
  enviarAhora: (() => Promise<void>) | null;
}

export function usarSincronizacion(
  adaptador: OpcionesEnlace['adaptador'],
  gestor: Pick<GestorSesion, 'obtenerAcceso'>,
  cliente: Pick<ClienteApi, 'enviarLoteSync'>,
  negocioEquipoId: string | null,
  negocioId: string | null,
): Sincronizacion {
  const internet = usarEnLinea();
  const [datos, setDatos] = useState<{ resumen: ResumenCola | null; estado: EstadoSincronizacion | null }>({
    resumen: null,
    estado: null,
  });
  const [enlace, setEnlace] = useState<EnlaceSincronizacion | null>(null);

  useEffect(() => {
    setDatos({ resumen: null, estado: null });
    const nuevo = crearEnlaceSincronizacion({ adaptador, gestor, cliente, negocioEquipoId, negocioId, alCambiar: setDatos });
    setEnlace(nuevo);
    return () => nuevo.detener();
  }, [adaptador, gestor, cliente, negocioEquipoId, negocioId]);

  return useMemo(
    () => ({
      aviso: avisoSincronizacion(datos.resumen, datos.estado, negocioId !== null, internet),
      resumen: datos.resumen,
      estado: datos.estado,
      enviarAhora: enlace?.enviarAhora ?? null,
    }),
    [datos, enlace, negocioId, internet],
  );
}
