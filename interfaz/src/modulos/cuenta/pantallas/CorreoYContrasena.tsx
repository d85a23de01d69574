import { useEffect, useRef, useState, type FormEvent } from 'react';
import { AlertaError, Boton, Campo, CuadroAviso, EncabezadoPantalla, Tarjeta } from '../../../kit';
import { esquemaCodigo, esquemaContrasena, esquemaContrasenaActual, esquemaContrasenaNueva, esquemaCorreo, primerErrorPorCampo, textoErrorNube, type FalloNube } from '../../nube';
import { llamarConAcceso } from '../../sincronizacion';
import type { Contexto } from '../../../contexto';
import { CampoCodigo } from './acceso/comunes';
import { BotonReenviarCodigo } from './acceso/ReenviarCodigo';
import { TarjetaSinSesion, hayErrores, primero, type Errores } from './comun';

const SIN_INTERNET_CORREO = 'Para cambiar tu correo necesitas internet. Revisa la conexión e intenta de nuevo.';
const SIN_INTERNET_CONTRASENA = 'Para cambiar tu contraseña necesitas internet. Revisa la conexión e intenta de nuevo.';

const codigoDe = (e: FalloNube) => (e.tipo === 'rechazo' ? e.codigo : null);

type EstadoCorreo = { tipo: 'cerrado' } | { tipo: 'datos' } | { tipo: 'codigo'; correoNuevo: string };

