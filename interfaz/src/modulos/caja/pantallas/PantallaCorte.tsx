// "Corte de caja": abrir la caja, y con la caja abierta, el asistente de tres
// pasos que cuenta, decide cuánto se queda y cierra. Nada se escribe antes de
// "Cerrar caja"; salir de la pantalla descarta el conteo.
import { useCallback, useState } from 'react';
import type { FormEvent } from 'react';
import {
  AccionesPantalla,
  AlertaError,
  Boton,
  Campo,
  CuadroAviso,
  EstadoCarga,
  FilaValor,
  OpcionRadio,
  Pasos,
  Tarjeta,
  TextoEstado,
  cargarDatos,
  envioFormulario,
  fijarTextosPantalla,
} from '../../../kit';
import { ErrorDominio, formatearPesos, interpretarPesos, puedeEscribir, textoPesosEdicion, zonaHorariaNegocio } from '../../../nucleo';
import { detalleSesionAbierta, etiquetaDiferencia, pasosCorte, repartoCorte, textoTraspasoApertura, type ModoReparto } from '../corte';
import { impresionCorte } from './impresionCorte';
import { abrirCaja, CLAVE_APERTURA, CLAVE_CORTE, hacerCorte } from '../operaciones';
import { avisoCorte, evaluarReglaCorte } from '../reglaCorte';
import { leerReglaCorte, leerResumenSesion, leerSesionAbierta, leerUltimoCorte } from '../repositorio';
import type { ReglaCorte, ResultadoCorte, ResumenSesion, SesionCaja, UltimoCorte } from '../tipos';
import { MODULO_CAJA } from './PantallaCajaCerrada';
import { ConteoEfectivo, contadoDe, DesgloseSesion, ResumenDiferencia } from './piezasConteo';
import type { Contexto } from '../../../contexto';
import { puedeAbrirOpcion } from '../../../nucleo';
import { dependenciasCaja } from '../dependencias';
import { pulsoCajon } from '../../impresion';
import { pedirCopiaSinEsperar } from '../../respaldos';

export interface EstadoCaja {
  sesion: SesionCaja | null;
  regla: ReglaCorte;
  ultimo: UltimoCorte | null;
  /** Quien abrió la sesión; el usuario mismo si no se sabe. */
  abiertaPorId: string | null;
  resumen: ResumenSesion | null;
}

export async function cargarEstadoCaja(c: Contexto): Promise<EstadoCaja> {
  const negocioId = c.negocio.id;
  const sesion = await leerSesionAbierta(c.adaptador, negocioId);
  const [regla, ultimo, resumen] = await Promise.all([
    leerReglaCorte(c.adaptador, negocioId),
    leerUltimoCorte(c.adaptador, negocioId),
    sesion ? leerResumenSesion(c.adaptador, negocioId, sesion.id) : Promise.resolve(null),
  ]);
  return { sesion, regla, ultimo, abiertaPorId: sesion?.abiertaPor ?? null, resumen };
}

function FormularioApertura({
  contexto,
  ultimo,
  alAbrir,
}: {
  contexto: Contexto;
  ultimo: UltimoCorte | null;
  alAbrir: (texto: string) => void;
}) {
  const dejado = ultimo?.dejadoCentavos ?? null;
  const [fondo, setFondo] = useState(dejado !== null ? textoPesosEdicion(dejado) : '');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    const centavos = fondo.trim() === '' ? 0 : interpretarPesos(fondo);
    if (centavos === null) throw new ErrorDominio('monto_invalido', 'Fondo no válido');
    const accion = contexto.accion;
    const r = await abrirCaja({ ...accion, fondoInicialCentavos: centavos }, dependenciasCaja(contexto.adaptador));
    if (centavos > 0) pulsoCajon(contexto);
    alAbrir(textoTraspasoApertura(r.guardadoCentavos) ?? 'Listo. La caja está abierta.');
  });
  if (!puedeEscribir(contexto.permisos, CLAVE_APERTURA))
    return (
      <Tarjeta titulo="La caja está cerrada">
        <p>Pide a tu encargado que la abra.</p>
      </Tarjeta>
    );
  return (
    <Tarjeta titulo="Abre la caja para empezar a vender" subtitulo="Cuenta el efectivo con el que empiezas, para dar cambio.">
      <form onSubmit={(e: FormEvent) => void enviar(e)} noValidate>
        <Campo
          etiqueta="Fondo inicial"
          inputMode="decimal"
          placeholder="$ 0.00"
          autoFocus
          value={fondo}
          onChange={(e) => setFondo(e.target.value)}
          {...(dejado !== null
            ? {
                ayuda: `En el último corte dejaste ${formatearPesos(dejado)} en la caja. Si abres con otra cantidad, la diferencia se toma del dinero guardado o regresa a él.`,
              }
            : {})}
        />
        {error && <AlertaError>{error}</AlertaError>}
        <Boton type="submit" ocupado={ocupado}>
          Abrir caja
        </Boton>
      </form>
    </Tarjeta>
  );
}

