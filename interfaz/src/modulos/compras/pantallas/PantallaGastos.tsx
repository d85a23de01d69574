// "Gastos": los del mes con sus cifras, la tabla con filtro por categoría, la
// gráfica de en qué se fue el dinero, y desde ahí anotar, editar y anular.
import { useCallback, useState } from 'react';
import { Wallet } from 'lucide-react';
import {
  AccionesPantalla,
  AvisoRapido,
  BotonChico,
  BotonNuevo,
  CampoSelector,
  EstadoCarga,
  FilaIndicadores,
  GraficaPartes,
  Indicador,
  MenuOpciones,
  Paginador,
  Tabla,
  TextoEstado,
  Vacio,
  cargarDatos,
  type ColumnaTabla,
} from '../../../kit';
import { fechaNumerica, formatearPesos, nombreMes, puedeEscribir, reloj, sumarMeses, zonaHorariaNegocio } from '../../../nucleo';
import { leerSesionAbierta } from '../../caja';
import { CLAVE_GASTOS } from '../operacionesGastos';
import { gastosPorCategoria, hoyDelNegocio, textoFormaPagoGasto } from '../reglas';
import { leerCategoriasGasto, leerGastosDelMes, sembrarCategoriasGasto } from '../repositorioGastos';
import type { GastoDelMes } from '../tipos';
import { DialogoAnularGasto, FormularioGasto, VentanaCategorias } from './dialogosGastos';
import type { Contexto } from '../../../contexto';
import { dependenciasGastos } from '../dependencias';
import './gastos.css';

const TODOS = '';
const COLORES = ['#2563eb', '#16a34a', '#d97706', '#9333ea', '#dc2626', '#0891b2', '#65a30d', '#db2777'];

type Dialogo = { tipo: 'nuevo' } | { tipo: 'editar'; gasto: GastoDelMes } | { tipo: 'anular'; gasto: GastoDelMes } | { tipo: 'categorias' } | null;

