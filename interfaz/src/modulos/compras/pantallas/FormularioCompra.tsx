// El formulario de compra: dónde, qué llegó con su costo y caducidad, y cómo se
// pagó. Enter en un campo nunca guarda (el lector de códigos lo manda); en la
// búsqueda agrega el producto escaneado.
import { useCallback, useMemo, useRef, useState } from 'react';
import type { FormEvent, KeyboardEvent } from 'react';
import { ArrowLeft, X } from 'lucide-react';
import {
  AccionesPantalla,
  AlertaError,
  BotonChico,
  BotonesFormulario,
  Campo,
  CampoSelector,
  EstadoCarga,
  Segmentos,
  TextoEstado,
  cargarDatos,
  envioFormulario,
  fijarTextosPantalla,
} from '../../../kit';
import {
  fechaNumerica,
  formatearCantidad,
  formatearPesos,
  interpretarCantidad,
  interpretarPesos,
  puedeHacer,
  reloj,
  restarDias,
  textoPesosEdicion,
  zonaHorariaNegocio,
} from '../../../nucleo';
import type { Contexto } from '../../../contexto';
import { leerSesionAbierta } from '../../caja';
import { lotesMasCaros, type LoteConExistencia } from '../../existencias';
import { pulsoCajon } from '../../impresion';
import {
  AvisoGanancia,
  CasillaConNota,
  calcularGanancia,
  filtrarPorNombreOCodigo,
  listarCatalogo,
  type ArticuloCatalogo,
} from '../../inventario';
import { ErrorCamposCompra, leerFormularioCompra, proveedorPorNombre, type LineaFormularioCompra } from '../formularioCompra';
import { editarCompra, registrarCompra } from '../operacionesCompras';
import { crearProveedor, dependenciasCompras } from '../operacionesProveedores';
import { calcularRenglonCompra, DIAS_ATRAS_COMPRA, hoyDelNegocio, limitesCompras, textoFormaPagoCompra } from '../reglas';
import { buscarCompra, leerLotesPorArticulo, leerUltimosCostos } from '../repositorioCompras';
import type { FormaPagoCompra, PaqueteComprado, ProveedorConSaldo, UltimoCosto } from '../tipos';
import { sinEnviarConEnter } from './teclas';
import './compras.css';

const MAXIMO_SUGERIDOS = 8;

interface Linea extends LineaFormularioCompra {
  /** El empaque del renglón guardado, aunque el producto ya no lo tenga. */
  paqueteGuardado: PaqueteComprado | null;
}

export const unidadDe = (a: Pick<ArticuloCatalogo, 'unidadAbreviatura'>) => a.unidadAbreviatura ?? 'pza';

/** El empaque y el costo con que empieza una línea nueva. */
export function lineaNueva(
  clave: string,
  articulo: ArticuloCatalogo,
  ultimo: UltimoCosto | undefined,
  paqueteId: string | null = null,
): LineaFormularioCompra {
  const elegido = paqueteId
    ? articulo.presentaciones.find((p) => p.id === paqueteId)
    : articulo.presentaciones.find((p) => p.costoCentavos !== null);
  let costo: number | null;
  if (elegido) {
    costo = ultimo && ultimo.presentacionNombre === elegido.nombre ? ultimo.costoCentavos : elegido.costoCentavos;
    if (paqueteId && elegido.costoCentavos !== null) costo = elegido.costoCentavos;
  } else costo = ultimo && ultimo.presentacionNombre === null ? ultimo.costoCentavos : articulo.costoCentavos;
  return {
    clave,
    renglonId: null,
    articuloId: articulo.id,
    presentacionId: elegido?.id ?? '',
    cantidad: '1',
    costo: costo === null ? '' : textoPesosEdicion(costo),
    caducidad: '',
    precioNuevo: '',
  };
}

interface Props {
  contexto: Contexto;
  compraId: string | null;
  proveedores: readonly ProveedorConSaldo[];
  alRegresar: () => void;
  alTerminar: (aviso: string) => void;
}

