// Helpers of the component and document-set suites: a component configured
// as the shop runs it (NFC-e 4.00, QR code 2.00, portable backends, the test
// certificate) and a small NFC-e sale that passes the authority's schema.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/TimeZone.h"
#include "tests/support/VendaExemplo.h"

namespace balcao::teste {

inline const std::string kShared = BALCAO_SHARED_DIR;
inline const std::string kPfx =
    kShared + "/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx";
inline const std::string kSchemas = kShared + "/schemas/";

inline std::string LerArquivo(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void GravarArquivo(const std::string& caminho, const std::string& conteudo) {
  std::ofstream(caminho, std::ios::binary) << conteudo;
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

// The shop's settings, with every folder under `pasta`.
inline void ConfigurarComoLoja(TComponenteNFe& c, const std::string& pasta) {
  TConfiguracoesNFe& conf = c.Configuracoes();
  conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
  conf.Geral().SetModeloDF(TModeloDF::moNFCe);
  conf.Geral().VersaoDF = TVersaoDF::ve400;
  conf.Geral().VersaoQRCode = TVersaoQrCode::veqr200;
  conf.Geral().SetIdCSC("1");
  conf.Geral().SetCSC("0123456789ABCDEF0123456789ABCDEF");
  conf.WebServices().SetUF("SP");
  conf.WebServices().Ambiente = TTipoAmbiente::taHomologacao;
  conf.WebServices().TimeZoneConf.SetModoDeteccao(TTimeZoneModoDeteccao::tzUF);
  conf.Certificados().SetArquivoPFX(kPfx);
  conf.Certificados().SetSenha("minhasenha");
  conf.Arquivos().SetPathSalvar(pasta + "GERADAS");
  conf.Arquivos().SetPathSchemas(kSchemas);
  conf.Arquivos().PathNFe = pasta + "Transmitidas";
  conf.Arquivos().EmissaoPathNFe = true;
  conf.Arquivos().SetSepararPorMes(true);
  conf.Arquivos().AdicionarLiteral = false;
}

}  // namespace balcao::teste
