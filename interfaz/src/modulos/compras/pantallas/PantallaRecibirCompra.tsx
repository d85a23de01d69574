// "Recibir compra": las compras del mes con sus cifras y su filtro, anular una,
// y el formulario para anotar una nueva o corregir una vigente.
import { useCallback, useState } from 'react';
import type { FormEvent } from 'react';
import { PackageOpen } from 'lucide-react';
import {
  AlertaError,
  AvisoRapido,
  BotonChico,
  BotonNuevo,
  BotonesFormulario,
  Campo,
  EstadoCarga,
  FilaIndicadores,
  Indicador,
  MenuOpciones,
  Paginador,
  Segmentos,
  Tabla,
  TextoEstado,
  Vacio,
  VentanaConfirmar,
  cargarDatos,
  envioFormulario,
  type ColumnaTabla,
} from '../../../kit';
import { fechaNumerica, formatearPesos, nombreMes, puedeEscribir, reloj, sumarMeses, zonaHorariaNegocio } from '../../../nucleo';
import type { Contexto } from '../../../contexto';
import { anularCompra } from '../operacionesCompras';
import { CLAVE_RECIBO_COMPRA, dependenciasCompras } from '../operacionesProveedores';
import { hoyDelNegocio, textoFormaPagoCompra, textoProductosCompra } from '../reglas';
import { leerComprasDelMes, leerProveedoresConSaldo } from '../repositorioCompras';
import type { CompraDelMes } from '../tipos';
import { FormularioCompra } from './FormularioCompra';
import { sinEnviarConEnter } from './teclas';

type Filtro = 'todas' | 'credito' | 'anuladas';
type Vista = { tipo: 'lista' } | { tipo: 'formulario'; compraId: string | null };

export function PantallaRecibirCompra({ contexto }: { contexto: Contexto }) {
  const { adaptador, permisos } = contexto;
  const negocioId = contexto.negocio.id;
  const escribe = puedeEscribir(permisos, CLAVE_RECIBO_COMPRA);
  const mesActual = hoyDelNegocio(reloj(), zonaHorariaNegocio).slice(0, 7);
  const [mes, setMes] = useState(mesActual);
  const [filtro, setFiltro] = useState<Filtro>('todas');
  const [aviso, setAviso] = useState<string | null>(null);
  const [vista, setVista] = useState<Vista>(contexto.intencion?.tipo === 'nuevo' && escribe ? { tipo: 'formulario', compraId: null } : { tipo: 'lista' });
  const [anulando, setAnulando] = useState<CompraDelMes | null>(null);

  const cargador = useCallback(async () => {
    const [delMes, proveedores] = await Promise.all([leerComprasDelMes(adaptador, negocioId, mes), leerProveedoresConSaldo(adaptador, negocioId)]);
    return { ...delMes, proveedores };
  }, [adaptador, negocioId, mes]);
  const { datos, fallo, recargar } = cargarDatos(cargador);

  const terminar = (texto: string) => {
    setVista({ tipo: 'lista' });
    setAnulando(null);
    setAviso(texto);
    void recargar();
  };

  if (vista.tipo === 'formulario' && datos) {
    return (
      <>
        <FormularioCompra
          contexto={contexto}
          compraId={vista.compraId}
          proveedores={datos.proveedores}
          alRegresar={() => setVista({ tipo: 'lista' })}
          alTerminar={terminar}
        />
        <AvisoRapido texto={aviso} />
      </>
    );
  }

  const nueva = () => setVista({ tipo: 'formulario', compraId: null });
  const paginador = (
    <Paginador
      texto={nombreMes(mes)}
      alAnterior={() => setMes(sumarMeses(mes, -1))}
      alSiguiente={mes < mesActual ? () => setMes(sumarMeses(mes, 1)) : null}
    />
  );
  if (!datos) {
    return (
      <>
        {paginador}
        <EstadoCarga fallo={fallo} />
      </>
    );
  }

  const vivas = datos.compras.filter((c) => c.anuladoEn === null);
  const aCredito = vivas.filter((c) => c.formaPago === 'credito').reduce((s, c) => s + c.totalCentavos, 0);
  const porProveedor = new Map<string, { nombre: string; total: number }>();
  for (const c of vivas) {
    if (c.proveedorId === null) continue;
    const de = porProveedor.get(c.proveedorId) ?? { nombre: c.proveedor ?? '', total: 0 };
    de.total += c.totalCentavos;
    porProveedor.set(c.proveedorId, de);
  }
  const mayor = [...porProveedor.values()].sort((a, b) => b.total - a.total)[0];
  const filas =
    filtro === 'credito'
      ? vivas.filter((c) => c.formaPago === 'credito')
      : filtro === 'anuladas'
        ? datos.compras.filter((c) => c.anuladoEn !== null)
        : datos.compras;

  const columnas: ColumnaTabla<CompraDelMes>[] = [
    { titulo: 'Fecha', celda: (c) => fechaNumerica(c.fecha) },
    { titulo: 'Dónde', principal: true, celda: (c) => c.proveedor ?? 'Sin proveedor' },
    { titulo: 'Productos', celda: (c) => textoProductosCompra(c.productos) },
    {
      titulo: 'Pago',
      celda: (c) =>
        c.anuladoEn !== null ? (
          <span title={c.motivoAnulacion ?? undefined}>
            <TextoEstado tono="rojo">Anulada</TextoEstado>
          </span>
        ) : (
          <TextoEstado tono={c.formaPago === 'credito' ? 'ambar' : 'gris'}>{textoFormaPagoCompra(c)}</TextoEstado>
        ),
    },
    {
      titulo: 'Total',
      derecha: true,
      celda: (c) => (c.anuladoEn === null ? formatearPesos(c.totalCentavos) : <s>{formatearPesos(c.totalCentavos)}</s>),
    },
    ...(escribe
      ? [
          {
            titulo: '',
            celda: (c: CompraDelMes) =>
              c.anuladoEn === null ? (
                <MenuOpciones
                  etiqueta={`Opciones de la compra del ${fechaNumerica(c.fecha)}`}
                  opciones={[
                    { texto: 'Editar', alPulsar: () => setVista({ tipo: 'formulario', compraId: c.id }) },
                    { texto: 'Anular', peligro: true, alPulsar: () => setAnulando(c) },
                  ]}
                />
              ) : null,
          },
        ]
      : []),
  ];

  return (
    <>
      {escribe && <BotonNuevo onClick={nueva}>Nueva compra</BotonNuevo>}
      {paginador}
      <FilaIndicadores>
        <Indicador
          titulo="Compraste en el mes"
          valor={formatearPesos(datos.totalCentavos)}
          nota={vivas.length === 1 ? '1 compra' : `${vivas.length} compras`}
        />
        <Indicador
          titulo="De eso, a crédito"
          valor={formatearPesos(aCredito)}
          nota={aCredito === 0 ? 'Todo lo pagaste al momento' : 'Ve lo que debes en Proveedores'}
        />
        <Indicador
          titulo="Donde más compraste"
          valor={mayor ? mayor.nombre : '—'}
          nota={mayor ? formatearPesos(mayor.total) : 'Anota el lugar en cada compra'}
        />
      </FilaIndicadores>
      {datos.compras.length === 0 ? (
        <Vacio
          icono={PackageOpen}
          titulo="No hay compras en este mes"
          accion={
            escribe ? (
              <BotonChico variante="principal" onClick={nueva}>
                Anotar una compra
              </BotonChico>
            ) : undefined
          }
        >
          Al anotar lo que llega, sube la existencia y se actualiza el costo de cada producto.
        </Vacio>
      ) : (
        <Tabla
          columnas={columnas}
          filas={filas}
          claveFila={(c) => c.id}
          vacio={<p>Ninguna compra del mes es de este tipo.</p>}
          barra={
            <Segmentos
              etiqueta="Qué compras ver"
              valor={filtro}
              alCambiar={(v: Filtro) => setFiltro(v)}
              opciones={[
                { valor: 'todas', texto: 'Todas' },
                { valor: 'credito', texto: 'A crédito' },
                { valor: 'anuladas', texto: 'Anuladas' },
              ]}
            />
          }
        />
      )}
      {anulando && <DialogoAnularCompra contexto={contexto} compra={anulando} alCerrar={() => setAnulando(null)} alTerminar={terminar} />}
      <AvisoRapido texto={aviso} />
    </>
  );
}

