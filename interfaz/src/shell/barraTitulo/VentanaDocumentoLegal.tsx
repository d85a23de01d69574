import { fechaNumerica } from '../../nucleo';
import { Ventana } from '../../kit/ventana';
import './barraTitulo.css';

export interface SeccionDocumentoLegal {
  titulo: string;
  parrafos: readonly string[];
}

export interface DocumentoLegal {
  titulo: string;
  /** Fecha de la versión de los textos legales, AAAA-MM-DD. */
  version: string;
  secciones: readonly SeccionDocumentoLegal[];
}

function Parrafo({ texto }: { texto: string }) {
  if (texto.startsWith('- ')) {
    return (
      <p className="documento-legal-vineta">
        <span aria-hidden="true">•</span>
        <span>{texto.slice(2)}</span>
      </p>
    );
  }
  return <p>{texto}</p>;
}

export function VentanaDocumentoLegal({ documento, alCerrar }: { documento: DocumentoLegal; alCerrar: () => void }) {
  return (
    <Ventana
      titulo={documento.titulo}
      subtitulo={`Versión del ${fechaNumerica(documento.version)}`}
      ancho={720}
      cerrar="Cerrar"
      alCerrar={alCerrar}
    >
      <div className="documento-legal">
        {documento.secciones.map((seccion, i) => (
          <section key={`${i}-${seccion.titulo}`}>
            <h3>{seccion.titulo}</h3>
            {seccion.parrafos.map((parrafo, j) => (
              <Parrafo key={j} texto={parrafo} />
            ))}
          </section>
        ))}
      </div>
    </Ventana>
  );
}
