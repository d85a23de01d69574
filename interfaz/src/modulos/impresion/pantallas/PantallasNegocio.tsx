// "Negocio" y "Ticket": el mismo formulario de los datos del negocio con distintos campos.
import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { AlertaError, AvisoRapido, Boton, Campo, EstadoCarga, Tarjeta, cargarDatos, envioFormulario } from '../../../kit';
import { formatearPesos, generarId, puedeEscribir, reloj } from '../../../nucleo';
import { repositorioUsuarios } from '../../usuarios';
import {
  LARGO_CAMPO_RFC,
  LARGO_NOMBRE_NEGOCIO,
  LARGOS_NEGOCIO,
  cambiarDatosNegocio,
  claveNegocio,
  limpiarTexto,
  type DatosNegocio,
} from '../negocio';
import { repositorioNegocio } from '../repositorio';
import type { Contexto } from '../../../contexto';
import './impresion.css';

interface Formulario {
  nombre: string;
  rfc: string;
  direccion: string;
  telefono: string;
  mensajePie: string;
}

function formularioDe(d: DatosNegocio): Formulario {
  return {
    nombre: d.nombre,
    rfc: d.rfc ?? '',
    direccion: d.direccion ?? '',
    telefono: d.telefono ?? '',
    mensajePie: d.mensajePie ?? '',
  };
}

/** Vista previa en texto de pantalla (no pasa por el dibujo del ticket). */
export function VistaPreviaTicket({ datos }: { datos: Formulario }) {
  const nombre = datos.nombre.trim() || 'Tu negocio';
  const linea = (texto: string, prefijo = '') => (texto.trim() ? <div>{prefijo + texto.trim()}</div> : null);
  return (
    <div className="vista-previa-ticket" aria-label="Vista previa del ticket">
      <div className="fuerte">{nombre}</div>
      {linea(datos.direccion)}
      {linea(datos.telefono, 'Tel. ')}
      {linea(datos.rfc, 'RFC ')}
      <hr />
      <div className="renglon">
        <span>2 × Refresco de cola 600 ml</span>
        <span>{formatearPesos(3600)}</span>
      </div>
      <div className="renglon">
        <span>1 × Jabón de barra</span>
        <span>{formatearPesos(1775)}</span>
      </div>
      <hr />
      <div className="renglon fuerte">
        <span>TOTAL</span>
        <span>{formatearPesos(5375)}</span>
      </div>
      {datos.mensajePie.trim() && (
        <>
          <hr />
          <div>{datos.mensajePie.trim()}</div>
        </>
      )}
    </div>
  );
}

type Campos = 'negocio' | 'ticket';

export function FormularioDatosNegocio({
  contexto,
  guardados,
  campos,
  alGuardar,
}: {
  contexto: Contexto;
  guardados: DatosNegocio;
  campos: Campos;
  alGuardar: () => Promise<void>;
}) {
  const [form, setForm] = useState<Formulario>(() => formularioDe(guardados));
  const [aviso, setAviso] = useState<{ n: number } | null>(null);
  // Cada lectura nueva de lo guardado vuelve a empezar el formulario.
  useEffect(() => setForm(formularioDe(guardados)), [guardados]);

  const escribe = puedeEscribir(contexto.permisos, claveNegocio);
  const cambiaNombre = escribe && contexto.permisos.esDueno;
  const cambiar = (campo: keyof Formulario) => (e: { target: { value: string } }) =>
    setForm((f) => ({ ...f, [campo]: e.target.value }));

  const { error, ocupado, enviar } = envioFormulario(async () => {
    const usuarios = repositorioUsuarios(contexto.adaptador);
    await cambiarDatosNegocio(
      {
        ...contexto.accion,
        datos: form,
      },
      { repositorio: repositorioNegocio(contexto.adaptador), usuarios, generarId, reloj },
    );
    setAviso((a) => ({ n: (a?.n ?? 0) + 1 }));
    const renombrado = limpiarTexto(form.nombre) !== guardados.nombre;
    await alGuardar();
    if (renombrado) await contexto.alCambiarUsuarios();
  });

  let contenido: ReactNode;
  if (campos === 'negocio') {
    contenido = (
      <>
        <Tarjeta titulo="Datos de la tienda">
          <Campo
            etiqueta="Nombre de la tienda"
            value={form.nombre}
            onChange={cambiar('nombre')}
            maxLength={LARGO_NOMBRE_NEGOCIO}
            disabled={!cambiaNombre}
            ayuda={contexto.permisos.esDueno ? 'Aparece en la barra, el ticket y los reportes.' : 'Solo el dueño puede cambiar el nombre.'}
          />
          <Campo
            etiqueta="Teléfono"
            value={form.telefono}
            onChange={cambiar('telefono')}
            maxLength={LARGOS_NEGOCIO.telefono}
            placeholder="Opcional"
            disabled={!escribe}
          />
        </Tarjeta>
        <Tarjeta titulo="Datos fiscales y dirección">
          <Campo etiqueta="RFC" value={form.rfc} onChange={cambiar('rfc')} maxLength={LARGO_CAMPO_RFC} placeholder="Opcional" disabled={!escribe} />
          <Campo
            etiqueta="Dirección"
            value={form.direccion}
            onChange={cambiar('direccion')}
            maxLength={LARGOS_NEGOCIO.direccion}
            placeholder="Calle, número, colonia y ciudad"
            disabled={!escribe}
          />
          <p className="impresion-nota">Salen en cada ticket y en los recibos de tus clientes. Lo que dejes en blanco no se imprime.</p>
        </Tarjeta>
      </>
    );
  } else {
    contenido = (
      <>
        <Tarjeta titulo="Qué lleva el ticket">
          <Campo
            etiqueta="Mensaje al final"
            value={form.mensajePie}
            onChange={cambiar('mensajePie')}
            maxLength={LARGOS_NEGOCIO.mensajePie}
            placeholder="Gracias por su compra"
            disabled={!escribe}
          />
          <p className="impresion-nota">
            El nombre, la dirección, el teléfono y el RFC se cambian en Negocio. El tamaño de papel, en Impresoras y hardware.
          </p>
        </Tarjeta>
        <Tarjeta titulo="Vista previa" subtitulo="Con productos de ejemplo">
          <VistaPreviaTicket datos={form} />
        </Tarjeta>
      </>
    );
  }

  return (
    <form onSubmit={(e) => void enviar(e)} noValidate>
      {contenido}
      {error && <AlertaError>{error}</AlertaError>}
      {aviso && <AvisoRapido key={aviso.n} texto="Listo. Se guardaron los datos." />}
      {escribe && (
        <Boton type="submit" ocupado={ocupado}>
          Guardar cambios
        </Boton>
      )}
    </form>
  );
}

function PantallaDatosNegocio({ contexto, campos }: { contexto: Contexto; campos: Campos }) {
  const { adaptador, negocio } = contexto;
  const cargador = useCallback(() => repositorioNegocio(adaptador).leerDatosNegocio(negocio.id), [adaptador, negocio.id]);
  const { datos, fallo, recargar } = cargarDatos(cargador);
  if (!datos) return <EstadoCarga fallo={fallo} />;
  return <FormularioDatosNegocio contexto={contexto} guardados={datos} campos={campos} alGuardar={recargar} />;
}

export function PantallaNegocio({ contexto }: { contexto: Contexto }) {
  return <PantallaDatosNegocio contexto={contexto} campos="negocio" />;
}

export function PantallaTicket({ contexto }: { contexto: Contexto }) {
  return <PantallaDatosNegocio contexto={contexto} campos="ticket" />;
}
