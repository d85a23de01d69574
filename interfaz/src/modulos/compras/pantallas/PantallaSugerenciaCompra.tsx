// "Sugerencia de compra": lo que está en su mínimo o abajo, dónde se compró y
// a cuánto, y el pedido por WhatsApp armado con eso.
import { useCallback, useState } from 'react';
import type { FormEvent } from 'react';
import { ClipboardList } from 'lucide-react';
import {
  AccionesPantalla,
  AlertaError,
  BotonChico,
  BotonesFormulario,
  CampoSelector,
  EstadoCarga,
  FilaIndicadores,
  Indicador,
  Tabla,
  TextoEstado,
  Vacio,
  Ventana,
  cargarDatos,
  envioFormulario,
  type ColumnaTabla,
} from '../../../kit';
import { fechaNumerica, formatearPesos } from '../../../nucleo';
import type { Contexto } from '../../../contexto';
import { abrirWhatsApp } from '../../clientes';
import { CeldaExistencia, InsigniaExistencia, listarCatalogo, type ArticuloCatalogo } from '../../inventario';
import { textoPedido } from '../reglas';
import { leerProveedoresConSaldo, leerSugerenciaCompra } from '../repositorioCompras';
import type { LugarCompra, ProveedorConSaldo } from '../tipos';
import { sinEnviarConEnter } from './teclas';
import './compras.css';

interface Sugerido {
  articulo: ArticuloCatalogo;
  lugares: LugarCompra[];
}

const OTRA_PERSONA = '';

/** Una línea de "Dónde y a cuánto". */
export function textoLugar(lugar: LugarCompra, unidad: string | null): string {
  const caja = lugar.presentacionNombre ? ` (${formatearPesos(lugar.costoCentavos)} la ${lugar.presentacionNombre.toLocaleLowerCase('es-MX')})` : '';
  return `${lugar.proveedor ?? 'Sin lugar anotado'}: ${formatearPesos(lugar.costoUnidadCentavos)} por ${unidad ?? 'pza'}${caja} · ${fechaNumerica(lugar.fecha)}`;
}

/** Los productos que se listan para un destinatario y los que empiezan marcados. */
export function productosDelPedido(sugeridos: readonly Sugerido[], proveedorId: string): { lista: Sugerido[]; marcados: Set<string> } {
  if (proveedorId === OTRA_PERSONA) {
    return { lista: [...sugeridos], marcados: new Set(sugeridos.filter((s) => s.lugares.every((l) => l.proveedorId === null)).map((s) => s.articulo.id)) };
  }
  const lista = sugeridos.filter((s) => s.lugares.some((l) => l.proveedorId === proveedorId));
  return { lista, marcados: new Set(lista.filter((s) => s.lugares[0]?.proveedorId === proveedorId).map((s) => s.articulo.id)) };
}

export function PantallaSugerenciaCompra({ contexto }: { contexto: Contexto }) {
  const { adaptador } = contexto;
  const negocioId = contexto.negocio.id;
  const [pidiendo, setPidiendo] = useState(false);
  const cargador = useCallback(async () => {
    const catalogo = await listarCatalogo(adaptador, negocioId);
    const [sugeridos, proveedores] = await Promise.all([leerSugerenciaCompra(adaptador, negocioId, catalogo), leerProveedoresConSaldo(adaptador, negocioId)]);
    return { hayMinimos: catalogo.some((a) => a.minimoMilesimas !== null), sugeridos, proveedores };
  }, [adaptador, negocioId]);
  const { datos, fallo } = cargarDatos(cargador);
  if (!datos) return <EstadoCarga fallo={fallo} />;
  if (!datos.hayMinimos)
    return (
      <Vacio icono={ClipboardList} titulo="Ningún producto tiene mínimo">
        Escríbelo en Inventario → Productos («Avísame cuando queden») y aquí verás lo que te hace falta comprar.
      </Vacio>
    );
  if (datos.sugeridos.length === 0)
    return (
      <Vacio icono={ClipboardList} titulo="No te hace falta nada">
        Todos los productos están arriba de su mínimo.
      </Vacio>
    );
  const n = datos.sugeridos.length;
  const agotados = datos.sugeridos.filter((s) => s.articulo.existenciaMilesimas <= 0).length;
  const sinLugar = datos.sugeridos.filter((s) => s.lugares.length === 0).length;
  const columnas: ColumnaTabla<Sugerido>[] = [
    { titulo: 'Producto', principal: true, celda: (s) => s.articulo.nombre },
    { titulo: 'Tienes', celda: (s) => <CeldaExistencia producto={s.articulo} /> },
    { titulo: 'Estado', celda: (s) => <InsigniaExistencia producto={s.articulo} /> },
    {
      titulo: 'Dónde y a cuánto',
      celda: (s) =>
        s.lugares.length === 0 ? (
          'Todavía no lo has comprado.'
        ) : (
          <ul className="sugerencia-lugares">
            {s.lugares.map((l, i) => (
              <li key={l.proveedorId ?? 'sin-lugar'}>
                {textoLugar(l, s.articulo.unidadAbreviatura)}
                {i === 0 && s.lugares.length > 1 && (
                  <>
                    {' '}
                    <TextoEstado tono="verde">Más barato</TextoEstado>
                  </>
                )}
              </li>
            ))}
          </ul>
        ),
    },
  ];
  return (
    <>
      <AccionesPantalla>
        <BotonChico variante="principal" onClick={() => setPidiendo(true)}>
          Pedir por WhatsApp
        </BotonChico>
      </AccionesPantalla>
      <FilaIndicadores>
        <Indicador titulo="Te hace falta comprar" valor={n === 1 ? '1 producto' : `${n} productos`} nota="En su mínimo o abajo" />
        <Indicador
          titulo="Agotados"
          valor={String(agotados)}
          nota={agotados === 0 ? 'Todavía queda de todos' : 'Cómpralos primero'}
          tonoNota={agotados === 0 ? 'verde' : 'rojo'}
        />
        <Indicador titulo="Sin compra anotada" valor={String(sinLugar)} nota="No se sabe dónde ni a cuánto" />
      </FilaIndicadores>
      <Tabla
        columnas={columnas}
        filas={datos.sugeridos}
        claveFila={(s) => s.articulo.id}
        pie={<p>Para cada lugar donde lo has comprado sale lo que costó la última vez, del más barato al más caro.</p>}
      />
      {pidiendo && <DialogoPedido contexto={contexto} sugeridos={datos.sugeridos} proveedores={datos.proveedores} alCerrar={() => setPidiendo(false)} />}
    </>
  );
}

