// La barra superior: también es la zona para mover la ventana.
import type { ReactNode } from 'react';
import { ArrowLeft, PanelLeftClose, PanelLeftOpen, RotateCw, Search } from 'lucide-react';
import { marcaAreaArrastre, Tecla } from '../../kit';
import { arrastrarVentana, BotonesVentana } from '../barraTitulo';

export function BarraSuperior({
  menuVisible,
  alternarMenu,
  puedeRegresar,
  regresar,
  recargar,
  modulo,
  opcion,
  buscar,
  campana,
  cuenta,
}: {
  menuVisible: boolean;
  alternarMenu: () => void;
  puedeRegresar: boolean;
  regresar: () => void;
  recargar: () => void;
  modulo: string;
  opcion: string;
  buscar: () => void;
  campana: ReactNode;
  cuenta: ReactNode;
}) {
  const arrastre = { [marcaAreaArrastre]: '' };
  return (
    <header className="barra-superior" onMouseDown={arrastrarVentana} {...arrastre}>
      <div className="barra-izquierda">
        <button
          type="button"
          className="barra-boton"
          title={menuVisible ? 'Ocultar el menú' : 'Mostrar el menú'}
          aria-label={menuVisible ? 'Ocultar el menú' : 'Mostrar el menú'}
          onClick={alternarMenu}
        >
          {menuVisible ? <PanelLeftClose size={18} aria-hidden="true" /> : <PanelLeftOpen size={18} aria-hidden="true" />}
        </button>
        <button type="button" className="barra-boton" title="Atrás (Alt + ←)" aria-label="Atrás (Alt + ←)" disabled={!puedeRegresar} onClick={regresar}>
          <ArrowLeft size={18} aria-hidden="true" />
        </button>
        <button type="button" className="barra-boton" title="Recargar esta pantalla" aria-label="Recargar esta pantalla" onClick={recargar}>
          <RotateCw size={18} aria-hidden="true" />
        </button>
        <nav aria-label="Dónde estás" className="migas">
          <span>{modulo}</span>
          <span aria-hidden="true"> / </span>
          <span aria-current="page">{opcion}</span>
        </nav>
      </div>
      <div className="barra-derecha">
        <button type="button" className="barra-buscar" title="Buscar en Quelma" onClick={buscar}>
          <Search size={16} aria-hidden="true" />
          <span>Buscar en Quelma</span>
          <Tecla>Ctrl K</Tecla>
        </button>
        {campana}
        {cuenta}
        <BotonesVentana chicos />
      </div>
    </header>
  );
}
