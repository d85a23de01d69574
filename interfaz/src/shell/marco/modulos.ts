// El registro de módulos y opciones: qué se ve en el menú, con qué claves de
// permiso y con qué clave de pantalla ("modulo.Opción").
import type { LucideIcon } from 'lucide-react';
import {
  Activity,
  BadgeDollarSign,
  Banknote,
  BarChart3,
  Boxes,
  CalendarClock,
  ClipboardCheck,
  ClipboardList,
  Cloud,
  CreditCard,
  FileText,
  FolderTree,
  HandCoins,
  HardDrive,
  History,
  Home,
  Landmark,
  LayoutDashboard,
  LifeBuoy,
  ListChecks,
  Lock,
  Mail,
  PackagePlus,
  Printer,
  Receipt,
  RefreshCw,
  RotateCcw,
  Scale,
  Settings,
  ShoppingBag,
  ShoppingCart,
  Store,
  Tag,
  Tags,
  Truck,
  User,
  UserCog,
  Users,
  Wallet,
  Zap,
} from 'lucide-react';
import { puedeVer, type ClavePermiso, type Permisos } from '../../nucleo';

export interface OpcionModulo {
  nombre: string;
  icono: LucideIcon;
  claves: readonly ClavePermiso[];
  grupo?: string;
}

export interface Modulo {
  id: string;
  nombre: string;
  icono: LucideIcon;
  lugar: 'barra' | 'usuario';
  opciones: readonly OpcionModulo[];
}

const o = (nombre: string, icono: LucideIcon, claves: ClavePermiso | ClavePermiso[], grupo?: string): OpcionModulo => ({
  nombre,
  icono,
  claves: Array.isArray(claves) ? claves : [claves],
  ...(grupo ? { grupo } : {}),
});

