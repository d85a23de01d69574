// "Ajustes y mermas": corregir a mano lo que hay de un producto, con el
// resumen de lo que se perdió en el mes y los últimos movimientos.
import { useCallback, useState } from 'react';
import { PackageMinus } from 'lucide-react';
import {
  AlertaError,
  AvisoRapido,
  Boton,
  CampoSelector,
  Campo,
  EstadoCarga,
  FilaIndicadores,
  Indicador,
  Tabla,
  Tarjeta,
  TextoEstado,
  Vacio,
  cargarDatos,
  claseSelector,
  envioFormulario,
  type ColumnaTabla,
} from '../../../kit';
import {
  ErrorDominio,
  fechaHoraRelativa,
  formatearCantidad,
  formatearPesos,
  interpretarCantidad,
  puedeEscribir,
  puedeHacer,
  puedeVer,
  rangoDelDia,
  reloj,
} from '../../../nucleo';
import { hoyDelNegocio } from '../lotes';
import { CLAVE_AJUSTES_MERMAS, CLAVE_REPORTES_INVENTARIO, etiquetaMovimiento } from '../movimientos';
import { ajustarInventario } from '../operaciones';
import { leerCorreccionesPeriodo, leerMovimientosAjuste, listarExistencias } from '../repositorio';
import type { ArticuloConExistencia, MovimientoAjuste } from '../tipos';
import type { Contexto } from '../../../contexto';
import { dependenciasExistencias } from '../dependencias';
import { textoCantidadUnidad } from './textoCantidad';
import './existencias.css';

type QuePaso = 'merma' | 'salio' | 'entro';

const opcionesQuePaso = [
  { valor: 'merma', texto: 'Merma (se tira)' },
  { valor: 'salio', texto: 'Salió mercancía' },
  { valor: 'entro', texto: 'Entró mercancía' },
] as const;

export function textoConSigno(milesimas: number): string {
  return milesimas > 0 ? `+${formatearCantidad(milesimas)}` : formatearCantidad(milesimas);
}

const columnas: readonly ColumnaTabla<MovimientoAjuste>[] = [
  { titulo: 'Fecha', celda: (m) => fechaHoraRelativa(m.creadoEn) },
  {
    titulo: 'Producto',
    principal: true,
    celda: (m) => (
      <>
        {m.producto}
        <span className="existencias-detalle">{m.motivo ?? 'Sin motivo'}</span>
      </>
    ),
  },
  {
    titulo: 'Tipo',
    celda: (m) => {
      const e = etiquetaMovimiento(m.tipo);
      return <TextoEstado tono={e.tono}>{e.texto}</TextoEstado>;
    },
  },
  { titulo: 'Cantidad', derecha: true, celda: (m) => textoConSigno(m.cantidadMilesimas) },
  { titulo: 'Quién', celda: (m) => m.usuario ?? '—' },
];

