// Aviso de corte arriba de las pantallas: rojo cuando ya no se puede vender
// sin corte, ámbar cuando solo conviene. Si no se pudo leer, no se muestra.
import { useCallback } from 'react';
import { Clock, TriangleAlert } from 'lucide-react';
import { BotonChico, cargarDatos, CuadroAviso } from '../../../kit';
import { reloj, zonaHorariaNegocio } from '../../../nucleo';
import type { Contexto } from '../../../contexto';
import { avisoCorte, evaluarReglaCorte } from '../reglaCorte';
import { leerReglaCorte, leerSesionAbierta, type AdaptadorCaja } from '../repositorio';
import type { AvisoCorte } from '../tipos';

/** Lee la sesión abierta y la regla, y da el texto del aviso para este usuario ahora. */
export async function leerAvisoCorte(
  adaptador: AdaptadorCaja,
  negocioId: string,
  usuario: { id: string; esDueno: boolean },
  ahora: string,
): Promise<AvisoCorte | null> {
  const [sesion, regla] = await Promise.all([leerSesionAbierta(adaptador, negocioId), leerReglaCorte(adaptador, negocioId)]);
  if (!sesion) return null;
  const estado = evaluarReglaCorte({ regla, sesion, usuario, ahora, zonaHoraria: zonaHorariaNegocio });
  return avisoCorte(estado, 'Otra persona');
}

export function AvisoCorteRequerido({ contexto }: { contexto: Contexto }) {
  const { adaptador } = contexto;
  const negocioId = contexto.negocio.id;
  const usuarioId = contexto.usuario.id;
  const esDueno = contexto.permisos.esDueno;
  const cargador = useCallback(
    () => leerAvisoCorte(adaptador, negocioId, { id: usuarioId, esDueno }, reloj()),
    [adaptador, negocioId, usuarioId, esDueno],
  );
  const { datos, fallo } = cargarDatos(cargador);
  if (fallo || !datos) return null;

  const exigido = datos.tono === 'exigido';
  return (
    <CuadroAviso
      tono={exigido ? 'rojo' : 'ambar'}
      icono={exigido ? TriangleAlert : Clock}
      accion={
        <BotonChico variante={exigido ? 'principal' : 'normal'} onClick={() => contexto.abrirOpcion?.('caja', 'Corte de caja')}>
          Hacer corte
        </BotonChico>
      }
    >
      {datos.texto}
    </CuadroAviso>
  );
}
