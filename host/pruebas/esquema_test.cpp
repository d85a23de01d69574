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
    // SELECT * devuelve las columnas en orden de declaración.
    const auto declaradas = b.filas("SELECT name FROM pragma_table_xinfo('" + tabla + "') ORDER BY cid");
    auto& filas = foto[tabla];
    for (auto& f : b.filas("SELECT * FROM " + tabla + " ORDER BY " + orden)) {
      std::map<std::string, std::string> fila;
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


// ---------------------------------------------------------------------------
// Actualizaciones desde versiones viejas

// Datos escritos como los escribía la aplicación en la versión 2.
constexpr const char* kDatosV2 = R"sql(
INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos) VALUES
  ('a1', 'nA', '2024-01-01T09:00:00.000Z', 'Refresco 600 ml', 1800),
  ('a2', 'nB', '2024-01-01T09:00:00.000Z', 'Pan dulce', 850);
-- Fuera de orden a propósito: el folio no debe salir del orden de inserción.
INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos) VALUES
  ('vA-d', 'nA', '2024-01-03T09:00:00.000Z', 'eq1', 'u1', 1800, 0),
  ('vA-c', 'nA', '2024-01-02T10:00:05.000Z', 'eq1', 'u1', 1800, 0),
  ('vB-z', 'nB', '2024-01-02T10:00:05.000Z', 'eq2', 'u9', 850, 150),
  ('vA-b', 'nA', '2024-01-02T10:00:05.000Z', 'eq1', 'u1', 3600, 400),
  ('vB-y', 'nB', '2024-01-05T08:00:00.000Z', 'eq2', 'u9', 1700, 0),
  ('vA-a', 'nA', '2024-01-02T10:00:00.000Z', 'eq1', 'u1', 1800, 200);
INSERT INTO detalle_venta (id, negocio_id, creado_en, venta_id, articulo_id, cantidad_milesimas,
                           precio_unitario_centavos, importe_centavos) VALUES
  ('dA-a', 'nA', '2024-01-02T10:00:00.000Z', 'vA-a', 'a1', 1000, 1800, 1800),
  ('dA-b', 'nA', '2024-01-02T10:00:05.000Z', 'vA-b', 'a1', 2000, 1800, 3600),
  ('dB-z', 'nB', '2024-01-02T10:00:05.000Z', 'vB-z', 'a2', 1000, 850, 850);
INSERT INTO cobro (id, negocio_id, creado_en, venta_id, metodo_pago, monto_centavos, recibido_centavos) VALUES
  ('cA-a', 'nA', '2024-01-02T10:00:00.000Z', 'vA-a', 'efectivo', 1800, 2000),
  ('cA-b', 'nA', '2024-01-02T10:00:05.000Z', 'vA-b', 'transferencia', 3600, 3600);
INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, venta_id) VALUES
  ('mA-0', 'nA', '2024-01-01T09:00:00.000Z', 'a1', 48000, 'entrada_inicial', NULL),
  ('mA-a', 'nA', '2024-01-02T10:00:00.000Z', 'a1', -1000, 'venta', 'vA-a');
INSERT INTO cola_cambios (id, negocio_id, creado_en, entidad, entidad_id, operacion, enviado_en) VALUES
  ('q1', 'nA', '2024-01-02T10:00:00.000Z', 'venta', 'vA-a', 'crear', '2024-01-02T10:00:09.000Z'),
  ('q2', 'nA', '2024-01-02T10:00:05.000Z', 'venta', 'vA-b', 'crear', NULL);
INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES
  ('dispositivo_id', '0190a1b2-0000-7000-8000-000000000001', '2024-01-01T08:00:00.000Z');
)sql";

