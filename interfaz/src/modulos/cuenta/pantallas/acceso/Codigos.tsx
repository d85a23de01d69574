// Los estados con código: activar la cuenta, pedir y usar el código de
// recuperación, y entrar con el código de soporte y el WhatsApp.
import { useEffect, useState, type FormEvent } from 'react';
import { AlertaError, Boton, Campo, CuadroAviso } from '../../../../kit';
import {
  esquemaCodigo,
  esquemaContrasenaNueva,
  esquemaCorreo,
  esquemaWhatsapp,
  primerErrorPorCampo,
  textoErrorNube,
  type ClienteApi,
  type FalloNube,
  type ResultadoApi,
} from '../../../nube';
import type { GestorSesion } from '../../../sincronizacion';
import { CampoCodigo, usarOcupado } from './comunes';
import { BotonReenviarCodigo } from './ReenviarCodigo';

export const AVISO_CUENTA_ACTIVA = 'Tu cuenta ya está activa. Escribe tu contraseña para entrar.';
export const AVISO_CONTRASENA_NUEVA = 'Listo. Entra con tu contraseña nueva.';
const MENSAJE_CODIGO = 'El código tiene 6 números.';

type Errores = Record<string, string | undefined>;
const primero = (r: { success: boolean; error?: { issues: { message: string }[] } }) => (r.success ? undefined : r.error?.issues[0]?.message);

/** Lo que muestra un reenvío: el aviso del servicio o su falla; responde si salió. */
function avisoDeReenvio(setAviso: (t: string) => void, setError: (t: string | null) => void) {
  return (r: ResultadoApi<string, FalloNube>): boolean => {
    if (r.ok) {
      setAviso(r.datos);
      setError(null);
    } else setError(textoErrorNube(r.error));
    return r.ok;
  };
}

export interface Salidas {
  aLogin: (estado: { correo?: string; aviso?: string; error?: string }) => void;
  alEntrarConCorreo: () => void;
}

/** `codigo`: activar la cuenta; con la contraseña conocida entra solo al terminar. */
export function ActivarCuenta({
  cliente,
  gestor,
  correo,
  contrasena,
  recienEnviado,
  salidas,
}: {
  cliente: ClienteApi;
  gestor: GestorSesion;
  correo: string;
  contrasena: { valor: string } | null;
  recienEnviado: boolean;
  salidas: Salidas;
}) {
  const [codigo, setCodigo] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [errorCodigo, setErrorCodigo] = useState<string | undefined>();
  const [aviso, setAviso] = useState<string | null>(null);
  const avisar = avisoDeReenvio(setAviso, setError);
  const [revisando, correr] = usarOcupado();

  // La contraseña guardada para entrar tras verificar se borra al salir de este estado.
  useEffect(
    () => () => {
      if (contrasena) contrasena.valor = '';
    },
    [contrasena],
  );

  const enviar = (valor: string) => {
    if (valor.length !== 6) {
      setErrorCodigo(MENSAJE_CODIGO);
      return;
    }
    setErrorCodigo(undefined);
    void correr(async () => {
      const r = await cliente.verificarCorreo({ correo, codigo: valor });
      if (!r.ok) {
        setError(textoErrorNube(r.error));
        setCodigo('');
        return;
      }
      const conocida = contrasena?.valor ?? '';
      if (conocida !== '') {
        const entrada = await gestor.iniciarSesion(correo, conocida);
        if (contrasena) contrasena.valor = '';
        if (entrada.ok) {
          salidas.alEntrarConCorreo();
          return;
        }
      }
      salidas.aLogin({ correo, aviso: AVISO_CUENTA_ACTIVA });
    });
  };

  return (
    <form
      className="acceso-formulario"
      noValidate
      data-acceso="codigo"
      onSubmit={(e: FormEvent) => {
        e.preventDefault();
        enviar(codigo);
      }}
    >
      {aviso !== null && <CuadroAviso tono="verde">{aviso}</CuadroAviso>}
      {error !== null && <AlertaError>{error}</AlertaError>}
      <CampoCodigo
        etiqueta="Código"
        name="codigo"
        autoFocus
        valor={codigo}
        error={errorCodigo}
        alCambiar={(v) => {
          setCodigo(v);
          // El sexto número manda el código solo.
          if (v.length === 6 && codigo.length !== 6) enviar(v);
        }}
      />
      <Boton type="submit" ocupado={revisando}>
        {revisando ? 'Revisando…' : 'Activar cuenta'}
      </Boton>
      <BotonReenviarCodigo recienEnviado={recienEnviado} reenviar={async () => avisar(await cliente.reenviarCodigo({ correo }))} />
      <p className="acceso-nota">
        ¿No te llega? Si ya tenías una cuenta de Quelma con este correo, regresa e inicia sesión o recupera tu contraseña.
      </p>
    </form>
  );
}

