import { useEffect, useId, useState } from 'react';
import { Monitor, Moon, Sun } from 'lucide-react';
import type { LucideIcon } from 'lucide-react';
import { ajustes } from '../../ajustes';
import { cambiarTema, leerTema, suscribirTema, type EleccionTema } from './tema';
import './SelectorTema.css';

/**
 * Nombre del sistema de la computadora, tal como se muestra en el botón, y su
 * ayuda. El único interruptor es el ajuste de compilación: "Sistema" en Linux.
 */
export function textosSistema(nombreSistema: string = ajustes.nombreSistema): { texto: string; ayuda: string } {
  const nombre = nombreSistema || 'Sistema';
  const enFrase = nombre === 'Sistema' ? 'el sistema' : nombre;
  return { texto: nombre, ayuda: `Claro u oscuro, igual que ${enFrase}` };
}

interface OpcionTema {
  valor: EleccionTema;
  texto: string;
  icono: LucideIcon;
  ayuda?: string;
}

/** Control "Apariencia" del menú de la cuenta. */
export function SelectorTema() {
  const [eleccion, setEleccion] = useState<EleccionTema>(() => leerTema());
  useEffect(() => {
    setEleccion(leerTema());
    return suscribirTema(setEleccion);
  }, []);

  const idEtiqueta = useId();
  const sistema = textosSistema();
  const opciones: OpcionTema[] = [
    { valor: 'claro', texto: 'Claro', icono: Sun },
    { valor: 'oscuro', texto: 'Oscuro', icono: Moon },
    { valor: 'sistema', texto: sistema.texto, icono: Monitor, ayuda: sistema.ayuda },
  ];

  return (
    <div className="selector-tema">
      <span className="selector-tema-etiqueta" id={idEtiqueta}>
        Apariencia
      </span>
      <div role="group" aria-labelledby={idEtiqueta} className="selector-tema-botones">
        {opciones.map(({ valor, texto, icono: Icono, ayuda }) => (
          <button
            key={valor}
            type="button"
            className="selector-tema-boton"
            aria-pressed={eleccion === valor}
            title={ayuda}
            onClick={() => cambiarTema(valor)}
          >
            <Icono size={16} aria-hidden="true" />
            {texto}
          </button>
        ))}
      </div>
    </div>
  );
}
