// Los avisos del panel lateral de la pantalla de acceso.
import type { AvisoRotativo } from '../../kit';
import type { AvisoSincronizacion } from '../../modulos/sincronizacion';
import type { Alerta } from './alertas';

export type Consejo = AvisoRotativo;

export interface TiendaAcceso {
  /** La caja abierta: quién y cuándo (ya en texto), o null si está cerrada. */
  caja: { quien: string; cuando: string } | null;
  alertas: readonly Alerta[];
  productos: number;
  hayImpresora: boolean;
  usuarios: number;
}

const cuenta = (a: Alerta) => a.renglones.length + a.mas;
const productos = (n: number) => (n === 1 ? '1 producto' : `${n} productos`);

function avisosInventario(alertas: readonly Alerta[]): Consejo[] {
  const r: Consejo[] = [];
  for (const a of alertas) {
    const n = cuenta(a);
    switch (a.id) {
      case 'caducados':
        r.push({
          id: 'caducados',
          tono: 'urgente',
          titulo: n === 1 ? '1 producto caducado' : `${n} productos caducados`,
          texto: 'Retíralos del anaquel antes de vender',
        });
        break;
      case 'agotados': {
        const primero = a.renglones[0] ?? '';
        r.push({
          id: 'agotados',
          tono: 'urgente',
          titulo: `${productos(n)}${n === 1 ? ' agotado' : ' agotados'}`,
          texto: n === 1 ? primero : `${primero} y ${n - 1} más`,
        });
        break;
      }
      case 'stock-bajo':
        r.push({ id: 'stock-bajo', tono: 'aviso', titulo: `${productos(n)} por acabarse`, texto: 'Revisa la sugerencia de compra' });
        break;
      case 'por-caducar':
        r.push({ id: 'por-caducar', tono: 'aviso', titulo: `${productos(n)} por caducar`, texto: 'Véndelos primero' });
        break;
      default:
        break;
    }
  }
  return r;
}

function avisoNube(nube: AvisoSincronizacion): Consejo {
  const bueno = nube.tono === 'bien' || nube.tono === 'enviando';
  return {
    id: 'nube',
    tono: nube.tono === 'problema' ? 'urgente' : nube.tono === 'aviso' ? 'aviso' : 'bien',
    titulo: nube.titulo,
    texto: nube.detalle ?? (bueno ? 'Tus ventas están respaldadas en la nube' : 'Puedes vender mientras tanto'),
  };
}

export function consejosAcceso({
  tienda,
  nube,
  conectada,
}: {
  tienda: TiendaAcceso | null;
  nube: AvisoSincronizacion;
  conectada: boolean;
}): Consejo[] {
  if (!tienda) {
    const r: Consejo[] = [];
    if (!conectada) r.push({ id: 'sin-internet', tono: 'aviso', titulo: 'Sin internet', texto: 'Conéctate para crear tu cuenta o entrar' });
    r.push(
      { id: 'cuenta', tono: 'consejo', titulo: '¿Ya tienes cuenta?', texto: 'Entra con tu correo y trae tus datos' },
      { id: 'sin-internet-vende', tono: 'consejo', titulo: 'Vende aunque se vaya el internet', texto: 'Todo se guarda y se respalda al volver' },
      { id: 'ayuda', tono: 'consejo', titulo: '¿Te atoraste?', texto: 'Te ayudamos por WhatsApp' },
    );
    return r;
  }
  const r: Consejo[] = [
    tienda.caja
      ? { id: 'caja', tono: 'bien', titulo: 'Caja abierta', texto: `${tienda.caja.quien}, ${tienda.caja.cuando}` }
      : { id: 'caja', tono: 'aviso', titulo: 'Caja cerrada', texto: 'Ábrela al entrar para empezar a cobrar' },
    avisoNube(nube),
    ...avisosInventario(tienda.alertas),
  ];
  if (tienda.productos === 0) r.push({ id: 'productos', tono: 'consejo', titulo: 'Agrega tus productos', texto: 'Empieza por los que más vendes' });
  if (!tienda.hayImpresora)
    r.push({ id: 'impresora', tono: 'consejo', titulo: 'Elige tu impresora', texto: 'Está en Configuración, para dar tickets' });
  if (tienda.usuarios === 1)
    r.push({ id: 'personal', tono: 'consejo', titulo: '¿Alguien te ayuda a vender?', texto: 'Dale su propio PIN en Usuarios y roles' });
  return r;
}
