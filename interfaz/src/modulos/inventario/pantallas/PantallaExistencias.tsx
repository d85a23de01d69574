// "Existencias": cuánto hay de cada producto, su estado y lo que vale.
import { useCallback, useMemo, useState } from 'react';
import { Boxes } from 'lucide-react';
import { CajaBusqueda, EstadoCarga, FilaIndicadores, Indicador, Segmentos, Tabla, Vacio, cargarDatos, type ColumnaTabla } from '../../../kit';
import { formatearCantidad, formatearPesos, puedeVer } from '../../../nucleo';
import { estadoExistencia, listarCatalogo, textoExistenciaEnPaquetes, type ArticuloCatalogo } from '../catalogo';
import { coincide, textoParaBuscar } from '../indiceBusqueda';
import { usarIndiceBusqueda } from './usarIndiceBusqueda';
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

// Lo que no cambia mientras la lista leída sea la misma, armado una vez al cargar.
interface Resumen {
  renglones: Renglon[];
  agotados: number;
  porAcabarse: number;
  valorCosto: number;
  valorPrecio: number;
}

function resumir(productos: readonly ArticuloCatalogo[]): Resumen {
  const r: Resumen = { renglones: [], agotados: 0, porAcabarse: 0, valorCosto: 0, valorPrecio: 0 };
  for (const p of productos) {
    const renglon: Renglon = {
      producto: p,
      tono: estadoExistencia(p.existenciaMilesimas, p.minimoMilesimas).tono,
      valorCosto: valorExistencia(p.existenciaMilesimas, p.costoCentavos),
      valorPrecio: valorExistencia(p.existenciaMilesimas, p.precioCentavos),
    };
    r.renglones.push(renglon);
    if (renglon.tono === 'rojo') r.agotados++;
    else if (renglon.tono === 'ambar') r.porAcabarse++;
    r.valorCosto += renglon.valorCosto;
    r.valorPrecio += renglon.valorPrecio;
  }
  return r;
}

const SIN_PRODUCTOS: readonly ArticuloCatalogo[] = [];
const claveRenglon = (r: Renglon) => r.producto.id;

export function PantallaExistencias({ contexto }: { contexto: Contexto }) {
  const { adaptador } = contexto;
  const negocioId = contexto.negocio.id;
  const cargador = useCallback(() => listarCatalogo(adaptador, negocioId), [adaptador, negocioId]);
  const { datos, fallo } = cargarDatos(cargador);
  const [buscado, setBuscado] = useState('');
  const [filtro, setFiltro] = useState<Filtro>('todos');
  const verValor = puedeVer(contexto.permisos, 'inventario.reportes');

  const productos = datos ?? SIN_PRODUCTOS;
  const resumen = useMemo(() => resumir(productos), [productos]);
  const leerIndice = usarIndiceBusqueda(productos);

  const filas = useMemo(() => {
    const texto = textoParaBuscar(buscado);
    const { renglones } = resumen;
    if (filtro === 'todos' && texto === '') return renglones;
    const indice = texto === '' ? null : leerIndice();
    const quiere = filtro === 'agotados' ? 'rojo' : filtro === 'por-acabarse' ? 'ambar' : null;
    const salida: Renglon[] = [];
    for (let i = 0; i < renglones.length; i++) {
      const r = renglones[i]!;
      if ((quiere === null || r.tono === quiere) && (indice === null || coincide(indice, i, texto))) salida.push(r);
    }
    return salida;
  }, [resumen, filtro, buscado, leerIndice]);

  const columnas = useMemo(() => {
    const lista: ColumnaTabla<Renglon>[] = [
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
      lista.push({
        titulo: 'Valor a costo',
        derecha: true,
        celda: (r) => (r.producto.costoCentavos === null ? '—' : formatearPesos(r.valorCosto)),
      });
    return lista;
  }, [verValor]);

  if (!datos) return <EstadoCarga fallo={fallo} />;
  const { agotados, porAcabarse } = resumen;

  return (
    <div className="inventario-pantalla">
      {datos.length > 0 && (
        <FilaIndicadores>
          {verValor && <Indicador titulo="Valor a costo" valor={formatearPesos(resumen.valorCosto)} />}
          {verValor && <Indicador titulo="Valor a precio de venta" valor={formatearPesos(resumen.valorPrecio)} />}
          <Indicador titulo="Agotados" valor={String(agotados)} />
          <Indicador titulo="Por acabarse" valor={String(porAcabarse)} />
        </FilaIndicadores>
      )}
      <Tabla
        columnas={columnas}
        filas={filas}
        claveFila={claveRenglon}
        reusarFilas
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
