// "inicio.Resumen": cómo va la tienda en el periodo contra el mismo tramo del
// periodo anterior, cómo pagaron, qué hay en el cajón y qué falta por hacer.
import { useCallback, useMemo, useState } from 'react';
import type { Contexto } from '../../contexto';
import {
  BotonChico,
  EstadoCarga,
  FilaIndicadores,
  FilaValor,
  GraficaPartes,
  GraficaTiempo,
  Indicador,
  LeyendaSeries,
  Segmentos,
  Tarjeta,
  cargarDatos,
  fijarTextosPantalla,
  type Tono,
} from '../../kit';
import { diaLocal, fechaLarga, formatearPesos, horaCorta, puedeVer } from '../../nucleo';
import { leerResumenVentas, leerVentasDelPeriodo, type ResumenVentas } from '../../modulos/devoluciones';
import { leerRenglonesVendidos, rentabilidadPorProducto, type Rentabilidad } from '../../modulos/reportes';
import { leerResumenSesion, leerSesionAbierta, type ResumenSesion } from '../../modulos/caja';
import {
  compararCifra,
  fraseVentas,
  notaComparacion,
  notaGanancia,
  PALABRAS_PERIODO,
  puntosGrafica,
  sumarVentas,
  tramosPeriodo,
  type Comparacion,
  type Periodo,
  type TramosPeriodo,
  type VentaResumen,
} from './resumen';
import { usarPendientes } from './pendientes';

const PERIODOS: { valor: Periodo; texto: string }[] = [
  { valor: 'hoy', texto: 'Hoy' },
  { valor: 'semana', texto: 'Semana' },
  { valor: 'mes', texto: 'Mes' },
];

export function conDerechosDeReporte(permisos: Contexto['permisos']): boolean {
  return puedeVer(permisos, 'ventas.reportes') || puedeVer(permisos, 'contabilidad.reportes-financieros');
}

interface DatosResumen {
  tramos: TramosPeriodo;
  actuales: VentaResumen[];
  anteriores: VentaResumen[];
  resumen: ResumenVentas;
  rentabilidad: Rentabilidad | null;
  cajon: ResumenSesion | null;
}

const unMs = (d: Date) => new Date(d.getTime() + 1).toISOString();

async function leerResumen(contexto: Contexto, periodo: Periodo, ahora: Date, conReportes: boolean): Promise<DatosResumen> {
  const { adaptador } = contexto;
  const negocioId = contexto.negocio.id;
  const tramos = tramosPeriodo(periodo, ahora);
  const rango = { desde: tramos.actual.desde.toISOString(), hasta: unMs(tramos.actual.hasta) };
  const [actuales, anteriores, resumen, renglones, sesion] = await Promise.all([
    leerVentasDelPeriodo(adaptador, negocioId, rango),
    leerVentasDelPeriodo(adaptador, negocioId, { desde: tramos.anterior.desde.toISOString(), hasta: tramos.finAnterior.toISOString() }),
    leerResumenVentas(adaptador, negocioId, rango),
    conReportes
      ? leerRenglonesVendidos(adaptador, negocioId, { desdeDia: diaLocal(tramos.actual.desde), hastaDia: diaLocal(tramos.actual.hasta) })
      : Promise.resolve(null),
    leerSesionAbierta(adaptador, negocioId),
  ]);
  const cajon = sesion ? await leerResumenSesion(adaptador, negocioId, sesion.id) : null;
  return { tramos, actuales, anteriores, resumen, rentabilidad: renglones ? rentabilidadPorProducto(renglones) : null, cajon };
}

const tonoSentido = (c: Comparacion | null): Tono => (!c || c.sentido === 0 ? 'gris' : c.sentido > 0 ? 'verde' : 'rojo');

const NOMBRES_FORMA: Readonly<Record<string, string>> = { efectivo: 'Efectivo', transferencia: 'Transferencia', fiado: 'Fiado' };
const COLORES_FORMA: Readonly<Record<string, string>> = {
  efectivo: 'var(--color-serie-efectivo)',
  transferencia: 'var(--color-serie-transferencia)',
  fiado: 'var(--color-serie-fiado)',
};
const COLOR_OTRA = 'var(--color-serie-mixto)';

const canceladas = (n: number) => (n === 0 ? 'Sin ventas canceladas' : n === 1 ? '1 venta cancelada' : `${n} ventas canceladas`);

