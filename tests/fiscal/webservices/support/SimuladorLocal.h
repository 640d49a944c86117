// The local authority sefaz-sim for the web-service tests and the
// benchmark: the simulator's own test process and client certificates
// (tests/simulador/support), plus what the fiscal component needs to reach
// it — the client certificate as PKCS#12, the server's certificate in a
// folder of trusted roots, and the endpoint table overridden by
// NFeServicos.ini in the program folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/Configuracoes.h"
#include "simulador/support/SimuladorTeste.h"

namespace balcao::teste {

class SimuladorLocal {
 public:
  static constexpr const char* kSenhaPfx = "senha-do-teste";
  // The CSC the shop's test settings use (ConfigurarComoLoja).
  static constexpr const char* kCSCs =
      "06157250000116:1:0123456789ABCDEF0123456789ABCDEF,"
      "12ABC34501DE35:1:0123456789ABCDEF0123456789ABCDEF";

  // `pastaPrograma`: the BALCAO_HOME of the run (receives NFeServicos.ini).
  SimuladorLocal(const std::string& pastaPrograma, const std::string& fonte)
      : FPasta(pastaPrograma + "sefaz-sim/") {
    std::filesystem::create_directories(FPasta + "raizes");
    const Identidades& ids = Identidades::Todas();
    setenv("BALCAO_TESTE_CSCS", kCSCs, 1);
    FProcesso = std::make_unique<ProcessoSimulador>(std::vector<std::string>{
        "--ca-clientes", ids.ca, "--esquemas", fonte + "/data/schemas/PL_009_V4", "--csc-env",
        "BALCAO_TESTE_CSCS", "--tempo-processamento", "1"});
    GravarPfx(ids.daCA, "cliente");
    std::filesystem::copy_file(FProcesso->ArquivoCA(), FPasta + "raizes/servidor.pem",
                               std::filesystem::copy_options::overwrite_existing);
    EscreverTabela(pastaPrograma, fonte);
  }

  int Porta() const { return FProcesso->Porta(); }
  std::string Url(const std::string& servico) const {
    return "https://127.0.0.1:" + std::to_string(Porta()) + "/ws/" + servico + ".asmx";
  }
  // The client certificate with the shop's CNPJ, issued by the CA the
  // simulator trusts.
  std::string Pfx() const { return FPasta + "cliente.pfx"; }
  // Another client certificate as PKCS#12 (password kSenhaPfx); its path.
  std::string GravarPfx(const CredencialCliente& cred, const std::string& nome) const {
    const std::string arquivo = FPasta + nome + ".pfx";
    const auto r = Executar("openssl pkcs12 -export -inkey " + cred.chave + " -in " + cred.cert +
                            " -out " + arquivo + " -passout pass:" + kSenhaPfx);
    if (r.first != 0) throw std::runtime_error("PKCS#12 do cliente: " + r.second);
    return arquivo;
  }
  std::string PastaRaizes() const { return FPasta + "raizes"; }

  // A component of the shop that talks to this simulator: its client
  // certificate, its server certificate among the trusted roots, TLS 1.2,
  // no wait before the first poll and the schema package of the source tree.
  void Configurar(TComponenteNFe& c, const std::string& fonte) const {
    TConfiguracoesNFe& conf = c.Configuracoes();
    conf.Certificados().SetArquivoPFX(Pfx());
    conf.Certificados().SetSenha(kSenhaPfx);
    conf.WebServices().SetPastaCertificadosRaiz(PastaRaizes());
    conf.WebServices().SetSSLType(TSSLType::LT_TLSv1_2);
    conf.WebServices().AguardarConsultaRet = 0;
    conf.Arquivos().SetPathSchemas(fonte + "/data/schemas/PL_009_V4/");
  }

  // Replaces the simulator's fault scenario (JSON) through its control address.
  void Cenario(const std::string& json) const {
    ClienteHttps cliente(Porta(), FProcesso->ArquivoCA(), &Identidades::Todas().daCA);
    const RespostaHttp r = cliente.Post("/sefaz-sim/cenario", json, "application/json");
    if (r.status != 200) throw std::runtime_error("cenário recusado: " + r.corpo + r.erro);
  }

 private:
  // The built-in table with the SP homologation NFC-e services on the
  // simulator.
  void EscreverTabela(const std::string& pastaPrograma, const std::string& fonte) const {
    std::ifstream in(fonte + "/data/NFeServicos.ini", std::ios::binary);
    std::ostringstream saida;
    std::string linha;
    bool secao = false;
    const std::string base = "https://homologacao.nfce.fazenda.sp.gov.br/ws/";
    while (std::getline(in, linha)) {
      if (!linha.empty() && linha[0] == '[') secao = linha.rfind("[NFCe_SP_H]", 0) == 0;
      const size_t p = secao ? linha.find(base) : std::string::npos;
      if (p != std::string::npos) {
        linha.replace(p, base.size(), "https://127.0.0.1:" + std::to_string(Porta()) + "/ws/");
      }
      saida << linha << "\n";
    }
    std::ofstream(pastaPrograma + "NFeServicos.ini", std::ios::binary) << saida.str();
  }

  std::string FPasta;
  std::unique_ptr<ProcessoSimulador> FProcesso;
};

}  // namespace balcao::teste
