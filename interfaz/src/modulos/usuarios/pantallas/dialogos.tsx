// Diálogos de la lista de usuarios: alta, rol, nombre, PIN y baja, y la
// tarjeta con que quien entró define su propio PIN.
import { useId, useState } from 'react';
import type { FormEvent, ReactNode } from 'react';
import {
  AlertaError,
  Boton,
  BotonesFormulario,
  Campo,
  CampoPin,
  CuadroAviso,
  ErrorCampo,
  Tarjeta,
  Ventana,
  VentanaConfirmar,
  claseSelector,
  envioFormulario,
} from '../../../kit';
import { LARGO_NOMBRE_USUARIO } from '../guardias';
import { anularUsuario, cambiarNombreUsuario, cambiarRolUsuario, crearUsuario, definirPin, restablecerPin } from '../operaciones';
import type { RolListado, UsuarioListado } from '../tipos';
import type { Contexto } from '../../../contexto';
import { dependenciasUsuarios } from '../dependencias';

const PIN_COMPLETO = /^[0-9]{4}$/;

interface PropsDialogo {
  contexto: Contexto;
  alCerrar: () => void;
  /** Cierra el diálogo con el aviso de lo que se hizo. */
  alTerminar: (aviso: string) => void;
}

/** Selector de rol con el aviso "Elige un rol" que no se puede elegir. */
function SelectorRol({ roles, valor, alCambiar }: { roles: readonly RolListado[]; valor: string; alCambiar: (v: string) => void }) {
  const id = `rol-${useId()}`;
  return (
    <div className="campo">
      <div className="campo-cabeza">
        <label htmlFor={id} className="campo-etiqueta">
          Rol
        </label>
      </div>
      <select id={id} className={claseSelector} value={valor} onChange={(e) => alCambiar(e.target.value)}>
        <option value="" disabled>
          Elige un rol
        </option>
        {roles.map((r) => (
          <option key={r.id} value={r.id}>
            {r.nombre}
          </option>
        ))}
      </select>
    </div>
  );
}

function Formulario({ enviar, children }: { enviar: (e: FormEvent) => Promise<void>; children?: ReactNode }) {
  return (
    <form onSubmit={(e) => void enviar(e)} noValidate>
      {children}
    </form>
  );
}

export function DialogoNuevoUsuario({ contexto, roles, alCerrar, alTerminar }: PropsDialogo & { roles: readonly RolListado[] }) {
  const [nombre, setNombre] = useState('');
  const [rolId, setRolId] = useState('');
  const [pin, setPin] = useState('');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    await crearUsuario({ ...contexto.accion, nombre, rolId, pin }, dependenciasUsuarios(contexto.adaptador));
    alTerminar(`Listo. ${nombre.trim()} ya puede entrar con su PIN.`);
  });
  const listo = nombre.trim() !== '' && rolId !== '' && PIN_COMPLETO.test(pin);
  return (
    <Ventana titulo="Nuevo usuario" pagina alCerrar={alCerrar}>
      <Formulario enviar={enviar}>
        <Campo etiqueta="Nombre" autoFocus value={nombre} maxLength={LARGO_NOMBRE_USUARIO} onChange={(e) => setNombre(e.target.value)} />
        <SelectorRol roles={roles} valor={rolId} alCambiar={setRolId} />
        <CampoPin etiqueta="PIN" valor={pin} alCambiar={setPin} />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Crear usuario" ocupado={ocupado} deshabilitado={!listo} alCancelar={alCerrar} />
      </Formulario>
    </Ventana>
  );
}

type PropsDeUsuario = PropsDialogo & { usuario: UsuarioListado };

export function DialogoCambiarRol({ contexto, usuario, roles, alCerrar, alTerminar }: PropsDeUsuario & { roles: readonly RolListado[] }) {
  const actual = usuario.rolId ?? '';
  const [rolId, setRolId] = useState(roles.some((r) => r.id === actual) ? actual : '');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    await cambiarRolUsuario({ ...contexto.accion, usuarioId: usuario.id, rolId }, dependenciasUsuarios(contexto.adaptador));
    alTerminar(`Listo. El cambio aplica cuando ${usuario.nombre} vuelva a entrar.`);
  });
  return (
    <Ventana titulo={`Cambiar el rol de ${usuario.nombre}`} alCerrar={alCerrar}>
      <Formulario enviar={enviar}>
        <SelectorRol roles={roles} valor={rolId} alCambiar={setRolId} />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Guardar rol" ocupado={ocupado} deshabilitado={rolId === '' || rolId === actual} alCancelar={alCerrar} />
      </Formulario>
    </Ventana>
  );
}

