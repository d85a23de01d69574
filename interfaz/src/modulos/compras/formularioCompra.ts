// Lectura del formulario de compra: del texto de cada campo a lo que piden las
// operaciones. Los errores quedan por campo y el guardado falla con
// `revisar_campos`; nada se escribe mientras haya uno.
import { ErrorDominio, interpretarCantidad, interpretarPesos } from '../../nucleo';
import { textoErrorImporte } from '../inventario';
import type { FormaPagoCompra, PrecioNuevo, RenglonPedido } from './tipos';

export interface LineaFormularioCompra {
  /** Clave de la línea en pantalla. */
  clave: string;
  renglonId: string | null;
  articuloId: string;
  /** '' para suelto. */
  presentacionId: string;
  cantidad: string;
  costo: string;
  caducidad: string;
  precioNuevo: string;
}

export interface EstadoFormularioCompra {
  proveedor: string;
  fecha: string;
  formaPago: FormaPagoCompra;
  saleDeCaja: boolean;
  nota: string;
  lineas: readonly LineaFormularioCompra[];
}

export interface MarcoFormularioCompra {
  proveedores: readonly { id: string; nombre: string }[];
  /** Si la unidad del producto acepta fracciones. */
  permiteFraccion: (articuloId: string) => boolean;
  cajaAbierta: boolean;
}

export type ErroresCompra = Record<string, string>;

export interface CompraLeida {
  proveedorId: string | null;
  /** Un nombre que no es de ningún proveedor activo: se da de alta al guardar. */
  proveedorNuevo: string | null;
  fecha: string;
  formaPago: FormaPagoCompra;
  saleDeCaja: boolean;
  nota: string | null;
  renglones: RenglonPedido[];
  preciosNuevos: PrecioNuevo[];
}

export class ErrorCamposCompra extends ErrorDominio {
  constructor(readonly errores: ErroresCompra) {
    super('revisar_campos', Object.entries(errores).map(([c, t]) => `${c}: ${t}`).join('; '));
  }
}

/** El proveedor activo con ese nombre sin importar mayúsculas, o null. */
export function proveedorPorNombre<P extends { nombre: string }>(proveedores: readonly P[], texto: string): P | null {
  const buscado = texto.trim().toLocaleLowerCase('es-MX');
  if (buscado === '') return null;
  return proveedores.find((p) => p.nombre.toLocaleLowerCase('es-MX') === buscado) ?? null;
}

/** Los milésimos de una cantidad escrita, o null. */
function leerCantidad(texto: string): number | null {
  return interpretarCantidad(texto.trim());
}

export function leerFormularioCompra(estado: EstadoFormularioCompra, marco: MarcoFormularioCompra): CompraLeida {
  const errores: ErroresCompra = {};
  const nombre = estado.proveedor.trim();
  const existente = proveedorPorNombre(marco.proveedores, nombre);
  if (estado.formaPago === 'credito' && nombre === '') errores['proveedor'] = 'A crédito, escribe a quién se le debe.';
  if (estado.lineas.length === 0) errores['lineas'] = 'Agrega al menos un producto.';
  const renglones: RenglonPedido[] = [];
  const preciosNuevos: PrecioNuevo[] = [];
  for (const l of estado.lineas) {
    const conCaja = l.presentacionId !== '';
    const cantidad = leerCantidad(l.cantidad);
    let cantidadPedida: number | null = null;
    if (cantidad === null || cantidad <= 0) errores[`${l.clave}.cantidad`] = 'Escribe cuántas, como 2.';
    else if (conCaja && cantidad % 1000 !== 0) errores[`${l.clave}.cantidad`] = 'Solo cajas completas.';
    else if (!conCaja && !marco.permiteFraccion(l.articuloId) && cantidad % 1000 !== 0)
      errores[`${l.clave}.cantidad`] = 'Solo piezas completas.';
    else cantidadPedida = conCaja ? cantidad / 1000 : cantidad;

    const textoCosto = l.costo.trim();
    const costo = textoCosto === '' ? null : interpretarPesos(textoCosto);
    if (textoCosto === '') errores[`${l.clave}.costo`] = 'Escribe cuánto te costó.';
    else if (costo === null) errores[`${l.clave}.costo`] = textoErrorImporte(textoCosto);

    const textoPrecio = l.precioNuevo.trim();
    if (textoPrecio !== '') {
      const precio = interpretarPesos(textoPrecio);
      if (precio === null) errores[`${l.clave}.precio`] = textoErrorImporte(textoPrecio);
      else preciosNuevos.push({ articuloId: l.articuloId, precioCentavos: precio });
    }
    if (cantidadPedida !== null && costo !== null)
      renglones.push({
        id: l.renglonId,
        articuloId: l.articuloId,
        presentacionId: conCaja ? l.presentacionId : null,
        cantidad: cantidadPedida,
        costoCentavos: costo,
        caducidad: l.caducidad.trim() === '' ? null : l.caducidad.trim(),
      });
  }
  if (Object.keys(errores).length > 0) throw new ErrorCamposCompra(errores);
  const efectivo = estado.formaPago === 'efectivo';
  return {
    proveedorId: existente?.id ?? null,
    proveedorNuevo: existente === null && nombre !== '' ? nombre : null,
    fecha: estado.fecha,
    formaPago: estado.formaPago,
    // Con la caja cerrada se anota como pagado de la bolsa.
    saleDeCaja: efectivo && estado.saleDeCaja && marco.cajaAbierta,
    nota: estado.nota.trim() === '' ? null : estado.nota.trim(),
    renglones,
    preciosNuevos,
  };
}
