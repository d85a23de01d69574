// La aplicación real bajo Xvfb: ventana principal oculta al arrancar, el canal de llamadas, la
// instancia única, los permisos de la ventana de registro, el abridor y los datos de zonas horarias.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Aplicacion, hasta } from './webdriver';

let app: Aplicacion;

beforeAll(async () => {
  app = await Aplicacion.abrir({ TZ: 'America/Mexico_City' });
});

afterAll(async () => {
  await app?.cerrar();
});

describe('ventana principal', () => {
  it('la página muestra la ventana maximizada en cuanto tiene su primera pantalla', async () => {
    // Arranca oculta: la muestra la página (sin esperar al vigilante de 10 s).
    await hasta(async () => (await app.plataforma<boolean>('ventana:es_visible')) === true, 8000);
    expect(Date.now() - app.arrancoEn).toBeLessThan(9000);
    expect(await app.plataforma('ventana:mostrar')).toBeNull();
    await hasta(async () => (await app.plataforma<boolean>('ventana:esta_maximizada')) === true, 3000);
    const tamano = await app.plataforma<{ ancho: number; alto: number }>('ventana:tamano_interior');
    expect(tamano.ancho).toBeGreaterThan(1024);
    expect(await app.ejecutar('return document.title')).toBe('Quelma');
    // La captura, cuando la página ya se acomodó al tamaño maximizado.
    await hasta(async () => (await app.ejecutar<number>('return window.innerWidth')) > 1024, 3000);
    await app.ejecutar('return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');
    await app.captura('ventana-principal.png');
  });

  it('contesta un comando ida y vuelta, también cuando la respuesta sale de otro hilo', async () => {
    const r = await app.llamar('comando', 'consultar', { sql: 'select 1' });
    expect(r.error).toBe(
      'invalid args `parametros` for command `consultar`: command consultar missing required key parametros',
    );
    expect(await app.llamar('comando', 'no_existe')).toEqual({ error: 'Command no_existe not allowed by ACL' });
    // La base de verdad, en la carpeta de datos de la aplicación.
    // La página ya la abrió al arrancar: abrirla otra vez la deja en la misma versión.
    const apertura = await app.llamar('comando', 'abrir_base', { archivo: 'quelma.db' });
    expect(apertura).toEqual({ ok: { version: 32, versionAnterior: 32, respaldo: null } });
    expect(existsSync(join(app.datos, 'mx.quelma.quelma', 'quelma.db'))).toBe(true);
    expect(await app.llamar('comando', 'consultar', { sql: 'select 40 + ? as x', parametros: [2] })).toEqual({ ok: [{ x: 42 }] });
    expect(await app.llamar('comando', 'cerrar_base')).toEqual({ ok: null });
    expect(await app.plataforma('app:version')).toBe('10.1.3');
    expect(await app.plataforma('app:nombre')).toBe('Quelma');
  });

  it('un segundo arranque termina con 0 y trae al frente la ventana minimizada', async () => {
    await app.plataforma('ventana:minimizar');
    await hasta(async () => (await app.plataforma<boolean>('ventana:esta_minimizada')) === true, 3000);
    const segundo = app.segundoArranque();
    expect(segundo.codigo).toBe(0);
    await hasta(async () => (await app.plataforma<boolean>('ventana:esta_minimizada')) === false, 3000);
    expect(await app.plataforma('ventana:es_visible')).toBe(true);
    expect(await app.plataforma('ventana:listar')).toEqual(['main']);
  });

  it('el abridor rechaza HTTP simple y otros anfitriones', async () => {
    for (const url of ['http://wa.me/5215512345678', 'https://otro.example.com/5215512345678', 'https://wa.me.example.com/x']) {
      expect(await app.llamar('plataforma', 'abridor:abrir_url', { url })).toEqual({
        error: `No se permite abrir la dirección ${url}`,
      });
    }
    // La dirección permitida pasa la admisión (sin programa del escritorio, el error es de GIO).
    const permitida = await app.llamar('plataforma', 'abridor:abrir_url', { url: 'https://wa.me/5215512345678?text=hola' });
    expect(permitida.error ?? '').not.toContain('No se permite');
  });

  it('en julio la vista web da UTC−6 para la Ciudad de México, con Intl y con la hora local', async () => {
    const r = await app.ejecutar<{ intl: string; hora: number; desfase: number }>(
      `const d = new Date('2024-07-15T18:00:00Z');
       const intl = new Intl.DateTimeFormat('es-MX', { timeZone: 'America/Mexico_City', hour: 'numeric',
         hourCycle: 'h23', timeZoneName: 'shortOffset' }).format(d);
       return { intl, hora: d.getHours(), desfase: d.getTimezoneOffset() };`,
    );
    expect(r.intl).toMatch(/^12\b.*GMT-6$/);
    expect(r.hora).toBe(12);
    expect(r.desfase).toBe(360);
  });
});