function AvisoReglaCorte({ contexto, estado }: { contexto: Contexto; estado: EstadoCaja }) {
  if (!estado.sesion || !estado.resumen) return null;
  const resultado = evaluarReglaCorte({
    regla: estado.regla,
    sesion: { abiertaPor: estado.abiertaPorId ?? contexto.usuario.id, abiertaEn: estado.sesion.abiertaEn },
    usuario: { id: contexto.usuario.id, esDueno: contexto.permisos.esDueno },
    ahora: new Date(),
    zonaHoraria: zonaHorariaNegocio,
  });
  const aviso = avisoCorte(resultado, estado.resumen.abiertaPor);
  if (!aviso) return null;
  return aviso.tono === 'exigido' ? <AlertaError>{aviso.texto}</AlertaError> : <CuadroAviso tono="ambar">{aviso.texto}</CuadroAviso>;
}

export function AsistenteCorte({
  contexto,
  resumen,
  alCerrar,
}: {
  contexto: Contexto;
  resumen: ResumenSesion;
  alCerrar: (resultado: ResultadoCorte) => void;
}) {
  const [paso, setPaso] = useState(0);
  const [conteo, setConteo] = useState('');
  const [nota, setNota] = useState('');
  const [modo, setModo] = useState<ModoReparto>('todo');
  const [deja, setDeja] = useState('');
  const contado = contadoDe(conteo);
  const reparto = contado === null ? null : repartoCorte(modo, contado, deja);
  const etiqueta = contado === null ? null : etiquetaDiferencia(contado - resumen.esperadoCentavos);

  const { error, ocupado, enviar } = envioFormulario(async () => {
    if (contado === null) throw new ErrorDominio('monto_invalido', 'Conteo no válido');
    if (paso === 0) return setPaso(1);
    if (reparto === null) throw new ErrorDominio('deja_invalido', 'Cantidad que se deja no válida');
    if (paso === 1) return setPaso(2);
    const accion = contexto.accion;
    const r = await hacerCorte({ ...accion, contadoCentavos: contado, dejaCentavos: reparto.dejaCentavos, nota }, dependenciasCaja(contexto.adaptador));
    alCerrar(r);
  });

  const textoContado = contado === null ? '—' : formatearPesos(contado);
  return (
    <form className="asistente-corte" onSubmit={(e: FormEvent) => void enviar(e)} noValidate>
      <Pasos pasos={pasosCorte} actual={paso} />
      {error && <AlertaError>{error}</AlertaError>}
      {/* El primer paso sigue montado al ocultarse: al regresar conserva las piezas. */}
      <div hidden={paso !== 0}>
        <div className="dos-columnas">
        <Tarjeta titulo="Lo que debería haber">
          <DesgloseSesion resumen={resumen} />
        </Tarjeta>
        <Tarjeta>
          <ConteoEfectivo titulo="Cuenta el efectivo" valor={conteo} alCambiar={setConteo} />
          <ResumenDiferencia esperadoCentavos={resumen.esperadoCentavos} contadoCentavos={contado} />
          <Campo etiqueta="Nota" ayuda="Opcional. Por ejemplo, por qué faltó o sobró." value={nota} onChange={(e) => setNota(e.target.value)} />
          <Boton type="submit" disabled={contado === null}>
            Continuar
          </Boton>
        </Tarjeta>
        </div>
      </div>
      {paso === 1 && contado !== null && (
        <div className="dos-columnas">
          <Tarjeta titulo={`Contaste ${formatearPesos(contado)}. ¿Cuánto dejas en el cajón para dar cambio mañana?`}>
            <div role="radiogroup" aria-label="Cuánto dejas en el cajón">
              <OpcionRadio
                grupo="deja"
                titulo="Dejar todo en el cajón"
                descripcion={`${formatearPesos(contado)} · No sacas nada`}
                marcada={modo === 'todo'}
                alElegir={() => setModo('todo')}
              />
              <OpcionRadio
                grupo="deja"
                titulo="Sacar una parte para guardar"
                descripcion={
                  modo === 'parte' && reparto
                    ? `${formatearPesos(reparto.dejaCentavos)} · Se queda en el cajón${reparto.guardaCentavos > 0 ? ` · Sacas ${formatearPesos(reparto.guardaCentavos)} para guardar` : ''}`
                    : '— · Escribe cuánto dejas en el cajón'
                }
                marcada={modo === 'parte'}
                alElegir={() => setModo('parte')}
              />
            </div>
            {modo === 'parte' && (
              <Campo
                etiqueta="¿Cuánto dejas en el cajón?"
                autoFocus
                inputMode="decimal"
                placeholder="$ 0.00"
                value={deja}
                onChange={(e) => setDeja(e.target.value)}
                error={deja.trim() !== '' && reparto === null ? 'No puedes dejar más de lo que contaste.' : null}
                {...(resumen.fondoCentavos > 0 ? { ayuda: `Hoy abriste con ${formatearPesos(resumen.fondoCentavos)}.` } : {})}
              />
            )}
          </Tarjeta>
          <Tarjeta titulo="Resumen">
            <FilaValor titulo="Contaste" valor={textoContado} />
            <FilaValor titulo="Se queda en el cajón" valor={reparto ? formatearPesos(reparto.dejaCentavos) : '—'} />
            <FilaValor titulo="Pasa al dinero guardado" tono="verde" valor={reparto ? formatearPesos(reparto.guardaCentavos) : '—'} />
            <Boton type="submit" disabled={reparto === null}>
              Continuar
            </Boton>
            <Boton variante="secundario" onClick={() => setPaso(0)}>
              Atrás
            </Boton>
          </Tarjeta>
        </div>
      )}
      {paso === 2 && contado !== null && reparto && etiqueta && (
        <div className="dos-columnas">
          <Tarjeta titulo="Revisa antes de cerrar">
            <DesgloseSesion resumen={resumen} />
            <FilaValor titulo="Contaste" valor={textoContado} />
            <FilaValor titulo="Diferencia" valor={<TextoEstado tono={etiqueta.tono}>{etiqueta.texto}</TextoEstado>} />
            <FilaValor titulo="Pasa al dinero guardado" valor={formatearPesos(reparto.guardaCentavos)} />
            <FilaValor titulo="Se queda en el cajón" valor={formatearPesos(reparto.dejaCentavos)} />
          </Tarjeta>
          <Tarjeta titulo="Cerrar">
            <CuadroAviso tono={etiqueta.tono}>
              {(etiqueta.texto === 'Cuadra' ? 'Todo cuadra. ' : `${etiqueta.texto}: queda anotado en el corte. `) +
                'Después ya no se podrá vender hasta abrir la caja otra vez.'}
            </CuadroAviso>
            <Boton type="submit" ocupado={ocupado}>
              Cerrar caja
            </Boton>
            <Boton variante="secundario" disabled={ocupado} onClick={() => setPaso(1)}>
              Atrás
            </Boton>
          </Tarjeta>
        </div>
      )}
    </form>
  );
}

