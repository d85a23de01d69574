// "Fiado y abonos": cuánto te deben, cuánto ya venció y quién debe más.
import { useCallback, useMemo, useState } from 'react';
import { HandCoins } from 'lucide-react';
import {
  AlertaError,
  AvisoRapido,
  BotonChico,
  CajaBusqueda,
  EstadoCarga,
  FilaIndicadores,
  GraficaBarras,
  Indicador,
  MenuOpciones,
  NombreConIniciales,
  Segmentos,
  Tabla,
  Tarjeta,
  Vacio,
  cargarDatos,
  type ColumnaTabla,
} from '../../../kit';
import { formatearPesos, puedeEscribir, puedeHacer, zonaHorariaNegocio } from '../../../nucleo';
import { CLAVE_FIADO_ABONOS, deudores, filtrarPorNombreOTelefono, ordenarPorDeuda } from '../reglas';
import { leerClientesConSaldo } from '../repositorio';
import type { ClienteConSaldo } from '../tipos';
import { DialogoAbono, DialogoAjuste } from './dialogos';
import { InsigniaEstado, recordar } from './PantallaClientes';
import type { Contexto } from '../../../contexto';
import { puedeAbrirOpcion } from '../../../nucleo';

export const MODULO_CLIENTES = 'clientes';
export const OPCION_CLIENTES = 'Clientes';

export function textoClientesDeudores(n: number): string {
  return n === 1 ? '1 cliente' : `${n} clientes`;
}

export function textoAtrasados(n: number): string {
  if (n === 0) return 'Nadie atrasado';
  return n === 1 ? '1 cliente atrasado' : `${n} clientes atrasados`;
}

type Vista = 'deben' | 'vencidos' | 'todos';
type Dialogo = { tipo: 'abono' | 'ajuste'; cliente: ClienteConSaldo };

