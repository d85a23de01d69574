// "Existencias": cuánto hay de cada producto, su estado y lo que vale.
import { useCallback, useMemo, useState } from 'react';
import { Boxes } from 'lucide-react';
import { CajaBusqueda, EstadoCarga, FilaIndicadores, Indicador, Segmentos, Tabla, Vacio, cargarDatos, type ColumnaTabla } from '../../../kit';
import { formatearCantidad, formatearPesos, puedeVer } from '../../../nucleo';
import { estadoExistencia, filtrarPorNombreOCodigo, listarCatalogo, prepararBusqueda, textoExistenciaEnPaquetes, type ArticuloCatalogo } from '../catalogo';
import type { Contexto } from '../../../contexto';
import { InsigniaExistencia, valorExistencia } from './existencia';
import './productos.css';

type Filtro = 'todos' | 'agotados' | 'por-acabarse';

interface Renglon {
  producto: ArticuloCatalogo;
  tono: 'rojo' | 'ambar' | 'verde';
  valorCosto: number;
  valorPrecio: number;
}

export function PantallaExistencias({ contexto }: { contexto: Contexto }) {
  const { adaptador } = contexto;
  const negocioId = contexto.negocio.id;
  const cargador = useCallback(() => listarCatalogo(adaptador, negocioId), [adaptador, negocioId]);
  const { datos, fallo } = cargarDatos(cargador);
  const [buscado, setBuscado] = useState('');
  const [filtro, setFiltro] = useState<Filtro>('todos');
  const verValor = puedeVer(contexto.permisos, 'inventario.reportes');

  const renglones = useMemo<Renglon[]>(() => {
    prepararBusqueda(datos ?? []);
    return (datos ?? []).map((p) => ({
        producto: p,
        tono: estadoExistencia(p.existenciaMilesimas, p.minimoMilesimas).tono,
        valorCosto: valorExistencia(p.existenciaMilesimas, p.costoCentavos),
      valorPrecio: valorExistencia(p.existenciaMilesimas, p.precioCentavos),
    }));
  }, [datos]);

  if (!datos) return <EstadoCarga fallo={fallo} />;

  const agotados = renglones.filter((r) => r.tono === 'rojo').length;
  const porAcabarse = renglones.filter((r) => r.tono === 'ambar').length;
  const porTono = renglones.filter((r) => filtro === 'todos' || r.tono === (filtro === 'agotados' ? 'rojo' : 'ambar'));
  const visibles = new Set(filtrarPorNombreOCodigo(porTono.map((r) => r.producto), buscado));
  const filas = porTono.filter((r) => visibles.has(r.producto));

  const columnas: ColumnaTabla<Renglon>[] = [
    {
      titulo: 'Producto',
      principal: true,
      celda: (r) => (
        <div className="celda-producto">
          <span>{r.producto.nombre}</span>
          <small>{r.producto.categoriaNombre ?? 'Sin categoría'}</small>
        </div>
      ),
    },
    {
      titulo: 'Tienes',
      derecha: true,
      celda: (r) => textoExistenciaEnPaquetes(r.producto.existenciaMilesimas, r.producto.unidadAbreviatura, r.producto.presentaciones),
    },
    {
      titulo: 'Mínimo',
      derecha: true,
      celda: (r) =>
        r.producto.minimoMilesimas === null
          ? '—'
          : [formatearCantidad(r.producto.minimoMilesimas), r.producto.unidadAbreviatura].filter(Boolean).join(' '),
    },
    { titulo: 'Estado', celda: (r) => <InsigniaExistencia producto={r.producto} /> },
  ];
  if (verValor)
    columnas.push({
      titulo: 'Valor a costo',
      derecha: true,
      celda: (r) => (r.producto.costoCentavos === null ? '—' : formatearPesos(r.valorCosto)),
    });

  const suma = (f: (r: Renglon) => number) => renglones.reduce((t, r) => t + f(r), 0);

  return (
    <div className="inventario-pantalla">
      {datos.length > 0 && (
        <FilaIndicadores>
          {verValor && <Indicador titulo="Valor a costo" valor={formatearPesos(suma((r) => r.valorCosto))} />}
          {verValor && <Indicador titulo="Valor a precio de venta" valor={formatearPesos(suma((r) => r.valorPrecio))} />}
          <Indicador titulo="Agotados" valor={String(agotados)} />
          <Indicador titulo="Por acabarse" valor={String(porAcabarse)} />
        </FilaIndicadores>
      )}
      <Tabla
        columnas={columnas}
        filas={filas}
        claveFila={(r) => r.producto.id}
        barra={
          <>
            <CajaBusqueda etiqueta="Buscar producto" value={buscado} onChange={(e) => setBuscado(e.target.value)} />
            <Segmentos<Filtro>
              etiqueta="Qué productos ver"
              valor={filtro}
              alCambiar={setFiltro}
              opciones={[
                { valor: 'todos', texto: 'Todos' },
                { valor: 'agotados', texto: 'Agotados' },
                { valor: 'por-acabarse', texto: 'Por acabarse' },
              ]}
            />
          </>
        }
        vacio={
          datos.length === 0 ? (
            <Vacio icono={Boxes} titulo="Todavía no hay productos">
              Agrégalos en Productos y aquí verás cuánto tienes de cada uno.
            </Vacio>
          ) : (
            <Vacio icono={Boxes} titulo="Ningún producto coincide">
              Prueba con otro nombre o quita los filtros.
            </Vacio>
          )
        }
        pie={<p>Para corregir una existencia usa Ajustes y mermas: así queda registrado quién y por qué.</p>}
      />
    </div>
  );
}
