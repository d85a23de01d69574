// Diálogos de clientes: la ficha, la baja, el abono, el ajuste y la anulación de un abono.
import { useCallback, useState } from 'react';
import type { FormEvent } from 'react';
import {
  AlertaError,
  BotonChico,
  BotonesFormulario,
  Campo,
  CampoSelector,
  Segmentos,
  Ventana,
  VentanaConfirmar,
  cargarDatos,
  envioFormulario,
} from '../../../kit';
import { ErrorDominio, formatearPesos, interpretarPesos, puedeHacer, textoPesosEdicion } from '../../../nucleo';
import { pulsoCajon } from '../../impresion';
import { leerListasPrecios } from '../../precios';
import { ajustarSaldo, anularAbono, crearCliente, darDeBajaCliente, editarCliente, registrarAbono, type ResultadoAbono } from '../operaciones';
import { calcularAbono, LARGO_NOMBRE_CLIENTE } from '../reglas';
import type { CalculoAbono, Cliente, FormaAbono, MovimientoCuenta } from '../tipos';
import type { Contexto } from '../../../contexto';
import { dependenciasClientes } from '../dependencias';

interface PropsDialogo {
  contexto: Contexto;
  alCerrar: () => void;
  alTerminar: (aviso: string) => void;
}

/** Días escritos: vacío es null; solo dígitos. */
export function leerDiasCredito(texto: string): number | null {
  const t = texto.trim();
  if (t === '') return null;
  if (!/^[0-9]+$/.test(t)) throw new ErrorDominio('dias_credito_invalidos', `Días ilegibles: ${t}`);
  return Number(t);
}

export function FormularioCliente({ contexto, cliente, alCerrar, alTerminar }: PropsDialogo & { cliente: Cliente | null }) {
  const autoriza = puedeHacer(contexto.permisos, 'autorizar_credito');
  const descuentos = puedeHacer(contexto.permisos, 'dar_descuentos');
  const [nombre, setNombre] = useState(cliente?.nombre ?? '');
  const [telefono, setTelefono] = useState(cliente?.telefono ?? '');
  const [limite, setLimite] = useState(textoPesosEdicion(cliente?.limiteCreditoCentavos ?? 0));
  const [diasTexto, setDiasTexto] = useState(cliente?.diasCredito == null ? '' : String(cliente.diasCredito));
  const [lista, setLista] = useState(cliente?.listaPreciosId ?? '');
  const { adaptador } = contexto;
  const negocioId = contexto.negocio.id;
  const cargador = useCallback(() => leerListasPrecios(adaptador, negocioId), [adaptador, negocioId]);
  const { datos: listas } = cargarDatos(cargador);

  const { error, ocupado, enviar } = envioFormulario(async () => {
    const limiteCentavos = interpretarPesos(limite.trim());
    if (limiteCentavos === null) throw new ErrorDominio('limite_invalido', `Límite ilegible: ${limite}`);
    const datos = {
      nombre,
      telefono,
      limiteCreditoCentavos: limiteCentavos,
      diasCredito: leerDiasCredito(diasTexto),
      listaPreciosId: lista === '' ? null : lista,
    };
    const accion = contexto.accion;
    if (cliente) await editarCliente({ ...accion, clienteId: cliente.id, datos }, dependenciasClientes(contexto.adaptador));
    else await crearCliente({ ...accion, datos }, dependenciasClientes(contexto.adaptador));
    alTerminar(`Listo. Se guardó ${nombre.trim()}.`);
  });

  const actual = cliente?.listaPreciosId ?? null;
  const activas = listas ?? [];
  const opcionesLista = [
    { valor: '', texto: 'Ninguna (precios normales)' },
    ...(descuentos
      ? activas.map((l) => ({ valor: l.id, texto: l.nombre }))
      : actual === null
        ? []
        : [{ valor: actual, texto: activas.find((l) => l.id === actual)?.nombre ?? 'Lista actual' }]),
  ];
  const conLista = activas.length > 0 || actual !== null;

  return (
    <Ventana titulo={cliente ? 'Editar cliente' : 'Nuevo cliente'} pagina alCerrar={alCerrar}>
      <form onSubmit={(e: FormEvent) => void enviar(e)} noValidate>
        <Campo etiqueta="Nombre" autoFocus value={nombre} maxLength={LARGO_NOMBRE_CLIENTE} onChange={(e) => setNombre(e.target.value)} />
        <Campo etiqueta="Teléfono" ayuda="Opcional." inputMode="tel" value={telefono} onChange={(e) => setTelefono(e.target.value)} />
        <Campo
          etiqueta="Límite de crédito"
          inputMode="decimal"
          value={limite}
          disabled={!autoriza}
          ayuda={
            autoriza ? 'Hasta cuánto se le fía sin pedir autorización. En cero, siempre se pide.' : 'Solo lo cambia quien pueda autorizar crédito.'
          }
          onChange={(e) => setLimite(e.target.value)}
        />
        <Campo
          etiqueta="Días para pagar"
          inputMode="numeric"
          value={diasTexto}
          disabled={!autoriza}
          ayuda="Vacío: nunca se marca como vencido."
          onChange={(e) => setDiasTexto(e.target.value)}
        />
        {conLista && (
          <>
            <CampoSelector
              etiqueta="Lista de precios"
              valor={lista}
              alCambiar={setLista}
              opciones={opcionesLista}
              deshabilitado={!descuentos && actual === null}
            />
            <p className="campo-ayuda">
              {descuentos
                ? 'Al elegir a este cliente en la terminal se cobran los precios de su lista. Solo aplica con él.'
                : 'Solo la asigna quien pueda dar descuentos.'}
            </p>
          </>
        )}
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Guardar" ocupado={ocupado} deshabilitado={nombre.trim() === '' || limite.trim() === ''} alCancelar={alCerrar} />
      </form>
    </Ventana>
  );
}

