// La página de registro: dos pasos en su propia ventana; el tercero (el código)
// se hace en la ventana principal. Los dos ids se hacen una vez por apertura,
// así cada reintento manda los mismos.
import { useEffect, useRef, useState, type ComponentType, type FormEvent } from 'react';
import { BrickWall, Package, PencilLine, Store, Wheat, Wrench, type LucideIcon } from 'lucide-react';
import { AlertaError, Boton, Campo, ContadorPasos, ErrorCampo, MarcoAcceso, PanelRegistro } from '../kit';
import { VentanaDocumentoLegal, type DocumentoLegal } from '../shell/barraTitulo';
import { primerErrorPorCampo, textoErrorNube, type ClienteApi, type Giro } from '../modulos/nube';
import { VERSION_LEGAL, privacidad, terminos } from './legales';
import { camposPaso1, hayErrores, revisarPaso1, revisarPaso2, type ErroresCampos, type ValoresPaso1 } from './reglas';
import type { PropsVerificacion } from './verificacion';
import './registro.css';

export interface DependenciasRegistro {
  registrar: ClienteApi['registrar'];
  /** Manda `registro-enviado` a la ventana principal. */
  avisarPrincipal: (correo: string) => Promise<void>;
  /** Manda `registro-lista` a la ventana principal. */
  avisarLista: () => Promise<void>;
  cerrarVentana: () => Promise<void>;
  generarId: () => string;
  Verificacion: ComponentType<PropsVerificacion>;
}

const giros: readonly { valor: Giro; texto: string; icono: LucideIcon }[] = [
  { valor: 'abarrotes', texto: 'Abarrotes', icono: Store },
  { valor: 'ferreteria', texto: 'Ferretería', icono: Wrench },
  { valor: 'materiales', texto: 'Materiales', icono: BrickWall },
  { valor: 'forrajera', texto: 'Forrajera', icono: Wheat },
  { valor: 'papeleria', texto: 'Papelería', icono: PencilLine },
  { valor: 'otro', texto: 'Otro', icono: Package },
];

