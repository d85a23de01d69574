// La lista de pendientes: las alertas que el usuario puede atender y el corte
// de caja que falta, lo urgente primero.
import { useCallback } from 'react';
import type { Contexto } from '../../contexto';
import { cargarDatos, type EstadoDatos, type Tono } from '../../kit';
import { fechaHoraRelativa, reloj as relojNucleo, zonaHorariaNegocio, type Reloj } from '../../nucleo';
import { avisoCorte, evaluarReglaCorte, leerReglaCorte, leerSesionAbierta } from '../../modulos/caja';
import { construirAlertas, type Alerta, type IdAlerta } from './alertas';

export interface Pendiente {
  id: IdAlerta | 'corte';
  grupo: 'inventario' | 'personas' | 'caja';
  urgente: boolean;
  tono: Tono;
  titulo: string;
  renglones: string[];
  mas: number;
  ir: Alerta['ir'];
}

type ContextoPendientes = Pick<Contexto, 'adaptador' | 'negocio' | 'usuario' | 'permisos' | 'usuarios' | 'puedeAbrir'>;

const plural = (n: number, uno: string, varios: string) => (n === 1 ? uno : `${n} ${varios}`);

const FORMA: Readonly<Record<IdAlerta, { grupo: Pendiente['grupo']; tono: Tono; titulo: (n: number) => string }>> = {
  agotados: { grupo: 'inventario', tono: 'rojo', titulo: (n) => plural(n, '1 producto agotado', 'productos agotados') },
  caducados: { grupo: 'inventario', tono: 'rojo', titulo: (n) => plural(n, '1 producto caducado', 'productos caducados') },
  'stock-bajo': { grupo: 'inventario', tono: 'ambar', titulo: (n) => plural(n, '1 producto por acabarse', 'productos por acabarse') },
  'por-caducar': { grupo: 'inventario', tono: 'ambar', titulo: (n) => plural(n, '1 producto por caducar', 'productos por caducar') },
  'fiado-vencido': {
    grupo: 'personas',
    tono: 'violeta',
    titulo: (n) => plural(n, '1 cliente con fiado vencido', 'clientes con fiado vencido'),
  },
  proveedores: {
    grupo: 'personas',
    tono: 'azul',
    titulo: (n) => (n === 1 ? 'Le debes a 1 proveedor' : `Les debes a ${n} proveedores`),
  },
};

export function pendienteDeAlerta(a: Alerta): Pendiente {
  const forma = FORMA[a.id];
  const n = a.renglones.length + a.mas;
  return {
    id: a.id,
    grupo: forma.grupo,
    urgente: a.tono === 'rojo',
    tono: forma.tono,
    titulo: forma.titulo(n),
    renglones: a.renglones,
    mas: a.mas,
    ir: a.ir,
  };
}

/** Las alertas que se pueden abrir, el corte al final, y lo urgente primero sin perder el orden. */
export function armarPendientes(alertas: readonly Alerta[], corte: Pendiente | null, puedeAbrir: (m: string, o: string) => boolean): Pendiente[] {
  const lista = alertas.filter((a) => puedeAbrir(a.ir.moduloId, a.ir.opcion)).map(pendienteDeAlerta);
  if (corte) lista.push(corte);
  return [...lista.filter((p) => p.urgente), ...lista.filter((p) => !p.urgente)];
}

const abrible = (c: Pick<ContextoPendientes, 'puedeAbrir'>) => c.puedeAbrir ?? (() => false);

export async function pendienteCorte(contexto: ContextoPendientes, reloj: Reloj = relojNucleo): Promise<Pendiente | null> {
  if (!abrible(contexto)('caja', 'Corte de caja')) return null;
  const { adaptador } = contexto;
  const negocioId = contexto.negocio.id;
  const [sesion, regla] = await Promise.all([leerSesionAbierta(adaptador, negocioId), leerReglaCorte(adaptador, negocioId)]);
  if (!sesion) return null;
  const ahora = reloj();
  const estado = evaluarReglaCorte({
    regla,
    sesion,
    usuario: { id: contexto.usuario.id, esDueno: contexto.permisos.esDueno },
    ahora,
    zonaHoraria: zonaHorariaNegocio,
  });
  const aviso = avisoCorte(estado, 'Otra persona');
  if (!aviso) return null;
  const urgente = aviso.tono === 'exigido';
  return {
    id: 'corte',
    grupo: 'caja',
    urgente,
    tono: urgente ? 'rojo' : 'azul',
    titulo: 'Falta hacer el corte',
    renglones: [aviso.texto, `Abierta: ${fechaHoraRelativa(sesion.abiertaEn, new Date(ahora))}`],
    mas: 0,
    ir: { moduloId: 'caja', opcion: 'Corte de caja', texto: 'Hacer corte' },
  };
}

export async function leerPendientes(contexto: ContextoPendientes): Promise<Pendiente[]> {
  const [corte, alertas] = await Promise.all([pendienteCorte(contexto), construirAlertas(contexto.adaptador, contexto.negocio.id)]);
  return armarPendientes(alertas, corte, abrible(contexto));
}

export function usarPendientes(contexto: ContextoPendientes): EstadoDatos<Pendiente[]> {
  const { adaptador, negocio, usuario, permisos, usuarios, puedeAbrir } = contexto;
  const cargador = useCallback(
    () => leerPendientes({ adaptador, negocio, usuario, permisos, usuarios, ...(puedeAbrir ? { puedeAbrir } : {}) }),
    [adaptador, negocio, usuario, permisos, usuarios, puedeAbrir],
  );
  return cargarDatos(cargador);
}
