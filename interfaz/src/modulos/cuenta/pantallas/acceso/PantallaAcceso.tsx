// La pantalla de acceso: cinco estados en el marco de acceso. El personal entra
// con su PIN; el dueño con su correo, activa la cuenta con el código que le
// llega y recupera su contraseña. Escucha, mientras se ve, el aviso de la
// ventana de registro con el correo de la cuenta nueva.
import { useContext, useEffect, useState } from 'react';
import { ContadorPasos, MarcoAcceso, PanelRegistro } from '../../../../kit';
import type { PropsPantallaAcceso } from '../acceso';
import { TEXTO_FALLO_ABRIR_REGISTRO } from '../../ventanaRegistro';
import { ActivarCuenta, CodigoSoporte, ContrasenaNueva, PedirRecuperacion, type Salidas } from './Codigos';
import { ContextoPlataformaAcceso } from './comunes';
import { Entrar, SelectorModo, primerModo } from './Entrar';
import './acceso.css';

export type EstadoAcceso =
  | { tipo: 'login'; correo?: string; aviso?: string; error?: string }
  /** La contraseña va en una caja que se vacía al salir del estado. */
  | { tipo: 'codigo'; correo: string; contrasena: { valor: string } | null; recienEnviado: boolean }
  | { tipo: 'recuperar'; correo: string }
  | { tipo: 'codigo_tarvio'; correo: string }
  | { tipo: 'contrasena_nueva'; correo: string };

const ORIGEN_REGISTRO = 'registro';

/** `registro-enviado` vale solo con un correo no vacío y de la ventana de registro. */
export function correoDeRegistro(datos: unknown, origen: string): string | null {
  if (origen !== ORIGEN_REGISTRO || typeof datos !== 'object' || datos === null) return null;
  const correo = (datos as { correo?: unknown }).correo;
  return typeof correo === 'string' && correo.trim() !== '' ? correo.trim() : null;
}

function Volver({ alVolver }: { alVolver: () => void }) {
  return (
    <button type="button" className="enlace" onClick={alVolver}>
      Volver
    </button>
  );
}

