// "Dinero guardado": el saldo fuera del cajón, todo el efectivo de la tienda y
// el libro de movimientos, con agregar y sacar a mano.
import { useCallback, useState } from 'react';
import type { FormEvent } from 'react';
import { PiggyBank } from 'lucide-react';
import {
  AlertaError,
  AvisoRapido,
  Boton,
  BotonesFormulario,
  Campo,
  EstadoCarga,
  FilaValor,
  Tabla,
  Tarjeta,
  TextoEstado,
  Vacio,
  Ventana,
  cargarDatos,
  envioFormulario,
  type ColumnaTabla,
} from '../../../kit';
import { ErrorDominio, fechaHoraRelativa, formatearPesos, interpretarPesos, puedeEscribir } from '../../../nucleo';
import { CLAVE_DINERO_GUARDADO, listarMovimientosGuardado, moverDineroGuardado, textoMovimientoGuardado, type RenglonGuardado } from '../guardado';
import { leerResumenSesion, leerSesionAbierta, leerUltimoCorte } from '../repositorio';
import type { Contexto } from '../../../contexto';
import { dependenciasCaja } from '../dependencias';
import './caja.css';

interface DatosGuardado {
  libro: RenglonGuardado[];
  saldoCentavos: number;
  cajaAbierta: boolean;
  enCajaCentavos: number;
}

async function cargarGuardado(c: Contexto): Promise<DatosGuardado> {
  const negocioId = c.negocio.id;
  const [libro, sesion, ultimo] = await Promise.all([
    listarMovimientosGuardado(c.adaptador, negocioId),
    leerSesionAbierta(c.adaptador, negocioId),
    leerUltimoCorte(c.adaptador, negocioId),
  ]);
  const resumen = sesion ? await leerResumenSesion(c.adaptador, negocioId, sesion.id) : null;
  const enCajaCentavos = sesion ? (resumen?.esperadoCentavos ?? 0) : (ultimo?.dejadoCentavos ?? 0);
  return { libro, saldoCentavos: libro[0]?.saldoCentavos ?? 0, cajaAbierta: sesion !== null, enCajaCentavos };
}

const LARGO_MOTIVO = 200;

const ayudaMotivo = {
  sacar: 'Por ejemplo, "Me lo llevé", "Lo deposité en el banco" o "Pagué la renta".',
  agregar: 'Por ejemplo, "Lo que ya tenía guardado".',
} as const;

function VentanaMovimiento({
  contexto,
  tipo,
  saldoCentavos,
  alCerrar,
  alGuardar,
}: {
  contexto: Contexto;
  tipo: 'sacar' | 'agregar';
  saldoCentavos: number;
  alCerrar: () => void;
  alGuardar: (saldoCentavos: number) => void;
}) {
  const [monto, setMonto] = useState('');
  const [motivo, setMotivo] = useState('');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    const montoCentavos = interpretarPesos(monto);
    if (montoCentavos === null) throw new ErrorDominio('monto_invalido', 'Monto inválido');
    const accion = contexto.accion;
    const r = await moverDineroGuardado({ ...accion, tipo, montoCentavos, motivo }, dependenciasCaja(contexto.adaptador));
    alGuardar(r.saldoCentavos);
  });
  const sacar = tipo === 'sacar';
  return (
    <Ventana
      titulo={sacar ? 'Sacar dinero guardado' : 'Agregar dinero guardado'}
      subtitulo={`Hay ${formatearPesos(saldoCentavos)} guardados.`}
      alCerrar={alCerrar}
    >
      <form onSubmit={(e: FormEvent) => void enviar(e)} noValidate>
        <Campo
          etiqueta={sacar ? '¿Cuánto sacas?' : '¿Cuánto agregas?'}
          autoFocus
          inputMode="decimal"
          value={monto}
          onChange={(e) => setMonto(e.target.value)}
        />
        <Campo
          etiqueta="Motivo"
          ayuda={ayudaMotivo[tipo]}
          maxLength={LARGO_MOTIVO}
          value={motivo}
          onChange={(e) => setMotivo(e.target.value)}
        />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario
          texto={sacar ? 'Sacar' : 'Agregar'}
          ocupado={ocupado}
          deshabilitado={monto.trim() === '' || motivo.trim() === ''}
          alCancelar={alCerrar}
        />
      </form>
    </Ventana>
  );
}

