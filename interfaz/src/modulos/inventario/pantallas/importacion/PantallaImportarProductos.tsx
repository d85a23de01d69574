// "Importar productos": traer el catálogo desde una hoja de cálculo.
import { useEffect, useMemo, useRef, useState } from 'react';
import type { Contexto } from '../../../../contexto';
import {
  AccionesPantalla,
  AlertaError,
  BarraProporcion,
  Boton,
  BotonChico,
  CampoSelector,
  CuadroAviso,
  FilaIndicadores,
  fijarTextosPantalla,
  Indicador,
  OpcionRadio,
  Pasos,
  Tabla,
  Tarjeta,
  type ColumnaTabla,
} from '../../../../kit';
import { formatearPesos, mensajeDeError, puedeHacer, separarMiles } from '../../../../nucleo';
import { dependenciasCatalogo } from '../../dependencias';
import {
  camposImportacion,
  contarCategoriasNuevas,
  contarProductos,
  detectarEncabezado,
  ErrorArchivoImportacion,
  existentesQueCambian,
  guardarPlantilla,
  importarProductos,
  leerArchivoProductos,
  leerDatosRevision,
  mensajeErrorGuardarPlantilla,
  MUESTRA_ERRORES,
  MUESTRA_NUEVOS,
  revisarArchivo,
  textoErrorFila,
  textosFallaArchivo,
  type ArchivoRevisado,
  type CampoImportacion,
  type Columnas,
  type DatosRevision,
  type ErrorFila,
  type FilaImportada,
  type Renglones,
  type ResultadoImportacion,
} from '../../importacion';

export interface PropsImportarProductos {
  contexto: Contexto;
  // Vuelve a la lista de productos, que se recarga.
  alVolver: () => void;
}

const PASOS = ['Elige tu archivo', 'Revisa', 'Listo'] as const;
const CADA_CUANTOS = 10;
const SIGUE_DESPUES = ' Lo que alcanzó a guardarse ya está en tu lista: puedes importar el mismo archivo otra vez y no se repite.';

interface ArchivoLeido {
  nombre: string;
  filas: Renglones;
  encabezado: number;
  titulos: string[];
  columnas: Columnas;
}

/** "Entraron 3 productos y cambió el precio o costo de 1 producto." */
export function resumenImportacion(r: Pick<ResultadoImportacion, 'creados' | 'actualizados'>): string {
  const partes: string[] = [];
  if (r.creados > 0) partes.push(`${r.creados === 1 ? 'Entró' : 'Entraron'} ${contarProductos(r.creados)}`);
  if (r.actualizados > 0) partes.push(`${partes.length > 0 ? 'cambió' : 'Cambió'} el precio o costo de ${contarProductos(r.actualizados)}`);
  if (partes.length === 0) return 'No se guardó ningún cambio.';
  return `${partes.join(' y ')}.`;
}

const columnasErrores: readonly ColumnaTabla<ErrorFila & { clave: string }>[] = [
  { titulo: 'Renglón', derecha: true, celda: (e) => separarMiles(e.renglon) },
  { titulo: 'Producto', principal: true, celda: (e) => (e.nombre === '' ? 'Sin nombre' : e.nombre) },
  { titulo: 'Qué pasa', celda: (e) => textoErrorFila(e.codigo) },
];

const columnasMuestra: readonly ColumnaTabla<FilaImportada>[] = [
  { titulo: 'Producto', principal: true, celda: (f) => f.nombre },
  { titulo: 'Código', celda: (f) => f.codigo ?? 'Sin código' },
  { titulo: 'Categoría', celda: (f) => f.categoria ?? '—' },
  { titulo: 'Costo', derecha: true, celda: (f) => (f.costoCentavos === null ? '—' : formatearPesos(f.costoCentavos)) },
  { titulo: 'Precio', derecha: true, celda: (f) => formatearPesos(f.precioCentavos) },
  { titulo: 'IVA', celda: (f) => (f.llevaIva ? 'Sí' : 'No') },
];

function TablaErrores({ errores }: { errores: readonly ErrorFila[] }) {
  if (errores.length === 0) return null;
  const filas = errores.slice(0, MUESTRA_ERRORES).map((e, i) => ({ ...e, clave: `${e.renglon}-${i}` }));
  const titulo = `${contarProductos(errores.length)} con problema${errores.length > MUESTRA_ERRORES ? ` (los primeros ${MUESTRA_ERRORES})` : ''}`;
  return (
    <Tarjeta titulo={titulo}>
      <Tabla columnas={columnasErrores} filas={filas} claveFila={(e) => e.clave} />
    </Tarjeta>
  );
}