// Versión 5: negocio, usuarios (el personal con PIN), catálogos, caja y fiado.
constexpr const char* kDatosV5 = R"sql(
INSERT INTO negocio (id, nombre, creado_en) VALUES ('n1', 'Abarrotes Lupita', '2024-01-01T08:00:00.000Z');
INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol, hash_pin) VALUES
  ('u1', 'n1', '2024-01-01T08:00:00.000Z', 'Lupita', 'dueno', NULL),
  ('u2', 'n1', '2024-01-01T08:05:00.000Z', 'Beto', 'cajero', '$argon2id$v=19$m=19456,t=2,p=1$c2FsdA$aGFzaGJldG8');
INSERT INTO bitacora_auditoria (id, negocio_id, creado_en, usuario_id, dispositivo_id, accion, entidad,
                                entidad_id, valor_nuevo) VALUES
  ('b1', 'n1', '2024-01-01T08:05:00.000Z', 'u1', 'eq1', 'usuario_creado', 'usuario', 'u2', '{"nombre":"Beto"}');
INSERT INTO categoria (id, negocio_id, creado_en, nombre) VALUES ('cat1', 'n1', '2024-01-01T08:10:00.000Z', 'Bebidas');
INSERT INTO unidad (id, negocio_id, creado_en, nombre, abreviatura, permite_fraccion) VALUES
  ('un1', 'n1', '2024-01-01T08:10:00.000Z', 'Pieza', 'pz', 0),
  ('un2', 'n1', '2024-01-01T08:10:00.000Z', 'Kilo', 'kg', 1);
INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos, codigo, categoria_id, unidad_id,
                      costo_centavos, minimo_milesimas, anulado_en, anulado_por, motivo_anulacion) VALUES
  ('a1', 'n1', '2024-01-01T08:20:00.000Z', 'Refresco 600 ml', 1800, '7501000000011', 'cat1', 'un1', 1200, 6000,
   NULL, NULL, NULL),
  ('a2', 'n1', '2024-01-01T08:21:00.000Z', 'Queso fresco', 12000, NULL, NULL, 'un2', NULL, NULL, NULL, NULL, NULL),
  ('a3', 'n1', '2024-01-01T08:22:00.000Z', 'Chicle', 100, '7501000000028', NULL, 'un1', NULL, NULL,
   '2024-01-02T08:00:00.000Z', 'u1', 'Ya no se vende');
INSERT INTO cliente (id, negocio_id, creado_en, nombre, telefono, limite_credito_centavos, dias_credito) VALUES
  ('c1', 'n1', '2024-01-01T08:30:00.000Z', 'Doña Mari', '5512345678', 50000, 15);
INSERT INTO sesion_caja (id, negocio_id, creado_en, dispositivo_id, abierta_por, abierta_en, cerrada_por,
                         cerrada_en, efectivo_contado_centavos) VALUES
  ('s1', 'n1', '2024-01-02T08:00:00.000Z', 'eq1', 'u2', '2024-01-02T08:00:00.000Z', 'u1',
   '2024-01-02T20:00:00.000Z', 53600),
  ('s2', 'n1', '2024-01-03T08:00:00.000Z', 'eq1', 'u2', '2024-01-03T08:00:00.000Z', NULL, NULL, NULL);
INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, folio,
                   cliente_id, sesion_caja_id, anulado_en, anulado_por, motivo_anulacion) VALUES
  ('v1', 'n1', '2024-01-02T09:00:00.000Z', 'eq1', 'u2', 3600, 400, 1, NULL, 's1', NULL, NULL, NULL),
  ('v2', 'n1', '2024-01-03T09:30:00.000Z', 'eq1', 'u2', 6000, 0, 2, 'c1', 's2', NULL, NULL, NULL),
  ('v3', 'n1', '2024-01-03T10:00:00.000Z', 'eq1', 'u2', 1800, 0, 3, NULL, 's2', '2024-01-03T10:05:00.000Z', 'u1',
   'Se cobró dos veces');
