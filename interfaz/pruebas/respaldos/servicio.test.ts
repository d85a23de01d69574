// El servicio de copias contra el host real: cuándo copia, una sola copia a la vez y qué copias quedan.
import { copyFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { establecerTransporte } from '../../src/plataforma';
import { abrirBaseDatos } from '../../src/plataforma/baseDatos';
import {
  MS_HORA,
  comandosCopias,
  crearServicioRespaldos,
  type ComandosCopias,
  type EstadoRespaldos,
} from '../../src/modulos/respaldos';
import { abrirHost, type HostPrueba } from '../ayudantes/host';

describe('servicio de respaldos', () => {
  let host: HostPrueba;
  let comandos: ComandosCopias;
  /** Llamadas al host por nombre de comando. */
  let llamadas: Map<string, number>;

  beforeEach(async () => {
    host = await abrirHost();
    llamadas = new Map();
    establecerTransporte((n, a) => {
      llamadas.set(n, (llamadas.get(n) ?? 0) + 1);
      return host.invocar(n, a);
    });
    await abrirBaseDatos('quelma.db');
    comandos = comandosCopias();
  });
  afterEach(() => host.cerrar());

  const carpetaCopias = () => join(host.carpetaApp, 'copias');

  it.each([
    ['un minuto en el futuro', -60000, 'copiada'],
    ['19 h 59 min después de la última', 20 * MS_HORA - 60000, 'no_tocaba'],
    ['20 h después de la última', 20 * MS_HORA, 'copiada'],
    ['con la última fechada mañana (el reloj se atrasó)', -24 * MS_HORA, 'copiada'],
  ])('%s: %s', async (_caso, desde, tipo) => {
    const ultima = await comandos.crearCopia();
    llamadas.clear();
    const servicio = crearServicioRespaldos({ comandos, reloj: () => ultima.creadaEn + desde });
    const resultado = await servicio.copiarSiToca();
    expect(resultado.tipo).toBe(tipo);
    expect(llamadas.get('crear_copia') ?? 0).toBe(tipo === 'copiada' ? 1 : 0);
    if (resultado.tipo === 'copiada') {
      const copias = await comandos.listarCopias();
      expect(copias[0]).toEqual(resultado.copia);
      // La copia fechada después de hoy no se borra.
      if (desde <= -24 * MS_HORA) expect(copias.map((c) => c.nombre)).toContain(ultima.nombre);
    }
  });

  it('sin ninguna copia copia al arrancar', async () => {
    const servicio = crearServicioRespaldos({ comandos });
    await expect(servicio.copiarSiToca()).resolves.toMatchObject({ tipo: 'copiada' });
    expect(readdirSync(carpetaCopias())).toHaveLength(1);
  });

  it('lo que se pide mientras una copia corre recibe esa misma copia', async () => {
    const servicio = crearServicioRespaldos({ comandos });
    const estados: EstadoRespaldos[] = [];
    const dejar = servicio.suscribir((e) => estados.push(e));
    const arranque = servicio.copiarSiToca();
    const boton = servicio.copiarAhora();
    expect(boton).toBe(arranque);
    const resultado = await arranque;
    expect(await boton).toBe(resultado);
    expect(llamadas.get('crear_copia')).toBe(1);
    expect(estados).toEqual([
      { copiando: true, fallo: false },
      { copiando: false, fallo: false },
    ]);
    expect(servicio.estado()).toEqual({ copiando: false, fallo: false });

    // Terminada la corrida, otra petición hace otra copia; quien ya se fue no se entera.
    dejar();
    await expect(servicio.copiarAhora()).resolves.toMatchObject({ tipo: 'copiada' });
    expect(llamadas.get('crear_copia')).toBe(2);
    expect(estados).toHaveLength(2);
  });

  it('una copia que falla queda marcada hasta que otra sale bien', async () => {
    // Una base que no existe: el host no puede copiarla.
    const servicio = crearServicioRespaldos({ comandos: { ...comandos, crearCopia: comandosCopias('falta.db').crearCopia } });
    await expect(servicio.copiarAhora()).resolves.toEqual({ tipo: 'fallo' });
    expect(servicio.estado()).toEqual({ copiando: false, fallo: true });

    const bien = crearServicioRespaldos({ comandos });
    const estados: EstadoRespaldos[] = [];
    bien.suscribir((e) => estados.push(e));
    await bien.copiarAhora();
    expect(estados.at(-1)).toEqual({ copiando: false, fallo: false });
  });

  it('si la limpieza falla la copia cuenta igual y solo queda el aviso en el registro', async () => {
    await comandos.crearCopia();
    await comandos.crearCopia();
    // Borrar con el nombre de otra base: el host lo rechaza.
    const borrarAjeno = (nombre: string) => comandosCopias('otra.db').borrarCopia(nombre);
    const aviso = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const servicio = crearServicioRespaldos({ comandos: { ...comandos, borrarCopia: borrarAjeno } });
    await expect(servicio.copiarAhora()).resolves.toMatchObject({ tipo: 'copiada' });
    expect(servicio.estado()).toEqual({ copiando: false, fallo: false });
    expect(aviso).toHaveBeenCalledWith('No se pudieron borrar las copias viejas', expect.stringMatching(/^No es una copia de esta base: /));
    aviso.mockRestore();
    expect(await comandos.listarCopias()).toHaveLength(3);
  });

  it('nombres raros en la carpeta o una copia que no se deja borrar no detienen la limpieza', async () => {
    const modelo = await comandos.crearCopia();
    // Cinco copias de hace meses, que la limpieza debe quitar.
    const viejas = [1, 2, 3, 4, 5].map((i) => `quelma-copia-${new Date(2024, 0, i, 12).getTime()}.db`);
    for (const nombre of viejas) copyFileSync(join(carpetaCopias(), modelo.nombre), join(carpetaCopias(), nombre));
    const raras = ['quelma-copia-+7.db', 'quelma-copia-18446744073709551615.db'];
    for (const nombre of raras) copyFileSync(join(carpetaCopias(), modelo.nombre), join(carpetaCopias(), nombre));

    // El host no las ofrece como copias: ni la lista ni la limpieza se atoran en ellas.
    expect((await comandos.listarCopias()).map((c) => c.nombre).sort()).toEqual([modelo.nombre, ...viejas].sort());

    // La primera vieja no se deja borrar; las demás se borran igual.
    const [atorada] = viejas;
    const aviso = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const servicio = crearServicioRespaldos({
      comandos: {
        ...comandos,
        borrarCopia: (nombre) => (nombre === atorada ? Promise.reject(new Error('ocupada')) : comandos.borrarCopia(nombre)),
      },
    });
    const resultado = await servicio.copiarAhora();
    expect(resultado.tipo).toBe('copiada');
    expect(aviso).toHaveBeenCalledTimes(1);
    aviso.mockRestore();
    const quedan = (await comandos.listarCopias()).map((c) => c.nombre);
    expect(quedan).toContain(atorada);
    for (const nombre of viejas.slice(1)) expect(quedan).not.toContain(nombre);
    expect(readdirSync(carpetaCopias())).toEqual(expect.arrayContaining(raras));
    // Y la siguiente copia automática también sale bien.
    await expect(crearServicioRespaldos({ comandos }).copiarAhora()).resolves.toMatchObject({ tipo: 'copiada' });
  });

  it('tras copiar quedan los últimos 7 días y una por semana del último mes', async () => {
    const modelo = await comandos.crearCopia();
    // 40 copias diarias al mediodía local, del 2 de febrero al 12 de marzo de 2025 (miércoles).
    for (let i = 0; i < 40; i++) {
      const fecha = new Date(2025, 2, 12 - i, 12, 0, 0, 0);
      copyFileSync(join(carpetaCopias(), modelo.nombre), join(carpetaCopias(), `quelma-copia-${fecha.getTime()}.db`));
    }
    await comandos.borrarCopia(modelo.nombre);

    // El reloj del servicio marca el 12 de marzo; la copia nueva (de hoy de verdad) cae "después" y se queda.
    const servicio = crearServicioRespaldos({ comandos, reloj: () => new Date(2025, 2, 12, 18).getTime() });
    const resultado = await servicio.copiarAhora();
    expect(resultado.tipo).toBe('copiada');
    const quedan = await comandos.listarCopias();
    const diaDe = (ms: number) => {
      const f = new Date(ms);
      return `${f.getFullYear()}-${String(f.getMonth() + 1).padStart(2, '0')}-${String(f.getDate()).padStart(2, '0')}`;
    };
    expect(quedan.slice(1).map((c) => diaDe(c.creadaEn))).toEqual([
      '2025-03-12',
      '2025-03-11',
      '2025-03-10',
      '2025-03-09',
      '2025-03-08',
      '2025-03-07',
      '2025-03-06',
      '2025-03-02',
      '2025-02-23',
    ]);
    expect(resultado.tipo === 'copiada' && quedan[0]?.nombre === resultado.copia.nombre).toBe(true);
  });
});
