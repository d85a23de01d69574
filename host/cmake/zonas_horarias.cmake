# Datos de zonas horarias para el ICU de la vista web. El ICU de Debian 12 trae tzdata 2022e, de
# antes de que México dejara el horario de verano: se arman archivos de ICU con la tzdata del
# sistema y se dejan junto al ejecutable, en zonas_icu/; el arranque apunta ahí
# ICU_TIMEZONE_FILES_DIR antes de iniciar GTK y WebKit.
#   zoneinfo64.res: de los TZif del sistema (herramienta propia + genrb).
#   metaZones.res, timezoneTypes.res, windowsZones.res: los del propio ICU, pasados por derb y genrb
#   para que los cuatro salgan del mismo genrb.
find_program(QUELMA_GENRB genrb REQUIRED)
find_program(QUELMA_DERB derb REQUIRED)
find_program(QUELMA_ICUPKG icupkg PATHS /usr/sbin REQUIRED)
find_program(QUELMA_OBJCOPY NAMES objcopy ${CMAKE_OBJCOPY} REQUIRED)
pkg_check_modules(ICU_UC REQUIRED icu-uc)
set(QUELMA_ZONEINFO /usr/share/zoneinfo CACHE PATH "Carpeta de la tzdata del sistema")

string(REGEX MATCH "^[0-9]+" ICU_MAYOR "${ICU_UC_VERSION}")
find_file(QUELMA_ICUDATA NAMES libicudata.so.${ICU_MAYOR} libicudata.so
  PATHS ${ICU_UC_LIBDIR} /usr/lib/x86_64-linux-gnu /usr/lib NO_DEFAULT_PATH REQUIRED)

set(ZONAS_SALIDA ${CMAKE_CURRENT_BINARY_DIR}/zonas_icu)
set(ZONAS_TRABAJO ${CMAKE_CURRENT_BINARY_DIR}/generado/zonas_icu)

add_executable(generar_zonas ${CMAKE_CURRENT_SOURCE_DIR}/cmake/zonas_horarias/generar_zonas.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/plataforma/zonas_icu.cpp)
target_include_directories(generar_zonas PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)

add_custom_command(
  OUTPUT ${ZONAS_SALIDA}/zoneinfo64.res
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZONAS_SALIDA} ${ZONAS_TRABAJO}
  COMMAND generar_zonas ${QUELMA_ZONEINFO} ${ZONAS_TRABAJO}/zoneinfo64.txt
  COMMAND ${QUELMA_GENRB} -q -d ${ZONAS_SALIDA} ${ZONAS_TRABAJO}/zoneinfo64.txt
  DEPENDS generar_zonas ${QUELMA_ZONEINFO}/tzdata.zi
  COMMENT "Armando zoneinfo64.res con la tzdata del sistema")

set(ZONAS_ICU_PROPIAS metaZones timezoneTypes windowsZones)
set(ZONAS_ORDENES)
set(ZONAS_SALIDAS)
foreach(z ${ZONAS_ICU_PROPIAS})
  list(APPEND ZONAS_ORDENES
    COMMAND ${QUELMA_ICUPKG} -x ${z}.res -d ${ZONAS_TRABAJO} ${ZONAS_TRABAJO}/icudt${ICU_MAYOR}l.dat
    COMMAND ${QUELMA_DERB} -s ${ZONAS_TRABAJO} -d ${ZONAS_TRABAJO} ${z}.res
    COMMAND generar_zonas --citar ${ZONAS_TRABAJO}/${z}.txt ${ZONAS_TRABAJO}/${z}.citado.txt
    COMMAND ${QUELMA_GENRB} -q -d ${ZONAS_SALIDA} ${ZONAS_TRABAJO}/${z}.citado.txt)
  list(APPEND ZONAS_SALIDAS ${ZONAS_SALIDA}/${z}.res)
endforeach()
# El paquete de datos de ICU va entero en la sección .rodata de libicudata.
add_custom_command(
  OUTPUT ${ZONAS_SALIDAS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZONAS_SALIDA} ${ZONAS_TRABAJO}
  COMMAND ${QUELMA_OBJCOPY} -O binary --only-section=.rodata ${QUELMA_ICUDATA} ${ZONAS_TRABAJO}/icudt${ICU_MAYOR}l.dat
  ${ZONAS_ORDENES}
  COMMAND ${CMAKE_COMMAND} -E remove ${ZONAS_TRABAJO}/icudt${ICU_MAYOR}l.dat
  DEPENDS ${QUELMA_ICUDATA} generar_zonas
  COMMENT "Pasando por derb y genrb los datos de zonas propios de ICU")

add_custom_target(zonas_icu ALL DEPENDS ${ZONAS_SALIDA}/zoneinfo64.res ${ZONAS_SALIDAS})
add_dependencies(quelma zonas_icu)

# Las compilaciones Release apagan el inspector web y el menú contextual de la vista.
target_compile_definitions(quelma_ventanas PRIVATE QUELMA_DEPURACION=$<IF:$<CONFIG:Release>,0,1>)

