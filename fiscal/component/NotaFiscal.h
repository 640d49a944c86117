// One document of the document set: the in-memory NF-e/NFC-e with its
// writer and reader, and its XML texts (generated, signed) with the messages
// of the last checks.
#pragma once

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "fiscal/model/NFe.h"

namespace balcao {

class TNotasFiscais;
class TComponenteNFe;
class TNFeW;

class NotaFiscal {
 public:
  // Fills the new document's initial values from the configuration.
  explicit NotaFiscal(TNotasFiscais& colecao);
  ~NotaFiscal();
  NotaFiscal(const NotaFiscal&) = delete;
  NotaFiscal& operator=(const NotaFiscal&) = delete;

  TNFe& NFe() { return *FNFe; }
  const TNFe& NFe() const { return *FNFe; }

  // The last generated or loaded XML, UTF-8 with its declaration. Setting it
  // also sets XMLAssinado to the same text when it holds a signature, and
  // empties it otherwise.
  const std::string& XMLOriginal() const { return FXMLOriginal; }
  void SetXMLOriginal(const std::string& AValue);
  // The signed XML: empty until the document is signed (Assinar) or a signed
  // text is loaded. Reading it never signs.
  const std::string& XMLAssinado() const { return FXMLAssinado; }
  // Signs the document when it has no signed text yet (Assinar), then
  // returns the signed XML: for the sender, which takes documents as the
  // caller left them.
  const std::string& AssinarSeNecessario();
  // Reads the text into the document (LerXML).
  void SetXML(const std::string& AValue) { LerXML(AValue); }

  std::string Alertas;
  std::string ErroValidacao;
  std::string ErroValidacaoCompleto;
  std::string ErroRegrasdeNegocios;
  std::string NomeArq;

  bool Confirmada() const;
  bool Processada() const;
  bool Cancelada() const;
  std::string Msg() const;
  // The 44 digits of the access key in infNFe.ID.
  std::string NumID() const;

  std::string GerarXML();
  // Signs the document (and, for an NFC-e, adds its QR code). When the
  // document generates the same text it generated at its last signing, under
  // the same signing settings (backend, digest, certificate), the result of
  // that signing is reused: the signed text, the stored file and the model
  // come out as a new signing would make them, without signing again.
  void Assinar();
  // Raises ENFeException when the document does not match its schema. When
  // the document has letters in a CNPJ or in its key and the schema package
  // in use refuses them, the check is not made: AvisoValidacao says why (and
  // the component's log receives it); otherwise AvisoValidacao is empty. A
  // text that already passed the same, unchanged schema file is not checked
  // again.
  void Validar();
  std::string AvisoValidacao;
  bool VerificarAssinatura();
  // The access key in infNFe.ID agrees with the document's fields.
  bool ValidarConcatChave() const;
  // Checks the document against the authority's rejection rules that need
  // no round trip (see RegrasNegocio.h), with the configuration's state,
  // environment and emission form, at the current time plus five minutes.
  // True when every rule passed; otherwise ErroRegrasdeNegocios holds
  // "Erro(s) nas Regras de negócios da nota: <nNF>", CR LF and one message
  // per line. Reads the document only: generate it first (GerarXML), so
  // that infNFe.ID and cNF are set.
  bool ValidarRegrasdeNegocios();
  bool LerXML(const std::string& AXML);

  bool GravarXML(const std::string& NomeArquivo = "", const std::string& PathArquivo = "");
  // The stream is emptied and receives the bytes of XMLOriginal.
  bool GravarStream(std::stringstream& AStream);

  std::string CalcularNomeArquivo() const;
  std::string CalcularPathArquivo();
  std::string CalcularNomeArquivoCompleto(const std::string& NomeArquivo = "",
                                          const std::string& PathArquivo = "");

  void Imprimir();
  void ImprimirPDF();

 private:
  TComponenteNFe& Componente() const;
  // The NFe element of the signed (or else generated) text, with the
  // declaration in front; a wrapping nfeProc is dropped.
  std::string XMLDoNFe() const;
  // infRespTec from the configured program responsible, when the state of
  // the document is one that asks for it (and the CSRT hash hook).
  void PreencherRespTec();
  // GerarXML; with `aposInfNFe`, for a document whose infNFe has not changed
  // since the last generation, only what follows infNFe is written again
  // onto that text when the writer can (the same text as a whole
  // generation).
  std::string Gerar(bool aposInfNFe);

  TNotasFiscais& FColecao;
  std::unique_ptr<TNFe> FNFe;
  std::unique_ptr<TNFeW> FNFeW;
  std::string FXMLOriginal;
  std::string FXMLAssinado;
  // What the last signing took and made (see Assinar).
  struct TUltimaAssinatura;
  std::unique_ptr<TUltimaAssinatura> FUltimaAssinatura;
  // The text the signer has just returned, while Assinar generates the
  // document again with it (empty otherwise).
  std::string FRecemAssinado;
  // Set while Assinar generates: the signed text has no indentation.
  bool FAssinando = false;
  // The last text that passed the schema check, and that schema's file.
  std::string FTextoValidado;
  std::string FSchemaValidado;
  std::filesystem::file_time_type FSchemaModificado;
};

}  // namespace balcao
