// "Impresoras y hardware": la impresora de tickets de esta computadora y el cajón de dinero.
import { useCallback, useEffect, useRef, useState } from 'react';
import { BotonChico, CampoSelector, Interruptor, Tarjeta, TextoEstado, type OpcionSelector } from '../../../kit';
import { puedeHacer, textoErrorSistema } from '../../../nucleo';
import { leerDatosTicket } from '../negocio';
import {
  anchosPapel,
  conectoresCajon,
  esAnchoPuntos,
  guardarCajonDinero,
  guardarImpresoraTickets,
  guardarImprimirAlCobrar,
  leerCajonDinero,
  leerImpresoraTickets,
  leerImprimirAlCobrar,
  listarImpresoras,
  type AdaptadorDatos,
  type AnchoPuntos,
  type Impresora,
  type ImpresoraTickets,
} from '../repositorio';
import type { ConectorCajon } from '../escpos';
import type { Contexto } from '../../../contexto';
import './impresion.css';

const PREFIJO_LISTA = 'No se pudo leer la lista de impresoras: ';

function textoFalloLista(error: unknown): string {
  // El host ya empieza su texto así cuando falla la lista: no se repite.
  const texto = textoDeError(error);
  return texto.startsWith(PREFIJO_LISTA) ? texto : PREFIJO_LISTA + texto;
}

export interface ResultadoCajonAMano {
  error: boolean;
  texto: string;
}

/** Apertura del cajón a mano con su bitácora. */
export type AperturaCajonAMano = (motivo: 'prueba', sesionCajaId: null) => Promise<ResultadoCajonAMano>;

/** Texto de un error del host (texto plano) o de la interfaz. */
export function textoDeError(error: unknown): string {
  // El texto del sistema que trae el host, en español aunque la computadora esté en inglés.
  if (typeof error === 'string') return textoErrorSistema(error);
  if (error instanceof Error) return textoErrorSistema(error.message);
  return String(error);
}

export function opcionesImpresora(impresoras: readonly Impresora[], elegida: string): OpcionSelector[] {
  const opciones: OpcionSelector[] = [{ valor: '', texto: 'Elige una impresora' }];
  if (elegida !== '' && !impresoras.some((i) => i.nombre === elegida)) {
    opciones.push({ valor: elegida, texto: `${elegida} (no está instalada)` });
  }
  for (const i of impresoras) {
    opciones.push({
      valor: i.nombre,
      texto: `${i.nombre}${i.predeterminada ? ' (predeterminada)' : ''}${i.sinConexion ? ' (sin conexión)' : ''}`,
    });
  }
  return opciones;
}

function usarMontado() {
  const montado = useRef(true);
  useEffect(() => {
    montado.current = true;
    return () => {
      montado.current = false;
    };
  }, []);
  return montado;
}

