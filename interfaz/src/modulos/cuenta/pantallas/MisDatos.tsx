import { useCallback, useEffect, useState } from 'react';
import { AlertaError, Boton, CuadroAviso, EncabezadoPantalla, Tarjeta, VentanaConfirmar } from '../../../kit';
import { puedeEscribir } from '../../../nucleo';
import { textoErrorNube } from '../../nube';
import { llamarConAcceso } from '../../sincronizacion';
import type { Contexto } from '../../../contexto';
import { conservacionCorta, reduceConservacion, textoAnios } from '../reglas';

const ANIOS = [10, 9, 8, 7, 6, 5, 4, 3, 2, 1] as const;

type Lectura = { tipo: 'leyendo' } | { tipo: 'fallo' } | { tipo: 'listo'; guardado: number | null };

function Formulario({ contexto, guardado, alGuardar }: { contexto: Contexto; guardado: number | null; alGuardar: (v: number | null) => void }) {
  const [todo, setTodo] = useState(guardado === null);
  const [anios, setAnios] = useState<number>(guardado ?? 10);
  const [confirmar, setConfirmar] = useState(false);
  const [guardando, setGuardando] = useState(false);
  const [listo, setListo] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const escritura = puedeEscribir(contexto.permisos, 'configuracion.mis-datos');
  const elegido = todo ? null : anios;

  async function guardar() {
    setConfirmar(false);
    setGuardando(true);
    setError(null);
    setListo(false);
    const r = await llamarConAcceso(contexto.gestor, (t) => contexto.cliente.cambiarConservacion(t, { aniosConservar: elegido }));
    setGuardando(false);
    if (r.ok) {
      setListo(true);
      alGuardar(r.datos.aniosConservar);
    } else setError(textoErrorNube(r.error));
  }

  const pedirGuardar = () => {
    if (elegido !== null && reduceConservacion(guardado, elegido)) setConfirmar(true);
    else void guardar();
  };

  return (
    <div className="cuenta-formulario" data-cuenta="mis-datos">
      <p>Tus ventas, compras, gastos y movimientos se guardan en esta computadora y en la nube.</p>
      {listo && <CuadroAviso tono="verde">Listo. Se guardó tu elección.</CuadroAviso>}
      {error !== null && <AlertaError>{error}</AlertaError>}
      <div className="cuenta-opciones" role="radiogroup" aria-label="¿Cuánto tiempo guardas tus datos?">
        <button type="button" role="radio" aria-checked={todo} disabled={!escritura} className="cuenta-opcion" onClick={() => setTodo(true)}>
          <strong>Conservar todo</strong>
          <span>No se borra nada.</span>
        </button>
        <button type="button" role="radio" aria-checked={!todo} disabled={!escritura} className="cuenta-opcion" onClick={() => setTodo(false)}>
          <strong>Solo los últimos años</strong>
          <span>Lo más viejo se borra de esta computadora y de la nube. Te recomendamos 10 años.</span>
        </button>
      </div>
      {!todo && (
        <label className="campo">
          <span className="campo-etiqueta">¿Cuántos años?</span>
          <select className="selector campo-relieve" value={anios} disabled={!escritura} onChange={(e) => setAnios(Number(e.target.value))}>
            {ANIOS.map((n) => (
              <option key={n} value={n}>
                {textoAnios(n)}
                {n === 10 ? ' (recomendado)' : ''}
              </option>
            ))}
          </select>
        </label>
      )}
      {conservacionCorta(elegido) && (
        <CuadroAviso tono="ambar">
          La ley te pide guardar al menos 5 años tus ventas y gastos. Si tienes una revisión del SAT o un juicio, podrías necesitar datos que ya se borraron.
        </CuadroAviso>
      )}
      <p className="cuenta-nota">
        Por ahora no se borra nada. Antes de borrar te avisaremos con un mes de tiempo, te mandaremos una copia completa a tu correo y la guardaremos en esta
        computadora.
      </p>
      {escritura && (
        <div className="cuenta-acciones">
          <Boton onClick={pedirGuardar} disabled={elegido === guardado} ocupado={guardando}>
            Guardar
          </Boton>
        </div>
      )}
      {confirmar && elegido !== null && (
        <VentanaConfirmar titulo={`¿Guardar solo los últimos ${textoAnios(elegido)}?`} alCerrar={() => setConfirmar(false)}>
          <p>
            {`Cuando Quelma empiece a borrar, lo que tenga más de ${textoAnios(elegido)} se borrará de esta computadora y de la nube, y no se podrá recuperar. Te avisaremos un mes antes.`}
          </p>
          <div className="cuenta-acciones">
            <Boton variante="peligro" onClick={() => void guardar()}>
              {`Sí, guardar ${textoAnios(elegido)}`}
            </Boton>
            <Boton variante="secundario" onClick={() => setConfirmar(false)}>
              Cancelar
            </Boton>
          </div>
        </VentanaConfirmar>
      )}
    </div>
  );
}

export function PantallaMisDatos({ contexto }: { contexto: Contexto }) {
  const [lectura, setLectura] = useState<Lectura>({ tipo: 'leyendo' });
  const { gestor, cliente, haySesionEquipo } = contexto;

  const leer = useCallback(async () => {
    setLectura({ tipo: 'leyendo' });
    const r = await llamarConAcceso(gestor, (t) => cliente.consultarConservacion(t));
    // Cualquier falla al leer cuenta como sin conexión.
    setLectura(r.ok ? { tipo: 'listo', guardado: r.datos.aniosConservar } : { tipo: 'fallo' });
  }, [gestor, cliente]);

  useEffect(() => {
    if (haySesionEquipo) void leer();
  }, [haySesionEquipo, leer]);

  return (
    <EncabezadoPantalla titulo="Mis datos">
      <div className="cuenta-pantalla">
        <Tarjeta titulo="¿Cuánto tiempo guardas tus datos?">
          {!haySesionEquipo ? (
            <p>Para ver o cambiar esto, el dueño tiene que entrar con su cuenta en esta computadora.</p>
          ) : lectura.tipo === 'leyendo' ? (
            <p>Revisando…</p>
          ) : lectura.tipo === 'fallo' ? (
            <div className="cuenta-formulario">
              <p>Conéctate a internet para ver o cambiar esto.</p>
              <div className="cuenta-acciones">
                <Boton variante="secundario" onClick={() => void leer()}>
                  Intentar de nuevo
                </Boton>
              </div>
            </div>
          ) : (
            <Formulario
              contexto={contexto}
              guardado={lectura.guardado}
              alGuardar={(v) => setLectura({ tipo: 'listo', guardado: v })}
            />
          )}
        </Tarjeta>
      </div>
    </EncabezadoPantalla>
  );
}
