#pragma once
// What the simulator keeps under its data folder, in one SQLite file, so
// that it outlives a restart: authorized documents, events, voided ranges,
// receipts of asynchronous lots and the counters of protocol and receipt
// numbers.

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace balcao::sim {

struct RegistroNFe {
  std::string chave;
  std::string cnpj;  // emitter, 14 digits (CPF padded with zeros)
  int modelo = 0, serie = 0, nNF = 0, tpEmis = 0, cUF = 0;
  std::string digVal, nProt;
  int cStat = 0;                  // 100 authorized, 101/151 cancelled
  std::int64_t autorizadaEm = 0;  // seconds since the epoch
  std::string protNFe;            // the signed protNFe as answered
};

struct RegistroEvento {
  std::string chave;
  int tpEvento = 0, nSeqEvento = 0;
  std::string nProt;
  std::string procEventoNFe;  // evento + retEvento
};

struct RegistroInutilizacao {
  std::string cnpj;
  int modelo = 0, serie = 0, ano = 0, nNFIni = 0, nNFFin = 0;
  std::string nProt, retInutNFe;
};

struct RegistroLote {
  std::string nRec;
  int cUF = 0;
  std::int64_t prontoEm = 0;  // when the answer stops being 105
  std::string cnpjTransmissor;
  std::string protocolos;  // the protNFe elements of the lot, in order
};

class Base {
 public:
  explicit Base(const std::string& arquivo);
  ~Base();
  Base(const Base&) = delete;
  Base& operator=(const Base&) = delete;

  // Held by a service around a check followed by its writes, which form one
  // transaction: Confirmar commits them (one sync to disk) and throws when it
  // cannot; without it they are rolled back when the lock is released.
  class Trava {
   public:
    explicit Trava(Base& base);
    ~Trava();
    Trava(const Trava&) = delete;
    Trava& operator=(const Trava&) = delete;
    void Confirmar();

   private:
    Base& FBase;
    std::unique_lock<std::mutex> FLock;
    bool FConfirmada = false;
  };
  Trava Travar() { return Trava(*this); }

  // "1" (SEFAZ) + cUF + year's two digits + a 10-digit sequence.
  std::string NovoProtocolo(int cUF, int ano);
  // cUF + "1" + a 12-digit sequence.
  std::string NovoRecibo(int cUF);

  std::optional<RegistroNFe> NFe(const std::string& chave);
  // The document of that emitter, model, series and number (and, for
  // NFC-e, emission type), whatever its key.
  std::optional<RegistroNFe> NFePorNumero(const std::string& cnpj, int modelo, int serie, int nNF,
                                          int tpEmis);
  // True when a voided range of that emitter, model and series holds nNF.
  bool NumeroInutilizado(const std::string& cnpj, int modelo, int serie, int nNF);
  bool NumeroUsado(const std::string& cnpj, int modelo, int serie, int nIni, int nFin);
  void GravarNFe(const RegistroNFe& r);
  void MudarSituacao(const std::string& chave, int cStat);

  std::vector<RegistroEvento> Eventos(const std::string& chave);
  void GravarEvento(const RegistroEvento& r);

  std::vector<RegistroInutilizacao> Inutilizacoes(const std::string& cnpj, int modelo, int serie,
                                                  int ano);
  void GravarInutilizacao(const RegistroInutilizacao& r);

  std::optional<RegistroLote> Lote(const std::string& nRec);
  void GravarLote(const RegistroLote& r);

 private:
  void Executar(const char* sql);
  std::int64_t ProximoValor(const std::string& nome);
  sqlite3* FDb = nullptr;
  std::mutex FTrava;
  std::mutex FTravaSequencia;
};

}  // namespace balcao::sim
