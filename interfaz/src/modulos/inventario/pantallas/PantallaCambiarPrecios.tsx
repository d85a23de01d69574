// "Cambiar precios": subir o bajar el precio normal de muchos productos a la
// vez, viendo antes en cuánto quedaría cada uno. Trabaja sobre la lista tal
// como se leyó al abrir: si alguien cambia un precio mientras tanto, ese se salta.
import { useMemo, useState } from 'react';
import type { KeyboardEvent } from 'react';
import { Package } from 'lucide-react';
import {
  AccionesPantalla,
  AlertaError,
  Boton,
  BotonChico,
  CajaBusqueda,
  Campo,
  CampoSelector,
  CuadroAviso,
  Segmentos,
  Tabla,
  Tarjeta,
  TextoEstado,
  Vacio,
  envioFormulario,
  fijarTextosPantalla,
  type ColumnaTabla,
} from '../../../kit';
import { formatearPesos, interpretarPesos, interpretarPorcentaje, puedeVer } from '../../../nucleo';
import type { Contexto } from '../../../contexto';
import { filtrarPorNombreOCodigo, type ArticuloCatalogo } from '../catalogo';
import { dependenciasCatalogo } from '../dependencias';
import {
  TEXTO_LIMITE_PORCENTAJE,
  TEXTO_REINTENTAR_CAMBIO,
  cambiarPreciosMasivo,
  leerCambio,
  precioConCambio,
  redondeosPrecio,
  textoBotonCambiar,
  textoPreciosAparte,
  textoResultadoCambio,
  tienePreciosAparte,
  type CambioDeArticulo,
  type CambioPrecio,
  type PasoRedondeo,
} from '../preciosMasivos';
import './productos.css';

/** Filas que se dibujan; el cambio es para todas las que pasan los filtros. */
export const FILAS_VISIBLES = 200;
/** Cada cuántos productos se avisa el avance. */
const AVISO_CADA = 10;

export interface PropsCambiarPrecios {
  contexto: Contexto;
  productos: readonly ArticuloCatalogo[];
  categorias: readonly { id: string; nombre: string }[];
  /** Vuelve a la lista, con el aviso de lo que se hizo cuando se guardó. */
  alVolver: (aviso?: string) => void;
}

// El lector de códigos manda Enter: en esta pantalla nunca guarda.
const sinEnter = (e: KeyboardEvent<HTMLInputElement>) => {
  if (e.key === 'Enter') e.preventDefault();
};

function nuevoPrecio(p: ArticuloCatalogo, cambio: CambioPrecio, paso: PasoRedondeo): number | null {
  try {
    return precioConCambio(p.precioCentavos, cambio, paso);
  } catch {
    // Un importe que se sale de los números seguros no propone nada para ese producto.
    return null;
  }
}

