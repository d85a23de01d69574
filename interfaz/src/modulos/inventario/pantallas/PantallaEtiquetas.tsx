// "Etiquetas": elegir productos con código de barras y cuántas copias de cada
// uno, y mandarlas a la impresora de tickets. Ofrece reetiquetar los que
// cambiaron de precio esta semana.
import { useCallback, useState } from 'react';
import type { FormEvent, KeyboardEvent } from 'react';
import { Barcode, X } from 'lucide-react';
import {
  AlertaError,
  Boton,
  BotonChico,
  CajaBusqueda,
  CuadroAviso,
  EstadoCarga,
  NombreConIniciales,
  Tabla,
  Tarjeta,
  Vacio,
  cargarDatos,
  type ColumnaTabla,
} from '../../../kit';
import { formatearPesos, reloj } from '../../../nucleo';
import type { Contexto } from '../../../contexto';
import { modulosCode128, usarImpresion } from '../../impresion';
import { listarCatalogo, type ArticuloCatalogo } from '../catalogo';
import {
  MS_SEMANA,
  imprimirEtiquetas,
  leerCopias,
  productoConEnter,
  sugerenciasEtiqueta,
  textoBotonImprimir,
  textoCambiaronEstaSemana,
  type PedidoEtiqueta,
} from '../etiquetas';
import { leerCambiosDePrecioRecientes } from '../repositorioEtiquetas';
import './productos.css';

type ConCodigo = ArticuloCatalogo & { codigo: string };

interface Elegido {
  producto: ConCodigo;
  copias: string;
}

/** Etiquetas que se dibujan en la vista previa. */
const EN_VISTA_PREVIA = 3;

const tieneCodigo = (p: ArticuloCatalogo): p is ConCodigo => p.codigo !== null;

/** Las barras del código como figura: mismo Code 128 que sale impreso. */
function FiguraCodigo({ codigo }: { codigo: string }) {
  let anchos: number[];
  try {
    anchos = modulosCode128(codigo);
  } catch {
    return null;
  }
  const total = anchos.reduce((t, a) => t + a, 0);
  let x = 0;
  const barras = anchos.map((a, i) => {
    const barra = i % 2 === 0 ? <rect key={i} x={x} y={0} width={a} height={30} /> : null;
    x += a;
    return barra;
  });
  return (
    <svg className="etiqueta-barras" viewBox={`0 0 ${String(total)} 30`} preserveAspectRatio="none" aria-hidden="true">
      {barras}
    </svg>
  );
}

function VistaPrevia({ elegidos }: { elegidos: readonly Elegido[] }) {
  const etiquetas: ConCodigo[] = [];
  let total = 0;
  for (const e of elegidos) {
    const copias = leerCopias(e.copias) ?? 0;
    total += copias;
    for (let i = 0; i < copias && etiquetas.length < EN_VISTA_PREVIA; i++) etiquetas.push(e.producto);
  }
  if (elegidos.length === 0) return <p>Busca un producto para ver su etiqueta.</p>;
  return (
    <div className="etiquetas-vista-previa" aria-label="Vista previa de las etiquetas">
      {etiquetas.map((p, i) => (
        <div key={`${p.id}-${String(i)}`} className="etiqueta-previa">
          <div className="etiqueta-nombre">{p.nombre}</div>
          <div className="etiqueta-precio">{formatearPesos(p.precioCentavos)}</div>
          <FiguraCodigo codigo={p.codigo} />
          <div className="etiqueta-codigo">{p.codigo}</div>
        </div>
      ))}
      {total > EN_VISTA_PREVIA && <p>Y {total - EN_VISTA_PREVIA} más</p>}
    </div>
  );
}

