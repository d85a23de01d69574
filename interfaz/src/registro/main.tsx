import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { iniciarTema } from '../shell/tema';
import { FranjaVentana } from '../shell/barraTitulo';
import { instalarBloqueoTeclas } from '../kit';
import { emitirA, ventanaActual } from '../plataforma';
import { generarId } from '../nucleo';
import { ajustes } from '../ajustes';
import { crearClienteNube, exigirAjusteCompilacion } from '../modulos/nube';
import { PaginaRegistro, type DependenciasRegistro } from './PaginaRegistro';
import { RUTA_GUION_VERIFICACION, crearRecuadroVerificacion } from './verificacion';

iniciarTema();
instalarBloqueoTeclas(document);

const raiz = document.getElementById('raiz');
if (!raiz) throw new Error('No se encontró el elemento #raiz en registro.html');

const cliente = crearClienteNube();
const dependencias: DependenciasRegistro = {
  registrar: cliente.registrar,
  avisarPrincipal: (correo) => emitirA('main', 'registro-enviado', { correo }),
  avisarLista: () => emitirA('main', 'registro-lista'),
  cerrarVentana: () => ventanaActual().cerrar(),
  generarId,
  Verificacion: crearRecuadroVerificacion({
    urlGuion: ajustes.verificacionScript.replace(/\/+$/, '') + RUTA_GUION_VERIFICACION,
    claveSitio: exigirAjusteCompilacion('verificacionClaveSitio'),
  }),
};

createRoot(raiz).render(
  <StrictMode>
    <FranjaVentana />
    <PaginaRegistro dependencias={dependencias} />
  </StrictMode>,
);