export function PaginaRegistro({ dependencias }: { dependencias: DependenciasRegistro }) {
  const { registrar, avisarPrincipal, avisarLista, cerrarVentana, generarId, Verificacion } = dependencias;
  const [ids] = useState(() => ({ negocioId: generarId(), usuarioId: generarId() }));
  const [paso, setPaso] = useState<1 | 2>(1);
  const [paso1, setPaso1] = useState<ValoresPaso1>({
    nombreNegocio: '',
    giro: null,
    nombreDueno: '',
    whatsapp: '',
    aceptaRecordatoriosWhatsapp: false,
  });
  const [correo, setCorreo] = useState('');
  const [contrasena, setContrasena] = useState('');
  const [verContrasena, setVerContrasena] = useState(false);
  const [aceptaLegales, setAceptaLegales] = useState(false);
  const [token, setToken] = useState('');
  const [reinicio, setReinicio] = useState(0);
  const [errores, setErrores] = useState<ErroresCampos>({});
  const [alerta, setAlerta] = useState<string | null>(null);
  const [ocupado, setOcupado] = useState(false);
  const [legal, setLegal] = useState<DocumentoLegal | null>(null);
  const enviando = useRef(false);

  useEffect(() => {
    avisarLista().catch(() => undefined);
  }, [avisarLista]);

  const cambiar1 = <K extends keyof ValoresPaso1>(campo: K, valor: ValoresPaso1[K]) => setPaso1((v) => ({ ...v, [campo]: valor }));

  function seguir(e: FormEvent) {
    e.preventDefault();
    const encontrados = revisarPaso1(paso1);
    setErrores(encontrados);
    if (hayErrores(encontrados)) return;
    setAlerta(null);
    setPaso(2);
  }

  async function crear(e: FormEvent) {
    e.preventDefault();
    if (enviando.current) return;
    const encontrados = revisarPaso2({ correo, contrasena, aceptaLegales });
    setErrores(encontrados);
    if (hayErrores(encontrados)) return;
    if (token === '' || paso1.giro === null) {
      setAlerta('Espera a que termine la verificación anti-robots.');
      return;
    }
    setAlerta(null);
    enviando.current = true;
    setOcupado(true);
    const r = await registrar({
      ...ids,
      correo: correo.trim(),
      contrasena,
      nombreNegocio: paso1.nombreNegocio,
      nombreDueno: paso1.nombreDueno,
      giro: paso1.giro,
      whatsapp: paso1.whatsapp,
      aceptaRecordatoriosWhatsapp: paso1.aceptaRecordatoriosWhatsapp,
      versionLegal: VERSION_LEGAL,
      tokenTurnstile: token,
    });
    if (r.ok) {
      try {
        await avisarPrincipal(correo.trim());
        await cerrarVentana();
      } catch {
        console.error('No se pudo avisar a la ventana principal');
        enviando.current = false;
        setOcupado(false);
        setAlerta('Tu cuenta se creó. Cierra esta ventana e inicia sesión en Quelma.');
      }
      return;
    }
    enviando.current = false;
    setOcupado(false);
    // El token ya se gastó: el recuadro se reinicia.
    setToken('');
    setReinicio((n) => n + 1);
    const porCampo = primerErrorPorCampo(r.error);
    if (Object.keys(porCampo).length > 0) {
      setErrores(porCampo);
      if (camposPaso1.some((c) => porCampo[c] !== undefined)) setPaso(1);
      return;
    }
    setAlerta(textoErrorNube(r.error));
  }

  const cerrar = () => {
    cerrarVentana().catch(() => undefined);
  };

  const marco =
    paso === 1 ? (
      <MarcoAcceso
        panel={<PanelRegistro paso={1} />}
        arriba={<ContadorPasos actual={1} total={3} />}
        titulo="Tu negocio"
        subtitulo="Lo puedes cambiar después."
        pie={
          <button type="button" className="enlace" onClick={cerrar}>
            Volver a iniciar sesión
          </button>
        }
      >
        {alerta !== null && <AlertaError>{alerta}</AlertaError>}
        <form className="registro-formulario" onSubmit={seguir} noValidate>
          <Campo
            etiqueta="Nombre del negocio"
            autoFocus
            value={paso1.nombreNegocio}
            onChange={(e) => cambiar1('nombreNegocio', e.target.value)}
            error={errores.nombreNegocio}
            name="nombreNegocio"
          />
          <fieldset className="registro-giros">
            <legend className="campo-etiqueta">¿Qué vendes?</legend>
            <div className="registro-giros-rejilla" role="radiogroup" aria-label="¿Qué vendes?">
              {giros.map(({ valor, texto, icono: Icono }) => (
                <button
                  key={valor}
                  type="button"
                  role="radio"
                  aria-checked={paso1.giro === valor}
                  className={['registro-giro', paso1.giro === valor && 'registro-giro-elegido'].filter(Boolean).join(' ')}
                  onClick={() => cambiar1('giro', valor)}
                  data-giro={valor}
                >
                  <Icono size={22} aria-hidden="true" />
                  <span>{texto}</span>
                </button>
              ))}
            </div>
            <ErrorCampo>{errores.giro}</ErrorCampo>
          </fieldset>
          <Campo
            etiqueta="Tu nombre"
            value={paso1.nombreDueno}
            onChange={(e) => cambiar1('nombreDueno', e.target.value)}
            error={errores.nombreDueno}
            name="nombreDueno"
          />
          <Campo
            etiqueta="WhatsApp del negocio"
            type="tel"
            inputMode="tel"
            ayuda="10 números. Por ejemplo: 55 1234 5678"
            value={paso1.whatsapp}
            onChange={(e) => cambiar1('whatsapp', e.target.value)}
            error={errores.whatsapp}
            name="whatsapp"
          />
          <label className="registro-casilla">
            <input
              type="checkbox"
              checked={paso1.aceptaRecordatoriosWhatsapp}
              onChange={(e) => cambiar1('aceptaRecordatoriosWhatsapp', e.target.checked)}
            />
            <span>Acepto recibir recordatorios por WhatsApp</span>
          </label>
          <Boton type="submit">Seguir</Boton>
        </form>
      </MarcoAcceso>
    ) : (
      <MarcoAcceso
        panel={<PanelRegistro paso={2} />}
        arriba={<ContadorPasos actual={2} total={3} />}
        titulo="Tu acceso"
        subtitulo="Con este correo y contraseña vas a entrar a Quelma."
        pie={
          <button
            type="button"
            className="enlace"
            onClick={() => {
              setErrores({});
              setAlerta(null);
              setPaso(1);
            }}
          >
            Volver
          </button>
        }
      >
        {alerta !== null && <AlertaError>{alerta}</AlertaError>}
        <form className="registro-formulario" onSubmit={(e) => void crear(e)} noValidate>
          <Campo
            etiqueta="Correo"
            type="email"
            autoFocus
            autoComplete="off"
            value={correo}
            onChange={(e) => setCorreo(e.target.value)}
            error={errores.correo}
            name="correo"
          />
          <Campo
            etiqueta="Contraseña"
            type={verContrasena ? 'text' : 'password'}
            autoComplete="new-password"
            ayuda="Al menos 8 caracteres."
            value={contrasena}
            onChange={(e) => setContrasena(e.target.value)}
            error={errores.contrasena}
            name="contrasena"
            accionEtiqueta={
              <button type="button" className="enlace" onClick={() => setVerContrasena((v) => !v)}>
                {verContrasena ? 'Ocultar' : 'Mostrar'}
              </button>
            }
          />
          <div>
            <label className="registro-casilla">
              <input type="checkbox" name="aceptaLegales" checked={aceptaLegales} onChange={(e) => setAceptaLegales(e.target.checked)} />
              <span>
                Acepto los{' '}
                <button type="button" className="enlace" onClick={() => setLegal(terminos)}>
                  términos y condiciones
                </button>{' '}
                y el{' '}
                <button type="button" className="enlace" onClick={() => setLegal(privacidad)}>
                  aviso de privacidad
                </button>
              </span>
            </label>
            <ErrorCampo>{errores.aceptaLegales}</ErrorCampo>
          </div>
          <Verificacion alToken={setToken} reinicio={reinicio} />
          <Boton type="submit" ocupado={ocupado} disabled={token === '' || ocupado}>
            {ocupado ? 'Creando tu cuenta…' : 'Crear cuenta'}
          </Boton>
        </form>
      </MarcoAcceso>
    );

  return (
    <>
      {marco}
      {legal !== null && <VentanaDocumentoLegal documento={legal} alCerrar={() => setLegal(null)} />}
    </>
  );
}