INSERT INTO detalle_venta (id, negocio_id, creado_en, venta_id, articulo_id, cantidad_milesimas,
                           precio_unitario_centavos, importe_centavos) VALUES
  ('d1', 'n1', '2024-01-02T09:00:00.000Z', 'v1', 'a1', 2000, 1800, 3600),
  ('d2', 'n1', '2024-01-03T09:30:00.000Z', 'v2', 'a2', 500, 12000, 6000),
  ('d3', 'n1', '2024-01-03T10:00:00.000Z', 'v3', 'a1', 1000, 1800, 1800);
INSERT INTO cobro (id, negocio_id, creado_en, venta_id, metodo_pago, monto_centavos, recibido_centavos) VALUES
  ('cb1', 'n1', '2024-01-02T09:00:00.000Z', 'v1', 'efectivo', 3600, 4000),
  ('cb2', 'n1', '2024-01-03T09:30:00.000Z', 'v2', 'transferencia', 6000, 6000),
  ('cb3', 'n1', '2024-01-03T10:00:00.000Z', 'v3', 'efectivo', 1800, 1800);
INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, venta_id) VALUES
  ('mi1', 'n1', '2024-01-01T08:20:00.000Z', 'a1', 24000, 'entrada_inicial', NULL),
  ('mi2', 'n1', '2024-01-02T09:00:00.000Z', 'a1', -2000, 'venta', 'v1'),
  ('mi3', 'n1', '2024-01-03T09:30:00.000Z', 'a2', -500, 'venta', 'v2'),
  ('mi4', 'n1', '2024-01-03T10:00:00.000Z', 'a1', -1000, 'venta', 'v3');
INSERT INTO movimiento_efectivo (id, negocio_id, creado_en, sesion_caja_id, usuario_id, monto_centavos, tipo,
                                 venta_id, motivo) VALUES
  ('me1', 'n1', '2024-01-02T08:00:00.000Z', 's1', 'u2', 50000, 'apertura', NULL, NULL),
  ('me2', 'n1', '2024-01-02T09:00:00.000Z', 's1', 'u2', 3600, 'venta', 'v1', NULL),
  ('me3', 'n1', '2024-01-03T09:00:00.000Z', 's2', 'u2', -20000, 'salida', NULL, 'Pago de garrafones'),
  ('me4', 'n1', '2024-01-03T10:00:00.000Z', 's2', 'u2', 1800, 'venta', 'v3', NULL),
  ('me5', 'n1', '2024-01-03T10:05:00.000Z', 's2', 'u1', -1800, 'anulacion', 'v3', NULL);
INSERT INTO movimiento_fiado (id, negocio_id, creado_en, cliente_id, usuario_id, monto_centavos, tipo, venta_id,
                              sesion_caja_id, motivo) VALUES
  ('mf1', 'n1', '2024-01-01T08:30:00.000Z', 'c1', 'u1', 6000, 'ajuste', NULL, NULL, 'Saldo del cuaderno'),
  ('mf2', 'n1', '2024-01-03T11:00:00.000Z', 'c1', 'u2', -2000, 'abono', NULL, 's2', NULL);
INSERT INTO cola_cambios (id, negocio_id, creado_en, entidad, entidad_id, operacion, enviado_en) VALUES
  ('q1', 'n1', '2024-01-02T09:00:00.000Z', 'venta', 'v1', 'crear', '2024-01-02T09:00:04.000Z'),
  ('q2', 'n1', '2024-01-03T09:30:00.000Z', 'venta', 'v2', 'crear', NULL),
  ('q3', 'n1', '2024-01-03T10:00:00.000Z', 'venta', 'v3', 'crear', NULL);
)sql";

// Versión 10, sobre los datos de la 5: roles, descuentos con IVA por
// renglón, devoluciones y un ticket en espera.
constexpr const char* kDatosV10 = R"sql(
INSERT INTO rol (id, negocio_id, creado_en, nombre) VALUES ('r1', 'n1', '2024-02-01T08:00:00.000Z', 'Cajeros');
INSERT INTO permiso_rol (id, negocio_id, creado_en, rol_id, clave, nivel) VALUES
  ('pr1', 'n1', '2024-02-01T08:00:00.000Z', 'r1', 'terminal.venta', 'escritura'),
  ('pr2', 'n1', '2024-02-01T08:00:00.000Z', 'r1', 'caja.corte', 'lectura');
