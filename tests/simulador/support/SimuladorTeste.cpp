/*
 * Runs sefaz-sim as a child process and talks to it as a client would, over HTTPS with a chosen
 * certificate. A test starts the process, which is ready once it has printed its port and
 * certificate file, and gives both to the curl client. Documents are made by balcao-cli from a
 * JSON sale, or altered as text, given a new key and signed again with xmlsec1, then wrapped in a
 * SOAP envelope. The answers are read as text by tag name, with no XML parser, and can be checked
 * against the schemas with xmllint. External programs run through the shell and exchange files in
 * a folder given by the caller.
 */
#include "simulador/support/SimuladorTeste.h"

#include <fcntl.h>
#include <openssl/pem.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "cli/RunCli.h"

namespace balcao::teste {

namespace {

// Leaves certificate and key in two separate files, the form in which curl and xmlsec1 are given
// them later.
CredencialCliente GravarCredencial(const std::string& pasta, const std::string& nome,
                                   const Certificado& c) {
  CredencialCliente cred;
  cred.cert = pasta + "/" + nome + ".pem";
  cred.chave = pasta + "/" + nome + "-chave.pem";
  std::ofstream(cred.cert) << ParaPEM(c.cert.get());
  BIO* bio = BIO_new_file(cred.chave.c_str(), "w");
  // With no cipher and no password the key is written unencrypted, so the programs that read it do
  // not ask for a passphrase.
  PEM_write_bio_PrivateKey(bio, c.chave.get(), nullptr, nullptr, 0, nullptr, nullptr);
  BIO_free(bio);
  return cred;
}

// Curl may call this several times for one body, so it appends. It must return the full count of
// bytes received: a smaller one makes curl abort the transfer with a write error.
size_t Acumular(char* dados, size_t tamanho, size_t n, void* destino) {
  static_cast<std::string*>(destino)->append(dados, tamanho * n);
  return tamanho * n;
}

// Modulo 11 with weights 2 to 9 from the right, starting again at 2. For "123" the sum is 3*2 +
// 2*3 + 1*4 = 16, the remainder 5 and the digit 6; remainders 0 and 1 give 0. A letter counts as
// its character code less that of '0', so 'A' is 17.
int DigitoChave(const std::string& semDigito) {
  int soma = 0, peso = 2;
  for (auto it = semDigito.rbegin(); it != semDigito.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  const int resto = soma % 11;
  return resto < 2 ? 0 : 11 - resto;
}

// Changes the first element of that name that has no attributes and holds just text; when there is
// none, the text comes back as it was. The value goes into a regex replacement, where "$" has a
// meaning of its own, so callers pass digits or an empty string.
std::string Substituir(const std::string& xml, const std::string& tag, const std::string& valor) {
  return std::regex_replace(xml, std::regex("<" + tag + ">[^<]*</" + tag + ">"),
                            "<" + tag + ">" + valor + "</" + tag + ">",
                            std::regex_constants::format_first_only);
}

}  // namespace

// Built at the first call and shared by the whole run, since generating keys is slow. The folder
// is static too, so the files that the paths point to last as long as the paths.
const Identidades& Identidades::Todas() {
  static const Identidades ids = [] {
    static PastaTemporaria pasta;
    Identidades r;
    r.pasta = pasta.Caminho();
    OpcoesCertificado oca;
    oca.subject = {{"C", "BR"}, {"O", "ICP-Brasil"}, {"CN", "AC de Teste"}};
    oca.autoridade = true;
    const Certificado ca = GerarCertificado(oca);
    r.ca = pasta.Gravar("ca.pem", ParaPEM(ca.cert.get()));
    // The other options carry over, so this one is an authority as well. It differs from the first
    // in its name and key.
    oca.subject = {{"C", "BR"}, {"CN", "Outra AC"}};
    const Certificado outra = GerarCertificado(oca);

    // One set of options is altered step by step, and each certificate takes the values in force
    // when it is generated. Moving a line here changes the certificates that follow it.
    OpcoesCertificado o;
    o.subject = {{"C", "BR"}, {"O", "ICP-Brasil"}, {"CN", "LOJA DE TESTE LTDA:" + kCnpjLoja}};
    o.otherNameCNPJ = kCnpjLoja;
    o.otherNameTitular = "01011980123456789010000000000000000000000";
    r.daCA = GravarCredencial(r.pasta, "da-ca", GerarCertificado(o, &ca));
    r.outraCA = GravarCredencial(r.pasta, "outra-ca", GerarCertificado(o, &outra));
    r.icp = GravarCredencial(r.pasta, "icp", GerarCertificado(o));
    o.notAfter = "20200101000000Z";
    r.vencido = GravarCredencial(r.pasta, "vencido", GerarCertificado(o));
    // Put back in the future after the expired certificate; otherwise those below would be expired
    // too.
    o.notAfter = "20991231235959Z";
    // The subject is not touched, so this certificate has the store's CNPJ in its CN and another
    // in the otherName.
    o.otherNameCNPJ = "11222333000181";
    r.outroCnpj = GravarCredencial(r.pasta, "outro-cnpj", GerarCertificado(o));
    o.subject = {{"C", "BR"}, {"O", "ICP-Brasil"}, {"CN", "LOJA ALFA LTDA:" + kCnpjAlfanumerico}};
    o.otherNameCNPJ = kCnpjAlfanumerico;
    r.alfanumerico = GravarCredencial(r.pasta, "alfanumerico", GerarCertificado(o, &ca));
    // Just the otherName fields are emptied; the subject stays that of the certificate before.
    o.otherNameCNPJ.clear();
    o.otherNameTitular.clear();
    r.semCnpj = GravarCredencial(r.pasta, "sem-cnpj", GerarCertificado(o));
    return r;
  }();
  return ids;
}

// Returns when the server has printed its first two lines, so that a client can connect at once.
// It throws when the process ends early or says nothing within 20 seconds, with the output so far
// in the message.
ProcessoSimulador::ProcessoSimulador(const std::vector<std::string>& argumentos,
                                     const std::string& dados)
    : FPasta(std::make_unique<PastaTemporaria>()) {
  // A folder given by the caller outlives this object, which is what lets a second process find
  // the records of the first.
  FDados = dados.empty() ? FPasta->Caminho() + "/dados" : dados;
  FArquivoSaida = FPasta->Caminho() + "/saida.log";
  // Port 0 leaves the choice to the system, so servers can run side by side; the port chosen is
  // read from the output. The caller's arguments come last.
  std::vector<std::string> args = {SEFAZ_SIM, "--porta", "0", "--dados", FDados};
  args.insert(args.end(), argumentos.begin(), argumentos.end());
  FPid = fork();
  if (FPid == 0) {
    // Standard output and errors go to the same file, which the parent reads for the port, for
    // error messages and for what tests look for in the log.
    const int fd = ::open(FArquivoSaida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    dup2(fd, 2);
    // The pointers refer to the strings in args, which must stay unchanged until execv; the list
    // must end in a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached when execv fails. _exit ends the child without running the exit handlers or flushing
    // the buffers copied from the test program; the parent then sees a process that ended at
    // start.
    _exit(127);
  }
  // The first line is the port, the second the server's certificate file.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < limite) {
    std::istringstream linhas(Saida());
    std::string porta, ca;
    if (std::getline(linhas, porta) && std::getline(linhas, ca)) {
      FPorta = std::stoi(porta);
      FArquivoCA = ca;
      return;
    }
    int status = 0;
    // WNOHANG asks without waiting. A child that has ended is reaped here, and FPid is cleared so
    // that its number is not used again.
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
      FPid = -1;
      throw std::runtime_error("sefaz-sim terminou ao iniciar: " + Saida());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("sefaz-sim não informou a porta: " + Saida());
}

ProcessoSimulador::~ProcessoSimulador() {
  Parar();
}

// Reads the file anew each time, so the result holds all the output up to this moment, even after
// the process has stopped.
std::string ProcessoSimulador::Saida() const {
  return ReadAll(FArquivoSaida);
}

// Gives the server's exit status, or -1 when it was not running, died by a signal or had to be
// killed. FPid is cleared in each of the ways out, so a second call, such as the destructor's,
// does nothing.
int ProcessoSimulador::Parar() {
  // The guard is needed for more than a repeated stop: kill with 0 or -1 would signal a whole
  // group of processes, the tests included.
  if (FPid <= 0) return -1;
  kill(FPid, SIGTERM);
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (std::chrono::steady_clock::now() < limite) {
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
      FPid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The server ignored SIGTERM for ten seconds. SIGKILL cannot be ignored, so the wait that
  // follows may block; it reaps the child.
  kill(FPid, SIGKILL);
  waitpid(FPid, &status, 0);
  FPid = -1;
  return -1;
}

// The options set here stay on the handle for all its requests. Without a credential the client
// presents no certificate, which a test may want to see refused.
ClienteHttps::ClienteHttps(int porta, const std::string& caServidor,
                           const CredencialCliente* credencial, long versaoTls, long versaoMaxima,
                           long tempoLimiteMs)
    : FCurl(curl_easy_init()), FBase("https://127.0.0.1:" + std::to_string(porta)) {
  curl_easy_setopt(FCurl, CURLOPT_CAINFO, caServidor.c_str());
  curl_easy_setopt(FCurl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(FCurl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Curl keeps the lowest TLS version in the low bits of this value and the highest in the high
  // bits, so the two are joined with an or.
  curl_easy_setopt(FCurl, CURLOPT_SSLVERSION, versaoTls | versaoMaxima);
  // The limit covers the whole request, from connecting to the end of the answer, and ends it with
  // CURLE_OPERATION_TIMEDOUT.
  curl_easy_setopt(FCurl, CURLOPT_TIMEOUT_MS, tempoLimiteMs);
  curl_easy_setopt(FCurl, CURLOPT_NOSIGNAL, 1L);
  if (credencial) {
    curl_easy_setopt(FCurl, CURLOPT_SSLCERT, credencial->cert.c_str());
    curl_easy_setopt(FCurl, CURLOPT_SSLKEY, credencial->chave.c_str());
  }
}

ClienteHttps::~ClienteHttps() {
  curl_easy_cleanup(FCurl);
}

RespostaHttp ClienteHttps::Post(const std::string& caminho, const std::string& corpo,
                                const std::string& contentType) {
  return Enviar(caminho, &corpo, contentType);
}

RespostaHttp ClienteHttps::Get(const std::string& caminho) {
  return Enviar(caminho, nullptr, "");
}

// Counts connections opened, not requests: it does not grow when a request reuses the one before.
long ClienteHttps::Conexoes() const {
  return FConexoes;
}

// A null body means GET. Failures are not thrown: they are left in codigo and erro, with whatever
// part of the body had arrived.
RespostaHttp ClienteHttps::Enviar(const std::string& caminho, const std::string* corpo,
                                  const std::string& contentType) {
  RespostaHttp r;
  char erro[CURL_ERROR_SIZE] = "";
  const std::string url = FBase + caminho;
  curl_easy_setopt(FCurl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(FCurl, CURLOPT_ERRORBUFFER, erro);
  curl_easy_setopt(FCurl, CURLOPT_WRITEFUNCTION, Acumular);
  curl_easy_setopt(FCurl, CURLOPT_WRITEDATA, &r.corpo);
  curl_slist* cabecalhos = nullptr;
  if (corpo) {
    // Curl keeps the pointer without copying the data, so the body must live until the transfer
    // ends. The size is given apart, so a zero byte does not cut it short.
    curl_easy_setopt(FCurl, CURLOPT_POSTFIELDS, corpo->data());
    curl_easy_setopt(FCurl, CURLOPT_POSTFIELDSIZE, static_cast<long>(corpo->size()));
    cabecalhos = curl_slist_append(cabecalhos, ("Content-Type: " + contentType).c_str());
  } else {
    // Needed when the handle has made a POST before, since the method would otherwise carry over.
    curl_easy_setopt(FCurl, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(FCurl, CURLOPT_HTTPHEADER, cabecalhos);
  r.codigo = curl_easy_perform(FCurl);
  // Stays 0 when no answer was received, as when the connection is dropped.
  curl_easy_getinfo(FCurl, CURLINFO_RESPONSE_CODE, &r.status);
  long novas = 0;
  // Curl gives the number for the last transfer alone, 0 if it reused a connection, hence the sum.
  curl_easy_getinfo(FCurl, CURLINFO_NUM_CONNECTS, &novas);
  FConexoes += novas;
  // The handle outlives the list and the local error buffer, so both are detached from it before
  // they cease to exist.
  curl_easy_setopt(FCurl, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(cabecalhos);
  curl_easy_setopt(FCurl, CURLOPT_ERRORBUFFER, nullptr);
  r.erro = erro;
  return r;
}

std::string Caminho(const std::string& servico) {
  return "/ws/" + servico + ".asmx";
}

// The namespace of nfeDadosMsg ends in the service's name, so it has to match the address the
// envelope is sent to. The data go in unescaped and must be XML without a declaration.
std::string Envelope(const std::string& servico, const std::string& dados) {
  return "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
         "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
         "<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/" +
         servico + "\">" + dados + "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
}

std::string EnvelopeZip(const std::string& enviNFe) {
  // gzip of the lot, in Base64.
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
  // format.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The buffer is sized for the worst case, with 32 bytes to spare, so a single call with Z_FINISH
  // completes the stream; it is then cut to what was written.
  std::string gz(deflateBound(&z, enviNFe.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(enviNFe.data()));
  z.avail_in = static_cast<uInt>(enviNFe.size());
  z.next_out = reinterpret_cast<Bytef*>(gz.data());
  z.avail_out = static_cast<uInt>(gz.size());
  deflate(&z, Z_FINISH);
  gz.resize(z.total_out);
  deflateEnd(&z);
  // Base64 takes four characters for each three bytes, rounded up, and EVP_EncodeBlock adds a zero
  // byte: 10 bytes need 16 + 1. The resize below drops that zero.
  std::string b64(4 * ((gz.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()),
                                reinterpret_cast<const unsigned char*>(gz.data()),
                                static_cast<int>(gz.size()));
  b64.resize(static_cast<std::size_t>(n));
  return "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
         "<nfeDadosMsgZip xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\">" +
         b64 + "</nfeDadosMsgZip></soap12:Body></soap12:Envelope>";
}

// Each document loses its XML declaration, which is allowed just at the very start of a text.
// Nothing else in it changes, so its signature still holds.
std::string EnviNFe(const std::vector<std::string>& notas, bool sincrono, int idLote) {
  std::string xml = "<enviNFe xmlns=\"" + kNsNFe + "\" versao=\"4.00\"><idLote>" +
                    std::to_string(idLote) + "</idLote><indSinc>" + (sincrono ? "1" : "0") +
                    "</indSinc>";
  for (const auto& n : notas) xml += SemDeclaracao(n);
  return xml + "</enviNFe>";
}

// Takes the first element of that name that holds text alone, with or without attributes. An
// absent element and an empty one both give "", and entities are not decoded. Where a name occurs
// at several levels, cut out the inner element first with ElementoInteiro.
std::string Campo(const std::string& xml, const std::string& tag) {
  std::smatch m;
  if (std::regex_search(xml, m, std::regex("<" + tag + "(?: [^>]*)?>([^<]*)</" + tag + ">")))
    return m[1];
  return {};
}

// Goes from the first opening of the tag to the first closing after it, so it does not suit
// elements nested in others of the same name. The bytes are kept as they are, which signatures and
// exact comparisons need. Gives "" when either end is missing.
std::string ElementoInteiro(const std::string& xml, const std::string& tag) {
  const auto ini = xml.find("<" + tag);
  const auto fim = xml.find("</" + tag + ">", ini);
  if (ini == std::string::npos || fim == std::string::npos) return {};
  // The 3 stands for the "</" and ">" around the name in the closing tag.
  return xml.substr(ini, fim + tag.size() + 3 - ini);
}

std::string SemDeclaracao(std::string xml) {
  if (xml.rfind("<?xml", 0) == 0) xml.erase(0, xml.find("?>") + 2);
  while (!xml.empty() && std::isspace(static_cast<unsigned char>(xml.front()))) xml.erase(0, 1);
  while (!xml.empty() && std::isspace(static_cast<unsigned char>(xml.back()))) xml.pop_back();
  return xml;
}

// Shifts the clock three hours back and formats it as UTC, so the result does not depend on the
// time zone of the machine. A negative number of seconds gives a moment in the past.
std::string AgoraLocal(int segundos, bool comFuso) {
  const std::time_t t = std::time(nullptr) - 3 * 3600 + segundos;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  return std::string(buf) + (comFuso ? "-03:00" : "");
}

namespace {

// Writes a sale as JSON and has balcao-cli sign it. The files are named after the number, so
// signing the same number again in a folder overwrites them.
std::string AssinarPeloCli(int nNF, const std::string& cNF, const std::string& dEmi, int itens,
                           const std::string& pasta, const OpcoesNFCe& opcoes) {
  std::string det;
  // Each item is 2 units at 6.25, or 12.50. The totals below must follow: three items give
  // "37.50".
  for (int i = 1; i <= itens; ++i) {
    det += std::string(i > 1 ? "," : "") + R"({"Prod": {"nItem": )" + std::to_string(i) +
           R"(, "cProd": "0001", "cEAN": "SEM GTIN",
                    "xProd": "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL",
                    "NCM": "19052090", "CFOP": "5102", "uCom": "UN", "qCom": "2",
                    "vUnCom": 6.25, "vProd": "12.50", "cEANTrib": "SEM GTIN", "uTrib": "UN",
                    "qTrib": "2", "vUnTrib": 6.25},
           "Imposto": {"ICMS": {"CSOSN": "102"}, "PIS": {"CST": "99"}, "COFINS": {"CST": "99"}}})";
  }
  char total[32];
  std::snprintf(total, sizeof total, "%.2f", 12.5 * itens);
  // The offline branch starts inside the quotes of tpEmis and leaves its last string open; the
  // quote that follows both branches closes it. Changing either end of it breaks the JSON.
  const std::string json = R"({
  "infNFe": {"Versao": 4.0},
  "Ide": {"cUF": 35, "cNF": )" +
                           cNF + R"(, "natOp": "VENDA AO CONSUMIDOR", "modelo": 65,
          "serie": 1, "nNF": )" +
                           std::to_string(nNF) + R"(, "dEmi": ")" + dEmi + R"(",
          "tpNF": "1", "idDest": "1", "cMunFG": 3550308, "tpImp": "4", "tpEmis": ")" +
                           (opcoes.offline
                                ? R"(9", "dhCont": ")" + dEmi +
                                      R"(", "xJust": "SEM COMUNICACAO COM A SEFAZ AUTORIZADORA)"
                                : std::string("1")) +
                           R"(",
          "tpAmb": "2", "finNFe": "1", "indFinal": "1", "indPres": "1", "verProc": "Balcao"},
  "Emit": {"CNPJCPF": ")" + kCnpjLoja +
                           R"(", "xNome": "LOJA DE TESTE LTDA", "IE": "110042490114",
           "CRT": "1",
           "EnderEmit": {"xLgr": "RUA DAS FLORES", "nro": "5", "xBairro": "CENTRO",
                         "cMun": 3550308, "xMun": "SAO PAULO", "UF": "SP", "CEP": 1001000}},
  "Dest": )" + (opcoes.dest.empty() ? std::string(R"({"indIEDest": "9"})") : opcoes.dest) +
                           R"(,
  "Det": [)" + det + R"(],
  "Total": {"ICMSTot": {"vProd": ")" +
                           total + R"(", "vNF": ")" + total + R"("}},
  "Transp": {"modFrete": "9"},
  "pag": [{"tPag": "01", "vPag": ")" +
                           total + R"("}]
})";
  const std::string entrada = Gravar(pasta, "venda-" + std::to_string(nNF) + ".json", json);
  const std::string saida = pasta + "/assinada-" + std::to_string(nNF) + ".xml";
  const std::string pfx = std::string(BALCAO_SHARED_DIR) +
                          "/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx";
  // The password and the CSC go through environment variables, whose names are what the options
  // receive. BALCAO_HOME points the program to the caller's folder.
  const auto [status, texto] =
      Executar("BALCAO_HOME=" + ShellQuote(pasta) + " SENHA_PFX=minhasenha CSC_TESTE=" + kCscLoja +
               " " + ShellQuote(BALCAO_CLI) + " nfe assinar " + ShellQuote(entrada) + " --pfx " +
               ShellQuote(pfx) + " --senha-env SENHA_PFX --csc-id 000001 --csc-env CSC_TESTE" +
               (opcoes.qrCode300 ? " --qrcode 3" : "") + " -o " + ShellQuote(saida));
  if (status != 0) throw std::runtime_error("balcao-cli nfe assinar: " + texto);
  return SemDeclaracao(ReadAll(saida));
}

}  // namespace

std::string NFCeAssinadaPeloCli(int nNF, const std::string& cNF, const std::string& pasta,
                                int itens, const OpcoesNFCe& opcoes) {
  // The writer adds the state's UTC offset by its own rule; the emission
  // must be "now" whatever offset it writes.
  const int antes = -opcoes.diasAtras * 86400;
  std::string nfe = AssinarPeloCli(nNF, cNF, AgoraLocal(antes), itens, pasta, opcoes);
  const std::string dhEmi = Campo(nfe, "dhEmi");
  // Characters 19 to 21 of "2025-01-02T10:00:00-03:00" are "-03". Had the program written -04:00,
  // the time would mean an hour later than intended, so the document is signed again with (-4 + 3)
  // * 3600 = -3600 seconds, which restores the moment.
  const int horas = std::stoi(dhEmi.substr(19, 3));
  if (horas != -3)
    nfe = AssinarPeloCli(nNF, cNF, AgoraLocal(antes + (horas + 3) * 3600), itens, pasta, opcoes);
  return nfe;
}

// Builds the key from the document's own fields and puts it wherever it appears. The signature no
// longer matches afterwards, so the result must go through Reassinar before it is sent as valid.
std::string RecomporChave(std::string nfe) {
  auto dois = [](int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return std::string(b);
  };
  const std::string dhEmi = Campo(nfe, "dhEmi");
  char semDigito[64];
  // The parts have 2, 4, 14, 2, 3, 9, 1 and 8 characters, 43 in all, and the check digit makes 44.
  // Campo takes the first CNPJ, the emitter's; cNF is not padded here, so it must already have
  // eight digits.
  std::snprintf(semDigito, sizeof semDigito, "%s%s%s%s%s%03d%09d%s%s",
                dois(std::stoi(Campo(nfe, "cUF"))).c_str(), dhEmi.substr(2, 2).c_str(),
                dhEmi.substr(5, 2).c_str(), Campo(nfe, "CNPJ").c_str(),
                dois(std::stoi(Campo(nfe, "mod"))).c_str(), std::stoi(Campo(nfe, "serie")),
                std::stoi(Campo(nfe, "nNF")), Campo(nfe, "tpEmis").c_str(),
                Campo(nfe, "cNF").c_str());
  const std::string dv = std::to_string(DigitoChave(semDigito));
  nfe = Substituir(nfe, "cDV", dv);
  const std::string chave = std::string(semDigito) + dv;
  // The QR code names the key too (its hash is not redone: the CSC is the client's).
  nfe = std::regex_replace(nfe, std::regex("p=[0-9]{44}"), "p=" + chave);
  return std::regex_replace(nfe, std::regex("Id=\"NFe[0-9]*\""), "Id=\"NFe" + chave + "\"",
                            std::regex_constants::format_first_only);
}

// Signs the element of that name, which must have an Id. A document that already has a signature
// keeps its structure as a template; otherwise an empty one is inserted before the last closing
// tag, as the last child of the root.
std::string Assinar(const std::string& xml, const std::string& elemento,
                    const CredencialCliente& credencial, const std::string& pasta) {
  std::smatch id;
  std::regex_search(xml, id, std::regex("<" + elemento + " [^>]*Id=\"([^\"]*)\""));
  std::string modelo = xml;
  if (modelo.find("<Signature") == std::string::npos) {
    modelo.insert(
        modelo.rfind("</"),
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
        "<Reference URI=\"\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
        "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
        "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
        "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo>"
        "</Signature>");
  }
  // The reference has to name the Id as it is now, since an old signature may still point to the
  // key from before the change.
  modelo =
      std::regex_replace(modelo, std::regex("URI=\"#?[^\"]*\""), "URI=\"#" + id[1].str() + "\"");
  // The old values are emptied for xmlsec1 to fill in. The certificate has to go too, because the
  // new signer may not be the one before.
  modelo = Substituir(modelo, "DigestValue", "");
  modelo = Substituir(modelo, "SignatureValue", "");
  modelo = Substituir(modelo, "X509Certificate", "");
  // Numbers the files, so that several signatures in one folder do not overwrite each other.
  static int seq = 0;
  const std::string nome = "assinar-" + std::to_string(++seq);
  const std::string entrada = Gravar(pasta, nome + ".xml", modelo);
  const std::string saida = pasta + "/" + nome + "-assinado.xml";
  // Key and certificate are passed together, separated by a comma, so that the certificate can be
  // put in the signature. The --id-attr option makes the Id usable as the target of the reference.
  const auto [status, texto] =
      Executar("xmlsec1 --sign --privkey-pem " +
               ShellQuote(credencial.chave + "," + credencial.cert) + " --id-attr:Id " + kNsNFe +
               ":" + elemento + " --output " + ShellQuote(saida) + " " + ShellQuote(entrada));
  if (status != 0) throw std::runtime_error("xmlsec1 --sign: " + texto);
  return SemDeclaracao(ReadAll(saida));
}

std::string Reassinar(const std::string& nfe, const CredencialCliente& credencial,
                      const std::string& pasta) {
  return Assinar(nfe, "infNFe", credencial, pasta);
}

// Gives "" for a valid document and xmllint's messages otherwise, so a comparison with "" shows
// the reason when it fails. With --nonet the schemas must be found locally.
std::string ValidarXsd(const std::string& xml, const std::string& esquema,
                       const std::string& pasta) {
  static int seq = 0;
  const std::string arquivo = Gravar(pasta, "xsd-" + std::to_string(++seq) + ".xml", xml);
  const auto [status, texto] =
      Executar("xmllint --noout --nonet --schema " +
               ShellQuote(std::string(BALCAO_SHARED_DIR) + "/schemas/" + esquema) + " " +
               ShellQuote(arquivo));
  return status == 0 ? std::string{} : texto;
}

// The command goes through the shell, so paths and values need quoting by the caller. Errors are
// joined to the output. The status is -1 when the command could not be started or was ended by a
// signal.
std::pair<int, std::string> Executar(const std::string& comando) {
  std::string saida;
  FILE* p = popen((comando + " 2>&1").c_str(), "r");
  if (!p) return {-1, "popen"};
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
  // Comes after the output has been read to its end; closing sooner could cut off a program that
  // is still writing.
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, saida};
}

std::string Gravar(const std::string& pasta, const std::string& nome, const std::string& texto) {
  const std::string caminho = pasta + "/" + nome;
  // The stream is a temporary closed at the end of the statement, so the file is complete when its
  // path is returned. Binary mode keeps the bytes as given, and an existing file is replaced.
  std::ofstream(caminho, std::ios::binary) << texto;
  return caminho;
}

}  // namespace balcao::teste
