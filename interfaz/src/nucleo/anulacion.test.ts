import { describe, expect, it } from 'vitest';
import { anularEntidad, type Anulacion, type BajaEntidad } from './anulacion';
import { ErrorDominio } from './errores';
import type { Rastro } from './rastro';

const entrada = { negocioId: 'n1', actorId: 'u1', dispositivoId: 'd1', motivo: '  Ya no se vende ' };
const deps = { generarId: () => 'id-1', reloj: () => '2025-03-03T15:00:00.000Z' };

interface Registro {
  id: string;
  nombre: string;
}

// Una baja cuyas piezas fallan a pedido y anotan en qué orden corrieron.
function baja(fallas: { permiso?: boolean; vigente?: boolean; revisar?: boolean } = {}) {
  const pasos: string[] = [];
  const guardadas: { anulacion: Anulacion; rastro: Rastro }[] = [];
  const b: BajaEntidad<Registro> = {
    accion: 'anular_categoria',
    entidad: 'categoria',
    async exigirPermiso() {
      pasos.push('permiso');
      if (fallas.permiso) throw new ErrorDominio('sin_permiso', 'no');
    },
    async buscarVigente() {
      pasos.push('vigente');
      if (fallas.vigente) throw new ErrorDominio('categoria_no_encontrada', 'no');
      return { id: 'c1', nombre: 'Lácteos' };
    },
    revisar() {
      pasos.push('revisar');
      if (fallas.revisar) throw new ErrorDominio('catalogo_en_uso', 'no');
    },
    valorAnterior: (r) => ({ nombre: r.nombre }),
    async guardar(anulacion, rastro) {
      pasos.push('guardar');
      guardadas.push({ anulacion, rastro });
    },
  };
  return { b, pasos, guardadas };
}

async function codigo(p: Promise<void>): Promise<string> {
  try {
    await p;
    return 'ok';
  } catch (e) {
    return e instanceof ErrorDominio ? e.codigo : String(e);
  }
}

describe('anularEntidad', () => {
  it.each([
    ['sin permiso, antes que el motivo vacío', { permiso: true }, '', 'sin_permiso', ['permiso']],
    ['sin motivo, antes de buscar el registro', {}, '   ', 'motivo_requerido', ['permiso']],
    ['registro que ya no está: no revisa ni guarda', { vigente: true }, 'x', 'categoria_no_encontrada', ['permiso', 'vigente']],
    ['lo que impide la baja: no guarda', { revisar: true }, 'x', 'catalogo_en_uso', ['permiso', 'vigente', 'revisar']],
  ] as const)('%s', async (_n, fallas, motivo, esperado, pasosEsperados) => {
    const { b, pasos, guardadas } = baja(fallas);
    expect(await codigo(anularEntidad({ ...entrada, motivo }, deps, b))).toBe(esperado);
    expect(pasos).toEqual(pasosEsperados);
    expect(guardadas).toEqual([]);
  });

  it('guarda la anulación con el motivo recortado, el instante y el actor de su bitácora', async () => {
    const { b, guardadas } = baja();
    await anularEntidad(entrada, deps, b);
    const [g] = guardadas;
    expect(g?.anulacion).toEqual({ negocioId: 'n1', id: 'c1', anuladoEn: '2025-03-03T15:00:00.000Z', anuladoPor: 'u1', motivo: 'Ya no se vende' });
    expect(g?.rastro.bitacora).toMatchObject({ accion: 'anular_categoria', entidad: 'categoria', entidadId: 'c1', motivo: 'Ya no se vende' });
    expect(g?.rastro.bitacora.valorAnterior).toEqual({ nombre: 'Lácteos' });
    expect(g?.rastro.cambiosPendientes.map((c) => [c.entidad, c.entidadId, c.operacion])).toContainEqual(['categoria', 'c1', 'actualizar']);
  });
});