UPDATE usuario SET rol_id = 'r1', version = version + 1 WHERE id = 'u2';
UPDATE negocio SET iva_puntos_base = 800, corte_modo = 'por_turno', version = version + 1;
INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, folio,
                   sesion_caja_id, descuento_centavos, redondeo_efectivo_centavos) VALUES
  ('v4', 'n1', '2024-02-01T10:00:00.000Z', 'eq1', 'u2', 5400, 100, 4, 's2', 200, 50);
INSERT INTO detalle_venta (id, negocio_id, creado_en, venta_id, articulo_id, cantidad_milesimas,
                           precio_unitario_centavos, importe_centavos, nombre_articulo, descuento_centavos,
                           iva_puntos_base, iva_centavos) VALUES
  ('d4', 'n1', '2024-02-01T10:00:00.000Z', 'v4', 'a1', 2000, 1800, 3600, 'Refresco 600 ml', 130, 800, 257),
  ('d5', 'n1', '2024-02-01T10:00:00.000Z', 'v4', 'a2', 167, 12000, 2004, 'Queso fresco', 70, 0, 0);
INSERT INTO devolucion (id, negocio_id, creado_en, venta_id, usuario_id, forma, monto_centavos, motivo) VALUES
  ('dv1', 'n1', '2024-02-02T09:00:00.000Z', 'v1', 'u2', 'efectivo', 1800, 'Venía abierto'),
  ('dv2', 'n1', '2024-02-02T09:10:00.000Z', 'v4', 'u1', 'transferencia', 2500, 'Se arrepintió');
INSERT INTO devolucion_detalle (id, negocio_id, creado_en, devolucion_id, detalle_venta_id, cantidad_milesimas,
                                monto_centavos) VALUES
  ('dd1', 'n1', '2024-02-02T09:00:00.000Z', 'dv1', 'd1', 1000, 1800),
  ('dd2', 'n1', '2024-02-02T09:10:00.000Z', 'dv2', 'd4', 1000, 1735),
  ('dd3', 'n1', '2024-02-02T09:10:00.000Z', 'dv2', 'd5', 100, 765);
INSERT INTO ticket_espera (id, negocio_id, usuario_id, contenido, creado_en, resuelto_en) VALUES
  ('te1', 'n1', 'u2', '{"renglones":[{"articulo":"a1","cantidad":1000}]}', '2024-02-03T12:00:00.000Z', NULL);
)sql";

// Versión 13, sobre la 10: una supervisora con PIN y rol, y registros que
// apuntan a ella en cada tabla que nombra a un usuario.
constexpr const char* kDatosV13 = R"sql(
INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol, hash_pin, intentos_pin, bloqueado_hasta, rol_id) VALUES
  ('u3', 'n1', '2024-03-01T08:00:00.000Z', 'Chela', 'supervisor',
   '$argon2id$v=19$m=19456,t=2,p=1$c2FsZGVjaGVsYQ$aGFzaGNoZWxh', 2, '2024-03-01T10:15:00.000Z', 'r1');
INSERT INTO sesion_caja (id, negocio_id, creado_en, dispositivo_id, abierta_por, abierta_en, cerrada_por,
                         cerrada_en, efectivo_contado_centavos) VALUES
  ('s3', 'n1', '2024-03-01T08:00:00.000Z', 'eq2', 'u3', '2024-03-01T08:00:00.000Z', 'u3',
   '2024-03-01T18:00:00.000Z', 90000);
INSERT INTO movimiento_efectivo (id, negocio_id, creado_en, sesion_caja_id, usuario_id, monto_centavos, tipo) VALUES
  ('me6', 'n1', '2024-03-01T08:00:00.000Z', 's3', 'u3', 90000, 'apertura');
