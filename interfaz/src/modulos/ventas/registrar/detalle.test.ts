import { describe, expect, it } from 'vitest';
import { columnasPresentacionDetalle, presentacionDeDetalle } from './detalle';

const completa = {
  presentacion_id: 'p1',
  presentacion_nombre: 'Caja 12',
  presentacion_factor_milesimas: 12000,
  presentacion_precio_centavos: 20000,
  presentacion_cantidad: 2,
};

describe('paquete de un renglón guardado', () => {
  it('arma la foto y admite paquete sin precio propio', () => {
    expect(presentacionDeDetalle(completa)).toEqual({ id: 'p1', nombre: 'Caja 12', factorMilesimas: 12000, cantidad: 2, precioCentavos: 20000 });
    expect(presentacionDeDetalle({ ...completa, presentacion_precio_centavos: null })?.precioCentavos).toBeNull();
  });

  it.each(['presentacion_id', 'presentacion_nombre', 'presentacion_factor_milesimas', 'presentacion_cantidad'])(
    'sin %s el renglón cuenta como suelto',
    (columna) => {
      expect(presentacionDeDetalle({ ...completa, [columna]: null })).toBeNull();
    },
  );

  it('un valor de otro tipo es un error, no un paquete a medias', () => {
    expect(() => presentacionDeDetalle({ ...completa, presentacion_factor_milesimas: '12000' })).toThrow();
  });

  it('nombra las columnas con o sin alias', () => {
    expect(columnasPresentacionDetalle('d')).toBe(
      'd.presentacion_id, d.presentacion_nombre, d.presentacion_factor_milesimas, d.presentacion_precio_centavos, d.presentacion_cantidad',
    );
  });
});
