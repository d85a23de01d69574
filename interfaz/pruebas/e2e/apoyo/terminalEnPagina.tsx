// Se empaqueta y corre dentro de la página de la aplicación real: prepara un negocio en la base
// del host (dueño, supervisora, un producto con código y existencia, un cliente con límite, la
// impresora y el cajón), lee sus cifras y, para las mediciones, monta la terminal de venta con
// su contexto, por el canal de la página.
import { createRoot } from 'react-dom/client';
import { leerResumenVentas } from '../../../src/modulos/devoluciones';
import { abrirCaja, dependenciasCaja } from '../../../src/modulos/caja';
import { guardarCajonDinero, guardarImpresoraTickets } from '../../../src/modulos/impresion';
import { listarCatalogo } from '../../../src/modulos/inventario';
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
import { PantallaTerminal } from '../../../src/modulos/ventas';
import { crearGeneradorId, diaLocal, rangoDelDia } from '../../../src/nucleo';
import { abrirBaseDatos, type AdaptadorBase } from '../../../src/plataforma/baseDatos';
import { contextoDeUsuario } from '../../ayudantes/contextoBase';
import { DISPOSITIVO, DUENO, NEGOCIO } from '../../ayudantes/escenarios/ids';

const generarId = crearGeneradorId();
let adaptador: AdaptadorBase;
let supervisora = '';
let cajera = '';
let raiz: ReturnType<typeof createRoot> | null = null;

async function preparar(datos: { codigo: string; precioCentavos: number; existenciaMilesimas: number; impresora: string }): Promise<void> {
  adaptador = await abrirBaseDatos('quelma.db');
  const ahora = new Date().toISOString();
  await vincularEquipoANegocio(adaptador, { negocio: { id: NEGOCIO, nombre: 'Abarrotes La Esquina' }, dueno: { id: DUENO, nombre: 'Rosa' }, ahora, generarId });
  await adaptador.ejecutarLote([
    { sql: "INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES ('dispositivo_id', ?, ?) ON CONFLICT (clave) DO NOTHING", parametros: [DISPOSITIVO, ahora] },
  ]);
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
  const dueno = { negocioId: NEGOCIO, actorId: DUENO, dispositivoId: DISPOSITIVO };
  await definirPin({ ...dueno, pin: '2580' }, deps);
  const rolSupervisor = (await listarRoles(adaptador, NEGOCIO)).find((r) => r.nombre === 'Supervisor')!.id;
  supervisora = (await crearUsuario({ ...dueno, nombre: 'Sara', rolId: rolSupervisor, pin: '2468' }, deps)).id;
  const rolCajero = (await listarRoles(adaptador, NEGOCIO)).find((r) => r.nombre === 'Cajero')!.id;
  cajera = (await crearUsuario({ ...dueno, nombre: 'Carla', rolId: rolCajero, pin: '1357' }, deps)).id;
  const articulo = generarId();
  const pieza = generarId();
  const cliente = generarId();
  await adaptador.ejecutarLote([
    { sql: "INSERT INTO unidad (id, negocio_id, creado_en, nombre, abreviatura, permite_fraccion) VALUES (?, ?, ?, 'Pieza', 'pz', 0)", parametros: [pieza, NEGOCIO, ahora] },
    {
      sql: 'INSERT INTO articulo (id, negocio_id, creado_en, nombre, codigo, precio_centavos, unidad_id, lleva_iva) VALUES (?, ?, ?, ?, ?, ?, ?, 1)',
      parametros: [articulo, NEGOCIO, ahora, 'Aceite 1 l', datos.codigo, datos.precioCentavos, pieza],
    },
    {
      sql: "INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo) VALUES (?, ?, ?, ?, ?, 'entrada_inicial')",
      parametros: [generarId(), NEGOCIO, ahora, articulo, datos.existenciaMilesimas],
    },
    { sql: 'INSERT INTO cliente (id, negocio_id, creado_en, nombre, limite_credito_centavos) VALUES (?, ?, ?, ?, 5000)', parametros: [cliente, NEGOCIO, ahora, 'Don Pepe'] },
    { sql: "UPDATE negocio SET corte_modo = 'libre', corte_dias_maximos = NULL, vender_sin_existencias = 0 WHERE id = ?", parametros: [NEGOCIO] },
  ]);
  await guardarImpresoraTickets(adaptador, { nombre: datos.impresora, anchoPuntos: 576 });
  await guardarCajonDinero(adaptador, { conector: 2 });
}

