// La nube de las pruebas es el mismo servicio local de `make run`, en memoria,
// en un puerto libre y aceptando cualquier token anti-robots; conserva los
// controles para programar fallas, demoras, cortes y esperas del servidor.
import { iniciarServicioNube, type NubeFalsa, type OpcionesServicioNube } from '../../servicio-nube/servicio';

export * from '../../servicio-nube/servicio';

export type OpcionesNubeFalsa = Omit<OpcionesServicioNube, 'puerto'>;

export function iniciarNubeFalsa(opciones: OpcionesNubeFalsa = {}): Promise<NubeFalsa> {
  return iniciarServicioNube({ aceptarCualquierToken: true, costeContrasena: 1024, ...opciones, puerto: 0 });
}
