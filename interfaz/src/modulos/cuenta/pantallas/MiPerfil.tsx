import { useState } from 'react';
import { LogOut } from 'lucide-react';
import { AccionesPantalla, Avatar, Boton, BotonChico, CampoPin, CuadroAviso, EncabezadoPantalla, FilaDefinicion, Tarjeta } from '../../../kit';
import { mensajeDeError } from '../../../nucleo';
import { definirPin, dependenciasUsuarios } from '../../usuarios';
import type { Contexto } from '../../../contexto';
import { esDueno } from './comun';

/** La tarjeta del PIN propio: cualquier usuario activo define o cambia el suyo. */
export function TarjetaDefinirPin({ contexto }: { contexto: Contexto }) {
  const [pin, setPin] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [listo, setListo] = useState(false);
  const [guardando, setGuardando] = useState(false);
  const tienePin = contexto.usuarios.find((u) => u.id === contexto.usuario.id)?.tienePin ?? false;

  async function guardar() {
    if (pin.length !== 4 || guardando) return;
    setGuardando(true);
    setError(null);
    setListo(false);
    try {
      await definirPin({ ...contexto.accion, pin }, dependenciasUsuarios(contexto.adaptador));
      setPin('');
      setListo(true);
      await contexto.alCambiarUsuarios();
    } catch (e) {
      setError(mensajeDeError(e));
    } finally {
      setGuardando(false);
    }
  }

  return (
    <Tarjeta titulo={tienePin ? 'Cambiar mi PIN' : 'Definir mi PIN'}>
      <form
        className="cuenta-formulario"
        onSubmit={(e) => {
          e.preventDefault();
          void guardar();
        }}
      >
        {listo && <CuadroAviso tono="verde">Listo. Tu PIN quedó guardado.</CuadroAviso>}
        <CampoPin etiqueta="PIN nuevo" valor={pin} alCambiar={setPin} error={error} name="pinNuevo" />
        <div className="cuenta-acciones">
          <Boton type="submit" disabled={pin.length !== 4} ocupado={guardando}>
            Guardar PIN
          </Boton>
        </div>
      </form>
    </Tarjeta>
  );
}

export function PantallaMiPerfil({ contexto }: { contexto: Contexto }) {
  const { usuario, negocio } = contexto;
  const rolNombre = contexto.usuarios.find((u) => u.id === usuario.id)?.rolNombre ?? (esDueno(contexto) ? 'Dueño' : '');
  return (
    <EncabezadoPantalla titulo="Mi perfil">
      <AccionesPantalla>
        <BotonChico onClick={contexto.alCambiarUsuario}>
          <LogOut size={16} aria-hidden="true" /> Cerrar sesión
        </BotonChico>
      </AccionesPantalla>
      <div className="cuenta-pantalla">
        <Tarjeta>
          <div className="cuenta-perfil">
            <Avatar nombre={usuario.nombre} grande />
            <div>
              <p className="cuenta-perfil-nombre">{usuario.nombre}</p>
              <p className="cuenta-perfil-rol">{rolNombre}</p>
            </div>
          </div>
          <dl className="cuenta-definiciones">
            <FilaDefinicion nombre="Negocio">{negocio.nombre}</FilaDefinicion>
            {esDueno(contexto) && contexto.haySesionEquipo && (
              <FilaDefinicion nombre="Correo de la cuenta">{contexto.correoCuenta ?? 'Aparece la próxima vez que entres con tu correo.'}</FilaDefinicion>
            )}
          </dl>
        </Tarjeta>
        <TarjetaDefinirPin contexto={contexto} />
      </div>
    </EncabezadoPantalla>
  );
}
