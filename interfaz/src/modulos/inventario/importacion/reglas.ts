// Reglas puras de la importación: el encabezado, cada renglón como candidato
// y la revisión contra el catálogo (nuevos, los que ya están y los que no
// pueden entrar, cada uno con su motivo).
import { ErrorDominio, interpretarCantidad, interpretarPesos, largoTexto } from '../../../nucleo';
import { LARGO_NOMBRE_ARTICULO, LARGO_NOMBRE_CATEGORIA, normalizarCodigo } from '../reglas';
import {
  camposImportacion,
  ivaNo,
  ivaSi,
  normalizarNombreProducto,
  RENGLONES_ENCABEZADO,
  sinonimosUnidad,
  type CampoImportacion,
  type CodigoErrorFila,
  type ErrorFila,
} from './campos';
import type { Renglones } from './lectura';

export type Columnas = Partial<Record<CampoImportacion, number>>;

export interface Encabezado {
  /** Índice del renglón del encabezado, desde 0. */
  encabezado: number;
  titulos: string[];
  columnas: Columnas;
}

/** Los campos que reconoce un renglón, cada uno en la primera columna que lo nombra. */
export function reconocerColumnas(fila: readonly string[]): Columnas {
  const celdas = fila.map(normalizarNombreProducto);
  const columnas: Columnas = {};
  for (const campo of camposImportacion) {
    for (const nombre of [normalizarNombreProducto(campo.titulo), ...campo.sinonimos]) {
      const i = celdas.indexOf(nombre);
      if (i >= 0) {
        columnas[campo.campo] = i;
        break;
      }
    }
  }
  return columnas;
}

export function detectarEncabezado(filas: Renglones): Encabezado {
  let mejor = -1;
  let mejores: Columnas = {};
  let cuantos = 1;
  for (let i = 0; i < Math.min(RENGLONES_ENCABEZADO, filas.length); i++) {
    const columnas = reconocerColumnas(filas[i]!);
    const n = Object.keys(columnas).length;
    if (n > cuantos) {
      mejor = i;
      mejores = columnas;
      cuantos = n;
    }
  }
  if (mejor < 0) {
    mejor = Math.max(
      0,
      filas.findIndex((f) => f.some((c) => c !== '')),
    );
    mejores = reconocerColumnas(filas[mejor] ?? []);
  }
  return { encabezado: mejor, titulos: [...(filas[mejor] ?? [])], columnas: mejores };
}

// ----------------------------------------------------------------- precio

const MONEDA = /\s*(mxn|m\.n|pesos)\.?\s*$/i;
const DECIMALES_DE_MAS = /^(.*\.[0-9]{2})([0-9]+)$/;

/** Centavos de un precio como lo escriben las listas: "$1,234.565 MXN" da 123457. */
export function interpretarPrecioImportado(texto: string): number | null {
  const limpio = texto.trim().replace(MONEDA, '').trim();
  const demas = DECIMALES_DE_MAS.exec(limpio);
  if (demas) {
    const base = interpretarPesos(demas[1]!);
    if (base === null) return null;
    // Lo que pasa del centavo se cobra como un centavo más, nunca de menos.
    return /[1-9]/.test(demas[2]!) ? base + 1 : base;
  }
  return interpretarPesos(limpio);
}

// ---------------------------------------------------------------- unidades

export interface UnidadImportable {
  id: string;
  nombre: string;
  abreviatura: string;
  permiteFraccion: boolean;
}

export type ResolverUnidad = (texto: string) => UnidadImportable | null;

export function resolverUnidad(unidades: readonly UnidadImportable[]): ResolverUnidad {
  const mapa = new Map<string, UnidadImportable>();
  for (const u of unidades) for (const s of sinonimosUnidad[normalizarNombreProducto(u.nombre)] ?? []) mapa.set(s, u);
  for (const u of unidades) mapa.set(normalizarNombreProducto(u.abreviatura), u);
  for (const u of unidades) mapa.set(normalizarNombreProducto(u.nombre), u);
  return (texto) => mapa.get(normalizarNombreProducto(texto)) ?? null;
}

// ---------------------------------------------------------------- renglones

export interface FilaImportada {
  renglon: number;
  nombre: string;
  codigo: string | null;
  categoria: string | null;
  unidadId: string | null;
  permiteFraccion: boolean;
  precioCentavos: number;
  costoCentavos: number | null;
  existenciaMilesimas: number;
  minimoMilesimas: number | null;
  llevaIva: boolean;
}

export interface LecturaFilas {
  filas: FilaImportada[];
  errores: ErrorFila[];
  negativos: number[];
}

const NOTACION_CIENTIFICA = /^[0-9]+(\.[0-9]+)?[eE]\+?[0-9]+$/;
const NEGATIVO = /^-\s*[0-9.,]+$/;

