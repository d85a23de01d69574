// "Arqueo": contar el cajón sin cerrarlo y comparar con lo que debería haber;
// los arqueos del turno se leen de la bitácora.
import { useCallback, useState } from 'react';
import type { FormEvent } from 'react';
import { ClipboardCheck } from 'lucide-react';
import {
  AlertaError,
  Boton,
  CuadroAviso,
  EstadoCarga,
  FilaIndicadores,
  Indicador,
  Tabla,
  Tarjeta,
  TextoEstado,
  Vacio,
  cargarDatos,
  envioFormulario,
  fijarTextosPantalla,
  type ColumnaTabla,
} from '../../../kit';
import { ErrorDominio, fechaHoraRelativa, formatearPesos, interpretarPesos, puedeEscribir } from '../../../nucleo';
import { leerActividad, type EntradaActividad } from '../../bitacora';
import { detalleSesionAbierta, etiquetaDiferencia } from '../corte';
import { CLAVE_ARQUEO, registrarArqueo } from '../operaciones';
import { cargarEstadoCaja, type EstadoCaja } from './PantallaCorte';
import { PantallaCajaCerrada } from './PantallaCajaCerrada';
import { ConteoEfectivo, contadoDe, ResumenDiferencia } from './piezasConteo';
import type { Contexto } from '../../../contexto';
import { dependenciasCaja } from '../dependencias';

const MINUTO = 60_000;

async function cargarArqueos(c: Contexto): Promise<{ estado: EstadoCaja; arqueos: EntradaActividad[] }> {
  const estado = await cargarEstadoCaja(c);
  if (!estado.sesion) return { estado, arqueos: [] };
  // Un minuto de más: un arqueo de otra computadora con el reloj adelantado también sale.
  const hasta = new Date(new Date().getTime() + MINUTO).toISOString();
  const arqueos = await leerActividad(c.adaptador, c.negocio.id, {
    desde: estado.sesion.abiertaEn,
    hasta,
    usuarioId: null,
    accion: 'arqueo_caja',
  });
  return { estado, arqueos };
}

/** Un valor entero de la bitácora, o null si no tiene la forma de uno. */
function enteroDe(valor: string | undefined): number | null {
  return valor !== undefined && /^-?\d+$/.test(valor) ? Number(valor) : null;
}

export function PantallaArqueo({ contexto }: { contexto: Contexto }) {
  const cargador = useCallback(() => cargarArqueos(contexto), [contexto]);
  const { datos, fallo, recargar } = cargarDatos(cargador);
  const [conteo, setConteo] = useState('');
  const [vuelta, setVuelta] = useState(0);
  const [listo, setListo] = useState<string | null>(null);
  const { error, ocupado, enviar } = envioFormulario(async () => {
    setListo(null);
    const contado = interpretarPesos(conteo);
    if (contado === null) throw new ErrorDominio('monto_invalido', 'Conteo no válido');
    const accion = contexto.accion;
    const r = await registrarArqueo({ ...accion, contadoCentavos: contado }, dependenciasCaja(contexto.adaptador));
    setListo(`Listo. Contaste ${formatearPesos(r.contadoCentavos)}: ${etiquetaDiferencia(r.diferenciaCentavos).texto.toLocaleLowerCase('es-MX')}.`);
    setConteo('');
    // Otra llave vuelve a montar el conteo: las piezas también quedan en blanco.
    setVuelta((n) => n + 1);
    await recargar();
  });

  const resumenAbierto = datos?.estado.sesion ? datos.estado.resumen : null;
  fijarTextosPantalla({ detalle: resumenAbierto ? detalleSesionAbierta(resumenAbierto, new Date()) : undefined });

  if (!datos) return <EstadoCarga fallo={fallo} />;
  const { estado, arqueos } = datos;
  if (!estado.sesion || !estado.resumen) return <PantallaCajaCerrada contexto={contexto} />;
  const esperado = estado.resumen.esperadoCentavos;
  const hoy = new Date();
  const ultimo = arqueos[0];
  const difUltimo = ultimo ? enteroDe(ultimo.valorNuevo?.diferenciaCentavos) : null;
  const etiquetaUltimo = difUltimo === null ? null : etiquetaDiferencia(difUltimo);

  const columnas: ColumnaTabla<EntradaActividad>[] = [
    { titulo: 'Cuándo', celda: (a) => fechaHoraRelativa(a.creadoEn, hoy) },
    { titulo: 'Quién', celda: (a) => a.usuario },
    {
      titulo: 'Contado',
      derecha: true,
      celda: (a) => {
        const v = enteroDe(a.valorNuevo?.contadoCentavos);
        return v === null ? '—' : formatearPesos(v);
      },
    },
    {
      titulo: 'Resultado',
      celda: (a) => {
        const v = enteroDe(a.valorNuevo?.diferenciaCentavos);
        if (v === null) return '—';
        const et = etiquetaDiferencia(v);
        return <TextoEstado tono={et.tono}>{et.texto}</TextoEstado>;
      },
    },
  ];

  return (
    <div className="pantalla-arqueo">
      {fallo && <EstadoCarga fallo />}
      <FilaIndicadores>
        <Indicador titulo="Debería haber en el cajón" valor={formatearPesos(esperado)} />
        <Indicador titulo="Arqueos en este turno" valor={String(arqueos.length)} />
        <Indicador
          titulo="Último arqueo"
          valor={ultimo ? fechaHoraRelativa(ultimo.creadoEn, hoy) : '—'}
          {...(etiquetaUltimo ? { nota: etiquetaUltimo.texto, tonoNota: etiquetaUltimo.tono } : {})}
        />
      </FilaIndicadores>
      {listo && <CuadroAviso tono="verde">{listo}</CuadroAviso>}
      {puedeEscribir(contexto.permisos, CLAVE_ARQUEO) && (
        <Tarjeta>
          <form onSubmit={(e: FormEvent) => void enviar(e)} noValidate>
            <ConteoEfectivo
              key={vuelta}
              titulo="Cuenta el dinero del cajón"
              subtitulo="La caja sigue abierta y puedes seguir vendiendo."
              valor={conteo}
              alCambiar={setConteo}
            />
            <ResumenDiferencia esperadoCentavos={esperado} contadoCentavos={contadoDe(conteo)} />
            {error && <AlertaError>{error}</AlertaError>}
            <Boton type="submit" ocupado={ocupado} disabled={conteo.trim() === ''}>
              Guardar arqueo
            </Boton>
          </form>
        </Tarjeta>
      )}
      <CuadroAviso tono="azul">
        El arqueo solo revisa que el dinero cuadre. El corte, además, cierra la caja y decide cuánto se queda.
      </CuadroAviso>
      <Tarjeta titulo="Arqueos de este turno">
        <Tabla
          columnas={columnas}
          filas={arqueos}
          claveFila={(a) => a.id}
          vacio={<Vacio icono={ClipboardCheck} titulo="Todavía no hay arqueos" />}
        />
      </Tarjeta>
    </div>
  );
}
