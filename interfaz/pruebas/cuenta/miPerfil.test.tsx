// @vitest-environment jsdom
// "Mi perfil" sobre el host real: el PIN propio se guarda con su hash y avisa;
// un PIN fácil se rechaza bajo el campo sin guardar nada.
import { afterAll, afterEach, beforeAll, expect, it, vi } from 'vitest';
import { cleanup, configure, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { pantallasCuenta } from '../../src/modulos/cuenta';
import { contextoPrueba } from '../ayudantes/contexto';
import { abrirEscenarioCaja, type EscenarioCaja } from '../ayudantes/escenarios/caja';
import { DUENO, NEGOCIO } from '../ayudantes/escenarios/usuarios';

configure({ asyncUtilTimeout: 5000 });
const hayHost = Boolean(process.env.QUELMA_COMANDOS);

let e: EscenarioCaja | undefined;
beforeAll(async () => {
  if (hayHost) e = await abrirEscenarioCaja();
}, 60_000);
afterAll(async () => {
  await e?.cerrar();
});
afterEach(cleanup);

const hashDelDueno = async () =>
  (await e!.adaptador.consultar('SELECT hash_pin FROM usuario WHERE id = ? AND negocio_id = ?', [DUENO, NEGOCIO]))[0]?.hash_pin ?? null;

it.skipIf(!hayHost)('define el PIN del dueño, avisa y recarga los usuarios; un PIN fácil se queda bajo el campo', async () => {
  e!.activar();
  const alCambiarUsuarios = vi.fn(async () => undefined);
  const Pantalla = pantallasCuenta['cuenta.Mi perfil']!;
  render(<Pantalla contexto={contextoPrueba(e!, { alCambiarUsuarios, haySesionEquipo: true, correoCuenta: null })} />);
  expect(screen.getByText('Aparece la próxima vez que entres con tu correo.')).toBeTruthy();
  const antes = await hashDelDueno();
  const boton = screen.getByRole('button', { name: 'Guardar PIN' }) as HTMLButtonElement;
  fireEvent.change(screen.getByLabelText('PIN nuevo'), { target: { value: '12a3' } });
  expect(boton.disabled).toBe(true);
  fireEvent.change(screen.getByLabelText('PIN nuevo'), { target: { value: '1234' } });
  fireEvent.click(boton);
  expect(await screen.findByText('Usa 4 números que no sean fáciles de adivinar, como 1234 o 7777.')).toBeTruthy();
  expect(await hashDelDueno()).toBe(antes);
  fireEvent.change(screen.getByLabelText('PIN nuevo'), { target: { value: '4821' } });
  fireEvent.click(boton);
  expect(await screen.findByText('Listo. Tu PIN quedó guardado.')).toBeTruthy();
  expect((screen.getByLabelText('PIN nuevo') as HTMLInputElement).value).toBe('');
  await waitFor(() => expect(alCambiarUsuarios).toHaveBeenCalled());
  expect(await hashDelDueno()).not.toBe(antes);
}, 60_000);
