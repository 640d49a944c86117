// The settings every receipt printer shares, with their defaults and the
// rules of the values they store, and the two-way link with the fiscal
// component. The report printer (TNFeDANFEFR) derives from it.
#pragma once

#include <string>

#include "fiscal/component/ImpressoraDANFE.h"
#include "fiscal/model/ConversaoConfiguracao.h"
#include "fiscal/model/ConversaoIdentificacao.h"
#include "fiscal/model/Currency.h"
#include "fiscal/model/DFeException.h"

namespace balcao {

class TComponenteNFe;

// Errors of the printer itself (template and link problems).
class EDANFeException : public std::runtime_error {
 public:
  explicit EDANFeException(const std::string& msg) : std::runtime_error(msg) {}
};

// Number formats of quantities and unit values.
class TCasasDecimais {
 public:
  TDetFormato Formato = TDetFormato::tdetInteger;
  // Digits of quantities, 0 to 4; any other value is stored as 2.
  int _qCom() const { return F_qCom; }
  void Set_qCom(int valor) { F_qCom = valor >= 0 && valor <= 4 ? valor : 2; }
  // Digits of unit values, 0 to 10; any other value is stored as 2.
  int _vUnCom() const { return F_vUnCom; }
  void Set_vUnCom(int valor) { F_vUnCom = valor >= 0 && valor <= 10 ? valor : 2; }
  std::string _Mask_qCom = ",0.00";
  std::string _Mask_vUnCom = ",0.00";

 private:
  int F_qCom = 2;
  int F_vUnCom = 2;
};

class TNFeDANFEClass : public ImpressoraDANFE {
 public:
  TNFeDANFEClass() = default;
  ~TNFeDANFEClass() override;

  // Linking makes this the component's printer and unlinks the previous
  // one; null unlinks. (The C++ type already refuses anything that is not a
  // fiscal component.)
  void SetComponenteNFe(TComponenteNFe* componente);

  TTipoImpressao TipoDANFE() const override { return FTipoDANFE; }
  void SetTipoDANFE(TTipoImpressao valor) { FTipoDANFE = valor; }

  // The folder of PDF files with a trailing delimiter: the setting, or the
  // program folder + "pdf"; with UsarSeparadorPathPDF extended by the
  // document-folder rule of the configuration for the component's first
  // document. Missing folders are created when a PDF is written.
  std::string PathPDF() const;
  void SetPathPDF(const std::string& valor);
  // Full name of the last PDF written.
  const std::string& ArquivoPDF() const { return FArquivoPDF; }

  std::string Logo;
  std::string Sistema;
  std::string Usuario;
  bool UsarSeparadorPathPDF = false;
  std::string Impressora;  // empty: the default printer
  std::string NomeDocumento;
  bool MostrarPreview = true;
  bool MostrarStatus = true;
  int NumCopias = 1;
  std::string Fax;
  std::string Site;
  std::string Email;
  bool ImprimeNomeFantasia = false;
  bool ImprimirDescPorc = false;
  bool ImprimirTotalLiquido = true;
  std::string ProtocoloNFe;
  int LarguraBobina = 302;
  double MargemInferior = 0.8;
  double MargemSuperior = 0.8;
  double MargemEsquerda = 0.6;
  double MargemDireita = 0.51;
  TCasasDecimais CasasDecimais;
  bool ExibirResumoCanhoto = false;
  std::string ExibirResumoCanhoto_Texto;
  bool FormularioContinuo = false;
  bool ExpandirLogoMarca = false;
  int TamanhoFonte_DemaisCampos = 8;
  int ProdutosPorPagina = 0;
  bool ImprimirDetalhamentoEspecifico = true;
  bool NFeCancelada = false;
  bool ImprimirItens = true;
  Currency vTroco;
  bool ViaConsumidor = true;
  int TamanhoLogoHeight = 0;
  int TamanhoLogoWidth = 0;
  int RecuoEndereco = 0;
  int RecuoEmpresa = 0;
  int TamanhoFonteEndereco = 0;
  int RecuoLogo = 0;
  bool LogoemCima = false;
  bool ImprimirTributos = true;
  bool TributosSeparadamente = false;
  Currency vTribFed;
  Currency vTribEst;
  Currency vTribMun;
  std::string FonteTributos;
  std::string ChaveTributos;
  TPosRecibo PosCanhoto = TPosRecibo::prCabecalho;
  bool ImprimeEmUmaLinha = true;
  bool UsaCodigoEanImpressao = false;
  bool ImprimeDescAcrescItem = true;
  bool QRCodeLateral = false;
  bool ImprimeLogoLateral = false;

 protected:
  // The name an unsupported operation reports.
  std::string NomeClasse() const override { return "TNFeDANFEClass"; }
  [[noreturn]] void NaoImplementado(const std::string& operacao) const;
  void SetArquivoPDF(const std::string& valor) { FArquivoPDF = valor; }

 private:
  TTipoImpressao FTipoDANFE = TTipoImpressao::tiSemGeracao;
  std::string FPathPDF;
  std::string FArquivoPDF;
};

}  // namespace balcao
