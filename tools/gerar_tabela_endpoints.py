#!/usr/bin/env python3
"""Writes data/NFeServicos.ini, the endpoint table built into Balcão.

The table is the INI text read by the fiscal component to find the web-service
address of every state tax authority (and of the shared authorities SVRS,
SVAN, AN, SVC-AN and SVC-RS), per document model (NFe = 55, NFCe = 65) and
environment (P = production, H = homologation), plus the NFC-e QR-code and
consultation addresses printed on the receipt.

Inputs (published addresses, under <shared>/reference/sefaz/):
  autorizadores.json      which authority serves each state, per model
  wsnfe_4.00_mod55.xml    NF-e web services of each authority
  wsnfe_4.00_mod65.xml    NFC-e web services and QR-code addresses
  uri_consulta_nfce.json  NFC-e consultation address per environment
                          ("1" production, "2" homologation)

Layout of the output:
  [<model>_<state or authority>_<P|H>]
    <service>_<version>=<url>     e.g. NfeAutorizacao_4.00=https://...
    Usar=<section>                where a state delegates to a shared authority
    URL-QRCode, URL-QRCode_1.00, URL-QRCode_2.00              (NFCe only)
    URL-ConsultaNFCe, URL-ConsultaNFCe_1.00, URL-ConsultaNFCe_2.00
  [WSDL_V4], [SOAP_V4], [WSDL_V4_SP], [SOAP_V4_SP]
    WSDL namespaces and SOAP actions of the 4.00 services, keyed like the
    endpoints (no section points at them today; the services build their own).

The file is ASCII with CR LF line ends; it is committed, so the build does not
need Python. Run it again when the published addresses change:

  python3 tools/gerar_tabela_endpoints.py [--shared DIR] [--out FILE]
"""

import argparse
import json
import os
import sys
import xml.etree.ElementTree as ET

STATES = ["AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG",
          "MS", "MT", "PA", "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR",
          "RS", "SC", "SE", "SP", "TO"]

# Section names of the shared authorities, as the component looks them up.
AUTHORITY_SECTION = {"SVRS": "SVRS", "SVAN": "SVAN", "AN": "AN",
                     "SVCAN": "SVC-AN", "SVCRS": "SVC-RS"}

# Element names of the published lists -> service names of the component.
SERVICE_NAME = {
    "NfeStatusServico": "NfeStatusServico",
    "NfeAutorizacao": "NfeAutorizacao",
    "NfeRetAutorizacao": "NfeRetAutorizacao",
    "NfeConsultaProtocolo": "NfeConsultaProtocolo",
    "NfeInutilizacao": "NfeInutilizacao",
    "RecepcaoEvento": "RecepcaoEvento",
    "NfeConsultaCadastro": "NfeConsultaCadastro",
    "NfeConsultaDest": "NfeConsultaDest",
    "NfeDownloadNF": "NfeDownloadNF",
    "NfeDistribuicaoDFe": "NFeDistribuicaoDFe",
    "CscNFCe": "AdministrarCSCNFCe",
    "RecepcaoEPEC": "EventoEPEC",
}

ENVIRONMENTS = [("producao", "P", "1"), ("homologacao", "H", "2")]
WSDL_BASE = "http://www.portalfiscal.inf.br/nfe/wsdl/"
QR_VERSIONS = ["1.00", "2.00"]


def load_services(path):
    """{sigla: {"P"/"H": [(service, version, url, operation, method), ...],
                "QR-P"/"QR-H": url}}"""
    result = {}
    for uf in ET.parse(path).getroot().findall("UF"):
        sigla = uf.findtext("sigla").strip()
        entry = result.setdefault(sigla, {})
        for tag, env, _ in ENVIRONMENTS:
            node = uf.find(tag)
            items = entry.setdefault(env, [])
            if node is None:
                continue
            for svc in node:
                url = (svc.text or "").strip()
                if not url:
                    continue
                if svc.tag == "NfeConsultaQR":
                    entry["QR-" + env] = url
                    continue
                name = SERVICE_NAME.get(svc.tag)
                if name is None:
                    continue  # a service the component never calls
                version = "%.2f" % float(svc.get("version"))
                items.append((name, version, url, svc.get("operation"),
                              svc.get("method")))
    return result


