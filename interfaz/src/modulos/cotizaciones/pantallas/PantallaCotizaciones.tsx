// "Cotizaciones": la lista con sus cifras y filtros, el detalle de la elegida y
// el editor. Abierta con la intención de una nueva, empieza en el editor.
// La terminal se abre encima sin desmontarla; al cerrarla tras la venta de una
// cotización, el marco hace que se vuelva a leer y la lista ya dice "Vendida".
import { useCallback, useState } from 'react';
import { FileText } from 'lucide-react';
import type { Contexto } from '../../../contexto';
import {
  AvisoRapido,
  Boton,
  BotonNuevo,
  CajaBusqueda,
  EstadoCarga,
  FilaIndicadores,
  Indicador,
  ListaYDetalle,
  Segmentos,
  Tabla,
  Tarjeta,
  Vacio,
  cargarDatos,
  type ColumnaTabla,
} from '../../../kit';
import { diaRelativo, formatearPesos, puedeEscribir } from '../../../nucleo';
import { cargarDatosCotizaciones } from '../datos';
import { cifrasCotizaciones, filtrarCotizaciones, filtrosCotizaciones, type FiltroCotizaciones } from '../lista';
import { CLAVE_COTIZACIONES, numeroCotizacion, PUBLICO_GENERAL } from '../reglas';
import type { CotizacionCompleta, CotizacionListada } from '../tipos';
import { DetalleCotizacion, EstadoDeCotizacion } from './DetalleCotizacion';
import { EditorCotizacion } from './EditorCotizacion';
import './cotizaciones.css';

type Vista = { tipo: 'lista' } | { tipo: 'editor'; guardada: CotizacionCompleta | null };

export function PantallaCotizaciones({ contexto }: { contexto: Contexto }) {
  const escritor = puedeEscribir(contexto.permisos, CLAVE_COTIZACIONES);
  const cargador = useCallback(() => cargarDatosCotizaciones(contexto.adaptador, contexto.negocio.id), [contexto.adaptador, contexto.negocio.id]);
  const { datos, fallo, recargar } = cargarDatos(cargador);
  const [vista, setVista] = useState<Vista>(() =>
    contexto.intencion?.tipo === 'nuevo' && escritor ? { tipo: 'editor', guardada: null } : { tipo: 'lista' },
  );
  const [elegida, setElegida] = useState<string | null>(() => (contexto.intencion?.tipo === 'ver' ? contexto.intencion.id : null));
  const [texto, setTexto] = useState('');
  const [filtro, setFiltro] = useState<FiltroCotizaciones>('todas');
  const [aviso, setAviso] = useState<string | null>(null);
  // Cada cambio guardado rehace el detalle aunque la fila se vea igual.
  const [cambios, setCambios] = useState(0);

  if (!datos) return <EstadoCarga fallo={fallo} />;

  const nueva = () => {
    setAviso(null);
    setVista({ tipo: 'editor', guardada: null });
  };
  const cambio = (mensaje: string, id?: string) => {
    if (id) setElegida(id);
    setAviso(mensaje);
    setCambios((n) => n + 1);
    setVista({ tipo: 'lista' });
    void recargar();
  };

  if (vista.tipo === 'editor') {
    return (
      <EditorCotizacion
        contexto={contexto}
        datos={datos}
        guardada={vista.guardada}
        alVolver={() => setVista({ tipo: 'lista' })}
        alGuardar={(id, mensaje) => cambio(mensaje, id)}
      />
    );
  }

  const { cotizaciones, hoy } = datos;
  if (cotizaciones.length === 0) {
    return (
      <Tarjeta>
        <AvisoRapido texto={aviso} />
        <Vacio
          icono={FileText}
          titulo="Todavía no hay cotizaciones"
          accion={escritor ? <Boton onClick={nueva}>Hacer la primera</Boton> : undefined}
        >
          Haz una para darle precios a un cliente sin vender todavía. Vale 7 días y después la conviertes en venta con un botón.
        </Vacio>
      </Tarjeta>
    );
  }

  const cifras = cifrasCotizaciones(cotizaciones);
  const filas = filtrarCotizaciones(cotizaciones, texto, filtro);
  const mostrada = filas.find((c) => c.id === elegida) ?? filas[0] ?? null;
  const ahora = new Date();
  const columnas: ColumnaTabla<CotizacionListada>[] = [
    { titulo: 'Folio', principal: true, celda: (c) => numeroCotizacion(c.folio) },
    {
      titulo: 'Cliente',
      celda: (c) => (
        <span className="cotizacion-cliente">
          <span>{c.cliente ?? PUBLICO_GENERAL}</span>
          <small>{diaRelativo(new Date(c.creadoEn), ahora)}</small>
        </span>
      ),
    },
    { titulo: 'Total', derecha: true, celda: (c) => formatearPesos(c.totalCentavos) },
    { titulo: 'Estado', celda: (c) => <EstadoDeCotizacion c={c} /> },
  ];

  return (
    <div className="pantalla-cotizaciones">
      {escritor && <BotonNuevo onClick={nueva}>Nueva cotización</BotonNuevo>}
      <AvisoRapido texto={aviso} />
      <FilaIndicadores>
        <Indicador titulo="Por cerrar" valor={cifras.porCerrar.valor} nota={cifras.porCerrar.nota} />
        <Indicador
          titulo="Convertidas en venta"
          valor={cifras.convertidas.valor}
          nota={cifras.convertidas.nota}
          tonoNota={cifras.convertidas.verde ? 'verde' : 'gris'}
        />
        <Indicador titulo="Se convierten" valor={cifras.seConvierten.valor} nota={cifras.seConvierten.nota} />
      </FilaIndicadores>
      <ListaYDetalle
        lista={
          <Tarjeta>
            <Tabla
              columnas={columnas}
              filas={filas}
              claveFila={(c) => c.id}
              elegida={mostrada?.id ?? null}
              alElegir={(c) => setElegida(c.id)}
              barra={
                <>
                  <CajaBusqueda etiqueta="Folio o cliente" value={texto} onChange={(e) => setTexto(e.target.value)} />
                  <Segmentos
                    etiqueta="Qué cotizaciones ver"
                    opciones={filtrosCotizaciones.map((f) => ({
                      ...f,
                      cuenta: f.valor === 'todas' ? cotizaciones.length : cotizaciones.filter((c) => c.estado === f.valor).length,
                    }))}
                    valor={filtro}
                    alCambiar={setFiltro}
                  />
                </>
              }
              vacio={<p className="cotizacion-sin-filtro">No hay cotizaciones con ese filtro.</p>}
            />
          </Tarjeta>
        }
        detalle={
          mostrada ? (
            <DetalleCotizacion
              key={`${mostrada.id}:${String(cambios)}`}
              contexto={contexto}
              cotizacion={mostrada}
              hoy={hoy}
              alEditar={(completa) => {
                setAviso(null);
                setVista({ tipo: 'editor', guardada: completa });
              }}
              alCambiar={(mensaje) => cambio(mensaje)}
            />
          ) : null
        }
      />
    </div>
  );
}
