// Los diálogos chicos de la terminal: cantidad, descuento, cliente, tickets en
// espera, inventario que no alcanza y las confirmaciones.
import { useMemo, useState } from 'react';
import { Boton, Campo, ErrorCampo, Segmentos, FichaIniciales } from '../../../kit';
import {
  formatearCantidad,
  formatearPesos,
  formatoFechaHoraCorta,
  interpretarCantidad,
  interpretarPesos,
  interpretarPorcentaje,
  milesimasPorUnidad,
  normalizarBusqueda,
  textoPesosEdicion,
  textoPorcentaje,
} from '../../../nucleo';
import type { ClienteConSaldo } from '../../clientes';
import { AutorizacionConPin, autorizables, type Autorizador, type ContextoAutorizacion } from '../../usuarios';
import type { Descuento } from '../../../nucleo';
import type { Faltante } from '../terminal/carrito';
import type { TicketEspera } from '../terminal/espera';
import type { PresentacionTerminal, ProductoTerminal } from '../terminal/tipos';
import { VentanaSimple } from './VentanaSimple';

export function nombreLinea(producto: { nombre: string }, presentacion: { nombre: string } | null): string {
  return presentacion ? `${presentacion.nombre} · ${producto.nombre}` : producto.nombre;
}

function textoUnidad(producto: ProductoTerminal): string {
  return producto.unidadAbreviatura ?? 'pza';
}

// ------------------------------------------------------------------ cantidad

export function DialogoCantidad({
  producto,
  presentacion,
  inicial,
  precioCentavos,
  alListo,
  alCerrar,
}: {
  producto: ProductoTerminal;
  presentacion: PresentacionTerminal | null;
  inicial: number | null;
  precioCentavos: number;
  alListo: (milesimas: number) => void;
  alCerrar: () => void;
}) {
  const fraccion = presentacion === null && producto.permiteFraccion;
  const [texto, setTexto] = useState(inicial === null ? '' : formatearCantidad(inicial));
  const [error, setError] = useState<string | null>(null);
  const unidad = producto.unidadAbreviatura ?? 'pza';
  const etiqueta = fraccion ? `Peso o medida (${unidad})` : 'Cantidad';
  const ayuda = fraccion ? 'Por ejemplo, 1.250 es uno y cuarto.' : presentacion ? 'Solo paquetes completos.' : 'Solo piezas completas.';
  const por = presentacion ? presentacion.nombre.toLowerCase() : unidad;
  function listo() {
    const q = interpretarCantidad(texto);
    if (q === null || q <= 0) {
      setError('Escribe la cantidad con números, como 2 o 1.5.');
      return;
    }
    if (!fraccion && q % milesimasPorUnidad !== 0) {
      setError(presentacion ? 'Se vende por paquete completo.' : 'Este producto se vende por pieza completa.');
      return;
    }
    alListo(q);
  }
  return (
    <VentanaSimple titulo={nombreLinea(producto, presentacion)} alCerrar={alCerrar}>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          listo();
        }}
      >
        <Campo etiqueta={etiqueta} ayuda={ayuda} value={texto} inputMode="decimal" autoFocus onChange={(e) => setTexto(e.target.value)} />
        <p>
          Precio: {formatearPesos(precioCentavos)} por {por}
        </p>
        <ErrorCampo>{error}</ErrorCampo>
        <Boton type="submit" disabled={texto.trim() === ''}>
          Listo
        </Boton>
      </form>
    </VentanaSimple>
  );
}

// ----------------------------------------------------------------- descuento

