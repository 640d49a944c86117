// The base of the fiscal component: it owns the configuration and the
// security facade, reads the endpoint table, finds schema files, writes
// files and reports errors and log lines through one path.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fiscal/component/Configuracoes.h"
#include "fiscal/component/TabelaServicos.h"
#include "fiscal/model/ConversaoIdentificacao.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/security/DFeSSL.h"

namespace balcao {

class TComponenteDFe : public DonoConfiguracoes {
 public:
  // Log hook: receives the line and may mark it handled (for an error report
  // this stops the exception).
  using TGerarLog = std::function<void(const std::string& Msg, bool& Tratado)>;
  using TStatusChange = std::function<void(TComponenteDFe& Sender)>;
  // Replaces the HTTPS send of a web-service call: receives the envelope
  // and fills the answer and the codes. A non-zero internal code fails the
  // call ("Erro ao Transmitir").
  using TDFeOnTransmit =
      std::function<void(const std::string& Dados, const std::string& URL,
                         const std::string& SoapAction, const std::string& MimeType,
                         std::string& Retorno, int& HttpResultCode, int& InternalErrorCode)>;
  // Told of a failed send; may ask for the send again or mark the failure
  // handled (the call then goes on with an empty answer).
  using TDFeOnTransmitError = std::function<void(
      int HttpError, int InternalError, const std::string& URL, const std::string& DadosEnviados,
      const std::string& SoapAction, bool& Retentar, bool& Tratado)>;

  TComponenteDFe();
  virtual ~TComponenteDFe();
  TComponenteDFe(const TComponenteDFe&) = delete;
  TComponenteDFe& operator=(const TComponenteDFe&) = delete;

  TConfiguracoes& Configuracoes() const { return *FConfiguracoes; }
  TDFeSSL& SSL() const { return *FSSL; }

  TStatusChange OnStatusChange;
  TGerarLog OnGerarLog;
  TDFeOnTransmit OnTransmit;
  TDFeOnTransmitError OnTransmitError;
  // Stored in the facade: a hook there that signs in place of the backend.
  const TDFeSSLAntesDeAssinar& OnAntesDeAssinar() const { return FSSL->AntesDeAssinar; }
  void SetOnAntesDeAssinar(TDFeSSLAntesDeAssinar hook) { FSSL->AntesDeAssinar = std::move(hook); }

  // ---- in slot order ----
  virtual std::string GetAbout();
  // Reads and parses the endpoint table (only the first time when asked).
  virtual void LerParamsIni(bool ApenasSeNaoLido = false);
  virtual std::string NomeServicoToNomeSchema(const std::string& NomeServico);
  // The version in a schema file name ("nfe_v4.00.xsd" -> 4.00); 0 when none.
  virtual double ExtrairVersaoNomeArquivoSchema(const std::string& NomeArquivo);
  virtual std::string VersaoSchemaDoubleToString(double Versao);
  virtual double VersaoSchemaStringToDouble(const std::string& Versao);
  // Finds the schema file of NomeSchema for Versao in Arquivos.PathSchemas:
  // the exact name first, else the highest version not above Versao (then
  // Versao becomes that version, 0 when none). With Arquivos.PacoteSchemas
  // the package folders are searched first, newest first (PastasDeSchemas),
  // the first one holding a fitting file serving it. ArqSchema is empty when
  // no file fits. Raises when the folders hold no ".xsd" file or the package
  // is missing. The folders are read once for a path and package: a package
  // dropped in later is seen by the next component (the next start).
  virtual void AchaArquivoSchema(const std::string& NomeSchema, double& Versao,
                                 std::string& ArqSchema);
  std::string GetNomeModeloDFe() override;
  virtual std::string GetNameSpaceURI();
  virtual double LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                   TTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                   double VersaoBase);
  virtual std::string LerURLDeParams(const std::string& ModeloDFe, const std::string& UF,
                                     TTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                     double VersaoBase);

  // ---- endpoint table ----
  void LerServicoChaveDeParams(const std::string& NomeSessao, const std::string& NomeServico,
                               double& Versao, std::string& URL);
  void LerDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                   std::string& Valor);
  void LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF,
                          TTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                          double& Versao, std::string& URL, std::string& Servico,
                          std::string& SoapAction);
  void LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF,
                          TTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                          double& Versao, std::string& URL);

  // ---- services of the other layers ----
  // Writes the XML text as UTF-8 with its declaration; the folder is that of
  // NomeArquivo, else aPath, else Arquivos.PathSalvar. False only when a
  // failure was reported and the log hook handled it.
  // mgSemSincronizar is for exchange logs, which a power cut may lose.
  bool Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML,
              const std::string& aPath = "", bool ConteudoEhUTF8 = true,
              TModoGravacao modo = TModoGravacao::mgDuravel);
  // The same, but a file that already holds exactly these bytes is left as
  // it is (no second durable write of an unchanged document).
  bool GravarSeMudou(const std::string& NomeArquivo, const std::string& ConteudoXML);
  // Logs "ERRO: " + Msg (+ line break + the cause) and raises EDFeException
  // with the message unless the log hook marked it handled.
  void GerarException(const std::string& Msg, const std::exception* E = nullptr);
  void FazerLog(const std::string& Msg, bool& Tratado);

  TDFeSSL* SSLParaConfiguracao() override { return FSSL.get(); }

 protected:
  struct SemCriar {};
  // For derived components: the parts are created by Criar(), called from
  // the derived constructor so that its CreateConfiguracoes is the one used.
  explicit TComponenteDFe(SemCriar) {}
  void Criar();

  virtual std::unique_ptr<TConfiguracoes> CreateConfiguracoes();

  TabelaServicos& Tabela() const { return *FTabela; }
  // The lookup's schema step: the version of the schema file present for a
  // service with a schema name.
  TabelaServicos::VersaoSchema VersaoDoSchema();

 private:
  bool GravarArquivo(const std::string& NomeArquivo, const std::string& ConteudoXML,
                     const std::string& aPath, bool ConteudoEhUTF8, bool SoSeMudou,
                     TModoGravacao modo);

  std::unique_ptr<TConfiguracoes> FConfiguracoes;
  std::unique_ptr<TDFeSSL> FSSL;
  std::unique_ptr<TabelaServicos> FTabela;
  // The schema files of each folder searched, in search order.
  std::vector<std::pair<std::string, std::vector<std::string>>> FListaDeSchemas;
  std::string FPathDosSchemas;
  std::string FSeparadorDeVersao = "_v";
};

}  // namespace balcao