INSERT INTO movimiento_fiado (id, negocio_id, creado_en, cliente_id, usuario_id, monto_centavos, tipo,
                              sesion_caja_id, motivo, forma_pago, redondeo_efectivo_centavos, anula_id) VALUES
  ('mf3', 'n1', '2024-03-01T09:00:00.000Z', 'c1', 'u3', -1000, 'abono', 's3', NULL, 'efectivo', 50, NULL),
  ('mf4', 'n1', '2024-03-01T09:05:00.000Z', 'c1', 'u3', 1000, 'anulacion', NULL, 'Abono mal capturado', NULL, 0,
   'mf3');
INSERT INTO devolucion (id, negocio_id, creado_en, venta_id, usuario_id, forma, monto_centavos, motivo) VALUES
  ('dv3', 'n1', '2024-03-01T11:00:00.000Z', 'v2', 'u3', 'fiado', 1200, 'En mal estado');
INSERT INTO devolucion_detalle (id, negocio_id, creado_en, devolucion_id, detalle_venta_id, cantidad_milesimas,
                                monto_centavos, motivo) VALUES
  ('dd4', 'n1', '2024-03-01T11:00:00.000Z', 'dv3', 'd2', 100, 1200, 'Olía raro');
INSERT INTO ticket_espera (id, negocio_id, usuario_id, contenido, creado_en, resuelto_en) VALUES
  ('te2', 'n1', 'u3', '{"renglones":[]}', '2024-03-01T12:00:00.000Z', '2024-03-01T12:10:00.000Z');
UPDATE cola_cambios SET rechazado_en = '2024-03-01T12:00:00.000Z', motivo_rechazo = 'documento inválido'
  WHERE id = 'q3';
)sql";

class EsquemaActualizacion : public ConCarpeta {
 protected:
  // Lleva el archivo por las versiones dadas, cargando en cada una sus datos,
  // con llaves foráneas encendidas como escribe la aplicación.
  void preparar(Base& b, std::initializer_list<std::pair<int, const char*>> pasos) {
    for (const auto& [version, datos] : pasos) {
      ASSERT_EQ(migrar(b, version), "");
      ASSERT_EQ(b.entero("PRAGMA user_version"), version);
      ASSERT_EQ(b.ejecutar(datos), "") << "datos de la versión " << version;
    }
  }

  // Migra a la última versión y comprueba que cada fila y valor siguen ahí.
  void migrar_conservando(Base& b) {
    const Foto antes = fotografiar(b);
    ASSERT_EQ(migrar(b), "");
    EXPECT_EQ(b.entero("PRAGMA user_version"), kUltimaVersion);
    esperar_filas_intactas(antes, fotografiar(b));
  }
};

TEST_F(EsquemaActualizacion, DesdeLaVersion2NumeraLasVentasDeCadaNegocioPorInstanteYLuegoPorId) {
  Base b(ruta());
  preparar(b, {{2, kDatosV2}});
  migrar_conservando(b);
  EXPECT_EQ(b.filas("SELECT id, folio FROM venta ORDER BY negocio_id, folio"),
            (std::vector<Fila>{{"'vA-a'", "1"},
                               {"'vA-b'", "2"},
                               {"'vA-c'", "3"},
                               {"'vA-d'", "4"},
                               {"'vB-z'", "1"},
                               {"'vB-y'", "2"}}));
  // Las columnas nuevas toman su omisión en las filas viejas.
  EXPECT_EQ(b.filas("SELECT DISTINCT descuento_centavos, redondeo_efectivo_centavos, cotizacion_id, anulado_en "
                    "FROM venta"),
            (std::vector<Fila>{{"0", "0", "NULL", "NULL"}}));
  EXPECT_EQ(b.filas("SELECT DISTINCT descuento_centavos, iva_puntos_base, iva_centavos, ahorro_centavos, "
                    "presentacion_cantidad, costo_unitario_centavos, promocion_id FROM detalle_venta"),
            (std::vector<Fila>{{"0", "0", "0", "0", "NULL", "NULL", "NULL"}}));
  EXPECT_EQ(b.filas("SELECT id FROM cola_cambios WHERE enviado_en IS NULL AND rechazado_en IS NULL"),
            (std::vector<Fila>{{"'q2'"}}));
}

