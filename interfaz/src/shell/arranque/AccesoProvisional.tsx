// Entrada con PIN mientras llega la pantalla de acceso completa: recibe las mismas props.
import { useState } from 'react';
import type { FormEvent } from 'react';
import { AlertaError, Boton, CampoPin, marcaPantallaAcceso } from '../../kit';
import type { PropsPantallaAcceso } from '../../modulos/cuenta';

export function AccesoProvisional({ pin, panel }: PropsPantallaAcceso) {
  const [elegido, setElegido] = useState<string | null>(pin.usuarios[0]?.id ?? null);
  const [valor, setValor] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [ocupado, setOcupado] = useState(false);
  const marca = { [marcaPantallaAcceso]: '' };

  const entrar = async (e: FormEvent) => {
    e.preventDefault();
    if (!elegido) return;
    setOcupado(true);
    const r = await pin.alEntrar(elegido, valor);
    setOcupado(false);
    if (r !== null) {
      setError(r);
      setValor('');
    }
  };

  return (
    <div className="acceso-provisional" {...marca}>
      <div className="acceso-provisional-panel">{panel}</div>
      <form className="acceso-provisional-pin" onSubmit={(e) => void entrar(e)}>
        <h1>¿Quién eres?</h1>
        {pin.usuarios.length === 0 ? (
          <p>No hay nadie con PIN en esta computadora.</p>
        ) : (
          <>
            <ul className="acceso-provisional-usuarios">
              {pin.usuarios.map((u) => (
                <li key={u.id}>
                  <button
                    type="button"
                    aria-pressed={elegido === u.id}
                    onClick={() => {
                      setElegido(u.id);
                      setError(null);
                    }}
                  >
                    <span>{u.nombre}</span>
                    <span className="texto-chico">{u.rolNombre}</span>
                  </button>
                </li>
              ))}
            </ul>
            <CampoPin etiqueta="PIN" valor={valor} alCambiar={setValor} autoFocus />
            {error && <AlertaError>{error}</AlertaError>}
            <Boton type="submit" ocupado={ocupado} disabled={valor === ''}>
              Entrar
            </Boton>
          </>
        )}
      </form>
    </div>
  );
}
