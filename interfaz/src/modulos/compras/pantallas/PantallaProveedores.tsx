// "Proveedores" y, en modo deuda, "Cuentas por pagar": la lista con lo que se
// le debe a cada uno y, del elegido, su estado de cuenta con abonos.
import { useCallback, useState } from 'react';
import type { FormEvent } from 'react';
import { Truck } from 'lucide-react';
import {
  AlertaError,
  Avatar,
  AvisoRapido,
  BotonChico,
  BotonNuevo,
  BotonesFormulario,
  CajaBusqueda,
  Campo,
  EstadoCarga,
  FilaIndicadores,
  FilaLista,
  Indicador,
  ListaYDetalle,
  MenuOpciones,
  Segmentos,
  Tabla,
  TextoEstado,
  Vacio,
  Ventana,
  VentanaConfirmar,
  cargarDatos,
  envioFormulario,
  type ColumnaTabla,
} from '../../../kit';
import { ErrorDominio, fechaNumerica, formatearPesos, interpretarPesos, puedeEscribir, diaEnZona, textoPesosEdicion, zonaHorariaNegocio } from '../../../nucleo';
import type { Contexto } from '../../../contexto';
import { leerSesionAbierta } from '../../caja';
import { filtrarPorNombreOTelefono } from '../../clientes';
import { pulsoCajon } from '../../impresion';
import { CasillaConNota } from '../../inventario';
import { abonarProveedor, anularAbonoProveedor } from '../operacionesAbonos';
import { CLAVE_PROVEEDORES, crearProveedor, darDeBajaProveedor, dependenciasCompras, editarProveedor } from '../operacionesProveedores';
import { descripcionMovimientoProveedor, limitesCompras } from '../reglas';
import { leerMovimientosProveedor, leerProveedoresConSaldo } from '../repositorioCompras';
import type { FormaPagoAbono, MovimientoCuentaProveedor, ProveedorConSaldo } from '../tipos';
import { sinEnviarConEnter } from './teclas';
import './compras.css';

type Dialogo =
  | { tipo: 'nuevo' }
  | { tipo: 'editar'; proveedor: ProveedorConSaldo }
  | { tipo: 'baja'; proveedor: ProveedorConSaldo }
  | { tipo: 'abonar'; proveedor: ProveedorConSaldo }
  | { tipo: 'anular_abono'; movimiento: MovimientoCuentaProveedor }
  | null;

export function PantallaProveedores({ contexto }: { contexto: Contexto }) {
  return <ListaProveedores contexto={contexto} modoDeuda={false} />;
}

export function PantallaCuentasPorPagar({ contexto }: { contexto: Contexto }) {
  return <ListaProveedores contexto={contexto} modoDeuda />;
}

