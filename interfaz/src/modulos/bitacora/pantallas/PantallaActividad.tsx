// "Actividad": lo que pasó en la tienda un día, fila por fila de la bitácora,
// con filtros por persona, por tipo y por palabras, y cuántos tickets hizo
// cada quien. Solo la persona va a la consulta; lo demás se filtra en memoria.
import { useCallback, useMemo, useState } from 'react';
import type { LucideIcon } from 'lucide-react';
import { Ban, ChevronLeft, ChevronRight, History, Pencil, ShoppingCart, Tag, TriangleAlert, Wallet } from 'lucide-react';
import {
  BotonChico,
  CajaBusqueda,
  Campo,
  CampoSelector,
  CuadroAviso,
  EstadoCarga,
  GraficaBarras,
  ListaYDetalle,
  Segmentos,
  Tabla,
  Tarjeta,
  Vacio,
  cargarDatos,
  type ColumnaTabla,
  type OpcionSelector,
} from '../../../kit';
import {
  diaLocal,
  fechaLarga,
  fechaLocal,
  horaCorta,
  interpretarDia,
  rangoDelDia,
  reloj,
  restarDias,
} from '../../../nucleo';
import { categoriaAccion, filtrosActividad, type CategoriaAccion, type FiltroActividad } from '../reglasAcciones';
import { filtrarActividad, textoActividad, textoMovimientos, textoTickets, ventasPorPersona } from '../reglasDetalle';
import { leerActividad, limiteActividad } from '../repositorio';
import type { Contexto } from '../../../contexto';
import type { EntradaActividad } from '../tipos';
import './bitacora.css';

const iconosCategoria: Readonly<Record<CategoriaAccion, LucideIcon>> = {
  venta: ShoppingCart,
  cancelacion: Ban,
  caja: Wallet,
  precio: Tag,
  otra: Pencil,
};

/** "Hoy, lunes 3 de marzo" para hoy; "Domingo 2 de marzo" para otro día. */
export function textoDiaActividad(dia: string, hoy: string): string {
  const larga = fechaLarga(fechaLocal(dia));
  return dia === hoy ? `Hoy, ${larga.toLocaleLowerCase('es-MX')}` : larga;
}

export const textoLimiteActividad = `Se muestran los ${limiteActividad} más recientes. Elige una persona para ver menos.`;

function hora(creadoEn: string): string {
  const fecha = new Date(creadoEn);
  return Number.isNaN(fecha.getTime()) ? '' : horaCorta(fecha);
}

interface Lectura {
  dia: string;
  persona: string;
  entradas: EntradaActividad[];
}

function FilaActividad({ entrada, ahora }: { entrada: EntradaActividad; ahora: Date }) {
  const categoria = categoriaAccion(entrada.accion);
  const Icono = iconosCategoria[categoria];
  const motivo = entrada.motivo?.trim() ? entrada.motivo : null;
  return (
    <div className="actividad-fila" data-categoria={categoria}>
      <span className="actividad-hora">{hora(entrada.creadoEn)}</span>
      <span className={`actividad-icono actividad-categoria-${categoria}`}>
        <Icono size={16} aria-hidden="true" />
      </span>
      <div className="actividad-textos">
        <p className="actividad-frase">
          <strong>{entrada.usuario}</strong> {textoActividad(entrada, ahora)}
        </p>
        {motivo !== null && <p className="actividad-motivo">{motivo}</p>}
      </div>
    </div>
  );
}

