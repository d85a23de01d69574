// Sección "¿Cómo lo compras?": suelto o por caja, y lo que cuesta.
import { Campo, OpcionRadio } from '../../../kit';
import { formatearPesos } from '../../../nucleo';
import { LARGO_CODIGO, LARGO_NOMBRE_PRESENTACION } from '../reglas';
import { sinEnter, type PropsSeccionProducto } from './piezasProducto';

export function SeccionCompraProducto({ estado, errores, resumen, cambiar, cambiarCaja, palabra, plural, cuantas }: PropsSeccionProducto) {
  const enCaja = estado.compra === 'empaque';
  return (
    <section id="producto-compra" aria-labelledby="producto-compra-titulo">
      <h2 id="producto-compra-titulo">¿Cómo lo compras?</h2>
      <OpcionRadio
        grupo="producto-compra"
        titulo={`Suelto, por ${palabra}`}
        descripcion={`Escribes lo que te cuesta cada ${palabra}.`}
        marcada={!enCaja}
        alElegir={() => cambiar({ compra: 'suelto' })}
      />
      <OpcionRadio
        grupo="producto-compra"
        titulo="Por caja o paquete"
        descripcion={`Escribes lo que te cuesta la caja y la app calcula cada ${palabra}.`}
        marcada={enCaja}
        alElegir={() => cambiar({ compra: 'empaque' })}
      />
      {enCaja ? (
        <>
          <Campo
            etiqueta="¿Cómo le dices?"
            maxLength={LARGO_NOMBRE_PRESENTACION}
            ayuda={<>Por ejemplo, "Caja de 24", "Bulto" o "Reja".</>}
            value={estado.caja.nombre}
            onChange={(e) => cambiarCaja({ nombre: e.target.value })}
          />
          <Campo
            etiqueta={`¿${cuantas} ${plural} trae?`}
            inputMode="decimal"
            error={errores.cajaTrae}
            value={estado.caja.trae}
            onChange={(e) => cambiarCaja({ trae: e.target.value })}
          />
          <Campo
            etiqueta="¿Cuánto te cuesta?"
            inputMode="decimal"
            ayuda="Lo que le pagas al proveedor por la caja completa."
            error={errores.cajaCosto}
            value={estado.caja.costo}
            onChange={(e) => cambiarCaja({ costo: e.target.value })}
          />
          <Campo
            etiqueta="Código de barras de la caja"
            maxLength={LARGO_CODIGO}
            ayuda="Opcional. Si la caja trae su propio código, escanéalo."
            value={estado.caja.codigo}
            onKeyDown={sinEnter}
            onChange={(e) => cambiarCaja({ codigo: e.target.value })}
          />
          <p className="producto-destacado">
            {resumen.costoUnidadCentavos === null ? (
              `Escribe cuántas trae y cuánto te cuesta para saber cuánto te sale cada ${palabra}.`
            ) : (
              <>
                Cada {palabra} te sale en <strong>{formatearPesos(resumen.costoUnidadCentavos)}</strong>
                {!resumen.costoExacto && <> No sale exacto: se redondea al centavo de arriba.</>}
              </>
            )}
          </p>
        </>
      ) : (
        <Campo
          etiqueta={`¿Cuánto te cuesta cada ${palabra}?`}
          inputMode="decimal"
          ayuda="Opcional, pero con él ves cuánto ganas."
          error={errores.costo}
          value={estado.costo}
          onChange={(e) => cambiar({ costo: e.target.value })}
        />
      )}
    </section>
  );
}
