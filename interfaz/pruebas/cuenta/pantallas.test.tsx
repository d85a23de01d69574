// @vitest-environment jsdom
// Las pantallas de la cuenta contra el servicio local, con una sesión iniciada:
// los años que se guardan, la contraseña, el correo, la eliminación y la sincronización.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { Contexto } from '../../src/contexto';
import type { Permisos } from '../../src/nucleo';
import { pantallasCuenta } from '../../src/modulos/cuenta';
import type { Sincronizacion } from '../../src/modulos/sincronizacion';
import { usarNubeFalsa } from '../ayudantes/usarNubeFalsa';
import { CONTRASENA, CORREO, sesionIniciada } from '../ayudantes/cuentaNube';

// Con la máquina cargada el servicio tarda más que el segundo de espera por omisión.
configure({ asyncUtilTimeout: 5000 });

const nube = usarNubeFalsa();
afterEach(cleanup);

const sinc = (cambios: Partial<Sincronizacion> = {}): Sincronizacion => ({
  aviso: { tono: 'bien', titulo: 'Todo guardado y sincronizado', detalle: null },
  resumen: { pendientes: 0, rechazados: 0, ultimoEnvioEn: null, rechazos: [] },
  estado: null,
  enviarAhora: null,
  ...cambios,
});

async function contexto(cambios: Partial<Contexto> & { permisos?: Permisos } = {}): Promise<Contexto> {
  const { cliente, gestor } = await sesionIniciada(nube());
  return {
    gestor,
    cliente,
    negocio: { id: 'n', nombre: 'Abarrotes La Esquina' },
    usuario: { id: 'u', negocioId: 'n', nombre: 'Rosa', rol: 'dueno', permisos: { esDueno: true, niveles: {} } },
    permisos: { esDueno: true, niveles: {} },
    usuarios: [],
    haySesionEquipo: true,
    correoCuenta: CORREO,
    sincronizacion: sinc(),
    alCambiarUsuario: vi.fn(),
    alDesconectarCuenta: vi.fn(async () => undefined),
    alCambiarUsuarios: vi.fn(async () => undefined),
    ...cambios,
  } as unknown as Contexto;
}

function mostrar(clave: string, ctx: Contexto) {
  const Pantalla = pantallasCuenta[clave];
  if (!Pantalla) throw new Error(`sin pantalla ${clave}`);
  return render(<Pantalla contexto={ctx} />);
}

const escribir = (etiqueta: string, valor: string) => fireEvent.change(screen.getByLabelText(etiqueta), { target: { value: valor } });
const ultimoCodigo = () => nube().bandeja().at(-1)?.codigo ?? '';

beforeEach(() => nube().reiniciar());

it('registra las cinco pantallas con sus claves', () => {
  expect(Object.keys(pantallasCuenta).sort()).toEqual(
    ['configuracion.Sincronización', 'cuenta.Correo y contraseña', 'cuenta.Desconectar o eliminar', 'cuenta.Mi perfil', 'cuenta.Mis datos'].sort(),
  );
});

describe('sin sesión en esta computadora', () => {
  it.each(['cuenta.Correo y contraseña', 'cuenta.Desconectar o eliminar'])('%s muestra la tarjeta para conectar', async (clave) => {
    const ctx = await contexto({ haySesionEquipo: false });
    mostrar(clave, ctx);
    expect(screen.getByText('Tu cuenta no está conectada')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /Conectar con mi correo/ }));
    expect(ctx.alCambiarUsuario).toHaveBeenCalled();
  });

  it('"Mis datos" dice que el dueño tiene que entrar y no llama a la nube', async () => {
    const ctx = await contexto({ haySesionEquipo: false });
    const antes = nube().peticiones.length;
    mostrar('cuenta.Mis datos', ctx);
    expect(screen.getByText('Para ver o cambiar esto, el dueño tiene que entrar con su cuenta en esta computadora.')).toBeTruthy();
    expect(nube().peticiones.length).toBe(antes);
  });
});

