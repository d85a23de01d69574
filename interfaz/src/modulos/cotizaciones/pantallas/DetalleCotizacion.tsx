// El detalle de una cotización: sus renglones, pasarla a venta, renovarla,
// imprimirla, guardarla en PDF y anularla.
import { useCallback, useState } from 'react';
import type { FormEvent } from 'react';
import { Ban } from 'lucide-react';
import type { Contexto } from '../../../contexto';
import {
  AlertaError,
  AvisoRapido,
  Boton,
  BotonesFormulario,
  Campo,
  CuadroAviso,
  EstadoCarga,
  FilaLista,
  FilaValor,
  MenuOpciones,
  Tarjeta,
  TextoEstado,
  VentanaConfirmar,
  cargarDatos,
  envioFormulario,
} from '../../../kit';
import { diaEnZona, fechaNumerica, formatearPesos, mensajeDeError, puedeEscribir, zonaHorariaNegocio } from '../../../nucleo';
import { imprimirTicket, leerDatosTicket, usarImpresion } from '../../impresion';
import { mensajeErrorArchivo } from '../../reportes';
import { puedeVender } from '../../usuarios';
import { guardarPdfCotizacion } from '../archivo';
import { dependenciasCotizaciones } from '../dependencias';
import { armarTicketCotizacion, type DatosDocumentoCotizacion } from '../documentos';
import { anularCotizacion, renovarCotizacion } from '../operaciones';
import { CLAVE_COTIZACIONES, etiquetasEstadoCotizacion, filasCotizacion, limitesCotizacion, numeroCotizacion, PUBLICO_GENERAL, textoVigencia } from '../reglas';
import { buscarCotizacionCompleta } from '../repositorio';
import type { CotizacionCompleta, CotizacionListada, EstadoCotizacion } from '../tipos';
import { sinEnter } from './teclas';
import { usarUnaAccion } from './usarUnaAccion';

export const tonoEstado = { vigente: 'verde', vencida: 'ambar', vendida: 'gris', anulada: 'rojo' } as const satisfies Record<EstadoCotizacion, string>;

export function EstadoDeCotizacion({ c }: { c: Pick<CotizacionListada, 'estado' | 'motivoAnulacion'> }) {
  return (
    <span title={c.estado === 'anulada' ? (c.motivoAnulacion ?? undefined) : undefined}>
      <TextoEstado tono={tonoEstado[c.estado]}>{etiquetasEstadoCotizacion[c.estado]}</TextoEstado>
    </span>
  );
}

function VentanaAnular({
  contexto,
  numero,
  cotizacionId,
  alCerrar,
  alAnular,
}: {
  contexto: Contexto;
  numero: string;
  cotizacionId: string;
  alCerrar: () => void;
  alAnular: () => void;
}) {
  const [motivo, setMotivo] = useState('');
  const envio = envioFormulario(async () => {
    await anularCotizacion({ ...contexto.accion, cotizacionId, motivo }, dependenciasCotizaciones(contexto.adaptador));
    alAnular();
  });
  return (
    <VentanaConfirmar titulo={`¿Anular ${numero}?`} icono={Ban} alCerrar={alCerrar}>
      <form onSubmit={(e: FormEvent) => void envio.enviar(e)}>
        <Campo
          etiqueta="¿Por qué se anula?"
          ayuda={`Por ejemplo, "El cliente compró en otro lado". Hasta ${String(limitesCotizacion.nota)} letras.`}
          value={motivo}
          maxLength={limitesCotizacion.nota}
          autoFocus
          onKeyDown={sinEnter}
          onChange={(e) => setMotivo(e.target.value)}
        />
        {envio.error && <AlertaError>{envio.error}</AlertaError>}
        <BotonesFormulario texto="Anular cotización" peligro ocupado={envio.ocupado} deshabilitado={motivo.trim() === ''} alCancelar={alCerrar} />
      </form>
    </VentanaConfirmar>
  );
}

export interface PropsDetalle {
  contexto: Contexto;
  cotizacion: CotizacionListada;
  hoy: string;
  alEditar: (completa: CotizacionCompleta) => void;
  /** Algo cambió: se avisa y se vuelve a leer la lista. */
  alCambiar: (aviso: string) => void;
}

type AccionDetalle = 'imprimir' | 'pdf' | 'renovar';

