import { describe, expect, it } from 'vitest';
import { armarAlertas, type Alerta } from './alertas';
import { armarPendientes, pendienteDeAlerta, type Pendiente } from './pendientes';
import { consejosAcceso } from './consejos';
import { mosaicosPermitidos } from './PantallaAccesosRapidos';
import { filtrarTemas, temasAyuda } from '../ayuda/temas';

const alerta = (id: Alerta['id'], n: number): Alerta => {
  const renglones = Array.from({ length: Math.min(n, 5) }, (_, i) => `${id} ${i}`);
  return {
    id,
    tono: id === 'agotados' || id === 'caducados' ? 'rojo' : 'ambar',
    titulo: id,
    ir: { moduloId: 'm', opcion: id, texto: 'Ir' },
    claves: renglones,
    distintas: n,
    renglones,
    mas: Math.max(0, n - 5),
  };
};

describe('pendientes', () => {
  it.each<[Alerta['id'], number, string, Pendiente['grupo'], string]>([
    ['agotados', 1, '1 producto agotado', 'inventario', 'rojo'],
    ['agotados', 7, '7 productos agotados', 'inventario', 'rojo'],
    ['stock-bajo', 2, '2 productos por acabarse', 'inventario', 'ambar'],
    ['caducados', 1, '1 producto caducado', 'inventario', 'rojo'],
    ['por-caducar', 3, '3 productos por caducar', 'inventario', 'ambar'],
    ['fiado-vencido', 1, '1 cliente con fiado vencido', 'personas', 'violeta'],
    ['proveedores', 1, 'Le debes a 1 proveedor', 'personas', 'azul'],
    ['proveedores', 4, 'Les debes a 4 proveedores', 'personas', 'azul'],
  ])('%s con %s', (id, n, titulo, grupo, tono) => {
    expect(pendienteDeAlerta(alerta(id, n))).toMatchObject({ titulo, grupo, tono, urgente: tono === 'rojo' });
  });

  it('solo lo que se puede abrir, el corte al final y lo urgente primero sin perder el orden', () => {
    const corte: Pendiente = {
      id: 'corte',
      grupo: 'caja',
      urgente: true,
      tono: 'rojo',
      titulo: 'Falta hacer el corte',
      renglones: [],
      mas: 0,
      ir: { moduloId: 'caja', opcion: 'Corte de caja', texto: 'Hacer corte' },
    };
    const alertas = [alerta('caducados', 1), alerta('agotados', 2), alerta('stock-bajo', 1), alerta('fiado-vencido', 1), alerta('proveedores', 1)];
    const lista = armarPendientes(alertas, corte, (_m, o) => o !== 'fiado-vencido');
    expect(lista.map((p) => p.id)).toEqual(['caducados', 'agotados', 'corte', 'stock-bajo', 'proveedores']);
  });
});

describe('consejosAcceso', () => {
  const nube = { tono: 'bien' as const, titulo: 'Todo guardado y sincronizado', detalle: null };

  it('sin tienda, sin internet primero', () => {
    expect(consejosAcceso({ tienda: null, nube, conectada: false }).map((c) => c.titulo)).toEqual([
      'Sin internet',
      '¿Ya tienes cuenta?',
      'Vende aunque se vaya el internet',
      '¿Te atoraste?',
    ]);
    expect(consejosAcceso({ tienda: null, nube, conectada: true })).toHaveLength(3);
  });

  it('con tienda: caja, nube, inventario (sin fiado ni proveedores) y consejos de arranque', () => {
    const alertas = armarAlertas({
      agotados: { cuenta: { total: 3, distintos: 3 }, primeros: [{ id: 'a', nombre: 'Agua', existenciaMilesimas: 0, minimoMilesimas: null, unidadAbreviatura: null }] },
      bajos: { cuenta: { total: 1, distintos: 1 }, primeros: [{ id: 'b', nombre: 'Bolillo', existenciaMilesimas: 1, minimoMilesimas: 5, unidadAbreviatura: null }] },
      caducidades: [],
      clientes: [{ nombre: 'Ana', vencidoCentavos: 100, diasVencido: 1 }],
      proveedores: [],
    });
    const c = consejosAcceso({
      tienda: { caja: { quien: 'Rosa', cuando: 'Hoy, 9:00 a. m.' }, alertas, productos: 0, hayImpresora: false, usuarios: 1 },
      nube: { tono: 'problema', titulo: '1 cambio con problema', detalle: null },
      conectada: true,
    });
    expect(c.map((x) => [x.tono, x.titulo, x.texto])).toEqual([
      ['bien', 'Caja abierta', 'Rosa, Hoy, 9:00 a. m.'],
      ['urgente', '1 cambio con problema', 'Puedes vender mientras tanto'],
      ['urgente', '3 productos agotados', 'Agua y 2 más'],
      ['aviso', '1 producto por acabarse', 'Revisa la sugerencia de compra'],
      ['consejo', 'Agrega tus productos', 'Empieza por los que más vendes'],
      ['consejo', 'Elige tu impresora', 'Está en Configuración, para dar tickets'],
      ['consejo', '¿Alguien te ayuda a vender?', 'Dale su propio PIN en Usuarios y roles'],
    ]);
  });
});

describe('accesos rápidos y ayuda', () => {
  it('solo los mosaicos que el usuario puede abrir, en su orden', () => {
    const puede = (m: string) => m === 'clientes' || m === 'caja';
    expect(mosaicosPermitidos(puede).map((m) => m.texto)).toEqual(['Registrar abono', 'Nuevo cliente', 'Entrada o salida de efectivo']);
  });

  it('once temas; "excel" encuentra el de Excel; sin acentos también', () => {
    expect(temasAyuda).toHaveLength(11);
    expect(filtrarTemas('excel').map((t) => t.titulo)).toEqual(['Traer tus productos de Excel', 'Reportes']);
    expect(filtrarTemas('  CAJON ').map((t) => t.titulo)).toContain('Corte de caja');
    expect(filtrarTemas('')).toHaveLength(11);
    expect(filtrarTemas('zzz')).toEqual([]);
  });
});