function ivaDe(texto: string): boolean | null {
  const t = normalizarNombreProducto(texto).replace(/[\s%]/g, '');
  if (ivaSi.has(t)) return true;
  if (ivaNo.has(t)) return false;
  return null;
}

export function leerFilasImportacion(
  filas: Renglones,
  encabezado: Pick<Encabezado, 'encabezado' | 'columnas'>,
  unidades: readonly UnidadImportable[],
  ivaPorDefecto: boolean,
): LecturaFilas {
  const { columnas } = encabezado;
  const unidad = resolverUnidad(unidades);
  const pieza = unidad('pieza');
  const salida: LecturaFilas = { filas: [], errores: [], negativos: [] };
  for (let i = encabezado.encabezado + 1; i < filas.length; i++) {
    const fila = filas[i]!;
    const celda = (campo: CampoImportacion) => {
      const k = columnas[campo];
      return k === undefined ? '' : (fila[k] ?? '').trim();
    };
    const renglon = i + 1;
    const nombre = celda('nombre');
    const codigo = celda('codigo');
    const precioTexto = celda('precio');
    if ((nombre === '' && codigo === '') || nombre.startsWith('EJEMPLO ') || (nombre === '' && precioTexto === '')) continue;
    const falla = (c: CodigoErrorFila) => salida.errores.push({ renglon, nombre: nombre === '' ? codigo : nombre, codigo: c });

    if (NOTACION_CIENTIFICA.test(codigo)) {
      falla('codigo_perdido');
      continue;
    }
    const precio = interpretarPrecioImportado(precioTexto);
    if (precio === null) {
      falla('precio_invalido');
      continue;
    }
    const costoTexto = celda('costo');
    const costo = costoTexto === '' ? null : interpretarPrecioImportado(costoTexto);
    if (costoTexto !== '' && costo === null) {
      falla('costo_invalido');
      continue;
    }
    const existenciaTexto = celda('existencia');
    const negativo = NEGATIVO.test(existenciaTexto);
    const existencia = existenciaTexto === '' || negativo ? 0 : interpretarCantidad(existenciaTexto);
    if (existencia === null) {
      falla('cantidad_invalida');
      continue;
    }
    const minimoTexto = celda('minimo');
    const minimo = minimoTexto === '' ? null : interpretarCantidad(minimoTexto);
    if (minimoTexto !== '' && minimo === null) {
      falla('minimo_invalido');
      continue;
    }
    const unidadTexto = celda('unidad');
    const suUnidad = unidadTexto === '' ? pieza : unidad(unidadTexto);
    if (unidadTexto !== '' && suUnidad === null) {
      falla('unidad_desconocida');
      continue;
    }
    const ivaTexto = celda('iva');
    const iva = ivaTexto === '' ? ivaPorDefecto : ivaDe(ivaTexto);
    if (iva === null) {
      falla('iva_desconocido');
      continue;
    }
    const categoria = celda('categoria');
    salida.filas.push({
      renglon,
      nombre,
      codigo: codigo === '' ? null : codigo,
      categoria: categoria === '' ? null : categoria,
      unidadId: suUnidad?.id ?? null,
      permiteFraccion: suUnidad?.permiteFraccion ?? true,
      precioCentavos: precio,
      costoCentavos: costo === 0 ? null : costo,
      existenciaMilesimas: existencia,
      minimoMilesimas: minimo,
      llevaIva: iva,
    });
    if (negativo) salida.negativos.push(renglon);
  }
  return salida;
}

// ---------------------------------------------------------------- revisión

/** Lo que la revisión necesita de cada producto vigente del catálogo. */
export interface ProductoRevisado {
  id: string;
  nombre: string;
  codigo: string | null;
  precioCentavos: number;
  costoCentavos: number | null;
  presentaciones: readonly { codigo: string | null }[];
}

export interface Existente {
  fila: FilaImportada;
  articuloId: string;
  cambiaPrecio: boolean;
  cambiaCosto: boolean;
}

export interface RevisionImportacion {
  nuevos: FilaImportada[];
  existentes: Existente[];
  errores: ErrorFila[];
}

class ErrorRenglon extends Error {
  constructor(readonly codigo: CodigoErrorFila) {
    super(codigo);
  }
}