export function TarjetaImpresoraTickets({
  adaptador,
  negocio,
  cajero,
  imprimirPrueba,
}: {
  adaptador: AdaptadorDatos;
  negocio: { id: string; nombre: string };
  cajero: string;
  /** Lo presta la venta, que arma el ticket de prueba con sus reglas; sin él no se ofrece. */
  imprimirPrueba?: Contexto['imprimirTicketPrueba'];
}) {
  const montado = usarMontado();
  const [impresoras, setImpresoras] = useState<Impresora[]>([]);
  const [guardada, setGuardada] = useState<ImpresoraTickets | null>(null);
  const [elegida, setElegida] = useState('');
  const [ancho, setAncho] = useState<AnchoPuntos>(576);
  const [alCobrar, setAlCobrar] = useState(true);
  const [mensaje, setMensaje] = useState<string | null>(null);
  const [ocupado, setOcupado] = useState(false);

  const buscar = useCallback(async () => {
    try {
      const lista = await listarImpresoras();
      if (montado.current) setImpresoras(lista);
    } catch (error) {
      if (montado.current) setMensaje(textoFalloLista(error));
    }
  }, [montado]);

  useEffect(() => {
    void buscar();
    void (async () => {
      try {
        const [impresora, imprimir] = await Promise.all([leerImpresoraTickets(adaptador), leerImprimirAlCobrar(adaptador)]);
        if (!montado.current) return;
        setGuardada(impresora);
        if (impresora) {
          setElegida(impresora.nombre);
          setAncho(impresora.anchoPuntos);
        }
        setAlCobrar(imprimir);
      } catch (error) {
        if (montado.current) setMensaje(`No se pudo leer la configuración: ${textoDeError(error)}`);
      }
    })();
  }, [adaptador, buscar, montado]);

  async function guardar() {
    setOcupado(true);
    try {
      const impresora = { nombre: elegida, anchoPuntos: ancho };
      await guardarImpresoraTickets(adaptador, impresora);
      setGuardada(impresora);
      setMensaje(`Se guardó "${elegida}" como impresora de tickets.`);
    } catch (error) {
      setMensaje(`No se pudo guardar: ${textoDeError(error)}`);
    } finally {
      setOcupado(false);
    }
  }

  async function probar() {
    if (!imprimirPrueba) return;
    const nombre = elegida;
    setOcupado(true);
    setMensaje(`Enviando a ${nombre}…`);
    try {
      const datos = await leerDatosTicket(adaptador, negocio);
      await imprimirPrueba({ nombre, anchoPuntos: ancho }, { negocio: datos, cajero });
      if (montado.current) setMensaje(`Ticket de prueba enviado a ${nombre}.`);
    } catch (error) {
      if (montado.current) setMensaje(`No se pudo imprimir: ${textoDeError(error)}`);
    } finally {
      if (montado.current) setOcupado(false);
    }
  }

  async function cambiarAlCobrar(activo: boolean) {
    setAlCobrar(activo);
    try {
      await guardarImprimirAlCobrar(adaptador, activo);
    } catch (error) {
      if (!montado.current) return;
      setAlCobrar(!activo);
      setMensaje(`No se pudo guardar: ${textoDeError(error)}`);
    }
  }

  const enLista = impresoras.find((i) => i.nombre === elegida);
  return (
    <Tarjeta titulo="Impresora de tickets">
      <div className="impresion-estado">
        <div>
          <p className="impresion-estado-nombre">{guardada ? guardada.nombre : 'Todavía no eliges una impresora'}</p>
          <p className="impresion-estado-detalle">
            {guardada ? 'La que usa esta computadora.' : 'Conéctala, instala su programa y elígela aquí.'}
          </p>
        </div>
        {guardada &&
          (enLista?.sinConexion ? <TextoEstado tono="ambar">Sin conexión</TextoEstado> : <TextoEstado tono="verde">Elegida</TextoEstado>)}
      </div>
      <CampoSelector etiqueta="Impresora" valor={elegida} alCambiar={setElegida} opciones={opcionesImpresora(impresoras, elegida)} />
      <CampoSelector
        etiqueta="Tamaño de papel"
        valor={String(ancho)}
        alCambiar={(v) => {
          const n = Number(v);
          if (esAnchoPuntos(n)) setAncho(n);
        }}
        opciones={anchosPapel.map((a) => ({ valor: String(a.puntos), texto: a.etiqueta }))}
      />
      <div className="impresion-botones">
        <BotonChico variante="principal" disabled={elegida === '' || ocupado} onClick={() => void guardar()}>
          Guardar impresora
        </BotonChico>
        {imprimirPrueba && (
          <BotonChico disabled={elegida === '' || ocupado} onClick={() => void probar()}>
            Imprimir prueba
          </BotonChico>
        )}
        <BotonChico onClick={() => void buscar()}>Buscar impresoras</BotonChico>
      </div>
      {mensaje && (
        <p className="impresion-mensaje" role="status">
          {mensaje}
        </p>
      )}
      <Interruptor
        titulo="Imprimir ticket al cobrar"
        detalle="Se puede cambiar en cada venta."
        activo={alCobrar}
        alCambiar={(a) => void cambiarAlCobrar(a)}
      />
    </Tarjeta>
  );
}

