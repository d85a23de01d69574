import { describe, expect, it } from 'vitest';
import { ErrorDominio } from '../../nucleo';
import { limpiarTexto, validarDatosNegocio, type DatosNegocioEscritos } from './negocio';

function error(escritos: DatosNegocioEscritos): { codigo: string; mensaje: string } | null {
  try {
    validarDatosNegocio(escritos);
    return null;
  } catch (e) {
    if (!(e instanceof ErrorDominio)) throw e;
    return { codigo: e.codigo, mensaje: e.message };
  }
}

describe('datos del negocio', () => {
  it('limpiarTexto recorta, junta blancos y da null a lo vacío', () => {
    expect(limpiarTexto('  Calle   5\t de\nMayo  ')).toBe('Calle 5 de Mayo');
    expect(limpiarTexto('   ')).toBeNull();
    expect(limpiarTexto(null)).toBeNull();
    expect(limpiarTexto(undefined)).toBeNull();
  });

  it('limpia cada campo y pasa el RFC a mayúsculas sin blancos ni guiones', () => {
    expect(
      validarDatosNegocio({
        nombre: '  La   Esquina ',
        rfc: ' xaxx-010101 000 ',
        direccion: ' Centro ',
        telefono: '',
        mensajePie: '   ',
      }),
    ).toEqual({ nombre: 'La Esquina', rfc: 'XAXX010101000', direccion: 'Centro', telefono: null, mensajePie: null });
    expect(validarDatosNegocio({ nombre: 'X', rfc: 'ñaa-850229-a1b' }).rfc).toBe('ÑAA850229A1B');
    expect(validarDatosNegocio({ nombre: 'X', rfc: ' - ' }).rfc).toBeNull();
  });

  it.each([
    [{ nombre: '   ' }, 'nombre_negocio_invalido', 'El nombre debe tener de 1 a 120 caracteres'],
    [{ nombre: 'ñ'.repeat(121) }, 'nombre_negocio_invalido', 'El nombre debe tener de 1 a 120 caracteres'],
    [{ nombre: 'X', rfc: 'XAXX011301000' }, 'rfc_invalido', 'RFC inválido: XAXX011301000'],
    [{ nombre: 'X', rfc: 'XAXX010132000' }, 'rfc_invalido', 'RFC inválido: XAXX010132000'],
    [{ nombre: 'X', rfc: 'XA010101000' }, 'rfc_invalido', 'RFC inválido: XA010101000'],
    [{ nombre: 'X', rfc: 'XAXXX010101000' }, 'rfc_invalido', 'RFC inválido: XAXXX010101000'],
    [{ nombre: 'X', rfc: 'XAXX0101010Ñ0' }, 'rfc_invalido', 'RFC inválido: XAXX0101010Ñ0'],
    [{ nombre: 'X', direccion: 'd'.repeat(201) }, 'dato_negocio_muy_largo', 'direccion pasa de 200 caracteres'],
    [{ nombre: 'X', telefono: '5'.repeat(31) }, 'dato_negocio_muy_largo', 'telefono pasa de 30 caracteres'],
    [{ nombre: 'X', mensajePie: 'g'.repeat(201) }, 'dato_negocio_muy_largo', 'mensajePie pasa de 200 caracteres'],
    // el orden: primero la dirección, luego el teléfono
    [{ nombre: 'X', telefono: '5'.repeat(31), direccion: 'd'.repeat(201) }, 'dato_negocio_muy_largo', 'direccion pasa de 200 caracteres'],
  ])('%o da %s', (escritos, codigo, mensaje) => {
    expect(error(escritos)).toEqual({ codigo, mensaje });
  });

  it('los límites cuentan caracteres, no unidades de UTF-16', () => {
    // 120 emojis son 240 unidades de UTF-16 pero 120 caracteres para SQLite.
    expect(error({ nombre: '🛒'.repeat(120) })).toBeNull();
    expect(error({ nombre: 'X', mensajePie: '🎉'.repeat(200) })).toBeNull();
    expect(error({ nombre: 'X', mensajePie: '🎉'.repeat(201) })?.codigo).toBe('dato_negocio_muy_largo');
  });
});
