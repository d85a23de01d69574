// Se inyecta en la página de la aplicación real: la lectura del catálogo sola
// (`listarCatalogo` por el mismo canal que usan las pantallas), el piso contra el
// que se comparan "Productos" y "Existencias", y la consulta desnuda de las
// mismas filas de productos, el piso de la lectura; también la lectura angosta
// de la lista de existencias.
import { listarCatalogo, listarCatalogoExistencias, type AdaptadorLecturaCatalogo } from '../../interfaz/src/modulos/inventario/catalogo';
import type { AdaptadorCatalogo } from '../../interfaz/src/modulos/inventario/repositorio';
import type { Fila, ValoresEnColumnas } from '../../interfaz/src/plataforma/baseDatos';
import { invocar } from '../../interfaz/src/plataforma/invocar';
import { SQL_DESNUDA } from './consultaDesnuda';

// Los mismos comandos que el adaptador de la base de la aplicación.
const adaptador: AdaptadorCatalogo & AdaptadorLecturaCatalogo = {
  consultar: (sql, parametros = []) => invocar<Fila[]>('consultar', { sql, parametros }),
  consultarColumnas: (sql, parametros = []) => invocar<ValoresEnColumnas>('consultar_columnas', { sql, parametros }),
  ejecutarLote: async (sentencias) => {
    await invocar('ejecutar_lote', { sentencias });
  },
};

(globalThis as unknown as { __catalogo: (negocioId: string) => Promise<{ ms: number; n: number }> }).__catalogo = async (negocioId) => {
  const t = performance.now();
  const lista = await listarCatalogo(adaptador, negocioId);
  return { ms: performance.now() - t, n: lista.length };
};

(globalThis as unknown as { __desnuda: (negocioId: string) => Promise<{ ms: number; n: number }> }).__desnuda = async (negocioId) => {
  const t = performance.now();
  const filas = await adaptador.consultar(SQL_DESNUDA, [negocioId]);
  return { ms: performance.now() - t, n: filas.length };
};

(globalThis as unknown as { __existencias: (negocioId: string) => Promise<{ ms: number; n: number }> }).__existencias = async (negocioId) => {
  const t = performance.now();
  const lista = await listarCatalogoExistencias(adaptador, negocioId);
  return { ms: performance.now() - t, n: lista.length };
};
