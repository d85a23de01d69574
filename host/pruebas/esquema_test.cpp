// Esquema de la base: las 27 migraciones incrustadas, la forma final que
// dejan, las actualizaciones desde versiones viejas sin perder filas y las
// reglas de negocio que cargan los CHECK, índices y disparadores.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "migraciones/migraciones.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kUltimaVersion = 27;

using Fila = std::vector<std::string>;

// Conexión de prueba sobre un archivo real, con la API C del motor.
class Base {
 public:
  explicit Base(const fs::path& ruta) {
    sqlite3* b = nullptr;
    const int rc = sqlite3_open_v2(ruta.c_str(), &b, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    base_.reset(b);
    if (rc != SQLITE_OK) throw std::runtime_error("no se abrió " + ruta.string());
  }

  sqlite3* get() const { return base_.get(); }

  // Corre un guion completo; devuelve el texto de error del motor o vacío.
  std::string ejecutar(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(base_.get(), sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return {};
    std::string texto = error != nullptr ? error : sqlite3_errmsg(base_.get());
    sqlite3_free(error);
    return texto;
  }

  // Filas de una consulta, cada valor citado como lo haría SQL: NULL, 12, 'abc'.
  std::vector<Fila> filas(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(base_.get(), sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
      throw std::runtime_error(sql + ": " + sqlite3_errmsg(base_.get()));
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> sentencia(s, &sqlite3_finalize);
    std::vector<Fila> resultado;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      Fila fila;
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        switch (sqlite3_column_type(s, i)) {
          case SQLITE_NULL: fila.emplace_back("NULL"); break;
          case SQLITE_INTEGER: fila.push_back(std::to_string(sqlite3_column_int64(s, i))); break;
          case SQLITE_TEXT:
            fila.push_back("'" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i))) + "'");
            break;
          default: fila.push_back("?" + std::to_string(sqlite3_column_type(s, i))); break;
        }
      }
      resultado.push_back(std::move(fila));
    }
    if (rc != SQLITE_DONE) throw std::runtime_error(sql + ": " + sqlite3_errmsg(base_.get()));
    return resultado;
  }

  std::string valor(const std::string& sql) {
    auto r = filas(sql);
    return r.empty() || r[0].empty() ? "(nada)" : r[0][0];
  }

  int64_t entero(const std::string& sql) { return std::stoll(valor(sql)); }

 private:
  std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> base_{nullptr, &sqlite3_close_v2};
};

// Aplica las migraciones pendientes hasta `hasta` como lo hace el arranque:
// llaves foráneas apagadas, una sola transacción, versión, revisión de
// integridad y de llaves foráneas, confirmación. Además vigila que ningún
// guion cierre la transacción ni toque user_version por su cuenta.
std::string migrar(Base& b, int hasta = kUltimaVersion) {
  const int64_t desde = b.entero("PRAGMA user_version");
  if (auto e = b.ejecutar("PRAGMA foreign_keys = OFF"); !e.empty()) return e;
  std::string error = b.ejecutar("BEGIN IMMEDIATE");
  for (const auto& m : quelma::migraciones()) {
    if (!error.empty()) break;
    if (m.version <= desde || m.version > hasta) continue;
    // El texto incrustado no termina en NUL: se copia antes de ejecutarlo.
    error = b.ejecutar(std::string(m.sql));
    if (!error.empty()) {
      error = "Falló la migración " + std::to_string(m.version) + ": " + error;
    } else if (sqlite3_get_autocommit(b.get()) != 0) {
      error = "la migración " + std::to_string(m.version) + " cerró la transacción";
    } else if (b.entero("PRAGMA user_version") != desde) {
      error = "la migración " + std::to_string(m.version) + " cambió user_version";
    }
  }
  if (error.empty()) error = b.ejecutar("PRAGMA user_version = " + std::to_string(hasta));
  if (error.empty()) {
    if (auto r = b.valor("PRAGMA integrity_check"); r != "'ok'") error = "integrity_check: " + r;
  }
  if (error.empty()) {
    auto huerfanas = b.filas("PRAGMA foreign_key_check");
    if (!huerfanas.empty()) {
      error = "foreign_key_check:";
      for (auto& f : huerfanas) error += " " + f[0] + "/" + f[2];
    }
  }
  if (error.empty()) error = b.ejecutar("COMMIT");
  if (!error.empty() && sqlite3_get_autocommit(b.get()) == 0) b.ejecutar("ROLLBACK");
  b.ejecutar("PRAGMA foreign_keys = ON");
  return error;
}

