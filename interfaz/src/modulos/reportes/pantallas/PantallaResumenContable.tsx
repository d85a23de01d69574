// "¿Cuánto ganaste?": la ganancia del mes con su cascada, los gastos por
// categoría, los últimos seis meses y lo que te deben y debes a hoy.
import { useCallback, useState } from 'react';
import { TriangleAlert } from 'lucide-react';
import {
  AccionesPantalla,
  BotonChico,
  BotonNuevo,
  CuadroAviso,
  EstadoCarga,
  FilaIndicadores,
  GraficaBarras,
  GraficaCascada,
  GraficaTiempo,
  Indicador,
  Paginador,
  Tarjeta,
  cargarDatos,
  fijarTextosPantalla,
} from '../../../kit';
import type { Contexto } from '../../../contexto';
import { diaLocal, formatearPesos, nombreMes, puedeVer, sumarMeses, textoPorcentaje, zonaHorariaNegocio } from '../../../nucleo';
import { leerClientesConSaldo } from '../../clientes';
import { leerProveedoresConSaldo } from '../../compras';
import { ivaPorTasa } from '../agregaciones';
import { leerIvaDelPeriodo } from '../lecturas';
import { gananciaDelMes } from '../mes';
import { periodoDelMes } from '../periodo';
import { dineroCorto } from '../periodos';
import type { GananciaDelMes } from '../tipos';
import './reportes.css';

export type ContextoResumenContable = Pick<Contexto, 'adaptador' | 'negocio' | 'usuario' | 'permisos'> &
  Partial<Pick<Contexto, 'abrirOpcion' | 'puedeAbrir'>>;

const cuantos = (n: number, uno: string, varios: string) => `${n} ${n === 1 ? uno : varios}`;

interface DatosTablero {
  meses: GananciaDelMes[];
  porCobrar: { cuantos: number; centavos: number };
  porPagar: { cuantos: number; centavos: number };
  ivaCentavos: number | null;
}

