// balcao-cli nfe danfe, run as a user would on a sale signed by
// balcao-cli nfe assinar: the PDF judged by pdftotext and zbarimg, the
// ESC/POS bytes carrying the QR code, and destinations that are refused
// before anything runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/RunCli.h"

namespace balcao::teste {
namespace {

// Turns a signed sale into a printable receipt with `nfe danfe` and checks the result with outside
// tools or byte by byte. SetUp signs the sale and keeps the text of its QR code as `nfe qrcode`
// prints it; the PDF and ESC/POS tests then look for that same text in what was produced. Sh and
// Saida run pdftotext, pdftoppm and zbarimg through the shell, so these must be installed for the
// PDF test to pass. The last test covers refusals: 2 for bad options, 1 for a print model that
// cannot be found.
const std::string kShared = BALCAO_SHARED_DIR;
const std::string kPfx = kShared + "/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx";
const std::string kModelo = std::string(BALCAO_SOURCE_DIR) + "/data/DANFeNFCe.xml";

// The payment is larger than the sale so that the receipt has change to show: 20.00 - 12.50 =
// 7.50, the "Troco" the PDF test looks for.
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
  "Det": [{"Prod": {"nItem": 1, "cProd": "0001", "cEAN": "SEM GTIN",
                    "xProd": "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL",
                    "NCM": "19052090", "CFOP": "5102", "uCom": "UN", "qCom": "2",
                    "vUnCom": 6.25, "vProd": "12.50", "cEANTrib": "SEM GTIN", "uTrib": "UN",
                    "qTrib": "2", "vUnTrib": 6.25},
           "Imposto": {"ICMS": {"CSOSN": "102"}, "PIS": {"CST": "99"}, "COFINS": {"CST": "99"}}}],
  "Total": {"ICMSTot": {"vProd": "12.50", "vNF": "12.50"}},
  "Transp": {"modFrete": "9"},
  "pag": [{"tPag": "01", "vPag": "20.00"}], "vTroco": "7.50"
})";

