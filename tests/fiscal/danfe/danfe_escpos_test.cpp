// The receipt as ESC/POS bytes for thermal printers, read back byte by
// byte: the native QR command carries exactly the document's qrCode, the
// bitmap fallback is a picture zbarimg reads, texts are in the chosen DOS
// code page and fit the paper's columns, and the bytes reach a printer on a
// loopback TCP port, a device file and a raw CUPS queue unchanged.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "fiscal/danfe/DestinoEscPos.h"
#include "support/ReciboTeste.h"

namespace balcao::teste {
namespace {

// The payload of the "store data" function (GS ( k ... 1 P 0) of a stream.
std::string PayloadQRNativo(const std::string& b) {
  // Walks through the GS ( k commands, since the symbol's model, size and correction level use the
  // same prefix, and returns the data of the first store command, or an empty string if there is
  // none.
  const std::string inicio = {0x1D, '(', 'k'};
  for (std::size_t i = b.find(inicio); i != std::string::npos; i = b.find(inicio, i + 1)) {
    // The header up to the '0' takes eight bytes; a shorter tail cannot hold a store command, and
    // the indexes below would run past the end.
    if (i + 8 > b.size()) break;
    // The length is sent low byte first and counts the three bytes '1', 'P', '0' as well as the
    // text. For 300 bytes of text it is 303, sent as 0x2F 0x01, hence the n - 3. The casts keep
    // bytes above 127 from turning negative.
    const std::size_t n =
        static_cast<unsigned char>(b[i + 3]) | (static_cast<unsigned char>(b[i + 4]) << 8);
    if (b[i + 5] == '1' && b[i + 6] == 'P' && b[i + 7] == '0') return b.substr(i + 8, n - 3);
  }
  return {};
}

// The printable lines: command sequences of the renderer taken out.
std::vector<std::string> LinhasImpressas(const std::string& b, const std::string& qr) {
  std::string s = b;
  if (!qr.empty()) {
    const auto p = s.find(qr);
    if (p != std::string::npos) s.erase(p, qr.size());
  }
  std::vector<std::string> linhas;
  std::string atual;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == 0x1B || c == 0x1D) {
      const char f = i + 1 < s.size() ? s[i + 1] : 0;
      // Each jump is one less than the command's length, because the loop's own ++i supplies the
      // last step: ESC @ has two bytes and adds 1, the cut GS V 66 0 has four and adds 3, the
      // drawer pulse ESC p has five and adds 4. The last branch takes the command to be three
      // bytes long, as ESC t n is.
      if (c == 0x1B && f == '@')
        i += 1;
      else if (c == 0x1D && f == '(')
        i += 4 +
             (static_cast<unsigned char>(s[i + 3]) | (static_cast<unsigned char>(s[i + 4]) << 8));
      else if (c == 0x1D && f == 'V')
        i += 3;
      else if (c == 0x1B && f == 'p')
        i += 4;
      else
        i += 2;
      continue;
    }
    // A line is kept only when its line feed arrives, so text after the last one is not returned.
    // Empty lines are kept as empty strings.
    if (c == '\n') {
      linhas.push_back(atual);
      atual.clear();
    } else {
      // The code pages use one byte per character, which lets the caller compare a line's size()
      // with the paper's columns.
      atual += c;
    }
  }
  return linhas;
}

// One paper width with one code page. The expected name is given as raw bytes, so the test does
// not lean on the renderer's own conversion table.
struct CasoEscPos {
  const char* nome;
  double largura;
  TPaginaCodigoEscPos pagina;
  std::string paoFrances;  // "PÃO FRANCÊS" in the code page
  char codigoESCt;
};

// GoogleTest finds this by argument lookup and prints the case name in messages in place of a dump
// of the struct's bytes.
void PrintTo(const CasoEscPos& c, std::ostream* os) {
  *os << c.nome;
}

class DanfeEscPos : public ::testing::TestWithParam<CasoEscPos> {};

