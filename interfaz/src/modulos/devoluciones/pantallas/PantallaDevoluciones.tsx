// "Devoluciones": buscar el ticket (un número puede repetirse entre dos
// computadoras), marcar lo que regresa escaneando o a mano, y devolver el
// dinero con el importe que calcula la regla, que se puede cambiar.
import { useEffect, useRef, useState, type FormEvent, type KeyboardEvent } from 'react';
import {
  AlertaError,
  AvisoRapido,
  Boton,
  BotonChico,
  BotonesFormulario,
  Campo,
  FilaLista,
  OpcionRadio,
  Pasos,
  Tarjeta,
  TextoEstado,
  envioFormulario,
} from '../../../kit';
import { ErrorDominio, fechaHoraRelativa, formatearFolio, formatearPesos, interpretarPesos, mensajeDeError, puedeEscribir, textoPesosEdicion } from '../../../nucleo';
import { abrirCajonSinEsperar } from '../../impresion';
import type { Contexto } from '../../../contexto';
import { dependenciasVentasDelDia } from '../dependencias';
import { leerVentaCompleta, leerVentasPorFolio, type VentaCompleta, type VentaDelPeriodo } from '../lecturas';
import { devolverVenta } from '../operaciones';
import { calcularDevolucion, CLAVE_DEVOLUCIONES, validarMontoManual, type CalculoDevolucion } from '../reglas';
import { leerVentaParaCambio } from '../repositorio';
import type { FormaDevolucion, VentaParaCambio } from '../tipos';
import { sinEnvioConEnter } from './teclas';
import {
  cantidadInicial,
  formasOfrecidas,
  lineasDevolucion,
  marcarPorCodigo,
  marcarTodo,
  renglonesMarcados,
  textoCantidad,
  type LineaDevolucion,
  type Marcas,
} from './vistas';

const PASOS = ['Busca el ticket', 'Elige qué regresa y devuelve el dinero'] as const;
export const textoNoEstaEnTicket = 'Ese producto no está en este ticket, o ya no queda nada por devolver.';
export const textoRevisaCantidades = 'Revisa las cantidades: escribe cuántos regresa, no el precio. No puede ser más de lo que compró.';

interface VentaElegida {
  completa: VentaCompleta;
  cambio: VentaParaCambio;
}

type Vista = { tipo: 'nada' } | { tipo: 'rechazo'; texto: string } | { tipo: 'ok'; calculo: CalculoDevolucion };

/** La venta lista para devolver, o el error con que se rehúsa. */
async function leerParaDevolver(contexto: Contexto, id: string | null): Promise<VentaElegida> {
  const negocioId = contexto.negocio.id;
  const [completa, cambio] = id === null ? [null, null] : await Promise.all([leerVentaCompleta(contexto.adaptador, negocioId, { id }), leerVentaParaCambio(contexto.adaptador, negocioId, id)]);
  if (!completa || !cambio) throw new ErrorDominio('venta_no_encontrada', 'No existe esa venta');
  if (cambio.anuladoEn !== null) throw new ErrorDominio('venta_anulada', 'La venta ya está cancelada');
  return { completa, cambio };
}

function formaInicial(cambio: VentaParaCambio): FormaDevolucion {
  return formasOfrecidas(cambio)[0] ?? 'transferencia';
}

function textoForma(forma: FormaDevolucion, cliente: string | null): string {
  if (forma === 'fiado') return `Bajarle a la deuda de ${cliente ?? 'su cuenta'}`;
  if (forma === 'efectivo') return 'Efectivo, de la caja';
  return 'Transferencia, la hace el negocio';
}

function vistaPrevia(elegida: VentaElegida, lineas: readonly LineaDevolucion[], marcas: Marcas, forma: FormaDevolucion): Vista {
  if (Object.keys(marcas).length === 0) return { tipo: 'nada' };
  try {
    return { tipo: 'ok', calculo: calcularDevolucion(elegida.cambio, renglonesMarcados(lineas, marcas), forma) };
  } catch (e) {
    if (e instanceof ErrorDominio && e.codigo === 'devolucion_sin_importe') return { tipo: 'rechazo', texto: mensajeDeError(e) };
    return { tipo: 'rechazo', texto: textoRevisaCantidades };
  }
}

