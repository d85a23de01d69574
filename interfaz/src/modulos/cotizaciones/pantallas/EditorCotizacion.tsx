// El editor de una cotización nueva o guardada. Cada cambio vuelve a poner
// precio con `previsualizarCotizacion`; al guardar, la operación vuelve a
// calcular con la misma regla, así el total que se ve es el que se guarda.
import { useMemo, useState } from 'react';
import type { FormEvent, KeyboardEvent, ReactNode } from 'react';
import { ArrowLeft } from 'lucide-react';
import type { Contexto } from '../../../contexto';
import {
  AccionesPantalla,
  AlertaError,
  Boton,
  BotonChico,
  CajaBusqueda,
  Campo,
  CampoSelector,
  CuadroAviso,
  DosColumnas,
  ErrorCampo,
  FilaValor,
  Tarjeta,
  envioFormulario,
  fijarTextosPantalla,
} from '../../../kit';
import { formatearCantidad, formatearPesos, interpretarCantidad, milesimasPorUnidad } from '../../../nucleo';
import { CasillaConNota } from '../../inventario';
import type { Encontrado } from '../../ventas';
import { coincidenciasCotizacion, elegirConEnter } from '../busqueda';
import { listaActivaDe, type DatosPantallaCotizaciones } from '../datos';
import { dependenciasCotizaciones } from '../dependencias';
import {
  errorRevisarCampos,
  leerFormularioCotizacion,
  previsualizarCotizacion,
  preciosDeHoyForzados,
  type ErroresFormularioCotizacion,
  type RenglonFormulario,
} from '../formulario';
import { crearCotizacion, editarCotizacion } from '../operaciones';
import { limitesCotizacion, numeroCotizacion, sumarDias } from '../reglas';
import type { CotizacionCompleta } from '../tipos';
import { sinEnter } from './teclas';

export interface PropsEditor {
  contexto: Contexto;
  datos: DatosPantallaCotizaciones;
  /** La guardada que se edita, o null para una nueva. */
  guardada: CotizacionCompleta | null;
  alVolver: () => void;
  alGuardar: (cotizacionId: string, aviso: string) => void;
}

function renglonesIniciales(guardada: CotizacionCompleta | null): RenglonFormulario[] {
  return (guardada?.renglones ?? []).map((r) => ({
    clave: r.id,
    id: r.id,
    articuloId: r.articuloId,
    presentacionId: r.presentacion?.id ?? null,
    cantidad: r.presentacion ? String(r.presentacion.cantidad) : formatearCantidad(r.cantidadMilesimas),
  }));
}

let siguienteClave = 0;
const claveNueva = () => `nuevo-${String(++siguienteClave)}`;

/** Una unidad o un paquete más de lo que diga el campo; si no se lee, uno. */
function unoMas(texto: string): string {
  const actual = interpretarCantidad(texto);
  return actual === null ? '1' : formatearCantidad(actual + milesimasPorUnidad);
}

