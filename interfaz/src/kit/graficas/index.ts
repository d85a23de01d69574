export { escalaEje, type EscalaEje } from './escala';
export { GraficaTiempo, geometriaTiempo, type PropsGraficaTiempo, type InclinacionAyuda } from './tiempo';
export { GraficaPartes, GraficaBarras, BarraProporcion, GraficaCascada, LeyendaSeries, tramosCascada, type TramoCascada } from './otras';
export type { Formato, PuntoTiempo, ParteGrafica, FilaBarra, EscalonCascada, SerieGrafica } from './tipos';