export function PantallaCambiarPrecios({ contexto, productos, categorias, alVolver }: PropsCambiarPrecios) {
  fijarTextosPantalla({ titulo: 'Cambiar precios' });
  const verCostos = puedeVer(contexto.permisos, 'inventario.reportes');
  const [bajar, setBajar] = useState(false);
  const [clase, setClase] = useState<CambioPrecio['clase']>('porcentaje');
  const [cuanto, setCuanto] = useState('');
  const [paso, setPaso] = useState<PasoRedondeo>(50);
  const [categoria, setCategoria] = useState('');
  const [buscado, setBuscado] = useState('');
  const [desmarcados, setDesmarcados] = useState<ReadonlySet<string>>(new Set());
  // El avance de lo que se está guardando: la cuenta es la de cuando se pulsó el botón.
  const [avance, setAvance] = useState({ hechos: 0, total: 0 });

  const valor = clase === 'porcentaje' ? interpretarPorcentaje(cuanto) : interpretarPesos(cuanto);
  const lectura = useMemo(() => leerCambio(valor, clase, bajar), [valor, clase, bajar]);
  const cambio = lectura.estado === 'listo' ? lectura.cambio : null;

  const filtrados = useMemo(
    () => filtrarPorNombreOCodigo(categoria === '' ? productos : productos.filter((p) => p.categoriaId === categoria), buscado),
    [productos, categoria, buscado],
  );
  // Lo que quedaría de cada producto a cambiar: su precio nuevo, distinto del de hoy y sin desmarcar.
  const propuestos = useMemo(() => {
    const mapa = new Map<string, number>();
    if (!cambio) return mapa;
    for (const p of filtrados) {
      const nuevo = nuevoPrecio(p, cambio, paso);
      if (nuevo !== null && nuevo !== p.precioCentavos && !desmarcados.has(p.id)) mapa.set(p.id, nuevo);
    }
    return mapa;
  }, [filtrados, paso, desmarcados, cambio]);
  const cambios: CambioDeArticulo[] = filtrados
    .filter((p) => propuestos.has(p.id))
    .map((p) => ({ articuloId: p.id, antesCentavos: p.precioCentavos, despuesCentavos: propuestos.get(p.id) ?? p.precioCentavos }));
  const conPreciosAparte = filtrados.filter((p) => propuestos.has(p.id) && tienePreciosAparte(p)).length;

  const { error, ocupado, enviar } = envioFormulario(async () => {
    const total = cambios.length;
    setAvance({ hechos: 0, total });
    const resultado = await cambiarPreciosMasivo({ ...contexto.accion, cambios }, dependenciasCatalogo(contexto.adaptador), (n) => {
      if (n % AVISO_CADA === 0 || n === total) setAvance({ hechos: n, total });
    });
    alVolver(textoResultadoCambio(resultado));
  });

  const marcar = (id: string, marcado: boolean) =>
    setDesmarcados((antes) => {
      const nuevos = new Set(antes);
      if (marcado) nuevos.delete(id);
      else nuevos.add(id);
      return nuevos;
    });

  const columnas: ColumnaTabla<ArticuloCatalogo>[] = [
    {
      titulo: '',
      celda: (p) => (
        <input
          type="checkbox"
          className="casilla"
          aria-label={`Cambiar ${p.nombre}`}
          checked={!desmarcados.has(p.id)}
          disabled={ocupado}
          onChange={(e) => marcar(p.id, e.target.checked)}
        />
      ),
    },
    {
      titulo: 'Producto',
      principal: true,
      celda: (p) => (
        <div className="celda-producto">
          <span>{p.nombre}</span>
          <small>{p.categoriaNombre ?? 'Sin categoría'}</small>
        </div>
      ),
    },
  ];
  if (verCostos) columnas.push({ titulo: 'Costo', derecha: true, celda: (p) => (p.costoCentavos === null ? '—' : formatearPesos(p.costoCentavos)) });
  columnas.push(
    { titulo: 'Hoy', derecha: true, celda: (p) => formatearPesos(p.precioCentavos) },
    {
      titulo: 'Quedaría en',
      derecha: true,
      celda: (p) => {
        const nuevo = propuestos.get(p.id);
        if (nuevo === undefined) return cambio ? 'Igual' : '—';
        return (
          <div className="celda-precio-nuevo">
            <strong>{formatearPesos(nuevo)}</strong>
            {p.costoCentavos !== null && nuevo < p.costoCentavos && <TextoEstado tono="rojo">Menos de lo que cuesta</TextoEstado>}
          </div>
        );
      },
    },
  );

  const n = cambios.length;
  const pie =
    filtrados.length > FILAS_VISIBLES
      ? `Se ven los primeros ${String(FILAS_VISIBLES)} de ${String(filtrados.length)}. El cambio es para todos los de la categoría o la búsqueda, menos los que desmarques.`
      : 'Desmarca los que no quieras cambiar.';

  return (
    <div className="inventario-pantalla">
      <AccionesPantalla>
        <BotonChico onClick={() => alVolver()} disabled={ocupado}>
          Volver a productos
        </BotonChico>
      </AccionesPantalla>
      <Tarjeta titulo="¿Cuánto cambian?">
        <div className="precios-masivos-controles">
          <Segmentos<'subir' | 'bajar'>
            etiqueta="Subir o bajar"
            valor={bajar ? 'bajar' : 'subir'}
            alCambiar={(v) => setBajar(v === 'bajar')}
            opciones={[
              { valor: 'subir', texto: 'Subir' },
              { valor: 'bajar', texto: 'Bajar' },
            ]}
          />
          <Segmentos<CambioPrecio['clase']>
            etiqueta="En porcentaje o en pesos"
            valor={clase}
            alCambiar={setClase}
            opciones={[
              { valor: 'porcentaje', texto: 'Por ciento' },
              { valor: 'monto', texto: 'Pesos' },
            ]}
          />
          <Campo
            etiqueta={clase === 'porcentaje' ? 'Cuánto (%)' : 'Cuánto ($)'}
            inputMode="decimal"
            autoFocus
            value={cuanto}
            onChange={(e) => setCuanto(e.target.value)}
            onKeyDown={sinEnter}
            error={lectura.estado === 'excede' ? TEXTO_LIMITE_PORCENTAJE : null}
          />
          <CampoSelector
            etiqueta="Redondear"
            valor={String(paso)}
            alCambiar={(v) => setPaso(Number(v) as PasoRedondeo)}
            opciones={redondeosPrecio.map((r) => ({ valor: String(r.paso), texto: r.texto }))}
          />
          <Boton ocupado={ocupado} disabled={n === 0} onClick={() => void enviar()}>
            {ocupado ? `Guardando ${String(avance.hechos)} de ${String(avance.total)}…` : textoBotonCambiar(n)}
          </Boton>
        </div>
        {error && <AlertaError>{error + TEXTO_REINTENTAR_CAMBIO}</AlertaError>}
      </Tarjeta>
      {conPreciosAparte > 0 && <CuadroAviso tono="ambar">{textoPreciosAparte(conPreciosAparte)}</CuadroAviso>}
      <Tabla
        columnas={columnas}
        filas={filtrados.slice(0, FILAS_VISIBLES)}
        claveFila={(p) => p.id}
        barra={
          <>
            <CampoSelector
              etiqueta="Categoría"
              valor={categoria}
              alCambiar={setCategoria}
              opciones={[{ valor: '', texto: 'Todas las categorías' }, ...categorias.map((c) => ({ valor: c.id, texto: c.nombre }))]}
            />
            <CajaBusqueda etiqueta="Nombre o código de barras" value={buscado} onChange={(e) => setBuscado(e.target.value)} onKeyDown={sinEnter} />
          </>
        }
        pie={pie}
        vacio={<Vacio icono={Package} titulo="Ningún producto coincide" />}
      />
    </div>
  );
}
