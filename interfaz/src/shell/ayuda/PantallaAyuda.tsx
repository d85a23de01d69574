// "ayuda.Ayuda y tutoriales": temas con búsqueda, soporte, atajos y documentos legales.
import { useState } from 'react';
import type { Contexto } from '../../contexto';
import { AlertaError, Boton, CajaBusqueda, Tarjeta, Tecla } from '../../kit';
import { VentanaDocumentoLegal, type DocumentoLegal } from '../barraTitulo';
import { abrirSoporte, textoFalloSoporte } from '../cuenta/soporte';
import { documentosLegales } from './documentosLegales';
import { atajosAyuda, filtrarTemas } from './temas';

export function PantallaAyuda(_props: { contexto: Contexto }) {
  const [texto, setTexto] = useState('');
  const [fallo, setFallo] = useState(false);
  const [documento, setDocumento] = useState<DocumentoLegal | null>(null);
  const temas = filtrarTemas(texto);
  const buscando = texto.trim() !== '';

  return (
    <div className="ayuda">
      <div className="ayuda-temas">
        <CajaBusqueda etiqueta="Buscar en la ayuda" value={texto} onChange={(e) => setTexto(e.target.value)} />
        {temas.length === 0 ? (
          <p className="ayuda-nada">No hay nada con «{texto.trim()}». Escríbenos y te ayudamos.</p>
        ) : (
          // La clave cambia con la búsqueda para que cada bloque vuelva a su estado de abierto.
          <div key={buscando ? `b:${texto}` : 'todo'}>
            {temas.map((t, i) => (
              <details key={t.titulo} className="ayuda-tema" open={buscando || i === 0}>
                <summary>{t.titulo}</summary>
                <ol>
                  {t.pasos.map((p) => (
                    <li key={p}>{p}</li>
                  ))}
                </ol>
              </details>
            ))}
          </div>
        )}
      </div>
      <div className="ayuda-lateral">
        <Tarjeta titulo="Soporte">
          <p>¿No encuentras lo que buscas? Escríbenos y te ayudamos.</p>
          {fallo && <AlertaError>{textoFalloSoporte()}</AlertaError>}
          <Boton
            onClick={() => {
              setFallo(false);
              abrirSoporte().catch((error: unknown) => {
                console.error('No se pudo abrir el soporte', error);
                setFallo(true);
              });
            }}
          >
            Escribir a Tarvio por WhatsApp
          </Boton>
        </Tarjeta>
        <Tarjeta titulo="Atajos del teclado">
          <table className="ayuda-atajos">
            <tbody>
              {atajosAyuda.map((a) => (
                <tr key={a.tecla}>
                  <td>
                    <Tecla>{a.tecla}</Tecla>
                  </td>
                  <td>{a.texto}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </Tarjeta>
        <Tarjeta titulo="Tus derechos y las reglas">
          {documentosLegales.map((d) => (
            <Boton key={d.titulo} variante="secundario" onClick={() => setDocumento(d)}>
              {d.titulo}
            </Boton>
          ))}
        </Tarjeta>
      </div>
      {documento && <VentanaDocumentoLegal documento={documento} alCerrar={() => setDocumento(null)} />}
    </div>
  );
}
