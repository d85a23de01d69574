// "inicio.Accesos rápidos": los atajos a lo que más se hace en la tienda.
import type { LucideIcon } from 'lucide-react';
import { Banknote, FileText, HandCoins, PackagePlus, Receipt, ShoppingCart, Tag, UserPlus, Boxes } from 'lucide-react';
import type { Contexto, Intencion } from '../../contexto';
import { Tecla, type Tono } from '../../kit';
import { clases } from '../marco/clases';

export interface Mosaico {
  texto: string;
  tono: Tono;
  icono: LucideIcon;
  moduloId: string;
  opcion: string;
  intencion?: Intencion;
}

const NUEVO: Intencion = { tipo: 'nuevo' };

export const mosaicos: readonly Mosaico[] = [
  { texto: 'Recibir compra', tono: 'azul', icono: PackagePlus, moduloId: 'compras', opcion: 'Recibir compra', intencion: NUEVO },
  { texto: 'Registrar abono', tono: 'violeta', icono: HandCoins, moduloId: 'clientes', opcion: 'Fiado y abonos' },
  { texto: 'Anotar gasto', tono: 'rojo', icono: Receipt, moduloId: 'contabilidad', opcion: 'Gastos', intencion: NUEVO },
  { texto: 'Nuevo producto', tono: 'verde', icono: Boxes, moduloId: 'inventario', opcion: 'Productos', intencion: NUEVO },
  { texto: 'Nuevo cliente', tono: 'violeta', icono: UserPlus, moduloId: 'clientes', opcion: 'Clientes', intencion: NUEVO },
  { texto: 'Entrada o salida de efectivo', tono: 'ambar', icono: Banknote, moduloId: 'caja', opcion: 'Entradas y salidas' },
  { texto: 'Nueva cotización', tono: 'azul', icono: FileText, moduloId: 'ventas', opcion: 'Cotizaciones', intencion: NUEVO },
  { texto: 'Imprimir etiquetas', tono: 'gris', icono: Tag, moduloId: 'inventario', opcion: 'Etiquetas' },
];

export function mosaicosPermitidos(puedeAbrir: (m: string, o: string) => boolean): Mosaico[] {
  return mosaicos.filter((m) => puedeAbrir(m.moduloId, m.opcion));
}

export function PantallaAccesosRapidos({ contexto }: { contexto: Contexto }) {
  const puedeAbrir = contexto.puedeAbrir ?? (() => false);
  const lista = mosaicosPermitidos(puedeAbrir);
  return (
    <div className="mosaicos">
      {contexto.abrirTerminal && (
        <button type="button" className={clases('mosaico', 'tono-verde')} onClick={contexto.abrirTerminal}>
          <ShoppingCart size={28} aria-hidden="true" />
          <span className="mosaico-texto">Vender</span>
          <Tecla>Ctrl T</Tecla>
        </button>
      )}
      {lista.map((m) => {
        const Icono = m.icono;
        return (
          <button
            key={m.texto}
            type="button"
            className={clases('mosaico', `tono-${m.tono}`)}
            onClick={() => contexto.abrirOpcion?.(m.moduloId, m.opcion, m.intencion)}
          >
            <Icono size={28} aria-hidden="true" />
            <span className="mosaico-texto">{m.texto}</span>
          </button>
        );
      })}
    </div>
  );
}