function Cifras({ datos, periodo, conReportes }: { datos: DatosResumen; periodo: Periodo; conReportes: boolean }) {
  const { tramos } = datos;
  const actual = sumarVentas(datos.actuales, tramos.actual);
  const anterior = sumarVentas(datos.anteriores, tramos.anterior);
  const cifra = (a: number | null, b: number | null) => {
    const c = compararCifra(a, b);
    return { nota: notaComparacion(c, tramos.comparacion), tono: tonoSentido(c) };
  };
  const ventas = cifra(actual.ventasCentavos, anterior.ventasCentavos);
  const tickets = cifra(actual.tickets, anterior.tickets);
  const promedio = cifra(actual.promedioCentavos, anterior.promedioCentavos);
  const titulo = periodo === 'hoy' ? 'Ventas de hoy' : periodo === 'semana' ? 'Ventas de la semana' : 'Ventas del mes';
  const total = datos.rentabilidad?.total;
  return (
    <>
      <p className="resumen-frase">{fraseVentas(periodo, actual, anterior, tramos.nombreAnterior)}</p>
      <FilaIndicadores>
        <Indicador titulo={titulo} valor={formatearPesos(actual.ventasCentavos)} nota={ventas.nota} tonoNota={ventas.tono} destacada />
        <Indicador titulo="Tickets" valor={actual.tickets} nota={tickets.nota} tonoNota={tickets.tono} />
        <Indicador
          titulo="Ticket promedio"
          valor={actual.promedioCentavos === null ? '—' : formatearPesos(actual.promedioCentavos)}
          nota={promedio.nota}
          tonoNota={promedio.tono}
        />
        {conReportes && total ? (
          <Indicador titulo="Ganancia estimada" valor={formatearPesos(total.gananciaCentavos)} nota={notaGanancia(total)} />
        ) : (
          <Indicador
            titulo="Devoluciones"
            valor={formatearPesos(datos.resumen.devolucionesCentavos)}
            nota={canceladas(datos.resumen.canceladas)}
          />
        )}
      </FilaIndicadores>
    </>
  );
}

function Grafica({ datos, periodo }: { datos: DatosResumen; periodo: Periodo }) {
  const puntos = useMemo(() => puntosGrafica(periodo, datos.tramos, datos.actuales, datos.anteriores), [periodo, datos]);
  const titulo = periodo === 'hoy' ? 'Ventas por hora' : 'Ventas por día';
  const subtitulo =
    periodo === 'hoy' ? 'Hoy contra el mismo día de la semana pasada' : periodo === 'semana' ? 'Esta semana contra la pasada' : 'Este mes contra el pasado';
  return (
    <Tarjeta titulo={titulo} subtitulo={subtitulo}>
      <GraficaTiempo tipo="linea" puntos={puntos} formato={formatearPesos} descripcion={titulo} />
      <LeyendaSeries
        series={[
          { nombre: periodo === 'hoy' ? 'Hoy' : 'Ahora', color: 'var(--color-marca)' },
          { nombre: datos.tramos.nombreAnterior, color: 'var(--color-serie-tenue)', punteada: true },
        ]}
      />
    </Tarjeta>
  );
}

function Cajon({ contexto, cajon }: { contexto: Contexto; cajon: ResumenSesion | null }) {
  const puede = contexto.puedeAbrir?.('caja', 'Corte de caja') ?? false;
  if (!cajon)
    return (
      <Tarjeta titulo="El cajón">
        <p>La caja está cerrada. Se abre al empezar a vender.</p>
      </Tarjeta>
    );
  const opcionales: [string, number][] = [
    ['Abonos de fiado', cajon.abonosCentavos],
    ['Entradas', cajon.entradasCentavos],
    ['Salidas', cajon.salidasCentavos],
    ['Devoluciones', cajon.devolucionesCentavos],
  ];
  return (
    <Tarjeta titulo="El cajón" subtitulo={`Desde las ${horaCorta(new Date(cajon.abiertaEn))} con ${cajon.abiertaPor}`}>
      <FilaValor titulo="Abriste con" valor={formatearPesos(cajon.fondoCentavos)} />
      <FilaValor titulo="Ventas en efectivo" valor={formatearPesos(cajon.ventasEfectivoCentavos)} />
      {opcionales
        .filter(([, v]) => v !== 0)
        .map(([t, v]) => (
          <FilaValor key={t} titulo={t} valor={formatearPesos(v)} />
        ))}
      <FilaValor titulo="Debe haber" valor={formatearPesos(cajon.esperadoCentavos)} fuerte />
      {puede && <BotonChico onClick={() => contexto.abrirOpcion?.('caja', 'Corte de caja')}>Hacer corte de caja</BotonChico>}
    </Tarjeta>
  );
}