function FormularioDevolucion({
  contexto,
  elegida,
  alTerminar,
}: {
  contexto: Contexto;
  elegida: VentaElegida;
  alTerminar: (texto: string) => void;
}) {
  const { completa, cambio } = elegida;
  const lineas = lineasDevolucion(completa);
  const [marcas, setMarcas] = useState<Marcas>({});
  const [forma, setForma] = useState<FormaDevolucion>(() => formaInicial(cambio));
  const [motivo, setMotivo] = useState('');
  // Null mientras vale el importe calculado; cualquier cambio de renglones, cantidades o forma lo regresa a null.
  const [montoEditado, setMontoEditado] = useState<string | null>(null);
  const [codigo, setCodigo] = useState('');
  const [errorCodigo, setErrorCodigo] = useState<string | null>(null);

  const cambiarMarcas = (nuevas: Marcas) => {
    setMarcas(nuevas);
    setMontoEditado(null);
  };
  const cambiarForma = (nueva: FormaDevolucion) => {
    setForma(nueva);
    setMontoEditado(null);
  };

  const vista = vistaPrevia(elegida, lineas, marcas, forma);
  const calculado = vista.tipo === 'ok' ? vista.calculo.montoCentavos : 0;
  let errorMonto: string | null = null;
  if (vista.tipo === 'ok' && montoEditado !== null) {
    try {
      validarMontoManual(cambio, forma, interpretarPesos(montoEditado) ?? Number.NaN);
    } catch (e) {
      errorMonto = mensajeDeError(e);
    }
  }
  const listo = vista.tipo === 'ok' && (calculado > 0 || vista.calculo.cuentaCentavos > 0) && errorMonto === null;

  const { error, ocupado, enviar } = envioFormulario(async () => {
    if (!listo) return;
    const manual = montoEditado === null ? {} : { montoManualCentavos: interpretarPesos(montoEditado) };
    const r = await devolverVenta(
      { ...contexto.accion, ventaId: cambio.id, renglones: renglonesMarcados(lineas, marcas), forma, motivo, ...manual },
      dependenciasVentasDelDia(contexto.adaptador),
    );
    // El cajón se abre para sacar el efectivo; no se espera ni se informa su resultado.
    if (forma === 'efectivo' && r.montoCentavos > 0) (contexto.abrirCajon ?? (() => abrirCajonSinEsperar(contexto.adaptador)))();
    alTerminar(`Listo. Se devolvieron ${formatearPesos(r.montoCentavos > 0 ? r.montoCentavos : r.cuentaCentavos)} y la mercancía regresó al inventario.`);
  });

  const alEscanear = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    if (codigo.trim() === '') return;
    const nuevas = marcarPorCodigo(lineas, marcas, codigo);
    setCodigo('');
    if (nuevas === null) {
      setErrorCodigo(textoNoEstaEnTicket);
      return;
    }
    setErrorCodigo(null);
    cambiarMarcas(nuevas);
  };

  const subtitulo = fechaHoraRelativa(completa.registro.venta.creadoEn).toLocaleLowerCase('es-MX');
  return (
    <form onSubmit={(e: FormEvent) => void enviar(e)} onKeyDown={sinEnvioConEnter} noValidate>
      <Tarjeta
        titulo="Elige qué regresa el cliente"
        subtitulo={`Ticket ${formatearFolio(completa.folio)} · ${subtitulo}`}
        accion={
          <BotonChico onClick={() => cambiarMarcas(marcarTodo(lineas, marcas))}>
            Marcar todo
          </BotonChico>
        }
      >
        <Campo
          etiqueta="Escanea lo que regresan"
          ayuda="Cada pasada marca el producto y suma una pieza."
          autoFocus
          autoComplete="off"
          value={codigo}
          error={errorCodigo ?? undefined}
          onChange={(e) => setCodigo(e.target.value)}
          onKeyDown={alEscanear}
        />
        {lineas.map((l) => {
          const marca = marcas[l.id];
          const queda = l.restanteMilesimas > 0;
          const detalle = queda
            ? `Compró ${textoCantidad(l, l.cantidadMilesimas)}` +
              (l.devueltaMilesimas > 0 ? `, ya regresó ${textoCantidad(l, l.devueltaMilesimas)}` : '') +
              ` · Pagó ${formatearPesos(l.pagadoCentavos)}`
            : 'Ya se devolvió';
          return (
            <div key={l.id} data-renglon-devolucion={l.id}>
              <label className="casilla-con-nota">
                <input
                  type="checkbox"
                  checked={marca !== undefined}
                  disabled={!queda}
                  onChange={() => {
                    const { [l.id]: _quitada, ...resto } = marcas;
                    cambiarMarcas(marca ? resto : { ...marcas, [l.id]: { cantidad: textoCantidad(l, cantidadInicial(l)), motivo: '' } });
                  }}
                />
                <span>
                  <strong>{l.nombre}</strong>
                  <small>{detalle}</small>
                </span>
              </label>
              {marca && (
                <>
                  <Campo
                    etiqueta={l.factorMilesimas === null ? 'Cuántos regresa' : 'Cuántos paquetes regresa'}
                    inputMode="decimal"
                    value={marca.cantidad}
                    onChange={(e) => cambiarMarcas({ ...marcas, [l.id]: { ...marca, cantidad: e.target.value } })}
                  />
                  <Campo
                    etiqueta="Motivo de este producto (opcional)"
                    value={marca.motivo}
                    onChange={(e) => setMarcas({ ...marcas, [l.id]: { ...marca, motivo: e.target.value } })}
                  />
                </>
              )}
            </div>
          );
        })}
      </Tarjeta>
      <Tarjeta titulo="Devuelve el dinero">
        <div role="radiogroup" aria-label="Cómo se regresa">
          <p>Cómo se regresa</p>
          {formasOfrecidas(cambio).map((f) => (
            <OpcionRadio key={f} grupo="forma-devolucion" titulo={textoForma(f, completa.clienteNombre)} marcada={forma === f} alElegir={() => cambiarForma(f)} />
          ))}
        </div>
        <Campo etiqueta="Motivo (opcional)" placeholder="Ej. Producto dañado" value={motivo} onChange={(e) => setMotivo(e.target.value)} />
        {vista.tipo === 'nada' && <p>Marca primero lo que regresa.</p>}
        {vista.tipo === 'rechazo' && <AlertaError>{vista.texto}</AlertaError>}
        {vista.tipo === 'ok' && (
          <>
            <Campo
              etiqueta="Dinero que se regresa"
              inputMode="decimal"
              value={montoEditado ?? textoPesosEdicion(calculado)}
              onChange={(e) => setMontoEditado(e.target.value)}
              error={errorMonto ?? undefined}
              ayuda={
                errorMonto === null
                  ? `Le corresponden ${formatearPesos(calculado)}, lo que pagó por eso. Puedes cambiarlo: queda en Actividad con tu nombre.`
                  : undefined
              }
            />
          </>
        )}
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Devolver" ocupado={ocupado} deshabilitado={!listo} />
      </Tarjeta>
    </form>
  );
}

