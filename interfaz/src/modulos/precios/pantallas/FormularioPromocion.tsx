// El formulario de una promoción en una ventana de página: nueva o para
// editar. Al editar no se cambian la clase, el producto, la categoría ni lo
// que lleva el combo.
import { useState } from 'react';
import type { FormEvent, KeyboardEvent } from 'react';
import {
  AlertaError,
  BotonChico,
  BotonesFormulario,
  Campo,
  CampoSelector,
  CuadroAviso,
  ErrorCampo,
  OpcionRadio,
  Ventana,
  envioFormulario,
} from '../../../kit';
import { formatearPesos, interpretarPesos, normalizarBusqueda, ordenarPorNombre } from '../../../nucleo';
import { calcularImporteRenglon } from '../../../nucleo';
import { dependenciasPromociones, type DependenciasPromociones } from '../dependencias';
import {
  formularioDe,
  formularioNuevo,
  leerFormularioPromocion,
  leerPiezas,
  leerPorcentaje,
  rebajaEfectiva,
  type ErroresPromocion,
  type CamposFormularioPromocion as Formulario,
} from '../formularioPromocion';
import { crearPromocion, editarPromocion } from '../operacionesPromociones';
import { limitesPromocion, precioConPorcentaje } from '../reglasPromociones';
import type { ProductoParaPromocion } from '../repositorioPromociones';
import type { AlcancePromocion, ClasePromocion, PromocionConDetalle } from '../tipos';
import type { Contexto } from '../../../contexto';

/** Cuántos productos sugiere el buscador a la vez. */
export const MAXIMO_SUGERENCIAS = 8;

export const notaSoloPorPieza = 'Solo salen productos que se venden por pieza. Si falta uno, ponle su unidad en Inventario → Productos.';

interface ProductoElegible {
  id: string;
  nombre: string;
  codigo?: string | null;
  precioCentavos: number;
}

/** Los productos cuyo nombre y código juntos contienen cada palabra escrita. */
export function buscarProductos<P extends ProductoElegible>(productos: readonly P[], texto: string): P[] {
  const palabras = normalizarBusqueda(texto).split(/\s+/).filter((p) => p !== '');
  if (palabras.length === 0) return [];
  return productos
    .filter((p) => {
      const donde = `${normalizarBusqueda(p.nombre)} ${normalizarBusqueda(p.codigo ?? '')}`;
      return palabras.every((palabra) => donde.includes(palabra));
    })
    .slice(0, MAXIMO_SUGERENCIAS);
}