export function DialogoDescuento({
  actual,
  subtotalCentavos,
  puedeDar,
  contextoAutorizacion,
  alAplicar,
  alQuitar,
  alCerrar,
}: {
  actual: Descuento | null;
  subtotalCentavos: number;
  puedeDar: boolean;
  contextoAutorizacion: ContextoAutorizacion;
  alAplicar: (descuento: Descuento, aprobador: Autorizador | null) => void;
  alQuitar: () => void;
  alCerrar: () => void;
}) {
  const [tipo, setTipo] = useState<'monto' | 'porcentaje'>(actual?.tipo ?? 'monto');
  const [texto, setTexto] = useState(
    actual === null ? '' : actual.tipo === 'monto' ? textoPesosEdicion(actual.centavos) : textoPorcentaje(actual.puntosBase),
  );
  const [error, setError] = useState<string | null>(null);
  function leer(): Descuento | null {
    const v = tipo === 'monto' ? interpretarPesos(texto) : interpretarPorcentaje(texto);
    const tope = tipo === 'monto' ? subtotalCentavos : 10000;
    if (v === null || v <= 0 || v >= tope) {
      setError('El descuento debe ser mayor que cero y menor que el total.');
      return null;
    }
    setError(null);
    return tipo === 'monto' ? { tipo: 'monto', centavos: v } : { tipo: 'porcentaje', puntosBase: v };
  }
  return (
    <VentanaSimple titulo="Descuento" alCerrar={alCerrar}>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          if (!puedeDar) return;
          const d = leer();
          if (d) alAplicar(d, null);
        }}
      >
        <Segmentos
          etiqueta="Tipo de descuento"
          opciones={[
            { valor: 'monto', texto: 'En pesos' },
            { valor: 'porcentaje', texto: 'En porcentaje' },
          ]}
          valor={tipo}
          alCambiar={setTipo}
        />
        <Campo etiqueta={tipo === 'monto' ? 'Cuántos pesos' : 'Qué porcentaje'} value={texto} inputMode="decimal" autoFocus onChange={(e) => setTexto(e.target.value)} />
        <p>
          Subtotal: {formatearPesos(subtotalCentavos)}. Queda en Actividad con {puedeDar ? 'tu nombre' : 'el nombre de quien lo autoriza'}.
        </p>
        <ErrorCampo>{error}</ErrorCampo>
        {puedeDar && <Boton type="submit">Aplicar</Boton>}
      </form>
      {!puedeDar && texto.trim() !== '' && (
        <AutorizacionConPin
          contexto={contextoAutorizacion}
          puede={autorizables.descuento.puede}
          accion="dar descuentos"
          alAutorizar={(quien) => {
            const d = leer();
            if (d) alAplicar(d, quien);
          }}
        />
      )}
      {actual !== null && (
        <Boton variante="secundario" onClick={alQuitar}>
          Quitar descuento
        </Boton>
      )}
    </VentanaSimple>
  );
}

// ------------------------------------------------------------------- cliente

export const maxClientesMostrados = 50;

export function textoSaldo(c: Pick<ClienteConSaldo, 'saldoCentavos'>): string {
  return c.saldoCentavos > 0 ? `Debe ${formatearPesos(c.saldoCentavos)}` : 'No debe';
}

export function DialogoCliente({
  clientes,
  elegido,
  puedeCrear,
  alElegir,
  alCrear,
  alCerrar,
}: {
  clientes: readonly ClienteConSaldo[];
  elegido: string | null;
  puedeCrear: boolean;
  alElegir: (id: string | null) => void;
  alCrear: (nombre: string) => Promise<void>;
  alCerrar: () => void;
}) {
  const [texto, setTexto] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [ocupado, setOcupado] = useState(false);
  const normales = useMemo(() => clientes.map((c) => normalizarBusqueda(c.nombre)), [clientes]);
  const buscado = normalizarBusqueda(texto);
  const coinciden = clientes.filter((_, i) => normales[i]?.includes(buscado));
  const vista = coinciden.slice(0, maxClientesMostrados);
  const nombre = texto.trim();
  async function crear() {
    if (ocupado || nombre === '') return;
    setOcupado(true);
    setError(null);
    try {
      await alCrear(nombre);
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
    } finally {
      setOcupado(false);
    }
  }
  return (
    <VentanaSimple titulo="Cliente" alCerrar={alCerrar}>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          const primero = vista[0];
          if (primero) alElegir(primero.id);
          else if (puedeCrear && nombre !== '') void crear();
        }}
      >
        <Campo etiqueta="Nombre" maxLength={120} value={texto} autoFocus onChange={(e) => setTexto(e.target.value)} />
      </form>
      {clientes.length === 0 && <p>Todavía no hay clientes. Escribe un nombre para dar de alta al primero.</p>}
      <ul className="venta-lista-clientes">
        {vista.map((c) => (
          <li key={c.id}>
            <button type="button" className="venta-fila-cliente" onClick={() => alElegir(c.id)}>
              <FichaIniciales nombre={c.nombre} />
              <span className="venta-fila-cliente-nombre">{c.nombre}</span>
              {c.vencidoCentavos > 0 && <span className="venta-insignia-roja">Vencido</span>}
              <span>{textoSaldo(c)}</span>
            </button>
          </li>
        ))}
      </ul>
      {coinciden.length === 0 && nombre !== '' && puedeCrear && (
        <Boton ocupado={ocupado} onClick={() => void crear()}>
          Dar de alta a {nombre}
        </Boton>
      )}
      <ErrorCampo>{error}</ErrorCampo>
      {elegido !== null && (
        <Boton variante="secundario" onClick={() => alElegir(null)}>
          Vender sin cliente
        </Boton>
      )}
    </VentanaSimple>
  );
}