function ListaProveedores({ contexto, modoDeuda }: { contexto: Contexto; modoDeuda: boolean }) {
  const { adaptador, permisos } = contexto;
  const negocioId = contexto.negocio.id;
  const escribe = puedeEscribir(permisos, CLAVE_PROVEEDORES);
  const [busqueda, setBusqueda] = useState('');
  const [elegido, setElegido] = useState<string | null>(null);
  const [dialogo, setDialogo] = useState<Dialogo>(null);
  const [aviso, setAviso] = useState<string | null>(null);

  const cargador = useCallback(() => leerProveedoresConSaldo(adaptador, negocioId), [adaptador, negocioId]);
  const { datos, fallo, recargar } = cargarDatos(cargador);
  const [vuelta, setVuelta] = useState(0);
  const terminar = (texto: string) => {
    setDialogo(null);
    setAviso(texto);
    setVuelta((v) => v + 1);
    void recargar();
  };

  if (!datos) return <EstadoCarga fallo={fallo} />;

  const lista = modoDeuda ? datos.filter((p) => p.saldoCentavos > 0).sort((a, b) => b.saldoCentavos - a.saldoCentavos) : datos;
  const filas = filtrarPorNombreOTelefono(lista, busqueda);
  const actual = lista.find((p) => p.id === elegido) ?? null;
  const deuda = lista.reduce((s, p) => s + Math.max(p.saldoCentavos, 0), 0);
  const conDeuda = lista.filter((p) => p.saldoCentavos > 0);
  const mayor = [...conDeuda].sort((a, b) => b.saldoCentavos - a.saldoCentavos)[0];

  const columnas: ColumnaTabla<ProveedorConSaldo>[] = [
    {
      titulo: 'Proveedor',
      principal: true,
      celda: (p) => <FilaLista inicio={<Avatar nombre={p.nombre} />} titulo={p.nombre} detalle={p.notas ?? p.telefono ?? 'Sin teléfono'} />,
    },
    { titulo: 'Última compra', celda: (p) => (p.ultimaCompra ? fechaNumerica(p.ultimaCompra) : '—') },
    {
      titulo: 'Le debes',
      derecha: true,
      celda: (p) =>
        p.saldoCentavos === 0 ? <TextoEstado tono="verde">Al corriente</TextoEstado> : <TextoEstado tono="rojo">{formatearPesos(p.saldoCentavos)}</TextoEstado>,
    },
  ];

  const vacio =
    lista.length === 0 ? (
      modoDeuda ? (
        <Vacio icono={Truck} titulo="No le debes a nadie">
          Cuando anotes una compra a crédito, aparece aquí con lo que falta por pagar.
        </Vacio>
      ) : (
        <Vacio
          icono={Truck}
          titulo="Todavía no hay proveedores"
          accion={
            escribe ? (
              <BotonChico variante="principal" onClick={() => setDialogo({ tipo: 'nuevo' })}>
                Agregar el primero
              </BotonChico>
            ) : undefined
          }
        >
          Los que te surten y los lugares donde compras. También se agregan solos al escribir uno nuevo en una compra.
        </Vacio>
      )
    ) : null;

  return (
    <>
      {escribe && !modoDeuda && lista.length > 0 && <BotonNuevo onClick={() => setDialogo({ tipo: 'nuevo' })}>Nuevo proveedor</BotonNuevo>}
      {modoDeuda && (
        <FilaIndicadores>
          <Indicador
            titulo="Debes"
            valor={formatearPesos(deuda)}
            nota={conDeuda.length === 0 ? 'Al corriente' : conDeuda.length === 1 ? 'A 1 proveedor' : `A ${conDeuda.length} proveedores`}
          />
          <Indicador
            titulo="A quien más le debes"
            valor={mayor ? mayor.nombre : 'A nadie'}
            nota={mayor ? formatearPesos(mayor.saldoCentavos) : undefined}
          />
        </FilaIndicadores>
      )}
      {vacio ?? (
        <ListaYDetalle
          lista={
            <Tabla
              columnas={columnas}
              filas={filas}
              claveFila={(p) => p.id}
              alElegir={(p) => setElegido(p.id)}
              elegida={actual?.id ?? null}
              vacio={<p>Ningún proveedor coincide.</p>}
              barra={<CajaBusqueda etiqueta="Buscar proveedor" value={busqueda} onChange={(e) => setBusqueda(e.target.value)} />}
            />
          }
          detalle={
            actual ? (
              <PanelProveedor
                key={`${actual.id}-${vuelta}`}
                contexto={contexto}
                proveedor={actual}
                escribe={escribe}
                alDialogo={setDialogo}
              />
            ) : null
          }
        />
      )}
      {dialogo && (dialogo.tipo === 'nuevo' || dialogo.tipo === 'editar') && (
        <FormularioProveedor
          contexto={contexto}
          proveedor={dialogo.tipo === 'editar' ? dialogo.proveedor : null}
          alCerrar={() => setDialogo(null)}
          alTerminar={terminar}
        />
      )}
      {dialogo?.tipo === 'baja' && <DialogoBajaProveedor contexto={contexto} proveedor={dialogo.proveedor} alCerrar={() => setDialogo(null)} alTerminar={terminar} />}
      {dialogo?.tipo === 'abonar' && <DialogoAbonar contexto={contexto} proveedor={dialogo.proveedor} alCerrar={() => setDialogo(null)} alTerminar={terminar} />}
      {dialogo?.tipo === 'anular_abono' && (
        <DialogoAnularAbono contexto={contexto} movimiento={dialogo.movimiento} alCerrar={() => setDialogo(null)} alTerminar={terminar} />
      )}
      <AvisoRapido texto={aviso} />
    </>
  );
}

