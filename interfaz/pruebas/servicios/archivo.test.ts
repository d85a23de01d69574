// guardar_archivo por quelma-comandos: los bytes llegan exactos bajo el nombre pedido.
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { abrirHost, type HostPrueba } from '../ayudantes/host';

describe('guardar_archivo', () => {
  let host: HostPrueba;
  const carpeta = mkdtempSync(join(tmpdir(), 'quelma-exportar-'));
  beforeAll(async () => {
    host = await abrirHost();
  });
  afterAll(async () => {
    await host.cerrar();
    rmSync(carpeta, { recursive: true, force: true });
  });

  it('escribe los bytes exactos, reemplaza el anterior y no deja temporal', async () => {
    const ruta = join(carpeta, 'Ventas de enero.CSV');
    writeFileSync(ruta, 'anterior y más largo');
    const contenido = [...new TextEncoder().encode('folio,total\n1,"$1,234.50"\nñ\n'), 0, 255];
    await expect(host.invocar('guardar_archivo', { ruta, contenido })).resolves.toBeNull();
    expect([...readFileSync(ruta)]).toEqual(contenido);
    expect(readdirSync(carpeta)).toEqual(['Ventas de enero.CSV']);
  });

  it('responde los códigos de las revisiones', async () => {
    await expect(host.invocar('guardar_archivo', { ruta: 'ventas.csv', contenido: [1] })).rejects.toBe('ruta_no_valida');
    await expect(host.invocar('guardar_archivo', { ruta: join(carpeta, 'ventas.txt'), contenido: [1] })).rejects.toBe(
      'extension_no_permitida',
    );
    await expect(
      host.invocar('guardar_archivo', { ruta: join(carpeta, 'falta', 'ventas.pdf'), contenido: [1] }),
    ).rejects.toBe('no_se_pudo_guardar: No such file or directory (os error 2)');
  });
});
