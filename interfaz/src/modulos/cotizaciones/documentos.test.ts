// El ticket y el contenido del PDF de una cotización, el nombre del archivo y
// los textos de vigencia y estado.
import { describe, expect, it } from 'vitest';
import { armarTicketCotizacion, contenidoPdfCotizacion, nombreArchivoCotizacion, type DatosDocumentoCotizacion } from './documentos';
import { estadoCotizacion, filasCotizacion, textoVigencia } from './reglas';
import { crearRenglonMuestra } from './muestras';
import type { DocumentoTicket } from '../impresion';

const renglon = crearRenglonMuestra();

const datos: DatosDocumentoCotizacion = {
  negocio: { nombre: 'Abarrotes Mary', rfc: null, direccion: 'Calle 5 → esquina', telefono: '5551234567', mensajePie: null },
  folio: 42,
  creadoEn: '2025-03-04T05:30:00.000Z',
  vigenteHasta: '2025-03-10',
  cliente: null,
  atendio: 'Carla',
  nota: 'Entrega el lunes',
  renglones: [
    renglon({}),
    // Un six sin precio propio: se muestra lo que cuestan sus seis piezas.
    renglon({
      nombreArticulo: 'Refresco',
      cantidadMilesimas: 12000,
      presentacion: { id: 'p', nombre: 'Six', factorMilesimas: 6000, cantidad: 2, precioCentavos: null },
      importeCentavos: 22200,
      ivaPuntosBase: 0,
    }),
  ],
  totalCentavos: 25900,
  zonaHoraria: 'America/Mexico_City',
};

function textos(doc: DocumentoTicket): string[][] {
  return doc.map((b) => (b.tipo === 'fila' ? b.celdas.map((c) => c.fragmentos.map((f) => f.texto).join('')) : [b.tipo]));
}

describe('documentos de la cotización', () => {
  it('el ticket lleva encabezado, folio, fecha en la zona del negocio, renglones, total, IVA, nota y vigencia', () => {
    const t = textos(armarTicketCotizacion(datos));
    expect(t).toContainEqual(['COTIZACIÓN']);
    expect(t).toContainEqual(['Folio', 'C-0000042']);
    // 05:30 UTC del 4 de marzo es el 3 en la Ciudad de México.
    expect(t).toContainEqual(['Fecha', '03/03/2025 11:30 p.m.']);
    expect(t).toContainEqual(['Cliente', 'Público en general']);
    expect(t).toContainEqual(['Atendió', 'Carla']);
    expect(t).toContainEqual(['CANT', 'DESCRIPCIÓN', 'P.UNIT', 'IMPORTE']);
    expect(t).toContainEqual(['2', 'Six · Refresco', '$111.00', '$222.00']);
    expect(t).toContainEqual(['IVA incluido', '$5.10']);
    expect(t).toContainEqual(['Entrega el lunes', '']);
    expect(t.slice(-2)).toEqual([['Válida hasta el 10/03/2025'], ['No es comprobante de venta']]);
  });

  it('el contenido del PDF cambia los signos que no traen sus fuentes', () => {
    const pdf = contenidoPdfCotizacion(datos);
    expect(pdf.datosNegocio).toEqual(['Calle 5 › esquina', 'Tel: 5551234567']);
    expect(pdf.numero).toBe('C-0000042');
    expect(pdf.fecha).toBe('3 de marzo de 2025');
    expect(pdf.cierre).toEqual([
      'Entrega el lunes',
      'Precios válidos hasta el 10/03/2025. Esta cotización no es comprobante de venta.',
      'Atendió: Carla',
    ]);
  });

  it.each([
    [42, 'José Pérez & Hijos', 'cotizacion-C-0000042-Jose-Perez-Hijos'],
    [7, null, 'cotizacion-C-0000007'],
    [7, ' ¡¡ !! ', 'cotizacion-C-0000007'],
    [7, 'Ñ'.repeat(50), `cotizacion-C-0000007-${'N'.repeat(40)}`],
  ])('el archivo de %i para %s se llama %s', (folio, cliente, nombre) => {
    expect(nombreArchivoCotizacion(folio, cliente)).toBe(nombre);
  });

  it.each([
    ['2025-03-02', 'Venció el 02/03/2025'],
    ['2025-03-03', 'Vale hasta hoy'],
    ['2025-03-04', 'Vale hasta mañana'],
    ['2025-03-05', 'Vale hasta el 05/03/2025'],
  ])('vigencia %s el 3 de marzo: %s', (hasta, texto) => {
    expect(textoVigencia(hasta, '2025-03-03')).toBe(texto);
  });

  it('el estado: anulada gana a vendida, vendida a vencida', () => {
    const hoy = '2025-03-03';
    expect(estadoCotizacion({ anuladoEn: 'x', vigenteHasta: '2025-03-01' }, true, hoy)).toBe('anulada');
    expect(estadoCotizacion({ anuladoEn: null, vigenteHasta: '2025-03-01' }, true, hoy)).toBe('vendida');
    expect(estadoCotizacion({ anuladoEn: null, vigenteHasta: '2025-03-02' }, false, hoy)).toBe('vencida');
    expect(estadoCotizacion({ anuladoEn: null, vigenteHasta: hoy }, false, hoy)).toBe('vigente');
  });

  it('un paquete con precio propio muestra ese precio', () => {
    const [f] = filasCotizacion([
      renglon({ cantidadMilesimas: 24000, presentacion: { id: 'p', nombre: 'Caja 12', factorMilesimas: 12000, cantidad: 2, precioCentavos: 20000 } }),
    ]);
    expect(f).toEqual({ cantidad: '2', descripcion: 'Caja 12 · Refresco', precioCentavos: 20000, importeCentavos: 3700 });
  });
});
