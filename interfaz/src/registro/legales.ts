// Los textos legales que acepta el dueño al crear su cuenta; su fecha viaja como versionLegal.
import type { DocumentoLegal } from '../shell/barraTitulo';

export const VERSION_LEGAL = '2025-01-15';

export const terminos: DocumentoLegal = {
  titulo: 'Términos y condiciones',
  version: VERSION_LEGAL,
  secciones: [
    {
      titulo: 'Tu cuenta',
      parrafos: [
        'Con tu cuenta de Quelma entras a la aplicación con tu correo y tu contraseña, y tus datos se guardan en la nube.',
        'Cuida tu contraseña: quien la tenga puede entrar a tu negocio.',
      ],
    },
    {
      titulo: 'Tus datos',
      parrafos: [
        'Los datos de tu negocio son tuyos. Los guardamos para que no se pierdan y para que puedas usarlos en otra computadora.',
        'Puedes pedir que se borre tu cuenta desde "Mi cuenta"; se borra 30 días después.',
      ],
    },
  ],
};

export const privacidad: DocumentoLegal = {
  titulo: 'Aviso de privacidad',
  version: VERSION_LEGAL,
  secciones: [
    {
      titulo: 'Qué guardamos',
      parrafos: [
        '- Tu nombre, tu correo y el WhatsApp del negocio.',
        '- Los datos de ventas, productos, clientes y movimientos de tu negocio.',
      ],
    },
    {
      titulo: 'Para qué',
      parrafos: [
        'Para darte acceso, guardar tu información en la nube y, si lo aceptas, mandarte recordatorios por WhatsApp.',
      ],
    },
  ],
};