function PorHacer({ contexto }: { contexto: Contexto }) {
  const { datos, fallo } = usarPendientes(contexto);
  return (
    <Tarjeta titulo="Por hacer">
      {!datos ? (
        <EstadoCarga fallo={fallo} />
      ) : datos.length === 0 ? (
        <p>Todo en orden</p>
      ) : (
        <>
          <ul className="por-hacer">
            {datos.slice(0, 4).map((p) => (
              <li key={p.id}>
                <p className="por-hacer-titulo">{p.titulo}</p>
                <p className="por-hacer-renglon">{p.renglones[0]}</p>
                {p.id !== 'corte' && p.renglones.length - 1 + p.mas > 0 && <p className="por-hacer-mas">Y {p.renglones.length - 1 + p.mas} más</p>}
                <button type="button" className="boton-enlace" onClick={() => contexto.abrirOpcion?.(p.ir.moduloId, p.ir.opcion)}>
                  {p.ir.texto}
                </button>
              </li>
            ))}
          </ul>
          {datos.length > 4 && (
            <button type="button" className="boton-enlace" onClick={() => contexto.abrirOpcion?.('inicio', 'Pendientes')}>
              Ver los {datos.length}
            </button>
          )}
        </>
      )}
    </Tarjeta>
  );
}

export function PantallaResumen({ contexto }: { contexto: Contexto }) {
  // La fecha del título queda fija al abrir la pantalla.
  const [abierta] = useState(() => new Date());
  const [periodo, setPeriodo] = useState<Periodo>('hoy');
  const conReportes = conDerechosDeReporte(contexto.permisos);
  fijarTextosPantalla({ titulo: fechaLarga(abierta) });
  const cargador = useCallback(() => leerResumen(contexto, periodo, new Date(), conReportes), [contexto, periodo, conReportes]);
  const { datos, fallo } = cargarDatos(cargador);
  const palabras = PALABRAS_PERIODO[periodo];
  const vacio = `Todavía no hay ventas ${palabras}.`;
  const puedeReporte = contexto.puedeAbrir?.('ventas', 'Reportes') ?? false;

  return (
    <div className="resumen">
      <Segmentos etiqueta="Periodo" opciones={PERIODOS} valor={periodo} alCambiar={setPeriodo} />
      {!datos ? (
        <EstadoCarga fallo={fallo} />
      ) : (
        <>
          <Cifras datos={datos} periodo={periodo} conReportes={conReportes} />
          <Grafica datos={datos} periodo={periodo} />
          <div className="resumen-columnas">
            {conReportes && datos.rentabilidad && (
              <Tarjeta
                titulo={`Lo más vendido ${palabras}`}
                accion={puedeReporte ? <BotonChico onClick={() => contexto.abrirOpcion?.('ventas', 'Reportes')}>Ver reporte</BotonChico> : undefined}
              >
                {datos.rentabilidad.productos.length === 0 ? (
                  <p>{vacio}</p>
                ) : (
                  datos.rentabilidad.productos
                    .slice(0, 5)
                    .map((p) => <FilaValor key={p.articuloId} titulo={p.nombre} valor={formatearPesos(p.ventaCentavos)} />)
                )}
              </Tarjeta>
            )}
            <Tarjeta titulo={`Cómo te pagaron ${palabras}`}>
              {datos.resumen.porForma.length === 0 ? (
                <p>{vacio}</p>
              ) : (
                <>
                  <GraficaPartes
                    formato={formatearPesos}
                    partes={datos.resumen.porForma.map((f) => ({
                      clave: f.metodoPago,
                      nombre: NOMBRES_FORMA[f.metodoPago] ?? f.metodoPago,
                      valor: f.totalCentavos,
                      color: COLORES_FORMA[f.metodoPago] ?? COLOR_OTRA,
                    }))}
                  />
                  {datos.resumen.devolucionesCentavos > 0 && (
                    <p className="resumen-devoluciones">
                      Devoluciones: {formatearPesos(datos.resumen.devolucionesCentavos)} · {canceladas(datos.resumen.canceladas)}
                    </p>
                  )}
                </>
              )}
            </Tarjeta>
            <Cajon contexto={contexto} cajon={datos.cajon} />
            <PorHacer contexto={contexto} />
          </div>
        </>
      )}
    </div>
  );
}

