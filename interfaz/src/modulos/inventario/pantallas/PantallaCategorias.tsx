// "Categorías y unidades": las dos listas del catálogo con sus diálogos de
// alta, cambio y baja. Sin permiso de escritura solo se ven.
import { useCallback, useState } from 'react';
import type { FormEvent } from 'react';
import { Plus, Tags } from 'lucide-react';
import {
  AlertaError,
  AvisoRapido,
  BotonChico,
  BotonesFormulario,
  BotonNuevo,
  Campo,
  CuadroAviso,
  EstadoCarga,
  FichaIniciales,
  FilaLista,
  MenuOpciones,
  Tabla,
  Tarjeta,
  Ventana,
  VentanaConfirmar,
  Vacio,
  cargarDatos,
  envioFormulario,
  type ColumnaTabla,
} from '../../../kit';
import { ordenarPorNombre, puedeEscribir, type ContextoAccion } from '../../../nucleo';
import type { Contexto } from '../../../contexto';
import {
  CLAVE_CATEGORIAS,
  crearCategoria,
  crearUnidad,
  darDeBajaCategoria,
  darDeBajaUnidad,
  editarCategoria,
  editarUnidad,
} from '../categorias';
import { dependenciasCatalogo, type DependenciasCatalogo } from '../dependencias';
import { LARGO_ABREVIATURA, LARGO_NOMBRE_CATEGORIA, LARGO_NOMBRE_UNIDAD } from '../reglas';
import { listarCategorias, listarUnidades } from '../repositorio';
import type { CategoriaListada, UnidadListada } from '../tipos';
import './inventario.css';

export function textoProductos(n: number): string {
  return n === 1 ? '1 producto' : `${n} productos`;
}

export function textoComoSeVende(permiteFraccion: boolean): string {
  return permiteFraccion ? 'Acepta decimales: 0.250' : 'Se vende de 1 en 1';
}

type Dialogo =
  | { tipo: 'categoria'; categoria: CategoriaListada | null }
  | { tipo: 'unidad'; unidad: UnidadListada | null }
  | { tipo: 'baja'; clase: 'categoria' | 'unidad'; id: string; nombre: string };

interface PropsDialogo {
  contexto: Contexto;
  alCerrar: () => void;
  alTerminar: (aviso: string) => void;
}

function usarOperacion(contexto: Contexto, operacion: (accion: ContextoAccion, d: DependenciasCatalogo) => Promise<string>, alTerminar: (aviso: string) => void) {
  return envioFormulario(async () => {
    const aviso = await operacion(contexto.accion, dependenciasCatalogo(contexto.adaptador));
    alTerminar(aviso);
  });
}

function DialogoCategoria({ contexto, categoria, alCerrar, alTerminar }: PropsDialogo & { categoria: CategoriaListada | null }) {
  const [nombre, setNombre] = useState(categoria?.nombre ?? '');
  const { error, ocupado, enviar } = usarOperacion(
    contexto,
    async (accion, d) => {
      if (categoria) await editarCategoria({ ...accion, categoriaId: categoria.id, nombre }, d);
      else await crearCategoria({ ...accion, nombre }, d);
      return `Listo. Se guardó ${nombre.trim()}.`;
    },
    alTerminar,
  );
  return (
    <Ventana titulo={categoria ? 'Cambiar nombre' : 'Nueva categoría'} alCerrar={alCerrar}>
      <form className="inventario-formulario" onSubmit={(e: FormEvent) => void enviar(e)}>
        <Campo etiqueta="Nombre" value={nombre} maxLength={LARGO_NOMBRE_CATEGORIA} onChange={(e) => setNombre(e.target.value)} />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Guardar" ocupado={ocupado} deshabilitado={nombre.trim() === ''} alCancelar={alCerrar} />
      </form>
    </Ventana>
  );
}

export const avisoFraccionesEnUso =
  'Tiene productos, y alguno puede tener fracciones en existencias. Para venderla solo en enteros, primero cambia esos productos a otra unidad.';

