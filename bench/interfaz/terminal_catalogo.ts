// El catálogo grande que siembran las mediciones de la terminal y del editor de
// cotizaciones: el mismo negocio de medición, los mismos nombres y códigos, y una
// caja de 12 en uno de cada cinco productos.
import type { AdaptadorBase } from '../../interfaz/src/plataforma/baseDatos';
import { reloj, type GeneradorId } from '../../interfaz/src/nucleo';
import { vincularEquipoANegocio } from '../../interfaz/src/modulos/usuarios';

export interface NegocioMedicion {
  negocioId: string;
  duenoId: string;
  cuantos: number;
  generarId: GeneradorId;
  /** Con existencia inicial de 100 piezas en cada producto (la terminal la lee). */
  conExistencia: boolean;
}

/** Vincula el equipo al negocio y siembra sus productos; devuelve sus códigos en orden. */
export async function sembrarCatalogo(adaptador: AdaptadorBase, n: NegocioMedicion): Promise<string[]> {
  const { negocioId, generarId } = n;
  await vincularEquipoANegocio(adaptador, { negocio: { id: negocioId, nombre: 'Medición' }, dueno: { id: n.duenoId, nombre: 'Dueña' }, ahora: reloj(), generarId });
  const pieza = generarId();
  await adaptador.ejecutarLote([
    { sql: "INSERT INTO unidad (id, negocio_id, creado_en, nombre, abreviatura, permite_fraccion) VALUES (?, ?, ?, 'Pieza', 'pz', 0)", parametros: [pieza, negocioId, reloj()] },
  ]);
  const palabras = ['Arroz', 'Frijol', 'Aceite', 'Jabón', 'Galleta', 'Refresco', 'Atún', 'Café', 'Leche', 'Pasta'];
  const codigos: string[] = [];
  for (let inicio = 0; inicio < n.cuantos; inicio += 1000) {
    const lote = [];
    const ahora = reloj();
    for (let i = inicio; i < Math.min(n.cuantos, inicio + 1000); i++) {
      const id = generarId();
      const codigo = `75${String(i).padStart(11, '0')}`;
      codigos.push(codigo);
      lote.push({
        sql: 'INSERT INTO articulo (id, negocio_id, creado_en, nombre, codigo, precio_centavos, unidad_id, lleva_iva) VALUES (?, ?, ?, ?, ?, ?, ?, 1)',
        parametros: [id, negocioId, ahora, `${palabras[i % palabras.length]} marca ${i}`, codigo, 1000 + (i % 900), pieza],
      });
      if (n.conExistencia) {
        lote.push({
          sql: "INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo) VALUES (?, ?, ?, ?, 100000, 'entrada_inicial')",
          parametros: [generarId(), negocioId, ahora, id],
        });
      }
      if (i % 5 === 0) {
        lote.push({
          sql: 'INSERT INTO presentacion (id, negocio_id, creado_en, articulo_id, nombre, factor_milesimas, codigo, precio_centavos, se_vende) VALUES (?, ?, ?, ?, ?, 12000, ?, ?, 1)',
          parametros: [generarId(), negocioId, ahora, id, 'Caja 12', `${codigo}C`, 11000],
        });
      }
    }
    await adaptador.ejecutarLote(lote);
  }
  return codigos;
}

export function mediana(muestras: number[]): number {
  const o = [...muestras].sort((a, b) => a - b);
  return o[Math.floor(o.length / 2)] ?? 0;
}
