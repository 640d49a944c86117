// Lookups of the endpoint table: versions, redirections, messages, the
// override file and the built-in table's coverage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fiscal/component/Configuracoes.h"
#include "fiscal/component/Recursos.h"
#include "fiscal/component/TabelaServicos.h"
#include "fiscal/model/DFeException.h"
#include "support/AmbienteTeste.h"

namespace balcao {
namespace {

using teste::PastaPrograma;

// A small table that shows each lookup rule.
const char* const kTabelaPequena =
    "; comentario\r\n"
    "[NFCe_XX_P]\r\n"
    "  Usar = NFCe_YY_P  \r\n"
    "Direto_4.00=https://xx/direto400\r\n"
    "Antigo_3.10=https://xx/antigo310\r\n"
    "Antigo_1.00=https://xx/antigo100\r\n"
    "Antigo_3.10=https://xx/antigo310-segundo\r\n"
    "SoNovo_2.00=https://xx/sonovo200\r\n"
    "SoNovo=https://xx/sonovo-sem-versao\r\n"
    "Curto_2.0=https://xx/curto20\r\n"
    "Caixa_4.00=https://xx/caixa400\r\n"
    "\r\n"
    "[NFCe_YY_P]\r\n"
    "Direto_4.00=https://yy/direto400\r\n"
    "Redirecionado_4.00=https://yy/redirecionado400\r\n"
    "SoNovoSemPlano_2.00=https://yy/sonovo200\r\n"
    "\r\n"
    "[NFCe_XX_H]\r\n"
    "Redirecionado_4.00=https://xx-h/redirecionado400\r\n"
    "[NFCe_CA_P]\r\n"
    "Usar=NFCe_CB_P\r\n"
    "[NFCe_CB_P]\r\n"
    "Usar=nfce_ca_p\r\n"
    "[NFCe_FALTA_P]\r\n"
    "Usar=NFCe_INEXISTENTE_P\r\n"
    "[NFCe_SEMUSAR_P]\r\n"
    "Outro_4.00=https://semusar\r\n";

// Fixture for the lookup rules. Its configuration and table belong to one test, so a table parsed
// or replaced there cannot affect the next. The text goes straight into Params, and the helpers
// below turn a lookup into a returned URL or a returned error message that a test can compare.
class TabelaPequena : public ::testing::Test {
 protected:
  // Params is filled after the table object is built. That is early enough because the text is
  // parsed on the first lookup, not in the constructor; filled after a lookup, it would be ignored
  // until a reload.
  TabelaPequena() : tabela(cfg.WebServices()) {
    cfg.WebServices().Params = SplitLines(kTabelaPequena);
  }

  // versao goes in as the wished version and comes back as the found one, so a caller must set it
  // again before reusing it. Model, sessaoUF and environment form the section name: "NFCe", "XX"
  // and production give [NFCe_XX_P].
  std::string Url(const std::string& sessaoUF, const std::string& servico, double& versao,
                  TTipoAmbiente ambiente = TTipoAmbiente::taProducao) {
    std::string url;
    tabela.LerServicoDeParams("NFCe", sessaoUF, ambiente, servico, versao, url);
    return url;
  }

  // Turns the expected exception into its text, so that whole messages can be compared. versao is
  // a local copy here, and the found version is dropped.
  std::string Erro(const std::string& modelo, const std::string& uf, const std::string& servico,
                   double versao = 4.0) {
    try {
      std::string url;
      tabela.LerServicoDeParams(modelo, uf, TTipoAmbiente::taProducao, servico, versao, url);
    } catch (const EDFeException& e) {
      return e.what();
    }
    // A lookup that succeeds gives this marker, which matches no expected message, so a missing
    // error fails the comparison instead of passing unnoticed.
    return "(nenhum erro)";
  }

