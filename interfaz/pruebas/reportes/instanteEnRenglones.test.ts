// Cada renglón lleva el instante de su venta mientras siga vigente, y lo pone la
// base: se revisa después de cada camino que escribe ventas de verdad (registrar,
// cancelar, devolver, restaurar una copia y bajar el negocio de la nube), y los
// reportes sumados con esa copia dan lo mismo que los renglones en memoria.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { crearGeneradorId } from '../../src/nucleo';
import { anularVenta, devolverVenta } from '../../src/modulos/devoluciones';
import { crearClienteApi } from '../../src/modulos/nube/cliente';
import { entidadesSync, leerDocumentoSync } from '../../src/modulos/nube';
import {
  ivaPorTasa,
  leerIvaDelPeriodo,
  leerIvaSumado,
  leerRenglonesVendidos,
  leerRentabilidad,
  rentabilidadPorProducto,
  type AdaptadorReportes,
} from '../../src/modulos/reportes';
import { comandosCopias, restaurarCopiaPreparada, revisarCopia } from '../../src/modulos/respaldos';
import { almacenRestauracion, restaurarDesdeNube, type AdaptadorRestauracion } from '../../src/modulos/restauracion';
import { crearGestorSesion, llamarConAcceso } from '../../src/modulos/sincronizacion';
import { abrirHost } from '../ayudantes/host';
import { usarNubeFalsa } from '../ayudantes/usarNubeFalsa';
import { DUENO } from '../ayudantes/escenarios/caja';
import { abrirEscenarioNube, NEGOCIO as NEGOCIO_NUBE, SQL_IDS_POR_ENTIDAD } from '../ayudantes/escenarios/nube';
import { NEGOCIO, suelto } from '../ayudantes/escenarios/venta';
import { abrirEscenarioReportes, type EscenarioReportes } from './escenarioReportes';

const nube = usarNubeFalsa();

/** Renglones cuya copia no es el instante de su venta vigente (o nula si no lo está), y cuántos hay de cada clase. */
async function revisarCopias(adaptador: AdaptadorReportes): Promise<{ distintos: number; vigentes: number; sinVenta: number }> {
  const [f] = await adaptador.consultar(
    'SELECT SUM(d.venta_vigente_en IS NOT v.creado_en) AS distintos, COUNT(d.venta_vigente_en) AS vigentes, ' +
      'SUM(d.venta_vigente_en IS NULL) AS sinVenta FROM detalle_venta d ' +
      'LEFT JOIN venta v ON v.id = d.venta_id AND v.negocio_id = d.negocio_id AND v.anulado_en IS NULL',
  );
  return { distintos: Number(f?.distintos ?? 0), vigentes: Number(f?.vigentes ?? 0), sinVenta: Number(f?.sinVenta ?? 0) };
}

/** Lo sumado en la base por producto y por tasa contra lo agregado en memoria de los renglones con su venta. */
async function esperarReportesIguales(adaptador: AdaptadorReportes, negocioId: string, periodo: { desdeDia: string; hastaDia: string }) {
  const porProducto = await leerRentabilidad(adaptador, negocioId, periodo);
  expect(porProducto).toEqual(rentabilidadPorProducto(await leerRenglonesVendidos(adaptador, negocioId, periodo)));
  expect(porProducto.productos.length).toBeGreaterThan(0);
  expect(ivaPorTasa(await leerIvaSumado(adaptador, negocioId, periodo))).toEqual(ivaPorTasa(await leerIvaDelPeriodo(adaptador, negocioId, periodo)));
}

describe('el instante de la venta en sus renglones', () => {
  let e: EscenarioReportes['e'];
  let d: EscenarioReportes['d'];
  let vender: EscenarioReportes['vender'];
  let cerrar = async () => {};
  const DIA = { desdeDia: '2025-03-03', hastaDia: '2025-03-03' };

  beforeAll(async () => {
    ({ e, d, vender, cerrar } = await abrirEscenarioReportes());
  });
  afterAll(async () => {
    await cerrar();
  });

  it('registrar, cancelar y devolver la dejan al día, y restaurar una copia la trae como estaba', async () => {
    e.relojCaja.fijar('2025-03-03T15:00:00.000Z');
    const primera = await vender([suelto(e.a.frijol, 2000), suelto(e.a.refresco, 1000)], [{ metodoPago: 'efectivo', recibidoCentavos: 20000 }]);
    const cancelada = await vender([suelto(e.a.refresco, 1000)], [{ metodoPago: 'efectivo', recibidoCentavos: 2000 }]);
    expect(await revisarCopias(e.adaptador)).toEqual({ distintos: 0, vigentes: 3, sinVenta: 0 });

    e.relojCaja.fijar('2025-03-03T16:00:00.000Z');
    await anularVenta({ ...e.como(DUENO), ventaId: cancelada, motivo: 'Se equivocó de producto' }, d);
    const [renglon] = (await e.filas('SELECT id FROM detalle_venta WHERE venta_id = ? ORDER BY id', [primera])) as { id: string }[];
    await devolverVenta({ ...e.como(DUENO), ventaId: primera, renglones: [{ detalleId: renglon!.id, cantidadMilesimas: 1000 }], forma: 'efectivo' }, d);
    expect(await revisarCopias(e.adaptador)).toEqual({ distintos: 0, vigentes: 2, sinVenta: 1 });
    await esperarReportesIguales(e.adaptador, NEGOCIO, DIA);

    // Una copia de este momento; luego otra venta, que la copia no tiene.
    const comandos = comandosCopias();
    const copia = await comandos.crearCopia();
    e.relojCaja.fijar('2025-03-03T17:00:00.000Z');
    await vender([suelto(e.a.frijol, 1000)], [{ metodoPago: 'transferencia', recibidoCentavos: 3200 }]);
    expect(await revisarCopias(e.adaptador)).toEqual({ distintos: 0, vigentes: 3, sinVenta: 1 });

    const version = e.adaptador.apertura.version;
    const preparada = await revisarCopia({ comandos, origen: { nombre: copia.nombre }, negocioId: NEGOCIO, versionApp: version });
    await restaurarCopiaPreparada(
      { ...e.como(DUENO), comandos, preparada, hechaEn: new Date(copia.creadaEn).toISOString(), ultimaCopiaUsb: null },
      { usuarios: e.deps.usuarios, generarId: e.deps.generarId, reloj: e.reloj },
    );
    expect(await revisarCopias(e.adaptador)).toEqual({ distintos: 0, vigentes: 2, sinVenta: 1 });
    await esperarReportesIguales(e.adaptador, NEGOCIO, DIA);
  });
});

