// Orden de los ganchos de React con los nombres de este código.
// React exige que cada render llame los mismos ganchos en el mismo orden; la regla de
// eslint-plugin-react-hooks solo reconoce ganchos llamados useX, y los nuestros se llaman
// usarX (o por lo que hacen, como cargarDatos). Esta regla revisa lo mismo que importa de
// aquella: un gancho se llama solo en el cuerpo de un componente o de otro gancho, nunca
// dentro de una condición, un ciclo, una función anidada ni después de un return temprano.

const PATRON_GANCHO = /^(use|usar)[A-Z0-9]/;

/** @param {string} nombre @param {Set<string>} extra */
function esNombreGancho(nombre, extra) {
  return PATRON_GANCHO.test(nombre) || extra.has(nombre);
}

const esNombreComponente = (nombre) => /^[A-Z]/.test(nombre);

// React.useState cuenta; objeto.usarAlgo de un valor cualquiera no.
function nombreLlamado(callee) {
  if (callee.type === 'Identifier') return callee.name;
  if (
    callee.type === 'MemberExpression' &&
    !callee.computed &&
    callee.property.type === 'Identifier' &&
    callee.object.type === 'Identifier' &&
    /^[A-Z]/.test(callee.object.name)
  ) {
    return callee.property.name;
  }
  return null;
}

const ENVOLTURAS = new Set(['memo', 'forwardRef']);

function esEnvoltura(llamada) {
  if (llamada?.type !== 'CallExpression') return false;
  const nombre = nombreLlamado(llamada.callee);
  return nombre !== null && ENVOLTURAS.has(nombre);
}

// El nombre con que se conoce una función: declarada, asignada a una constante, método
// de un objeto, o envuelta en memo/forwardRef (esas cuentan como componente).
function clasificar(funcion) {
  if (funcion.id?.name) return funcion.id.name;
  let padre = funcion.parent;
  if (esEnvoltura(padre)) {
    return padre.parent?.type === 'VariableDeclarator' && padre.parent.id.type === 'Identifier'
      ? padre.parent.id.name
      : 'Componente';
  }
  if (padre?.type === 'VariableDeclarator' && padre.id.type === 'Identifier') return padre.id.name;
  if ((padre?.type === 'Property' || padre?.type === 'MethodDefinition') && padre.key.type === 'Identifier') {
    return padre.key.name;
  }
  return null;
}

const FUNCIONES = new Set(['FunctionDeclaration', 'FunctionExpression', 'ArrowFunctionExpression']);
const CICLOS = new Set(['ForStatement', 'WhileStatement', 'DoWhileStatement', 'ForInStatement', 'ForOfStatement']);

// ¿Entrar de `hijo` a `padre` hace la llamada condicional o repetida?
function motivo(hijo, padre) {
  switch (padre.type) {
    case 'IfStatement':
    case 'ConditionalExpression':
      return hijo === padre.test ? null : 'condicion';
    case 'LogicalExpression':
      return hijo === padre.right ? 'condicion' : null;
    case 'SwitchCase':
    case 'CatchClause':
    case 'AssignmentPattern':
      return 'condicion';
    // En a?.b(x) o a?.[x], x solo se evalúa si a existe; a misma siempre.
    case 'MemberExpression':
      return hijo !== padre.object && cadenaOpcional(padre) ? 'condicion' : null;
    case 'CallExpression':
      return hijo !== padre.callee && cadenaOpcional(padre) ? 'condicion' : null;
    case 'ForInStatement':
    case 'ForOfStatement':
      return hijo === padre.right ? null : 'ciclo';
    case 'ForStatement':
      return hijo === padre.init ? null : 'ciclo';
    default:
      return CICLOS.has(padre.type) ? 'ciclo' : null;
  }
}

function cadenaOpcional(nodo) {
  for (let n = nodo; n?.type === 'MemberExpression' || n?.type === 'CallExpression'; n = n.object ?? n.callee) {
    if (n.optional) return true;
  }
  return false;
}

function contieneSalida(nodo, llaves) {
  if (!nodo || typeof nodo.type !== 'string') return false;
  if (nodo.type === 'ReturnStatement') return true;
  if (FUNCIONES.has(nodo.type)) return false;
  for (const llave of llaves[nodo.type] ?? []) {
    const valor = nodo[llave];
    const hijos = Array.isArray(valor) ? valor : [valor];
    if (hijos.some((h) => contieneSalida(h, llaves))) return true;
  }
  return false;
}

const MENSAJES = {
  fuera: 'El gancho {{nombre}} se llama fuera de un componente o de otro gancho.',
  funcion:
    'El gancho {{nombre}} se llama dentro de {{donde}}, que no es componente ni gancho: React necesita los mismos ganchos en cada render.',
  condicion: 'El gancho {{nombre}} se llama dentro de una condición: React necesita los mismos ganchos en cada render.',
  ciclo: 'El gancho {{nombre}} se llama dentro de un ciclo: React necesita los mismos ganchos en cada render.',
  despuesDeReturn:
    'El gancho {{nombre}} se llama después de un return temprano: React necesita los mismos ganchos en cada render.',
};

/** @type {import('eslint').Rule.RuleModule} */
const ordenDeGanchos = {
  meta: {
    type: 'problem',
    docs: { description: 'Los ganchos se llaman siempre, en el mismo orden, desde un componente o un gancho.' },
    schema: [
      {
        type: 'object',
        properties: { ganchos: { type: 'array', items: { type: 'string' } } },
        additionalProperties: false,
      },
    ],
    messages: MENSAJES,
  },
  create(context) {
    const extra = new Set(context.options[0]?.ganchos ?? []);
    const fuente = context.sourceCode;
    return {
      CallExpression(llamada) {
        const nombre = nombreLlamado(llamada.callee);
        if (nombre === null || !esNombreGancho(nombre, extra)) return;
        const ancestros = fuente.getAncestors(llamada);
        let hijo = llamada;
        let previo = llamada;
        for (let i = ancestros.length - 1; i >= 0; i--) {
          const padre = ancestros[i];
          if (FUNCIONES.has(padre.type)) {
            const dueno = clasificar(padre);
            if (dueno === null || !(esNombreComponente(dueno) || esNombreGancho(dueno, extra))) {
              context.report({ node: llamada, messageId: 'funcion', data: { nombre, donde: dueno ?? 'una función anónima' } });
              return;
            }
            // Un return antes, en el cuerpo de la función, deja el gancho sin llamar en algunos renders.
            if (padre.body.type === 'BlockStatement') {
              for (const sentencia of padre.body.body) {
                if (sentencia === previo) break;
                if (contieneSalida(sentencia, fuente.visitorKeys)) {
                  context.report({ node: llamada, messageId: 'despuesDeReturn', data: { nombre } });
                  return;
                }
              }
            }
            return;
          }
          const razon = motivo(hijo, padre);
          if (razon) {
            context.report({ node: llamada, messageId: razon, data: { nombre } });
            return;
          }
          previo = hijo;
          hijo = padre;
        }
        context.report({ node: llamada, messageId: 'fuera', data: { nombre } });
      },
    };
  },
};

export default { rules: { 'orden-de-ganchos': ordenDeGanchos } };