  // Must stay declared before tabela: members are built in declaration order, and tabela's
  // constructor takes cfg's WebServices.
  TConfiguracoesNFe cfg{nullptr};
  TabelaServicos tabela;
};

TEST_F(TabelaPequena, VersionRulesInsideOneSection) {
  struct Caso {
    const char* servico;
    double desejada;
    const char* url;
    double achada;
  };
  // Antigo shows the choice: for a wished 4.00 the candidates are 3.10, 1.00 and a second 3.10, so
  // the first 3.10 line wins; for 3.00 both 3.10 lines are too high and 1.00 is left. The
  // Redirecionado row also proves that the spaces around "Usar" and its value are trimmed.
  const Caso casos[] = {
      // The exact key wins even though the section also has "Usar".
      {"Direto", 4.00, "https://xx/direto400", 4.00},
      // Highest version not above the wished one; the first of equals wins.
      {"Antigo", 4.00, "https://xx/antigo310", 3.10},
      {"Antigo", 3.00, "https://xx/antigo100", 1.00},
      // No versioned key fits: the plain key, and the wished version is kept.
      {"SoNovo", 1.00, "https://xx/sonovo-sem-versao", 1.00},
      // A key written "2.0" is found by the fallback search.
      {"Curto", 2.00, "https://xx/curto20", 2.00},
      {"Curto", 4.00, "https://xx/curto20", 2.00},
      // Direct lookups ignore letter case.
      {"caixa", 4.00, "https://xx/caixa400", 4.00},
      // Not in the section: "Usar" leads to the next one, with the wished version again.
      {"Redirecionado", 4.00, "https://yy/redirecionado400", 4.00},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.servico + std::string(" ") + std::to_string(c.desejada));
    // The lookup overwrites its version argument, so it works on a copy and the row keeps the
    // wished value.
    double versao = c.desejada;
    // Has to run before the version check below, because this call is what stores the found
    // version.
    EXPECT_EQ(Url("XX", c.servico, versao), c.url);
    EXPECT_DOUBLE_EQ(versao, c.achada);
  }
}

TEST_F(TabelaPequena, FallbackPrefixComparesLetterCase) {
  // The search for a lower version compares the key prefix with letter case:
  // "Caixa" finds Caixa_4.00 for a wished 5.00, "caixa" does not and ends in
  // the redirected section without a key.
  double versao = 5.0;
  EXPECT_EQ(Url("XX", "Caixa", versao), "https://xx/caixa400");
  EXPECT_DOUBLE_EQ(versao, 4.00);
  // The message names the last section of the chain, NFCe_YY_P, and not NFCe_XX_P where the search
  // began.
  EXPECT_EQ(Erro("NFCe", "XX", "caixa", 5.0),
            "URL para o serviço \"caixa\" não encontrada na sessão \"NFCe_YY_P\" no arquivo "
            "\"NFeServicos\"");
}

TEST_F(TabelaPequena, FailuresCarryTheirMessages) {
  struct Caso {
    const char* modelo;
    const char* uf;
    const char* servico;
    const char* mensagem;
    double versao = 4.0;
  };
  // The CA row walks NFCe_CA_P, NFCe_CB_P, then nfce_ca_p. The loop is caught although the letter
  // case differs, so visited sections are compared without case, while the message keeps the
  // spelling of the "Usar" line. The FALTA row reports the missing target of the redirection, the
  // ZZ row the missing starting section.
  const Caso casos[] = {
      {"", "XX", "Direto", "ModeloDFe não pode ser vazio"},
      {"NFCe", "", "Direto", "UF não pode ser vazia"},
      {"NFCe", "CA", "Direto",
       "Redirecionamento circular detectado: Sessão \"nfce_ca_p\" no arquivo \"NFeServicos\""},
      {"NFCe", "FALTA", "Direto",
       "Sessão \"NFCe_INEXISTENTE_P\", não encontrada no arquivo \"NFeServicos\""},
      {"NFCe", "ZZ", "Direto", "Sessão \"NFCe_ZZ_P\", não encontrada no arquivo \"NFeServicos\""},
      {"NFCe", "SEMUSAR", "Direto",
       "URL para o serviço \"Direto\" não encontrada na sessão \"NFCe_SEMUSAR_P\" no arquivo "
       "\"NFeServicos\""},
      // Wished 1.00 and only a 2.00 key without a plain key: follows "Usar",
      // which has no key either.
      {"NFCe", "XX", "SoNovoSemPlano",
       "URL para o serviço \"SoNovoSemPlano\" não encontrada na sessão \"NFCe_YY_P\" no arquivo "
       "\"NFeServicos\"",
       1.0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.uf) + "/" + c.servico);
    EXPECT_EQ(Erro(c.modelo, c.uf, c.servico, c.versao), c.mensagem);
  }
}

TEST_F(TabelaPequena, EnvironmentsAreSeparateChains) {
  double versao = 4.0;
  EXPECT_EQ(Url("XX", "Redirecionado", versao, TTipoAmbiente::taHomologacao),
            "https://xx-h/redirecionado400");
  versao = 4.0;
  EXPECT_EQ(Url("XX", "Redirecionado", versao, TTipoAmbiente::taProducao),
            "https://yy/redirecionado400");
  // The homologation section has no redirection: nothing leaks from production.
  versao = 4.0;
  // Direto exists in both NFCe_XX_P and NFCe_YY_P, so a search that strayed into the production
  // chain would return a URL here instead of throwing.
  EXPECT_THROW(Url("XX", "Direto", versao, TTipoAmbiente::taHomologacao), EDFeException);
}