export function PantallaEtiquetas({ contexto }: { contexto: Contexto }) {
  const { adaptador } = contexto;
  const negocioId = contexto.negocio.id;
  const cargador = useCallback(async () => {
    const desde = new Date(Date.parse(reloj()) - MS_SEMANA).toISOString();
    const [productos, recientes] = await Promise.all([
      listarCatalogo(adaptador, negocioId),
      leerCambiosDePrecioRecientes(adaptador, negocioId, desde),
    ]);
    return { conCodigo: productos.filter(tieneCodigo), recientes: new Set(recientes) };
  }, [adaptador, negocioId]);
  const { datos, fallo } = cargarDatos(cargador);
  const impresion = usarImpresion(contexto, null);
  const [buscado, setBuscado] = useState('');
  const [elegidos, setElegidos] = useState<Elegido[]>([]);
  const [aviso, setAviso] = useState<string | null>(null);

  if (!datos) return <EstadoCarga fallo={fallo} />;
  if (datos.conCodigo.length === 0)
    return (
      <Tarjeta>
        <Vacio icono={Barcode} titulo="Ningún producto tiene código de barras">
          Escríbelo o escanéalo en Productos y aquí podrás imprimir su etiqueta.
        </Vacio>
      </Tarjeta>
    );

  const ids = new Set(elegidos.map((e) => e.producto.id));
  const sugerencias = sugerenciasEtiqueta(datos.conCodigo, buscado, ids);
  const porReetiquetar = datos.conCodigo.filter((p) => datos.recientes.has(p.id) && !ids.has(p.id));
  const copias = elegidos.map((e) => leerCopias(e.copias));
  const validas = elegidos.length > 0 && copias.every((c) => c !== null);
  const total = copias.reduce<number>((t, c) => t + (c ?? 0), 0);

  const agregar = (productos: readonly ConCodigo[]) => {
    setElegidos((antes) => [...antes, ...productos.filter((p) => !antes.some((e) => e.producto.id === p.id)).map((p) => ({ producto: p, copias: '1' }))]);
    setBuscado('');
    setAviso(null);
  };
  const alPulsarBusqueda = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    const p = productoConEnter(datos.conCodigo, buscado, ids);
    if (p) agregar([p]);
  };
  const cambiarCopias = (id: string, texto: string) =>
    setElegidos((antes) => antes.map((e) => (e.producto.id === id ? { ...e, copias: texto } : e)));

  const imprimir = (e: FormEvent) => {
    e.preventDefault();
    if (impresion.ocupado) return;
    if (!validas) {
      setAviso('Agrega al menos un producto, cada uno con 1 a 50 copias.');
      return;
    }
    setAviso(null);
    const pedidos: PedidoEtiqueta[] = elegidos.map((x, i) => ({
      datos: { nombre: x.producto.nombre, precioCentavos: x.producto.precioCentavos, codigo: x.producto.codigo },
      copias: copias[i] ?? 1,
    }));
    void impresion.imprimir(() => imprimirEtiquetas(adaptador, pedidos));
  };

  const columnas: ColumnaTabla<Elegido>[] = [
    { titulo: 'Producto', principal: true, celda: (e) => e.producto.nombre },
    { titulo: 'Precio', derecha: true, celda: (e) => formatearPesos(e.producto.precioCentavos) },
    {
      titulo: 'Copias',
      celda: (e) => (
        <input
          className="campo-entrada campo-relieve etiquetas-copias"
          inputMode="numeric"
          aria-label={`Copias de ${e.producto.nombre}`}
          aria-invalid={leerCopias(e.copias) === null ? true : undefined}
          value={e.copias}
          onChange={(ev) => cambiarCopias(e.producto.id, ev.target.value)}
          onKeyDown={(ev) => {
            if (ev.key === 'Enter') ev.preventDefault();
          }}
        />
      ),
    },
    {
      titulo: '',
      celda: (e) => (
        <BotonChico
          variante="enlace"
          icono={X}
          aria-label={`Quitar ${e.producto.nombre}`}
          onClick={() => setElegidos((antes) => antes.filter((x) => x.producto.id !== e.producto.id))}
        />
      ),
    },
  ];

  return (
    <form className="inventario-pantalla" noValidate onSubmit={imprimir}>
      <Tarjeta titulo="Qué imprimir">
        <CajaBusqueda
          etiqueta="Busca el producto o escanea su código"
          autoFocus
          value={buscado}
          onChange={(e) => setBuscado(e.target.value)}
          onKeyDown={alPulsarBusqueda}
        />
        {sugerencias.length > 0 && (
          <div className="etiquetas-sugerencias">
            {sugerencias.map((p) => (
              <button key={p.id} type="button" className="etiquetas-sugerencia" onClick={() => agregar([p])}>
                <NombreConIniciales nombre={p.nombre} detalle={formatearPesos(p.precioCentavos)} />
              </button>
            ))}
          </div>
        )}
        {buscado.trim() !== '' && sugerencias.length === 0 && <p>Ningún producto con código de barras se llama así.</p>}
        {porReetiquetar.length > 0 && (
          <CuadroAviso
            tono="azul"
            accion={
              <BotonChico variante="enlace" onClick={() => agregar(porReetiquetar)}>
                Agregarlos
              </BotonChico>
            }
          >
            {textoCambiaronEstaSemana(porReetiquetar.length)}
          </CuadroAviso>
        )}
        {elegidos.length > 0 && <Tabla columnas={columnas} filas={elegidos} claveFila={(e) => e.producto.id} />}
        {aviso && <AlertaError>{aviso}</AlertaError>}
        <Boton type="submit" ocupado={impresion.ocupado} disabled={!validas}>
          {textoBotonImprimir(total)}
        </Boton>
      </Tarjeta>
      <Tarjeta titulo="Vista previa" subtitulo="Salen en la impresora de tickets, con una línea para cortar">
        <VistaPrevia elegidos={elegidos} />
      </Tarjeta>
      {impresion.ventana}
    </form>
  );
}
