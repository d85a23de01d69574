// Repositorio de clientes y de su libreta sobre el adaptador de la base. Cada
// sentencia filtra por `negocio_id`; cada escritura es un solo lote con su rastro.
import { z } from 'zod';
import type { AdaptadorBase } from '../../plataforma/baseDatos';
import { ejecutarConGuardas, sentenciasDeRastro, type Rastro, type Sentencia } from '../../nucleo';
import { leerEfectivoEsperado, leerSesionAbierta, sentenciasMovimientoEfectivo, type MovimientoEfectivo, type SesionCaja } from '../caja';
import { buscarListaPrecios } from '../precios';
import type { ListaPrecios } from '../precios';
import { envejecerSaldo } from './reglas';
import type { Cliente, ClienteConSaldo, MovimientoCuenta, MovimientoFiado, RenglonSaldo } from './tipos';
import { leerFilas as filas, entero, enteroONulo, texto, textoONulo } from '../../plataforma/filas';

/** Lo que este módulo usa del adaptador de la base. */
export type AdaptadorClientes = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

// ---------------------------------------------------------------- clientes

const filaCliente = z.object({
  id: texto,
  negocio_id: texto,
  nombre: texto,
  telefono: textoONulo,
  limite_credito_centavos: entero,
  dias_credito: enteroONulo,
  lista_precios_id: textoONulo,
  anulado_en: textoONulo,
});

const COLUMNAS_CLIENTE = 'id, negocio_id, nombre, telefono, limite_credito_centavos, dias_credito, lista_precios_id, anulado_en';

function clienteDeFila(f: z.infer<typeof filaCliente>): Cliente {
  return {
    id: f.id,
    negocioId: f.negocio_id,
    nombre: f.nombre,
    telefono: f.telefono,
    limiteCreditoCentavos: f.limite_credito_centavos,
    diasCredito: f.dias_credito,
    listaPreciosId: f.lista_precios_id,
    anuladoEn: f.anulado_en,
  };
}

/** El cliente, vigente o no, o null: las ventas viejas siguen mostrando su nombre. */
export async function buscarCliente(adaptador: AdaptadorClientes, negocioId: string, id: string): Promise<Cliente | null> {
  const [f] = await filas(adaptador, filaCliente, `SELECT ${COLUMNAS_CLIENTE} FROM cliente WHERE negocio_id = ? AND id = ?`, [
    negocioId,
    id,
  ]);
  return f ? clienteDeFila(f) : null;
}

/** La suma simple de la libreta del cliente. */
export async function leerSaldoCliente(adaptador: AdaptadorClientes, negocioId: string, clienteId: string): Promise<number> {
  const [f] = await filas(
    adaptador,
    z.object({ total: entero }),
    'SELECT coalesce(sum(monto_centavos), 0) AS total FROM movimiento_fiado WHERE negocio_id = ? AND cliente_id = ?',
    [negocioId, clienteId],
  );
  return f?.total ?? 0;
}

const filaRenglon = z.object({ cliente_id: texto, monto_centavos: entero, creado_en: texto });

/** Los clientes vigentes por nombre, cada uno con su saldo envejecido a `ahora`. */
export async function leerClientesConSaldo(
  adaptador: AdaptadorClientes,
  negocioId: string,
  ahora: string | number | Date,
  zonaHoraria: string,
): Promise<ClienteConSaldo[]> {
  const [clientes, renglones] = await Promise.all([
    filas(
      adaptador,
      filaCliente,
      `SELECT ${COLUMNAS_CLIENTE} FROM cliente WHERE negocio_id = ? AND anulado_en IS NULL ORDER BY nombre COLLATE NOCASE, id`,
      [negocioId],
    ),
    filas(adaptador, filaRenglon, 'SELECT cliente_id, monto_centavos, creado_en FROM movimiento_fiado WHERE negocio_id = ?', [
      negocioId,
    ]),
  ]);
  const porCliente = new Map<string, RenglonSaldo[]>();
  for (const r of renglones) {
    let lista = porCliente.get(r.cliente_id);
    if (!lista) porCliente.set(r.cliente_id, (lista = []));
    lista.push({ montoCentavos: r.monto_centavos, creadoEn: r.creado_en });
  }
  return clientes.map((f) => {
    const cliente = clienteDeFila(f);
    return { ...cliente, ...envejecerSaldo(porCliente.get(cliente.id) ?? [], cliente.diasCredito, ahora, zonaHoraria) };
  });
}

// ------------------------------------------------------------- libreta