function TarjetaCorreo({ contexto, alListo }: { contexto: Contexto; alListo: (texto: string) => void }) {
  const [estado, setEstado] = useState<EstadoCorreo>({ tipo: 'cerrado' });
  const [correoNuevo, setCorreoNuevo] = useState('');
  const [contrasena, setContrasena] = useState('');
  const [codigo, setCodigo] = useState('');
  const [errores, setErrores] = useState<Errores>({});
  const [alerta, setAlerta] = useState<string | null>(null);
  const [aviso, setAviso] = useState<string | null>(null);
  const [ocupado, setOcupado] = useState(false);
  // La contraseña para volver a pedir el código vive solo mientras está el estado del código.
  const guardada = useRef<{ correoNuevo: string; contrasena: string } | null>(null);
  useEffect(
    () => () => {
      guardada.current = null;
    },
    [],
  );

  const limpiar = () => {
    guardada.current = null;
    setCorreoNuevo('');
    setContrasena('');
    setCodigo('');
    setErrores({});
    setAlerta(null);
    setAviso(null);
  };
  const cancelar = () => {
    limpiar();
    setEstado({ tipo: 'cerrado' });
  };
  const textoFalla = (e: FalloNube) => (e.tipo === 'sin_conexion' ? SIN_INTERNET_CORREO : textoErrorNube(e));

  async function pedir(datos: { correoNuevo: string; contrasena: string }) {
    return llamarConAcceso(contexto.gestor, (t) => contexto.cliente.solicitarCambioCorreo(t, datos));
  }

  async function mandar(e: FormEvent) {
    e.preventDefault();
    const c = esquemaCorreo.safeParse(correoNuevo);
    const encontrados = { correoNuevo: primero(c), contrasena: primero(esquemaContrasena.safeParse(contrasena)) };
    setErrores(encontrados);
    if (hayErrores(encontrados) || !c.success) return;
    setOcupado(true);
    setAlerta(null);
    const r = await pedir({ correoNuevo: c.data, contrasena });
    setOcupado(false);
    if (r.ok) {
      guardada.current = { correoNuevo: c.data, contrasena };
      setContrasena('');
      setCodigo('');
      setErrores({});
      // El botón de reenvío aparece con el estado del código y empieza a contar.
      setEstado({ tipo: 'codigo', correoNuevo: r.datos.correoNuevo });
      return;
    }
    const porCampo = primerErrorPorCampo(r.error);
    if (codigoDe(r.error) === 'contrasena_incorrecta') setErrores({ contrasena: porCampo.contrasena ?? textoErrorNube(r.error) });
    else if (codigoDe(r.error) === 'correo_igual') setErrores({ correoNuevo: porCampo.correoNuevo ?? textoErrorNube(r.error) });
    else if (Object.keys(porCampo).length > 0) setErrores(porCampo);
    else setAlerta(textoFalla(r.error));
  }

  async function confirmar(e: FormEvent) {
    e.preventDefault();
    const m = primero(esquemaCodigo.safeParse(codigo));
    setErrores({ codigo: m });
    if (m !== undefined) return;
    setOcupado(true);
    setAlerta(null);
    const r = await llamarConAcceso(contexto.gestor, (t) => contexto.cliente.confirmarCambioCorreo(t, { codigo }));
    setOcupado(false);
    if (r.ok) {
      await contexto.gestor.actualizarCorreo(r.datos.correo);
      limpiar();
      setEstado({ tipo: 'cerrado' });
      alListo(`Listo. Desde ahora entras con ${r.datos.correo}.${r.datos.sesionesCerradas > 0 ? ' En tus otras computadoras tendrás que volver a entrar.' : ''}`);
      return;
    }
    const porCampo = primerErrorPorCampo(r.error);
    if (codigoDe(r.error) === 'codigo_invalido') {
      setErrores({ codigo: porCampo.codigo ?? textoErrorNube(r.error) });
      setCodigo('');
    } else if (codigoDe(r.error) === 'correo_en_uso') {
      guardada.current = null;
      setEstado({ tipo: 'datos' });
      setErrores({ correoNuevo: porCampo.correoNuevo ?? textoErrorNube(r.error) });
    } else setAlerta(textoFalla(r.error));
  }

  async function reenviar(): Promise<boolean> {
    const datos = guardada.current;
    if (!datos) return false;
    setOcupado(true);
    const r = await pedir(datos);
    setOcupado(false);
    if (r.ok) {
      setAviso('Te mandamos otro código.');
      setAlerta(null);
    } else setAlerta(textoFalla(r.error));
    return r.ok;
  }

  if (estado.tipo === 'cerrado') {
    return (
      <Tarjeta titulo="Correo" subtitulo="Con él entras a Quelma y recuperas tu contraseña. Para cambiarlo necesitas internet.">
        <div className="cuenta-acciones">
          <Boton variante="secundario" onClick={() => setEstado({ tipo: 'datos' })}>
            Cambiar mi correo…
          </Boton>
        </div>
      </Tarjeta>
    );
  }
  if (estado.tipo === 'datos') {
    return (
      <Tarjeta titulo="Cambiar mi correo" subtitulo="Te mandaremos un código al correo nuevo para comprobar que lo escribiste bien.">
        <form className="cuenta-formulario" onSubmit={(e) => void mandar(e)} noValidate data-cuenta="correo-datos">
          {alerta !== null && <AlertaError>{alerta}</AlertaError>}
          <Campo etiqueta="Correo nuevo" type="email" name="correoNuevo" value={correoNuevo} onChange={(e) => setCorreoNuevo(e.target.value)} error={errores.correoNuevo} />
          <Campo etiqueta="Tu contraseña" type="password" name="contrasena" value={contrasena} onChange={(e) => setContrasena(e.target.value)} error={errores.contrasena} />
          <div className="cuenta-acciones">
            <Boton type="submit" ocupado={ocupado}>
              {ocupado ? 'Mandando…' : 'Mandar código'}
            </Boton>
            <Boton variante="secundario" onClick={cancelar}>
              Cancelar
            </Boton>
          </div>
        </form>
      </Tarjeta>
    );
  }
  return (
    <Tarjeta
      titulo="Escribe el código"
      subtitulo={
        <>
          Te mandamos un código de 6 números a <strong>{estado.correoNuevo}</strong>. Si no lo ves, revisa la carpeta de spam. Si ese correo ya tiene otra
          cuenta de Quelma, el código no llega: usa otro correo.
        </>
      }
    >
      <form className="cuenta-formulario" onSubmit={(e) => void confirmar(e)} noValidate data-cuenta="correo-codigo">
        {aviso !== null && <CuadroAviso tono="verde">{aviso}</CuadroAviso>}
        {alerta !== null && <AlertaError>{alerta}</AlertaError>}
        <CampoCodigo etiqueta="Código" name="codigo" valor={codigo} alCambiar={setCodigo} error={errores.codigo} />
        <div className="cuenta-acciones">
          <Boton type="submit" ocupado={ocupado}>
            {ocupado ? 'Cambiando…' : 'Cambiar correo'}
          </Boton>
          <BotonReenviarCodigo recienEnviado deshabilitado={ocupado} reenviar={reenviar} />
          <Boton variante="secundario" onClick={cancelar}>
            Cancelar
          </Boton>
        </div>
      </form>
    </Tarjeta>
  );
}

