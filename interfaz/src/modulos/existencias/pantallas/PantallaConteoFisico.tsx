// "Conteo físico": se escribe lo que se contó y al guardar las diferencias
// quedan como movimientos contra lo que el sistema dice en ese momento.
import { useCallback, useRef, useState } from 'react';
import type { KeyboardEvent } from 'react';
import { ClipboardList, SearchX } from 'lucide-react';
import {
  AlertaError,
  AvisoRapido,
  BarraProporcion,
  Boton,
  CajaBusqueda,
  EstadoCarga,
  Tabla,
  Tarjeta,
  TextoEstado,
  Vacio,
  cargarDatos,
  envioFormulario,
  type ColumnaTabla,
} from '../../../kit';
import { ErrorDominio, formatearCantidad, interpretarCantidad, normalizarBusqueda, puedeEscribir, puedeHacer } from '../../../nucleo';
import { CLAVE_CONTEO_FISICO } from '../movimientos';
import { registrarConteoFisico } from '../operaciones';
import { listarExistencias } from '../repositorio';
import type { ArticuloConExistencia } from '../tipos';
import type { Contexto } from '../../../contexto';
import { dependenciasExistencias } from '../dependencias';
import { textoCantidadUnidad } from './textoCantidad';
import './existencias.css';

/** El nombre contiene el texto o el código empieza con él, sin acentos ni mayúsculas. */
export function coincideProducto(p: { nombre: string; codigo: string | null }, busqueda: string): boolean {
  const texto = normalizarBusqueda(busqueda);
  if (texto === '') return true;
  return normalizarBusqueda(p.nombre).includes(texto) || normalizarBusqueda(p.codigo ?? '').startsWith(texto);
}

export function textoDiferencia(contado: number | null, existencia: number): { tono: 'gris' | 'verde' | 'rojo' | 'azul'; texto: string } {
  if (contado === null) return { tono: 'gris', texto: 'Por contar' };
  const d = contado - existencia;
  if (d === 0) return { tono: 'verde', texto: 'Igual' };
  if (d < 0) return { tono: 'rojo', texto: `Faltan ${formatearCantidad(-d)}` };
  return { tono: 'azul', texto: `Sobran ${formatearCantidad(d)}` };
}

function textoConDiferencia(n: number): string {
  if (n === 0) return 'Sin diferencias';
  return n === 1 ? '1 producto con diferencia' : `${n} productos con diferencia`;
}

