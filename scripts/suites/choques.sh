#!/usr/bin/env bash
# Mata el host a mitad de lotes y migraciones y revisa que no se pierda ni se corrompa nada.
set -euo pipefail
cd "$(dirname "$0")/../.."
"${QUELMA_SALIDA:-build/relwithdebinfo}/choques" "${CHOQUES_LOTES:-40}" "${CHOQUES_MIGRACION:-12}"
