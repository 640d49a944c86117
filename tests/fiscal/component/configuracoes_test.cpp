// Settings of the configuration tree: defaults, setter rules, backend
// presets and the forwarding of settings to the security facade.
#include "fiscal/component/Configuracoes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/AmbienteTeste.h"

namespace balcao {
namespace {

using teste::DonoComFacade;
using teste::PastaPrograma;

// Drives the configuration tree through its setters and reads back what it stored, first with no
// owner and then with one that holds a security facade. Setters normalise or refuse their input
// before storing it, and the three backend choices are kept in step with the preset that names
// them. With an owner, a changed value is also handed to the facade, which the tests read directly
// to see what arrived. Assign uses the same setters, so copying into an owned tree updates its
// facade too.
TEST(Configuracoes, DefaultsOfTheNFeTree) {
  TConfiguracoesNFe cfg(nullptr);
  EXPECT_EQ(cfg.SessaoIni, "NFe");
  EXPECT_EQ(cfg.Geral().Name, "GeralConf");
  EXPECT_EQ(cfg.WebServices().Name, "WebServicesConf");
  EXPECT_EQ(cfg.Certificados().Name, "CertificadosConf");
  EXPECT_EQ(cfg.Arquivos().Name, "ArquivosConf");

  const TGeralConfNFe& g = cfg.Geral();
  EXPECT_EQ(g.SSLLib(), TSSLLib::libNone);
  EXPECT_EQ(g.FormaEmissao, TTipoEmissao::teNormal);
  EXPECT_EQ(g.FormaEmissaoCodigo(), 1);
  EXPECT_TRUE(g.Salvar);
  EXPECT_TRUE(g.ValidarDigest);
  EXPECT_EQ(g.FormatoAlerta(), "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
  EXPECT_EQ(g.ModeloDF(), TModeloDF::moNFe);
  EXPECT_EQ(g.ModeloDFCodigo(), 55);
  EXPECT_EQ(g.VersaoDF, TVersaoDF::ve310);
  EXPECT_EQ(g.VersaoQRCode, TVersaoQrCode::veqr000);
  EXPECT_EQ(g.IdCSC(), "");

  const TWebServicesConf& w = cfg.WebServices();
  EXPECT_EQ(w.UF(), "SP");
  EXPECT_EQ(w.UFCodigo(), 35);
  EXPECT_EQ(w.Ambiente, TTipoAmbiente::taHomologacao);
  EXPECT_EQ(w.AmbienteCodigo(), 2);
  EXPECT_EQ(w.Tentativas(), 5);
  EXPECT_EQ(w.IntervaloTentativas(), 1000u);
  EXPECT_EQ(w.TimeOut(), 5000);
  EXPECT_EQ(w.SSLType(), TSSLType::LT_all);
  EXPECT_EQ(w.QuebradeLinha, "|");
  EXPECT_EQ(w.ResourceName, "NFeServicos");
  EXPECT_TRUE(cfg.Certificados().VerificarValidade);

  // The base tree keeps the family-neutral resource name.
  TConfiguracoes base(nullptr);
  EXPECT_EQ(base.WebServices().ResourceName, "DFeServicos");
  EXPECT_EQ(base.SessaoIni, "");
  // A null cast shows that the base tree builds a general section that is not the NFe one, so code
  // holding a TConfiguracoes cannot count on NFe fields such as the CSC.
  EXPECT_EQ(dynamic_cast<TGeralConfNFe*>(&base.Geral()), nullptr);
}

TEST(Configuracoes, BackendPresetsAndRecalculation) {
  TConfiguracoesNFe cfg(nullptr);
  TGeralConf& g = cfg.Geral();

  // One row ties a preset to the three separate choices it stands for: cryptography, HTTP and XML
  // signing.
  struct Preset {
    TSSLLib lib;
    TSSLCryptLib crypt;
    TSSLHttpLib http;
    TSSLXmlSignLib xml;
  };
  // The libNone row has to stay last: it leaves the three choices empty, which is the starting
  // point of the step-by-step part after the loop.
  const Preset presets[] = {
      {TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL, TSSLHttpLib::httpOpenSSL,
       TSSLXmlSignLib::xsXmlSec},
      {TSSLLib::libCapicom, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpWinINet,
       TSSLXmlSignLib::xsMsXmlCapicom},
      {TSSLLib::libCapicomIndy, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpIndy,
       TSSLXmlSignLib::xsMsXmlCapicom},
      {TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp,
       TSSLXmlSignLib::xsLibXml2},
      {TSSLLib::libNone, TSSLCryptLib::cryNone, TSSLHttpLib::httpNone, TSSLXmlSignLib::xsNone},
  };
  for (const Preset& p : presets) {
    SCOPED_TRACE(static_cast<int>(p.lib));
    g.SetSSLLib(p.lib);
    EXPECT_EQ(g.SSLLib(), p.lib);
    EXPECT_EQ(g.SSLCryptLib(), p.crypt);
    EXPECT_EQ(g.SSLHttpLib(), p.http);
    EXPECT_EQ(g.SSLXmlSignLib(), p.xml);
  }

  // One by one, the choices end on the matching preset.
  g.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
  // After the loop the triple is none/none/none, so changing the cryptography alone gives
  // OpenSSL/none/none. No preset has that triple, and the setter recalculates the library to
  // libCustom.
  EXPECT_EQ(g.SSLLib(), TSSLLib::libCustom);
  g.SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
  g.SetSSLXmlSignLib(TSSLXmlSignLib::xsXmlSec);
  // The third setter completes OpenSSL/OpenSSL/XmlSec, so the library goes from libCustom back to
  // the preset without SetSSLLib being called.
  EXPECT_EQ(g.SSLLib(), TSSLLib::libOpenSSL);

  // libCustom keeps the choices; the Windows triple of the shop reads libCustom.
  g.SetSSLLib(TSSLLib::libCustom);
  EXPECT_EQ(g.SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
  g.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  g.SetSSLHttpLib(TSSLHttpLib::httpWinHttp);
  g.SetSSLXmlSignLib(TSSLXmlSignLib::xsMsXml);
  // WinCrypt and WinHttp agree with the libWinCrypt preset, but that preset signs with xsLibXml2
  // and here the signer is xsMsXml. One differing part is enough to make it custom.
  EXPECT_EQ(g.SSLLib(), TSSLLib::libCustom);
}

TEST(Configuracoes, SetterRules) {
  TConfiguracoesNFe cfg(nullptr);
  TGeralConfNFe& g = cfg.Geral();
  TWebServicesConf& w = cfg.WebServices();

  struct CasoCSC {
    const char* dado;
    const char* guardado;
  };
  // The id is always six characters. Text that reads as a number is padded on the left, so "-5"
  // becomes "0000-5". Text that does not, such as "12x" or an empty one, counts as zero. Seven
  // digits are cut to the first six, so "1234567" gives "123456".
  const CasoCSC ids[] = {{"12", "000012"},  {"abc", "000000"}, {"1234567", "123456"},
                         {"1", "000001"},   {"-5", "0000-5"},  {" 7", "000007"},
                         {"12x", "000000"}, {"", "000000"},    {"000003", "000003"}};
  for (const CasoCSC& c : ids) {
    g.SetIdCSC(c.dado);
    EXPECT_EQ(g.IdCSC(), c.guardado) << c.dado;
  }
  // Blanks and tabs at both ends are dropped, as a pasted code may carry them and they would
  // change the hash computed from it.
  g.SetCSC("  segredo-do-contribuinte \t");
  EXPECT_EQ(g.CSC(), "segredo-do-contribuinte");

  g.SetModeloDF(TModeloDF::moNFCe);
  EXPECT_EQ(g.ModeloDFCodigo(), 65);
  g.FormaEmissao = TTipoEmissao::teSVCAN;
  EXPECT_EQ(g.FormaEmissaoCodigo(), 6);

  struct CasoFormato {
    const char* dado;
    bool mantido;
  };
  // A format needs at least one of the markers, spelled in capitals. A refused one brings back the
  // default and not the previous format: "sem marcador" comes right after an accepted format, so
  // keeping the old value would fail here.
  const CasoFormato formatos[] = {
      {"%MSG%", true},         {"[%TAG%]", true}, {"Erro: %DESCRICAO%", true},
      {"sem marcador", false}, {"", false},       {"%msg%", false}};
  for (const CasoFormato& c : formatos) {
    g.SetFormatoAlerta(c.dado);
    EXPECT_EQ(g.FormatoAlerta(), c.mantido ? c.dado : TGeralConf::kFormatoAlertaPadrao) << c.dado;
  }

  // UF: exact abbreviations only; anything else keeps the last good one.
  struct CasoUF {
    const char* dado;
    const char* uf;
    int codigo;
  };
  // The rows run on one object and depend on their order. RJ stays through the four refused values
  // after it, then TO replaces it, and "SP " with its trailing blank leaves TO and 17. The
  // abbreviation and the code have to change together.
  const CasoUF ufs[] = {{"RJ", "RJ", 33}, {"rj", "RJ", 33}, {"XX", "RJ", 33}, {"", "RJ", 33},
                        {"EX", "RJ", 33}, {"TO", "TO", 17}, {"SP ", "TO", 17}};
  for (const CasoUF& c : ufs) {
    w.SetUF(c.dado);
    EXPECT_EQ(w.UF(), c.uf) << c.dado;
    EXPECT_EQ(w.UFCodigo(), c.codigo) << c.dado;
  }

  struct CasoInt {
    int dado;
    int tentativas;
    unsigned intervalo;
  };
  // Zero or fewer attempts become 5, while the interval has a floor of 1000. So 9 is kept as the
  // number of attempts but raised to 1000 as the interval, and 1001 passes both unchanged.
  const CasoInt limites[] = {{0, 5, 1000},       {-3, 5, 1000},      {1, 1, 1000},
                             {1000, 1000, 1000}, {1001, 1001, 1001}, {9, 9, 1000}};
  for (const CasoInt& c : limites) {
    w.SetTentativas(c.dado);
    // The clamp comes before the cast, since -3 converted to unsigned would be a huge interval,
    // far above the floor that this row is meant to test.
    w.SetIntervaloTentativas(static_cast<unsigned>(std::max(c.dado, 0)));
    EXPECT_EQ(w.Tentativas(), c.tentativas) << c.dado;
    EXPECT_EQ(w.IntervaloTentativas(), c.intervalo) << c.dado;
  }

  w.Ambiente = TTipoAmbiente::taProducao;
  EXPECT_EQ(w.AmbienteCodigo(), 1);

  TCertificadosConf& c = cfg.Certificados();
  // Blanks are removed inside as well as at the ends, and letters are raised to capitals, so a
  // serial number copied from a certificate viewer compares equal to the plain form.
  c.SetNumeroSerie(" 0a 1b2C ");
  EXPECT_EQ(c.NumeroSerie(), "0A1B2C");
  // Unlike the serial number, the password keeps its inner blank, and an empty one replaces the
  // old value instead of being ignored.
  c.SetSenha("minha senha");
  EXPECT_EQ(c.Senha(), "minha senha");
  c.SetSenha("");
  EXPECT_EQ(c.Senha(), "");
}

TEST(Configuracoes, SettingsAreForwardedToTheFacade) {
  DonoComFacade dono;
  TConfiguracoesNFe cfg(&dono);
  TDFeSSL& ssl = dono.SSL;

  // The preset reaches the facade as its three parts, so each of them is checked by itself.
  cfg.Geral().SetSSLLib(TSSLLib::libOpenSSL);
  EXPECT_EQ(ssl.SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
  EXPECT_EQ(ssl.SSLHttpLib(), TSSLHttpLib::httpOpenSSL);
  EXPECT_EQ(ssl.SSLXmlSignLib(), TSSLXmlSignLib::xsXmlSec);
  // The shop's Windows choices reach the facade as they are; the facade
  // puts its portable backends behind them.
  cfg.Geral().SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  EXPECT_EQ(ssl.SSLCryptLib(), TSSLCryptLib::cryWinCrypt);

  TWebServicesConf& w = cfg.WebServices();
  w.SetProxyHost("proxy.loja");
  w.SetProxyPort("3128");
  w.SetProxyUser("caixa");
  w.SetProxyPass("segredo");
  w.SetTimeOut(15000);
  w.SetTimeOutPorThread(true);
  w.SetSSLType(TSSLType::LT_TLSv1_2);
  w.SetPastaCertificadosRaiz("/etc/balcao/raizes");
  EXPECT_EQ(ssl.ProxyHost, "proxy.loja");
  EXPECT_EQ(ssl.ProxyPort, "3128");
  EXPECT_EQ(ssl.ProxyUser, "caixa");
  EXPECT_EQ(ssl.ProxyPass, "segredo");
  EXPECT_EQ(ssl.TimeOut, 15000);
  EXPECT_TRUE(ssl.TimeOutPorThread);
  EXPECT_EQ(ssl.SSLType, TSSLType::LT_TLSv1_2);
  EXPECT_EQ(ssl.PastaCertificadosRaiz, "/etc/balcao/raizes");

  TCertificadosConf& c = cfg.Certificados();
  c.SetArquivoPFX("/certs/loja.pfx");
  EXPECT_EQ(ssl.ArquivoPFX(), "/certs/loja.pfx");
  // The length is given because the third byte is zero. Without it the string would end after two
  // bytes and the test would not show that binary data passes through whole.
  c.SetDadosPFX(std::string("\x30\x82\x00\x01", 4));
  EXPECT_EQ(ssl.DadosPFX(), std::string("\x30\x82\x00\x01", 4));
  // The facade receives the normalised serial number, not the text given to the setter.
  c.SetNumeroSerie("ab cd 01");
  EXPECT_EQ(ssl.NumeroSerie(), "ABCD01");
  c.SetSenha("minhasenha");
  EXPECT_EQ(ssl.Senha(), "minhasenha");
}

TEST(Configuracoes, ForwardingHappensOnlyOnChange) {
  DonoComFacade dono;
  TConfiguracoesNFe cfg(&dono);
  TDFeSSL& ssl = dono.SSL;
  TWebServicesConf& w = cfg.WebServices();
  TCertificadosConf& c = cfg.Certificados();

  // These first calls store the values in the tree and forward them, so the repeated calls further
  // down find nothing changed.
  w.SetProxyHost("proxy.loja");
  c.SetSenha("minhasenha");
  c.SetNumeroSerie("ABCD01");
  // Someone changes the facade directly; giving the tree its own values
  // again must not overwrite that.
  ssl.ProxyHost = "outro";
  ssl.SetSenha("outra");
  ssl.SetNumeroSerie("FFFF");
  // A setter compares with the value the tree holds, not with the facade's. The tree still has
  // "proxy.loja", so the call ends without touching "outro".
  w.SetProxyHost("proxy.loja");
  c.SetSenha("minhasenha");
  c.SetNumeroSerie("ABCD01");
  EXPECT_EQ(ssl.ProxyHost, "outro");
  EXPECT_EQ(ssl.Senha(), "outra");
  EXPECT_EQ(ssl.NumeroSerie(), "FFFF");
  // A real change is forwarded.
  w.SetProxyHost("proxy2");
  EXPECT_EQ(ssl.ProxyHost, "proxy2");
}

TEST(Configuracoes, WithoutOwnerNothingIsForwarded) {
  // This owner is not connected to the tree. Its facade is a control that has to keep its
  // defaults: 5000, no certificate path and no cryptography.
  DonoComFacade dono;
  TConfiguracoesNFe cfg(nullptr);
  cfg.WebServices().SetTimeOut(1234);
  cfg.Certificados().SetArquivoPFX("/x.pfx");
  cfg.Geral().SetSSLLib(TSSLLib::libOpenSSL);
  EXPECT_EQ(cfg.WebServices().TimeOut(), 1234);
  EXPECT_EQ(dono.SSL.TimeOut, 5000);
  EXPECT_EQ(dono.SSL.ArquivoPFX(), "");
  EXPECT_EQ(dono.SSL.SSLCryptLib(), TSSLCryptLib::cryNone);
}

TEST(Configuracoes, AssignCopiesThroughTheSetters) {
  PastaPrograma pasta;
  TConfiguracoesNFe origem(nullptr);
  origem.Geral().SetSSLLib(TSSLLib::libOpenSSL);
  origem.Geral().SetModeloDF(TModeloDF::moNFCe);
  origem.Geral().VersaoDF = TVersaoDF::ve400;
  origem.Geral().SetIdCSC("2");
  origem.Geral().SetCSC("CSC-1");
  origem.WebServices().SetUF("PR");
  origem.WebServices().SetTimeOut(9000);
  origem.WebServices().AguardarConsultaRet = 15000;
  origem.Certificados().SetSenha("minhasenha");
  origem.Certificados().SetNumeroSerie("0102");
  // Only the day flag is set on the source, yet the copy is later expected to separate by month as
  // well, since day folders lie inside month folders.
  origem.Arquivos().SetSepararPorDia(true);
  origem.Arquivos().PathNFe = "/docs/nfe";
  origem.Arquivos().OrdenacaoPath.Add(TTagOrdenacaoPath::opLiteral);

  DonoComFacade dono;
  TConfiguracoesNFe destino(&dono);
  // The target has an owner and the source has none, so whatever reaches this facade can come only
  // from the copy.
  destino.Assign(origem);

  EXPECT_EQ(destino.Geral().SSLLib(), TSSLLib::libOpenSSL);
  EXPECT_EQ(destino.Geral().ModeloDFCodigo(), 65);
  EXPECT_EQ(destino.Geral().VersaoDF, TVersaoDF::ve400);
  // The source already holds the padded "000002". Running it through the setter again leaves it as
  // it is, which a copy through setters depends on.
  EXPECT_EQ(destino.Geral().IdCSC(), "000002");
  EXPECT_EQ(destino.Geral().CSC(), "CSC-1");
  EXPECT_EQ(destino.WebServices().UF(), "PR");
  EXPECT_EQ(destino.WebServices().UFCodigo(), 41);
  EXPECT_EQ(destino.WebServices().AguardarConsultaRet, 15000);
  EXPECT_EQ(destino.Certificados().Senha(), "minhasenha");
  EXPECT_TRUE(destino.Arquivos().SepararPorMes());
  EXPECT_EQ(destino.Arquivos().PathNFe, "/docs/nfe");
  ASSERT_EQ(destino.Arquivos().OrdenacaoPath.Count(), 1);
  // The copy went through the forwarding setters.
  EXPECT_EQ(dono.SSL.SSLHttpLib(), TSSLHttpLib::httpOpenSSL);
  EXPECT_EQ(dono.SSL.TimeOut, 9000);
  EXPECT_EQ(dono.SSL.Senha(), "minhasenha");
  EXPECT_EQ(dono.SSL.NumeroSerie(), "0102");
}

}  // namespace
}  // namespace balcao