describe('el instante de la venta en los renglones bajados de la nube', () => {
  it('el negocio bajado a un equipo vacío trae la copia de cada renglón y los mismos reportes', async () => {
    const origen = await abrirEscenarioNube();
    const destinoHost = await abrirHost();
    const nuevoId = crearGeneradorId();
    try {
      const SHOP = { id: NEGOCIO_NUBE, nombre: 'Abarrotes La Esquina' };
      const OWNER = { id: DUENO, nombre: 'Rosa' };
      const periodo = { desdeDia: '2000-01-01', hastaDia: '2099-12-31' };
      const enOrigen = await revisarCopias(origen.adaptador);
      expect(enOrigen.distintos).toBe(0);
      expect(enOrigen.vigentes).toBeGreaterThan(0);
      expect(enOrigen.sinVenta).toBeGreaterThan(0);
      const rentabilidadOrigen = await leerRentabilidad(origen.adaptador, NEGOCIO_NUBE, periodo);

      origen.activar();
      nube().reiniciar();
      nube().crearCuenta({ correo: 'rosa@abarrotes.mx', contrasena: 'frijol-y-maiz', negocio: SHOP, usuario: { ...OWNER, rol: 'dueno' } });
      for (const entidad of entidadesSync) {
        for (const { id } of await origen.filas(SQL_IDS_POR_ENTIDAD[entidad] ?? '', [NEGOCIO_NUBE])) {
          const documento = await leerDocumentoSync(origen.adaptador, NEGOCIO_NUBE, entidad, String(id));
          if (documento) nube().sembrar(NEGOCIO_NUBE, entidad, documento.datos as Record<string, unknown>);
        }
      }
      const cliente = crearClienteApi({ urlBase: nube().urlBase });
      const guardados = new Map<string, string>();
      const gestor = crearGestorSesion({
        cliente,
        almacen: { guardar: async (n, v) => void guardados.set(n, v), leer: async (n) => guardados.get(n) ?? null, borrar: async (n) => void guardados.delete(n) },
        obtenerDispositivo: async () => ({ id: nuevoId(), nombre: 'Caja 2', plataforma: 'ubuntu', versionApp: '1.0.0' }),
        borrarDatosEquipo: async () => undefined,
      });
      try {
        expect(await gestor.iniciarSesion('rosa@abarrotes.mx', 'frijol-y-maiz')).toEqual({ ok: true });
        await destinoHost.invocar('abrir_base', { archivo: 'quelma.db' });
        const destino: AdaptadorRestauracion = {
          consultar: (sql, parametros = []) => destinoHost.invocar('consultar', { sql, parametros }),
          ejecutarLote: async (sentencias) => {
            await destinoHost.invocar('ejecutar_lote', { sentencias });
          },
        };
        let instante = Date.parse('2025-03-05T10:00:00.000Z');
        const r = await restaurarDesdeNube({
          almacen: almacenRestauracion(destino),
          descargar: (cursor) => llamarConAcceso(gestor, (token) => cliente.descargarCambiosSync(token, cursor)),
          negocio: SHOP,
          usuario: { ...OWNER, rol: 'dueno' },
          reloj: () => new Date((instante += 1000)),
          alAvanzar: () => undefined,
          registrar: () => undefined,
        });
        expect(r).toEqual({ tipo: 'restaurado', omitidos: 0 });
        expect(await revisarCopias(destino)).toEqual(enOrigen);
        expect(await leerRentabilidad(destino, NEGOCIO_NUBE, periodo)).toEqual(rentabilidadOrigen);
        await esperarReportesIguales(destino, NEGOCIO_NUBE, periodo);
      } finally {
        gestor.detener();
      }
    } finally {
      await destinoHost.cerrar();
      await origen.cerrar();
    }
  }, 60_000);
});