describe('"Mis datos"', () => {
  it('de todo a 3 años pide confirmar y avisa de la ley; de 5 a 10 guarda sin preguntar', async () => {
    const ctx = await contexto();
    mostrar('cuenta.Mis datos', ctx);
    expect(screen.getByText('Revisando…')).toBeTruthy();
    const todo = await screen.findByRole('radio', { name: /Conservar todo/ });
    expect(todo.getAttribute('aria-checked')).toBe('true');
    expect((screen.getByRole('button', { name: 'Guardar' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('radio', { name: /Solo los últimos años/ }));
    const lista = screen.getByLabelText('¿Cuántos años?') as HTMLSelectElement;
    expect([...lista.options].map((o) => o.textContent)).toEqual(['10 años (recomendado)', '9 años', '8 años', '7 años', '6 años', '5 años', '4 años', '3 años', '2 años', '1 año']);
    fireEvent.change(lista, { target: { value: '3' } });
    expect(screen.getByText(/La ley te pide guardar al menos 5 años/)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Guardar' }));
    const dialogo = await screen.findByText('¿Guardar solo los últimos 3 años?');
    expect(dialogo).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
    expect(nube().cuenta(CORREO)?.aniosConservar).toBeNull();
    fireEvent.change(lista, { target: { value: '5' } });
    fireEvent.click(screen.getByRole('button', { name: 'Guardar' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Sí, guardar 5 años' }));
    expect(await screen.findByText('Listo. Se guardó tu elección.')).toBeTruthy();
    expect(nube().cuenta(CORREO)?.aniosConservar).toBe(5);
    fireEvent.change(screen.getByLabelText('¿Cuántos años?'), { target: { value: '10' } });
    fireEvent.click(screen.getByRole('button', { name: 'Guardar' }));
    await waitFor(() => expect(nube().cuenta(CORREO)?.aniosConservar).toBe(10));
    expect(screen.queryByText(/¿Guardar solo los últimos/)).toBeNull();
  });

  it('sin conexión al leer ofrece intentar de nuevo; sin escritura no hay botón', async () => {
    const ctx = await contexto({ permisos: { esDueno: false, niveles: { 'configuracion.mis-datos': 'lectura' } } });
    nube().programar('consultarConservacion', { tipo: 'cortar' });
    mostrar('cuenta.Mis datos', ctx);
    expect(await screen.findByText('Conéctate a internet para ver o cambiar esto.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Intentar de nuevo' }));
    expect(await screen.findByRole('radio', { name: /Conservar todo/ })).toBeTruthy();
    expect((screen.getByRole('radio', { name: /Solo los últimos años/ }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByRole('button', { name: 'Guardar' })).toBeNull();
  });
});

describe('"Correo y contraseña"', () => {
  it('la contraseña nueva igual a la de ahora se rechaza en el equipo sin llamar', async () => {
    const ctx = await contexto();
    mostrar('cuenta.Correo y contraseña', ctx);
    fireEvent.click(screen.getByRole('button', { name: 'Cambiar mi contraseña…' }));
    escribir('Contraseña de ahora', CONTRASENA);
    escribir('Contraseña nueva', CONTRASENA);
    escribir('Escribe otra vez la contraseña nueva', 'otra-distinta');
    const antes = nube().peticiones.length;
    fireEvent.click(screen.getByRole('button', { name: 'Cambiar contraseña' }));
    expect(screen.getByText('No es igual a la contraseña nueva.')).toBeTruthy();
    escribir('Escribe otra vez la contraseña nueva', CONTRASENA);
    fireEvent.click(screen.getByRole('button', { name: 'Cambiar contraseña' }));
    expect(screen.getByText('Escribe una contraseña distinta a la de ahora.')).toBeTruthy();
    expect(nube().peticiones.length).toBe(antes);
    escribir('Contraseña de ahora', 'no-es-esta');
    escribir('Contraseña nueva', 'arroz-y-azucar');
    escribir('Escribe otra vez la contraseña nueva', 'arroz-y-azucar');
    fireEvent.click(screen.getByRole('button', { name: 'Cambiar contraseña' }));
    expect(await screen.findByText('La contraseña no es correcta.')).toBeTruthy();
    escribir('Contraseña de ahora', CONTRASENA);
    fireEvent.click(screen.getByRole('button', { name: 'Cambiar contraseña' }));
    expect(await screen.findByText('Listo. Tu contraseña cambió.')).toBeTruthy();
  });

  it('sin conexión lo dice con su texto propio', async () => {
    const ctx = await contexto();
    mostrar('cuenta.Correo y contraseña', ctx);
    fireEvent.click(screen.getByRole('button', { name: 'Cambiar mi contraseña…' }));
    escribir('Contraseña de ahora', CONTRASENA);
    escribir('Contraseña nueva', 'arroz-y-azucar');
    escribir('Escribe otra vez la contraseña nueva', 'arroz-y-azucar');
    nube().programar('cambiarContrasena', { tipo: 'cortar' });
    fireEvent.click(screen.getByRole('button', { name: 'Cambiar contraseña' }));
    expect(await screen.findByText('Para cambiar tu contraseña necesitas internet. Revisa la conexión e intenta de nuevo.')).toBeTruthy();
  });

  it('el cambio de correo: el mismo correo va bajo el campo, un código malo se queda en el código y el bueno lo cambia', async () => {
    const ctx = await contexto();
    mostrar('cuenta.Correo y contraseña', ctx);
    fireEvent.click(screen.getByRole('button', { name: 'Cambiar mi correo…' }));
    escribir('Correo nuevo', CORREO);
    escribir('Tu contraseña', CONTRASENA);
    fireEvent.click(screen.getByRole('button', { name: 'Mandar código' }));
    expect(await screen.findByText('Ese ya es el correo de tu cuenta.')).toBeTruthy();
    escribir('Correo nuevo', 'Rosa@Nuevo.mx');
    fireEvent.click(screen.getByRole('button', { name: 'Mandar código' }));
    expect(await screen.findByText('rosa@nuevo.mx', { selector: 'strong' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Mandar otro código en 60 s' })).toBeTruthy();
    escribir('Código', ultimoCodigo() === '000000' ? '111111' : '000000');
    fireEvent.click(screen.getByRole('button', { name: 'Cambiar correo' }));
    expect(await screen.findByText('El código no es correcto. Revisa el último que te mandamos.')).toBeTruthy();
    expect(screen.getByText('Escribe el código')).toBeTruthy();
    expect((screen.getByLabelText('Código') as HTMLInputElement).value).toBe('');
    escribir('Código', ultimoCodigo());
    fireEvent.click(screen.getByRole('button', { name: 'Cambiar correo' }));
    expect(await screen.findByText('Listo. Desde ahora entras con rosa@nuevo.mx.')).toBeTruthy();
    expect(ctx.gestor.estado()).toMatchObject({ tipo: 'activa', correo: 'rosa@nuevo.mx' });
  });

  it('"Cancelar" en el código borra todo: al abrir otra vez los campos están vacíos', async () => {
    const ctx = await contexto();
    mostrar('cuenta.Correo y contraseña', ctx);
    fireEvent.click(screen.getByRole('button', { name: 'Cambiar mi correo…' }));
    escribir('Correo nuevo', 'rosa@nuevo.mx');
    escribir('Tu contraseña', CONTRASENA);
    fireEvent.click(screen.getByRole('button', { name: 'Mandar código' }));
    await screen.findByText('Escribe el código');
    fireEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
    fireEvent.click(screen.getByRole('button', { name: 'Cambiar mi correo…' }));
    expect((screen.getByLabelText('Correo nuevo') as HTMLInputElement).value).toBe('');
    expect((screen.getByLabelText('Tu contraseña') as HTMLInputElement).value).toBe('');
  });
});

describe('"Desconectar o eliminar"', () => {
  it('programa la eliminación con la contraseña y la cancela', async () => {
    const ctx = await contexto();
    mostrar('cuenta.Desconectar o eliminar', ctx);
    fireEvent.click(await screen.findByRole('button', { name: 'Eliminar mi cuenta…' }));
    const boton = screen.getByRole('button', { name: 'Eliminar mi cuenta' }) as HTMLButtonElement;
    expect(boton.disabled).toBe(true);
    escribir('Escribe tu contraseña para confirmar', 'no-es-esta');
    fireEvent.click(boton);
    expect(await screen.findByText('La contraseña no es correcta.')).toBeTruthy();
    escribir('Escribe tu contraseña para confirmar', CONTRASENA);
    fireEvent.click(boton);
    expect(await screen.findByText(/Tu cuenta se borrará el/)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'No borrar mi cuenta' }));
    expect(await screen.findByText('Listo. Tu cuenta ya no se va a borrar.')).toBeTruthy();
    expect(nube().cuenta(CORREO)?.eliminacionProgramada).toBeNull();
  });

  it('desconectar pide confirmar y llama a la sesión', async () => {
    const ctx = await contexto();
    mostrar('cuenta.Desconectar o eliminar', ctx);
    fireEvent.click(screen.getByRole('button', { name: 'Desconectar mi cuenta' }));
    expect(screen.getByText('dejarán de subirse a la nube')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Desconectar' }));
    await waitFor(() => expect(ctx.alDesconectarCuenta).toHaveBeenCalled());
  });
});

describe('"Sincronización"', () => {
  it.each([
    ['el dueño', 'dueno', true],
    ['un cajero', 'cajero', false],
  ] as const)('sin sesión, %s ve lo suyo', async (_quien, rol, dueno) => {
    const ctx = await contexto({
      haySesionEquipo: false,
      usuario: { id: 'u', negocioId: 'n', nombre: 'X', rol, permisos: { esDueno: dueno, niveles: {} } } as Contexto['usuario'],
      permisos: { esDueno: dueno, niveles: {} },
      sincronizacion: sinc({ resumen: null }),
    });
    mostrar('configuracion.Sincronización', ctx);
    expect(screen.getAllByText('…')).toHaveLength(2);
    if (dueno) expect(screen.getByRole('button', { name: 'Conectar con mi correo' })).toBeTruthy();
    else expect(screen.getByText('Para subir los cambios, el dueño debe entrar con su correo.')).toBeTruthy();
  });

  it('muestra el último intento, "Enviar ahora" y los grupos con problema, "sin motivo" incluido', async () => {
    const enviarAhora = vi.fn(async () => undefined);
    const ctx = await contexto({
      sincronizacion: sinc({
        aviso: { tono: 'problema', titulo: '3 cambios con problema', detalle: 'Llama a soporte' },
        resumen: {
          pendientes: 4,
          rechazados: 3,
          ultimoEnvioEn: null,
          rechazos: [
            { entidad: 'venta', motivo: 'datos_invalidos: total', cantidad: 2, ultimaFecha: '2026-01-10T18:00:00.000Z' },
            { entidad: 'otra_cosa', motivo: '', cantidad: 1, ultimaFecha: '2026-01-10T18:00:00.000Z' },
          ],
        },
        estado: { ultimo: { tipo: 'enviado', enviados: 1, rechazados: 2, hayMas: false }, ultimoIntentoEn: '2026-01-10T18:00:00.000Z', fallosSeguidos: 0, detenido: false, enviando: false },
        enviarAhora,
      }),
    });
    mostrar('configuracion.Sincronización', ctx);
    expect(screen.getByText('Nunca')).toBeTruthy();
    expect(screen.getByText(/Último intento: .*\. Se subieron 1 cambio; 2 cambios con problema\./)).toBeTruthy();
    const grupos = within(screen.getByText('Cambios con problema').closest('section') as HTMLElement);
    expect(grupos.getByText('Ventas: 2')).toBeTruthy();
    expect(grupos.getByText('otra_cosa: 1')).toBeTruthy();
    expect(grupos.getByText(/^sin motivo · /)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Enviar ahora' }));
    expect(enviarAhora).toHaveBeenCalledTimes(1);
  });
});
