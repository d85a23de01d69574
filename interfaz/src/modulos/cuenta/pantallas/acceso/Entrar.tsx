// El estado `login`: con PIN (el personal) o con correo (el dueño).
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { AlertaError, Boton, CuadroAviso, Campo, Segmentos } from '../../../../kit';
import { iniciales } from '../../../../nucleo';
import { esquemaContrasena, esquemaCorreo, primerErrorPorCampo, textoErrorNube } from '../../../nube';
import type { GestorSesion } from '../../../sincronizacion';
import type { UsuarioConPin } from '../acceso';
import { usarOcupado } from './comunes';

type Modo = 'pin' | 'correo';

export interface PropsEntrar {
  gestor: GestorSesion;
  usuarios: UsuarioConPin[];
  alEntrarConPin: (usuarioId: string, pin: string) => Promise<string | null>;
  alEntrarConCorreo: () => void;
  correo?: string;
  aviso?: string;
  error?: string;
  /** Correo sin verificar: al código con la contraseña para entrar después. */
  aCodigo: (correo: string, contrasena: string) => void;
  aRecuperar: (correo: string) => void;
}

const primero = (r: { success: boolean; error?: { issues: { message: string }[] } }) => (r.success ? undefined : r.error?.issues[0]?.message);

function ModoPin({ usuarios, alEntrar }: { usuarios: UsuarioConPin[]; alEntrar: PropsEntrar['alEntrarConPin'] }) {
  const [elegido, setElegido] = useState(usuarios[0]?.id ?? '');
  const [pin, setPin] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [revisando, correr] = usarOcupado();
  const usuario = usuarios.find((u) => u.id === elegido);

  const poner = (d: string) => setPin((p) => (p.length >= 4 ? p : p + d));
  const entrar = () => {
    if (pin.length !== 4 || !usuario) return;
    void correr(async () => {
      const falla = await alEntrar(usuario.id, pin);
      if (falla !== null) {
        setError(falla);
        setPin('');
      }
    });
  };
  // Las teclas físicas valen en toda la ventana mientras se ve el PIN (salvo dentro de un campo).
  const alTecla = useRef<(e: KeyboardEvent) => void>(() => undefined);
  alTecla.current = (e: KeyboardEvent) => {
    const destino = e.target as HTMLElement | null;
    if (destino && (destino.tagName === 'INPUT' || destino.tagName === 'TEXTAREA' || destino.isContentEditable)) return;
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    if (/^[0-9]$/.test(e.key)) {
      e.preventDefault();
      poner(e.key);
    } else if (e.key === 'Backspace') {
      e.preventDefault();
      setPin((p) => p.slice(0, -1));
    } else if (e.key === 'Enter') {
      e.preventDefault();
      entrar();
    }
  };
  useEffect(() => {
    const escuchar = (e: KeyboardEvent) => alTecla.current(e);
    window.addEventListener('keydown', escuchar);
    return () => window.removeEventListener('keydown', escuchar);
  }, []);

  if (usuarios.length === 0) {
    return <p>Todavía no hay usuarios con PIN en este equipo. Por ahora, el dueño entra con su correo.</p>;
  }

  return (
    <div className="acceso-pin" data-acceso="pin">
      <p className="acceso-pregunta">¿Quién eres?</p>
      <div className="acceso-usuarios" role="radiogroup" aria-label="¿Quién eres?">
        {usuarios.map((u) => (
          <button
            key={u.id}
            type="button"
            role="radio"
            aria-checked={u.id === elegido}
            className={['acceso-usuario', u.id === elegido && 'acceso-usuario-elegido'].filter(Boolean).join(' ')}
            onClick={() => {
              setElegido(u.id);
              setPin('');
              setError(null);
            }}
          >
            {usuarios.length <= 3 && (
              <span className="avatar" aria-hidden="true">
                {iniciales(u.nombre)}
              </span>
            )}
            <span className="acceso-usuario-nombre">{u.nombre}</span>
            <span className="acceso-usuario-rol">{u.rolNombre}</span>
          </button>
        ))}
      </div>
      <p className="acceso-pin-de">
        PIN de <strong>{usuario?.nombre}</strong>
      </p>
      <div className="acceso-puntos" aria-label={`${pin.length} de 4 números`}>
        {[0, 1, 2, 3].map((i) => (
          <span key={i} className={['acceso-punto', i < pin.length && 'acceso-punto-lleno'].filter(Boolean).join(' ')} />
        ))}
      </div>
      {error !== null && <AlertaError>{error}</AlertaError>}
      <div className="acceso-teclado">
        {['1', '2', '3', '4', '5', '6', '7', '8', '9'].map((d) => (
          <button key={d} type="button" className="acceso-tecla" onClick={() => poner(d)}>
            {d}
          </button>
        ))}
        <button type="button" className="acceso-tecla" onClick={() => setPin((p) => p.slice(0, -1))}>
          Borrar
        </button>
        <button type="button" className="acceso-tecla" onClick={() => poner('0')}>
          0
        </button>
        <button type="button" className="acceso-tecla" title="Borrar todo el PIN" onClick={() => setPin('')}>
          Limpiar
        </button>
      </div>
      <Boton onClick={entrar} disabled={pin.length !== 4} ocupado={revisando}>
        Entrar
      </Boton>
      <p className="acceso-nota">¿Olvidaste tu PIN? Pídele al dueño que lo restablezca.</p>
    </div>
  );
}

