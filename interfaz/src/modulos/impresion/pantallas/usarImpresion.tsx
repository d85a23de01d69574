// Cómo ve la pantalla el resultado de imprimir: aviso breve cuando salió, y una ventana con qué
// revisar (y reintentar) cuando no. Nada se reintenta solo.
import { useCallback, useRef, useState, type ReactNode } from 'react';
import { PrinterX } from 'lucide-react';
import { AvisoRapido, Boton, BotonChico, Ventana } from '../../../kit';
import type { ResultadoImpresion } from '../acciones';

export type FalloImpresion = Exclude<ResultadoImpresion, 'impreso'>;

/** Una acción de impresión: su resultado, o null cuando no había nada que imprimir. */
export type AccionImpresion = () => Promise<ResultadoImpresion | null>;

/** Lo que se usa del contexto de la pantalla: abrir la pantalla de impresoras. */
export interface ContextoImpresion {
  abrirOpcion?: (modulo: string, opcion: string) => void;
  puedeAbrir?: (modulo: string, opcion: string) => boolean;
}

export const MODULO_IMPRESORAS = 'configuracion';
export const OPCION_IMPRESORAS = 'Impresoras y hardware';
export const TEXTO_IMPRESO = 'Listo. La impresora lo recibió.';
export const REVISAR_IMPRESORA = ['¿Está encendida y con la luz verde?', '¿Tiene papel?', '¿El cable está bien conectado?'] as const;

export function VentanaProblemaImpresion({
  tipo,
  textoGuardado,
  ocupado,
  alReintentar,
  alElegirImpresora,
  alCerrar,
}: {
  tipo: FalloImpresion;
  textoGuardado: string | null;
  ocupado: boolean;
  alReintentar: () => void;
  /** Sin ella no se ofrece ir a Configuración. */
  alElegirImpresora?: () => void;
  alCerrar: () => void;
}) {
  if (tipo === 'sin_impresora') {
    return (
      <Ventana titulo="Falta elegir la impresora" icono={PrinterX} tonoIcono="ambar" alCentro ancho={480} alCerrar={alCerrar}>
        <p>
          {textoGuardado ? `${textoGuardado} ` : ''}Para imprimir, primero elige la impresora de esta computadora.
        </p>
        <div className="acciones-problema-impresion">
          {alElegirImpresora && <Boton onClick={alElegirImpresora}>Elegir la impresora</Boton>}
          <Boton variante="secundario" onClick={alCerrar}>
            Seguir sin imprimir
          </Boton>
        </div>
      </Ventana>
    );
  }
  return (
    <Ventana titulo="La impresora no responde" icono={PrinterX} alCentro ancho={480} alCerrar={alCerrar}>
      <p>
        {textoGuardado ? `${textoGuardado} Solo falta imprimirlo. ` : ''}Revisa:
      </p>
      <ol>
        {REVISAR_IMPRESORA.map((r) => (
          <li key={r}>{r}</li>
        ))}
      </ol>
      <div className="acciones-problema-impresion">
        <Boton ocupado={ocupado} onClick={alReintentar}>
          {ocupado ? 'Imprimiendo…' : 'Reintentar impresión'}
        </Boton>
        <Boton variante="secundario" onClick={alCerrar} disabled={ocupado}>
          Seguir sin imprimir
        </Boton>
        {alElegirImpresora && (
          <BotonChico variante="enlace" onClick={alElegirImpresora} disabled={ocupado}>
            Revisar la impresora en Configuración
          </BotonChico>
        )}
      </div>
    </Ventana>
  );
}

export interface Impresion {
  imprimir: (accion: AccionImpresion) => Promise<void>;
  ocupado: boolean;
  ventana: ReactNode;
}

export function usarImpresion(contexto: ContextoImpresion, textoGuardado: string | null): Impresion {
  const [ocupado, setOcupado] = useState(false);
  const [problema, setProblema] = useState<{ tipo: FalloImpresion; accion: AccionImpresion } | null>(null);
  // Cada impresión que sale bien muestra su propio aviso, aunque el texto sea el mismo.
  const [avisos, setAvisos] = useState(0);
  const enCurso = useRef(false);

  const imprimir = useCallback(async (accion: AccionImpresion) => {
    if (enCurso.current) return;
    enCurso.current = true;
    setOcupado(true);
    let resultado: ResultadoImpresion | null;
    try {
      resultado = await accion();
    } catch (error) {
      // Las acciones no lanzan; si una lo hace, cuenta como impresora que no responde.
      console.error('No se pudo imprimir', error);
      resultado = 'fallo';
    } finally {
      enCurso.current = false;
      setOcupado(false);
    }
    if (resultado === 'impreso') {
      setProblema(null);
      setAvisos((n) => n + 1);
    } else if (resultado === null) {
      setProblema(null);
    } else {
      setProblema({ tipo: resultado, accion });
    }
  }, []);

  const { abrirOpcion, puedeAbrir } = contexto;
  const puedeElegir = abrirOpcion !== undefined && (puedeAbrir?.(MODULO_IMPRESORAS, OPCION_IMPRESORAS) ?? true);
  const elegir = puedeElegir
    ? () => {
        setProblema(null);
        abrirOpcion(MODULO_IMPRESORAS, OPCION_IMPRESORAS);
      }
    : undefined;

  const ventana = (
    <>
      {avisos > 0 && <AvisoRapido key={avisos} texto={TEXTO_IMPRESO} />}
      {problema && (
        <VentanaProblemaImpresion
          tipo={problema.tipo}
          textoGuardado={textoGuardado}
          ocupado={ocupado}
          alReintentar={() => void imprimir(problema.accion)}
          {...(elegir ? { alElegirImpresora: elegir } : {})}
          alCerrar={() => setProblema(null)}
        />
      )}
    </>
  );
  return { imprimir, ocupado, ventana };
}
