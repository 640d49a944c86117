// QR code 3.00 judged by sefaz-sim (with the schema package that knows it):
// online codes and offline codes signed by balcao-cli with the document's
// certificate are authorized, to an anonymous consumer and to a CNPJ; an
// offline signature that does not verify gets 583, a parameter unlike the
// document 397 naming it; a code of the wrong shape (a signature where none
// belongs, none where one must be, one that is not Base64) fails the schema.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "simulador/support/SimuladorTeste.h"
#include "tests/support/PacoteQRCode300.h"

namespace balcao::teste {
namespace {

// The text of the document's qrCode (written in a CDATA section or not).
std::string QRCode(const std::string& nfe) {
  std::smatch m;
  if (!std::regex_search(nfe, m, std::regex("<qrCode>(<!\\[CDATA\\[)?([^<\\]]*)"))) return {};
  return m[2].str();
}

std::string TrocarQRCode(const std::string& nfe, const std::string& novo) {
  std::string r = nfe;
  const std::string atual = QRCode(nfe);
  r.replace(r.find(atual), atual.size(), novo);
  return r;
}

class QRCode300Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    servidor = new ProcessoSimulador({"--esquemas", PastaPacoteQRCode300()});
    arquivos = new PastaTemporaria();
  }
  static void TearDownTestSuite() {
    delete servidor;
    delete arquivos;
  }
  static std::string Assinada(int nNF, bool offline, const std::string& dest = "") {
    OpcoesNFCe opcoes;
    opcoes.qrCode300 = true;
    opcoes.offline = offline;
    opcoes.dest = dest;
    return NFCeAssinadaPeloCli(nNF, "2030405" + std::to_string(nNF % 10), arquivos->Caminho(), 1,
                               opcoes);
  }
  // The retEnviNFe of a synchronous lot of one document.
  static std::string Lote(const std::string& nfe) {
    ClienteHttps cliente(servidor->Porta(), servidor->ArquivoCA(), &Identidades::Todas().icp);
    const RespostaHttp r =
        cliente.Post(Caminho("NFeAutorizacao4"), Envelope("NFeAutorizacao4", EnviNFe({nfe}, true)));
    EXPECT_EQ(r.status, 200) << r.corpo;
    return ElementoInteiro(r.corpo, "retEnviNFe");
  }
  // Its protNFe, the lot processed.
  static std::string Protocolo(const std::string& nfe) {
    const std::string ret = Lote(nfe);
    EXPECT_EQ(Campo(ret, "cStat"), "104") << ret;
    return ElementoInteiro(ret, "protNFe");
  }
  static inline ProcessoSimulador* servidor = nullptr;
  static inline PastaTemporaria* arquivos = nullptr;
};

TEST_F(QRCode300Test, OnlineEOfflineAssinadoPeloCertificadoAutorizados) {
  struct Caso {
    const char* nome;
    int nNF;
    bool offline;
    const char* dest;
    const char* forma;  // what follows the key in the code
  };
  const Caso casos[] = {
      {"online", 401, false, "", R"(\|3\|2)"},
      {"offline, consumidor anônimo", 402, true, "",
       R"(\|3\|2\|[0-9]{2}\|12\.50\|\|\|[A-Za-z0-9+/]{342}==)"},
      {"offline, CNPJ do destinatário", 403, true,
       R"({"CNPJCPF": "11222333000181", "indIEDest": "9",
           "xNome": "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"})",
       R"(\|3\|2\|[0-9]{2}\|12\.50\|1\|11222333000181\|[A-Za-z0-9+/]{342}==)"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const std::string nfe = Assinada(c.nNF, c.offline, c.dest);
    EXPECT_TRUE(std::regex_match(QRCode(nfe),
                                 std::regex(R"(https://.*\?p=[0-9]{44})" + std::string(c.forma))))
        << QRCode(nfe);
    const std::string prot = Protocolo(nfe);
    EXPECT_EQ(Campo(prot, "cStat"), "100") << prot;
  }
}

TEST_F(QRCode300Test, AssinaturaOuParametroQueNaoConfereRecusados) {
  const std::string nfe = Assinada(410, true, R"({"CNPJCPF": "52998224725", "indIEDest": "9"})");
  const std::string qr = QRCode(nfe);
  const std::string dia = Campo(nfe, "dhEmi").substr(8, 2);
  const std::string outroDia = dia == "01" ? "02" : "01";
  auto trocar = [&qr](const std::string& de, const std::string& para) {
    std::string r = qr;
    const auto p = r.find(de, r.find("?p="));
    if (p != std::string::npos) r.replace(p, de.size(), para);
    return r;
  };
  std::string outraAssinatura = qr;
  char& letra = outraAssinatura[outraAssinatura.size() - 10];
  letra = letra == 'A' ? 'B' : 'A';
  const std::string divergente =
      "Rejeição: Parâmetro do QR-Code divergente da Nota Fiscal: [Nome do parâmetro do QR Code: ";
  struct Caso {
    const char* nome;
    std::string qrCode;
    const char* cStat;
    std::string xMotivo;
  };
  const Caso casos[] = {
      {"assinatura alterada", outraAssinatura, "583",
       "Rejeição: Valor da assinatura do qrCode difere do valor calculado"},
      {"valor", trocar("|12.50|", "|12.51|"), "397", divergente + "vNF]"},
      {"dia", trocar("|" + dia + "|12.50|", "|" + outroDia + "|12.50|"), "397", divergente + "dd]"},
      {"tipo do destinatário", trocar("|2|52998224725|", "|1|52998224725|"), "397",
       divergente + "tp_idDest]"},
      {"documento do destinatário", trocar("|52998224725|", "|11144477735|"), "397",
       divergente + "cDest]"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    ASSERT_NE(c.qrCode, qr);
    const std::string prot = Protocolo(TrocarQRCode(nfe, c.qrCode));
    EXPECT_EQ(Campo(prot, "cStat"), c.cStat) << prot;
    EXPECT_EQ(Campo(prot, "xMotivo"), c.xMotivo);
  }
  // The document as signed passes: the rejections came from the changes.
  EXPECT_EQ(Campo(Protocolo(nfe), "cStat"), "100");

  // Codes of the wrong shape never reach these checks: the schema refuses the lot.
  const std::string online = Assinada(411, false);
  const std::string assinatura = qr.substr(qr.rfind('|') + 1);
  const std::pair<const char*, std::string> forma[] = {
      {"online com assinatura", QRCode(online) + "|" + dia + "|12.50|||" + assinatura},
      {"offline sem assinatura", qr.substr(0, qr.find("|3|2|") + 4)},
      {"assinatura fora do Base64", qr.substr(0, qr.rfind('|') + 1) + "@@@@"},
  };
  for (const auto& [nome, qrCode] : forma) {
    SCOPED_TRACE(nome);
    const std::string ret =
        Lote(TrocarQRCode(std::string(nome).rfind("online", 0) == 0 ? online : nfe, qrCode));
    EXPECT_EQ(Campo(ret, "cStat"), "225") << ret;
    EXPECT_NE(Campo(ret, "xMotivo").find("qrCode"), std::string::npos) << ret;
  }
  EXPECT_EQ(Campo(Protocolo(online), "cStat"), "100");
}

}  // namespace
}  // namespace balcao::teste
