// "Impuestos": la tasa de IVA del negocio. Cada venta guarda la tasa que usó,
// así que cambiarla no toca las ventas pasadas.
import { useCallback, useState } from 'react';
import { AlertaError, AvisoRapido, Boton, BotonChico, Campo, CuadroAviso, EstadoCarga, Tarjeta, cargarDatos, envioFormulario } from '../../../kit';
import { ErrorDominio, interpretarPorcentaje, puedeEscribir, textoPorcentaje } from '../../../nucleo';
import { CLAVE_IMPUESTOS } from '../movimientos';
import { cambiarIva } from '../operaciones';
import type { Contexto } from '../../../contexto';
import { dependenciasExistencias } from '../dependencias';
import './existencias.css';

function FormularioIva({ contexto, tasa, alGuardar }: { contexto: Contexto; tasa: number; alGuardar: () => Promise<void> }) {
  const escribe = puedeEscribir(contexto.permisos, CLAVE_IMPUESTOS);
  const [texto, setTexto] = useState(textoPorcentaje(tasa));
  const [aviso, setAviso] = useState<string | null>(null);
  const envio = envioFormulario(async () => {
    setAviso(null);
    const ivaPuntosBase = interpretarPorcentaje(texto);
    if (ivaPuntosBase === null) throw new ErrorDominio('iva_invalido', 'Tasa no válida');
    await cambiarIva({ ...contexto.accion, ivaPuntosBase }, dependenciasExistencias(contexto.adaptador));
    setAviso('Listo. Se guardó la tasa de IVA.');
    await alGuardar();
  });
  return (
    <form className="existencias-formulario" onSubmit={(e) => void envio.enviar(e)}>
      <Campo etiqueta="Tasa de IVA (%)" inputMode="decimal" value={texto} disabled={!escribe} onChange={(e) => setTexto(e.target.value)} />
      {envio.error && <AlertaError>{envio.error}</AlertaError>}
      {escribe && (
        <Boton type="submit" disabled={texto.trim() === ''} ocupado={envio.ocupado}>
          Guardar
        </Boton>
      )}
      <AvisoRapido texto={aviso} />
    </form>
  );
}

export function PantallaImpuestos({ contexto }: { contexto: Contexto }) {
  const { adaptador, negocio, abrirOpcion } = contexto;
  const cargador = useCallback(() => dependenciasExistencias(adaptador).repositorio.leerIva(negocio.id), [adaptador, negocio.id]);
  const { datos, fallo, recargar } = cargarDatos(cargador);
  if (datos === undefined) return <EstadoCarga fallo={fallo} />;
  const verContabilidad = abrirOpcion !== undefined && (contexto.puedeAbrir?.('contabilidad', 'Impuestos') ?? false);
  return (
    <div className="existencias-pantalla">
      <Tarjeta titulo="IVA" subtitulo={'Se aplica a los productos que tienen marcada la casilla "Lleva IVA". Si la cambias, las ventas pasadas no se alteran.'}>
        <FormularioIva key={datos} contexto={contexto} tasa={datos} alGuardar={recargar} />
      </Tarjeta>
      {verContabilidad && (
        <CuadroAviso
          accion={
            <BotonChico variante="enlace" onClick={() => abrirOpcion('contabilidad', 'Impuestos')}>
              Contabilidad › Impuestos
            </BotonChico>
          }
        >
          Para ver cuánto IVA cobraste, ve a
        </CuadroAviso>
      )}
    </div>
  );
}