export function DetalleCotizacion({ contexto, cotizacion: c, hoy, alEditar, alCambiar }: PropsDetalle) {
  const cargador = useCallback(() => buscarCotizacionCompleta(contexto.adaptador, contexto.negocio.id, c.id), [contexto, c.id]);
  const { datos: completa, fallo } = cargarDatos(cargador);
  const impresion = usarImpresion(contexto, 'La cotización sí quedó guardada.');
  const { enCurso, correr } = usarUnaAccion<AccionDetalle>();
  const [aviso, setAviso] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [anulando, setAnulando] = useState(false);

  const numero = numeroCotizacion(c.folio);
  const escritor = puedeEscribir(contexto.permisos, CLAVE_COTIZACIONES);
  const abierta = c.estado === 'vigente' || c.estado === 'vencida';
  const vende = puedeVender(contexto.permisos) && contexto.venderCotizacion !== undefined;

  const subtitulo = `${c.cliente ?? PUBLICO_GENERAL} · ${abierta ? textoVigencia(c.vigenteHasta, hoy) : `valía hasta el ${fechaNumerica(c.vigenteHasta)}`}`;

  async function documento(renglones: CotizacionCompleta['renglones']): Promise<DatosDocumentoCotizacion> {
    return {
      negocio: await leerDatosTicket(contexto.adaptador, contexto.negocio),
      folio: c.folio,
      creadoEn: c.creadoEn,
      vigenteHasta: c.vigenteHasta,
      cliente: c.cliente,
      atendio: c.usuario,
      nota: c.nota,
      renglones,
      totalCentavos: c.totalCentavos,
      zonaHoraria: zonaHorariaNegocio,
    };
  }

  const imprimir = () =>
    void correr('imprimir', async () => {
      if (!completa) return;
      setAviso(null);
      setError(null);
      const datos = await documento(completa.renglones);
      await impresion.imprimir(() => imprimirTicket(contexto.adaptador, armarTicketCotizacion(datos)));
    });

  const guardarPdf = () =>
    void correr('pdf', async () => {
      if (!completa) return;
      setAviso(null);
      setError(null);
      try {
        const r = await guardarPdfCotizacion(await documento(completa.renglones));
        if (r.tipo === 'guardado') setAviso(`Listo. Se guardó en ${r.ruta}`);
      } catch (e) {
        console.error('No se pudo guardar el PDF', e);
        setError(mensajeErrorArchivo(e));
      }
    });

  const renovar = () =>
    void correr('renovar', async () => {
      setAviso(null);
      setError(null);
      try {
        await renovarCotizacion({ ...contexto.accion, cotizacionId: c.id }, dependenciasCotizaciones(contexto.adaptador));
        alCambiar(`Listo. ${numero} vale 7 días más, con los precios de hoy.`);
      } catch (e) {
        setError(mensajeDeError(e));
      }
    });

  const ocupada = enCurso !== null;
  const menu =
    escritor && abierta && completa ? (
      <MenuOpciones
        etiqueta={`Opciones de ${numero}`}
        opciones={[
          { texto: 'Editar', alPulsar: () => alEditar(completa) },
          { texto: 'Anular', peligro: true, alPulsar: () => setAnulando(true) },
        ]}
      />
    ) : null;

  return (
    <Tarjeta
      titulo={numero}
      subtitulo={subtitulo}
      accion={
        <span className="cotizacion-detalle-accion">
          <EstadoDeCotizacion c={c} />
          {menu}
        </span>
      }
    >
      {!completa ? (
        <EstadoCarga fallo={fallo} />
      ) : (
        <div className="cotizacion-detalle">
          {filasCotizacion(completa.renglones).map((f, i) => (
            <FilaLista key={completa.renglones[i]?.id ?? i} titulo={`${f.cantidad} × ${f.descripcion}`} detalle={`${formatearPesos(f.precioCentavos)} c/u`}>
              {formatearPesos(f.importeCentavos)}
            </FilaLista>
          ))}
          <FilaValor titulo="Total" valor={formatearPesos(c.totalCentavos)} fuerte />
          {c.nota && <p className="cotizacion-nota">{c.nota}</p>}
          {c.estado === 'anulada' && <p className="cotizacion-anulada">Anulada: {c.motivoAnulacion}</p>}
          {c.estado === 'vencida' && escritor && (
            <CuadroAviso tono="ambar">Ya venció: al venderla, renovarla o editarla van los precios de hoy.</CuadroAviso>
          )}
          {abierta && vende && (
            <Boton onClick={() => contexto.venderCotizacion?.(c.id)} disabled={ocupada}>
              Convertir en venta
            </Boton>
          )}
          <div className="cotizacion-botones">
            {escritor && c.estado === 'vencida' && (
              <Boton variante="secundario" ocupado={enCurso === 'renovar'} disabled={ocupada} onClick={renovar}>
                Renovar 7 días
              </Boton>
            )}
            <Boton variante="secundario" ocupado={enCurso === 'imprimir'} disabled={ocupada} onClick={imprimir}>
              {enCurso === 'imprimir' ? 'Imprimiendo…' : 'Imprimir'}
            </Boton>
            <Boton variante="secundario" ocupado={enCurso === 'pdf'} disabled={ocupada} onClick={guardarPdf}>
              Guardar PDF
            </Boton>
          </div>
          <AvisoRapido texto={aviso} />
          {error && <AlertaError>{error}</AlertaError>}
          <p className="cotizacion-pie">
            La hizo {c.usuario}, {fechaNumerica(diaEnZona(c.creadoEn, zonaHorariaNegocio))}
          </p>
        </div>
      )}
      {impresion.ventana}
      {anulando && (
        <VentanaAnular
          contexto={contexto}
          numero={numero}
          cotizacionId={c.id}
          alCerrar={() => setAnulando(false)}
          alAnular={() => {
            setAnulando(false);
            alCambiar(`Listo. Se anuló ${numero}.`);
          }}
        />
      )}
    </Tarjeta>
  );
}
