// El rastro contra el host real: mismas migraciones, mismo SQLite y mismo
// lote todo o nada que la aplicación.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { abrirHost, type HostPrueba } from '../../pruebas/ayudantes/host';
import { generarId } from './ids';
import { armarRastro, sentenciasDeRastro, type ContextoAccion, type Sentencia } from './rastro';
import { reloj } from './reloj';

const contexto: ContextoAccion = { negocioId: generarId(), actorId: generarId(), dispositivoId: generarId() };
const deps = { generarId, reloj };

describe('rastro guardado por el host', () => {
  let host: HostPrueba;

  beforeAll(async () => {
    host = await abrirHost();
    await host.invocar('abrir_base', { archivo: 'quelma.db' });
  });

  afterAll(async () => {
    await host?.cerrar();
  });

  const lote = (sentencias: Sentencia[]) => host.invocar('ejecutar_lote', { sentencias });
  const consultar = <T>(sql: string, parametros: unknown[] = []) => host.invocar<T[]>('consultar', { sql, parametros });

  it('guarda la bitácora y la cola; leída por creado_en e id, la bitácora va después de sus documentos', async () => {
    const articuloId = generarId();
    const primero = armarRastro(contexto, deps, {
      accion: 'editar_producto',
      entidad: 'articulo',
      entidadId: articuloId,
      operacion: 'actualizar',
      valorAnterior: { precioCentavos: 1850, llevaIva: false },
      valorNuevo: { precioCentavos: 1900, llevaIva: true },
      soloCambios: [{ entidad: 'categoria', entidadId: 'cat-1', operacion: 'crear' }],
      otrosCambios: [{ entidad: 'precio_cantidad', entidadId: 'pc-1', operacion: 'crear' }],
    });
    const segundo = armarRastro(contexto, deps, { accion: 'conteo_fisico', entidad: 'articulo', motivo: 'conteo de fin de mes' });
    await lote([...sentenciasDeRastro(primero), ...sentenciasDeRastro(segundo)]);

    const bitacora = await consultar<Record<string, unknown>>(
      'SELECT * FROM bitacora_auditoria WHERE negocio_id = ? ORDER BY creado_en, id',
      [contexto.negocioId],
    );
    expect(bitacora).toHaveLength(2);
    expect(bitacora[0]).toMatchObject({
      id: primero.bitacora.id,
      usuario_id: contexto.actorId,
      dispositivo_id: contexto.dispositivoId,
      accion: 'editar_producto',
      entidad: 'articulo',
      entidad_id: articuloId,
      valor_anterior: '{"precioCentavos":"1850","llevaIva":"no"}',
      valor_nuevo: '{"precioCentavos":"1900","llevaIva":"si"}',
      motivo: null,
      creado_en: primero.bitacora.creadoEn,
    });
    expect(bitacora[1]).toMatchObject({ entidad_id: null, valor_anterior: null, valor_nuevo: null, motivo: 'conteo de fin de mes' });

    const cola = await consultar<{ entidad: string; entidad_id: string; operacion: string }>(
      'SELECT entidad, entidad_id, operacion FROM cola_cambios WHERE negocio_id = ? ORDER BY creado_en, id',
      [contexto.negocioId],
    );
    expect(cola).toEqual([
      { entidad: 'categoria', entidad_id: 'cat-1', operacion: 'crear' },
      { entidad: 'articulo', entidad_id: articuloId, operacion: 'actualizar' },
      { entidad: 'precio_cantidad', entidad_id: 'pc-1', operacion: 'crear' },
      { entidad: 'bitacora_auditoria', entidad_id: primero.bitacora.id, operacion: 'crear' },
      { entidad: 'bitacora_auditoria', entidad_id: segundo.bitacora.id, operacion: 'crear' },
    ]);
  });

  it('si el lote falla no queda ni la bitácora ni la cola', async () => {
    const otro: ContextoAccion = { ...contexto, negocioId: generarId() };
    const rastro = armarRastro(otro, deps, { accion: 'registrar_venta', entidad: 'venta', entidadId: generarId() });
    const roto: Sentencia = { sql: 'INSERT INTO tabla_que_no_existe (id) VALUES (?)', parametros: ['x'] };
    await expect(lote([...sentenciasDeRastro(rastro), roto])).rejects.toEqual(expect.any(String));
    const filas = await consultar<{ n: number }>(
      'SELECT (SELECT count(*) FROM bitacora_auditoria WHERE negocio_id = ?) + (SELECT count(*) FROM cola_cambios WHERE negocio_id = ?) AS n',
      [otro.negocioId, otro.negocioId],
    );
    expect(filas).toEqual([{ n: 0 }]);
  });
});
