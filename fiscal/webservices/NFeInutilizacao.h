// Number-range voiding: inutNFe (signed here) tells the authority that a
// range of numbers of one series, model and year will never be used;
// retInutNFe answers, and a voided range is stored as ProcInutNFe.
#pragma once

#include <cstdint>
#include <string>

#include "fiscal/model/Signature.h"
#include "fiscal/webservices/DFeWebService.h"
#include "fiscal/xml/Gerador.h"
#include "fiscal/xml/Leitor.h"
#include "fiscal/xml/SignatureW.h"

namespace balcao {

// Holds one answer. LerXml fills it from the text in its own reader, and an object that was never
// read shows production and zeros, so check cStat before relying on the rest.
class TRetInutNFe {
 public:
  std::string versao;
  std::string Id;
  TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
  std::string verAplic;
  // Its Arquivo must hold the decoded text before LerXml is called.
  TLeitor Leitor;
  std::int32_t cStat = 0;
  std::string xMotivo;
  std::string xJust;
  std::int32_t cUF = 0;
  std::int32_t ano = 0;
  std::string CNPJ;
  std::int32_t Modelo = 0;
  std::int32_t Serie = 0;
  std::int32_t nNFIni = 0;
  std::int32_t nNFFin = 0;
  TDateTime dhRecbto = 0;
  std::string nProt;
  bool LerXml();
};

// Holds one request. Set the input fields, call GerarXML, then take the text from
// Gerador.ArquivoFormatoXML and the identifier from ID.
class TinutNFe {
 public:
  TGerador Gerador;
  TLeitor Leitor;
  TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
  std::int32_t cUF = 0;
  // Taken with four digits or two: 2024 and 24 lead to the same request.
  std::int32_t ano = 0;
  // May carry punctuation, as GerarXML filters it before use.
  std::string CNPJ;
  std::int32_t modelo = 0;
  std::int32_t serie = 0;
  std::int32_t nNFIni = 0;
  std::int32_t nNFFin = 0;
  std::string xJust;
  // An output of GerarXML, rebuilt from the other fields on each call.
  std::string ID;
  std::string Versao;
  TRetInutNFe RetInutNFe;
  TSignature signature;
  bool GerarXML();
  // The identifier's digits + "-ped-inu.xml".
  std::string ObterNomeArquivo() const;
};

// Runs one voiding. The caller sets the range fields and the justification before Executar; the
// answer can be read from the public fields afterwards.
class TNFeInutilizacao : public TNFeWebService {
 public:
  explicit TNFeInutilizacao(TComponenteNFe& AOwner);
  std::string ClassName() const override { return "TNFeInutilizacao"; }

  // Filled while the request is built, and the source of the file names.
  std::string ID;
  std::string Protocolo;
  std::int32_t Modelo = 0;
  std::int32_t Serie = 0;
  // Goes unfiltered into the folder lookup, so it should hold the bare characters, as Inutiliza
  // passes them.
  std::string CNPJ;
  std::int32_t Ano = 0;
  std::int32_t NumeroInicial = 0;
  std::int32_t NumeroFinal = 0;
  const std::string& Justificativa() const { return FJustificativa; }
  // Trimmed; empty or shorter than 15 characters is reported.
  void SetJustificativa(const std::string& valor);

  std::string versao;
  TTipoAmbiente TpAmb = TTipoAmbiente::taProducao;
  std::string verAplic;
  std::int32_t cStat = 0;
  std::string xMotivo;
  std::int32_t cUF = 0;
  TDateTime dhRecbto = 0;
  // Set together with XML_ProcInutNFe for the codes 102 and 563, whether or not the file was
  // written.
  std::string NomeArquivo;
  std::string XML_ProcInutNFe;

  void Clear() override;

 protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  void SalvarEnvio() override;
  void SalvarResposta() override;
  std::string GerarMsgLog() override;
  // Needs ID, so it gives a useful prefix only after DefinirDadosMsg.
  std::string GerarPrefixoArquivo() override { return OnlyDigitsOfID(); }

 private:
  std::string OnlyDigitsOfID() const;
  std::string PastaInutilizacao();

  // Written through SetJustificativa, which stores it trimmed.
  std::string FJustificativa;
};

}  // namespace balcao
