// Se empaqueta y corre dentro de la página de la aplicación real, solo para preparar la base del
// host con las operaciones de verdad: el negocio con su dueña, una supervisora y una cajera con
// PIN, dos productos, la impresora con cajón, la caja abierta y dos ventas en efectivo. Lo demás
// lo hace la prueba por la pantalla de acceso y el marco.
import { abrirCaja, dependenciasCaja } from '../../../src/modulos/caja';
import { guardarCajonDinero, guardarImpresoraTickets } from '../../../src/modulos/impresion';
import {
  crearRolesBase,
  crearUsuario,
  definirPin,
  dependenciasUsuarios,
  listarRoles,
  nivelesCajero,
  nivelesSupervisor,
  vincularEquipoANegocio,
} from '../../../src/modulos/usuarios';
import { dependenciasVenta, registrarVenta } from '../../../src/modulos/ventas/registrar';
import { crearGeneradorId } from '../../../src/nucleo';
import { abrirBaseDatos, type AdaptadorBase } from '../../../src/plataforma/baseDatos';

const generarId = crearGeneradorId();
let adaptador: AdaptadorBase;

async function preparar(datos: { impresora: string; negocio: string; dueno: string }) {
  const NEGOCIO = datos.negocio;
  const DUENO = datos.dueno;
  adaptador = await abrirBaseDatos('quelma.db');
  const ahora = new Date().toISOString();
  await vincularEquipoANegocio(adaptador, { negocio: { id: NEGOCIO, nombre: 'Abarrotes La Esquina' }, dueno: { id: DUENO, nombre: 'Rosa' }, ahora, generarId });
  const [dispositivo] = await adaptador.consultar("SELECT valor FROM ajuste_dispositivo WHERE clave = 'dispositivo_id'", []);
  const dispositivoId = String(dispositivo?.valor ?? generarId());
  await crearRolesBase(adaptador, {
    negocioId: NEGOCIO,
    roles: [
      { nombre: 'Supervisor', rolAnterior: 'supervisor', niveles: nivelesSupervisor() },
      { nombre: 'Cajero', rolAnterior: 'cajero', niveles: nivelesCajero() },
    ],
    generarId,
    ahora,
  });
  const deps = { ...dependenciasUsuarios(adaptador), generarId };
  const dueno = { negocioId: NEGOCIO, actorId: DUENO, dispositivoId };
  await definirPin({ ...dueno, pin: '2580' }, deps);
  const roles = await listarRoles(adaptador, NEGOCIO);
  const sara = (await crearUsuario({ ...dueno, nombre: 'Sara', rolId: roles.find((r) => r.nombre === 'Supervisor')!.id, pin: '2468' }, deps)).id;
  const carla = (await crearUsuario({ ...dueno, nombre: 'Carla', rolId: roles.find((r) => r.nombre === 'Cajero')!.id, pin: '1357' }, deps)).id;

  const pieza = generarId();
  const aceite = generarId();
  const jabon = generarId();
  const producto = (id: string, nombre: string, codigo: string, precio: number) => [
    {
      sql: 'INSERT INTO articulo (id, negocio_id, creado_en, nombre, codigo, precio_centavos, unidad_id, lleva_iva) VALUES (?, ?, ?, ?, ?, ?, ?, 1)',
      parametros: [id, NEGOCIO, ahora, nombre, codigo, precio, pieza],
    },
    {
      sql: "INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo) VALUES (?, ?, ?, ?, 50000, 'entrada_inicial')",
      parametros: [generarId(), NEGOCIO, ahora, id],
    },
  ];
  await adaptador.ejecutarLote([
    { sql: "INSERT INTO unidad (id, negocio_id, creado_en, nombre, abreviatura, permite_fraccion) VALUES (?, ?, ?, 'Pieza', 'pz', 0)", parametros: [pieza, NEGOCIO, ahora] },
    ...producto(aceite, 'Aceite 1 l', '7501000000011', 5000),
    ...producto(jabon, 'Jabón', '7501000000028', 2000),
    { sql: "UPDATE negocio SET corte_modo = 'libre', corte_dias_maximos = NULL, vender_sin_existencias = 0 WHERE id = ?", parametros: [NEGOCIO] },
  ]);
  await guardarImpresoraTickets(adaptador, { nombre: datos.impresora, anchoPuntos: 576 });
  await guardarCajonDinero(adaptador, { conector: 2 });

  const comoCarla = { negocioId: NEGOCIO, actorId: carla, dispositivoId };
  await abrirCaja({ ...comoCarla, fondoInicialCentavos: 50000 }, { ...dependenciasCaja(adaptador), generarId });
  const venta = { ...dependenciasVenta(adaptador), generarId };
  const primera = await registrarVenta(
    { ...comoCarla, renglones: [{ articuloId: aceite, cantidadMilesimas: 1000 }], pagos: [{ metodoPago: 'efectivo', recibidoCentavos: 5000 }] },
    venta,
  );
  const segunda = await registrarVenta(
    {
      ...comoCarla,
      renglones: [
        { articuloId: aceite, cantidadMilesimas: 1000 },
        { articuloId: jabon, cantidadMilesimas: 2000 },
      ],
      pagos: [{ metodoPago: 'efectivo', recibidoCentavos: 10000 }],
    },
    venta,
  );
  return { sara, carla, primera: { id: primera.venta.id, folio: primera.folio }, segunda: { id: segunda.venta.id, folio: segunda.folio } };
}

function prometer(clave: string, p: Promise<unknown>): void {
  const r = ((window as unknown as Record<string, Record<string, unknown>>).__ventasDelDiaE2e ??= {});
  r[clave] = undefined;
  p.then(
    (v) => (r[clave] = JSON.stringify({ ok: v ?? null })),
    (e: unknown) => (r[clave] = JSON.stringify({ error: String(e) })),
  );
}

(window as unknown as Record<string, unknown>).__ventasDelDia = {
  preparar: (clave: string, datos: Parameters<typeof preparar>[0]) => prometer(clave, preparar(datos)),
};