TEST_F(EsquemaActualizacion, DesdeLaVersion5ConservaCobrosMovimientosYColaAlReconstruirlos) {
  Base b(ruta());
  preparar(b, {{5, kDatosV5}});
  migrar_conservando(b);
  // Los movimientos viejos quedan sin usuario, motivo ni compra.
  EXPECT_EQ(b.filas("SELECT count(*) FROM movimiento_inventario WHERE usuario_id IS NULL AND motivo IS NULL "
                    "AND compra_id IS NULL"),
            (std::vector<Fila>{{"4"}}));
  EXPECT_EQ(b.filas("SELECT iva_puntos_base, corte_modo, corte_dias_maximos, vender_sin_existencias, rfc "
                    "FROM negocio"),
            (std::vector<Fila>{{"1600", "'libre'", "NULL", "1", "NULL"}}));
  EXPECT_EQ(b.filas("SELECT id, lleva_iva, tiene_caducidad, dias_aviso_caducidad FROM articulo ORDER BY id"),
            (std::vector<Fila>{{"'a1'", "1", "0", "NULL"}, {"'a2'", "1", "0", "NULL"}, {"'a3'", "1", "0", "NULL"}}));
  // Cada cobro y movimiento sigue apuntando a su venta.
  EXPECT_EQ(b.entero("SELECT count(*) FROM cobro JOIN venta ON venta.id = cobro.venta_id"), 3);
  EXPECT_EQ(b.entero("SELECT count(*) FROM movimiento_inventario m JOIN venta v ON v.id = m.venta_id"), 3);
  // Las tablas reconstruidas ya aceptan lo nuevo y siguen vigilando llaves.
  EXPECT_EQ(b.ejecutar("INSERT INTO cobro (id, negocio_id, creado_en, venta_id, metodo_pago, monto_centavos, "
                       "recibido_centavos) VALUES ('cb4', 'n1', 'T', 'v2', 'fiado', 100, 0)"),
            "");
  EXPECT_EQ(b.ejecutar("INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, "
                       "cantidad_milesimas, tipo, venta_id) VALUES ('mi9', 'n1', 'T', 'a1', 1000, 'devolucion', "
                       "'no-existe')"),
            "FOREIGN KEY constraint failed");
  EXPECT_EQ(b.ejecutar("INSERT INTO cola_cambios (id, negocio_id, creado_en, entidad, entidad_id, operacion) "
                       "VALUES ('q9', 'n1', 'T', 'articulo', 'a1', 'actualizar')"),
            "");
}

TEST_F(EsquemaActualizacion, UnMovimientoViejoQueRompeLaReglaNuevaDetieneLaMigracionSinPerderNada) {
  Base b(ruta());
  preparar(b, {{5, kDatosV5}});
  // La versión 5 no exigía venta en un movimiento de venta; la 6 sí. Antes
  // que copiar mal o tirar la fila, la migración entera no se aplica.
  ASSERT_EQ(b.ejecutar("INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, "
                       "cantidad_milesimas, tipo) VALUES ('mi9', 'n1', 'T', 'a1', -1000, 'venta')"),
            "");
  const Foto antes = fotografiar(b);
  EXPECT_EQ(migrar(b), "Falló la migración 6: CHECK constraint failed: movimiento_inventario_venta");
  EXPECT_EQ(b.entero("PRAGMA user_version"), 5);
  const Foto despues = fotografiar(b);
  EXPECT_EQ(antes, despues);
}

