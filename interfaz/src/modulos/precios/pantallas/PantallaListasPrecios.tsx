// "Listas de precios": las listas con sus clientes y productos, su alta, cambio
// de nombre y baja, y los precios de una lista producto por producto.
import { useCallback, useMemo, useState } from 'react';
import type { FormEvent } from 'react';
import { ArrowLeft, ListOrdered } from 'lucide-react';
import {
  AlertaError,
  AvisoRapido,
  BotonChico,
  BotonesFormulario,
  BotonNuevo,
  CajaBusqueda,
  Campo,
  CuadroAviso,
  EstadoCarga,
  MenuOpciones,
  Tabla,
  Tarjeta,
  TextoEstado,
  Vacio,
  Ventana,
  VentanaConfirmar,
  cargarDatos,
  envioFormulario,
  fijarTextosPantalla,
  type ColumnaTabla,
} from '../../../kit';
import {
  formatearPesos,
  interpretarPesos,
  normalizarBusqueda,
  puedeEscribir,
  puedeHacer,
  textoPesosEdicion,
} from '../../../nucleo';
import { dependenciasListasPrecios, type DependenciasListasPrecios } from '../dependencias';
import { cambiarPrecioEnLista, crearListaPrecios, darDeBajaListaPrecios, editarListaPrecios } from '../operacionesListas';
import { CLAVE_LISTAS_PRECIOS, LARGO_NOMBRE_LISTA } from '../reglasListas';
import { leerListasConConteo, leerPreciosDeLista } from '../repositorioListas';
import type { ListaConConteo, PrecioDeLista } from '../tipos';
import type { Contexto } from '../../../contexto';
import './precios.css';

/** Cuántos productos se muestran a la vez en los precios de una lista. */
export const MAXIMO_FILAS_PRECIOS = 100;

export const textoNotaListas =
  'Es mayoreo solo para clientes registrados: la lista se asigna en la ficha del cliente y aplica aunque lleve poco. ' +
  'Para el público en general está el precio por cantidad de cada producto.';

export function textoProductosConPrecio(n: number): string {
  return n === 1 ? '1 producto con precio' : `${n} productos con precio`;
}

export function textoClientes(n: number): string {
  return n === 1 ? '1 cliente' : `${n} clientes`;
}

/** Cada palabra buscada debe aparecer en el nombre o el código, sin acentos ni mayúsculas. */
export function filtrarProductos<P extends { nombre: string; codigo: string | null }>(productos: readonly P[], busqueda: string): P[] {
  const palabras = normalizarBusqueda(busqueda).split(/\s+/).filter((p) => p !== '');
  if (palabras.length === 0) return [...productos];
  return productos.filter((p) => {
    const donde = `${normalizarBusqueda(p.nombre)} ${normalizarBusqueda(p.codigo ?? '')}`;
    return palabras.every((palabra) => donde.includes(palabra));
  });
}

function dependencias(c: Contexto): DependenciasListasPrecios {
  return dependenciasListasPrecios(c.adaptador);
}

type Dialogo = { tipo: 'lista'; lista: ListaConConteo | null } | { tipo: 'baja'; lista: ListaConConteo };

interface PropsDialogo {
  contexto: Contexto;
  alCerrar: () => void;
  alTerminar: (aviso: string) => void;
}

