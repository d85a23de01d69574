import { useCallback, useEffect, useState } from 'react';
import { AlertaError, Boton, Campo, CuadroAviso, EncabezadoPantalla, Tarjeta, VentanaConfirmar } from '../../../kit';
import { primerErrorPorCampo, textoErrorNube } from '../../nube';
import { llamarConAcceso } from '../../sincronizacion';
import type { Contexto } from '../../../contexto';
import { textoFecha } from '../../../nucleo';
import { TarjetaSinSesion } from './comun';

function TarjetaEquipo({ contexto }: { contexto: Contexto }) {
  const [aviso, setAviso] = useState(false);
  const [desconectando, setDesconectando] = useState(false);
  return (
    <Tarjeta titulo="Tu cuenta en esta computadora">
      <p>Está conectada: tus datos se suben a la nube cuando hay internet. Para dejar la caja a otra persona usa “Cerrar sesión”; no hace falta desconectarla.</p>
      <div className="cuenta-acciones">
        <Boton variante="secundario" onClick={() => setAviso(true)}>
          Desconectar mi cuenta
        </Boton>
      </div>
      {aviso && (
        <VentanaConfirmar titulo="Desconectar mi cuenta" alCerrar={() => setAviso(false)}>
          <p>
            Tus ventas y productos se quedan en esta computadora, pero <strong>dejarán de subirse a la nube</strong> hasta que vuelvas a entrar con tu correo y tu
            contraseña.
          </p>
          <div className="cuenta-acciones">
            <Boton variante="secundario" onClick={() => setAviso(false)}>
              Volver
            </Boton>
            <Boton
              variante="peligro"
              ocupado={desconectando}
              onClick={() => {
                setDesconectando(true);
                void contexto.alDesconectarCuenta().finally(() => setDesconectando(false));
              }}
            >
              Desconectar
            </Boton>
          </div>
        </VentanaConfirmar>
      )}
    </Tarjeta>
  );
}

type Eliminacion = { tipo: 'leyendo' } | { tipo: 'fallo' } | { tipo: 'listo'; programadaPara: Date | null };

function TarjetaEliminar({ contexto }: { contexto: Contexto }) {
  const { gestor, cliente } = contexto;
  const [estado, setEstado] = useState<Eliminacion>({ tipo: 'leyendo' });
  const [confirmar, setConfirmar] = useState(false);
  const [contrasena, setContrasena] = useState('');
  const [errorContrasena, setErrorContrasena] = useState<string | undefined>();
  const [alerta, setAlerta] = useState<string | null>(null);
  const [listo, setListo] = useState<string | null>(null);
  const [ocupado, setOcupado] = useState(false);

  const leer = useCallback(async () => {
    const r = await llamarConAcceso(gestor, (t) => cliente.consultarEliminacion(t));
    setEstado(r.ok ? { tipo: 'listo', programadaPara: r.datos.programadaPara } : { tipo: 'fallo' });
  }, [gestor, cliente]);

  useEffect(() => {
    void leer();
  }, [leer]);

  const cerrarConfirmacion = () => {
    setConfirmar(false);
    setContrasena('');
    setErrorContrasena(undefined);
  };

  async function eliminar() {
    setOcupado(true);
    setAlerta(null);
    const r = await llamarConAcceso(gestor, (t) => cliente.solicitarEliminacion(t, { contrasena }));
    setOcupado(false);
    if (r.ok) {
      cerrarConfirmacion();
      setListo(null);
      setEstado({ tipo: 'listo', programadaPara: r.datos.programadaPara });
      return;
    }
    const porCampo = primerErrorPorCampo(r.error);
    if (porCampo.contrasena !== undefined) setErrorContrasena(porCampo.contrasena);
    else setAlerta(textoErrorNube(r.error));
  }

  async function cancelar() {
    setOcupado(true);
    setAlerta(null);
    const r = await llamarConAcceso(gestor, (t) => cliente.cancelarEliminacion(t));
    setOcupado(false);
    if (r.ok) {
      setListo('Listo. Tu cuenta ya no se va a borrar.');
      setEstado({ tipo: 'listo', programadaPara: r.datos.programadaPara });
    } else setAlerta(textoErrorNube(r.error));
  }

  if (estado.tipo === 'leyendo') return null;
  if (estado.tipo === 'fallo') {
    return (
      <Tarjeta titulo="Eliminar mi cuenta" peligro>
        <p>Para eliminar tu cuenta necesitas internet.</p>
      </Tarjeta>
    );
  }
  if (estado.programadaPara !== null) {
    return (
      <Tarjeta titulo="Eliminar mi cuenta" peligro>
        {alerta !== null && !confirmar && <AlertaError>{alerta}</AlertaError>}
        <CuadroAviso tono="rojo">
          <p>
            Tu cuenta se borrará el <strong>{textoFecha(estado.programadaPara, 'larga')}</strong>
          </p>
          <p>Ese día se borran tu negocio y todos sus datos. Si cambiaste de opinión, todavía puedes evitarlo.</p>
        </CuadroAviso>
        <div className="cuenta-acciones">
          <Boton ocupado={ocupado} onClick={() => void cancelar()}>
            No borrar mi cuenta
          </Boton>
        </div>
      </Tarjeta>
    );
  }
  return (
    <Tarjeta titulo="Eliminar mi cuenta" subtitulo="Borra tu negocio y todos sus datos de Quelma." peligro>
      {listo !== null && <CuadroAviso tono="verde">{listo}</CuadroAviso>}
      <div className="cuenta-acciones">
        <Boton variante="peligro" onClick={() => setConfirmar(true)}>
          Eliminar mi cuenta…
        </Boton>
      </div>
      {confirmar && (
        <VentanaConfirmar titulo="¿Eliminar tu cuenta?" alCerrar={cerrarConfirmacion}>
          <form
            className="cuenta-formulario"
            onSubmit={(e) => {
              e.preventDefault();
              if (contrasena !== '') void eliminar();
            }}
          >
            {alerta !== null && <AlertaError>{alerta}</AlertaError>}
            <p>Se borrará todo, y no se podrá recuperar:</p>
            <ul className="cuenta-lista">
              <li>tu negocio y tus usuarios,</li>
              <li>tus equipos y el historial de tu cuenta,</li>
              <li>los datos guardados en esta computadora.</li>
            </ul>
            <p>
              Se borra dentro de <strong>30 días</strong>. Hasta entonces puedes seguir usando Quelma y cancelarlo aquí mismo.
            </p>
            <Campo
              etiqueta="Escribe tu contraseña para confirmar"
              type="password"
              name="contrasena"
              value={contrasena}
              onChange={(e) => setContrasena(e.target.value)}
              error={errorContrasena}
            />
            <div className="cuenta-acciones">
              <Boton type="submit" variante="peligro" disabled={contrasena === ''} ocupado={ocupado}>
                Eliminar mi cuenta
              </Boton>
              <Boton variante="secundario" onClick={cerrarConfirmacion}>
                No, regresar
              </Boton>
            </div>
          </form>
        </VentanaConfirmar>
      )}
    </Tarjeta>
  );
}

export function PantallaDesconectarOEliminar({ contexto }: { contexto: Contexto }) {
  return (
    <EncabezadoPantalla titulo="Desconectar o eliminar">
      <div className="cuenta-pantalla">
        {!contexto.haySesionEquipo ? (
          <TarjetaSinSesion contexto={contexto} />
        ) : (
          <>
            <TarjetaEquipo contexto={contexto} />
            <TarjetaEliminar contexto={contexto} />
          </>
        )}
      </div>
    </EncabezadoPantalla>
  );
}
