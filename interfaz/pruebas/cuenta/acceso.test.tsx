// @vitest-environment jsdom
// La pantalla de acceso contra el servicio local: PIN, entrar con correo,
// activar la cuenta, recuperar la contraseña y el aviso de la ventana de registro.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, configure, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { crearGeneradorId } from '../../src/nucleo';
import { crearClienteApi } from '../../src/modulos/nube';
import { crearGestorSesion } from '../../src/modulos/sincronizacion';
import { ContextoPlataformaAcceso, PantallaAcceso, type PlataformaAcceso, type UsuarioConPin } from '../../src/modulos/cuenta';
import { ActivarCuenta } from '../../src/modulos/cuenta/pantallas/acceso/Codigos';
import { usarNubeFalsa } from '../ayudantes/usarNubeFalsa';
import { almacenEnMemoria } from '../ayudantes/cuentaNube';

// Con la máquina cargada el servicio tarda más que el segundo de espera por omisión.
configure({ asyncUtilTimeout: 5000 });

const nube = usarNubeFalsa();
const nuevoId = crearGeneradorId();
const CORREO = 'rosa@abarrotes.mx';
const CONTRASENA = 'frijol-y-maiz';

let avisarRegistro: ((datos: unknown, origen: string) => void) | null = null;
let consola: ReturnType<typeof vi.spyOn>[] = [];

afterEach(() => {
  cleanup();
  // Ninguna contraseña llega a la bitácora.
  for (const espia of consola) {
    for (const llamada of espia.mock.calls) expect(JSON.stringify(llamada)).not.toContain(CONTRASENA);
    espia.mockRestore();
  }
});

beforeEach(() => {
  nube().reiniciar();
  avisarRegistro = null;
  consola = (['log', 'info', 'warn', 'error', 'debug'] as const).map((m) => vi.spyOn(console, m).mockImplementation(() => undefined));
});

function cuenta(verificada = true) {
  return nube().crearCuenta({
    correo: CORREO,
    contrasena: CONTRASENA,
    whatsapp: '525511112222',
    verificada,
    negocio: { id: nuevoId(), nombre: 'Abarrotes La Esquina' },
    usuario: { id: nuevoId(), nombre: 'Rosa', rol: 'dueno' },
  });
}

function armar({ usuarios = [] as UsuarioConPin[], abrirRegistro = async () => undefined, alEntrarPin = async () => null as string | null } = {}) {
  const cliente = crearClienteApi({ urlBase: nube().urlBase });
  const gestor = crearGestorSesion({
    cliente,
    almacen: almacenEnMemoria(),
    obtenerDispositivo: async () => ({ id: nuevoId(), nombre: 'Caja 1', plataforma: 'ubuntu', versionApp: '10.1.3' }),
    borrarDatosEquipo: async () => undefined,
  });
  const plataforma: PlataformaAcceso = {
    abrirRegistro: vi.fn(abrirRegistro),
    escucharRegistroEnviado: async (m) => {
      avisarRegistro = m;
      return () => (avisarRegistro = null);
    },
    version: async () => '10.1.3',
  };
  const alEntrarConCorreo = vi.fn();
  const alEntrar = vi.fn(alEntrarPin);
  const vista = render(
    <ContextoPlataformaAcceso.Provider value={plataforma}>
      <PantallaAcceso gestor={gestor} cliente={cliente} pin={{ usuarios, alEntrar }} panel={<aside>panel</aside>} alEntrarConCorreo={alEntrarConCorreo} />
    </ContextoPlataformaAcceso.Provider>,
  );
  return { gestor, plataforma, alEntrarConCorreo, alEntrar, vista };
}

const escribir = (etiqueta: string, valor: string) => fireEvent.change(screen.getByLabelText(etiqueta), { target: { value: valor } });
const titulo = () => screen.getByRole('heading', { level: 1 }).textContent;
const ultimoCodigo = () => nube().bandeja().at(-1)?.codigo ?? '';

async function entrarConCorreo(correo = CORREO, contrasena = CONTRASENA) {
  escribir('Correo', correo);
  escribir('Contraseña', contrasena);
  fireEvent.click(screen.getByRole('button', { name: 'Entrar' }));
}

