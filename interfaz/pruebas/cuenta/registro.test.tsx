// @vitest-environment jsdom
// La página de registro contra el servicio local: los dos pasos, lo que manda,
// los mensajes del servicio por campo, el token anti-robots y el aviso a la ventana principal.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, configure, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { crearGeneradorId } from '../../src/nucleo';
import { crearClienteApi } from '../../src/modulos/nube';
import { PaginaRegistro, type DependenciasRegistro } from '../../src/registro/PaginaRegistro';
import { crearRecuadroVerificacion, type ApiVerificacion, type PropsVerificacion } from '../../src/registro/verificacion';
import { usarNubeFalsa } from '../ayudantes/usarNubeFalsa';

// Con la máquina cargada el servicio tarda más que el segundo de espera por omisión.
configure({ asyncUtilTimeout: 5000 });

const nube = usarNubeFalsa({ aceptarCualquierToken: false });
afterEach(cleanup);

let resolver: ((token: string) => void) | null = null;
let reinicios: number[] = [];
/** El recuadro de las pruebas: da un token del servicio cuando la prueba lo pide. */
function RecuadroDePrueba({ alToken, reinicio }: PropsVerificacion) {
  resolver = alToken;
  reinicios.push(reinicio);
  return <div data-prueba="recuadro" />;
}

function armar(cambios: Partial<DependenciasRegistro> = {}) {
  const cliente = crearClienteApi({ urlBase: nube().urlBase });
  const deps = {
    registrar: vi.fn(cliente.registrar),
    avisarPrincipal: vi.fn(async (_correo: string) => undefined),
    avisarLista: vi.fn(async () => undefined),
    cerrarVentana: vi.fn(async () => undefined),
    generarId: crearGeneradorId(),
    Verificacion: RecuadroDePrueba,
    ...cambios,
  };
  render(<PaginaRegistro dependencias={deps} />);
  return deps;
}

const escribir = (etiqueta: string, valor: string) => fireEvent.change(screen.getByLabelText(etiqueta), { target: { value: valor } });

function llenarPaso1() {
  escribir('Nombre del negocio', 'Abarrotes La Esquina');
  fireEvent.click(screen.getByRole('radio', { name: 'Abarrotes' }));
  escribir('Tu nombre', 'Rosa');
  escribir('WhatsApp del negocio', '(55) 1111-2222');
  fireEvent.click(screen.getByRole('button', { name: 'Seguir' }));
}

function llenarPaso2() {
  escribir('Correo', ' rosa@abarrotes.mx ');
  escribir('Contraseña', 'frijol-y-maiz');
  fireEvent.click(screen.getByRole('checkbox', { name: /Acepto los/ }));
}

const darToken = () => act(() => resolver?.(nube().tokenVerificacion()));

beforeEach(() => {
  nube().reiniciar();
  resolver = null;
  reinicios = [];
});

