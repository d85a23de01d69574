// "Ventas del día": las ventas de un día de esta computadora con sus cifras, la
// búsqueda por ticket o cajero, el detalle con reimpresión y la cancelación.
import { useCallback, useState, type FormEvent } from 'react';
import { Receipt, SearchX } from 'lucide-react';
import {
  AlertaError,
  AvisoRapido,
  Boton,
  BotonesFormulario,
  CajaBusqueda,
  Campo,
  CampoSelector,
  CuadroAviso,
  EstadoCarga,
  FilaIndicadores,
  FilaValor,
  Indicador,
  ListaYDetalle,
  Paginador,
  Tabla,
  Tarjeta,
  TextoEstado,
  Vacio,
  VentanaConfirmar,
  cargarDatos,
  envioFormulario,
  type ColumnaTabla,
} from '../../../kit';
import {
  diaLocal,
  formatearCantidad,
  fechaHoraRelativa,
  formatearFolio,
  formatearPesos,
  horaCorta,
  interpretarDia,
  puedeEscribir,
  rangoDelDia,
  restarDias,
} from '../../../nucleo';
import { textosFalloImpresion, usarImpresion, type FalloImpresion } from '../../impresion';
import { AutorizacionConPin, autorizables, hayQuienAutorice, type Autorizador } from '../../usuarios';
import { reimprimirVenta } from '../../ventas';
import type { Contexto } from '../../../contexto';
import { dependenciasVentasDelDia } from '../dependencias';
import { leerResumenVentas, leerVentaCompleta, leerVentasDelPeriodo, type VentaDelPeriodo } from '../lecturas';
import { anularVenta } from '../operaciones';
import { CLAVE_DEVOLUCIONES, puedeAnularVentas } from '../reglas';
import { sinEnvioConEnter } from './teclas';
import { estadoVenta, etiquetaMetodo, etiquetaPago, filtrarVentas, metodosDe, textoDia, type FiltroPago } from './vistas';

const opcionesPago: { valor: FiltroPago; texto: string }[] = [
  { valor: 'todas', texto: 'Todas' },
  { valor: 'efectivo', texto: 'Efectivo' },
  { valor: 'transferencia', texto: 'Transferencia' },
  { valor: 'fiado', texto: 'Fiado' },
];

/** Las ventas y las cifras de un día local, leídas juntas. */
export async function leerDiaDeVentas(adaptador: Contexto['adaptador'], negocioId: string, dia: string) {
  const rango = rangoDelDia(dia);
  const [ventas, resumen] = await Promise.all([leerVentasDelPeriodo(adaptador, negocioId, rango), leerResumenVentas(adaptador, negocioId, rango)]);
  return { ventas, resumen };
}

function Estado({ venta }: { venta: VentaDelPeriodo }) {
  const e = estadoVenta(venta);
  return <TextoEstado tono={e.tono}>{e.texto}</TextoEstado>;
}

function falloDeTexto(texto: string): FalloImpresion | null {
  const tipos = Object.keys(textosFalloImpresion) as FalloImpresion[];
  return tipos.find((t) => textosFalloImpresion[t] === texto) ?? null;
}

function DialogoCancelar({
  contexto,
  venta,
  alCerrar,
  alTerminar,
}: {
  contexto: Contexto;
  venta: VentaDelPeriodo;
  alCerrar: () => void;
  alTerminar: () => void;
}) {
  const [motivo, setMotivo] = useState('');
  const [autorizo, setAutorizo] = useState<Autorizador | null>(null);
  const porSiMismo = puedeAnularVentas(contexto.permisos);
  const { error, ocupado, enviar } = envioFormulario(async () => {
    await anularVenta({ ...contexto.accion, ventaId: venta.id, motivo, autorizaId: autorizo?.id ?? null }, dependenciasVentasDelDia(contexto.adaptador));
    alTerminar();
  });
  const folio = formatearFolio(venta.folio);
  return (
    <VentanaConfirmar titulo={`Cancelar el ticket ${folio}`} subtitulo={`${formatearPesos(venta.totalCentavos)} · ${venta.usuario}`} alCerrar={alCerrar}>
      <form onSubmit={(e: FormEvent) => void enviar(e)} onKeyDown={sinEnvioConEnter} noValidate>
        <CuadroAviso tono="ambar">
          La venta no se borra: queda marcada como cancelada. La mercancía regresa al inventario y, si se pagó en efectivo, ese dinero sale de la caja
          abierta.
        </CuadroAviso>
        <Campo etiqueta="Motivo" placeholder="Ej. El cliente se arrepintió" autoFocus value={motivo} onChange={(e) => setMotivo(e.target.value)} />
        {!porSiMismo &&
          (autorizo ? (
            <TextoEstado tono="verde">Autorizó {autorizo.nombre}.</TextoEstado>
          ) : (
            <>
              <p>Un encargado tiene que autorizarlo con su PIN.</p>
              <AutorizacionConPin contexto={contexto} puede={autorizables.anulacion.puede} accion={autorizables.anulacion.accion} alAutorizar={setAutorizo} />
            </>
          ))}
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario
          texto="Cancelar la venta"
          peligro
          ocupado={ocupado}
          deshabilitado={motivo.trim() === '' || (!porSiMismo && autorizo === null)}
        />
      </form>
    </VentanaConfirmar>
  );
}

