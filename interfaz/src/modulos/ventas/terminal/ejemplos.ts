// Productos y promociones de ejemplo para las pruebas puras de la terminal.
import type { Promocion } from '../../precios';
import type { PresentacionTerminal, ProductoTerminal } from './tipos';

export function paquete(id: string, nombre: string, factorMilesimas: number, precioCentavos: number | null, codigo: string | null = null): PresentacionTerminal {
  return { id, nombre, factorMilesimas, codigo, precioCentavos, costoCentavos: null, seVende: true };
}

export function producto(id: string, nombre: string, precioCentavos: number, cambios: Partial<ProductoTerminal> = {}): ProductoTerminal {
  return {
    id,
    negocioId: 'n',
    nombre,
    codigo: null,
    categoriaId: null,
    unidadId: null,
    precioCentavos,
    costoCentavos: null,
    minimoMilesimas: null,
    llevaIva: false,
    tieneCaducidad: false,
    diasAvisoCaducidad: null,
    anuladoEn: null,
    categoriaNombre: null,
    unidadAbreviatura: null,
    permiteFraccion: false,
    existenciaMilesimas: 100000,
    presentaciones: [],
    preciosCantidad: [],
    preciosLista: [],
    promocion: null,
    ...cambios,
  };
}

export function promocion(id: string, cambios: Partial<Promocion>): Promocion {
  return {
    id,
    negocioId: 'n',
    nombre: id,
    clase: 'descuento',
    alcance: null,
    articuloId: null,
    categoriaId: null,
    porcentajePuntosBase: null,
    precioCentavos: null,
    llevaPiezas: null,
    pagaPiezas: null,
    inicio: '2025-01-01',
    fin: null,
    pausada: false,
    anuladoEn: null,
    productos: [],
    ...cambios,
  };
}