export function FormularioCompra({ contexto, compraId, proveedores, alRegresar, alTerminar }: Props) {
  const { adaptador } = contexto;
  const negocioId = contexto.negocio.id;
  fijarTextosPantalla({ titulo: compraId ? 'Editar compra' : 'Nueva compra' });
  const cargador = useCallback(async () => {
    const [catalogo, sesion, ultimos, guardada] = await Promise.all([
      listarCatalogo(adaptador, negocioId),
      leerSesionAbierta(adaptador, negocioId),
      leerUltimosCostos(adaptador, negocioId, compraId),
      compraId ? buscarCompra(adaptador, negocioId, compraId) : Promise.resolve(null),
    ]);
    const lotes = await leerLotesPorArticulo(adaptador, negocioId, catalogo);
    return { catalogo, cajaAbierta: sesion !== null, ultimos, guardada, lotes };
  }, [adaptador, negocioId, compraId]);
  const { datos, fallo } = cargarDatos(cargador);

  const atras = (
    <AccionesPantalla>
      <BotonChico icono={ArrowLeft} onClick={alRegresar}>
        Compras anteriores
      </BotonChico>
    </AccionesPantalla>
  );
  if (!datos) {
    return (
      <>
        {atras}
        <EstadoCarga fallo={fallo} />
      </>
    );
  }
  if (compraId && (!datos.guardada || datos.guardada.compra.anuladoEn !== null)) {
    return (
      <>
        {atras}
        <AlertaError>Esa compra ya no existe.</AlertaError>
      </>
    );
  }
  return (
    <>
      {atras}
      <CuerpoFormulario contexto={contexto} proveedores={proveedores} datos={datos} alTerminar={alTerminar} />
    </>
  );
}

interface DatosFormulario {
  catalogo: ArticuloCatalogo[];
  cajaAbierta: boolean;
  ultimos: Map<string, UltimoCosto>;
  guardada: Awaited<ReturnType<typeof buscarCompra>>;
  lotes: Map<string, LoteConExistencia[]>;
}

