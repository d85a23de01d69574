// "Historial de cortes": los últimos cortes con su diferencia, el detalle con
// reimpresión y una gráfica de las diferencias recientes.
import { useCallback, useState } from 'react';
import { History } from 'lucide-react';
import {
  Boton,
  EstadoCarga,
  FilaIndicadores,
  GraficaTiempo,
  Indicador,
  ListaYDetalle,
  Segmentos,
  Tabla,
  Tarjeta,
  TextoEstado,
  Vacio,
  cargarDatos,
  type ColumnaTabla,
  type PuntoTiempo,
} from '../../../kit';
import { fechaCorta, fechaHoraRelativa, formatearPesos, horaCorta, zonaHorariaNegocio } from '../../../nucleo';
import { etiquetaDiferencia, listarCortes, type CorteListado } from '../corte';
import { impresionCorte } from './impresionCorte';
import { leerResumenSesion } from '../repositorio';
import type { ResumenSesion } from '../tipos';
import { DesgloseSesion, ResumenDiferencia } from './piezasConteo';
import type { Contexto } from '../../../contexto';

const ROJO = '#dc2626';
const AMBAR = '#d97706';

function DetalleCorte({
  contexto,
  resumen,
  alCerrar,
}: {
  contexto: Contexto;
  resumen: ResumenSesion;
  alCerrar: () => void;
}) {
  const { imprimirCorte, ocupado, ventana } = impresionCorte(contexto, contexto.adaptador, {
    negocio: contexto.negocio.nombre,
    zonaHoraria: zonaHorariaNegocio,
  });
  const hoy = new Date();
  const titulo = resumen.cerradaEn ? `Corte: ${fechaHoraRelativa(resumen.cerradaEn, hoy).toLocaleLowerCase('es-MX')}` : 'Corte';
  return (
    <Tarjeta titulo={titulo} subtitulo={`Abrió ${resumen.abiertaPor}: ${fechaHoraRelativa(resumen.abiertaEn, hoy).toLocaleLowerCase('es-MX')}`}>
      <DesgloseSesion resumen={resumen} />
      <ResumenDiferencia esperadoCentavos={resumen.esperadoCentavos} contadoCentavos={resumen.contadoCentavos} />
      <Boton ocupado={ocupado} onClick={() => void imprimirCorte(resumen)}>
        Imprimir
      </Boton>
      <Boton variante="secundario" onClick={alCerrar}>
        Cerrar
      </Boton>
      {ventana}
    </Tarjeta>
  );
}

export function PantallaHistorialCortes({ contexto }: { contexto: Contexto }) {
  const cargador = useCallback(() => listarCortes(contexto.adaptador, contexto.negocio.id, 60), [contexto]);
  const { datos, fallo } = cargarDatos(cargador);
  const [filtro, setFiltro] = useState<'todos' | 'diferencia'>('todos');
  const [elegido, setElegido] = useState<ResumenSesion | null>(null);

  if (!datos) return <EstadoCarga fallo={fallo} />;
  if (datos.length === 0)
    return (
      <Tarjeta>
        <Vacio icono={History} titulo="Todavía no hay cortes">
          Cada vez que cierres la caja, su corte queda aquí para consultarlo o imprimirlo.
        </Vacio>
      </Tarjeta>
    );

  const hoy = new Date();
  const conDiferencia = datos.filter((c) => c.diferenciaCentavos !== 0);
  const suma = datos.reduce((a, c) => a + c.diferenciaCentavos, 0);
  const etiquetaSuma = etiquetaDiferencia(suma);
  const masViejo = datos[datos.length - 1]!;
  const filas = filtro === 'todos' ? datos : conDiferencia;

  const elegir = (c: CorteListado) => {
    void leerResumenSesion(contexto.adaptador, contexto.negocio.id, c.sesionId).then(
      (r) => setElegido(r),
      (error: unknown) => console.error('No se pudo leer el corte', error),
    );
  };

  const columnas: ColumnaTabla<CorteListado>[] = [
    { titulo: 'Cerró', celda: (c) => fechaHoraRelativa(c.cerradaEn, hoy) },
    { titulo: 'Esperado', derecha: true, celda: (c) => formatearPesos(c.esperadoCentavos) },
    { titulo: 'Contado', derecha: true, celda: (c) => formatearPesos(c.contadoCentavos) },
    {
      titulo: 'Resultado',
      celda: (c) => {
        const et = etiquetaDiferencia(c.diferenciaCentavos);
        return <TextoEstado tono={et.tono}>{et.texto}</TextoEstado>;
      },
    },
    { titulo: 'Quién', celda: (c) => c.cerradaPor },
  ];

  const recientes = datos.slice(0, 12).reverse();
  const puntos: PuntoTiempo[] = recientes.map((c) => {
    const fecha = new Date(c.cerradaEn);
    return {
      clave: c.sesionId,
      etiqueta: fechaCorta(fecha, hoy),
      titulo: `${fechaCorta(fecha, hoy)}, ${horaCorta(fecha)}`,
      detalle: etiquetaDiferencia(c.diferenciaCentavos).texto,
      valor: c.diferenciaCentavos,
      color: c.diferenciaCentavos < 0 ? ROJO : AMBAR,
    };
  });

  const lista = (
    <Tarjeta>
      <Tabla
        columnas={columnas}
        filas={filas}
        claveFila={(c) => c.sesionId}
        alElegir={elegir}
        elegida={elegido?.sesionId ?? null}
        barra={
          <Segmentos
            etiqueta="Qué cortes ver"
            opciones={[
              { valor: 'todos', texto: 'Todos', cuenta: datos.length },
              { valor: 'diferencia', texto: 'Con diferencia', cuenta: conDiferencia.length },
            ]}
            valor={filtro}
            alCambiar={setFiltro}
          />
        }
        vacio={<Vacio icono={History} titulo="Ningún corte tuvo diferencia" />}
      />
    </Tarjeta>
  );

  return (
    <div className="pantalla-historial-cortes">
      <FilaIndicadores>
        <Indicador titulo="Últimos cortes" valor={String(datos.length)} nota={`Desde el ${fechaCorta(new Date(masViejo.cerradaEn), hoy)}`} />
        <Indicador titulo="Cuadraron" valor={`${datos.length - conDiferencia.length} de ${datos.length}`} />
        <Indicador
          titulo="Diferencia total"
          valor={formatearPesos(Math.abs(suma))}
          nota={suma === 0 ? 'Todo cuadra' : suma > 0 ? 'Sobró' : 'Faltó'}
          tonoNota={etiquetaSuma.tono}
        />
      </FilaIndicadores>
      {elegido ? (
        <ListaYDetalle lista={lista} detalle={<DetalleCorte contexto={contexto} resumen={elegido} alCerrar={() => setElegido(null)} />} />
      ) : (
        lista
      )}
      {conDiferencia.length > 0 && datos.length >= 2 && (
        <Tarjeta titulo="Diferencias en los últimos cortes" subtitulo="Arriba de la línea sobró dinero; abajo, faltó">
          <GraficaTiempo
            tipo="barras"
            alto={180}
            puntos={puntos}
            formato={formatearPesos}
            descripcion={`${conDiferencia.length} de ${datos.length} cortes tuvieron diferencia.`}
          />
        </Tarjeta>
      )}
    </div>
  );
}