function DialogoPedido({
  contexto,
  sugeridos,
  proveedores,
  alCerrar,
}: {
  contexto: Contexto;
  sugeridos: readonly Sugerido[];
  proveedores: readonly ProveedorConSaldo[];
  alCerrar: () => void;
}) {
  const lugares = new Set(sugeridos.flatMap((s) => s.lugares.map((l) => l.proveedorId)));
  const destinatarios = proveedores.filter((p) => lugares.has(p.id));
  const [destino, setDestino] = useState(destinatarios[0]?.id ?? OTRA_PERSONA);
  const inicial = productosDelPedido(sugeridos, destino);
  const [marcados, setMarcados] = useState(inicial.marcados);
  const [cantidades, setCantidades] = useState<Record<string, string>>({});
  const [mensaje, setMensaje] = useState<string | null>(null);
  const { lista } = productosDelPedido(sugeridos, destino);
  const elegido = destinatarios.find((p) => p.id === destino) ?? null;
  const cuantos = lista.filter((s) => marcados.has(s.articulo.id)).length;

  const { ocupado, enviar } = envioFormulario(async () => {
    setMensaje(null);
    const texto = textoPedido(
      contexto.negocio.nombre,
      lista.filter((s) => marcados.has(s.articulo.id)).map((s) => ({ nombre: s.articulo.nombre, cantidad: cantidades[s.articulo.id] ?? '' })),
    );
    const fallo = await abrirWhatsApp(elegido?.telefono ?? null, texto);
    if (fallo === null) alCerrar();
    else setMensaje(fallo);
  });

  return (
    <Ventana titulo="Pedir por WhatsApp" subtitulo="Se abre el chat con el mensaje escrito. Tú lo revisas y lo mandas." cerrar="Cancelar" alCerrar={alCerrar}>
      <form onSubmit={(e: FormEvent) => void enviar(e)} onKeyDown={sinEnviarConEnter} noValidate>
        <CampoSelector
          etiqueta="¿A quién?"
          valor={destino}
          alCambiar={(v) => {
            setDestino(v);
            setMarcados(productosDelPedido(sugeridos, v).marcados);
          }}
          opciones={[...destinatarios.map((p) => ({ valor: p.id, texto: p.nombre })), { valor: OTRA_PERSONA, texto: 'A otra persona' }]}
        />
        {elegido === null ? (
          <p className="campo-ayuda">En WhatsApp eliges a quién mandarlo.</p>
        ) : (
          elegido.telefono === null && (
            <p className="campo-ayuda">No tiene teléfono guardado: en WhatsApp eliges a quién mandarlo. Lo puedes escribir en Compras → Proveedores.</p>
          )
        )}
        <ul className="pedido-productos">
          {lista.map((s) => {
            const id = s.articulo.id;
            const marcado = marcados.has(id);
            return (
              <li key={id}>
                <label>
                  <input
                    type="checkbox"
                    checked={marcado}
                    onChange={(e) =>
                      setMarcados((m) => {
                        const otro = new Set(m);
                        if (e.target.checked) otro.add(id);
                        else otro.delete(id);
                        return otro;
                      })
                    }
                  />{' '}
                  {s.articulo.nombre}
                </label>
                <input
                  className="campo-entrada campo-relieve"
                  aria-label={`Cuánto de ${s.articulo.nombre}`}
                  placeholder="2 cajas"
                  maxLength={30}
                  disabled={!marcado}
                  value={cantidades[id] ?? ''}
                  onChange={(e) => setCantidades((c) => ({ ...c, [id]: e.target.value }))}
                />
              </li>
            );
          })}
        </ul>
        {mensaje && <AlertaError>{mensaje}</AlertaError>}
        <BotonesFormulario texto={cuantos === 1 ? 'Pedir 1 producto' : `Pedir ${cuantos} productos`} ocupado={ocupado} deshabilitado={cuantos === 0} />
      </form>
    </Ventana>
  );
}
