# Puntos de entrada: `make run` (la aplicación) y `make test` (todas las pruebas).
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
TIPO ?= RelWithDebInfo
# Una carpeta por tipo de compilación (build/release, build/relwithdebinfo, build/debug...): así
# `make run` y `make test` no se rehacen uno al otro. Los scripts la reciben en QUELMA_SALIDA.
SALIDA = $(BUILD)/$(shell echo '$(TIPO)' | tr '[:upper:]' '[:lower:]')
export QUELMA_SALIDA = $(abspath $(SALIDA))
# desarrollo: la nube y la verificación anti-robots en el servicio local; lanzamiento: las de verdad.
PERFIL ?= desarrollo
AJUSTES := $(abspath $(BUILD))/ajustes.json

.PHONY: run test build deps ajustes interfaz nube-local host bench fuzz clean revisar

deps:
	@bash scripts/install-deps

ajustes: deps
	node scripts/ajustes-perfil.mjs $(PERFIL) $(AJUSTES)

interfaz: ajustes
	cd interfaz && QUELMA_AJUSTES=$(AJUSTES) npm run --silent build

nube-local: deps
	cd interfaz && QUELMA_NUBE_LOCAL_DIR=$(abspath $(BUILD))/nube-local npx vite build --config servicio-nube/vite.config.ts --logLevel warn

host: interfaz nube-local
	cmake -S host -B $(SALIDA) -DCMAKE_BUILD_TYPE=$(TIPO) -DQUELMA_AJUSTES=$(AJUSTES) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
	cmake --build $(SALIDA) -j $(JOBS)

build: host

run:
	@$(MAKE) --no-print-directory build TIPO=Release
	QUELMA_SALIDA=$(abspath $(BUILD)/release) bash scripts/ejecutar

test: build
	bash scripts/probar

# Formato, análisis, tipos, reglas y fronteras; también corre dentro de make test.
revisar: build
	JOBS=$(JOBS) bash scripts/revisar

bench: build
	bash scripts/medir

fuzz: deps
	bash scripts/fuzz largo

clean:
	rm -rf $(BUILD) interfaz/dist