TEST_F(TabelaPequena, SchemaVersionWinsOverTheKeyVersion) {
  std::vector<std::pair<std::string, double>> perguntas;
  // Plays the schema search and records what it was asked. A result above zero replaces the
  // version taken from the key; 0.0 means no schema was found and leaves the key's version
  // standing.
  auto versaoSchema = [&](const std::string& servico, double desejada) {
    perguntas.emplace_back(servico, desejada);
    return servico == "Antigo" ? 4.00 : 0.0;
  };
  double versao = 4.0;
  std::string url;
  tabela.LerServicoDeParams("NFCe", "XX", TTipoAmbiente::taProducao, "Antigo", versao, url,
                            versaoSchema);
  EXPECT_EQ(url, "https://xx/antigo310");
  EXPECT_DOUBLE_EQ(versao, 4.00);  // the schema file's version, not 3.10
  versao = 4.0;
  tabela.LerServicoDeParams("NFCe", "XX", TTipoAmbiente::taProducao, "Curto", versao, url,
                            versaoSchema);
  EXPECT_DOUBLE_EQ(versao, 2.00);  // no schema: the key's version
  // An assertion that stops the test, since the next line indexes the vector. Two entries for two
  // lookups also show that the schema search is called once per lookup.
  ASSERT_EQ(perguntas.size(), 2u);
  EXPECT_DOUBLE_EQ(perguntas[0].second, 4.0);  // asked with the wished version

  // A schema search that fails stops the lookup.
  auto semSchema = [](const std::string&, double) -> double {
    throw EDFeException("Nenhum arquivo de Schema encontrado na pasta: \n/x/");
  };
  versao = 4.0;
  EXPECT_THROW(tabela.LerServicoDeParams("NFCe", "XX", TTipoAmbiente::taProducao, "Direto", versao,
                                         url, semSchema),
               EDFeException);
}

TEST_F(TabelaPequena, TableIsReadOnceAndKept) {
  double versao = 4.0;
  EXPECT_EQ(Url("XX", "Direto", versao), "https://xx/direto400");
  // Replacing the text has no effect yet, because the lookup above already parsed the table.
  cfg.WebServices().Params = SplitLines("[NFCe_XX_P]\nDireto_4.00=https://outro\n");
  versao = 4.0;
  EXPECT_EQ(Url("XX", "Direto", versao), "https://xx/direto400");
  tabela.LerParamsIni(false);  // an explicit reload sees the new text
  versao = 4.0;
  EXPECT_EQ(Url("XX", "Direto", versao), "https://outro");
}

TEST(TabelaServicosArquivo, OverrideFileBesideTheProgramWins) {
  // Must come before cfg: it points BALCAO_HOME at the temporary folder, from which the
  // configuration takes the path of the override file.
  PastaPrograma pasta;
  pasta.Gravar("NFeServicos.ini", "[NFCe_SP_P]\nNfeStatusServico_4.00=https://local/status\n");
  TConfiguracoesNFe cfg(nullptr);
  EXPECT_EQ(cfg.Arquivos().IniServicos(), pasta.Caminho() + "NFeServicos.ini");
  TabelaServicos tabela(cfg.WebServices());
  EXPECT_EQ(tabela.LerURLDeParams("NFCe", "SP", TTipoAmbiente::taProducao, "NfeStatusServico", 4),
            "https://local/status");
  // The built-in table does have RS for this service, so the failure shows that the override file
  // replaces the whole table and is not merged with it.
  EXPECT_THROW(
      tabela.LerURLDeParams("NFCe", "RS", TTipoAmbiente::taProducao, "NfeStatusServico", 4),
      EDFeException);
}

TEST(TabelaServicosArquivo, WithoutOverrideTheBuiltInTableIsUsed) {
  PastaPrograma pasta;
  TConfiguracoesNFe cfg(nullptr);
  TabelaServicos tabela(cfg.WebServices());
  EXPECT_EQ(tabela.LerURLDeParams("NFCe", "SP", TTipoAmbiente::taProducao, "NfeStatusServico", 4),
            "https://nfce.fazenda.sp.gov.br/ws/NFeStatusServico4.asmx");
  // Compared after the lookup, since that is what loads the built-in text into Params. Equal line
  // counts show the resource was taken in full.
  EXPECT_EQ(cfg.WebServices().Params.size(), SplitLines(LerRecurso("NFeServicos")).size());
}