export function PantallaResumenContable({ contexto, mesActual: mesDado }: { contexto: ContextoResumenContable; mesActual?: string }) {
  const { adaptador, permisos } = contexto;
  const negocioId = contexto.negocio.id;
  const mesActual = mesDado ?? diaLocal(new Date()).slice(0, 7);
  const [mes, setMes] = useState(mesActual);
  const financiero = puedeVer(permisos, 'contabilidad.reportes-financieros');
  const veIva = puedeVer(permisos, 'contabilidad.impuestos');
  const abreGastos = contexto.puedeAbrir?.('contabilidad', 'Gastos') ?? false;
  const abrir = (opcion: string, intencion?: { tipo: 'nuevo' }) => contexto.abrirOpcion?.('contabilidad', opcion, intencion);

  fijarTextosPantalla(financiero ? { titulo: '¿Cuánto ganaste?', detalle: nombreMes(mes).toLocaleLowerCase('es-MX') } : {});

  const cargador = useCallback(async (): Promise<DatosTablero> => {
    const lista = financiero ? [5, 4, 3, 2, 1, 0].map((n) => sumarMeses(mes, -n)) : [mes];
    const meses: GananciaDelMes[] = [];
    for (const m of lista) meses.push(await gananciaDelMes(adaptador, negocioId, m));
    const clientes = await leerClientesConSaldo(adaptador, negocioId, new Date(), zonaHorariaNegocio);
    const proveedores = await leerProveedoresConSaldo(adaptador, negocioId);
    const deben = clientes.filter((c) => c.saldoCentavos > 0);
    const debes = proveedores.filter((p) => p.saldoCentavos > 0);
    const ivaCentavos = veIva ? ivaPorTasa(await leerIvaDelPeriodo(adaptador, negocioId, periodoDelMes(mes))).total.ivaCentavos : null;
    return {
      meses,
      porCobrar: { cuantos: deben.length, centavos: deben.reduce((s, c) => s + c.saldoCentavos, 0) },
      porPagar: { cuantos: debes.length, centavos: debes.reduce((s, p) => s + p.saldoCentavos, 0) },
      ivaCentavos,
    };
  }, [adaptador, negocioId, mes, financiero, veIva]);
  const { datos, fallo } = cargarDatos(cargador);

  const acciones = (
    <AccionesPantalla>
      <Paginador texto={nombreMes(mes)} alAnterior={() => setMes(sumarMeses(mes, -1))} alSiguiente={mes < mesActual ? () => setMes(sumarMeses(mes, 1)) : null} />
      {abreGastos && <BotonNuevo onClick={() => abrir('Gastos', { tipo: 'nuevo' })}>Anotar gasto</BotonNuevo>}
    </AccionesPantalla>
  );

  const delMes = datos?.meses[datos.meses.length - 1];
  if (!datos || !delMes || delMes.mes !== mes) {
    return (
      <>
        {acciones}
        <EstadoCarga fallo={fallo} />
      </>
    );
  }

  const g = delMes.ganancia;
  const anterior = datos.meses.length > 1 ? datos.meses[datos.meses.length - 2] : undefined;
  const perdio = g.gananciaCentavos < 0;
  const notaGanancia =
    anterior && anterior.ganancia.ventasCentavos > 0
      ? `Mes anterior: ${formatearPesos(anterior.ganancia.gananciaCentavos)}`
      : 'Ventas menos su costo y tus gastos';
  // Décimas de punto truncadas, escritas como puntos base.
  const costoPorCiento = g.ventasCentavos > 0 ? textoPorcentaje(Math.trunc((g.costoCentavos * 1000) / g.ventasCentavos) * 10) : null;
  const categorias = delMes.gastos.categorias.slice(0, 6);

  const escalones = [
    { clave: 'ventas', nombre: 'Ventas', valor: g.ventasCentavos, esTotal: true, color: 'var(--color-marca)' },
    ...(g.ventaSinCostoCentavos !== 0
      ? [{ clave: 'sin-costo', nombre: 'Sin costo', valor: -g.ventaSinCostoCentavos, color: 'var(--color-serie-tenue)' }]
      : []),
    { clave: 'costo', nombre: 'Costo', valor: -g.costoCentavos, color: 'var(--color-error-punto)' },
    { clave: 'queda', nombre: 'Queda', valor: g.gananciaBrutaCentavos, esTotal: true, color: 'var(--color-marca)' },
    { clave: 'gastos', nombre: 'Gastos', valor: -g.gastosCentavos, color: 'var(--color-error-punto)' },
    {
      clave: 'ganancia',
      nombre: perdio ? 'Pérdida' : 'Ganancia',
      valor: g.gananciaCentavos,
      esTotal: true,
      color: perdio ? 'var(--color-error-punto)' : 'var(--color-exito-punto)',
    },
  ];

  const puntos = datos.meses.map((m) => ({
    clave: m.mes,
    etiqueta: nombreMes(m.mes).slice(0, 3).toLocaleLowerCase('es-MX'),
    titulo: nombreMes(m.mes),
    valor: m.ganancia.gananciaCentavos,
    color:
      m.ganancia.gananciaCentavos < 0 ? 'var(--color-error-punto)' : m.mes === mes ? 'var(--color-exito-punto)' : 'var(--color-exito-borde)',
  }));

  return (
    <div className="pantalla-reporte">
      {acciones}
      {financiero && g.productosSinCosto > 0 && (
        <CuadroAviso tono="ambar" icono={TriangleAlert}>
          {`${g.productosSinCosto} ${g.productosSinCosto === 1 ? 'producto no tiene' : 'productos no tienen'} costo: lo que vendiste de ellos (${formatearPesos(g.ventaSinCostoCentavos)}) no cuenta en la ganancia. Ponles su costo en Inventario → Productos.`}
        </CuadroAviso>
      )}
      <FilaIndicadores>
        {financiero && <Indicador titulo="Vendiste" valor={formatearPesos(g.ventasCentavos)} nota="Menos lo que te devolvieron" />}
        {financiero && (
          <Indicador
            titulo="Te costó la mercancía"
            valor={formatearPesos(g.costoCentavos)}
            nota={costoPorCiento === null ? 'De lo que vendiste' : `${costoPorCiento}% de lo vendido`}
          />
        )}
        <Indicador titulo="Gastaste" valor={formatearPesos(g.gastosCentavos)} nota={cuantos(delMes.gastos.total.gastos, 'gasto', 'gastos')} />
        {financiero && (
          <Indicador
            titulo={perdio ? 'Perdiste' : 'Ganancia estimada'}
            valor={formatearPesos(Math.abs(g.gananciaCentavos))}
            destacada={g.gananciaCentavos > 0}
            nota={notaGanancia}
            tonoNota={perdio ? 'rojo' : 'gris'}
          />
        )}
      </FilaIndicadores>
      <div className="reporte-graficas">
        {financiero && (
          <div className="reporte-grafica-ancha">
            <Tarjeta titulo="De la venta a la ganancia" subtitulo="Cómo se va restando lo que vendiste">
              <GraficaCascada
                escalones={escalones}
                formato={dineroCorto}
                descripcion={`Vendiste ${formatearPesos(g.ventasCentavos)}, la mercancía costó ${formatearPesos(g.costoCentavos)}, gastaste ${formatearPesos(g.gastosCentavos)} y quedaron ${formatearPesos(g.gananciaCentavos)}.`}
              />
            </Tarjeta>
          </div>
        )}
        <Tarjeta
          titulo="¿En qué gastaste?"
          accion={abreGastos ? <BotonChico variante="enlace" onClick={() => abrir('Gastos')}>Ver gastos</BotonChico> : undefined}
        >
          {categorias.length === 0 ? (
            <p className="reporte-promedio">No hay gastos anotados en este mes.</p>
          ) : (
            <GraficaBarras
              filas={categorias.map((c) => ({ clave: c.categoria, nombre: c.categoria, valor: c.totalCentavos }))}
              formato={formatearPesos}
              color="var(--color-serie-fiado)"
              apiladas
            />
          )}
        </Tarjeta>
        {financiero && (
          <Tarjeta titulo="Ganancia de los últimos 6 meses">
            <GraficaTiempo
              tipo="barras"
              puntos={puntos}
              formato={formatearPesos}
              formatoEje={dineroCorto}
              alto={220}
              conValores
              descripcion={datos.meses.map((m) => `${nombreMes(m.mes)}: ${formatearPesos(m.ganancia.gananciaCentavos)}`).join('. ')}
            />
          </Tarjeta>
        )}
        <Tarjeta>
          <FilaIndicadores>
            <Indicador
              titulo="Te deben (fiado)"
              valor={formatearPesos(datos.porCobrar.centavos)}
              nota={
                <>
                  {cuantos(datos.porCobrar.cuantos, 'cliente', 'clientes')}, a hoy{' '}
                  <BotonChico variante="enlace" onClick={() => abrir('Cuentas por cobrar')}>
                    Ver quién
                  </BotonChico>
                </>
              }
            />
            <Indicador
              titulo="Debes a proveedores"
              valor={formatearPesos(datos.porPagar.centavos)}
              nota={
                datos.porPagar.cuantos === 0 ? (
                  'Estás al corriente'
                ) : (
                  <>
                    {cuantos(datos.porPagar.cuantos, 'proveedor', 'proveedores')}, a hoy{' '}
                    <BotonChico variante="enlace" onClick={() => abrir('Cuentas por pagar')}>
                      Ver a quién
                    </BotonChico>
                  </>
                )
              }
            />
            {datos.ivaCentavos !== null && (
              <Indicador
                titulo="IVA cobrado en ventas"
                valor={formatearPesos(datos.ivaCentavos)}
                nota={
                  <BotonChico variante="enlace" onClick={() => abrir('Impuestos')}>
                    Ver impuestos
                  </BotonChico>
                }
              />
            )}
          </FilaIndicadores>
        </Tarjeta>
      </div>
    </div>
  );
}
