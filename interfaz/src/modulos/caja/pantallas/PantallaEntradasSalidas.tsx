// "Entradas y salidas": efectivo que entra o sale del cajón sin ser venta,
// sobre la caja abierta y sin cerrarla.
import { useCallback, useState } from 'react';
import type { FormEvent } from 'react';
import { ArrowLeftRight } from 'lucide-react';
import {
  AlertaError,
  Boton,
  Campo,
  CuadroAviso,
  EstadoCarga,
  FilaIndicadores,
  Indicador,
  Segmentos,
  Tabla,
  Tarjeta,
  TextoEstado,
  Vacio,
  cargarDatos,
  envioFormulario,
  type ColumnaTabla,
} from '../../../kit';
import { ErrorDominio, fechaHoraRelativa, formatearPesos, interpretarPesos, puedeEscribir } from '../../../nucleo';
import { CLAVE_ENTRADAS_SALIDAS, registrarMovimientoEfectivo } from '../operaciones';
import { leerMovimientosSesion, leerSesionAbierta } from '../repositorio';
import type { MovimientoSesion, SesionCaja } from '../tipos';
import './caja.css';
import { PantallaCajaCerrada } from './PantallaCajaCerrada';
import type { Contexto } from '../../../contexto';
import { puedeAbrirOpcion } from '../../../nucleo';
import { dependenciasCaja } from '../dependencias';
import { pulsoCajon } from '../../impresion';

type Filtro = 'todo' | 'entrada' | 'salida';

async function cargarMovimientos(c: Contexto): Promise<{ sesion: SesionCaja | null; movimientos: MovimientoSesion[] }> {
  const sesion = await leerSesionAbierta(c.adaptador, c.negocio.id);
  const movimientos = sesion ? await leerMovimientosSesion(c.adaptador, c.negocio.id, sesion.id) : [];
  return { sesion, movimientos };
}

function textoMovimientos(n: number): string {
  return n === 1 ? '1 movimiento' : `${n} movimientos`;
}

function FormularioMovimiento({ contexto, alGuardar }: { contexto: Contexto; alGuardar: () => void }) {
  const [tipo, setTipo] = useState<'entrada' | 'salida'>('salida');
  const [monto, setMonto] = useState('');
  const [motivo, setMotivo] = useState('');
  const [listo, setListo] = useState<string | null>(null);
  const { error, ocupado, enviar } = envioFormulario(async () => {
    setListo(null);
    const montoCentavos = interpretarPesos(monto);
    if (montoCentavos === null) throw new ErrorDominio('monto_invalido', 'Monto no válido');
    const accion = contexto.accion;
    await registrarMovimientoEfectivo({ ...accion, tipo, montoCentavos, motivo }, dependenciasCaja(contexto.adaptador));
    pulsoCajon(contexto);
    setMonto('');
    setMotivo('');
    setListo('Listo. Quedó registrado.');
    alGuardar();
  });
  const avisoGastos = tipo === 'salida' && puedeAbrirOpcion(contexto, 'contabilidad', 'Gastos');
  return (
    <Tarjeta titulo="Nuevo movimiento">
      <form onSubmit={(e: FormEvent) => void enviar(e)} noValidate>
        <Segmentos
          etiqueta="Qué pasó"
          opciones={[
            { valor: 'entrada', texto: 'Entra dinero' },
            { valor: 'salida', texto: 'Sale dinero' },
          ]}
          valor={tipo}
          alCambiar={setTipo}
        />
        {error && <AlertaError>{error}</AlertaError>}
        {listo && !error && <CuadroAviso tono="verde">{listo}</CuadroAviso>}
        <Campo etiqueta="Cantidad" inputMode="decimal" placeholder="$ 0.00" value={monto} onChange={(e) => setMonto(e.target.value)} />
        <Campo
          etiqueta="Motivo"
          placeholder={tipo === 'salida' ? 'Ej. Pago al repartidor de agua' : 'Ej. Cambio que trajo el dueño'}
          value={motivo}
          onChange={(e) => setMotivo(e.target.value)}
        />
        {avisoGastos && (
          <CuadroAviso tono="azul">
            Si es un gasto de la tienda, anótalo en Contabilidad → Gastos y elige que salió de la caja: aquí no cuenta como gasto.
          </CuadroAviso>
        )}
        <Boton type="submit" ocupado={ocupado} disabled={monto.trim() === '' || motivo.trim() === ''}>
          Guardar
        </Boton>
      </form>
    </Tarjeta>
  );
}

