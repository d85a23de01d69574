// Sección "Inventario": cuánto hay, cuándo avisar y la caducidad.
import { Campo } from '../../../kit';
import { formatearCantidad } from '../../../nucleo';
import type { ArticuloCatalogo } from '../catalogo';
import { textoExistenciaEnPaquetes } from '../catalogo';
import { sueltasUnidad } from '../formularioProducto';
import { CasillaConNota, type PropsSeccionProducto } from './piezasProducto';

export function SeccionInventarioProducto({
  producto,
  estado,
  errores,
  resumen,
  cambiar,
  unidad,
  palabra,
  plural,
  cuantas,
}: Omit<PropsSeccionProducto, 'cambiarCaja'> & { producto: ArticuloCatalogo | null }) {
  const enCaja = estado.compra === 'empaque';
  return (
    <section id="producto-inventario" aria-labelledby="producto-inventario-titulo">
      <h2 id="producto-inventario-titulo">Inventario</h2>
      {producto === null ? (
        <>
          {enCaja && (
            <Campo
              etiqueta="¿Cuántas cajas tienes?"
              inputMode="decimal"
              ayuda="Opcional. Completas, sin abrir."
              error={errores.existenciaCajas}
              value={estado.existenciaCajas}
              onChange={(e) => cambiar({ existenciaCajas: e.target.value })}
            />
          )}
          <Campo
            etiqueta={enCaja ? `¿Y ${plural} ${sueltasUnidad(palabra)}?` : `¿${cuantas} ${plural} tienes hoy?`}
            inputMode="decimal"
            ayuda="Opcional."
            error={errores.existencia}
            value={estado.existencia}
            onChange={(e) => cambiar({ existencia: e.target.value })}
          />
          {enCaja && resumen.existenciaTotalMilesimas !== null && resumen.existenciaTotalMilesimas > 0 && (
            <p className="producto-destacado">
              En total: <strong>{[formatearCantidad(resumen.existenciaTotalMilesimas), unidad?.abreviatura].filter(Boolean).join(' ')}</strong>
            </p>
          )}
        </>
      ) : (
        <p>
          Hoy tienes{' '}
          <strong>{textoExistenciaEnPaquetes(producto.existenciaMilesimas, producto.unidadAbreviatura, producto.presentaciones)}</strong>. Para
          cambiarlo usa Ajustes y mermas o Conteo físico.
        </p>
      )}
      <Campo
        etiqueta={`Avísame cuando queden (${unidad?.abreviatura ?? 'unidades'})`}
        inputMode="decimal"
        ayuda={<>Opcional. Con esto o menos, sale como "Por acabarse".</>}
        error={errores.minimo}
        value={estado.minimo}
        onChange={(e) => cambiar({ minimo: e.target.value })}
      />
      <CasillaConNota
        marcada={estado.tieneCaducidad}
        alCambiar={(v) => cambiar({ tieneCaducidad: v })}
        titulo="Tiene caducidad"
        nota="Al comprarlo se pide su fecha, y la terminal avisa cuando esté por caducar."
      />
      {estado.tieneCaducidad && (
        <Campo
          etiqueta="¿Cuántos días antes te aviso?"
          inputMode="numeric"
          ayuda="Vacío, 7 días. Al yogurt, por ejemplo, 3; a las galletas, 30."
          error={errores.diasAviso}
          value={estado.diasAviso}
          onChange={(e) => cambiar({ diasAviso: e.target.value })}
        />
      )}
    </section>
  );
}
