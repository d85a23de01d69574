// "inicio.Pendientes": todo lo que hay que atender, lo urgente primero.
import { useState } from 'react';
import { CalendarClock, CircleCheck, HandCoins, PackageX, Truck, Wallet } from 'lucide-react';
import type { LucideIcon } from 'lucide-react';
import type { Contexto } from '../../contexto';
import { BotonChico, EstadoCarga, FilaIndicadores, IconoTono, Indicador, Segmentos, Tarjeta } from '../../kit';
import { usarPendientes, type Pendiente } from './pendientes';

const ICONOS: Readonly<Record<Pendiente['id'], LucideIcon>> = {
  agotados: PackageX,
  caducados: CalendarClock,
  'stock-bajo': PackageX,
  'por-caducar': CalendarClock,
  'fiado-vencido': HandCoins,
  proveedores: Truck,
  corte: Wallet,
};

type Filtro = 'todo' | Pendiente['grupo'];

const FILTROS: { valor: Filtro; texto: string }[] = [
  { valor: 'todo', texto: 'Todo' },
  { valor: 'inventario', texto: 'Inventario' },
  { valor: 'caja', texto: 'Caja' },
  { valor: 'personas', texto: 'Clientes y proveedores' },
];

export function PantallaPendientes({ contexto }: { contexto: Contexto }) {
  const { datos, fallo } = usarPendientes(contexto);
  const [filtro, setFiltro] = useState<Filtro>('todo');
  if (!datos) return <EstadoCarga fallo={fallo} />;
  if (datos.length === 0)
    return (
      <Tarjeta>
        <div className="pendientes-vacio">
          <IconoTono icono={CircleCheck} tono="verde" grande />
          <p className="pendientes-vacio-titulo">Todo en orden</p>
          <p>No hay productos agotados ni por caducar, nadie tiene fiado vencido y no debes a proveedores.</p>
        </div>
      </Tarjeta>
    );
  const urgentes = datos.filter((p) => p.urgente).length;
  const vistos = filtro === 'todo' ? datos : datos.filter((p) => p.grupo === filtro);
  return (
    <div className="pendientes">
      <FilaIndicadores>
        <Indicador titulo="Por resolver" valor={datos.length} />
        <Indicador
          titulo="Urgentes"
          valor={urgentes}
          nota={urgentes === 0 ? 'Nada urgente' : 'Empieza por aquí'}
          tonoNota={urgentes === 0 ? 'verde' : 'rojo'}
        />
        <Indicador titulo="De inventario" valor={datos.filter((p) => p.grupo === 'inventario').length} />
        <Indicador titulo="De clientes y proveedores" valor={datos.filter((p) => p.grupo === 'personas').length} />
      </FilaIndicadores>
      <Tarjeta
        titulo="Lo que hay que hacer"
        subtitulo="Lo urgente va primero"
        accion={<Segmentos etiqueta="Qué pendientes ver" opciones={FILTROS} valor={filtro} alCambiar={setFiltro} />}
      >
        {vistos.length === 0 ? (
          <p className="pendientes-filtro-vacio">No hay pendientes de este tipo.</p>
        ) : (
          <ul className="pendientes-lista">
            {vistos.map((p) => (
              <li key={p.id} className="pendiente">
                <IconoTono icono={ICONOS[p.id]} tono={p.tono} />
                <div className="pendiente-textos">
                  <p className="pendiente-titulo">{p.titulo}</p>
                  {p.renglones.map((r) => (
                    <p key={r} className="pendiente-renglon">
                      {r}
                    </p>
                  ))}
                  {p.id !== 'corte' && p.mas > 0 && <p className="pendiente-mas">Y {p.mas} más</p>}
                </div>
                <BotonChico onClick={() => contexto.abrirOpcion?.(p.ir.moduloId, p.ir.opcion)}>{p.ir.texto}</BotonChico>
              </li>
            ))}
          </ul>
        )}
      </Tarjeta>
      <p className="pendientes-nota">Cuando resuelves algo, desaparece de aquí solo. No hay que marcarlo.</p>
    </div>
  );
}
