// Las recargas de la terminal sobre el host real: después de cada paso se lee
// solo lo que ese paso cambió, y lo que queda es lo mismo que daría leerlo todo
// otra vez. El catálogo entero no se vuelve a leer en ninguno.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { abrirCaja, hacerCorte } from '../../../src/modulos/caja';
import { crearCliente, dependenciasClientes } from '../../../src/modulos/clientes';
import { registrarVenta } from '../../../src/modulos/ventas/registrar';
import {
  cargarDatosTerminal,
  guardarTicketEspera,
  recargarTerminal,
  resolverTicketEspera,
  type CambioTerminal,
  type DatosTerminal,
} from '../../../src/modulos/ventas/terminal';
import type { AdaptadorBase } from '../../../src/plataforma/baseDatos';
import { abrirEscenarioVenta, NEGOCIO, paquetes, suelto, type EscenarioVenta } from '../../ayudantes/escenarios/venta';

let e: EscenarioVenta;
let lecturas: string[] = [];
// El mismo adaptador, anotando cada lectura.
let anotado: AdaptadorBase;

beforeAll(async () => {
  e = await abrirEscenarioVenta();
  await e.ejecutar("UPDATE negocio SET corte_modo = 'libre', corte_dias_maximos = NULL");
  anotado = new Proxy(e.adaptador, {
    get(objetivo, nombre, receptor) {
      const valor: unknown = Reflect.get(objetivo, nombre, receptor);
      if (typeof valor !== 'function') return valor;
      return (...args: unknown[]) => {
        lecturas.push(nombre === 'consultar' ? String(args[0]) : `${String(nombre)}()`);
        return (valor as (...a: unknown[]) => unknown).apply(objetivo, args);
      };
    },
  });
});
afterAll(async () => {
  await e?.cerrar();
});
beforeEach(async () => {
  e.activar();
  e.relojCaja.fijar('2025-03-03T15:00:00.000Z');
  await e.ejecutar('DELETE FROM ticket_espera');
  await e.asegurarSesion();
});

const ahora = () => new Date(e.relojCaja());
const cargar = () => cargarDatosTerminal(e.adaptador, NEGOCIO, ahora());

/** Lo que la terminal muestra, comparable: el catálogo por sus productos y las caducidades como lista. */
function vista(d: DatosTerminal) {
  const { catalogo, caducidades, ...resto } = d;
  return { ...resto, productos: catalogo.productos, categorias: catalogo.categorias, caducidades: [...caducidades].sort() };
}

/** Recarga tras el cambio, anotando lo que se leyó. */
async function recargar(antes: DatosTerminal, cambio: CambioTerminal, cuando = ahora()): Promise<DatosTerminal> {
  lecturas = [];
  const d = await recargarTerminal(anotado, NEGOCIO, antes, cambio, cuando);
  return d;
}

const leyoCatalogo = () => lecturas.some((sql) => !sql.startsWith('SELECT') || /\bFROM\s+articulo\b/i.test(sql));
const leyoExistencias = () => lecturas.some((sql) => /movimiento_inventario/.test(sql));