function Conteo({ contexto, productos, alGuardar }: { contexto: Contexto; productos: readonly ArticuloConExistencia[]; alGuardar: () => Promise<void> }) {
  const puedeContar = puedeEscribir(contexto.permisos, CLAVE_CONTEO_FISICO) && puedeHacer(contexto.permisos, 'ajustar_inventario');
  const [busqueda, setBusqueda] = useState('');
  const [conteos, setConteos] = useState<Record<string, string>>({});
  const [aviso, setAviso] = useState<string | null>(null);
  const entradas = useRef(new Map<string, HTMLInputElement>());
  const visibles = productos.filter((p) => coincideProducto(p, busqueda));
  const leido = (id: string): number | null => {
    const texto = conteos[id];
    return texto === undefined ? null : interpretarCantidad(texto);
  };
  const contados = productos.filter((p) => leido(p.id) !== null);
  const conDiferencia = contados.filter((p) => leido(p.id) !== p.existenciaMilesimas).length;

  const envio = envioFormulario(async () => {
    setAviso(null);
    const lineas = productos.flatMap((p) => {
      const texto = (conteos[p.id] ?? '').trim();
      if (texto === '') return [];
      const contadoMilesimas = interpretarCantidad(texto);
      if (contadoMilesimas === null) throw new ErrorDominio('cantidad_invalida', 'Cantidad no válida');
      return [{ articuloId: p.id, contadoMilesimas }];
    });
    const { diferencias } = await registrarConteoFisico({ ...contexto.accion, lineas }, dependenciasExistencias(contexto.adaptador));
    setConteos({});
    setAviso(diferencias === 0 ? 'Todo coincide. No hubo cambios.' : `Listo. Se corrigieron ${diferencias} productos.`);
    await alGuardar();
  });

  function alPulsarBusqueda(e: KeyboardEvent<HTMLInputElement>) {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    const primero = visibles[0];
    if (primero) entradas.current.get(primero.id)?.focus();
  }

  const columnas: ColumnaTabla<ArticuloConExistencia>[] = [
    {
      titulo: 'Producto',
      principal: true,
      celda: (p) => (
        <>
          {p.nombre}
          <span className="existencias-detalle">{p.codigo ?? 'Sin código'}</span>
        </>
      ),
    },
    { titulo: 'Dice el sistema', derecha: true, celda: (p) => textoCantidadUnidad(p.existenciaMilesimas, p.abreviatura) },
  ];
  if (puedeContar) {
    columnas.push(
      {
        titulo: 'Contaste',
        celda: (p) => (
          <input
            ref={(el) => {
              if (el) entradas.current.set(p.id, el);
              else entradas.current.delete(p.id);
            }}
            className="campo-entrada campo-relieve existencias-entrada-conteo"
            aria-label={`Contaste de ${p.nombre}`}
            placeholder="Cuenta"
            inputMode="decimal"
            value={conteos[p.id] ?? ''}
            onChange={(e) => setConteos((c) => ({ ...c, [p.id]: e.target.value }))}
            onKeyDown={(e) => {
              if (e.key === 'Enter') e.preventDefault();
            }}
          />
        ),
      },
      {
        titulo: 'Diferencia',
        celda: (p) => {
          const d = textoDiferencia(leido(p.id), p.existenciaMilesimas);
          return <TextoEstado tono={d.tono}>{d.texto}</TextoEstado>;
        },
      },
    );
  }

  const tabla = (
    <Tabla
      columnas={columnas}
      filas={visibles}
      claveFila={(p) => p.id}
      barra={
        <CajaBusqueda etiqueta="Escanea o busca el producto" value={busqueda} onChange={(e) => setBusqueda(e.target.value)} onKeyDown={alPulsarBusqueda} />
      }
      vacio={
        <Vacio icono={SearchX} titulo="Ningún producto coincide">
          Prueba con otro nombre o código.
        </Vacio>
      }
    />
  );
  if (!puedeContar) return <div className="existencias-pantalla">{tabla}</div>;

  const total = productos.length;
  return (
    <div className="existencias-conteo">
      {tabla}
      <Tarjeta titulo="Avance">
        <div className="existencias-formulario">
          <p>{`${contados.length} de ${total} productos`}</p>
          <p className="existencias-resultado">{`${Math.floor((contados.length * 100) / total)}%`}</p>
          <BarraProporcion parte={contados.length / total} />
          <p>{textoConDiferencia(conDiferencia)}</p>
          <p className="existencias-detalle">Puedes contar solo algunos. Las diferencias se guardan como ajustes con tu nombre.</p>
          {envio.error && <AlertaError>{envio.error}</AlertaError>}
          <Boton disabled={contados.length === 0} ocupado={envio.ocupado} onClick={() => void envio.enviar()}>
            Guardar conteo
          </Boton>
        </div>
      </Tarjeta>
      <AvisoRapido texto={aviso} />
    </div>
  );
}

export function PantallaConteoFisico({ contexto }: { contexto: Contexto }) {
  const { adaptador, negocio } = contexto;
  const cargador = useCallback(() => listarExistencias(adaptador, negocio.id), [adaptador, negocio.id]);
  const { datos, fallo, recargar } = cargarDatos(cargador);
  if (!datos) return <EstadoCarga fallo={fallo} />;
  if (datos.length === 0) {
    return (
      <Vacio icono={ClipboardList} titulo="Todavía no hay productos">
        Agrégalos en Productos y después cuenta lo que tienes.
      </Vacio>
    );
  }
  return <Conteo contexto={contexto} productos={datos} alGuardar={recargar} />;
}