TEST_F(EsquemaActualizacion, DesdeLaVersion10LasDevolucionesYSusRenglonesSiguenLigados) {
  Base b(ruta());
  preparar(b, {{5, kDatosV5}, {10, kDatosV10}});
  migrar_conservando(b);
  EXPECT_EQ(b.filas("SELECT dd.id, d.id, d.forma FROM devolucion_detalle dd "
                    "JOIN devolucion d ON d.id = dd.devolucion_id ORDER BY dd.id"),
            (std::vector<Fila>{{"'dd1'", "'dv1'", "'efectivo'"},
                               {"'dd2'", "'dv2'", "'transferencia'"},
                               {"'dd3'", "'dv2'", "'transferencia'"}}));
  EXPECT_EQ(b.entero("SELECT count(*) FROM devolucion_detalle WHERE motivo IS NULL"), 3);
  EXPECT_EQ(b.ejecutar("INSERT INTO devolucion (id, negocio_id, creado_en, venta_id, usuario_id, forma, "
                       "monto_centavos, motivo) VALUES ('dv9', 'n1', 'T', 'v4', 'u2', 'fiado', 100, 'Cambio')"),
            "");
  // La hija reconstruida apunta a la devolución nueva, no a un nombre temporal.
  EXPECT_EQ(b.ejecutar("INSERT INTO devolucion_detalle (id, negocio_id, creado_en, devolucion_id, "
                       "detalle_venta_id, cantidad_milesimas, monto_centavos) "
                       "VALUES ('dd9', 'n1', 'T', 'dv-fantasma', 'd4', 100, 10)"),
            "FOREIGN KEY constraint failed");
  EXPECT_EQ(b.ejecutar("INSERT INTO devolucion_detalle (id, negocio_id, creado_en, devolucion_id, "
                       "detalle_venta_id, cantidad_milesimas, monto_centavos) "
                       "VALUES ('dd9', 'n1', 'T', 'dv9', 'd4', 100, 10)"),
            "");
}

TEST_F(EsquemaActualizacion, DesdeLaVersion13LaSupervisoraConservaPinRolYCadaReferencia) {
  Base b(ruta());
  preparar(b, {{5, kDatosV5}, {10, kDatosV10}, {13, kDatosV13}});
  // Antes de la 14 el personal no podía quedar sin PIN.
  EXPECT_EQ(b.ejecutar("INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol) "
                       "VALUES ('u4', 'n1', 'T', 'Toño', 'cajero')"),
            "CHECK constraint failed: usuario_pin");
  migrar_conservando(b);
  EXPECT_EQ(b.filas("SELECT hash_pin, rol, rol_id, intentos_pin, bloqueado_hasta FROM usuario WHERE id = 'u3'"),
            (std::vector<Fila>{{"'$argon2id$v=19$m=19456,t=2,p=1$c2FsZGVjaGVsYQ$aGFzaGNoZWxh'", "'supervisor'",
                                "'r1'", "2", "'2024-03-01T10:15:00.000Z'"}}));
  // Cada tabla que nombra a un usuario lo sigue encontrando.
  EXPECT_EQ(b.entero("SELECT (SELECT count(*) FROM sesion_caja s JOIN usuario u ON u.id = s.abierta_por "
                     "  WHERE u.id = 'u3') "
                     "+ (SELECT count(*) FROM sesion_caja s JOIN usuario u ON u.id = s.cerrada_por WHERE u.id = 'u3') "
                     "+ (SELECT count(*) FROM movimiento_efectivo m JOIN usuario u ON u.id = m.usuario_id "
                     "  WHERE u.id = 'u3') "
                     "+ (SELECT count(*) FROM movimiento_fiado m JOIN usuario u ON u.id = m.usuario_id "
                     "  WHERE u.id = 'u3') "
                     "+ (SELECT count(*) FROM devolucion d JOIN usuario u ON u.id = d.usuario_id WHERE u.id = 'u3') "
                     "+ (SELECT count(*) FROM ticket_espera t JOIN usuario u ON u.id = t.usuario_id "
                     "  WHERE u.id = 'u3')"),
            7);
  // Ya se acepta personal sin PIN (llega así de la nube); las llaves hacia
  // usuario y los tres índices siguen en pie.
  EXPECT_EQ(b.ejecutar("INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol, rol_id) "
                       "VALUES ('u4', 'n1', 'T', 'Toño', 'cajero', 'r1')"),
            "");
  EXPECT_EQ(b.ejecutar("INSERT INTO sesion_caja (id, negocio_id, creado_en, dispositivo_id, abierta_por, abierta_en) "
                       "VALUES ('s9', 'n1', 'T', 'eq1', 'fantasma', 'T')"),
            "FOREIGN KEY constraint failed");
  EXPECT_EQ(b.ejecutar("INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol) "
                       "VALUES ('u5', 'n1', 'T', 'Otro dueño', 'dueno')"),
            "UNIQUE constraint failed: usuario.negocio_id");
  EXPECT_EQ(b.ejecutar("UPDATE usuario SET rol_id = 'rol-fantasma' WHERE id = 'u4'"), "FOREIGN KEY constraint failed");
}