export function PantallaDevoluciones({ contexto }: { contexto: Contexto }) {
  const [numero, setNumero] = useState('');
  const [opciones, setOpciones] = useState<VentaDelPeriodo[] | null>(null);
  const [elegida, setElegida] = useState<VentaElegida | null>(null);
  const [errorEleccion, setErrorEleccion] = useState<string | null>(null);
  const [exito, setExito] = useState<string | null>(null);
  // Cada venta elegida arma su formulario de cero.
  const [vuelta, setVuelta] = useState(0);
  const escribe = puedeEscribir(contexto.permisos, CLAVE_DEVOLUCIONES);

  const elegir = async (id: string | null) => {
    const venta = await leerParaDevolver(contexto, id);
    setOpciones(null);
    setElegida(venta);
    setVuelta((n) => n + 1);
  };

  const busqueda = envioFormulario(async () => {
    setOpciones(null);
    setElegida(null);
    setErrorEleccion(null);
    setExito(null);
    const t = numero.trim();
    const folio = /^[0-9]+$/.test(t) ? Number(t) : 0;
    if (!Number.isSafeInteger(folio) || folio <= 0) throw new ErrorDominio('venta_no_encontrada', `Número inválido: ${t}`);
    const ventas = await leerVentasPorFolio(contexto.adaptador, contexto.negocio.id, folio);
    if (ventas.length > 1) {
      setOpciones(ventas);
      return;
    }
    await elegir(ventas[0]?.id ?? null);
  });

  // Abierta desde "Ventas del día" con una venta: se elige sola si sigue vigente.
  const intencion = contexto.intencion;
  const abierta = useRef(false);
  useEffect(() => {
    if (abierta.current || intencion?.tipo !== 'ver' || !escribe) return;
    abierta.current = true;
    void leerParaDevolver(contexto, intencion.id).then(
      (venta) => {
        setNumero(String(venta.completa.folio));
        setElegida(venta);
        setVuelta((n) => n + 1);
      },
      (e: unknown) => setErrorEleccion(mensajeDeError(e)),
    );
  }, [contexto, intencion, escribe]);

  if (!escribe) return <p>No tienes permiso para hacer devoluciones.</p>;

  const lineas = elegida ? lineasDevolucion(elegida.completa) : [];
  const nadaQueDevolver = elegida !== null && lineas.every((l) => l.restanteMilesimas <= 0);

  return (
    <>
      <Pasos pasos={PASOS} actual={elegida ? 1 : 0} />
      {exito && <AvisoRapido texto={exito} />}
      <form onSubmit={(e: FormEvent) => void busqueda.enviar(e)} onKeyDown={sinEnvioConEnter} noValidate>
        <Campo
          etiqueta="Número de ticket"
          inputMode="numeric"
          placeholder="Ej. 38"
          autoFocus
          autoComplete="off"
          value={numero}
          onChange={(e) => setNumero(e.target.value)}
          ayuda={elegida ? undefined : 'Viene impreso arriba en el ticket. Si el cliente lo perdió, búscalo en Ventas → Ventas del día.'}
        />
        <Boton type="submit" variante="secundario" ocupado={busqueda.ocupado} disabled={numero.trim() === ''}>
          Buscar
        </Boton>
      </form>
      {(busqueda.error ?? errorEleccion) && <AlertaError>{busqueda.error ?? errorEleccion}</AlertaError>}
      {opciones && (
        <Tarjeta titulo="Hay más de un ticket con ese número" subtitulo="Compara la fecha y el total con el ticket del cliente.">
          {opciones.map((v) => (
            <FilaLista key={v.id} titulo={formatearPesos(v.totalCentavos)} detalle={`${fechaHoraRelativa(v.creadoEn)} · ${v.usuario}`}>
              {v.anuladoEn === null ? (
                <BotonChico
                  onClick={() => {
                    setErrorEleccion(null);
                    elegir(v.id).catch((e: unknown) => setErrorEleccion(mensajeDeError(e)));
                  }}
                >
                  Es este
                </BotonChico>
              ) : (
                <TextoEstado tono="rojo">Cancelada</TextoEstado>
              )}
            </FilaLista>
          ))}
        </Tarjeta>
      )}
      {elegida && nadaQueDevolver && (
        <Tarjeta titulo={`Ticket ${formatearFolio(elegida.completa.folio)} · ${fechaHoraRelativa(elegida.completa.registro.venta.creadoEn).toLocaleLowerCase('es-MX')}`}>
          <p>Este ticket ya se devolvió completo. No queda nada por regresar.</p>
        </Tarjeta>
      )}
      {elegida && !nadaQueDevolver && (
        <FormularioDevolucion
          key={vuelta}
          contexto={contexto}
          elegida={elegida}
          alTerminar={(texto) => {
            setElegida(null);
            setNumero('');
            setExito(texto);
          }}
        />
      )}
    </>
  );
}