describe('con PIN', () => {
  const usuarios = [
    { id: 'u1', nombre: 'Ana López', rolNombre: 'Cajero' },
    { id: 'u2', nombre: 'Beto Ruiz', rolNombre: 'Supervisor' },
  ];

  it('abre en PIN con el primero elegido; el teclado guarda 4 y Enter con 3 no hace nada', async () => {
    const { alEntrar } = armar({ usuarios, alEntrarPin: async () => 'El PIN no es correcto.' });
    expect(screen.getByRole('radio', { name: /Ana López/ }).getAttribute('aria-checked')).toBe('true');
    expect(screen.getByText('Ana López', { selector: 'strong' })).toBeTruthy();
    // Las teclas valen en toda la ventana, no solo con el foco en el teclado de la pantalla.
    const zona = document.body;
    for (const k of ['1', '2', '3']) fireEvent.keyDown(zona, { key: k });
    fireEvent.keyDown(zona, { key: 'Enter' });
    expect(alEntrar).not.toHaveBeenCalled();
    for (const k of ['4', '5']) fireEvent.keyDown(zona, { key: k });
    expect(screen.getByLabelText('4 de 4 números')).toBeTruthy();
    fireEvent.keyDown(zona, { key: 'Backspace' });
    fireEvent.click(screen.getByRole('button', { name: '9' }));
    fireEvent.keyDown(zona, { key: 'Enter' });
    await waitFor(() => expect(alEntrar).toHaveBeenCalledWith('u1', '1239'));
    expect(await screen.findByText('El PIN no es correcto.')).toBeTruthy();
    expect(screen.getByLabelText('0 de 4 números')).toBeTruthy();
    // Otro usuario borra los números y el error.
    fireEvent.click(screen.getByRole('button', { name: '7' }));
    fireEvent.click(screen.getByRole('radio', { name: /Beto Ruiz/ }));
    expect(screen.getByLabelText('0 de 4 números')).toBeTruthy();
    expect(screen.queryByText('El PIN no es correcto.')).toBeNull();
  });

  it('sin usuarios con PIN abre con correo; en PIN explica que el dueño entra con su correo', async () => {
    armar();
    expect(screen.getByText('El dueño entra con el correo de su cuenta.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Con PIN' }));
    expect(screen.getByText('Todavía no hay usuarios con PIN en este equipo. Por ahora, el dueño entra con su correo.')).toBeTruthy();
    expect(await screen.findByText('v10.1.3')).toBeTruthy();
  });
});

