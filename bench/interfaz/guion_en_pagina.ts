// Cuenta el tiempo de guion de las tareas que React agenda (su planificador corre por
// MessageChannel): se carga antes que React para envolver el manejador que pone.
export const guion = { ms: 0 };

const original = Object.getOwnPropertyDescriptor(MessagePort.prototype, 'onmessage');
if (original?.set && original.get) {
  const { get, set } = original;
  Object.defineProperty(MessagePort.prototype, 'onmessage', {
    configurable: true,
    get(this: MessagePort) {
      return get.call(this) as unknown;
    },
    set(this: MessagePort, f: ((e: MessageEvent) => void) | null) {
      if (typeof f !== 'function') {
        set.call(this, f);
        return;
      }
      set.call(this, (e: MessageEvent) => {
        const t = performance.now();
        try {
          f(e);
        } finally {
          guion.ms += performance.now() - t;
        }
      });
    },
  });
}
