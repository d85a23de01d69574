// La regla de corte: cuándo una sesión abierta pide corte. Los días se cuentan
// como días de calendario en la zona del negocio, no como tramos de 24 horas,
// así el estado cambia justo a la medianoche del negocio.
import { diasTranscurridos } from '../../nucleo';
import type { AvisoCorte, EstadoCorte, ReglaCorte, SesionCaja } from './tipos';


export interface EntradaReglaCorte {
  regla: ReglaCorte;
  sesion: Pick<SesionCaja, 'abiertaPor' | 'abiertaEn'>;
  usuario: { id: string; esDueno: boolean };
  ahora: string | number | Date;
  zonaHoraria: string;
}

export function evaluarReglaCorte({ regla, sesion, usuario, ahora, zonaHoraria }: EntradaReglaCorte): EstadoCorte {
  const d = diasTranscurridos(sesion.abiertaEn, ahora, zonaHoraria);
  if (regla.modo === 'por_turno') {
    // Al día siguiente nadie vende sin corte, ni el dueño ni quien abrió.
    if (d > 0) return { tipo: 'exigido', razon: 'otro_dia', diasAbierta: d };
    if (usuario.id !== sesion.abiertaPor && !usuario.esDueno) return { tipo: 'exigido', razon: 'otro_empleado', diasAbierta: d };
    return { tipo: 'al_dia' };
  }
  if (regla.diasMaximos !== null && d >= regla.diasMaximos) return { tipo: 'exigido', razon: 'limite_dias', diasAbierta: d };
  if (d > 0) return { tipo: 'aviso', diasAbierta: d };
  return { tipo: 'al_dia' };
}

/** Al salir, avisa que la caja que abrió todavía espera su corte. */
export function debeCortarAlSalir(
  regla: ReglaCorte,
  sesionAbierta: Pick<SesionCaja, 'abiertaPor'> | null,
  usuarioId: string,
): boolean {
  return regla.modo === 'por_turno' && sesionAbierta !== null && sesionAbierta.abiertaPor === usuarioId;
}

const PARA_SEGUIR = ' Hay que hacer el corte para seguir vendiendo.';

/** Texto para el usuario de un estado; `nombre` solo se usa cuando falta el corte de otra persona. */
export function avisoCorte(estado: EstadoCorte, nombre: string): AvisoCorte | null {
  switch (estado.tipo) {
    case 'al_dia':
      return null;
    case 'aviso': {
      const d = estado.diasAbierta;
      const texto =
        d === 1
          ? 'Esta caja sigue abierta desde ayer. Conviene hacer el corte.'
          : `Esta caja lleva ${d} días abierta. Conviene hacer el corte.`;
      return { tono: 'aviso', texto };
    }
    case 'exigido': {
      const d = estado.diasAbierta;
      let razon: string;
      switch (estado.razon) {
        case 'limite_dias':
          razon = `Esta caja lleva ${d === 1 ? '1 día' : `${d} días`} sin corte y llegó al límite del negocio.`;
          break;
        case 'otro_dia':
          razon = 'Esta caja sigue abierta desde otro día.';
          break;
        case 'otro_empleado':
          razon = `${nombre} todavía no hace su corte.`;
          break;
      }
      return { tono: 'exigido', texto: razon + PARA_SEGUIR };
    }
  }
}

/** Forma de la regla en la bitácora, con las claves en este orden. */
export function describirReglaCorte(regla: ReglaCorte): Record<string, string> {
  if (regla.modo === 'por_turno') return { modo: 'por_turno' };
  return { modo: 'libre', diasMaximos: regla.diasMaximos === null ? 'sin_limite' : String(regla.diasMaximos) };
}