std::string hex_sha256(std::string_view texto) {
  unsigned char resumen[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(resumen, reinterpret_cast<const unsigned char*>(texto.data()), texto.size());
  static constexpr char kDigitos[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : resumen) {
    hex += kDigitos[c >> 4];
    hex += kDigitos[c & 0xf];
  }
  return hex;
}

// Carpeta temporal propia de cada prueba.
class ConCarpeta : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string plantilla = (fs::temp_directory_path() / "quelma-esquema-XXXXXX").string();
    ASSERT_NE(mkdtemp(plantilla.data()), nullptr);
    carpeta_ = plantilla;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(carpeta_, ec);
  }
  fs::path ruta(const std::string& nombre = "quelma.db") const { return carpeta_ / nombre; }

  fs::path carpeta_;
};

// Foto de cada tabla: filas ordenadas por llave primaria, cada una como
// mapa columna -> valor, para comparar antes y después de migrar.
using Foto = std::map<std::string, std::vector<std::map<std::string, std::string>>>;

std::vector<std::string> tablas(Base& b) {
  std::vector<std::string> nombres;
  for (auto& f : b.filas("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"))
    nombres.push_back(f[0].substr(1, f[0].size() - 2));
  return nombres;
}

Foto fotografiar(Base& b) {
  Foto foto;
  for (const auto& tabla : tablas(b)) {
    std::vector<std::string> columnas, llave;
    for (auto& c : b.filas("SELECT name, pk FROM pragma_table_xinfo('" + tabla + "') ORDER BY pk, cid")) {
      const std::string nombre = c[0].substr(1, c[0].size() - 2);
      columnas.push_back(nombre);
      if (c[1] != "0") llave.push_back(nombre);
    }
    std::string orden;
    for (auto& l : llave) orden += (orden.empty() ? "" : ", ") + l;
    auto& filas = foto[tabla];
    for (auto& f : b.filas("SELECT * FROM " + tabla + " ORDER BY " + orden)) {
      std::map<std::string, std::string> fila;
      // SELECT * devuelve las columnas en orden de declaración.
      auto declaradas = b.filas("SELECT name FROM pragma_table_xinfo('" + tabla + "') ORDER BY cid");
      for (size_t i = 0; i < f.size(); ++i)
        fila[declaradas[i][0].substr(1, declaradas[i][0].size() - 2)] = f[i];
      filas.push_back(std::move(fila));
    }
  }
  return foto;
}

