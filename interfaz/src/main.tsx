import { createRoot } from 'react-dom/client';

function Aplicacion() {
  return <main>Quelma</main>;
}

const raiz = document.getElementById('raiz');
if (raiz) createRoot(raiz).render(<Aplicacion />);
