// The receipt's report data: the named tables a template reads, filled from
// one document right before the report is prepared, and the before-print
// rules that show and hide parts of the template.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fiscal/danfe/ModeloRelatorio.h"
#include "fiscal/danfe/TabelaRelatorio.h"
#include "fiscal/model/ConversaoConfiguracao.h"
#include "fiscal/model/Currency.h"

namespace balcao {

class TNFe;
class TNFeDANFEClass;
class TEventoNFe;
class TinutNFe;

// Address printed in the authenticity line of the receipt.
inline constexpr const char* kPortalNacionalNFe = "www.nfe.fazenda.gov.br/portal";
// What the receipt names as its issuing software when Sistema is empty.
inline constexpr const char* kSistemaPadrao = "Emitido com Balcão";

class TNFeFRClass : public FonteDadosRelatorio {
 public:
  explicit TNFeFRClass(const TNFeDANFEClass& DANFEClassOwner);

  const TNFeDANFEClass& DANFEClassOwner() const { return FOwner; }

  // The document being printed (not owned); null clears it.
  const TNFe* NFe = nullptr;

  // Copies of the printer settings, made at each print.
  bool ExibirTotalTributosItem = false;
  bool ExibeCampoFatura = true;
  std::string TributosFonte;
  TPercentualTributos TributosPercentual = TPercentualTributos::ptValorProdutos;
  double TributosPercentualPersonalizado = 0;
  std::string MarcaDaguaMSG;
  Currency vTroco;
  bool Detalhado = false;
  std::string URLConsultaPublica;
  std::string DescricaoViaEstabelec;
  TImprimirUnidQtdeValor ImprimirUnQtVlComercial = TImprimirUnidQtdeValor::iuComercial;
  bool ExpandirDadosAdicionaisAuto = false;
  bool ImprimirDadosArma = true;
  bool QuebraLinhaEmDetalhamentoEspecifico = true;
  bool ImprimirDadosDocReferenciados = true;

  // Loads NFe into every table (Parametros first); without a document only
  // Parametros is filled.
  void CarregaDadosNFe();
  // One row of "Eventos" per event of the set, with the authority's answer
  // to it; the other tables stay as they are.
  void CarregaDadosEventos(const TEventoNFe& eventos);
  // The one row of "Inutilizacao": the voiding request and its answer.
  void CarregaDadosInutilizacao(const TinutNFe& inut);

  // The tables, in the order the template sees them.
  const std::vector<std::unique_ptr<TabelaRelatorio>>& Tabelas() const { return FTabelas; }
  // Null when there is no table of that name.
  const TabelaRelatorio* Tabela(const std::string& nome) const override;

  // Before-print rule of a named template object: whether it prints. An
  // object the rules do not speak of keeps `padrao`.
  bool Visivel(const std::string& objeto, bool padrao) const override;
  // The text the QR code carries: the document's own infNFeSupl/qrCode,
  // never recomputed; empty when the document has none.
  std::string TextoQRCode() const override;

 private:
  TabelaRelatorio& T(const std::string& nome);
  void CarregaParametros();
  void CarregaIdentificacao();
  void CarregaEmitente();
  void CarregaDestinatario();
  void CarregaDadosProdutos();
  void CarregaCalculoImposto();
  void CarregaTransportador();
  void CarregaVeiculo();
  void CarregaVolumes();
  void CarregaDuplicatas();
  void CarregaISSQN();
  void CarregaLocalRetirada();
  void CarregaLocalEntrega();
  void CarregaFatura();
  void CarregaPagamento();
  void CarregaInformacoesAdicionais();
  void CarregaMensagem0(TabelaRelatorio& p);
  void CarregaProtocolo(TabelaRelatorio& p);
  std::string InfAdProd(int item) const;

  const TNFeDANFEClass& FOwner;
  std::vector<std::unique_ptr<TabelaRelatorio>> FTabelas;
};

// Helpers of the report data, shared with the tests.
// "###,###,##0.00" with a comma for decimals and a point for thousands.
std::string FormatarDinheiro(double valor);
// City names folded to plain capitals without accents.
std::string DobrarMaiusculas(const std::string& texto);

}  // namespace balcao
