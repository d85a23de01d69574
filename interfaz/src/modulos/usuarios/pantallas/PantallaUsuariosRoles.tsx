// "Usuarios y roles": la lista de usuarios con sus diálogos, el cuadro de lo
// que puede hacer cada rol y el editor de roles. Cada cambio pasa por las
// operaciones, que vuelven a revisar los permisos.
import { useCallback, useState } from 'react';
import {
  AvisoRapido,
  Avatar,
  BotonChico,
  BotonNuevo,
  EstadoCarga,
  FilaLista,
  MenuOpciones,
  Tarjeta,
  TextoEstado,
  cargarDatos,
} from '../../../kit';
import { puedeEscribir } from '../../../nucleo';
import { CLAVE_USUARIOS_ROLES } from '../catalogo';
import { listarRoles, listarUsuarios } from '../repositorio';
import { anularRol } from '../roles';
import type { RolListado, UsuarioListado } from '../tipos';
import {
  ConfirmarBaja,
  DialogoBajaUsuario,
  DialogoCambiarNombre,
  DialogoCambiarPin,
  DialogoCambiarRol,
  DialogoNuevoUsuario,
  TarjetaDefinirPin,
} from './dialogos';
import { EditorRol } from './EditorRol';
import { nivelEn, renglonesCuadro } from './niveles';
import type { Contexto } from '../../../contexto';
import { dependenciasUsuarios } from '../dependencias';
import './usuarios.css';

type Dialogo =
  | { tipo: 'nuevo' }
  | { tipo: 'rol' | 'nombre' | 'pin' | 'baja'; usuario: UsuarioListado };

type Editor = { tipo: 'lista' } | { tipo: 'nuevo' } | { tipo: 'editar'; rol: RolListado } | { tipo: 'anular'; rol: RolListado };

/** Cada aviso lleva su vuelta: el mismo texto dos veces se vuelve a mostrar. */
interface Aviso {
  texto: string;
  n: number;
}

function Celda({ nivel }: { nivel: 'sin_acceso' | 'lectura' | 'escritura' }) {
  if (nivel === 'escritura') return <strong className="usuarios-si">Sí</strong>;
  if (nivel === 'lectura') return <TextoEstado tono="gris">Solo ver</TextoEstado>;
  return <span className="usuarios-no">No</span>;
}