/** `recuperar`: pide el código para una contraseña nueva. */
export function PedirRecuperacion({
  cliente,
  correo: inicial,
  aContrasenaNueva,
  aCodigoTarvio,
}: {
  cliente: ClienteApi;
  correo: string;
  aContrasenaNueva: (correo: string) => void;
  aCodigoTarvio: (correo: string) => void;
}) {
  const [correo, setCorreo] = useState(inicial);
  const [errorCorreo, setErrorCorreo] = useState<string | undefined>();
  const [error, setError] = useState<string | null>(null);
  const [mandando, correr] = usarOcupado();

  const enviar = (e: FormEvent) => {
    e.preventDefault();
    const r = esquemaCorreo.safeParse(correo);
    setErrorCorreo(primero(r));
    if (!r.success) return;
    void correr(async () => {
      const respuesta = await cliente.solicitarRecuperacion({ correo: r.data });
      if (respuesta.ok) {
        aContrasenaNueva(r.data);
        return;
      }
      const porCampo = primerErrorPorCampo(respuesta.error);
      if (porCampo.correo !== undefined) setErrorCorreo(porCampo.correo);
      else setError(textoErrorNube(respuesta.error));
    });
  };

  return (
    <form className="acceso-formulario" onSubmit={enviar} noValidate data-acceso="recuperar">
      {error !== null && <AlertaError>{error}</AlertaError>}
      <Campo etiqueta="Correo" type="email" name="correo" autoFocus value={correo} onChange={(e) => setCorreo(e.target.value)} error={errorCorreo} />
      <Boton type="submit" ocupado={mandando}>
        {mandando ? 'Mandando…' : 'Mandar código'}
      </Boton>
      <button type="button" className="enlace" onClick={() => aCodigoTarvio(correo.trim())}>
        ¿Ya no tienes tu correo? Tengo un código de Tarvio
      </button>
    </form>
  );
}

/** `contrasena_nueva`: el código del correo y la contraseña nueva. */
export function ContrasenaNueva({ cliente, correo, salidas }: { cliente: ClienteApi; correo: string; salidas: Salidas }) {
  const [codigo, setCodigo] = useState('');
  const [contrasena, setContrasena] = useState('');
  const [errores, setErrores] = useState<Errores>({});
  const [error, setError] = useState<string | null>(null);
  const [aviso, setAviso] = useState<string | null>(null);
  const avisar = avisoDeReenvio(setAviso, setError);
  const [cambiando, correr] = usarOcupado();

  const enviar = (e: FormEvent) => {
    e.preventDefault();
    const encontrados = {
      correo: primero(esquemaCorreo.safeParse(correo)),
      codigo: primero(esquemaCodigo.safeParse(codigo)),
      contrasenaNueva: primero(esquemaContrasenaNueva.safeParse(contrasena)),
    };
    setErrores(encontrados);
    if (Object.values(encontrados).some((m) => m !== undefined)) return;
    void correr(async () => {
      const r = await cliente.confirmarRecuperacion({ correo, codigo, contrasenaNueva: contrasena });
      if (r.ok) {
        salidas.aLogin({ correo, aviso: AVISO_CONTRASENA_NUEVA });
        return;
      }
      const porCampo = primerErrorPorCampo(r.error);
      if (Object.keys(porCampo).length > 0) {
        setErrores(porCampo);
        setError(null);
      } else setError(textoErrorNube(r.error));
      if (r.error.tipo === 'rechazo') setCodigo('');
    });
  };

  return (
    <form className="acceso-formulario" onSubmit={enviar} noValidate data-acceso="contrasena_nueva">
      {aviso !== null && <CuadroAviso tono="verde">{aviso}</CuadroAviso>}
      {error !== null && <AlertaError>{error}</AlertaError>}
      <CampoCodigo etiqueta="Código" name="codigo" autoFocus valor={codigo} alCambiar={setCodigo} error={errores.codigo} />
      <Campo
        etiqueta="Contraseña nueva"
        type="password"
        name="contrasenaNueva"
        autoComplete="new-password"
        ayuda="Al menos 8 caracteres."
        value={contrasena}
        onChange={(e) => setContrasena(e.target.value)}
        error={errores.contrasenaNueva}
      />
      <Boton type="submit" ocupado={cambiando}>
        {cambiando ? 'Cambiando…' : 'Cambiar contraseña'}
      </Boton>
      <BotonReenviarCodigo recienEnviado reenviar={async () => avisar(await cliente.solicitarRecuperacion({ correo }))} />
    </form>
  );
}

