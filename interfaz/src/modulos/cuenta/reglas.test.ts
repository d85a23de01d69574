import { describe, expect, it } from 'vitest';
import { ErrorDominio } from '../../nucleo/errores';
import { conservacionCorta, normalizarCorreo, normalizarWhatsapp, reduceConservacion, textoAnios } from './reglas';

describe('normalizarWhatsapp', () => {
  it.each([
    ['5512345678', '525512345678'],
    ['(55) 1234-5678', '525512345678'],
    [' 55 1234 5678 ', '525512345678'],
    ['+52 55 1234 5678', '525512345678'],
    ['525512345678', '525512345678'],
    ['+52 1 55 1234 5678', '525512345678'],
    ['5215512345678', '525512345678'],
  ])('%j da %j', (texto, esperado) => {
    expect(normalizarWhatsapp(texto)).toBe(esperado);
  });

  it.each([
    ['551234567', 9],
    ['', 0],
    ['sin número', 0],
    ['015512345678', 12],
    ['5515512345678', 13],
    ['55123456789012', 14],
  ])('%j se rechaza con whatsapp_invalido y %i dígitos', (texto, digitos) => {
    let error: unknown;
    try {
      normalizarWhatsapp(texto);
    } catch (e) {
      error = e;
    }
    expect(error).toBeInstanceOf(ErrorDominio);
    expect(error).toMatchObject({
      codigo: 'whatsapp_invalido',
      message: `El WhatsApp no es un número de México de 10 dígitos (${digitos} dígitos)`,
    });
  });
});

describe('los años que guarda la nube', () => {
  it('escribe años, avisa por debajo de 5 y sabe cuándo se guarda menos', () => {
    expect([1, 2, 10].map(textoAnios)).toEqual(['1 año', '2 años', '10 años']);
    expect([null, 1, 4, 5, 10].map(conservacionCorta)).toEqual([false, true, true, false, false]);
    const casos: [number | null, number | null, boolean][] = [
      [null, null, false],
      [5, null, false],
      [null, 3, true],
      [5, 3, true],
      [5, 5, false],
      [5, 10, false],
    ];
    for (const [guardado, elegido, esperado] of casos) expect(reduceConservacion(guardado, elegido)).toBe(esperado);
    expect(normalizarCorreo('  Rosa@Abarrotes.MX ')).toBe('rosa@abarrotes.mx');
  });
});
