import { defineConfig } from 'vite';
import { resolve } from 'node:path';

// El servicio local como un solo archivo para el node de la máquina, con zod adentro.
export default defineConfig({
  build: {
    ssr: resolve(import.meta.dirname, 'principal.ts'),
    outDir: process.env.QUELMA_NUBE_LOCAL_DIR ?? resolve(import.meta.dirname, '../../build/nube-local'),
    emptyOutDir: true,
    target: 'node20',
    minify: false,
    rollupOptions: { output: { entryFileNames: 'nube-local.mjs', format: 'es' } },
  },
  ssr: { noExternal: true, target: 'node' },
});
