// Catálogo fijo de módulos y opciones del que salen las claves de permiso, y
// las plantillas de niveles de los roles base.
import {
  accionesSensibles,
  claveAccion,
  esClaveAsignable,
  puedeEscribir,
  type ClavePermiso,
  type Nivel,
  type Permisos,
} from '../../nucleo';

export interface OpcionCatalogo {
  id: string;
  nombre: string;
  /** Aún no se ofrece: el editor de roles la oculta, pero su clave existe. */
  pausada?: boolean;
}

export interface ModuloCatalogo {
  id: string;
  nombre: string;
  pausado?: boolean;
  aviso?: string;
  opciones: readonly OpcionCatalogo[];
}

export const CLAVE_VENTA = 'terminal.venta';
export const NOMBRE_TERMINAL_VENTA = 'Terminal de venta';
export const CLAVE_USUARIOS_ROLES = 'cuentas.usuarios-roles';

const op = (id: string, nombre: string, pausada = false): OpcionCatalogo =>
  pausada ? { id, nombre, pausada: true } : { id, nombre };

export const catalogoModulos: readonly ModuloCatalogo[] = [
  {
    id: 'inicio',
    nombre: 'Inicio',
    opciones: [op('tablero', 'Resumen'), op('alertas', 'Pendientes'), op('accesos-rapidos', 'Accesos rápidos')],
  },
  {
    id: 'ventas',
    nombre: 'Ventas',
    opciones: [
      op('tablero', 'Resumen', true),
      op('ventas-del-dia', 'Ventas del día'),
      op('cotizaciones', 'Cotizaciones'),
      op('devoluciones', 'Devoluciones'),
      op('promociones', 'Promociones y paquetes'),
      op('reportes', 'Reportes'),
    ],
  },
  {
    id: 'compras',
    nombre: 'Compras',
    opciones: [
      op('tablero', 'Resumen', true),
      op('proveedores', 'Proveedores'),
      op('solicitud-cotizacion', 'Solicitud de cotización', true),
      op('orden-compra', 'Orden de compra', true),
      op('recibo-compra', 'Recibir compra'),
      op('factura-compra', 'Factura de compra', true),
      op('sugerencia-compra', 'Sugerencia de compra'),
      op('reportes', 'Reportes'),
    ],
  },
  {
    id: 'inventario',
    nombre: 'Inventario',
    opciones: [
      op('tablero', 'Resumen', true),
      op('productos', 'Productos'),
      op('categorias', 'Categorías y unidades'),
      op('existencias', 'Existencias'),
      op('ajustes-mermas', 'Ajustes y mermas'),
      op('lotes', 'Lotes y caducidades'),
      op('traspasos', 'Traspasos', true),
      op('etiquetas', 'Etiquetas'),
      op('conteo-fisico', 'Conteo físico'),
      op('reportes', 'Reportes'),
    ],
  },
  {
    id: 'clientes',
    nombre: 'Clientes',
    opciones: [
      op('tablero', 'Resumen', true),
      op('clientes', 'Clientes'),
      op('fiado-abonos', 'Fiado y abonos'),
      op('estado-cuenta', 'Estado de cuenta'),
      op('listas-precios', 'Listas de precios'),
      op('reportes', 'Reportes'),
    ],
  },
  {
    id: 'caja',
    nombre: 'Caja',
    opciones: [
      op('tablero', 'Resumen', true),
      op('apertura', 'Apertura de caja'),
      op('entradas-salidas', 'Entradas y salidas'),
      op('corte', 'Corte de caja'),
      op('historial-cortes', 'Historial de cortes'),
      op('arqueo', 'Arqueo'),
      op('dinero-guardado', 'Dinero guardado'),
    ],
  },
  {
    id: 'contabilidad',
    nombre: 'Contabilidad',
    opciones: [
      op('tablero', 'Resumen'),
      op('gastos', 'Gastos'),
      op('ingresos', 'Ingresos', true),
      op('cuentas-cobrar', 'Cuentas por cobrar'),
      op('cuentas-pagar', 'Cuentas por pagar'),
      op('catalogo-cuentas', 'Catálogo de cuentas', true),
      op('polizas', 'Pólizas', true),
      op('cfdi', 'Facturación CFDI', true),
      op('impuestos', 'Impuestos'),
      op('reportes-financieros', 'Reportes'),
    ],
  },
  {
    id: 'servicios',
    nombre: 'Pago de Servicios',
    pausado: true,
    aviso: 'Estará disponible más adelante.',
    opciones: [
      op('tablero', 'Resumen'),
      op('recargas', 'Recargas'),
      op('pago-servicios', 'Pago de servicios'),
      op('historial', 'Historial'),
      op('saldo-comisiones', 'Saldo y comisiones'),
      op('conciliacion', 'Conciliación'),
      op('proveedores-servicios', 'Proveedores de servicios'),
    ],
  },
  {
    id: 'mas',
    nombre: 'Más',
    pausado: true,
    opciones: [
      op('produccion', 'Producción y recetas', true),
      op('mesas', 'Mesas', true),
      op('reservas', 'Reservas', true),
      op('reparto', 'Reparto', true),
      op('forrajeria', 'Forrajería y granel', true),
      op('reportes-generales', 'Reportes generales'),
    ],
  },
  {
    id: 'cuentas',
    nombre: 'Cuentas',
    opciones: [
      op('mi-cuenta', 'Mi cuenta y perfil'),
      op('usuarios-roles', 'Usuarios y roles'),
      op('actividad', 'Actividad'),
      op('eliminar-cuenta', 'Eliminar cuenta'),
    ],
  },
  {
    id: 'configuracion',
    nombre: 'Configuración',
    opciones: [
      op('negocio', 'Negocio'),
      op('impresoras', 'Impresoras y hardware'),
      op('impuestos', 'Impuestos'),
      op('formas-pago', 'Formas de pago', true),
      op('perfil-caja', 'Perfil de caja'),
      op('respaldos', 'Respaldos'),
      op('mis-datos', 'Mis datos'),
      op('actualizaciones', 'Actualizaciones'),
      op('sincronizacion', 'Sincronización'),
      op('ayuda', 'Ayuda y tutoriales'),
    ],
  },
];