export function PantallaEntradasSalidas({ contexto }: { contexto: Contexto }) {
  const cargador = useCallback(() => cargarMovimientos(contexto), [contexto]);
  const { datos, fallo, recargar } = cargarDatos(cargador);
  const [filtro, setFiltro] = useState<Filtro>('todo');

  if (!datos) return <EstadoCarga fallo={fallo} />;
  if (!datos.sesion) return <PantallaCajaCerrada contexto={contexto} />;

  const entradas = datos.movimientos.filter((m) => m.tipo === 'entrada');
  const salidas = datos.movimientos.filter((m) => m.tipo === 'salida');
  const entro = entradas.reduce((a, m) => a + Math.abs(m.montoCentavos), 0);
  const salio = salidas.reduce((a, m) => a + Math.abs(m.montoCentavos), 0);
  const efecto = entro - salio;
  const hoy = new Date();
  const filas = filtro === 'todo' ? datos.movimientos : filtro === 'entrada' ? entradas : salidas;

  const columnas: ColumnaTabla<MovimientoSesion>[] = [
    { titulo: 'Cuándo', celda: (m) => fechaHoraRelativa(m.creadoEn, hoy) },
    {
      titulo: 'Tipo',
      celda: (m) => (m.tipo === 'entrada' ? <TextoEstado tono="verde">Entrada</TextoEstado> : <TextoEstado tono="rojo">Salida</TextoEstado>),
    },
    { titulo: 'Motivo', principal: true, celda: (m) => m.motivo ?? '—' },
    { titulo: 'Quién', celda: (m) => m.usuario },
    {
      titulo: 'Monto',
      derecha: true,
      celda: (m) => `${m.tipo === 'entrada' ? '+' : '−'}${formatearPesos(Math.abs(m.montoCentavos))}`,
    },
  ];

  return (
    <div className="pantalla-entradas-salidas">
      {fallo && <EstadoCarga fallo />}
      <FilaIndicadores>
        <Indicador titulo="Entró" valor={formatearPesos(entro)} nota={textoMovimientos(entradas.length)} tonoNota="verde" />
        <Indicador titulo="Salió" valor={formatearPesos(salio)} nota={textoMovimientos(salidas.length)} tonoNota="rojo" />
        <Indicador
          titulo="Efecto en la caja"
          valor={efecto > 0 ? `+${formatearPesos(efecto)}` : formatearPesos(efecto)}
          nota="Desde que se abrió"
        />
      </FilaIndicadores>
      {puedeEscribir(contexto.permisos, CLAVE_ENTRADAS_SALIDAS) && <FormularioMovimiento contexto={contexto} alGuardar={() => void recargar()} />}
      <Tarjeta titulo="Movimientos de esta caja">
        <Tabla
          columnas={columnas}
          filas={filas}
          claveFila={(m) => m.id}
          barra={
            <Segmentos
              etiqueta="Qué movimientos ver"
              opciones={[
                { valor: 'todo', texto: 'Todo' },
                { valor: 'entrada', texto: 'Entradas' },
                { valor: 'salida', texto: 'Salidas' },
              ]}
              valor={filtro}
              alCambiar={setFiltro}
            />
          }
          vacio={
            <Vacio icono={ArrowLeftRight} titulo="Todavía no hay movimientos">
              Aquí sale el efectivo que entra o sale de la caja sin ser una venta.
            </Vacio>
          }
        />
      </Tarjeta>
    </div>
  );
}
