// Gastos y categorías contra el host real: lo que queda en gasto,
// categoria_gasto, movimiento_efectivo, bitácora y cola, y que un rechazo no
// deje nada escrito.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { abrirCaja, hacerCorte, leerEfectivoEsperado, leerSesionAbierta } from '../../src/modulos/caja';
import {
  anularGasto,
  crearCategoriaGasto,
  darDeBajaCategoriaGasto,
  dependenciasGastos,
  editarGasto,
  leerCategoriasGasto,
  leerGastosDelMes,
  registrarGasto,
  renombrarCategoriaGasto,
  sembrarCategoriasGasto,
  type DependenciasGastos,
  type EntradaRegistrarGasto,
} from '../../src/modulos/compras';
import { armarRastro } from '../../src/nucleo';
import { abrirEscenarioCaja, DUENO, huellaCaja, NEGOCIO, resultado, type EscenarioCaja } from '../ayudantes/escenarios/caja';

// 09:00 del 3 de marzo de 2025 en la Ciudad de México.
const INICIO = '2025-03-03T15:00:00.000Z';

describe('gastos', () => {
  let e: EscenarioCaja;
  let d: DependenciasGastos;
  let luz: string;
  let renta: string;

  const sembrar = () => sembrarCategoriasGasto(e.adaptador, { negocioId: NEGOCIO, generarId: d.generarId, ahora: e.relojCaja() });
  const categoriaPorNombre = async (nombre: string) => (await leerCategoriasGasto(e.adaptador, NEGOCIO)).find((c) => c.nombre === nombre)!.id;
  const abrir = (fondoInicialCentavos: number) => abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos }, e.caja);
  const gasto = (cambios: Partial<EntradaRegistrarGasto> = {}) =>
    registrarGasto(
      {
        ...e.como(DUENO),
        fecha: '2025-03-03',
        concepto: 'Recibo de luz',
        categoriaId: luz,
        formaPago: 'efectivo',
        montoCentavos: 10000,
        saleDeCaja: true,
        ...cambios,
      },
      d,
    );
  const movimientosDe = (gastoId: string) =>
    e.filas('SELECT sesion_caja_id, monto_centavos, tipo, motivo FROM movimiento_efectivo WHERE gasto_id = ? ORDER BY rowid', [gastoId]);
  const huellaGastos = async () => {
    const [f] = await e.filas(`
      SELECT (SELECT group_concat(id || ':' || version || ':' || fecha || ':' || concepto || ':' || monto_centavos || ':' ||
                     coalesce(anulado_en, '-'), ',') FROM gasto) AS gastos,
             (SELECT group_concat(id || ':' || version || ':' || nombre || ':' || coalesce(anulado_en, '-'), ',')
                FROM categoria_gasto) AS categorias`);
    return { ...(await huellaCaja(e)), ...f };
  };

  beforeAll(async () => {
    e = await abrirEscenarioCaja();
    d = { ...dependenciasGastos(e.adaptador), reloj: e.relojCaja, generarId: e.caja.generarId };
  });
  afterAll(async () => {
    await e.cerrar();
  });
  beforeEach(async () => {
    e.activar();
    e.relojCaja.fijar(INICIO);
    await e.host.invocar('ejecutar_lote', {
      sentencias: [
        { sql: 'DELETE FROM movimiento_efectivo', parametros: [] },
        { sql: 'DELETE FROM gasto', parametros: [] },
        { sql: 'DELETE FROM categoria_gasto', parametros: [] },
      ],
    });
    await e.vaciarCaja();
    await sembrar();
    luz = await categoriaPorNombre('Luz');
    renta = await categoriaPorNombre('Renta');
  });

  describe('categorías', () => {
    it('se siembran una sola vez, en orden, con su fila de cola y sin bitácora', async () => {
      const creadas = await e.filas("SELECT id, nombre FROM categoria_gasto WHERE negocio_id = ? ORDER BY rowid", [NEGOCIO]);
      expect(creadas.map((c) => c.nombre)).toEqual([
        'Renta',
        'Luz',
        'Agua',
        'Teléfono e internet',
        'Sueldos',
        'Transporte',
        'Mantenimiento',
        'Otros',
      ]);
      const cola = await e.filas("SELECT entidad_id FROM cola_cambios WHERE entidad = 'categoria_gasto' AND operacion = 'crear'");
      expect(new Set(cola.map((c) => c.entidad_id))).toEqual(new Set(creadas.map((c) => c.id)));
      expect(await e.filas("SELECT 1 FROM bitacora_auditoria WHERE entidad = 'categoria_gasto'")).toEqual([]);

      // Todas de baja: la segunda visita no las trae de vuelta.
      for (const c of creadas) await darDeBajaCategoriaGasto({ ...e.como(DUENO), categoriaId: String(c.id), motivo: 'No la uso' }, d);
      const antes = await huellaGastos();
      expect(await sembrar()).toBe(false);
      expect(await huellaGastos()).toEqual(antes);
      expect(await leerCategoriasGasto(e.adaptador, NEGOCIO)).toEqual([]);
    });

    it('el nombre es único entre las activas sin importar mayúsculas', async () => {
      const antes = await huellaGastos();
      expect(await resultado(crearCategoriaGasto({ ...e.como(DUENO), nombre: '  luz ' }, d))).toBe('categoria_repetida');
      expect(await resultado(crearCategoriaGasto({ ...e.como(DUENO), nombre: ' ' }, d))).toBe('nombre_invalido');
      expect(await resultado(crearCategoriaGasto({ ...e.como(DUENO), nombre: 'x'.repeat(81) }, d))).toBe('nombre_invalido');
      expect(await resultado(renombrarCategoriaGasto({ ...e.como(DUENO), categoriaId: luz, nombre: 'RENTA' }, d))).toBe('categoria_repetida');
      expect(await resultado(crearCategoriaGasto({ ...e.como(e.vendedor), nombre: 'Gas' }, d))).toBe('sin_permiso');
      expect(await huellaGastos()).toEqual(antes);

      // Solo cambiar mayúsculas es un cambio; el mismo nombre exacto no escribe nada.
      await renombrarCategoriaGasto({ ...e.como(DUENO), categoriaId: luz, nombre: 'Luz' }, d);
      expect(await huellaGastos()).toEqual(antes);
      await renombrarCategoriaGasto({ ...e.como(DUENO), categoriaId: luz, nombre: 'luz' }, d);
      const [bitacora] = await e.filas(
        "SELECT valor_anterior, valor_nuevo FROM bitacora_auditoria WHERE accion = 'editar_categoria_gasto' AND entidad_id = ?",
        [luz],
      );
      expect(bitacora).toEqual({ valor_anterior: '{"nombre":"Luz"}', valor_nuevo: '{"nombre":"luz"}' });

      // Una dada de baja deja libre su nombre, y ya no se puede usar.
      await darDeBajaCategoriaGasto({ ...e.como(DUENO), categoriaId: renta, motivo: 'Ya no rento' }, d);
      const { id } = await crearCategoriaGasto({ ...e.como(DUENO), nombre: 'renta' }, d);
      expect((await leerCategoriasGasto(e.adaptador, NEGOCIO)).map((c) => c.nombre)).toContain('renta');
      expect(id).not.toBe(renta);
      expect(await resultado(gasto({ categoriaId: renta, saleDeCaja: false }))).toBe('categoria_no_encontrada');
      expect(await resultado(renombrarCategoriaGasto({ ...e.como(DUENO), categoriaId: renta, nombre: 'Otra' }, d))).toBe(
        'categoria_no_encontrada',
      );
      expect(await resultado(darDeBajaCategoriaGasto({ ...e.como(DUENO), categoriaId: luz, motivo: '  ' }, d))).toBe('motivo_requerido');
    });
  });

  describe('del cajón', () => {
    it('sin sesión abierta o sin efectivo bastante no escribe nada', async () => {
      const antes = await huellaGastos();
      expect(await resultado(gasto())).toBe('caja_cerrada');
      expect(await huellaGastos()).toEqual(antes);

      await abrir(5000);
      const conCaja = await huellaGastos();
      expect(await resultado(gasto({ montoCentavos: 5001 }))).toBe('efectivo_insuficiente');
      expect(await huellaGastos()).toEqual(conCaja);
    });

    it('sale de la sesión abierta, se ajusta al editar y regresa al anular', async () => {
      const { sesionId } = await abrir(15000);
      const { gastoId } = await gasto({ concepto: '  Recibo de luz ' });
      expect(await movimientosDe(gastoId)).toEqual([
        { sesion_caja_id: sesionId, monto_centavos: -10000, tipo: 'salida', motivo: 'Gasto: Recibo de luz' },
      ]);
      expect(await leerEfectivoEsperado(e.adaptador, NEGOCIO, sesionId)).toBe(5000);
      const [bitacora] = await e.filas("SELECT valor_nuevo FROM bitacora_auditoria WHERE accion = 'registrar_gasto' AND entidad_id = ?", [
        gastoId,
      ]);
      expect(JSON.parse(String(bitacora!.valor_nuevo))).toEqual({ montoCentavos: '10000', formaPago: 'efectivo', saleDeCaja: 'si' });
      expect(await e.filas("SELECT operacion FROM cola_cambios WHERE entidad = 'gasto' AND entidad_id = ?", [gastoId])).toEqual([
        { operacion: 'crear' },
      ]);

      const editar = (montoCentavos: number, concepto = 'Recibo de luz') =>
        editarGasto({ ...e.como(DUENO), gastoId, fecha: '2025-03-03', concepto, categoriaId: luz, montoCentavos }, d);
      // Quedan 50.00: subir 50.01 no cabe.
      const antes = await huellaGastos();
      expect(await resultado(editar(15001))).toBe('efectivo_insuficiente');
      expect(await huellaGastos()).toEqual(antes);

      await editar(15000);
      await editar(8000, 'Luz de marzo');
      expect((await movimientosDe(gastoId)).slice(1)).toEqual([
        { sesion_caja_id: sesionId, monto_centavos: -5000, tipo: 'salida', motivo: 'Ajuste del gasto: Recibo de luz' },
        { sesion_caja_id: sesionId, monto_centavos: 7000, tipo: 'entrada', motivo: 'Ajuste del gasto: Luz de marzo' },
      ]);
      expect(await leerEfectivoEsperado(e.adaptador, NEGOCIO, sesionId)).toBe(7000);

      // Se corta; anular pide una sesión abierta ahora y el dinero entra en ella.
      await hacerCorte({ ...e.como(e.cajera), contadoCentavos: 7000 }, e.caja);
      expect(await resultado(anularGasto({ ...e.como(DUENO), gastoId, motivo: 'Se pagó dos veces' }, d))).toBe('caja_cerrada');
      const { sesionId: nueva } = await abrir(0);
      await anularGasto({ ...e.como(DUENO), gastoId, motivo: 'Se pagó dos veces' }, d);
      expect((await movimientosDe(gastoId)).at(-1)).toEqual({
        sesion_caja_id: nueva,
        monto_centavos: 8000,
        tipo: 'entrada',
        motivo: 'Anulación del gasto: Luz de marzo',
      });
      expect(await resultado(anularGasto({ ...e.como(DUENO), gastoId, motivo: 'Otra vez' }, d))).toBe('gasto_anulado');
      expect(await resultado(editar(9000))).toBe('gasto_anulado');
      expect(await e.filas("SELECT operacion FROM cola_cambios WHERE entidad = 'gasto' AND entidad_id = ? ORDER BY rowid", [gastoId])).toEqual(
        [{ operacion: 'crear' }, { operacion: 'actualizar' }, { operacion: 'actualizar' }, { operacion: 'actualizar' }],
      );
    });
  });

  it('un lote que anula un gasto ya anulado se deshace entero, dinero incluido', async () => {
    const { sesionId } = await abrir(20000);
    const { gastoId } = await gasto();
    const anulacion = (motivo: string) => ({ negocioId: NEGOCIO, gastoId, anuladoEn: e.relojCaja(), anuladoPor: DUENO, motivo });
    const regreso = () => ({
      id: d.generarId(),
      negocioId: NEGOCIO,
      sesionCajaId: sesionId,
      usuarioId: DUENO,
      gastoId,
      montoCentavos: 10000,
      tipo: 'entrada' as const,
      motivo: 'Anulación del gasto: Recibo de luz',
      creadoEn: e.relojCaja(),
    });
    const rastro = () => armarRastro(e.como(DUENO), d, { accion: 'anular_gasto', entidad: 'gasto', entidadId: gastoId, operacion: 'actualizar' });
    // Dos pantallas que leyeron el gasto vivo y anulan a la vez.
    await d.repositorio.guardarAnulacionGasto(anulacion('Primera'), regreso(), rastro());
    const antes = await huellaGastos();
    await expect(d.repositorio.guardarAnulacionGasto(anulacion('Segunda'), regreso(), rastro())).rejects.toBeTruthy();
    expect(await huellaGastos()).toEqual(antes);
    expect(await leerEfectivoEsperado(e.adaptador, NEGOCIO, sesionId)).toBe(20000);
  });

  it('una transferencia o un pago de la bolsa nunca tocan el cajón', async () => {
    expect(await resultado(gasto({ formaPago: 'transferencia', saleDeCaja: true }))).toBe('sale_de_caja_invalido');
    const { gastoId } = await gasto({ formaPago: 'transferencia', saleDeCaja: false, montoCentavos: 250050 });
    const { gastoId: bolsa } = await gasto({ saleDeCaja: false });
    // Con la caja cerrada se edita el monto y se anula sin pedir sesión.
    await editarGasto({ ...e.como(DUENO), gastoId, fecha: '2025-03-03', concepto: 'Renta', categoriaId: renta, montoCentavos: 300000 }, d);
    await anularGasto({ ...e.como(DUENO), gastoId, motivo: 'Error' }, d);
    await anularGasto({ ...e.como(DUENO), gastoId: bolsa, motivo: 'Error' }, d);
    expect(await e.filas('SELECT 1 FROM movimiento_efectivo')).toEqual([]);
    const [b] = await e.filas("SELECT valor_anterior, valor_nuevo FROM bitacora_auditoria WHERE accion = 'editar_gasto' AND entidad_id = ?", [
      gastoId,
    ]);
    expect(JSON.parse(String(b!.valor_anterior))).toEqual({ concepto: 'Recibo de luz', categoria: 'Luz', montoCentavos: '250050' });
    expect(JSON.parse(String(b!.valor_nuevo))).toEqual({ concepto: 'Renta', categoria: 'Renta', montoCentavos: '300000' });
  });

  it('valida antes de escribir', async () => {
    await abrir(100000);
    const antes = await huellaGastos();
    const casos: [Partial<EntradaRegistrarGasto>, string][] = [
      [{ montoCentavos: 0 }, 'monto_invalido'],
      [{ montoCentavos: 10.5 }, 'monto_invalido'],
      [{ concepto: '   ' }, 'concepto_invalido'],
      [{ concepto: 'x'.repeat(121) }, 'concepto_invalido'],
      [{ fecha: '2025-03-04' }, 'fecha_invalida'],
      [{ fecha: '2025-01-30' }, 'fecha_invalida'],
      [{ categoriaId: 'no-existe' }, 'categoria_no_encontrada'],
      [{ actorId: e.vendedor }, 'sin_permiso'],
    ];
    for (const [cambios, codigo] of casos) expect([cambios, await resultado(gasto(cambios))]).toEqual([cambios, codigo]);
    expect(await huellaGastos()).toEqual(antes);
    expect(await resultado(gasto({ fecha: '2025-01-31', concepto: 'x'.repeat(120) }))).toBe('ok');
    expect(await resultado(anularGasto({ ...e.como(DUENO), gastoId: 'no-existe', motivo: 'x' }, d))).toBe('gasto_no_encontrado');
  });

  it('un gasto viejo se corrige sin tocar su día; cambiar el día pide el rango', async () => {
    const { gastoId } = await gasto({ fecha: '2025-02-01', saleDeCaja: false });
    e.relojCaja.fijar('2025-04-15T15:00:00.000Z');
    const cambio = (fecha: string) =>
      editarGasto({ ...e.como(DUENO), gastoId, fecha, concepto: 'Luz de enero', categoriaId: luz, montoCentavos: 10000 }, d);
    expect(await resultado(cambio('2025-02-02'))).toBe('fecha_invalida');
    await cambio('2025-02-01');
    expect(await e.filas('SELECT concepto, fecha, version FROM gasto WHERE id = ?', [gastoId])).toEqual([
      { concepto: 'Luz de enero', fecha: '2025-02-01', version: 2 },
    ]);
    // Nada distinto: nada escrito.
    const antes = await huellaGastos();
    await cambio('2025-02-01');
    expect(await huellaGastos()).toEqual(antes);
  });

  it('el mes se lee del día más nuevo al más viejo con el total de los vigentes', async () => {
    const { gastoId: a } = await gasto({ fecha: '2025-03-01', saleDeCaja: false, montoCentavos: 1000 });
    const { gastoId: b } = await gasto({ fecha: '2025-03-02', saleDeCaja: false, montoCentavos: 2000, categoriaId: renta });
    const { gastoId: c } = await gasto({ fecha: '2025-03-02', saleDeCaja: false, montoCentavos: 4000 });
    await gasto({ fecha: '2025-02-28', saleDeCaja: false, montoCentavos: 8000 });
    await anularGasto({ ...e.como(DUENO), gastoId: c, motivo: 'Repetido' }, d);
    await darDeBajaCategoriaGasto({ ...e.como(DUENO), categoriaId: renta, motivo: 'Ya no' }, d);
    const mes = await leerGastosDelMes(e.adaptador, NEGOCIO, '2025-03');
    expect(mes.gastos.map((g) => g.id)).toEqual([c, b, a]);
    expect(mes.totalCentavos).toBe(3000);
    expect(mes.gastos[1]).toMatchObject({ categoria: 'Renta', usuario: 'Rosa', anuladoEn: null });
    expect(mes.gastos[0]).toMatchObject({ motivoAnulacion: 'Repetido' });
    expect(await leerSesionAbierta(e.adaptador, NEGOCIO)).toBeNull();
  });
});