function DialogoLista({ contexto, lista, alCerrar, alTerminar }: PropsDialogo & { lista: ListaConConteo | null }) {
  const [nombre, setNombre] = useState(lista?.nombre ?? '');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    const accion = contexto.accion;
    if (lista) await editarListaPrecios({ ...accion, listaPreciosId: lista.id, datos: { nombre } }, dependencias(contexto));
    else await crearListaPrecios({ ...accion, datos: { nombre } }, dependencias(contexto));
    alTerminar(`Listo. Se guardó la lista ${nombre.trim()}.`);
  });
  return (
    <Ventana titulo={lista ? 'Editar lista' : 'Nueva lista'} pagina alCerrar={alCerrar}>
      <form className="precios-formulario" onSubmit={(e: FormEvent) => void enviar(e)}>
        <Campo
          etiqueta="Nombre"
          ayuda="Por ejemplo: Clientes frecuentes, Tienditas, Fondas."
          value={nombre}
          maxLength={LARGO_NOMBRE_LISTA}
          onChange={(e) => setNombre(e.target.value)}
        />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Guardar" ocupado={ocupado} deshabilitado={nombre.trim() === ''} alCancelar={alCerrar} />
      </form>
    </Ventana>
  );
}

function DialogoBaja({ contexto, lista, alCerrar, alTerminar }: PropsDialogo & { lista: ListaConConteo }) {
  const [motivo, setMotivo] = useState('');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    const accion = contexto.accion;
    await darDeBajaListaPrecios({ ...accion, listaPreciosId: lista.id, motivo }, dependencias(contexto));
    alTerminar(`Listo. Se dio de baja la lista ${lista.nombre}.`);
  });
  const conClientes = lista.clientes > 0;
  return (
    <VentanaConfirmar titulo={`¿Dar de baja la lista ${lista.nombre}?`} alCerrar={alCerrar}>
      <form className="precios-formulario" onSubmit={(e: FormEvent) => void enviar(e)}>
        {conClientes && (
          <CuadroAviso tono="ambar">
            {lista.clientes === 1 ? 'Un cliente tiene esta lista.' : `${lista.clientes} clientes tienen esta lista.`} Primero cámbialos a otra en su
            ficha.
          </CuadroAviso>
        )}
        <Campo etiqueta="Motivo" value={motivo} onChange={(e) => setMotivo(e.target.value)} />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario
          texto="Dar de baja"
          peligro
          ocupado={ocupado}
          deshabilitado={motivo.trim() === '' || conClientes}
          alCancelar={alCerrar}
        />
      </form>
    </VentanaConfirmar>
  );
}

/** El precio de un producto en la lista: un formulario chico por celda. */
function CeldaPrecio({
  contexto,
  lista,
  producto,
  puedeCambiar,
  alGuardar,
}: {
  contexto: Contexto;
  lista: ListaConConteo;
  producto: PrecioDeLista;
  puedeCambiar: boolean;
  alGuardar: (aviso: string) => Promise<void>;
}) {
  const inicial = producto.precioListaCentavos === null ? '' : textoPesosEdicion(producto.precioListaCentavos);
  const [texto, setTexto] = useState(inicial);
  const [ilegible, setIlegible] = useState(false);
  const recortado = texto.trim();
  const cambio = recortado !== inicial;
  const leido = recortado === '' ? null : interpretarPesos(recortado);

  const { error, ocupado, enviar } = envioFormulario(async () => {
    if (recortado !== '' && leido === null) {
      setIlegible(true);
      return;
    }
    const accion = contexto.accion;
    await cambiarPrecioEnLista({ ...accion, listaPreciosId: lista.id, articuloId: producto.articuloId, precioCentavos: leido }, dependencias(contexto));
    await alGuardar(
      leido === null ? `Listo. ${producto.nombre} ya no tiene precio en la lista.` : `Listo. ${producto.nombre} queda a ${formatearPesos(leido)}.`,
    );
  });

  const textoError = ilegible ? 'Escribe el precio con números, como 16.50.' : error;
  const noRebaja = !textoError && leido !== null && leido >= producto.precioNormalCentavos;
  return (
    <form className="precios-celda" onSubmit={(e: FormEvent) => void enviar(e)} noValidate>
      <div className="precios-celda-fila">
        <input
          className="campo-entrada campo-relieve precios-celda-entrada"
          aria-label={`Precio de ${producto.nombre} en la lista`}
          placeholder="Normal"
          inputMode="decimal"
          autoComplete="off"
          value={texto}
          disabled={!puedeCambiar}
          aria-invalid={textoError ? true : undefined}
          onChange={(e) => {
            setTexto(e.target.value);
            setIlegible(false);
          }}
        />
        {puedeCambiar && cambio && (
          <BotonChico type="submit" variante={recortado === '' ? 'normal' : 'principal'} ocupado={ocupado}>
            {recortado === '' ? 'Quitar' : 'Guardar'}
          </BotonChico>
        )}
      </div>
      {textoError && <p className="precios-celda-error" role="alert">{textoError}</p>}
      {noRebaja && <p className="precios-celda-nota">No es menos que el normal: se cobrará el normal.</p>}
    </form>
  );
}