describe('con correo', () => {
  it('revisa los campos antes de llamar y muestra el rechazo del servicio en el contexto de entrar', async () => {
    cuenta();
    const { alEntrarConCorreo } = armar();
    fireEvent.click(screen.getByRole('button', { name: 'Entrar' }));
    expect(screen.getByText('Escribe un correo válido.')).toBeTruthy();
    expect(screen.getByText('Escribe tu contraseña.')).toBeTruthy();
    expect(nube().peticiones).toEqual([]);
    await entrarConCorreo(CORREO, 'otra-cosa');
    expect(await screen.findByText('El correo o la contraseña no coinciden.')).toBeTruthy();
    nube().programar('iniciarSesion', { tipo: 'cortar' });
    await entrarConCorreo();
    expect(await screen.findByText('No hay internet. Para entrar la primera vez necesitas conexión.')).toBeTruthy();
    await entrarConCorreo(` ${CORREO.toUpperCase()} `);
    await waitFor(() => expect(alEntrarConCorreo).toHaveBeenCalled());
  });

  it('sin verificar pasa al código sin cuenta regresiva; un código malo se queda ahí y el bueno entra sin pedir la contraseña', async () => {
    cuenta(false);
    nube().cuenta(CORREO)!.codigoVerificacion = '482910';
    const { alEntrarConCorreo, gestor } = armar();
    await entrarConCorreo();
    expect(await screen.findByText('Activa tu cuenta')).toBeTruthy();
    expect(screen.getByText('Paso 3 de 3')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Mandar otro código' }) as HTMLButtonElement).disabled).toBe(false);
    escribir('Código', '12345');
    fireEvent.click(screen.getByRole('button', { name: 'Activar cuenta' }));
    expect(screen.getByText('El código tiene 6 números.')).toBeTruthy();
    escribir('Código', '111111');
    expect(await screen.findByText('El código no es correcto. Revisa el último que te mandamos.')).toBeTruthy();
    expect(titulo()).toBe('Activa tu cuenta');
    expect((screen.getByLabelText('Código') as HTMLInputElement).value).toBe('');
    // Pegado con espacios: quedan los seis números y se manda solo.
    escribir('Código', '482 910');
    await waitFor(() => expect(alEntrarConCorreo).toHaveBeenCalled());
    expect(gestor.estado()).toMatchObject({ tipo: 'activa', correo: CORREO });
  });

  it('la contraseña guardada para después se borra al salir del código: al volver, hay que escribirla', async () => {
    cuenta(false);
    const { alEntrarConCorreo } = armar();
    await entrarConCorreo();
    await screen.findByText('Activa tu cuenta');
    fireEvent.click(screen.getByRole('button', { name: 'Volver' }));
    expect(titulo()).toBe('Iniciar sesión');
    expect((screen.getByLabelText('Correo') as HTMLInputElement).value).toBe(CORREO);
    expect((screen.getByLabelText('Contraseña') as HTMLInputElement).value).toBe('');
    act(() => avisarRegistro?.({ correo: CORREO }, 'registro'));
    fireEvent.click(screen.getByRole('button', { name: /Mandar otro código/ }));
    // La cuenta regresiva de 60 s va porque el código se acaba de mandar.
    expect((screen.getByRole('button', { name: 'Mandar otro código en 60 s' }) as HTMLButtonElement).disabled).toBe(true);
    nube().cuenta(CORREO)!.codigoVerificacion = '123123';
    escribir('Código', '123123');
    expect(await screen.findByText('Tu cuenta ya está activa. Escribe tu contraseña para entrar.')).toBeTruthy();
    expect(alEntrarConCorreo).not.toHaveBeenCalled();
    // Con el aviso abre con correo, el correo puesto y la contraseña vacía.
    expect((screen.getByLabelText('Correo') as HTMLInputElement).value).toBe(CORREO);
    expect((screen.getByLabelText('Contraseña') as HTMLInputElement).value).toBe('');
  });

  it('la caja de la contraseña queda vacía al desmontarse el estado del código, también sin usarla', () => {
    const cliente = crearClienteApi({ urlBase: nube().urlBase });
    const { gestor } = armar();
    cleanup();
    const caja = { valor: CONTRASENA };
    const { unmount } = render(
      <ActivarCuenta cliente={cliente} gestor={gestor} correo={CORREO} contrasena={caja} recienEnviado={false} salidas={{ aLogin: () => undefined, alEntrarConCorreo: () => undefined }} />,
    );
    expect(caja.valor).toBe(CONTRASENA);
    unmount();
    expect(caja.valor).toBe('');
  });

  it('reenviar el código muestra el mensaje del servicio y reinicia la cuenta regresiva', async () => {
    cuenta(false);
    armar();
    await entrarConCorreo();
    await screen.findByText('Activa tu cuenta');
    fireEvent.click(screen.getByRole('button', { name: 'Mandar otro código' }));
    expect(await screen.findByText('Si el correo tiene cuenta, te mandamos otro código.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Mandar otro código en 60 s' })).toBeTruthy();
    expect(nube().bandeja().at(-1)).toMatchObject({ para: CORREO });
  });
});