export function PantallaImportarProductos({ contexto, alVolver }: PropsImportarProductos) {
  fijarTextosPantalla({ titulo: 'Importar productos' });
  const entrada = useRef<HTMLInputElement>(null);
  const [leyendo, setLeyendo] = useState(false);
  const [errorArchivo, setErrorArchivo] = useState<string | null>(null);
  const [errorPlantilla, setErrorPlantilla] = useState<string | null>(null);
  const [archivo, setArchivo] = useState<ArchivoLeido | null>(null);
  const [datos, setDatos] = useState<DatosRevision | null>(null);
  const [ivaPorDefecto, setIvaPorDefecto] = useState(true);
  const [actualizar, setActualizar] = useState(false);
  const [guardando, setGuardando] = useState<{ hechos: number; total: number } | null>(null);
  const [resultado, setResultado] = useState<ResultadoImportacion | null>(null);
  const [errorImportacion, setErrorImportacion] = useState<string | null>(null);
  const detener = useRef(false);
  const montada = useRef(true);
  useEffect(() => {
    montada.current = true;
    return () => {
      // Salir de la pantalla detiene la importación antes del siguiente producto.
      montada.current = false;
    };
  }, []);

  const cambiaPrecios = puedeHacer(contexto.permisos, 'cambiar_precios');
  const completo = archivo !== null && archivo.columnas.nombre !== undefined && archivo.columnas.precio !== undefined;
  const revisado = useMemo<ArchivoRevisado | null>(
    () => (archivo && datos && completo ? revisarArchivo(archivo.filas, archivo, datos, ivaPorDefecto) : null),
    [archivo, datos, completo, ivaPorDefecto],
  );

  async function alElegirArchivo(lista: FileList | null) {
    const elegido = lista?.[0];
    if (!elegido) return;
    setLeyendo(true);
    setErrorArchivo(null);
    try {
      const bytes = new Uint8Array(await elegido.arrayBuffer());
      const filas = leerArchivoProductos(elegido.name, bytes);
      const encabezado = detectarEncabezado(filas);
      const leidos = await leerDatosRevision(contexto.adaptador, contexto.negocio.id);
      if (!montada.current) return;
      setDatos(leidos);
      setArchivo({ nombre: elegido.name, filas, ...encabezado });
      setActualizar(false);
      setResultado(null);
      setErrorImportacion(null);
    } catch (e) {
      console.error('No se pudo leer el archivo', e);
      setErrorArchivo(e instanceof ErrorArchivoImportacion ? e.message : textosFallaArchivo.ilegible);
    } finally {
      if (montada.current) setLeyendo(false);
    }
  }

  function elegirArchivo() {
    entrada.current?.click();
  }

  async function bajarPlantilla() {
    setErrorPlantilla(null);
    try {
      await guardarPlantilla();
    } catch (e) {
      console.error('No se pudo guardar la plantilla', e);
      setErrorPlantilla(mensajeErrorGuardarPlantilla(e));
    }
  }

  function cambiarColumna(campo: CampoImportacion, valor: string) {
    setArchivo((a) => {
      if (!a) return a;
      const columnas: Columnas = { ...a.columnas };
      if (valor === '') delete columnas[campo];
      else columnas[campo] = Number(valor);
      return { ...a, columnas };
    });
  }

  async function importar() {
    if (!archivo) return;
    detener.current = false;
    setErrorImportacion(null);
    setGuardando({ hechos: 0, total: 0 });
    try {
      // Se revisa otra vez sobre el catálogo de ahora: lo que entró mientras tanto no se duplica.
      const frescos = await leerDatosRevision(contexto.adaptador, contexto.negocio.id);
      setDatos(frescos);
      const { revision } = revisarArchivo(archivo.filas, archivo, frescos, ivaPorDefecto);
      const total = revision.nuevos.length + (actualizar ? existentesQueCambian(revision, cambiaPrecios) : 0);
      setGuardando({ hechos: 0, total });
      const r = await importarProductos(
        { ...contexto.accion, revision, actualizarExistentes: actualizar, categorias: frescos.categorias },
        dependenciasCatalogo(contexto.adaptador),
        {
          alAvanzar: (hechos) => {
            if (montada.current && (hechos % CADA_CUANTOS === 0 || hechos === total)) setGuardando({ hechos, total });
          },
          seguir: () => montada.current && !detener.current,
        },
      );
      if (!montada.current) return;
      setResultado(r);
      setGuardando(null);
    } catch (e) {
      console.error('No se pudo importar', e);
      if (!montada.current) return;
      setErrorImportacion(mensajeDeError(e) + SIGUE_DESPUES);
      setGuardando(null);
    }
  }

  const paso = resultado ? PASOS.length : archivo ? 1 : 0;
  const entradaArchivo = (
    <input
      ref={entrada}
      type="file"
      name="Archivo de productos"
      aria-label="Archivo de productos"
      accept=".xlsx,.xls,.csv,.txt"
      hidden
      onChange={(ev) => {
        const lista = ev.currentTarget.files;
        void alElegirArchivo(lista).finally(() => {
          // Así elegir el mismo archivo otra vez vuelve a leerlo.
          if (entrada.current) entrada.current.value = '';
        });
      }}
    />
  );

  return (
    <div className="pantalla-importar-productos">
      <AccionesPantalla>
        <BotonChico onClick={alVolver} disabled={guardando !== null}>
          {resultado ? 'Ver mis productos' : 'Volver a productos'}
        </BotonChico>
      </AccionesPantalla>
      <Pasos pasos={PASOS} actual={paso} />
      {entradaArchivo}
      {errorArchivo && <AlertaError>{errorArchivo}</AlertaError>}
      {!archivo && (
        <Tarjeta titulo="Trae tu lista de productos" subtitulo="De Excel (.xlsx) o CSV. Solo el nombre y el precio son obligatorios.">
          <ul>
            <li>Si tu archivo es de otro sistema, ábrelo directo: Quelma busca sus columnas.</li>
            <li>Si empiezas de cero, baja la plantilla, llénala y regresa.</li>
            <li>Antes de guardar vas a ver qué entra y qué no.</li>
          </ul>
          {errorPlantilla && <AlertaError>{errorPlantilla}</AlertaError>}
          <Boton onClick={elegirArchivo} ocupado={leyendo}>
            {leyendo ? 'Leyendo…' : 'Elegir archivo'}
          </Boton>
          <Boton variante="secundario" onClick={() => void bajarPlantilla()}>
            Bajar plantilla
          </Boton>
        </Tarjeta>
      )}
      {archivo && resultado && <VistaResultado resultado={resultado} />}
      {archivo && !resultado && guardando && (
        <Tarjeta titulo={`Guardando ${separarMiles(guardando.hechos)} de ${separarMiles(guardando.total)}`} subtitulo="No salgas de esta pantalla hasta que termine.">
          <BarraProporcion parte={guardando.total === 0 ? 0 : guardando.hechos / guardando.total} />
          <Boton
            variante="secundario"
            onClick={() => {
              detener.current = true;
            }}
          >
            Detener
          </Boton>
        </Tarjeta>
      )}
      {archivo && !resultado && !guardando && (
        <>
          <Tarjeta
            titulo={archivo.nombre}
            subtitulo="Revisa que cada dato salga de su columna."
            accion={
              <BotonChico onClick={elegirArchivo} ocupado={leyendo}>
                Elegir otro archivo
              </BotonChico>
            }
          >
            {camposImportacion.map((c) => (
              <CampoSelector
                key={c.campo}
                etiqueta={c.obligatorio ? `${c.titulo} (obligatorio)` : c.titulo}
                valor={archivo.columnas[c.campo] === undefined ? '' : String(archivo.columnas[c.campo])}
                alCambiar={(v) => cambiarColumna(c.campo, v)}
                opciones={[
                  { valor: '', texto: c.obligatorio ? 'Elige la columna' : 'No traer' },
                  ...archivo.titulos.map((t, i) => ({ valor: String(i), texto: t === '' ? `Columna ${i + 1}` : t })),
                ]}
              />
            ))}
          </Tarjeta>
          {errorImportacion && <AlertaError>{errorImportacion}</AlertaError>}
          {!completo && (
            <CuadroAviso tono="ambar">Elige de qué columna salen el nombre y el precio para poder revisar tus productos.</CuadroAviso>
          )}
          {revisado && datos && (
            <Revision
              revisado={revisado}
              datos={datos}
              sinColumnaIva={archivo.columnas.iva === undefined}
              ivaPorDefecto={ivaPorDefecto}
              alCambiarIva={setIvaPorDefecto}
              actualizar={actualizar}
              alCambiarActualizar={setActualizar}
              cambiaPrecios={cambiaPrecios}
              alImportar={() => void importar()}
            />
          )}
        </>
      )}
    </div>
  );
}

