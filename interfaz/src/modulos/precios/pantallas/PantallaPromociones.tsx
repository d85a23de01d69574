// "Promociones y paquetes": las promociones con su estado de hoy y lo que se
// vendió con ellas este mes, su alta y edición, pausa, reanudación y anulación.
import { useCallback, useState } from 'react';
import type { FormEvent } from 'react';
import { BadgePercent } from 'lucide-react';
import {
  AlertaError,
  AvisoRapido,
  BotonChico,
  BotonesFormulario,
  BotonNuevo,
  Campo,
  EstadoCarga,
  FilaIndicadores,
  Indicador,
  MenuOpciones,
  Segmentos,
  Tarjeta,
  TextoEstado,
  Vacio,
  VentanaConfirmar,
  cargarDatos,
  envioFormulario,
  type Tono,
} from '../../../kit';
import { diaEnZona, formatearPesos, puedeEscribir } from '../../../nucleo';
import { listarCategoriasParaElegir } from '../../inventario';
import { dependenciasPromociones, type DependenciasPromociones } from '../dependencias';
import { anularPromocion, pausarPromocion } from '../operacionesPromociones';
import {
  CLAVE_PROMOCIONES,
  describirPromocion,
  estadoPromocion,
  filtrarPromociones,
  textoFechasPromocion,
  textoTicketsDelMes,
  type FiltroPromociones,
} from '../reglasPromociones';
import { leerProductosParaPromociones, leerPromocionesConDetalle, leerVentasConPromocion, ventasPorPromocion } from '../repositorioPromociones';
import type { ClasePromocion, EstadoPromocion, PromocionConDetalle } from '../tipos';
import { FormularioPromocion } from './FormularioPromocion';
import type { Contexto } from '../../../contexto';
import './precios.css';

export const textoNotaPromociones =
  'Se aplican solas en la terminal mientras están vigentes. Si un producto también tiene mayoreo, se cobra el precio más bajo: no se suman. ' +
  'El ticket le dice al cliente cuánto ahorró.';

export const textoFalloPausa = 'No se pudo cambiar la promoción. Intenta de nuevo.';

const INSIGNIA_CLASE: Readonly<Record<ClasePromocion, { texto: string; tono: Tono }>> = {
  descuento: { texto: 'Descuento', tono: 'azul' },
  lleva_paga: { texto: 'Lleva y paga', tono: 'azul' },
  combo: { texto: 'Combo', tono: 'violeta' },
};

const INSIGNIA_ESTADO: Readonly<Record<EstadoPromocion, { texto: string; tono: Tono }>> = {
  vigente: { texto: 'Vigente', tono: 'verde' },
  programada: { texto: 'Programada', tono: 'ambar' },
  pausada: { texto: 'Pausada', tono: 'gris' },
  terminada: { texto: 'Terminada', tono: 'gris' },
  anulada: { texto: 'Anulada', tono: 'rojo' },
};

const FILTROS: readonly { valor: FiltroPromociones; texto: string }[] = [
  { valor: 'todas', texto: 'Todas' },
  { valor: 'descuento', texto: 'Descuentos' },
  { valor: 'lleva_paga', texto: 'Lleva y paga' },
  { valor: 'combo', texto: 'Combos' },
  { valor: 'terminadas', texto: 'Terminadas' },
];

function dependencias(c: Contexto): DependenciasPromociones {
  return dependenciasPromociones(c.adaptador);
}

type Dialogo = { tipo: 'formulario'; promocion: PromocionConDetalle | null } | { tipo: 'anular'; promocion: PromocionConDetalle };

