// Las mediciones de bench/interfaz viven fuera de interfaz/, donde no se
// resuelve el paquete de pruebas; lo toman de aquí para usar la misma instancia.
export { afterAll, bench, describe } from 'vitest';
