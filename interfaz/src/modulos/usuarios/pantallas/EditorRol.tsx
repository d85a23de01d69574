// Editor de un rol: niveles por módulo y por opción, y las acciones
// delicadas. Solo ofrece lo que quien edita puede dar.
import { useState } from 'react';
import type { FormEvent } from 'react';
import { ArrowLeft, ChevronDown, ChevronRight } from 'lucide-react';
import {
  AccionesPantalla,
  AlertaError,
  Boton,
  BotonChico,
  Campo,
  Tarjeta,
  claseSelector,
  envioFormulario,
  fijarTextosPantalla,
} from '../../../kit';
import { accionesSensibles, claveAccion, nivelesPermiso, type ClavePermiso, type Nivel, type Permisos } from '../../../nucleo';
import { CLAVE_VENTA, NOMBRE_TERMINAL_VENTA } from '../catalogo';
import { LARGO_NOMBRE_ROL } from '../guardias';
import { crearRol, editarRol } from '../roles';
import type { MapaNivelesRol, RolListado } from '../tipos';
import { conNivel, iconoModulo, modulosEditables, nivelComun, nivelEn, nivelesIniciales, nombresAccion, nombresNivel, puedeDar } from './niveles';
import type { Contexto } from '../../../contexto';
import { dependenciasUsuarios } from '../dependencias';

const PERSONALIZADO = 'personalizado';

function ListaNivel({
  etiqueta,
  valor,
  permitido,
  alCambiar,
}: {
  etiqueta: string;
  /** null: las opciones del módulo difieren. */
  valor: Nivel | null;
  permitido: (n: Nivel) => boolean;
  alCambiar: (n: Nivel) => void;
}) {
  return (
    <select
      aria-label={etiqueta}
      className={`${claseSelector} usuarios-nivel`}
      value={valor ?? PERSONALIZADO}
      onChange={(e) => {
        const n = nivelesPermiso.find((x) => x === e.target.value);
        if (n) alCambiar(n);
      }}
    >
      {valor === null && (
        <option value={PERSONALIZADO} disabled>
          Personalizado
        </option>
      )}
      {nivelesPermiso.map((n) => (
        <option key={n} value={n} disabled={!permitido(n)}>
          {nombresNivel[n]}
        </option>
      ))}
    </select>
  );
}