async function montar(quien: 'dueno' | 'cajera'): Promise<void> {
  const c = await contextoDeUsuario({ adaptador }, quien === 'dueno' ? DUENO : cajera);
  raiz?.unmount();
  let lugar = document.getElementById('terminal-e2e');
  if (!lugar) {
    lugar = document.createElement('div');
    lugar.id = 'terminal-e2e';
    document.body.appendChild(lugar);
  }
  raiz = createRoot(lugar);
  raiz.render(<PantallaTerminal contexto={c} cotizacionId={null} alCerrar={() => undefined} />);
}

async function cifras(): Promise<unknown> {
  const [venta] = await adaptador.consultar('SELECT id, folio FROM venta ORDER BY folio DESC LIMIT 1', []);
  const resumen = await leerResumenVentas(adaptador, NEGOCIO, rangoDelDia(diaLocal(new Date())));
  const [aceite] = (await listarCatalogo(adaptador, NEGOCIO)).filter((a) => a.nombre === 'Aceite 1 l');
  const fiado = await adaptador.consultar("SELECT monto_centavos FROM movimiento_fiado WHERE tipo = 'cargo'", []);
  const autorizo = await adaptador.consultar("SELECT usuario_id FROM bitacora_auditoria WHERE accion = 'autorizar_credito'", []);
  const espera = await adaptador.consultar('SELECT resuelto_en IS NOT NULL AS resuelto FROM ticket_espera', []);
  return { venta, resumen, existencia: aceite?.existenciaMilesimas, fiado, autorizo, supervisora, espera };
}

/** Muchos productos más, en lotes, para medir la terminal con un catálogo grande. */
async function sembrar(cuantos: number): Promise<string[]> {
  const [pieza] = await adaptador.consultar("SELECT id FROM unidad WHERE abreviatura = 'pz'", []);
  const codigos: string[] = [];
  const palabras = ['Arroz', 'Frijol', 'Jabón', 'Galleta', 'Refresco', 'Atún', 'Café', 'Leche', 'Pasta', 'Sal'];
  for (let inicio = 0; inicio < cuantos; inicio += 1000) {
    const ahora = new Date().toISOString();
    const lote = [];
    for (let i = inicio; i < Math.min(cuantos, inicio + 1000); i++) {
      const id = generarId();
      const codigo = `76${String(i).padStart(11, '0')}`;
      codigos.push(codigo);
      lote.push({
        sql: 'INSERT INTO articulo (id, negocio_id, creado_en, nombre, codigo, precio_centavos, unidad_id, lleva_iva) VALUES (?, ?, ?, ?, ?, ?, ?, 1)',
        parametros: [id, NEGOCIO, ahora, `${palabras[i % palabras.length]} marca ${i}`, codigo, 1000 + (i % 900), String(pieza?.id)],
      });
      lote.push({
        sql: "INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo) VALUES (?, ?, ?, ?, 100000, 'entrada_inicial')",
        parametros: [generarId(), NEGOCIO, ahora, id],
      });
    }
    await adaptador.ejecutarLote(lote);
  }
  await adaptador.ejecutarLote([
    { sql: "INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES ('imprimir_al_cobrar', 'no', ?) ON CONFLICT (clave) DO UPDATE SET valor = 'no'", parametros: [new Date().toISOString()] },
  ]);
  return codigos;
}

const esperar = () => new Promise((r) => setTimeout(r, 0));

function escribirEn(campo: HTMLInputElement, valor: string): void {
  // El valor se pone como lo haría el teclado, para que React vea el cambio.
  const poner = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set;
  poner?.call(campo, valor);
  campo.dispatchEvent(new Event('input', { bubbles: true }));
}

function mediana(m: number[]): number {
  const o = [...m].sort((a, b) => a - b);
  return o[Math.floor(o.length / 2)] ?? 0;
}

async function hastaQue(condicion: () => boolean): Promise<void> {
  for (let i = 0; i < 2000 && !condicion(); i++) await new Promise((r) => setTimeout(r, 1));
}