TEST_P(DanfeEscPos, QRCodeNativoTextosNaPaginaECabeNasColunas) {
  const CasoEscPos& caso = GetParam();
  VendaAssinada venda;
  TNFeDANFEFR danfe;
  ConfigurarImpressora(danfe, venda.Pasta.Caminho());
  danfe.Detalhado = true;
  danfe.LarguraPapelMM = caso.largura;
  danfe.EscPos.Colunas = 0;  // from the paper
  danfe.EscPos.PaginaCodigo = caso.pagina;
  danfe.EscPos.AbrirGaveta = true;
  const std::string b = danfe.GerarEscPos(&venda.NFe());
  const std::string& qr = venda.NFe().infNFeSupl.qrCode;

  // The reset has to come before the code page choice, because ESC @ puts the printer back to its
  // defaults and would undo an earlier ESC t.
  EXPECT_EQ(b.substr(0, 5), std::string({0x1B, '@', 0x1B, 't', caso.codigoESCt}));
  EXPECT_EQ(PayloadQRNativo(b), qr);
  // Error correction M and model 2.
  EXPECT_NE(b.find(std::string({0x1D, '(', 'k', 3, 0, '1', 'E', '1'})), std::string::npos);
  EXPECT_NE(b.find(std::string({0x1D, '(', 'k', 4, 0, '1', 'A', '2', 0})), std::string::npos);
  EXPECT_NE(b.find(caso.paoFrances), std::string::npos);
  EXPECT_EQ(b.find("PÃO"), std::string::npos) << "UTF-8 reached the printer";
  // The drawer pulse. The cast is needed because 250 does not fit a signed char, and a braced list
  // refuses the narrowing.
  EXPECT_NE(b.find(std::string({0x1B, 'p', 0, 25, static_cast<char>(250)})), std::string::npos);
  const std::string corte = {0x1D, 'V', 66, 0};
  EXPECT_NE(b.find(corte), std::string::npos);

  // Has to agree with the count the renderer derives from the paper when Colunas is 0: 48 for 80
  // mm and 32 for 58 mm.
  const int colunas = caso.largura == 80 ? 48 : 32;
  const std::vector<std::string> linhas = LinhasImpressas(b, qr);
  std::string tudo;
  for (const std::string& l : linhas) {
    EXPECT_LE(static_cast<int>(l.size()), colunas) << "[" << l << "]";
    tudo += l + "\n";
  }
  // Both sides go through SemEspacos, so an expected text is still found when the narrow paper
  // spreads or wraps it.
  const std::string semEspacos = SemEspacos(tudo);
  for (const char* e : {"Consulte pela Chave de Acesso em", "Troco R$", "MARIA DAS DORES", "P1002",
                        "135240000098765"})
    EXPECT_NE(semEspacos.find(SemEspacos(e)), std::string::npos) << e << "\n" << tudo;
  // The separator spans the paper.
  EXPECT_NE(
      std::find(linhas.begin(), linhas.end(), std::string(static_cast<std::size_t>(colunas), '-')),
      linhas.end());
}