// ------------------------------------------------------------------ espera

export function DialogoEspera({
  tickets,
  nombres,
  alRetomar,
  alCancelar,
  alCerrar,
}: {
  tickets: readonly TicketEspera[];
  nombres: (t: TicketEspera) => string;
  alRetomar: (t: TicketEspera) => void;
  alCancelar: (t: TicketEspera) => void;
  alCerrar: () => void;
}) {
  return (
    <VentanaSimple titulo="Tickets en espera" alCerrar={alCerrar}>
      {tickets.length === 0 && <p>No hay tickets en espera.</p>}
      <ul className="venta-lista-espera">
        {tickets.map((t) => (
          <li key={t.id}>
            <div>
              <strong>{nombres(t)}</strong>
              <p>
                {t.usuario} · {formatoFechaHoraCorta(new Date(t.creadoEn))}
              </p>
            </div>
            <Boton variante="secundario" onClick={() => alCancelar(t)}>
              Cancelar
            </Boton>
            <Boton onClick={() => alRetomar(t)}>Retomar</Boton>
          </li>
        ))}
      </ul>
    </VentanaSimple>
  );
}

// --------------------------------------------------------------- faltantes

function cantidadConUnidad(milesimas: number, producto: ProductoTerminal | undefined): string {
  return `${formatearCantidad(milesimas)} ${producto ? textoUnidad(producto) : 'pza'}`;
}

export function DialogoFaltantes({
  faltantes,
  porId,
  bloquea,
  alAjustar,
  alQuitar,
  alVender,
  alCerrar,
}: {
  faltantes: readonly Faltante[];
  porId: ReadonlyMap<string, ProductoTerminal>;
  bloquea: boolean;
  alAjustar: () => void;
  alQuitar: () => void;
  alVender: () => void;
  alCerrar: () => void;
}) {
  const uno = faltantes.length === 1 ? faltantes[0] : undefined;
  const nadaDeNinguno = faltantes.every((f) => f.hayMilesimas <= 0);
  return (
    <VentanaSimple titulo="No alcanza el inventario" alCerrar={alCerrar}>
      {uno ? (
        <p>
          Quieres vender {cantidadConUnidad(uno.pedidoMilesimas, porId.get(uno.articuloId))} de {uno.nombre}, pero el sistema dice que hay{' '}
          {cantidadConUnidad(uno.hayMilesimas, porId.get(uno.articuloId))}.
        </p>
      ) : (
        <>
          <p>Llevas más de lo que dice el sistema:</p>
          <ul>
            {faltantes.map((f) => (
              <li key={f.articuloId}>
                {f.nombre}: llevas {cantidadConUnidad(f.pedidoMilesimas, porId.get(f.articuloId))} y hay{' '}
                {cantidadConUnidad(f.hayMilesimas, porId.get(f.articuloId))}
              </li>
            ))}
          </ul>
        </>
      )}
      <p>
        {bloquea
          ? 'Tu tienda no permite vender sin existencias. Si sí lo tienes, corrige la existencia en Inventario.'
          : 'Si sí lo tienes, véndelo y después corrige la existencia.'}
      </p>
      <div className="venta-botones">
        {nadaDeNinguno ? (
          <Boton variante="secundario" onClick={alQuitar}>
            Quitarlo del ticket
          </Boton>
        ) : (
          <Boton variante="secundario" onClick={alAjustar}>
            {uno ? `Vender solo ${cantidadConUnidad(uno.hayMilesimas, porId.get(uno.articuloId))}` : 'Vender solo lo que hay'}
          </Boton>
        )}
        {bloquea ? (
          <Boton onClick={alCerrar}>Regresar al ticket</Boton>
        ) : (
          <Boton onClick={alVender}>
            {uno ? `Vender ${cantidadConUnidad(uno.pedidoMilesimas, porId.get(uno.articuloId))} de todos modos` : 'Vender todo de todos modos'}
          </Boton>
        )}
      </div>
    </VentanaSimple>
  );
}

// ------------------------------------------------------------ confirmaciones

export function DialogoConfirmar({
  titulo,
  children,
  si,
  no,
  alSi,
  alCerrar,
}: {
  titulo: string;
  children?: React.ReactNode;
  si: string;
  no: string;
  alSi: () => void;
  alCerrar: () => void;
}) {
  return (
    <VentanaSimple titulo={titulo} alCerrar={alCerrar}>
      {children}
      <div className="venta-botones">
        <Boton variante="secundario" onClick={alCerrar}>
          {no}
        </Boton>
        <Boton variante="peligro" onClick={alSi}>
          {si}
        </Boton>
      </div>
    </VentanaSimple>
  );
}