/** El candidato con su nombre limpio y su código normalizado, o el primer problema. */
export function validarFilaImportada(fila: FilaImportada): FilaImportada {
  const nombre = fila.nombre.trim().replace(/\s+/g, ' ');
  if (nombre === '' || largoTexto(nombre) > LARGO_NOMBRE_ARTICULO) throw new ErrorRenglon('nombre_invalido');
  if (fila.precioCentavos <= 0) throw new ErrorRenglon('precio_en_ceros');
  if (!fila.permiteFraccion && (fila.existenciaMilesimas % 1000 !== 0 || (fila.minimoMilesimas ?? 0) % 1000 !== 0))
    throw new ErrorRenglon('cantidad_fraccion');
  let codigo: string | null;
  try {
    codigo = normalizarCodigo(fila.codigo);
  } catch (e) {
    if (e instanceof ErrorDominio) throw new ErrorRenglon('codigo_invalido');
    throw e;
  }
  // La categoría se crearía al guardar y ahí fallaría por larga: se avisa antes y con su motivo.
  const categoria = fila.categoria === null ? null : fila.categoria.trim();
  if (categoria !== null && largoTexto(categoria) > LARGO_NOMBRE_CATEGORIA) throw new ErrorRenglon('categoria_invalida');
  return { ...fila, nombre, codigo, categoria: categoria === '' ? null : categoria };
}

export function revisarImportacion(filas: readonly FilaImportada[], catalogo: readonly ProductoRevisado[]): RevisionImportacion {
  const porCodigo = new Map<string, ProductoRevisado>();
  const porNombre = new Map<string, ProductoRevisado[]>();
  const codigosDePaquete = new Set<string>();
  for (const p of catalogo) {
    if (p.codigo !== null) porCodigo.set(p.codigo, p);
    const clave = normalizarNombreProducto(p.nombre);
    const lista = porNombre.get(clave);
    if (lista) lista.push(p);
    else porNombre.set(clave, [p]);
    for (const pr of p.presentaciones) if (pr.codigo !== null) codigosDePaquete.add(pr.codigo);
  }
  const revision: RevisionImportacion = { nuevos: [], existentes: [], errores: [] };
  const codigosVistos = new Set<string>();
  // Nombre normalizado → si algún renglón aceptado con ese nombre venía sin código.
  const nombresVistos = new Map<string, boolean>();
  const emparejados = new Set<string>();
  for (const original of filas) {
    try {
      const fila = validarFilaImportada(original);
      const clave = normalizarNombreProducto(fila.nombre);
      if (fila.codigo !== null && codigosVistos.has(fila.codigo)) throw new ErrorRenglon('repetido_en_archivo');
      const visto = nombresVistos.get(clave);
      if (visto !== undefined && (visto || fila.codigo === null)) throw new ErrorRenglon('repetido_en_archivo');
      if (fila.codigo !== null && codigosDePaquete.has(fila.codigo)) throw new ErrorRenglon('codigo_de_paquete');

      const delMismoNombre = (porNombre.get(clave) ?? []).filter((p) => fila.codigo === null || p.codigo === null);
      const conSuCodigo = fila.codigo === null ? undefined : porCodigo.get(fila.codigo);
      const pareja = conSuCodigo ?? delMismoNombre[0];
      if (!pareja) revision.nuevos.push(fila);
      else {
        if (emparejados.has(pareja.id) || (!conSuCodigo && delMismoNombre.length > 1)) throw new ErrorRenglon('nombre_de_varios');
        emparejados.add(pareja.id);
        revision.existentes.push({
          fila,
          articuloId: pareja.id,
          cambiaPrecio: fila.precioCentavos !== pareja.precioCentavos,
          cambiaCosto: fila.costoCentavos !== null && fila.costoCentavos !== pareja.costoCentavos,
        });
      }
      if (fila.codigo !== null) codigosVistos.add(fila.codigo);
      nombresVistos.set(clave, (nombresVistos.get(clave) ?? false) || fila.codigo === null);
    } catch (e) {
      if (e instanceof ErrorRenglon) revision.errores.push({ renglon: original.renglon, nombre: original.nombre, codigo: e.codigo });
      else if (e instanceof ErrorDominio) revision.errores.push({ renglon: original.renglon, nombre: original.nombre, codigo: e.codigo });
      else throw e;
    }
  }
  return revision;
}

/** Los errores de la lectura y de la revisión juntos, por renglón. */
export function juntarErrores(...listas: readonly (readonly ErrorFila[])[]): ErrorFila[] {
  return listas.flat().sort((a, b) => a.renglon - b.renglon);
}

/** Cuántas categorías nombran los nuevos que no están entre las vigentes (sin distinguir mayúsculas). */
export function contarCategoriasNuevas(nuevos: readonly FilaImportada[], vigentes: readonly { nombre: string }[]): number {
  const hay = new Set(vigentes.map((c) => c.nombre.toLocaleLowerCase('es-MX')));
  const nuevas = new Set<string>();
  for (const f of nuevos) {
    if (f.categoria === null) continue;
    const clave = f.categoria.toLocaleLowerCase('es-MX');
    if (!hay.has(clave)) nuevas.add(clave);
  }
  return nuevas.size;
}
