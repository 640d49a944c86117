#!/usr/bin/env python3
"""Builds data/NCM.csv, the NCM table with validity dates that the
business-rule check uses (rule 778, NCM that does not exist), from the
portal's spreadsheet converted to CSV.

Usage (from the repository root):
    python3 tools/gerar_ncm.py ../shared/reference/ncm/NCM_X_uTrib_Vig_1-02-2026.csv > data/NCM.csv

Each output line is "ncm;inicio;fim;exportacao": the 8-digit code, the first
day of validity (AAAA-MM-DD), the last day (empty while in force) and "S"
when the end date holds only for export documents (the table's own remark
"No caso de NF-e de exportação, o emitente não deve usar esse código").
Lines starting with "#" are comments. The library compiles the file in.
"""
import csv
import re
import sys
from pathlib import Path


def data_iso(texto: str) -> str:
    texto = texto.strip()
    if not texto:
        return ""
    m = re.match(r"(\d{4})-(\d{2})-(\d{2})", texto)
    if m:
        return "-".join(m.groups())
    m = re.match(r"(\d{2})/(\d{2})/(\d{4})", texto)
    if m:
        return f"{m.group(3)}-{m.group(2)}-{m.group(1)}"
    raise ValueError(f"data ilegível: {texto!r}")


def main() -> int:
    origem = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(
        "../shared/reference/ncm/NCM_X_uTrib_Vig_1-02-2026.csv")
    linhas = []
    with open(origem, encoding="utf-8-sig", newline="") as f:
        leitor = csv.reader(f)
        next(leitor)  # header
        for campos in leitor:
            ncm = campos[0].strip()
            if not re.fullmatch(r"\d{8}", ncm):
                raise ValueError(f"NCM ilegível: {ncm!r}")
            fim = campos[2]
            exportacao = "S" if "exportação" in fim else ""
            linhas.append(f"{ncm};{data_iso(campos[1])};{data_iso(fim.splitlines()[0] if fim else '')};{exportacao}")
    print("# Tabela NCM com vigência, gerada por tools/gerar_ncm.py; não edite à mão.")
    print(f"# Fonte: Portal Nacional da NF-e, \"Tabela NCM 2022 com Utrib_Comércio Exterior_vigência 01.02.26\" ({origem.name}).")
    print("# ncm;inicio;fim;exportacao (S: o fim de vigência vale só para documentos de exportação)")
    for linha in sorted(linhas):
        print(linha)
    return 0


if __name__ == "__main__":
    sys.exit(main())
