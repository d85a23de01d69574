// "Clientes": la lista con búsqueda, la ficha del elegido con su cuenta, y
// desde ahí la ficha, la baja, los abonos, los ajustes y el estado de cuenta.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { ReactNode } from 'react';
import { Users } from 'lucide-react';
import {
  AlertaError,
  AvisoRapido,
  Avatar,
  BotonChico,
  BotonNuevo,
  CajaBusqueda,
  EstadoCarga,
  FilaLista,
  Indicador,
  FilaIndicadores,
  MenuOpciones,
  Segmentos,
  Tabla,
  Tarjeta,
  TextoEstado,
  Vacio,
  cargarDatos,
  type ColumnaTabla,
} from '../../../kit';
import { fechaHoraRelativa, formatearPesos, puedeEscribir, puedeHacer, puedeVer, zonaHorariaNegocio } from '../../../nucleo';
import { imprimirTicket, leerDatosTicket, textosFalloImpresion } from '../../impresion';
import {
  CLAVE_CLIENTES,
  CLAVE_ESTADO_CUENTA,
  CLAVE_FIADO_ABONOS,
  descripcionMovimientoCliente,
  estadoCliente,
  filtrarPorNombreOTelefono,
  ordenarPorDeuda,
  textoPlazo,
  textoRecordatorio,
} from '../reglas';
import { leerClientesConSaldo, leerMovimientosCliente } from '../repositorio';
import { armarEstadoCuenta, armarReciboAbono, pesosConSigno } from '../tickets';
import type { ClienteConSaldo, MovimientoCuenta } from '../tipos';
import { abrirWhatsApp } from '../whatsapp';
import './clientes.css';
import {
  DialogoAbono,
  DialogoAjuste,
  DialogoAnularAbono,
  DialogoBajaCliente,
  FormularioCliente,
  type AbonoHecho,
} from './dialogos';
import type { Contexto } from '../../../contexto';

export function InsigniaEstado({ cliente }: { cliente: ClienteConSaldo }) {
  const estado = estadoCliente(cliente);
  return <TextoEstado tono={estado.tono}>{estado.texto}</TextoEstado>;
}

export function InsigniaDeuda({ cliente }: { cliente: ClienteConSaldo }) {
  if (cliente.saldoCentavos <= 0) return null;
  return <TextoEstado tono={cliente.vencidoCentavos > 0 ? 'rojo' : 'violeta'}>Debe {formatearPesos(cliente.saldoCentavos)}</TextoEstado>;
}

/** Manda el recordatorio; null si se abrió, o el texto del error. */
export function recordar(contexto: Contexto, cliente: ClienteConSaldo): Promise<string | null> {
  return abrirWhatsApp(cliente.telefono, textoRecordatorio(cliente, contexto.negocio.nombre));
}

type Dialogo =
  | { tipo: 'ficha'; cliente: ClienteConSaldo | null }
  | { tipo: 'baja'; cliente: ClienteConSaldo }
  | { tipo: 'abono'; cliente: ClienteConSaldo }
  | { tipo: 'ajuste'; cliente: ClienteConSaldo }
  | { tipo: 'anular'; abono: MovimientoCuenta };

