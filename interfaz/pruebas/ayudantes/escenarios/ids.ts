// Los ids fijos del negocio de prueba, sin nada más: también los usan las pruebas que corren en la página.
export const NEGOCIO = '01900000-0000-7000-8000-00000000000a';
export const DUENO = '01900000-0000-7000-8000-0000000000d0';
export const DISPOSITIVO = '01900000-0000-7000-8000-0000000000e0';