export function PantallaDineroGuardado({ contexto }: { contexto: Contexto }) {
  const cargador = useCallback(() => cargarGuardado(contexto), [contexto]);
  const { datos, fallo, recargar } = cargarDatos(cargador);
  const [dialogo, setDialogo] = useState<'sacar' | 'agregar' | null>(null);
  const [aviso, setAviso] = useState<string | null>(null);

  if (!datos) return <EstadoCarga fallo={fallo} />;
  const escribe = puedeEscribir(contexto.permisos, CLAVE_DINERO_GUARDADO);
  const hoy = new Date();

  const columnas: ColumnaTabla<RenglonGuardado>[] = [
    { titulo: 'Fecha', celda: (r) => fechaHoraRelativa(r.creadoEn, hoy) },
    { titulo: 'Concepto', principal: true, celda: (r) => textoMovimientoGuardado(r) },
    { titulo: 'Quién', celda: (r) => r.usuario },
    {
      titulo: 'Monto',
      derecha: true,
      celda: (r) =>
        r.montoCentavos > 0 ? (
          <TextoEstado tono="verde">+{formatearPesos(r.montoCentavos)}</TextoEstado>
        ) : (
          `−${formatearPesos(-r.montoCentavos)}`
        ),
    },
    { titulo: 'Saldo', derecha: true, celda: (r) => formatearPesos(r.saldoCentavos) },
  ];

  return (
    <div className="pantalla-dinero-guardado">
      {fallo && <EstadoCarga fallo />}
      <AvisoRapido texto={aviso} />
      <Tarjeta
        titulo="Tienes guardado"
        accion={
          escribe ? (
            <>
              {datos.saldoCentavos > 0 && (
                <Boton variante="secundario" onClick={() => setDialogo('sacar')}>
                  Sacar dinero
                </Boton>
              )}
              <Boton onClick={() => setDialogo('agregar')}>Agregar</Boton>
            </>
          ) : undefined
        }
      >
        <p className="saldo-guardado" data-saldo-guardado="">
          {formatearPesos(datos.saldoCentavos)}
        </p>
        <p>Fuera de la caja: lo que se guarda en cada corte, más lo que agregas.</p>
      </Tarjeta>
      <Tarjeta titulo="Todo el efectivo de la tienda">
        <FilaValor titulo={datos.cajaAbierta ? 'En la caja ahora' : 'En la caja (cerrada)'} valor={formatearPesos(datos.enCajaCentavos)} />
        <FilaValor titulo="Guardado" valor={formatearPesos(datos.saldoCentavos)} />
        <FilaValor titulo="Total" fuerte valor={formatearPesos(datos.enCajaCentavos + datos.saldoCentavos)} />
      </Tarjeta>
      <Tarjeta titulo="Movimientos">
        <Tabla
          columnas={columnas}
          filas={datos.libro}
          claveFila={(r) => r.id}
          vacio={
            <Vacio icono={PiggyBank} titulo="Todavía no hay dinero guardado">
              En cada corte, lo que no dejes en la caja se guarda aquí. Si la tienda ya tenía ahorros, anótalos con «Agregar».
            </Vacio>
          }
        />
      </Tarjeta>
      {dialogo && (
        <VentanaMovimiento
          contexto={contexto}
          tipo={dialogo}
          saldoCentavos={datos.saldoCentavos}
          alCerrar={() => setDialogo(null)}
          alGuardar={(saldo) => {
            setDialogo(null);
            setAviso(`Listo. Ahora hay ${formatearPesos(saldo)} guardados.`);
            void recargar();
          }}
        />
      )}
    </div>
  );
}
