#!/usr/bin/env bash
# Fuzzing corto de los comandos del host (la versión larga es `make fuzz`).
exec bash "$(dirname "$0")/../fuzz" corto
