import { describe, expect, it } from 'vitest';
import { revisarPaso1, revisarPaso2, type ValoresPaso1, type ValoresPaso2 } from './reglas';

const bueno1: ValoresPaso1 = { nombreNegocio: 'La Esquina', giro: 'abarrotes', nombreDueno: 'Rosa', whatsapp: '55 1234 5678', aceptaRecordatoriosWhatsapp: false };
const bueno2: ValoresPaso2 = { correo: 'rosa@abarrotes.mx', contrasena: 'frijol-y-maiz', aceptaLegales: true };

describe('el paso 1', () => {
  it.each<[string, Partial<ValoresPaso1>, Record<string, string>]>([
    ['todo bien', {}, {}],
    ['todo vacío', { nombreNegocio: ' ', giro: null, nombreDueno: '', whatsapp: '' }, {
      nombreNegocio: 'Escribe el nombre de tu negocio.',
      giro: 'Elige el giro de tu negocio.',
      nombreDueno: 'Escribe tu nombre.',
      whatsapp: 'Escribe el WhatsApp del negocio.',
    }],
    ['negocio de 121', { nombreNegocio: 'n'.repeat(121) }, { nombreNegocio: 'El nombre del negocio es demasiado largo.' }],
    ['negocio de 120 con espacios', { nombreNegocio: `  ${'n'.repeat(120)}  ` }, {}],
    ['dueño de 81', { nombreDueno: 'd'.repeat(81) }, { nombreDueno: 'Tu nombre es demasiado largo.' }],
    ['WhatsApp de 26', { whatsapp: '5'.repeat(26) }, { whatsapp: 'Revisa el número de WhatsApp.' }],
    ['WhatsApp de 9 dígitos', { whatsapp: '55 1234 567' }, { whatsapp: 'Escribe un número de WhatsApp de México de 10 dígitos.' }],
    ['WhatsApp con paréntesis y guiones', { whatsapp: '(55) 1234-5678' }, {}],
    ['WhatsApp de 13 con 521', { whatsapp: '521 55 1234 5678' }, {}],
  ])('%s', (_caso, cambios, esperado) => {
    expect(revisarPaso1({ ...bueno1, ...cambios })).toEqual(esperado);
  });
});

describe('el paso 2', () => {
  it.each<[string, Partial<ValoresPaso2>, Record<string, string>]>([
    ['todo bien', {}, {}],
    ['correo con espacios alrededor', { correo: '  rosa@abarrotes.mx ' }, {}],
    ['correo inválido', { correo: 'rosa@' }, { correo: 'Escribe un correo válido.' }],
    ['correo de 255', { correo: `${'a'.repeat(245)}@correo.mx` }, { correo: 'El correo es demasiado largo.' }],
    ['contraseña de 7', { contrasena: '1234567' }, { contrasena: 'La contraseña debe tener al menos 8 caracteres.' }],
    ['contraseña de 129', { contrasena: 'x'.repeat(129) }, { contrasena: 'La contraseña es demasiado larga.' }],
    ['sin aceptar', { aceptaLegales: false }, { aceptaLegales: 'Para crear tu cuenta falta marcar esta casilla.' }],
  ])('%s', (_caso, cambios, esperado) => {
    expect(revisarPaso2({ ...bueno2, ...cambios })).toEqual(esperado);
  });
});
