// balcao-cli nfe assinar / validar / verificar / qrcode / json, run as a
// user would, on a sale described in JSON.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/EntradaPadrao.h"
#include "cli/RunCli.h"

namespace balcao::teste {
namespace {

// Drives the `nfe` subcommands through RunCli and judges them by exit code, standard output and
// standard error. The fixture writes one sale as JSON into a temporary folder that also serves as
// BALCAO_HOME; tests that need a signed document first turn that JSON into XML with Assinar and
// feed the result to the next command. The exit codes form a contract: 0 for success, 1 for a
// document, file or key that is refused, 2 for a command line that is wrong. Secrets given to the
// program must not come back in its output or in the signed XML.
const std::string kShared = BALCAO_SHARED_DIR;
const std::string kPfx = kShared + "/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx";

// The emitter's CNPJ is the one the test certificate is named after. The amounts agree with each
// other: 2 x 6.25 = 12.50, repeated in the item, the totals and the payment. Numbers appear both
// as JSON numbers and as text, so both spellings are exercised. Some tests search this text for
// the date, the IE or natOp, so changing those values means changing the tests too.
const char* const kVenda = R"({
  "infNFe": {"Versao": 4.0},
  "Ide": {"cUF": 35, "cNF": 20304050, "natOp": "VENDA AO CONSUMIDOR", "modelo": 65,
          "serie": 1, "nNF": 7, "dEmi": "2024-03-15T10:30:00", "tpNF": "1", "idDest": "1",
          "cMunFG": 3550308, "tpImp": "4", "tpEmis": "1", "tpAmb": "2", "finNFe": "1",
          "indFinal": "1", "indPres": "1", "verProc": "Balcao"},
  "Emit": {"CNPJCPF": "06157250000116", "xNome": "LOJA DE TESTE LTDA", "IE": "110042490114",
           "CRT": "1",
           "EnderEmit": {"xLgr": "RUA DAS FLORES", "nro": "5", "xBairro": "CENTRO",
                         "cMun": 3550308, "xMun": "SAO PAULO", "UF": "SP", "CEP": 1001000}},
  "Dest": {"indIEDest": "9"},
  "Det": [{"Prod": {"nItem": 1, "cProd": "0001", "cEAN": "SEM GTIN", "xProd": "PAO",
                    "NCM": "19052090", "CFOP": "5102", "uCom": "UN", "qCom": "2",
                    "vUnCom": 6.25, "vProd": "12.50", "cEANTrib": "SEM GTIN", "uTrib": "UN",
                    "qTrib": "2", "vUnTrib": 6.25},
           "Imposto": {"ICMS": {"CSOSN": "102"}, "PIS": {"CST": "99"}, "COFINS": {"CST": "99"}}}],
  "Total": {"ICMSTot": {"vProd": "12.50", "vNF": "12.50"}},
  "Transp": {"modFrete": "9"},
  "pag": [{"tPag": "01", "vPag": "12.50"}]
})";

// GoogleTest builds a new fixture object for each test, so a test may overwrite the sale or leave
// files behind without affecting the next one.
class NfeComponenteCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    pasta =
        std::filesystem::temp_directory_path() / ("balcao-cli-nfe-" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    // The setting goes through the environment, so it must be in place before the first RunCli of
    // a test.
    setenv("BALCAO_HOME", pasta.c_str(), 1);
    json = (pasta / "venda.json").string();
    // The stream is a temporary: it is flushed and closed at the end of this statement, before any
    // command reads the file.
    std::ofstream(json) << kVenda;
  }
  void TearDown() override {
    unsetenv("BALCAO_HOME");
    std::filesystem::remove_all(pasta);
  }

  // Signs whatever the sale file holds at that moment and writes the XML to `saida`. It asserts
  // nothing itself, so each caller checks the exit code before using the file.
  CliResult Assinar(const std::string& saida) {
    return RunCli({"nfe", "assinar", json, "--pfx", kPfx, "--senha", "minhasenha", "--csc-id",
                   "000001", "--csc", "SEGREDO-DO-CSC", "-o", saida});
  }

  std::filesystem::path pasta;
  // Path of the sale file, not its text; a test changes the sale by writing to this path again.
  std::string json;
};

