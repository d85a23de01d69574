// Conversión de la tzdata del sistema al formato de zonas de ICU.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "plataforma/zonas_icu.hpp"

using namespace quelma::zonas;

namespace {

ZonaIcu zona(const std::string& nombre) {
  std::ifstream f("/usr/share/zoneinfo/" + nombre, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  auto tz = leer_tzif(s.str());
  EXPECT_TRUE(tz) << nombre << ": " << tz.error();
  auto icu = convertir(*tz);
  EXPECT_TRUE(icu) << nombre << ": " << icu.error();
  return *icu;
}

// Desfase total (estándar + verano) vigente en el instante t según la tabla de transiciones.
std::pair<int32_t, int32_t> vigente(const ZonaIcu& z, int64_t t) {
  auto par = z.tipos[0];
  for (size_t i = 0; i < z.transiciones.size() && z.transiciones[i] <= t; ++i) par = z.tipos[z.tipo_de[i]];
  return par;
}

constexpr int64_t JULIO_2024 = 1721066400;  // 2024-07-15T18:00:00Z
constexpr int64_t JULIO_2021 = 1626372000;  // 2021-07-15T18:00:00Z

TEST(ZonasIcu, CiudadDeMexicoSinHorarioDeVeranoDesde2022) {
  auto z = zona("America/Mexico_City");
  EXPECT_FALSE(z.regla_final);
  EXPECT_EQ(vigente(z, JULIO_2021), (std::pair<int32_t, int32_t>{-21600, 3600}));
  EXPECT_EQ(vigente(z, JULIO_2024), (std::pair<int32_t, int32_t>{-21600, 0}));
  ASSERT_FALSE(z.transiciones.empty());
  EXPECT_EQ(z.transiciones.back(), 1667113200);  // 2022-10-30 07:00 UTC, el último cambio
}

TEST(ZonasIcu, ReglaFinalDeNuevaYorkComoLaEsperaIcu) {
  auto z = zona("America/New_York");
  ASSERT_TRUE(z.regla_final);
  // Segundo domingo de marzo y primer domingo de noviembre, 2:00 hora local, una hora de adelanto.
  EXPECT_EQ(*z.regla_final, (ReglaIcu{2, 2, 1, 7200, 0, 10, 1, 1, 7200, 0, 3600}));
  EXPECT_EQ(z.desfase_final, -18000);
  EXPECT_GT(z.anio_final, 2007);
  EXPECT_EQ(vigente(z, JULIO_2024), (std::pair<int32_t, int32_t>{-18000, 3600}));
}

TEST(ZonasIcu, VeranoNegativoYHorasFueraDelDia) {
  // Irlanda publica el invierno como "verano" negativo: para ICU queda un adelanto positivo en verano.
  auto dublin = zona("Europe/Dublin");
  ASSERT_TRUE(dublin.regla_final);
  EXPECT_EQ(dublin.desfase_final, 0);
  EXPECT_EQ((*dublin.regla_final)[10], 3600);
  EXPECT_EQ((*dublin.regla_final)[0], 2);  // empieza en marzo
  for (auto [t, d] : dublin.tipos) EXPECT_GE(d, 0);
  // Groenlandia cambia a las -1:00 hora local: se expresa en UTC (modo 2) a la 1:00.
  auto nuuk = zona("America/Nuuk");
  ASSERT_TRUE(nuuk.regla_final);
  EXPECT_EQ((*nuuk.regla_final)[3], 3600);
  EXPECT_EQ((*nuuk.regla_final)[4], 2);
}

TEST(ZonasIcu, RechazaLoQueNoEsTzif) {
  EXPECT_FALSE(leer_tzif(""));
  EXPECT_FALSE(leer_tzif("TZif2 corto"));
  EXPECT_FALSE(leer_tzif(std::string(64, 'x')));
}

TEST(ZonasIcu, CitaLasClavesQueDerbDejaSinComillas) {
  const std::string derb =
      "metaZones{\n"
      "    metazoneInfo{\n"
      "        Africa:Abidjan{\n"
      "            {\n"
      "                \"GMT\",\n"
      "            }\n"
      "        }\n"
      "        AUS Central Standard Time{\n"
      "            001 { \"Australia/Darwin\" }\n"
      "        }\n"
      "        links:intvector { 1, 2 }\n"
      "        :int { 5 }\n"
      "        \"ya:citada\"{ \"x\" }\n"
      "    }\n"
      "}\n";
  EXPECT_EQ(citar_claves(derb),
            "metaZones{\n"
            "    \"metazoneInfo\" {\n"
            "        \"Africa:Abidjan\" {\n"
            "            {\n"
            "                \"GMT\",\n"
            "            }\n"
            "        }\n"
            "        \"AUS Central Standard Time\" {\n"
            "            \"001\" { \"Australia/Darwin\" }\n"
            "        }\n"
            "        \"links\":intvector { 1, 2 }\n"
            "        :int { 5 }\n"
            "        \"ya:citada\"{ \"x\" }\n"
            "    }\n"
            "}\n");
}

TEST(ZonasIcu, GeneraTodasLasZonasConSusEnlaces) {
  auto texto = generar_zoneinfo64("/usr/share/zoneinfo");
  ASSERT_TRUE(texto) << texto.error();
  for (const char* nombre : {"\"America/Mexico_City\"", "\"Mexico/General\"", "\"Etc/UTC\"", "\"US/Eastern\"",
                             "/* America/Ciudad_Juarez */ :table"})
    EXPECT_NE(texto->find(nombre), std::string::npos) << nombre;
  EXPECT_NE(texto->find("/* Mexico/General */ :int {"), std::string::npos);
}

}  // namespace