function CuerpoFormulario({
  contexto,
  proveedores,
  datos,
  alTerminar,
}: {
  contexto: Contexto;
  proveedores: readonly ProveedorConSaldo[];
  datos: DatosFormulario;
  alTerminar: (aviso: string) => void;
}) {
  const guardada = datos.guardada;
  const compra = guardada?.compra ?? null;
  const hoy = hoyDelNegocio(reloj(), zonaHorariaNegocio);
  const desde = restarDias(hoy, DIAS_ATRAS_COMPRA);
  const cambiaPrecios = puedeHacer(contexto.permisos, 'cambiar_precios');
  const porId = useMemo(() => new Map(datos.catalogo.map((a) => [a.id, a])), [datos.catalogo]);
  const siguiente = useRef(0);
  const nuevaClave = () => `l${++siguiente.current}`;

  const [proveedor, setProveedor] = useState(() => proveedores.find((p) => p.id === compra?.proveedorId)?.nombre ?? '');
  const [fecha, setFecha] = useState(compra?.fecha ?? hoy);
  const [formaPago, setFormaPago] = useState<FormaPagoCompra>(compra?.formaPago ?? 'efectivo');
  const [saleDeCaja, setSaleDeCaja] = useState(datos.cajaAbierta);
  const [nota, setNota] = useState(compra?.nota ?? '');
  const [busqueda, setBusqueda] = useState('');
  const [avisoBusqueda, setAvisoBusqueda] = useState<string | null>(null);
  const [errores, setErrores] = useState<Record<string, string>>({});
  const [lineas, setLineas] = useState<Linea[]>(() =>
    (guardada?.renglones ?? []).map((r) => ({
      clave: nuevaClave(),
      renglonId: r.id,
      articuloId: r.articuloId,
      presentacionId: r.presentacion?.id ?? '',
      cantidad: r.presentacion ? String(r.presentacion.cantidad) : formatearCantidad(r.cantidadMilesimas),
      costo: textoPesosEdicion(r.costoCentavos),
      caducidad: r.caducidad ?? '',
      precioNuevo: '',
      paqueteGuardado: r.presentacion,
    })),
  );

  const agregar = (articulo: ArticuloCatalogo, paqueteId: string | null = null) => {
    setLineas((ls) => [...ls, { ...lineaNueva(nuevaClave(), articulo, datos.ultimos.get(articulo.id), paqueteId), paqueteGuardado: null }]);
    setBusqueda('');
    setAvisoBusqueda(null);
  };
  const cambiar = (clave: string, cambios: Partial<Linea>) => setLineas((ls) => ls.map((l) => (l.clave === clave ? { ...l, ...cambios } : l)));

  const texto = busqueda.trim();
  const coincidencias = texto === '' ? [] : filtrarPorNombreOCodigo(datos.catalogo, texto);

  const alTeclearBusqueda = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    if (texto === '') return;
    const porCodigo = datos.catalogo.find((a) => a.codigo === texto);
    if (porCodigo) return agregar(porCodigo);
    for (const a of datos.catalogo) {
      const paquete = a.presentaciones.find((p) => p.codigo === texto);
      if (paquete) return agregar(a, paquete.id);
    }
    const [unico] = coincidencias;
    if (coincidencias.length === 1 && unico) return agregar(unico);
    setAvisoBusqueda(
      coincidencias.length === 0
        ? `No se encontró “${texto}”. Si es nuevo, dalo de alta en Inventario → Productos.`
        : 'Elige uno de la lista.',
    );
  };

  /** Cantidad en milésimas, importe y costo por unidad de una línea, si se pueden leer. */
  const calculo = (l: Linea) => {
    const a = porId.get(l.articuloId);
    const paquete = paqueteDe(l, a);
    const cantidad = interpretarCantidad(l.cantidad.trim());
    const costo = interpretarPesos(l.costo.trim());
    if (cantidad === null || cantidad <= 0 || costo === null) return null;
    if (paquete && cantidad % 1000 !== 0) return null;
    const cajas = paquete ? cantidad / 1000 : null;
    const milesimas = paquete ? (cajas ?? 0) * paquete.factorMilesimas : cantidad;
    try {
      return { milesimas, ...calcularRenglonCompra({ cantidadMilesimas: milesimas, costoCentavos: costo, cajas, factorMilesimas: paquete?.factorMilesimas ?? null }) };
    } catch {
      return null;
    }
  };

  const calculos = lineas.map(calculo);
  const todosConImporte = lineas.length > 0 && calculos.every((c) => c !== null);
  const total = calculos.reduce((s, c) => s + (c?.importeCentavos ?? 0), 0);
  const existente = proveedorPorNombre(proveedores, proveedor);
  const ayudaProveedor =
    proveedor.trim() !== '' && !existente
      ? `Nuevo: ${proveedor.trim()} se agrega a tus proveedores al guardar.`
      : 'Por ejemplo, “Central de abasto” o el de Sabritas. Vacío si no importa.';
  const muestraPrecio = (l: Linea) => {
    const a = porId.get(l.articuloId);
    const c = calculos[lineas.indexOf(l)];
    return cambiaPrecios && a !== undefined && c != null && a.costoCentavos !== null && c.costoUnidadCentavos > a.costoCentavos;
  };

  const { error, ocupado, enviar } = envioFormulario(async () => {
    setErrores({});
    const d = dependenciasCompras(contexto.adaptador);
    let leida;
    try {
      leida = leerFormularioCompra(
        {
          proveedor,
          fecha,
          formaPago: compra?.formaPago ?? formaPago,
          saleDeCaja,
          nota,
          lineas: lineas.map((l) => (muestraPrecio(l) ? l : { ...l, precioNuevo: '' })),
        },
        { proveedores, permiteFraccion: (id) => porId.get(id)?.permiteFraccion ?? true, cajaAbierta: datos.cajaAbierta },
      );
    } catch (e) {
      if (e instanceof ErrorCamposCompra) setErrores(e.errores);
      throw e;
    }
    let proveedorId = leida.proveedorId;
    if (leida.proveedorNuevo !== null) {
      proveedorId = (await crearProveedor({ ...contexto.accion, nombre: leida.proveedorNuevo, telefono: null, notas: null }, d)).id;
    }
    if (compra) {
      await editarCompra(
        { ...contexto.accion, compraId: compra.id, proveedorId, fecha: leida.fecha, nota: leida.nota, renglones: leida.renglones, preciosNuevos: leida.preciosNuevos },
        d,
      );
      alTerminar('Listo. Se guardaron los cambios de la compra.');
      return;
    }
    await registrarCompra(
      {
        ...contexto.accion,
        proveedorId,
        fecha: leida.fecha,
        formaPago: leida.formaPago,
        saleDeCaja: leida.saleDeCaja,
        nota: leida.nota,
        renglones: leida.renglones,
        preciosNuevos: leida.preciosNuevos,
      },
      d,
    );
    if (leida.saleDeCaja) pulsoCajon(contexto);
    alTerminar(`Listo. Se guardó la compra de ${formatearPesos(total)}.`);
  });

  const nombreProductos = lineas.length === 1 ? '1 producto' : `${lineas.length} productos`;
  return (
    <form className="compra-formulario" onSubmit={(e: FormEvent) => void enviar(e)} onKeyDown={sinEnviarConEnter} noValidate>
      <section aria-label="¿Dónde lo compraste?">
        <h3>¿Dónde lo compraste?</h3>
        <Campo
          etiqueta="Proveedor o lugar"
          list="compra-proveedores"
          maxLength={limitesCompras.nombreProveedor}
          value={proveedor}
          disabled={compra?.formaPago === 'credito'}
          ayuda={ayudaProveedor}
          error={errores['proveedor']}
          onChange={(e) => setProveedor(e.target.value)}
        />
        <datalist id="compra-proveedores">
          {proveedores.map((p) => (
            <option key={p.id} value={p.nombre} />
          ))}
        </datalist>
        <Campo etiqueta="Fecha" type="date" min={desde} max={hoy} value={fecha} onChange={(e) => setFecha(e.target.value)} />
      </section>

      <section aria-label="¿Qué llegó?">
        <h3>¿Qué llegó?</h3>
        <Campo
          etiqueta="Escanea o busca el producto que llegó"
          autoFocus={!compra}
          autoComplete="off"
          value={busqueda}
          onChange={(e) => {
            setBusqueda(e.target.value);
            setAvisoBusqueda(null);
          }}
          onKeyDown={alTeclearBusqueda}
          error={avisoBusqueda}
        />
        {coincidencias.length > 0 && (
          <div className="compra-sugeridos">
            {coincidencias.slice(0, MAXIMO_SUGERIDOS).map((a) => (
              <BotonChico key={a.id} onClick={() => agregar(a)}>
                {a.nombre}
              </BotonChico>
            ))}
          </div>
        )}
        {lineas.length === 0 && <p className="campo-ayuda">Agrega cada producto con cuántos llegaron y a cuánto te salió.</p>}
        <ErrorLineas texto={errores['lineas']} />
        {lineas.map((l, i) => {
          const a = porId.get(l.articuloId);
          if (!a) return null;
          return (
            <LineaCompra
              key={l.clave}
              linea={l}
              articulo={a}
              calculo={calculos[i] ?? null}
              ultimo={datos.ultimos.get(a.id)}
              lotes={datos.lotes.get(a.id) ?? []}
              compraId={compra?.id ?? null}
              muestraPrecio={muestraPrecio(l)}
              errores={errores}
              alCambiar={(cambios) => cambiar(l.clave, cambios)}
              alQuitar={() => setLineas((ls) => ls.filter((x) => x.clave !== l.clave))}
            />
          );
        })}
      </section>

      <section aria-label="Resumen">
        <h3>Resumen</h3>
        <p>
          {nombreProductos} · Total <strong>{todosConImporte ? formatearPesos(total) : '—'}</strong>
        </p>
        {compra ? (
          <p>{textoFormaPagoCompra(compra)}. La forma de pago no se cambia: si fue otra, anula la compra y vuelve a capturarla.</p>
        ) : (
          <>
            <Segmentos
              etiqueta="¿Cómo lo pagaste?"
              valor={formaPago}
              alCambiar={(v: FormaPagoCompra) => setFormaPago(v)}
              opciones={[
                { valor: 'efectivo', texto: 'Efectivo' },
                { valor: 'transferencia', texto: 'Transferencia' },
                { valor: 'credito', texto: 'A crédito' },
              ]}
            />
            {formaPago === 'credito' && <p className="campo-ayuda">Queda como deuda con el proveedor. Le abonas desde Proveedores.</p>}
            {formaPago === 'efectivo' && (
              <CasillaConNota
                marcada={datos.cajaAbierta && saleDeCaja}
                alCambiar={(v) => datos.cajaAbierta && setSaleDeCaja(v)}
                titulo="¿Sale de la caja?"
                nota={
                  datos.cajaAbierta
                    ? 'Márcala si pagaste con el dinero de la caja; déjala sin marcar si fue de tu bolsa.'
                    : 'La caja está cerrada: se anota como pagado de tu bolsa.'
                }
              />
            )}
          </>
        )}
        <Campo
          etiqueta="Nota"
          maxLength={limitesCompras.notaCompra}
          ayuda="Opcional. Por ejemplo, “Pagar el viernes”."
          value={nota}
          onChange={(e) => setNota(e.target.value)}
        />
      </section>
      {error && <AlertaError>{error}</AlertaError>}
      <BotonesFormulario texto={compra ? 'Guardar cambios' : 'Guardar compra'} ocupado={ocupado} deshabilitado={lineas.length === 0} />
    </form>
  );
}

