// @vitest-environment jsdom
// La pantalla del corte con el host real: abrir, contar, decidir cuánto se queda y cerrar.
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { EncabezadoPantalla } from '../../src/kit';
import { leerPermisos } from '../../src/modulos/usuarios';
import {
  abrirCaja,
  leerSaldoGuardado,
  leerSesionAbierta,
  PantallaCorte,
  registrarMovimientoEfectivo,
} from '../../src/modulos/caja';
import { NEGOCIO, type EscenarioCaja, usarEscenarioCaja, cajaEnCero } from '../ayudantes/escenarios/caja';
import { contextoPrueba, usarHoraFija, type CambiosContexto } from '../ayudantes/contexto';

let e: EscenarioCaja;
let copias: number;
let pulsos: number;
const AHORA = new Date('2025-03-03T18:00:00.000Z');

const contexto = (extra: CambiosContexto = {}) => {
  const base = contextoPrueba(e);
  const { servicio } = base.respaldos;
  // La copia se pide de verdad; aquí solo se cuenta cuántas veces.
  const contado = {
    ...servicio,
    copiarAhora: () => {
      copias++;
      return servicio.copiarAhora();
    },
  };
  return contextoPrueba(e, { abrirCajon: () => void pulsos++, respaldos: { ...base.respaldos, servicio: contado }, ...extra });
};

usarEscenarioCaja(
  (x) => (e = x),
  async (x) => {
    copias = 0;
    pulsos = 0;
    await cajaEnCero(x);
  },
);
usarHoraFija(AHORA);
afterEach(cleanup);

const continuar = () => screen.getAllByRole('button', { name: 'Continuar' }).find((b) => !b.closest('[hidden]')) as HTMLButtonElement;

