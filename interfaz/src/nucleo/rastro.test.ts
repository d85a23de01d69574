import { describe, expect, it } from 'vitest';
import { crearGeneradorId } from './ids';
import { armarContextoAccion, armarRastro, sentenciasDeRastro, textoAuditado, type CambioAuditado, type ContextoAccion } from './rastro';

const contexto: ContextoAccion = { negocioId: 'neg-1', actorId: 'usr-1', dispositivoId: 'disp-1' };
const INSTANTE = '2025-03-03T21:05:00.123Z';

/** Reloj fijo que cuenta sus lecturas y generador que numera en orden. */
function dependencias() {
  let n = 0;
  let lecturas = 0;
  return {
    generarId: () => `id-${String(++n).padStart(2, '0')}`,
    reloj: () => {
      lecturas++;
      return INSTANTE;
    },
    lecturas: () => lecturas,
  };
}

describe('armarRastro', () => {
  it('arma la bitácora con el primer id y encola en el orden fijo, la bitácora al final', () => {
    const deps = dependencias();
    const cambio: CambioAuditado = {
      accion: 'editar_producto',
      entidad: 'articulo',
      entidadId: 'art-9',
      operacion: 'actualizar',
      valorAnterior: { precioCentavos: '1850' },
      valorNuevo: { precioCentavos: '1900' },
      motivo: 'subió el proveedor',
      soloCambios: [{ entidad: 'categoria', entidadId: 'cat-1', operacion: 'crear' }],
      otrosCambios: [
        { entidad: 'precio_cantidad', entidadId: 'pc-1', operacion: 'crear' },
        { entidad: 'precio_cantidad', entidadId: 'pc-2', operacion: 'actualizar' },
      ],
    };
    const rastro = armarRastro(contexto, deps, cambio);

    expect(deps.lecturas()).toBe(1);
    expect(rastro.bitacora).toEqual({
      id: 'id-01',
      negocioId: 'neg-1',
      usuarioId: 'usr-1',
      dispositivoId: 'disp-1',
      accion: 'editar_producto',
      entidad: 'articulo',
      entidadId: 'art-9',
      valorAnterior: { precioCentavos: '1850' },
      valorNuevo: { precioCentavos: '1900' },
      motivo: 'subió el proveedor',
      creadoEn: INSTANTE,
    });
    expect(rastro.cambiosPendientes).toEqual([
      { id: 'id-02', negocioId: 'neg-1', entidad: 'categoria', entidadId: 'cat-1', operacion: 'crear', creadoEn: INSTANTE },
      { id: 'id-03', negocioId: 'neg-1', entidad: 'articulo', entidadId: 'art-9', operacion: 'actualizar', creadoEn: INSTANTE },
      { id: 'id-04', negocioId: 'neg-1', entidad: 'precio_cantidad', entidadId: 'pc-1', operacion: 'crear', creadoEn: INSTANTE },
      { id: 'id-05', negocioId: 'neg-1', entidad: 'precio_cantidad', entidadId: 'pc-2', operacion: 'actualizar', creadoEn: INSTANTE },
      { id: 'id-06', negocioId: 'neg-1', entidad: 'bitacora_auditoria', entidadId: 'id-01', operacion: 'crear', creadoEn: INSTANTE },
    ]);
  });

  it.each<[string, CambioAuditado, string[]]>([
    // El conteo físico se audita sobre articulo sin id.
    [
      'sin entidadId: solo soloCambios y la bitácora',
      {
        accion: 'conteo_fisico',
        entidad: 'articulo',
        operacion: 'actualizar',
        soloCambios: [{ entidad: 'movimiento_inventario', entidadId: 'mov-1', operacion: 'crear' }],
      },
      ['movimiento_inventario mov-1', 'bitacora_auditoria id-01'],
    ],
    // Toda venta: la venta se encola sola, el rastro no la repite.
    ['con entidadId pero sin operacion: no encola el documento', { accion: 'registrar_venta', entidad: 'venta', entidadId: 'v-1' }, ['bitacora_auditoria id-01']],
    ['solo la acción', { accion: 'entrar_con_pin' }, ['bitacora_auditoria id-01']],
  ])('%s', (_caso, cambio, cola) => {
    const rastro = armarRastro(contexto, dependencias(), cambio);
    expect(rastro.cambiosPendientes.map((c) => `${c.entidad} ${c.entidadId}`)).toEqual(cola);
  });

  it('lo ausente queda nulo y la entidad por omisión es usuario', () => {
    const { bitacora } = armarRastro(contexto, dependencias(), { accion: 'entrar_con_pin' });
    expect(bitacora).toMatchObject({ entidad: 'usuario', entidadId: null, valorAnterior: null, valorNuevo: null, motivo: null });
  });

  it('pasa números a texto decimal y sí/no a "si"/"no"', () => {
    const { bitacora } = armarRastro(contexto, dependencias(), {
      accion: 'editar_producto',
      valorNuevo: { totalCentavos: 850, grande: 1e21, negativo: -5, llevaIva: true, granel: false, nombre: 'Pan' },
    });
    expect(bitacora.valorNuevo).toEqual({
      totalCentavos: '850',
      grande: '1000000000000000000000',
      negativo: '-5',
      llevaIva: 'si',
      granel: 'no',
      nombre: 'Pan',
    });
    expect(textoAuditado(12n)).toBe('12');
  });

  it('dos operaciones seguidas con el generador real dan ids de bitácora en el orden en que se hicieron', () => {
    const generarId = crearGeneradorId(() => 1_700_000_000_000);
    const deps = { generarId, reloj: () => INSTANTE };
    const primera = armarRastro(contexto, deps, { accion: 'a' });
    const segunda = armarRastro(contexto, deps, { accion: 'b' });
    expect(primera.bitacora.id < segunda.bitacora.id).toBe(true);
    const ids = [primera.bitacora.id, ...primera.cambiosPendientes.map((c) => c.id)];
    expect([...ids].sort()).toEqual(ids);
  });
});

