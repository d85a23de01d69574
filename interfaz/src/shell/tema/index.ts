// Estilo único de las dos páginas: la fuente variable (sus siete subconjuntos de escritura),
// los colores de los dos temas y las reglas de base.
import '@fontsource-variable/inter/wght.css';
import './tokens.css';
import './base.css';

export {
  leerTema,
  aplicarTema,
  cambiarTema,
  suscribirTema,
  iniciarTema,
  temaEfectivo,
  claveTema,
  type EleccionTema,
  type TemaEfectivo,
} from './tema';
export { SelectorTema, textosSistema } from './SelectorTema';
