// "Productos": la lista del catálogo, la entrada al editor, a la importación,
// al cambio de precios en bloque y la baja.
import { useCallback, useMemo, useState } from 'react';
import type { FormEvent } from 'react';
import { Package } from 'lucide-react';
import {
  AccionesPantalla,
  AlertaError,
  AvisoRapido,
  BotonChico,
  BotonesFormulario,
  BotonNuevo,
  CajaBusqueda,
  Campo,
  CampoSelector,
  EstadoCarga,
  FilaIndicadores,
  Indicador,
  MenuOpciones,
  Segmentos,
  Tabla,
  Tarjeta,
  Vacio,
  VentanaConfirmar,
  cargarDatos,
  envioFormulario,
  type ColumnaTabla,
} from '../../../kit';
import { formatearPesos, puedeEscribir, puedeHacer, puedeVer, textoPorcentaje } from '../../../nucleo';
import { CLAVE_PRODUCTOS, darDeBajaArticulo } from '../articulos';
import { estadoExistencia, listarCatalogo, type ArticuloCatalogo } from '../catalogo';
import { coincide, textoParaBuscar } from '../indiceBusqueda';
import { trasPrimeraRespuesta } from './trasPrimeraRespuesta';
import { usarIndiceBusqueda } from './usarIndiceBusqueda';
import { dependenciasCatalogo } from '../dependencias';
import { leerListasVigentes, leerTasaIva, listarCategoriasParaElegir, listarUnidadesParaElegir } from '../repositorio';
import { CeldaExistencia, InsigniaExistencia, valorExistencia } from './existencia';
import { FormularioProducto } from './FormularioProducto';
import { PantallaImportarProductos } from './importacion/PantallaImportarProductos';
import { PantallaCambiarPrecios } from './PantallaCambiarPrecios';
import type { Contexto } from '../../../contexto';
import { puedeAbrirOpcion } from '../../../nucleo';
import './productos.css';

type Filtro = 'todos' | 'agotados' | 'por-acabarse' | 'caducidad';
type Modo =
  | { tipo: 'lista' }
  | { tipo: 'editor'; id: string | null }
  | { tipo: 'importar' }
  | { tipo: 'precios' }
  | { tipo: 'baja'; producto: ArticuloCatalogo };

function DialogoBaja({
  contexto,
  producto,
  alCerrar,
  alTerminar,
}: {
  contexto: Contexto;
  producto: ArticuloCatalogo;
  alCerrar: () => void;
  alTerminar: (aviso: string) => void;
}) {
  const [motivo, setMotivo] = useState('');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    await darDeBajaArticulo({ ...contexto.accion, articuloId: producto.id, motivo }, dependenciasCatalogo(contexto.adaptador));
    alTerminar(`Listo. ${producto.nombre} ya no aparece en la lista.`);
  });
  return (
    <VentanaConfirmar titulo={`¿Dar de baja ${producto.nombre}?`} alCerrar={alCerrar}>
      <form className="inventario-formulario" onSubmit={(e: FormEvent) => void enviar(e)}>
        <p>Ya no se podrá vender. Sus ventas y movimientos se conservan.</p>
        <Campo etiqueta="Motivo" value={motivo} onChange={(e) => setMotivo(e.target.value)} />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Dar de baja" peligro ocupado={ocupado} deshabilitado={motivo.trim() === ''} alCancelar={alCerrar} />
      </form>
    </VentanaConfirmar>
  );
}

const textoCuenta = (n: number) => (n === 1 ? '1 producto' : `${n} productos`);

type TonoProducto = 'rojo' | 'ambar' | 'verde';

// Lo que no cambia mientras la lista leída sea la misma: los textos para buscar, el tono de
// cada producto y las cifras de arriba. Se arma una vez al cargar, no en cada tecla.
interface Resumen {
  tonos: TonoProducto[];
  verdes: number;
  ambar: number;
  rojos: number;
  conCaducidad: number;
  sinCosto: number;
  valorCosto: number;
  valorPrecio: number;
}