export function DialogoBajaCliente({ contexto, cliente, alCerrar, alTerminar }: PropsDialogo & { cliente: Cliente }) {
  const [motivo, setMotivo] = useState('');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    const accion = contexto.accion;
    await darDeBajaCliente({ ...accion, clienteId: cliente.id, motivo }, dependenciasClientes(contexto.adaptador));
    alTerminar(`Listo. Se dio de baja ${cliente.nombre}.`);
  });
  return (
    <VentanaConfirmar titulo={`¿Dar de baja a ${cliente.nombre}?`} alCerrar={alCerrar}>
      <form onSubmit={(e: FormEvent) => void enviar(e)}>
        <Campo etiqueta="Motivo" autoFocus value={motivo} onChange={(e) => setMotivo(e.target.value)} />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Dar de baja" peligro ocupado={ocupado} deshabilitado={motivo.trim() === ''} alCancelar={alCerrar} />
      </form>
    </VentanaConfirmar>
  );
}

const opcionesForma = [
  { valor: 'efectivo' as const, texto: 'Efectivo' },
  { valor: 'transferencia' as const, texto: 'Transferencia' },
];

/** Lo que se previsualiza del abono escrito, o null si no se acepta. */
export function vistaAbono(saldoCentavos: number, texto: string, forma: FormaAbono): CalculoAbono | null {
  const monto = interpretarPesos(texto.trim());
  if (monto === null) return null;
  try {
    return calcularAbono(saldoCentavos, monto, forma);
  } catch {
    return null;
  }
}

export interface AbonoHecho extends ResultadoAbono {
  forma: FormaAbono;
  debiaCentavos: number;
  creadoEn: string;
}

