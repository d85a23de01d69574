export { invocar, establecerTransporte, transporteWebView } from './invocar';
export type { Argumentos, Transporte } from './invocar';
