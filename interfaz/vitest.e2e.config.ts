import { defineConfig } from 'vitest/config';

// Recorridos de punta a punta: la aplicación real bajo Xvfb manejada con WebKitWebDriver.
export default defineConfig({
  test: {
    include: ['pruebas/e2e/**/*.e2e.test.ts'],
    environment: 'node',
    testTimeout: 60000,
    hookTimeout: 60000,
    pool: 'forks',
  },
});