function DetalleTicket({
  contexto,
  venta,
  version,
  alCancelar,
  alMensaje,
}: {
  contexto: Contexto;
  venta: VentaDelPeriodo;
  version: number;
  alCancelar: () => void;
  alMensaje: (m: { error: boolean; texto: string }) => void;
}) {
  const { adaptador } = contexto;
  const negocioId = contexto.negocio.id;
  const cargador = useCallback(
    () => leerVentaCompleta(adaptador, negocioId, { id: venta.id }),
    // La versión lee de nuevo la venta después de cancelarla.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [adaptador, negocioId, venta.id, version],
  );
  const { datos, fallo } = cargarDatos(cargador);
  const impresion = usarImpresion(contexto, null);

  const viva = venta.anuladoEn === null;
  const puedeDevolver =
    viva && puedeEscribir(contexto.permisos, CLAVE_DEVOLUCIONES) && (contexto.puedeAbrir?.('ventas', 'Devoluciones') ?? false) && contexto.abrirOpcion !== undefined;
  const puedeCancelar = viva && venta.devueltoCentavos === 0 && (puedeAnularVentas(contexto.permisos) || hayQuienAutorice(contexto));

  const reimprimir = () =>
    impresion.imprimir(async () => {
      const r = await reimprimirVenta(contexto, venta.id);
      if (!r.error) {
        alMensaje(r);
        return null;
      }
      // Las fallas de la impresora abren su ventana con el reintento; lo demás es un error.
      const fallo = falloDeTexto(r.texto);
      if (fallo) return fallo;
      alMensaje(r);
      return null;
    });

  const titulo = `Ticket ${formatearFolio(venta.folio)}`;
  const subtitulo = `${fechaHoraRelativa(venta.creadoEn)} · ${venta.usuario}`;
  if (datos === undefined) {
    return (
      <Tarjeta titulo={titulo} subtitulo={subtitulo} accion={<Estado venta={venta} />}>
        <EstadoCarga fallo={fallo} />
      </Tarjeta>
    );
  }
  if (datos === null) {
    return (
      <Tarjeta titulo={titulo} subtitulo={subtitulo}>
        <AlertaError>Esa venta ya no existe.</AlertaError>
      </Tarjeta>
    );
  }
  const { venta: v, detalles, cobros } = datos.registro;
  return (
    <Tarjeta titulo={titulo} subtitulo={subtitulo} accion={<Estado venta={venta} />}>
      {datos.clienteNombre !== null && <p>Cliente: {datos.clienteNombre}</p>}
      {detalles.map((d) => {
        const p = d.presentacion;
        const cantidad = p ? String(p.cantidad) : formatearCantidad(d.cantidadMilesimas);
        const nombre = (d.nombreArticulo ?? 'Producto') + (p ? ` (${p.nombre})` : '');
        return <FilaValor key={d.id} titulo={`${cantidad} × ${nombre}`} valor={formatearPesos(d.importeCentavos)} />;
      })}
      {v.descuentoCentavos > 0 && <FilaValor titulo="Descuento" valor={`−${formatearPesos(v.descuentoCentavos)}`} />}
      {cobros.map((c) => (
        <FilaValor key={c.id} titulo={etiquetaMetodo(c.metodoPago)} valor={formatearPesos(c.montoCentavos)} />
      ))}
      <FilaValor titulo="Total" valor={formatearPesos(v.totalCentavos)} fuerte />
      {venta.anuladoEn !== null && <TextoEstado tono="rojo">Se canceló: {venta.motivoAnulacion ?? ''}</TextoEstado>}
      <Boton variante="secundario" ocupado={impresion.ocupado} onClick={() => void reimprimir()}>
        Reimprimir
      </Boton>
      {puedeDevolver && (
        <Boton variante="secundario" onClick={() => contexto.abrirOpcion?.('ventas', 'Devoluciones', { tipo: 'ver', id: venta.id })}>
          Devolver productos
        </Boton>
      )}
      {puedeCancelar && (
        <Boton variante="peligro" onClick={alCancelar}>
          Cancelar venta
        </Boton>
      )}
      {impresion.ventana}
    </Tarjeta>
  );
}

