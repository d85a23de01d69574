// Los dos documentos legales que se leen desde la ayuda.
import type { DocumentoLegal } from '../barraTitulo';

export const documentosLegales: readonly DocumentoLegal[] = [
  {
    titulo: 'Aviso de privacidad',
    version: '2026-01-15',
    secciones: [
      {
        titulo: 'Qué datos guardamos',
        parrafos: [
          'Los datos de tu tienda (productos, ventas, clientes y caja) se guardan en esta computadora.',
          'Si entras con tu correo, una copia se sube a la nube para respaldarla y traerla a otra computadora.',
        ],
      },
      {
        titulo: 'Para qué los usamos',
        parrafos: [
          '- Para que puedas vender, cobrar y llevar tu inventario.',
          '- Para respaldar tu información y ayudarte cuando nos escribes a soporte.',
          'No vendemos ni compartimos tus datos con nadie.',
        ],
      },
    ],
  },
  {
    titulo: 'Términos de uso',
    version: '2026-01-15',
    secciones: [
      {
        titulo: 'Uso de Quelma',
        parrafos: [
          'Quelma es un punto de venta para una tienda. Tú eres responsable de los datos que capturas y de los precios que cobras.',
          'Haz tu corte de caja y revisa tus respaldos con regularidad.',
        ],
      },
      {
        titulo: 'Tu cuenta',
        parrafos: [
          'Cuida tu contraseña y el PIN de cada persona. Puedes desconectar o eliminar tu cuenta cuando quieras desde Mi cuenta.',
        ],
      },
    ],
  },
];