export function EditorCotizacion({ contexto, datos, guardada, alVolver, alGuardar }: PropsEditor) {
  const { hoy, catalogo, clientes, listasActivas } = datos;
  const anterior = guardada?.cotizacion ?? null;
  const numero = anterior ? numeroCotizacion(anterior.folio) : null;
  fijarTextosPantalla({ titulo: numero ? `Editar ${numero}` : 'Nueva cotización' });

  const [clienteId, setClienteId] = useState<string | null>(anterior?.clienteId ?? null);
  const [nombreCliente, setNombreCliente] = useState(anterior?.nombreCliente ?? '');
  const [vigenteHasta, setVigenteHasta] = useState(
    anterior && anterior.vigenteHasta >= hoy ? anterior.vigenteHasta : sumarDias(hoy, limitesCotizacion.vigenciaPorOmisionDias),
  );
  const [nota, setNota] = useState(anterior?.nota ?? '');
  const [renglones, setRenglones] = useState<RenglonFormulario[]>(() => renglonesIniciales(guardada));
  const [preciosDeHoy, setPreciosDeHoy] = useState(false);
  const [busqueda, setBusqueda] = useState('');
  const [avisoBusqueda, setAvisoBusqueda] = useState<string | null>(null);
  const [errores, setErrores] = useState<ErroresFormularioCotizacion>({ renglones: {} });

  const guardados = useMemo(() => guardada?.renglones ?? [], [guardada]);
  const vencida = anterior !== null && anterior.vigenteHasta < hoy;
  const cambioCliente = anterior !== null && clienteId !== anterior.clienteId;
  const forzados = preciosDeHoyForzados(anterior, clienteId, preciosDeHoy, hoy);
  const listaPreciosId = listaActivaDe(clientes, listasActivas, clienteId);

  const vista = useMemo(
    () => previsualizarCotizacion({ renglones, articulos: catalogo.porId, guardados, listaPreciosId, preciosDeHoy: forzados }),
    [renglones, catalogo, guardados, listaPreciosId, forzados],
  );

  const coincidencias = useMemo(() => coincidenciasCotizacion(catalogo, busqueda), [catalogo, busqueda]);

  // Activos por nombre; el que ya estaba en la cotización se queda aunque se haya dado de baja.
  const opcionesCliente = useMemo(() => {
    const activos = clientes
      .filter((c) => c.anuladoEn === null || c.id === anterior?.clienteId)
      .sort((a, b) => a.nombre.localeCompare(b.nombre, 'es-MX'));
    return [{ valor: '', texto: 'Sin cliente registrado' }, ...activos.map((c) => ({ valor: c.id, texto: c.nombre }))];
  }, [clientes, anterior?.clienteId]);

  function agregar(e: Encontrado) {
    const presentacionId = e.presentacion?.id ?? null;
    setRenglones((rs) => {
      const ya = rs.find((r) => r.articuloId === e.producto.id && r.presentacionId === presentacionId);
      if (ya) return rs.map((r) => (r === ya ? { ...r, cantidad: unoMas(r.cantidad) } : r));
      return [...rs, { clave: claveNueva(), id: null, articuloId: e.producto.id, presentacionId, cantidad: '1' }];
    });
    setBusqueda('');
    setAvisoBusqueda(null);
    setErrores((x) => ({ ...x, productos: undefined }));
  }

  function alPulsarBusqueda(e: KeyboardEvent<HTMLInputElement>) {
    if (e.key !== 'Enter') return;
    // El Enter del lector agrega el producto; nunca envía el formulario.
    e.preventDefault();
    const elegido = elegirConEnter(catalogo, busqueda);
    if (elegido === null) return;
    if (typeof elegido !== 'string') return agregar(elegido);
    setAvisoBusqueda(elegido === 'ninguno' ? `No se encontró "${busqueda.trim()}".` : 'Elige uno de la lista.');
  }

  const envio = envioFormulario(async () => {
    const lectura = leerFormularioCotizacion({ clienteId, nombreCliente, vigenteHasta, nota, renglones }, catalogo.porId, guardados);
    if (!lectura.ok) {
      setErrores(lectura.errores);
      throw errorRevisarCampos();
    }
    setErrores({ renglones: {} });
    const d = dependenciasCotizaciones(contexto.adaptador);
    if (!anterior) {
      const r = await crearCotizacion({ ...contexto.accion, ...lectura.datos }, d);
      alGuardar(r.id, `Listo. Se guardó la cotización ${numeroCotizacion(r.folio)}. Imprímela o guárdala en PDF para dársela al cliente.`);
    } else {
      await editarCotizacion({ ...contexto.accion, ...lectura.datos, cotizacionId: anterior.id, preciosDeHoy }, d);
      alGuardar(anterior.id, `Listo. Se guardaron los cambios de ${numeroCotizacion(anterior.folio)}.`);
    }
  });

  const nombreRenglon = (r: RenglonFormulario): string => {
    const producto = catalogo.porId.get(r.articuloId);
    const guardado = guardados.find((g) => g.id === r.id) ?? guardados.find((g) => g.articuloId === r.articuloId);
    const nombre = producto?.nombre ?? guardado?.nombreArticulo ?? '';
    if (r.presentacionId === null) return nombre;
    const paquete =
      producto?.presentaciones.find((p) => p.id === r.presentacionId)?.nombre ??
      guardados.find((g) => g.presentacion?.id === r.presentacionId)?.presentacion?.nombre ??
      '';
    return `${paquete} · ${nombre}`;
  };

  const cambiarCantidad = (clave: string, cantidad: string) => setRenglones((rs) => rs.map((r) => (r.clave === clave ? { ...r, cantidad } : r)));
  const cliente = clientes.find((c) => c.id === clienteId) ?? null;

  let notaPrecios: ReactNode = null;
  if (anterior && vencida) notaPrecios = <CuadroAviso tono="ambar">Ya venció: se guarda con los precios de hoy.</CuadroAviso>;
  else if (anterior && cambioCliente) notaPrecios = <CuadroAviso tono="ambar">Cambió el cliente: se guarda con los precios de hoy.</CuadroAviso>;
  else if (anterior && (vista.algunoRespetado || preciosDeHoy))
    notaPrecios = (
      <CasillaConNota
        marcada={preciosDeHoy}
        alCambiar={setPreciosDeHoy}
        titulo="Poner los precios de hoy"
        nota="Sin marcar, se respeta lo que ya se le cotizó: hoy algunos precios están más altos."
      />
    );

  return (
    <form className="editor-cotizacion" onSubmit={(e: FormEvent) => void envio.enviar(e)} noValidate>
      <AccionesPantalla>
        <BotonChico icono={ArrowLeft} onClick={alVolver}>
          Volver a las cotizaciones
        </BotonChico>
      </AccionesPantalla>
      <DosColumnas>
        <Tarjeta titulo="Productos">
          <CajaBusqueda
            etiqueta="Escanea el código o escribe el nombre"
            value={busqueda}
            autoFocus={anterior === null}
            onChange={(e) => {
              setBusqueda(e.target.value);
              setAvisoBusqueda(null);
            }}
            onKeyDown={alPulsarBusqueda}
          />
          <ErrorCampo>{avisoBusqueda}</ErrorCampo>
          {coincidencias.length > 0 && (
            <div className="cotizacion-coincidencias">
              {coincidencias.map((m) => (
                <BotonChico key={`${m.producto.id}:${m.presentacion?.id ?? ''}`} onClick={() => agregar(m)}>
                  {m.presentacion ? `${m.presentacion.nombre} · ${m.producto.nombre}` : m.producto.nombre}
                </BotonChico>
              ))}
            </div>
          )}
          {renglones.length === 0 ? (
            <p className="cotizacion-sin-renglones">Agrega los productos que te pidió el cliente.</p>
          ) : (
            <ul className="cotizacion-renglones">
              {renglones.map((r) => {
                const previsto = vista.renglones[r.clave] ?? null;
                const producto = catalogo.porId.get(r.articuloId);
                const etiqueta =
                  r.presentacionId !== null ? 'Paquetes' : producto?.unidadAbreviatura ? `Cantidad (${producto.unidadAbreviatura})` : 'Cantidad';
                return (
                  <li key={r.clave} className="cotizacion-renglon" data-renglon={r.clave}>
                    <div className="cotizacion-renglon-nombre">
                      <strong>{nombreRenglon(r)}</strong>
                      <span>
                        {previsto ? `${formatearPesos(previsto.precioCentavos)} c/u` : '—'}
                        {previsto?.respetado ? ' · precio cotizado' : ''}
                      </span>
                    </div>
                    <Campo
                      etiqueta={etiqueta}
                      inputMode="decimal"
                      value={r.cantidad}
                      error={errores.renglones[r.clave] ?? null}
                      onKeyDown={sinEnter}
                      onChange={(e) => cambiarCantidad(r.clave, e.target.value)}
                    />
                    <FilaValor titulo="Importe" valor={previsto ? formatearPesos(previsto.importeCentavos) : '—'} />
                    <BotonChico variante="peligro" onClick={() => setRenglones((rs) => rs.filter((x) => x.clave !== r.clave))}>
                      Quitar
                    </BotonChico>
                  </li>
                );
              })}
            </ul>
          )}
          <ErrorCampo>{errores.productos}</ErrorCampo>
        </Tarjeta>
        <div className="editor-cotizacion-lado">
          <Tarjeta titulo="Resumen">
            <FilaValor titulo={renglones.length === 1 ? '1 producto' : `${String(renglones.length)} productos`} valor="" />
            <FilaValor titulo="Total" valor={formatearPesos(vista.totalCentavos)} fuerte />
            {notaPrecios}
            {envio.error && <AlertaError>{envio.error}</AlertaError>}
            <Boton type="submit" ocupado={envio.ocupado}>
              {anterior ? 'Guardar cambios' : 'Guardar cotización'}
            </Boton>
          </Tarjeta>
          <Tarjeta titulo="¿Para quién es?">
            <CampoSelector etiqueta="Cliente" valor={clienteId ?? ''} opciones={opcionesCliente} alCambiar={(v) => setClienteId(v === '' ? null : v)} />
            {clienteId === null ? (
              <Campo
                etiqueta="Nombre (opcional)"
                ayuda={'Por ejemplo, "Don Beto". Vacío es público en general.'}
                value={nombreCliente}
                maxLength={limitesCotizacion.nombreCliente}
                onKeyDown={sinEnter}
                onChange={(e) => setNombreCliente(e.target.value)}
              />
            ) : (
              <p className="cotizacion-precios-cliente">
                {cliente && listaPreciosId !== null ? 'Lleva los precios de su lista.' : 'Paga los precios normales.'}
              </p>
            )}
            <Campo
              etiqueta="Vale hasta"
              type="date"
              min={hoy}
              value={vigenteHasta}
              error={errores.vigencia ?? null}
              onKeyDown={sinEnter}
              onChange={(e) => setVigenteHasta(e.target.value)}
            />
            <Campo
              etiqueta="Nota (opcional)"
              ayuda={'Por ejemplo, "Entrega el sábado".'}
              value={nota}
              maxLength={limitesCotizacion.nota}
              onKeyDown={sinEnter}
              onChange={(e) => setNota(e.target.value)}
            />
          </Tarjeta>
        </div>
      </DosColumnas>
    </form>
  );
}
