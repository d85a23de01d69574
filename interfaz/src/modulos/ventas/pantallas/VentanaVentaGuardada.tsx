// "Venta guardada": el cambio, la impresión una sola vez con el pulso del
// cajón (o solo el pulso si no se imprime al cobrar), y reintentar o reimprimir.
import { useEffect, useRef, useState } from 'react';
import { Boton, CuadroAviso } from '../../../kit';
import { formatearFolio, formatearPesos } from '../../../nucleo';
import type { Contexto } from '../../../contexto';
import { abrirCajon, textosFalloCajon, textosFalloImpresion, REVISAR_IMPRESORA, type ResultadoImpresion } from '../../impresion';
import { imprimirTicketVenta, reimprimirVenta } from '../terminal/impresionVenta';
import type { ResultadoCobro } from './PantallaCobro';
import { VentanaSimple } from './VentanaSimple';

export const TAMPOCO_CAJON = ' Tampoco se abrió el cajón: ábrelo con la llave.';

type Estado =
  | { tipo: 'nada' }
  | { tipo: 'imprimiendo' }
  | { tipo: 'impreso' }
  | { tipo: 'fallo'; resultado: Exclude<ResultadoImpresion, 'impreso'>; texto: string }
  | { tipo: 'aviso'; error: boolean; texto: string };

export interface PropsVentaGuardada {
  contexto: Contexto;
  resultado: ResultadoCobro;
  clienteNombre: string | null;
  hayCajon: boolean;
  /** Una falla que llegó con la ventana ya cerrada: la terminal la muestra como aviso. */
  alFalloTardio: (texto: string) => void;
  alTerminar: () => void;
}

export function VentanaVentaGuardada({ contexto, resultado, clienteNombre, hayCajon, alFalloTardio, alTerminar }: PropsVentaGuardada) {
  const registros = resultado.tipo === 'guardada' ? resultado.registros : null;
  const cambio = registros ? registros.venta.cambioCentavos : resultado.tipo === 'sin_folio' ? resultado.cambioCentavos : 0;
  const conEfectivo = registros ? registros.cobros.some((c) => c.metodoPago === 'efectivo' && c.montoCentavos > 0) : resultado.tipo === 'sin_folio' && resultado.conEfectivo;
  const imprimirAlCobrar = resultado.tipo === 'guardada' && resultado.imprimir;
  const [estado, setEstado] = useState<Estado>({ tipo: imprimirAlCobrar ? 'imprimiendo' : 'nada' });
  const [ayuda, setAyuda] = useState(false);
  const pulsoPendiente = useRef(conEfectivo);
  const montado = useRef(true);
  const iniciado = useRef(false);
  const ocupado = useRef(false);
  const folio = registros ? formatearFolio(registros.folio) : null;

  function informar(e: Estado) {
    if (montado.current) setEstado(e);
    else if (e.tipo === 'fallo' || (e.tipo === 'aviso' && e.error)) alFalloTardio(folio ? `Ticket ${folio}: ${e.texto}` : e.texto);
  }

  async function imprimir() {
    if (!registros || ocupado.current) return;
    ocupado.current = true;
    if (montado.current) setEstado({ tipo: 'imprimiendo' });
    const conPulso = pulsoPendiente.current;
    const r = await imprimirTicketVenta(contexto.adaptador, registros, {
      negocio: contexto.negocio,
      cajero: contexto.usuario.nombre,
      cliente: clienteNombre,
      folio: registros.folio,
      abrirCajon: conPulso,
    });
    ocupado.current = false;
    if (r === 'impreso') {
      pulsoPendiente.current = false;
      informar({ tipo: 'impreso' });
      return;
    }
    informar({ tipo: 'fallo', resultado: r, texto: textosFalloImpresion[r] + (conPulso && hayCajon ? TAMPOCO_CAJON : '') });
  }

  async function reimprimir() {
    if (!registros || ocupado.current) return;
    ocupado.current = true;
    const r = await reimprimirVenta(contexto, registros.venta.id);
    ocupado.current = false;
    informar({ tipo: 'aviso', error: r.error, texto: r.texto });
  }

  useEffect(() => {
    montado.current = true;
    // Una sola vez al abrir, aunque el efecto corra dos veces.
    if (!iniciado.current) {
      iniciado.current = true;
      if (imprimirAlCobrar) void imprimir();
      else if (conEfectivo) {
        void abrirCajon(contexto.adaptador).then((r) => {
          if (r !== 'abierto' && r !== 'sin_cajon') informar({ tipo: 'aviso', error: true, texto: textosFalloCajon[r] });
        });
      }
    }
    return () => {
      montado.current = false;
    };
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  const fallo = estado.tipo === 'fallo' ? estado : null;
  const impreso = estado.tipo === 'impreso' || (estado.tipo === 'aviso' && !estado.error && registros !== null);
  const textoImprimir = fallo ? 'Reintentar impresión' : impreso ? 'Reimprimir' : 'Imprimir ticket';

  return (
    <VentanaSimple titulo="Venta guardada" subtitulo={folio ? `Ticket n.º ${folio}` : undefined} alCerrar={alTerminar} sinBotonCerrar>
      {cambio > 0 && (
        <div className="venta-cifra venta-cifra-verde venta-cambio">
          <span>Cambio</span>
          <strong>{formatearPesos(cambio)}</strong>
        </div>
      )}
      {resultado.tipo === 'sin_folio' && (
        <CuadroAviso tono="ambar">
          La venta sí quedó guardada, pero no se pudo leer su número de ticket. No la cobres otra vez: búscala en Ventas del día para imprimir su ticket.
        </CuadroAviso>
      )}
      {estado.tipo === 'imprimiendo' && <p role="status">Imprimiendo… Puedes seguir con la siguiente venta.</p>}
      {estado.tipo === 'impreso' && <CuadroAviso tono="verde">Listo. La impresora recibió el ticket.</CuadroAviso>}
      {estado.tipo === 'aviso' && <CuadroAviso tono={estado.error ? 'rojo' : 'verde'}>{estado.texto}</CuadroAviso>}
      {fallo && (
        <div className="venta-fallo-impresion" role="alert">
          <strong>{fallo.resultado === 'sin_impresora' ? 'Falta elegir la impresora' : 'La impresora no responde'}</strong>
          <p>La venta sí quedó guardada. {fallo.texto}</p>
          {fallo.resultado !== 'sin_impresora' && (
            <ul>
              {REVISAR_IMPRESORA.map((r) => (
                <li key={r}>{r}</li>
              ))}
            </ul>
          )}
        </div>
      )}
      {ayuda && !fallo && <p>¿Se acabó el papel o salió incompleto? Cambia el rollo y toca Reimprimir.</p>}
      <div className="venta-botones">
        {registros && (
          <Boton variante="secundario" disabled={estado.tipo === 'imprimiendo'} onClick={() => void (impreso ? reimprimir() : imprimir())}>
            {textoImprimir}
          </Boton>
        )}
        {registros && (
          <Boton variante="enlace" onClick={() => setAyuda((a) => !a)}>
            Ayuda con el ticket
          </Boton>
        )}
        <Boton autoFocus onClick={alTerminar}>
          {fallo ? 'Seguir sin ticket (Enter)' : 'Nueva venta (Enter)'}
        </Boton>
      </div>
    </VentanaSimple>
  );
}