function SelectorProducto({
  etiqueta,
  productos,
  elegido,
  deshabilitado,
  error,
  alElegir,
}: {
  etiqueta: string;
  productos: readonly ProductoElegible[];
  elegido: ProductoElegible | null;
  deshabilitado?: boolean;
  error?: string | undefined;
  alElegir: (producto: ProductoElegible | null) => void;
}) {
  const [texto, setTexto] = useState('');
  if (elegido)
    return (
      <div className="campo">
        <span className="campo-etiqueta">{etiqueta}</span>
        <div className="precios-elegido">
          <span>
            {elegido.nombre} · {formatearPesos(elegido.precioCentavos)}
          </span>
          {!deshabilitado && (
            <BotonChico variante="enlace" onClick={() => alElegir(null)}>
              Cambiar
            </BotonChico>
          )}
        </div>
        <ErrorCampo>{error}</ErrorCampo>
      </div>
    );
  const sugerencias = buscarProductos(productos, texto);
  return (
    <div className="precios-opciones">
      <Campo
        etiqueta={etiqueta}
        placeholder="Escribe el nombre o el código"
        autoComplete="off"
        value={texto}
        disabled={deshabilitado}
        error={error ?? null}
        onChange={(e) => setTexto(e.target.value)}
        onKeyDown={(e: KeyboardEvent<HTMLInputElement>) => {
          // Enter en el buscador no guarda la promoción.
          if (e.key === 'Enter') e.preventDefault();
        }}
      />
      {sugerencias.length > 0 && (
        <div className="precios-sugerencias" role="listbox" aria-label={`Productos para ${etiqueta}`}>
          {sugerencias.map((p) => (
            <button
              key={p.id}
              type="button"
              role="option"
              aria-selected={false}
              className="precios-sugerencia"
              onClick={() => {
                setTexto('');
                alElegir(p);
              }}
            >
              {p.nombre} · {formatearPesos(p.precioCentavos)}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

const CLASES: readonly { valor: ClasePromocion; titulo: string; descripcion: string }[] = [
  { valor: 'descuento', titulo: 'Descuento', descripcion: 'Un porcentaje o un precio menor por unos días.' },
  { valor: 'lleva_paga', titulo: 'Lleva y paga menos', descripcion: 'Por ejemplo 3x2: lleva 3 y paga 2.' },
  { valor: 'combo', titulo: 'Combo', descripcion: 'Productos distintos juntos a un precio.' },
];

const ALCANCES: readonly { valor: AlcancePromocion; titulo: string }[] = [
  { valor: 'articulo', titulo: 'A un producto' },
  { valor: 'categoria', titulo: 'A una categoría' },
  { valor: 'todo', titulo: 'A toda la tienda' },
];

/** Lo que cuestan sueltos los productos del combo que ya tienen piezas legibles. */
function costoSuelto(f: Formulario, porId: ReadonlyMap<string, ProductoElegible>): number {
  let suma = 0;
  for (const m of f.productos) {
    const q = leerPiezas(m.piezas);
    const p = porId.get(m.articuloId);
    if (q !== null && p) suma += calcularImporteRenglon(q, p.precioCentavos);
  }
  return suma;
}

export function FormularioPromocion({
  contexto,
  promocion,
  productos,
  categorias,
  hoy,
  alCerrar,
  alTerminar,
}: {
  contexto: Contexto;
  /** Null para una nueva. */
  promocion: PromocionConDetalle | null;
  productos: readonly ProductoParaPromocion[];
  categorias: readonly { id: string; nombre: string }[];
  hoy: string;
  alCerrar: () => void;
  alTerminar: (aviso: string) => void;
}) {
  const [f, setF] = useState<Formulario>(() => (promocion ? formularioDe(promocion) : formularioNuevo(hoy)));
  const [errores, setErrores] = useState<ErroresPromocion | null>(null);
  const editando = promocion !== null;
  const cambiar = (cambios: Partial<Formulario>) => setF((anterior) => ({ ...anterior, ...cambios }));

  // Al editar, el producto guardado puede ya no estar en el catálogo vigente.
  const porId = new Map<string, ProductoElegible>(productos.map((p) => [p.id, p]));
  if (promocion?.articuloId && !porId.has(promocion.articuloId))
    porId.set(promocion.articuloId, { id: promocion.articuloId, nombre: promocion.articuloNombre ?? 'Producto', precioCentavos: promocion.articuloPrecioCentavos ?? 0 });
  for (const m of promocion?.productos ?? [])
    if (!porId.has(m.articuloId)) porId.set(m.articuloId, { id: m.articuloId, nombre: m.nombre ?? 'Producto', precioCentavos: 0 });
  const porPieza = productos.filter((p) => !p.permiteFraccion);
  const elegido = f.articuloId === null ? null : (porId.get(f.articuloId) ?? null);

  const { error, ocupado, enviar } = envioFormulario(async () => {
    const lectura = leerFormularioPromocion(f);
    setErrores(lectura.errores);
    if (!lectura.datos) return;
    const accion = contexto.accion;
    const d: DependenciasPromociones = dependenciasPromociones(contexto.adaptador);
    if (promocion) await editarPromocion({ ...accion, promocionId: promocion.id, datos: lectura.datos }, d);
    else await crearPromocion({ ...accion, datos: lectura.datos }, d);
    alTerminar(`Listo. Se guardó la promoción ${lectura.datos.nombre}.`);
  });
  const e = errores?.campos ?? {};

  const rebaja = rebajaEfectiva(f);
  const pb = leerPorcentaje(f.porcentaje);
  const suelto = costoSuelto(f, porId);
  const precioCombo = interpretarPesos(f.precioCombo.trim());
  const yaEnCombo = new Set(f.productos.map((m) => m.articuloId));

  return (
    <Ventana titulo={editando ? 'Editar promoción' : 'Nueva promoción'} pagina alCerrar={alCerrar}>
      <form className="precios-formulario" onSubmit={(ev: FormEvent) => void enviar(ev)} noValidate>
        <Campo
          etiqueta="Nombre"
          ayuda="Lo ven el cajero y el cliente en el ticket. Por ejemplo: Refresco a 10% menos."
          value={f.nombre}
          maxLength={limitesPromocion.nombre}
          error={e.nombre ?? null}
          onChange={(ev) => cambiar({ nombre: ev.target.value })}
        />

        <fieldset className="precios-opciones">
          <legend className="campo-etiqueta">¿Qué clase de promoción?</legend>
          {CLASES.map((c) => (
            <OpcionRadio
              key={c.valor}
              grupo="clase-promocion"
              titulo={c.titulo}
              descripcion={c.descripcion}
              marcada={f.clase === c.valor}
              deshabilitada={editando}
              alElegir={() => cambiar({ clase: c.valor, articuloId: null })}
            />
          ))}
        </fieldset>
        {editando && (
          <CuadroAviso tono="gris">La clase, el producto y lo que lleva no se cambian: para eso anula esta promoción y crea otra.</CuadroAviso>
        )}

        {f.clase === 'descuento' && (
          <>
            <fieldset className="precios-opciones">
              <legend className="campo-etiqueta">¿A qué se aplica?</legend>
              {ALCANCES.map((a) => (
                <OpcionRadio
                  key={a.valor}
                  grupo="alcance-promocion"
                  titulo={a.titulo}
                  marcada={f.alcance === a.valor}
                  deshabilitada={editando}
                  alElegir={() => cambiar({ alcance: a.valor })}
                />
              ))}
            </fieldset>
            {f.alcance === 'articulo' && (
              <SelectorProducto
                etiqueta="Producto"
                productos={productos}
                elegido={elegido}
                deshabilitado={editando}
                error={e.articulo}
                alElegir={(p) => cambiar({ articuloId: p?.id ?? null })}
              />
            )}
            {f.alcance === 'categoria' && (
              <CampoSelector
                etiqueta="Categoría"
                valor={f.categoriaId}
                deshabilitado={editando}
                error={e.categoria ?? null}
                opciones={[{ valor: '', texto: 'Elige una categoría' }, ...ordenarPorNombre(categorias, (c) => c.nombre).map((c) => ({ valor: c.id, texto: c.nombre }))]}
                alCambiar={(categoriaId) => cambiar({ categoriaId })}
              />
            )}
            {f.alcance === 'articulo' && (
              <fieldset className="precios-opciones">
                <legend className="campo-etiqueta">¿Cómo rebaja?</legend>
                <OpcionRadio
                  grupo="rebaja-promocion"
                  titulo="Un porcentaje menos"
                  marcada={rebaja === 'porcentaje'}
                  alElegir={() => cambiar({ rebaja: 'porcentaje' })}
                />
                <OpcionRadio grupo="rebaja-promocion" titulo="A un precio menor" marcada={rebaja === 'precio'} alElegir={() => cambiar({ rebaja: 'precio' })} />
              </fieldset>
            )}
            {rebaja === 'precio' ? (
              <Campo
                etiqueta="Precio con la promoción, por pieza"
                inputMode="decimal"
                autoComplete="off"
                value={f.precio}
                ayuda={elegido ? `Normal: ${formatearPesos(elegido.precioCentavos)}.` : undefined}
                error={e.precio ?? null}
                onChange={(ev) => cambiar({ precio: ev.target.value })}
              />
            ) : (
              <Campo
                etiqueta="Porcentaje de descuento"
                inputMode="decimal"
                autoComplete="off"
                value={f.porcentaje}
                ayuda={
                  f.alcance === 'articulo' && elegido && pb !== null
                    ? `${elegido.nombre} de ${formatearPesos(elegido.precioCentavos)} queda en ${formatearPesos(precioConPorcentaje(elegido.precioCentavos, pb))}.`
                    : undefined
                }
                error={e.porcentaje ?? null}
                onChange={(ev) => cambiar({ porcentaje: ev.target.value })}
              />
            )}
          </>
        )}

        {f.clase === 'lleva_paga' && (
          <>
            <p className="precios-nota">{notaSoloPorPieza}</p>
            <SelectorProducto
              etiqueta="Producto"
              productos={porPieza}
              elegido={elegido}
              deshabilitado={editando}
              error={e.articulo}
              alElegir={(p) => cambiar({ articuloId: p?.id ?? null })}
            />
            <div className="precios-fila">
              <Campo etiqueta="Lleva (piezas)" inputMode="numeric" value={f.lleva} onChange={(ev) => cambiar({ lleva: ev.target.value })} />
              <Campo etiqueta="Paga (piezas)" inputMode="numeric" value={f.paga} onChange={(ev) => cambiar({ paga: ev.target.value })} />
            </div>
            <ErrorCampo>{e.piezas}</ErrorCampo>
          </>
        )}

        {f.clase === 'combo' && (
          <>
            <fieldset className="precios-opciones">
              <legend className="campo-etiqueta">Productos del combo</legend>
              <p className="precios-nota">{notaSoloPorPieza}</p>
              {f.productos.map((m, i) => (
                <div key={m.articuloId} className="precios-miembro">
                  <span className="precios-miembro-nombre">{porId.get(m.articuloId)?.nombre ?? 'Producto'}</span>
                  <Campo
                    etiqueta="Piezas"
                    inputMode="numeric"
                    value={m.piezas}
                    disabled={editando}
                    error={errores?.miembros[i] ?? null}
                    onChange={(ev) =>
                      cambiar({ productos: f.productos.map((x, k) => (k === i ? { ...x, piezas: ev.target.value } : x)) })
                    }
                  />
                  {!editando && (
                    <BotonChico onClick={() => cambiar({ productos: f.productos.filter((_, k) => k !== i) })}>Quitar del combo</BotonChico>
                  )}
                </div>
              ))}
              <ErrorCampo>{e.productos}</ErrorCampo>
              {!editando && f.productos.length < limitesPromocion.productosCombo.maximo && (
                <SelectorProducto
                  etiqueta="Agregar producto"
                  productos={porPieza.filter((p) => !yaEnCombo.has(p.id))}
                  elegido={null}
                  alElegir={(p) => {
                    if (p) cambiar({ productos: [...f.productos, { articuloId: p.id, piezas: '1' }] });
                  }}
                />
              )}
            </fieldset>
            <Campo
              etiqueta="Precio del combo"
              inputMode="decimal"
              autoComplete="off"
              value={f.precioCombo}
              ayuda={`Sueltos cuestan ${formatearPesos(suelto)}${
                precioCombo !== null && precioCombo > 0 && precioCombo < suelto ? `: el cliente ahorra ${formatearPesos(suelto - precioCombo)}` : ''
              }.`}
              error={e.precio ?? null}
              onChange={(ev) => cambiar({ precioCombo: ev.target.value })}
            />
          </>
        )}

        <div className="precios-fila">
          <Campo etiqueta="Primer día" type="date" value={f.inicio} onChange={(ev) => cambiar({ inicio: ev.target.value })} />
          <Campo
            etiqueta="Último día (opcional)"
            type="date"
            min={f.inicio}
            value={f.fin}
            ayuda="Vacío: sigue hasta que la pauses o la anules."
            error={e.fin ?? null}
            onChange={(ev) => cambiar({ fin: ev.target.value })}
          />
        </div>
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Guardar" ocupado={ocupado} alCancelar={alCerrar} />
      </form>
    </Ventana>
  );
}
