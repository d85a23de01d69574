// Lo que ven las pantallas que trabajan sobre la caja abierta mientras está cerrada.
import { Lock } from 'lucide-react';
import { Boton, Tarjeta, Vacio } from '../../../kit';
import { puedeEscribir } from '../../../nucleo';
import { CLAVE_APERTURA } from '../operaciones';
import type { Contexto } from '../../../contexto';
import { puedeAbrirOpcion } from '../../../nucleo';

export const MODULO_CAJA = 'caja';
export const OPCION_CORTE = 'Corte de caja';

export function PantallaCajaCerrada({ contexto }: { contexto: Contexto }) {
  const puedeAbrirla = puedeEscribir(contexto.permisos, CLAVE_APERTURA) && puedeAbrirOpcion(contexto, MODULO_CAJA, OPCION_CORTE);
  return (
    <Tarjeta>
      <Vacio
        icono={Lock}
        titulo="La caja está cerrada"
        accion={
          puedeAbrirla ? <Boton onClick={() => contexto.abrirOpcion?.(MODULO_CAJA, OPCION_CORTE)}>Abrir la caja</Boton> : undefined
        }
      >
        {puedeAbrirla ? 'Ábrela para usar esta pantalla y para vender.' : 'Pide a tu encargado que la abra.'}
      </Vacio>
    </Tarjeta>
  );
}