export function PantallaFiadoAbonos({ contexto }: { contexto: Contexto }) {
  const { adaptador, permisos } = contexto;
  const negocioId = contexto.negocio.id;
  const cargador = useCallback(
    () => leerClientesConSaldo(adaptador, negocioId, new Date(), zonaHorariaNegocio),
    // El contexto cambia con cada navegación; basta con la base y el negocio.
    [adaptador, negocioId],
  );
  const { datos, fallo, recargar } = cargarDatos(cargador);
  const [busqueda, setBusqueda] = useState('');
  const [vista, setVista] = useState<Vista>('deben');
  const [dialogo, setDialogo] = useState<Dialogo | null>(null);
  const [aviso, setAviso] = useState<{ texto: string; n: number } | null>(null);
  const [error, setError] = useState<string | null>(null);
  const escribe = puedeEscribir(permisos, CLAVE_FIADO_ABONOS);
  const ajusta = escribe && puedeHacer(permisos, 'autorizar_credito');

  const lista = useMemo(() => deudores(datos ?? []), [datos]);
  const filas = useMemo(() => {
    const base = vista === 'todos' ? ordenarPorDeuda(datos ?? []) : vista === 'vencidos' ? lista.filter((c) => c.vencidoCentavos > 0) : lista;
    return filtrarPorNombreOTelefono(base, busqueda);
  }, [datos, lista, vista, busqueda]);

  const mostrar = (texto: string) => setAviso((a) => ({ texto, n: (a?.n ?? 0) + 1 }));
  const terminar = (texto: string) => {
    setDialogo(null);
    mostrar(texto);
    void recargar();
  };

  if (!datos)
    return (
      <div className="clientes-pantalla">
        <EstadoCarga fallo={fallo} />
        {fallo && <BotonChico onClick={() => void recargar()}>Intentar de nuevo</BotonChico>}
      </div>
    );

  const totalDeuda = lista.reduce((s, c) => s + c.saldoCentavos, 0);
  const totalVencido = lista.reduce((s, c) => s + c.vencidoCentavos, 0);
  const atrasados = lista.filter((c) => c.vencidoCentavos > 0).length;
  const abrirCliente = (c: ClienteConSaldo) => {
    if (puedeAbrirOpcion(contexto, MODULO_CLIENTES, OPCION_CLIENTES)) contexto.abrirOpcion?.(MODULO_CLIENTES, OPCION_CLIENTES, { tipo: 'ver', id: c.id });
  };

  const columnas: ColumnaTabla<ClienteConSaldo>[] = [
    { titulo: 'Cliente', celda: (c) => <NombreConIniciales nombre={c.nombre} detalle={c.telefono ?? 'Sin teléfono'} /> },
    { titulo: 'Debe', celda: (c) => formatearPesos(c.saldoCentavos) },
    { titulo: 'Límite', celda: (c) => formatearPesos(c.limiteCreditoCentavos) },
    { titulo: 'Estado', celda: (c) => <InsigniaEstado cliente={c} /> },
  ];
  if (escribe)
    columnas.push(
      {
        titulo: 'Abonar',
        control: true,
        celda: (c) => (c.saldoCentavos > 0 ? <BotonChico onClick={() => setDialogo({ tipo: 'abono', cliente: c })}>Abonar</BotonChico> : null),
      },
      {
        titulo: ' ',
        control: true,
        celda: (c) =>
          c.saldoCentavos > 0 || ajusta ? (
            <MenuOpciones
              etiqueta={`Opciones de ${c.nombre}`}
              opciones={[
                c.saldoCentavos > 0 && { texto: 'Recordar por WhatsApp', alPulsar: () => void recordar(contexto, c).then(setError) },
                ajusta && { texto: 'Ajustar deuda', alPulsar: () => setDialogo({ tipo: 'ajuste', cliente: c }) },
              ]}
            />
          ) : null,
      },
    );

  return (
    <div className="clientes-pantalla">
      <FilaIndicadores>
        <Indicador titulo="Te deben" valor={formatearPesos(totalDeuda)} nota={textoClientesDeudores(lista.length)} />
        <Indicador
          titulo="Ya venció"
          valor={formatearPesos(totalVencido)}
          nota={textoAtrasados(atrasados)}
          tonoNota={atrasados === 0 ? 'verde' : 'rojo'}
        />
        <Indicador titulo="Todavía en plazo" valor={formatearPesos(totalDeuda - totalVencido)} />
      </FilaIndicadores>
      {error && <AlertaError>{error}</AlertaError>}
      <Tabla
        columnas={columnas}
        filas={filas}
        claveFila={(c) => c.id}
        alElegir={abrirCliente}
        barra={
          <>
            <CajaBusqueda etiqueta="Buscar cliente" value={busqueda} onChange={(e) => setBusqueda(e.target.value)} />
            <Segmentos<Vista>
              etiqueta="Qué clientes ver"
              valor={vista}
              alCambiar={setVista}
              opciones={[
                { valor: 'deben', texto: 'Me deben', cuenta: lista.length },
                { valor: 'vencidos', texto: 'Vencidos', cuenta: atrasados },
                { valor: 'todos', texto: 'Todos', cuenta: datos.length },
              ]}
            />
          </>
        }
        vacio={
          busqueda.trim() === '' ? (
            <Vacio icono={HandCoins} titulo="Nadie te debe">
              Los fiados se apuntan desde la terminal, al cobrar con Fiado.
            </Vacio>
          ) : (
            <Vacio icono={HandCoins} titulo="Ningún cliente coincide" />
          )
        }
      />
      {lista.length > 1 && (
        <Tarjeta titulo="Quién debe más">
          <GraficaBarras
            apiladas
            formato={formatearPesos}
            filas={[...lista]
              .sort((a, b) => b.saldoCentavos - a.saldoCentavos)
              .slice(0, 6)
              .map((c) => ({ clave: c.id, nombre: c.nombre, valor: c.saldoCentavos }))}
          />
        </Tarjeta>
      )}
      {dialogo?.tipo === 'abono' && (
        <DialogoAbono
          contexto={contexto}
          cliente={dialogo.cliente}
          saldoCentavos={dialogo.cliente.saldoCentavos}
          alCerrar={() => setDialogo(null)}
          alAbonar={(hecho) =>
            terminar(`Listo. Entregó ${formatearPesos(hecho.cobradoCentavos)}. Ahora debe ${formatearPesos(hecho.saldoCentavos)}.`)
          }
        />
      )}
      {dialogo?.tipo === 'ajuste' && (
        <DialogoAjuste contexto={contexto} cliente={dialogo.cliente} alCerrar={() => setDialogo(null)} alTerminar={terminar} />
      )}
      {aviso && <AvisoRapido key={aviso.n} texto={aviso.texto} />}
    </div>
  );
}
