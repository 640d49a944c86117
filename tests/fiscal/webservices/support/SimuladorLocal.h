// The local authority sefaz-sim started on a free loopback port for one
// test (or benchmark): a CA and a client certificate made for the run, the
// server's certificate trusted through PastaCertificadosRaiz, and the
// endpoint table overridden by NFeServicos.ini in the program folder.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace balcao::testing {

class SimuladorLocal {
 public:
  // `pastaPrograma`: the BALCAO_HOME of the run (receives NFeServicos.ini).
  // `fonte`: the project's source folder; `binarios`: the build folder.
  SimuladorLocal(const std::string& pastaPrograma, const std::string& fonte,
                 const std::string& binarios)
      : FPasta(pastaPrograma + "sefaz-sim/") {
    std::filesystem::create_directories(FPasta + "dados");
    GerarCertificados();
    try {
      Iniciar(fonte, binarios);
      EscreverTabela(pastaPrograma, fonte);
      std::filesystem::create_directories(FPasta + "raizes");
      std::filesystem::copy_file(FCertificadoServidor, FPasta + "raizes/servidor.pem",
                                 std::filesystem::copy_options::overwrite_existing);
    } catch (...) {
      Parar();
      throw;
    }
  }
  ~SimuladorLocal() { Parar(); }

 private:
  void Parar() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      int status = 0;
      waitpid(FPid, &status, 0);
    }
    if (FLeitor.joinable()) FLeitor.join();
    if (FSaida) std::fclose(FSaida);
    FPid = -1;
    FSaida = nullptr;
  }

 public:
  SimuladorLocal(const SimuladorLocal&) = delete;
  SimuladorLocal& operator=(const SimuladorLocal&) = delete;

  int Porta() const { return FPorta; }
  std::string Url(const std::string& servico) const {
    return "https://127.0.0.1:" + std::to_string(FPorta) + "/ws/" + servico + ".asmx";
  }
  // The client certificate (PKCS#12, password "senha-do-teste") with the
  // shop's CNPJ 06157250000116, issued by the run's CA.
  std::string Pfx() const { return FPasta + "cliente.pfx"; }
  static constexpr const char* kSenhaPfx = "senha-do-teste";
  std::string PastaRaizes() const { return FPasta + "raizes"; }
  std::string PemCliente() const { return FPasta + "cliente.pem"; }

  // Replaces the simulator's fault scenario (JSON) through its control address.
  void Cenario(const std::string& json) const {
    const std::string arquivo = FPasta + "cenario.json";
    std::ofstream(arquivo) << json;
    const std::string cmd =
        "curl -s -f --cacert " + FCertificadoServidor + " --cert " + FPasta + "cliente.pem --key " +
        FPasta + "cliente.key -H 'Content-Type: application/json' --data-binary @" + arquivo +
        " https://127.0.0.1:" + std::to_string(FPorta) + "/cenario >/dev/null";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("cenário recusado: " + json);
  }

 private:
  static void Rodar(const std::string& cmd) {
    if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0) {
      throw std::runtime_error("falhou: " + cmd);
    }
  }

  void GerarCertificados() {
    const std::string p = FPasta;
    std::ofstream(p + "cliente.cnf")
        << "[req]\ndistinguished_name=dn\nprompt=no\n[dn]\nCN=LOJA DE TESTE LTDA:06157250000116\n"
           "[ext]\nsubjectAltName=otherName:2.16.76.1.3.3;UTF8:06157250000116\n"
           "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=clientAuth\n";
    Rodar("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=AC DE TESTE' -keyout " + p +
          "ca.key -out " + p + "ca.pem");
    Rodar("openssl req -new -newkey rsa:2048 -nodes -config " + p + "cliente.cnf -keyout " + p +
          "cliente.key -out " + p + "cliente.csr");
    Rodar("openssl x509 -req -in " + p + "cliente.csr -CA " + p + "ca.pem -CAkey " + p +
          "ca.key -CAcreateserial -days 2 -extfile " + p + "cliente.cnf -extensions ext -out " + p +
          "cliente.pem");
    Rodar("openssl pkcs12 -export -inkey " + p + "cliente.key -in " + p + "cliente.pem -out " +
          Pfx() + " -passout pass:" + kSenhaPfx);
  }

  void Iniciar(const std::string& fonte, const std::string& binarios) {
    const std::string programa = binarios + "/simulador/sefaz-sim";
    int canal[2];
    if (pipe(canal) != 0) throw std::runtime_error("pipe");
    FPid = fork();
    if (FPid == 0) {
      dup2(canal[1], STDOUT_FILENO);
      close(canal[0]);
      close(canal[1]);
      setenv("BALCAO_TESTE_CSC", "06157250000116:1:0123456789ABCDEF0123456789ABCDEF", 1);
      const std::string dados = FPasta + "dados";
      const std::string ca = FPasta + "ca.pem";
      const std::string esquemas = fonte + "/data/schemas/PL_009_V4";
      execl(programa.c_str(), programa.c_str(), "--porta", "0", "--dados", dados.c_str(),
            "--ca-clientes", ca.c_str(), "--esquemas", esquemas.c_str(), "--tempo-processamento",
            "1", "--csc-env", "BALCAO_TESTE_CSC", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(canal[1]);
    FSaida = fdopen(canal[0], "r");
    char linha[4096];
    if (!FSaida || !std::fgets(linha, sizeof linha, FSaida)) {
      throw std::runtime_error("sefaz-sim não iniciou: " + programa);
    }
    FPorta = std::atoi(linha);
    if (!std::fgets(linha, sizeof linha, FSaida))
      throw std::runtime_error("sefaz-sim sem certificado");
    FCertificadoServidor = linha;
    while (!FCertificadoServidor.empty() &&
           (FCertificadoServidor.back() == '\n' || FCertificadoServidor.back() == '\r')) {
      FCertificadoServidor.pop_back();
    }
    if (FPorta <= 0) throw std::runtime_error("sefaz-sim sem porta");
    // The request lines that follow are read away so the simulator never
    // blocks on a full pipe.
    FLeitor = std::thread([this] {
      char resto[4096];
      while (std::fgets(resto, sizeof resto, FSaida)) {
      }
    });
  }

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
      if (secao) {
        const size_t p = linha.find(base);
        if (p != std::string::npos) {
          linha.replace(p, base.size(), "https://127.0.0.1:" + std::to_string(FPorta) + "/ws/");
        }
      }
      saida << linha << "\n";
    }
    std::ofstream(pastaPrograma + "NFeServicos.ini", std::ios::binary) << saida.str();
  }

  std::string FPasta;
  pid_t FPid = -1;
  FILE* FSaida = nullptr;
  std::thread FLeitor;
  int FPorta = 0;
  std::string FCertificadoServidor;
};

}  // namespace balcao::testing