function Revision({
  revisado,
  datos,
  sinColumnaIva,
  ivaPorDefecto,
  alCambiarIva,
  actualizar,
  alCambiarActualizar,
  cambiaPrecios,
  alImportar,
}: {
  revisado: ArchivoRevisado;
  datos: DatosRevision;
  sinColumnaIva: boolean;
  ivaPorDefecto: boolean;
  alCambiarIva: (v: boolean) => void;
  actualizar: boolean;
  alCambiarActualizar: (v: boolean) => void;
  cambiaPrecios: boolean;
  alImportar: () => void;
}) {
  const { revision, lectura, errores } = revisado;
  const nuevos = revision.nuevos;
  const categoriasNuevas = contarCategoriasNuevas(nuevos, datos.categorias);
  const renglonesNuevos = new Set(nuevos.map((f) => f.renglon));
  const negativos = lectura.negativos.filter((r) => renglonesNuevos.has(r)).length;
  const cambian = existentesQueCambian(revision, cambiaPrecios);
  const cuantos = nuevos.length + (actualizar ? cambian : 0);
  return (
    <>
      <FilaIndicadores>
        <Indicador
          titulo="Nuevos"
          valor={separarMiles(nuevos.length)}
          nota={categoriasNuevas > 0 ? `Con ${categoriasNuevas} ${categoriasNuevas === 1 ? 'categoría nueva' : 'categorías nuevas'}` : 'Se agregan a tu lista'}
        />
        <Indicador titulo="Ya los tienes" valor={separarMiles(revision.existentes.length)} nota="No se duplican" />
        <Indicador
          titulo="No pueden entrar"
          valor={separarMiles(errores.length)}
          nota={errores.length > 0 ? 'Abajo dice por qué' : 'Todo está bien'}
          tonoNota={errores.length > 0 ? 'rojo' : 'verde'}
        />
      </FilaIndicadores>
      {sinColumnaIva && nuevos.length > 0 && (
        <Tarjeta titulo="¿Los productos nuevos llevan IVA?" subtitulo="Tu archivo no lo dice. Después lo cambias en cada producto. Tus precios no cambian.">
          <OpcionRadio grupo="iva-importacion" titulo="Sí llevan" descripcion="Refrescos, botanas, limpieza, ferretería, papelería" marcada={ivaPorDefecto} alElegir={() => alCambiarIva(true)} />
          <OpcionRadio grupo="iva-importacion" titulo="No llevan" descripcion="Alimentos básicos y medicinas" marcada={!ivaPorDefecto} alElegir={() => alCambiarIva(false)} />
        </Tarjeta>
      )}
      {negativos > 0 && (
        <CuadroAviso tono="ambar">
          {negativos === 1 ? 'Un producto trae existencia negativa: entra en cero.' : `${contarProductos(negativos)} traen existencia negativa: entran en cero.`} Después corrígelo con un
          conteo.
        </CuadroAviso>
      )}
      {cambian > 0 && (
        <Tarjeta
          titulo={`${contarProductos(cambian)} que ya tienes ${cambian === 1 ? 'trae' : 'traen'} otro precio o costo`}
          subtitulo="La existencia no cambia desde aquí: para eso está el conteo físico."
        >
          <OpcionRadio grupo="existentes-importacion" titulo="Dejarlos como están" marcada={!actualizar} alElegir={() => alCambiarActualizar(false)} />
          <OpcionRadio grupo="existentes-importacion" titulo="Poner los del archivo" marcada={actualizar} alElegir={() => alCambiarActualizar(true)} />
        </Tarjeta>
      )}
      <TablaErrores errores={errores} />
      {nuevos.length > 0 && (
        <Tarjeta titulo={`Así van a entrar${nuevos.length > MUESTRA_NUEVOS ? ` (los primeros ${MUESTRA_NUEVOS})` : ''}`}>
          <Tabla columnas={columnasMuestra} filas={nuevos.slice(0, MUESTRA_NUEVOS)} claveFila={(f) => String(f.renglon)} />
        </Tarjeta>
      )}
      {errores.length > 0 && cuantos > 0 && (
        <CuadroAviso>Los que tienen problema se quedan fuera. Corrígelos en tu archivo e impórtalo otra vez: los demás no se repiten.</CuadroAviso>
      )}
      <Boton onClick={alImportar} disabled={cuantos === 0}>
        {cuantos === 0 ? 'No hay nada que importar' : `Importar ${contarProductos(cuantos)}`}
      </Boton>
    </>
  );
}

function VistaResultado({ resultado }: { resultado: ResultadoImportacion }) {
  const texto = resultado.detenida
    ? `Se detuvo. ${resumenImportacion(resultado)} Para seguir, importa el mismo archivo: lo guardado no se repite.`
    : `Listo. ${resumenImportacion(resultado)}`;
  return (
    <>
      <CuadroAviso tono={resultado.detenida ? 'ambar' : 'verde'}>{texto}</CuadroAviso>
      <TablaErrores errores={resultado.errores} />
    </>
  );
}