def service_lines(items):
    return ["%s_%s=%s" % (name, version, url)
            for name, version, url, _, _ in items]


def build(shared):
    ref = os.path.join(shared, "reference", "sefaz")
    with open(os.path.join(ref, "autorizadores.json"), encoding="utf-8") as f:
        authorizers = json.load(f)
    with open(os.path.join(ref, "uri_consulta_nfce.json"), encoding="utf-8") as f:
        consulta = json.load(f)
    ws = {"NFe": load_services(os.path.join(ref, "wsnfe_4.00_mod55.xml")),
          "NFCe": load_services(os.path.join(ref, "wsnfe_4.00_mod65.xml"))}
    auth = {"NFe": authorizers["55"], "NFCe": authorizers["65"]}

    out = [
        "; Balcao - tabela de enderecos dos web services da NF-e e NFC-e.",
        "; Gerada por tools/gerar_tabela_endpoints.py; nao edite a mao.",
        "; Um arquivo NFeServicos.ini na pasta do programa substitui esta tabela.",
        "",
    ]

    def section(name, lines):
        out.append("[%s]" % name)
        out.extend(lines)
        out.append("")

    for model in ("NFe", "NFCe"):
        for _, env, tp_amb in ENVIRONMENTS:
            for uf in STATES:
                lines = []
                serving = auth[model].get(uf)
                if serving is None:
                    sys.exit("autorizadores.json has no %s entry for %s" % (model, uf))
                if serving == uf:
                    items = ws[model].get(uf, {}).get(env, [])
                    if not items:
                        sys.exit("no %s services for %s/%s" % (model, uf, env))
                    lines += service_lines(items)
                else:
                    lines.append("Usar=%s_%s_%s" % (model, AUTHORITY_SECTION[serving], env))
                if model == "NFCe":
                    qr = ws["NFCe"].get(uf, {}).get("QR-" + env)
                    url_consulta = consulta[tp_amb].get(uf)
                    if not qr or not url_consulta:
                        sys.exit("no NFC-e QR-code or consultation address for %s/%s" % (uf, env))
                    lines.append("URL-QRCode=%s" % qr)
                    lines += ["URL-QRCode_%s=%s" % (v, qr) for v in QR_VERSIONS]
                    lines.append("URL-ConsultaNFCe=%s" % url_consulta)
                    lines += ["URL-ConsultaNFCe_%s=%s" % (v, url_consulta) for v in QR_VERSIONS]
                section("%s_%s_%s" % (model, uf, env), lines)
            shared_authorities = (["SVAN", "SVRS"] if model == "NFCe"
                                  else ["SVAN", "SVRS", "SVCAN", "SVCRS", "AN"])
            for name in shared_authorities:
                items = ws[model].get(name, {}).get(env, [])
                section("%s_%s_%s" % (model, AUTHORITY_SECTION[name], env),
                        service_lines(items))

    def namespaces(items, with_method):
        lines, seen = [], set()
        for name, version, _, operation, method in items:
            key = "%s_%s" % (name, version)
            if key in seen:
                continue
            seen.add(key)
            value = WSDL_BASE + operation + ("/" + method if with_method else "")
            lines.append("%s=%s" % (key, value))
        return lines

    national = ws["NFe"]["SVRS"]["P"] + ws["NFe"]["AN"]["P"] + ws["NFCe"]["SVRS"]["P"]
    sp = ws["NFe"]["SP"]["P"] + ws["NFCe"]["SP"]["P"]
    section("WSDL_V4", namespaces(national, False))
    section("SOAP_V4", namespaces(national, True))
    section("WSDL_V4_SP", namespaces(sp, False))
    section("SOAP_V4_SP", namespaces(sp, True))

    text = "\r\n".join(out).rstrip("\r\n") + "\r\n"
    text.encode("ascii")  # the table must stay 7-bit
    return text


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--shared", default=os.path.join(root, "..", "shared"))
    parser.add_argument("--out", default=os.path.join(root, "data", "NFeServicos.ini"))
    args = parser.parse_args()
    text = build(args.shared)
    tmp = args.out + ".tmp"
    with open(tmp, "w", encoding="ascii", newline="") as f:
        f.write(text)
    os.replace(tmp, args.out)
    print("%s: %d bytes" % (args.out, len(text)))


if __name__ == "__main__":
    main()