// The two pages give different bytes for the same letters: Ã is 8E in CP860 and C7 in CP850, Ê is
// 89 and D2. A renderer stuck on one page would fail the other case.
INSTANTIATE_TEST_SUITE_P(
    Larguras, DanfeEscPos,
    ::testing::Values(
        CasoEscPos{"Bobina80CP860", 80, TPaginaCodigoEscPos::pcCP860, "P\x8EO FRANC\x89S", 3},
        CasoEscPos{"Bobina58CP850", 58, TPaginaCodigoEscPos::pcCP850, "P\xC7O FRANC\xD2S", 2}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// The raster fallback is a picture: written as a PBM (the same bit layout as
// GS v 0) and read back by zbarimg.
TEST(DanfeEscPosBitmap, QRCodeEmImagemLidaPorZbarimg) {
  VendaAssinada venda;
  TNFeDANFEFR danfe;
  ConfigurarImpressora(danfe, venda.Pasta.Caminho());
  danfe.EscPos.QRCodeBitmap = true;
  const std::string b = danfe.GerarEscPos(&venda.NFe());
  // With the bitmap chosen, the native store command must be gone, or the printer would draw the
  // code twice.
  EXPECT_EQ(PayloadQRNativo(b), "");
  const std::string gsv = {0x1D, 'v', '0', 0};
  const auto p = b.find(gsv);
  ASSERT_NE(p, std::string::npos);
  // Reads a header byte as unsigned, counted from the start of the GS v 0 command; a plain char
  // could be negative and spoil the sizes.
  auto u = [&](std::size_t i) { return static_cast<unsigned char>(b[p + i]); };
  // After the four command bytes come the width in bytes and the height in dots, both low byte
  // first, so the picture starts at offset 8. A width of 10 bytes is 80 dots, which is why the PBM
  // header multiplies by 8.
  const int bytesLinha = u(4) | (u(5) << 8);
  const int altura = u(6) | (u(7) << 8);
  const std::string dados = b.substr(p + 8, static_cast<std::size_t>(bytesLinha * altura));
  const std::string pbm = venda.Pasta.Caminho() + "qr.pbm";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before zbarimg opens it.
  std::ofstream(pbm, std::ios::binary) << "P4\n"
                                       << bytesLinha * 8 << " " << altura << "\n"
                                       << dados;
  std::string saida;
  ASSERT_EQ(Executar("zbarimg --nodbus --raw -q " + Sh(pbm) + " >" + Sh(pbm + ".txt"), saida), 0)
      << saida;
  std::string lido = LerArquivo(pbm + ".txt");
  while (!lido.empty() && lido.back() == '\n') lido.pop_back();
  EXPECT_EQ(lido, venda.NFe().infNFeSupl.qrCode);
}

// A printer on a loopback port: accepts one connection and keeps what came.
class ImpressoraRede {
 public:
  ImpressoraRede() {
    FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so parallel runs do not collide; getsockname then
    // tells which one it was.
    a.sin_port = 0;
    ::bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(FSocket, 1);
    socklen_t t = sizeof a;
    ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&a), &t);
    FPorta = ntohs(a.sin_port);
    // Starts after listen, so a client can connect even before this thread reaches accept. The
    // loop ends when the sender closes its side, and only then is the result ready.
    FRecebido = std::async(std::launch::async, [this] {
      const int c = ::accept(FSocket, nullptr, nullptr);
      std::string r;
      char buf[4096];
      ssize_t n;
      while ((n = ::recv(c, buf, sizeof buf, 0)) > 0) r.append(buf, static_cast<std::size_t>(n));
      ::close(c);
      return r;
    });
  }
  ~ImpressoraRede() { ::close(FSocket); }
  int Porta() const { return FPorta; }
  // Waits for the sender to close the connection. Call it once: get() leaves the future empty.
  std::string Recebido() { return FRecebido.get(); }

 private:
  int FSocket = -1;
  int FPorta = 0;
  std::future<std::string> FRecebido;
};

TEST(DanfeEscPosDestino, ImprimirDANFEEnviaOsMesmosBytesAImpressoraDeRede) {
  VendaAssinada venda;
  TNFeDANFEFR danfe;
  ConfigurarImpressora(danfe, venda.Pasta.Caminho());
  danfe.SetComponenteNFe(&venda.Componente);
  const std::string esperado = [&] {
    // Detalhado stays on after the lambda, so the print below uses the same setting as the
    // expected bytes.
    danfe.Detalhado = true;
    return danfe.GerarEscPos(&venda.NFe());
  }();
  ImpressoraRede impressora;
  danfe.Saida = TSaidaDANFE::sdEscPos;
  danfe.DestinoImpressora =
      std::string("tcp://127.0.0.1:").append(std::to_string(impressora.Porta()));
  danfe.ImprimirDANFE();  // every document of the component's set
  EXPECT_EQ(impressora.Recebido(), esperado);
}

