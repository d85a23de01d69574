// Los instantes que escribe la interfaz son texto ISO 8601 en UTC con
// milisegundos y "Z", para que se ordenen igual como texto que como tiempo.

export type Reloj = () => string;

export const reloj: Reloj = () => new Date().toISOString();
