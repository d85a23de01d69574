// El servicio de cuentas local como programa: `node nube-local.mjs --carpeta DIR --puerto N`.
// Escribe en la terminal su dirección y cada correo que manda (con su código).
import { resolve } from 'node:path';
import { parseArgs } from 'node:util';
import { almacenEnCarpeta, ARCHIVO_BANDEJA } from './almacen';
import { CLAVE_SITIO_LOCAL, iniciarServicioNube } from './servicio';

const { values } = parseArgs({
  options: {
    carpeta: { type: 'string' },
    puerto: { type: 'string' },
    'clave-sitio': { type: 'string' },
  },
});

if (!values.carpeta || !values.puerto || !/^[0-9]{1,5}$/.test(values.puerto)) {
  console.error('Uso: node nube-local.mjs --carpeta DIR --puerto N [--clave-sitio CLAVE]');
  process.exit(2);
}

const carpeta = resolve(values.carpeta);
const servicio = await iniciarServicioNube({
  puerto: Number(values.puerto),
  almacen: almacenEnCarpeta(carpeta),
  claveSitio: values['clave-sitio'] ?? CLAVE_SITIO_LOCAL,
  alEnviarCorreo: (c) => console.log(`[nube local] correo para ${c.para} · ${c.asunto}: ${c.codigo}`),
});
console.log(`[nube local] escuchando en ${servicio.urlBase}; datos en ${carpeta}; correos en ${resolve(carpeta, ARCHIVO_BANDEJA)}`);

let cerrando = false;
const cerrar = () => {
  if (cerrando) return;
  cerrando = true;
  void servicio.detener().then(() => process.exit(0));
};
process.on('SIGTERM', cerrar);
process.on('SIGINT', cerrar);
