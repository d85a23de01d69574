// La cuenta de Rosa en la nube falsa y un gestor con su sesión ya iniciada,
// el punto de partida de las pruebas de subida y del enlace.
import { expect } from 'vitest';
import { crearGeneradorId } from '../../src/nucleo';
import { crearClienteApi, type ClienteApi } from '../../src/modulos/nube/cliente';
import { crearGestorSesion, type AlmacenSeguro, type GestorSesion } from '../../src/modulos/sincronizacion';
import type { NubeFalsa } from './usarNubeFalsa';
import { DUENO, NEGOCIO } from './escenarios/nube';

export const CORREO = 'rosa@abarrotes.mx';
export const CONTRASENA = 'frijol-y-maiz';

const nuevoId = crearGeneradorId();

/** El almacén seguro no es lo que se prueba aquí: la sesión vive en memoria. */
export function almacenEnMemoria(): AlmacenSeguro {
  const guardados = new Map<string, string>();
  return {
    guardar: async (n, v) => void guardados.set(n, v),
    leer: async (n) => guardados.get(n) ?? null,
    borrar: async (n) => void guardados.delete(n),
  };
}

/** Nube en cero con la cuenta del dueño, y un gestor que ya entró con ella. */
export async function sesionIniciada(nube: NubeFalsa): Promise<{ cliente: ClienteApi; gestor: GestorSesion }> {
  nube.reiniciar();
  nube.crearCuenta({
    correo: CORREO,
    contrasena: CONTRASENA,
    whatsapp: '525511112222',
    negocio: { id: NEGOCIO, nombre: 'Abarrotes La Esquina' },
    usuario: { id: DUENO, nombre: 'Rosa', rol: 'dueno' },
  });
  const cliente = crearClienteApi({ urlBase: nube.urlBase });
  const gestor = crearGestorSesion({
    cliente,
    almacen: almacenEnMemoria(),
    obtenerDispositivo: async () => ({ id: nuevoId(), nombre: 'Caja 1', plataforma: 'ubuntu', versionApp: '1.0.0' }),
    borrarDatosEquipo: async () => undefined,
  });
  expect(await gestor.iniciarSesion(CORREO, CONTRASENA)).toEqual({ ok: true });
  return { cliente, gestor };
}
