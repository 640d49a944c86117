/*
 * Carries out the "nfe" subcommands on one document file: signing, schema and signature checks, QR
 * code, JSON, business rules and the printed receipt. ExecutarComandoNfe picks the function by
 * name. Each command defined here splits its words with Parse, takes one file name through
 * UmArquivo and works inside Executar on a component made for that run, set by Configurar and
 * filled by Carregar. Bad usage travels out as UsageError, and other failures in the body become
 * exit code 1.
 */
#include "cli/NfeComandos.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <optional>

#include "cli/Commands.h"
#include "cli/SefazComandos.h"
#include "cli/SenhaCli.h"
#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/danfe/NFeDANFEFR.h"
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/xml/NFeJson.h"

namespace balcao::cli {

// Serves as the whole message when the number of files is wrong and as the tail of more specific
// usage errors, so an option added to a Parse call below needs its entry here too.
const char* const kUsoNfeComponente =
    "uso: nfe assinar DOC.json|DOC.xml --pfx ARQUIVO (--senha SENHA | --senha - | "
    "--senha-env VARIAVEL)\n"
    "                 [--csc-id N (--csc CSC | --csc-env VARIAVEL)] [--qrcode 2|3] [-o ARQUIVO]\n"
    "                 [--resptec-cnpj CNPJ --resptec-contato NOME --resptec-email EMAIL\n"
    "                  --resptec-fone FONE [--resptec-ufs UF,UF...]\n"
    "                  [--resptec-id-csrt NN --resptec-csrt-env VARIAVEL]]\n"
    "     nfe validar ARQUIVO [--schemas PASTA]\n"
    "     nfe verificar ARQUIVO\n"
    "     nfe qrcode ARQUIVO\n"
    "     nfe json ARQUIVO\n"
    "     nfe regras ARQUIVO [--uf UF] [--ambiente 1|2] [--tpemis N]\n"
    "     nfe enviar|consultar|cancelar ... (veja balcao-cli sefaz)\n"
    "     nfe danfe ARQUIVO [-o SAIDA.pdf] [--largura 80|58] [--escpos SAIDA.bin | "
    "--impressora DESTINO]\n"
    "                 [--resumido] [--modelo MODELO.xml] [--pagina-codigo cp860|cp850] "
    "[--qrcode-bitmap] [--gaveta]\n"
    "       DESTINO: /dev/usb/lp0, tcp://HOST[:PORTA] ou cups:FILA";

namespace {

// A component as the shop runs it, writing no file of its own.
void Configurar(TComponenteNFe& c, const std::string& pastaSchemas) {
  // These are starting values: NfeAssinar replaces the model and QR code version afterwards, and
  // NfeRegras sets the state, environment and emission type. Settings that depend on the document
  // have to wait until Carregar has run.
  TConfiguracoesNFe& conf = c.Configuracoes();
  conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
  conf.Geral().SetModeloDF(TModeloDF::moNFCe);
  conf.Geral().VersaoDF = TVersaoDF::ve400;
  conf.Geral().VersaoQRCode = TVersaoQrCode::veqr200;
  conf.Arquivos().Salvar = false;
  // An empty folder, which is also what Get gives for an absent --schemas, selects SCHEMAS under
  // the application path.
  conf.Arquivos().SetPathSchemas(pastaSchemas.empty() ? ApplicationPath() + "SCHEMAS"
                                                      : pastaSchemas);
  conf.WebServices().TimeZoneConf.SetModoDeteccao(TTimeZoneModoDeteccao::tzUF);
}

// The document of the file: the JSON form or a stored XML (NFe or nfeProc).
NotaFiscal& Carregar(TComponenteNFe& c, const std::string& arquivo) {
  // The name alone decides the form, in upper or lower case: "VENDA.JSON" is read as JSON, while
  // JSON text in a file named "venda.txt" goes to the XML loader. The returned reference points
  // into the component's list, so the component must outlive it.
  if (LowerCase(arquivo).ends_with(".json")) {
    const std::string texto = LerArquivoDocumento(arquivo, kTamanhoMaximoJson);
    NotaFiscal& nota = c.NotasFiscais().Add();
    JsonTextoParaNFe(texto, nota.NFe());
    return nota;
  }
  if (!c.NotasFiscais().LoadFromFile(arquivo)) {
    throw std::runtime_error("Nenhuma NF-e encontrada no arquivo " + arquivo);
  }
  // When a file brings several documents, the commands work on the first one only.
  return c.NotasFiscais().Items(0);
}

// Runs the body; a failure prints its message and gives exit code 1.
template <typename F>
int Executar(F corpo) {
  // UsageError is rethrown by ExecutarCorpo, so a body may still report wrong usage after the
  // document has been loaded, as NfeRegras does.
  return ExecutarCorpo(1, corpo);
}

std::string UmArquivo(const Args& args) {
  // No file and two files are both refused, so a stray word on the command line is not silently
  // ignored.
  if (args.positional.size() != 1) throw UsageError(kUsoNfeComponente);
  return args.positional[0];
}

// The program's responsible (infRespTec) from the options; the CSRT, a
// secret, only through an environment variable.
void ConfigurarRespTec(const Args& args, TRespTecConf& resp) {
  // Options not given come back from Get as empty strings, and these fields are overwritten with
  // them. The state list is different: it keeps its present content unless --resptec-ufs is given.
  resp.CNPJ = args.Get("--resptec-cnpj");
  resp.xContato = args.Get("--resptec-contato");
  resp.email = args.Get("--resptec-email");
  resp.fone = args.Get("--resptec-fone");
  resp.idCSRT = args.Get("--resptec-id-csrt");
  if (args.Has("--resptec-ufs")) {
    resp.UFs.clear();
    std::string ufs = args.Get("--resptec-ufs");
    // Empty pieces are skipped and blanks are kept. With "SP,,PR" (size 6), p=0 finds q=2 and adds
    // "SP", p=3 finds q=3 and adds nothing, p=4 finds no comma, so q=6 adds "PR", and p=7 ends the
    // loop. Without the min, a missing comma would make q npos, and q + 1 would wrap to 0 and
    // start over.
    for (std::size_t p = 0; p <= ufs.size();) {
      const std::size_t q = std::min(ufs.find(',', p), ufs.size());
      if (q > p) resp.UFs.push_back(ufs.substr(p, q - p));
      p = q + 1;
    }
  }
  if (args.Has("--resptec-csrt-env"))
    resp.SetCSRT(LerDoAmbiente(args.Get("--resptec-csrt-env"), kUsoNfeComponente));
}

}  // namespace

int NfeAssinar(const std::vector<std::string>& argv) {
  const Args args =
      Parse(argv, {"--pfx", kOpcaoSenha, kOpcaoSenhaEnv, "--csc-id", "--csc", "--csc-env",
                   "--qrcode", "-o", "--resptec-cnpj", "--resptec-contato", "--resptec-email",
                   "--resptec-fone", "--resptec-ufs", "--resptec-id-csrt", "--resptec-csrt-env"});
  // The file name, the required --pfx and the secrets are obtained before the component exists, so
  // wrong usage is reported before the document is opened.
  const std::string arquivo = UmArquivo(args);
  const std::string pfx = args.Require("--pfx");
  const std::string csc = LerCSC(args, kUsoNfeComponente);
  const std::string senha = LerSenha(args, kUsoNfeComponente);
  return Executar([&] {
    TComponenteNFe c;
    Configurar(c, "");
    c.Configuracoes().Certificados().SetArquivoPFX(pfx);
    c.Configuracoes().Certificados().SetSenha(senha);
    c.Configuracoes().Geral().SetIdCSC(args.Get("--csc-id"));
    c.Configuracoes().Geral().SetCSC(csc);
    c.Configuracoes().Geral().VersaoQRCode =
        LerVersaoQRCode(args, c.Configuracoes().Geral().VersaoQRCode, kUsoNfeComponente);
    ConfigurarRespTec(args, c.Configuracoes().Geral().RespTec);

    NotaFiscal& nota = Carregar(c, arquivo);
    // The model is known only once the document is loaded, and it must replace the NFC-e setting
    // before signing. Model 55 selects moNFe; every other value selects moNFCe.
    c.Configuracoes().Geral().SetModeloDF(nota.NFe().Ide.modelo == 55 ? TModeloDF::moNFe
                                                                      : TModeloDF::moNFCe);
    nota.Assinar();
    const std::string& xml = nota.XMLAssinado();
    // Standard output and the file receive the same text, the signed XML followed by one line
    // feed. Nothing is printed when -o is used.
    if (!args.Has("-o")) {
      std::cout << xml << "\n";
      return 0;
    }
    const std::string saida = args.Get("-o");
    // "Não foi possível gravar o arquivo <saida> (<step>): <reason>" on failure.
    GravarArquivoAtomico(saida, xml + "\n");
    return 0;
  });
}

int NfeValidar(const std::vector<std::string>& argv) {
  const Args args = Parse(argv, {"--schemas"});
  const std::string arquivo = UmArquivo(args);
  return Executar([&] {
    TComponenteNFe c;
    Configurar(c, args.Get("--schemas"));
    // Validar's outcome is not tested here: OK is printed if it returns, and an exception from it
    // reaches Executar, which prints the message and gives 1.
    Carregar(c, arquivo).Validar();
    std::cout << "OK\n";
    return 0;
  });
}

int NfeVerificar(const std::vector<std::string>& argv) {
  const std::string arquivo = UmArquivo(Parse(argv, {}));
  return Executar([&] {
    TComponenteNFe c;
    Configurar(c, "");
    NotaFiscal& nota = Carregar(c, arquivo);
    // A refused signature comes back as false, with its reason in ErroValidacao; throwing that
    // text sends it to standard error with exit code 1, like the other failures.
    if (!nota.VerificarAssinatura()) throw std::runtime_error(nota.ErroValidacao);
    std::cout << "OK\n";
    return 0;
  });
}

int NfeQRCode(const std::vector<std::string>& argv) {
  const std::string arquivo = UmArquivo(Parse(argv, {}));
  return Executar([&] {
    TComponenteNFe c;
    Configurar(c, "");
    // The text is read from the loaded document as it stands. No QR code is generated here, so a
    // document that lacks one ends in the error below.
    const std::string qrCode = Carregar(c, arquivo).NFe().infNFeSupl.qrCode;
    if (qrCode.empty()) throw std::runtime_error("O documento não tem QR Code (infNFeSupl)");
    std::cout << qrCode << "\n";
    return 0;
  });
}

int NfeJson(const std::vector<std::string>& argv) {
  const std::string arquivo = UmArquivo(Parse(argv, {}));
  return Executar([&] {
    TComponenteNFe c;
    Configurar(c, "");
    std::cout << NFeParaJsonTexto(Carregar(c, arquivo).NFe()) << "\n";
    return 0;
  });
}

int NfeRegras(const std::vector<std::string>& argv) {
  const Args args = Parse(argv, {"--uf", "--ambiente", "--tpemis"});
  const std::string arquivo = UmArquivo(args);
  return Executar([&] {
    TComponenteNFe c;
    Configurar(c, "");
    NotaFiscal& nota = Carregar(c, arquivo);
    // A sale described in JSON is generated first, as the issuing flow does,
    // which sets its key and numeric code; a stored XML is judged as it is.
    if (LowerCase(arquivo).ends_with(".json")) nota.GerarXML();
    const TIde& ide = nota.NFe().Ide;
    TConfiguracoesNFe& conf = c.Configuracoes();
    // The service the document would go to: by default the one its own
    // state, environment and emission type name.
    const std::string UF = args.Get("--uf", CodigoParaUF(ide.cUF));
    // Code 0 marks an unknown state. The test covers the --uf value as well as the default derived
    // from the document's cUF, and runs before the state is put into the configuration.
    if (UFparaCodigo(UF) == 0)
      throw UsageError("UF desconhecida: " + UF + "\n" + kUsoNfeComponente);
    conf.WebServices().SetUF(UF);
    // Stays true when an option is absent, since the document's own value is then used without
    // conversion. One variable serves both conversions because the first failure throws before the
    // second is tried.
    bool ok = true;
    conf.WebServices().Ambiente =
        args.Has("--ambiente") ? StrToTpAmb(args.Get("--ambiente"), ok) : ide.tpAmb;
    if (!ok) throw UsageError("ambiente inválido (1 ou 2)\n" + std::string(kUsoNfeComponente));
    conf.Geral().FormaEmissao =
        args.Has("--tpemis") ? StrToTpEmis(args.Get("--tpemis"), ok) : ide.tpEmis;
    if (!ok) throw UsageError("tipo de emissão inválido\n" + std::string(kUsoNfeComponente));
    // Broken rules are a result rather than a failure: their messages go to standard output, and
    // the exit code is 1.
    if (nota.ValidarRegrasdeNegocios()) {
      std::cout << "OK\n";
      return 0;
    }
    // One message per line, with the line breaks of this system.
    for (std::string linha : Split('\n', nota.ErroRegrasdeNegocios)) {
      // The messages may end in CR LF, and splitting at LF leaves the CR behind. "A\r\nB\r\n"
      // gives "A\r", "B\r" and an empty piece, printed as the two lines A and B.
      if (!linha.empty() && linha.back() == '\r') linha.pop_back();
      if (!linha.empty()) std::cout << linha << "\n";
    }
    return 1;
  });
}

int NfeDanfe(const std::vector<std::string>& argv) {
  const Args args =
      Parse(argv, {"-o", "--largura", "--escpos", "--impressora", "--modelo", "--pagina-codigo"},
            {"--resumido", "--qrcode-bitmap", "--gaveta"});
  const std::string arquivo = UmArquivo(args);
  // Both options use the same ESC/POS bytes but only one target is served, so the pair is refused.
  // Either of them may still be combined with -o.
  if (args.Has("--escpos") && args.Has("--impressora"))
    throw UsageError(std::string("use --escpos ou --impressora, não os dois\n") +
                     kUsoNfeComponente);
  const std::string largura = args.Get("--largura", "80");
  if (largura != "80" && largura != "58")
    throw UsageError(std::string("--largura: 80 ou 58\n") + kUsoNfeComponente);
  // Lowered first, so "CP850" is accepted; the later choice between the two pages relies on this
  // spelling.
  const std::string pagina = LowerCase(args.Get("--pagina-codigo", "cp860"));
  if (pagina != "cp860" && pagina != "cp850")
    throw UsageError(std::string("--pagina-codigo: cp860 ou cp850\n") + kUsoNfeComponente);
  // A wrong destination is a usage error, found before anything is printed.
  std::optional<DestinoEscPos> destino;
  if (args.Has("--impressora")) {
    try {
      // Parsed outside the body because std::invalid_argument would otherwise reach Executar as an
      // ordinary failure with exit code 1.
      destino = LerDestinoEscPos(args.Get("--impressora"));
    } catch (const std::invalid_argument& e) {
      throw UsageError(std::string(e.what()) + "\n" + kUsoNfeComponente);
    }
  }
  return Executar([&] {
    TComponenteNFe c;
    Configurar(c, "");
    TNFeDANFEFR danfe;
    // The report object receives a pointer to the component, which is declared before it and
    // therefore destroyed after it.
    danfe.SetComponenteNFe(&c);
    danfe.FastFile = args.Get("--modelo", ApplicationPath() + "DANFeNFCe.xml");
    danfe.SetPathPDF(ApplicationPath() + "pdf");
    danfe.MostrarPreview = false;
    danfe.LarguraPapelMM = largura == "58" ? 58 : 80;
    danfe.Detalhado = !args.Has("--resumido");
    danfe.EscPos.Colunas = 0;
    danfe.EscPos.PaginaCodigo =
        pagina == "cp850" ? TPaginaCodigoEscPos::pcCP850 : TPaginaCodigoEscPos::pcCP860;
    danfe.EscPos.QRCodeBitmap = args.Has("--qrcode-bitmap");
    danfe.EscPos.AbrirGaveta = args.Has("--gaveta");
    const TNFe& nfe = Carregar(c, arquivo).NFe();

    // Decides whether a PDF is made by default. With no output option the PDF goes to the pdf
    // folder and its path is printed; with --escpos or --impressora alone there is no PDF; adding
    // -o to either gives both, the PDF first.
    const bool escpos = args.Has("--escpos") || destino.has_value();
    if (args.Has("-o")) {
      danfe.GravarPDF(&nfe, args.Get("-o"));
      std::cout << args.Get("-o") << "\n";
    } else if (!escpos) {
      danfe.ImprimirDANFEPDF(&nfe);
      std::cout << danfe.ArquivoPDF() << "\n";
    }
    if (escpos) {
      const std::string bytes = danfe.GerarEscPos(&nfe);
      if (destino) {
        EnviarEscPos(bytes, *destino);
      } else {
        // The printer bytes are written exactly as generated, without the line feed that
        // NfeAssinar adds to its XML.
        GravarArquivoAtomico(args.Get("--escpos"), bytes);
      }
    }
    return 0;
  });
}

// The return value tells whether the name is known, and the exit code travels apart in codigo, so
// a command that failed still returns true. An unknown name leaves codigo untouched, as does a
// UsageError, which passes through before the assignment.
bool ExecutarComandoNfe(const std::string& nome, const std::vector<std::string>& argv,
                        int& codigo) {
  if (nome == "assinar")
    codigo = NfeAssinar(argv);
  else if (nome == "validar")
    codigo = NfeValidar(argv);
  else if (nome == "verificar")
    codigo = NfeVerificar(argv);
  else if (nome == "qrcode")
    codigo = NfeQRCode(argv);
  else if (nome == "json")
    codigo = NfeJson(argv);
  else if (nome == "regras")
    codigo = NfeRegras(argv);
  else if (nome == "enviar")
    codigo = NfeEnviar(argv);
  else if (nome == "consultar")
    codigo = NfeConsultar(argv);
  else if (nome == "cancelar")
    codigo = NfeCancelar(argv);
  else if (nome == "danfe")
    codigo = NfeDanfe(argv);
  else
    return false;
  return true;
}

}  // namespace balcao::cli