function PreciosDeLista({ contexto, lista, alVolver }: { contexto: Contexto; lista: ListaConConteo; alVolver: () => void }) {
  const { adaptador } = contexto;
  const negocioId = contexto.negocio.id;
  fijarTextosPantalla({ titulo: lista.nombre });
  const cargador = useCallback(() => leerPreciosDeLista(adaptador, negocioId, lista.id), [adaptador, negocioId, lista.id]);
  const { datos, fallo, recargar } = cargarDatos(cargador);
  const [busqueda, setBusqueda] = useState('');
  const [aviso, setAviso] = useState<{ texto: string; n: number } | null>(null);
  const puedeCambiar = puedeEscribir(contexto.permisos, CLAVE_LISTAS_PRECIOS) && puedeHacer(contexto.permisos, 'cambiar_precios');
  const encontrados = useMemo(() => filtrarProductos(datos ?? [], busqueda), [datos, busqueda]);

  const alGuardar = async (texto: string) => {
    setAviso((a) => ({ texto, n: (a?.n ?? 0) + 1 }));
    await recargar();
  };

  const columnas: ColumnaTabla<PrecioDeLista>[] = [
    {
      titulo: 'Producto',
      principal: true,
      celda: (p) => (
        <span className="precios-producto">
          <span>{p.nombre}</span>
          <span className="precios-codigo">{p.codigo ?? 'Sin código'}</span>
        </span>
      ),
    },
    { titulo: 'Precio normal', derecha: true, celda: (p) => formatearPesos(p.precioNormalCentavos) },
    {
      titulo: `Precio en ${lista.nombre}`,
      ancho: 260,
      celda: (p) => (
        <CeldaPrecio
          // Al guardar se vuelve a leer: la celda empieza otra vez desde el precio guardado.
          key={`${p.articuloId}:${String(p.precioListaCentavos)}`}
          contexto={contexto}
          lista={lista}
          producto={p}
          puedeCambiar={puedeCambiar}
          alGuardar={alGuardar}
        />
      ),
    },
  ];

  return (
    <div className="precios-pantalla">
      <div>
        <BotonChico icono={ArrowLeft} onClick={alVolver}>
          Volver a las listas
        </BotonChico>
      </div>
      {!puedeCambiar && <CuadroAviso tono="gris">Solo los cambia quien pueda cambiar precios.</CuadroAviso>}
      {!datos ? (
        <>
          <EstadoCarga fallo={fallo} />
          {fallo && <BotonChico onClick={() => void recargar()}>Intentar de nuevo</BotonChico>}
        </>
      ) : (
        <Tabla
          columnas={columnas}
          filas={encontrados.slice(0, MAXIMO_FILAS_PRECIOS)}
          claveFila={(p) => p.articuloId}
          barra={<CajaBusqueda etiqueta="Buscar producto" value={busqueda} onChange={(e) => setBusqueda(e.target.value)} />}
          pie={
            encontrados.length > MAXIMO_FILAS_PRECIOS ? (
              <p className="precios-nota">
                Se muestran {MAXIMO_FILAS_PRECIOS} de {encontrados.length}. Escribe para encontrar los demás.
              </p>
            ) : undefined
          }
        />
      )}
      {aviso && <AvisoRapido key={aviso.n} texto={aviso.texto} />}
    </div>
  );
}

