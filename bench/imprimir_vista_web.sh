#!/usr/bin/env bash
# Dibujo y codificación de un ticket en la vista web real (ver imprimir_vista_web.mjs).
[ -n "${DISPLAY:-}" ] || { echo "imprimir_vista_web: sin DISPLAY, no se mide"; exit 0; }
command -v WebKitWebDriver >/dev/null || { echo "imprimir_vista_web: falta WebKitWebDriver"; exit 0; }
exec node "$(dirname "$0")/imprimir_vista_web.mjs"