function TarjetaContrasena({ contexto, alListo }: { contexto: Contexto; alListo: (texto: string) => void }) {
  const [abierta, setAbierta] = useState(false);
  const [actual, setActual] = useState('');
  const [nueva, setNueva] = useState('');
  const [repetida, setRepetida] = useState('');
  const [errores, setErrores] = useState<Errores>({});
  const [alerta, setAlerta] = useState<string | null>(null);
  const [ocupado, setOcupado] = useState(false);

  const cerrar = () => {
    setActual('');
    setNueva('');
    setRepetida('');
    setErrores({});
    setAlerta(null);
    setAbierta(false);
  };

  async function cambiar(e: FormEvent) {
    e.preventDefault();
    const encontrados: Errores = {
      contrasenaActual: primero(esquemaContrasenaActual.safeParse(actual)),
      contrasenaNueva: primero(esquemaContrasenaNueva.safeParse(nueva)),
    };
    if (!hayErrores(encontrados) && repetida !== nueva) encontrados.repetida = 'No es igual a la contraseña nueva.';
    if (!hayErrores(encontrados) && nueva === actual) encontrados.contrasenaNueva = 'Escribe una contraseña distinta a la de ahora.';
    setErrores(encontrados);
    if (hayErrores(encontrados)) return;
    setOcupado(true);
    setAlerta(null);
    const r = await llamarConAcceso(contexto.gestor, (t) => contexto.cliente.cambiarContrasena(t, { contrasenaActual: actual, contrasenaNueva: nueva }));
    setOcupado(false);
    if (r.ok) {
      cerrar();
      alListo(r.datos.sesionesCerradas > 0 ? 'Listo. Tu contraseña cambió. En tus otras computadoras tendrás que volver a entrar.' : 'Listo. Tu contraseña cambió.');
      return;
    }
    const porCampo = primerErrorPorCampo(r.error);
    if (codigoDe(r.error) === 'contrasena_incorrecta') setErrores({ contrasenaActual: porCampo.contrasenaActual ?? textoErrorNube(r.error) });
    else if (codigoDe(r.error) === 'contrasena_igual') setErrores({ contrasenaNueva: porCampo.contrasenaNueva ?? textoErrorNube(r.error) });
    else if (Object.keys(porCampo).length > 0) setErrores(porCampo);
    else setAlerta(r.error.tipo === 'sin_conexion' ? SIN_INTERNET_CONTRASENA : textoErrorNube(r.error));
  }

  if (!abierta) {
    return (
      <Tarjeta titulo="Contraseña" subtitulo="Es la que usas para entrar con tu correo. Para cambiarla necesitas internet.">
        <div className="cuenta-acciones">
          <Boton variante="secundario" onClick={() => setAbierta(true)}>
            Cambiar mi contraseña…
          </Boton>
        </div>
      </Tarjeta>
    );
  }
  return (
    <Tarjeta titulo="Cambiar mi contraseña">
      <form className="cuenta-formulario" onSubmit={(e) => void cambiar(e)} noValidate data-cuenta="contrasena">
        {alerta !== null && <AlertaError>{alerta}</AlertaError>}
        <Campo etiqueta="Contraseña de ahora" type="password" name="contrasenaActual" value={actual} onChange={(e) => setActual(e.target.value)} error={errores.contrasenaActual} />
        <Campo
          etiqueta="Contraseña nueva"
          type="password"
          name="contrasenaNueva"
          autoComplete="new-password"
          ayuda="Al menos 8 caracteres."
          value={nueva}
          onChange={(e) => setNueva(e.target.value)}
          error={errores.contrasenaNueva}
        />
        <Campo etiqueta="Escribe otra vez la contraseña nueva" type="password" name="repetida" value={repetida} onChange={(e) => setRepetida(e.target.value)} error={errores.repetida} />
        <div className="cuenta-acciones">
          <Boton type="submit" ocupado={ocupado}>
            {ocupado ? 'Cambiando…' : 'Cambiar contraseña'}
          </Boton>
          <Boton variante="secundario" onClick={cerrar}>
            Cancelar
          </Boton>
        </div>
      </form>
    </Tarjeta>
  );
}

export function PantallaCorreoYContrasena({ contexto }: { contexto: Contexto }) {
  const [listo, setListo] = useState<string | null>(null);
  return (
    <EncabezadoPantalla titulo="Correo y contraseña">
      <div className="cuenta-pantalla">
        {!contexto.haySesionEquipo ? (
          <TarjetaSinSesion contexto={contexto} />
        ) : (
          <>
            {listo !== null && <CuadroAviso tono="verde">{listo}</CuadroAviso>}
            <TarjetaCorreo contexto={contexto} alListo={setListo} />
            <TarjetaContrasena contexto={contexto} alListo={setListo} />
          </>
        )}
      </div>
    </EncabezadoPantalla>
  );
}