export function claveOpcion(moduloId: string, opcionId: string): ClavePermiso {
  return `${moduloId}.${opcionId}`;
}

/** Claves de un módulo que un rol puede llevar, en el orden del catálogo. */
export function clavesDeModulo(modulo: ModuloCatalogo): ClavePermiso[] {
  return modulo.opciones.map((o) => claveOpcion(modulo.id, o.id)).filter(esClaveAsignable);
}

export const clavesAcciones: readonly ClavePermiso[] = accionesSensibles.map(claveAccion);

export type MapaNiveles = Record<ClavePermiso, Nivel>;

/** `sin_acceso` en la venta, toda opción asignable (pausadas incluidas) y toda acción. */
export function nivelesSinAcceso(): MapaNiveles {
  const niveles: MapaNiveles = { [CLAVE_VENTA]: 'sin_acceso' };
  for (const m of catalogoModulos) for (const clave of clavesDeModulo(m)) niveles[clave] = 'sin_acceso';
  for (const clave of clavesAcciones) niveles[clave] = 'sin_acceso';
  return niveles;
}

const MODULOS_FUERA_DE_SUPERVISOR = new Set(['contabilidad', 'configuracion', 'cuentas', 'servicios']);
const OPCIONES_FUERA_DE_SUPERVISOR = new Set([CLAVE_USUARIOS_ROLES, 'caja.dinero-guardado', 'ventas.promociones']);

export function nivelesSupervisor(): MapaNiveles {
  const niveles = nivelesSinAcceso();
  niveles[CLAVE_VENTA] = 'escritura';
  for (const clave of clavesAcciones) niveles[clave] = 'escritura';
  for (const m of catalogoModulos) {
    if (MODULOS_FUERA_DE_SUPERVISOR.has(m.id)) continue;
    for (const o of m.opciones) {
      const clave = claveOpcion(m.id, o.id);
      if (!esClaveAsignable(clave) || OPCIONES_FUERA_DE_SUPERVISOR.has(clave) || o.id.startsWith('reportes')) continue;
      niveles[clave] = 'escritura';
    }
  }
  return niveles;
}

export function nivelesCajero(): MapaNiveles {
  const niveles = nivelesSinAcceso();
  for (const clave of ['inventario.productos', 'inventario.categorias', 'inventario.existencias'])
    niveles[clave] = 'lectura';
  for (const clave of [
    CLAVE_VENTA,
    'inicio.accesos-rapidos',
    'ventas.ventas-del-dia',
    'ventas.cotizaciones',
    'clientes.clientes',
    'clientes.fiado-abonos',
    'clientes.estado-cuenta',
    'caja.apertura',
    'caja.entradas-salidas',
    'caja.corte',
    'caja.arqueo',
  ])
    niveles[clave] = 'escritura';
  return niveles;
}

export function puedeVender(permisos: Permisos): boolean {
  return puedeEscribir(permisos, CLAVE_VENTA);
}