function VistaResultado({
  contexto,
  resultado,
  resumen,
  alVolver,
}: {
  contexto: Contexto;
  resultado: ResultadoCorte;
  resumen: ResumenSesion | null;
  alVolver: () => void;
}) {
  const { imprimirCorte, ocupado, ventana } = impresionCorte(contexto, contexto.adaptador, {
    negocio: contexto.negocio.nombre,
    zonaHoraria: zonaHorariaNegocio,
  });
  const guardado = resultado.guardadoCentavos;
  return (
    <div className="resultado-corte">
      <CuadroAviso tono="verde">
        {'Listo. La caja quedó cerrada.' + (guardado > 0 ? ` Se guardaron ${formatearPesos(guardado)}.` : '')}
      </CuadroAviso>
      <Tarjeta titulo="Tu corte">
        <ResumenDiferencia esperadoCentavos={resultado.esperadoCentavos} contadoCentavos={resultado.contadoCentavos} />
        <FilaValor titulo="Se queda en el cajón" valor={formatearPesos(resultado.dejadoCentavos ?? resultado.contadoCentavos)} />
        <FilaValor titulo="Pasó al dinero guardado" valor={formatearPesos(guardado)} />
        <Boton ocupado={ocupado} disabled={!resumen} onClick={() => resumen && void imprimirCorte(resumen)}>
          Imprimir corte
        </Boton>
        <Boton variante="secundario" onClick={alVolver}>
          Abrir otra vez la caja
        </Boton>
      </Tarjeta>
      {ventana}
    </div>
  );
}