describe('el aviso de la ventana de registro', () => {
  it('desde la recuperación pasa al código con 60 s; de otra ventana o sin correo no hace nada', async () => {
    armar();
    fireEvent.click(screen.getByRole('button', { name: '¿La olvidaste?' }));
    expect(titulo()).toBe('Recuperar contraseña');
    act(() => avisarRegistro?.({ correo: CORREO }, 'main'));
    act(() => avisarRegistro?.({ correo: '' }, 'registro'));
    act(() => avisarRegistro?.('rosa@abarrotes.mx', 'registro'));
    expect(titulo()).toBe('Recuperar contraseña');
    act(() => avisarRegistro?.({ correo: CORREO }, 'registro'));
    expect(titulo()).toBe('Activa tu cuenta');
    expect(screen.getByText(CORREO, { selector: 'strong' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Mandar otro código en 60 s' })).toBeTruthy();
  });

  it('"Crea tu cuenta" abre la ventana; si falla lo dice', async () => {
    const { plataforma } = armar({ abrirRegistro: async () => Promise.reject(new Error('x')) });
    fireEvent.click(screen.getByRole('button', { name: 'Crea tu cuenta' }));
    expect(await screen.findByText('No se pudo abrir la ventana para crear la cuenta. Intenta de nuevo.')).toBeTruthy();
    expect(plataforma.abrirRegistro).toHaveBeenCalledTimes(1);
  });
});

describe('recuperar la contraseña', () => {
  it('con el código del correo termina en login con el aviso y entra con la nueva', async () => {
    cuenta();
    const { alEntrarConCorreo } = armar();
    escribir('Correo', ` ${CORREO} `);
    fireEvent.click(screen.getByRole('button', { name: '¿La olvidaste?' }));
    expect((screen.getByLabelText('Correo') as HTMLInputElement).value).toBe(CORREO);
    fireEvent.click(screen.getByRole('button', { name: 'Mandar código' }));
    expect(await screen.findByText('Crea una contraseña nueva')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Mandar otro código en 60 s' })).toBeTruthy();
    escribir('Código', '000000' === ultimoCodigo() ? '111111' : '000000');
    escribir('Contraseña nueva', 'corta');
    fireEvent.click(screen.getByRole('button', { name: 'Cambiar contraseña' }));
    expect(screen.getByText('La contraseña debe tener al menos 8 caracteres.')).toBeTruthy();
    escribir('Contraseña nueva', 'arroz-y-azucar');
    fireEvent.click(screen.getByRole('button', { name: 'Cambiar contraseña' }));
    expect(await screen.findByText('El código no es correcto. Revisa el último que te mandamos.')).toBeTruthy();
    expect((screen.getByLabelText('Código') as HTMLInputElement).value).toBe('');
    escribir('Código', ultimoCodigo());
    fireEvent.click(screen.getByRole('button', { name: 'Cambiar contraseña' }));
    expect(await screen.findByText('Listo. Entra con tu contraseña nueva.')).toBeTruthy();
    expect(titulo()).toBe('Iniciar sesión');
    escribir('Contraseña', 'arroz-y-azucar');
    fireEvent.click(screen.getByRole('button', { name: 'Entrar' }));
    await waitFor(() => expect(alEntrarConCorreo).toHaveBeenCalled());
  });

  it('con el código de soporte y el WhatsApp entra con la contraseña nueva', async () => {
    cuenta();
    const { alEntrarConCorreo } = armar();
    fireEvent.click(screen.getByRole('button', { name: '¿La olvidaste?' }));
    fireEvent.click(screen.getByRole('button', { name: '¿Ya no tienes tu correo? Tengo un código de Tarvio' }));
    expect(titulo()).toBe('Tengo un código de Tarvio');
    fireEvent.click(screen.getByRole('button', { name: 'Cambiar contraseña y entrar' }));
    expect(screen.getByText('Escribe tu WhatsApp.')).toBeTruthy();
    expect(screen.getByText('El código tiene 6 números.')).toBeTruthy();
    escribir('WhatsApp de tu cuenta', ' 55 1111 2222 ');
    escribir('Código', nube().darCodigoSoporte(CORREO));
    escribir('Contraseña nueva', 'arroz-y-azucar');
    fireEvent.click(screen.getByRole('button', { name: 'Cambiar contraseña y entrar' }));
    await waitFor(() => expect(alEntrarConCorreo).toHaveBeenCalled());
    expect(nube().peticiones.find((p) => p.metodo === 'entrarConCodigoTarvio')?.cuerpo).toMatchObject({ whatsapp: '55 1111 2222' });
  });
});
