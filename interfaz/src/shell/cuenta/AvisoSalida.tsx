// El cuadro que se muestra antes de salir cuando falta el corte o el PIN.
import { Boton, CuadroAviso } from '../../kit';
import { TEXTOS_SALIDA, type AvisoSalida as TipoAviso } from './usarSalida';

export function AvisoSalida({
  aviso,
  volver,
  salir,
  ponerPin,
}: {
  aviso: Exclude<TipoAviso, null>;
  volver: () => void;
  salir: () => void;
  ponerPin?: (() => void) | undefined;
}) {
  return (
    <CuadroAviso tono="ambar">
      <p>{TEXTOS_SALIDA[aviso]}</p>
      <div className="aviso-salida-botones">
        {aviso === 'sin_pin' && ponerPin && (
          <Boton variante="principal" onClick={ponerPin}>
            Poner mi PIN
          </Boton>
        )}
        <Boton variante="secundario" onClick={volver}>
          Volver
        </Boton>
        <Boton variante="peligro" onClick={salir}>
          {aviso === 'corte' ? 'Salir sin hacer corte' : 'Salir sin PIN'}
        </Boton>
      </div>
    </CuadroAviso>
  );
}
