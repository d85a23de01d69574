// Almacén seguro sobre libsecret (Secret Service por D-Bus). Cada entrada es un elemento con el
// esquema propio de la aplicación y los atributos servicio y usuario; el valor viaja cifrado por
// la sesión del servicio y nunca toca un archivo nuestro.
//
// Las llamadas son síncronas y corren en un hilo del grupo de trabajo, nunca en el de la ventana:
// cada una lleva un límite de tiempo que la cancela, así un servicio colgado o un aviso de
// desbloqueo sin respuesta no deja la llamada esperando para siempre.
#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "ajustes.hpp"
#include "plataforma/linux/manejadores_glib.hpp"
#include "plataforma/secretos.hpp"

namespace quelma::plataforma {

namespace {

using namespace std::chrono_literals;

// Conectar al servicio (puede arrancarlo por activación de D-Bus) y abrir la sesión cifrada.
constexpr auto LIMITE_ABRIR = 5s;
// Leer, guardar o borrar; incluye un posible aviso de desbloqueo del llavero.
constexpr auto LIMITE_OPERACION = 20s;

// Un aviso de desbloqueo descartado no da error en libsecret: la operación solo no encuentra nada.
constexpr const char* BLOQUEADA = "la entrada está bloqueada";

const SecretSchema* esquema() {
  static const std::string nombre = std::string(ajustes::identificador) + ".Secreto";
  static const SecretSchema s = [] {
    SecretSchema e{};
    e.name = nombre.c_str();
    e.flags = SECRET_SCHEMA_NONE;
    e.attributes[0] = {"servicio", SECRET_SCHEMA_ATTRIBUTE_STRING};
    e.attributes[1] = {"usuario", SECRET_SCHEMA_ATTRIBUTE_STRING};
    e.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return e;
  }();
  return &s;
}

// Cancela la operación en curso si no termina antes del límite.
class Limite {
 public:
  explicit Limite(std::chrono::milliseconds limite) : cancelable_(g_cancellable_new()), limite_(limite) {
    vigia_ = std::thread([this] {
      std::unique_lock l(m_);
      if (!cv_.wait_for(l, limite_, [this] { return terminado_; })) g_cancellable_cancel(cancelable_.get());
    });
  }
  ~Limite() {
    {
      std::lock_guard l(m_);
      terminado_ = true;
    }
    cv_.notify_all();
    vigia_.join();
  }
  Limite(const Limite&) = delete;
  Limite& operator=(const Limite&) = delete;

  GCancellable* cancelable() const { return cancelable_.get(); }

  // El texto del error de GLib, o el del límite si fue el límite el que canceló.
  std::string texto(GError* error) const {
    if (g_cancellable_is_cancelled(cancelable_.get()))
      return "no respondió en " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limite_).count()) +
             " s";
    if (!error) return "error desconocido";
    g_dbus_error_strip_remote_error(error);
    std::string t = error->message ? error->message : "";
    return t.empty() ? "error desconocido" : t;
  }

 private:
  ObjetoG<GCancellable> cancelable_;
  std::chrono::milliseconds limite_;
  std::mutex m_;
  std::condition_variable cv_;
  bool terminado_ = false;
  std::thread vigia_;
};

using ValorSecreto = Propio<SecretValue, secret_value_unref>;

class EntradaLibsecret final : public EntradaSecreta {
 public:
  EntradaLibsecret(ObjetoG<SecretService> servicio, std::string_view nombre_servicio, std::string_view usuario)
      : servicio_(std::move(servicio)), nombre_servicio_(nombre_servicio), usuario_(usuario) {
    atributos_.reset(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(atributos_.get(), const_cast<char*>("servicio"), const_cast<char*>(nombre_servicio_.c_str()));
    g_hash_table_insert(atributos_.get(), const_cast<char*>("usuario"), const_cast<char*>(usuario_.c_str()));
  }

  Resultado<std::optional<std::string>> leer() override {
    Limite limite(LIMITE_OPERACION);
    ErrorG error;
    ValorSecreto valor(
        secret_service_lookup_sync(servicio_.get(), esquema(), atributos_.get(), limite.cancelable(), recibir(error)));
    if (error || (!valor && g_cancellable_is_cancelled(limite.cancelable()))) return fallo(limite.texto(error.get()));
    if (!valor) {
      // Nada leído: no hay entrada, o la hay bloqueada y el desbloqueo no se dio.
      if (auto r = hay_entrada(limite); !r)
        return fallo(r.error());
      else if (*r)
        return fallo(BLOQUEADA);
      return std::optional<std::string>{};
    }
    gsize largo = 0;
    const gchar* datos = secret_value_get(valor.get(), &largo);
    std::string texto(datos ? datos : "", datos ? largo : 0);
    return std::optional<std::string>{std::move(texto)};
  }

  Resultado<void> guardar(std::string_view valor) override {
    Limite limite(LIMITE_OPERACION);
    std::string etiqueta = std::string(ajustes::producto) + ": " + usuario_;
    ValorSecreto v(secret_value_new(valor.data(), static_cast<gssize>(valor.size()), "text/plain"));
    ErrorG error;
    gboolean ok = secret_service_store_sync(servicio_.get(), esquema(), atributos_.get(), SECRET_COLLECTION_DEFAULT,
                                            etiqueta.c_str(), v.get(), limite.cancelable(), recibir(error));
    if (!ok || error) return fallo(limite.texto(error.get()));
    return {};
  }

  Resultado<void> borrar() override {
    Limite limite(LIMITE_OPERACION);
    ErrorG error;
    // Falso sin error: no había nada que borrar, o solo quedaban entradas bloqueadas.
    secret_service_clear_sync(servicio_.get(), esquema(), atributos_.get(), limite.cancelable(), recibir(error));
    if (error) return fallo(limite.texto(error.get()));
    if (auto r = hay_entrada(limite); !r)
      return fallo(r.error());
    else if (*r)
      return fallo(BLOQUEADA);
    return {};
  }

 private:
  // Si queda alguna entrada con estos atributos, bloqueada o no, sin desbloquear nada.
  Resultado<bool> hay_entrada(const Limite& limite) {
    ErrorG error;
    GList* encontradas = secret_service_search_sync(servicio_.get(), esquema(), atributos_.get(), SECRET_SEARCH_ALL,
                                                    limite.cancelable(), recibir(error));
    bool hay = encontradas != nullptr;
    g_list_free_full(encontradas, g_object_unref);
    if (error) return fallo(limite.texto(error.get()));
    return hay;
  }

  ObjetoG<SecretService> servicio_;
  std::string nombre_servicio_;
  std::string usuario_;
  TablaG atributos_;  // apunta a los textos de arriba: se declara después para soltarse antes
};

class AlmacenLibsecret final : public AlmacenSecretos {
 public:
  Resultado<std::unique_ptr<EntradaSecreta>> abrir(std::string_view servicio, std::string_view usuario) override {
    Limite limite(LIMITE_ABRIR);
    ErrorG error;
    // Una conexión nueva en cada llamada: si el servicio se reinició, no queda una sesión vieja.
    ObjetoG<SecretService> s(secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION,
                                                      limite.cancelable(), recibir(error)));
    if (!s || error) return fallo(limite.texto(error.get()));
    return std::unique_ptr<EntradaSecreta>(std::make_unique<EntradaLibsecret>(std::move(s), servicio, usuario));
  }
};

}  // namespace

AlmacenSecretos& almacen_del_sistema() {
  static AlmacenLibsecret almacen;
  return almacen;
}

}  // namespace quelma::plataforma
