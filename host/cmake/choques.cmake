# Prueba de choques: mata quelma-comandos con SIGKILL a mitad de lotes y migraciones.
if(QUELMA_PRUEBAS)
  add_executable(choques pruebas/choques/choques.cpp)
  target_link_libraries(choques PRIVATE quelma_nucleo)
  target_compile_definitions(choques PRIVATE QUELMA_COMANDOS_BIN="$<TARGET_FILE:quelma-comandos>")
  add_dependencies(choques quelma-comandos)
endif()
