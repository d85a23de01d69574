// El cobro: cómo paga el cliente, lo que falta o el cambio con el efectivo
// redondeado a 50 centavos, las autorizaciones por PIN y el registro de la venta.
import { useEffect, useRef, useState } from 'react';
import type { KeyboardEvent } from 'react';
import { AlertaError, Boton, Campo, CuadroAviso, ErrorCampo, envioFormulario } from '../../../kit';
import {
  formatearPesos,
  interpretarPesos,
  puedeEscribir,
  puedeHacer,
  separarMiles,
  textoPesosEdicion,
} from '../../../nucleo';
import type { Contexto } from '../../../contexto';
import type { ClienteConSaldo } from '../../clientes';
import { guardarImprimirAlCobrar, leerImprimirAlCobrar } from '../../impresion';
import { AutorizacionConPin, autorizables, type Autorizador } from '../../usuarios';
import type { Descuento } from '../../../nucleo';
import type { RegistrosVentaGuardados } from '../reglas';
import { dependenciasVenta, registrarVenta, ventaQuedoGuardada, type DependenciasVenta } from '../registrar';
import { aRenglonesVenta, type Carrito } from '../terminal/carrito';
import { botonCobro, calcularPagoTerminal, formasPago, montosRapidos, type FormaPago } from '../terminal/pago';
import { VentanaSimple } from './VentanaSimple';

export type ResultadoCobro =
  | { tipo: 'guardada'; registros: RegistrosVentaGuardados; imprimir: boolean }
  | { tipo: 'sin_folio'; cambioCentavos: number; conEfectivo: boolean };

export interface PropsCobro {
  contexto: Contexto;
  carrito: Carrito;
  descuento: Descuento | null;
  aprobadorDescuento: Autorizador | null;
  listaPreciosId: string | null;
  cotizacionId: string | null;
  totalCentavos: number;
  cliente: ClienteConSaldo | null;
  formaInicial: FormaPago;
  alAprobarDescuento: (a: Autorizador) => void;
  alPedirCliente: () => void;
  alGuardada: (r: ResultadoCobro) => void;
  alCerrar: () => void;
  /** Servicios de la venta; por omisión los de la base del contexto. */
  dependencias?: DependenciasVenta;
}

/** $20, $1,000: los billetes sin centavos. */
export function textoBillete(centavos: number): string {
  return `$${separarMiles(Math.floor(centavos / 100))}`;
}

function leer(texto: string): number | null {
  return interpretarPesos(texto);
}