describe('ventana de registro', () => {
  it('se crea desde main y solo puede lo que se le concede', async () => {
    await app.plataforma('evento:escuchar', { evento: 'registro-lista' });
    await app.ejecutar(`window.__avisos = []; window.__quelmaEvento = (e) => window.__avisos.push(e);`);
    await app.plataforma('webview:crear', {
      etiqueta: 'registro', pagina: 'registro.html', titulo: 'Crear cuenta · Quelma',
      anchoMinimo: 800, altoMinimo: 600, visible: false, marcoNativo: false, maximizada: true,
    });
    expect(await app.plataforma('ventana:listar')).toEqual(['main', 'registro']);
    const principal = await app.ventanaActiva();
    let registro = '';
    await hasta(async () => {
      const otras = (await app.ventanas()).filter((h) => h !== principal);
      registro = otras[0] ?? '';
      return registro !== '';
    }, 5000);
    await app.cambiarA(registro);
    await hasta(async () => (await app.ejecutar('return document.readyState')) === 'complete', 5000);
    expect(await app.ejecutar('return [window.__quelmaVentana, document.title]')).toEqual(['registro', 'Crear cuenta · Quelma']);

    expect(await app.llamar('comando', 'consultar', { sql: 'select 1', parametros: [] })).toEqual({
      error: 'Command consultar not allowed by ACL',
    });
    for (const o of ['ventana:ocultar', 'ventana:mostrar', 'evento:escuchar', 'dialogo:abrir', 'abridor:abrir_url']) {
      expect((await app.llamar('plataforma', o, { evento: 'x', url: 'https://wa.me/1' })).error).toBe(`Command ${o} not allowed by ACL`);
    }
    // Tampoco puede actuar sobre la ventana principal con lo que sí tiene.
    expect((await app.llamar('plataforma', 'ventana:minimizar', { etiqueta: 'main' })).error).toContain('no puede actuar');
    expect(await app.plataforma('ventana:esta_maximizada')).toBe(false);
    expect(await app.plataforma('evento:emitir_a', { etiqueta: 'main', evento: 'registro-lista', datos: null })).toBeNull();

    await app.cambiarA(principal);
    // La página de registro también avisa sola al montarse: cuentan todos los avisos, y todos vienen de registro.
    await hasta(async () => (await app.ejecutar<unknown[]>('return window.__avisos')).length >= 1, 3000);
    const listas = await app.ejecutar<unknown[]>('return window.__avisos');
    expect(listas.length).toBeGreaterThanOrEqual(1);
    for (const aviso of listas) expect(aviso).toEqual({ evento: 'registro-lista', datos: null, origen: 'registro' });
    const previos = listas.length;
    // Al destruirse la ventana de registro, main se entera (para volver a mostrarse).
    await app.plataforma('evento:escuchar', { evento: 'ventana-destruida' });
    await app.plataforma('ventana:cerrar', { etiqueta: 'registro' });
    await hasta(async () => (await app.plataforma<string[]>('ventana:listar')).length === 1, 3000);
    await hasta(async () => (await app.ejecutar<unknown[]>('return window.__avisos')).length === previos + 1, 3000);
    expect(await app.ejecutar('return window.__avisos[arguments[0]]', previos)).toEqual({
      evento: 'ventana-destruida', datos: { etiqueta: 'registro' }, origen: 'registro',
    });
  });
});