TEST(TabelaServicosArquivo, UnknownResourceNameRaises) {
  // The empty folder matters: with an override file present, the table could be filled without
  // asking for the resource.
  PastaPrograma pasta;
  TConfiguracoesNFe cfg(nullptr);
  cfg.WebServices().ResourceName = "OutroRecurso";
  TabelaServicos tabela(cfg.WebServices());
  EXPECT_THROW(tabela.LerParamsIni(true), ERecursoNaoEncontrado);
}

// The built-in table, as shipped.
class TabelaEmbutida : public ::testing::Test {
 protected:
  TabelaEmbutida() : tabela(cfg.WebServices()) {}
  // Has to be the first member, so that BALCAO_HOME is set before cfg is built and the folder
  // outlives both objects that follow.
  PastaPrograma pasta;  // no override file in it
  TConfiguracoesNFe cfg{nullptr};
  TabelaServicos tabela;
};

// The 26 Brazilian states and the Federal District. The coverage tests loop over this list, so a
// code left out here would go unchecked.
const char* const kUFs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                            "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                            "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

TEST_F(TabelaEmbutida, EveryStateHasTheNFCeServicesAndAddresses) {
  struct Servico {
    const char* nome;
    double versao;
  };
  // The version is the one expected back, not the one asked for: the loop wishes 4.00 throughout,
  // and RecepcaoEvento answers 1.00 because that is its highest key not above 4.00.
  const Servico servicos[] = {
      {"NfeStatusServico", 4.00},     {"NfeAutorizacao", 4.00},  {"NfeRetAutorizacao", 4.00},
      {"NfeConsultaProtocolo", 4.00}, {"NfeInutilizacao", 4.00}, {"RecepcaoEvento", 1.00},
  };
  for (TTipoAmbiente ambiente : {TTipoAmbiente::taProducao, TTipoAmbiente::taHomologacao}) {
    for (const char* uf : kUFs) {
      SCOPED_TRACE(std::string(uf) + (ambiente == TTipoAmbiente::taProducao ? " P" : " H"));
      for (const Servico& s : servicos) {
        SCOPED_TRACE(s.nome);
        double versao = 4.00;
        std::string url;
        tabela.LerServicoDeParams("NFCe", uf, ambiente, s.nome, versao, url);
        // rfind with start position 0 can match only at the beginning, which makes this a prefix
        // test.
        EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
        EXPECT_DOUBLE_EQ(versao, s.versao);
      }
      for (const char* endereco : {"URL-QRCode", "URL-ConsultaNFCe"}) {
        SCOPED_TRACE(endereco);
        for (double versaoQR : {0.0, 1.0, 2.0}) {
          double versao = versaoQR;
          std::string url;
          tabela.LerServicoDeParams("NFCe", uf, ambiente, endereco, versao, url);
          EXPECT_FALSE(url.empty());
          // An unchanged version shows that no lower versioned key was chosen, as that would have
          // overwritten it. The address came from an exact key or from the plain one.
          EXPECT_DOUBLE_EQ(versao, versaoQR);
        }
      }
    }
  }
}

TEST_F(TabelaEmbutida, HomologationAndProductionDiffer) {
  EXPECT_EQ(tabela.LerURLDeParams("NFCe", "SP", TTipoAmbiente::taHomologacao, "NfeAutorizacao", 4),
            "https://homologacao.nfce.fazenda.sp.gov.br/ws/NFeAutorizacao4.asmx");
  EXPECT_EQ(tabela.LerURLDeParams("NFCe", "SP", TTipoAmbiente::taHomologacao, "URL-QRCode", 2),
            "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode");
  EXPECT_EQ(tabela.LerURLDeParams("NFCe", "SP", TTipoAmbiente::taProducao, "URL-ConsultaNFCe", 2),
            "https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica");
  // A delegating state keeps its own QR-code address and sends to SVRS.
  EXPECT_EQ(tabela.LerURLDeParams("NFCe", "RJ", TTipoAmbiente::taProducao, "URL-QRCode", 2),
            "https://consultadfe.fazenda.rj.gov.br/consultaNFCe/QRCode");
  EXPECT_EQ(tabela.LerURLDeParams("NFCe", "RJ", TTipoAmbiente::taProducao, "NfeAutorizacao", 4),
            "https://nfce.svrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx");
}

