#!/bin/sh
# Builds data/MunIBGE/MunIBGE-UF<cUF>.txt, the municipality files the NF-e
# writer reads when NormatizarMunicipios is on: one file per state, one line
# per municipality, the seven-digit IBGE code in columns 1-7, a blank and the
# name from column 9 (UTF-8, lines sorted by code).
#
# Source: the IBGE list ../shared/reference/ibge/municipios.csv (columns
# codigo_ibge,nome,...,codigo_uf,...). Run from the project root:
#   tools/gerar_munibge.sh [municipios.csv] [output folder]
set -eu
src="${1:-../shared/reference/ibge/municipios.csv}"
out="${2:-data/MunIBGE}"
mkdir -p "$out"
rm -f "$out"/MunIBGE-UF*.txt
tail -n +2 "$src" | tr -d '\r' | sort -t, -k1,1n |
  awk -F, -v out="$out" '{ printf "%s %s\n", $1, $2 > (out "/MunIBGE-UF" $6 ".txt") }'
