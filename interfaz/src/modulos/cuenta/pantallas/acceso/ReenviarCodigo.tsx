// "Mandar otro código": el botón que comparten los pasos con código de la
// cuenta. Cuenta los segundos de espera entre envíos y no deja mandar dos a la vez.
import { Boton } from '../../../../kit';
import { textoReenviar, usarCuentaRegresiva, usarOcupado } from './comunes';

/** Segundos de espera tras mandar un código. */
export const ESPERA_REENVIO = 60;

export function BotonReenviarCodigo({
  recienEnviado,
  deshabilitado = false,
  reenviar,
}: {
  /** Si el código acaba de salir: la espera corre desde que se ve el botón. */
  recienEnviado: boolean;
  deshabilitado?: boolean;
  /** Manda otro código; responde si salió, y entonces vuelve a esperar. */
  reenviar: () => Promise<boolean>;
}) {
  const [restante, reiniciar] = usarCuentaRegresiva(recienEnviado ? ESPERA_REENVIO : 0);
  const [reenviando, correr] = usarOcupado();
  const alPulsar = () =>
    void correr(async () => {
      if (await reenviar()) reiniciar(ESPERA_REENVIO);
    });
  return (
    <Boton variante="secundario" disabled={restante > 0 || deshabilitado} ocupado={reenviando} onClick={alPulsar}>
      {textoReenviar(restante)}
    </Boton>
  );
}
