# Puntos de entrada: `make run` (la aplicación) y `make test` (todas las pruebas).
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
TIPO ?= RelWithDebInfo

.PHONY: run test build deps interfaz host bench fuzz clean revisar

deps:
	@bash scripts/install-deps

interfaz: deps
	cd interfaz && npm run --silent build

host: interfaz
	cmake -S host -B $(BUILD)/host -DCMAKE_BUILD_TYPE=$(TIPO) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
	cmake --build $(BUILD)/host -j $(JOBS)

build: host

run:
	@$(MAKE) --no-print-directory build TIPO=Release
	bash scripts/ejecutar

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