export function PantallaCobro(p: PropsCobro) {
  const { contexto, totalCentavos: total, cliente } = p;
  const permisos = contexto.permisos;
  const puedeFiar = puedeEscribir(permisos, 'clientes.fiado-abonos');
  const [forma, setForma] = useState<FormaPago>(p.formaInicial);
  const [efectivo, setEfectivo] = useState('');
  const [transferencia, setTransferencia] = useState('');
  const [fiado, setFiado] = useState(textoPesosEdicion(total));
  const [restoPor, setRestoPor] = useState<'efectivo' | 'transferencia'>('efectivo');
  const [imprimir, setImprimir] = useState(true);
  const [aprobadorCredito, setAprobadorCredito] = useState<Autorizador | null>(null);
  const botonRef = useRef<HTMLButtonElement>(null);
  const efectivoRef = useRef<HTMLInputElement>(null);
  const cuerpo = useRef<HTMLFormElement>(null);

  useEffect(() => {
    let vigente = true;
    leerImprimirAlCobrar(contexto.adaptador).then(
      (v) => vigente && setImprimir(v),
      (e: unknown) => console.error('No se leyó si se imprime al cobrar', e),
    );
    return () => {
      vigente = false;
    };
  }, [contexto.adaptador]);

  // Cifras de la forma elegida; lo que no se lee cuenta como nada.
  const F = forma === 'fiado' ? leer(fiado) : null;
  const resto = total - (F ?? 0);
  const mostrarResto = forma === 'fiado' && resto > 0 && (F ?? 0) <= total;
  const restoEnTransferencia = mostrarResto && restoPor === 'transferencia';
  const X = forma === 'transferencia' ? total : forma === 'mixto' ? leer(transferencia) : restoEnTransferencia ? resto : null;
  const pideEfectivo = forma !== 'transferencia' && !restoEnTransferencia;
  const G = pideEfectivo ? leer(efectivo) : null;
  const pago = calcularPagoTerminal(total, X, G, F);
  const debeEfectivo = pideEfectivo && pago.aPagarEfectivoCentavos > 0;

  const creditoExcede = forma === 'fiado' && cliente !== null && cliente.saldoCentavos + (F ?? 0) > cliente.limiteCreditoCentavos;
  const puedeCredito = puedeHacer(permisos, 'autorizar_credito');
  const faltaCredito = creditoExcede && !puedeCredito && aprobadorCredito === null;
  const faltaDescuento = p.descuento !== null && !puedeHacer(permisos, 'dar_descuentos') && p.aprobadorDescuento === null;
  const boton = botonCobro({
    pago,
    forma,
    totalCentavos: total,
    transferenciaCentavos: X,
    fiadoCentavos: F,
    faltaAutorizacion: faltaCredito || faltaDescuento,
    imprimir,
  });

  const envio = envioFormulario(async () => {
    const d = p.dependencias ?? dependenciasVenta(contexto.adaptador);
    try {
      const registros = await registrarVenta(
        {
          ...contexto.accion,
          renglones: aRenglonesVenta(p.carrito),
          descuento: p.descuento,
          pagos: pago.pagos,
          clienteId: cliente?.id ?? null,
          listaPreciosId: p.listaPreciosId,
          cotizacionId: p.cotizacionId,
          autorizaCreditoId: aprobadorCredito?.id ?? null,
          autorizaDescuentoId: p.aprobadorDescuento?.id ?? null,
        },
        d,
      );
      p.alGuardada({ tipo: 'guardada', registros, imprimir });
    } catch (error) {
      // Si la venta ya se escribió, cobrarla otra vez la duplicaría.
      if (!ventaQuedoGuardada(error)) throw error;
      console.error('La venta se guardó sin folio legible', error);
      p.alGuardada({ tipo: 'sin_folio', cambioCentavos: pago.cambioCentavos, conEfectivo: pago.pagos.some((x) => x.metodoPago === 'efectivo') });
    }
  });

  // Al abrir y al cambiar de forma: al botón si se puede cobrar, si no al primer campo.
  useEffect(() => {
    if (botonRef.current && !botonRef.current.disabled) botonRef.current.focus();
    else cuerpo.current?.querySelector<HTMLInputElement>('input:not([type="checkbox"])')?.focus();
  }, [forma]);

  const visibles = formasPago.filter((f) => f.forma !== 'fiado' || forma === 'fiado' || puedeFiar);
  function elegir(nueva: FormaPago) {
    if (nueva === 'fiado' && cliente === null) {
      p.alPedirCliente();
      return;
    }
    setForma(nueva);
  }
  function conFlechas(e: KeyboardEvent) {
    if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
    const activo = document.activeElement;
    if (activo instanceof HTMLInputElement && activo.type !== 'checkbox') return;
    const saltables = visibles.filter((f) => f.forma !== 'fiado' || cliente !== null || forma === 'fiado');
    const i = saltables.findIndex((f) => f.forma === forma);
    const j = e.key === 'ArrowLeft' ? i - 1 : i + 1;
    e.preventDefault();
    const destino = saltables[j];
    if (destino) elegir(destino.forma);
  }

  function rapido(centavos: number) {
    setEfectivo(textoPesosEdicion(centavos));
    setTimeout(() => botonRef.current?.focus(), 0);
  }
  const productos = p.carrito.length;
  const subtitulo = `${productos === 1 ? '1 producto' : `${productos} productos`} · ${cliente?.nombre ?? 'Público en general'}`;
  const conRedondeo = pago.redondeoCentavos > 0;

  return (
    <VentanaSimple titulo="Cobrar" subtitulo={subtitulo} sinCerrar={envio.ocupado} alCerrar={p.alCerrar} ancho={560}>
      <form
        ref={cuerpo}
        className="venta-cobro"
        onKeyDown={conFlechas}
        onSubmit={(e) => {
          e.preventDefault();
          if (boton.listo) void envio.enviar();
        }}
      >
        {envio.error && <AlertaError>{envio.error}</AlertaError>}
        <div role="group" aria-label="Forma de pago (← →)" className="venta-formas">
          {visibles.map((f) => (
            <button key={f.forma} type="button" className="venta-forma" aria-pressed={f.forma === forma} onClick={() => elegir(f.forma)}>
              {f.texto}
            </button>
          ))}
        </div>

        <div className="venta-total-grande">
          <span>{conRedondeo ? 'Total a pagar' : 'Total a cobrar'}</span>
          <strong>{formatearPesos(total + pago.redondeoCentavos)}</strong>
        </div>
        {debeEfectivo &&
          (pago.faltanCentavos > 0 ? (
            <div className="venta-cifra venta-cifra-ambar">
              <span>Faltan</span>
              <strong>{formatearPesos(pago.faltanCentavos)}</strong>
            </div>
          ) : (
            <div className="venta-cifra venta-cifra-verde">
              <span>Cambio</span>
              <strong>{formatearPesos(pago.cambioCentavos)}</strong>
            </div>
          ))}
        {conRedondeo && (
          <p className="venta-redondeo">
            Total {formatearPesos(total)} + redondeo del efectivo {formatearPesos(pago.redondeoCentavos)}
          </p>
        )}

        {forma === 'fiado' && (
          <>
            {cliente && (
              <p>
                {cliente.nombre} debe {formatearPesos(cliente.saldoCentavos)}. Su límite es {formatearPesos(cliente.limiteCreditoCentavos)}.
                {cliente.vencidoCentavos > 0 && ` Tiene ${formatearPesos(cliente.vencidoCentavos)} vencidos.`}
              </p>
            )}
            <Campo
              etiqueta="Se apunta a su cuenta"
              value={fiado}
              inputMode="decimal"
              onChange={(e) => setFiado(e.target.value)}
              error={(F ?? 0) > total ? 'Es más que el total de la venta.' : null}
            />
            {mostrarResto && (
              <div role="group" aria-label={`Los otros ${formatearPesos(resto)} los paga en:`} className="venta-formas">
                <span>Los otros {formatearPesos(resto)} los paga en:</span>
                {(['efectivo', 'transferencia'] as const).map((r) => (
                  <button key={r} type="button" className="venta-forma" aria-pressed={restoPor === r} onClick={() => setRestoPor(r)}>
                    {r === 'efectivo' ? 'Efectivo' : 'Transferencia'}
                  </button>
                ))}
              </div>
            )}
          </>
        )}
        {forma === 'mixto' && (
          <Campo
            etiqueta="Parte por transferencia"
            value={transferencia}
            inputMode="decimal"
            onChange={(e) => setTransferencia(e.target.value)}
            error={(X ?? 0) > total ? 'La transferencia es mayor que el total.' : null}
          />
        )}
        {debeEfectivo && (
          <>
            <Campo
              ref={efectivoRef}
              etiqueta="El cliente paga con"
              placeholder="$0.00"
              value={efectivo}
              inputMode="decimal"
              onChange={(e) => setEfectivo(e.target.value)}
            />
            <div className="venta-rapidos">
              <button type="button" onClick={() => rapido(pago.aPagarEfectivoCentavos)}>
                Exacto
              </button>
              {montosRapidos.map((m) => (
                <button key={m} type="button" aria-pressed={G === m} onClick={() => rapido(m)}>
                  {textoBillete(m)}
                </button>
              ))}
              <button
                type="button"
                onClick={() => {
                  setEfectivo('');
                  efectivoRef.current?.focus();
                }}
              >
                Otro
              </button>
            </div>
          </>
        )}
        {(forma === 'transferencia' || restoEnTransferencia) && (
          <CuadroAviso tono="azul">Revisa que la transferencia ya haya llegado. Quelma solo la anota: no la confirma con el banco.</CuadroAviso>
        )}

        {creditoExcede && cliente && (
          <CuadroAviso tono="ambar">
            Con esto deberá {formatearPesos(cliente.saldoCentavos + (F ?? 0))}: pasa de su límite.
            {aprobadorCredito && ` Autorizó ${aprobadorCredito.nombre}`}
            {puedeCredito && ' Queda en Actividad con tu nombre.'}
          </CuadroAviso>
        )}
        {faltaCredito && (
          <AutorizacionConPin contexto={contexto} puede={autorizables.credito.puede} accion="autorizar crédito" alAutorizar={setAprobadorCredito} />
        )}
        {faltaDescuento && (
          <>
            <CuadroAviso tono="ambar">Este ticket lleva un descuento: falta autorizarlo.</CuadroAviso>
            <AutorizacionConPin contexto={contexto} puede={autorizables.descuento.puede} accion="dar descuentos" alAutorizar={p.alAprobarDescuento} />
          </>
        )}

        <label className="venta-casilla">
          <input
            type="checkbox"
            checked={imprimir}
            onChange={(e) => {
              const v = e.target.checked;
              setImprimir(v);
              guardarImprimirAlCobrar(contexto.adaptador, v).catch((err: unknown) => console.error('No se guardó si se imprime al cobrar', err));
            }}
          />
          Imprimir ticket
        </label>
        <ErrorCampo>{null}</ErrorCampo>
        <Boton ref={botonRef} type="submit" disabled={!boton.listo} ocupado={envio.ocupado}>
          {boton.texto}
        </Boton>
      </form>
    </VentanaSimple>
  );
}
