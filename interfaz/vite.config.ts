import { defineConfig } from 'vitest/config';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

// Los ajustes de compilación viven en un solo archivo que también lee el host,
// así la política de contenido y la interfaz no pueden discrepar. El Makefile
// pasa los del perfil (QUELMA_AJUSTES); sin él valen los de ajustes.json.
const { perfiles: _perfiles, ...ajustes } = JSON.parse(
  readFileSync(process.env.QUELMA_AJUSTES ?? resolve(import.meta.dirname, '../ajustes.json'), 'utf8'),
) as Record<string, unknown>;

export default defineConfig({
  base: '/',
  define: {
    __AJUSTES__: JSON.stringify(ajustes),
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      input: {
        index: resolve(import.meta.dirname, 'index.html'),
        registro: resolve(import.meta.dirname, 'registro.html'),
      },
    },
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}', 'pruebas/**/*.test.{ts,tsx}', 'eslint/**/*.test.js'],
    exclude: ['pruebas/e2e/**', 'node_modules/**'],
    environment: 'node',
    testTimeout: 20000,
    hookTimeout: 30000,
    pool: 'forks',
  },
});