function CuentaCliente({
  contexto,
  cliente,
  version,
  alDialogo,
  alError,
  alAviso,
  abono,
}: {
  contexto: Contexto;
  cliente: ClienteConSaldo;
  version: number;
  alDialogo: (d: Dialogo) => void;
  alError: (texto: string | null) => void;
  alAviso: (texto: string) => void;
  abono: AbonoHecho | null;
}) {
  const { adaptador, permisos } = contexto;
  const negocioId = contexto.negocio.id;
  const ve = puedeVer(permisos, CLAVE_ESTADO_CUENTA);
  const escribe = puedeEscribir(permisos, CLAVE_FIADO_ABONOS);
  const cargador = useCallback(
    () => (ve ? leerMovimientosCliente(adaptador, negocioId, cliente.id) : Promise.resolve([])),
    [adaptador, negocioId, cliente.id, ve],
  );
  const { datos, fallo, recargar } = cargarDatos(cargador);
  // Cada cambio sube la versión y vuelve a leer; lo leído sigue a la vista mientras tanto.
  const versionLeida = useRef(version);
  useEffect(() => {
    if (versionLeida.current === version) return;
    versionLeida.current = version;
    void recargar();
  }, [version, recargar]);
  const ahora = new Date();

  const imprimirEstado = async () => {
    const negocio = await leerDatosTicket(adaptador, contexto.negocio);
    const documento = armarEstadoCuenta({
      negocio,
      cliente: cliente.nombre,
      zonaHoraria: zonaHorariaNegocio,
      creadoEn: new Date().toISOString(),
      movimientos: datos ?? [],
      saldoCentavos: cliente.saldoCentavos,
      vencidoCentavos: cliente.vencidoCentavos,
    });
    const r = await imprimirTicket(adaptador, documento);
    alError(r === 'impreso' ? null : textosFalloImpresion[r]);
  };

  const imprimirRecibo = async (hecho: AbonoHecho) => {
    const negocio = await leerDatosTicket(adaptador, contexto.negocio);
    const documento = armarReciboAbono({
      negocio,
      cliente: cliente.nombre,
      zonaHoraria: zonaHorariaNegocio,
      atendio: contexto.usuario.nombre ?? '',
      creadoEn: hecho.creadoEn,
      forma: hecho.forma,
      debiaCentavos: hecho.debiaCentavos,
      aplicadoCentavos: hecho.aplicadoCentavos,
      cobradoCentavos: hecho.cobradoCentavos,
      redondeoCentavos: hecho.redondeoCentavos,
      saldoCentavos: hecho.saldoCentavos,
    });
    const r = await imprimirTicket(adaptador, documento);
    alError(r === 'impreso' ? null : `${textosFalloImpresion[r]} El abono sí quedó guardado.`);
  };

  const movimientos = datos ? [...datos].reverse() : [];
  const anula = escribe && puedeHacer(permisos, 'anular_ventas');
  return (
    <Tarjeta
      titulo="Movimientos"
      accion={
        <div className="clientes-acciones">
          {ve && movimientos.length > 0 && <BotonChico onClick={() => void imprimirEstado()}>Imprimir estado de cuenta</BotonChico>}
          {escribe && cliente.saldoCentavos > 0 && (
            <BotonChico
              onClick={() =>
                void recordar(contexto, cliente).then((t) => {
                  alError(t);
                })
              }
            >
              Recordar por WhatsApp
            </BotonChico>
          )}
          {escribe && puedeHacer(permisos, 'autorizar_credito') && (
            <BotonChico onClick={() => alDialogo({ tipo: 'ajuste', cliente })}>Ajustar deuda</BotonChico>
          )}
          {escribe && cliente.saldoCentavos > 0 && (
            <BotonChico variante="principal" onClick={() => alDialogo({ tipo: 'abono', cliente })}>
              Registrar abono
            </BotonChico>
          )}
        </div>
      }
    >
      {abono && (
        <div className="clientes-abono-hecho">
          <BotonChico onClick={() => void imprimirRecibo(abono)}>Imprimir recibo de {cliente.nombre}</BotonChico>
        </div>
      )}
      {!ve ? (
        <p>Tu rol no ve los movimientos de la cuenta.</p>
      ) : !datos ? (
        <EstadoCarga fallo={fallo} />
      ) : movimientos.length === 0 ? (
        <p>Todavía no tiene movimientos. Lo que le fíes en la terminal aparece aquí.</p>
      ) : (
        <ul className="clientes-movimientos">
          {movimientos.map((m) => (
            <li key={m.id}>
              <FilaLista
                inicio={<TextoEstado tono={m.montoCentavos > 0 ? 'violeta' : 'verde'}>{m.montoCentavos > 0 ? '+' : '−'}</TextoEstado>}
                titulo={descripcionMovimientoCliente(m)}
                detalle={
                  <>
                    {fechaHoraRelativa(m.creadoEn, ahora)} · {m.usuario}
                    {m.anulado && (
                      <>
                        {' '}
                        <TextoEstado tono="gris">Anulado</TextoEstado>
                      </>
                    )}
                  </>
                }
              >
                <span className="clientes-monto">{pesosConSigno(m.montoCentavos)}</span>
                <span className="clientes-saldo-corrido">Debe {formatearPesos(m.saldoCentavos)}</span>
                {anula && m.tipo === 'abono' && !m.anulado && (
                  <MenuOpciones
                    etiqueta={`Opciones del abono de ${formatearPesos(-m.montoCentavos)}`}
                    opciones={[{ texto: 'Anular el abono', peligro: true, alPulsar: () => alDialogo({ tipo: 'anular', abono: m }) }]}
                  />
                )}
              </FilaLista>
            </li>
          ))}
        </ul>
      )}
      {abono === null ? null : <AvisoAbono abono={abono} alAviso={alAviso} />}
    </Tarjeta>
  );
}

