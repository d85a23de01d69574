// La pantalla común de los reportes: elegir vista y periodo, ver las cifras,
// las gráficas y la tabla, y guardarla en Excel, PDF o CSV.
import { useCallback, useMemo, useState } from 'react';
import { FileSpreadsheet, FileText, FileType, Inbox } from 'lucide-react';
import {
  AccionesPantalla,
  AlertaError,
  AvisoRapido,
  BotonChico,
  Campo,
  CuadroAviso,
  EstadoCarga,
  FilaIndicadores,
  GraficaBarras,
  GraficaCascada,
  GraficaPartes,
  GraficaTiempo,
  Indicador,
  Pestanas,
  Segmentos,
  Tabla,
  Tarjeta,
  Vacio,
  cargarDatos,
  type ColumnaTabla,
} from '../../../kit';
import type { Contexto } from '../../../contexto';
import { formatearPesos } from '../../../nucleo';
import { leerDatosTicket } from '../../impresion';
import type { GraficaResumen, ResumenReporte, TablaReporte, VistaReporte } from '../catalogo/tabla';
import { textoPeriodo } from '../catalogo/tabla';
import { exportarReporte, formatosExportacion, mensajeErrorArchivo, type FormatoExportacion } from '../exportacion/exportar';
import { textoCelda } from '../exportacion/valores';
import { dineroCorto, hoyNegocio, periodosReporte, rangoDePeriodo, validarFechas, type IdPeriodo } from '../periodos';
import type { PeriodoReporte } from '../tipos';
import './reportes.css';

export type ContextoReportes = Pick<Contexto, 'adaptador' | 'negocio' | 'usuario' | 'permisos'> &
  Partial<Pick<Contexto, 'abrirOpcion' | 'puedeAbrir'>>;

export interface PropsPantallaReporte {
  contexto: ContextoReportes;
  vistas: readonly VistaReporte[];
  periodoInicial?: Exclude<IdPeriodo, 'otras'>;
  seccion?: string;
  /** El día de hoy del negocio; por omisión el del reloj. */
  hoy?: string;
}

const ICONOS: Record<FormatoExportacion, typeof FileText> = { excel: FileSpreadsheet, pdf: FileText, csv: FileType };

/** Un color de tema ("--color-marca") se usa como variable de CSS. */
export function colorCss(color: string): string {
  return color.startsWith('--') ? `var(${color})` : color;
}

function Grafica({ g }: { g: GraficaResumen }) {
  switch (g.tipo) {
    case 'dias':
      return (
        <div className="reporte-grafica-ancha">
          <Tarjeta titulo={g.titulo} subtitulo="Pasa el cursor sobre una barra para ver el detalle">
            <p className="reporte-promedio">- - Promedio diario {formatearPesos(g.promedio)}</p>
            <GraficaTiempo
              tipo="barras"
              puntos={g.puntos}
              formato={formatearPesos}
              formatoEje={dineroCorto}
              promedio={g.promedio}
              descripcion={g.titulo}
            />
          </Tarjeta>
        </div>
      );
    case 'nombres':
      if (g.filas.length === 0) return null;
      return (
        <Tarjeta titulo={g.titulo}>
          <GraficaBarras filas={g.filas} formato={formatearPesos} apiladas />
        </Tarjeta>
      );
    case 'partes':
      return (
        <Tarjeta titulo={g.titulo}>
          <GraficaPartes partes={g.partes.map((p) => ({ ...p, color: colorCss(p.color) }))} formato={formatearPesos} />
        </Tarjeta>
      );
    case 'cascada':
      return (
        <div className="reporte-grafica-ancha">
          <Tarjeta titulo={g.titulo}>
            <GraficaCascada escalones={g.escalones.map((e) => ({ ...e, color: colorCss(e.color) }))} formato={dineroCorto} descripcion={g.titulo} />
          </Tarjeta>
        </div>
      );
  }
}