describe('la terminal lee solo lo que cambió', () => {
  it('poner, retomar y cancelar tickets en espera: solo los tickets', async () => {
    const antes = await cargar();
    const ticket = (id: string) =>
      guardarTicketEspera(e.adaptador, {
        id,
        negocioId: NEGOCIO,
        usuarioId: e.cajera,
        contenido: { renglones: [{ articuloId: e.a.refresco, presentacionId: null, cantidadMilesimas: 2000 }], descuento: null, clienteId: e.c.pepe },
        creadoEn: e.relojCaja(),
      });

    await ticket('espera-1');
    await ticket('espera-2');
    const puestos = await recargar(antes, { tipo: 'espera' });
    expect(puestos.tickets.map((t) => t.id)).toEqual(['espera-1', 'espera-2']);
    expect(vista(puestos)).toEqual(vista(await cargar()));
    expect(puestos.catalogo).toBe(antes.catalogo);
    expect(leyoCatalogo()).toBe(false);
    expect(leyoExistencias()).toBe(false);

    // Retomar y cancelar resuelven el ticket de la misma manera.
    await resolverTicketEspera(e.adaptador, NEGOCIO, 'espera-1', e.relojCaja());
    const retomado = await recargar(puestos, { tipo: 'espera' });
    expect(retomado.tickets.map((t) => t.id)).toEqual(['espera-2']);
    await resolverTicketEspera(e.adaptador, NEGOCIO, 'espera-2', e.relojCaja());
    const cancelado = await recargar(retomado, { tipo: 'espera' });
    expect(cancelado.tickets).toEqual([]);
    // Un ticket en espera no aparta existencias: cancelarlo deja el inventario como estaba.
    expect(vista(cancelado)).toEqual(vista(await cargar()));
    expect(leyoCatalogo()).toBe(false);
  });

  it('dar de alta a un cliente: solo los clientes, y el nuevo queda en su lugar por nombre', async () => {
    const antes = await cargar();
    const { id } = await crearCliente(
      { ...e.como(e.cajera), datos: { nombre: 'Beatriz', telefono: null, limiteCreditoCentavos: 0, diasCredito: null, listaPreciosId: null } },
      { ...dependenciasClientes(e.adaptador), reloj: e.relojCaja, generarId: e.deps.generarId },
    );
    const d = await recargar(antes, { tipo: 'cliente' });
    expect(d.clientes.map((c) => c.nombre)).toContain('Beatriz');
    expect(d.clientes.find((c) => c.id === id)).toMatchObject({ saldoCentavos: 0, vencidoCentavos: 0 });
    expect(vista(d)).toEqual(vista(await cargar()));
    expect(d.catalogo).toBe(antes.catalogo);
    expect(leyoCatalogo()).toBe(false);
    expect(leyoExistencias()).toBe(false);
  });

  it('cerrar el corte y abrir la caja: la sesión, su resumen y lo que quedó en el cajón', async () => {
    await registrarVenta({ ...e.como(e.cajera), renglones: [suelto(e.a.chicle, 1000)], pagos: [{ metodoPago: 'efectivo', recibidoCentavos: 500 }] }, e.venta);
    const abierta = await cargar();
    expect(abierta.sesion).not.toBeNull();

    const [{ esperado } = { esperado: 0 }] = (await e.filas(
      "SELECT coalesce(sum(monto_centavos), 0) AS esperado FROM movimiento_efectivo WHERE sesion_caja_id = (SELECT id FROM sesion_caja WHERE cerrada_en IS NULL)",
    )) as { esperado: number }[];
    e.relojCaja.avanzar(60_000);
    await hacerCorte({ ...e.como(e.cajera), contadoCentavos: esperado, dejaCentavos: 300 }, e.caja);
    const cortada = await recargar(abierta, { tipo: 'caja' });
    expect(cortada.sesion).toBeNull();
    expect(cortada.resumen).toBeNull();
    expect(cortada.dejadoCentavos).toBe(300);
    expect(vista(cortada)).toEqual(vista(await cargar()));
    expect(cortada.catalogo).toBe(abierta.catalogo);
    expect(leyoCatalogo()).toBe(false);

    e.relojCaja.avanzar(60_000);
    await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 300 }, e.caja);
    const reabierta = await recargar(cortada, { tipo: 'caja' });
    expect(reabierta.sesion).not.toBeNull();
    expect(reabierta.resumen?.abiertaPor).toBe('Carla');
    expect(reabierta.dejadoCentavos).toBeNull();
    expect(vista(reabierta)).toEqual(vista(await cargar()));
    expect(leyoCatalogo()).toBe(false);
    expect(leyoExistencias()).toBe(false);
  });

  it('una venta: la existencia de lo vendido (también en paquete), el resumen y, fiada, el saldo del cliente', async () => {
    const antes = await cargar();
    const vendidos = [e.a.chicle, e.a.jabon];
    await registrarVenta(
      {
        ...e.como(e.cajera),
        clienteId: e.c.pepe,
        renglones: [suelto(e.a.chicle, 2000), paquetes(e.a.jabon, e.a.parJabon, 1)],
        pagos: [{ metodoPago: 'fiado', recibidoCentavos: 3000 }],
      },
      e.venta,
    );
    const d = await recargar(antes, { tipo: 'venta', vendidos, conCliente: true });
    expect(d.catalogo.porId.get(e.a.jabon)?.existenciaMilesimas).toBe((antes.catalogo.porId.get(e.a.jabon)?.existenciaMilesimas ?? 0) - 2000);
    expect(d.clientes.find((c) => c.id === e.c.pepe)?.saldoCentavos).toBeGreaterThan(antes.clientes.find((c) => c.id === e.c.pepe)?.saldoCentavos ?? 0);
    expect(vista(d)).toEqual(vista(await cargar()));
    expect(leyoCatalogo()).toBe(false);
  });

  it('al cambiar el día se lee todo otra vez: las promociones y los vencidos de hoy son otros', async () => {
    const antes = await cargar();
    e.relojCaja.fijar('2025-03-04T15:00:00.000Z');
    const d = await recargar(antes, { tipo: 'espera' });
    expect(d.hoy).toBe('2025-03-04');
    expect(leyoCatalogo()).toBe(true);
    expect(vista(d)).toEqual(vista(await cargar()));
  });
});
