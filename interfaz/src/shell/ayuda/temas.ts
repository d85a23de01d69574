// Los temas de la ayuda y su búsqueda.
import type { Atajo } from '../../kit';

export interface TemaAyuda {
  titulo: string;
  pasos: readonly string[];
}

export const temasAyuda: readonly TemaAyuda[] = [
  {
    titulo: 'Vender',
    pasos: [
      'Abre la caja con el dinero con el que empiezas (Caja → Corte de caja).',
      'Abre la Terminal con Ctrl + T. Escanea el código o escribe el nombre del producto: lo que escribas va solo a la búsqueda.',
      'Para cambiar la cantidad, toca el número de la línea. Para quitar un producto, usa la X de su línea.',
      'Con ↓ bajas a los productos y con las flechas eliges; Enter lo agrega. Con ↑ subes al ticket: → y ← cambian la cantidad y Supr quita el renglón.',
      'Cobra con Enter (con la búsqueda vacía) o con el botón Cobrar. Escribe lo que te dio el cliente y la app te dice el cambio.',
    ],
  },
  {
    titulo: 'Fiado y abonos',
    pasos: [
      'Elige al cliente en la Terminal (Ctrl + E) y cobra con Fiado. Queda apuntado en su cuenta.',
      'Para recibir un pago, ve a Clientes → Fiado y abonos, elige al cliente y registra el abono.',
      'Si el cliente tiene teléfono, en el menú ⋯ de Fiado y abonos puedes recordarle su cuenta por WhatsApp.',
      'En Clientes → Estado de cuenta puedes imprimir lo que debe cada cliente.',
    ],
  },
  {
    titulo: 'Corte de caja',
    pasos: [
      'Al terminar el día ve a Caja → Corte de caja y cuenta el dinero que hay en el cajón.',
      'La app compara lo que contaste con lo que debería haber y te dice si sobra o falta.',
      'Escribe cuánto dejas en la caja para mañana; lo demás se guarda en Caja → Dinero guardado.',
    ],
  },
  {
    titulo: 'Cambiar de turno o cerrar sesión',
    pasos: [
      'Toca la letra de tu nombre, arriba a la derecha, y luego Cerrar sesión.',
      'Sale la pantalla del PIN: quien sigue elige su nombre y escribe el suyo.',
      'Los datos de la tienda se siguen subiendo a la nube aunque cierres tu sesión.',
    ],
  },
  {
    titulo: 'Productos, compras e inventario',
    pasos: [
      'Da de alta tus productos en Inventario → Productos, con su precio, su costo y su mínimo.',
      'Cuando compres mercancía, regístrala en Compras → Recibir compra: sube la existencia y el costo.',
      'Compras → Sugerencia de compra te dice qué está por acabarse, y con Pedir por WhatsApp le mandas la lista a tu proveedor.',
      'Si algo se rompe o caduca, regístralo en Inventario → Ajustes y mermas.',
    ],
  },
  {
    titulo: 'Traer tus productos de Excel',
    pasos: [
      'En Inventario → Productos toca Importar y elige tu archivo de Excel o CSV. Si no tienes uno, descarga la plantilla y llénala.',
      'Quelma te enseña qué va a agregar y qué renglones tienen algo mal antes de guardar.',
      'Si vuelves a traer el mismo archivo no se repite nada: reconoce cada producto por su código o su nombre.',
    ],
  },
  {
    titulo: 'Cambiar muchos precios',
    pasos: [
      'En Inventario → Productos toca Cambiar precios y elige cuánto suben o bajan, en porcentaje o en pesos.',
      'Revisa la lista: cada producto dice su precio de antes y el nuevo. Desmarca los que no quieras cambiar.',
      'Los precios de paquetes y de mayoreo no cambian: esos se cambian en cada producto.',
    ],
  },
  {
    titulo: 'Promociones y mayoreo',
    pasos: [
      'En Ventas → Promociones y paquetes crea un descuento por unos días, un 3x2 o un combo.',
      'La terminal las aplica sola. Si también hay mayoreo, se cobra el precio más bajo.',
      'El ticket le dice al cliente cuánto ahorró.',
    ],
  },
  {
    titulo: 'Reportes',
    pasos: [
      'Cada módulo tiene sus Reportes: Ventas, Compras, Inventario, Clientes y Contabilidad.',
      'Cada reporte se guarda en Excel, PDF o CSV con un botón.',
    ],
  },
  {
    titulo: 'Respaldos y la nube',
    pasos: [
      'La app guarda una copia en la computadora cada día y al hacer el corte.',
      'Con tu cuenta, tus datos también se suben a la nube cuando hay internet. Sin internet puedes seguir vendiendo.',
      'En Configuración → Respaldos puedes copiar tus datos a una USB.',
    ],
  },
  {
    titulo: 'Si algo no funciona',
    pasos: [
      'Toca la letra de tu nombre y luego Recargar esta pantalla: vuelve a armar la pantalla sin perder nada.',
      'Si la impresora no imprime, revisa que esté prendida y elegida en Configuración → Impresoras y hardware.',
      'Si sigue sin funcionar, escríbenos por WhatsApp con una foto de la pantalla.',
    ],
  },
];

export const atajosAyuda: readonly Atajo[] = [
  { tecla: 'Ctrl T', texto: 'Vender' },
  { tecla: 'Ctrl K', texto: 'Buscar en todo' },
  { tecla: 'Ctrl F', texto: 'Buscar en la lista' },
  { tecla: 'Ctrl N', texto: 'Nuevo' },
  { tecla: 'Ctrl M', texto: 'Ir al menú (flechas y Enter)' },
  { tecla: 'Ctrl E', texto: 'Elegir cliente (en la terminal)' },
  { tecla: 'Enter', texto: 'Cobrar (en la terminal)' },
  { tecla: 'Esc', texto: 'Cancelar o cerrar la ventana' },
  { tecla: 'Ctrl /', texto: 'Ver todos los atajos' },
];

const normalizar = (t: string) => t.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();

/** Los temas cuyo título y pasos contienen el texto buscado. */
export function filtrarTemas(buscado: string, temas: readonly TemaAyuda[] = temasAyuda): TemaAyuda[] {
  const texto = normalizar(buscado.trim());
  if (texto === '') return [...temas];
  return temas.filter((t) => normalizar([t.titulo, ...t.pasos].join(' ')).includes(texto));
}
