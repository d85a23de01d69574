import { describe, expect, it } from 'vitest';
import { trasPrimeraRespuesta } from './trasPrimeraRespuesta';

// Un host que contesta en orden, cuando la prueba lo dice, y anota lo que se le pidió.
function hostEnOrden() {
  const pedidas: string[] = [];
  const pendientes: (() => void)[] = [];
  return {
    pedidas,
    contestarSiguiente: () => pendientes.shift()?.(),
    adaptador: {
      consultar: (sql: string) => {
        pedidas.push(sql);
        return new Promise<[]>((r) => pendientes.push(() => r([])));
      },
      ejecutarLote: async () => {},
    },
  };
}

const vuelta = () => new Promise((r) => setTimeout(r, 0));

describe('trasPrimeraRespuesta', () => {
  it('lo de apoyo va detrás de lo que el catálogo pide al recibir su primera respuesta', async () => {
    const host = hostEnOrden();
    const { adaptador, primeraRespuesta } = trasPrimeraRespuesta(host.adaptador);
    // Un catálogo como el de la pantalla: una consulta, y al recibirla, otras dos.
    const catalogo = adaptador.consultar('cambios').then(() => Promise.all([adaptador.consultar('productos'), adaptador.consultar('empaques')]));
    const apoyo = primeraRespuesta.then(() => host.adaptador.consultar('categorias'));

    await vuelta();
    expect(host.pedidas).toEqual(['cambios']);
    host.contestarSiguiente();
    await vuelta();
    await vuelta();
    expect(host.pedidas).toEqual(['cambios', 'productos', 'empaques', 'categorias']);
    for (let i = 0; i < 3; i++) host.contestarSiguiente();
    await Promise.all([catalogo, apoyo]);
  });

  it('una primera consulta que falla también deja pasar lo de apoyo', async () => {
    const { adaptador, primeraRespuesta } = trasPrimeraRespuesta({
      consultar: () => Promise.reject(new Error('sin base')),
      ejecutarLote: async () => {},
    });
    await expect(adaptador.consultar('cambios')).rejects.toThrow('sin base');
    await primeraRespuesta;
  });

  it('las lecturas en listas del original pasan tal cual y su respuesta también avisa', async () => {
    const respuesta = { columnas: ['n'], valores: [[1]] };
    const { adaptador, primeraRespuesta } = trasPrimeraRespuesta({
      consultar: () => new Promise<[]>(() => {}),
      consultarColumnas: async (sql: string, parametros?: unknown[]) => ({ ...respuesta, sql, parametros }),
      ejecutarLote: async () => {},
    });
    expect(await adaptador.consultarColumnas!('SELECT 1 AS n', ['x'])).toEqual({ ...respuesta, sql: 'SELECT 1 AS n', parametros: ['x'] });
    await primeraRespuesta;
    expect(trasPrimeraRespuesta({ consultar: async () => [], ejecutarLote: async () => {} }).adaptador).not.toHaveProperty('consultarColumnas');
  });
});
