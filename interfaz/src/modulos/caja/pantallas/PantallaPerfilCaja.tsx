// "Perfil de caja": la regla de corte y qué hace la terminal cuando el inventario no alcanza.
import { useCallback, useState } from 'react';
import type { FormEvent } from 'react';
import {
  AlertaError,
  AvisoRapido,
  Boton,
  Campo,
  CuadroAviso,
  EstadoCarga,
  Interruptor,
  OpcionRadio,
  Tarjeta,
  cargarDatos,
  envioFormulario,
} from '../../../kit';
import { ErrorDominio, puedeEscribir } from '../../../nucleo';
import { listarRoles } from '../../usuarios';
import { dependenciasPerfilCaja, dependenciasVentaSinExistencias } from '../dependencias';
import { CLAVE_PERFIL_CAJA, cambiarReglaCorte, cambiarVentaSinExistencias } from '../operaciones';
import { rolesSinCorte } from '../perfil';
import { leerReglaCorte, leerVentaSinExistencias } from '../repositorio';
import type { ReglaCorte } from '../tipos';
import type { Contexto } from '../../../contexto';
import './caja.css';

async function cargarPerfil(c: Contexto) {
  const [regla, venderSinExistencias, roles] = await Promise.all([
    leerReglaCorte(c.adaptador, c.negocio.id),
    leerVentaSinExistencias(c.adaptador, c.negocio.id),
    listarRoles(c.adaptador, c.negocio.id),
  ]);
  return { regla, venderSinExistencias, sinCorte: rolesSinCorte(roles) };
}

function TarjetaCorte({
  contexto,
  regla,
  sinCorte,
  escribe,
  alGuardar,
}: {
  contexto: Contexto;
  regla: ReglaCorte;
  sinCorte: string[];
  escribe: boolean;
  alGuardar: () => void;
}) {
  const [modo, setModo] = useState(regla.modo);
  const guardadoDias = regla.modo === 'libre' ? regla.diasMaximos : null;
  const [limite, setLimite] = useState(guardadoDias !== null);
  const [dias, setDias] = useState(guardadoDias !== null ? String(guardadoDias) : '3');
  const { error, ocupado, enviar } = envioFormulario(async () => {
    let nueva: ReglaCorte;
    if (modo === 'por_turno') nueva = { modo: 'por_turno' };
    else {
      const texto = dias.trim();
      if (limite && !/^\d+$/.test(texto)) throw new ErrorDominio('dias_corte_invalidos', 'Días no válidos');
      nueva = { modo: 'libre', diasMaximos: limite ? Number(texto) : null };
    }
    const accion = contexto.accion;
    await cambiarReglaCorte({ ...accion, regla: nueva }, dependenciasPerfilCaja(contexto.adaptador));
    alGuardar();
  });
  return (
    <Tarjeta titulo="Corte de caja" subtitulo="Cómo y cuándo se cierra la caja">
      <form onSubmit={(e: FormEvent) => void enviar(e)} noValidate>
        <OpcionRadio
          grupo="modo-corte"
          titulo="Corte libre"
          descripcion="El corte se hace cuando el negocio quiera. Va bien si una sola persona lleva la caja."
          marcada={modo === 'libre'}
          deshabilitada={!escribe}
          alElegir={() => setModo('libre')}
        />
        <OpcionRadio
          grupo="modo-corte"
          titulo="Corte por turno"
          descripcion="Cada persona hace su corte al terminar. Nadie más vende en su caja hasta que lo haga, y al día siguiente hay que hacerlo antes de vender."
          marcada={modo === 'por_turno'}
          deshabilitada={!escribe}
          alElegir={() => setModo('por_turno')}
        />
        {modo === 'libre' && (
          <>
            <Interruptor titulo="Poner un límite de días sin corte" activo={limite} deshabilitado={!escribe} alCambiar={setLimite} />
            {limite && (
              <Campo
                etiqueta="Días que se puede vender sin corte"
                inputMode="numeric"
                disabled={!escribe}
                value={dias}
                onChange={(e) => setDias(e.target.value)}
                ayuda="Con 3: abres el lunes y vendes lunes, martes y miércoles. El jueves hay que hacer el corte para seguir vendiendo."
              />
            )}
          </>
        )}
        {modo === 'por_turno' && sinCorte.length > 0 && (
          <CuadroAviso tono="ambar">
            {`${sinCorte.join(', ')}: puede vender, pero no tiene permiso de hacer corte. Dale ese permiso en Configuración → Usuarios y roles, o dependerá de alguien más para seguir vendiendo.`}
          </CuadroAviso>
        )}
        {error && <AlertaError>{error}</AlertaError>}
        {escribe && (
          <Boton type="submit" ocupado={ocupado}>
            Guardar
          </Boton>
        )}
      </form>
    </Tarjeta>
  );
}

