// Textos de niveles y acciones, renglones del cuadro de roles y el trabajo
// del editor sobre el mapa de niveles.
import {
  Boxes,
  Calculator,
  House,
  LayoutGrid,
  Receipt,
  Settings,
  ShoppingBag,
  ShoppingCart,
  UserRound,
  Users,
  Wallet,
  type LucideIcon,
} from 'lucide-react';
import {
  accionesSensibles,
  claveAccion,
  esClaveAsignable,
  puedeOtorgar,
  type AccionSensible,
  type ClavePermiso,
  type Nivel,
  type Permisos,
} from '../../../nucleo';
import { catalogoModulos, claveOpcion, nivelesSinAcceso, type MapaNiveles, type ModuloCatalogo, type OpcionCatalogo } from '../catalogo';
import { mapaNiveles } from '../repositorio';
import type { MapaNivelesRol } from '../tipos';

export const nombresNivel: Readonly<Record<Nivel, string>> = {
  sin_acceso: 'Sin acceso',
  lectura: 'Solo ver',
  escritura: 'Puede modificar',
};

export const nombresAccion: Readonly<Record<AccionSensible, string>> = {
  anular_ventas: 'Cancelar ventas',
  dar_descuentos: 'Dar descuentos',
  cambiar_precios: 'Cambiar precios',
  ajustar_inventario: 'Ajustar inventario',
  autorizar_credito: 'Autorizar crédito y fiar de más',
  abrir_cajon: 'Abrir el cajón sin venta',
};

export interface RenglonCuadro {
  nombre: string;
  clave: ClavePermiso;
}

/** Lo que el cuadro de roles resume, en este orden. */
export const renglonesCuadro: readonly RenglonCuadro[] = [
  { nombre: 'Vender y cobrar', clave: 'terminal.venta' },
  { nombre: 'Hacer el corte de caja', clave: 'caja.corte' },
  ...accionesSensibles.map((a) => ({ nombre: nombresAccion[a], clave: claveAccion(a) })),
  { nombre: 'Dar de alta productos', clave: 'inventario.productos' },
  { nombre: 'Anotar compras', clave: 'compras.recibo-compra' },
  { nombre: 'Ver los reportes de ventas', clave: 'ventas.reportes' },
  { nombre: 'Contabilidad y ganancias', clave: 'contabilidad.tablero' },
];

const iconos: Readonly<Record<string, LucideIcon>> = {
  inicio: House,
  ventas: ShoppingCart,
  compras: ShoppingBag,
  inventario: Boxes,
  clientes: Users,
  caja: Wallet,
  contabilidad: Calculator,
  servicios: Receipt,
  cuentas: UserRound,
  configuracion: Settings,
};

export function iconoModulo(moduloId: string): LucideIcon {
  return Object.hasOwn(iconos, moduloId) ? iconos[moduloId]! : LayoutGrid;
}

export interface ModuloEditable {
  modulo: ModuloCatalogo;
  opciones: readonly (OpcionCatalogo & { clave: ClavePermiso })[];
}

/** Módulos que el editor muestra: sin pausados, sin opciones pausadas y sin los que se quedan vacíos. */
export function modulosEditables(): ModuloEditable[] {
  return catalogoModulos
    .filter((m) => !m.pausado)
    .map((modulo) => ({
      modulo,
      opciones: modulo.opciones
        .filter((o) => !o.pausada)
        .map((o) => ({ ...o, clave: claveOpcion(modulo.id, o.id) }))
        .filter((o) => esClaveAsignable(o.clave)),
    }))
    .filter((m) => m.opciones.length > 0);
}

function nivel(niveles: MapaNivelesRol, clave: ClavePermiso): Nivel {
  return Object.hasOwn(niveles, clave) ? niveles[clave]! : 'sin_acceso';
}

/** Todo en `sin_acceso` y encima lo que el rol ya tiene (claves ocultas incluidas). */
export function nivelesIniciales(delRol: MapaNivelesRol | null): MapaNiveles {
  return mapaNiveles([...Object.entries(nivelesSinAcceso()), ...Object.entries(delRol ?? {})]);
}

export function nivelEn(niveles: MapaNivelesRol, clave: ClavePermiso): Nivel {
  return nivel(niveles, clave);
}

/** El nivel que comparten las opciones, o null si difieren. */
export function nivelComun(niveles: MapaNivelesRol, claves: readonly ClavePermiso[]): Nivel | null {
  const vistos = new Set(claves.map((c) => nivel(niveles, c)));
  return vistos.size === 1 ? [...vistos][0]! : null;
}

export function puedeDar(permisos: Permisos, clave: ClavePermiso, n: Nivel): boolean {
  return puedeOtorgar(permisos, { [clave]: n });
}

/** Pone el nivel en cada clave donde quien edita puede darlo; las demás quedan como estaban. */
export function conNivel(niveles: MapaNivelesRol, claves: readonly ClavePermiso[], n: Nivel, permisos: Permisos): MapaNivelesRol {
  const cambios = claves.filter((c) => puedeDar(permisos, c, n)).map((c) => [c, n] as const);
  return mapaNiveles([...Object.entries(niveles), ...cambios]);
}
