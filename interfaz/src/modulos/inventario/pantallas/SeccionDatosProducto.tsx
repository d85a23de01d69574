// Sección "Datos del producto": nombre, código, categoría y la unidad en que se vende.
import { useState } from 'react';
import type { KeyboardEvent } from 'react';
import { Plus } from 'lucide-react';
import { AlertaError, BotonChico, Campo, CampoSelector, envioFormulario } from '../../../kit';
import { ordenarPorNombre, puedeEscribir } from '../../../nucleo';
import type { Contexto } from '../../../contexto';
import type { ArticuloCatalogo } from '../catalogo';
import { CLAVE_CATEGORIAS, crearUnidad } from '../categorias';
import { dependenciasCatalogo } from '../dependencias';
import { LARGO_ABREVIATURA, LARGO_CODIGO, LARGO_NOMBRE_ARTICULO, LARGO_NOMBRE_UNIDAD } from '../reglas';
import { CasillaConNota, sinEnter, type CatalogosEditor, type PropsSeccionProducto, type UnidadEditor } from './piezasProducto';

function UnidadRapida({
  contexto,
  alAgregar,
  alCancelar,
}: {
  contexto: Contexto;
  alAgregar: (u: UnidadEditor) => void;
  alCancelar: () => void;
}) {
  const [nombre, setNombre] = useState('');
  const [abreviatura, setAbreviatura] = useState('');
  const [fraccion, setFraccion] = useState(false);
  const listo = nombre.trim() !== '' && abreviatura.trim() !== '';
  const { error, ocupado, enviar } = envioFormulario(async () => {
    const { id } = await crearUnidad(
      { ...contexto.accion, nombre, abreviatura, permiteFraccion: fraccion },
      dependenciasCatalogo(contexto.adaptador),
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

export function SeccionDatosProducto({
  contexto,
  producto,
  categorias,
  unidades,
  alAgregarUnidad,
  estado,
  cambiar,
}: Pick<PropsSeccionProducto, 'estado' | 'cambiar'> & {
  contexto: Contexto;
  producto: ArticuloCatalogo | null;
  categorias: CatalogosEditor['categorias'];
  unidades: readonly UnidadEditor[];
  alAgregarUnidad: (u: UnidadEditor) => void;
}) {
  const [unidadRapida, setUnidadRapida] = useState(false);
  const nuevo = producto === null;
  const opcionesUnidad = [
    ...ordenarPorNombre(unidades, (u) => u.nombre).map((u) => ({ id: u.id, texto: u.nombre })),
    ...(!nuevo && producto.unidadId === null ? [{ id: '', texto: 'Sin unidad' }] : []),
  ];
  return (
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
        opciones={[{ valor: '', texto: 'Sin categoría' }, ...ordenarPorNombre(categorias, (c) => c.nombre).map((c) => ({ valor: c.id, texto: c.nombre }))]}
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
            alAgregarUnidad(u);
            setUnidadRapida(false);
          }}
        />
      )}
    </section>
  );
}
