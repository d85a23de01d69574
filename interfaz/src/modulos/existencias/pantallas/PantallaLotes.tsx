// "Lotes y caducidades": lo que queda de cada compra de productos con
// caducidad, con su estado para hoy en el calendario del negocio.
import { useCallback, useState } from 'react';
import { CalendarClock, PackageSearch } from 'lucide-react';
import {
  BotonChico,
  CajaBusqueda,
  EstadoCarga,
  FilaIndicadores,
  Indicador,
  Segmentos,
  Tabla,
  Tarjeta,
  TextoEstado,
  Vacio,
  cargarDatos,
  type ColumnaTabla,
} from '../../../kit';
import { fechaNumerica, formatearPesos, puedeVer, reloj } from '../../../nucleo';
import { coincideProducto } from './PantallaConteoFisico';
import { diaCorto, estadoCaducidad, etiquetaCaducidad, hoyDelNegocio } from '../lotes';
import { CLAVE_RECIBO_COMPRA, CLAVE_REPORTES_INVENTARIO } from '../movimientos';
import { leerLotesPorArticulo, listarExistencias } from '../repositorio';
import type { ArticuloConExistencia, EstadoCaducidad, LoteConExistencia } from '../tipos';
import type { Contexto } from '../../../contexto';
import { textoCantidadUnidad } from './textoCantidad';
import './existencias.css';

type Filtro = 'todos' | 'caducado' | 'por_caducar';

const opcionesFiltro = [
  { valor: 'todos', texto: 'Todos' },
  { valor: 'caducado', texto: 'Caducados' },
  { valor: 'por_caducar', texto: 'Por caducar' },
] as const;

interface FilaLote {
  producto: ArticuloConExistencia;
  lote: LoteConExistencia;
  estado: EstadoCaducidad;
}

/** Una fila por lote con existencia de cada producto que pasa la búsqueda, por fecha de caducidad y sin fecha al final. */
export function filasDeLotes(
  productos: readonly ArticuloConExistencia[],
  lotes: ReadonlyMap<string, readonly LoteConExistencia[]>,
  busqueda: string,
  hoy: string,
): FilaLote[] {
  const filas = productos
    .filter((p) => coincideProducto(p, busqueda))
    .flatMap((producto) =>
      (lotes.get(producto.id) ?? []).map((lote) => ({ producto, lote, estado: estadoCaducidad(lote.caducidad, hoy, producto.diasAvisoCaducidad) })),
    );
  const clave = (f: FilaLote) => (f.estado.tipo === 'sin_fecha' ? null : f.lote.caducidad);
  return filas.sort((a, b) => {
    const ca = clave(a);
    const cb = clave(b);
    if (ca === cb) return 0;
    if (ca === null) return 1;
    if (cb === null) return -1;
    return ca < cb ? -1 : 1;
  });
}

export function PantallaLotes({ contexto }: { contexto: Contexto }) {
  const { adaptador, negocio, permisos } = contexto;
  const cargador = useCallback(async () => {
    const productos = (await listarExistencias(adaptador, negocio.id)).filter((p) => p.tieneCaducidad);
    const lotes = await leerLotesPorArticulo(adaptador, negocio.id, productos);
    return { productos, lotes, hoy: hoyDelNegocio(reloj()) };
  }, [adaptador, negocio.id]);
  const { datos, fallo } = cargarDatos(cargador);
  const [busqueda, setBusqueda] = useState('');
  const [filtro, setFiltro] = useState<Filtro>('todos');
  if (!datos) return <EstadoCarga fallo={fallo} />;
  if (datos.productos.length === 0) {
    return (
      <Tarjeta>
        <Vacio icono={CalendarClock} titulo="Ningún producto pide caducidad">
          Márcale «Tiene caducidad» en Productos y escribe la fecha al registrar la compra. Quelma te avisa antes de que se eche a perder.
        </Vacio>
      </Tarjeta>
    );
  }

  const filas = filasDeLotes(datos.productos, datos.lotes, busqueda, datos.hoy);
  const cuenta = (tipo: EstadoCaducidad['tipo']) => filas.filter((f) => f.estado.tipo === tipo).length;
  const caducados = cuenta('caducado');
  const porCaducar = cuenta('por_caducar');
  const visibles = filtro === 'todos' ? filas : filas.filter((f) => f.estado.tipo === filtro);
  const verCosto = puedeVer(permisos, CLAVE_REPORTES_INVENTARIO) || puedeVer(permisos, CLAVE_RECIBO_COMPRA);
  const { abrirOpcion } = contexto;
  const puedeMerma = abrirOpcion !== undefined && (contexto.puedeAbrir?.('inventario', 'Ajustes y mermas') ?? false);

  const columnas: ColumnaTabla<FilaLote>[] = [
    { titulo: 'Producto', principal: true, celda: (f) => f.producto.nombre },
    { titulo: 'Quedan', derecha: true, celda: (f) => textoCantidadUnidad(f.lote.quedanMilesimas, f.producto.abreviatura ?? 'pza') },
    { titulo: 'Caduca', celda: (f) => (f.estado.tipo === 'sin_fecha' || f.lote.caducidad === null ? '—' : diaCorto(f.lote.caducidad)) },
    {
      titulo: 'Estado',
      celda: (f) => {
        const e = etiquetaCaducidad(f.estado);
        return <TextoEstado tono={e.tono}>{e.texto}</TextoEstado>;
      },
    },
    { titulo: 'Compra', celda: (f) => fechaNumerica(f.lote.fecha) + (f.lote.proveedor ? ` · ${f.lote.proveedor}` : '') },
  ];
  if (verCosto) columnas.push({ titulo: 'Costo por unidad', derecha: true, celda: (f) => formatearPesos(f.lote.costoUnidadCentavos) });
  if (puedeMerma) {
    columnas.push({
      titulo: '',
      celda: (f) =>
        f.estado.tipo === 'caducado' ? (
          <BotonChico onClick={() => abrirOpcion('inventario', 'Ajustes y mermas', { tipo: 'ver', id: f.producto.id })}>Registrar merma</BotonChico>
        ) : null,
    });
  }

  const sinCriterio = busqueda.trim() === '' && filtro === 'todos';
  return (
    <div className="existencias-pantalla">
      <FilaIndicadores>
        <Indicador titulo="Caducados" valor={String(caducados)} nota={caducados > 0 ? 'Retíralos del anaquel' : undefined} tonoNota="rojo" />
        <Indicador titulo="Por caducar" valor={String(porCaducar)} nota={porCaducar > 0 ? 'Véndelos primero' : undefined} tonoNota="ambar" />
        <Indicador titulo="Vigentes" valor={String(cuenta('vigente'))} />
      </FilaIndicadores>
      <Tabla
        columnas={columnas}
        filas={visibles}
        claveFila={(f) => f.lote.renglonId}
        barra={
          <>
            <CajaBusqueda etiqueta="Buscar producto" value={busqueda} onChange={(e) => setBusqueda(e.target.value)} />
            <Segmentos etiqueta="Qué lotes ver" opciones={opcionesFiltro} valor={filtro} alCambiar={setFiltro} />
          </>
        }
        vacio={
          <Vacio icono={PackageSearch} titulo="Aquí no hay nada">
            {sinCriterio
              ? 'No queda nada de compras con caducidad. Aparecen aquí al registrar una compra con su fecha.'
              : 'Ningún lote coincide con lo que buscas.'}
          </Vacio>
        }
        pie="Se supone que sale primero lo más viejo: lo que queda en la tienda es de las compras más recientes."
      />
    </div>
  );
}
