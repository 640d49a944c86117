/*
 * Stores the simulator's invoices, events, voided number ranges, batches and counters in one
 * SQLite file. The methods prepare a Comando, bind its values in the order of the question marks
 * and step it; a failed prepare or step throws. Each call stands alone unless the caller holds a
 * Trava, which turns the calls made meanwhile into one transaction that is rolled back unless
 * confirmed. The counters have a mutex of their own, and their values are built into protocol and
 * receipt numbers.
 */
#include "simulador/Base.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "simulador/Recursos.h"

namespace balcao::sim {

namespace {

// One prepared statement with positional parameters.
class Comando {
 public:
  // SQLite keeps its own copy of the text, so callers may pass the c_str() of a temporary string.
  Comando(sqlite3* db, const char* sql) : FDb(db) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db));
    FStmt.reset(s);
  }
  Comando& operator<<(const std::string& v) {
    // Parameters count from 1, hence the increment before use. SQLITE_TRANSIENT makes SQLite copy
    // the bytes at once, so `v` may be a temporary.
    sqlite3_bind_text(FStmt.get(), ++FPos, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Comando& operator<<(std::int64_t v) {
    sqlite3_bind_int64(FStmt.get(), ++FPos, v);
    return *this;
  }
  Comando& operator<<(int v) { return *this << static_cast<std::int64_t>(v); }
  // True while there is a row.
  bool Passo() {
    // A finished write also gives false, which is why the writing methods ignore the result; a
    // broken constraint, such as a repeated primary key, throws.
    const int r = sqlite3_step(FStmt.get());
    if (r == SQLITE_ROW) return true;
    if (r == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(FDb));
  }
  // Columns count from 0, unlike parameters. NULL comes back as empty text, and the byte count
  // keeps text that contains a zero byte whole.
  std::string Texto(int col) {
    const auto* t = sqlite3_column_text(FStmt.get(), col);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<std::size_t>(sqlite3_column_bytes(FStmt.get(), col)))
             : std::string{};
  }
  std::int64_t Inteiro(int col) { return sqlite3_column_int64(FStmt.get(), col); }

 private:
  sqlite3* FDb;
  StmtPtr FStmt;
  int FPos = 0;
};

// The order is shared by three places: the SELECTs, the positions read in LerNFe and the values
// bound in GravarNFe. A new column must be added to each, and to the CREATE TABLE.
constexpr const char* kColunasNFe =
    "chave, cnpj, modelo, serie, nnf, tpemis, cuf, digval, nprot, cstat, autorizada_em, protnfe";

// Needs a current row: call it only after Passo returned true.
RegistroNFe LerNFe(Comando& c) {
  RegistroNFe r;
  r.chave = c.Texto(0);
  r.cnpj = c.Texto(1);
  r.modelo = static_cast<int>(c.Inteiro(2));
  r.serie = static_cast<int>(c.Inteiro(3));
  r.nNF = static_cast<int>(c.Inteiro(4));
  r.tpEmis = static_cast<int>(c.Inteiro(5));
  r.cUF = static_cast<int>(c.Inteiro(6));
  r.digVal = c.Texto(7);
  r.nProt = c.Texto(8);
  r.cStat = static_cast<int>(c.Inteiro(9));
  r.autorizadaEm = c.Inteiro(10);
  r.protNFe = c.Texto(11);
  return r;
}

}  // namespace