export const modulosAplicacion: readonly Modulo[] = [
  {
    id: 'inicio',
    nombre: 'Inicio',
    icono: Home,
    lugar: 'barra',
    opciones: [
      o('Resumen', LayoutDashboard, 'inicio.tablero'),
      o('Pendientes', ListChecks, 'inicio.alertas'),
      o('Actividad', Activity, 'cuentas.actividad'),
      o('Accesos rápidos', Zap, 'inicio.accesos-rapidos'),
    ],
  },
  {
    id: 'ventas',
    nombre: 'Ventas',
    icono: ShoppingCart,
    lugar: 'barra',
    opciones: [
      o('Ventas del día', Receipt, 'ventas.ventas-del-dia'),
      o('Cotizaciones', FileText, 'ventas.cotizaciones'),
      o('Devoluciones', RotateCcw, 'ventas.devoluciones'),
      o('Promociones y paquetes', Tags, 'ventas.promociones'),
      o('Reportes', BarChart3, 'ventas.reportes'),
    ],
  },
  {
    id: 'compras',
    nombre: 'Compras',
    icono: ShoppingBag,
    lugar: 'barra',
    opciones: [
      o('Recibir compra', PackagePlus, 'compras.recibo-compra'),
      o('Proveedores', Truck, 'compras.proveedores'),
      o('Sugerencia de compra', ClipboardList, 'compras.sugerencia-compra'),
      o('Reportes', BarChart3, 'compras.reportes'),
    ],
  },
  {
    id: 'inventario',
    nombre: 'Inventario',
    icono: Boxes,
    lugar: 'barra',
    opciones: [
      o('Productos', Boxes, 'inventario.productos'),
      o('Categorías y unidades', FolderTree, 'inventario.categorias'),
      o('Existencias', Scale, 'inventario.existencias'),
      o('Ajustes y mermas', ClipboardCheck, 'inventario.ajustes-mermas'),
      o('Lotes y caducidades', CalendarClock, 'inventario.lotes'),
      o('Etiquetas', Tag, 'inventario.etiquetas'),
      o('Conteo físico', ClipboardList, 'inventario.conteo-fisico'),
      o('Reportes', BarChart3, 'inventario.reportes'),
    ],
  },
  {
    id: 'clientes',
    nombre: 'Clientes',
    icono: Users,
    lugar: 'barra',
    opciones: [
      o('Clientes', Users, 'clientes.clientes'),
      o('Fiado y abonos', HandCoins, 'clientes.fiado-abonos'),
      o('Estado de cuenta', FileText, 'clientes.estado-cuenta'),
      o('Listas de precios', Tags, 'clientes.listas-precios'),
      o('Reportes', BarChart3, 'clientes.reportes'),
    ],
  },
  {
    id: 'caja',
    nombre: 'Caja',
    icono: Wallet,
    lugar: 'barra',
    opciones: [
      o('Corte de caja', Lock, ['caja.corte', 'caja.apertura']),
      o('Arqueo', Banknote, 'caja.arqueo'),
      o('Entradas y salidas', RefreshCw, 'caja.entradas-salidas'),
      o('Historial de cortes', History, 'caja.historial-cortes'),
      o('Dinero guardado', Landmark, 'caja.dinero-guardado'),
    ],
  },
  {
    id: 'contabilidad',
    nombre: 'Contabilidad',
    icono: BadgeDollarSign,
    lugar: 'barra',
    opciones: [
      o('Resumen', LayoutDashboard, 'contabilidad.tablero'),
      o('Gastos', Receipt, 'contabilidad.gastos'),
      o('Cuentas por cobrar', HandCoins, 'contabilidad.cuentas-cobrar'),
      o('Cuentas por pagar', CreditCard, 'contabilidad.cuentas-pagar'),
      o('Impuestos', Landmark, 'contabilidad.impuestos'),
      o('Reportes', BarChart3, 'contabilidad.reportes-financieros'),
    ],
  },
  {
    id: 'cuenta',
    nombre: 'Mi cuenta',
    icono: User,
    lugar: 'usuario',
    opciones: [
      o('Mi perfil', User, 'cuentas.mi-cuenta'),
      o('Correo y contraseña', Mail, 'cuentas.eliminar-cuenta'),
      o('Mis datos', HardDrive, 'configuracion.mis-datos'),
      o('Desconectar o eliminar', Lock, 'cuentas.eliminar-cuenta'),
    ],
  },
  {
    id: 'configuracion',
    nombre: 'Configuración',
    icono: Settings,
    lugar: 'usuario',
    opciones: [
      o('Negocio', Store, 'configuracion.negocio', 'Tu tienda'),
      o('Ticket', Receipt, 'configuracion.negocio', 'Tu tienda'),
      o('Impuestos', Landmark, 'configuracion.impuestos', 'Tu tienda'),
      o('Perfil de caja', Wallet, 'configuracion.perfil-caja', 'Tu tienda'),
      o('Usuarios y roles', UserCog, 'cuentas.usuarios-roles', 'Tu tienda'),
      o('Impresoras y hardware', Printer, 'configuracion.impresoras', 'Esta computadora'),
      o('Respaldos', HardDrive, 'configuracion.respaldos', 'Esta computadora'),
      o('Sincronización', Cloud, 'configuracion.sincronizacion', 'Esta computadora'),
      o('Actualizaciones', RefreshCw, 'configuracion.actualizaciones', 'Esta computadora'),
    ],
  },
  {
    id: 'ayuda',
    nombre: 'Ayuda',
    icono: LifeBuoy,
    lugar: 'usuario',
    opciones: [o('Ayuda y tutoriales', LifeBuoy, 'configuracion.ayuda')],
  },
];

/** La clave de pantalla de una opción, siempre en NFC. */
export function clavePantalla(moduloId: string, opcion: string): string {
  return `${moduloId}.${opcion}`.normalize('NFC');
}

export type Menu = readonly Modulo[];

export function menuPermitido(permisos: Permisos, registro: readonly Modulo[] = modulosAplicacion): Menu {
  return registro
    .map((m) => ({ ...m, opciones: m.opciones.filter((op) => op.claves.some((c) => puedeVer(permisos, c))) }))
    .filter((m) => m.opciones.length > 0);
}

export function opcionDisponible(menu: Menu, moduloId: string, opcion: string): boolean {
  const buscada = opcion.normalize('NFC');
  return menu.some((m) => m.id === moduloId && m.opciones.some((op) => op.nombre.normalize('NFC') === buscada));
}

export function moduloDisponible(menu: Menu, moduloId: string): Modulo {
  const m = menu.find((x) => x.id === moduloId);
  if (!m) throw new Error(`Módulo no disponible: ${moduloId}`);
  return m;
}

export function primeraOpcion(menu: Menu): { moduloId: string; opcion: string } {
  const m = menu[0];
  if (!m) throw new Error('Sin módulos para este rol');
  const op = m.opciones[0];
  if (!op) throw new Error(`Módulo sin opciones: ${m.id}`);
  return { moduloId: m.id, opcion: op.nombre };
}

export function nombreModulo(moduloId: string): string {
  return modulosAplicacion.find((m) => m.id === moduloId)?.nombre ?? moduloId;
}

