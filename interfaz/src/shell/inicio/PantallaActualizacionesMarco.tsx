// "configuracion.Actualizaciones" dentro del marco: la pantalla de actualizaciones con lo que saca del contexto.
import { useCallback } from 'react';
import type { Contexto } from '../../contexto';
import { cargarDatos } from '../../kit';
import { puedeEscribir } from '../../nucleo';
import { versionApp } from '../../plataforma';
import { leerResumenCola } from '../../modulos/sincronizacion';
import { PantallaActualizaciones } from '../actualizaciones';

export function PantallaActualizacionesMarco({ contexto }: { contexto: Contexto }) {
  const { adaptador, respaldos } = contexto;
  const negocioId = contexto.negocio.id;
  const cargador = useCallback(() => leerResumenCola(adaptador, negocioId), [adaptador, negocioId]);
  const { datos } = cargarDatos(cargador);
  const leerUltimoRespaldo = useCallback(async () => {
    const copias = await respaldos.comandos.listarCopias();
    const ultima = Math.max(...copias.map((c) => c.creadaEn));
    return copias.length === 0 ? null : new Date(ultima).toISOString();
  }, [respaldos]);
  return (
    <PantallaActualizaciones
      actualizaciones={contexto.actualizaciones}
      puedeEscribir={puedeEscribir(contexto.permisos, 'configuracion.actualizaciones')}
      esDueno={contexto.permisos.esDueno}
      pendientes={datos ? datos.pendientes : null}
      leerVersion={versionApp}
      leerUltimoRespaldo={leerUltimoRespaldo}
      versionEsquema={contexto.versionEsquema}
      respaldoAlAbrir={contexto.seRespaldo}
      copiarAhora={() => respaldos.servicio.copiarAhora()}
      cerrarBase={() => adaptador.cerrar()}
      abrirPantalla={(clave) => {
        const punto = clave.indexOf('.');
        contexto.abrirOpcion?.(clave.slice(0, punto), clave.slice(punto + 1));
      }}
    />
  );
}