export function PantallaGastos({ contexto }: { contexto: Contexto }) {
  const { adaptador, permisos } = contexto;
  const negocioId = contexto.negocio.id;
  const escribe = puedeEscribir(permisos, CLAVE_GASTOS);
  const mesActual = hoyDelNegocio(reloj(), zonaHorariaNegocio).slice(0, 7);
  const [mes, setMes] = useState(mesActual);
  const [filtro, setFiltro] = useState(TODOS);
  const [aviso, setAviso] = useState<string | null>(null);
  const [dialogo, setDialogo] = useState<Dialogo>(contexto.intencion?.tipo === 'nuevo' && escribe ? { tipo: 'nuevo' } : null);

  const cargador = useCallback(async () => {
    const d = dependenciasGastos(adaptador);
    await sembrarCategoriasGasto(adaptador, { negocioId, generarId: d.generarId, ahora: d.reloj() });
    const [delMes, categorias, sesion] = await Promise.all([
      leerGastosDelMes(adaptador, negocioId, mes),
      leerCategoriasGasto(adaptador, negocioId),
      leerSesionAbierta(adaptador, negocioId),
    ]);
    return { ...delMes, categorias, cajaAbierta: sesion !== null };
  }, [adaptador, negocioId, mes]);
  // Después de cada cambio se vuelve a leer.
  const { datos, fallo, recargar } = cargarDatos(cargador);

  const terminar = (texto: string) => {
    setDialogo(null);
    setAviso(texto);
    void recargar();
  };

  const acciones = (
    <AccionesPantalla>
      {escribe && <BotonChico onClick={() => setDialogo({ tipo: 'categorias' })}>Categorías</BotonChico>}
      {escribe && <BotonNuevo onClick={() => setDialogo({ tipo: 'nuevo' })}>Nuevo gasto</BotonNuevo>}
    </AccionesPantalla>
  );

  const ventanas = datos && dialogo && (
    <>
      {(dialogo.tipo === 'nuevo' || dialogo.tipo === 'editar') && (
        <FormularioGasto
          contexto={contexto}
          gasto={dialogo.tipo === 'editar' ? dialogo.gasto : null}
          categorias={datos.categorias}
          cajaAbierta={datos.cajaAbierta}
          alCerrar={() => setDialogo(null)}
          alTerminar={terminar}
        />
      )}
      {dialogo.tipo === 'anular' && (
        <DialogoAnularGasto contexto={contexto} gasto={dialogo.gasto} alCerrar={() => setDialogo(null)} alTerminar={terminar} />
      )}
      {dialogo.tipo === 'categorias' && (
        <VentanaCategorias
          contexto={contexto}
          categorias={datos.categorias}
          alCerrar={() => setDialogo(null)}
          alCambiar={(texto) => {
            setAviso(texto);
            void recargar();
          }}
        />
      )}
    </>
  );

  const paginador = (
    <Paginador
      texto={nombreMes(mes)}
      alAnterior={() => setMes(sumarMeses(mes, -1))}
      alSiguiente={mes < mesActual ? () => setMes(sumarMeses(mes, 1)) : null}
    />
  );

  if (!datos) {
    return (
      <>
        {acciones}
        {paginador}
        <EstadoCarga fallo={fallo} />
      </>
    );
  }

  const vivos = datos.gastos.filter((g) => g.anuladoEn === null);
  const sumas = gastosPorCategoria(datos.gastos);
  const mayor = sumas[0];
  const deCaja = vivos.filter((g) => g.saleDeCaja).reduce((s, g) => s + g.montoCentavos, 0);
  const presentes = [...new Set(datos.gastos.map((g) => g.categoria))];
  const filtroVigente = presentes.includes(filtro) ? filtro : TODOS;
  const filas = filtroVigente === TODOS ? datos.gastos : datos.gastos.filter((g) => g.categoria === filtroVigente);

  const columnas: ColumnaTabla<GastoDelMes>[] = [
    { titulo: 'Fecha', celda: (g) => fechaNumerica(g.fecha) },
    { titulo: 'Concepto', principal: true, celda: (g) => g.concepto },
    { titulo: 'Categoría', celda: (g) => g.categoria },
    {
      titulo: 'Forma de pago',
      celda: (g) =>
        g.anuladoEn === null ? (
          textoFormaPagoGasto(g)
        ) : (
          <span title={g.motivoAnulacion ?? undefined}>
            <TextoEstado tono="rojo">Anulado</TextoEstado>
          </span>
        ),
    },
    {
      titulo: 'Monto',
      derecha: true,
      celda: (g) => (g.anuladoEn === null ? formatearPesos(g.montoCentavos) : <s>{formatearPesos(g.montoCentavos)}</s>),
    },
    ...(escribe
      ? [
          {
            titulo: '',
            celda: (g: GastoDelMes) =>
              g.anuladoEn === null ? (
                <MenuOpciones
                  etiqueta={`Opciones de ${g.concepto}`}
                  opciones={[
                    { texto: 'Editar', alPulsar: () => setDialogo({ tipo: 'editar', gasto: g }) },
                    { texto: 'Anular', peligro: true, alPulsar: () => setDialogo({ tipo: 'anular', gasto: g }) },
                  ]}
                />
              ) : null,
          },
        ]
      : []),
  ];

  return (
    <>
      {acciones}
      {paginador}
      <FilaIndicadores>
        <Indicador
          titulo="Gastaste en el mes"
          valor={formatearPesos(datos.totalCentavos)}
          nota={vivos.length === 1 ? '1 gasto' : `${vivos.length} gastos`}
        />
        <Indicador titulo="En lo que más se fue" valor={mayor ? mayor.nombre : '—'} nota={mayor ? formatearPesos(mayor.valor) : undefined} />
        <Indicador titulo="Salió de la caja" valor={formatearPesos(deCaja)} nota="Lo demás fue por transferencia o de tu bolsa" />
      </FilaIndicadores>
      {datos.gastos.length === 0 ? (
        <Vacio
          icono={Wallet}
          titulo="No hay gastos en este mes"
          accion={escribe ? <BotonChico variante="principal" onClick={() => setDialogo({ tipo: 'nuevo' })}>Anotar un gasto</BotonChico> : undefined}
        >
          Renta, luz, gasolina: lo que pagas para que la tienda funcione. Se resta de tu ganancia en el Resumen.
        </Vacio>
      ) : (
        <div className="gastos-cuerpo">
          <Tabla
            columnas={columnas}
            filas={filas}
            claveFila={(g) => g.id}
            barra={
              <CampoSelector
                etiqueta="Categoría"
                valor={filtroVigente}
                alCambiar={setFiltro}
                opciones={[{ valor: TODOS, texto: 'Todos' }, ...presentes.map((n) => ({ valor: n, texto: n }))]}
              />
            }
          />
          <section aria-label="En qué se fue">
            <h3>En qué se fue</h3>
            {sumas.length === 0 ? (
              <p>Los gastos de este mes están anulados.</p>
            ) : (
              <GraficaPartes
                partes={sumas.map((s, i) => ({ ...s, color: COLORES[i % COLORES.length] ?? '#6b7280' }))}
                formato={formatearPesos}
              />
            )}
          </section>
        </div>
      )}
      {ventanas}
      <AvisoRapido texto={aviso} />
    </>
  );
}
