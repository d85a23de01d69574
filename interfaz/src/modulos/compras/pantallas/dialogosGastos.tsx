// Ventanas de gastos: el formulario nuevo o de edición, la anulación y las categorías.
import { useState } from 'react';
import type { FormEvent } from 'react';
import {
  AlertaError,
  BotonChico,
  BotonesFormulario,
  Campo,
  CampoSelector,
  MenuOpciones,
  OpcionRadio,
  Segmentos,
  Ventana,
  VentanaConfirmar,
  envioFormulario,
} from '../../../kit';
import { ErrorDominio, formatearPesos, interpretarPesos, reloj, restarDias, textoPesosEdicion, zonaHorariaNegocio } from '../../../nucleo';
import { pulsoCajon } from '../../impresion';
import {
  anularGasto,
  crearCategoriaGasto,
  darDeBajaCategoriaGasto,
  editarGasto,
  registrarGasto,
  renombrarCategoriaGasto,
} from '../operacionesGastos';
import { DIAS_ATRAS_COMPRA, hoyDelNegocio, limitesGasto, textoFormaPagoGasto } from '../reglas';
import type { FormaPagoGasto, GastoDelMes } from '../tipos';
import type { Contexto } from '../../../contexto';
import { dependenciasGastos } from '../dependencias';

interface PropsDialogo {
  contexto: Contexto;
  alCerrar: () => void;
  alTerminar: (aviso: string) => void;
}

export interface CategoriaElegible {
  id: string;
  nombre: string;
}

function leerMonto(texto: string): number {
  const centavos = interpretarPesos(texto.trim());
  if (centavos === null) throw new ErrorDominio('monto_invalido', `Monto ilegible: ${texto}`);
  return centavos;
}

