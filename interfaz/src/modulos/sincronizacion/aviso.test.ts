import { describe, expect, it } from 'vitest';
import { avisoSincronizacion } from './aviso';
import type { ResumenCola } from './repositorio';
import type { EstadoSincronizacion } from './programador';
import type { ResultadoEnvio } from './envio';

const SIN: ResultadoEnvio = { tipo: 'sin_conexion' };
const resumen = (pendientes: number, rechazados = 0): ResumenCola => ({ pendientes, rechazados, ultimoEnvioEn: null, rechazos: [] });
const con = (ultimo: ResultadoEnvio | null): EstadoSincronizacion => ({
  ultimo,
  ultimoIntentoEn: null,
  fallosSeguidos: 0,
  detenido: false,
  enviando: false,
});

describe('el aviso de la sincronización', () => {
  it.each([
    ['sin resumen todavía', null, con(null), true, true, ['enviando', 'Revisando tus datos…', null]],
    ['rechazos mandan sobre todo', resumen(3, 1), con(null), false, false, ['problema', '1 cambio con problema', 'Llama a soporte']],
    ['varios rechazos', resumen(0, 4), con(null), true, true, ['problema', '4 cambios con problema', 'Llama a soporte']],
    ['sin sesión y pendientes', resumen(2), null, false, true, ['aviso', 'Sin respaldo en la nube', '2 cambios por subir. Entra con tu correo.']],
    ['sin sesión y nada pendiente', resumen(0), null, false, true, ['aviso', 'Sin respaldo en la nube', 'Entra con tu correo.']],
    ['nada pendiente aunque no haya red', resumen(0), con(SIN), true, false, ['bien', 'Todo guardado y sincronizado', null]],
    ['sin red', resumen(1), con(null), true, false, ['aviso', 'Sin internet', '1 cambio por subir']],
    ['la última subida no tuvo red', resumen(5), con(SIN), true, true, ['aviso', 'Sin internet', '5 cambios por subir']],
    ['error del servidor', resumen(5), con({ tipo: 'error', detalle: 'x' }), true, true, ['aviso', 'Sin conexión al servidor', '5 cambios por subir']],
    ['servidor ocupado', resumen(5), con({ tipo: 'servidor_ocupado', esperarMs: 1 }), true, true, ['aviso', 'Sin conexión al servidor', '5 cambios por subir']],
    ['sesión rechazada', resumen(5), con({ tipo: 'sin_sesion' }), true, true, ['aviso', 'Sin conexión al servidor', '5 cambios por subir']],
    ['subiendo', resumen(1), con({ tipo: 'enviado', enviados: 1, rechazados: 0, hayMas: true }), true, true, ['enviando', 'Subiendo 1 cambio…', null]],
  ] as const)('%s', (_, r, estado, haySesion, internet, [tono, titulo, detalle]) => {
    expect(avisoSincronizacion(r, estado, haySesion, internet)).toEqual({ tono, titulo, detalle });
  });
});
