/*
 * Runs the five commands that talk to the authority, plus the shared set-up other commands can
 * borrow. Wrong words are mostly refused before any component exists; then, inside ComFalhas, a
 * fresh TComponenteNFe goes through Configurar, which lays down the base settings, the options and
 * the training guard in that order. A TWebServices over that component sends the request, the
 * answer goes to standard output, and Resultado turns the verdict into the exit code. Nothing is
 * kept between calls except the constant option list kComuns.
 */
#include "cli/SefazComandos.h"

#include <QString>
#include <filesystem>
#include <iostream>

#include "app/emissao/ConfiguracaoFiscal.h"
#include "app/emissao/Treinamento.h"
#include "cli/Commands.h"
#include "cli/SenhaCli.h"
#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/Configuracoes.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/webservices/WebServices.h"
#include "validators/CaracteresCNPJ.h"

namespace balcao::cli {

const char* const kUsoSefaz =
    "uso: sefaz status [--uf UF] [--ambiente homologacao|producao]\n"
    "     nfe enviar ARQUIVO [--sincrono|--assincrono] [--lote N]\n"
    "     nfe consultar CHAVE|ARQUIVO\n"
    "     nfe cancelar CHAVE --protocolo P --justificativa TEXTO\n"
    "     inutilizar --serie S --inicio N --fim M --justificativa TEXTO [--ano AA]\n"
    "opções comuns: [--uf UF] [--ambiente homologacao|producao] [--cnpj CNPJ]\n"
    "               [--pfx ARQUIVO (--senha - | --senha-env VARIAVEL)]\n"
    "               [--csc-id N (--csc-env VARIAVEL)] [--qrcode 2|3] [--raizes PASTA]\n"
    "               [--timeout MS]\n"
    "               [--schemas PASTA] [--pasta PASTA_DO_PROGRAMA]\n"
    "--pasta: emitente, certificado, CSC e pastas da pasta do programa (as opções\n"
    "         dadas prevalecem, menos o modo treinamento, que nunca sai do simulador)";

namespace {

// Options every command of this file accepts.
const std::set<std::string> kComuns = {
    "--uf",  "--ambiente", "--cnpj",   "--pfx",    kOpcaoSenha, kOpcaoSenhaEnv, "--csc-id",
    "--csc", "--csc-env",  "--qrcode", "--raizes", "--timeout", "--schemas",    "--pasta"};

// The set comes in by value, so kComuns itself stays unchanged and a name present in both sets is
// simply kept once.
std::set<std::string> Com(std::set<std::string> extras) {
  extras.insert(kComuns.begin(), kComuns.end());
  return extras;
}

// What the commands need besides the component: the emitter's CNPJ.
struct Contexto {
  // Empty when neither --cnpj nor a certificate supplied it. Cancelling and voiding refuse to go
  // on in that case; the status, sending and query commands ignore it.
  std::string CNPJ;
};

// Without --pasta: the program folder's folders and the shop's fixed
// settings, no emitter record.
void ConfigurarPadrao(TComponenteNFe& c, const std::string& pasta) {
  TConfiguracoesNFe& conf = c.Configuracoes();
  conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
  // A starting value only: NfeEnviar replaces it with the model of the document it loads.
  conf.Geral().SetModeloDF(TModeloDF::moNFCe);
  conf.Geral().VersaoDF = TVersaoDF::ve400;
  // Stays in force when --qrcode is absent, because AplicarOpcoes hands the current value to
  // LerVersaoQRCode as the fallback.
  conf.Geral().VersaoQRCode = TVersaoQrCode::veqr200;
  conf.Geral().Salvar = true;
  conf.Arquivos().Salvar = true;
  // The folder names are glued straight onto pasta, so it has to end in a separator: "/loja/"
  // gives "/loja/GERADAS", while "/loja" would give "/lojaGERADAS".
  conf.Arquivos().SetPathSalvar(pasta + "GERADAS");
  conf.Arquivos().SetPathSchemas(pasta + "SCHEMAS");
  conf.Arquivos().PathNFe = pasta + "Transmitidas";
  conf.Arquivos().PathEvento = pasta + "Canceladas";
  conf.Arquivos().PathInu = pasta + "Inutilizados";
  conf.Arquivos().EmissaoPathNFe = true;
  conf.Arquivos().SetSepararPorMes(true);
  conf.WebServices().SetSSLType(TSSLType::LT_TLSv1_2);
}

// Changes just the settings whose option was given, so it must run after the base configuration. A
// UsageError can leave c partly changed; a caller that catches it should not go on using that
// component.
void AplicarOpcoes(TComponenteNFe& c, const Args& args) {
  TConfiguracoesNFe& conf = c.Configuracoes();
  if (args.Has("--uf")) {
    const std::string uf = UpperCase(args.Get("--uf"));
    // UFparaCodigo answers 0 for an unknown state. The text is put in upper case first, so "sp" is
    // taken as "SP".
    if (UFparaCodigo(uf) == 0) throw UsageError("UF inválida: " + uf + "\n" + kUsoSefaz);
    conf.WebServices().SetUF(uf);
  }
  if (args.Has("--ambiente")) {
    const std::string amb = LowerCase(args.Get("--ambiente"));
    // The numeric forms follow the fiscal layout, where 2 is homologation and 1 is production;
    // swapping them would send test documents to the real service.
    if (amb == "homologacao" || amb == "2") {
      conf.WebServices().Ambiente = TTipoAmbiente::taHomologacao;
    } else if (amb == "producao" || amb == "1") {
      conf.WebServices().Ambiente = TTipoAmbiente::taProducao;
    } else {
      throw UsageError("ambiente inválido: " + amb + "\n" + kUsoSefaz);
    }
  }
  // The password is read only together with a new certificate file. LerSenha insists on exactly
  // one password option, so --pfx alone ends in a UsageError, and with "--senha -" this is the
  // point where the command waits for input.
  if (args.Has("--pfx")) {
    conf.Certificados().SetArquivoPFX(args.Get("--pfx"));
    conf.Certificados().SetSenha(LerSenha(args, kUsoSefaz));
  }
  if (args.Has("--csc-id")) conf.Geral().SetIdCSC(args.Get("--csc-id"));
  // Called even when no CSC option was given, since it also refuses --csc together with --csc-env.
  // An empty result, including one from a variable set to nothing, keeps the token already
  // configured.
  const std::string csc = LerCSC(args, kUsoSefaz);
  if (!csc.empty()) conf.Geral().SetCSC(csc);
  conf.Geral().VersaoQRCode = LerVersaoQRCode(args, conf.Geral().VersaoQRCode, kUsoSefaz);
  if (args.Has("--schemas")) conf.Arquivos().SetPathSchemas(args.Get("--schemas"));
  if (args.Has("--raizes")) conf.WebServices().SetPastaCertificadosRaiz(args.Get("--raizes"));
  if (args.Has("--timeout")) {
    const std::string t = args.Get("--timeout");
    const std::optional<int> ms = LerInteiro(t, true);
    if (!ms) throw UsageError("--timeout: milissegundos\n" + std::string(kUsoSefaz));
    conf.WebServices().SetTimeOut(*ms);
  }
}

// A component as the shop runs it, with the program folder's folders (with
// --pasta: everything the program folder configures, emitter record
// included), then the options given. A program folder in training keeps its
// guard whatever the options say.
Contexto Configurar(TComponenteNFe& c, const Args& args) {
  TConfiguracoesNFe& conf = c.Configuracoes();
  const bool daPasta = args.Has("--pasta");
  // The folder is made absolute so the paths built from it do not depend on the working directory,
  // and gets its closing separator here for the code that appends names to it.
  const std::string pasta =
      daPasta ? PathWithDelim(std::filesystem::absolute(args.Get("--pasta")).string())
              : ApplicationPath();
  if (daPasta) {
    // Checked before ConfigurarDaPasta so that a mistyped folder is reported as such, in the
    // user's own words, and not as missing settings.
    if (!std::filesystem::is_directory(pasta))
      throw UsageError("--pasta: pasta inexistente: " + args.Get("--pasta"));
    app::ConfigurarDaPasta(c, QString::fromStdString(pasta));
  } else {
    ConfigurarPadrao(c, pasta);
  }
  // Set after either base, so it replaces whatever mode the program folder brought. NfeCancelar
  // depends on it for the time of the event.
  conf.WebServices().TimeZoneConf.SetModoDeteccao(TTimeZoneModoDeteccao::tzUF);
  AplicarOpcoes(c, args);
  // Has to stay after AplicarOpcoes: applied earlier, an option such as "--ambiente producao"
  // could overwrite what the guard sets. It also runs without --pasta, on the program's own
  // folder.
  app::AplicarGuardaTreinamento(c, QString::fromStdString(pasta));

  Contexto ctx;
  // An option that is empty once filtered counts as not given, and the certificate's CNPJ is tried
  // next.
  if (args.Has("--cnpj")) ctx.CNPJ = SoCaracteresCNPJ(args.Get("--cnpj"));
  if (ctx.CNPJ.empty()) {
    try {
      ctx.CNPJ = SoCaracteresCNPJ(c.SSL().CertCNPJ());
    } catch (const std::exception&) {
      // No certificate yet: the command that needs the CNPJ says so.
    }
  }
  return ctx;
}

// The outcome of a call: an answer with another code is exit 1 with the
// authority's reason; a failure without any answer is exit 2.
int Resultado(bool sucesso, int cStat, const std::string& xMotivo) {
  // Success prints nothing here, because the callers have already written the answer. On failure
  // the code and reason go to standard error, which leaves standard output to the labelled lines.
  if (sucesso) return 0;
  std::cerr << cStat << " - " << xMotivo << "\n";
  return 1;
}

// A failure without an answer of the authority (transport) is exit 2.
template <typename F>
int ComFalhas(F corpo) {
  // An exception that leaves corpo ends as 2, so a body that wants a refusal to count as 1 must
  // catch it and return, as NfeEnviar and Inutilizar do.
  return ExecutarCorpo(2, corpo);
}

}  // namespace

int SefazStatus(const std::vector<std::string>& argv) {
  const Args args = Parse(argv, kComuns);
  if (!args.positional.empty()) throw UsageError(kUsoSefaz);
  return ComFalhas([&] {
    TComponenteNFe c;
    Configurar(c, args);
    TWebServices ws(c);
    TNFeStatusServico& s = ws.StatusServico();
    const bool ok = s.Executar();
    // Printed before the verdict is looked at, so the answer is visible even when the exit code is
    // 1.
    std::cout << "cStat: " << s.cStat << "\nxMotivo: " << s.xMotivo << "\ntMed: " << s.TMed << "\n";
    return Resultado(ok, s.cStat, s.xMotivo);
  });
}

int NfeEnviar(const std::vector<std::string>& argv) {
  // The two mode words are in the last list because they are switches that take no value, unlike
  // --lote.
  const Args args = Parse(argv, Com({"--lote"}), {"--sincrono", "--assincrono"});
  if (args.positional.size() != 1) throw UsageError(kUsoSefaz);
  if (args.Has("--sincrono") && args.Has("--assincrono")) {
    throw UsageError("use --sincrono ou --assincrono, não os dois\n" + std::string(kUsoSefaz));
  }
  const std::string lote = args.Get("--lote", "1");
  // The batch number stays text all the way to Envia, so leading zeros survive: "007" is sent as
  // typed.
  if (lote.empty() || !StrIsNumber(lote) || lote.size() > 15) {
    throw UsageError("--lote: número de 1 a 15 dígitos\n" + std::string(kUsoSefaz));
  }
  // Synchronous is the default; --sincrono only states it, and --assincrono alone changes the
  // mode.
  const bool sincrono = !args.Has("--assincrono");
  return ComFalhas([&] {
    TComponenteNFe c;
    Configurar(c, args);
    TNotasFiscais& notas = c.NotasFiscais();
    if (!notas.LoadFromFile(args.positional[0])) {
      throw std::runtime_error("Nenhuma NF-e encontrada no arquivo " + args.positional[0]);
    }
    // A reference into the component's own set. Envia works on that same set, which is why the
    // protocol and the file name can be read back through nota afterwards.
    NotaFiscal& nota = notas.Items(0);
    // The document's own model and environment decide where it goes.
    c.Configuracoes().Geral().SetModeloDF(nota.NFe().Ide.modelo == 55 ? TModeloDF::moNFe
                                                                      : TModeloDF::moNFCe);
    // Signing comes first because the NF-e schema requires the Signature element, so an unsigned
    // document would fail Validar. Both steps precede any contact with the authority.
    nota.AssinarSeNecessario();
    nota.Validar();
    TWebServices ws(c);
    bool ok = false;
    try {
      ok = ws.Envia(lote, sincrono);
    } catch (const std::exception& e) {
      // The authority's refusal carries its code; without one nothing
      // usable came back (transport failure).
      const int cStat = ws.Retorno().cStat != 0 ? ws.Retorno().cStat : ws.Enviar().cStat;
      // The code in Retorno wins over the one in Enviar when it is not zero. With 0 in both, or
      // 103 as the result, there is no verdict on the document and the exception goes on to become
      // exit 2; with 0 in Retorno and 225 in Enviar the command prints 225 and returns 1.
      if (cStat == 0 || cStat == 103) throw;
      std::cerr << cStat << " - " << e.what() << "\n";
      return 1;
    }
    const TProcNFe& proc = nota.NFe().procNFe;
    std::cout << "Chave: " << nota.NumID() << "\nProtocolo: " << proc.nProt
              << "\nStatus: " << proc.cStat << " - " << proc.xMotivo << "\n";
    if (!nota.NomeArq.empty()) std::cout << "Arquivo: " << nota.NomeArq << "\n";
    // A successful call is not enough: the document itself must also be confirmed, otherwise its
    // own code and reason are reported with exit 1.
    return Resultado(ok && nota.Confirmada(), proc.cStat, proc.xMotivo);
  });
}

int NfeConsultar(const std::vector<std::string>& argv) {
  const Args args = Parse(argv, kComuns);
  if (args.positional.size() != 1) throw UsageError(kUsoSefaz);
  return ComFalhas([&] {
    TComponenteNFe c;
    Configurar(c, args);
    std::string chave = CaracteresDaChave(args.positional[0]);
    // A file named after its key, such as the 44 digits followed by ".xml", may also reduce to a
    // plausible key. The dot therefore sends the argument to the file branch whatever its length.
    if (chave.size() != 44 || args.positional[0].find('.') != std::string::npos) {
      // A stored document: its key, and the set to attach the answer to.
      if (!c.NotasFiscais().LoadFromFile(args.positional[0])) {
        throw UsageError("chave ou arquivo inválido: " + args.positional[0]);
      }
      chave = c.NotasFiscais().Items(0).NumID();
    }
    TWebServices ws(c);
    TNFeConsulta& s = ws.Consulta();
    try {
      // SetNFeChave throws on a key it does not accept. Turning that into a UsageError separates a
      // typing mistake from a transport failure, and no request is made.
      s.SetNFeChave(chave);
    } catch (const std::exception& e) {
      throw UsageError(e.what());
    }
    const bool ok = s.Executar();
    std::cout << "Chave: " << s.NFeChave() << "\nProtocolo: " << s.Protocolo
              << "\nStatus: " << s.cStat << " - " << s.XMotivo << "\n";
    return Resultado(ok, s.cStat, s.XMotivo);
  });
}

int NfeCancelar(const std::vector<std::string>& argv) {
  const Args args = Parse(argv, Com({"--protocolo", "--justificativa", "--lote"}));
  if (args.positional.size() != 1) throw UsageError(kUsoSefaz);
  const std::string chave = CaracteresDaChave(args.positional[0]);
  // Only a key is accepted here, not a stored file as in NfeConsultar, and it is validated before
  // the component is built.
  if (!ValidarChave(chave)) throw UsageError("Chave \"" + args.positional[0] + "\" inválida.");
  // Punctuation is dropped before counting, so "135.250.000.000.001" passes as the 15 digits
  // 135250000000001.
  const std::string protocolo = OnlyNumber(args.Require("--protocolo"));
  if (protocolo.size() != 15) throw UsageError("--protocolo: 15 dígitos");
  // Trimmed before the length test, so blanks at the ends cannot make up the minimum of 15.
  const std::string justificativa = Trim(args.Require("--justificativa"));
  if (justificativa.size() < 15 || justificativa.size() > 255) {
    throw UsageError("--justificativa: de 15 a 255 caracteres");
  }
  const std::string lote = args.Get("--lote", "1");
  if (lote.empty() || !StrIsNumber(lote) || lote.size() > 15) throw UsageError(kUsoSefaz);
  return ComFalhas([&] {
    TComponenteNFe c;
    const Contexto ctx = Configurar(c, args);
    // This can only be checked after Configurar, since the CNPJ may come from the certificate
    // loaded there.
    if (ctx.CNPJ.empty()) throw UsageError("informe --cnpj ou o certificado (--pfx)");
    TWebServices ws(c);
    // At most 15 digits were let through above, and 999999999999999 fits a long long, so the
    // fallback 0 is not expected to be used.
    ws.EventoNFe.idLote = LerInteiro<long long>(lote).value_or(0);
    // Add returns the event stored in the shared list, so the assignments below fill in what
    // Executar will send; they all have to come before it.
    TInfEvento& ev = ws.EventoNFe.Evento.Add().InfEvento;
    ev.chNFe = chave;
    ev.CNPJ = ctx.CNPJ;
    ev.dhEvento = AgoraNaUF(c.Configuracoes().WebServices().UF(),
                            c.Configuracoes().WebServices().TimeZoneConf);
    ev.tpEvento = TTpEvento::teCancelamento;
    ev.nSeqEvento = 1;
    // Taken from the configuration after the training guard has run, so the event names the same
    // environment it is sent to.
    ev.tpAmb = c.Configuracoes().WebServices().Ambiente;
    ev.detEvento.nProt = protocolo;
    ev.detEvento.xJust = justificativa;
    TNFeEnvEvento& s = ws.EnvEvento();
    // A false result means the batch as a whole failed; the batch's own code is reported and the
    // event's answer is not read.
    if (!s.Executar()) return Resultado(false, s.cStat, s.xMotivo);
    const TRetInfEvento& ret = ws.EventoNFe.Evento.Items(0).RetInfEvento;
    std::cout << "Chave: " << chave << "\nProtocolo: " << ret.nProt << "\nStatus: " << ret.cStat
              << " - " << ret.xMotivo << "\n";
    if (!ret.NomeArquivo.empty()) std::cout << "Arquivo: " << ret.NomeArquivo << "\n";
    // An accepted batch can still hold a refused event, so the exit code follows the event's own
    // status. Both 135 and 155 count as success.
    return Resultado(ret.cStat == 135 || ret.cStat == 155, ret.cStat, ret.xMotivo);
  });
}

int Inutilizar(const std::vector<std::string>& argv) {
  const Args args =
      Parse(argv, Com({"--serie", "--inicio", "--fim", "--justificativa", "--ano", "--modelo"}));
  if (!args.positional.empty()) throw UsageError(kUsoSefaz);
  // The fallback argument is evaluated before the call. For mandatory options it is args.Require,
  // which complains when the option is missing; for the others it is a real default.
  auto numero = [&](const std::string& opcao, const std::string& padrao) {
    const std::string v = args.Has(opcao) ? args.Get(opcao) : padrao;
    const std::optional<int> n = LerInteiro(v, true);
    // Nine characters at most, so the largest number is 999999999, which still fits an int.
    if (!n || v.size() > 9) throw UsageError(opcao + ": número inválido\n" + kUsoSefaz);
    return *n;
  };
  const int serie = numero("--serie", args.Require("--serie"));
  const int inicio = numero("--inicio", args.Require("--inicio"));
  const int fim = numero("--fim", args.Require("--fim"));
  // The year goes as two digits: in 2026 the default is 2026 % 100 = 26.
  const int ano = numero("--ano", std::to_string(YearOf(Now()) % 100));
  const int modelo = numero("--modelo", "65");
  const std::string justificativa = Trim(args.Require("--justificativa"));
  if (justificativa.size() < 15 || justificativa.size() > 255) {
    throw UsageError("--justificativa: de 15 a 255 caracteres");
  }
  // Equal ends are allowed and void a single number, for example 10 to 10.
  if (fim < inicio) throw UsageError("--fim menor que --inicio");
  return ComFalhas([&] {
    TComponenteNFe c;
    const Contexto ctx = Configurar(c, args);
    if (ctx.CNPJ.empty()) throw UsageError("informe --cnpj ou o certificado (--pfx)");
    TWebServices ws(c);
    // The reference is taken before the call so that the handler below can still read the status
    // left by a failed Inutiliza.
    TNFeInutilizacao& s = ws.Inutilizacao();
    try {
      ws.Inutiliza(ctx.CNPJ, justificativa, ano, modelo, serie, inicio, fim);
    } catch (const std::exception& e) {
      // No code means no answer arrived, and the exception goes on to exit 2. Any other code is a
      // refusal, reported with exit 1.
      if (s.cStat == 0) throw;
      return Resultado(false, s.cStat, s.xMotivo);
    }
    std::cout << "Protocolo: " << s.Protocolo << "\nStatus: " << s.cStat << " - " << s.xMotivo
              << "\n";
    if (!s.NomeArquivo.empty()) std::cout << "Arquivo: " << s.NomeArquivo << "\n";
    return 0;
  });
}

// Returns the set itself, not a copy. It is built during start-up, so another file must not call
// this from its own static initialisers, where the set may not exist yet.
const std::set<std::string>& OpcoesSefaz() {
  return kComuns;
}

// Gives other commands the same order of settings, options and guard. The result may be empty, and
// a caller that needs the CNPJ has to check.
std::string ConfigurarComponenteSefaz(TComponenteNFe& c, const Args& args) {
  return Configurar(c, args).CNPJ;
}

}  // namespace balcao::cli