export function PantallaAcceso({ gestor, cliente, pin, panel, alEntrarConCorreo }: PropsPantallaAcceso) {
  const plataforma = useContext(ContextoPlataformaAcceso);
  const [estado, setEstado] = useState<EstadoAcceso>({ tipo: 'login' });
  const [modo, setModo] = useState(() => primerModo(pin.usuarios, {}));
  const [version, setVersion] = useState<string | null>(null);

  const aLogin = (datos: { correo?: string; aviso?: string; error?: string }) => {
    setEstado({ tipo: 'login', ...datos });
    setModo(primerModo(pin.usuarios, datos));
  };
  const salidas: Salidas = { aLogin, alEntrarConCorreo };

  useEffect(() => {
    let vivo = true;
    plataforma.version().then(
      (v) => vivo && setVersion(v),
      () => undefined,
    );
    return () => {
      vivo = false;
    };
  }, [plataforma]);

  useEffect(() => {
    let dejar: (() => void) | null = null;
    let vivo = true;
    plataforma
      .escucharRegistroEnviado((datos, origen) => {
        const correo = correoDeRegistro(datos, origen);
        if (correo !== null) setEstado({ tipo: 'codigo', correo, contrasena: null, recienEnviado: true });
      })
      .then(
        (quitar) => {
          if (vivo) dejar = quitar;
          else quitar();
        },
        () => undefined,
      );
    return () => {
      vivo = false;
      dejar?.();
    };
  }, [plataforma]);

  const crearCuenta = () => {
    plataforma.abrirRegistro().catch(() => aLogin({ error: TEXTO_FALLO_ABRIR_REGISTRO }));
  };

  switch (estado.tipo) {
    case 'login': {
      const clave = JSON.stringify([estado.correo, estado.aviso, estado.error]);
      return (
        <MarcoAcceso
          panel={panel}
          titulo="Iniciar sesión"
          subtitulo={modo === 'correo' ? 'El dueño entra con el correo de su cuenta.' : undefined}
          alLadoTitulo={<SelectorModo modo={modo} alCambiar={setModo} />}
          barra={
            <>
              <span>
                ¿Aún no usas Quelma?{' '}
                <button type="button" className="enlace" onClick={crearCuenta}>
                  Crea tu cuenta
                </button>
              </span>
              {version !== null && <span>{`v${version}`}</span>}
            </>
          }
        >
          <Entrar
            key={clave}
            modo={modo}
            alCambiarModo={setModo}
            gestor={gestor}
            usuarios={pin.usuarios}
            alEntrarConPin={pin.alEntrar}
            alEntrarConCorreo={alEntrarConCorreo}
            {...(estado.correo !== undefined ? { correo: estado.correo } : {})}
            {...(estado.aviso !== undefined ? { aviso: estado.aviso } : {})}
            {...(estado.error !== undefined ? { error: estado.error } : {})}
            aCodigo={(correo, contrasena) => setEstado({ tipo: 'codigo', correo, contrasena: { valor: contrasena }, recienEnviado: false })}
            aRecuperar={(correo) => setEstado({ tipo: 'recuperar', correo })}
          />
        </MarcoAcceso>
      );
    }
    case 'codigo':
      return (
        <MarcoAcceso
          panel={<PanelRegistro paso={3} />}
          arriba={<ContadorPasos actual={3} total={3} />}
          titulo="Activa tu cuenta"
          subtitulo={
            <>
              Te mandamos un código de 6 números a <strong>{estado.correo}</strong>. Si no lo ves, revisa la carpeta de spam.
            </>
          }
          pie={<Volver alVolver={() => aLogin({ correo: estado.correo })} />}
        >
          <ActivarCuenta
            key={`${estado.correo}-${String(estado.recienEnviado)}`}
            cliente={cliente}
            gestor={gestor}
            correo={estado.correo}
            contrasena={estado.contrasena}
            recienEnviado={estado.recienEnviado}
            salidas={salidas}
          />
        </MarcoAcceso>
      );
    case 'recuperar':
      return (
        <MarcoAcceso
          panel={panel}
          titulo="Recuperar contraseña"
          subtitulo="Escribe el correo de tu cuenta y te mandamos un código para crear una contraseña nueva."
          pie={<Volver alVolver={() => aLogin({ correo: estado.correo })} />}
        >
          <PedirRecuperacion
            cliente={cliente}
            correo={estado.correo}
            aContrasenaNueva={(correo) => setEstado({ tipo: 'contrasena_nueva', correo })}
            aCodigoTarvio={(correo) => setEstado({ tipo: 'codigo_tarvio', correo })}
          />
        </MarcoAcceso>
      );
    case 'contrasena_nueva':
      return (
        <MarcoAcceso
          panel={panel}
          titulo="Crea una contraseña nueva"
          subtitulo={
            <>
              Escribe el código de 6 números que mandamos a <strong>{estado.correo}</strong>. Si no lo ves, revisa la carpeta de spam.
            </>
          }
          pie={<Volver alVolver={() => setEstado({ tipo: 'recuperar', correo: estado.correo })} />}
        >
          <ContrasenaNueva cliente={cliente} correo={estado.correo} salidas={salidas} />
        </MarcoAcceso>
      );
    case 'codigo_tarvio':
      return (
        <MarcoAcceso
          panel={panel}
          titulo="Tengo un código de Tarvio"
          subtitulo="Escribe tu WhatsApp, el código de 6 números que te dio Tarvio y tu contraseña nueva."
          pie={<Volver alVolver={() => setEstado({ tipo: 'recuperar', correo: estado.correo })} />}
        >
          <CodigoSoporte cliente={cliente} gestor={gestor} salidas={salidas} />
        </MarcoAcceso>
      );
  }
}
