// Abrir el cajón a mano: primero queda anotado quién lo abrió y solo después
// sale el pulso; si no se pudo anotar, el cajón no se abre. El pulso llega a
// una cola de CUPS de verdad cuando las pruebas tienen su cupsd.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { abrirCaja, abrirCajonAMano, registrarAperturaCajon } from '../../src/modulos/caja';
import { textosFalloCajon } from '../../src/modulos/impresion/acciones';
import { guardarCajonDinero, guardarImpresoraTickets } from '../../src/modulos/impresion/repositorio';
import { DUENO, huellaCaja, resultado, type EscenarioCaja, usarEscenarioCaja } from '../ayudantes/escenarios/caja';

const hayCups = Boolean(process.env.CUPS_SERVER);

describe('apertura del cajón sin venta', () => {
  let e: EscenarioCaja;

  usarEscenarioCaja(
    (x) => (e = x),
    (x) => x.ejecutar("DELETE FROM ajuste_dispositivo WHERE clave IN ('impresora_tickets', 'cajon_dinero')"),
  );

  const ultima = async () =>
    (await e.filas('SELECT accion, entidad, entidad_id, motivo, usuario_id FROM bitacora_auditoria ORDER BY rowid DESC LIMIT 1'))[0];

  it('queda anotada con su motivo y sesión, y solo se encola la bitácora', async () => {
    await e.vaciarCaja();
    const { sesionId } = await abrirCaja({ ...e.como(DUENO), fondoInicialCentavos: 0 }, e.caja);
    const cola = async () => (await e.filas('SELECT count(*) AS n FROM cola_cambios'))[0]!.n as number;
    const antes = await cola();
    expect(await abrirCajonAMano({ ...e.como(DUENO), motivo: 'sin_venta', sesionCajaId: sesionId }, e.cajon, e.adaptador)).toEqual({
      error: true,
      texto: textosFalloCajon.sin_cajon,
    });
    expect(await ultima()).toEqual({ accion: 'abrir_cajon', entidad: 'sesion_caja', entidad_id: sesionId, motivo: 'Sin venta', usuario_id: DUENO });
    expect(await cola()).toBe(antes + 1);

    await registrarAperturaCajon({ ...e.como(DUENO), motivo: 'prueba', sesionCajaId: null }, e.cajon);
    expect(await ultima()).toMatchObject({ entidad: 'sesion_caja', entidad_id: null, motivo: 'Prueba desde Configuración' });
  });

  it('sin el permiso no se anota y da el texto del error', async () => {
    const antes = await huellaCaja(e);
    expect(await abrirCajonAMano({ ...e.como(e.cajera), motivo: 'sin_venta', sesionCajaId: null }, e.cajon, e.adaptador)).toEqual({
      error: true,
      texto: 'No tienes permiso para hacer esto.',
    });
    expect(await resultado(registrarAperturaCajon({ ...e.como(e.vendedor), motivo: 'prueba', sesionCajaId: null }, e.cajon))).toBe('sin_permiso');
    expect(await huellaCaja(e)).toEqual(antes);
  });

  describe.skipIf(!hayCups)('con una cola de CUPS', () => {
    let carpeta: string;
    let cola: string;

    beforeAll(() => {
      carpeta = mkdtempSync(join(tmpdir(), 'quelma-cups-cajon-'));
      cola = `caja-${process.pid}`;
      execFileSync('lpadmin', ['-p', cola, '-v', `quelma-archivo:${join(carpeta, cola)}`, '-E']);
    });
    afterAll(() => {
      execFileSync('lpadmin', ['-x', cola]);
      rmSync(carpeta, { recursive: true, force: true });
    });

    const recibidos = () => {
      try {
        return readdirSync(join(carpeta, cola))
          .filter((a) => a.endsWith('.bin'))
          .sort((a, b) => parseInt(a, 10) - parseInt(b, 10))
          .map((a) => [...readFileSync(join(carpeta, cola, a))]);
      } catch {
        return [];
      }
    };

    it('anotado, sale el pulso; sin permiso no sale nada', async () => {
      await guardarImpresoraTickets(e.adaptador, { nombre: cola, anchoPuntos: 576 });
      await guardarCajonDinero(e.adaptador, { conector: 2 });
      expect(await abrirCajonAMano({ ...e.como(DUENO), motivo: 'prueba', sesionCajaId: null }, e.cajon, e.adaptador)).toEqual({
        error: false,
        texto: 'Listo. Se abrió el cajón.',
      });
      expect(await ultima()).toMatchObject({ accion: 'abrir_cajon', motivo: 'Prueba desde Configuración' });
      expect(recibidos()).toEqual([[27, 64, 27, 112, 0, 25, 250]]);

      expect((await abrirCajonAMano({ ...e.como(e.cajera), motivo: 'sin_venta', sesionCajaId: null }, e.cajon, e.adaptador)).error).toBe(true);
      expect(recibidos()).toHaveLength(1);
    });
  });
});