TEST_F(TabelaEmbutida, EveryStateHasTheNFeServices) {
  for (TTipoAmbiente ambiente : {TTipoAmbiente::taProducao, TTipoAmbiente::taHomologacao}) {
    for (const char* uf : kUFs) {
      SCOPED_TRACE(uf);
      for (const char* servico : {"NfeStatusServico", "NfeAutorizacao", "NfeRetAutorizacao",
                                  "NfeConsultaProtocolo", "NfeInutilizacao", "RecepcaoEvento"}) {
        // This form returns only the URL, so the lower version that RecepcaoEvento may resolve to
        // is not visible here.
        std::string url = tabela.LerURLDeParams("NFe", uf, ambiente, servico, 4.00);
        EXPECT_EQ(url.rfind("https://", 0), 0u) << servico;
      }
    }
    // Authorities take the place of the state in the section name, as in NFe_SVC-AN_H.
    for (const char* autoridade : {"SVC-AN", "SVC-RS", "SVRS", "SVAN"}) {
      SCOPED_TRACE(autoridade);
      EXPECT_FALSE(
          tabela.LerURLDeParams("NFe", autoridade, ambiente, "NfeAutorizacao", 4.00).empty());
    }
    EXPECT_FALSE(tabela.LerURLDeParams("NFe", "AN", ambiente, "NFeDistribuicaoDFe", 1.01).empty());
  }
}

TEST_F(TabelaEmbutida, ContingencyForNFCeHasNoSection) {
  cfg.Geral().SetModeloDF(TModeloDF::moNFCe);
  cfg.Geral().VersaoDF = TVersaoDF::ve400;
  cfg.Geral().FormaEmissao = TTipoEmissao::teSVCAN;
  cfg.WebServices().Ambiente = TTipoAmbiente::taProducao;
  // Zero is no wish here: this overload takes the wished version from the configuration and uses
  // the argument for the result, 4.00 further down.
  double versao = 0;
  std::string url, servico, soap;
  try {
    tabela.LerServicoDeParams(cfg, "NfeAutorizacao", versao, url, servico, soap);
    ADD_FAILURE() << url;
  } catch (const EDFeException& e) {
    EXPECT_STREQ(e.what(), "Sessão \"NFCe_SVC-AN_P\", não encontrada no arquivo \"NFeServicos\"");
  }
  // The same form for NF-e goes to the contingency authority.
  cfg.Geral().SetModeloDF(TModeloDF::moNFe);
  // The emission form now overrides the state: the section is looked up under SVC-RS, which exists
  // for NF-e but not for NFC-e.
  cfg.Geral().FormaEmissao = TTipoEmissao::teSVCRS;
  tabela.LerServicoDeParams(cfg, "NfeAutorizacao", versao, url, servico, soap);
  EXPECT_EQ(url, "https://nfe.svrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx");
  EXPECT_DOUBLE_EQ(versao, 4.00);
  EXPECT_EQ(servico, "");  // no section names a WSDL or SOAP-action section
  EXPECT_EQ(soap, "");
}

TEST_F(TabelaEmbutida, ConfigurationChoosesSectionAndVersion) {
  cfg.Geral().SetModeloDF(TModeloDF::moNFCe);
  cfg.Geral().VersaoDF = TVersaoDF::ve400;
  cfg.WebServices().SetUF("MG");
  cfg.WebServices().Ambiente = TTipoAmbiente::taHomologacao;
  double versao = 0;
  std::string url, servico, soap;
  tabela.LerServicoDeParams(cfg, "RecepcaoEvento", versao, url, servico, soap);
  EXPECT_EQ(url, "https://hnfce.fazenda.mg.gov.br/nfce/services/NFeRecepcaoEvento4");
  // The wish comes from ve400, that is 4.00, and the key found is 1.00. Had the initial 0 been
  // used as the wish, a 1.00 key would have been too high.
  EXPECT_DOUBLE_EQ(versao, 1.00);
}

TEST_F(TabelaEmbutida, InventoryOfSections) {
  // Loads the table explicitly, because no lookup has run yet to do it before Ini() is inspected.
  tabela.LerParamsIni(true);
  const IniDocument& ini = tabela.Ini();
  // An exact count, so adding or removing a section in the built-in table requires changing this
  // number too.
  EXPECT_EQ(ini.SectionCount(), 126u);
  for (const char* s : {"WSDL_V4", "SOAP_V4", "WSDL_V4_SP", "SOAP_V4_SP", "NFCe_SVAN_P",
                        "NFCe_SVAN_H", "NFe_AN_P", "NFe_SVC-AN_H", "NFe_SVC-RS_P"}) {
    EXPECT_TRUE(ini.SectionExists(s)) << s;
  }
  // The contingency test above relies on NFCe_SVC-AN_P being absent; adding that section would
  // turn its expected error into a URL or another message.
  for (const char* s : {"NFCe_AN_P", "NFCe_SVC-AN_P", "NFCe_SVC-RS_H"}) {
    EXPECT_FALSE(ini.SectionExists(s)) << s;
  }
}

}  // namespace
}  // namespace balcao