// Cada fila de antes sigue ahí, con los mismos valores en las columnas que ya
// tenía; las columnas nuevas no cuentan.
void esperar_filas_intactas(const Foto& antes, const Foto& despues) {
  for (const auto& [tabla, filas] : antes) {
    auto it = despues.find(tabla);
    ASSERT_NE(it, despues.end()) << "desapareció la tabla " << tabla;
    ASSERT_EQ(filas.size(), it->second.size()) << "cambió el número de filas de " << tabla;
    for (size_t i = 0; i < filas.size(); ++i) {
      for (const auto& [columna, valor] : filas[i]) {
        auto c = it->second[i].find(columna);
        ASSERT_NE(c, it->second[i].end()) << tabla << " perdió la columna " << columna;
        EXPECT_EQ(valor, c->second) << tabla << "." << columna << " de la fila " << i;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Lista de migraciones incrustadas

TEST(EsquemaMigraciones, SonVeintisieteEnOrdenYLasPublicadasNoCambian) {
  ASSERT_GE(sodium_init(), 0);
  // Una migración publicada nunca se edita: un cambio de idea es una migración nueva.
  static const char* const kHuellas[] = {
      "1dd1975b11bf5ddb4a503593b8a1fbd66c7d5d16ff5dbc1d180b33287c83d444",
      "e6270baa6258855ac8ea94a85a22575ff8e56c4463f19c0eb29bc69cce491d83",
      "b6565eba52be235b017590feae5fb2b02599fac78bbecf99b950fd1821346974",
  };
  const auto lista = quelma::migraciones();
  ASSERT_EQ(lista.size(), static_cast<size_t>(kUltimaVersion));
  for (size_t i = 0; i < lista.size(); ++i) {
    EXPECT_EQ(lista[i].version, static_cast<int>(i + 1));
    if (i < std::size(kHuellas)) {
      EXPECT_EQ(hex_sha256(lista[i].sql), kHuellas[i]) << "migración " << i + 1;
    }
  }
}

// ---------------------------------------------------------------------------
// Forma final de un archivo nuevo

// Descripción de una columna como la da table_xinfo: nombre, tipo, NN si es
// obligatoria, =valor si tiene omisión, PKn si es la n-ésima de la llave.
std::set<std::string> columnas_reales(Base& b, const std::string& tabla) {
  std::set<std::string> r;
  for (auto& c : b.filas("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_xinfo('" + tabla + "')")) {
    std::string d = c[0].substr(1, c[0].size() - 2) + " " + c[1].substr(1, c[1].size() - 2);
    if (c[2] == "1") d += " NN";
    if (c[3] != "NULL") d += " =" + c[3].substr(1, c[3].size() - 2);
    if (c[4] != "0") d += " PK" + c[4];
    r.insert(d);
  }
  return r;
}

std::set<std::string> foraneas_reales(Base& b, const std::string& tabla) {
  std::set<std::string> r;
  for (auto& f : b.filas("SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list('" + tabla + "')"))
    r.insert(f[0].substr(1, f[0].size() - 2) + ">" + f[1].substr(1, f[1].size() - 2) + "." +
             (f[2] == "NULL" ? std::string("?") : f[2].substr(1, f[2].size() - 2)));
  return r;
}

// Índices con nombre: "nombre [U] (col, col COLACION) [WHERE condición]".
// Los UNIQUE de tabla se anotan "UNIQUE (cols)"; los de llave primaria no.
std::set<std::string> indices_reales(Base& b, const std::string& tabla) {
  std::set<std::string> r;
  for (auto& i : b.filas("SELECT name, \"unique\", origin FROM pragma_index_list('" + tabla + "')")) {
    const std::string nombre = i[0].substr(1, i[0].size() - 2);
    if (i[2] == "'pk'") continue;
    std::string cols;
    for (auto& c : b.filas("SELECT name, coll FROM pragma_index_xinfo('" + nombre + "') WHERE key = 1 ORDER BY seqno")) {
      if (!cols.empty()) cols += ",";
      cols += c[0].substr(1, c[0].size() - 2);
      if (c[1] != "'BINARY'") cols += " " + c[1].substr(1, c[1].size() - 2);
    }
    if (i[2] == "'u'") {
      r.insert("UNIQUE (" + cols + ")");
      continue;
    }
    std::string d = nombre + (i[1] == "1" ? " U" : "") + " (" + cols + ")";
    std::string sql = b.valor("SELECT sql FROM sqlite_schema WHERE name = '" + nombre + "'");
    if (auto p = sql.find(" WHERE "); p != std::string::npos) {
      std::string condicion = sql.substr(p, sql.size() - 1 - p);  // sin la comilla final
      std::istringstream palabras(condicion);
      std::string palabra, normal;
      while (palabras >> palabra) normal += (normal.empty() ? "" : " ") + palabra;
      d += " " + normal;
    }
    r.insert(d);
  }
  return r;
}

struct TablaEsperada {
  const char* nombre;
  bool comunes;    // id, negocio_id, creado_en, actualizado_en, version
  bool anulacion;  // anulado_en, anulado_por, motivo_anulacion
  std::vector<std::string> columnas;
  std::vector<std::string> foraneas;
  std::vector<std::string> indices;
};

const std::vector<TablaEsperada>& esquema_esperado() {
  static const std::vector<TablaEsperada> kTablas = {
      {"negocio", false, false,
       {"id TEXT NN PK1", "nombre TEXT NN", "creado_en TEXT NN", "actualizado_en TEXT", "version INTEGER NN =1",
        "iva_puntos_base INTEGER NN =1600", "corte_modo TEXT NN ='libre'", "corte_dias_maximos INTEGER",
        "rfc TEXT", "direccion TEXT", "telefono TEXT", "mensaje_pie TEXT", "vender_sin_existencias INTEGER NN =1"},
       {},
       {}},
      {"usuario", true, true,
       {"nombre TEXT NN", "rol TEXT NN", "hash_pin TEXT", "intentos_pin INTEGER NN =0", "bloqueado_hasta TEXT",
        "rol_id TEXT"},
       {"rol_id>rol.id"},
       {"usuario_por_negocio (negocio_id)", "usuario_por_rol (negocio_id,rol_id)",
        "usuario_un_dueno_por_negocio U (negocio_id) WHERE rol = 'dueno'"}},
      {"rol", true, true, {"nombre TEXT NN"}, {},
       {"rol_nombre_por_negocio U (negocio_id,nombre) WHERE anulado_en IS NULL"}},
      {"permiso_rol", true, false, {"rol_id TEXT NN", "clave TEXT NN", "nivel TEXT NN"}, {"rol_id>rol.id"},
       {"UNIQUE (rol_id,clave)", "permiso_rol_por_negocio (negocio_id,rol_id)"}},
      {"ajuste_dispositivo", false, false, {"clave TEXT NN PK1", "valor TEXT NN", "actualizado_en TEXT NN"}, {}, {}},
      {"articulo", true, true,
       {"nombre TEXT NN", "precio_centavos INTEGER NN", "codigo TEXT", "categoria_id TEXT", "unidad_id TEXT",
        "costo_centavos INTEGER", "minimo_milesimas INTEGER", "lleva_iva INTEGER NN =1",
        "tiene_caducidad INTEGER NN =0", "dias_aviso_caducidad INTEGER"},
       {"categoria_id>categoria.id", "unidad_id>unidad.id"},
       {"articulo_por_negocio (negocio_id,nombre)",
        "articulo_codigo_por_negocio U (negocio_id,codigo) WHERE codigo IS NOT NULL AND anulado_en IS NULL"}},
      {"categoria", true, true, {"nombre TEXT NN"}, {},
       {"categoria_nombre_por_negocio U (negocio_id,nombre) WHERE anulado_en IS NULL"}},
      {"unidad", true, true, {"nombre TEXT NN", "abreviatura TEXT NN", "permite_fraccion INTEGER NN =0"}, {},
       {"unidad_nombre_por_negocio U (negocio_id,nombre) WHERE anulado_en IS NULL"}},
      {"presentacion", true, true,
       {"articulo_id TEXT NN", "nombre TEXT NN", "factor_milesimas INTEGER NN", "codigo TEXT",
        "precio_centavos INTEGER", "costo_centavos INTEGER", "se_vende INTEGER NN =1"},
       {"articulo_id>articulo.id"},
       {"presentacion_por_articulo (negocio_id,articulo_id)",
        "presentacion_codigo_por_negocio U (negocio_id,codigo) WHERE codigo IS NOT NULL AND anulado_en IS NULL",
        "presentacion_nombre_por_articulo U (negocio_id,articulo_id,nombre) WHERE anulado_en IS NULL"}},
      {"precio_cantidad", true, true,
       {"articulo_id TEXT NN", "desde_milesimas INTEGER NN", "precio_centavos INTEGER NN"},
       {"articulo_id>articulo.id"},
       {"precio_cantidad_por_articulo U (negocio_id,articulo_id,desde_milesimas) WHERE anulado_en IS NULL"}},
      {"movimiento_inventario", true, false,
       {"articulo_id TEXT NN", "cantidad_milesimas INTEGER NN", "tipo TEXT NN", "venta_id TEXT", "usuario_id TEXT",
        "motivo TEXT", "compra_id TEXT"},
       {"articulo_id>articulo.id", "venta_id>venta.id", "compra_id>compra.id"},
       {"movimiento_inventario_por_articulo (negocio_id,articulo_id)",
        "movimiento_inventario_por_fecha (negocio_id,creado_en)",
        "movimiento_inventario_por_compra (negocio_id,compra_id) WHERE compra_id IS NOT NULL"}},
      {"sesion_caja", true, false,
       {"dispositivo_id TEXT NN", "abierta_por TEXT NN", "abierta_en TEXT NN", "cerrada_por TEXT",
        "cerrada_en TEXT", "efectivo_contado_centavos INTEGER", "dejado_centavos INTEGER"},
       {"abierta_por>usuario.id", "cerrada_por>usuario.id"},
       {"sesion_caja_abierta (negocio_id) WHERE cerrada_en IS NULL"}},
      {"movimiento_efectivo", true, false,
       {"sesion_caja_id TEXT NN", "usuario_id TEXT NN", "monto_centavos INTEGER NN", "tipo TEXT NN",
        "venta_id TEXT", "motivo TEXT", "gasto_id TEXT", "compra_id TEXT", "abono_proveedor_id TEXT"},
       {"sesion_caja_id>sesion_caja.id", "usuario_id>usuario.id", "venta_id>venta.id", "gasto_id>gasto.id",
        "compra_id>compra.id", "abono_proveedor_id>abono_proveedor.id"},
       {"movimiento_efectivo_por_sesion (negocio_id,sesion_caja_id)",
        "movimiento_efectivo_por_gasto (negocio_id,gasto_id) WHERE gasto_id IS NOT NULL",
        "movimiento_efectivo_por_compra (negocio_id,compra_id) WHERE compra_id IS NOT NULL",
        "movimiento_efectivo_por_abono (negocio_id,abono_proveedor_id) WHERE abono_proveedor_id IS NOT NULL"}},
      {"movimiento_guardado", true, false,
       {"usuario_id TEXT NN", "monto_centavos INTEGER NN", "tipo TEXT NN", "sesion_caja_id TEXT", "motivo TEXT"},
       {"usuario_id>usuario.id", "sesion_caja_id>sesion_caja.id"},
       {"movimiento_guardado_por_fecha (negocio_id,creado_en)"}},
      {"venta", true, true,
       {"dispositivo_id TEXT NN", "usuario_id TEXT NN", "total_centavos INTEGER NN", "cambio_centavos INTEGER NN",
        "folio INTEGER", "cliente_id TEXT", "sesion_caja_id TEXT", "descuento_centavos INTEGER NN =0",
        "redondeo_efectivo_centavos INTEGER NN =0", "cotizacion_id TEXT"},
       {"cliente_id>cliente.id", "sesion_caja_id>sesion_caja.id"},
       {"venta_por_negocio_fecha (negocio_id,creado_en)", "venta_por_folio (negocio_id,folio)",
        "venta_por_cliente (negocio_id,cliente_id) WHERE cliente_id IS NOT NULL",
        "venta_por_cotizacion (negocio_id,cotizacion_id) WHERE cotizacion_id IS NOT NULL"}},
      {"detalle_venta", true, false,
       {"venta_id TEXT NN", "articulo_id TEXT NN", "cantidad_milesimas INTEGER NN",
        "precio_unitario_centavos INTEGER NN", "importe_centavos INTEGER NN", "nombre_articulo TEXT",
        "descuento_centavos INTEGER NN =0", "iva_puntos_base INTEGER NN =0", "iva_centavos INTEGER NN =0",
        "presentacion_id TEXT", "presentacion_nombre TEXT", "presentacion_factor_milesimas INTEGER",
        "presentacion_precio_centavos INTEGER", "presentacion_cantidad INTEGER", "costo_unitario_centavos INTEGER",
        "promocion_id TEXT", "ahorro_centavos INTEGER NN =0"},
       {"venta_id>venta.id", "articulo_id>articulo.id", "presentacion_id>presentacion.id"},
       {"detalle_venta_por_venta (venta_id)"}},
      {"cobro", true, false,
       {"venta_id TEXT NN", "metodo_pago TEXT NN", "monto_centavos INTEGER NN", "recibido_centavos INTEGER NN"},
       {"venta_id>venta.id"},
       {"cobro_por_venta (venta_id)"}},
      {"ticket_espera", false, false,
       {"id TEXT NN PK1", "negocio_id TEXT NN", "usuario_id TEXT NN", "contenido TEXT NN", "creado_en TEXT NN",
        "resuelto_en TEXT"},
       {"usuario_id>usuario.id"},
       {"ticket_espera_pendientes (negocio_id,creado_en) WHERE resuelto_en IS NULL"}},
      {"cliente", true, true,
       {"nombre TEXT NN", "telefono TEXT", "limite_credito_centavos INTEGER NN =0", "dias_credito INTEGER",
        "lista_precios_id TEXT"},
       {},
       {"cliente_por_negocio (negocio_id)"}},
      {"movimiento_fiado", true, false,
       {"cliente_id TEXT NN", "usuario_id TEXT NN", "monto_centavos INTEGER NN", "tipo TEXT NN", "venta_id TEXT",
        "sesion_caja_id TEXT", "motivo TEXT", "forma_pago TEXT", "redondeo_efectivo_centavos INTEGER NN =0",
        "anula_id TEXT"},
       {"cliente_id>cliente.id", "usuario_id>usuario.id", "venta_id>venta.id", "sesion_caja_id>sesion_caja.id",
        "anula_id>movimiento_fiado.id"},
       {"movimiento_fiado_por_cliente (negocio_id,cliente_id)",
        "movimiento_fiado_anula_una_vez U (negocio_id,anula_id) WHERE anula_id IS NOT NULL"}},
      {"proveedor", true, true, {"nombre TEXT NN", "telefono TEXT", "notas TEXT"}, {},
       {"proveedor_nombre_por_negocio U (negocio_id,nombre NOCASE) WHERE anulado_en IS NULL"}},
      {"compra", true, true,
       {"usuario_id TEXT NN", "proveedor_id TEXT", "fecha TEXT NN", "forma_pago TEXT NN", "sale_de_caja INTEGER NN",
        "total_centavos INTEGER NN", "nota TEXT"},
       {"usuario_id>usuario.id", "proveedor_id>proveedor.id"},
       {"compra_por_fecha (negocio_id,fecha)",
        "compra_por_proveedor (negocio_id,proveedor_id) WHERE proveedor_id IS NOT NULL"}},
      {"renglon_compra", true, true,
       {"compra_id TEXT NN", "articulo_id TEXT NN", "cantidad_milesimas INTEGER NN", "presentacion_id TEXT",
        "presentacion_nombre TEXT", "presentacion_factor_milesimas INTEGER", "presentacion_cantidad INTEGER",
        "costo_centavos INTEGER NN", "costo_unidad_centavos INTEGER NN", "importe_centavos INTEGER NN",
        "caducidad TEXT"},
       {"compra_id>compra.id", "articulo_id>articulo.id", "presentacion_id>presentacion.id"},
       {"renglon_compra_por_compra (negocio_id,compra_id)", "renglon_compra_por_articulo (negocio_id,articulo_id)"}},
      {"movimiento_proveedor", true, false,
       {"proveedor_id TEXT NN", "usuario_id TEXT NN", "monto_centavos INTEGER NN", "tipo TEXT NN",
        "compra_id TEXT", "motivo TEXT", "abono_proveedor_id TEXT"},
       {"proveedor_id>proveedor.id", "usuario_id>usuario.id", "compra_id>compra.id",
        "abono_proveedor_id>abono_proveedor.id"},
       {"movimiento_proveedor_por_proveedor (negocio_id,proveedor_id)",
        "movimiento_proveedor_por_abono (negocio_id,abono_proveedor_id) WHERE abono_proveedor_id IS NOT NULL"}},
      {"abono_proveedor", true, true,
       {"proveedor_id TEXT NN", "usuario_id TEXT NN", "forma_pago TEXT NN", "sale_de_caja INTEGER NN",
        "monto_centavos INTEGER NN", "nota TEXT"},
       {"proveedor_id>proveedor.id", "usuario_id>usuario.id"},
       {"abono_proveedor_por_proveedor (negocio_id,proveedor_id)"}},
      {"categoria_gasto", true, true, {"nombre TEXT NN"}, {},
       {"categoria_gasto_nombre_por_negocio U (negocio_id,nombre) WHERE anulado_en IS NULL"}},
      {"gasto", true, true,
       {"usuario_id TEXT NN", "fecha TEXT NN", "concepto TEXT NN", "categoria_gasto_id TEXT NN",
        "forma_pago TEXT NN", "monto_centavos INTEGER NN", "sale_de_caja INTEGER NN"},
       {"usuario_id>usuario.id", "categoria_gasto_id>categoria_gasto.id"},
       {"gasto_por_fecha (negocio_id,fecha)"}},
      {"lista_precios", true, true, {"nombre TEXT NN", "publico_general INTEGER NN =0"}, {},
       {"lista_precios_nombre_por_negocio U (negocio_id,nombre) WHERE anulado_en IS NULL"}},
      {"precio_lista", true, true,
       {"articulo_id TEXT NN", "lista_precios_id TEXT NN", "precio_centavos INTEGER NN"},
       {"articulo_id>articulo.id"},
       {"precio_lista_por_articulo U (negocio_id,lista_precios_id,articulo_id) WHERE anulado_en IS NULL",
        "precio_lista_por_lista (negocio_id,lista_precios_id)"}},
      {"promocion", true, true,
       {"nombre TEXT NN", "clase TEXT NN", "alcance TEXT", "articulo_id TEXT", "categoria_id TEXT",
        "porcentaje_puntos_base INTEGER", "precio_centavos INTEGER", "lleva_piezas INTEGER", "paga_piezas INTEGER",
        "inicio TEXT NN", "fin TEXT", "pausada INTEGER NN =0"},
       {"articulo_id>articulo.id", "categoria_id>categoria.id"},
       {"promocion_por_negocio (negocio_id,anulado_en)"}},
      {"promocion_producto", true, false,
       {"promocion_id TEXT NN", "articulo_id TEXT NN", "cantidad_milesimas INTEGER NN"},
       {"promocion_id>promocion.id", "articulo_id>articulo.id"},
       {"promocion_producto_por_promocion U (negocio_id,promocion_id,articulo_id)"}},
      {"cotizacion", true, true,
       {"folio INTEGER NN", "usuario_id TEXT NN", "cliente_id TEXT", "nombre_cliente TEXT",
        "vigente_hasta TEXT NN", "nota TEXT", "total_centavos INTEGER NN"},
       {"usuario_id>usuario.id", "cliente_id>cliente.id"},
       {"cotizacion_por_fecha (negocio_id,creado_en)", "cotizacion_por_folio (negocio_id,folio)"}},
      {"renglon_cotizacion", true, true,
       {"cotizacion_id TEXT NN", "articulo_id TEXT NN", "nombre_articulo TEXT NN", "cantidad_milesimas INTEGER NN",
        "precio_unitario_centavos INTEGER NN", "presentacion_id TEXT", "presentacion_nombre TEXT",
        "presentacion_factor_milesimas INTEGER", "presentacion_cantidad INTEGER",
        "presentacion_precio_centavos INTEGER", "importe_centavos INTEGER NN", "iva_puntos_base INTEGER NN"},
       {"cotizacion_id>cotizacion.id", "articulo_id>articulo.id"},
       {"renglon_cotizacion_por_cotizacion (negocio_id,cotizacion_id)"}},
      {"devolucion", true, false,
       {"venta_id TEXT NN", "usuario_id TEXT NN", "forma TEXT NN", "monto_centavos INTEGER NN", "motivo TEXT NN"},
       {"venta_id>venta.id", "usuario_id>usuario.id"},
       {"devolucion_por_venta (negocio_id,venta_id)", "devolucion_por_fecha (negocio_id,creado_en)"}},
      {"devolucion_detalle", true, false,
       {"devolucion_id TEXT NN", "detalle_venta_id TEXT NN", "cantidad_milesimas INTEGER NN",
        "monto_centavos INTEGER NN", "motivo TEXT"},
       {"devolucion_id>devolucion.id", "detalle_venta_id>detalle_venta.id"},
       {"devolucion_detalle_por_renglon (negocio_id,detalle_venta_id)"}},
      {"bitacora_auditoria", true, false,
       {"usuario_id TEXT", "dispositivo_id TEXT", "accion TEXT NN", "entidad TEXT NN", "entidad_id TEXT",
        "valor_anterior TEXT", "valor_nuevo TEXT", "motivo TEXT"},
       {},
       {"bitacora_auditoria_por_negocio_fecha (negocio_id,creado_en)"}},
      {"cola_cambios", false, false,
       {"id TEXT NN PK1", "negocio_id TEXT NN", "creado_en TEXT NN", "entidad TEXT NN", "entidad_id TEXT NN",
        "operacion TEXT NN", "enviado_en TEXT", "rechazado_en TEXT", "motivo_rechazo TEXT"},
       {},
       {"cola_cambios_pendientes (creado_en) WHERE enviado_en IS NULL AND rechazado_en IS NULL"}},
      {"restauracion_documento", false, false,
       {"entidad TEXT NN PK1", "entidad_id TEXT NN PK2", "negocio_id TEXT NN", "version INTEGER NN",
        "orden INTEGER NN", "creado_en TEXT NN", "datos TEXT NN"},
       {},
       {"restauracion_documento_en_orden (orden,creado_en,entidad_id)"}},
  };
  return kTablas;
}

class EsquemaFinal : public ConCarpeta {};

TEST_F(EsquemaFinal, UnArchivoNuevoTieneExactamenteLasTablasColumnasEIndicesDelEsquema) {
  Base b(ruta());
  ASSERT_EQ(migrar(b), "");
  EXPECT_EQ(b.entero("PRAGMA user_version"), kUltimaVersion);

  std::set<std::string> esperadas;
  for (const auto& t : esquema_esperado()) esperadas.insert(t.nombre);
  const auto reales = tablas(b);
  EXPECT_EQ(std::set<std::string>(reales.begin(), reales.end()), esperadas);
  EXPECT_EQ(reales.size(), 38u);
  EXPECT_EQ(b.entero("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL"), 56);
  EXPECT_EQ(b.entero("SELECT count(*) FROM pragma_table_list WHERE schema = 'main' AND type = 'table' "
                     "AND name NOT LIKE 'sqlite_%' AND strict = 1"),
            38)
      << "toda tabla debe ser STRICT";

  for (const auto& t : esquema_esperado()) {
    SCOPED_TRACE(t.nombre);
    std::set<std::string> columnas(t.columnas.begin(), t.columnas.end());
    if (t.comunes)
      columnas.insert({"id TEXT NN PK1", "negocio_id TEXT NN", "creado_en TEXT NN", "actualizado_en TEXT",
                       "version INTEGER NN =1"});
    if (t.anulacion) columnas.insert({"anulado_en TEXT", "anulado_por TEXT", "motivo_anulacion TEXT"});
    EXPECT_EQ(columnas_reales(b, t.nombre), columnas);
    EXPECT_EQ(foraneas_reales(b, t.nombre), std::set<std::string>(t.foraneas.begin(), t.foraneas.end()));
    EXPECT_EQ(indices_reales(b, t.nombre), std::set<std::string>(t.indices.begin(), t.indices.end()));
  }

  EXPECT_EQ(b.filas("SELECT name, tbl_name FROM sqlite_schema WHERE type = 'trigger' ORDER BY name"),
            (std::vector<Fila>{{"'bitacora_auditoria_sin_borrado'", "'bitacora_auditoria'"},
                               {"'bitacora_auditoria_sin_cambios'", "'bitacora_auditoria'"}}));
  EXPECT_EQ(b.entero("SELECT count(*) FROM sqlite_schema WHERE type = 'view'"), 0);
}

TEST_F(EsquemaFinal, LasReconstruccionesNoDejanRastroYLosIndicesCambiadosYaNoEstan) {
  Base b(ruta());
  ASSERT_EQ(migrar(b), "");
  // Ni tablas temporales de 6, 11 y 14 ni sus índices; que nada apunte a
  // ellas lo prueba el recorrido de llaves foráneas de abajo.
  EXPECT_EQ(b.filas("SELECT name FROM sqlite_schema WHERE tbl_name LIKE '%\\_nuevo' ESCAPE '\\' "
                    "OR tbl_name LIKE '%\\_nueva' ESCAPE '\\'"),
            std::vector<Fila>{});
  EXPECT_EQ(b.filas("SELECT name FROM sqlite_schema WHERE name IN "
                    "('venta_folio_por_negocio', 'cotizacion_folio_por_negocio', 'sesion_caja_una_abierta')"),
            std::vector<Fila>{});
  // Toda llave foránea apunta al id de una tabla que existe.
  for (const auto& t : tablas(b))
    for (auto& f : b.filas("SELECT \"table\", \"to\" FROM pragma_foreign_key_list('" + t + "')")) {
      EXPECT_EQ(b.entero("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = " + f[0]), 1)
          << t << " apunta a " << f[0];
      EXPECT_EQ(f[1], "'id'") << t;
    }
}

}  // namespace
