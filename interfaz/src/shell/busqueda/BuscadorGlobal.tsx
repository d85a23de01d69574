// La caja de búsqueda de la barra superior (Ctrl+K).
import { useEffect, useMemo, useRef, useState } from 'react';
import type { KeyboardEvent } from 'react';
import { Search } from 'lucide-react';
import type { Contexto } from '../../contexto';
import { formatearCantidad, formatearPesos, puedeVer, zonaHorariaNegocio } from '../../nucleo';
import { puedeVender } from '../../modulos/usuarios';
import { leerClientesConSaldo } from '../../modulos/clientes';
import type { Menu } from '../marco/modulos';
import { clases } from '../marco/clases';
import { buscarEnTodo, indexarFuentes, moverResaltado, type FuentesBusqueda, type ResultadoBusqueda } from './buscar';
import { leerProductosBusqueda } from './repositorio';

export function fuentePantallas(menu: Menu): FuentesBusqueda['pantallas'] {
  return menu.flatMap((m) => m.opciones.map((o) => ({ moduloId: m.id, modulo: m.nombre, opcion: o.nombre })));
}

export async function leerFuentes(contexto: Pick<Contexto, 'adaptador' | 'negocio' | 'permisos'>, menu: Menu): Promise<FuentesBusqueda> {
  const { adaptador, permisos } = contexto;
  const negocioId = contexto.negocio.id;
  const [productos, clientes] = await Promise.all([
    puedeVer(permisos, 'inventario.productos') || puedeVender(permisos) ? leerProductosBusqueda(adaptador, negocioId) : [],
    puedeVer(permisos, 'clientes.clientes')
      ? leerClientesConSaldo(adaptador, negocioId, new Date(), zonaHorariaNegocio).then((l) =>
          l.map((c) => ({ id: c.id, nombre: c.nombre, telefono: c.telefono, saldoCentavos: c.saldoCentavos })),
        )
      : [],
  ]);
  const fuentes = { pantallas: fuentePantallas(menu), productos, clientes };
  indexarFuentes(fuentes);
  return fuentes;
}

function Renglon({ r }: { r: ResultadoBusqueda }) {
  switch (r.tipo) {
    case 'pantalla':
      return (
        <span className="busqueda-textos">
          <span className="busqueda-nombre">{r.opcion}</span>
          <span className="busqueda-detalle"> · {r.modulo}</span>
        </span>
      );
    case 'producto':
      return (
        <span className="busqueda-textos">
          <span className="busqueda-nombre">{r.nombre}</span>
          <span className="busqueda-detalle">
            {r.existenciaMilesimas <= 0
              ? 'Sin existencias'
              : `Hay ${formatearCantidad(r.existenciaMilesimas)} ${r.unidadAbreviatura ?? 'pza'}`}
          </span>
          {r.precioCentavos !== null && <span className="busqueda-valor">{formatearPesos(r.precioCentavos)}</span>}
        </span>
      );
    case 'cliente':
      return (
        <span className="busqueda-textos">
          <span className="busqueda-nombre">{r.nombre}</span>
          <span className="busqueda-detalle">{r.saldoCentavos > 0 ? `Debe ${formatearPesos(r.saldoCentavos)}` : 'No debe'}</span>
        </span>
      );
  }
}

export function BuscadorGlobal({
  contexto,
  menu,
  alCerrar,
  abrir,
}: {
  contexto: Pick<Contexto, 'adaptador' | 'negocio' | 'permisos'>;
  menu: Menu;
  alCerrar: () => void;
  abrir: (moduloId: string, opcion: string, intencion?: { tipo: 'ver'; id: string }) => void;
}) {
  const [texto, setTexto] = useState('');
  const [fuentes, setFuentes] = useState<FuentesBusqueda>(() => ({ pantallas: fuentePantallas(menu), productos: [], clientes: [] }));
  const [resaltado, setResaltado] = useState<number | null>(null);
  const caja = useRef<HTMLDivElement>(null);
  const entrada = useRef<HTMLInputElement>(null);

  // Las fuentes se leen una sola vez, al abrir: se guardan las del primer pintado.
  const alAbrir = useRef({ contexto, menu });
  useEffect(() => {
    entrada.current?.focus();
    let vigente = true;
    leerFuentes(alAbrir.current.contexto, alAbrir.current.menu).then(
      (f) => vigente && setFuentes(f),
      (error: unknown) => console.error('No se pudo preparar la búsqueda', error),
    );
    return () => {
      vigente = false;
    };
  }, []);

  useEffect(() => {
    const fuera = (e: MouseEvent) => {
      if (caja.current && e.target instanceof Node && !caja.current.contains(e.target)) alCerrar();
    };
    document.addEventListener('mousedown', fuera);
    return () => document.removeEventListener('mousedown', fuera);
  }, [alCerrar]);

  const grupos = useMemo(() => buscarEnTodo(fuentes, texto), [fuentes, texto]);
  const planos = useMemo(() => grupos.flatMap((g) => g.resultados), [grupos]);

  const elegir = (r: ResultadoBusqueda) => {
    alCerrar();
    if (r.tipo === 'pantalla') abrir(r.moduloId, r.opcion);
    else if (r.tipo === 'producto') abrir('inventario', 'Productos', { tipo: 'ver', id: r.id });
    else abrir('clientes', 'Clientes', { tipo: 'ver', id: r.id });
  };

  const alTeclear = (e: KeyboardEvent) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      alCerrar();
    } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      setResaltado((r) => moverResaltado(r, planos.length, e.key as 'ArrowDown' | 'ArrowUp'));
    } else if (e.key === 'Enter') {
      e.preventDefault();
      const r = planos[resaltado ?? 0];
      if (r) elegir(r);
    }
  };

  let indice = 0;
  return (
    <div className="buscador-global" ref={caja} onMouseDown={(e) => e.stopPropagation()}>
      <label className="buscador-caja">
        <Search size={18} aria-hidden="true" />
        <span className="solo-lectores">Buscar pantallas, productos y clientes</span>
        <input
          ref={entrada}
          type="search"
          aria-label="Buscar pantallas, productos y clientes"
          placeholder="Busca una pantalla, un producto o un cliente"
          value={texto}
          onChange={(e) => {
            setTexto(e.target.value);
            setResaltado(null);
          }}
          onKeyDown={alTeclear}
        />
      </label>
      {texto.trim() !== '' && planos.length === 0 && (
        <p className="buscador-nada">No se encontró nada con “{texto.trim()}”.</p>
      )}
      {grupos.map((g) => (
        <div key={g.titulo} className="buscador-grupo">
          <p className="buscador-grupo-titulo">{g.titulo}</p>
          <ul role="listbox" aria-label={g.titulo}>
            {g.resultados.map((r) => {
              const i = indice++;
              return (
                <li key={r.clave} role="option" aria-selected={resaltado === i}>
                  <button
                    type="button"
                    className={clases('buscador-renglon', resaltado === i && 'buscador-resaltado')}
                    onMouseEnter={() => setResaltado(i)}
                    onClick={() => elegir(r)}
                  >
                    <Renglon r={r} />
                  </button>
                </li>
              );
            })}
          </ul>
        </div>
      ))}
    </div>
  );
}
