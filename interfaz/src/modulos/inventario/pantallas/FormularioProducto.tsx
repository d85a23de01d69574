// El editor de un producto: datos, cómo se compra, a cuánto se vende y su
// inventario, en una sola página que guarda todo de una vez.
import { useMemo, useRef, useState } from 'react';
import type { FormEvent, KeyboardEvent, ReactNode } from 'react';
import { Plus, X } from 'lucide-react';
import { AlertaError, BotonChico, Campo, CampoSelector, EncabezadoPantalla, OpcionRadio, envioFormulario } from '../../../kit';
import {
  ErrorDominio,
  armarContextoAccion,
  formatearCantidad,
  formatearPesos,
  puedeEscribir,
  puedeHacer,
  textoPorcentaje,
  type ContextoAccion,
} from '../../../nucleo';
import type { ArticuloCatalogo } from '../catalogo';
import { textoExistenciaEnPaquetes } from '../catalogo';
import { CLAVE_CATEGORIAS, crearUnidad } from '../categorias';
import { dependenciasCatalogo, dependenciasProducto, type DependenciasProducto } from '../dependencias';
import {
  creadorDeClaves,
  cuantasUnidad,
  datosDeFormularioProducto,
  estadoInicialProducto,
  palabraUnidad,
  pluralUnidad,
  resumenFormularioProducto,
  sueltasUnidad,
  unidadPorOmision,
  type EstadoFormularioProducto,
} from '../formularioProducto';
import type { ContextoCatalogo } from './PantallaCategorias';
import { guardarProductoEditado } from '../productoEditado';
import {
  LARGO_ABREVIATURA,
  LARGO_CODIGO,
  LARGO_NOMBRE_ARTICULO,
  LARGO_NOMBRE_PRESENTACION,
  LARGO_NOMBRE_UNIDAD,
  MAXIMO_ESCALONES,
  type Ganancia,
} from '../reglas';
import type { ListaPrecios } from '../tipos';
import './formularioProducto.css';

export interface ContextoEditorProducto extends ContextoCatalogo {
  dependenciasProducto?: DependenciasProducto;
}

export interface UnidadEditor {
  id: string;
  nombre: string;
  abreviatura: string;
  permiteFraccion: boolean;
}

export interface CatalogosEditor {
  unidades: readonly UnidadEditor[];
  categorias: readonly { id: string; nombre: string }[];
  listas: readonly Pick<ListaPrecios, 'id' | 'nombre'>[];
  ivaPuntosBase: number;
}

async function contextoAccion(c: ContextoCatalogo): Promise<ContextoAccion> {
  const leerId = async () => {
    const [fila] = await c.adaptador.consultar("SELECT valor FROM ajuste_dispositivo WHERE clave = 'dispositivo_id'");
    if (typeof fila?.valor !== 'string' || fila.valor === '') throw new Error('Esta computadora no tiene id guardado');
    return fila.valor;
  };
  return armarContextoAccion(c, c.obtenerIdDispositivo ?? leerId);
}

// ------------------------------------------------------------ piezas

function textoPorcentajeGanancia(g: Ganancia): string | null {
  if (g.porcentajePuntosBase === null) return null;
  const p = g.porcentajePuntosBase;
  return `${p < 0 ? '-' : ''}${textoPorcentaje(Math.abs(p))}%`;
}

export function AvisoGanancia({ ganancia, por, sinCosto }: { ganancia: Ganancia | null; por: string; sinCosto: string }) {
  let contenido: ReactNode;
  if (ganancia === null) contenido = sinCosto;
  else if (ganancia.gananciaCentavos < 0)
    contenido = (
      <>
        Pierdes {formatearPesos(-ganancia.gananciaCentavos)} por <strong>{por}</strong>. Lo vendes abajo de lo que te cuesta.
      </>
    );
  else if (ganancia.gananciaCentavos === 0) contenido = 'No ganas nada: lo vendes a lo que te cuesta.';
  else {
    const porcentaje = textoPorcentajeGanancia(ganancia);
    contenido = (
      <>
        Ganas {formatearPesos(ganancia.gananciaCentavos)} por <strong>{por}</strong>
        {porcentaje !== null && ` · ${porcentaje} sobre lo que te cuesta`}
      </>
    );
  }
  return <p className="producto-ganancia">{contenido}</p>;
}