function CuadroRoles({
  roles,
  gestiona,
  alNuevo,
  alEditar,
  alAnular,
}: {
  roles: readonly RolListado[];
  gestiona: boolean;
  alNuevo: () => void;
  alEditar: (rol: RolListado) => void;
  alAnular: (rol: RolListado) => void;
}) {
  return (
    <Tarjeta
      titulo="Qué puede hacer cada uno"
      subtitulo="Cada usuario tiene un rol. El dueño puede hacer todo."
      accion={
        gestiona ? (
          <BotonChico variante="principal" onClick={alNuevo}>
            Nuevo rol
          </BotonChico>
        ) : undefined
      }
    >
      <div className="tabla-desplazable">
        <table className="tabla usuarios-cuadro">
          <thead>
            <tr>
              <th scope="col">Acción</th>
              {roles.map((r) => (
                <th key={r.id} scope="col">
                  <div className="usuarios-cuadro-rol">
                    <span>
                      <span className="usuarios-cuadro-nombre">{r.nombre}</span>
                      <span className="usuarios-cuadro-cuenta">{r.usuarios === 1 ? '1 usuario' : `${r.usuarios} usuarios`}</span>
                    </span>
                    {gestiona && (
                      <MenuOpciones
                        etiqueta={`Opciones del rol ${r.nombre}`}
                        opciones={[
                          { texto: 'Editar permisos', alPulsar: () => alEditar(r) },
                          { texto: 'Dar de baja', peligro: true, alPulsar: () => alAnular(r) },
                        ]}
                      />
                    )}
                  </div>
                </th>
              ))}
              <th scope="col">Dueño</th>
            </tr>
          </thead>
          <tbody>
            {renglonesCuadro.map((renglon) => (
              <tr key={renglon.clave}>
                <th scope="row">{renglon.nombre}</th>
                {roles.map((r) => (
                  <td key={r.id}>
                    <Celda nivel={nivelEn(r.niveles, renglon.clave)} />
                  </td>
                ))}
                <td>
                  <Celda nivel="escritura" />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </Tarjeta>
  );
}

function FilaUsuario({
  u,
  yo,
  soyDueno,
  gestiona,
  alDialogo,
}: {
  u: UsuarioListado;
  yo: boolean;
  soyDueno: boolean;
  gestiona: boolean;
  alDialogo: (d: Dialogo) => void;
}) {
  const esDueno = u.rol === 'dueno';
  const sobreOtro = gestiona && !esDueno && !yo;
  const cambiaNombre = gestiona && (!esDueno || soyDueno);
  return (
    <li>
      <FilaLista
        inicio={<Avatar nombre={u.nombre} />}
        titulo={yo ? `${u.nombre} (tú)` : u.nombre}
        detalle={esDueno ? 'Entra con su correo o su PIN' : 'Entra con su PIN'}
      >
        <TextoEstado tono={esDueno ? 'azul' : 'gris'}>{u.rolNombre}</TextoEstado>
        {u.tienePin ? <TextoEstado tono="verde">PIN listo</TextoEstado> : <TextoEstado tono="ambar">Sin PIN</TextoEstado>}
        {sobreOtro && (
          <BotonChico onClick={() => alDialogo({ tipo: 'pin', usuario: u })}>{u.tienePin ? 'Cambiar PIN' : 'Darle un PIN'}</BotonChico>
        )}
        <MenuOpciones
          etiqueta={`Opciones de ${u.nombre}`}
          opciones={[
            cambiaNombre && { texto: 'Cambiar nombre', alPulsar: () => alDialogo({ tipo: 'nombre', usuario: u }) },
            sobreOtro && { texto: 'Cambiar rol', alPulsar: () => alDialogo({ tipo: 'rol', usuario: u }) },
            sobreOtro && { texto: 'Dar de baja', peligro: true, alPulsar: () => alDialogo({ tipo: 'baja', usuario: u }) },
          ]}
        />
      </FilaLista>
    </li>
  );
}

export function PantallaUsuariosRoles({ contexto }: { contexto: Contexto }) {
  const { adaptador, permisos } = contexto;
  const negocioId = contexto.negocio.id;
  const cargador = useCallback(
    async () => ({ usuarios: await listarUsuarios(adaptador, negocioId), roles: await listarRoles(adaptador, negocioId) }),
    [adaptador, negocioId],
  );
  const { datos, fallo, recargar } = cargarDatos(cargador);
  const [dialogo, setDialogo] = useState<Dialogo | null>(null);
  const [editor, setEditor] = useState<Editor>({ tipo: 'lista' });
  const [aviso, setAviso] = useState<Aviso | null>(null);
  const gestiona = puedeEscribir(permisos, CLAVE_USUARIOS_ROLES);

  const cambiaron = async () => {
    void contexto.alCambiarUsuarios();
    await recargar();
  };
  const terminar = (texto: string) => {
    setDialogo(null);
    setAviso((a) => ({ texto, n: (a?.n ?? 0) + 1 }));
    void cambiaron();
  };
  const terminarEditor = (texto: string) => {
    setEditor({ tipo: 'lista' });
    setAviso((a) => ({ texto, n: (a?.n ?? 0) + 1 }));
    void cambiaron();
  };

  if (!datos) return <EstadoCarga fallo={fallo} />;
  const { usuarios, roles } = datos;
  const yo = usuarios.find((u) => u.id === contexto.usuario.id);

  if (gestiona && yo && !yo.tienePin) {
    return (
      <div className="usuarios-pantalla">
        <TarjetaDefinirPin
          contexto={contexto}
          titulo="Primero define tu PIN"
          aviso="Con cajeros en el equipo, Quelma pide PIN al abrir. Así podrás entrar aunque no haya internet."
          alGuardar={() => {
            // La tarjeta se va al guardar: el aviso lo da la pantalla completa.
            setAviso((a) => ({ texto: 'Listo. Tu PIN quedó guardado.', n: (a?.n ?? 0) + 1 }));
            void cambiaron();
          }}
        />
      </div>
    );
  }

  const editando = editor.tipo === 'nuevo' || editor.tipo === 'editar';
  const cerrar = () => setDialogo(null);
  const propsDialogo = { contexto, alCerrar: cerrar, alTerminar: terminar };

  return (
    <div className="usuarios-pantalla">
      <AvisoRapido key={aviso?.n} texto={aviso?.texto} />
      {editando ? (
        <EditorRol
          key={editor.tipo === 'editar' ? editor.rol.id : 'nuevo'}
          contexto={contexto}
          rol={editor.tipo === 'editar' ? editor.rol : null}
          alCerrar={() => setEditor({ tipo: 'lista' })}
          alGuardar={terminarEditor}
        />
      ) : (
        <>
          {gestiona && <BotonNuevo onClick={() => setDialogo({ tipo: 'nuevo' })}>Agregar usuario</BotonNuevo>}
          <Tarjeta>
            <ul className="usuarios-lista">
              {usuarios.map((u) => (
                <FilaUsuario
                  key={u.id}
                  u={u}
                  yo={u.id === contexto.usuario.id}
                  soyDueno={permisos.esDueno}
                  gestiona={gestiona}
                  alDialogo={setDialogo}
                />
              ))}
            </ul>
          </Tarjeta>
          <CuadroRoles
            roles={roles}
            gestiona={gestiona}
            alNuevo={() => setEditor({ tipo: 'nuevo' })}
            alEditar={(rol) => setEditor({ tipo: 'editar', rol })}
            alAnular={(rol) => setEditor({ tipo: 'anular', rol })}
          />
        </>
      )}

      {dialogo?.tipo === 'nuevo' && <DialogoNuevoUsuario {...propsDialogo} roles={roles} />}
      {dialogo?.tipo === 'rol' && <DialogoCambiarRol {...propsDialogo} usuario={dialogo.usuario} roles={roles} />}
      {dialogo?.tipo === 'nombre' && <DialogoCambiarNombre {...propsDialogo} usuario={dialogo.usuario} />}
      {dialogo?.tipo === 'pin' && <DialogoCambiarPin {...propsDialogo} usuario={dialogo.usuario} />}
      {dialogo?.tipo === 'baja' && <DialogoBajaUsuario {...propsDialogo} usuario={dialogo.usuario} />}
      {editor.tipo === 'anular' && (
        <ConfirmarBaja
          titulo={`¿Dar de baja el rol ${editor.rol.nombre}?`}
          alCerrar={() => setEditor({ tipo: 'lista' })}
          accion={async (motivo) => {
            const rol = editor.rol;
            await anularRol({ ...contexto.accion, rolId: rol.id, motivo }, dependenciasUsuarios(contexto.adaptador));
            terminarEditor(`Listo. Se dio de baja el rol ${rol.nombre}.`);
          }}
        />
      )}
    </div>
  );
}