/** `codigo_tarvio`: el WhatsApp de la cuenta, el código de soporte y la contraseña nueva. */
export function CodigoSoporte({ cliente, gestor, salidas }: { cliente: ClienteApi; gestor: GestorSesion; salidas: Salidas }) {
  const [whatsapp, setWhatsapp] = useState('');
  const [codigo, setCodigo] = useState('');
  const [contrasena, setContrasena] = useState('');
  const [errores, setErrores] = useState<Errores>({});
  const [error, setError] = useState<string | null>(null);
  const [entrando, correr] = usarOcupado();

  const enviar = (e: FormEvent) => {
    e.preventDefault();
    const w = esquemaWhatsapp.safeParse(whatsapp);
    const encontrados = {
      whatsapp: primero(w),
      codigo: primero(esquemaCodigo.safeParse(codigo)),
      contrasenaNueva: primero(esquemaContrasenaNueva.safeParse(contrasena)),
    };
    setErrores(encontrados);
    if (!w.success || Object.values(encontrados).some((m) => m !== undefined)) return;
    void correr(async () => {
      const r = await cliente.entrarConCodigoTarvio({ whatsapp: w.data, codigo, contrasenaNueva: contrasena });
      if (!r.ok) {
        const porCampo = primerErrorPorCampo(r.error);
        if (Object.keys(porCampo).length > 0) {
          setErrores(porCampo);
          setError(null);
        } else setError(textoErrorNube(r.error));
        if (r.error.tipo === 'rechazo') setCodigo('');
        return;
      }
      const entrada = await gestor.iniciarSesion(r.datos.correo, contrasena);
      if (entrada.ok) salidas.alEntrarConCorreo();
      else salidas.aLogin({ correo: r.datos.correo, aviso: AVISO_CONTRASENA_NUEVA });
    });
  };

  return (
    <form className="acceso-formulario" onSubmit={enviar} noValidate data-acceso="codigo_tarvio">
      {error !== null && <AlertaError>{error}</AlertaError>}
      <Campo
        etiqueta="WhatsApp de tu cuenta"
        type="tel"
        inputMode="tel"
        name="whatsapp"
        autoFocus
        ayuda="10 números, el que registraste en tu cuenta."
        value={whatsapp}
        onChange={(e) => setWhatsapp(e.target.value)}
        error={errores.whatsapp}
      />
      <CampoCodigo etiqueta="Código" name="codigo" valor={codigo} alCambiar={setCodigo} error={errores.codigo} />
      <Campo
        etiqueta="Contraseña nueva"
        type="password"
        name="contrasenaNueva"
        autoComplete="new-password"
        ayuda="Al menos 8 caracteres."
        value={contrasena}
        onChange={(e) => setContrasena(e.target.value)}
        error={errores.contrasenaNueva}
      />
      <Boton type="submit" ocupado={entrando}>
        {entrando ? 'Entrando…' : 'Cambiar contraseña y entrar'}
      </Boton>
    </form>
  );
}
