/*
 * Builds the text of ICU's zoneinfo64 resource from a folder of compiled time zone files plus
 * tzdata.zi and zone.tab. Each zone's TZif data is read into transitions and types, then converted
 * into pairs of standard offset and saving; the POSIX rule in its footer becomes a final yearly
 * rule where ICU's form can hold it. Zones, names and regions are written in one shared order,
 * because aliases and links refer to positions. One bad zone makes the whole generation fail. A
 * separate pass can quote the keys of such text.
 */
#include "plataforma/zonas_icu.hpp"

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

namespace quelma::zonas {

namespace fs = std::filesystem;

namespace {

// --- Fechas civiles (proléptico gregoriano) ---

int64_t dias_desde_civil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so the leap day comes last and one formula covers the month
  // lengths. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 +
  // 135080 - 719468 gives day 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

int64_t anio_de(int64_t segundos) {
  // The division has to round down, not towards zero: second -1 must give day -1, in 1969, where
  // plain division would give day 0 and 1970.
  int64_t z = (segundos >= 0 ? segundos : segundos - 86399) / 86400 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the previous March-based year, so one is added back.
  return static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

int dia_semana(int64_t dias) {  // 0 = domingo
  // Day 0 was a Thursday, hence the 4. Negative days can leave a negative remainder: day -5 gives
  // -1, corrected to 6, a Saturday.
  int64_t r = (dias + 4) % 7;
  return static_cast<int>(r < 0 ? r + 7 : r);
}

bool bisiesto(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
unsigned dias_mes(int64_t y, unsigned m) {
  static const unsigned d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && bisiesto(y) ? 29 : d[m - 1];
}

// --- TZif ---

uint32_t be32(const unsigned char* p) {
  // TZif stores the high byte first; building the number by shifts does not depend on the host's
  // byte order or on alignment.
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
int64_t be64(const unsigned char* p) { return static_cast<int64_t>((uint64_t(be32(p)) << 32) | be32(p + 4)); }

// --- Regla POSIX del pie ---

struct Instante {
  int mes = 0, semana = 0, dia = 0;  // Mm.w.d
  // A rule that gives no time changes at 02:00 local time.
  int32_t hora = 7200;
};

struct ReglaPosix {
  int32_t estandar = 0;  // segundos al este de UTC
  std::optional<int32_t> verano;
  Instante inicio, fin;
  bool con_reglas = false;
};

// A forward-only cursor over the footer text. A read that fails may already have moved it, so
// callers give up at the first failure instead of trying another form. It holds a view, so the
// text must outlive it.
class Lector {
 public:
  explicit Lector(std::string_view s) : s_(s) {}
  bool fin() const { return i_ >= s_.size(); }
  char ver() const { return fin() ? '\0' : s_[i_]; }
  bool tomar(char c) {
    if (ver() != c) return false;
    ++i_;
    return true;
  }
  // Skips an abbreviation without keeping it. Between angle brackets it may hold digits and signs,
  // as in <+03>-3; bare, it needs at least three letters.
  bool nombre() {
    if (tomar('<')) {
      auto f = s_.find('>', i_);
      if (f == std::string_view::npos) return false;
      i_ = f + 1;
      return true;
    }
    size_t inicio = i_;
    while (!fin() && std::isalpha(static_cast<unsigned char>(ver()))) ++i_;
    return i_ - inicio >= 3;
  }
  // [+-]hh[:mm[:ss]] en segundos.
  std::optional<int32_t> hora() {
    // The sign covers minutes and seconds too, so -1:30 gives -5400. Hours are not limited to 24,
    // because a rule can name a time before or after its own day.
    int signo = 1;
    if (tomar('-'))
      signo = -1;
    else
      tomar('+');
    auto numero = [&]() -> std::optional<int> {
      size_t inicio = i_;
      int n = 0;
      while (!fin() && std::isdigit(static_cast<unsigned char>(ver()))) n = n * 10 + (s_[i_++] - '0');
      if (i_ == inicio) return std::nullopt;
      return n;
    };
    auto h = numero();
    if (!h) return std::nullopt;
    int32_t t = *h * 3600;
    if (tomar(':')) {
      auto m = numero();
      if (!m) return std::nullopt;
      t += *m * 60;
      if (tomar(':')) {
        auto sg = numero();
        if (!sg) return std::nullopt;
        t += *sg;
      }
    }
    return signo * t;
  }
  std::optional<int> entero() {
    size_t inicio = i_;
    int n = 0;
    while (!fin() && std::isdigit(static_cast<unsigned char>(ver()))) n = n * 10 + (s_[i_++] - '0');
    if (i_ == inicio) return std::nullopt;
    return n;
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
};

std::optional<Instante> leer_instante(Lector& l) {
  if (!l.tomar('M')) return std::nullopt;  // las formas Jn y n no aparecen en los datos actuales
  Instante r;
  auto m = l.entero();
  if (!m || !l.tomar('.')) return std::nullopt;
  auto w = l.entero();
  if (!w || !l.tomar('.')) return std::nullopt;
  auto d = l.entero();
  if (!d) return std::nullopt;
  // Week 5 means the last one in the month and day 0 is Sunday. The month limit also keeps later
  // lookups in the month table inside the array.
  if (*m < 1 || *m > 12 || *w < 1 || *w > 5 || *d < 0 || *d > 6) return std::nullopt;
  r.mes = *m;
  r.semana = *w;
  r.dia = *d;
  if (l.tomar('/')) {
    auto h = l.hora();
    if (!h) return std::nullopt;
    r.hora = *h;
  }
  return r;
}

// CET-1CEST,M3.5.0,M10.5.0/3 gives standard 3600, summer 7200, a start at 7200 seconds and an end
// at 10800. A summer name without dates is rejected, and so is text left over after the second
// date.
std::optional<ReglaPosix> leer_pie(std::string_view pie) {
  Lector l(pie);
  ReglaPosix r;
  if (!l.nombre()) return std::nullopt;
  auto est = l.hora();
  if (!est) return std::nullopt;
  // POSIX counts offsets as positive west of UTC, so the sign is turned to match these fields.
  r.estandar = -*est;
  if (l.fin()) return r;
  if (!l.nombre()) return std::nullopt;
  // When the footer leaves out the summer offset, POSIX takes one hour ahead of standard.
  r.verano = r.estandar + 3600;
  if (l.ver() != ',' && !l.fin()) {
    auto v = l.hora();
    if (!v) return std::nullopt;
    r.verano = -*v;
  }
  if (!l.tomar(',')) return std::nullopt;
  auto a = leer_instante(l);
  if (!a || !l.tomar(',')) return std::nullopt;
  auto b = leer_instante(l);
  if (!b || !l.fin()) return std::nullopt;
  r.inicio = *a;
  r.fin = *b;
  r.con_reglas = true;
  return r;
}

// Segundos UTC del instante en el año dado, con la hora local expresada en el desfase `desfase`.
int64_t instante_utc(const Instante& i, int64_t anio, int32_t desfase) {
  // Finds the first matching weekday of the month, then moves by whole weeks. For M3.5.0 in 2024,
  // 1 March is a Friday, so the first Sunday is the 3rd and the last the 31st; 02:00 at an offset
  // of 3600 is 01:00 UTC.
  const int64_t primero = dias_desde_civil(anio, static_cast<unsigned>(i.mes), 1);
  int dia = 1 + ((i.dia - dia_semana(primero)) + 7) % 7;
  if (i.semana == 5) {
    while (dia + 7 <= static_cast<int>(dias_mes(anio, static_cast<unsigned>(i.mes)))) dia += 7;
  } else {
    dia += (i.semana - 1) * 7;
  }
  // Times below 0 or above 86400 roll into the neighbouring day.
  return (primero + dia - 1) * 86400 + i.hora - desfase;
}

// Regla de verano ya normalizada para ICU: adelanto positivo.
struct Verano {
  int32_t estandar;
  int32_t adelanto;
  Instante inicio;  // hora local estándar
  Instante fin;     // hora local de verano
};

std::optional<Verano> normalizar(const ReglaPosix& r) {
  if (!r.con_reglas || !r.verano) return std::nullopt;
  // A negative saving swaps both offsets and dates. IST-1GMT0,M10.5.0,M3.5.0/1 becomes standard 0
  // and saving 3600, starting in March and ending in October. The times need no change, since each
  // date keeps the offset it was written against.
  int32_t adelanto = *r.verano - r.estandar;
  if (adelanto > 0) return Verano{r.estandar, adelanto, r.inicio, r.fin};
  if (adelanto < 0)  // verano negativo (Irlanda): el "verano" del pie es el estándar de ICU
    return Verano{*r.verano, -adelanto, r.fin, r.inicio};
  return std::nullopt;
}

// Writes five numbers per date and the saving last. ICU counts months from 0 and weekdays from 1
// for Sunday, and marks the last week with -1, so M10.5.0 begins 9, -1, 1.
std::optional<ReglaIcu> regla_icu(const Verano& v) {
  auto lado = [](const Instante& i, int32_t a_utc, int32_t* dst) -> bool {
    dst[0] = i.mes - 1;
    dst[1] = i.semana == 5 ? -1 : i.semana;
    dst[2] = i.dia + 1;
    if (i.hora >= 0 && i.hora <= 86400) {
      dst[3] = i.hora;
      dst[4] = 0;  // hora local vigente (WALL_TIME)
      return true;
    }
    // A time outside the day may still fit in UTC on the same date: -3600 at an offset of -7200
    // becomes 3600. If it does not, there is no rule and convertir lists the changes year by year.
    int32_t utc = i.hora - a_utc;
    if (utc >= 0 && utc <= 86400) {
      dst[3] = utc;
      dst[4] = 2;  // UTC_TIME
      return true;
    }
    return false;
  };
  ReglaIcu r{};
  // Each date is measured with the offset in force just before it: standard for the start,
  // standard plus saving for the end.
  if (!lado(v.inicio, v.estandar, &r[0]) || !lado(v.fin, v.estandar + v.adelanto, &r[5])) return std::nullopt;
  r[10] = v.adelanto;
  return r;
}

}  // namespace

// Reads the data from the second block, with its 64-bit times; the first is only measured and
// skipped. Sizes are tested before the reads that depend on them, so empty or cut data gives an
// error.
Resultado<ZonaTzif> leer_tzif(std::string_view datos) {
  auto* p = reinterpret_cast<const unsigned char*>(datos.data());
  const size_t n = datos.size();
  if (n < 44 || datos.substr(0, 4) != "TZif") return fallo("no es un archivo TZif");
  if (p[4] < '2') return fallo("TZif versión 1 sin datos de 64 bits");
  auto conteos = [&](size_t base, uint32_t* c) {
    for (std::size_t i = 0; i < 6; ++i) c[i] = be32(p + base + 20 + 4 * i);
  };
  uint32_t c[6];
  conteos(0, c);
  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
  size_t v1 = 44 + size_t(c[3]) * 5 + size_t(c[4]) * 6 + c[5] + size_t(c[2]) * 8 + c[1] + c[0];
  if (v1 + 44 > n) return fallo("TZif truncado");
  conteos(v1, c);
  if (std::string_view(datos.data() + v1, 4) != "TZif") return fallo("TZif sin segunda cabecera");
  size_t q = v1 + 44;
  // Here a transition takes 9 bytes, 8 for its time and 1 for its type, and a leap second record
  // takes 12.
  const size_t tam = size_t(c[3]) * 9 + size_t(c[4]) * 6 + c[5] + size_t(c[2]) * 12 + c[1] + c[0];
  // At least one type is required because convertir reads type 0 without testing for it.
  if (q + tam > n || c[4] == 0) return fallo("TZif truncado");
  ZonaTzif z;
  for (uint32_t i = 0; i < c[3]; ++i) z.transiciones.push_back(be64(p + q + size_t{8} * i));
  q += size_t(c[3]) * 8;
  for (uint32_t i = 0; i < c[3]; ++i) {
    // Checked here so that convertir can look up a transition's type without a bounds test.
    if (p[q + i] >= c[4]) return fallo("TZif con un tipo fuera de rango");
    z.tipo_de.push_back(p[q + i]);
  }
  q += c[3];
  for (uint32_t i = 0; i < c[4]; ++i) {
    TipoTzif t;
    t.desfase = static_cast<int32_t>(be32(p + q + size_t{6} * i));
    t.verano = p[q + size_t{6} * i + 4] != 0;
    z.tipos.push_back(t);
  }
  // q is at the start of the types; this jumps over them and the rest of the block to the footer.
  q += tam - size_t(c[3]) * 9;
  // The footer sits between two line breaks. If either is missing, pie stays empty and no rule
  // extends the zone.
  if (q < n && p[q] == '\n') {
    size_t fin = datos.find('\n', q + 1);
    if (fin != std::string_view::npos) z.pie = std::string(datos.substr(q + 1, fin - q - 1));
  }
  return z;
}

// Splits each total offset into standard plus saving, drops transitions that change neither, then
// extends the zone with the footer. It needs at least one type and a valid type index per
// transition, as leer_tzif leaves them.
Resultado<ZonaIcu> convertir(const ZonaTzif& z) {
  using Par = std::pair<int32_t, int32_t>;
  const size_t n = z.transiciones.size();
  auto par_de = [&](size_t i) -> Par {
    const TipoTzif& t = z.tipos[z.tipo_de[i]];
    if (!t.verano) return {t.desfase, 0};
    // El adelanto se mide contra el horario estándar más cercano, antes o después.
    std::optional<int32_t> estandar;
    // Earlier transitions win, and later ones are searched only if none of those is standard. A
    // summer type of 7200 after a standard one of 3600 becomes 3600 plus 3600.
    for (size_t j = i; j-- > 0;)
      if (!z.tipos[z.tipo_de[j]].verano) {
        estandar = z.tipos[z.tipo_de[j]].desfase;
        break;
      }
    if (!estandar)
      for (size_t j = i + 1; j < n; ++j)
        if (!z.tipos[z.tipo_de[j]].verano) {
          estandar = z.tipos[z.tipo_de[j]].desfase;
          break;
        }
    if (!estandar && !z.tipos[0].verano) estandar = z.tipos[0].desfase;
    // With no standard time to compare against, a saving of one hour is assumed.
    int32_t e = estandar.value_or(t.desfase - 3600);
    if (t.desfase - e <= 0) return {t.desfase, 0};  // verano negativo: cuenta como cambio de estándar
    return {e, t.desfase - e};
  };

  ZonaIcu r;
  const TipoTzif& inicial = z.tipos[0];
  // Entry 0 is the offset in force before the first transition, so it must come first even if no
  // transition names it.
  std::vector<Par> tipos{inicial.verano ? Par{inicial.desfase - 3600, 3600} : Par{inicial.desfase, 0}};
  // The narrowing could wrap on a very long list, but the size limit at the end rejects such a
  // zone before its indices are used.
  auto indice = [&](Par par) -> uint8_t {
    auto it = std::find(tipos.begin(), tipos.end(), par);
    if (it != tipos.end()) return static_cast<uint8_t>(it - tipos.begin());
    tipos.push_back(par);
    return static_cast<uint8_t>(tipos.size() - 1);
  };
  Par anterior = tipos[0];
  auto agregar = [&](int64_t t, Par par) {
    if (par == anterior) return;  // solo cambió la abreviatura
    r.transiciones.push_back(t);
    r.tipo_de.push_back(indice(par));
    anterior = par;
  };
  for (size_t i = 0; i < n; ++i) agregar(z.transiciones[i], par_de(i));

  std::optional<Verano> verano;
  if (!z.pie.empty()) {
    auto regla = leer_pie(z.pie);
    if (!regla) return fallo("regla POSIX no reconocida: " + z.pie);
    verano = normalizar(*regla);
    // A fixed footer that differs from the last pair adds one change, a second after the last
    // transition or at the lowest 32-bit time if there are none. If it agrees, agregar drops it.
    if (!verano && !regla->con_reglas)
      agregar(n ? z.transiciones.back() + 1 : std::numeric_limits<int32_t>::min(), {regla->estandar, 0});
  }
  if (verano) {
    // Explicit changes complete the year of the last transition and the rule takes over in the
    // next. If that transition is in March 2007 and summer ends in November, November is added and
    // the rule starts in 2008. A zone without transitions counts from 1970.
    const int64_t ultima = r.transiciones.empty() ? 0 : r.transiciones.back();
    const int64_t anio = anio_de(ultima);
    auto cambios_del_anio = [&](int64_t a) {
      std::vector<std::pair<int64_t, Par>> c = {
          {instante_utc(verano->inicio, a, verano->estandar), {verano->estandar, verano->adelanto}},
          {instante_utc(verano->fin, a, verano->estandar + verano->adelanto), {verano->estandar, 0}}};
      // In the southern hemisphere summer ends earlier in the calendar year than it starts, so the
      // two changes are put in time order.
      std::sort(c.begin(), c.end());
      return c;
    };
    auto regla = regla_icu(*verano);
    const int64_t hasta = regla ? anio : 2100;  // sin regla expresable, cambios explícitos hasta 2100
    // Changes at or before the last one are skipped, so those already in the data are not
    // repeated.
    for (int64_t a = anio; a <= hasta; ++a)
      for (auto& [t, par] : cambios_del_anio(a))
        if (r.transiciones.empty() || t > r.transiciones.back()) agregar(t, par);
    if (regla) {
      r.regla_final = regla;
      r.desfase_final = verano->estandar;
      r.anio_final = static_cast<int32_t>(anio + 1);
    }
  }
  if (tipos.size() > 255) return fallo("demasiados tipos");
  r.tipos = std::move(tipos);
  return r;
}

namespace {

// An unreadable file gives an empty string, not an error. For tzdata.zi or a zone that stops the
// generation; for zone.tab it leaves the regions at their default.
std::string leer_archivo(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void escribir_vector(std::ostringstream& o, const char* clave, const std::vector<int32_t>& v) {
  o << "            " << clave << ":intvector {";
  for (size_t i = 0; i < v.size(); ++i)
    o << (i % 12 == 0 ? "\n                " : " ") << v[i] << (i + 1 < v.size() ? "," : "");
  o << "\n            }\n";
}

}  // namespace

Resultado<std::string> generar_zoneinfo64(const fs::path& carpeta) {
  const std::string zi = leer_archivo(carpeta / "tzdata.zi");
  if (zi.empty()) return fallo("no se pudo leer " + (carpeta / "tzdata.zi").string());
  std::string version = "desconocida";
  std::set<std::string> zonas;
  std::map<std::string, std::string> enlaces;  // alias -> destino
  std::istringstream lineas(zi);
  for (std::string linea; std::getline(lineas, linea);) {
    if (linea.starts_with("# version ")) version = linea.substr(10);
    std::istringstream campos(linea);
    std::string tipo, a, b;
    campos >> tipo >> a >> b;
    // A link line names the target first and the alias second, the reverse of how the map stores
    // them.
    if (tipo == "Z")
      zonas.insert(a);
    else if (tipo == "L")
      enlaces[b] = a;
  }
  if (zonas.empty()) return fallo("tzdata.zi sin zonas");
  auto destino = [&](std::string nombre) {
    // Follows links to links. The limit of 16 steps stops a circular chain; the name it then
    // returns is not a zone, so the alias is left out below.
    for (int i = 0; i < 16 && !zonas.contains(nombre); ++i) {
      auto it = enlaces.find(nombre);
      if (it == enlaces.end()) break;
      nombre = it->second;
    }
    return nombre;
  };

  std::map<std::string, std::string> region;
  {
    std::istringstream tab(leer_archivo(carpeta / "zone.tab"));
    for (std::string linea; std::getline(tab, linea);) {
      if (linea.empty() || linea[0] == '#') continue;
      std::istringstream campos(linea);
      std::string pais, coordenadas, nombre;
      campos >> pais >> coordenadas >> nombre;
      if (!nombre.empty()) region[nombre] = pais;
    }
  }

  std::vector<std::string> nombres(zonas.begin(), zonas.end());
  for (const auto& [alias, d] : enlaces)
    if (!zonas.contains(alias) && zonas.contains(destino(alias))) nombres.push_back(alias);
  // A name's sorted position is the number that aliases and links are written with, so the arrays
  // of names and regions must be printed in this same order.
  std::sort(nombres.begin(), nombres.end());
  nombres.erase(std::unique(nombres.begin(), nombres.end()), nombres.end());
  std::map<std::string, int> indice;
  for (size_t i = 0; i < nombres.size(); ++i) indice[nombres[i]] = static_cast<int>(i);
  // Groups positions by target zone. A zone is its own target, so a group of one means that it has
  // no aliases.
  std::map<std::string, std::vector<int>> vinculos;
  for (const auto& nombre : nombres) vinculos[destino(nombre)].push_back(indice[nombre]);

  std::map<ReglaIcu, std::string> reglas;
  std::ostringstream o;
  o << "// Generado a partir de tzdata " << version << ".\n";
  o << "zoneinfo64:table(nofallback) {\n    TZVersion { \"" << version << "\" }\n    Zones:array {\n";
  for (const auto& nombre : nombres) {
    if (!zonas.contains(nombre)) {
      o << "        /* " << nombre << " */ :int { " << indice[destino(nombre)] << " }\n";
      continue;
    }
    auto tz = leer_tzif(leer_archivo(carpeta / nombre));
    if (!tz) return fallo(nombre + ": " + tz.error());
    auto convertida = convertir(*tz);
    if (!convertida) return fallo(nombre + ": " + convertida.error());
    const auto* icu = &*convertida;
    o << "        /* " << nombre << " */ :table {\n";
    std::vector<int32_t> antes, medio, despues, desfases;
    for (int64_t t : icu->transiciones) {
      // Times beyond 32 bits are written as two words, high one first: -2147483649 gives -1 and
      // 2147483647. With times in rising order, the three lists read one after another still line
      // up with typeMap.
      if (t < std::numeric_limits<int32_t>::min() || t > std::numeric_limits<int32_t>::max()) {
        auto& v = t < 0 ? antes : despues;
        v.push_back(static_cast<int32_t>(static_cast<uint64_t>(t) >> 32));
        v.push_back(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(t))));
      } else {
        medio.push_back(static_cast<int32_t>(t));
      }
    }
    for (auto [e, v] : icu->tipos) {
      desfases.push_back(e);
      desfases.push_back(v);
    }
    if (!antes.empty()) escribir_vector(o, "transPre32", antes);
    if (!medio.empty()) escribir_vector(o, "trans", medio);
    if (!despues.empty()) escribir_vector(o, "transPost32", despues);
    escribir_vector(o, "typeOffsets", desfases);
    if (!icu->tipo_de.empty()) {
      o << "            typeMap:bin { \"";
      static const char hex[] = "0123456789abcdef";
      // Two hex digits per transition, so type 10 is written as 0a.
      for (uint8_t b : icu->tipo_de) o << hex[b >> 4] << hex[b & 15];
      o << "\" }\n";
    }
    if (icu->regla_final) {
      // Zones with equal rules share one entry. The name takes the map's size before insertion, so
      // new rules are R0, R1 and so on, while a repeated rule gives back its existing name.
      auto [it, nueva] = reglas.emplace(*icu->regla_final, "R" + std::to_string(reglas.size()));
      o << "            finalRule { \"" << it->second << "\" }\n";
      o << "            finalRaw:int { " << icu->desfase_final << " }\n";
      o << "            finalYear:int { " << icu->anio_final << " }\n";
    }
    auto& v = vinculos[nombre];
    if (v.size() > 1) {
      std::sort(v.begin(), v.end());
      escribir_vector(o, "links", std::vector<int32_t>(v.begin(), v.end()));
    }
    o << "        }\n";
  }
  o << "    }\n    Names:array {\n";
  for (const auto& nombre : nombres) o << "        \"" << nombre << "\",\n";
  o << "    }\n    Rules:table {\n";
  for (const auto& [regla, nombre] : reglas) {
    o << "        " << nombre << ":intvector {";
    for (size_t i = 0; i < regla.size(); ++i) o << " " << regla[i] << (i + 1 < regla.size() ? "," : "");
    o << " }\n";
  }
  o << "    }\n    Regions:array {\n";
  for (const auto& nombre : nombres) {
    // An alias without its own row takes the region of its zone; 001, the code for the world,
    // remains when neither has one.
    std::string r = "001";
    if (auto it = region.find(nombre); it != region.end())
      r = it->second;
    else if (auto it2 = region.find(destino(nombre)); it2 != region.end())
      r = it2->second;
    o << "        \"" << r << "\",\n";
  }
  o << "    }\n}\n";
  return o.str();
}

// Quotes the keys of indented lines that open a brace, so an indented Zones:array { becomes
// "Zones":array {. Unindented lines, comments, strings and closing braces pass through unchanged.
std::string citar_claves(std::string_view texto) {
  static const std::set<std::string_view> tipos = {"intvector", "int",    "binary", "bin",    "table",
                                                   "array",     "string", "alias",  "import", "process"};
  std::string r;
  r.reserve(texto.size() + texto.size() / 8);
  while (!texto.empty()) {
    size_t fin = texto.find('\n');
    std::string_view linea = texto.substr(0, fin);
    texto = fin == std::string_view::npos ? std::string_view() : texto.substr(fin + 1);
    size_t sangria = linea.find_first_not_of(' ');
    size_t llave = linea.find('{');
    bool citar = sangria != std::string_view::npos && sangria > 0 && llave != std::string_view::npos &&
                 llave > sangria && linea[sangria] != '"' && linea[sangria] != '/' && linea[sangria] != ':' &&
                 linea.substr(sangria, llave - sangria).find('"') == std::string_view::npos;
    if (citar) {
      std::string_view clave = linea.substr(sangria, llave - sangria);
      while (!clave.empty() && clave.back() == ' ') clave.remove_suffix(1);
      std::string_view tipo;
      // Only a known type after the last colon is split off. In a:b { there is none, so the whole
      // key is quoted as "a:b".
      if (size_t dos = clave.rfind(':'); dos != std::string_view::npos && tipos.contains(clave.substr(dos + 1))) {
        tipo = clave.substr(dos);
        clave = clave.substr(0, dos);
      }
      r.append(linea.substr(0, sangria));
      r += '"';
      r.append(clave);
      r += '"';
      r.append(tipo);
      r += ' ';
      r.append(linea.substr(llave));
    } else {
      r.append(linea);
    }
    // A last line without a line break stays without one.
    if (fin != std::string_view::npos) r += '\n';
  }
  return r;
}

}  // namespace quelma::zonas