export function GananciaCorta({ ganancia, sinCosto, vacio }: { ganancia: Ganancia | null; sinCosto: boolean; vacio: boolean }) {
  if (vacio) return null;
  let texto: string | null = null;
  if (ganancia === null) texto = sinCosto ? 'Sin costo: no se ve la ganancia.' : null;
  else if (ganancia.gananciaCentavos < 0) texto = `Pierdes ${formatearPesos(-ganancia.gananciaCentavos)}`;
  else if (ganancia.gananciaCentavos === 0) texto = 'No ganas';
  else {
    const porcentaje = textoPorcentajeGanancia(ganancia);
    texto = `Ganas ${formatearPesos(ganancia.gananciaCentavos)}${porcentaje !== null ? ` (${porcentaje})` : ''}`;
  }
  return texto === null ? null : <span className="producto-ganancia-corta">{texto}</span>;
}

export function CasillaConNota({
  marcada,
  alCambiar,
  titulo,
  nota,
}: {
  marcada: boolean;
  alCambiar: (marcada: boolean) => void;
  titulo: ReactNode;
  nota: ReactNode;
}) {
  return (
    <label className="casilla-con-nota">
      <input type="checkbox" checked={marcada} onChange={(e) => alCambiar(e.target.checked)} />
      <span>
        <strong>{titulo}</strong>
        <small>{nota}</small>
      </span>
    </label>
  );
}

// Un lector de códigos termina con Enter: aquí no debe enviar el formulario.
const sinEnter = (e: KeyboardEvent) => {
  if (e.key === 'Enter') e.preventDefault();
};

const SECCIONES = [
  ['producto-datos', 'Datos del producto'],
  ['producto-compra', '¿Cómo lo compras?'],
  ['producto-venta', '¿A cuánto lo vendes?'],
  ['producto-inventario', 'Inventario'],
] as const;

function UnidadRapida({
  contexto,
  alAgregar,
  alCancelar,
}: {
  contexto: ContextoCatalogo;
  alAgregar: (u: UnidadEditor) => void;
  alCancelar: () => void;
}) {
  const [nombre, setNombre] = useState('');
  const [abreviatura, setAbreviatura] = useState('');
  const [fraccion, setFraccion] = useState(false);
  const listo = nombre.trim() !== '' && abreviatura.trim() !== '';
  const { error, ocupado, enviar } = envioFormulario(async () => {
    const accion = await contextoAccion(contexto);
    const { id } = await crearUnidad(
      { ...accion, nombre, abreviatura, permiteFraccion: fraccion },
      contexto.dependencias ?? dependenciasCatalogo(contexto.adaptador),
    );
    alAgregar({ id, nombre: nombre.trim(), abreviatura: abreviatura.trim(), permiteFraccion: fraccion });
  });
  const alTeclear = (e: KeyboardEvent) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    if (listo) void enviar();
  };
  return (
    <div className="producto-unidad-rapida" role="group" aria-label="Nueva unidad">
      <h3>Nueva unidad</h3>
      <Campo
        etiqueta="Nombre"
        autoFocus
        maxLength={LARGO_NOMBRE_UNIDAD}
        value={nombre}
        onChange={(e) => setNombre(e.target.value)}
        onKeyDown={alTeclear}
        ayuda={<>Por ejemplo, "Bolsa" o "Rollo".</>}
      />
      <Campo
        etiqueta="Abreviatura"
        maxLength={LARGO_ABREVIATURA}
        value={abreviatura}
        onChange={(e) => setAbreviatura(e.target.value)}
        onKeyDown={alTeclear}
        ayuda={<>Va en el ticket, como "bol".</>}
      />
      <CasillaConNota
        marcada={fraccion}
        alCambiar={setFraccion}
        titulo="Se vende en partes, como 1.5"
        nota="Márcala para lo que se pesa o se mide. Déjala sin marcar si se vende entero."
      />
      {error && <AlertaError>{error}</AlertaError>}
      <div className="producto-fila-botones">
        <BotonChico variante="principal" disabled={!listo || ocupado} onClick={() => void enviar()}>
          Agregar unidad
        </BotonChico>
        <BotonChico onClick={alCancelar}>Cancelar</BotonChico>
      </div>
    </div>
  );
}

