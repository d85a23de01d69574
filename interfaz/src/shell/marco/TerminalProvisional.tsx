// Mientras la terminal de venta no está, su lugar sobre el marco avisa que falta.
import type { Contexto } from '../../contexto';
import { Boton, marcaTerminalVenta } from '../../kit';

export function TerminalProvisional({ alCerrar }: { contexto: Contexto; cotizacionId: string | null; alCerrar: () => void }) {
  const marca = { [marcaTerminalVenta]: '' };
  return (
    <div className="terminal-provisional" role="dialog" aria-label="Terminal de venta" {...marca}>
      <p>La terminal de venta todavía no está lista.</p>
      <Boton variante="secundario" onClick={alCerrar}>
        Cerrar
      </Boton>
    </div>
  );
}