function DialogoUnidad({ contexto, unidad, alCerrar, alTerminar }: PropsDialogo & { unidad: UnidadListada | null }) {
  const [nombre, setNombre] = useState(unidad?.nombre ?? '');
  const [abreviatura, setAbreviatura] = useState(unidad?.abreviatura ?? '');
  const [fraccion, setFraccion] = useState(unidad?.permiteFraccion ?? false);
  const { error, ocupado, enviar } = usarOperacion(
    contexto,
    async (accion, d) => {
      const datos = { nombre, abreviatura, permiteFraccion: fraccion };
      if (unidad) {
        await editarUnidad({ ...accion, ...datos, unidadId: unidad.id }, d);
        return `Listo. Se guardó ${nombre.trim()}.`;
      }
      await crearUnidad({ ...accion, ...datos }, d);
      return `Listo. Se agregó ${nombre.trim()}.`;
    },
    alTerminar,
  );
  const fraccionesEnUso = unidad !== null && unidad.permiteFraccion && unidad.productos > 0 && !fraccion;
  return (
    <Ventana titulo={unidad ? 'Editar unidad' : 'Nueva unidad'} alCerrar={alCerrar}>
      <form className="inventario-formulario" onSubmit={(e: FormEvent) => void enviar(e)}>
        <Campo etiqueta="Nombre" value={nombre} maxLength={LARGO_NOMBRE_UNIDAD} onChange={(e) => setNombre(e.target.value)} />
        <Campo
          etiqueta="Abreviatura"
          ayuda="Como sale en el ticket, por ejemplo: cos."
          value={abreviatura}
          maxLength={LARGO_ABREVIATURA}
          onChange={(e) => setAbreviatura(e.target.value)}
        />
        <label className="inventario-casilla">
          <input type="checkbox" checked={fraccion} onChange={(e) => setFraccion(e.target.checked)} />
          <span>Se vende en fracciones, como 0.5</span>
        </label>
        {fraccionesEnUso && <CuadroAviso tono="ambar">{avisoFraccionesEnUso}</CuadroAviso>}
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario
          texto={unidad ? 'Guardar' : 'Agregar unidad'}
          ocupado={ocupado}
          deshabilitado={nombre.trim() === '' || abreviatura.trim() === '' || fraccionesEnUso}
          alCancelar={alCerrar}
        />
      </form>
    </Ventana>
  );
}

function DialogoBaja({
  contexto,
  clase,
  id,
  nombre,
  alCerrar,
  alTerminar,
}: PropsDialogo & { clase: 'categoria' | 'unidad'; id: string; nombre: string }) {
  const [motivo, setMotivo] = useState('');
  const { error, ocupado, enviar } = usarOperacion(
    contexto,
    async (accion, d) => {
      if (clase === 'categoria') await darDeBajaCategoria({ ...accion, categoriaId: id, motivo }, d);
      else await darDeBajaUnidad({ ...accion, unidadId: id, motivo }, d);
      return `Listo. Se dio de baja ${nombre}.`;
    },
    alTerminar,
  );
  return (
    <VentanaConfirmar titulo={`¿Dar de baja ${nombre}?`} alCerrar={alCerrar}>
      <form className="inventario-formulario" onSubmit={(e: FormEvent) => void enviar(e)}>
        <Campo etiqueta="Motivo" value={motivo} onChange={(e) => setMotivo(e.target.value)} />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Dar de baja" peligro ocupado={ocupado} deshabilitado={motivo.trim() === ''} alCancelar={alCerrar} />
      </form>
    </VentanaConfirmar>
  );
}

