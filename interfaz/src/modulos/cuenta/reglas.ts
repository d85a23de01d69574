// Reglas puras de la cuenta: el WhatsApp de México, el correo y los años que
// guarda la nube. Las usan la página de registro, las pantallas y el servicio local.
import { ErrorDominio } from '../../nucleo/errores';

/** Solo los dígitos; 10 dígitos van con "52" delante; 12 con "52" y 13 con "521" se aceptan. */
export function normalizarWhatsapp(texto: string): string {
  const digitos = texto.replace(/[^0-9]/g, '');
  if (digitos.length === 10) return `52${digitos}`;
  if (digitos.length === 12 && digitos.startsWith('52')) return digitos;
  if (digitos.length === 13 && digitos.startsWith('521')) return `52${digitos.slice(3)}`;
  throw new ErrorDominio('whatsapp_invalido', `El WhatsApp no es un número de México de 10 dígitos (${digitos.length} dígitos)`);
}

export function normalizarCorreo(correo: string): string {
  return correo.trim().toLowerCase();
}

/** "1 año" o "{n} años"; null es guardar todo. */
export function textoAnios(anios: number): string {
  return anios === 1 ? '1 año' : `${anios} años`;
}

/** Menos de 5 años va contra lo que pide la ley para ventas y gastos. */
export function conservacionCorta(elegido: number | null): boolean {
  return elegido !== null && elegido < 5;
}

/** Si la elección guarda menos que lo guardado (y hay que pedir confirmación). */
export function reduceConservacion(guardado: number | null, elegido: number | null): boolean {
  if (elegido === null) return false;
  if (guardado === null) return true;
  return elegido < guardado;
}