TEST_F(EsquemaActualizacion, FoliosRepetidosYDosSesionesAbiertasSoloCabenDesdeLaVersion27) {
  Base b(ruta());
  preparar(b, {{26, R"sql(
    INSERT INTO negocio (id, nombre, creado_en) VALUES ('n1', 'Abarrotes Lupita', 'T');
    INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol) VALUES ('u1', 'n1', 'T', 'Lupita', 'dueno');
    INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, folio)
      VALUES ('v1', 'n1', 'T', 'eq1', 'u1', 100, 0, 7);
    INSERT INTO cotizacion (id, negocio_id, creado_en, folio, usuario_id, vigente_hasta, total_centavos)
      VALUES ('ct1', 'n1', 'T', 3, 'u1', '2024-05-08', 100);
    INSERT INTO sesion_caja (id, negocio_id, creado_en, dispositivo_id, abierta_por, abierta_en)
      VALUES ('s1', 'n1', 'T', 'eq1', 'u1', 'T');
  )sql"}});
  const std::string otra_venta =
      "INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, "
      "folio) VALUES ('v2', 'n1', 'T', 'eq2', 'u1', 100, 0, 7)";
  const std::string otra_cotizacion =
      "INSERT INTO cotizacion (id, negocio_id, creado_en, folio, usuario_id, vigente_hasta, total_centavos) "
      "VALUES ('ct2', 'n1', 'T', 3, 'u1', '2024-05-08', 100)";
  const std::string otra_sesion =
      "INSERT INTO sesion_caja (id, negocio_id, creado_en, dispositivo_id, abierta_por, abierta_en) "
      "VALUES ('s2', 'n1', 'T', 'eq2', 'u1', 'T')";
  EXPECT_EQ(b.ejecutar(otra_venta), "UNIQUE constraint failed: venta.negocio_id, venta.folio");
  EXPECT_EQ(b.ejecutar(otra_cotizacion), "UNIQUE constraint failed: cotizacion.negocio_id, cotizacion.folio");
  EXPECT_EQ(b.ejecutar(otra_sesion), "UNIQUE constraint failed: sesion_caja.negocio_id");
  migrar_conservando(b);
  EXPECT_EQ(b.ejecutar(otra_venta), "");
  EXPECT_EQ(b.ejecutar(otra_cotizacion), "");
  EXPECT_EQ(b.ejecutar(otra_sesion), "");
}

TEST_F(EsquemaActualizacion, UnArchivoEnLaUltimaVersionNoRecibeNada) {
  Base b(ruta());
  ASSERT_EQ(migrar(b), "");
  const std::string esquema = b.filas("SELECT group_concat(sql, ';') FROM sqlite_schema")[0][0];
  ASSERT_EQ(migrar(b), "");
  EXPECT_EQ(b.filas("SELECT group_concat(sql, ';') FROM sqlite_schema")[0][0], esquema);
}

}  // namespace
