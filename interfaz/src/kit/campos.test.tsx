// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useState } from 'react';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { Campo, CampoPin } from './campos';
import { EstadoConexion } from './conexion';

afterEach(cleanup);

function Pin() {
  const [valor, setValor] = useState('');
  return <CampoPin etiqueta="PIN" valor={valor} alCambiar={setValor} />;
}

describe('campos', () => {
  it('el PIN quita lo que no es dígito y se queda en 4', () => {
    render(<Pin />);
    const pin = screen.getByLabelText('PIN') as HTMLInputElement;
    expect(pin.type).toBe('password');
    expect(pin.inputMode).toBe('numeric');
    expect(pin.autocomplete).toBe('off');
    fireEvent.change(pin, { target: { value: '1a2-3' } });
    expect(pin.value).toBe('123');
    fireEvent.change(pin, { target: { value: '123456' } });
    expect(pin.value).toBe('1234');
    expect(screen.getByText('4 números que no sean fáciles de adivinar.')).toBeDefined();
  });

  it('con error el campo queda inválido y descrito por la ayuda y el error', () => {
    render(<Campo etiqueta="Correo" ayuda="El de tu cuenta" error="Falta el correo" />);
    const campo = screen.getByLabelText('Correo');
    expect(campo.getAttribute('aria-invalid')).toBe('true');
    const descripciones = (campo.getAttribute('aria-describedby') ?? '')
      .split(' ')
      .map((id) => document.getElementById(id)?.textContent);
    expect(descripciones).toEqual(['El de tu cuenta', 'Falta el correo']);
  });

  it('el estado de conexión sigue los eventos de la plataforma', () => {
    render(<EstadoConexion />);
    expect(screen.getByText('En línea')).toBeDefined();
    const bandera = vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(false);
    act(() => void window.dispatchEvent(new Event('offline')));
    expect(screen.getByText('Sin internet: puedes vender igual')).toBeDefined();
    bandera.mockReturnValue(true);
    act(() => void window.dispatchEvent(new Event('online')));
    expect(screen.getByText('En línea')).toBeDefined();
    bandera.mockRestore();
  });
});
