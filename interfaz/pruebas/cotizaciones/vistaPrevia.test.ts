// La vista previa del editor contra lo que guarda la operación, con el host
// real: el catálogo que lee la pantalla y el que lee la operación deben dar el
// mismo precio por renglón y el mismo total, al crear y al editar.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import {
  buscarCotizacionCompleta,
  cargarDatosCotizaciones,
  crearCotizacion,
  editarCotizacion,
  filasCotizacion,
  leerFormularioCotizacion,
  listaActivaDe,
  preciosDeHoyForzados,
  previsualizarCotizacion,
  type CotizacionCompleta,
  type FormularioCotizacion,
  type RenglonFormulario,
} from '../../src/modulos/cotizaciones';
import { DUENO } from '../ayudantes/escenarios/caja';
import { NEGOCIO } from '../ayudantes/escenarios/venta';
import { abrirEscenarioCotizaciones, INICIO, type EscenarioCotizaciones } from '../ayudantes/escenarios/cotizaciones';

let e: EscenarioCotizaciones;

beforeAll(async () => {
  e = await abrirEscenarioCotizaciones();
  // Frijol por kilo: desde 5 kg cuesta 29.00 en lugar de 32.00.
  await e.ejecutar(
    'INSERT INTO precio_cantidad (id, negocio_id, creado_en, articulo_id, desde_milesimas, precio_centavos) VALUES (?, ?, ?, ?, 5000, 2900)',
    [e.deps.generarId(), NEGOCIO, INICIO, e.a.frijol],
  );
});
afterAll(async () => {
  await e?.cerrar();
});
beforeEach(() => {
  e.activar();
  e.relojCaja.fijar(INICIO);
});

let n = 0;
const suelto = (articuloId: string, cantidad: string, id: string | null = null): RenglonFormulario => ({
  clave: `r${String(++n)}`,
  id,
  articuloId,
  presentacionId: null,
  cantidad,
});
const paquete = (articuloId: string, presentacionId: string, cantidad: string): RenglonFormulario => ({
  clave: `r${String(++n)}`,
  id: null,
  articuloId,
  presentacionId,
  cantidad,
});
const formulario = (renglones: RenglonFormulario[], clienteId: string | null = null): FormularioCotizacion => ({
  clienteId,
  nombreCliente: '',
  vigenteHasta: '2025-03-10',
  nota: '',
  renglones,
});
const ponerPrecio = (articuloId: string, centavos: number) =>
  e.ejecutar('UPDATE articulo SET precio_centavos = ?, version = version + 1 WHERE id = ?', [centavos, articuloId]);

/** Lo que muestra la vista previa y lo que quedó guardado, renglón por renglón. */
async function compararConGuardado(f: FormularioCotizacion, guardada: CotizacionCompleta | null, casilla = false) {
  const datos = await cargarDatosCotizaciones(e.adaptador, NEGOCIO, new Date(e.relojCaja()));
  const guardados = guardada?.renglones ?? [];
  const vista = previsualizarCotizacion({
    renglones: f.renglones,
    articulos: datos.catalogo.porId,
    guardados,
    listaPreciosId: listaActivaDe(datos.clientes, datos.listasActivas, f.clienteId),
    preciosDeHoy: preciosDeHoyForzados(guardada?.cotizacion ?? null, f.clienteId, casilla, datos.hoy),
  });
  const lectura = leerFormularioCotizacion(f, datos.catalogo.porId, guardados);
  if (!lectura.ok) throw new Error(JSON.stringify(lectura.errores));
  let id: string;
  if (guardada) {
    id = guardada.cotizacion.id;
    await editarCotizacion({ ...e.como(DUENO), ...lectura.datos, cotizacionId: id, preciosDeHoy: casilla }, e.cot);
  } else {
    id = (await crearCotizacion({ ...e.como(DUENO), ...lectura.datos }, e.cot)).id;
  }
  const completa = (await buscarCotizacionCompleta(e.adaptador, NEGOCIO, id))!;
  const filas = filasCotizacion(completa.renglones);
  const previstos = f.renglones.map((r) => {
    const p = vista.renglones[r.clave];
    return p ? { precioCentavos: p.precioCentavos, importeCentavos: p.importeCentavos } : null;
  });
  expect(previstos).toEqual(filas.map((x) => ({ precioCentavos: x.precioCentavos, importeCentavos: x.importeCentavos })));
  expect(vista.totalCentavos).toBe(completa.cotizacion.totalCentavos);
  return { vista, completa };
}

describe('la vista previa pone el mismo precio que el guardado', () => {
  it.each([
    ['escalón de mayoreo, paquetes con y sin precio propio, sin promoción', () =>
      formulario([
        suelto(e.a.frijol, '5.5'),
        paquete(e.a.refresco, e.a.cajaRefresco, '2'),
        paquete(e.a.jabon, e.a.parJabon, '3'),
        suelto(e.a.refresco, '3'),
        suelto(e.a.galleta, '2'),
      ]), 15950 + 40000 + 6000 + 5550 + 3000],
    ['cliente con lista activa', () => formulario([suelto(e.a.refresco, '3')], e.c.mayoreo), 5100],
    ['cliente cuya lista se dio de baja: precio normal', () => formulario([suelto(e.a.refresco, '3')], e.c.sol), 5550],
  ])('al crear: %s', async (_nombre, armar, total) => {
    const { completa } = await compararConGuardado(armar(), null);
    expect(completa.cotizacion.totalCentavos).toBe(total);
  });

  describe('al editar una vigente cuyo precio subió hoy', () => {
    let guardada: CotizacionCompleta;
    let renglonId: string;

    beforeEach(async () => {
      await ponerPrecio(e.a.refresco, 1850);
      const { completa } = await compararConGuardado(formulario([suelto(e.a.refresco, '5')]), null);
      guardada = completa;
      renglonId = completa.renglones[0]!.id;
      await ponerPrecio(e.a.refresco, 2000);
    });

    it.each([
      ['solo la nota: respeta lo cotizado', '5', null, false, 9250, true],
      ['con la casilla: los precios de hoy', '5', null, true, 10000, false],
      ['otro cliente: los de hoy con su lista', '5', 'mayoreo', false, 8500, false],
      ['menos de lo cotizado: el de hoy', '4', null, false, 8000, false],
      ['más de lo cotizado: sigue el cotizado', '6', null, false, 11100, true],
    ] as const)('%s', async (_nombre, cantidad, cliente, casilla, total, respetado) => {
      const f = { ...formulario([suelto(e.a.refresco, cantidad, renglonId)], cliente ? e.c[cliente] : null), nota: 'Entrega el lunes' };
      const { vista, completa } = await compararConGuardado(f, guardada, casilla);
      expect(completa.cotizacion.totalCentavos).toBe(total);
      expect(vista.algunoRespetado).toBe(respetado);
    });
  });
});
