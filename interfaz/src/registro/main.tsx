import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { iniciarTema } from '../shell/tema';
import { FranjaVentana } from '../shell/barraTitulo';
import { instalarBloqueoTeclas } from '../kit';

iniciarTema();
instalarBloqueoTeclas(document);

const raiz = document.getElementById('raiz');
if (raiz) {
  createRoot(raiz).render(
    <StrictMode>
      <FranjaVentana />
      <main />
    </StrictMode>,
  );
}