function resumir(productos: readonly ArticuloCatalogo[]): Resumen {
  const r: Resumen = {
    tonos: new Array<TonoProducto>(productos.length),
    verdes: 0,
    ambar: 0,
    rojos: 0,
    conCaducidad: 0,
    sinCosto: 0,
    valorCosto: 0,
    valorPrecio: 0,
  };
  productos.forEach((p, i) => {
    const tono = estadoExistencia(p.existenciaMilesimas, p.minimoMilesimas).tono;
    r.tonos[i] = tono;
    if (tono === 'verde') r.verdes++;
    else if (tono === 'ambar') r.ambar++;
    else r.rojos++;
    if (p.tieneCaducidad) r.conCaducidad++;
    if (p.existenciaMilesimas > 0 && p.costoCentavos === null) r.sinCosto++;
    r.valorCosto += valorExistencia(p.existenciaMilesimas, p.costoCentavos);
    r.valorPrecio += valorExistencia(p.existenciaMilesimas, p.precioCentavos);
  });
  return r;
}

const claveProducto = (p: ArticuloCatalogo) => p.id;
const SIN_PRODUCTOS: readonly ArticuloCatalogo[] = [];

export function PantallaProductos({ contexto }: { contexto: Contexto }) {
  const { adaptador } = contexto;
  const negocioId = contexto.negocio.id;
  const escribe = puedeEscribir(contexto.permisos, CLAVE_PRODUCTOS);
  const verCostos = puedeVer(contexto.permisos, 'inventario.reportes');
  const cambiaPrecios = escribe && puedeHacer(contexto.permisos, 'cambiar_precios');
  const intencion = contexto.intencion ?? null;

  const cargador = useCallback(async () => {
    // Lo de apoyo se pide detrás del catálogo, que es lo que más tarda.
    const catalogo = trasPrimeraRespuesta(adaptador);
    const apoyo = catalogo.primeraRespuesta.then(() =>
      Promise.all([
        listarCategoriasParaElegir(adaptador, negocioId),
        listarUnidadesParaElegir(adaptador, negocioId),
        leerTasaIva(adaptador, negocioId),
        leerListasVigentes(adaptador, negocioId),
      ]),
    );
    const [productos, [categorias, unidades, iva, listas]] = await Promise.all([listarCatalogo(catalogo.adaptador, negocioId), apoyo]);
    return { productos, categorias, unidades, iva, listas };
  }, [adaptador, negocioId]);
  const { datos, fallo, recargar } = cargarDatos(cargador);

  const [modo, setModo] = useState<Modo>(() =>
    escribe && intencion ? { tipo: 'editor', id: intencion.tipo === 'ver' ? intencion.id : null } : { tipo: 'lista' },
  );
  const [buscado, setBuscado] = useState<string | null>(null);
  const [filtro, setFiltro] = useState<Filtro>('todos');
  const [categoria, setCategoria] = useState('');
  const [aviso, setAviso] = useState<string | null>(null);

  const productos = datos?.productos ?? SIN_PRODUCTOS;
  const resumen = useMemo(() => resumir(productos), [productos]);
  const leerIndice = usarIndiceBusqueda(productos);

  // Sin permiso de escritura, la intención de ver un producto solo lo busca.
  const textoBuscado = useMemo(
    () => buscado ?? (!escribe && intencion?.tipo === 'ver' ? (productos.find((p) => p.id === intencion.id)?.nombre ?? '') : ''),
    [buscado, escribe, intencion, productos],
  );

  const filas = useMemo(() => {
    const texto = textoParaBuscar(textoBuscado);
    if (filtro === 'todos' && categoria === '' && texto === '') return productos;
    const { tonos } = resumen;
    const indice = texto === '' ? null : leerIndice();
    const quiere = filtro === 'agotados' ? 'rojo' : filtro === 'por-acabarse' ? 'ambar' : null;
    const salida: ArticuloCatalogo[] = [];
    for (let i = 0; i < productos.length; i++) {
      const p = productos[i]!;
      if (quiere !== null && tonos[i] !== quiere) continue;
      if (filtro === 'caducidad' && !p.tieneCaducidad) continue;
      if (categoria !== '' && p.categoriaId !== categoria) continue;
      if (indice && !coincide(indice, i, texto)) continue;
      salida.push(p);
    }
    return salida;
  }, [productos, resumen, filtro, categoria, textoBuscado, leerIndice]);

  const abrir = useCallback((p: ArticuloCatalogo) => setModo({ tipo: 'editor', id: p.id }), []);
  const ivaTexto = datos ? `${textoPorcentaje(datos.iva)}%` : '';

  const columnas = useMemo(() => {
    const lista: ColumnaTabla<ArticuloCatalogo>[] = [
      {
        titulo: 'Producto',
        principal: true,
        celda: (p) => (
          <div className="celda-producto">
            <span>{p.nombre}</span>
            <small>{p.codigo ?? 'Sin código'}</small>
          </div>
        ),
      },
      { titulo: 'Categoría', celda: (p) => p.categoriaNombre ?? '—' },
      { titulo: 'Existencia', derecha: true, celda: (p) => <CeldaExistencia producto={p} /> },
    ];
    if (verCostos)
      lista.push({ titulo: 'Costo', derecha: true, celda: (p) => (p.costoCentavos === null ? '—' : formatearPesos(p.costoCentavos)) });
    lista.push(
      { titulo: 'Precio', derecha: true, celda: (p) => formatearPesos(p.precioCentavos) },
      { titulo: 'IVA', celda: (p) => (p.llevaIva ? ivaTexto : 'Sin IVA') },
      { titulo: 'Estado', celda: (p) => <InsigniaExistencia producto={p} /> },
    );
    if (escribe)
      lista.push({
        titulo: '',
        // El menú no debe abrir también el editor de la fila.
        control: true,
        celda: (p) => (
          <MenuOpciones
            etiqueta={`Opciones de ${p.nombre}`}
            opciones={[
              { texto: 'Editar', alPulsar: () => abrir(p) },
              { texto: 'Dar de baja', peligro: true, alPulsar: () => setModo({ tipo: 'baja', producto: p }) },
            ]}
          />
        ),
      });
    return lista;
  }, [verCostos, escribe, ivaTexto, abrir]);

  if (!datos) return <EstadoCarga fallo={fallo} />;

  const volver = (mensaje?: string) => {
    setModo({ tipo: 'lista' });
    if (mensaje) setAviso(mensaje);
    void recargar();
  };

  if (modo.tipo === 'editor') {
    const producto = modo.id === null ? null : (productos.find((p) => p.id === modo.id) ?? undefined);
    if (producto !== undefined)
      return (
        <FormularioProducto
          contexto={contexto}
          producto={producto}
          catalogos={{ unidades: datos.unidades, categorias: datos.categorias, listas: datos.listas, ivaPuntosBase: datos.iva }}
          alCancelar={() => volver()}
          alTerminar={(m) => volver(m)}
        />
      );
  }

  const hay = productos.length > 0;
  if (modo.tipo === 'importar') return <PantallaImportarProductos contexto={contexto} alVolver={() => volver()} />;
  if (modo.tipo === 'precios' && hay && cambiaPrecios)
    return <PantallaCambiarPrecios contexto={contexto} productos={productos} categorias={datos.categorias} alVolver={(m) => volver(m)} />;
  const { verdes, ambar, rojos, sinCosto } = resumen;

  const puedeConteo = puedeAbrirOpcion(contexto, 'inventario', 'Conteo físico');

  return (
    <div className="inventario-pantalla">
      <AccionesPantalla>
        {puedeConteo && <BotonChico onClick={() => contexto.abrirOpcion?.('inventario', 'Conteo físico')}>Conteo físico</BotonChico>}
        {hay && cambiaPrecios && <BotonChico onClick={() => setModo({ tipo: 'precios' })}>Cambiar precios</BotonChico>}
        {hay && escribe && <BotonChico onClick={() => setModo({ tipo: 'importar' })}>Importar</BotonChico>}
        {hay && escribe && <BotonNuevo onClick={() => setModo({ tipo: 'editor', id: null })}>Nuevo producto</BotonNuevo>}
      </AccionesPantalla>
      {aviso && <AvisoRapido texto={aviso} />}
      {hay && (
        <FilaIndicadores>
          {verCostos && (
            <Indicador
              titulo="Valor del inventario a costo"
              valor={formatearPesos(resumen.valorCosto)}
              nota={sinCosto > 0 ? `${sinCosto} sin costo no suman` : 'Lo que te costó'}
            />
          )}
          {verCostos && (
            <Indicador
              titulo="Valor a precio de venta"
              valor={formatearPesos(resumen.valorPrecio)}
              nota="Si lo vendes todo"
            />
          )}
          <Tarjeta titulo={`Estado de ${textoCuenta(productos.length)}`}>
            <div className="productos-barra" aria-hidden="true">
              <span className="tono-verde" style={{ flexGrow: verdes }} />
              <span className="tono-ambar" style={{ flexGrow: ambar }} />
              <span className="tono-rojo" style={{ flexGrow: rojos }} />
            </div>
            <p>
              {verdes} bien · {ambar} por acabarse · {rojos} agotados
            </p>
          </Tarjeta>
        </FilaIndicadores>
      )}
      <Tabla
        columnas={columnas}
        filas={filas}
        claveFila={claveProducto}
        reusarFilas
        {...(escribe ? { alElegir: abrir } : {})}
        barra={
          <>
            <Segmentos<Filtro>
              etiqueta="Qué productos ver"
              valor={filtro}
              alCambiar={setFiltro}
              opciones={[
                { valor: 'todos', texto: 'Todos', cuenta: productos.length },
                { valor: 'agotados', texto: 'Agotados', cuenta: rojos },
                { valor: 'por-acabarse', texto: 'Por acabarse', cuenta: ambar },
                { valor: 'caducidad', texto: 'Con caducidad', cuenta: resumen.conCaducidad },
              ]}
            />
            {datos.categorias.length > 0 && (
              <CampoSelector
                etiqueta="Categoría"
                valor={categoria}
                alCambiar={setCategoria}
                opciones={[{ valor: '', texto: 'Todas las categorías' }, ...datos.categorias.map((c) => ({ valor: c.id, texto: c.nombre }))]}
              />
            )}
            <CajaBusqueda etiqueta="Nombre o código de barras" value={textoBuscado} onChange={(e) => setBuscado(e.target.value)} />
          </>
        }
        vacio={
          hay ? (
            <Vacio icono={Package} titulo="Ningún producto coincide">
              Prueba con otro nombre o quita los filtros.
            </Vacio>
          ) : (
            <Vacio
              icono={Package}
              titulo="Todavía no hay productos"
              {...(escribe
                ? {
                    accion: (
                      <>
                        <BotonChico variante="principal" onClick={() => setModo({ tipo: 'editor', id: null })}>
                          Agregar el primero
                        </BotonChico>
                        <BotonChico onClick={() => setModo({ tipo: 'importar' })}>Traerlos de Excel</BotonChico>
                      </>
                    ),
                  }
                : {})}
            >
              Con su nombre y su precio ya se puede vender. Lo demás lo completas después.
            </Vacio>
          )
        }
      />
      {modo.tipo === 'baja' && (
        <DialogoBaja contexto={contexto} producto={modo.producto} alCerrar={() => setModo({ tipo: 'lista' })} alTerminar={(m) => volver(m)} />
      )}
    </div>
  );
}
