// Revisión de la interfaz: pocas reglas, las que encuentran fallas de verdad
// (promesas que nadie espera, ganchos de React mal llamados, nombres sin usar);
// el formato no se revisa aquí.
import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import ganchos from 'eslint-plugin-react-hooks';
import ordenGanchos from './eslint/ganchos.js';

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**'] },
  {
    files: ['src/**/*.{ts,tsx}', 'pruebas/**/*.{ts,tsx}'],
    languageOptions: {
      parser: tseslint.parser,
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
    },
    plugins: { '@typescript-eslint': tseslint.plugin, 'react-hooks': ganchos },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      // El act() de React con una función síncrona no deja nada pendiente.
      '@typescript-eslint/no-floating-promises': [
        'error',
        {
          allowForKnownSafeCalls: [
            { from: 'package', name: 'act', package: '@testing-library/react' },
            { from: 'package', name: 'act', package: 'react' },
          ],
        },
      ],
      '@typescript-eslint/no-misused-promises': ['error', { checksVoidReturn: { attributes: false } }],
      '@typescript-eslint/await-thenable': 'error',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrors: 'none' }],
      '@typescript-eslint/no-explicit-any': 'error',
      // Los ganchos de este código se llaman usarX (o por lo que hacen), no useX: la regla
      // de orden de eslint-plugin-react-hooks no los reconoce; la nuestra (más abajo) sí.
      'react-hooks/exhaustive-deps': 'error',
      'no-self-compare': 'error',
      'no-unreachable': 'error',
      'no-dupe-keys': 'error',
      'no-cond-assign': 'error',
      'use-isnan': 'error',
      'valid-typeof': 'error',
    },
  },
  {
    // Orden de los ganchos en el código de la aplicación; las pruebas tienen sus propios usarX
    // (preparan escenarios), que no son ganchos de React.
    files: ['src/**/*.{ts,tsx}'],
    ignores: ['src/**/*.test.{ts,tsx}'],
    plugins: { quelma: ordenGanchos },
    rules: {
      'quelma/orden-de-ganchos': [
        'error',
        { ganchos: ['cargarDatos', 'envioFormulario', 'fijarTextosPantalla', 'impresionCorte'] },
      ],
    },
  },
  {
    // Las pantallas y el shell son de otros equipos: lo que aquí se encuentre se avisa sin tumbar la revisión.
    files: ['src/modulos/*/pantallas/**/*.tsx', 'src/shell/**/*.{ts,tsx}', 'src/registro/**/*.{ts,tsx}', 'src/main.tsx'],
    rules: { 'react-hooks/exhaustive-deps': 'warn' },
  },
);