export function DialogoCambiarNombre({ contexto, usuario, alCerrar, alTerminar }: PropsDeUsuario) {
  const [nombre, setNombre] = useState(usuario.nombre);
  const { error, ocupado, enviar } = envioFormulario(async () => {
    await cambiarNombreUsuario({ ...contexto.accion, usuarioId: usuario.id, nombre }, dependenciasUsuarios(contexto.adaptador));
    alTerminar(`Listo. Ahora se llama ${nombre.trim()}.`);
  });
  const limpio = nombre.trim();
  return (
    <Ventana titulo={`Cambiar el nombre de ${usuario.nombre}`} alCerrar={alCerrar}>
      <Formulario enviar={enviar}>
        <Campo
          etiqueta="Nombre"
          ayuda="Así sale en la terminal, en los tickets y en Actividad."
          autoFocus
          value={nombre}
          maxLength={LARGO_NOMBRE_USUARIO}
          onChange={(e) => setNombre(e.target.value)}
        />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario
          texto="Guardar nombre"
          ocupado={ocupado}
          deshabilitado={limpio === '' || limpio === usuario.nombre.trim()}
          alCancelar={alCerrar}
        />
      </Formulario>
    </Ventana>
  );
}

export function DialogoCambiarPin({ contexto, usuario, alCerrar, alTerminar }: PropsDeUsuario) {
  const [pin, setPin] = useState('');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    await restablecerPin({ ...contexto.accion, usuarioId: usuario.id, pin }, dependenciasUsuarios(contexto.adaptador));
    alTerminar(`Listo. ${usuario.nombre} ya puede entrar con su PIN nuevo.`);
  });
  return (
    <Ventana titulo={`Cambiar el PIN de ${usuario.nombre}`} alCerrar={alCerrar}>
      <Formulario enviar={enviar}>
        <CampoPin etiqueta="PIN nuevo" autoFocus valor={pin} alCambiar={setPin} />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Guardar PIN" ocupado={ocupado} deshabilitado={!PIN_COMPLETO.test(pin)} alCancelar={alCerrar} />
      </Formulario>
    </Ventana>
  );
}

/** Confirmación de una baja con su motivo; la usan usuarios y roles. */
export function ConfirmarBaja({
  titulo,
  texto,
  accion,
  alCerrar,
}: {
  titulo: string;
  texto?: string;
  accion: (motivo: string) => Promise<void>;
  alCerrar: () => void;
}) {
  const [motivo, setMotivo] = useState('');
  const { error, ocupado, enviar } = envioFormulario(() => accion(motivo));
  return (
    <VentanaConfirmar titulo={titulo} subtitulo={texto} alCerrar={alCerrar}>
      <Formulario enviar={enviar}>
        <Campo etiqueta="Motivo" autoFocus value={motivo} onChange={(e) => setMotivo(e.target.value)} />
        {error && <AlertaError>{error}</AlertaError>}
        <BotonesFormulario texto="Dar de baja" peligro ocupado={ocupado} deshabilitado={motivo.trim() === ''} alCancelar={alCerrar} />
      </Formulario>
    </VentanaConfirmar>
  );
}

export function DialogoBajaUsuario({ contexto, usuario, alCerrar, alTerminar }: PropsDeUsuario) {
  return (
    <ConfirmarBaja
      titulo={`¿Dar de baja a ${usuario.nombre}?`}
      texto="Ya no podrá entrar. Sus ventas y movimientos se conservan."
      alCerrar={alCerrar}
      accion={async (motivo) => {
        await anularUsuario({ ...contexto.accion, usuarioId: usuario.id, motivo }, dependenciasUsuarios(contexto.adaptador));
        alTerminar(`Listo. ${usuario.nombre} ya no puede entrar.`);
      }}
    />
  );
}

/** Tarjeta del PIN propio: "PIN nuevo" y "Guardar PIN". */
export function TarjetaDefinirPin({
  contexto,
  titulo,
  aviso,
  alGuardar,
}: {
  contexto: Contexto;
  titulo: string;
  aviso?: string;
  alGuardar: () => void;
}) {
  const [pin, setPin] = useState('');
  const [hecho, setHecho] = useState(false);
  const { error, ocupado, enviar } = envioFormulario(async () => {
    await definirPin({ ...contexto.accion, pin }, dependenciasUsuarios(contexto.adaptador));
    setPin('');
    setHecho(true);
    alGuardar();
  });
  return (
    <Tarjeta titulo={titulo}>
      {aviso !== undefined && <CuadroAviso tono="azul">{aviso}</CuadroAviso>}
      <form
        className="usuarios-pin-propio"
        noValidate
        onSubmit={(e) => {
          setHecho(false);
          void enviar(e);
        }}
      >
        <CampoPin etiqueta="PIN nuevo" valor={pin} alCambiar={setPin} />
        <ErrorCampo>{error}</ErrorCampo>
        {hecho && !error && <p role="status">Listo. Tu PIN quedó guardado.</p>}
        <Boton type="submit" ocupado={ocupado} disabled={!PIN_COMPLETO.test(pin)}>
          Guardar PIN
        </Boton>
      </form>
    </Tarjeta>
  );
}