function Resumen({ resumen }: { resumen: ResumenReporte }) {
  return (
    <>
      {resumen.aviso && <CuadroAviso tono="ambar">{resumen.aviso}</CuadroAviso>}
      {resumen.cifras.length > 0 && (
        <FilaIndicadores>
          {resumen.cifras.map((c) => (
            <Indicador
              key={c.titulo}
              titulo={c.titulo}
              valor={c.valor}
              {...(c.nota !== undefined ? { nota: c.nota } : {})}
              tonoNota={c.tonoNota ?? 'gris'}
              {...(c.destacada ? { destacada: true } : {})}
            />
          ))}
        </FilaIndicadores>
      )}
      {resumen.graficas.length > 0 && (
        <div className="reporte-graficas">
          {resumen.graficas.map((g) => (
            <Grafica key={`${g.tipo}-${g.titulo}`} g={g} />
          ))}
        </div>
      )}
    </>
  );
}

/** Una fila de la tabla del reporte: sus celdas y si es la del total (va al final, en negritas). */
interface FilaDeReporte {
  clave: string;
  celdas: TablaReporte['filas'][number];
  esTotal: boolean;
}

// La tabla del kit: con muchas filas (un año por producto) solo monta las que se ven.
export function TablaDeReporte({ tabla, sinNota }: { tabla: TablaReporte; sinNota?: string | undefined }) {
  const columnas = useMemo(
    (): ColumnaTabla<FilaDeReporte>[] =>
      tabla.columnas.map((c, i) => ({
        titulo: c.titulo,
        derecha: c.tipo !== 'texto',
        celda: (f) => {
          const v = f.celdas[i] ?? null;
          const clases = [f.esTotal && 'reporte-total-celda', typeof v === 'number' && v < 0 && 'reporte-negativo'].filter(Boolean).join(' ');
          const texto = textoCelda(v, c.tipo);
          return clases ? <span className={clases}>{texto}</span> : texto;
        },
      })),
    [tabla.columnas],
  );
  const filas = useMemo(() => {
    const lista: FilaDeReporte[] = tabla.filas.map((celdas, r) => ({ clave: String(r), celdas, esTotal: false }));
    if (tabla.total) lista.push({ clave: 'total', celdas: tabla.total, esTotal: true });
    return lista;
  }, [tabla.filas, tabla.total]);
  const notas = tabla.notas.filter((n) => n !== sinNota);
  return (
    <section className="reporte-tabla" aria-label={tabla.titulo}>
      <header className="reporte-tabla-encabezado">
        <h2>{tabla.titulo}</h2>
        <p>{tabla.periodo}</p>
      </header>
      <Tabla columnas={columnas} filas={filas} claveFila={(f) => f.clave} />
      {notas.length > 0 && (
        <ul className="reporte-notas">
          {notas.map((n) => (
            <li key={n}>{n}</li>
          ))}
        </ul>
      )}
    </section>
  );
}

