// Un negocio con clientes sobre el host real: el de las pruebas de caja, con
// una supervisora (autoriza crédito, anula y da descuentos) y ayudas para
// apuntar renglones en la libreta a cualquier instante.
import { crearUsuario } from '../../../src/modulos/usuarios';
import { crearCliente, dependenciasClientes, type DependenciasClientes, type DatosCliente } from '../../../src/modulos/clientes';
import { abrirEscenarioCaja, DUENO, NEGOCIO, type EscenarioCaja } from './caja';

export { DUENO, NEGOCIO };
export { resultado } from './caja';

export interface EscenarioClientes extends EscenarioCaja {
  clientes: DependenciasClientes;
  supervisora: string;
  /** Da de alta un cliente como el dueño. */
  alta(datos?: Partial<DatosCliente>): Promise<string>;
  /** Un renglón de la libreta escrito a mano, como los que deja una venta fiada. */
  apuntar(clienteId: string, montoCentavos: number, creadoEn: string, tipo?: string, motivo?: string | null): Promise<void>;
  /** Bitácora, cola, libreta y efectivo: lo que un rechazo no debe tocar. */
  huellaClientes(): Promise<string>;
}

let serie = 0;

export async function abrirEscenarioClientes(): Promise<EscenarioClientes> {
  const e = await abrirEscenarioCaja();
  const clientes: DependenciasClientes = { ...dependenciasClientes(e.adaptador), reloj: e.relojCaja, generarId: e.deps.generarId };
  const dueno = e.como(DUENO);
  const supervisora = (await crearUsuario({ ...dueno, nombre: 'Sara', rolId: e.roles.supervisor, pin: '2468' }, e.deps)).id;
  return {
    ...e,
    clientes,
    supervisora,
    async alta(datos = {}) {
      const { id } = await crearCliente(
        {
          ...dueno,
          datos: { nombre: `Cliente ${++serie}`, telefono: null, limiteCreditoCentavos: 0, diasCredito: null, listaPreciosId: null, ...datos },
        },
        clientes,
      );
      return id;
    },
    async apuntar(clienteId, montoCentavos, creadoEn, tipo = montoCentavos > 0 ? 'cargo' : 'ajuste', motivo = tipo === 'cargo' ? null : 'a mano') {
      await e.ejecutar(
        'INSERT INTO movimiento_fiado (id, negocio_id, creado_en, cliente_id, usuario_id, monto_centavos, tipo, motivo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
        [e.deps.generarId(), NEGOCIO, creadoEn, clienteId, DUENO, montoCentavos, tipo, motivo],
      );
    },
    async huellaClientes() {
      const [f] = await e.filas(`
        SELECT (SELECT count(*) FROM bitacora_auditoria) || '|' || (SELECT count(*) FROM cola_cambios) || '|' ||
               coalesce((SELECT group_concat(id || ':' || version || ':' || nombre || ':' || coalesce(telefono, '-') || ':' ||
                  limite_credito_centavos || ':' || coalesce(dias_credito, '-') || ':' || coalesce(lista_precios_id, '-') || ':' ||
                  coalesce(anulado_en, '-'), ',') FROM cliente), '') || '|' ||
               coalesce((SELECT group_concat(id, ',') FROM movimiento_fiado), '') || '|' ||
               coalesce((SELECT group_concat(id, ',') FROM movimiento_efectivo), '') AS h`);
      return String(f?.h);
    },
  };
}
