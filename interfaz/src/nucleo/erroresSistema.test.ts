import { describe, expect, it } from 'vitest';
import { textoErrorSistema } from './erroresSistema';

describe('textoErrorSistema', () => {
  it.each([
    // El mensaje del sistema en inglés, con su código, después de la frase en español.
    ['No se pudo imprimir: Host is down (0x00000502)', 'No se pudo imprimir: la computadora de la impresora no responde'],
    ['No se pudo leer la lista de impresoras: Connection refused (0x0000006F)', 'No se pudo leer la lista de impresoras: el servicio de impresión no aceptó la conexión'],
    ['No se encontró la impresora "Caja": Not Found (0x00000406)', 'No se encontró la impresora "Caja": no se encontró'],
    // Mensaje desconocido: manda el código IPP.
    ['La impresora no aceptó el trabajo: Something odd (0x00000507)', 'La impresora no aceptó el trabajo: la impresora está ocupada'],
    // Ni mensaje ni código conocidos: solo el código, nada en inglés.
    ['No se pudo iniciar la página: Weird failure (0x00001234)', 'No se pudo iniciar la página: error del sistema 0x00001234'],
    // Solo el código, como lo da el host cuando el sistema no tiene mensaje.
    ['No se pudo imprimir: 0x00000406', 'No se pudo imprimir: no se encontró la impresora'],
    // Un texto del sistema que ya está en español, o uno sin texto del sistema, no cambia.
    ['No se pudo imprimir: No hay ruta al anfitrión (0x00000071)', 'No se pudo imprimir: No hay ruta al anfitrión (0x00000071)'],
    ['No se imprimió. La impresora está apagada, desconectada o sin configurar.', 'No se imprimió. La impresora está apagada, desconectada o sin configurar.'],
    ['Falta el nombre de la impresora', 'Falta el nombre de la impresora'],
    // Sin frase delante.
    ['Permission denied (0x0000000D)', 'no hay permiso'],
  ])('%j da %j', (texto, esperado) => {
    expect(textoErrorSistema(texto)).toBe(esperado);
  });
});