export function PantallaReporte({ contexto, vistas, periodoInicial = 'mes', seccion = 'Reporte', hoy: hoyDado }: PropsPantallaReporte) {
  const { adaptador } = contexto;
  const negocioId = contexto.negocio.id;
  const hoy = hoyDado ?? hoyNegocio();
  const [idVista, setIdVista] = useState(vistas[0]?.id ?? '');
  const [idPeriodo, setIdPeriodo] = useState<IdPeriodo>(periodoInicial);
  const [libres, setLibres] = useState<PeriodoReporte>(() => rangoDePeriodo('mes', hoy));
  const [aviso, setAviso] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [guardando, setGuardando] = useState(false);

  const vista = vistas.find((v) => v.id === idVista) ?? vistas[0];
  const periodo = idPeriodo === 'otras' ? libres : rangoDePeriodo(idPeriodo, hoy);
  const alDia = vista?.alDia ?? false;
  const errorFechas = !alDia && idPeriodo === 'otras' ? validarFechas(libres) : null;
  // Las vistas al día no dependen del periodo: cambiarlo no las vuelve a leer.
  const desde = alDia ? hoy : periodo.desdeDia;
  const hasta = alDia ? hoy : periodo.hastaDia;
  const clave = `${vista?.id ?? ''}|${desde}|${hasta}`;

  const cargador = useCallback(async () => {
    if (!vista || errorFechas) return null;
    const tabla = await vista.armar(adaptador, negocioId, { desdeDia: desde, hastaDia: hasta });
    return { clave, tabla };
  }, [vista, errorFechas, adaptador, negocioId, desde, hasta, clave]);
  const { datos, fallo, recargar } = cargarDatos(cargador);
  // Mientras llega la tabla nueva no se muestra la de otra vista u otro periodo.
  const tabla = datos && datos.clave === clave ? datos.tabla : null;
  const resumen = useMemo(() => (tabla && vista && tabla.filas.length > 0 ? vista.resumir(tabla) : null), [tabla, vista]);
  const hayFilas = tabla !== null && tabla.filas.length > 0;

  const limpiar = () => {
    setAviso(null);
    setError(null);
  };

  const guardar = async (formato: FormatoExportacion) => {
    if (!tabla) return;
    setGuardando(true);
    setAviso(null);
    setError(null);
    try {
      const negocio = await leerDatosTicket(adaptador, contexto.negocio);
      const r = await exportarReporte(tabla, { negocio, seccion, generadoPor: contexto.usuario.nombre, resumen }, formato);
      if (r.tipo === 'guardado') setAviso(`Se guardó en ${r.ruta}`);
    } catch (e) {
      console.error('No se pudo guardar el reporte', e);
      setError(mensajeErrorArchivo(e));
    } finally {
      setGuardando(false);
    }
  };

  const acciones = (
    <AccionesPantalla>
      {formatosExportacion.map((f) => {
        const Icono = ICONOS[f.clave];
        return (
          <BotonChico
            key={f.clave}
            title={`Guardar en ${f.nombre}`}
            disabled={guardando || !hayFilas}
            onClick={() => void guardar(f.clave)}
          >
            <Icono size={16} aria-hidden="true" />
            {f.nombre}
          </BotonChico>
        );
      })}
    </AccionesPantalla>
  );

  let contenido;
  if (errorFechas) {
    contenido = <AlertaError>{errorFechas}</AlertaError>;
  } else if (!tabla) {
    contenido = (
      <>
        <EstadoCarga fallo={fallo} />
        {fallo && (
          <BotonChico onClick={() => void recargar()}>Intentar de nuevo</BotonChico>
        )}
      </>
    );
  } else if (!hayFilas) {
    contenido = (
      <Vacio icono={Inbox} titulo="No hay nada que mostrar">
        {alDia ? 'Cuando haya datos, salen aquí.' : `${textoPeriodo(periodo)}: no hay movimientos. Prueba con otro periodo.`}
      </Vacio>
    );
  } else {
    contenido = (
      <>
        {resumen && <Resumen resumen={resumen} />}
        <TablaDeReporte tabla={tabla} sinNota={resumen?.aviso} />
      </>
    );
  }

  return (
    <div className="pantalla-reporte">
      {acciones}
      <AvisoRapido texto={aviso} />
      {error && <AlertaError>{error}</AlertaError>}
      <div className="reporte-controles">
        {vistas.length > 1 && (
          <Pestanas
            etiqueta="Reporte"
            opciones={vistas.map((v) => ({ valor: v.id, texto: v.nombre }))}
            valor={vista?.id ?? ''}
            alCambiar={(v) => {
              setIdVista(v);
              limpiar();
            }}
          />
        )}
        {!alDia && (
          <Segmentos
            etiqueta="Periodo"
            opciones={periodosReporte.map((p) => ({ valor: p.id, texto: p.nombre }))}
            valor={idPeriodo}
            alCambiar={(p) => {
              setIdPeriodo(p);
              limpiar();
            }}
          />
        )}
        {!alDia && idPeriodo === 'otras' && (
          <div className="reporte-fechas">
            <Campo
              etiqueta="Desde"
              type="date"
              value={libres.desdeDia}
              onChange={(e) => {
                setLibres({ ...libres, desdeDia: e.target.value });
                limpiar();
              }}
            />
            <Campo
              etiqueta="Hasta"
              type="date"
              value={libres.hastaDia}
              onChange={(e) => {
                setLibres({ ...libres, hastaDia: e.target.value });
                limpiar();
              }}
            />
          </div>
        )}
      </div>
      {contenido}
    </div>
  );
}