export function FormularioGasto({
  contexto,
  gasto,
  categorias,
  cajaAbierta,
  alCerrar,
  alTerminar,
}: PropsDialogo & { gasto: GastoDelMes | null; categorias: readonly CategoriaElegible[]; cajaAbierta: boolean }) {
  const hoy = hoyDelNegocio(reloj(), zonaHorariaNegocio);
  const desde = gasto && gasto.fecha < restarDias(hoy, DIAS_ATRAS_COMPRA) ? gasto.fecha : restarDias(hoy, DIAS_ATRAS_COMPRA);
  const [concepto, setConcepto] = useState(gasto?.concepto ?? '');
  const [categoria, setCategoria] = useState(gasto?.categoriaGastoId ?? '');
  const [fecha, setFecha] = useState(gasto?.fecha ?? hoy);
  const [monto, setMonto] = useState(gasto ? textoPesosEdicion(gasto.montoCentavos) : '');
  const [forma, setForma] = useState<FormaPagoGasto>('efectivo');
  const [deCaja, setDeCaja] = useState<boolean | null>(null);

  const opciones = [
    { valor: '', texto: 'Elige una' },
    ...categorias.map((c) => ({ valor: c.id, texto: c.nombre })),
    // La categoría de un gasto viejo sigue a la vista aunque se haya dado de baja.
    ...(gasto && !categorias.some((c) => c.id === gasto.categoriaGastoId) ? [{ valor: gasto.categoriaGastoId, texto: gasto.categoria }] : []),
  ];

  const { error, ocupado, enviar } = envioFormulario(async () => {
    const montoCentavos = leerMonto(monto);
    const accion = contexto.accion;
    if (gasto) {
      await editarGasto({ ...accion, gastoId: gasto.id, fecha, concepto, categoriaId: categoria, montoCentavos }, dependenciasGastos(contexto.adaptador));
      const d = montoCentavos - gasto.montoCentavos;
      if (!gasto.saleDeCaja || d === 0) alTerminar('Se guardaron los cambios del gasto.');
      else if (d > 0) alTerminar(`Se guardaron los cambios. Salieron ${formatearPesos(d)} más de la caja.`);
      else alTerminar(`Se guardaron los cambios. Regresaron ${formatearPesos(-d)} a la caja.`);
      return;
    }
    const saleDeCaja = forma === 'efectivo' && deCaja === true;
    await registrarGasto(
      { ...accion, fecha, concepto, categoriaId: categoria, formaPago: forma, montoCentavos, saleDeCaja },
      dependenciasGastos(contexto.adaptador),
    );
    if (saleDeCaja) {
      pulsoCajon(contexto);
      alTerminar(`Se guardó el gasto. Salieron ${formatearPesos(montoCentavos)} de la caja.`);
    } else alTerminar('Se guardó el gasto.');
  });

  const incompleto =
    concepto.trim() === '' || categoria === '' || monto.trim() === '' || fecha === '' || (!gasto && forma === 'efectivo' && deCaja === null);

  return (
    <Ventana titulo={gasto ? 'Editar gasto' : 'Nuevo gasto'} alCerrar={alCerrar}>
      <form onSubmit={(e: FormEvent) => void enviar(e)} noValidate>
        <Campo
          etiqueta="Concepto"
          autoFocus
          maxLength={limitesGasto.concepto}
          placeholder="Por ejemplo: recibo de luz"
          value={concepto}
          onChange={(e) => setConcepto(e.target.value)}
        />
        <CampoSelector etiqueta="Categoría" valor={categoria} alCambiar={setCategoria} opciones={opciones} />
        <Campo etiqueta="Fecha" type="date" min={desde} max={hoy} value={fecha} onChange={(e) => setFecha(e.target.value)} />
        <Campo etiqueta="Monto" inputMode="decimal" placeholder="0.00" value={monto} onChange={(e) => setMonto(e.target.value)} />
        {gasto ? (
          <>
            <p>Forma de pago: {textoFormaPagoGasto(gasto)}</p>
            <p className="campo-ayuda">
              {(gasto.saleDeCaja ? 'Si cambias el monto, la diferencia sale o entra en la caja abierta. ' : '') +
                'La forma de pago no se cambia: si te equivocaste en eso, anula el gasto y regístralo otra vez.'}
            </p>
          </>
        ) : (
          <>
            <Segmentos
              etiqueta="Forma de pago"
              valor={forma}
              alCambiar={(v: FormaPagoGasto) => setForma(v)}
              opciones={[
                { valor: 'efectivo', texto: 'Efectivo' },
                { valor: 'transferencia', texto: 'Transferencia' },
              ]}
            />
            {forma === 'efectivo' && (
              <fieldset className="gastos-caja">
                <legend>¿Sale de la caja?</legend>
                <OpcionRadio
                  grupo="sale-de-caja"
                  marcada={deCaja === true}
                  alElegir={() => setDeCaja(true)}
                  titulo="Sí, sale de la caja"
                  descripcion={cajaAbierta ? 'Se resta del efectivo de la caja y aparece en el corte.' : 'La caja está cerrada. Ábrela primero en Caja → Corte de caja.'}
                />
                <OpcionRadio
                  grupo="sale-de-caja"
                  marcada={deCaja === false}
                  alElegir={() => setDeCaja(false)}
                  titulo="No, lo pagué de mi bolsa"
                  descripcion="La caja no cambia."
                />
              </fieldset>
            )}
          </>
        )}
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto={gasto ? 'Guardar cambios' : 'Guardar gasto'} ocupado={ocupado} deshabilitado={incompleto} alCancelar={alCerrar} />
      </form>
    </Ventana>
  );
}

export function DialogoAnularGasto({ contexto, gasto, alCerrar, alTerminar }: PropsDialogo & { gasto: GastoDelMes }) {
  const [motivo, setMotivo] = useState('');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    await anularGasto({ ...contexto.accion, gastoId: gasto.id, motivo }, dependenciasGastos(contexto.adaptador));
    alTerminar(gasto.saleDeCaja ? `Se anuló el gasto. Regresaron ${formatearPesos(gasto.montoCentavos)} a la caja.` : 'Se anuló el gasto.');
  });
  return (
    <VentanaConfirmar titulo="¿Anular el gasto?" subtitulo={`${gasto.concepto}, ${formatearPesos(gasto.montoCentavos)}`} alCerrar={alCerrar}>
      <form onSubmit={(e: FormEvent) => void enviar(e)} noValidate>
        <p>
          {'No se borra: queda en la lista como anulado.' +
            (gasto.saleDeCaja ? ' El dinero regresa a la caja abierta, así que la caja tiene que estar abierta.' : '')}
        </p>
        <Campo etiqueta="Motivo" autoFocus value={motivo} onChange={(e) => setMotivo(e.target.value)} />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Anular el gasto" peligro ocupado={ocupado} deshabilitado={motivo.trim() === ''} alCancelar={alCerrar} />
      </form>
    </VentanaConfirmar>
  );
}

type Edicion = { tipo: 'nombre' | 'baja'; categoria: CategoriaElegible } | null;