function ModoCorreo(props: PropsEntrar) {
  const { gestor, alEntrarConCorreo, aCodigo, aRecuperar } = props;
  const [correo, setCorreo] = useState(props.correo ?? '');
  const [contrasena, setContrasena] = useState('');
  const [errores, setErrores] = useState<Record<string, string | undefined>>({});
  const [error, setError] = useState<string | null>(props.error ?? null);
  const [entrando, correr] = usarOcupado();

  const enviar = (e: FormEvent) => {
    e.preventDefault();
    const encontrados = {
      correo: primero(esquemaCorreo.safeParse(correo)),
      contrasena: primero(esquemaContrasena.safeParse(contrasena)),
    };
    setErrores(encontrados);
    if (encontrados.correo !== undefined || encontrados.contrasena !== undefined) return;
    void correr(async () => {
      const limpio = correo.trim();
      const r = await gestor.iniciarSesion(limpio, contrasena);
      if (r.ok) {
        alEntrarConCorreo();
        return;
      }
      if (r.error.tipo === 'rechazo' && r.error.codigo === 'correo_sin_verificar') {
        aCodigo(limpio, contrasena);
        return;
      }
      const porCampo = primerErrorPorCampo(r.error);
      if (Object.keys(porCampo).length > 0) {
        setErrores(porCampo);
        setError(null);
        return;
      }
      setError(textoErrorNube(r.error, 'entrar'));
    });
  };

  return (
    <form className="acceso-formulario" onSubmit={enviar} noValidate data-acceso="correo">
      {props.aviso !== undefined && <CuadroAviso tono="verde">{props.aviso}</CuadroAviso>}
      {error !== null && <AlertaError>{error}</AlertaError>}
      <Campo
        etiqueta="Correo"
        type="email"
        name="correo"
        placeholder="tu.correo@ejemplo.mx"
        autoFocus={correo === ''}
        value={correo}
        onChange={(e) => setCorreo(e.target.value)}
        error={errores.correo}
      />
      <Campo
        etiqueta="Contraseña"
        type="password"
        name="contrasena"
        autoComplete="current-password"
        autoFocus={correo !== ''}
        value={contrasena}
        onChange={(e) => setContrasena(e.target.value)}
        error={errores.contrasena}
        accionEtiqueta={
          <button type="button" className="enlace" onClick={() => aRecuperar(correo.trim())}>
            ¿La olvidaste?
          </button>
        }
      />
      <Boton type="submit" ocupado={entrando}>
        {entrando ? 'Entrando…' : 'Entrar'}
      </Boton>
    </form>
  );
}

export function primerModo(usuarios: readonly UsuarioConPin[], estado: { correo?: string; aviso?: string; error?: string }): Modo {
  const traeAlgo = estado.correo !== undefined || estado.aviso !== undefined || estado.error !== undefined;
  return usuarios.length > 0 && !traeAlgo ? 'pin' : 'correo';
}

export function Entrar(props: PropsEntrar & { alCambiarModo: (modo: Modo) => void; modo: Modo }) {
  return props.modo === 'pin' ? <ModoPin usuarios={props.usuarios} alEntrar={props.alEntrarConPin} /> : <ModoCorreo {...props} />;
}

export function SelectorModo({ modo, alCambiar }: { modo: Modo; alCambiar: (m: Modo) => void }) {
  return (
    <Segmentos
      etiqueta="Forma de entrar"
      valor={modo}
      alCambiar={alCambiar}
      opciones={[
        { valor: 'pin', texto: 'Con PIN' },
        { valor: 'correo', texto: 'Con correo' },
      ]}
    />
  );
}