describe('pantalla del corte', () => {
  it('cuenta por piezas, deja $0, cierra con faltante, pide la copia y la siguiente apertura toma del guardado', async () => {
    await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 50000 }, e.caja);
    await registrarMovimientoEfectivo({ ...e.como(e.cajera), tipo: 'entrada', montoCentavos: 1250, motivo: 'Cambio' }, e.caja);
    render(<PantallaCorte contexto={contexto()} />);
    const u = userEvent.setup();
    // Debería haber $512.50; se cuentan $450 en piezas.
    await u.type(await screen.findByLabelText('Piezas de $200'), '2');
    await u.type(screen.getByLabelText('Piezas de $50'), '1x');
    const diferencia = () => screen.getByText('Diferencia', { selector: '.indicador-titulo' }).nextSibling?.textContent;
    expect(diferencia()).toBe('Faltan $62.50');
    // Al total y de regreso: vuelve a la suma de las piezas.
    await u.click(screen.getByRole('button', { name: 'Solo el total' }));
    const total = screen.getByLabelText<HTMLInputElement>('Efectivo contado');
    expect(total.value).toBe('450.00');
    await u.clear(total);
    await u.type(total, '7');
    expect(diferencia()).toBe('Faltan $505.50');
    await u.click(screen.getByRole('button', { name: 'Billetes y monedas' }));
    expect(diferencia()).toBe('Faltan $62.50');
    await u.clear(screen.getByLabelText('Piezas de $50'));
    await u.type(screen.getByLabelText('Piezas de $50'), '2');
    expect(diferencia()).toBe('Faltan $12.50');
    await u.click(continuar());

    expect(await screen.findByText('Contaste $500.00. ¿Cuánto dejas en el cajón para dar cambio mañana?')).toBeTruthy();
    await u.click(screen.getByLabelText(/Sacar una parte para guardar/));
    const deja = screen.getByLabelText('¿Cuánto dejas en el cajón?');
    await u.type(deja, '500.01');
    expect(screen.getByText('No puedes dejar más de lo que contaste.')).toBeTruthy();
    expect(continuar().disabled).toBe(true);
    await u.clear(deja);
    await u.type(deja, '0');
    expect(screen.getByText('Hoy abriste con $500.00.')).toBeTruthy();
    await u.click(continuar());

    expect(
      await screen.findByText('Faltan $12.50: queda anotado en el corte. Después ya no se podrá vender hasta abrir la caja otra vez.'),
    ).toBeTruthy();
    await u.click(screen.getByRole('button', { name: 'Cerrar caja' }));
    expect(await screen.findByText('Listo. La caja quedó cerrada. Se guardaron $500.00.')).toBeTruthy();
    expect(copias).toBe(1);
    expect(await leerSesionAbierta(e.adaptador, NEGOCIO)).toBeNull();
    expect(await leerSaldoGuardado(e.adaptador, NEGOCIO)).toBe(50000);

    await u.click(screen.getByRole('button', { name: 'Abrir otra vez la caja' }));
    const fondo = await screen.findByLabelText<HTMLInputElement>('Fondo inicial');
    expect(fondo.value).toBe('0.00');
    expect(screen.getByText(/En el último corte dejaste \$0\.00 en la caja\./)).toBeTruthy();
    await u.clear(fondo);
    await u.type(fondo, '300');
    await u.click(screen.getByRole('button', { name: 'Abrir caja' }));
    expect(await screen.findByText('Listo. Se tomaron $300.00 del dinero guardado para el fondo.')).toBeTruthy();
    expect(pulsos).toBe(1);
    expect(await leerSaldoGuardado(e.adaptador, NEGOCIO)).toBe(20000);
  });

  it('un conteo exacto cuadra y dejar todo no guarda nada', async () => {
    await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 20000 }, e.caja);
    render(<PantallaCorte contexto={contexto()} />);
    const u = userEvent.setup();
    await u.click(await screen.findByRole('button', { name: 'Solo el total' }));
    await u.type(screen.getByLabelText('Efectivo contado'), '200');
    await u.keyboard('{Enter}');
    await screen.findByText(/^Contaste \$200\.00\./);
    await u.click(continuar());
    const aviso = await screen.findByText(/^Todo cuadra\. /);
    expect(aviso.closest('.cuadro-aviso')?.className).toContain('tono-verde');
    await u.click(screen.getByRole('button', { name: 'Cerrar caja' }));
    expect(await screen.findByText('Listo. La caja quedó cerrada.')).toBeTruthy();
    expect(await leerSaldoGuardado(e.adaptador, NEGOCIO)).toBe(0);
  });

  it('el encabezado dice quién abrió y con cuánto, y sus botones abren las otras pantallas', async () => {
    await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 50000 }, e.caja);
    const abiertas: string[] = [];
    render(
      <EncabezadoPantalla titulo="Corte de caja">
        <PantallaCorte contexto={contexto({ abrirOpcion: (m, o) => void abiertas.push(`${m}/${o}`) })} />
      </EncabezadoPantalla>,
    );
    const u = userEvent.setup();
    await u.click(await screen.findByRole('button', { name: 'Entrada o salida de efectivo' }));
    await u.click(screen.getByRole('button', { name: 'Historial de cortes' }));
    expect(abiertas).toEqual(['caja/Entradas y salidas', 'caja/Historial de cortes']);
    expect(document.querySelector('.encabezado-pantalla-linea')?.textContent).toMatch(/^abierta por Carla: .+, con \$500\.00$/);
  });

  it('sin la llave de apertura pide al encargado; sin la del corte solo muestra lo que debería haber', async () => {
    const vendedor = await leerPermisos(e.adaptador, NEGOCIO, e.vendedor);
    render(<PantallaCorte contexto={contexto({ permisos: vendedor, usuario: { id: e.vendedor } })} />);
    expect(await screen.findByText('Pide a tu encargado que la abra.')).toBeTruthy();
    cleanup();
    await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 20000 }, e.caja);
    render(<PantallaCorte contexto={contexto({ permisos: vendedor, usuario: { id: e.vendedor } })} />);
    const tarjeta = (await screen.findByText('Lo que debería haber')).closest<HTMLElement>('section')!;
    expect(within(tarjeta).getByText('Efectivo esperado').nextSibling?.textContent).toBe('$200.00');
    expect(screen.queryByRole('button', { name: 'Cerrar caja' })).toBeNull();
  });
});