function AvisoAbono({ abono, alAviso }: { abono: AbonoHecho; alAviso: (t: string) => void }) {
  useEffect(() => {
    alAviso(`Listo. Entregó ${formatearPesos(abono.cobradoCentavos)}. Ahora debe ${formatearPesos(abono.saldoCentavos)}.`);
    // Una vez por abono: el aviso no se repite al volver a dibujar (`alAviso` no cambia).
  }, [abono, alAviso]);
  return null;
}

type Vista = 'todos' | 'deben';

// Una columna: cada renglón es la ficha corta del cliente, como en una lista.
const COLUMNAS_CLIENTES: readonly ColumnaTabla<ClienteConSaldo>[] = [
  {
    titulo: 'Cliente',
    celda: (c) => (
      <FilaLista inicio={<Avatar nombre={c.nombre} />} titulo={c.nombre} detalle={c.telefono ?? 'Sin teléfono'}>
        <InsigniaDeuda cliente={c} />
      </FilaLista>
    ),
  },
];

export function PantallaClientes({ contexto }: { contexto: Contexto }) {
  const { adaptador, permisos } = contexto;
  const negocioId = contexto.negocio.id;
  const cargador = useCallback(
    () => leerClientesConSaldo(adaptador, negocioId, new Date(), zonaHorariaNegocio),
    // El contexto cambia con cada navegación; basta con la base y el negocio.
    [adaptador, negocioId],
  );
  const { datos, fallo, recargar } = cargarDatos(cargador);
  const intencion = contexto.intencion ?? null;
  const [dialogo, setDialogo] = useState<Dialogo | null>(intencion?.tipo === 'nuevo' ? { tipo: 'ficha', cliente: null } : null);
  const [elegido, setElegido] = useState<string | null>(intencion?.tipo === 'ver' ? intencion.id : null);
  const [busqueda, setBusqueda] = useState('');
  const [vista, setVista] = useState<Vista>('todos');
  const [aviso, setAviso] = useState<{ texto: string; n: number } | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [version, setVersion] = useState(0);
  const [abono, setAbono] = useState<AbonoHecho | null>(null);
  const escribe = puedeEscribir(permisos, CLAVE_CLIENTES);

  const mostrar = useCallback((texto: string) => setAviso((a) => ({ texto, n: (a?.n ?? 0) + 1 })), []);
  const cerrar = () => setDialogo(null);
  const terminar = (texto: string) => {
    setDialogo(null);
    mostrar(texto);
    setVersion((v) => v + 1);
    void recargar();
  };

  const filas = useMemo(() => {
    const todos = datos ?? [];
    const base = vista === 'deben' ? ordenarPorDeuda(todos.filter((c) => c.saldoCentavos > 0)) : todos;
    return filtrarPorNombreOTelefono(base, busqueda);
  }, [datos, vista, busqueda]);

  const nuevo = () => setDialogo({ tipo: 'ficha', cliente: null });
  const propsDialogo = { contexto, alCerrar: cerrar, alTerminar: terminar };
  const dialogos = (
    <>
      {dialogo?.tipo === 'ficha' && <FormularioCliente {...propsDialogo} cliente={dialogo.cliente} />}
      {dialogo?.tipo === 'baja' && <DialogoBajaCliente {...propsDialogo} cliente={dialogo.cliente} />}
      {dialogo?.tipo === 'ajuste' && <DialogoAjuste {...propsDialogo} cliente={dialogo.cliente} />}
      {dialogo?.tipo === 'anular' && <DialogoAnularAbono {...propsDialogo} abono={dialogo.abono} />}
      {dialogo?.tipo === 'abono' && (
        <DialogoAbono
          contexto={contexto}
          cliente={dialogo.cliente}
          saldoCentavos={dialogo.cliente.saldoCentavos}
          alCerrar={cerrar}
          alAbonar={(hecho) => {
            setDialogo(null);
            setAbono(hecho);
            setVersion((v) => v + 1);
            void recargar();
          }}
        />
      )}
      {aviso && <AvisoRapido key={aviso.n} texto={aviso.texto} />}
    </>
  );

  // Los diálogos quedan siempre en el mismo lugar del árbol: el formulario
  // abierto por la navegación no se vuelve a montar cuando llegan los datos.
  const conDialogos = (contenido: ReactNode) => (
    <div className="clientes-pantalla">
      <div className="clientes-contenido">{contenido}</div>
      {dialogos}
    </div>
  );

  if (!datos)
    return conDialogos(
      <>
        <EstadoCarga fallo={fallo} />
        {fallo && <BotonChico onClick={() => void recargar()}>Intentar de nuevo</BotonChico>}
      </>,
    );

  if (datos.length === 0)
    return conDialogos(
      <>
        <Vacio
          icono={Users}
          titulo="Todavía no hay clientes"
          accion={
            escribe ? (
              <BotonChico variante="principal" onClick={nuevo}>
                Agregar el primero
              </BotonChico>
            ) : undefined
          }
        >
          Regístralos para fiarles, llevar su cuenta o darles precio de mayoreo.
        </Vacio>
      </>,
    );

  const seleccionado = filas.find((c) => c.id === elegido) ?? filas[0] ?? null;
  const conDeuda = datos.filter((c) => c.saldoCentavos > 0).length;
  return conDialogos(
    <>
      {escribe && <BotonNuevo onClick={nuevo}>Nuevo cliente</BotonNuevo>}
      <div className="clientes-columnas">
        <div className="clientes-lista">
          <CajaBusqueda etiqueta="Nombre o teléfono" value={busqueda} onChange={(e) => setBusqueda(e.target.value)} />
          <Segmentos<Vista>
            etiqueta="Qué clientes ver"
            valor={vista}
            alCambiar={setVista}
            opciones={[
              { valor: 'todos', texto: 'Todos', cuenta: datos.length },
              { valor: 'deben', texto: 'Me deben', cuenta: conDeuda },
            ]}
          />
          <Tabla
            columnas={COLUMNAS_CLIENTES}
            filas={filas}
            claveFila={(c) => c.id}
            elegida={seleccionado?.id ?? null}
            alElegir={(c) => {
              setElegido(c.id);
              setAbono(null);
              setError(null);
            }}
            vacio={<p>{busqueda.trim() === '' ? 'Nadie te debe.' : 'Ningún cliente coincide.'}</p>}
          />
        </div>
        {seleccionado && (
          <section className="clientes-detalle" aria-label={seleccionado.nombre}>
            <Tarjeta
              titulo={seleccionado.nombre}
              subtitulo={seleccionado.telefono ?? 'Sin teléfono'}
              accion={
                escribe ? (
                  <div className="clientes-acciones">
                    <BotonChico onClick={() => setDialogo({ tipo: 'ficha', cliente: seleccionado })}>Editar</BotonChico>
                    <MenuOpciones
                      etiqueta={`Opciones de ${seleccionado.nombre}`}
                      opciones={[{ texto: 'Dar de baja', peligro: true, alPulsar: () => setDialogo({ tipo: 'baja', cliente: seleccionado }) }]}
                    />
                  </div>
                ) : undefined
              }
            >
              <FilaIndicadores>
                <Indicador titulo="Te debe" valor={formatearPesos(seleccionado.saldoCentavos)} nota={<InsigniaEstado cliente={seleccionado} />} />
                <Indicador titulo="Le puedes fiar hasta" valor={formatearPesos(seleccionado.limiteCreditoCentavos)} />
                <Indicador titulo="Tiene para pagar" valor={textoPlazo(seleccionado.diasCredito)} />
              </FilaIndicadores>
            </Tarjeta>
            {error && <AlertaError>{error}</AlertaError>}
            <CuentaCliente
              key={seleccionado.id}
              contexto={contexto}
              cliente={seleccionado}
              version={version}
              alDialogo={setDialogo}
              alError={setError}
              alAviso={mostrar}
              abono={abono}
            />
          </section>
        )}
      </div>
    </>,
  );
}
