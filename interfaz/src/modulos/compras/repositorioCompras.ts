// Repositorio de proveedores sobre el adaptador de la base. La deuda con un
// proveedor nunca se guarda: es la suma de sus movimientos.
import { z } from 'zod';
import { ejecutarConGuardas, guardaSinCambio, sentenciasDeRastro, type ParametroSentencia, type Rastro } from '../../nucleo';
import type { AdaptadorCompras } from './repositorioGastos';
import type { AnulacionRegistro, Proveedor, ProveedorConSaldo } from './tipos';

const texto = z.string();
const textoONulo = z.string().nullable();
const entero = z.number().int();

async function filas<T>(adaptador: AdaptadorCompras, esquema: z.ZodType<T>, sql: string, parametros: ParametroSentencia[]) {
  const crudas = await adaptador.consultar(sql, parametros);
  return crudas.map((f) => esquema.parse(f));
}

const filaProveedor = z.object({
  id: texto,
  negocio_id: texto,
  nombre: texto,
  telefono: textoONulo,
  notas: textoONulo,
  anulado_en: textoONulo,
  anulado_por: textoONulo,
  motivo_anulacion: textoONulo,
  creado_en: texto,
  version: entero,
});

export async function buscarProveedor(adaptador: AdaptadorCompras, negocioId: string, id: string): Promise<Proveedor | null> {
  const [f] = await filas(
    adaptador,
    filaProveedor,
    'SELECT id, negocio_id, nombre, telefono, notas, anulado_en, anulado_por, motivo_anulacion, creado_en, version ' +
      'FROM proveedor WHERE negocio_id = ? AND id = ?',
    [negocioId, id],
  );
  if (!f) return null;
  return {
    id: f.id,
    negocioId: f.negocio_id,
    nombre: f.nombre,
    telefono: f.telefono,
    notas: f.notas,
    anuladoEn: f.anulado_en,
    anuladoPor: f.anulado_por,
    motivoAnulacion: f.motivo_anulacion,
    creadoEn: f.creado_en,
    version: f.version,
  };
}

export async function leerSaldoProveedor(adaptador: AdaptadorCompras, negocioId: string, proveedorId: string): Promise<number> {
  const [f] = await filas(
    adaptador,
    z.object({ total: entero }),
    'SELECT coalesce(sum(monto_centavos), 0) AS total FROM movimiento_proveedor WHERE negocio_id = ? AND proveedor_id = ?',
    [negocioId, proveedorId],
  );
  return f?.total ?? 0;
}

/** Los proveedores activos por nombre, con lo que se les debe y su última compra. */
export async function leerProveedoresConSaldo(adaptador: AdaptadorCompras, negocioId: string): Promise<ProveedorConSaldo[]> {
  const lista = await filas(
    adaptador,
    z.object({ id: texto, nombre: texto, telefono: textoONulo, notas: textoONulo, saldo: entero, ultima: textoONulo }),
    'SELECT p.id, p.nombre, p.telefono, p.notas, ' +
      '(SELECT coalesce(sum(m.monto_centavos), 0) FROM movimiento_proveedor m WHERE m.negocio_id = p.negocio_id AND m.proveedor_id = p.id) AS saldo, ' +
      '(SELECT max(c.fecha) FROM compra c WHERE c.negocio_id = p.negocio_id AND c.proveedor_id = p.id AND c.anulado_en IS NULL) AS ultima ' +
      'FROM proveedor p WHERE p.negocio_id = ? AND p.anulado_en IS NULL ORDER BY p.nombre COLLATE NOCASE, p.id',
    [negocioId],
  );
  return lista.map((f) => ({
    id: f.id,
    nombre: f.nombre,
    telefono: f.telefono,
    notas: f.notas,
    saldoCentavos: f.saldo,
    ultimaCompra: f.ultima,
  }));
}

// Si el UPDATE no tocó fila (el proveedor ya estaba de baja), la guarda tumba
// el lote entero con su rastro.
const guardaProveedor = () => guardaSinCambio('proveedor_no_encontrado');

export interface RepositorioCompras {
  buscarProveedor(negocioId: string, id: string): Promise<Proveedor | null>;
  existeProveedorConNombre(negocioId: string, nombre: string, sinId?: string): Promise<boolean>;
  leerSaldoProveedor(negocioId: string, proveedorId: string): Promise<number>;
  guardarProveedor(proveedor: Proveedor, esNuevo: boolean, rastro: Rastro): Promise<void>;
  guardarAnulacionProveedor(anulacion: AnulacionRegistro & { proveedorId: string }, rastro: Rastro): Promise<void>;
}

export function repositorioCompras(adaptador: AdaptadorCompras): RepositorioCompras {
  return {
    buscarProveedor: (negocioId, id) => buscarProveedor(adaptador, negocioId, id),

    async existeProveedorConNombre(negocioId, nombre, sinId) {
      const [f] = await filas(
        adaptador,
        z.object({ hay: entero }),
        'SELECT EXISTS (SELECT 1 FROM proveedor WHERE negocio_id = ? AND anulado_en IS NULL AND nombre = ? COLLATE NOCASE ' +
          'AND id IS NOT ?) AS hay',
        [negocioId, nombre, sinId ?? null],
      );
      return f?.hay === 1;
    },

    leerSaldoProveedor: (negocioId, proveedorId) => leerSaldoProveedor(adaptador, negocioId, proveedorId),

    guardarProveedor: (p, esNuevo, rastro) =>
      ejecutarConGuardas(adaptador, [
        esNuevo
          ? {
              sql: 'INSERT INTO proveedor (id, negocio_id, creado_en, nombre, telefono, notas) VALUES (?, ?, ?, ?, ?, ?)',
              parametros: [p.id, p.negocioId, rastro.bitacora.creadoEn, p.nombre, p.telefono, p.notas],
            }
          : {
              sql: 'UPDATE proveedor SET nombre = ?, telefono = ?, notas = ?, version = version + 1 ' +
                'WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
              parametros: [p.nombre, p.telefono, p.notas, p.negocioId, p.id],
            },
        ...(esNuevo ? [] : [guardaProveedor()]),
        ...sentenciasDeRastro(rastro),
      ]),

    guardarAnulacionProveedor: (a, rastro) =>
      ejecutarConGuardas(adaptador, [
        {
          sql: 'UPDATE proveedor SET anulado_en = ?, anulado_por = ?, motivo_anulacion = ?, version = version + 1 ' +
            'WHERE negocio_id = ? AND id = ? AND anulado_en IS NULL',
          parametros: [a.anuladoEn, a.anuladoPor, a.motivo, a.negocioId, a.proveedorId],
        },
        guardaProveedor(),
        ...sentenciasDeRastro(rastro),
      ]),
  };
}
