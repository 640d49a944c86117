#pragma once
// Check digits and formats of CPF, CNPJ, state registrations (IE) and GTIN.

#include <functional>
#include <stdexcept>
#include <string>

#include "validators/CalcDigito.h"

namespace balcao {

enum class TValTipoDocto {
  docCPF,
  docCNPJ,
  docUF,
  docInscEst,
  docNumCheque,
  docPIS,
  docCEP,
  docCartaoCredito,
  docSuframa,
  docGTIN,
  docRenavam,
  docEmail,
  docCNH,
  docPrefixoGTIN
};

// Raised by TValidador::Validar when RaiseExcept is set.
class EValidador : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TValidador {
 public:
  TValTipoDocto TipoDocto = TValTipoDocto::docCPF;
  std::string Complemento;  // docInscEst: the state abbreviation
  std::string IgnorarChar = "./-";
  bool AjustarTamanho = false;  // pad CPF, CNPJ and IE with zeros to their length
  bool PermiteVazio = false;
  bool RaiseExcept = false;
  bool ExibeDigitoCorreto = false;
  std::function<void(const std::string& msg)> OnMsgErro;
  TCalcDigito Modulo;

  const std::string& Documento() const { return FDocumento; }
  // A different value forgets the last check.
  void SetDocumento(const std::string& valor);
  const std::string& DoctoValidado() const { return FDoctoValidado; }
  const std::string& MsgErro() const { return FMsgErro; }
  const std::string& DigitoCalculado() const { return FDigitoCalculado; }

  bool Validar();
  // The cleaned number formatted for CPF, CNPJ or CEP; the cleaned number
  // as it is for the other kinds.
  std::string Formatar();

 private:
  std::string Limpar() const;
  void ValidarCPF();
  void ValidarCNPJ();
  void ValidarUF();
  void ValidarGTIN();
  void ValidarInscEst();

  std::string FDocumento;
  std::string FDoctoValidado;
  std::string FMsgErro;
  std::string FDigitoCalculado;
};

// The message of a check with a fresh validator; empty when the number is valid.
std::string ValidarDocumento(TValTipoDocto TipoDocto, const std::string& Documento,
                             const std::string& Complemento = {});
std::string ValidarCPF(const std::string& Documento);
std::string ValidarCNPJ(const std::string& Documento);
std::string ValidarIE(const std::string& IE, const std::string& UF);
std::string ValidarGTIN(const std::string& Documento);

// Modulo-11 check digit of Documento with multipliers Peso to Base.
std::string Modulo11(const std::string& Documento, int Peso = 2, int Base = 9);

}  // namespace balcao