describe('la página de registro', () => {
  it('avisa que está lista, pide lo del paso 1 y vuelve al 1 con sus valores', async () => {
    const deps = armar();
    await waitFor(() => expect(deps.avisarLista).toHaveBeenCalledTimes(1));
    expect(screen.getByText('Paso 1 de 3')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Seguir' }));
    expect(screen.getByText('Escribe el nombre de tu negocio.')).toBeTruthy();
    expect(screen.getByText('Elige el giro de tu negocio.')).toBeTruthy();
    escribir('WhatsApp del negocio', '55 1111 222');
    fireEvent.click(screen.getByRole('button', { name: 'Seguir' }));
    expect(screen.getByText('Escribe un número de WhatsApp de México de 10 dígitos.')).toBeTruthy();
    llenarPaso1();
    expect(screen.getByText('Paso 2 de 3')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Volver' }));
    expect((screen.getByLabelText('Nombre del negocio') as HTMLInputElement).value).toBe('Abarrotes La Esquina');
  });

  it('sin token dice que espere y no manda nada; sin la casilla pide marcarla', async () => {
    const deps = armar();
    llenarPaso1();
    llenarPaso2();
    const boton = screen.getByRole('button', { name: 'Crear cuenta' }) as HTMLButtonElement;
    expect(boton.disabled).toBe(true);
    fireEvent.submit(boton.closest('form') as HTMLFormElement);
    expect(await screen.findByText('Espera a que termine la verificación anti-robots.')).toBeTruthy();
    fireEvent.click(screen.getByRole('checkbox', { name: /Acepto los/ }));
    fireEvent.submit(boton.closest('form') as HTMLFormElement);
    expect(screen.getByText('Para crear tu cuenta falta marcar esta casilla.')).toBeTruthy();
    expect(deps.registrar).not.toHaveBeenCalled();
    expect(nube().peticiones).toEqual([]);
  });

  it('un mensaje del servicio para el negocio regresa al paso 1 y el reintento manda los mismos ids', async () => {
    const deps = armar();
    nube().programar('registrar', {
      tipo: 'respuesta',
      estado: 400,
      cuerpo: { error: 'datos_invalidos', mensaje: 'Revisa los datos.', campos: { nombreNegocio: ['Ese nombre no se puede usar.'] } },
    });
    llenarPaso1();
    llenarPaso2();
    darToken();
    fireEvent.click(screen.getByRole('button', { name: 'Crear cuenta' }));
    expect(await screen.findByText('Ese nombre no se puede usar.')).toBeTruthy();
    expect(screen.getByText('Paso 1 de 3')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Seguir' }));
    // El token se gastó con el envío fallido: hay que resolver otro.
    expect((screen.getByRole('button', { name: 'Crear cuenta' }) as HTMLButtonElement).disabled).toBe(true);
    darToken();
    fireEvent.click(screen.getByRole('button', { name: 'Crear cuenta' }));
    await waitFor(() => expect(deps.cerrarVentana).toHaveBeenCalled());
    const [primera, segunda] = nube().peticiones.map((p) => p.cuerpo as Record<string, unknown>);
    expect(segunda?.negocioId).toBe(primera?.negocioId);
    expect(segunda?.usuarioId).toBe(primera?.usuarioId);
    expect(segunda).toMatchObject({
      correo: 'rosa@abarrotes.mx',
      whatsapp: '(55) 1111-2222',
      giro: 'abarrotes',
      versionLegal: '2025-01-15',
      aceptaRecordatoriosWhatsapp: false,
    });
    expect(deps.avisarPrincipal).toHaveBeenCalledWith('rosa@abarrotes.mx');
    expect(nube().cuenta('rosa@abarrotes.mx')?.negocio.id).toBe(primera?.negocioId);
  });

  it('un correo con cuenta se queda en el paso 2 bajo el correo; sin conexión muestra el texto', async () => {
    nube().crearCuenta({ correo: 'rosa@abarrotes.mx', contrasena: 'x'.repeat(8), negocio: { id: 'n', nombre: 'N' }, usuario: { id: 'u', nombre: 'U', rol: 'dueno' } });
    armar();
    llenarPaso1();
    llenarPaso2();
    darToken();
    fireEvent.click(screen.getByRole('button', { name: 'Crear cuenta' }));
    expect(await screen.findByText(/Ese correo ya tiene una cuenta de Quelma/)).toBeTruthy();
    expect(screen.getByText('Paso 2 de 3')).toBeTruthy();
    nube().programar('registrar', { tipo: 'cortar' });
    darToken();
    fireEvent.click(screen.getByRole('button', { name: 'Crear cuenta' }));
    expect(await screen.findByText('No hay internet. Revisa la conexión e intenta de nuevo.')).toBeTruthy();
    // Los valores escritos se quedan (el campo de correo quita los espacios él solo).
    expect((screen.getByLabelText('Correo') as HTMLInputElement).value).toBe('rosa@abarrotes.mx');
    expect(reinicios).toContain(1);
  });

  it('si no puede avisar a la ventana principal dice que la cuenta se creó y no cierra', async () => {
    const deps = armar({ avisarPrincipal: vi.fn(async () => Promise.reject(new Error('sin permiso'))) });
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    llenarPaso1();
    llenarPaso2();
    darToken();
    fireEvent.click(screen.getByRole('button', { name: 'Crear cuenta' }));
    expect(await screen.findByText('Tu cuenta se creó. Cierra esta ventana e inicia sesión en Quelma.')).toBeTruthy();
    expect(deps.cerrarVentana).not.toHaveBeenCalled();
    expect(error).toHaveBeenCalledWith('No se pudo avisar a la ventana principal');
    error.mockRestore();
  });
});

describe('el recuadro anti-robots', () => {
  function apiFalsa() {
    const api: ApiVerificacion & { opciones: Parameters<ApiVerificacion['render']>[1][] } = {
      opciones: [],
      render: vi.fn((_caja, o) => {
        api.opciones.push(o);
        return `r${api.opciones.length}`;
      }),
      reset: vi.fn(),
      remove: vi.fn(),
    };
    return api;
  }

  it('si el guion no carga muestra el aviso y "Intentar de nuevo" lo vuelve a pedir y lo dibuja', async () => {
    const api = apiFalsa();
    const cargar = vi.fn().mockRejectedValueOnce(new Error('sin red')).mockResolvedValue(api);
    const Recuadro = crearRecuadroVerificacion({ urlGuion: 'http://127.0.0.1:1/g.js', claveSitio: '1x00000000000000000000AA', cargar });
    const alToken = vi.fn();
    const { rerender, unmount } = render(<Recuadro alToken={alToken} reinicio={0} />);
    expect(await screen.findByText('No se pudo cargar la verificación anti-robots. Revisa el internet.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Intentar de nuevo' }));
    await waitFor(() => expect(api.render).toHaveBeenCalledTimes(1));
    expect(cargar).toHaveBeenCalledTimes(2);
    expect(api.opciones[0]).toMatchObject({ sitekey: '1x00000000000000000000AA', language: 'es', theme: 'light', size: 'flexible' });
    act(() => api.opciones[0]?.callback('tok-1'));
    act(() => api.opciones[0]?.['expired-callback']());
    expect(alToken.mock.calls).toEqual([['tok-1'], ['']]);
    rerender(<Recuadro alToken={alToken} reinicio={1} />);
    expect(api.reset).toHaveBeenCalledWith('r1');
    unmount();
    expect(api.remove).toHaveBeenCalledWith('r1');
  });
});
