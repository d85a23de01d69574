import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { modulosCode128, patronesCode128, valoresCode128 } from './code128';

const hayZbar = spawnSync('zbarimg', ['--version']).status === 0;

/** Las barras en un PBM con zona de silencio, para que un lector real las lea. */
function leerConZbar(modulos: number[]): string {
  const escala = 3;
  const margen = 20 * escala;
  const ancho = modulos.reduce((s, m) => s + m, 0) * escala + 2 * margen;
  const alto = 60;
  const fila: number[] = [];
  for (let i = 0; i < margen; i++) fila.push(0);
  modulos.forEach((m, i) => {
    for (let k = 0; k < m * escala; k++) fila.push(i % 2 === 0 ? 1 : 0);
  });
  while (fila.length < ancho) fila.push(0);
  const lineas = Array.from({ length: alto }, () => fila.join(' ')).join('\n');
  const dir = mkdtempSync(join(tmpdir(), 'code128-'));
  try {
    const archivo = join(dir, 'codigo.pbm');
    writeFileSync(archivo, `P1\n${ancho} ${alto}\n${lineas}\n`);
    return execFileSync('zbarimg', ['--quiet', '--raw', '-Sdisable', '-Scode128.enable', archivo], { stdio: ['ignore', 'pipe', 'ignore'] }).toString().replace(/\n$/, '');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

describe('Code 128 juego B', () => {
  it('valores y dígito de control de un folio', () => {
    // 104 + 16 × (1 + … + 5) + 20 × 6 + 18 × 7 = 590; 590 mód 103 = 75
    expect(valoresCode128('0000042')).toEqual([104, 16, 16, 16, 16, 16, 20, 18, 75]);
    // 104 + 16 × 28 = 552; 552 mód 103 = 37
    expect(valoresCode128('0000000')).toEqual([104, 16, 16, 16, 16, 16, 16, 16, 37]);
    expect(valoresCode128('Az~ ')).toEqual([104, 33, 90, 94, 0, (104 + 33 + 90 * 2 + 94 * 3 + 0) % 103]);
  });

  it('módulos: 11 por símbolo y 13 de parada; el folio de 7 dígitos mide 112', () => {
    for (const p of patronesCode128) expect(p.reduce((s, m) => s + m, 0)).toBe(11);
    expect(new Set(patronesCode128.map((p) => p.join(''))).size).toBe(106);
    const m = modulosCode128('0000042');
    expect(m.reduce((s, x) => s + x, 0)).toBe(112);
    expect(m.slice(0, 6)).toEqual([2, 1, 1, 2, 1, 4]); // inicio B
    expect(m.slice(-7)).toEqual([2, 3, 3, 1, 1, 1, 2]); // parada
    expect(modulosCode128('x'.repeat(40)).reduce((s, x) => s + x, 0)).toBe(475);
  });

  it('rechaza lo que no es ASCII imprimible o mide fuera de 1 a 40', () => {
    for (const malo of ['', 'Peña', 'a\u0007', 'x'.repeat(41), 'café', '😀']) {
      expect(() => valoresCode128(malo)).toThrow(`Datos no válidos para código de barras: ${malo}`);
    }
  });

  it.skipIf(!hayZbar)('un lector real lee lo que se codificó', () => {
    for (const texto of ['0000042', '12345678', 'Quelma #7 {~}', ' !"#$%&\'()*+,-./0123456789:;<=>?@ABCDEFG']) {
      expect(leerConZbar(modulosCode128(texto))).toBe(texto);
    }
  });
});
