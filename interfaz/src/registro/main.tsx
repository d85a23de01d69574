import { createRoot } from 'react-dom/client';

function Registro() {
  return <main>Crear cuenta</main>;
}

const raiz = document.getElementById('raiz');
if (raiz) createRoot(raiz).render(<Registro />);
