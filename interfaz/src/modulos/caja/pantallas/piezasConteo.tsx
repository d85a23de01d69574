// Piezas que comparten las pantallas que cuentan el cajón: el conteo por
// billetes y monedas, los cuadros de esperado/contado/diferencia y el desglose.
import { useState } from 'react';
import { Campo, Segmentos, TextoEstado } from '../../../kit';
import { formatearPesos, interpretarPesos, separarMiles, textoPesosEdicion } from '../../../nucleo';
import { denominacionesConteo, sumarConteo, type Denominacion } from '../conteo';
import { etiquetaDiferencia, nombresFormaPago } from '../corte';
import type { ResumenSesion } from '../tipos';
import './caja.css';

type ModoConteo = 'piezas' | 'total';

/** $1,000, $20, $0.50: sin ".00" cuando son pesos cerrados. */
function textoDenominacion(centavos: Denominacion): string {
  return centavos % 100 === 0 ? `$${separarMiles(centavos / 100)}` : formatearPesos(centavos);
}

function valorDePiezas(piezas: Partial<Record<Denominacion, string>>): string {
  const cuentas: Partial<Record<Denominacion, number>> = {};
  let alguna = false;
  for (const d of denominacionesConteo) {
    const texto = piezas[d] ?? '';
    if (texto !== '') {
      alguna = true;
      cuentas[d] = Number(texto);
    }
  }
  return alguna ? textoPesosEdicion(sumarConteo(cuentas)) : '';
}

export function ConteoEfectivo({
  titulo,
  subtitulo,
  valor,
  alCambiar,
}: {
  titulo: string;
  subtitulo?: string;
  valor: string;
  alCambiar: (texto: string) => void;
}) {
  const [modo, setModo] = useState<ModoConteo>('piezas');
  const [piezas, setPiezas] = useState<Partial<Record<Denominacion, string>>>({});

  const cambiarModo = (nuevo: ModoConteo) => {
    setModo(nuevo);
    // Al regresar a las piezas manda lo que suman; al total se queda el valor actual.
    if (nuevo === 'piezas') alCambiar(valorDePiezas(piezas));
  };
  const cambiarPieza = (d: Denominacion, texto: string) => {
    const nuevas = { ...piezas, [d]: texto.replace(/\D/g, '').slice(0, 6) };
    setPiezas(nuevas);
    alCambiar(valorDePiezas(nuevas));
  };

  return (
    <div className="conteo-efectivo">
      <div className="conteo-cabeza">
        <h3 className="conteo-titulo">{titulo}</h3>
        {subtitulo !== undefined && <p className="conteo-subtitulo">{subtitulo}</p>}
      </div>
      <Segmentos
        etiqueta="Cómo contar"
        opciones={[
          { valor: 'piezas', texto: 'Billetes y monedas' },
          { valor: 'total', texto: 'Solo el total' },
        ]}
        valor={modo}
        alCambiar={cambiarModo}
      />
      {modo === 'total' ? (
        <Campo
          etiqueta="Efectivo contado"
          inputMode="decimal"
          placeholder="$ 0.00"
          autoFocus
          value={valor}
          onChange={(e) => alCambiar(e.target.value)}
        />
      ) : (
        <div className="conteo-piezas">
          {denominacionesConteo.map((d) => {
            const texto = piezas[d] ?? '';
            const etiqueta = textoDenominacion(d);
            return (
              <div key={d} className={d >= 2000 ? 'conteo-fila conteo-billete' : 'conteo-fila'}>
                <span className="conteo-denominacion">{etiqueta}</span>
                <input
                  className="campo-entrada campo-relieve"
                  inputMode="numeric"
                  placeholder="0"
                  aria-label={`Piezas de ${etiqueta}`}
                  value={texto}
                  onChange={(e) => cambiarPieza(d, e.target.value)}
                />
                <span className="conteo-subtotal">{formatearPesos(d * Number(texto || '0'))}</span>
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}

/** El contado como centavos, o null si el texto no se lee. */
export function contadoDe(texto: string): number | null {
  return texto.trim() === '' ? null : interpretarPesos(texto);
}

export function ResumenDiferencia({ esperadoCentavos, contadoCentavos }: { esperadoCentavos: number; contadoCentavos: number | null }) {
  const etiqueta = contadoCentavos === null ? null : etiquetaDiferencia(contadoCentavos - esperadoCentavos);
  return (
    <div className="fila-indicadores resumen-diferencia" aria-live="polite">
      <div className="indicador">
        <p className="indicador-titulo">Debería haber</p>
        <p className="indicador-valor">{formatearPesos(esperadoCentavos)}</p>
      </div>
      <div className="indicador">
        <p className="indicador-titulo">Contaste</p>
        <p className="indicador-valor">{contadoCentavos === null ? '—' : formatearPesos(contadoCentavos)}</p>
      </div>
      <div className="indicador">
        <p className="indicador-titulo">Diferencia</p>
        <p className="indicador-valor">{etiqueta ? <TextoEstado tono={etiqueta.tono}>{etiqueta.texto}</TextoEstado> : '—'}</p>
      </div>
    </div>
  );
}

export function DesgloseSesion({ resumen }: { resumen: ResumenSesion }) {
  const filas: [string, number][] = [
    ['Fondo inicial', resumen.fondoCentavos],
    ['Ventas en efectivo', resumen.ventasEfectivoCentavos],
    ...(resumen.abonosCentavos !== 0 ? ([['Abonos', resumen.abonosCentavos]] as [string, number][]) : []),
    ['Entradas', resumen.entradasCentavos],
    ['Salidas', resumen.salidasCentavos],
    ...(resumen.devolucionesCentavos !== 0
      ? ([['Devoluciones y cancelaciones', resumen.devolucionesCentavos]] as [string, number][])
      : []),
  ];
  const mayor = Math.max(1, ...filas.map(([, m]) => Math.abs(m)));
  const otras = resumen.ventasPorForma.filter((f) => f.metodoPago !== 'efectivo');
  return (
    <div className="desglose-sesion">
      {filas.map(([nombre, monto], i) => (
        <div key={nombre} className="desglose-fila">
          <span className="desglose-nombre">{nombre}</span>
          <span
            className={['desglose-barra', monto < 0 ? 'tono-rojo' : i === 0 ? 'tono-gris' : 'desglose-marca'].join(' ')}
            style={{ width: `${(Math.abs(monto) / mayor) * 100}%` }}
            aria-hidden="true"
          />
          <span className="desglose-monto">{formatearPesos(monto)}</span>
        </div>
      ))}
      <div className="desglose-fila desglose-total">
        <strong>Efectivo esperado</strong>
        <strong>{formatearPesos(resumen.esperadoCentavos)}</strong>
      </div>
      {otras.length > 0 && (
        <div className="desglose-otras">
          <p>Otras formas de pago (no están en el cajón)</p>
          {otras.map((f) => (
            <div key={f.metodoPago} className="desglose-fila">
              <span>{`${nombresFormaPago(f.metodoPago)} (${f.tickets})`}</span>
              <span>{formatearPesos(f.totalCentavos)}</span>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
