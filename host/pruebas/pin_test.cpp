// Hash de PIN: ida y vuelta, hashes con otros parámetros, textos dañados o hechos a mano
// que pedirían demasiada memoria, y cálculo simultáneo desde varias tareas.
#include "servicios/pin.hpp"

#include <argon2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base_datos/base_datos.hpp"
#include "comandos/comandos.hpp"
#include "comandos/despachador.hpp"
#include "configuracion/configuracion.hpp"

using namespace quelma;
using nlohmann::json;

namespace {

// Un hash hecho por la biblioteca con los parámetros dados (sal fija).
std::string hash_con(argon2_type tipo, std::uint32_t version, std::uint32_t t, std::uint32_t m, std::uint32_t p,
                     const std::string& pin) {
  const std::string sal = "salsalsalsalsal!";
  // A zero-filled buffer for the C function to write into, with a few spare bytes; the excess is
  // cut off below.
  std::string texto(argon2_encodedlen(t, m, p, sal.size(), 32, tipo) + 8, '\0');
  // The null pointer declines the raw hash: only the encoded text is wanted. The 32 is the output
  // length in bytes, the same one used to size the buffer.
  const int rc = argon2_hash(t, m, p, pin.data(), pin.size(), sal.data(), sal.size(), nullptr, 32, texto.data(),
                             texto.size(), tipo, version);
  EXPECT_EQ(rc, ARGON2_OK) << argon2_error_message(rc);
  // The library ends its text with a NUL. Without this cut the padding zeros would stay in the
  // string and the parser would receive them as part of the hash.
  texto.resize(texto.find('\0'));
  return texto;
}

// Keeps three outcomes apart: true, false for a PIN that does not match, and an error for a hash
// that cannot be processed.
Resultado<bool> verificar(const std::string& pin, const std::string& hash) { return pin::verificar(pin, hash); }

}  // namespace

TEST(HashPin, IdaYVueltaConLosParametrosFijos) {
  // Base64 without padding carries 6 bits per character: a 16-byte salt takes 22 characters and a
  // 32-byte output takes 43.
  const std::regex forma(R"(^\$argon2id\$v=19\$m=19456,t=2,p=1\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43}$)");
  for (const std::string pin : {"1357", "", "contraseña ñandú"}) {
    auto a = pin::calcular(pin);
    auto b = pin::calcular(pin);
    ASSERT_TRUE(a && b);
    // 31 characters up to the salt, 22 of salt, one separator and 43 of output make 97.
    EXPECT_EQ(a->size(), 97u);
    EXPECT_TRUE(std::regex_match(*a, forma)) << *a;
    EXPECT_NE(*a, *b) << "cada hash lleva sal nueva";
    // Comparing the result with true needs a value that is present and equal; an error matches
    // neither true nor false.
    EXPECT_EQ(verificar(pin, *a), true);
    EXPECT_EQ(verificar(pin, *b), true);
    // For the empty PIN this compares "0" with "", so an empty input does not match everything.
    EXPECT_EQ(verificar(pin + "0", *a), false);
    // El texto es Argon2id estándar: la biblioteca lo verifica por su cuenta.
    EXPECT_EQ(argon2id_verify(a->c_str(), pin.data(), pin.size()), ARGON2_OK);
  }
  EXPECT_EQ(verificar("1358", *pin::calcular("1357")), false);
}