Base::Base(const std::string& arquivo) {
  // FULLMUTEX lets several threads use this one connection.
  if (sqlite3_open_v2(arquivo.c_str(), &FDb,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails. The message must be copied before
    // the close, and the close done here, because the destructor does not run after a throwing
    // constructor.
    const std::string erro = FDb ? sqlite3_errmsg(FDb) : "sem memória";
    sqlite3_close(FDb);
    throw std::runtime_error("Base " + arquivo + ": " + erro);
  }
  // Waits up to 5 seconds for a lock held by another connection before failing.
  sqlite3_busy_timeout(FDb, 5000);
  // A document answered as authorized is on disk before the answer leaves.
  Executar("PRAGMA journal_mode=WAL");
  // In WAL mode this level syncs the log at each commit; a lower one could lose the last commits
  // in a power cut.
  Executar("PRAGMA synchronous=FULL");
  // IF NOT EXISTS keeps the data of an existing file, but also means that a column changed here
  // does not reach tables already created. The index on the number is not unique.
  Executar(
      "CREATE TABLE IF NOT EXISTS nfe (chave TEXT PRIMARY KEY, cnpj TEXT, modelo INTEGER, "
      "serie INTEGER, nnf INTEGER, tpemis INTEGER, cuf INTEGER, digval TEXT, nprot TEXT, "
      "cstat INTEGER, autorizada_em INTEGER, protnfe TEXT);"
      "CREATE INDEX IF NOT EXISTS nfe_numero ON nfe (cnpj, modelo, serie, nnf);"
      "CREATE TABLE IF NOT EXISTS evento (chave TEXT, tpevento INTEGER, nseq INTEGER, "
      "nprot TEXT, proc TEXT, PRIMARY KEY (chave, tpevento, nseq));"
      "CREATE TABLE IF NOT EXISTS inutilizacao (cnpj TEXT, modelo INTEGER, serie INTEGER, "
      "ano INTEGER, ini INTEGER, fin INTEGER, nprot TEXT, ret TEXT);"
      "CREATE TABLE IF NOT EXISTS lote (nrec TEXT PRIMARY KEY, cuf INTEGER, pronto_em INTEGER, "
      "cnpj TEXT, protocolos TEXT);"
      "CREATE TABLE IF NOT EXISTS sequencia (nome TEXT PRIMARY KEY, valor INTEGER);");
}

Base::~Base() {
  sqlite3_close(FDb);
}

// The mutex comes first because SQLite has no nested BEGIN on a connection. IMMEDIATE takes the
// write lock at once, so what is read inside cannot be changed by another connection before the
// writes. If BEGIN throws, the mutex is released.
Base::Trava::Trava(Base& base) : FBase(base), FLock(base.FTrava) {
  FBase.Executar("BEGIN IMMEDIATE");
}

Base::Trava::~Trava() {
  // Calls SQLite directly because Executar can throw, which a destructor must not. The mutex is
  // released after this body, so the next holder starts with no open transaction.
  if (!FConfirmada) sqlite3_exec(FBase.FDb, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Base::Trava::Confirmar() {
  FBase.Executar("COMMIT");
  // Set only after COMMIT succeeded; if it throws, the destructor still rolls back.
  FConfirmada = true;
}

void Base::Executar(const char* sql) {
  char* erro = nullptr;
  if (sqlite3_exec(FDb, sql, nullptr, nullptr, &erro) != SQLITE_OK) {
    const std::string texto = erro ? erro : "erro";
    sqlite3_free(erro);
    throw std::runtime_error("SQLite: " + texto);
  }
}

std::int64_t Base::ProximoValor(const std::string& nome) {
  // Inserts 1 for a new name and otherwise adds 1, returning the result in the same statement, so
  // no separate read is needed. If a surrounding transaction is rolled back, the counter goes back
  // with it.
  Comando c(FDb,
            "INSERT INTO sequencia (nome, valor) VALUES (?, 1) "
            "ON CONFLICT(nome) DO UPDATE SET valor = valor + 1 RETURNING valor");
  c << nome;
  c.Passo();
  return c.Inteiro(0);
}

std::string Base::NovoProtocolo(int cUF, int ano) {
  std::lock_guard lock(FTravaSequencia);
  // One counter per two-digit year, shared by the states: 2024 uses "protocolo24", and a new year
  // starts again at 1.
  const std::int64_t seq = ProximoValor("protocolo" + std::to_string(ano % 100));
  char buf[32];
  // State 35, year 2024 and sequence 7 give "1" "35" "24" "0000000007", that is 135240000000007,
  // 15 digits.
  std::snprintf(buf, sizeof buf, "1%02d%02d%010lld", cUF, ano % 100, static_cast<long long>(seq));
  return buf;
}

std::string Base::NovoRecibo(int cUF) {
  std::lock_guard lock(FTravaSequencia);
  const std::int64_t seq = ProximoValor("recibo");
  char buf[32];
  // State 35 and sequence 7 give "35" "1" "000000000007", again 15 digits. This counter does not
  // restart by year.
  std::snprintf(buf, sizeof buf, "%02d1%012lld", cUF, static_cast<long long>(seq));
  return buf;
}

std::optional<RegistroNFe> Base::NFe(const std::string& chave) {
  Comando c(FDb, (std::string("SELECT ") + kColunasNFe + " FROM nfe WHERE chave = ?").c_str());
  c << chave;
  if (!c.Passo()) return std::nullopt;
  return LerNFe(c);
}

std::optional<RegistroNFe> Base::NFePorNumero(const std::string& cnpj, int modelo, int serie,
                                              int nNF, int tpEmis) {
  // For NFC-e the emission type is part of the number's identity.
  Comando c(FDb, (std::string("SELECT ") + kColunasNFe +
                  " FROM nfe WHERE cnpj = ? AND modelo = ? AND serie = ? AND nnf = ? AND "
                  "(modelo <> 65 OR tpemis = ?)")
                     .c_str());
  // The emission type is bound for each model but matters only for 65: there, number 10 with type
  // 1 and with type 9 are different documents.
  c << cnpj << modelo << serie << nNF << tpEmis;
  if (!c.Passo()) return std::nullopt;
  return LerNFe(c);
}

bool Base::NumeroInutilizado(const std::string& cnpj, int modelo, int serie, int nNF) {
  // Both ends belong to the range: 10 to 12 covers 10, 11 and 12. The year of the voiding plays no
  // part.
  Comando c(FDb,
            "SELECT 1 FROM inutilizacao WHERE cnpj = ? AND modelo = ? AND serie = ? AND "
            "? BETWEEN ini AND fin");
  c << cnpj << modelo << serie << nNF;
  return c.Passo();
}

bool Base::NumeroUsado(const std::string& cnpj, int modelo, int serie, int nIni, int nFin) {
  // Any stored document in the range counts, whatever its status or emission type.
  Comando c(
      FDb, "SELECT 1 FROM nfe WHERE cnpj = ? AND modelo = ? AND serie = ? AND nnf BETWEEN ? AND ?");
  c << cnpj << modelo << serie << nIni << nFin;
  return c.Passo();
}

void Base::GravarNFe(const RegistroNFe& r) {
  // A plain INSERT, so a key already stored throws and the first record stays.
  Comando c(FDb, (std::string("INSERT INTO nfe (") + kColunasNFe +
                  ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                     .c_str());
  c << r.chave << r.cnpj << r.modelo << r.serie << r.nNF << r.tpEmis << r.cUF << r.digVal << r.nProt
    << r.cStat << r.autorizadaEm << r.protNFe;
  c.Passo();
}

void Base::MudarSituacao(const std::string& chave, int cStat) {
  // Changes the status alone and leaves the stored protocol as it was; an unknown key changes
  // nothing and raises no error.
  Comando c(FDb, "UPDATE nfe SET cstat = ? WHERE chave = ?");
  c << cStat << chave;
  c.Passo();
}

std::vector<RegistroEvento> Base::Eventos(const std::string& chave) {
  // Row order is the order of storing, and the columns must follow the field order of
  // RegistroEvento.
  Comando c(FDb,
            "SELECT chave, tpevento, nseq, nprot, proc FROM evento WHERE chave = ? "
            "ORDER BY rowid");
  c << chave;
  std::vector<RegistroEvento> r;
  while (c.Passo()) {
    r.push_back({c.Texto(0), static_cast<int>(c.Inteiro(1)), static_cast<int>(c.Inteiro(2)),
                 c.Texto(3), c.Texto(4)});
  }
  return r;
}

void Base::GravarEvento(const RegistroEvento& r) {
  // The same event type and sequence for a key can be stored once; a second insert throws.
  Comando c(FDb, "INSERT INTO evento (chave, tpevento, nseq, nprot, proc) VALUES (?, ?, ?, ?, ?)");
  c << r.chave << r.tpEvento << r.nSeqEvento << r.nProt << r.procEventoNFe;
  c.Passo();
}

std::vector<RegistroInutilizacao> Base::Inutilizacoes(const std::string& cnpj, int modelo,
                                                      int serie, int ano) {
  Comando c(FDb,
            "SELECT cnpj, modelo, serie, ano, ini, fin, nprot, ret FROM inutilizacao "
            "WHERE cnpj = ? AND modelo = ? AND serie = ? AND ano = ?");
  c << cnpj << modelo << serie << ano;
  std::vector<RegistroInutilizacao> r;
  while (c.Passo()) {
    r.push_back({c.Texto(0), static_cast<int>(c.Inteiro(1)), static_cast<int>(c.Inteiro(2)),
                 static_cast<int>(c.Inteiro(3)), static_cast<int>(c.Inteiro(4)),
                 static_cast<int>(c.Inteiro(5)), c.Texto(6), c.Texto(7)});
  }
  return r;
}

void Base::GravarInutilizacao(const RegistroInutilizacao& r) {
  // The table has no key, so it accepts a repeated or overlapping range; a caller that must
  // prevent that has to look first, under the same Trava.
  Comando c(FDb,
            "INSERT INTO inutilizacao (cnpj, modelo, serie, ano, ini, fin, nprot, ret) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  c << r.cnpj << r.modelo << r.serie << r.ano << r.nNFIni << r.nNFFin << r.nProt << r.retInutNFe;
  c.Passo();
}

std::optional<RegistroLote> Base::Lote(const std::string& nRec) {
  // Does not compare pronto_em with the clock: a batch that is not yet due is returned too.
  Comando c(FDb, "SELECT nrec, cuf, pronto_em, cnpj, protocolos FROM lote WHERE nrec = ?");
  c << nRec;
  if (!c.Passo()) return std::nullopt;
  return RegistroLote{c.Texto(0), static_cast<int>(c.Inteiro(1)), c.Inteiro(2), c.Texto(3),
                      c.Texto(4)};
}

void Base::GravarLote(const RegistroLote& r) {
  Comando c(FDb,
            "INSERT INTO lote (nrec, cuf, pronto_em, cnpj, protocolos) VALUES (?, ?, ?, ?, ?)");
  c << r.nRec << r.cUF << r.prontoEm << r.cnpjTransmissor << r.protocolos;
  c.Passo();
}

}  // namespace balcao::sim
