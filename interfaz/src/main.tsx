import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { iniciarTema } from './shell/tema';
import { FranjaVentana } from './shell/barraTitulo';
import { idAreaPagina, instalarBloqueoTeclas } from './kit';

// El tema va antes del primer dibujo para que nada se vea con el tema equivocado.
iniciarTema();
instalarBloqueoTeclas(document);

const raiz = document.getElementById('raiz');
if (raiz) {
  createRoot(raiz).render(
    <StrictMode>
      <FranjaVentana />
      <main id={idAreaPagina} />
    </StrictMode>,
  );
}
