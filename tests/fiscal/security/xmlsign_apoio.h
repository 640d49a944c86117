#pragma once
// Helpers of the XML-signing tests: the facade with the test certificate,
// the fixture documents, and the independent tools (xmlsec1, xmllint) that
// judge what we produce.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "fiscal/security/DFeSSL.h"
#include "fiscal/security/DFeSSLXmlSignFabrica.h"
#include "support/Certificados.h"

namespace balcao::teste {

inline const std::string kShared = BALCAO_SHARED_DIR;
inline const std::string kPfx =
    kShared + "/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx";
inline const std::string kSchemaNFe = kShared + "/schemas/nfe_v4.00.xsd";
inline const std::string kChave = "29181033657677000156650010001654399001654399";

inline std::string LerArquivo(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text without the first <Signature ...>...</Signature>.
inline std::string SemAssinatura(std::string xml) {
  const auto inicio = xml.find("<Signature");
  const auto fim = xml.find("</Signature>");
  if (inicio != std::string::npos && fim != std::string::npos) {
    xml.erase(inicio, fim + std::string("</Signature>").size() - inicio);
  }
  return xml;
}

inline std::string NfceSemAssinatura() {
  return SemAssinatura(LerArquivo(kShared + "/fixtures/xml/nfce_com_qrcode.xml"));
}

inline std::size_t Ocorrencias(const std::string& texto, const std::string& parte) {
  std::size_t n = 0;
  for (auto p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

inline std::string Entre(const std::string& texto, const std::string& abre,
                         const std::string& fecha) {
  const auto p = texto.find(abre);
  if (p == std::string::npos) return {};
  const auto q = texto.find(fecha, p + abre.size());
  if (q == std::string::npos) return {};
  return texto.substr(p + abre.size(), q - p - abre.size());
}

// Runs a shell command; returns its exit status, with stdout and stderr in saida.
inline int Executar(const std::string& comando, std::string& saida) {
  saida.clear();
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen((comando + " 2>&1").c_str(), "r"), &pclose);
  if (!p) return -1;
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0) saida.append(buf.data(), n);
  const int status = pclose(p.release());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An event of cancellation and a voiding request, as the services build
// them before signing.
inline std::string EventoCancelamento() {
  return "<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
         "<infEvento Id=\"ID110111" +
         kChave +
         "01\"><cOrgao>29</cOrgao><tpAmb>2</tpAmb><CNPJ>33657677000156</CNPJ>"
         "<chNFe>" +
         kChave +
         "</chNFe><dhEvento>2018-10-01T10:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
         "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
         "<descEvento>Cancelamento</descEvento><nProt>129180000000001</nProt>"
         "<xJust>Cancelamento por erro de digitacao</xJust></detEvento></infEvento></evento>";
}

inline std::string Inutilizacao() {
  return "<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
         "<infInut Id=\"ID29183365767700015665001000000001000000010\"><tpAmb>2</tpAmb>"
         "<xServ>INUTILIZAR</xServ><cUF>29</cUF><ano>18</ano><CNPJ>33657677000156</CNPJ>"
         "<mod>65</mod><serie>1</serie><nNFIni>1</nNFIni><nNFFin>10</nNFFin>"
         "<xJust>Inutilizacao por falha do sistema</xJust></infInut></inutNFe>";
}

// The facade with the test certificate and an XML backend of its own.
class AssinaturaXmlTest : public ::testing::TestWithParam<TSSLXmlSignLib> {
 protected:
  void SetUp() override {
    dfe.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    dfe.SetArquivoPFX(kPfx);
    dfe.SetSenha("minhasenha");
    backend = CriarDFeSSLXmlSignClass(GetParam(), dfe);
  }

  std::string Assinar(const std::string& xml, const std::string& docElement = "NFe",
                      const std::string& infElement = "infNFe") {
    return backend->Assinar(xml, docElement, infElement, "", "", "", "");
  }

  // The signing certificate as PEM, for the independent verifier.
  std::string CertificadoPEM() {
    const std::string b64 = dfe.DadosCertificado().DER64base;
    std::string pem = "-----BEGIN CERTIFICATE-----\n";
    for (std::size_t i = 0; i < b64.size(); i += 64) pem += b64.substr(i, 64) + "\n";
    return pem + "-----END CERTIFICATE-----\n";
  }

  // xmlsec1's own verdict on a signed text; "" when it accepts it.
  std::string RecusaDoXmlsec1(const std::string& xml, const std::string& infElement) {
    const std::string cert = pasta.Gravar("cert.pem", CertificadoPEM());
    const std::string arquivo = pasta.Gravar("assinado.xml", xml);
    std::string saida;
    const int r = Executar("xmlsec1 --verify --id-attr:Id " + infElement + " --trusted-pem " +
                               cert + " --pubkey-cert-pem " + cert + " " + arquivo,
                           saida);
    return r == 0 ? std::string() : saida;
  }

  // xmllint's verdict against a schema of the authority; "" when valid.
  std::string RecusaDoXmllint(const std::string& xml, const std::string& schema) {
    const std::string arquivo = pasta.Gravar("doc.xml", xml);
    std::string saida;
    const int r = Executar("xmllint --noout --nonet --schema " + schema + " " + arquivo, saida);
    return r == 0 ? std::string() : saida;
  }

  TDFeSSL dfe;
  std::unique_ptr<TDFeSSLXmlSignClass> backend;
  PastaTemporaria pasta;
};

inline std::string NomeBackend(const ::testing::TestParamInfo<TSSLXmlSignLib>& caso) {
  return caso.param == TSSLXmlSignLib::xsXmlSec ? "XmlSec" : "LibXml2";
}

}  // namespace balcao::teste
