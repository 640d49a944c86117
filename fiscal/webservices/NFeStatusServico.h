// The service status call: consStatServ asks whether the authority of the
// configured state is in operation; retConsStatServ answers (107 when it is).
#pragma once

#include <cstdint>
#include <string>

#include "fiscal/model/DateTime.h"
#include "fiscal/webservices/DFeWebService.h"
#include "fiscal/xml/Gerador.h"
#include "fiscal/xml/Leitor.h"

namespace balcao {

class TConsStatServ {
 public:
  TGerador Gerador;
  TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
  std::int32_t cUF = 0;
  std::string Versao;
  bool GerarXML();
  std::string ObterNomeArquivo() const;
};

class TRetConsStatServ {
 public:
  std::string versao;
  TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
  TDateTime dhRecbto = 0;
  std::int32_t cStat = 0;
  TLeitor Leitor;
  std::string xMotivo;
  std::int32_t cUF = 0;
  std::string verAplic;
  std::int32_t tMed = 0;
  TDateTime dhRetorno = 0;
  std::string xObs;
  bool LerXml();
};

class TNFeStatusServico : public TNFeWebService {
 public:
  explicit TNFeStatusServico(TComponenteNFe& AOwner) : TNFeWebService(AOwner) { Clear(); }
  std::string ClassName() const override { return "TNFeStatusServico"; }

  std::string versao;
  TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
  std::string verAplic;
  std::int32_t cStat = 0;
  std::string xMotivo;
  std::int32_t cUF = 0;
  TDateTime dhRecbto = 0;
  std::int32_t TMed = 0;
  TDateTime dhRetorno = 0;
  std::string xObs;

  void Clear() override;

  // Host of the shared virtual authority whose clock is corrected by an
  // hour outside daylight saving.
  std::string HostSVRS = "svrs.rs.gov.br";

 protected:
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarMsgErro(const std::exception& E) override;
};

}  // namespace balcao
