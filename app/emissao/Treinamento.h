// Training mode: a program folder that issues against the local authority
// sefaz-sim instead of a real one. It holds a demonstration emitter,
// products and a client, a certificate made for it (its own authority, an
// ICP-Brasil style CNPJ) and a CSC. While the folder is in training the
// component works in homologation, with the simulator's endpoint table, and
// its security facade refuses any address that is not loopback; leaving
// training needs a real certificate chosen by the user.
//
// Files under <program folder>/treinamento: the marker treinamento.ini, the
// certificate (certificado.pfx, its password kept protected in the emitter
// record), the authority the simulator trusts (ac-clientes.pem), the
// simulator's own folder (sefaz-sim/) and, while it runs, the endpoint table
// pointing at it (NFeServicos.ini) and the server certificate to trust
// (raizes/).
#pragma once

#include <QProcess>
#include <QString>
#include <memory>
#include <stdexcept>

namespace balcao {
class TComponenteNFe;
}

namespace balcao::app {

class ETreinamento : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The demonstration emitter's CNPJ and the CSC id the training uses.
inline constexpr const char* kCnpjTreinamento = "11222333000181";
inline constexpr const char* kIdCscTreinamento = "000001";

QString PastaTreinamento(const QString& pastaPrograma);
bool EmTreinamento(const QString& pastaPrograma);

// Turns a program folder without an emitter into a training one: the
// demonstration emitter (homologation, state SP, the certificate and a fresh
// random CSC), a few products and a client (tables that already have rows
// are left alone), the certificate and the marker. ETreinamento when the
// folder already has an emitter.
void CriarTreinamento(const QString& pastaPrograma);

// In training: homologation, QR code 3.00, the current schema package when
// the emitter names none, the simulator's endpoint table, its server
// certificate among the trusted roots, and sends only to loopback. Nothing
// outside training.
void AplicarGuardaTreinamento(TComponenteNFe& componente, const QString& pastaPrograma);

// Leaves training for the PKCS#12 file the user chose: it must open with
// `senha`, carry a CNPJ and not be issued by the training authority. The
// emitter keeps homologation and gets the file and the password (protected);
// the demonstration CSC is cleared, the marker removed. ETreinamento with
// the reason otherwise (nothing changes then).
void EncerrarTreinamento(const QString& pastaPrograma, const QString& arquivoPfx,
                         const QString& senha);

// sefaz-sim beside the program (an installed program), else in the build
// tree's simulador folder; empty when none is found.
QString LocalizarSimulador();

// The simulator of a training folder, started on a free loopback port and
// stopped (SIGTERM) at Parar or destruction. Iniciar writes the endpoint
// table for its port and puts its server certificate among the roots the
// component trusts; it trusts only client certificates of the training
// authority.
class TSimuladorTreinamento {
 public:
  TSimuladorTreinamento() = default;
  ~TSimuladorTreinamento();
  TSimuladorTreinamento(const TSimuladorTreinamento&) = delete;
  TSimuladorTreinamento& operator=(const TSimuladorTreinamento&) = delete;

  // ETreinamento when the program is missing, the folder is not in
  // training, or the simulator does not announce its port in time.
  void Iniciar(const QString& programa, const QString& pastaPrograma);
  void Parar();
  bool Ativo() const;
  int Porta() const { return FPorta; }
  qint64 Pid() const;

 private:
  std::unique_ptr<QProcess> FProcesso;
  int FPorta = 0;
};

}  // namespace balcao::app