export function PantallaListasPrecios({ contexto }: { contexto: Contexto }) {
  const { adaptador } = contexto;
  const negocioId = contexto.negocio.id;
  const cargador = useCallback(() => leerListasConConteo(adaptador, negocioId), [adaptador, negocioId]);
  const { datos, fallo, recargar } = cargarDatos(cargador);
  const [dialogo, setDialogo] = useState<Dialogo | null>(null);
  const [viendo, setViendo] = useState<ListaConConteo | null>(null);
  // La clave vuelve a montar el aviso: dos éxitos con el mismo texto se ven los dos.
  const [aviso, setAviso] = useState<{ texto: string; n: number } | null>(null);
  const escribe = puedeEscribir(contexto.permisos, CLAVE_LISTAS_PRECIOS);

  const cerrar = () => setDialogo(null);
  const terminar = (texto: string) => {
    setDialogo(null);
    setAviso((a) => ({ texto, n: (a?.n ?? 0) + 1 }));
    void recargar();
  };
  const propsDialogo = { contexto, alCerrar: cerrar, alTerminar: terminar };

  if (viendo)
    return (
      <PreciosDeLista
        contexto={contexto}
        lista={viendo}
        alVolver={() => {
          setViendo(null);
          void recargar();
        }}
      />
    );

  if (!datos)
    return (
      <div className="precios-pantalla">
        <EstadoCarga fallo={fallo} />
        {fallo && <BotonChico onClick={() => void recargar()}>Intentar de nuevo</BotonChico>}
      </div>
    );

  const nueva = () => setDialogo({ tipo: 'lista', lista: null });
  return (
    <div className="precios-pantalla">
      {escribe && datos.length > 0 && <BotonNuevo onClick={nueva}>Nueva lista</BotonNuevo>}
      {datos.length === 0 ? (
        <Vacio
          icono={ListOrdered}
          titulo="Todavía no hay listas"
          accion={
            escribe ? (
              <BotonChico variante="principal" onClick={nueva}>
                Crear la primera
              </BotonChico>
            ) : undefined
          }
        >
          Crea una, por ejemplo “Clientes frecuentes”, y ponle precio a los productos que quieras. Los que no tengan precio en la lista se cobran
          normal.
        </Vacio>
      ) : (
        <div className="precios-tarjetas">
          {datos.map((lista) => (
            <Tarjeta
              key={lista.id}
              titulo={lista.nombre}
              accion={
                escribe ? (
                  <MenuOpciones
                    etiqueta={`Opciones de ${lista.nombre}`}
                    opciones={[
                      { texto: 'Cambiar nombre', alPulsar: () => setDialogo({ tipo: 'lista', lista }) },
                      { texto: 'Dar de baja', peligro: true, alPulsar: () => setDialogo({ tipo: 'baja', lista }) },
                    ]}
                  />
                ) : undefined
              }
            >
              <div className="precios-insignias">
                <TextoEstado tono="azul">{textoProductosConPrecio(lista.productos)}</TextoEstado>
                <TextoEstado tono="gris">{textoClientes(lista.clientes)}</TextoEstado>
              </div>
              <div>
                <BotonChico onClick={() => setViendo(lista)}>Ver precios</BotonChico>
              </div>
            </Tarjeta>
          ))}
        </div>
      )}
      <p className="precios-nota">{textoNotaListas}</p>
      {dialogo?.tipo === 'lista' && <DialogoLista {...propsDialogo} lista={dialogo.lista} />}
      {dialogo?.tipo === 'baja' && <DialogoBaja {...propsDialogo} lista={dialogo.lista} />}
      {aviso && <AvisoRapido key={aviso.n} texto={aviso.texto} />}
    </div>
  );
}