export function PantallaVentasDelDia({ contexto }: { contexto: Contexto }) {
  const { adaptador } = contexto;
  const negocioId = contexto.negocio.id;
  const hoy = diaLocal(new Date());
  const [dia, setDia] = useState(hoy);
  const [busqueda, setBusqueda] = useState('');
  const [pago, setPago] = useState<FiltroPago>('todas');
  const [elegida, setElegida] = useState<string | null>(null);
  const [cancelando, setCancelando] = useState<VentaDelPeriodo | null>(null);
  const [mensaje, setMensaje] = useState<{ error: boolean; texto: string } | null>(null);
  const [version, setVersion] = useState(0);

  const cargador = useCallback(
    () => leerDiaDeVentas(adaptador, negocioId, dia),
    // La versión fuerza otra lectura después de cancelar.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [adaptador, negocioId, dia, version],
  );
  const { datos, fallo } = cargarDatos(cargador);

  const irA = (nuevo: string) => {
    setDia(nuevo);
    setElegida(null);
    setMensaje(null);
  };

  const paginador = (
    <Paginador
      texto={textoDia(dia, hoy)}
      alAnterior={() => irA(restarDias(dia, 1))}
      alSiguiente={dia < hoy ? () => irA(restarDias(dia, -1)) : null}
    />
  );
  const otroDia = (
    <Campo
      etiqueta="Ir a otro día"
      type="date"
      max={hoy}
      value={dia}
      onChange={(e) => {
        const valor = e.target.value;
        if (interpretarDia(valor) !== null && valor <= hoy) irA(valor);
      }}
    />
  );
  const avisos = mensaje && (mensaje.error ? <AlertaError>{mensaje.texto}</AlertaError> : <AvisoRapido texto={mensaje.texto} />);

  if (!datos) {
    return (
      <>
        {paginador}
        {otroDia}
        <EstadoCarga fallo={fallo} />
      </>
    );
  }

  const { ventas, resumen } = datos;
  const filas = filtrarVentas(ventas, busqueda, pago);
  const seleccion = ventas.find((v) => v.id === elegida) ?? null;

  const columnas: ColumnaTabla<VentaDelPeriodo>[] = [
    { titulo: 'Ticket', principal: true, celda: (v) => formatearFolio(v.folio) },
    { titulo: 'Hora', celda: (v) => horaCorta(new Date(v.creadoEn)) },
    { titulo: 'Atendió', celda: (v) => v.usuario },
    { titulo: 'Pago', celda: (v) => etiquetaPago(metodosDe(v)) },
    { titulo: 'Total', derecha: true, celda: (v) => formatearPesos(v.totalCentavos) },
    { titulo: 'Estado', celda: (v) => <Estado venta={v} /> },
  ];

  const lista = (
    <Tabla
      columnas={columnas}
      filas={filas}
      claveFila={(v) => v.id}
      alElegir={(v) => {
        setElegida(v.id);
        setMensaje(null);
      }}
      elegida={elegida}
      barra={
        <>
          <CajaBusqueda etiqueta="Número de ticket o quién atendió" value={busqueda} onChange={(e) => setBusqueda(e.target.value)} />
          <CampoSelector etiqueta="Forma de pago" valor={pago} alCambiar={(v) => setPago(v as FiltroPago)} opciones={opcionesPago} />
        </>
      }
      vacio={
        ventas.length === 0 ? (
          <Vacio icono={Receipt} titulo="No hay ventas ese día">
            Cada venta que cobres sale aquí.
          </Vacio>
        ) : (
          <Vacio icono={SearchX} titulo="Ninguna coincide">
            Cambia la búsqueda o el filtro.
          </Vacio>
        )
      }
    />
  );

  return (
    <>
      {paginador}
      {otroDia}
      <FilaIndicadores>
        <Indicador titulo="Vendido" valor={formatearPesos(resumen.ventasCentavos)} />
        <Indicador titulo="Tickets" valor={String(resumen.tickets)} />
        <Indicador titulo="Devoluciones" valor={formatearPesos(resumen.devolucionesCentavos)} />
        <Indicador titulo="Canceladas" valor={String(resumen.canceladas)} />
      </FilaIndicadores>
      {avisos}
      {seleccion ? (
        <ListaYDetalle
          lista={lista}
          detalle={
            <DetalleTicket
              key={seleccion.id}
              contexto={contexto}
              venta={seleccion}
              version={version}
              alCancelar={() => setCancelando(seleccion)}
              alMensaje={setMensaje}
            />
          }
        />
      ) : (
        lista
      )}
      {cancelando && (
        <DialogoCancelar
          contexto={contexto}
          venta={cancelando}
          alCerrar={() => setCancelando(null)}
          alTerminar={() => {
            setCancelando(null);
            setMensaje({ error: false, texto: 'Listo. La venta se canceló.' });
            setVersion((n) => n + 1);
          }}
        />
      )}
    </>
  );
}