function ErrorLineas({ texto }: { texto: string | undefined }) {
  return texto ? <AlertaError>{texto}</AlertaError> : null;
}

function paqueteDe(l: Linea, a: ArticuloCatalogo | undefined): { id: string; nombre: string; factorMilesimas: number; costoCentavos: number | null } | null {
  if (l.presentacionId === '') return null;
  const vigente = a?.presentaciones.find((p) => p.id === l.presentacionId);
  if (vigente) return vigente;
  const g = l.paqueteGuardado;
  return g && g.id === l.presentacionId ? { ...g, costoCentavos: null } : null;
}

function LineaCompra({
  linea: l,
  articulo: a,
  calculo,
  ultimo,
  lotes,
  compraId,
  muestraPrecio,
  errores,
  alCambiar,
  alQuitar,
}: {
  linea: Linea;
  articulo: ArticuloCatalogo;
  calculo: { milesimas: number; importeCentavos: number; costoUnidadCentavos: number } | null;
  ultimo: UltimoCosto | undefined;
  lotes: readonly LoteConExistencia[];
  compraId: string | null;
  muestraPrecio: boolean;
  errores: Record<string, string>;
  alCambiar: (cambios: Partial<Linea>) => void;
  alQuitar: () => void;
}) {
  const unidad = unidadDe(a);
  const paquete = paqueteDe(l, a);
  const opciones = [
    ...a.presentaciones.map((p) => ({ valor: p.id, texto: p.nombre })),
    ...(l.paqueteGuardado && !a.presentaciones.some((p) => p.id === l.paqueteGuardado?.id)
      ? [{ valor: l.paqueteGuardado.id, texto: l.paqueteGuardado.nombre }]
      : []),
    { valor: '', texto: `Suelto, por ${unidad}` },
  ];
  const vezPasada = ultimo
    ? `La vez pasada: ${formatearPesos(ultimo.costoCentavos)} ${ultimo.presentacionNombre ? `la ${ultimo.presentacionNombre.toLocaleLowerCase('es-MX')}` : `por ${unidad}`}` +
      `${ultimo.proveedor ? ` en ${ultimo.proveedor}` : ''}, ${fechaNumerica(ultimo.fecha)}`
    : null;
  const costoActual = a.costoCentavos;
  const precio = interpretarPesos(l.precioNuevo.trim());
  const caros = calculo && costoActual !== null && calculo.costoUnidadCentavos < costoActual ? lotesMasCaros(lotes, calculo.costoUnidadCentavos, compraId) : null;
  return (
    <fieldset className="compra-linea" aria-label={a.nombre}>
      <legend>
        {a.nombre} · tienes {formatearCantidad(a.existenciaMilesimas)} {unidad}
      </legend>
      {vezPasada && <p className="campo-ayuda">{vezPasada}</p>}
      <BotonChico icono={X} title={`Quitar ${a.nombre}`} onClick={alQuitar}>
        Quitar
      </BotonChico>
      <CampoSelector
        etiqueta="Llegó en"
        valor={l.presentacionId}
        opciones={opciones}
        alCambiar={(v) => {
          const p = a.presentaciones.find((x) => x.id === v);
          const costo = v === '' ? a.costoCentavos : (p?.costoCentavos ?? null);
          alCambiar({ presentacionId: v, costo: costo === null ? '' : textoPesosEdicion(costo) });
        }}
      />
      <Campo
        etiqueta={paquete ? '¿Cuántas?' : `¿Cuántos ${unidad}?`}
        inputMode="decimal"
        value={l.cantidad}
        error={errores[`${l.clave}.cantidad`]}
        onChange={(e) => alCambiar({ cantidad: e.target.value })}
      />
      <Campo
        etiqueta={paquete ? 'Costo de cada una' : `Costo por ${unidad}`}
        inputMode="decimal"
        value={l.costo}
        error={errores[`${l.clave}.costo`]}
        onChange={(e) => alCambiar({ costo: e.target.value })}
      />
      {a.tieneCaducidad ? (
        <Campo
          etiqueta="Caduca el"
          type="date"
          value={l.caducidad}
          ayuda={l.caducidad === '' ? 'Escríbela para que te avise.' : undefined}
          onChange={(e) => alCambiar({ caducidad: e.target.value })}
        />
      ) : (
        <p>Importe: {calculo ? formatearPesos(calculo.importeCentavos) : '—'}</p>
      )}
      {calculo === null ? (
        <p className="campo-ayuda">Escribe cuántas y a cuánto para ver cuánto sale cada {unidad}.</p>
      ) : (
        <p className="campo-ayuda">
          {paquete ? `Entran ${formatearCantidad(calculo.milesimas)} ${unidad}. ` : ''}Cada {unidad} te sale en {formatearPesos(calculo.costoUnidadCentavos)}{' '}
          {costoActual !== null && calculo.costoUnidadCentavos > costoActual && (
            <TextoEstado tono="rojo">▲ {formatearPesos(calculo.costoUnidadCentavos - costoActual)} más caro</TextoEstado>
          )}
          {costoActual !== null && calculo.costoUnidadCentavos < costoActual && (
            <TextoEstado tono="verde">▼ {formatearPesos(costoActual - calculo.costoUnidadCentavos)} más barato</TextoEstado>
          )}
        </p>
      )}
      <AvisoGanancia
        ganancia={calculo ? calcularGanancia(a.precioCentavos, calculo.costoUnidadCentavos) : null}
        por={unidad}
        sinCosto="Escribe el costo para ver cuánto ganas."
      />
      {caros && (
        <p className="campo-ayuda">
          Todavía te quedan {formatearCantidad(caros.cantidadMilesimas)} {unidad} que costaron hasta {formatearPesos(caros.costoMaximoCentavos)}. Mientras se
          venden, ganas menos de lo que dice aquí.
        </p>
      )}
      {muestraPrecio && calculo && (
        <>
          <Campo
            etiqueta={`Precio nuevo por ${unidad}`}
            inputMode="decimal"
            ayuda={`Opcional. Hoy lo vendes a ${formatearPesos(a.precioCentavos)}.`}
            value={l.precioNuevo}
            error={errores[`${l.clave}.precio`]}
            onChange={(e) => alCambiar({ precioNuevo: e.target.value })}
          />
          {precio !== null && (
            <AvisoGanancia ganancia={calcularGanancia(precio, calculo.costoUnidadCentavos)} por={unidad} sinCosto="Escribe el costo para ver cuánto ganas." />
          )}
        </>
      )}
    </fieldset>
  );
}