TEST_F(NfeComponenteCliTest, AssinaValidaVerificaEMostraOQRCode) {
  const std::string assinado = (pasta / "assinado.xml").string();
  const CliResult r = Assinar(assinado);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string xml = ReadAll(assinado);
  EXPECT_NE(xml.find("<infNFeSupl><qrCode>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("SEGREDO-DO-CSC"), std::string::npos);
  // Checks both streams in one comparison. When neither holds the password, each find gives npos
  // and the sum wraps to the same value as 2 * npos. A hit at position 5 in one stream would give
  // 5 + npos, which wraps to 4, and the test would fail.
  EXPECT_EQ(r.out.find("minhasenha") + r.err.find("minhasenha"), 2 * std::string::npos);

  // The signed file from the first step feeds this and the three commands after it, which is why a
  // failed signing stops the test with ASSERT while the later checks use EXPECT and go on.
  const CliResult validar = RunCli({"nfe", "validar", assinado, "--schemas", kShared + "/schemas"});
  EXPECT_EQ(validar.exitCode, 0) << validar.err;
  EXPECT_EQ(validar.out, "OK\n");

  const CliResult verificar = RunCli({"nfe", "verificar", assinado});
  EXPECT_EQ(verificar.exitCode, 0) << verificar.err;
  EXPECT_EQ(verificar.out, "OK\n");

  const CliResult qrcode = RunCli({"nfe", "qrcode", assinado});
  EXPECT_EQ(qrcode.exitCode, 0) << qrcode.err;
  // rfind with position 0 can match only at the very start, so this is a prefix test. The expected
  // address follows from the sale: tpAmb 2 is the test environment and cUF 35 is SP.
  EXPECT_EQ(qrcode.out.rfind("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=", 0), 0u)
      << qrcode.out;

  const CliResult comoJson = RunCli({"nfe", "json", assinado});
  EXPECT_EQ(comoJson.exitCode, 0) << comoJson.err;
  EXPECT_NE(comoJson.out.find("\"nNF\": 7"), std::string::npos) << comoJson.out;
}

// The program validates with the schema package it ships (data/schemas),
// copied into SCHEMAS beside it, without any folder from outside the project.
TEST_F(NfeComponenteCliTest, ValidaComOPacoteDeSchemasQueAcompanhaOPrograma) {
  const std::string assinado = (pasta / "assinado.xml").string();
  ASSERT_EQ(Assinar(assinado).exitCode, 0);

  const std::filesystem::path pacote =
      std::filesystem::path(BALCAO_SOURCE_DIR) / "data/schemas/PL_009_V4";
  const std::filesystem::path copia = std::filesystem::path(BALCAO_CLI).parent_path() / "SCHEMAS";
  // Counted so that an empty or nearly empty package folder cannot pass: the loop would then
  // compare little or nothing and still succeed.
  size_t arquivos = 0;
  for (const auto& e : std::filesystem::directory_iterator(pacote)) {
    ++arquivos;
    EXPECT_EQ(ReadAll((copia / e.path().filename()).string()), ReadAll(e.path().string()))
        << e.path().filename();
  }
  EXPECT_GT(arquivos, 100u);

  // Signing is already done at this point. With the variable gone and no --schemas given, the
  // program has to find SCHEMAS beside its own executable, the copy just compared file by file.
  unsetenv("BALCAO_HOME");  // the program folder is the executable's
  const CliResult validar = RunCli({"nfe", "validar", assinado});
  EXPECT_EQ(validar.exitCode, 0) << validar.err;
  EXPECT_EQ(validar.out, "OK\n");
}

// A processed document is already authorized: refused with a clear message,
// not a parser failure. Oversized or unreadable input and malformed JSON get
// our own messages, never a library's.
TEST_F(NfeComponenteCliTest, DocumentoAutorizadoEEntradasRuins) {
  const std::string proc = kShared + "/fixtures/xml/nfe_layout4_com_prot.xml";
  const CliResult assinar =
      RunCli({"nfe", "assinar", proc, "--pfx", kPfx, "--senha", "minhasenha"});
  EXPECT_EQ(assinar.exitCode, 1);
  EXPECT_NE(assinar.err.find("O documento já está autorizado (protocolo "), std::string::npos)
      << assinar.err;
  // This is the name of a libxml2 function; finding it would mean the library's own error had
  // reached the user.
  EXPECT_EQ(assinar.err.find("xmlParseDoc"), std::string::npos);

  // This device never ends and reports no useful size, so the limit has to take effect while
  // reading. The two commands have limits of their own: 64 MB for `json` and 16 MB for `gerar`,
  // and only the second message names the file.
  const CliResult zero = RunCli({"nfe", "json", "/dev/zero"});
  EXPECT_EQ(zero.exitCode, 1);
  EXPECT_EQ(zero.err, "O arquivo passa do tamanho máximo aceito (64 MB)\n");
  const CliResult gerarZero = RunCli({"nfe", "gerar", "/dev/zero"});
  EXPECT_EQ(gerarZero.exitCode, 1);
  EXPECT_EQ(gerarZero.err, "O arquivo /dev/zero passa do tamanho máximo aceito (16 MB)\n");

  // The path exists but is a folder, so a mere existence check would not be enough to produce this
  // message.
  const CliResult pastaComoArquivo = RunCli({"nfe", "json", pasta.string()});
  EXPECT_EQ(pastaComoArquivo.exitCode, 1);
  EXPECT_EQ(pastaComoArquivo.err, "Não foi possível ler o arquivo " + pasta.string() + "\n");

  const std::string ruim = (pasta / "ruim.json").string();
  // The text stops where the value of Ide should begin, a syntax error and not just a missing
  // field.
  std::ofstream(ruim) << "{\"Ide\": ";
  const CliResult jsonRuim = RunCli({"nfe", "gerar", ruim});
  EXPECT_EQ(jsonRuim.exitCode, 1);
  // The prefix nlohmann::json puts on its exception texts.
  EXPECT_EQ(jsonRuim.err.find("json.exception"), std::string::npos) << jsonRuim.err;
  EXPECT_NE(jsonRuim.err.find("JSON da NF-e mal formado"), std::string::npos) << jsonRuim.err;
}

TEST_F(NfeComponenteCliTest, FalhasSaemComCodigo1EMensagem) {
  const std::string assinado = (pasta / "assinado.xml").string();
  ASSERT_EQ(Assinar(assinado).exitCode, 0);
  std::string xml = ReadAll(assinado);
  // The 7 characters of the opening tag are replaced by the same tag plus an X, so the value
  // becomes "XVENDA AO CONSUMIDOR". The XML stays well formed and only the signed content differs,
  // so the failure comes from the signature check and not from the parser.
  xml.replace(xml.find("<natOp>"), 7, "<natOp>X");
  const std::string alterado = (pasta / "alterado.xml").string();
  std::ofstream(alterado, std::ios::binary) << xml;

  const CliResult verificar = RunCli({"nfe", "verificar", alterado});
  EXPECT_EQ(verificar.exitCode, 1);
  EXPECT_NE(verificar.err.find("Falha na validação da assinatura da nota: 7"), std::string::npos)
      << verificar.err;

  // The sale is modelo 65, an NFC-e, whose QR code needs the CSC; the same command with --csc-id
  // and --csc succeeds in Assinar.
  const CliResult semCSC = RunCli({"nfe", "assinar", json, "--pfx", kPfx, "--senha", "minhasenha"});
  EXPECT_EQ(semCSC.exitCode, 1);
  EXPECT_NE(semCSC.err.find("CSC não informado"), std::string::npos) << semCSC.err;

  // Whatever the message says about the certificate, it must not repeat the password that was
  // tried.
  const CliResult senhaErrada =
      RunCli({"nfe", "assinar", json, "--pfx", kPfx, "--senha", "outra-senha-secreta"});
  EXPECT_EQ(senhaErrada.exitCode, 1);
  EXPECT_EQ(senhaErrada.err.find("outra-senha-secreta"), std::string::npos) << senhaErrada.err;

  // The folder exists and holds the sale and the XML files of this test, but no schema, so the
  // message is about the missing schemas and not about the path.
  const CliResult semSchema = RunCli({"nfe", "validar", assinado, "--schemas", pasta.string()});
  EXPECT_EQ(semSchema.exitCode, 1);
  EXPECT_NE(semSchema.err.find("Nenhum arquivo de Schema encontrado"), std::string::npos);
}

// The password and the CSC may come from standard input or an environment
// variable instead of the process list; the document signed is the same.
TEST_F(NfeComponenteCliTest, SenhaECSCForaDaLinhaDeComando) {
  const std::string referencia = (pasta / "referencia.xml").string();
  ASSERT_EQ(Assinar(referencia).exitCode, 0);
  const std::string esperado = ReadAll(referencia);
  // An empty reference would make the comparisons below meaningless, so the test stops here.
  ASSERT_FALSE(esperado.empty());
  setenv("BALCAO_TESTE_SENHA", "minhasenha", 1);
  setenv("BALCAO_TESTE_CSC", "SEGREDO-DO-CSC", 1);
  setenv("BALCAO_TESTE_OUTRO_CSC", "OUTRO-CSC", 1);

  // `senha` and `csc` are option and value pairs, `entrada` is what the program receives on
  // standard input, and `mesmoDocumento` says whether the result must equal the reference.
  struct Caso {
    std::vector<std::string> senha;
    std::vector<std::string> csc;
    std::string entrada;
    bool mesmoDocumento;
  };
  // The first and third cases end the typed password with \n and with \r\n: neither ending may
  // count as part of it, or the certificate would not open.
  const Caso casos[] = {
      {{"--senha", "-"}, {"--csc", "SEGREDO-DO-CSC"}, "minhasenha\n", true},
      {{"--senha-env", "BALCAO_TESTE_SENHA"}, {"--csc-env", "BALCAO_TESTE_CSC"}, "", true},
      {{"--senha", "-"}, {"--csc-env", "BALCAO_TESTE_CSC"}, "minhasenha\r\n", true},
      // Another CSC gives another QR code: the variable is really read.
      {{"--senha", "minhasenha"}, {"--csc-env", "BALCAO_TESTE_OUTRO_CSC"}, "", false},
  };
  for (const Caso& caso : casos) {
    const std::string saida = (pasta / "assinado.xml").string();
    // Every case writes to the same path. Without this, a run that wrote nothing could pass on the
    // file of the case before.
    std::filesystem::remove(saida);
    std::vector<std::string> args = {"nfe", "assinar", json, "--pfx", kPfx, "--csc-id", "000001"};
    args.insert(args.end(), caso.senha.begin(), caso.senha.end());
    args.insert(args.end(), caso.csc.begin(), caso.csc.end());
    args.insert(args.end(), {"-o", saida});
    const CliResult r = RunCliComEntrada(args, caso.entrada);
    SCOPED_TRACE(caso.senha[1] + " " + caso.csc[1]);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string xml = ReadAll(saida);
    // Compares two booleans, so the last case fails if the documents are equal. Byte equality is
    // possible because the sale fixes its own date and cNF, leaving nothing that varies between
    // runs.
    EXPECT_EQ(xml == esperado, caso.mesmoDocumento) << xml;
    EXPECT_NE(xml.find("<infNFeSupl><qrCode>"), std::string::npos) << xml;
    // Both CSC values used here end in "-CSC", so one search covers them.
    EXPECT_EQ(xml.find("-CSC"), std::string::npos);  // neither secret token
  }

  // The variables belong to the whole process and would otherwise still be set for tests that run
  // later in it.
  unsetenv("BALCAO_TESTE_SENHA");
  unsetenv("BALCAO_TESTE_CSC");
  unsetenv("BALCAO_TESTE_OUTRO_CSC");
}

TEST_F(NfeComponenteCliTest, OpcoesDeSenhaECSCErradasSaoErroDeUso) {
  // Makes sure the name is undefined even if the shell that started the tests exported it.
  unsetenv("BALCAO_TESTE_NAO_DEFINIDA");
  // In the second case BALCAO_TESTE_CSC is not set by this test, yet the conflict between --csc
  // and --csc-env is what must be reported, so that check comes before the variable is read. The
  // last case gives "-" with an empty standard input.
  const struct {
    std::vector<std::string> opcoes;
    std::string entrada;
    std::string mensagem;
  } casos[] = {
      {{"--csc", "SEGREDO"}, "", "opção obrigatória ausente: --senha"},
      {{"--senha", "minhasenha", "--csc", "A", "--csc-env", "BALCAO_TESTE_CSC"},
       "",
       "use --csc ou --csc-env, não os dois"},
      {{"--senha", "minhasenha", "--csc-env", "BALCAO_TESTE_NAO_DEFINIDA"},
       "",
       "variável de ambiente não definida: BALCAO_TESTE_NAO_DEFINIDA"},
      {{"--senha", "-", "--csc", "SEGREDO"}, "", "nenhuma senha na entrada padrão"},
  };
  for (const auto& caso : casos) {
    std::vector<std::string> args = {"nfe", "assinar", json, "--pfx", kPfx};
    args.insert(args.end(), caso.opcoes.begin(), caso.opcoes.end());
    const CliResult r = RunCliComEntrada(args, caso.entrada);
    EXPECT_EQ(r.exitCode, 2) << caso.mensagem << "\n" << r.err;
    EXPECT_NE(r.err.find(caso.mensagem), std::string::npos) << r.err;
    // This text belongs to the usage help, which has to accompany the specific message.
    EXPECT_NE(r.err.find("--csc-env VARIAVEL"), std::string::npos) << r.err;
  }
}

// The business-rule check: the sale issued now passes; the same sale dated
// 2024 is late for an NFC-e (704), and a wrong emitter IE adds 209.
TEST_F(NfeComponenteCliTest, RegrasDeNegocioImprimemAsMensagensESaemCom1) {
  // The fixed date lies in the past for good, so this result does not depend on the day the test
  // runs. Rejections go to standard output, as the result of the command.
  const CliResult atrasada = RunCli({"nfe", "regras", json});
  EXPECT_EQ(atrasada.exitCode, 1) << atrasada.err;
  EXPECT_EQ(atrasada.out,
            "Erro(s) nas Regras de negócios da nota: 7\n"
            "704-Rejeição: NFC-e com Data-Hora de emissão atrasada\n");

  char agora[32];
  const std::time_t t = std::time(nullptr);
  std::strftime(agora, sizeof agora, "%Y-%m-%dT%H:%M:%S", std::localtime(&t));
  std::string venda = kVenda;
  // Both texts are 19 characters long, in the same local form without an offset.
  venda.replace(venda.find("2024-03-15T10:30:00"), 19, agora);
  std::ofstream(json) << venda;
  const CliResult ok = RunCli({"nfe", "regras", json});
  EXPECT_EQ(ok.exitCode, 0) << ok.out << ok.err;
  EXPECT_EQ(ok.out, "OK\n");
  // The same sale stored as XML is judged as it is.
  const std::string xml = (pasta / "venda.xml").string();
  ASSERT_EQ(RunCli({"nfe", "gerar", json, "-o", xml}).exitCode, 0);
  const CliResult okXml = RunCli({"nfe", "regras", xml});
  EXPECT_EQ(okXml.exitCode, 0) << okXml.out << okXml.err;
  // Sent to another state's service.
  const CliResult pr = RunCli({"nfe", "regras", json, "--uf", "PR"});
  EXPECT_EQ(pr.exitCode, 1);
  EXPECT_NE(pr.out.find("226-Rejeição: Código da UF do Emitente diverge da UF autorizadora"),
            std::string::npos)
      << pr.out;

  // The last digit is a check digit: the weighted sum of the first eleven is 125, which leaves 4
  // when divided by 11, so 5 is wrong. `venda` still carries the current date, which is why 209
  // appears alone, without 704.
  venda.replace(venda.find("110042490114"), 12, "110042490115");
  std::ofstream(json) << venda;
  const CliResult ie = RunCli({"nfe", "regras", json});
  EXPECT_EQ(ie.exitCode, 1);
  EXPECT_EQ(ie.out,
            "Erro(s) nas Regras de negócios da nota: 7\n"
            "209-Rejeição: IE do emitente inválida \n");

  // An unknown state and a missing file are errors of the command line, hence 2 and not the 1 of a
  // rejected sale.
  EXPECT_EQ(RunCli({"nfe", "regras", json, "--uf", "ZZ"}).exitCode, 2);
  EXPECT_EQ(RunCli({"nfe", "regras"}).exitCode, 2);
}

}  // namespace
}  // namespace balcao::teste