/** Medianas en la página: una tecla hasta los mosaicos, un código hasta el renglón, "Cobrar" hasta "Venta guardada". */
async function medir(codigos: string[]): Promise<Record<string, number>> {
  const caja = document.querySelector<HTMLInputElement>('input[aria-label="Escanea el código o escribe el nombre"]')!;
  // El reloj de la página cuenta en milisegundos enteros: la consulta sola se mide en tandas.
  const consulta: number[] = [];
  for (let i = 0; i < 10; i++) {
    const t = performance.now();
    for (let k = 0; k < 20; k++) await adaptador.consultar('SELECT 1 AS uno', []);
    consulta.push((performance.now() - t) / 20);
  }
  const tecla: number[] = [];
  const textos = ['a', 'ar', 'arr', 'arro', 'arroz', 'arroz m', 'arroz ma', 'arroz marca 4'];
  for (let k = 0; k < 24; k++) {
    const texto = textos[k % textos.length]!;
    const t = performance.now();
    escribirEn(caja, texto);
    await hastaQue(() => document.querySelector<HTMLElement>('.terminal-mosaicos')?.dataset.busqueda === texto);
    tecla.push(performance.now() - t);
    await esperar();
  }
  escribirEn(caja, '');
  const codigo: number[] = [];
  for (let k = 0; k < 20; k++) {
    const antes = document.querySelectorAll('[data-renglon]').length;
    const t = performance.now();
    escribirEn(caja, codigos[(k * 7919) % codigos.length]!);
    caja.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
    await hastaQue(() => document.querySelectorAll('[data-renglon]').length > antes);
    codigo.push(performance.now() - t);
    await esperar();
  }
  const cobro: number[] = [];
  for (let k = 0; k < 5; k++) {
    if (document.querySelectorAll('[data-renglon]').length === 0) {
      escribirEn(caja, codigos[k]!);
      caja.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
      await hastaQue(() => document.querySelectorAll('[data-renglon]').length > 0);
    }
    caja.dispatchEvent(new KeyboardEvent('keydown', { key: 'F4', bubbles: true, cancelable: true }));
    await hastaQue(() => document.querySelector('.venta-rapidos button') !== null);
    (document.querySelector('.venta-rapidos button') as HTMLButtonElement).click();
    await hastaQue(() => !(document.querySelector('.venta-cobro button[type="submit"]') as HTMLButtonElement | null)?.disabled);
    const boton = document.querySelector('.venta-cobro button[type="submit"]') as HTMLButtonElement;
    const t = performance.now();
    boton.click();
    await hastaQue(() => [...document.querySelectorAll('h2')].some((h) => h.textContent === 'Venta guardada'));
    cobro.push(performance.now() - t);
    [...document.querySelectorAll('button')].find((b) => b.textContent?.startsWith('Nueva venta'))?.click();
    await hastaQue(() => ![...document.querySelectorAll('h2')].some((h) => h.textContent === 'Venta guardada'));
  }
  return { consulta: mediana(consulta), tecla: mediana(tecla), codigo: mediana(codigo), cobro: mediana(cobro) };
}

function prometer(clave: string, p: Promise<unknown>): void {
  const r = ((window as unknown as Record<string, Record<string, unknown>>).__terminalE2e ??= {});
  r[clave] = undefined;
  p.then(
    (v) => (r[clave] = JSON.stringify({ ok: v ?? null })),
    (e: unknown) => (r[clave] = JSON.stringify({ error: String(e) })),
  );
}

/** Tras recargar la página: la base del host ya preparada, sin sembrar nada. */
async function conectar(): Promise<void> {
  adaptador = await abrirBaseDatos('quelma.db');
  const usuarios = await adaptador.consultar("SELECT id, nombre FROM usuario WHERE nombre IN ('Sara', 'Carla')", []);
  supervisora = String(usuarios.find((u) => u.nombre === 'Sara')?.id ?? '');
  cajera = String(usuarios.find((u) => u.nombre === 'Carla')?.id ?? '');
}

(window as unknown as Record<string, unknown>).__terminal = {
  preparar: (clave: string, datos: Parameters<typeof preparar>[0]) => prometer(clave, preparar(datos)),
  conectar: (clave: string) => prometer(clave, conectar()),
  montar: (clave: string, quien: 'dueno' | 'cajera') => prometer(clave, montar(quien)),
  cifras: (clave: string) => prometer(clave, cifras()),
  sembrar: (clave: string, cuantos: number) => prometer(clave, sembrar(cuantos)),
  abrirCaja: (clave: string) =>
    prometer(clave, abrirCaja({ negocioId: NEGOCIO, actorId: DUENO, dispositivoId: DISPOSITIVO, fondoInicialCentavos: 0 }, { ...dependenciasCaja(adaptador), generarId })),
  medir: (clave: string, codigos: string[]) => prometer(clave, medir(codigos)),
};
