// Una cuenta nueva en el servicio local con carpeta de datos: se registra con
// el código de su bandeja, sube su negocio entero desde un equipo, el servicio
// se reinicia, y un segundo equipo vacío entra y se trae el mismo negocio.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { crearGeneradorId } from '../../src/nucleo';
import { crearClienteApi } from '../../src/modulos/nube/cliente';
import { entidadesSync, leerDocumentoSync } from '../../src/modulos/nube';
import { crearGestorSesion, llamarConAcceso } from '../../src/modulos/sincronizacion';
import { almacenRestauracion, restaurarDesdeNube } from '../../src/modulos/restauracion';
import { almacenEnCarpeta } from '../../servicio-nube/almacen';
import { iniciarServicioNube, type NubeFalsa } from '../../servicio-nube/servicio';
import { abrirHost } from '../ayudantes/host';
import { almacenEnMemoria } from '../ayudantes/cuentaNube';
import { abrirEscenarioNube, DUENO, NEGOCIO, SQL_IDS_POR_ENTIDAD, type EscenarioNube } from '../ayudantes/escenarios/nube';

const nuevoId = crearGeneradorId();
const CORREO = 'rosa@abarrotes.mx';
const CONTRASENA = 'frijol-y-maiz';
const hayHost = Boolean(process.env.QUELMA_COMANDOS);

let carpeta = '';
let servicio: NubeFalsa | undefined;
let origen: EscenarioNube | undefined;

beforeAll(async () => {
  carpeta = mkdtempSync(join(tmpdir(), 'quelma-nube-local-'));
}, 60_000);
afterAll(async () => {
  await servicio?.detener();
  await origen?.cerrar();
  rmSync(carpeta, { recursive: true, force: true });
});

const gestorPara = (urlBase: string, nombre: string) => {
  const cliente = crearClienteApi({ urlBase });
  const gestor = crearGestorSesion({
    cliente,
    almacen: almacenEnMemoria(),
    obtenerDispositivo: async () => ({ id: nuevoId(), nombre, plataforma: 'ubuntu', versionApp: '10.1.3' }),
    borrarDatosEquipo: async () => undefined,
  });
  return { cliente, gestor };
};

it.skipIf(!hayHost)('el negocio subido sobrevive a un reinicio del servicio y se restaura en otro equipo', async () => {
  servicio = await iniciarServicioNube({ almacen: almacenEnCarpeta(carpeta) });
  const uno = gestorPara(servicio.urlBase, 'Caja 1');
  const alta = await uno.cliente.registrar({
    negocioId: NEGOCIO,
    usuarioId: DUENO,
    correo: CORREO,
    contrasena: CONTRASENA,
    nombreNegocio: 'Abarrotes La Esquina',
    nombreDueno: 'Rosa',
    giro: 'abarrotes',
    whatsapp: '55 1111 2222',
    aceptaRecordatoriosWhatsapp: true,
    versionLegal: '2025-01-15',
    tokenTurnstile: servicio.tokenVerificacion(),
  });
  expect(alta.ok).toBe(true);
  const codigo = servicio.bandeja().at(-1)?.codigo ?? '';
  expect((await uno.cliente.verificarCorreo({ correo: CORREO, codigo })).ok).toBe(true);
  expect(await uno.gestor.iniciarSesion(CORREO, CONTRASENA)).toEqual({ ok: true });

  // El primer equipo sube cada documento de su negocio por el contrato, en lotes de 200.
  origen = await abrirEscenarioNube();
  const documentos: { entidad: string; datos: unknown }[] = [];
  for (const entidad of entidadesSync) {
    for (const { id } of await origen.filas(SQL_IDS_POR_ENTIDAD[entidad] ?? '', [NEGOCIO])) {
      const documento = await leerDocumentoSync(origen.adaptador, NEGOCIO, entidad, String(id));
      if (documento) documentos.push({ entidad, datos: documento.datos });
    }
  }
  for (let i = 0; i < documentos.length; i += 200) {
    const r = await llamarConAcceso(uno.gestor, (t) => uno.cliente.enviarLoteSync(t, { cambios: documentos.slice(i, i + 200) }));
    if (!r.ok) throw new Error(JSON.stringify(r.error));
    expect(r.datos.resultados.filter((x) => x.estado !== 'guardado')).toEqual([]);
  }
  uno.gestor.detener();
  await servicio.detener();

  // Otro arranque del servicio sobre la misma carpeta, y un equipo vacío que entra con la cuenta.
  servicio = await iniciarServicioNube({ almacen: almacenEnCarpeta(carpeta) });
  expect(servicio.documentos(NEGOCIO)).toHaveLength(documentos.length);
  const dos = gestorPara(servicio.urlBase, 'Caja 2');
  expect(await dos.gestor.iniciarSesion(CORREO, CONTRASENA)).toEqual({ ok: true });
  const host = await abrirHost();
  try {
    await host.invocar('abrir_base', { archivo: 'quelma.db' });
    const adaptador = {
      consultar: (sql: string, parametros: unknown[] = []) => host.invocar('consultar', { sql, parametros }),
      ejecutarLote: async (sentencias: unknown[]) => {
        await host.invocar('ejecutar_lote', { sentencias });
      },
    } as Parameters<typeof almacenRestauracion>[0];
    const r = await restaurarDesdeNube({
      almacen: almacenRestauracion(adaptador),
      descargar: (cursor) => llamarConAcceso(dos.gestor, (t) => dos.cliente.descargarCambiosSync(t, cursor)),
      negocio: { id: NEGOCIO, nombre: 'Abarrotes La Esquina' },
      usuario: { id: DUENO, nombre: 'Rosa', rol: 'dueno' },
      reloj: () => new Date(),
      alAvanzar: () => undefined,
      registrar: () => undefined,
    });
    expect(r).toEqual({ tipo: 'restaurado', omitidos: 0 });
    for (const [entidad, sql] of Object.entries(SQL_IDS_POR_ENTIDAD)) {
      const enOrigen = (await origen.filas(sql, [NEGOCIO])).length;
      expect((await adaptador.consultar(sql, [NEGOCIO])).length, entidad).toBe(enOrigen);
    }
  } finally {
    dos.gestor.detener();
    await host.cerrar();
  }
}, 120_000);