const filaMovimiento = z.object({
  id: texto,
  negocio_id: texto,
  cliente_id: texto,
  usuario_id: texto,
  monto_centavos: entero,
  tipo: z.enum(['cargo', 'abono', 'ajuste', 'anulacion']),
  venta_id: textoONulo,
  sesion_caja_id: textoONulo,
  motivo: textoONulo,
  forma_pago: z.enum(['efectivo', 'transferencia']).nullable(),
  redondeo_efectivo_centavos: entero,
  anula_id: textoONulo,
  creado_en: texto,
});

const COLUMNAS_MOVIMIENTO =
  'm.id, m.negocio_id, m.cliente_id, m.usuario_id, m.monto_centavos, m.tipo, m.venta_id, m.sesion_caja_id, m.motivo, ' +
  'm.forma_pago, m.redondeo_efectivo_centavos, m.anula_id, m.creado_en';

function movimientoDeFila(f: z.infer<typeof filaMovimiento>): MovimientoFiado {
  return {
    id: f.id,
    negocioId: f.negocio_id,
    clienteId: f.cliente_id,
    usuarioId: f.usuario_id,
    montoCentavos: f.monto_centavos,
    tipo: f.tipo,
    ventaId: f.venta_id,
    sesionCajaId: f.sesion_caja_id,
    motivo: f.motivo,
    formaPago: f.forma_pago,
    redondeoEfectivoCentavos: f.redondeo_efectivo_centavos,
    anulaId: f.anula_id,
    creadoEn: f.creado_en,
  };
}

export async function leerMovimientoFiado(adaptador: AdaptadorClientes, negocioId: string, id: string): Promise<MovimientoFiado | null> {
  const [f] = await filas(
    adaptador,
    filaMovimiento,
    `SELECT ${COLUMNAS_MOVIMIENTO} FROM movimiento_fiado m WHERE m.negocio_id = ? AND m.id = ?`,
    [negocioId, id],
  );
  return f ? movimientoDeFila(f) : null;
}

export async function abonoAnulado(adaptador: AdaptadorClientes, negocioId: string, id: string): Promise<boolean> {
  const [f] = await filas(
    adaptador,
    z.object({ hay: entero }),
    'SELECT count(*) AS hay FROM movimiento_fiado WHERE negocio_id = ? AND anula_id = ?',
    [negocioId, id],
  );
  return (f?.hay ?? 0) > 0;
}

const filaCuenta = filaMovimiento.extend({ usuario: textoONulo, folio: enteroONulo });

/** La libreta del más viejo al más nuevo, con el saldo que queda después de cada renglón. */
export async function leerMovimientosCliente(adaptador: AdaptadorClientes, negocioId: string, clienteId: string): Promise<MovimientoCuenta[]> {
  const crudas = await filas(
    adaptador,
    filaCuenta,
    `SELECT ${COLUMNAS_MOVIMIENTO}, u.nombre AS usuario, v.folio AS folio FROM movimiento_fiado m ` +
      'LEFT JOIN usuario u ON u.id = m.usuario_id AND u.negocio_id = m.negocio_id ' +
      'LEFT JOIN venta v ON v.id = m.venta_id AND v.negocio_id = m.negocio_id ' +
      'WHERE m.negocio_id = ? AND m.cliente_id = ? ORDER BY m.creado_en, m.id',
    [negocioId, clienteId],
  );
  const anulados = new Set(crudas.filter((f) => f.anula_id !== null).map((f) => f.anula_id));
  let saldo = 0;
  return crudas.map((f) => {
    saldo += f.monto_centavos;
    return {
      ...movimientoDeFila(f),
      usuario: f.usuario ?? 'Desconocido',
      folio: f.venta_id === null ? null : f.folio,
      saldoCentavos: saldo,
      anulado: f.tipo === 'abono' && anulados.has(f.id),
    };
  });
}

// ------------------------------------------------------------ escrituras

// La única inserción de movimientos de fiado: clientes es dueño de la tabla y
// la venta y la devolución usan esta misma.
const SQL_INSERTAR_MOVIMIENTO =
  'INSERT INTO movimiento_fiado (id, negocio_id, creado_en, cliente_id, usuario_id, monto_centavos, tipo, venta_id, ' +
  'sesion_caja_id, motivo, forma_pago, redondeo_efectivo_centavos, anula_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)';

/** Un movimiento de fiado de cualquier documento (abono, cargo de una venta, devolución, ajuste). */
export interface FilaMovimientoFiado {
  id: string;
  negocioId: string;
  creadoEn: string;
  clienteId: string;
  usuarioId: string;
  montoCentavos: number;
  tipo: string;
  ventaId: string | null;
  sesionCajaId: string | null;
  motivo: string | null;
  formaPago: string | null;
  redondeoEfectivoCentavos: number;
  anulaId: string | null;
}