function EdicionCategoria({
  contexto,
  edicion,
  alCerrar,
  alTerminar,
}: {
  contexto: Contexto;
  edicion: NonNullable<Edicion>;
  alCerrar: () => void;
  alTerminar: (aviso: string) => void;
}) {
  const { categoria } = edicion;
  const [texto, setTexto] = useState(edicion.tipo === 'nombre' ? categoria.nombre : '');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    const accion = contexto.accion;
    if (edicion.tipo === 'nombre') {
      await renombrarCategoriaGasto({ ...accion, categoriaId: categoria.id, nombre: texto }, dependenciasGastos(contexto.adaptador));
      alTerminar(`La categoría ${categoria.nombre} ahora se llama ${texto.trim()}.`);
    } else {
      await darDeBajaCategoriaGasto({ ...accion, categoriaId: categoria.id, motivo: texto }, dependenciasGastos(contexto.adaptador));
      alTerminar(`Se dio de baja la categoría ${categoria.nombre}.`);
    }
  });
  return (
    <form onSubmit={(e: FormEvent) => void enviar(e)} noValidate>
      {edicion.tipo === 'nombre' ? (
        <Campo
          etiqueta={`Nuevo nombre de ${categoria.nombre}`}
          autoFocus
          maxLength={limitesGasto.nombreCategoria}
          value={texto}
          onChange={(e) => setTexto(e.target.value)}
        />
      ) : (
        <>
          <p>¿Dar de baja {categoria.nombre}?</p>
          <Campo etiqueta="Motivo" autoFocus value={texto} onChange={(e) => setTexto(e.target.value)} />
        </>
      )}
      {error && <AlertaError>{error}</AlertaError>}
      <BotonChico onClick={alCerrar}>Cancelar</BotonChico>
      <BotonChico type="submit" variante={edicion.tipo === 'baja' ? 'peligro' : 'principal'} ocupado={ocupado} disabled={texto.trim() === ''}>
        {edicion.tipo === 'nombre' ? 'Guardar nombre' : 'Dar de baja'}
      </BotonChico>
    </form>
  );
}

export function VentanaCategorias({
  contexto,
  categorias,
  alCerrar,
  alCambiar,
}: {
  contexto: Contexto;
  categorias: readonly CategoriaElegible[];
  alCerrar: () => void;
  /** Tras cada cambio, con el aviso para el usuario. */
  alCambiar: (aviso: string) => void;
}) {
  const [nombre, setNombre] = useState('');
  const [edicion, setEdicion] = useState<Edicion>(null);
  const { error, ocupado, enviar } = envioFormulario(async () => {
    await crearCategoriaGasto({ ...contexto.accion, nombre }, dependenciasGastos(contexto.adaptador));
    setNombre('');
    alCambiar(`Se agregó la categoría ${nombre.trim()}.`);
  });
  return (
    <Ventana titulo="Categorías de gasto" cerrar="Listo" alCerrar={alCerrar}>
      <p className="campo-ayuda">Los gastos que ya usan una categoría la conservan aunque la des de baja.</p>
      <form onSubmit={(e: FormEvent) => void enviar(e)} noValidate>
        <Campo etiqueta="Nueva categoría" maxLength={limitesGasto.nombreCategoria} value={nombre} onChange={(e) => setNombre(e.target.value)} />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonChico type="submit" variante="principal" ocupado={ocupado} disabled={nombre.trim() === ''}>
          Agregar
        </BotonChico>
      </form>
      <ul className="gastos-categorias">
        {categorias.map((c) => (
          <li key={c.id}>
            <span>{c.nombre}</span>
            <MenuOpciones
              etiqueta={`Opciones de ${c.nombre}`}
              opciones={[
                { texto: 'Cambiar nombre', alPulsar: () => setEdicion({ tipo: 'nombre', categoria: c }) },
                { texto: 'Dar de baja', peligro: true, alPulsar: () => setEdicion({ tipo: 'baja', categoria: c }) },
              ]}
            />
            {edicion?.categoria.id === c.id && (
              <EdicionCategoria
                key={edicion.tipo}
                contexto={contexto}
                edicion={edicion}
                alCerrar={() => setEdicion(null)}
                alTerminar={(aviso) => {
                  setEdicion(null);
                  alCambiar(aviso);
                }}
              />
            )}
          </li>
        ))}
      </ul>
    </Ventana>
  );
}