function PanelProveedor({
  contexto,
  proveedor,
  escribe,
  alDialogo,
}: {
  contexto: Contexto;
  proveedor: ProveedorConSaldo;
  escribe: boolean;
  alDialogo: (d: Dialogo) => void;
}) {
  const { adaptador } = contexto;
  const negocioId = contexto.negocio.id;
  const cargador = useCallback(() => leerMovimientosProveedor(adaptador, negocioId, proveedor.id), [adaptador, negocioId, proveedor.id]);
  const { datos, fallo } = cargarDatos(cargador);
  const detalle = [proveedor.telefono ?? 'Sin teléfono', proveedor.notas].filter(Boolean).join(' · ');
  return (
    <section className="proveedor-panel" aria-label={proveedor.nombre}>
      <FilaLista inicio={<Avatar nombre={proveedor.nombre} grande />} titulo={proveedor.nombre} detalle={detalle}>
        {escribe && (
          <>
            <BotonChico onClick={() => alDialogo({ tipo: 'editar', proveedor })}>Editar</BotonChico>
            <MenuOpciones
              etiqueta={`Opciones de ${proveedor.nombre}`}
              opciones={[{ texto: 'Dar de baja', peligro: true, alPulsar: () => alDialogo({ tipo: 'baja', proveedor }) }]}
            />
          </>
        )}
      </FilaLista>
      {proveedor.saldoCentavos > 0 ? (
        <div className="proveedor-deuda">
          <span>Le debes</span> <TextoEstado tono="rojo">{formatearPesos(proveedor.saldoCentavos)}</TextoEstado>
          {escribe && (
            <BotonChico variante="principal" onClick={() => alDialogo({ tipo: 'abonar', proveedor })}>
              Abonar
            </BotonChico>
          )}
        </div>
      ) : (
        <p>
          <TextoEstado tono="verde">Al corriente</TextoEstado>
        </p>
      )}
      <h3>Estado de cuenta</h3>
      {!datos ? (
        <EstadoCarga fallo={fallo} />
      ) : datos.length === 0 ? (
        <p>Todavía no hay compras a crédito ni abonos con este proveedor.</p>
      ) : (
        <ul className="proveedor-cuenta">
          {[...datos].reverse().map((m) => (
            <li key={m.id}>
              <FilaLista
                titulo={descripcionMovimientoProveedor(m)}
                detalle={`${fechaNumerica(diaEnZona(m.creadoEn, zonaHorariaNegocio))} · ${m.usuario}`}
              >
                <TextoEstado tono={m.montoCentavos < 0 ? 'verde' : 'gris'}>
                  {m.montoCentavos < 0 ? `−${formatearPesos(-m.montoCentavos)}` : `+${formatearPesos(m.montoCentavos)}`}
                </TextoEstado>
                <small>Debías {formatearPesos(m.saldoCentavos)}</small>
                {m.tipo === 'abono' && m.abono && (m.abono.anuladoEn !== null ? (
                  <TextoEstado tono="gris">Anulado</TextoEstado>
                ) : (
                  escribe && (
                    <MenuOpciones
                      etiqueta={`Opciones del abono de ${formatearPesos(m.abono.montoCentavos)}`}
                      opciones={[{ texto: 'Anular abono', peligro: true, alPulsar: () => alDialogo({ tipo: 'anular_abono', movimiento: m }) }]}
                    />
                  )
                ))}
              </FilaLista>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

interface PropsDialogo {
  contexto: Contexto;
  alCerrar: () => void;
  alTerminar: (aviso: string) => void;
}

function FormularioProveedor({ contexto, proveedor, alCerrar, alTerminar }: PropsDialogo & { proveedor: ProveedorConSaldo | null }) {
  const [nombre, setNombre] = useState(proveedor?.nombre ?? '');
  const [telefono, setTelefono] = useState(proveedor?.telefono ?? '');
  const [notas, setNotas] = useState(proveedor?.notas ?? '');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    const d = dependenciasCompras(contexto.adaptador);
    const datos = { nombre, telefono, notas };
    if (proveedor) {
      await editarProveedor({ ...contexto.accion, proveedorId: proveedor.id, ...datos }, d);
      alTerminar(`Listo. Se guardó ${nombre.trim()}.`);
    } else {
      await crearProveedor({ ...contexto.accion, ...datos }, d);
      alTerminar(`Listo. Se agregó ${nombre.trim()}.`);
    }
  });
  return (
    <Ventana titulo={proveedor ? 'Editar proveedor' : 'Nuevo proveedor'} alCerrar={alCerrar}>
      <form onSubmit={(e: FormEvent) => void enviar(e)} onKeyDown={sinEnviarConEnter} noValidate>
        <Campo
          etiqueta="Nombre"
          autoFocus
          maxLength={limitesCompras.nombreProveedor}
          ayuda="Por ejemplo, “Central de abasto” o “Sabritas”."
          value={nombre}
          onChange={(e) => setNombre(e.target.value)}
        />
        <Campo etiqueta="Teléfono" ayuda="Opcional." maxLength={limitesCompras.telefono} value={telefono} onChange={(e) => setTelefono(e.target.value)} />
        <Campo
          etiqueta="Notas"
          ayuda="Opcional. Por ejemplo, “Viene los martes”."
          maxLength={limitesCompras.notas}
          value={notas}
          onChange={(e) => setNotas(e.target.value)}
        />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto={proveedor ? 'Guardar cambios' : 'Agregar proveedor'} ocupado={ocupado} deshabilitado={nombre.trim() === ''} alCancelar={alCerrar} />
      </form>
    </Ventana>
  );
}

function DialogoBajaProveedor({ contexto, proveedor, alCerrar, alTerminar }: PropsDialogo & { proveedor: ProveedorConSaldo }) {
  const [motivo, setMotivo] = useState('');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    await darDeBajaProveedor({ ...contexto.accion, proveedorId: proveedor.id, motivo }, dependenciasCompras(contexto.adaptador));
    alTerminar(`Listo. ${proveedor.nombre} ya no aparece en la lista.`);
  });
  return (
    <VentanaConfirmar titulo={`¿Dar de baja ${proveedor.nombre}?`} alCerrar={alCerrar}>
      <form onSubmit={(e: FormEvent) => void enviar(e)} onKeyDown={sinEnviarConEnter} noValidate>
        <p>
          Sus compras se conservan.
          {proveedor.saldoCentavos !== 0 && ` Todavía le debes ${formatearPesos(proveedor.saldoCentavos)}: primero hay que pagarle.`}
        </p>
        <Campo etiqueta="Motivo" autoFocus value={motivo} onChange={(e) => setMotivo(e.target.value)} />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Dar de baja" peligro ocupado={ocupado} deshabilitado={motivo.trim() === ''} alCancelar={alCerrar} />
      </form>
    </VentanaConfirmar>
  );
}

/** Lo que dice el aviso después de abonar. */
export function textoAbonoGuardado(nombre: string, saldoCentavos: number): string {
  return saldoCentavos === 0 ? `Listo. Ya no le debes nada a ${nombre}.` : `Listo. Ahora le debes ${formatearPesos(saldoCentavos)} a ${nombre}.`;
}

function DialogoAbonar({ contexto, proveedor, alCerrar, alTerminar }: PropsDialogo & { proveedor: ProveedorConSaldo }) {
  const { adaptador } = contexto;
  const negocioId = contexto.negocio.id;
  const cargador = useCallback(async () => (await leerSesionAbierta(adaptador, negocioId)) !== null, [adaptador, negocioId]);
  const { datos: cajaAbierta } = cargarDatos(cargador);
  const [monto, setMonto] = useState('');
  const [forma, setForma] = useState<FormaPagoAbono>('efectivo');
  const [deCaja, setDeCaja] = useState(true);
  const [nota, setNota] = useState('');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    const centavos = interpretarPesos(monto.trim());
    if (centavos === null) throw new ErrorDominio('monto_invalido', `Monto ilegible: ${monto}`);
    const saleDeCaja = forma === 'efectivo' && deCaja && cajaAbierta === true;
    const { saldoCentavos } = await abonarProveedor(
      { ...contexto.accion, proveedorId: proveedor.id, montoCentavos: centavos, formaPago: forma, saleDeCaja, nota },
      dependenciasCompras(contexto.adaptador),
    );
    if (saleDeCaja) pulsoCajon(contexto);
    alTerminar(textoAbonoGuardado(proveedor.nombre, saldoCentavos));
  });
  return (
    <Ventana titulo={`Abonar a ${proveedor.nombre}`} subtitulo={`Le debes ${formatearPesos(proveedor.saldoCentavos)}`} alCerrar={alCerrar}>
      <form onSubmit={(e: FormEvent) => void enviar(e)} onKeyDown={sinEnviarConEnter} noValidate>
        <Campo
          etiqueta="¿Cuánto le pagas?"
          autoFocus
          inputMode="decimal"
          value={monto}
          onChange={(e) => setMonto(e.target.value)}
          accionEtiqueta={
            <BotonChico variante="enlace" onClick={() => setMonto(textoPesosEdicion(proveedor.saldoCentavos))}>
              {`Pagar todo (${formatearPesos(proveedor.saldoCentavos)})`}
            </BotonChico>
          }
        />
        <Segmentos
          etiqueta="¿Cómo le pagas?"
          valor={forma}
          alCambiar={(v: FormaPagoAbono) => setForma(v)}
          opciones={[
            { valor: 'efectivo', texto: 'Efectivo' },
            { valor: 'transferencia', texto: 'Transferencia' },
          ]}
        />
        {forma === 'efectivo' && cajaAbierta !== undefined && (
          <CasillaConNota
            marcada={cajaAbierta && deCaja}
            alCambiar={(v) => cajaAbierta && setDeCaja(v)}
            titulo="¿Sale de la caja?"
            nota={
              cajaAbierta
                ? 'Márcala si pagaste con el dinero de la caja; déjala sin marcar si fue de tu bolsa.'
                : 'La caja está cerrada: se anota como pagado de tu bolsa.'
            }
          />
        )}
        <Campo
          etiqueta="Nota"
          maxLength={limitesCompras.notaCompra}
          ayuda="Opcional. Por ejemplo, “Pago de la factura 120”."
          value={nota}
          onChange={(e) => setNota(e.target.value)}
        />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Guardar abono" ocupado={ocupado} deshabilitado={monto.trim() === '' || cajaAbierta === undefined} alCancelar={alCerrar} />
      </form>
    </Ventana>
  );
}

function DialogoAnularAbono({ contexto, movimiento, alCerrar, alTerminar }: PropsDialogo & { movimiento: MovimientoCuentaProveedor }) {
  const abono = movimiento.abono;
  const [motivo, setMotivo] = useState('');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    if (!abono) throw new ErrorDominio('abono_no_encontrado', 'Sin abono');
    await anularAbonoProveedor({ ...contexto.accion, abonoId: abono.id, motivo }, dependenciasCompras(contexto.adaptador));
    alTerminar('Listo. Se anuló el abono.');
  });
  const monto = formatearPesos(abono?.montoCentavos ?? -movimiento.montoCentavos);
  return (
    <VentanaConfirmar titulo={`¿Anular el abono de ${monto}?`} alCerrar={alCerrar}>
      <form onSubmit={(e: FormEvent) => void enviar(e)} onKeyDown={sinEnviarConEnter} noValidate>
        <p>
          No se borra: queda anulado y la deuda regresa.
          {abono?.saleDeCaja ? ' El dinero regresa a la caja abierta de hoy.' : ''}
        </p>
        <Campo etiqueta="Motivo" autoFocus value={motivo} onChange={(e) => setMotivo(e.target.value)} />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Anular abono" peligro ocupado={ocupado} deshabilitado={motivo.trim() === ''} alCancelar={alCerrar} />
      </form>
    </VentanaConfirmar>
  );
}