export function EditorRol({
  contexto,
  rol,
  alCerrar,
  alGuardar,
}: {
  contexto: Contexto;
  /** null: rol nuevo. */
  rol: RolListado | null;
  alCerrar: () => void;
  alGuardar: (aviso: string) => void;
}) {
  const permisos: Permisos = contexto.permisos;
  fijarTextosPantalla({ titulo: rol ? `Editar ${rol.nombre}` : 'Nuevo rol' });
  const [niveles, setNiveles] = useState<MapaNivelesRol>(() => nivelesIniciales(rol?.niveles ?? null));
  const [nombre, setNombre] = useState(rol?.nombre ?? '');
  const [abierto, setAbierto] = useState<string | null>(null);
  const modulos = modulosEditables();

  const { error, ocupado, enviar } = envioFormulario(async () => {
    const accion = contexto.accion;
    const limpio = nombre.trim();
    if (rol) {
      await editarRol({ ...accion, rolId: rol.id, nombre, niveles }, dependenciasUsuarios(contexto.adaptador));
      alGuardar(`Listo. Se guardó ${limpio}. Aplica cuando sus usuarios vuelvan a entrar.`);
    } else {
      await crearRol({ ...accion, nombre, niveles }, dependenciasUsuarios(contexto.adaptador));
      alGuardar(`Listo. Se creó el rol ${limpio}.`);
    }
  });

  const poner = (claves: readonly ClavePermiso[], n: Nivel) => setNiveles((actual) => conNivel(actual, claves, n, permisos));

  return (
    <div className="usuarios-editor">
      <AccionesPantalla>
        <BotonChico icono={ArrowLeft} onClick={alCerrar}>
          Volver a los usuarios
        </BotonChico>
      </AccionesPantalla>
      <div className="usuarios-editor-columnas">
        <div className="usuarios-editor-principal">
          <Tarjeta titulo="Qué puede ver y modificar">
            <ul className="usuarios-modulos">
              <li className="usuarios-modulo">
                <span className="usuarios-modulo-nombre">{NOMBRE_TERMINAL_VENTA}</span>
                <ListaNivel
                  etiqueta={`Nivel de ${NOMBRE_TERMINAL_VENTA}`}
                  valor={nivelEn(niveles, CLAVE_VENTA)}
                  permitido={(n) => puedeDar(permisos, CLAVE_VENTA, n)}
                  alCambiar={(n) => poner([CLAVE_VENTA], n)}
                />
              </li>
              {modulos.map(({ modulo, opciones }) => {
                const claves = opciones.map((o) => o.clave);
                const Icono = iconoModulo(modulo.id);
                const esteAbierto = abierto === modulo.id;
                const Flecha = esteAbierto ? ChevronDown : ChevronRight;
                return (
                  <li key={modulo.id} className="usuarios-modulo-bloque">
                    <div className="usuarios-modulo">
                      <button
                        type="button"
                        className="usuarios-modulo-nombre usuarios-modulo-boton"
                        aria-expanded={esteAbierto}
                        onClick={() => setAbierto(esteAbierto ? null : modulo.id)}
                      >
                        <Flecha size={16} aria-hidden="true" />
                        <Icono size={18} aria-hidden="true" />
                        {modulo.nombre}
                      </button>
                      <ListaNivel
                        etiqueta={`Nivel de ${modulo.nombre}`}
                        valor={nivelComun(niveles, claves)}
                        permitido={(n) => claves.some((c) => puedeDar(permisos, c, n))}
                        alCambiar={(n) => poner(claves, n)}
                      />
                    </div>
                    {esteAbierto && (
                      <ul className="usuarios-opciones">
                        {opciones.map((o) => (
                          <li key={o.clave} className="usuarios-modulo">
                            <span>{o.nombre}</span>
                            <ListaNivel
                              etiqueta={`Nivel de ${o.nombre}`}
                              valor={nivelEn(niveles, o.clave)}
                              permitido={(n) => puedeDar(permisos, o.clave, n)}
                              alCambiar={(n) => poner([o.clave], n)}
                            />
                          </li>
                        ))}
                      </ul>
                    )}
                  </li>
                );
              })}
            </ul>
          </Tarjeta>
          <Tarjeta titulo="Acciones delicadas" subtitulo="Van aparte: quien puede vender no por eso puede cancelar una venta.">
            <ul className="usuarios-acciones-delicadas">
              {accionesSensibles.map((a) => {
                const clave = claveAccion(a);
                return (
                  <li key={a}>
                    <label>
                      <input
                        type="checkbox"
                        checked={nivelEn(niveles, clave) === 'escritura'}
                        disabled={!puedeDar(permisos, clave, 'escritura')}
                        onChange={(e) => poner([clave], e.target.checked ? 'escritura' : 'sin_acceso')}
                      />
                      {nombresAccion[a]}
                    </label>
                  </li>
                );
              })}
            </ul>
          </Tarjeta>
        </div>
        <Tarjeta>
          <form className="usuarios-editor-lado" noValidate onSubmit={(e: FormEvent) => void enviar(e)}>
            {error && <AlertaError>{error}</AlertaError>}
            <Campo
              etiqueta="Nombre del rol"
              autoFocus={rol === null}
              value={nombre}
              maxLength={LARGO_NOMBRE_ROL}
              onChange={(e) => setNombre(e.target.value)}
            />
            <Boton type="submit" ocupado={ocupado} disabled={nombre.trim() === ''}>
              {rol ? 'Guardar rol' : 'Crear rol'}
            </Boton>
            <Boton variante="secundario" onClick={alCerrar}>
              Cancelar
            </Boton>
          </form>
        </Tarjeta>
      </div>
    </div>
  );
}
