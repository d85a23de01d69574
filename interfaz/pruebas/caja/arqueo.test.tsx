// @vitest-environment jsdom
// La pantalla del arqueo con el host real: contar sin cerrar y ver los arqueos del turno.
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { permisosDueno, type Permisos } from '../../src/nucleo';
import { abrirCaja, leerSesionAbierta, PantallaArqueo, registrarArqueo } from '../../src/modulos/caja';
import { DISPOSITIVO, NEGOCIO, type EscenarioCaja, usarEscenarioCaja } from '../ayudantes/escenarios/caja';
import { contextoPrueba, usarHoraFija } from '../ayudantes/contexto';

let e: EscenarioCaja;
const AHORA = new Date('2025-03-03T18:00:00.000Z');

const contexto = (permisos: Permisos = permisosDueno) => contextoPrueba(e, { permisos });

usarEscenarioCaja((x) => (e = x));
usarHoraFija(AHORA);
afterEach(cleanup);

const indicador = (titulo: string) => screen.getByText(titulo).closest<HTMLElement>('.indicador')!;

describe('pantalla del arqueo', () => {
  it('con la caja cerrada muestra el aviso', async () => {
    render(<PantallaArqueo contexto={contexto()} />);
    expect(await screen.findByText('La caja está cerrada')).toBeTruthy();
  });

  it('dos arqueos: cuenta 2, el último es el más nuevo, uno un minuto adelantado también sale, y el conteo vuelve a blanco', async () => {
    await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 50000 }, e.caja);
    e.relojCaja.fijar('2025-03-03T16:00:00.000Z');
    await registrarArqueo({ ...e.como(e.cajera), contadoCentavos: 50000 }, e.caja);
    // Otra computadora con el reloj 30 segundos adelantado.
    e.relojCaja.fijar('2025-03-03T18:00:30.000Z');
    await registrarArqueo({ ...e.como(e.cajera), contadoCentavos: 49000 }, e.caja);
    render(<PantallaArqueo contexto={contexto()} />);
    await waitFor(() => expect(within(indicador('Arqueos en este turno')).getByText('2')).toBeTruthy());
    expect(within(indicador('Último arqueo')).getByText('Faltan $10.00')).toBeTruthy();
    expect(within(indicador('Debería haber en el cajón')).getByText('$500.00')).toBeTruthy();

    const u = userEvent.setup();
    const guardar = screen.getByRole('button', { name: 'Guardar arqueo' }) as HTMLButtonElement;
    expect(guardar.disabled).toBe(true);
    await u.type(screen.getByLabelText('Piezas de $500'), '1');
    await u.type(screen.getByLabelText('Piezas de $1'), '3');
    await u.click(guardar);
    expect(await screen.findByText('Listo. Contaste $503.00: sobran $3.00.')).toBeTruthy();
    await waitFor(() => expect(within(indicador('Arqueos en este turno')).getByText('3')).toBeTruthy());
    expect(screen.getByLabelText<HTMLInputElement>('Piezas de $500').value).toBe('');
    expect(await leerSesionAbierta(e.adaptador, NEGOCIO)).not.toBeNull();
  });

  it('un valor de la bitácora que no es entero sale como —; sin permiso de arqueo no hay formulario', async () => {
    // La bitácora no se borra: esta sesión abre después de los arqueos de las otras pruebas.
    e.relojCaja.fijar('2025-03-03T18:00:40.000Z');
    const { sesionId } = await abrirCaja({ ...e.como(e.cajera), fondoInicialCentavos: 1000 }, e.caja);
    // Una fila que llegó de fuera con un conteo escrito de otra forma.
    await e.ejecutar(
      'INSERT INTO bitacora_auditoria (id, negocio_id, usuario_id, dispositivo_id, accion, entidad, entidad_id, valor_anterior, ' +
        "valor_nuevo, motivo, creado_en) VALUES (?, ?, ?, ?, 'arqueo_caja', 'sesion_caja', ?, NULL, ?, NULL, ?)",
      [e.deps.generarId(), NEGOCIO, e.cajera, DISPOSITIVO, sesionId, '{"contadoCentavos":"1e3","diferenciaCentavos":"0"}', '2025-03-03T18:00:45.000Z'],
    );
    render(<PantallaArqueo contexto={contexto({ esDueno: false, niveles: { 'caja.arqueo': 'lectura' } } as Permisos)} />);
    const fila = (await screen.findAllByRole('row'))[1]!;
    expect(within(fila).getByText('—')).toBeTruthy();
    expect(within(fila).getByText('Cuadra')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Guardar arqueo' })).toBeNull();
  });
});
