// El orden de las revisiones al registrar una venta: cada caso rompe una regla
// y también la siguiente, y debe ganar la primera. Ningún rechazo escribe nada.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { registrarVenta, type EntradaRegistrarVenta } from '../../src/modulos/ventas/registrar';
import { resultado } from '../ayudantes/escenarios/caja';
import { abrirEscenarioVenta, NEGOCIO, paquetes, suelto, type EscenarioVenta } from '../ayudantes/escenarios/venta';

describe('orden de las revisiones de la venta', () => {
  let e: EscenarioVenta;

  beforeAll(async () => {
    e = await abrirEscenarioVenta();
    // Una venta que deja vendida la cotización 4.
    await registrarVenta(base({ cotizacionId: e.q.vendida }), e.venta);
  });
  afterAll(async () => {
    await e?.cerrar();
  });

  /** Dos refrescos en efectivo: pasa todas las revisiones. */
  function base(extra: Partial<EntradaRegistrarVenta> = {}): EntradaRegistrarVenta {
    return {
      ...e.como(e.cajera),
      renglones: [suelto(e.a.refresco, 2000)],
      pagos: [{ metodoPago: 'efectivo', recibidoCentavos: 5000 }],
      ...extra,
    };
  }

  interface Rotura {
    codigo: string;
    /** Cambia la entrada; las de la base (sesión, regla de corte) se hacen y deshacen con `base`, cuyo único parámetro es el negocio. */
    romper(v: EntradaRegistrarVenta): EntradaRegistrarVenta;
    base?: { hacer: string; deshacer: string };
  }
  const antes = (v: EntradaRegistrarVenta, ...r: EntradaRegistrarVenta['renglones']) => ({ ...v, renglones: [...r, ...v.renglones] });

  const roturas = (): Rotura[] => [
    { codigo: 'sin_permiso', romper: (v) => ({ ...v, actorId: e.bodeguero }) },
    { codigo: 'sin_permiso', romper: (v) => ({ ...v, descuento: { tipo: 'monto', centavos: 100 } }) },
    {
      codigo: 'caja_cerrada',
      romper: (v) => v,
      base: {
        hacer: `UPDATE sesion_caja SET cerrada_en = '2025-03-03T14:00:00.000Z', cerrada_por = '${e.cajera2}', efectivo_contado_centavos = 0 WHERE negocio_id = ?`,
        deshacer: 'UPDATE sesion_caja SET cerrada_en = NULL, cerrada_por = NULL, efectivo_contado_centavos = NULL WHERE negocio_id = ?',
      },
    },
    {
      // La sesión la abrió Cintia y vende Carla.
      codigo: 'corte_requerido',
      romper: (v) => v,
      base: { hacer: "UPDATE negocio SET corte_modo = 'por_turno' WHERE id = ?", deshacer: "UPDATE negocio SET corte_modo = 'libre' WHERE id = ?" },
    },
    { codigo: 'producto_no_encontrado', romper: (v) => antes(v, suelto('no-existe', 1000)) },
    { codigo: 'cantidad_fraccion', romper: (v) => antes(v, suelto(e.a.refresco, 1500)) },
    { codigo: 'cantidad_invalida', romper: (v) => antes(v, paquetes(e.a.refresco, e.a.cajaRefresco, 0)) },
    { codigo: 'presentacion_no_encontrada', romper: (v) => antes(v, paquetes(e.a.refresco, e.a.tarima, 1)) },
    { codigo: 'lista_no_cliente', romper: (v) => ({ ...v, listaPreciosId: e.l.mayoreo }) },
    { codigo: 'lista_no_encontrada', romper: (v) => ({ ...v, clienteId: e.c.sol, listaPreciosId: e.l.vieja }) },
    { codigo: 'cotizacion_no_encontrada', romper: (v) => ({ ...v, cotizacionId: 'no-existe' }) },
    { codigo: 'cotizacion_anulada', romper: (v) => ({ ...v, cotizacionId: e.q.anulada }) },
    { codigo: 'cotizacion_vendida', romper: (v) => ({ ...v, cotizacionId: e.q.vendida }) },
    { codigo: 'sin_existencias', romper: (v) => antes(v, suelto(e.a.jabon, 3000)) },
    { codigo: 'cobro_insuficiente', romper: (v) => ({ ...v, pagos: [{ metodoPago: 'efectivo', recibidoCentavos: 100 }] }) },
    { codigo: 'cliente_no_encontrado', romper: (v) => ({ ...v, clienteId: e.c.baja }) },
    {
      codigo: 'credito_excedido',
      romper: (v) => ({ ...v, clienteId: e.c.pepe, pagos: [{ metodoPago: 'fiado', recibidoCentavos: 20000 }], renglones: [suelto(e.a.costal, 2000)] }),
    },
  ];

  it('la venta base pasa todas las revisiones', async () => {
    expect(await resultado(registrarVenta(base(), e.venta))).toBe('ok');
  });

  const nombres = [
    'sin terminal.venta',
    'descuento sin derecho ni autorización',
    'caja cerrada',
    'falta el corte',
    'producto que no existe',
    'fracción de pieza',
    'cero paquetes',
    'paquete que no se vende',
    'lista sin cliente',
    'lista dada de baja',
    'cotización que no existe',
    'cotización anulada',
    'cotización vendida',
    'sin existencias',
    'cobro corto',
    'cliente dado de baja',
    'pasa el límite',
  ];

  it.each(nombres.map((n, i) => [n, i] as const))('%s gana a la siguiente regla', async (_nombre, i) => {
    const lista = roturas();
    const esta = lista[i]!;
    const siguiente = lista[i + 1];
    const rotas = siguiente ? [siguiente, esta] : [esta];
    let v = base();
    for (const r of rotas) v = r.romper(v);
    const hechas = rotas.filter((r) => r.base);
    const antesDe = await e.conteo();
    for (const r of hechas) await e.ejecutar(r.base!.hacer, [NEGOCIO]);
    try {
      expect(await resultado(registrarVenta(v, e.venta))).toBe(esta.codigo);
    } finally {
      for (const r of hechas) await e.ejecutar(r.base!.deshacer, [NEGOCIO]);
    }
    expect(await e.conteo()).toEqual(antesDe);
  });
});
