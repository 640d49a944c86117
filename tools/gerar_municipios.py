#!/usr/bin/env python3
"""Builds data/municipios.csv, the municipality list of the registration
screens, from the IBGE reference lists.

Usage (from the repository root):
    python3 tools/gerar_municipios.py ../shared/reference/ibge > data/municipios.csv

Each output line is "codigo_ibge;uf;NOME": the 7-digit IBGE code, the state
abbreviation and the name in upper case without accents, sorted by state and
name. The program embeds the file as a Qt resource (app/balcao.qrc).
"""
import csv
import sys
import unicodedata
from pathlib import Path


def sem_acentos(texto: str) -> str:
    decomposto = unicodedata.normalize("NFKD", texto)
    return "".join(c for c in decomposto if not unicodedata.combining(c))


def main() -> int:
    pasta = Path(sys.argv[1]) if len(sys.argv) > 1 else Path("../shared/reference/ibge")
    with open(pasta / "estados.csv", encoding="utf-8-sig", newline="") as f:
        uf_por_codigo = {linha["codigo_uf"]: linha["uf"] for linha in csv.DictReader(f)}
    linhas = []
    with open(pasta / "municipios.csv", encoding="utf-8-sig", newline="") as f:
        for linha in csv.DictReader(f):
            uf = uf_por_codigo[linha["codigo_uf"]]
            nome = sem_acentos(linha["nome"]).upper().strip()
            linhas.append((uf, nome, linha["codigo_ibge"]))
    linhas.sort()
    out = sys.stdout
    out.write("codigo_ibge;uf;nome\n")
    for uf, nome, codigo in linhas:
        out.write(f"{codigo};{uf};{nome}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
