// Operaciones de proveedores: alta, edición y baja, esta solo sin deuda.
import { anularEntidad,
  armarRastro,
  ErrorDominio,
  exigirPermiso,
  generarId,
  reloj,
  zonaHorariaNegocio,
  type ContextoAccion,
  type DependenciasConZona,
  type ValorAuditable,
} from '../../nucleo';
import { repositorioUsuarios } from '../usuarios';
import { repositorioCompras, type RepositorioCompras } from './repositorioCompras';
import type { AdaptadorCompras } from './repositorioGastos';
import { limitesCompras } from './reglas';

export const CLAVE_PROVEEDORES = 'compras.proveedores';
export const CLAVE_RECIBO_COMPRA = 'compras.recibo-compra';

export type DependenciasCompras = DependenciasConZona<RepositorioCompras>;

export function dependenciasCompras(adaptador: AdaptadorCompras): DependenciasCompras {
  return {
    repositorio: repositorioCompras(adaptador),
    usuarios: repositorioUsuarios(adaptador),
    generarId,
    reloj,
    zonaHoraria: zonaHorariaNegocio,
  };
}

export interface DatosProveedor {
  nombre: string;
  telefono?: string | null;
  notas?: string | null;
}

function opcional(valor: unknown, maximo: number, codigo: 'telefono_invalido' | 'notas_invalidas'): string | null {
  if (valor == null) return null;
  if (typeof valor !== 'string') throw new ErrorDominio(codigo, `Valor no válido: ${String(valor)}`);
  const limpio = valor.trim();
  if (limpio === '') return null;
  if (limpio.length > maximo) throw new ErrorDominio(codigo, `Texto de más de ${maximo} caracteres`);
  return limpio;
}

function validarProveedor(datos: DatosProveedor): { nombre: string; telefono: string | null; notas: string | null } {
  const nombre = typeof datos.nombre === 'string' ? datos.nombre.trim() : '';
  if (nombre.length < 1 || nombre.length > limitesCompras.nombreProveedor)
    throw new ErrorDominio('nombre_invalido', 'Nombre de proveedor vacío o muy largo');
  return {
    nombre,
    telefono: opcional(datos.telefono, limitesCompras.telefono, 'telefono_invalido'),
    notas: opcional(datos.notas, limitesCompras.notas, 'notas_invalidas'),
  };
}

async function exigirProveedorActivo(dependencias: DependenciasCompras, negocioId: string, id: unknown) {
  const proveedor = typeof id === 'string' ? await dependencias.repositorio.buscarProveedor(negocioId, id) : null;
  if (!proveedor || proveedor.anuladoEn !== null) throw new ErrorDominio('proveedor_no_encontrado', `No hay proveedor activo ${String(id)}`);
  return proveedor;
}

export async function crearProveedor(entrada: ContextoAccion & DatosProveedor, dependencias: DependenciasCompras): Promise<{ id: string }> {
  await exigirPermiso(entrada, dependencias.usuarios, CLAVE_PROVEEDORES);
  const datos = validarProveedor(entrada);
  if (await dependencias.repositorio.existeProveedorConNombre(entrada.negocioId, datos.nombre))
    throw new ErrorDominio('nombre_repetido', `Ya hay un proveedor ${datos.nombre}`);
  const id = dependencias.generarId();
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'crear_proveedor',
    entidad: 'proveedor',
    entidadId: id,
    operacion: 'crear',
    valorNuevo: { nombre: datos.nombre },
  });
  await dependencias.repositorio.guardarProveedor(
    {
      id,
      negocioId: entrada.negocioId,
      ...datos,
      anuladoEn: null,
      anuladoPor: null,
      motivoAnulacion: null,
      creadoEn: rastro.bitacora.creadoEn,
      version: 1,
    },
    true,
    rastro,
  );
  return { id };
}

export async function editarProveedor(
  entrada: ContextoAccion & DatosProveedor & { proveedorId: string },
  dependencias: DependenciasCompras,
): Promise<void> {
  await exigirPermiso(entrada, dependencias.usuarios, CLAVE_PROVEEDORES);
  const proveedor = await exigirProveedorActivo(dependencias, entrada.negocioId, entrada.proveedorId);
  const datos = validarProveedor(entrada);
  const anterior: Record<string, ValorAuditable> = {};
  const nuevo: Record<string, ValorAuditable> = {};
  for (const campo of ['nombre', 'telefono', 'notas'] as const) {
    if (datos[campo] !== proveedor[campo]) {
      anterior[campo] = proveedor[campo] ?? '';
      nuevo[campo] = datos[campo] ?? '';
    }
  }
  if (Object.keys(nuevo).length === 0) return;
  // Cambiar solo mayúsculas no choca consigo mismo; otro nombre debe estar libre.
  if (
    datos.nombre.toLocaleLowerCase('es-MX') !== proveedor.nombre.toLocaleLowerCase('es-MX') &&
    (await dependencias.repositorio.existeProveedorConNombre(entrada.negocioId, datos.nombre, proveedor.id))
  )
    throw new ErrorDominio('nombre_repetido', `Ya hay un proveedor ${datos.nombre}`);
  const rastro = armarRastro(entrada, dependencias, {
    accion: 'editar_proveedor',
    entidad: 'proveedor',
    entidadId: proveedor.id,
    operacion: 'actualizar',
    valorAnterior: anterior,
    valorNuevo: nuevo,
  });
  await dependencias.repositorio.guardarProveedor({ ...proveedor, ...datos }, false, rastro);
}

export async function darDeBajaProveedor(
  entrada: ContextoAccion & { proveedorId: string; motivo: string },
  dependencias: DependenciasCompras,
): Promise<void> {
  await anularEntidad(entrada, dependencias, {
    accion: 'anular_proveedor',
    entidad: 'proveedor',
    exigirPermiso: () => exigirPermiso(entrada, dependencias.usuarios, CLAVE_PROVEEDORES),
    buscarVigente: () => exigirProveedorActivo(dependencias, entrada.negocioId, entrada.proveedorId),
    revisar: async (proveedor) => {
      if ((await dependencias.repositorio.leerSaldoProveedor(entrada.negocioId, proveedor.id)) !== 0)
        throw new ErrorDominio('proveedor_con_deuda', 'El proveedor tiene saldo');
    },
    valorAnterior: (proveedor) => ({ nombre: proveedor.nombre }),
    guardar: (a, rastro) => dependencias.repositorio.guardarAnulacionProveedor({ ...a, proveedorId: a.id }, rastro),
  });
}