TEST(HashPin, VerificaConLosParametrosEscritosEnElHash) {
  struct Caso {
    argon2_type tipo;
    // Memory is in KiB, as in the hash text. Note the order here, time before memory, the reverse
    // of the order in the text.
    std::uint32_t version, t, m;
  };
  const Caso casos[] = {
      {Argon2_id, ARGON2_VERSION_13, 1, 19456},
      {Argon2_id, ARGON2_VERSION_13, 2, 8192},
      {Argon2_i, ARGON2_VERSION_13, 2, 1024},
      {Argon2_d, ARGON2_VERSION_10, 1, 64},
      // Más caros que los propios pero dentro del techo de trabajo.
      {Argon2_id, ARGON2_VERSION_13, 3, 19456},
      {Argon2_id, ARGON2_VERSION_13, 2, 65536},
  };
  for (const auto& c : casos) {
    const std::string h = hash_con(c.tipo, c.version, c.t, c.m, 1, "2580");
    EXPECT_EQ(verificar("2580", h), true) << h;
    EXPECT_EQ(verificar("2581", h), false) << h;
  }
  // Sin campo de versión el texto es de la versión 0x10, como lo escribe la biblioteca.
  std::string v10 = hash_con(Argon2_id, ARGON2_VERSION_10, 1, 64, 1, "2580");
  // The field is written in decimal, so version 0x10 appears as 16; "$v=16" is the five characters
  // removed.
  v10.erase(v10.find("$v=16"), 5);
  EXPECT_EQ(verificar("2580", v10), true) << v10;
  // Con cuatro carriles, el máximo que se acepta.
  const std::string cuatro = hash_con(Argon2_id, ARGON2_VERSION_13, 2, 8192, 4, "2580");
  EXPECT_EQ(verificar("2580", cuatro), true) << cuatro;
}

TEST(HashPin, HashSinSalOSinSalidaEsFalso) {
  const std::string completo = *pin::calcular("1357");
  // Cutting at the last separator drops the output; doing the same again on the next line drops
  // the salt.
  const std::string sin_salida = completo.substr(0, completo.rfind('$'));
  const std::string sin_sal = sin_salida.substr(0, sin_salida.rfind('$'));
  for (const std::string& h : {sin_salida, sin_sal, sin_sal + "$", sin_salida + "$", std::string("$argon2id"),
                               std::string("$argon2id$v=19")}) {
    // A hash that lacks a part is a plain mismatch, false, while a badly written one is an error,
    // as the next test shows.
    EXPECT_EQ(verificar("1357", h), false) << h;
  }
}

TEST(HashPin, TextoMalFormadoEsError) {
  const std::string bueno = *pin::calcular("1357");
  const std::string base = "$argon2id$v=19$m=19456,t=2,p=1$";
  // Real salt and output are reused so that the cases built from them are broken at one chosen
  // point and not by their other parts.
  const std::string sal = bueno.substr(base.size(), 22);
  // Skips the 22 characters of salt and the separator after them.
  const std::string salida = bueno.substr(base.size() + 23);
  const std::string casos[] = {
      "",
      "1357",
      "argon2id$v=19$m=19456,t=2,p=1$" + sal + "$" + salida,
      "$bcrypt$v=19$m=19456,t=2,p=1$" + sal + "$" + salida,
      "$argon2id$v=18$m=19456,t=2,p=1$" + sal + "$" + salida,
      "$argon2id$v=19$m=19456,t=2$" + sal + "$" + salida,
      "$argon2id$v=19$m=19456,t=2,p=1,p=1$" + sal + "$" + salida,
      "$argon2id$v=19$m=19456,t=2,p=1,x=1$" + sal + "$" + salida,
      "$argon2id$v=19$m=019456,t=2,p=1$" + sal + "$" + salida,
      "$argon2id$v=19$m=-1,t=2,p=1$" + sal + "$" + salida,
      "$argon2id$v=19$m=99999999999,t=2,p=1$" + sal + "$" + salida,
      "$argon2id$v=19$" + sal + "$" + salida,
      base + sal + "==" + "$" + salida,
      base + "sal*sal*sal*sal*sal*sa$" + salida,
      base + sal + "$" + salida + "$extra",
      base + sal + "$" + salida.substr(0, 41),  // 41 caracteres: no es Base64 válido
  };
  for (const auto& h : casos) {
    auto r = verificar("1357", h);
    ASSERT_FALSE(r) << h;
    // Only the start of the message is fixed here, since the detail after it depends on the case.
    EXPECT_TRUE(r.error().starts_with("hash de PIN mal formado: ")) << h << " -> " << r.error();
  }
}