TEST(DanfeEscPosDestino, ArquivoDeDispositivoExistenteRecebeOsBytesEAusenteEErro) {
  PastaTemporariaDanfe pasta;
  const std::string dispositivo = pasta.Caminho() + "lp0";
  // The file is created empty first, because sending writes only to a device that already exists;
  // the missing path below must throw and must not be created.
  std::ofstream(dispositivo).close();
  EnviarEscPos("ABC\n", LerDestinoEscPos(dispositivo));
  EXPECT_EQ(LerArquivo(dispositivo), "ABC\n");
  EXPECT_THROW(EnviarEscPos("x", LerDestinoEscPos(pasta.Caminho() + "nao-existe")),
               std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(pasta.Caminho() + "nao-existe"));
}

// lp replaced by a script that records its arguments and what it read.
TEST(DanfeEscPosDestino, FilaCUPSRecebeONomeComoUmArgumentoENuncaPassaPorShell) {
  PastaTemporariaDanfe pasta;
  const std::string lp = pasta.Caminho() + "lp";
  // Writes one argument per line, so a queue name split in two would show as an extra line, and
  // copies standard input to a second file.
  std::ofstream(lp)
      << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n"
         "cat > \"$(dirname \"$0\")/dados\"\n";
  std::filesystem::permissions(lp, std::filesystem::perms::owner_all);
  // Copied into a string because setenv may invalidate the pointer getenv returned; the copy is
  // needed later to restore PATH.
  const std::string pathAntigo = std::getenv("PATH");
  setenv("PATH", (pasta.Caminho() + ":" + pathAntigo).c_str(), 1);
  // The length is given because the text holds a zero byte: ESC, @, "bytes", zero and "crus" make
  // 1 + 1 + 5 + 1 + 4 = 12.
  EnviarEscPos(std::string("\x1B@bytes\0crus", 12), LerDestinoEscPos("cups:Termica_Balcao-1"));
  setenv("PATH", pathAntigo.c_str(), 1);
  EXPECT_EQ(LerArquivo(pasta.Caminho() + "args"), "-s\n-d\nTermica_Balcao-1\n-o\nraw\n");
  EXPECT_EQ(LerArquivo(pasta.Caminho() + "dados"), std::string("\x1B@bytes\0crus", 12));
}

TEST(DanfeEscPosDestino, TextosDeDestino) {
  const DestinoEscPos rede = LerDestinoEscPos("tcp://192.168.0.50");
  EXPECT_EQ(rede.Tipo, TTipoDestinoEscPos::Rede);
  EXPECT_EQ(rede.Host, "192.168.0.50");
  // No port in the text gives 9100. The brackets of an IPv6 address below separate it from the
  // port and are not part of Host.
  EXPECT_EQ(rede.Porta, 9100);
  const DestinoEscPos v6 = LerDestinoEscPos("tcp://[::1]:9101");
  EXPECT_EQ(v6.Host, "::1");
  EXPECT_EQ(v6.Porta, 9101);
  EXPECT_EQ(LerDestinoEscPos("cups:termica").Fila, "termica");
  EXPECT_EQ(LerDestinoEscPos("/dev/usb/lp0").Caminho, "/dev/usb/lp0");
  // Refused when read, before anything is sent: queue names with shell characters, a leading dash
  // that lp would take for an option, an empty queue or host, a port above 65535 or with letters,
  // and bare names that are neither a prefix form nor an absolute path.
  for (const char* ruim :
       {"cups:fila;touch /tmp/x", "cups:$(reboot)", "cups:-oraw", "cups:", "tcp://host:99999",
        "tcp://:9100", "tcp://host:12a", "termica", "", "lp0"})
    EXPECT_THROW(LerDestinoEscPos(ruim), std::invalid_argument) << ruim;
}

}  // namespace
}  // namespace balcao::teste