function DialogoAnular({
  contexto,
  promocion,
  alCerrar,
  alTerminar,
}: {
  contexto: Contexto;
  promocion: PromocionConDetalle;
  alCerrar: () => void;
  alTerminar: (aviso: string) => void;
}) {
  const [motivo, setMotivo] = useState('');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    const accion = contexto.accion;
    await anularPromocion({ ...accion, promocionId: promocion.id, motivo }, dependencias(contexto));
    alTerminar(`Listo. Se anuló la promoción ${promocion.nombre}.`);
  });
  return (
    <VentanaConfirmar titulo={`¿Anular ${promocion.nombre}?`} alCerrar={alCerrar}>
      <form className="precios-formulario" onSubmit={(e: FormEvent) => void enviar(e)}>
        <p>
          Deja de aplicarse desde ahora. Las ventas que ya la llevaron no cambian. Si solo quieres detenerla un tiempo, mejor ponla en pausa.
        </p>
        <Campo etiqueta="Motivo" value={motivo} onChange={(e) => setMotivo(e.target.value)} />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Anular" peligro ocupado={ocupado} deshabilitado={motivo.trim() === ''} alCancelar={alCerrar} />
      </form>
    </VentanaConfirmar>
  );
}

/** El primer día del mes de un día "AAAA-MM-DD". */
function primeroDelMes(dia: string): string {
  return `${dia.slice(0, 8)}01`;
}

