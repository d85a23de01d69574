// El editor de un producto: datos, cómo se compra, a cuánto se vende y su
// inventario, en una sola página que guarda todo de una vez. Cada sección vive en su archivo.
import { useMemo, useRef, useState } from 'react';
import type { FormEvent } from 'react';
import { AlertaError, BotonChico, EncabezadoPantalla, envioFormulario } from '../../../kit';
import { ErrorDominio, puedeHacer, textoPorcentaje } from '../../../nucleo';
import type { Contexto } from '../../../contexto';
import type { ArticuloCatalogo } from '../catalogo';
import { dependenciasProducto } from '../dependencias';
import {
  creadorDeClaves,
  cuantasUnidad,
  datosDeFormularioProducto,
  estadoInicialProducto,
  palabraUnidad,
  pluralUnidad,
  resumenFormularioProducto,
  unidadPorOmision,
  type EstadoFormularioProducto,
} from '../formularioProducto';
import { guardarProductoEditado } from '../productoEditado';
import type { CatalogosEditor, PropsSeccionProducto, UnidadEditor } from './piezasProducto';
import { SeccionCompraProducto } from './SeccionCompraProducto';
import { SeccionDatosProducto } from './SeccionDatosProducto';
import { SeccionInventarioProducto } from './SeccionInventarioProducto';
import { SeccionVentaProducto } from './SeccionVentaProducto';
import './formularioProducto.css';

export { AvisoGanancia, CasillaConNota, GananciaCorta, type CatalogosEditor, type UnidadEditor } from './piezasProducto';

const SECCIONES = [
  ['producto-datos', 'Datos del producto'],
  ['producto-compra', '¿Cómo lo compras?'],
  ['producto-venta', '¿A cuánto lo vendes?'],
  ['producto-inventario', 'Inventario'],
] as const;

export function FormularioProducto({
  contexto,
  producto,
  catalogos,
  alCancelar,
  alTerminar,
}: {
  contexto: Contexto;
  producto: ArticuloCatalogo | null;
  catalogos: CatalogosEditor;
  alCancelar: () => void;
  alTerminar: (mensaje: string) => void;
}) {
  const claves = useRef(creadorDeClaves()).current;
  const [unidades, setUnidades] = useState<UnidadEditor[]>(() => [...catalogos.unidades]);
  const [estado, setEstado] = useState<EstadoFormularioProducto>(() =>
    estadoInicialProducto(producto, unidadPorOmision(catalogos.unidades), claves),
  );
  const [errores, setErrores] = useState<Record<string, string>>({});

  const cambiar = (cambios: Partial<EstadoFormularioProducto>) => setEstado((e) => ({ ...e, ...cambios }));
  const cambiarCaja = (cambios: Partial<EstadoFormularioProducto['caja']>) => setEstado((e) => ({ ...e, caja: { ...e.caja, ...cambios } }));
  const resumen = useMemo(() => resumenFormularioProducto(estado), [estado]);

  const unidad = unidades.find((u) => u.id === estado.unidadId) ?? null;
  const palabra = palabraUnidad(unidad);
  const plural = pluralUnidad(palabra);
  const cuantas = cuantasUnidad(palabra);
  const nuevo = producto === null;
  const preciosBloqueados = !nuevo && !puedeHacer(contexto.permisos, 'cambiar_precios');
  const iva = textoPorcentaje(catalogos.ivaPuntosBase);

  const { error, ocupado, enviar } = envioFormulario(async () => {
    const r = datosDeFormularioProducto(estado, { permiteFraccion: unidad?.permiteFraccion ?? true });
    setErrores(r.errores);
    if (!r.guardado) throw new ErrorDominio('revisar_campos', 'Hay campos por corregir');
    await guardarProductoEditado({ ...contexto.accion, articuloId: producto?.id ?? null, ...r.guardado }, dependenciasProducto(contexto.adaptador));
    const nombre = estado.nombre.trim();
    alTerminar(nuevo ? `Listo. Se agregó ${nombre}.` : `Listo. Se guardó ${nombre}.`);
  });

  const irA = (id: string) => document.getElementById(id)?.scrollIntoView?.({ behavior: 'smooth' });

  const seccion: PropsSeccionProducto = { estado, errores, resumen, cambiar, cambiarCaja, unidad, palabra, plural, cuantas };

  return (
    <EncabezadoPantalla titulo={nuevo ? 'Nuevo producto' : producto.nombre}>
      <div className="producto-editor">
        <nav className="producto-navegacion" aria-label="En este formulario">
          <p>En este formulario</p>
          <ol>
            {SECCIONES.map(([id, titulo], i) => (
              <li key={id}>
                <button type="button" onClick={() => irA(id)}>
                  {i + 1}. {titulo}
                </button>
              </li>
            ))}
          </ol>
        </nav>
        <form noValidate className="producto-formulario" onSubmit={(e: FormEvent) => void enviar(e)}>
          {error && <AlertaError>{error}</AlertaError>}

          <SeccionDatosProducto
            contexto={contexto}
            producto={producto}
            categorias={catalogos.categorias}
            unidades={unidades}
            alAgregarUnidad={(u) => {
              setUnidades((lista) => [...lista, u]);
              cambiar({ unidadId: u.id });
            }}
            estado={estado}
            cambiar={cambiar}
          />
          <SeccionCompraProducto {...seccion} />
          <SeccionVentaProducto {...seccion} listas={catalogos.listas} preciosBloqueados={preciosBloqueados} iva={iva} claves={claves} />
          <SeccionInventarioProducto {...seccion} producto={producto} />

          <div className="producto-pie">
            <BotonChico variante="principal" type="submit" disabled={estado.nombre.trim() === '' || ocupado}>
              {nuevo ? 'Agregar producto' : 'Guardar cambios'}
            </BotonChico>
            <BotonChico onClick={alCancelar}>Cancelar</BotonChico>
          </div>
        </form>
      </div>
    </EncabezadoPantalla>
  );
}