export function PantallaCorte({ contexto, enTerminal = false }: { contexto: Contexto; enTerminal?: boolean }) {
  const cargador = useCallback(() => cargarEstadoCaja(contexto), [contexto]);
  const { datos, fallo, recargar } = cargarDatos(cargador);
  const [cerrado, setCerrado] = useState<{ resultado: ResultadoCorte; resumen: ResumenSesion | null } | null>(null);
  const [avisoApertura, setAvisoApertura] = useState<string | null>(null);
  fijarTextosPantalla({
    detalle: !cerrado && datos?.sesion && datos.resumen ? detalleSesionAbierta(datos.resumen, new Date()) : undefined,
  });

  if (cerrado)
    return (
      <VistaResultado
        contexto={contexto}
        resultado={cerrado.resultado}
        resumen={cerrado.resumen}
        alVolver={() => {
          setCerrado(null);
          void recargar();
        }}
      />
    );
  if (!datos) return <EstadoCarga fallo={fallo} />;
  if (!datos.sesion || !datos.resumen)
    return (
      <FormularioApertura
        contexto={contexto}
        ultimo={datos.ultimo}
        alAbrir={(texto) => {
          setAvisoApertura(texto);
          void recargar();
        }}
      />
    );

  const resumen = datos.resumen;
  const sesionId = datos.sesion.id;
  const boton = (opcion: string, texto: string) =>
    !enTerminal && puedeAbrirOpcion(contexto, MODULO_CAJA, opcion) ? (
      <Boton variante="secundario" onClick={() => contexto.abrirOpcion?.(MODULO_CAJA, opcion)}>
        {texto}
      </Boton>
    ) : null;
  return (
    <div className="pantalla-corte">
      {!enTerminal && (
        <AccionesPantalla>
          {boton('Entradas y salidas', 'Entrada o salida de efectivo')}
          {boton('Historial de cortes', 'Historial de cortes')}
        </AccionesPantalla>
      )}
      {avisoApertura && <CuadroAviso tono="verde">{avisoApertura}</CuadroAviso>}
      <AvisoReglaCorte contexto={contexto} estado={datos} />
      {puedeEscribir(contexto.permisos, CLAVE_CORTE) ? (
        <AsistenteCorte
          key={sesionId}
          contexto={contexto}
          resumen={resumen}
          alCerrar={(resultado) => {
            // La copia corre aparte y avisa por su cuenta; el corte ya quedó guardado.
            pedirCopiaSinEsperar(contexto.respaldos.servicio);
            void leerResumenSesion(contexto.adaptador, contexto.negocio.id, resultado.sesionId)
              .catch(() => null)
              .then((r) => {
                setAvisoApertura(null);
                setCerrado({ resultado, resumen: r });
              });
          }}
        />
      ) : (
        <Tarjeta titulo="Lo que debería haber">
          <DesgloseSesion resumen={resumen} />
        </Tarjeta>
      )}
    </div>
  );
}