/** Lo que dice el diálogo de anular según cómo se pagó. */
export function textoAnularCompra(compra: Pick<CompraDelMes, 'formaPago' | 'saleDeCaja'>): string {
  const partes = ['No se borra: queda en la lista como anulada.', 'Lo que entró sale del inventario.'];
  if (compra.saleDeCaja) partes.push('El dinero regresa a la caja abierta de hoy.');
  if (compra.formaPago === 'credito') partes.push('La deuda con el proveedor se cancela.');
  return partes.join(' ');
}

function DialogoAnularCompra({
  contexto,
  compra,
  alCerrar,
  alTerminar,
}: {
  contexto: Contexto;
  compra: CompraDelMes;
  alCerrar: () => void;
  alTerminar: (aviso: string) => void;
}) {
  const [motivo, setMotivo] = useState('');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    await anularCompra({ ...contexto.accion, compraId: compra.id, motivo }, dependenciasCompras(contexto.adaptador));
    alTerminar('Listo. Se anuló la compra.');
  });
  return (
    <VentanaConfirmar
      titulo="¿Anular la compra?"
      subtitulo={`${compra.proveedor ?? 'Sin proveedor'} · ${fechaNumerica(compra.fecha)} · ${formatearPesos(compra.totalCentavos)}`}
      alCerrar={alCerrar}
    >
      <form onSubmit={(e: FormEvent) => void enviar(e)} onKeyDown={sinEnviarConEnter} noValidate>
        <p>{textoAnularCompra(compra)}</p>
        <Campo etiqueta="Motivo" autoFocus value={motivo} onChange={(e) => setMotivo(e.target.value)} />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Anular compra" peligro ocupado={ocupado} deshabilitado={motivo.trim() === ''} alCancelar={alCerrar} />
      </form>
    </VentanaConfirmar>
  );
}
