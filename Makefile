# Puntos de entrada: `make run` (la aplicación) y `make test` (todas las pruebas).
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
TIPO ?= RelWithDebInfo
# Una carpeta por tipo de compilación (build/release, build/relwithdebinfo, build/debug...): así
# `make run` y `make test` no se rehacen uno al otro. Los scripts la reciben en QUELMA_SALIDA.
SALIDA = $(BUILD)/$(shell echo '$(TIPO)' | tr '[:upper:]' '[:lower:]')
export QUELMA_SALIDA = $(abspath $(SALIDA))

.PHONY: run test build deps interfaz host bench fuzz clean revisar

deps:
	@bash scripts/install-deps

interfaz: deps
	cd interfaz && npm run --silent build

host: interfaz
	cmake -S host -B $(SALIDA) -DCMAKE_BUILD_TYPE=$(TIPO) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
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