describe('sentenciasDeRastro', () => {
  it('inserta la bitácora con once parámetros y una fila de cola por entrada, en orden', () => {
    const rastro = armarRastro(contexto, dependencias(), {
      accion: 'registrar_venta',
      entidad: 'venta',
      entidadId: 'v-1',
      valorNuevo: { totalCentavos: '850' },
      otrosCambios: [{ entidad: 'movimiento_efectivo', entidadId: 'me-1', operacion: 'crear' }],
    });
    const sentencias = sentenciasDeRastro(rastro);
    expect(sentencias).toHaveLength(3);
    expect(sentencias[0]).toEqual({
      sql:
        'INSERT INTO bitacora_auditoria (id, negocio_id, usuario_id, dispositivo_id, accion, entidad, entidad_id, ' +
        'valor_anterior, valor_nuevo, motivo, creado_en) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
      parametros: ['id-01', 'neg-1', 'usr-1', 'disp-1', 'registrar_venta', 'venta', 'v-1', null, '{"totalCentavos":"850"}', null, INSTANTE],
    });
    const sqlCola = 'INSERT INTO cola_cambios (id, negocio_id, entidad, entidad_id, operacion, creado_en) VALUES (?, ?, ?, ?, ?, ?)';
    expect(sentencias.slice(1)).toEqual([
      { sql: sqlCola, parametros: ['id-02', 'neg-1', 'movimiento_efectivo', 'me-1', 'crear', INSTANTE] },
      { sql: sqlCola, parametros: ['id-03', 'neg-1', 'bitacora_auditoria', 'id-01', 'crear', INSTANTE] },
    ]);
    for (const s of sentencias) expect(s.sql.split('?').length - 1).toBe(s.parametros.length);
  });

  it('un mapa vacío se guarda como "{}" y un campo raro sigue siendo campo', () => {
    const valorNuevo = JSON.parse('{"__proto__":"x","ñandú":"sí \\"comillas\\""}') as Record<string, string>;
    const rastro = armarRastro(contexto, dependencias(), { accion: 'x', valorAnterior: {}, valorNuevo });
    const parametros = sentenciasDeRastro(rastro)[0]?.parametros ?? [];
    expect(parametros[7]).toBe('{}');
    expect(JSON.parse(String(parametros[8]))).toEqual(valorNuevo);
    expect(parametros[8]).toBe('{"__proto__":"x","ñandú":"sí \\"comillas\\""}');
  });
});

describe('armarContextoAccion', () => {
  it('toma negocio y usuario de la pantalla y el id de la computadora de su operación', async () => {
    const ctx = await armarContextoAccion({ negocio: { id: 'neg-1' }, usuario: { id: 'usr-1' } }, async () => 'disp-1');
    expect(ctx).toEqual(contexto);
  });

  it('si no se pudo guardar el id de la computadora, falla con ese texto', async () => {
    await expect(
      armarContextoAccion({ negocio: { id: 'n' }, usuario: { id: 'u' } }, () => Promise.reject(new Error('No se pudo guardar el id del equipo'))),
    ).rejects.toThrow('No se pudo guardar el id del equipo');
  });
});
