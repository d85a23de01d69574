import { useState } from 'react';
import { CircleAlert, CircleCheck, CloudUpload, TriangleAlert, type LucideIcon } from 'lucide-react';
import { Boton, EncabezadoPantalla, IconoTono, Tarjeta, type Tono } from '../../../kit';
import { fechaHoraRelativa, formatoFechaHoraCorta } from '../../../nucleo';
import type { AvisoSincronizacion, ResultadoEnvio } from '../../sincronizacion';
import type { Contexto } from '../../../contexto';
import { esDueno } from './comun';

export const etiquetasEntidad: Readonly<Record<string, string>> = {
  negocio: 'Datos del negocio',
  usuario: 'Usuarios',
  rol: 'Roles',
  categoria: 'Categorías',
  unidad: 'Unidades',
  articulo: 'Productos',
  cliente: 'Clientes',
  sesion_caja: 'Cajas y cortes',
  venta: 'Ventas',
  devolucion: 'Devoluciones',
  movimiento_inventario: 'Movimientos de inventario',
  movimiento_efectivo: 'Entradas y salidas de efectivo',
  movimiento_fiado: 'Fiado y abonos',
  categoria_gasto: 'Categorías de gasto',
  gasto: 'Gastos',
  proveedor: 'Proveedores',
  compra: 'Compras',
  abono_proveedor: 'Abonos a proveedores',
  movimiento_guardado: 'Dinero guardado',
  lista_precios: 'Listas de precios',
  cotizacion: 'Cotizaciones',
  promocion: 'Promociones',
  bitacora_auditoria: 'Actividad',
};

export const etiquetaEntidad = (entidad: string) => etiquetasEntidad[entidad] ?? entidad;

const cambios = (n: number) => `${n} ${n === 1 ? 'cambio' : 'cambios'}`;

export function textoResultado(r: ResultadoEnvio): string {
  switch (r.tipo) {
    case 'sin_pendientes':
      return 'No había nada por subir.';
    case 'enviado':
      return r.rechazados > 0 ? `Se subieron ${cambios(r.enviados)}; ${cambios(r.rechazados)} con problema.` : `Se subieron ${cambios(r.enviados)}.`;
    case 'sin_conexion':
      return 'Sin internet. Se vuelve a intentar solo.';
    case 'servidor_ocupado':
      return 'El servidor pidió esperar. Se vuelve a intentar solo.';
    case 'sin_sesion':
      return 'No se pudo renovar la sesión. Se vuelve a intentar solo.';
    case 'error':
      return 'El servidor no respondió bien. Se vuelve a intentar solo.';
  }
}

const iconos: Readonly<Record<AvisoSincronizacion['tono'], [LucideIcon, Tono]>> = {
  bien: [CircleCheck, 'verde'],
  enviando: [CloudUpload, 'gris'],
  aviso: [TriangleAlert, 'ambar'],
  problema: [CircleAlert, 'rojo'],
};

export function PantallaSincronizacion({ contexto }: { contexto: Contexto }) {
  const { aviso, resumen, estado, enviarAhora } = contexto.sincronizacion;
  const [enviando, setEnviando] = useState(false);
  const [icono, tono] = iconos[aviso.tono];
  const corriendo = enviando || estado?.enviando === true;

  const enviar = () => {
    if (!enviarAhora || corriendo) return;
    setEnviando(true);
    void enviarAhora().finally(() => setEnviando(false));
  };

  return (
    <EncabezadoPantalla titulo="Sincronización">
      <div className="cuenta-pantalla">
        <Tarjeta>
          <div className="cuenta-sync-cabeza">
            <IconoTono icono={icono} tono={tono} grande />
            <div>
              <p className="cuenta-sync-titulo">{aviso.titulo}</p>
              {aviso.detalle !== null && <p className="cuenta-nota">{aviso.detalle}</p>}
            </div>
          </div>
          <dl className="cuenta-sync-valores">
            <div>
              <dt>Cambios por subir</dt>
              <dd>{resumen === null ? '…' : resumen.pendientes}</dd>
            </div>
            <div>
              <dt>Último envío</dt>
              <dd>{resumen === null ? '…' : resumen.ultimoEnvioEn === null ? 'Nunca' : fechaHoraRelativa(resumen.ultimoEnvioEn)}</dd>
            </div>
          </dl>
          {estado?.ultimo && estado.ultimoIntentoEn !== null && (
            <p className="cuenta-nota">{`Último intento: ${formatoFechaHoraCorta(new Date(estado.ultimoIntentoEn))}. ${textoResultado(estado.ultimo)}`}</p>
          )}
          <p className="cuenta-nota">Todo se guarda primero en esta computadora. Puedes vender sin internet: los cambios suben solos cuando vuelve.</p>
          <div className="cuenta-acciones">
            {enviarAhora ? (
              <Boton onClick={enviar} ocupado={corriendo} disabled={estado?.detenido === true}>
                {corriendo ? 'Enviando…' : 'Enviar ahora'}
              </Boton>
            ) : esDueno(contexto) ? (
              <Boton onClick={contexto.alCambiarUsuario}>Conectar con mi correo</Boton>
            ) : (
              <p>Para subir los cambios, el dueño debe entrar con su correo.</p>
            )}
          </div>
        </Tarjeta>
        {resumen !== null && resumen.rechazos.length > 0 && (
          <Tarjeta titulo="Cambios con problema" peligro>
            <p>El servidor no aceptó estos cambios. Están guardados en esta computadora. Llama a soporte y dile lo que ves aquí.</p>
            <ul className="cuenta-rechazos">
              {resumen.rechazos.map((g) => (
                <li key={`${g.entidad}-${g.motivo}`}>
                  <span>{`${etiquetaEntidad(g.entidad)}: ${g.cantidad}`}</span>
                  <code>{`${g.motivo === '' ? 'sin motivo' : g.motivo} · ${formatoFechaHoraCorta(new Date(g.ultimaFecha))}`}</code>
                </li>
              ))}
            </ul>
          </Tarjeta>
        )}
      </div>
    </EncabezadoPantalla>
  );
}