function FormularioMovimiento({
  contexto,
  productos,
  alGuardar,
}: {
  contexto: Contexto;
  productos: readonly ArticuloConExistencia[];
  alGuardar: () => Promise<void>;
}) {
  const preelegido = contexto.intencion?.tipo === 'ver' ? contexto.intencion.id : '';
  const [productoId, setProductoId] = useState(productos.some((p) => p.id === preelegido) ? preelegido : '');
  const [quePaso, setQuePaso] = useState<QuePaso>('merma');
  const [cantidad, setCantidad] = useState('');
  const [motivo, setMotivo] = useState('');
  const [aviso, setAviso] = useState<string | null>(null);
  const producto = productos.find((p) => p.id === productoId);
  const leida = interpretarCantidad(cantidad);
  const signo = quePaso === 'entro' ? 1 : -1;

  const envio = envioFormulario(async () => {
    setAviso(null);
    const milesimas = interpretarCantidad(cantidad);
    if (milesimas === null || milesimas === 0) throw new ErrorDominio('cantidad_invalida', 'Cantidad no válida');
    await ajustarInventario(
      {
        ...contexto.accion,
        articuloId: productoId,
        cantidadMilesimas: signo * milesimas,
        tipo: quePaso === 'merma' ? 'merma' : 'ajuste',
        motivo,
      },
      dependenciasExistencias(contexto.adaptador),
    );
    setCantidad('');
    setMotivo('');
    setAviso('Listo. Quedó registrado.');
    await alGuardar();
  });

  const listo = productoId !== '' && cantidad.trim() !== '' && motivo.trim() !== '';
  return (
    <Tarjeta titulo="Nuevo movimiento">
      <form className="existencias-formulario" onSubmit={(e) => void envio.enviar(e)}>
        <div className="campo">
          <div className="campo-cabeza">
            <label htmlFor="ajuste-producto" className="campo-etiqueta">
              Producto
            </label>
          </div>
          <select id="ajuste-producto" className={claseSelector} value={productoId} onChange={(e) => setProductoId(e.target.value)}>
            <option value="" disabled>
              Elige un producto
            </option>
            {productos.map((p) => (
              <option key={p.id} value={p.id}>
                {`${p.nombre} (hay ${textoCantidadUnidad(p.existenciaMilesimas, p.abreviatura)})`}
              </option>
            ))}
          </select>
        </div>
        <CampoSelector etiqueta="Qué pasó" valor={quePaso} alCambiar={(v) => setQuePaso(v as QuePaso)} opciones={opcionesQuePaso} />
        <Campo etiqueta="Cantidad" inputMode="decimal" value={cantidad} onChange={(e) => setCantidad(e.target.value)} />
        <Campo etiqueta="Motivo" value={motivo} onChange={(e) => setMotivo(e.target.value)} />
        {producto && (
          <p className="existencias-resultado">
            {`Tienes ${textoCantidadUnidad(producto.existenciaMilesimas, producto.abreviatura)}.`}
            {leida !== null && leida > 0 &&
              ` Quedarán ${textoCantidadUnidad(producto.existenciaMilesimas + signo * leida, producto.abreviatura)}.`}
          </p>
        )}
        {envio.error && <AlertaError>{envio.error}</AlertaError>}
        <Boton type="submit" disabled={!listo} ocupado={envio.ocupado}>
          Guardar movimiento
        </Boton>
      </form>
      <AvisoRapido texto={aviso} />
    </Tarjeta>
  );
}

export function PantallaAjustesMermas({ contexto }: { contexto: Contexto }) {
  const { adaptador, negocio, permisos } = contexto;
  const cargador = useCallback(async () => {
    const hoy = hoyDelNegocio(reloj());
    const rango = { desde: rangoDelDia(`${hoy.slice(0, 8)}01`).desde, hasta: rangoDelDia(hoy).hasta };
    const [productos, movimientos, mes] = await Promise.all([
      listarExistencias(adaptador, negocio.id),
      leerMovimientosAjuste(adaptador, negocio.id),
      leerCorreccionesPeriodo(adaptador, negocio.id, rango),
    ]);
    return { productos, movimientos, mes };
  }, [adaptador, negocio.id]);
  const { datos, fallo, recargar } = cargarDatos(cargador);
  if (!datos) return <EstadoCarga fallo={fallo} />;

  const puedeCorregir = puedeEscribir(permisos, CLAVE_AJUSTES_MERMAS) && puedeHacer(permisos, 'ajustar_inventario');
  const { mes } = datos;
  return (
    <div className="existencias-pantalla">
      <FilaIndicadores>
        {puedeVer(permisos, CLAVE_REPORTES_INVENTARIO) && (
          <Indicador
            titulo="Mermas del mes"
            valor={formatearPesos(mes.perdidaCentavos)}
            nota={mes.mermasSinCosto > 0 ? `${mes.mermasSinCosto} sin costo no suman` : 'A lo que te costaron'}
          />
        )}
        <Indicador titulo="Veces que hubo merma este mes" valor={String(mes.mermas)} />
        <Indicador titulo="Correcciones del mes" valor={String(mes.correcciones)} nota="Ajustes y conteos" />
      </FilaIndicadores>
      {puedeCorregir && <FormularioMovimiento contexto={contexto} productos={datos.productos} alGuardar={recargar} />}
      <Tarjeta titulo="Últimos movimientos">
        <Tabla
          columnas={columnas}
          filas={datos.movimientos}
          claveFila={(m) => m.id}
          vacio={
            <Vacio icono={PackageMinus} titulo="Todavía no hay movimientos">
              Aquí queda lo que se echó a perder y cada corrección, con quién la hizo y por qué.
            </Vacio>
          }
        />
      </Tarjeta>
    </div>
  );
}
