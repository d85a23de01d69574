// Arma los ajustes de compilación de un perfil a partir del único ajustes.json:
// los valores de arriba más los del perfil. En desarrollo la nube y la
// verificación apuntan al servicio local, en un puerto propio de este clon
// (PUERTO_NUBE, o uno sacado de su ruta) para que dos clones no choquen.
// Uso: node scripts/ajustes-perfil.mjs PERFIL SALIDA
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';

const [perfil, salida] = process.argv.slice(2);
if (!perfil || !salida) {
  console.error('Uso: node scripts/ajustes-perfil.mjs PERFIL SALIDA');
  process.exit(2);
}
const raiz = resolve(import.meta.dirname, '..');
const { perfiles, ...base } = JSON.parse(readFileSync(resolve(raiz, 'ajustes.json'), 'utf8'));
const propios = perfiles?.[perfil];
if (!propios) {
  console.error(`No hay perfil "${perfil}" en ajustes.json (hay: ${Object.keys(perfiles ?? {}).join(', ')})`);
  process.exit(2);
}
const digestion = createHash('sha256').update(raiz).digest();
const puerto = process.env.PUERTO_NUBE ?? String(41000 + (digestion.readUInt16BE(0) % 8000));
if (!/^[0-9]{2,5}$/.test(puerto)) {
  console.error(`PUERTO_NUBE no es un puerto: ${puerto}`);
  process.exit(2);
}
const ajustes = { ...base, perfil };
for (const [clave, valor] of Object.entries(propios)) ajustes[clave] = String(valor).replaceAll('{puertoNube}', puerto);
const texto = `${JSON.stringify(ajustes, null, 2)}\n`;
// Se reescribe solo si cambió, así CMake no se reconfigura de balde.
if (!existsSync(salida) || readFileSync(salida, 'utf8') !== texto) {
  mkdirSync(dirname(salida), { recursive: true });
  writeFileSync(salida, texto);
}
