import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { abrirHost, type HostPrueba } from '../ayudantes/host';

describe('canal de pruebas con el despachador real', () => {
  let host: HostPrueba;
  beforeAll(async () => {
    host = await abrirHost();
  });
  afterAll(async () => {
    await host.cerrar();
  });

  it('rechaza con el texto plano del host', async () => {
    await expect(host.invocar('consultar', { sql: 'select 1' })).rejects.toBe(
      'invalid args `parametros` for command `consultar`: command consultar missing required key parametros',
    );
    await expect(host.invocar('consultar', { sql: 'select 1', parametros: [] }, 'registro')).rejects.toBe(
      'Command consultar not allowed by ACL',
    );
  });

  it('responde cada llamada concurrente a la suya', async () => {
    const llamadas = Array.from({ length: 20 }, (_, i) =>
      host.invocar('imprimir_crudo', { impresora: 'T', datos: [i + 250] }).catch((e: unknown) => String(e)),
    );
    const respuestas = await Promise.all(llamadas);
    respuestas.forEach((r, i) => {
      if (i + 250 > 255) expect(r).toContain(`integer \`${i + 250}\`, expected u8`);
      else expect(r).not.toContain('expected u8');
    });
  });
});
