# Puntos de entrada: `make run` (la aplicación) y `make test` (todas las pruebas).
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
TIPO ?= RelWithDebInfo
# desarrollo: la nube y la verificación anti-robots en el servicio local; lanzamiento: las de verdad.
PERFIL ?= desarrollo
AJUSTES := $(abspath $(BUILD))/ajustes.json

.PHONY: run test build deps ajustes interfaz nube-local host bench fuzz clean

deps:
	@bash scripts/install-deps

ajustes: deps
	node scripts/ajustes-perfil.mjs $(PERFIL) $(AJUSTES)

interfaz: ajustes
	cd interfaz && QUELMA_AJUSTES=$(AJUSTES) npm run --silent build

nube-local: deps
	cd interfaz && QUELMA_NUBE_LOCAL_DIR=$(abspath $(BUILD))/nube-local npx vite build --config servicio-nube/vite.config.ts --logLevel warn

host: interfaz nube-local
	cmake -S host -B $(BUILD)/host -DCMAKE_BUILD_TYPE=$(TIPO) -DQUELMA_AJUSTES=$(AJUSTES) >/dev/null
	cmake --build $(BUILD)/host -j $(JOBS)

build: host

run:
	@$(MAKE) --no-print-directory build TIPO=Release
	bash scripts/ejecutar

test: build
	bash scripts/probar

bench: build
	bash scripts/medir

fuzz: deps
	bash scripts/fuzz largo

clean:
	rm -rf $(BUILD) interfaz/dist
