// balcao-cli endpoint: the address and version the endpoint table gives for
// a service of a model, state and environment.
#include <charconv>
#include <iostream>

#include "cli/Commands.h"
#include "fiscal/component/Configuracoes.h"
#include "fiscal/component/TabelaServicos.h"

namespace balcao::cli {
namespace {

const char* const kUso =
    "uso: endpoint --modelo NFe|NFCe --uf UF --ambiente producao|homologacao "
    "--servico NOME [--versao 4.00]";

// Accepts the name or the model number and returns the name used to search the table. Case
// matters: "nfe" is refused.
std::string NomeModelo(const std::string& texto) {
  if (texto == "NFe" || texto == "55") return "NFe";
  if (texto == "NFCe" || texto == "65") return "NFCe";
  throw UsageError("modelo inválido: " + texto + "\n" + kUso);
}

TTipoAmbiente Ambiente(const std::string& texto) {
  if (texto == "producao") return TTipoAmbiente::taProducao;
  if (texto == "homologacao") return TTipoAmbiente::taHomologacao;
  throw UsageError("ambiente inválido: " + texto + "\n" + kUso);
}

double Versao(const std::string& texto) {
  double valor = 0;
  const char* fim = texto.data() + texto.size();
  // from_chars ignores the locale and stops at the first character it cannot use, so the whole
  // text counts only if p reached the end. "4.00" gives 4; "4,00" stops at the comma and is
  // refused.
  const auto [p, erro] = std::from_chars(texto.data(), fim, valor);
  if (texto.empty() || erro != std::errc() || p != fim || valor < 0) {
    throw UsageError("versão inválida: " + texto + "\n" + kUso);
  }
  return valor;
}

int Endpoint(const std::vector<std::string>& argv) {
  const Args a = Parse(argv, {"--modelo", "--uf", "--ambiente", "--servico", "--versao"});
  if (!a.positional.empty()) throw UsageError(std::string("argumento inesperado\n") + kUso);
  const std::string modelo = NomeModelo(a.Require("--modelo"));
  const std::string uf = a.Require("--uf");
  const TTipoAmbiente ambiente = Ambiente(a.Require("--ambiente"));
  const std::string servico = a.Require("--servico");
  // Left non-const because it goes into LerServicoDeParams as the version asked for and is printed
  // afterwards as the table's answer.
  double versao = Versao(a.Get("--versao", "4.00"));

  // The table of the program folder's override file, or the built-in one.
  TConfiguracoesNFe configuracoes(nullptr);
  // The table is built over the settings object above, which is declared first and so outlives it.
  TabelaServicos tabela(configuracoes.WebServices());
  std::string url;
  tabela.LerServicoDeParams(modelo, uf, ambiente, servico, versao, url);
  std::cout << "URL: " << url << "\n"
            << "Versão: " << VersaoParaTexto(versao) << "\n";
  return 0;
}

// The initialiser registers the command as a side effect; the constant must stay even though
// nothing here reads it.
const bool kRegistrado =
    Register("endpoint",
             "endpoint --modelo --uf --ambiente --servico [--versao]  endereço de um "
             "serviço na tabela de endpoints",
             Endpoint);

}  // namespace
}  // namespace balcao::cli
