import { RuleTester } from 'eslint';
import { describe, it } from 'vitest';
import ganchos from './ganchos.js';

RuleTester.describe = describe;
RuleTester.it = it;
RuleTester.itOnly = it.only;

const probador = new RuleTester({
  languageOptions: { ecmaVersion: 2022, sourceType: 'module', parserOptions: { ecmaFeatures: { jsx: true } } },
});
const opciones = [{ ganchos: ['cargarDatos', 'fijarTextos'] }];
const conOpciones = (code) => ({ code, options: opciones });
const falla = (code, messageId) => ({ code, options: opciones, errors: [{ messageId }] });

probador.run('orden-de-ganchos', ganchos.rules['orden-de-ganchos'], {
  valid: [
    // Componentes, ganchos propios y envolturas.
    conOpciones('function Pantalla() { const [a] = useState(0); usarImpresion(); return a; }'),
    conOpciones('const Boton = () => { usarOcupado(); return null; };'),
    conOpciones('const Fila = memo(function ({ x }) { useMemo(() => x, [x]); return null; });'),
    conOpciones('const Caja = React.forwardRef((p, r) => { React.useRef(null); return null; });'),
    conOpciones('function usarAlertas() { const d = cargarDatos(); return useMemo(() => d, [d]); }'),
    conOpciones('function cargarDatos() { return useState(null); }'),
    // La condición en la prueba del if o en la izquierda de && no cambia qué se llama.
    conOpciones('function Pantalla() { const x = usarSalida(); if (x) { hacer(); } return x && 1; }'),
    conOpciones('function Pantalla() { for (const v of usarPendientes()) { hacer(v); } return null; }'),
    conOpciones('function fijarTextos() { const f = useContext(C)?.fijar; return f; }'),
    // Un return dentro de un callback no es un return temprano del componente.
    conOpciones('function Pantalla() { const f = () => { return 1; }; usarOcupado(); return f; }'),
    // Funciones que no son ganchos aunque empiecen parecido, y objetos cualquiera.
    conOpciones('function hacer() { usuario(); servicio.usarCaja(); return 1; }'),
  ],
  invalid: [
    falla('function Pantalla({ x }) { if (x) { usarImpresion(); } return null; }', 'condicion'),
    falla('function Pantalla({ x }) { const v = x ? useState(0) : null; return v; }', 'condicion'),
    falla('function Pantalla({ x }) { x && cargarDatos(); return null; }', 'condicion'),
    falla('function Pantalla({ l }) { for (const i of l) { useMemo(() => i, [i]); } return null; }', 'ciclo'),
    falla('function Pantalla({ x }) { if (!x) return null; usarOcupado(); return 1; }', 'despuesDeReturn'),
    falla('function Pantalla() { useEffect(() => { usarSalida(); }); return null; }', 'funcion'),
    falla('function leer() { return cargarDatos(); }', 'funcion'),
    falla('function Pantalla({ a }) { a?.hacer(usarSalida()); return null; }', 'condicion'),
    falla('const estado = useState(0);', 'fuera'),
  ],
});
