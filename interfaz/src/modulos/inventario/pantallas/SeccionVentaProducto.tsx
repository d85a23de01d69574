// Sección "¿A cuánto lo vendes?": precio, mayoreo, listas, la caja cerrada y los paquetes.
import { useState } from 'react';
import { X } from 'lucide-react';
import { BotonChico, Campo } from '../../../kit';
import { formatearPesos, ordenarPorNombre } from '../../../nucleo';
import { LARGO_CODIGO, LARGO_NOMBRE_PRESENTACION, MAXIMO_ESCALONES } from '../reglas';
import { AvisoGanancia, CasillaConNota, GananciaCorta, sinEnter, type CatalogosEditor, type PropsSeccionProducto } from './piezasProducto';

export function SeccionVentaProducto({
  estado,
  errores,
  resumen,
  cambiar,
  cambiarCaja,
  unidad,
  palabra,
  plural,
  listas,
  preciosBloqueados,
  iva,
  claves,
}: PropsSeccionProducto & {
  listas: CatalogosEditor['listas'];
  /** Sin permiso de cambiar precios, los de un producto guardado no se tocan. */
  preciosBloqueados: boolean;
  /** La tasa de IVA ya escrita, como "16". */
  iva: string;
  claves: () => string;
}) {
  const [abiertoMayoreo, setAbiertoMayoreo] = useState(() => estado.escalones.some((e) => e.desde.trim() !== '' || e.precio.trim() !== ''));
  const [abiertoListas, setAbiertoListas] = useState(() => Object.values(estado.preciosLista).some((t) => t.trim() !== ''));
  const enCaja = estado.compra === 'empaque';
  const abreviaturaOPlural = unidad?.abreviatura ?? plural;
  const sinCosto = resumen.costoUnidadCentavos === null;
  const textoSinPermiso = 'No tienes permiso para cambiar precios.';
  return (
    <section id="producto-venta" aria-labelledby="producto-venta-titulo">
      <h2 id="producto-venta-titulo">¿A cuánto lo vendes?</h2>
      <Campo
        etiqueta={`Precio por ${palabra}`}
        inputMode="decimal"
        ayuda={preciosBloqueados ? textoSinPermiso : 'Precio final, con IVA incluido.'}
        disabled={preciosBloqueados}
        error={errores.precio}
        value={estado.precio}
        onChange={(e) => cambiar({ precio: e.target.value })}
      />
      <AvisoGanancia
        ganancia={resumen.ganancia}
        por={palabra}
        sinCosto={`Escribe lo que te cuesta para ver cuánto ganas por ${palabra}.`}
      />
      <CasillaConNota
        marcada={estado.llevaIva}
        alCambiar={(v) => cambiar({ llevaIva: v })}
        titulo={`Lleva IVA (${iva}%)`}
        nota="Desmárcala solo si este producto no lleva IVA."
      />

      <details open={abiertoMayoreo} onToggle={(e) => setAbiertoMayoreo(e.currentTarget.open)}>
        <summary>Mayoreo para el público en general (opcional)</summary>
        <p className="producto-nota">
          {preciosBloqueados
            ? textoSinPermiso
            : `Precio por cantidad, para cualquiera: quien lleve más paga menos por cada ${palabra}. La terminal lo aplica sola al llegar a la cantidad. Si no lo usas, déjalo vacío.`}
        </p>
        {estado.escalones.length > 0 && (
          <div className="producto-renglones">
            <div className="producto-cabezas" aria-hidden="true">
              <span>Desde ({abreviaturaOPlural})</span>
              <span>Precio por {palabra}</span>
            </div>
            {estado.escalones.map((t, i) => (
              <div key={t.clave} className="producto-renglon">
                <Campo
                  etiqueta={`Desde (${abreviaturaOPlural})`}
                  inputMode="decimal"
                  disabled={preciosBloqueados}
                  error={errores[`${t.clave}:desde`]}
                  value={t.desde}
                  onChange={(e) => {
                    const escalones = [...estado.escalones];
                    escalones[i] = { ...t, desde: e.target.value };
                    cambiar({ escalones });
                  }}
                />
                <Campo
                  etiqueta={`Precio por ${palabra}`}
                  inputMode="decimal"
                  disabled={preciosBloqueados}
                  error={errores[`${t.clave}:precio`]}
                  value={t.precio}
                  onChange={(e) => {
                    const escalones = [...estado.escalones];
                    escalones[i] = { ...t, precio: e.target.value };
                    cambiar({ escalones });
                  }}
                />
                <GananciaCorta ganancia={resumen.escalones[t.clave] ?? null} sinCosto={sinCosto} vacio={t.precio.trim() === ''} />
                {!preciosBloqueados && (
                  <BotonChico
                    aria-label="Quitar este precio por cantidad"
                    onClick={() => cambiar({ escalones: estado.escalones.filter((x) => x.clave !== t.clave) })}
                  >
                    <X size={16} aria-hidden="true" />
                  </BotonChico>
                )}
              </div>
            ))}
          </div>
        )}
        {estado.escalones.length < MAXIMO_ESCALONES && !preciosBloqueados && (
          <BotonChico onClick={() => cambiar({ escalones: [...estado.escalones, { clave: claves(), desde: '', precio: '' }] })}>
            Agregar precio por cantidad
          </BotonChico>
        )}
      </details>

      {listas.length > 0 && (
        <details open={abiertoListas} onToggle={(e) => setAbiertoListas(e.currentTarget.open)}>
          <summary>Mayoreo solo para clientes registrados (opcional)</summary>
          <p className="producto-nota">
            Precio por lista: solo para los clientes que tengan esa lista en su ficha, aunque lleven poco. Si lo dejas vacío, se les cobra
            el precio normal.
          </p>
          <div className="producto-cabezas" aria-hidden="true">
            <span>Lista</span>
            <span>Precio por {palabra}</span>
          </div>
          {ordenarPorNombre(listas, (l) => l.nombre).map((l) => {
            const valor = estado.preciosLista[l.id] ?? '';
            return (
              <div key={l.id} className="producto-renglon">
                <Campo
                  etiqueta={l.nombre}
                  inputMode="decimal"
                  placeholder="Normal"
                  disabled={preciosBloqueados}
                  error={errores[`lista:${l.id}`]}
                  value={valor}
                  onChange={(e) => cambiar({ preciosLista: { ...estado.preciosLista, [l.id]: e.target.value } })}
                />
                <GananciaCorta ganancia={resumen.preciosLista[l.id] ?? null} sinCosto={sinCosto} vacio={valor.trim() === ''} />
              </div>
            );
          })}
        </details>
      )}

      {enCaja && (
        <>
          <CasillaConNota
            marcada={estado.caja.seVende}
            alCambiar={(v) => cambiarCaja({ seVende: v })}
            titulo="También vendo la caja sin abrir"
            nota={`Sale en la terminal junto a la ${palabra} suelta.`}
          />
          {estado.caja.seVende && (
            <>
              <Campo
                etiqueta="Precio de la caja"
                inputMode="decimal"
                ayuda={
                  resumen.precioCajaPorPiezas === null
                    ? 'Opcional. Vacío, cuesta lo que suman sus piezas.'
                    : `Opcional. Vacío, cuesta lo que suman sus piezas: ${formatearPesos(resumen.precioCajaPorPiezas)}`
                }
                disabled={preciosBloqueados && estado.caja.id !== null}
                error={errores.cajaPrecio}
                value={estado.caja.precio}
                onChange={(e) => cambiarCaja({ precio: e.target.value })}
              />
              <AvisoGanancia ganancia={resumen.gananciaCaja} por="caja" sinCosto="Escribe el costo y el precio para ver cuánto ganas." />
            </>
          )}
        </>
      )}

      <h3>{enCaja ? 'Otros paquetes que vendes' : 'Paquetes que vendes'}</h3>
      <p className="producto-nota">Por ejemplo, un six o un paquete de 12. Al venderlos, el inventario baja en {plural}.</p>
      {estado.empaques.map((p, i) => {
        const poner = (cambios: Partial<typeof p>) => {
          const empaques = [...estado.empaques];
          empaques[i] = { ...p, ...cambios };
          cambiar({ empaques });
        };
        const calculado = resumen.empaques[p.clave];
        const porPiezas = p.precio.trim() === '' ? calculado?.precioCentavos ?? null : null;
        return (
          <div key={p.clave} className="producto-renglon producto-paquete">
            <Campo
              etiqueta="Nombre"
              maxLength={LARGO_NOMBRE_PRESENTACION}
              placeholder="Six"
              value={p.nombre}
              onChange={(e) => poner({ nombre: e.target.value })}
            />
            <Campo
              etiqueta={`Trae (${plural})`}
              inputMode="decimal"
              error={errores[`${p.clave}:trae`]}
              value={p.trae}
              onChange={(e) => poner({ trae: e.target.value })}
            />
            <Campo
              etiqueta="Precio"
              inputMode="decimal"
              placeholder={porPiezas === null ? undefined : formatearPesos(porPiezas).replace('$', '')}
              disabled={preciosBloqueados && p.id !== null}
              error={errores[`${p.clave}:precio`]}
              value={p.precio}
              onChange={(e) => poner({ precio: e.target.value })}
            />
            <Campo
              etiqueta="Código"
              maxLength={LARGO_CODIGO}
              placeholder="Opcional"
              value={p.codigo}
              onKeyDown={sinEnter}
              onChange={(e) => poner({ codigo: e.target.value })}
            />
            <BotonChico
              aria-label={`Quitar ${p.nombre.trim() || 'paquete'}`}
              onClick={() => cambiar({ empaques: estado.empaques.filter((x) => x.clave !== p.clave) })}
            >
              <X size={16} aria-hidden="true" />
            </BotonChico>
            <AvisoGanancia
              ganancia={calculado?.ganancia ?? null}
              por={(p.nombre.trim() || 'paquete').toLowerCase()}
              sinCosto={p.precio.trim() === '' ? 'Sin precio propio cuesta lo que suman sus piezas.' : 'Escribe el costo arriba para ver cuánto ganas.'}
            />
          </div>
        );
      })}
      <BotonChico
        onClick={() =>
          cambiar({
            empaques: [
              ...estado.empaques,
              { clave: claves(), id: null, nombre: '', trae: '', codigo: '', precio: '', costoCentavos: null, seVende: true },
            ],
          })
        }
      >
        Agregar paquete
      </BotonChico>
    </section>
  );
}
