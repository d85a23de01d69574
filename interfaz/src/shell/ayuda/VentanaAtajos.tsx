// La ventana de atajos (Ctrl+/), también sobre la terminal.
import { atajosGenerales, atajosTerminal, Tecla, Ventana, type Atajo } from '../../kit';

function TablaAtajos({ titulo, atajos }: { titulo: string; atajos: readonly Atajo[] }) {
  return (
    <section className="tabla-atajos">
      <h3>{titulo}</h3>
      <table>
        <tbody>
          {atajos.map((a) => (
            <tr key={a.tecla + a.texto}>
              <td>
                <Tecla>{a.tecla}</Tecla>
              </td>
              <td>{a.texto}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}

export function VentanaAtajos({ alCerrar }: { alCerrar: () => void }) {
  return (
    <Ventana
      titulo="Atajos del teclado"
      subtitulo="En la tienda el tiempo cuenta: casi todo se hace sin el ratón."
      ancho={760}
      cerrar="Listo"
      alCerrar={alCerrar}
    >
      <div className="atajos-columnas">
        <TablaAtajos titulo="En toda la app" atajos={atajosGenerales} />
        <TablaAtajos titulo="En la terminal" atajos={atajosTerminal} />
      </div>
    </Ventana>
  );
}
