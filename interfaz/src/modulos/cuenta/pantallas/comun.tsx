// Lo que comparten las pantallas de la cuenta.
import { Link2 } from 'lucide-react';
import { Boton, Tarjeta } from '../../../kit';
import type { Contexto } from '../../../contexto';

/** Sin sesión de la cuenta en esta computadora no se puede ver ni cambiar nada de la nube. */
export function TarjetaSinSesion({ contexto }: { contexto: Contexto }) {
  return (
    <Tarjeta titulo="Tu cuenta no está conectada">
      <p>Para ver o cambiar esto, entra con tu correo en esta computadora. Tus ventas y productos se quedan como están.</p>
      <div className="cuenta-acciones">
        <Boton onClick={contexto.alCambiarUsuario}>
          <Link2 size={18} aria-hidden="true" /> Conectar con mi correo
        </Boton>
      </div>
    </Tarjeta>
  );
}

export const esDueno = (contexto: Contexto) => contexto.usuario.rol === 'dueno' || contexto.permisos.esDueno;

type Revision = { success: boolean; error?: { issues: { message: string }[] } };
export const primero = (r: Revision) => (r.success ? undefined : r.error?.issues[0]?.message);
export type Errores = Record<string, string | undefined>;
export const hayErrores = (e: Errores) => Object.values(e).some((m) => m !== undefined);