TEST(HashPin, ParametrosFueraDelTechoDeTrabajoSeRehusan) {
  const std::string bueno = *pin::calcular("1357");
  // The removed prefix stops before the separator, so the tail begins with "$" and can be joined
  // straight to other parameters.
  const std::string cola = bueno.substr(std::string("$argon2id$v=19$m=19456,t=2,p=1").size());
  // Techo: 64 MiB, 4 carriles y memoria × pasadas hasta cuatro veces la propia (19456 × 2 × 4).
  for (const std::string params : {"m=4194304,t=1,p=1", "m=65537,t=1,p=1", "m=4294967295,t=2,p=1",
                                   "m=19456,t=9,p=1", "m=65536,t=3,p=1", "m=19456,t=4294967295,p=1",
                                   "m=19456,t=2,p=5", "p=16777215,t=1,m=4194304"}) {
    // The product limit is 155648. With m=19456 and t=9 it is 175104, and with m=65536 and t=3 it
    // is 196608, so both are refused though each memory value is allowed; m=65537 is one KiB over
    // the memory limit. With the largest t the product does not fit in 32 bits and must still
    // count as too large.
    const std::string h = "$argon2id$v=19$" + params + cola;
    // Calcular cualquiera de estos tardaría minutos o agotaría la memoria: se rehúsa antes.
    auto r = verificar("1357", h);
    ASSERT_FALSE(r) << h;
    EXPECT_EQ(r.error(), "hash de PIN con parámetros mayores que los de este programa");
  }
}

TEST(HashPin, FallasDeLaFuncionDeHashDanSuTexto) {
  // Sal de 4 bytes y salida de 3: válidos como PHC, rechazados por Argon2.
  EXPECT_EQ(verificar("1357", "$argon2id$v=19$m=64,t=1,p=1$c2FsdA$" +
                                  pin::base64_sin_relleno(
                                      reinterpret_cast<const std::uint8_t*>("0123456789abcdef0123456789abcdef"), 32)),
            std::unexpected<std::string>(argon2_error_message(ARGON2_SALT_TOO_SHORT)));
  // The salt here decodes to 12 bytes, enough for Argon2, so the 3-byte output, below its minimum
  // of 4, is the only thing left to reject.
  EXPECT_EQ(verificar("1357", "$argon2id$v=19$m=64,t=1,p=1$c2Fsc2Fsc2Fsc2Fs$YWJj"),
            std::unexpected<std::string>(argon2_error_message(ARGON2_OUTPUT_TOO_SHORT)));
  // Salt and output are now long enough; 4 KiB is under the minimum of 8 that Argon2 needs for one
  // lane.
  EXPECT_EQ(verificar("1357", "$argon2id$v=19$m=4,t=1,p=1$c2Fsc2Fsc2Fsc2Fs$YWJjZA"),
            std::unexpected<std::string>(argon2_error_message(ARGON2_MEMORY_TOO_LITTLE)));
}

TEST(HashPin, VariasTareasCalculanYVerificanALaVez) {
  constexpr int kHilos = 8;
  // Sized in advance so that no thread makes the vector grow; each one writes only its own
  // position and no lock is needed.
  std::vector<std::string> hashes(kHilos);
  // int and not bool, because vector<bool> packs neighbours into the same word and concurrent
  // writes would collide.
  std::vector<int> bien(kHilos, 0);
  std::vector<std::thread> hilos;
  for (int i = 0; i < kHilos; ++i) {
    hilos.emplace_back([i, &hashes, &bien] {
      const std::string pin = std::to_string(1000 + i);
      auto h = pin::calcular(pin);
      // Leaves bien at 0, so the failure shows up in the main thread's check.
      if (!h) return;
      hashes[i] = *h;
      bien[i] = verificar(pin, *h) == true && verificar(std::to_string(2000 + i), *h) == false;
    });
  }
  // The vectors may be read only after all threads have ended.
  for (auto& h : hilos) h.join();
  for (int i = 0; i < kHilos; ++i) {
    EXPECT_EQ(bien[i], 1) << i;
    // Comparing each hash with the earlier ones covers all pairs.
    for (int j = 0; j < i; ++j) EXPECT_NE(hashes[i], hashes[j]);
  }
}