// ------------------------------------------------------------ el editor

export function FormularioProducto({
  contexto,
  producto,
  catalogos,
  alCancelar,
  alTerminar,
}: {
  contexto: ContextoEditorProducto;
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
  const [unidadRapida, setUnidadRapida] = useState(false);
  const [abiertoMayoreo, setAbiertoMayoreo] = useState(() => estado.escalones.some((e) => e.desde.trim() !== '' || e.precio.trim() !== ''));
  const [abiertoListas, setAbiertoListas] = useState(() => Object.values(estado.preciosLista).some((t) => t.trim() !== ''));

  const cambiar = (cambios: Partial<EstadoFormularioProducto>) => setEstado((e) => ({ ...e, ...cambios }));
  const cambiarCaja = (cambios: Partial<EstadoFormularioProducto['caja']>) => setEstado((e) => ({ ...e, caja: { ...e.caja, ...cambios } }));
  const resumen = useMemo(() => resumenFormularioProducto(estado), [estado]);

  const unidad = unidades.find((u) => u.id === estado.unidadId) ?? null;
  const palabra = palabraUnidad(unidad);
  const plural = pluralUnidad(palabra);
  const cuantas = cuantasUnidad(palabra);
  const abreviaturaOPlural = unidad?.abreviatura ?? plural;
  const enCaja = estado.compra === 'empaque';
  const nuevo = producto === null;
  const preciosBloqueados = !nuevo && !puedeHacer(contexto.permisos, 'cambiar_precios');
  const textoSinPermiso = 'No tienes permiso para cambiar precios.';
  const iva = textoPorcentaje(catalogos.ivaPuntosBase);
  const sinCosto = resumen.costoUnidadCentavos === null;

  const { error, ocupado, enviar } = envioFormulario(async () => {
    const r = datosDeFormularioProducto(estado, { permiteFraccion: unidad?.permiteFraccion ?? true });
    setErrores(r.errores);
    if (!r.guardado) throw new ErrorDominio('revisar_campos', 'Hay campos por corregir');
    const accion = await contextoAccion(contexto);
    await guardarProductoEditado(
      { ...accion, articuloId: producto?.id ?? null, ...r.guardado },
      contexto.dependenciasProducto ?? dependenciasProducto(contexto.adaptador),
    );
    const nombre = estado.nombre.trim();
    alTerminar(nuevo ? `Listo. Se agregó ${nombre}.` : `Listo. Se guardó ${nombre}.`);
  });

  const irA = (id: string) => document.getElementById(id)?.scrollIntoView?.({ behavior: 'smooth' });

  const opcionesUnidad = [
    ...unidades.map((u) => ({ id: u.id, texto: u.nombre })),
    ...(!nuevo && producto.unidadId === null ? [{ id: '', texto: 'Sin unidad' }] : []),
  ];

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

          <section id="producto-datos" aria-labelledby="producto-datos-titulo">
            <h2 id="producto-datos-titulo">Datos del producto</h2>
            <Campo
              etiqueta="Nombre"
              autoFocus={nuevo}
              maxLength={LARGO_NOMBRE_ARTICULO}
              value={estado.nombre}
              onChange={(e) => cambiar({ nombre: e.target.value })}
            />
            <Campo
              etiqueta="Código de barras"
              maxLength={LARGO_CODIGO}
              ayuda="Opcional. El de la pieza suelta: escanéalo aquí con el lector."
              value={estado.codigo}
              onKeyDown={sinEnter}
              onChange={(e) => cambiar({ codigo: e.target.value })}
            />
            <CampoSelector
              etiqueta="Categoría"
              valor={estado.categoriaId}
              alCambiar={(v) => cambiar({ categoriaId: v })}
              opciones={[{ valor: '', texto: 'Sin categoría' }, ...catalogos.categorias.map((c) => ({ valor: c.id, texto: c.nombre }))]}
            />
            <div role="group" aria-label="Lo vendes por" className="producto-unidades">
              <span>Lo vendes por</span>
              {opcionesUnidad.map((u) => (
                <button
                  key={u.id || 'sin-unidad'}
                  type="button"
                  className="ficha"
                  aria-pressed={estado.unidadId === u.id}
                  onClick={() => cambiar({ unidadId: u.id })}
                >
                  {u.texto}
                </button>
              ))}
              {puedeEscribir(contexto.permisos, CLAVE_CATEGORIAS) && (
                <button type="button" className="producto-boton-circular" aria-label="Agregar otra unidad" onClick={() => setUnidadRapida(true)}>
                  <Plus size={16} aria-hidden="true" />
                </button>
              )}
            </div>
            {unidadRapida && (
              <UnidadRapida
                contexto={contexto}
                alCancelar={() => setUnidadRapida(false)}
                alAgregar={(u) => {
                  setUnidades((lista) => [...lista, u]);
                  cambiar({ unidadId: u.id });
                  setUnidadRapida(false);
                }}
              />
            )}
          </section>

          <section id="producto-compra" aria-labelledby="producto-compra-titulo">
            <h2 id="producto-compra-titulo">¿Cómo lo compras?</h2>
            <OpcionRadio
              grupo="producto-compra"
              titulo={`Suelto, por ${palabra}`}
              descripcion={`Escribes lo que te cuesta cada ${palabra}.`}
              marcada={!enCaja}
              alElegir={() => cambiar({ compra: 'suelto' })}
            />
            <OpcionRadio
              grupo="producto-compra"
              titulo="Por caja o paquete"
              descripcion={`Escribes lo que te cuesta la caja y la app calcula cada ${palabra}.`}
              marcada={enCaja}
              alElegir={() => cambiar({ compra: 'empaque' })}
            />
            {enCaja ? (
              <>
                <Campo
                  etiqueta="¿Cómo le dices?"
                  maxLength={LARGO_NOMBRE_PRESENTACION}
                  ayuda={<>Por ejemplo, "Caja de 24", "Bulto" o "Reja".</>}
                  value={estado.caja.nombre}
                  onChange={(e) => cambiarCaja({ nombre: e.target.value })}
                />
                <Campo
                  etiqueta={`¿${cuantas} ${plural} trae?`}
                  inputMode="decimal"
                  error={errores.cajaTrae}
                  value={estado.caja.trae}
                  onChange={(e) => cambiarCaja({ trae: e.target.value })}
                />
                <Campo
                  etiqueta="¿Cuánto te cuesta?"
                  inputMode="decimal"
                  ayuda="Lo que le pagas al proveedor por la caja completa."
                  error={errores.cajaCosto}
                  value={estado.caja.costo}
                  onChange={(e) => cambiarCaja({ costo: e.target.value })}
                />
                <Campo
                  etiqueta="Código de barras de la caja"
                  maxLength={LARGO_CODIGO}
                  ayuda="Opcional. Si la caja trae su propio código, escanéalo."
                  value={estado.caja.codigo}
                  onKeyDown={sinEnter}
                  onChange={(e) => cambiarCaja({ codigo: e.target.value })}
                />
                <p className="producto-destacado">
                  {resumen.costoUnidadCentavos === null ? (
                    `Escribe cuántas trae y cuánto te cuesta para saber cuánto te sale cada ${palabra}.`
                  ) : (
                    <>
                      Cada {palabra} te sale en <strong>{formatearPesos(resumen.costoUnidadCentavos)}</strong>
                      {!resumen.costoExacto && <> No sale exacto: se redondea al centavo de arriba.</>}
                    </>
                  )}
                </p>
              </>
            ) : (
              <Campo
                etiqueta={`¿Cuánto te cuesta cada ${palabra}?`}
                inputMode="decimal"
                ayuda="Opcional, pero con él ves cuánto ganas."
                error={errores.costo}
                value={estado.costo}
                onChange={(e) => cambiar({ costo: e.target.value })}
              />
            )}
          </section>

          <section id="producto-venta" aria-labelledby="producto-venta-titulo">
            <h2 id="producto-venta-titulo">¿A cuánto lo vendes?</h2>
            <Campo
              etiqueta={`Precio por ${palabra}`}
              inputMode="decimal"
              ayuda={preciosBloqueados ? textoSinPermiso : 'Precio final, con IVA incluido.'}
              disabled={preciosBloqueados}
              error={errores.precio}
              value={estado.precio}
              onChange={(e) => cambiar({ precio: e.target.value })}
            />
            <AvisoGanancia
              ganancia={resumen.ganancia}
              por={palabra}
              sinCosto={`Escribe lo que te cuesta para ver cuánto ganas por ${palabra}.`}
            />
            <CasillaConNota
              marcada={estado.llevaIva}
              alCambiar={(v) => cambiar({ llevaIva: v })}
              titulo={`Lleva IVA (${iva}%)`}
              nota="Desmárcala solo si este producto no lleva IVA."
            />

            <details open={abiertoMayoreo} onToggle={(e) => setAbiertoMayoreo(e.currentTarget.open)}>
              <summary>Mayoreo para el público en general (opcional)</summary>
              <p className="producto-nota">
                {preciosBloqueados
                  ? textoSinPermiso
                  : `Precio por cantidad, para cualquiera: quien lleve más paga menos por cada ${palabra}. La terminal lo aplica sola al llegar a la cantidad. Si no lo usas, déjalo vacío.`}
              </p>
              {estado.escalones.length > 0 && (
                <div className="producto-renglones">
                  <div className="producto-cabezas" aria-hidden="true">
                    <span>Desde ({abreviaturaOPlural})</span>
                    <span>Precio por {palabra}</span>
                  </div>
                  {estado.escalones.map((t, i) => (
                    <div key={t.clave} className="producto-renglon">
                      <Campo
                        etiqueta={`Desde (${abreviaturaOPlural})`}
                        inputMode="decimal"
                        disabled={preciosBloqueados}
                        error={errores[`${t.clave}:desde`]}
                        value={t.desde}
                        onChange={(e) => {
                          const escalones = [...estado.escalones];
                          escalones[i] = { ...t, desde: e.target.value };
                          cambiar({ escalones });
                        }}
                      />
                      <Campo
                        etiqueta={`Precio por ${palabra}`}
                        inputMode="decimal"
                        disabled={preciosBloqueados}
                        error={errores[`${t.clave}:precio`]}
                        value={t.precio}
                        onChange={(e) => {
                          const escalones = [...estado.escalones];
                          escalones[i] = { ...t, precio: e.target.value };
                          cambiar({ escalones });
                        }}
                      />
                      <GananciaCorta ganancia={resumen.escalones[t.clave] ?? null} sinCosto={sinCosto} vacio={t.precio.trim() === ''} />
                      {!preciosBloqueados && (
                        <BotonChico
                          aria-label="Quitar este precio por cantidad"
                          onClick={() => cambiar({ escalones: estado.escalones.filter((x) => x.clave !== t.clave) })}
                        >
                          <X size={16} aria-hidden="true" />
                        </BotonChico>
                      )}
                    </div>
                  ))}
                </div>
              )}
              {estado.escalones.length < MAXIMO_ESCALONES && !preciosBloqueados && (
                <BotonChico onClick={() => cambiar({ escalones: [...estado.escalones, { clave: claves(), desde: '', precio: '' }] })}>
                  Agregar precio por cantidad
                </BotonChico>
              )}
            </details>

            {catalogos.listas.length > 0 && (
              <details open={abiertoListas} onToggle={(e) => setAbiertoListas(e.currentTarget.open)}>
                <summary>Mayoreo solo para clientes registrados (opcional)</summary>
                <p className="producto-nota">
                  Precio por lista: solo para los clientes que tengan esa lista en su ficha, aunque lleven poco. Si lo dejas vacío, se les cobra
                  el precio normal.
                </p>
                <div className="producto-cabezas" aria-hidden="true">
                  <span>Lista</span>
                  <span>Precio por {palabra}</span>
                </div>
                {catalogos.listas.map((l) => {
                  const valor = estado.preciosLista[l.id] ?? '';
                  return (
                    <div key={l.id} className="producto-renglon">
                      <Campo
                        etiqueta={l.nombre}
                        inputMode="decimal"
                        placeholder="Normal"
                        disabled={preciosBloqueados}
                        error={errores[`lista:${l.id}`]}
                        value={valor}
                        onChange={(e) => cambiar({ preciosLista: { ...estado.preciosLista, [l.id]: e.target.value } })}
                      />
                      <GananciaCorta ganancia={resumen.preciosLista[l.id] ?? null} sinCosto={sinCosto} vacio={valor.trim() === ''} />
                    </div>
                  );
                })}
              </details>
            )}

            {enCaja && (
              <>
                <CasillaConNota
                  marcada={estado.caja.seVende}
                  alCambiar={(v) => cambiarCaja({ seVende: v })}
                  titulo="También vendo la caja sin abrir"
                  nota={`Sale en la terminal junto a la ${palabra} suelta.`}
                />
                {estado.caja.seVende && (
                  <>
                    <Campo
                      etiqueta="Precio de la caja"
                      inputMode="decimal"
                      ayuda={
                        resumen.precioCajaPorPiezas === null
                          ? 'Opcional. Vacío, cuesta lo que suman sus piezas.'
                          : `Opcional. Vacío, cuesta lo que suman sus piezas: ${formatearPesos(resumen.precioCajaPorPiezas)}`
                      }
                      disabled={preciosBloqueados && estado.caja.id !== null}
                      error={errores.cajaPrecio}
                      value={estado.caja.precio}
                      onChange={(e) => cambiarCaja({ precio: e.target.value })}
                    />
                    <AvisoGanancia ganancia={resumen.gananciaCaja} por="caja" sinCosto="Escribe el costo y el precio para ver cuánto ganas." />
                  </>
                )}
              </>
            )}

            <h3>{enCaja ? 'Otros paquetes que vendes' : 'Paquetes que vendes'}</h3>
            <p className="producto-nota">Por ejemplo, un six o un paquete de 12. Al venderlos, el inventario baja en {plural}.</p>
            {estado.empaques.map((p, i) => {
              const poner = (cambios: Partial<typeof p>) => {
                const empaques = [...estado.empaques];
                empaques[i] = { ...p, ...cambios };
                cambiar({ empaques });
              };
              const calculado = resumen.empaques[p.clave];
              const porPiezas = p.precio.trim() === '' ? calculado?.precioCentavos ?? null : null;
              return (
                <div key={p.clave} className="producto-renglon producto-paquete">
                  <Campo
                    etiqueta="Nombre"
                    maxLength={LARGO_NOMBRE_PRESENTACION}
                    placeholder="Six"
                    value={p.nombre}
                    onChange={(e) => poner({ nombre: e.target.value })}
                  />
                  <Campo
                    etiqueta={`Trae (${plural})`}
                    inputMode="decimal"
                    error={errores[`${p.clave}:trae`]}
                    value={p.trae}
                    onChange={(e) => poner({ trae: e.target.value })}
                  />
                  <Campo
                    etiqueta="Precio"
                    inputMode="decimal"
                    placeholder={porPiezas === null ? undefined : formatearPesos(porPiezas).replace('$', '')}
                    disabled={preciosBloqueados && p.id !== null}
                    error={errores[`${p.clave}:precio`]}
                    value={p.precio}
                    onChange={(e) => poner({ precio: e.target.value })}
                  />
                  <Campo
                    etiqueta="Código"
                    maxLength={LARGO_CODIGO}
                    placeholder="Opcional"
                    value={p.codigo}
                    onKeyDown={sinEnter}
                    onChange={(e) => poner({ codigo: e.target.value })}
                  />
                  <BotonChico
                    aria-label={`Quitar ${p.nombre.trim() || 'paquete'}`}
                    onClick={() => cambiar({ empaques: estado.empaques.filter((x) => x.clave !== p.clave) })}
                  >
                    <X size={16} aria-hidden="true" />
                  </BotonChico>
                  <AvisoGanancia
                    ganancia={calculado?.ganancia ?? null}
                    por={(p.nombre.trim() || 'paquete').toLowerCase()}
                    sinCosto={p.precio.trim() === '' ? 'Sin precio propio cuesta lo que suman sus piezas.' : 'Escribe el costo arriba para ver cuánto ganas.'}
                  />
                </div>
              );
            })}
            <BotonChico
              onClick={() =>
                cambiar({
                  empaques: [
                    ...estado.empaques,
                    { clave: claves(), id: null, nombre: '', trae: '', codigo: '', precio: '', costoCentavos: null, seVende: true },
                  ],
                })
              }
            >
              Agregar paquete
            </BotonChico>
          </section>

          <section id="producto-inventario" aria-labelledby="producto-inventario-titulo">
            <h2 id="producto-inventario-titulo">Inventario</h2>
            {nuevo ? (
              <>
                {enCaja && (
                  <Campo
                    etiqueta="¿Cuántas cajas tienes?"
                    inputMode="decimal"
                    ayuda="Opcional. Completas, sin abrir."
                    error={errores.existenciaCajas}
                    value={estado.existenciaCajas}
                    onChange={(e) => cambiar({ existenciaCajas: e.target.value })}
                  />
                )}
                <Campo
                  etiqueta={enCaja ? `¿Y ${plural} ${sueltasUnidad(palabra)}?` : `¿${cuantas} ${plural} tienes hoy?`}
                  inputMode="decimal"
                  ayuda="Opcional."
                  error={errores.existencia}
                  value={estado.existencia}
                  onChange={(e) => cambiar({ existencia: e.target.value })}
                />
                {enCaja && resumen.existenciaTotalMilesimas !== null && resumen.existenciaTotalMilesimas > 0 && (
                  <p className="producto-destacado">
                    En total: <strong>{[formatearCantidad(resumen.existenciaTotalMilesimas), unidad?.abreviatura].filter(Boolean).join(' ')}</strong>
                  </p>
                )}
              </>
            ) : (
              <p>
                Hoy tienes{' '}
                <strong>{textoExistenciaEnPaquetes(producto.existenciaMilesimas, producto.unidadAbreviatura, producto.presentaciones)}</strong>. Para
                cambiarlo usa Ajustes y mermas o Conteo físico.
              </p>
            )}
            <Campo
              etiqueta={`Avísame cuando queden (${unidad?.abreviatura ?? 'unidades'})`}
              inputMode="decimal"
              ayuda={<>Opcional. Con esto o menos, sale como "Por acabarse".</>}
              error={errores.minimo}
              value={estado.minimo}
              onChange={(e) => cambiar({ minimo: e.target.value })}
            />
            <CasillaConNota
              marcada={estado.tieneCaducidad}
              alCambiar={(v) => cambiar({ tieneCaducidad: v })}
              titulo="Tiene caducidad"
              nota="Al comprarlo se pide su fecha, y la terminal avisa cuando esté por caducar."
            />
            {estado.tieneCaducidad && (
              <Campo
                etiqueta="¿Cuántos días antes te aviso?"
                inputMode="numeric"
                ayuda="Vacío, 7 días. Al yogurt, por ejemplo, 3; a las galletas, 30."
                error={errores.diasAviso}
                value={estado.diasAviso}
                onChange={(e) => cambiar({ diasAviso: e.target.value })}
              />
            )}
          </section>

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