export function DialogoAbono({
  contexto,
  cliente,
  saldoCentavos,
  alCerrar,
  alAbonar,
}: Omit<PropsDialogo, 'alTerminar'> & { cliente: Cliente; saldoCentavos: number; alAbonar: (hecho: AbonoHecho) => void }) {
  const [texto, setTexto] = useState('');
  const [forma, setForma] = useState<FormaAbono>('efectivo');
  const vista = vistaAbono(saldoCentavos, texto, forma);
  const { error, ocupado, enviar } = envioFormulario(async () => {
    const monto = interpretarPesos(texto.trim());
    if (monto === null) throw new ErrorDominio('monto_invalido', `Monto ilegible: ${texto}`);
    const accion = contexto.accion;
    const r = await registrarAbono({ ...accion, clienteId: cliente.id, montoCentavos: monto, forma }, dependenciasClientes(contexto.adaptador));
    if (forma === 'efectivo') pulsoCajon(contexto);
    alAbonar({ ...r, forma, debiaCentavos: saldoCentavos, creadoEn: new Date().toISOString() });
  });
  return (
    <Ventana titulo={`Abono de ${cliente.nombre}`} alCerrar={alCerrar}>
      <form onSubmit={(e: FormEvent) => void enviar(e)} noValidate>
        <p>Debe {formatearPesos(saldoCentavos)}. No se cobra interés ni recargo.</p>
        <Campo etiqueta="Cuánto abona" autoFocus inputMode="decimal" value={texto} onChange={(e) => setTexto(e.target.value)} />
        <Segmentos etiqueta="Cómo paga" opciones={opcionesForma} valor={forma} alCambiar={setForma} />
        <BotonChico onClick={() => setTexto(textoPesosEdicion(saldoCentavos))}>Paga todo lo que debe</BotonChico>
        {vista && (
          <p role="status">
            Entrega {formatearPesos(vista.cobradoCentavos)}. Queda debiendo {formatearPesos(saldoCentavos - vista.aplicadoCentavos)}.
          </p>
        )}
        {!vista && texto.trim() !== '' && <p role="status">Revisa el monto: no puede ser mayor que lo que debe.</p>}
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Registrar abono" ocupado={ocupado} deshabilitado={vista === null} alCancelar={alCerrar} />
      </form>
    </Ventana>
  );
}

const opcionesAjuste = [
  { valor: 'aumenta' as const, texto: 'Aumenta' },
  { valor: 'baja' as const, texto: 'Baja' },
];

export function DialogoAjuste({ contexto, cliente, alCerrar, alTerminar }: PropsDialogo & { cliente: Cliente }) {
  const [sentido, setSentido] = useState<'aumenta' | 'baja'>('aumenta');
  const [texto, setTexto] = useState('');
  const [motivo, setMotivo] = useState('');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    const monto = interpretarPesos(texto.trim());
    if (monto === null) throw new ErrorDominio('monto_invalido', `Monto ilegible: ${texto}`);
    const accion = contexto.accion;
    const { saldoCentavos } = await ajustarSaldo(
      { ...accion, clienteId: cliente.id, montoCentavos: sentido === 'aumenta' ? monto : -monto, motivo },
      dependenciasClientes(contexto.adaptador),
    );
    alTerminar(`Listo. ${cliente.nombre} ahora debe ${formatearPesos(saldoCentavos)}.`);
  });
  return (
    <Ventana titulo={`Ajustar lo que debe ${cliente.nombre}`} alCerrar={alCerrar}>
      <form onSubmit={(e: FormEvent) => void enviar(e)} noValidate>
        <p>Para pasar una deuda de la libreta o corregir un error. No mueve dinero de la caja y queda en Actividad con tu nombre.</p>
        <Segmentos etiqueta="Qué pasa con la deuda" opciones={opcionesAjuste} valor={sentido} alCambiar={setSentido} />
        <Campo etiqueta="Cuánto" inputMode="decimal" value={texto} onChange={(e) => setTexto(e.target.value)} />
        <Campo etiqueta="Motivo" value={motivo} onChange={(e) => setMotivo(e.target.value)} />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario
          texto="Guardar ajuste"
          ocupado={ocupado}
          deshabilitado={texto.trim() === '' || motivo.trim() === ''}
          alCancelar={alCerrar}
        />
      </form>
    </Ventana>
  );
}

export function DialogoAnularAbono({ contexto, abono, alCerrar, alTerminar }: PropsDialogo & { abono: MovimientoCuenta }) {
  const [motivo, setMotivo] = useState('');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    const accion = contexto.accion;
    await anularAbono({ ...accion, movimientoId: abono.id, motivo }, dependenciasClientes(contexto.adaptador));
    alTerminar('Listo. El abono se anuló y la deuda regresó.');
  });
  return (
    <VentanaConfirmar titulo={`¿Anular el abono de ${formatearPesos(-abono.montoCentavos)}?`} alCerrar={alCerrar}>
      <form onSubmit={(e: FormEvent) => void enviar(e)}>
        <p>No se borra: queda el abono y su anulación. Si fue en efectivo, ese dinero sale de la caja abierta.</p>
        <Campo etiqueta="Motivo" autoFocus value={motivo} onChange={(e) => setMotivo(e.target.value)} />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Anular el abono" peligro ocupado={ocupado} deshabilitado={motivo.trim() === ''} alCancelar={alCerrar} />
      </form>
    </VentanaConfirmar>
  );
}
