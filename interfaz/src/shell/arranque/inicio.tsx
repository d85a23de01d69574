// El arranque del módulo, en su orden: copias, actualizaciones, tema, y el dibujo.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { instalarBloqueoTeclas } from '../../kit';
import { reiniciar } from '../../plataforma';
import { comandosCopias, crearServicioRespaldos } from '../../modulos/respaldos';
import { actualizadorNativo, crearServicioActualizaciones } from '../actualizaciones';
import { FranjaVentana } from '../barraTitulo';
import { iniciarTema } from '../tema';
import { Aplicacion } from './Aplicacion';
import { ARCHIVO_BASE } from './nombres';
import { Raiz } from './Raiz';
import '../marco/marco.css';

export function arrancar(documento: Document = document): void {
  const comandos = comandosCopias(ARCHIVO_BASE);
  const respaldos = { comandos, servicio: crearServicioRespaldos({ comandos }) };
  const actualizaciones = crearServicioActualizaciones({ actualizador: actualizadorNativo, reiniciar });
  actualizaciones.iniciar();
  // El tema va antes del primer dibujo para que nada se vea con el tema equivocado.
  iniciarTema();
  instalarBloqueoTeclas(documento);
  const raiz = documento.getElementById('raiz');
  if (!raiz) throw new Error('No se encontró el elemento #raiz en index.html');
  createRoot(raiz).render(
    <StrictMode>
      <Raiz>
        {(lista) => (
          <Aplicacion
            adaptador={lista.adaptador}
            versionEsquema={lista.version}
            seRespaldo={lista.seRespaldo}
            respaldos={respaldos}
            actualizaciones={actualizaciones}
          />
        )}
      </Raiz>
      <FranjaVentana />
    </StrictMode>,
  );
}