export function PantallaActividad({ contexto }: { contexto: Contexto }) {
  const { adaptador, usuarios } = contexto;
  const negocioId = contexto.negocio.id;
  const ahora = new Date(reloj());
  const hoy = diaLocal(ahora);

  const [dia, setDia] = useState(hoy);
  const [persona, setPersona] = useState('');
  const [filtro, setFiltro] = useState<FiltroActividad>('todo');
  const [busqueda, setBusqueda] = useState('');

  const cargador = useCallback(
    async (): Promise<Lectura> => ({
      dia,
      persona,
      entradas: await leerActividad(adaptador, negocioId, { ...rangoDelDia(dia), usuarioId: persona || null, accion: null }),
    }),
    [adaptador, negocioId, dia, persona],
  );
  const { datos, fallo, recargar } = cargarDatos(cargador);
  // Los datos de otro día o de otra persona no se muestran mientras llegan los nuevos.
  const lectura = datos && datos.dia === dia && datos.persona === persona ? datos : undefined;

  const elegirDia = (nuevo: string) => {
    if (interpretarDia(nuevo) !== null && nuevo <= hoy) setDia(nuevo);
  };

  const opcionesPersona = useMemo<OpcionSelector[]>(
    () => [{ valor: '', texto: 'Todas las personas' }, ...usuarios.map((u) => ({ valor: u.id, texto: u.nombre }))],
    [usuarios],
  );

  const textoDia = textoDiaActividad(dia, hoy);
  return (
    <div className="actividad-pantalla">
      <div className="actividad-barra">
        <div className="actividad-navegador">
          <BotonChico icono={ChevronLeft} aria-label="Día anterior" title="Día anterior" onClick={() => elegirDia(restarDias(dia, 1))} />
          <span className="actividad-navegador-texto">{textoDia}</span>
          {dia < hoy && (
            <BotonChico
              icono={ChevronRight}
              aria-label="Día siguiente"
              title="Día siguiente"
              onClick={() => elegirDia(restarDias(dia, -1))}
            />
          )}
        </div>
        <Campo
          etiqueta="Ir a otro día"
          type="date"
          className="actividad-ir-a-dia"
          max={hoy}
          value={dia}
          onChange={(e) => elegirDia(e.target.value)}
        />
      </div>

      <div className="actividad-filtros">
        <CajaBusqueda etiqueta="Buscar en la actividad" value={busqueda} onChange={(e) => setBusqueda(e.target.value)} />
        <Segmentos etiqueta="Qué actividad ver" opciones={filtrosActividad} valor={filtro} alCambiar={setFiltro} />
        <CampoSelector etiqueta="Persona" valor={persona} alCambiar={setPersona} opciones={opcionesPersona} />
      </div>

      {fallo || !lectura ? (
        <div className="actividad-carga">
          <EstadoCarga fallo={fallo} />
          {fallo && <BotonChico onClick={() => void recargar()}>Intentar de nuevo</BotonChico>}
        </div>
      ) : (
        <Contenido
          lectura={lectura}
          titulo={textoDia}
          filtro={filtro}
          busqueda={busqueda}
          ahora={ahora}
          alVerCancelaciones={() => setFiltro('cancelacion')}
        />
      )}
    </div>
  );
}

// Una columna: la hora, el tipo y la frase van juntos en cada renglón, como en una lista.
const columnasActividad = (ahora: Date): readonly ColumnaTabla<EntradaActividad>[] => [
  { titulo: 'Qué pasó', celda: (e) => <FilaActividad entrada={e} ahora={ahora} /> },
];

function Contenido({
  lectura,
  titulo,
  filtro,
  busqueda,
  ahora,
  alVerCancelaciones,
}: {
  lectura: Lectura;
  titulo: string;
  filtro: FiltroActividad;
  busqueda: string;
  ahora: Date;
  alVerCancelaciones: () => void;
}) {
  const { entradas } = lectura;
  const filas = filtrarActividad(entradas, { filtro, busqueda }, ahora);
  const recortada = entradas.length === limiteActividad;
  const ventas = recortada ? [] : ventasPorPersona(entradas);

  const lista = (
    <Tarjeta titulo={titulo} subtitulo={textoMovimientos(filas.length)}>
      {filas.length === 0 ? (
        <Vacio icono={History} titulo="No hay actividad">
          {entradas.length === 0 ? 'Nadie hizo nada ese día.' : 'Prueba con otro filtro o con otras palabras.'}
        </Vacio>
      ) : (
        <Tabla columnas={columnasActividad(ahora)} filas={filas} claveFila={(e) => e.id} />
      )}
      {recortada && <p className="actividad-limite">{textoLimiteActividad}</p>}
    </Tarjeta>
  );

  const lado = (
    <div className="actividad-lado">
      {ventas.length > 0 && (
        <Tarjeta titulo="Ventas por persona">
          <GraficaBarras filas={ventas} formato={textoTickets} apiladas />
        </Tarjeta>
      )}
      <CuadroAviso
        tono="ambar"
        icono={TriangleAlert}
        accion={filtro !== 'cancelacion' ? <BotonChico onClick={alVerCancelaciones}>Ver cancelaciones</BotonChico> : undefined}
      >
        Revisa las cancelaciones y las veces que se abrió el cajón sin venta.
      </CuadroAviso>
    </div>
  );

  return <ListaYDetalle lista={lista} detalle={lado} />;
}

/** Lo que el marco necesita para registrar la pantalla. */
export const pantallaActividad = Object.freeze({
  /** Clave de pantalla: módulo, punto y nombre de la opción. */
  clave: 'inicio.Actividad',
  moduloId: 'inicio',
  opcion: 'Actividad',
  /** Se ve con lectura de cualquiera de estas claves de permiso. */
  claves: Object.freeze(['cuentas.actividad']),
  Pantalla: PantallaActividad,
});