// Quotes a path as one shell word. Nothing is special between single quotes except the quote
// itself, which is written by closing, escaping and reopening: a'b becomes 'a'\''b'.
std::string Sh(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Returns what the command prints, without its trailing line breaks, as $(...) does in a shell.
// The exit status is not reported: a command that cannot run gives an empty text, and the caller's
// comparison fails on that.
std::string Saida(const std::string& comando) {
  std::string r;
  if (FILE* p = popen(comando.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.append(buf, n);
    pclose(p);
  }
  while (!r.empty() && r.back() == '\n') r.pop_back();
  return r;
}

class NfeDanfeCliTest : public ::testing::Test {
 protected:
  // The steps depend on each other: the JSON is signed, then the QR code is read from the signed
  // XML. A failed ASSERT here makes GoogleTest skip the test body, so no test works on a missing
  // document.
  void SetUp() override {
    pasta =
        std::filesystem::temp_directory_path() / ("balcao-cli-danfe-" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    setenv("BALCAO_HOME", pasta.c_str(), 1);
    const std::string json = (pasta / "venda.json").string();
    std::ofstream(json) << kVenda;
    assinado = (pasta / "assinado.xml").string();
    const CliResult r = RunCli({"nfe", "assinar", json, "--pfx", kPfx, "--senha", "minhasenha",
                                "--csc-id", "000001", "--csc", "SEGREDO-DO-CSC", "-o", assinado});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const CliResult q = RunCli({"nfe", "qrcode", assinado});
    ASSERT_EQ(q.exitCode, 0) << q.err;
    // Drops the line break that ends the command's output, so the text can be compared with the
    // bare QR code content.
    qrCode = q.out.substr(0, q.out.size() - 1);
  }
  void TearDown() override {
    unsetenv("BALCAO_HOME");
    std::filesystem::remove_all(pasta);
  }

  std::filesystem::path pasta;
  std::string assinado;
  std::string qrCode;
};

TEST_F(NfeDanfeCliTest, PDFDe58mmComTextosEQRCodeLegivel) {
  const std::string pdf = (pasta / "recibo.pdf").string();
  const CliResult r =
      RunCli({"nfe", "danfe", assinado, "-o", pdf, "--largura", "58", "--modelo", kModelo});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, pdf + "\n");
  std::string texto = Saida("pdftotext -layout " + Sh(pdf) + " -");
  // On 58 mm paper the lines wrap, and -layout pads columns with spaces. Removing both lets a
  // phrase match wherever it was broken; the expected phrases lose their spaces in the same way
  // below.
  std::erase_if(texto, [](char c) { return c == ' ' || c == '\n'; });
  for (const char* e : {"EMITIDAEMAMBIENTEDEHOMOLOGAÇÃO-SEMVALORFISCAL",
                        "CONSUMIDORNÃOIDENTIFICADO", "Troco R$7,50", "0001NOTAFISCALEMITIDA"}) {
    std::string sem = e;
    std::erase(sem, ' ');
    EXPECT_NE(texto.find(sem), std::string::npos) << e << "\n" << texto;
  }
  // Given without an extension because pdftoppm adds ".png" itself; -singlefile keeps it from
  // adding a page number.
  const std::string png = (pasta / "p").string();
  Saida("pdftoppm -r 300 -gray -png -singlefile " + Sh(pdf) + " " + Sh(png));
  // --raw leaves out the symbol type zbarimg normally puts before the content, so the whole output
  // must equal the QR code.
  EXPECT_EQ(Saida("zbarimg --nodbus --raw -q " + Sh(png + ".png") + " 2>/dev/null"), qrCode);
}

TEST_F(NfeDanfeCliTest, ModeloAoLadoDoProgramaEPastaPdf) {
  // BALCAO_HOME points to this folder, so the model is found here without --modelo. With no -o
  // either, the PDF goes to the pdf folder under it, in a file whose name starts with 35, the cUF
  // of the sale.
  std::filesystem::copy_file(kModelo, pasta / "DANFeNFCe.xml");
  const CliResult r = RunCli({"nfe", "danfe", assinado});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind((pasta / "pdf").string() + "/35", 0), 0u) << r.out;
  EXPECT_TRUE(std::filesystem::exists(r.out.substr(0, r.out.size() - 1)));
}

TEST_F(NfeDanfeCliTest, EscPosEmArquivo) {
  const std::string bin = (pasta / "recibo.bin").string();
  const CliResult r = RunCli(
      {"nfe", "danfe", assinado, "--escpos", bin, "--modelo", kModelo, "--pagina-codigo", "cp850"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string bytes = ReadAll(bin);
  // ESC @ resets the printer and ESC t 2 selects code page 850. They must come first, since text
  // sent before the selection would be printed in another page.
  EXPECT_EQ(bytes.substr(0, 5), std::string({0x1B, '@', 0x1B, 't', 2}));
  EXPECT_NE(bytes.find(std::string({0x1D, '(', 'k'})), std::string::npos);
  // The end of the header of the QR code store command, followed by the data: "1" is the symbol
  // family, "P" the store function and "0" its fixed parameter.
  EXPECT_NE(bytes.find("1P0" + qrCode), std::string::npos);
  EXPECT_NE(bytes.find("HOMOLOGA\x80\xC7O"), std::string::npos);  // "HOMOLOGAÇÃO" in page 850
}

TEST_F(NfeDanfeCliTest, ErrosDeUsoEDeModelo) {
  // A file that would appear only if the printer name reached a shell, which would take the part
  // after the semicolon as a second command.
  const std::string marca = (pasta / "nao-deveria-existir").string();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"nfe", "danfe", assinado, "--impressora", "cups:x;touch " + marca},
           {"nfe", "danfe", assinado, "--impressora", "termica"},
           {"nfe", "danfe", assinado, "--largura", "76"},
           {"nfe", "danfe", assinado, "--escpos", "a.bin", "--impressora", "cups:fila"},
       }) {
    const CliResult r = RunCli(args);
    // args[4] is the value of the first option in each case, enough to tell which one failed.
    EXPECT_EQ(r.exitCode, 2) << args[4] << ": " << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(marca));
  // The option itself is well formed; it is the file that does not exist, so the code is 1.
  const CliResult semModelo =
      RunCli({"nfe", "danfe", assinado, "--modelo", (pasta / "falta.xml").string()});
  EXPECT_EQ(semModelo.exitCode, 1);
  EXPECT_EQ(semModelo.err, "Caminho do arquivo de impressão do DANFE \"" +
                               (pasta / "falta.xml").string() + "\" inválido.\n");
}

}  // namespace
}  // namespace balcao::teste