export function TarjetaCajonDinero({
  adaptador,
  puedeAbrirCajon,
  abrirCajonAMano,
}: {
  adaptador: AdaptadorDatos;
  puedeAbrirCajon: boolean;
  abrirCajonAMano?: AperturaCajonAMano;
}) {
  const montado = usarMontado();
  const [activo, setActivo] = useState(false);
  const [conector, setConector] = useState<ConectorCajon>(2);
  const [mensaje, setMensaje] = useState<string | null>(null);
  const [ocupado, setOcupado] = useState(false);

  useEffect(() => {
    leerCajonDinero(adaptador).then(
      (cajon) => {
        if (!montado.current) return;
        setActivo(cajon !== null);
        setConector(cajon?.conector ?? 2);
      },
      (error: unknown) => {
        if (montado.current) setMensaje(`No se pudo leer la configuración: ${textoDeError(error)}`);
      },
    );
  }, [adaptador, montado]);

  async function guardarAjuste(): Promise<boolean> {
    try {
      await guardarCajonDinero(adaptador, activo ? { conector } : null);
      return true;
    } catch (error) {
      if (montado.current) setMensaje(`No se pudo guardar: ${textoDeError(error)}`);
      return false;
    }
  }

  async function guardar() {
    setOcupado(true);
    if (await guardarAjuste()) {
      setMensaje(activo ? 'Listo. El cajón se abrirá al cobrar con efectivo.' : 'Listo. Este equipo ya no abre el cajón.');
    }
    if (montado.current) setOcupado(false);
  }

  async function probar() {
    if (!abrirCajonAMano) return;
    setOcupado(true);
    setMensaje('Abriendo el cajón…');
    // Primero se guarda el ajuste: la prueba abre con el conector que se ve en pantalla.
    if (await guardarAjuste()) {
      const r = await abrirCajonAMano('prueba', null);
      if (montado.current) setMensaje(r.error ? r.texto : `${r.texto} Si no se abrió, prueba con el otro conector.`);
    }
    if (montado.current) setOcupado(false);
  }

  return (
    <Tarjeta titulo="Cajón de dinero" subtitulo="El que se conecta con cable de teléfono (RJ11) a la impresora de tickets.">
      <Interruptor titulo="Abrir el cajón al cobrar" detalle="Solo con efectivo." activo={activo} alCambiar={setActivo} />
      {activo && (
        <CampoSelector
          etiqueta="Conector"
          valor={String(conector)}
          alCambiar={(v) => setConector(v === '5' ? 5 : 2)}
          opciones={conectoresCajon.map((c) => ({ valor: String(c.conector), texto: c.etiqueta }))}
        />
      )}
      <div className="impresion-botones">
        {/* La acción principal de la pantalla es guardar la impresora; el cajón va aparte. */}
        <BotonChico disabled={ocupado} onClick={() => void guardar()}>
          Guardar
        </BotonChico>
        {activo && puedeAbrirCajon && abrirCajonAMano && (
          <BotonChico disabled={ocupado} onClick={() => void probar()}>
            Abrir cajón de prueba
          </BotonChico>
        )}
      </div>
      {mensaje && (
        <p className="impresion-mensaje" role="status">
          {mensaje}
        </p>
      )}
    </Tarjeta>
  );
}

export function PantallaImpresoras({ contexto }: { contexto: Contexto }) {
  return (
    <div className="impresion-tarjetas">
      <TarjetaImpresoraTickets
        adaptador={contexto.adaptador}
        negocio={contexto.negocio}
        cajero={contexto.usuario.nombre}
        imprimirPrueba={contexto.imprimirTicketPrueba}
      />
      <TarjetaCajonDinero
        adaptador={contexto.adaptador}
        puedeAbrirCajon={puedeHacer(contexto.permisos, 'abrir_cajon')}
        abrirCajonAMano={contexto.abrirCajonAMano}
      />
    </div>
  );
}
