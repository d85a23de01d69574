#!/usr/bin/env bash
# Medición de la interfaz: maquetar y codificar un ticket de venta (ver imprimir_ticket.bench.ts).
cd "$(dirname "$0")/../interfaz" && npx vitest bench --run --dir .. ../bench/imprimir_ticket.bench.ts