function TarjetaExistencias({
  contexto,
  guardado,
  escribe,
  alGuardar,
}: {
  contexto: Contexto;
  guardado: boolean;
  escribe: boolean;
  alGuardar: () => void;
}) {
  const [permitir, setPermitir] = useState(guardado);
  const { error, ocupado, enviar } = envioFormulario(async () => {
    const accion = contexto.accion;
    await cambiarVentaSinExistencias(
      { ...accion, permitir },
      dependenciasVentaSinExistencias(contexto.adaptador),
    );
    alGuardar();
  });
  return (
    <Tarjeta titulo="Productos sin existencias" subtitulo="Qué hace la terminal cuando el inventario no alcanza">
      <form onSubmit={(e: FormEvent) => void enviar(e)} noValidate>
        <OpcionRadio
          grupo="sin-existencias"
          titulo="Vender aunque el inventario diga que no hay"
          descripcion="Se avisa en la terminal y el producto queda en negativo, para que después captures la compra o hagas un conteo. Recomendado si el inventario no siempre está al día."
          marcada={permitir}
          deshabilitada={!escribe}
          alElegir={() => setPermitir(true)}
        />
        <OpcionRadio
          grupo="sin-existencias"
          titulo="No vender más de lo que hay"
          descripcion="Si el inventario no alcanza, no se puede cobrar ese producto. Primero hay que capturar la compra o ajustar el inventario."
          marcada={!permitir}
          deshabilitada={!escribe}
          alElegir={() => setPermitir(false)}
        />
        {error && <AlertaError>{error}</AlertaError>}
        {/* La acción principal de la pantalla es la del corte; esta es la segunda. */}
        {escribe && (
          <Boton type="submit" variante="secundario" ocupado={ocupado} disabled={permitir === guardado}>
            Guardar
          </Boton>
        )}
      </form>
    </Tarjeta>
  );
}

export function PantallaPerfilCaja({ contexto }: { contexto: Contexto }) {
  const cargador = useCallback(() => cargarPerfil(contexto), [contexto]);
  const { datos, fallo, recargar } = cargarDatos(cargador);
  const [aviso, setAviso] = useState<string | null>(null);
  if (!datos) return <EstadoCarga fallo={fallo} />;
  const escribe = puedeEscribir(contexto.permisos, CLAVE_PERFIL_CAJA);
  const guardado = (texto: string) => () => {
    setAviso(texto);
    void recargar();
  };
  return (
    <div className="pantalla-perfil-caja">
      {fallo && <EstadoCarga fallo />}
      <AvisoRapido texto={aviso} />
      {/* Se vuelve a crear cuando cambia la regla guardada: lo no guardado se pierde. */}
      <TarjetaCorte
        key={JSON.stringify(datos.regla)}
        contexto={contexto}
        regla={datos.regla}
        sinCorte={datos.sinCorte}
        escribe={escribe}
        alGuardar={guardado('Listo. Se guardó la regla de corte.')}
      />
      <TarjetaExistencias
        key={String(datos.venderSinExistencias)}
        contexto={contexto}
        guardado={datos.venderSinExistencias}
        escribe={escribe}
        alGuardar={guardado('Listo. Se guardó.')}
      />
    </div>
  );
}