export function PantallaCategorias({ contexto }: { contexto: Contexto }) {
  const { adaptador } = contexto;
  const negocioId = contexto.negocio.id;
  const cargador = useCallback(
    async () => {
      const [categorias, unidades] = await Promise.all([listarCategorias(adaptador, negocioId), listarUnidades(adaptador, negocioId)]);
      // La base las da sin distinguir mayúsculas; en pantalla van en orden de nombre en español.
      return { categorias: ordenarPorNombre(categorias, (c) => c.nombre), unidades: ordenarPorNombre(unidades, (u) => u.nombre) };
    },
    [adaptador, negocioId],
  );
  const { datos, fallo, recargar } = cargarDatos(cargador);
  const [dialogo, setDialogo] = useState<Dialogo | null>(null);
  // La clave vuelve a montar el aviso: dos éxitos con el mismo texto se ven los dos.
  const [aviso, setAviso] = useState<{ texto: string; n: number } | null>(null);
  const escribe = puedeEscribir(contexto.permisos, CLAVE_CATEGORIAS);

  const cerrar = () => setDialogo(null);
  const terminar = (texto: string) => {
    setDialogo(null);
    setAviso((a) => ({ texto, n: (a?.n ?? 0) + 1 }));
    void recargar();
  };
  const propsDialogo = { contexto, alCerrar: cerrar, alTerminar: terminar };

  if (!datos)
    return (
      <div className="inventario-pantalla">
        <EstadoCarga fallo={fallo} />
        {fallo && (
          <BotonChico onClick={() => void recargar()}>Intentar de nuevo</BotonChico>
        )}
      </div>
    );

  const columnas: ColumnaTabla<UnidadListada>[] = [
    { titulo: 'Unidad', principal: true, celda: (u) => u.nombre },
    { titulo: 'Abreviatura', celda: (u) => u.abreviatura },
    { titulo: 'Cómo se vende', celda: (u) => textoComoSeVende(u.permiteFraccion) },
    { titulo: 'Se usa en', celda: (u) => textoProductos(u.productos) },
  ];
  if (escribe)
    columnas.push({
      titulo: '',
      ancho: 48,
      derecha: true,
      celda: (u) => (
        <MenuOpciones
          etiqueta={`Opciones de ${u.nombre}`}
          opciones={[
            { texto: 'Editar', alPulsar: () => setDialogo({ tipo: 'unidad', unidad: u }) },
            { texto: 'Dar de baja', peligro: true, alPulsar: () => setDialogo({ tipo: 'baja', clase: 'unidad', id: u.id, nombre: u.nombre }) },
          ]}
        />
      ),
    });

  return (
    <div className="inventario-pantalla">
      {escribe && <BotonNuevo onClick={() => setDialogo({ tipo: 'categoria', categoria: null })}>Nueva categoría</BotonNuevo>}
      <Tarjeta titulo="Categorías" subtitulo="Para agrupar en la terminal y en los reportes">
        {datos.categorias.length === 0 ? (
          <Vacio icono={Tags} titulo="Todavía no hay. Agrega una, como Bebidas o Limpieza." />
        ) : (
          <div className="inventario-lista">
            {datos.categorias.map((c) => (
              <FilaLista key={c.id} inicio={<FichaIniciales nombre={c.nombre} />} titulo={c.nombre} detalle={textoProductos(c.productos)}>
                {escribe && (
                  <MenuOpciones
                    etiqueta={`Opciones de ${c.nombre}`}
                    opciones={[
                      { texto: 'Cambiar nombre', alPulsar: () => setDialogo({ tipo: 'categoria', categoria: c }) },
                      {
                        texto: 'Dar de baja',
                        peligro: true,
                        alPulsar: () => setDialogo({ tipo: 'baja', clase: 'categoria', id: c.id, nombre: c.nombre }),
                      },
                    ]}
                  />
                )}
              </FilaLista>
            ))}
          </div>
        )}
      </Tarjeta>
      <Tarjeta
        titulo="Unidades de venta"
        accion={
          escribe && (
            <BotonChico icono={Plus} onClick={() => setDialogo({ tipo: 'unidad', unidad: null })}>
              Nueva unidad
            </BotonChico>
          )
        }
      >
        <Tabla columnas={columnas} filas={datos.unidades} claveFila={(u) => u.id} />
      </Tarjeta>
      {dialogo?.tipo === 'categoria' && <DialogoCategoria {...propsDialogo} categoria={dialogo.categoria} />}
      {dialogo?.tipo === 'unidad' && <DialogoUnidad {...propsDialogo} unidad={dialogo.unidad} />}
      {dialogo?.tipo === 'baja' && <DialogoBaja {...propsDialogo} clase={dialogo.clase} id={dialogo.id} nombre={dialogo.nombre} />}
      {aviso && <AvisoRapido key={aviso.n} texto={aviso.texto} />}
    </div>
  );
}
