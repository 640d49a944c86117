#pragma once
// One event as its author states it, with its detail.

#include <cstdint>
#include <string>

#include "fiscal/model/ConversaoEventos.h"
#include "fiscal/model/ConversaoIdentificacao.h"
#include "fiscal/model/ConversaoServicos.h"
#include "fiscal/model/Currency.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/NFeColecao.h"

namespace balcao {

// The conditions of use that a correction letter carries.
inline constexpr const char* kCondicaoUsoCCe =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de "
    "dezembro de 1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de "
    "documento fiscal, desde que o erro nao esteja relacionado com: I - as variaveis que "
    "determinam o valor do imposto tais como: base de calculo, aliquota, diferenca de preco, "
    "quantidade, valor da operacao ou da prestacao; II - a correcao de dados cadastrais que "
    "implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

// The recipient named in an event's detail.
class TDestEvento {
 public:
  std::string UF;
  std::string CNPJCPF;
  std::string idEstrangeiro;
  std::string IE;
};

class TitemPedidoCollectionItem {
 public:
  std::int32_t numItem = 0;
  std::int32_t qtdeItem = 0;
};

class TDetEvento : public Copiavel<TDetEvento> {
 public:
  std::string versao;
  std::string descEvento;
  std::string xCorrecao;
  const std::string& xCondUso() const { return FxCondUso; }
  // An empty text stores the fixed conditions of use of the correction
  // letter instead.
  void SetxCondUso(const std::string& valor);
  std::string nProt;
  std::string xJust;
  std::int32_t cOrgaoAutor = 0;
  TTipoAutor tpAutor = TTipoAutor::taEmpresaEmitente;
  std::string verAplic;
  TDateTime dhEmi = 0;
  TTipoNFe tpNF = TTipoNFe::tnEntrada;
  std::string IE;
  TDestEvento dest;
  Currency vNF;
  Currency vICMS;
  Currency vST;
  TColecao<TitemPedidoCollectionItem> itemPedido;
  std::string idPedidoCancelado;

 private:
  std::string FxCondUso;
};

class TInfEvento : public Copiavel<TInfEvento> {
 public:
  std::string Id;
  TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
  // The author's CNPJ or CPF.
  std::string CNPJ;
  // The stored value, or when it is 0 the state code in the key.
  std::int32_t cOrgao() const;
  void SetcOrgao(std::int32_t valor) { FcOrgao = valor; }
  std::string chNFe;
  TDateTime dhEvento = 0;
  TTpEvento tpEvento = TTpEvento::teNaoMapeado;
  std::int32_t nSeqEvento = 0;
  std::string versaoEvento;
  TDetEvento detEvento;

  // The six-digit code of tpEvento.
  std::string TipoEvento() const;
  // The text the request carries in descEvento.
  std::string DescEvento() const;
  // The heading of a printed event.
  static std::string DescricaoTipoEvento(TTpEvento tipo);

 private:
  std::int32_t FcOrgao = 0;
};

}  // namespace balcao
