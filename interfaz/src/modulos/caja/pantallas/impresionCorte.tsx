// Imprimir el reporte de un corte con el aviso y la ventana de reintento de la impresora.
import { useCallback } from 'react';
import { imprimirTicket, usarImpresion, type AdaptadorDatos, type ContextoImpresion } from '../../impresion';
import { armarReporteCorte, TEXTO_CORTE_GUARDADO, type OpcionesReporteCorte } from '../corte';
import type { ResumenSesion } from '../tipos';

export function impresionCorte(contexto: ContextoImpresion, adaptador: AdaptadorDatos, opciones: OpcionesReporteCorte) {
  const impresion = usarImpresion(contexto, TEXTO_CORTE_GUARDADO);
  const { imprimir } = impresion;
  const { negocio, zonaHoraria } = opciones;
  const imprimirCorte = useCallback(
    (resumen: ResumenSesion) => imprimir(() => imprimirTicket(adaptador, armarReporteCorte(resumen, { negocio, zonaHoraria }))),
    [imprimir, adaptador, negocio, zonaHoraria],
  );
  return { ...impresion, imprimirCorte };
}
