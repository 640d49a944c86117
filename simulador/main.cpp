// sefaz-sim: the local authority. Serves the NF-e 4.00 web services over
// HTTPS with client certificates, for tests and the training mode.
//
// Output: the first line is the port, the second the file of the server's
// certificate (for clients to trust); then one line per request.

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>

#include "simulador/Assinatura.h"
#include "simulador/Base.h"
#include "simulador/Cenario.h"
#include "simulador/Certificados.h"
#include "simulador/Servidor.h"
#include "simulador/Simulador.h"
#include "simulador/Xml.h"

namespace {

// Reads the command line into a map of options, turns that into a configuration and runs the
// server until a signal arrives or its listener ends. Numbers, environment variables and the
// schema folder are checked before the first server object is built. The identity, scenario,
// schemas and base come next, then the simulator that uses them, then the server around it.
// Control then splits: the main thread serves in Atender while a second one waits for SIGINT or
// SIGTERM and calls Parar. A std::invalid_argument ends the process with code 2, another exception
// with 1.
const char* const kUso =
    "Uso: sefaz-sim --porta N --dados PASTA [opções]\n"
    "  --porta N                 porta HTTPS (0: uma porta livre, mostrada na 1ª linha)\n"
    "  --dados PASTA             onde ficam a base, o certificado do servidor e os registros\n"
    "  --ca-clientes PEM         exige certificados de cliente emitidos por estas ACs\n"
    "                            (sem ela: válido na data e com CNPJ ICP-Brasil)\n"
    "  --certificado PFX         certificado do servidor (padrão: autoassinado, gerado em PASTA)\n"
    "  --senha-env VAR           variável de ambiente com a senha do PFX\n"
    "  --esquemas PASTA          esquemas XSD (padrão: SCHEMAS ao lado do programa)\n"
    "  --endereco IP             endereço de escuta (padrão 127.0.0.1)\n"
    "  --ambiente 1|2            1 produção, 2 homologação (padrão 2)\n"
    "  --uf CODIGO               UF atendida (padrão: todas)\n"
    "  --cenario JSON            arquivo de cenário de falhas\n"
    "  --tempo-processamento S   segundos de 'Lote em processamento' (padrão 2)\n"
    "  --prazo-cancelamento MIN  prazo de cancelamento da NFC-e (padrão 30)\n"
    "  --csc-env VAR             variável com CSCs conhecidos: CNPJ:ID:CSC[,CNPJ:ID:CSC...]\n";

// Resolves Linux's /proc/self/exe link, so the default schema folder does not depend on the
// directory the command was started from. When the link cannot be read, the current directory
// stands in.
std::string PastaDoPrograma() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

// Accepts a value only when the whole text is one integer from minimo to maximo. Alone, stoi would
// take "12abc" as 12; here fim is 2 against a length of 5, so it is refused.
int Numero(const std::string& opcao, const std::string& valor, int minimo, int maximo) {
  std::size_t fim = 0;
  int n = 0;
  try {
    n = std::stoi(valor, &fim);
  } catch (const std::exception&) {
    // Text without a number and numbers too large for int join the common error below: 0 differs
    // from the length of a non-empty text, and the empty text has its own test.
    fim = 0;
  }
  if (fim != valor.size() || valor.empty() || n < minimo || n > maximo)
    throw std::invalid_argument(opcao + ": valor inválido '" + valor + "'");
  return n;
}

// "CNPJ:ID:CSC,..." from the environment, so the CSC never shows in the process list.
void LerCscs(const std::string& texto, balcao::sim::Configuracao& config) {
  // The last item has no comma and runs to the end of the text. An empty text adds nothing and a
  // trailing comma is tolerated, but an empty item before a comma is refused.
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    std::size_t fim = texto.find(',', inicio);
    if (fim == std::string::npos) fim = texto.size();
    const std::string item = texto.substr(inicio, fim - inicio);
    // Without a first colon, p1 + 1 wraps to 0 and the second search finds nothing either, so the
    // item is refused before substr uses these positions.
    const auto p1 = item.find(':'), p2 = item.find(':', p1 + 1);
    if (p1 == std::string::npos || p2 == std::string::npos)
      throw std::invalid_argument("--csc-env: use CNPJ:ID:CSC");
    // "11222333000181:000001:ABC" stores "ABC" under that CNPJ and the number 1. The CSC is
    // whatever follows the second colon, further colons included.
    config.cscs[item.substr(0, p1)][Numero("--csc-env", item.substr(p1 + 1, p2 - p1 - 1), 0,
                                           999999)] = item.substr(p2 + 1);
    inicio = fim + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace balcao::sim;
  std::map<std::string, std::string> op;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUso;
      return 0;
    }
    // An option needs a value after it, so one at the end of the line is refused. The next
    // argument is taken as the value whatever it looks like.
    if (a.rfind("--", 0) != 0 || i + 1 >= argc) {
      std::cerr << "Opção inválida: " << a << "\n" << kUso;
      return 2;
    }
    // A repeated option keeps its last value.
    op[a] = argv[++i];
  }
  static const char* const kConhecidas[] = {"--porta",
                                            "--dados",
                                            "--ca-clientes",
                                            "--certificado",
                                            "--senha-env",
                                            "--esquemas",
                                            "--endereco",
                                            "--ambiente",
                                            "--uf",
                                            "--cenario",
                                            "--tempo-processamento",
                                            "--prazo-cancelamento",
                                            "--csc-env"};
  // Names are checked once the whole line is read, so an unknown option does not hide a --help
  // further on.
  for (const auto& [nome, valor] : op) {
    if (std::find(std::begin(kConhecidas), std::end(kConhecidas), nome) == std::end(kConhecidas)) {
      std::cerr << "Opção desconhecida: " << nome << "\n" << kUso;
      return 2;
    }
  }
  if (!op.count("--porta") || !op.count("--dados")) {
    std::cerr << kUso;
    return 2;
  }

  // Signals are taken by one thread of their own; the server stops cleanly.
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGINT);
  sigaddset(&sinais, SIGTERM);
  // This comes before the first thread is started, because new threads inherit the mask. An
  // unblocked signal would end the process by its default action, without Parar, and sigwait needs
  // its signals blocked.
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
  // Writing to a connection the client has closed then returns an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  try {
    Configuracao config;
    const int porta = Numero("--porta", op["--porta"], 0, 65535);
    if (op.count("--ambiente")) config.tpAmb = Numero("--ambiente", op["--ambiente"], 1, 2);
    if (op.count("--uf")) config.cUF = Numero("--uf", op["--uf"], 11, 53);
    if (op.count("--tempo-processamento"))
      config.tempoProcessamento =
          Numero("--tempo-processamento", op["--tempo-processamento"], 0, 3600);
    if (op.count("--prazo-cancelamento"))
      config.prazoCancelamentoNFCe =
          Numero("--prazo-cancelamento", op["--prazo-cancelamento"], 0, 100000);
    if (op.count("--csc-env")) {
      const char* v = std::getenv(op["--csc-env"].c_str());
      if (!v) throw std::invalid_argument("--csc-env: variável " + op["--csc-env"] + " ausente");
      LerCscs(v, config);
    }
    std::string senha;
    if (op.count("--senha-env")) {
      const char* v = std::getenv(op["--senha-env"].c_str());
      if (!v)
        throw std::invalid_argument("--senha-env: variável " + op["--senha-env"] + " ausente");
      senha = v;
    }
    const std::string dados = op["--dados"];
    std::filesystem::create_directories(dados);
    const std::string esquemas =
        op.count("--esquemas") ? op["--esquemas"] : PastaDoPrograma() + "/SCHEMAS";
    // Esquemas parses a schema on first use, so without this test a wrong folder would show only
    // at the first validation.
    if (!std::filesystem::exists(esquemas + "/enviNFe_v4.00.xsd"))
      throw std::invalid_argument("Esquemas XSD não encontrados em " + esquemas);

    BibliotecaAssinatura xmlsec;
    const IdentidadeServidor id =
        CarregarIdentidade(dados, op.count("--certificado") ? op["--certificado"] : "", senha);
    Cenario cenario;
    if (op.count("--cenario")) cenario.Carregar(LerArquivo(op["--cenario"]));
    Esquemas xsd(esquemas);
    Base base(dados + "/sefaz-sim.db");
    Simulador simulador(config, xsd, base, id, cenario);
    Servidor servidor(id, op.count("--ca-clientes") ? op["--ca-clientes"] : "", simulador, cenario,
                      std::cout);
    // With --porta 0 the number returned is the free port that was taken, which is why it is
    // printed instead of porta.
    const int ligada =
        servidor.Ligar(op.count("--endereco") ? op["--endereco"] : "127.0.0.1", porta);
    // std::endl flushes, so a program reading this output through a pipe gets both lines before
    // serving begins.
    std::cout << ligada << "\n" << id.arquivoCA << std::endl;

    std::thread vigia([&] {
      int sinal = 0;
      sigwait(&sinais, &sinal);
      servidor.Parar();
    });
    servidor.Atender();
    // Atender also ends when the listener fails; wake the watcher then.
    pthread_kill(vigia.native_handle(), SIGTERM);
    // Destroying a thread that is still joinable would terminate the process; the join also keeps
    // sinais and servidor alive for as long as the watcher uses them.
    vigia.join();
    return 0;
  } catch (const std::invalid_argument& e) {
    // This handler stands before the general one because invalid_argument is a std::exception too
    // and would otherwise end with 1.
    std::cerr << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
