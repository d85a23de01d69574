// Cotizaciones contra el host real: vigencia por día del negocio, folio,
// precios guardados y de hoy, estados, edición, renovación, anulación y la
// venta que la usa con `registrarVenta`.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import {
  anularCotizacion,
  crearCotizacion,
  editarCotizacion,
  leerCotizaciones,
  leerCotizacionParaVenta,
  renovarCotizacion,
  repositorioCotizaciones,
  vigenciaPorOmision,
  type DatosCotizacion,
  type EstadoCotizacion,
  type RenglonPedido,
} from '../../src/modulos/cotizaciones';
import { registrarVenta } from '../../src/modulos/ventas/registrar';
import { zonaHorariaNegocio } from '../../src/nucleo';
import { DUENO, resultado } from '../ayudantes/escenarios/caja';
import { NEGOCIO } from '../ayudantes/escenarios/venta';
import { abrirEscenarioCotizaciones, caja, INICIO, pieza, type EscenarioCotizaciones } from '../ayudantes/escenarios/cotizaciones';

describe('cotizaciones', () => {
  let e: EscenarioCotizaciones;

  beforeAll(async () => {
    e = await abrirEscenarioCotizaciones();
  });
  afterAll(async () => {
    await e?.cerrar();
  });
  beforeEach(() => {
    e.activar();
    e.relojCaja.fijar(INICIO);
  });

  const datos = (extra: Partial<DatosCotizacion> = {}): DatosCotizacion => ({
    clienteId: null,
    nombreCliente: null,
    vigenteHasta: '2025-03-10',
    nota: null,
    renglones: [pieza(e.a.refresco, 5000)],
    ...extra,
  });
  const crear = (extra: Partial<DatosCotizacion> = {}, actor = DUENO) => crearCotizacion({ ...e.como(actor), ...datos(extra) }, e.cot);
  const renglones = (cotizacionId: string) =>
    e.filas(
      'SELECT id, articulo_id, nombre_articulo, cantidad_milesimas, precio_unitario_centavos, presentacion_id, presentacion_cantidad, ' +
        'presentacion_precio_centavos, importe_centavos, iva_puntos_base, motivo_anulacion, version FROM renglon_cotizacion ' +
        'WHERE cotizacion_id = ? ORDER BY creado_en, id',
      [cotizacionId],
    );
  const vivos = async (cotizacionId: string) => (await renglones(cotizacionId)).filter((r) => r.motivo_anulacion === null);
  const estado = async (id: string, hoy: string): Promise<EstadoCotizacion | undefined> =>
    (await leerCotizaciones(e.adaptador, NEGOCIO, hoy)).find((c) => c.id === id)?.estado;
  const pedidosDe = async (id: string): Promise<RenglonPedido[]> =>
    (await vivos(id)).map((r) => ({
      id: r.id as string,
      articuloId: r.articulo_id as string,
      presentacionId: (r.presentacion_id as string | null) ?? null,
      cantidad: (r.presentacion_cantidad as number | null) ?? (r.cantidad_milesimas as number),
    }));
  const ponerPrecio = (articuloId: string, centavos: number) =>
    e.ejecutar('UPDATE articulo SET precio_centavos = ?, version = version + 1 WHERE id = ?', [centavos, articuloId]);

  describe('vigencia por día del negocio', () => {
    // 05:30 UTC del 4 de marzo todavía es 3 de marzo en la Ciudad de México; 06:30 UTC ya es 4.
    it.each([
      ['2025-03-04T05:30:00.000Z', '2025-03-03', 'ok'],
      ['2025-03-04T05:30:00.000Z', '2026-03-03', 'ok'],
      ['2025-03-04T05:30:00.000Z', '2026-03-04', 'vigencia_invalida'],
      ['2025-03-04T05:30:00.000Z', '2025-03-02', 'vigencia_invalida'],
      ['2025-03-04T06:30:00.000Z', '2025-03-03', 'vigencia_invalida'],
      ['2025-03-04T06:30:00.000Z', '2026-03-04', 'ok'],
      ['2025-03-04T06:30:00.000Z', '2025-02-30', 'vigencia_invalida'],
      ['2025-03-04T06:30:00.000Z', '4/3/2025', 'vigencia_invalida'],
    ])('a las %s, hasta %s: %s', async (instante, vigenteHasta, esperado) => {
      e.relojCaja.fijar(instante);
      const antes = await e.huellaCotizaciones();
      expect(await resultado(crear({ vigenteHasta }))).toBe(esperado);
      if (esperado !== 'ok') expect(await e.huellaCotizaciones()).toEqual(antes);
    });

    it('la vigencia por omisión son 7 días desde hoy del negocio, y al octavo está vencida', async () => {
      expect(vigenciaPorOmision('2025-03-04T05:30:00.000Z', zonaHorariaNegocio)).toBe('2025-03-10');
      expect(vigenciaPorOmision('2025-03-04T06:30:00.000Z', zonaHorariaNegocio)).toBe('2025-03-11');
      const { id } = await crear({ vigenteHasta: vigenciaPorOmision(INICIO, zonaHorariaNegocio) });
      expect(await estado(id, '2025-03-10')).toBe('vigente');
      expect(await estado(id, '2025-03-11')).toBe('vencida');
    });
  });

  describe('crear', () => {
    it('numera con el más alto + 1, pone precios de hoy sin promociones y deja bitácora y cola', async () => {
      const [previo] = await e.filas('SELECT max(folio) AS f FROM cotizacion WHERE negocio_id = ?', [NEGOCIO]);
      const r = await crear({
        clienteId: e.c.mayoreo,
        nombreCliente: 'Se ignora con cliente',
        nota: '  Entrega el lunes  ',
        // Refresco de lista a 17 pesos, una caja de 12 a 200, galleta sin su 20 % de promoción.
        renglones: [pieza(e.a.refresco, 3000), caja(e.a.refresco, e.a.cajaRefresco, 2), pieza(e.a.galleta, 2000)],
      });
      expect(r.folio).toBe((previo!.f as number) + 1);
      const [c] = await e.filas('SELECT folio, usuario_id, cliente_id, nombre_cliente, nota, total_centavos, vigente_hasta FROM cotizacion WHERE id = ?', [r.id]);
      expect(c).toEqual({
        folio: r.folio,
        usuario_id: DUENO,
        cliente_id: e.c.mayoreo,
        nombre_cliente: null,
        nota: 'Entrega el lunes',
        total_centavos: 5100 + 40000 + 3000,
        vigente_hasta: '2025-03-10',
      });
      expect(await vivos(r.id)).toEqual([
        expect.objectContaining({ cantidad_milesimas: 3000, precio_unitario_centavos: 1700, importe_centavos: 5100, iva_puntos_base: 1600 }),
        expect.objectContaining({ cantidad_milesimas: 24000, presentacion_cantidad: 2, presentacion_precio_centavos: 20000, importe_centavos: 40000 }),
        expect.objectContaining({ cantidad_milesimas: 2000, precio_unitario_centavos: 1500, importe_centavos: 3000 }),
      ]);
      expect(await e.filas('SELECT accion, entidad, valor_nuevo FROM bitacora_auditoria WHERE entidad_id = ?', [r.id])).toEqual([
        { accion: 'crear_cotizacion', entidad: 'cotizacion', valor_nuevo: JSON.stringify({ totalCentavos: '48100', vigenteHasta: '2025-03-10' }) },
      ]);
      expect(await e.filas("SELECT operacion FROM cola_cambios WHERE entidad = 'cotizacion' AND entidad_id = ?", [r.id])).toEqual([
        { operacion: 'crear' },
      ]);
      // Sin cliente, el nombre suelto se guarda recortado.
      const suelta = await crear({ nombreCliente: '  Don Beto  ' });
      const [s] = await e.filas('SELECT folio, nombre_cliente FROM cotizacion WHERE id = ?', [suelta.id]);
      expect(s).toEqual({ folio: r.folio + 1, nombre_cliente: 'Don Beto' });
    });

    it('un lote que falla no gasta folio ni deja nada', async () => {
      const [previo] = await e.filas('SELECT max(folio) AS f FROM cotizacion WHERE negocio_id = ?', [NEGOCIO]);
      const antes = await e.huellaCotizaciones();
      const averiado = {
        consultar: e.adaptador.consultar.bind(e.adaptador),
        // La última sentencia rompe una regla de la tabla: el lote entero se deshace.
        ejecutarLote: (sentencias: Parameters<typeof e.adaptador.ejecutarLote>[0]) =>
          e.adaptador.ejecutarLote([...sentencias, { sql: 'INSERT INTO cotizacion (id) VALUES (NULL)', parametros: [] }]),
      };
      const rota = { ...e.cot, repositorio: repositorioCotizaciones(averiado) };
      await expect(crearCotizacion({ ...e.como(DUENO), ...datos() }, rota)).rejects.toBeTruthy();
      expect(await e.huellaCotizaciones()).toEqual(antes);
      expect((await crear()).folio).toBe((previo!.f as number) + 1);
    });

    it.each([
      ['sin renglones', { renglones: [] }, 'cotizacion_vacia'],
      ['el mismo producto dos veces', { renglones: [pieza(e0('refresco'), 1000), pieza(e0('refresco'), 2000)] }, 'renglon_repetido'],
      ['cantidad 0', { renglones: [pieza(e0('frijol'), 0)] }, 'cantidad_invalida'],
      ['cantidad con fracción de milésima', { renglones: [pieza(e0('frijol'), 1.5)] }, 'cantidad_invalida'],
      ['media pieza', { renglones: [pieza(e0('refresco'), 1500)] }, 'cantidad_fraccion'],
      ['un producto dado de baja', { renglones: [pieza(e0('viejo'), 1000)] }, 'producto_no_encontrado'],
      ['un paquete que no se vende', { renglones: [caja(e0('refresco'), e0('tarima'), 1)] }, 'presentacion_no_encontrada'],
      ['un id de renglón ajeno', { renglones: [pieza(e0('refresco'), 1000, 'no-existe')] }, 'renglon_no_encontrado'],
      ['un cliente dado de baja', { clienteId: c0('baja') }, 'cliente_no_encontrado'],
      ['un nombre de 81', { nombreCliente: 'x'.repeat(81) }, 'nombre_invalido'],
      ['una nota de 201', { nota: 'x'.repeat(201) }, 'nota_invalida'],
    ] as const)('rechaza %s sin escribir nada', async (_caso, extra, codigo) => {
      const antes = await e.huellaCotizaciones();
      expect(await resultado(crear(resolver(extra) as Partial<DatosCotizacion>))).toBe(codigo);
      expect(await e.huellaCotizaciones()).toEqual(antes);
    });

    it('quien no tiene el permiso no crea', async () => {
      const antes = await e.huellaCotizaciones();
      expect(await resultado(crear({}, e.bodeguero))).toBe('sin_permiso');
      expect(await e.huellaCotizaciones()).toEqual(antes);
    });
  });

  describe('editar, renovar y anular', () => {
    it('si otra pantalla la anula entre la lectura y el guardado, la edición falla y no cambia nada', async () => {
      const { id } = await crear({ renglones: [pieza(e.a.refresco, 5000), pieza(e.a.galleta, 1000)] });
      const pedidos = await pedidosDe(id);
      const repositorio = e.cot.repositorio;
      const cot = {
        ...e.cot,
        repositorio: {
          ...repositorio,
          async guardarCotizacion(g: Parameters<typeof repositorio.guardarCotizacion>[0]) {
            await e.adaptador.ejecutarLote([
              {
                sql: "UPDATE cotizacion SET anulado_en = ?, anulado_por = ?, motivo_anulacion = 'Otra pantalla' WHERE id = ?",
                parametros: [INICIO, DUENO, id],
              },
            ]);
            return repositorio.guardarCotizacion(g);
          },
        },
      };
      const renglonesAntes = await renglones(id);
      await expect(
        editarCotizacion({ ...e.como(DUENO), ...datos({ renglones: [{ ...pedidos[0]!, cantidad: 9000 }] }), cotizacionId: id, preciosDeHoy: false }, cot),
      ).rejects.toBeDefined();
      expect(await renglones(id)).toEqual(renglonesAntes);
    });

    it('cambiar solo la nota respeta los precios guardados; cambiar de cliente pone los de hoy con su lista', async () => {
      const { id } = await crear({ renglones: [pieza(e.a.refresco, 5000), pieza(e.a.galleta, 1000)] });
      await ponerPrecio(e.a.refresco, 2000);
      try {
        const pedidos = await pedidosDe(id);
        await editarCotizacion({ ...e.como(DUENO), ...datos({ nota: 'Solo la nota', renglones: pedidos }), cotizacionId: id, preciosDeHoy: false }, e.cot);
        expect((await vivos(id)).map((r) => [r.precio_unitario_centavos, r.version])).toEqual([
          [1850, 1],
          [1500, 1],
        ]);
        // Más piezas a precio guardado siguen con él; el producto cuyo precio subió también.
        await editarCotizacion(
          { ...e.como(DUENO), ...datos({ renglones: [{ ...pedidos[0]!, cantidad: 6000 }, pedidos[1]!] }), cotizacionId: id, preciosDeHoy: false },
          e.cot,
        );
        expect((await vivos(id))[0]).toEqual(expect.objectContaining({ cantidad_milesimas: 6000, precio_unitario_centavos: 1850, version: 2 }));
        await editarCotizacion(
          { ...e.como(DUENO), ...datos({ clienteId: e.c.mayoreo, renglones: await pedidosDe(id) }), cotizacionId: id, preciosDeHoy: false },
          e.cot,
        );
        expect((await vivos(id)).map((r) => r.precio_unitario_centavos)).toEqual([1700, 1500]);
        const [c] = await e.filas('SELECT total_centavos, version FROM cotizacion WHERE id = ?', [id]);
        expect(c).toEqual({ total_centavos: 6 * 1700 + 1500, version: 4 });
      } finally {
        await ponerPrecio(e.a.refresco, 1850);
      }
    });

    it('quitar, cambiar y agregar renglones; editar sin cambios no escribe nada', async () => {
      const { id } = await crear({ renglones: [pieza(e.a.refresco, 2000), pieza(e.a.galleta, 1000)] });
      const [refresco, galleta] = await pedidosDe(id);
      const antes = await e.huellaCotizaciones();
      await editarCotizacion({ ...e.como(DUENO), ...datos({ renglones: [refresco!, galleta!] }), cotizacionId: id, preciosDeHoy: false }, e.cot);
      expect(await e.huellaCotizaciones()).toEqual(antes);

      await editarCotizacion(
        {
          ...e.como(DUENO),
          ...datos({ renglones: [{ ...refresco!, cantidad: 3000 }, caja(e.a.refresco, e.a.sixRefresco, 1)] }),
          cotizacionId: id,
          preciosDeHoy: false,
        },
        e.cot,
      );
      const todos = await renglones(id);
      expect(todos).toHaveLength(3);
      expect(todos.find((r) => r.id === galleta!.id)).toEqual(expect.objectContaining({ motivo_anulacion: 'Se quitó de la cotización', version: 2 }));
      // El six no tiene precio propio: cuesta seis piezas.
      expect(await vivos(id)).toEqual([
        expect.objectContaining({ id: refresco!.id, cantidad_milesimas: 3000, importe_centavos: 5550 }),
        expect.objectContaining({ cantidad_milesimas: 6000, presentacion_cantidad: 1, presentacion_precio_centavos: null, importe_centavos: 11100 }),
      ]);
      expect(await e.filas('SELECT accion, valor_anterior, valor_nuevo FROM bitacora_auditoria WHERE entidad_id = ? ORDER BY rowid', [id])).toEqual([
        expect.objectContaining({ accion: 'crear_cotizacion' }),
        {
          accion: 'editar_cotizacion',
          valor_anterior: JSON.stringify({ totalCentavos: '5200', vigenteHasta: '2025-03-10' }),
          valor_nuevo: JSON.stringify({ totalCentavos: '16650', vigenteHasta: '2025-03-10' }),
        },
      ]);
    });

    it('un producto dado de baja se queda mientras no cambie y no se pidan precios de hoy', async () => {
      const { id } = await crear({ renglones: [pieza(e.a.jabon, 1000), pieza(e.a.refresco, 1000)] });
      await e.ejecutar("UPDATE articulo SET anulado_en = ?, anulado_por = ?, motivo_anulacion = 'Baja' WHERE id = ?", [INICIO, DUENO, e.a.jabon]);
      try {
        const [jabon, refresco] = await pedidosDe(id);
        const editar = (r: RenglonPedido[], preciosDeHoy: boolean, nota: string) =>
          resultado(editarCotizacion({ ...e.como(DUENO), ...datos({ renglones: r, nota }), cotizacionId: id, preciosDeHoy }, e.cot));
        expect(await editar([jabon!, refresco!], false, 'sigue')).toBe('ok');
        const antes = await e.huellaCotizaciones();
        expect(await editar([{ ...jabon!, cantidad: 2000 }, refresco!], false, 'otra')).toBe('producto_no_encontrado');
        expect(await editar([jabon!, refresco!], true, 'otra')).toBe('producto_no_encontrado');
        expect(await e.huellaCotizaciones()).toEqual(antes);
      } finally {
        await e.ejecutar('UPDATE articulo SET anulado_en = NULL, anulado_por = NULL, motivo_anulacion = NULL WHERE id = ?', [e.a.jabon]);
      }
    });

    it('renovar una vencida la deja vigente hasta hoy + 7 a precios de hoy', async () => {
      const { id } = await crear({ vigenteHasta: '2025-03-04' });
      await ponerPrecio(e.a.refresco, 1600);
      try {
        e.relojCaja.fijar('2025-03-06T15:00:00.000Z');
        expect(await estado(id, '2025-03-06')).toBe('vencida');
        await renovarCotizacion({ ...e.como(DUENO), cotizacionId: id }, e.cot);
        const [c] = await e.filas('SELECT vigente_hasta, total_centavos FROM cotizacion WHERE id = ?', [id]);
        expect(c).toEqual({ vigente_hasta: '2025-03-13', total_centavos: 8000 });
        expect(await estado(id, '2025-03-06')).toBe('vigente');
        const [b] = await e.filas("SELECT accion FROM bitacora_auditoria WHERE entidad_id = ? AND accion <> 'crear_cotizacion'", [id]);
        expect(b).toEqual({ accion: 'renovar_cotizacion' });
      } finally {
        await ponerPrecio(e.a.refresco, 1850);
      }
    });

    it('una anulada queda final: no se edita, no se renueva ni se vuelve a anular', async () => {
      const { id } = await crear();
      expect(await resultado(anularCotizacion({ ...e.como(DUENO), cotizacionId: id, motivo: '   ' }, e.cot))).toBe('motivo_requerido');
      await anularCotizacion({ ...e.como(DUENO), cotizacionId: id, motivo: ' Ya no la quiso ' }, e.cot);
      const [c] = await e.filas('SELECT anulado_por, motivo_anulacion FROM cotizacion WHERE id = ?', [id]);
      expect(c).toEqual({ anulado_por: DUENO, motivo_anulacion: 'Ya no la quiso' });
      expect(await estado(id, '2025-03-03')).toBe('anulada');
      const antes = await e.huellaCotizaciones();
      const pedidos = await pedidosDe(id);
      expect(
        await Promise.all([
          resultado(editarCotizacion({ ...e.como(DUENO), ...datos({ renglones: pedidos }), cotizacionId: id, preciosDeHoy: false }, e.cot)),
          resultado(renovarCotizacion({ ...e.como(DUENO), cotizacionId: id }, e.cot)),
          resultado(anularCotizacion({ ...e.como(DUENO), cotizacionId: id, motivo: 'Otra vez' }, e.cot)),
          resultado(renovarCotizacion({ ...e.como(DUENO), cotizacionId: 'no-existe' }, e.cot)),
        ]),
      ).toEqual(['cotizacion_anulada', 'cotizacion_anulada', 'cotizacion_anulada', 'cotizacion_no_encontrada']);
      expect(await e.huellaCotizaciones()).toEqual(antes);
    });
  });

  describe('de cotización a venta', () => {
    it('se vende con sus precios por la venta real, queda vendida y se rechaza otra vez; al cancelar la venta vuelve a vigente', async () => {
      await e.asegurarSesion();
      // 5 refrescos a 18.50 y una caja a 200; después suben a 20 y 220.
      const { id, folio } = await crear({ renglones: [pieza(e.a.refresco, 5000), caja(e.a.refresco, e.a.cajaRefresco, 1)] });
      await ponerPrecio(e.a.refresco, 2000);
      await e.ejecutar('UPDATE presentacion SET precio_centavos = 22000 WHERE id = ?', [e.a.cajaRefresco]);
      try {
        const leida = await leerCotizacionParaVenta(NEGOCIO, id, e.cot);
        if (leida.tipo !== 'lista') throw new Error(leida.mensaje);
        expect(leida.venta.numero).toBe(`C-${String(folio).padStart(7, '0')}`);
        const venta = await registrarVenta(
          { ...e.como(e.cajera), ...leida.venta, pagos: [{ metodoPago: 'efectivo', recibidoCentavos: 50000 }] },
          e.venta,
        );
        expect(venta.venta.totalCentavos).toBe(5 * 1850 + 20000);
        expect(await estado(id, '2025-03-03')).toBe('vendida');

        const antes = await e.huellaCotizaciones();
        expect(await leerCotizacionParaVenta(NEGOCIO, id, e.cot)).toEqual({ tipo: 'rechazada', mensaje: 'Esa cotización ya se vendió.' });
        expect(
          await resultado(registrarVenta({ ...e.como(e.cajera), ...leida.venta, pagos: [{ metodoPago: 'efectivo', recibidoCentavos: 50000 }] }, e.venta)),
        ).toBe('cotizacion_vendida');
        expect(await resultado(renovarCotizacion({ ...e.como(DUENO), cotizacionId: id }, e.cot))).toBe('cotizacion_vendida');
        expect(await resultado(anularCotizacion({ ...e.como(DUENO), cotizacionId: id, motivo: 'x' }, e.cot))).toBe('cotizacion_vendida');
        expect(await e.huellaCotizaciones()).toEqual(antes);

        await e.ejecutar("UPDATE venta SET anulado_en = ?, anulado_por = ?, motivo_anulacion = 'Se equivocó' WHERE id = ?", [INICIO, DUENO, venta.venta.id]);
        expect(await estado(id, '2025-03-03')).toBe('vigente');
        expect(await estado(id, '2025-03-11')).toBe('vencida');
      } finally {
        await ponerPrecio(e.a.refresco, 1850);
        await e.ejecutar('UPDATE presentacion SET precio_centavos = 20000 WHERE id = ?', [e.a.cajaRefresco]);
      }
    });

    it('una anulada no se lleva a la terminal', async () => {
      expect(await leerCotizacionParaVenta(NEGOCIO, e.q.anulada, e.cot)).toEqual({
        tipo: 'rechazada',
        mensaje: 'Esa cotización ya no existe o está anulada.',
      });
      expect(await leerCotizacionParaVenta(NEGOCIO, 'no-existe', e.cot)).toEqual({
        tipo: 'rechazada',
        mensaje: 'Esa cotización ya no existe o está anulada.',
      });
    });
  });

  // Las tablas de casos se arman antes de abrir el host: los ids se resuelven al correr.
  function e0(clave: keyof EscenarioCotizaciones['a']): string {
    return `@a:${clave}`;
  }
  function c0(clave: keyof EscenarioCotizaciones['c']): string {
    return `@c:${clave}`;
  }
  function resolver(valor: unknown): unknown {
    if (typeof valor === 'string' && valor.startsWith('@')) {
      const [, tabla, clave] = /^@(a|c):(.*)$/.exec(valor) ?? [];
      return (e[tabla as 'a' | 'c'] as Record<string, string>)[clave!];
    }
    if (Array.isArray(valor)) return valor.map(resolver);
    if (valor !== null && typeof valor === 'object') return Object.fromEntries(Object.entries(valor).map(([k, v]) => [k, resolver(v)]));
    return valor;
  }
});