export function PantallaPromociones({ contexto }: { contexto: Contexto }) {
  const { adaptador } = contexto;
  const negocioId = contexto.negocio.id;
  const d = dependencias(contexto);
  const reloj = d.reloj;
  const zona = d.zonaHoraria;
  const cargador = useCallback(async () => {
    const hoy = diaEnZona(reloj(), zona);
    const [promociones, productos, categorias, renglones] = await Promise.all([
      leerPromocionesConDetalle(adaptador, negocioId),
      leerProductosParaPromociones(adaptador, negocioId),
      listarCategoriasParaElegir(adaptador, negocioId),
      leerVentasConPromocion(adaptador, negocioId, { desdeDia: primeroDelMes(hoy), hastaDia: hoy }),
    ]);
    return { hoy, promociones, productos, categorias, ventas: ventasPorPromocion(renglones) };
  }, [adaptador, negocioId, reloj, zona]);
  const { datos, fallo, recargar } = cargarDatos(cargador);
  const [filtro, setFiltro] = useState<FiltroPromociones>('todas');
  const [dialogo, setDialogo] = useState<Dialogo | null>(null);
  const [aviso, setAviso] = useState<{ texto: string; n: number } | null>(null);
  const [falloPausa, setFalloPausa] = useState(false);
  const escribe = puedeEscribir(contexto.permisos, CLAVE_PROMOCIONES);

  const avisar = (texto: string) => setAviso((a) => ({ texto, n: (a?.n ?? 0) + 1 }));
  const terminar = (texto: string) => {
    setDialogo(null);
    avisar(texto);
    void recargar();
  };

  async function pausar(promocion: PromocionConDetalle, pausada: boolean) {
    setFalloPausa(false);
    try {
      const accion = contexto.accion;
      await pausarPromocion({ ...accion, promocionId: promocion.id, pausada }, d);
      avisar(pausada ? `Listo. La promoción ${promocion.nombre} quedó en pausa.` : `Listo. La promoción ${promocion.nombre} sigue.`);
      await recargar();
    } catch (error) {
      console.error('No se pudo cambiar la promoción', error);
      setFalloPausa(true);
    }
  }

  if (!datos)
    return (
      <div className="precios-pantalla">
        <EstadoCarga fallo={fallo} />
        {fallo && <BotonChico onClick={() => void recargar()}>Intentar de nuevo</BotonChico>}
      </div>
    );

  const { hoy, promociones, productos, categorias, ventas } = datos;
  const nueva = () => setDialogo({ tipo: 'formulario', promocion: null });
  const vigentes = promociones.filter((p) => estadoPromocion(p, hoy) === 'vigente').length;
  const ticketsPorNombre = new Map(ventas.filas.map((f) => [f.promocion, f.tickets]));
  const vistas = filtrarPromociones(promociones, filtro, hoy);

  return (
    <div className="precios-pantalla">
      {escribe && promociones.length > 0 && <BotonNuevo onClick={nueva}>Nueva promoción</BotonNuevo>}
      {promociones.length === 0 ? (
        <Vacio
          icono={BadgePercent}
          titulo="Todavía no hay promociones"
          accion={
            escribe ? (
              <BotonChico variante="principal" onClick={nueva}>
                Crear la primera
              </BotonChico>
            ) : undefined
          }
        >
          Por ejemplo “Refresco a 10% menos esta semana”, un 3x2 o un combo de desayuno.
        </Vacio>
      ) : (
        <>
          <FilaIndicadores>
            <Indicador titulo="Vigentes hoy" valor={vigentes} nota={`De ${promociones.length} que has creado`} />
            <Indicador titulo="Vendido con promoción" valor={formatearPesos(ventas.total.vendidoCentavos)} nota="Este mes" />
            <Indicador titulo="Ahorraron tus clientes" valor={formatearPesos(ventas.total.ahorroCentavos)} nota="Este mes" />
          </FilaIndicadores>
          <Segmentos etiqueta="Qué promociones ver" opciones={FILTROS} valor={filtro} alCambiar={setFiltro} />
          {falloPausa && <AlertaError>{textoFalloPausa}</AlertaError>}
          {vistas.length === 0 ? (
            <p className="precios-nota">No hay promociones de este tipo.</p>
          ) : (
            <div className="precios-tarjetas">
              {vistas.map((p) => {
                const estado = estadoPromocion(p, hoy);
                const clase = INSIGNIA_CLASE[p.clase];
                const insignia = INSIGNIA_ESTADO[estado];
                const editable = escribe && estado !== 'anulada';
                return (
                  <Tarjeta
                    key={p.id}
                    titulo={p.nombre}
                    accion={
                      editable ? (
                        <MenuOpciones
                          etiqueta={`Opciones de ${p.nombre}`}
                          opciones={[
                            estado !== 'terminada' &&
                              (p.pausada
                                ? { texto: 'Reanudar', alPulsar: () => void pausar(p, false) }
                                : { texto: 'Pausar', alPulsar: () => void pausar(p, true) }),
                            { texto: 'Anular', peligro: true, alPulsar: () => setDialogo({ tipo: 'anular', promocion: p }) },
                          ]}
                        />
                      ) : undefined
                    }
                  >
                    <div className="precios-tarjeta-cuerpo">
                      <div className="precios-insignias">
                        <TextoEstado tono={clase.tono}>{clase.texto}</TextoEstado>
                        <TextoEstado tono={insignia.tono}>{insignia.texto}</TextoEstado>
                      </div>
                      <p>{describirPromocion(p)}</p>
                      <p className="precios-nota">{textoFechasPromocion(p)}</p>
                      <div className="precios-tarjeta-acciones">
                        <span className="precios-tarjeta-pie">{textoTicketsDelMes(ticketsPorNombre.get(p.nombre) ?? 0)}</span>
                        {editable && <BotonChico onClick={() => setDialogo({ tipo: 'formulario', promocion: p })}>Editar</BotonChico>}
                      </div>
                    </div>
                  </Tarjeta>
                );
              })}
            </div>
          )}
        </>
      )}
      <p className="precios-nota">{textoNotaPromociones}</p>
      {dialogo?.tipo === 'formulario' && (
        <FormularioPromocion
          contexto={contexto}
          promocion={dialogo.promocion}
          productos={productos}
          categorias={categorias}
          hoy={hoy}
          alCerrar={() => setDialogo(null)}
          alTerminar={terminar}
        />
      )}
      {dialogo?.tipo === 'anular' && (
        <DialogoAnular contexto={contexto} promocion={dialogo.promocion} alCerrar={() => setDialogo(null)} alTerminar={terminar} />
      )}
      {aviso && <AvisoRapido key={aviso.n} texto={aviso.texto} />}
    </div>
  );
}
