// Tickets en espera: datos de trabajo de esta computadora. No mueven dinero ni
// existencias, no se suben a la nube y no dejan rastro en la bitácora.
import { z } from 'zod';
import type { AdaptadorBase } from '../../../plataforma/baseDatos';
import type { Descuento } from '../../../nucleo';
import type { LineaCarrito } from './tipos';

export type AdaptadorEspera = Pick<AdaptadorBase, 'consultar' | 'ejecutarLote'>;

export interface ContenidoEspera {
  renglones: LineaCarrito[];
  descuento: Descuento | null;
  clienteId: string | null;
  cotizacionId?: string | null;
}

export interface TicketEspera {
  id: string;
  usuario: string;
  creadoEn: string;
  contenido: ContenidoEspera;
}

const esquemaDescuento = z.union([
  z.object({ tipo: z.literal('monto'), centavos: z.number().int() }),
  z.object({ tipo: z.literal('porcentaje'), puntosBase: z.number().int() }),
]);

const esquemaContenido = z.object({
  renglones: z.array(
    z.object({
      articuloId: z.string(),
      presentacionId: z.string().nullable(),
      cantidadMilesimas: z.number().int().positive(),
    }),
  ),
  descuento: esquemaDescuento.nullable(),
  clienteId: z.string().nullable(),
  cotizacionId: z.string().nullable().optional(),
});

const esquemaFila = z.object({ id: z.string(), usuario: z.string().nullable(), contenido: z.string(), creado_en: z.string() });

export async function guardarTicketEspera(
  adaptador: AdaptadorEspera,
  t: { id: string; negocioId: string; usuarioId: string; contenido: ContenidoEspera; creadoEn: string },
): Promise<void> {
  const contenido: ContenidoEspera = { renglones: t.contenido.renglones, descuento: t.contenido.descuento, clienteId: t.contenido.clienteId };
  if (t.contenido.cotizacionId) contenido.cotizacionId = t.contenido.cotizacionId;
  await adaptador.ejecutarLote([
    {
      sql: 'INSERT INTO ticket_espera (id, negocio_id, usuario_id, contenido, creado_en) VALUES (?, ?, ?, ?, ?)',
      parametros: [t.id, t.negocioId, t.usuarioId, JSON.stringify(contenido), t.creadoEn],
    },
  ]);
}

/** Los que esperan, del más viejo al más nuevo. Uno ilegible se salta y queda en el registro: nunca tumba la terminal. */
export async function leerTicketsEspera(adaptador: AdaptadorEspera, negocioId: string): Promise<TicketEspera[]> {
  const filas = await adaptador.consultar(
    'SELECT ticket.id, usuario.nombre AS usuario, ticket.contenido, ticket.creado_en FROM ticket_espera AS ticket ' +
      'LEFT JOIN usuario ON usuario.id = ticket.usuario_id AND usuario.negocio_id = ticket.negocio_id ' +
      'WHERE ticket.negocio_id = ? AND ticket.resuelto_en IS NULL ORDER BY ticket.creado_en',
    [negocioId],
  );
  const tickets: TicketEspera[] = [];
  for (const cruda of filas) {
    try {
      const f = esquemaFila.parse(cruda);
      const contenido = esquemaContenido.parse(JSON.parse(f.contenido));
      tickets.push({ id: f.id, usuario: f.usuario ?? 'Desconocido', creadoEn: f.creado_en, contenido });
    } catch (error) {
      console.error('Se saltó un ticket en espera ilegible', cruda.id, error);
    }
  }
  return tickets;
}

export async function resolverTicketEspera(adaptador: AdaptadorEspera, negocioId: string, id: string, instante: string): Promise<void> {
  await adaptador.ejecutarLote([
    { sql: 'UPDATE ticket_espera SET resuelto_en = ? WHERE negocio_id = ? AND id = ?', parametros: [instante, negocioId, id] },
  ]);
}