namespace {

// Keeps the answer together with the thread its callback ran on, so the test can compare that
// thread with its own.
struct Llegada {
  Respuesta respuesta;
  std::thread::id hilo;
};

}  // namespace

TEST(HashPin, ComandosPorElDespachadorFueraDelHiloQueLlama) {
  Configuracion config = *contexto_generado();
  BaseDatos base;
  // The lock, the condition and the list are declared outside the block below, so they still exist
  // while the dispatcher is being destroyed.
  std::mutex m;
  std::condition_variable cv;
  std::vector<Llegada> llegadas;
  {
    Despachador despachador(config, base);
    auto llamar = [&](const char* comando, json args) {
      despachador.llamar("main", comando, args.dump(), [&](Respuesta r) {
        // Callbacks arrive from other threads, so the list changes only under this lock.
        std::lock_guard l(m);
        llegadas.push_back({std::move(r), std::this_thread::get_id()});
        cv.notify_all();
      });
    };
    constexpr int kLlamadas = 6;
    for (int i = 0; i < kLlamadas; ++i) llamar("calcular_hash_pin", {{"pin", std::to_string(4000 + i)}});
    std::unique_lock l(m);
    // The wait releases the lock while it sleeps, which lets the callbacks in. The 60-second limit
    // turns a lost answer into a failure instead of a hang.
    ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(60), [&] { return llegadas.size() == kLlamadas; }));
    std::vector<std::string> hashes;
    for (const auto& ll : llegadas) {
      ASSERT_TRUE(ll.respuesta.ok) << ll.respuesta.texto;
      EXPECT_NE(ll.hilo, std::this_thread::get_id());
      // The answer is JSON text, so parsing removes the quotes around the hash. Answers are stored
      // in order of arrival, so hashes[0] may belong to any of the six PINs.
      hashes.push_back(json::parse(ll.respuesta.texto).get<std::string>());
    }
    // Emptied before the next round starts, since the next wait counts from zero.
    llegadas.clear();
    l.unlock();

    // Cada hash verifica con su propio PIN y con ningún otro de la tanda.
    int verdaderos_esperados = 0;
    for (int i = 0; i < kLlamadas; ++i) {
      llamar("verificar_hash_pin", {{"pin", std::to_string(4000 + i)}, {"hash", hashes[0]}});
    }
    l.lock();
    ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(60), [&] { return llegadas.size() == kLlamadas; }));
    for (const auto& ll : llegadas) {
      ASSERT_TRUE(ll.respuesta.ok) << ll.respuesta.texto;
      verdaderos_esperados += ll.respuesta.texto == "true";
    }
    // Solo uno de los seis PIN es el del primer hash.
    EXPECT_EQ(verdaderos_esperados, 1);
    llegadas.clear();
    l.unlock();

    // An empty hash and a missing one must give different errors: the first comes from
    // verification, the second from reading the arguments.
    llamar("verificar_hash_pin", {{"pin", "1357"}, {"hash", ""}});
    llamar("verificar_hash_pin", {{"pin", "1357"}});
    l.lock();
    ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(60), [&] { return llegadas.size() == 2; }));
    for (const auto& ll : llegadas) EXPECT_FALSE(ll.respuesta.ok);
    std::vector<std::string> textos{llegadas[0].respuesta.texto, llegadas[1].respuesta.texto};
    // The two answers can arrive in either order; sorted, "hash..." always comes before
    // "invalid...".
    std::sort(textos.begin(), textos.end());
    EXPECT_EQ(textos[0], "hash de PIN mal formado: está vacío");
    EXPECT_EQ(textos[1],
              "invalid args `hash` for command `verificar_hash_pin`: command verificar_hash_pin missing required key "
              "hash");
  }
}