export function sentenciaMovimientoFiado(m: FilaMovimientoFiado): Sentencia {
  return {
    sql: SQL_INSERTAR_MOVIMIENTO,
    parametros: [
      m.id,
      m.negocioId,
      m.creadoEn,
      m.clienteId,
      m.usuarioId,
      m.montoCentavos,
      m.tipo,
      m.ventaId,
      m.sesionCajaId,
      m.motivo,
      m.formaPago,
      m.redondeoEfectivoCentavos,
      m.anulaId,
    ],
  };
}


export interface BajaCliente {
  anuladoEn: string;
  anuladoPor: string;
  motivo: string;
}

export interface RepositorioClientes {
  buscarCliente(negocioId: string, id: string): Promise<Cliente | null>;
  guardarClienteNuevo(cliente: Cliente, rastro: Rastro): Promise<void>;
  guardarCambiosCliente(cliente: Cliente, rastro: Rastro): Promise<void>;
  guardarBajaCliente(negocioId: string, id: string, baja: BajaCliente, rastro: Rastro): Promise<void>;
  leerSaldoCliente(negocioId: string, clienteId: string): Promise<number>;
  buscarListaPrecios(negocioId: string, id: string): Promise<ListaPrecios | null>;
  leerMovimientoFiado(negocioId: string, id: string): Promise<MovimientoFiado | null>;
  abonoAnulado(negocioId: string, id: string): Promise<boolean>;
  leerSesionAbierta(negocioId: string): Promise<SesionCaja | null>;
  leerEfectivoEsperado(negocioId: string, sesionId: string): Promise<number>;
  guardarMovimientoFiado(movimiento: MovimientoFiado, efectivo: MovimientoEfectivo | null, rastro: Rastro): Promise<void>;
}

export function repositorioClientes(adaptador: AdaptadorClientes): RepositorioClientes {
  return {
    buscarCliente: (negocioId, id) => buscarCliente(adaptador, negocioId, id),
    async guardarClienteNuevo(c, rastro) {
      await adaptador.ejecutarLote([
        {
          sql:
            'INSERT INTO cliente (id, negocio_id, nombre, telefono, limite_credito_centavos, dias_credito, lista_precios_id, creado_en) ' +
            'VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
          parametros: [c.id, c.negocioId, c.nombre, c.telefono, c.limiteCreditoCentavos, c.diasCredito, c.listaPreciosId, rastro.bitacora.creadoEn],
        },
        ...sentenciasDeRastro(rastro),
      ]);
    },
    async guardarCambiosCliente(c, rastro) {
      await adaptador.ejecutarLote([
        {
          sql:
            'UPDATE cliente SET nombre = ?, telefono = ?, limite_credito_centavos = ?, dias_credito = ?, lista_precios_id = ?, ' +
            'version = version + 1 WHERE negocio_id = ? AND id = ?',
          parametros: [c.nombre, c.telefono, c.limiteCreditoCentavos, c.diasCredito, c.listaPreciosId, c.negocioId, c.id],
        },
        ...sentenciasDeRastro(rastro),
      ]);
    },
    async guardarBajaCliente(negocioId, id, baja, rastro) {
      await adaptador.ejecutarLote([
        {
          sql:
            'UPDATE cliente SET anulado_en = ?, anulado_por = ?, motivo_anulacion = ?, version = version + 1 ' +
            'WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
          parametros: [baja.anuladoEn, baja.anuladoPor, baja.motivo, negocioId, id],
        },
        ...sentenciasDeRastro(rastro),
      ]);
    },
    leerSaldoCliente: (negocioId, clienteId) => leerSaldoCliente(adaptador, negocioId, clienteId),
    buscarListaPrecios: (negocioId, id) => buscarListaPrecios(adaptador, negocioId, id),
    leerMovimientoFiado: (negocioId, id) => leerMovimientoFiado(adaptador, negocioId, id),
    abonoAnulado: (negocioId, id) => abonoAnulado(adaptador, negocioId, id),
    leerSesionAbierta: (negocioId) => leerSesionAbierta(adaptador, negocioId),
    leerEfectivoEsperado: (negocioId, sesionId) => leerEfectivoEsperado(adaptador, negocioId, sesionId),
    async guardarMovimientoFiado(movimiento, efectivo, rastro) {
      const sentencias: Sentencia[] = [sentenciaMovimientoFiado(movimiento)];
      if (efectivo) sentencias.push(...sentenciasMovimientoEfectivo(efectivo));
      await ejecutarConGuardas(adaptador, [...sentencias, ...sentenciasDeRastro(rastro)]);
    },
  };
}
