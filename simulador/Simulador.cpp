/*
 * Plays the tax authority's web services: takes a SOAP request, checks it and returns a SOAP
 * answer with the result code and any signed protocol. Atender settles the transport questions and
 * finds the service, Despachar unpacks and validates the message, and the service's own method
 * judges the content and writes the reply. A Mensagem travels between these last two, carrying an
 * early rejection in and the log data out. Documents, events, voided ranges and batches live in
 * the shared Base; steps that check and then write hold its lock until Confirmar.
 */
#include "simulador/Simulador.h"

#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "simulador/Assinatura.h"
#include "simulador/Codificacao.h"
#include "simulador/Mensagens.h"
#include "validators/CalcDigito.h"

namespace balcao::sim {

namespace {

constexpr const char* kNsSoap12 = "http://www.w3.org/2003/05/soap-envelope";
constexpr const char* kNsSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kNsWsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/";
// In bytes, 512000. It applies to the serialized request; a compressed one may unpack to four
// times as much, 2048000.
constexpr std::size_t kLimiteMensagem = 500 * 1024;

// Null for a number that is no state, which other functions use as their test for a valid code.
const char* SiglaUF(int cUF) {
  static const std::map<int, const char*> kUFs = {
      {11, "RO"}, {12, "AC"}, {13, "AM"}, {14, "RR"}, {15, "PA"}, {16, "AP"}, {17, "TO"},
      {21, "MA"}, {22, "PI"}, {23, "CE"}, {24, "RN"}, {25, "PB"}, {26, "PE"}, {27, "AL"},
      {28, "SE"}, {29, "BA"}, {31, "MG"}, {32, "ES"}, {33, "RJ"}, {35, "SP"}, {41, "PR"},
      {42, "SC"}, {43, "RS"}, {50, "MS"}, {51, "MT"}, {52, "GO"}, {53, "DF"}};
  const auto it = kUFs.find(cUF);
  return it != kUFs.end() ? it->second : nullptr;
}

// Code 35 gives "SP_SEFAZSIM_1.0"; an unknown code falls back to the "SVRS" prefix.
std::string VerAplic(int cUF) {
  return std::string(SiglaUF(cUF) ? SiglaUF(cUF) : "SVRS") + "_SEFAZSIM_1.0";
}

// Pads but never cuts: Zeros(7, 3) is "007" and Zeros(1234, 3) is "1234", so a value too wide
// makes a composed key longer and its comparison fail.
std::string Zeros(long long valor, int largura) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", largura, valor);
  return buf;
}

// Check digit of an access key: modulo 11 with every character weighing
// its ASCII code minus 48, so the letters of an alphanumeric CNPJ count.
std::string DigitoDaChave(const std::string& semDigito) {
  TCalcDigito calc;
  calc.Documento = semDigito;
  calc.Alfanumerico = true;
  calc.Calcular();
  return std::to_string(calc.DigitoFinal);
}

// Accepts only plain digits, at most nine so the value fits an int. Empty text, a sign, a blank or
// ten digits give padrao instead of an exception, which lets callers pass optional elements
// straight in.
int Inteiro(const std::string& texto, int padrao = 0) {
  if (texto.empty() || texto.size() > 9) return padrao;
  for (char c : texto)
    if (!std::isdigit(static_cast<unsigned char>(c))) return padrao;
  return std::stoi(texto);
}

// 100, or 150: authorized after the deadline.
bool UsoAutorizado(int cStat) {
  return cStat == 100 || cStat == 150;
}

// An amount as the layout writes it ("0", "12", "12.50") in cents; -1 when
// it is not one.
long long Centavos(const std::string& texto) {
  // "12" gives 1200 and "12.50" gives 1250, while "12.5" and "12." give -1, as exactly two
  // decimals are required. Working in whole cents avoids rounding, and the limit of 13 digits
  // keeps the product inside a long long.
  const auto ponto = texto.find('.');
  const std::string inteiros = texto.substr(0, ponto);
  const std::string decimais = ponto == std::string::npos ? "00" : texto.substr(ponto + 1);
  auto digitos = [](const std::string& t) {
    return !t.empty() && t.size() <= 13 &&
           std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digitos(inteiros) || decimais.size() != 2 || !digitos(decimais)) return -1;
  return std::stoll(inteiros) * 100 + std::stoll(decimais);
}

std::string Minusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// xMotivo holds 1 to 255 characters of Latin-1 without control characters:
// others become "?" or a blank, and the text is cut at a character boundary.
std::string Limitar(const std::string& texto, std::size_t maximo = 255) {
  std::string r;
  std::size_t caracteres = 0;
  for (std::size_t i = 0; i < texto.size() && caracteres < maximo; ++caracteres) {
    const auto c = static_cast<unsigned char>(texto[i]);
    // The lead byte tells how many bytes the UTF-8 character takes. Latin-1 ends at U+00FF,
    // encoded C3 BF, so two-byte characters are kept only up to lead byte C3. An en dash (E2 80
    // 93) counts as one character, becomes a single "?" and moves the index by three.
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (c < 0x20)
      r += ' ';
    else if (n == 2 && c <= 0xC3)
      r += texto.substr(i, 2);
    else if (n == 1)
      r += static_cast<char>(c);
    else
      r += '?';
    i += n;
  }
  return r;
}

// The value is escaped here, so callers pass raw text; already built XML must be joined outside
// this function.
std::string Elemento(const char* nome, const std::string& valor) {
  return std::string("<") + nome + ">" + Escapar(valor) + "</" + nome + ">";
}

// Formatting, foreign prefixes or namespaces inside the data part.
int ConferirCarga(const xmlNode* no) {
  // Walks the node, its following siblings and their children depth first, and returns the first
  // problem met in document order, or 0.
  for (const xmlNode* n = no; n; n = n->next) {
    // Blank text counts as formatting only when it has a neighbour: the blank in "<a> <b/></a>"
    // gives 588, while in "<a> </a>" it is the element's value and is left for the schema to
    // judge.
    if (n->type == XML_TEXT_NODE && (n->prev || n->next)) {
      bool branco = true;
      for (const xmlChar* c = n->content; c && *c; ++c)
        if (!std::isspace(*c)) branco = false;
      if (branco) return 588;
    }
    if (n->type != XML_ELEMENT_NODE) continue;
    if (n->ns && n->ns->prefix) return 404;
    const std::string ns = n->ns && n->ns->href ? reinterpret_cast<const char*>(n->ns->href) : "";
    if (ns != kNsNFe && ns != kNsDsig) return 587;
    if (const int r = ConferirCarga(n->children)) return r;
  }
  return 0;
}

// resultado goes in unescaped because it is finished XML from a service method. The namespace ends
// in the service name, so the answer mirrors the request's.
std::string Envelope(const std::string& servico, const std::string& resultado) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"" +
         std::string(kNsSoap12) +
         "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body><nfeResultMsg xmlns=\"" +
         kNsWsdl + servico + "\">" + resultado + "</nfeResultMsg></soap:Body></soap:Envelope>";
}

// Used when no service record can be written, as the message never reached a service. The reason
// is escaped because it may quote parser output.
Resposta Fault(const char* codigo, const std::string& motivo) {
  Resposta r;
  // The authority's ASP.NET services answer every fault with HTTP 500.
  r.status = 500;
  r.corpo = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"") +
            kNsSoap12 + "\"><soap:Body><soap:Fault><soap:Code><soap:Value>" + codigo +
            "</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"pt-BR\">" +
            Escapar(motivo) + "</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>";
  return r;
}

}  // namespace

Resposta FalhaInterna(const std::string& motivo) {
  Resposta r = Fault("soap:Receiver", motivo);
  r.referencia = "erro: " + motivo;
  return r;
}

// One row of the table in ServicoDoCaminho. The pointer to member lets Despachar call the right
// method without knowing which service it is.
struct Simulador::Servico {
  const char* nome;     // WSDL service name, also the namespace's last part
  const char* pedido;   // root of the request
  const char* versao;   // its versao
  const char* esquema;  // XSD of the request
  int cStatEsquema;     // schema failure
  std::string (Simulador::*executar)(Mensagem&);
};

// The state of one request, created in Despachar and gone when the answer is built. The service
// method reads the rejection fields and must fill cStat for the log line.
struct Simulador::Mensagem {
  explicit Mensagem(const Servico& s) : servico(s) {}
  const Servico& servico;
  // Points into a document owned by Despachar, and stays null when no request could be extracted.
  // A rejection is then already set, so the methods must look at rejeicao before relying on the
  // tree.
  xmlNode* raiz = nullptr;  // the request, alone in its document
  // Read once per message, so that deadlines, receipts and timestamps of one answer all refer to
  // the same second.
  std::int64_t agora = 0;
  std::string cnpjTransmissor;
  // Filled by the service for the log.
  std::string referencia = "-";
  int cStat = 0;
  // A message-level rejection answered in the service's own record.
  int rejeicao = 0;
  std::string motivo;
};

// Apart from the configuration, these are held as references, so the objects passed in must
// outlive the simulator.
Simulador::Simulador(Configuracao config, Esquemas& esquemas, Base& base,
                     const IdentidadeServidor& id, Cenario& cenario)
    : FConfig(std::move(config)), FEsquemas(esquemas), FBase(base), FId(id), FCenario(cenario) {}

// The run of elements shared by several answers, in the sequence the layout prescribes; moving one
// would make the answer break its schema. Answers that place another element in between write the
// run themselves.
std::string Simulador::Cabecalho(int cUF, int cStat, const std::string& xMotivo,
                                 std::int64_t agora) {
  return Elemento("tpAmb", std::to_string(FConfig.tpAmb)) + Elemento("verAplic", VerAplic(cUF)) +
         Elemento("cStat", std::to_string(cStat)) + Elemento("xMotivo", Limitar(xMotivo)) +
         Elemento("cUF", Zeros(cUF, 2)) + Elemento("dhRecbto", DataHora(agora));
}

// The text is parsed on its own, so its root must declare the namespace itself. Serializing from
// the root element leaves out the XML declaration, and the result can be placed inside another
// answer unchanged.
std::string Simulador::AssinarRegistro(const std::string& xml) {
  DocXml doc = LerXml(xml);
  Assinar(doc.get(), FId.chavePem, FId.folhaPem);
  return Serializar(xmlDocGetRootElement(doc.get()));
}

// Goes from the outside in: address (404), content type (415), envelope (SOAP fault), and only
// then the message. Up to that last step nothing is asked of the scenario or the database.
Resposta Simulador::Atender(const Chamada& chamada) {
  const Servico* servico = ServicoDoCaminho(chamada.caminho);
  if (!servico) {
    Resposta r;
    r.status = 404;
    r.contentType = "text/plain; charset=utf-8";
    r.corpo = "Serviço não encontrado: " + chamada.caminho + "\n";
    return r;
  }
  Resposta r;
  // Compares only the beginning, in lower case, so parameters such as "; charset=utf-8" after the
  // type are accepted.
  if (Minusculas(chamada.contentType).rfind("application/soap+xml", 0) != 0) {
    // SOAP 1.2 only: anything else is refused before the body is read.
    r.status = 415;
    r.contentType = "text/plain; charset=utf-8";
    r.corpo = "Use Content-Type application/soap+xml (SOAP 1.2)\n";
  } else {
    std::string erro;
    DocXml envelope = LerXml(chamada.corpo, &erro);
    xmlNode* raiz = envelope ? xmlDocGetRootElement(envelope.get()) : nullptr;
    if (!raiz) {
      r = Fault("soap:Sender", "XML do envelope mal formado: " + erro);
    } else if (NomeE(raiz, "Envelope", kNsSoap11)) {
      r = Fault("soap:VersionMismatch", "Envelope SOAP 1.1 enviado como SOAP 1.2");
    } else if (!NomeE(raiz, "Envelope", kNsSoap12) || !Filho(raiz, "Body", kNsSoap12)) {
      r = Fault("soap:Sender", "Envelope SOAP 1.2 sem soap:Body");
    } else {
      r = Despachar(*servico, chamada, envelope);
    }
  }
  // Set after the branches so that refused requests are logged under the service they were
  // addressed to as well.
  r.servico = servico->nome;
  return r;
}

// Problems with the wrapper element give a SOAP fault, while problems with the request inside
// become m.rejeicao. The service method is called even for a rejected message, because the
// rejection has to be written in that service's own answer element.
Resposta Simulador::Despachar(const Servico& servico, const Chamada& chamada, DocXml& envelope) {
  const std::string ns = std::string(kNsWsdl) + servico.nome;
  xmlNode* corpo = Filho(xmlDocGetRootElement(envelope.get()), "Body", kNsSoap12);
  xmlNode* dados = PrimeiroElemento(corpo);
  // The compressed form is accepted for authorization only; sent to another service, it falls into
  // the fault below.
  const bool zip =
      NomeE(dados, "nfeDadosMsgZip", ns.c_str()) && std::string(servico.nome) == "NFeAutorizacao4";
  if (!dados || (!NomeE(dados, "nfeDadosMsg", ns.c_str()) && !zip))
    return Fault("soap:Sender", "O corpo deve conter nfeDadosMsg no namespace " + ns);

  Mensagem m{servico};
  m.agora = Agora();
  m.cnpjTransmissor = chamada.cnpjTransmissor;
  DocXml pedido;
  if (zip) {
    // The size cap bounds what a small compressed text can expand to. Bad base64, failed
    // decompression and unreadable XML all leave pedido empty and end in the same 243.
    const auto bytes = DeBase64(Texto(dados));
    const auto xml = bytes ? Descomprimir(*bytes, 4 * kLimiteMensagem) : std::nullopt;
    if (xml) pedido = LerXml(*xml);
    if (!pedido) m.rejeicao = 243;
  } else if (xmlNode* no = PrimeiroElemento(dados)) {
    // Copied to its own document because the schema and signature checks work on a whole document,
    // and here the request is buried in the envelope. An oversized request is still copied, so the
    // answer can name its state.
    pedido = CopiarParaDocumento(no);
    if (Serializar(no).size() > kLimiteMensagem) m.rejeicao = 214;
  } else {
    m.rejeicao = 516;
  }
  if (pedido) m.raiz = xmlDocGetRootElement(pedido.get());

  // The message's own rules, in the order the authority applies them.
  if (!m.rejeicao && m.raiz) {
    // The order decides which code a message with several faults gets: a wrong version is reported
    // as 239 before the schema, which would also refuse it, is consulted.
    if (const int carga = ConferirCarga(m.raiz)) {
      m.rejeicao = carga;
    } else if (!NomeE(m.raiz, servico.pedido)) {
      m.rejeicao = 516;
    } else if (Atributo(m.raiz, "versao").empty()) {
      m.rejeicao = 517;
    } else if (Atributo(m.raiz, "versao") != servico.versao) {
      m.rejeicao = 239;
    } else if (std::string razao = FEsquemas.Validar(pedido.get(), servico.esquema);
               !razao.empty()) {
      m.rejeicao = servico.cStatEsquema;
      // The validator's reason is added to the official text; Limitar later cuts the whole at 255
      // characters.
      m.motivo = Motivo(servico.cStatEsquema) + ": " + razao;
    }
  }
  if (m.rejeicao && m.motivo.empty()) m.motivo = Motivo(m.rejeicao);

  // 107 means in operation; a different value refuses requests that were sound so far. A faulty
  // message keeps its own code even while the service is stopped.
  const int parado = FCenario.StatusServico();
  if (!m.rejeicao && parado != 107) {
    m.rejeicao = parado;
    m.motivo = Motivo(parado);
  }
  // Asked for every message that gets this far, rejected or not, so a transport fault such as a
  // delay still applies to a rejected one. A code in the fault takes effect only when nothing else
  // has rejected the message.
  Falha falha = FCenario.Proxima(servico.nome);
  if (!m.rejeicao && falha.cStat) {
    m.rejeicao = falha.cStat;
    m.motivo = Motivo(falha.cStat);
  }

  Resposta r;
  // Must run before the lines below, as it is what fills referencia and cStat.
  r.corpo = Envelope(servico.nome, (this->*servico.executar)(m));
  r.referencia = m.referencia;
  r.cStat = m.cStat;
  r.falha = falha;
  return r;
}

namespace {

// The state an answer names: the one served, or the one the request names.
int UFDoPedido(const xmlNode* raiz, int servida) {
  // A configured state wins; 0 means that all states are served. Otherwise the first path holding
  // a known code decides, then the first two digits of a receipt or key: a key starting with "43"
  // gives 43. A message that names no known state is answered as 35.
  if (servida) return servida;
  for (const char* caminho :
       {"cUF", "NFe/infNFe/ide/cUF", "infInut/cUF", "evento/infEvento/cOrgao"})
    if (const int uf = Inteiro(TextoDe(raiz, caminho)); SiglaUF(uf)) return uf;
  for (const char* caminho : {"nRec", "chNFe"})
    if (const int uf = Inteiro(TextoDe(raiz, caminho).substr(0, 2)); SiglaUF(uf)) return uf;
  return 35;
}

}  // namespace

// With a rejection already set, the checks are skipped and its code and text are passed through;
// the other service methods follow the same pattern.
std::string Simulador::Status(Mensagem& m) {
  const int cUF = UFDoPedido(m.raiz, FConfig.cUF);
  int cStat = m.rejeicao;
  std::string motivo = m.motivo;
  if (!cStat) {
    if (Inteiro(TextoDe(m.raiz, "tpAmb")) != FConfig.tpAmb) {
      cStat = 252;
    } else if (FConfig.cUF && Inteiro(TextoDe(m.raiz, "cUF")) != FConfig.cUF) {
      cStat = 289;
    } else {
      cStat = 107;
    }
    motivo = Motivo(cStat);
  }
  m.cStat = cStat;
  std::string xml = "<retConsStatServ xmlns=\"" + std::string(kNsNFe) + "\" versao=\"4.00\">" +
                    Cabecalho(cUF, cStat, motivo, m.agora);
  // The average time is given only while the service is in operation.
  if (cStat == 107) xml += Elemento("tMed", "1");
  return xml + "</retConsStatServ>";
}

// Returns 0 or the code of the first rule broken. raiz must be the root of its own document, since
// the signature is verified on raiz->doc. digVal and detalhe are outputs: the first goes into the
// protocol, the second names the offending QR-Code parameter.
int Simulador::ConferirNFe(xmlNode* raiz, std::int64_t agora, std::string& digVal,
                           std::string& detalhe) {
  xmlNode* inf = Filho(raiz, "infNFe");
  xmlNode* ide = Filho(inf, "ide");
  const ResultadoAssinatura assinatura = VerificarAssinatura(raiz->doc);
  // Taken before the first return, so that a rejection can also report the digest when one was
  // found.
  digVal = assinatura.digestValue;
  if (assinatura.cStat) {
    detalhe = assinatura.detalhe;
    return assinatura.cStat;
  }
  const std::string cnpjEmit = TextoDe(inf, "emit/CNPJ");
  // The first eight characters identify the company and the rest its branch, so a head-office
  // certificate may sign for a branch. An issuer with a CPF has no CNPJ here and skips this
  // comparison.
  if (!cnpjEmit.empty() && cnpjEmit.substr(0, 8) != assinatura.cnpj.substr(0, 8)) return 213;
  if (Inteiro(TextoDe(ide, "tpAmb")) != FConfig.tpAmb) return 252;
  const int cUF = Inteiro(TextoDe(ide, "cUF"));
  if (FConfig.cUF && cUF != FConfig.cUF) return 226;

  // The key composed of the document's fields, and its check digit.
  const std::string dhEmi = TextoDe(ide, "dhEmi");
  // An 11-digit CPF takes three leading zeros to fill the 14 places of a CNPJ. The "0" put in
  // front keeps stoll from throwing when the element is empty.
  const std::string emitente =
      cnpjEmit.empty() ? Zeros(std::stoll("0" + TextoDe(inf, "emit/CPF")), 14) : cnpjEmit;
  // The widths add up to 43: state 2, year 2, month 2, issuer 14, model 2, series 3, number 9,
  // emission type 1, code 8. For state 35 and an emission in March 2025 the key starts "352503".
  // With the check digit it has 44 characters, and with the "NFe" prefix the Id has 47.
  const std::string semDigito =
      Zeros(cUF, 2) + Zeros(AnoDe(dhEmi) % 100, 2) + Zeros(MesDe(dhEmi), 2) + emitente +
      Zeros(Inteiro(TextoDe(ide, "mod")), 2) + Zeros(Inteiro(TextoDe(ide, "serie")), 3) +
      Zeros(Inteiro(TextoDe(ide, "nNF")), 9) + TextoDe(ide, "tpEmis") + TextoDe(ide, "cNF");
  if (Atributo(inf, "Id") != "NFe" + semDigito + TextoDe(ide, "cDV")) return 502;
  // Comes after the Id comparison, so 253 means that Id and fields agree with each other but the
  // digit is wrong for them.
  if (DigitoDaChave(semDigito) != TextoDe(ide, "cDV")) return 253;

  // A code number that is the document number or a trivial sequence.
  const std::string cNF = TextoDe(ide, "cNF");
  // The length is settled first because the lines below look at the first character.
  if (cNF.size() != 8) return 897;
  const bool repetido = std::all_of(cNF.begin(), cNF.end(), [&](char c) { return c == cNF[0]; });
  const bool crescente = cNF == std::string("0123456789012345").substr(cNF[0] - '0', 8);
  const bool decrescente = cNF == std::string("9876543210987654").substr('9' - cNF[0], 8);
  // Compared as numbers, so leading zeros make no difference: code 00000123 on document number 123
  // is refused.
  if (Inteiro(cNF) == Inteiro(TextoDe(ide, "nNF")) || repetido || crescente || decrescente)
    return 897;

  const auto emissao = LerDataHora(dhEmi);
  const int modelo = Inteiro(TextoDe(ide, "mod"));
  const int tpEmis = Inteiro(TextoDe(ide, "tpEmis"));
  // The setting is in minutes and times are in seconds: 5 becomes 300. The same margin serves for
  // clocks running ahead, in both models.
  const std::int64_t tolerancia = FConfig.atrasoMaximoNFCe * 60;
  // An emission time that cannot be read is refused together with one in the future.
  if (!emissao || *emissao > agora + tolerancia) return 703;
  // Lateness counts only for model 65 with normal emission; documents issued under another
  // emission type are expected to arrive later.
  if (modelo == 65 && tpEmis == 1 && *emissao < agora - tolerancia) return 704;
  if (modelo == 65) return ConferirQRCode(raiz, assinatura.certificado, detalhe);
  return 0;
}

// Judges the QR-Code address of a model 65 document. 396 means the wrong number of parts; 397
// means a part that disagrees with the document, and detalhe then names it. Called after the Id
// has been confirmed, so cutting its "NFe" prefix leaves the key.
int Simulador::ConferirQRCode(xmlNode* raiz, const std::string& certificado, std::string& detalhe) {
  xmlNode* inf = Filho(raiz, "infNFe");
  const std::string qrCode = TextoDe(raiz, "infNFeSupl/qrCode");
  if (qrCode.empty()) return 394;
  const auto p = qrCode.find("?p=");
  if (qrCode.rfind("http", 0) != 0 || p == std::string::npos) return 395;
  const std::string parametros = qrCode.substr(p + 3);
  std::vector<std::string> partes;
  for (std::size_t ini = 0;;) {
    const auto fim = parametros.find('|', ini);
    // On the last part fim is npos, and the resulting huge count makes substr take the rest. Empty
    // parts are kept, so "k|2|1|" gives four and the positions used below do not shift.
    partes.push_back(parametros.substr(ini, fim - ini));
    if (fim == std::string::npos) break;
    ini = fim + 1;
  }
  const std::string chave = Atributo(inf, "Id").substr(3);
  if (partes.size() >= 3 && partes[1] == "3")
    return ConferirQRCode300(inf, partes, parametros, certificado, detalhe);

  // Version 2.00: key|2|tpAmb|idCSC|hash online, key|2|tpAmb|day|vNF|digVal|idCSC|hash offline.
  if (partes.size() != 5 && partes.size() != 8) return 396;
  if (partes[0] != chave) {
    detalhe = "chNFe";
    return 397;
  }
  if (partes[2] != std::to_string(FConfig.tpAmb)) {
    detalhe = "tpAmb";
    return 397;
  }
  const auto emitente = FConfig.cscs.find(TextoDe(inf, "emit/CNPJ"));
  if (emitente == FConfig.cscs.end()) return 0;  // CSC unknown here: the hash is not judged
  // The CSC number is the second part from the end in both forms: index 3 of 5 or index 6 of 8.
  // The default of -1 keeps text that is not a number from being taken for number 0.
  const auto csc = emitente->second.find(Inteiro(partes[partes.size() - 2], -1));
  if (csc == emitente->second.end()) return 462;
  // The hash covers everything before the last bar, with the CSC joined directly and no bar
  // between: "K|2|2|1|H" with a CSC of "ABC" hashes "K|2|2|1ABC".
  const std::string entrada = parametros.substr(0, parametros.rfind('|')) + csc->second;
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(entrada.data()), entrada.size(), digest);
  char hexa[2 * SHA_DIGEST_LENGTH + 1];
  // Each step writes two digits and a terminator that the next step overwrites; the last one falls
  // in the extra byte of the 41.
  for (int i = 0; i < SHA_DIGEST_LENGTH; ++i) std::snprintf(hexa + 2 * i, 3, "%02X", digest[i]);
  std::string hash = partes.back();
  // The computed digits are upper case, so the received ones are raised to match and either case
  // is accepted.
  for (char& c : hash) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hash == hexa ? 0 : 464;
}

// Version 3.00, no CSC: key|3|tpAmb online; offline (emission type 9)
// key|3|tpAmb|day|vNF|tp_idDest|cDest|signature, the signature made by the
// document's own certificate over everything before it.
int Simulador::ConferirQRCode300(xmlNode* inf, const std::vector<std::string>& partes,
                                 const std::string& parametros, const std::string& certificado,
                                 std::string& detalhe) {
  // (The schema already refuses a code of the wrong shape.)
  const bool offline = TextoDe(inf, "ide/tpEmis") == "9";
  // Eight parts for offline, three for online. The count is checked before the parts are indexed,
  // and it follows the document's emission type, so an offline code on an online document is
  // refused.
  if (partes.size() != (offline ? 8u : 3u)) return 396;
  // Sets the name that ProcessarNFe writes into the 397 text and returns the code, so each
  // comparison stays on one line.
  auto diverge = [&detalhe](const char* parametro) {
    detalhe = parametro;
    return 397;
  };
  if (partes[0] != Atributo(inf, "Id").substr(3)) return diverge("chNFe");
  if (partes[2] != std::to_string(FConfig.tpAmb)) return diverge("tpAmb");
  if (!offline) return 0;

  const std::string dhEmi = TextoDe(inf, "ide/dhEmi");
  // In "2025-03-14T10:00:00-03:00" positions 8 and 9 hold the day, "14". The length test keeps
  // substr inside the text.
  if (dhEmi.size() < 10 || partes[3] != dhEmi.substr(8, 2)) return diverge("dd");
  // Compared in cents, so "12" matches "12.00". The test for a negative comes first because two
  // unreadable amounts would both be -1 and look equal.
  if (Centavos(partes[4]) < 0 || Centavos(partes[4]) != Centavos(TextoDe(inf, "total/ICMSTot/vNF")))
    return diverge("vNF");
  // The recipient: 1 CNPJ, 2 CPF, 3 foreign (no document written), none.
  xmlNode* dest = Filho(inf, "dest");
  // Both stay empty without a recipient, so the code must then leave both parts blank. A foreign
  // recipient fills only the type.
  std::string tipo, documento;
  if (Filho(dest, "CNPJ")) {
    tipo = "1";
    documento = TextoDe(dest, "CNPJ");
  } else if (Filho(dest, "CPF")) {
    tipo = "2";
    documento = TextoDe(dest, "CPF");
  } else if (Filho(dest, "idEstrangeiro")) {
    tipo = "3";
  }
  if (partes[5] != tipo) return diverge("tp_idDest");
  if (partes[6] != documento) return diverge("cDest");
  // The signature covers the parameters up to the last bar, without the bar itself, and the part
  // after it is the signature.
  const std::string assinado = parametros.substr(0, parametros.rfind('|'));
  return AssinaturaSha1Confere(certificado, assinado, partes[7]) ? 0 : 583;
}

// Judges one document, stores it when authorized and returns its protNFe either way. chave is an
// output for the caller's log. The document is copied first because the signature check needs it
// at the root of its own tree.
std::string Simulador::ProcessarNFe(xmlNode* nfe, std::int64_t agora, std::string& chave) {
  DocXml doc = CopiarParaDocumento(nfe);
  xmlNode* raiz = xmlDocGetRootElement(doc.get());
  xmlNode* inf = Filho(raiz, "infNFe");
  xmlNode* ide = Filho(inf, "ide");
  const std::string id = Atributo(inf, "Id");
  chave = id.size() == 47 ? id.substr(3) : id;
  const int cUF = Inteiro(TextoDe(ide, "cUF"));

  std::string digVal, detalhe, nProt;
  int cStat = ConferirNFe(raiz, agora, digVal, detalhe);
  // For a code of 0 this text is only provisional; each branch under the lock below sets the final
  // one.
  std::string motivo = Motivo(cStat);
  if ((cStat == 396 || cStat == 397) && !detalhe.empty())
    motivo = Preencher(motivo, "Nome do parâmetro do QR Code", detalhe);
  if (!cStat) {
    // The issuer is stored in the same 14-place form used in the key, so searches by number find
    // documents issued with a CPF too.
    const std::string cnpj = TextoDe(inf, "emit/CNPJ").empty()
                                 ? Zeros(std::stoll("0" + TextoDe(inf, "emit/CPF")), 14)
                                 : TextoDe(inf, "emit/CNPJ");
    RegistroNFe reg;
    reg.chave = chave;
    reg.cnpj = cnpj;
    reg.modelo = Inteiro(TextoDe(ide, "mod"));
    reg.serie = Inteiro(TextoDe(ide, "serie"));
    reg.nNF = Inteiro(TextoDe(ide, "nNF"));
    reg.tpEmis = Inteiro(TextoDe(ide, "tpEmis"));
    reg.cUF = cUF;
    reg.digVal = digVal;
    // An offline document sent more than 7 days after its emission is
    // authorized late: 150.
    const auto emissao = LerDataHora(TextoDe(ide, "dhEmi"));
    // Seven days are 604800 seconds. Only emission type 9 can become 150; the rest get 100.
    reg.cStat = reg.tpEmis == 9 && emissao && *emissao < agora - 7 * 86400 ? 150 : 100;
    reg.autorizadaEm = agora;
    // The check for duplicates and the write are one step.
    auto trava = FBase.Travar();
    // The same key is tried first, so a resent document gets 204, or 218 once it has been
    // cancelled, instead of the number clash 539. That last code is for another key with the same
    // issuer, model, series, number and emission type.
    if (auto mesma = FBase.NFe(chave)) {
      cStat = UsoAutorizado(mesma->cStat) ? 204 : 218;
      motivo = Preencher(Motivo(cStat), "nRec", mesma->nProt);
    } else if (FBase.NumeroInutilizado(cnpj, reg.modelo, reg.serie, reg.nNF)) {
      cStat = 206;
      motivo = Motivo(206);
    } else if (auto outra = FBase.NFePorNumero(cnpj, reg.modelo, reg.serie, reg.nNF, reg.tpEmis)) {
      cStat = 539;
      motivo = Preencher(Preencher(Motivo(539), "chNFe", outra->chave), "nRec", outra->nProt);
    } else {
      cStat = reg.cStat;
      motivo = Motivo(cStat);
      // The protocol number is drawn only after the duplicate checks have passed, and the date it
      // takes the year from is the moment of receipt.
      reg.nProt = nProt = FBase.NovoProtocolo(cUF, AnoDe(DataHora(agora)));
      // This record is signed and stored by itself, so it declares its namespace and has an Id for
      // the signature to refer to. The rejected form below has neither, and takes the namespace
      // from the answer around it.
      std::string prot = "<protNFe xmlns=\"" + std::string(kNsNFe) +
                         "\" versao=\"4.00\"><infProt Id=\"ID" + nProt + "\">" +
                         Elemento("tpAmb", std::to_string(FConfig.tpAmb)) +
                         Elemento("verAplic", VerAplic(cUF)) + Elemento("chNFe", chave) +
                         Elemento("dhRecbto", DataHora(agora)) + Elemento("nProt", nProt) +
                         Elemento("digVal", digVal) + Elemento("cStat", std::to_string(cStat)) +
                         Elemento("xMotivo", motivo) + "</infProt></protNFe>";
      reg.protNFe = AssinarRegistro(prot);
      // Write first, then Confirmar. The rejecting branches write nothing and leave the block
      // without confirming.
      FBase.GravarNFe(reg);
      trava.Confirmar();
      return reg.protNFe;
    }
  }
  std::string prot = "<protNFe versao=\"4.00\"><infProt>" +
                     Elemento("tpAmb", std::to_string(FConfig.tpAmb)) +
                     Elemento("verAplic", VerAplic(cUF)) + Elemento("chNFe", chave) +
                     Elemento("dhRecbto", DataHora(agora));
  // Left out when the signature check yielded no digest, since an empty element would not fit the
  // layout.
  if (!digVal.empty()) prot += Elemento("digVal", digVal);
  return prot + Elemento("cStat", std::to_string(cStat)) + Elemento("xMotivo", Limitar(motivo)) +
         "</infProt></protNFe>";
}

// Handles a batch of documents. A single document is answered at once with its protocol; a larger
// batch gets a receipt, and its protocols are collected later through RetAutorizacao.
std::string Simulador::Autorizacao(Mensagem& m) {
  const int cUF = UFDoPedido(m.raiz, FConfig.cUF);
  const auto notas = m.raiz ? Filhos(m.raiz, "NFe") : std::vector<xmlNode*>{};
  int cStat = m.rejeicao;
  std::string motivo = m.motivo;
  const bool sincrono = TextoDe(m.raiz, "indSinc") == "1";
  if (!cStat) {
    // Models are compared with the first document's, so one 65 among 55s is enough for 765. Mixing
    // is judged before the count rules, and synchronous mode takes one document while asynchronous
    // mode needs more than one.
    bool misturado = false;
    for (xmlNode* n : notas)
      misturado |= TextoDe(n, "infNFe/ide/mod") != TextoDe(notas.front(), "infNFe/ide/mod");
    if (misturado)
      cStat = 765;
    else if (sincrono && notas.size() > 1)
      cStat = 764;
    else if (!sincrono && notas.size() == 1)
      cStat = 452;
    if (cStat) motivo = Motivo(cStat);
  }
  std::string xml = "<retEnviNFe xmlns=\"" + std::string(kNsNFe) + "\" versao=\"4.00\">";
  if (cStat) {
    m.cStat = cStat;
    return xml + Cabecalho(cUF, cStat, motivo, m.agora) + "</retEnviNFe>";
  }
  std::string protocolos, chave;
  // Documents are judged and stored here in asynchronous mode too; only the news of it is held
  // back. One rejected document does not stop the others, and two with the same number in a batch
  // meet the duplicate check in turn.
  for (xmlNode* n : notas) protocolos += ProcessarNFe(n, m.agora, chave);
  if (sincrono) {
    m.referencia = chave;
    m.cStat = 104;
    DocXml prot = LerXml(protocolos);
    // The batch is answered with 104, but the log should show the document's own result, such as
    // 100 or 204, so it is read back from the protocol just built.
    m.cStat = Inteiro(TextoDe(xmlDocGetRootElement(prot.get()), "infProt/cStat"), 104);
    return xml + Cabecalho(cUF, 104, Motivo(104), m.agora) + protocolos + "</retEnviNFe>";
  }
  RegistroLote lote;
  lote.nRec = FBase.NovoRecibo(cUF);
  lote.cUF = cUF;
  // Simulates processing time: with a setting of 3, queries in the next three seconds get 105.
  lote.prontoEm = m.agora + FConfig.tempoProcessamento;
  lote.cnpjTransmissor = m.cnpjTransmissor;
  lote.protocolos = protocolos;
  FBase.GravarLote(lote);
  m.referencia = lote.nRec;
  m.cStat = 103;
  return xml + Cabecalho(cUF, 103, Motivo(103), m.agora) + "<infRec>" +
         Elemento("nRec", lote.nRec) + Elemento("tMed", "1") + "</infRec></retEnviNFe>";
}

// Delivers the protocols stored under a receipt number. The query changes nothing, so it can be
// repeated with the same result.
std::string Simulador::RetAutorizacao(Mensagem& m) {
  const std::string nRec = TextoDe(m.raiz, "nRec");
  m.referencia = nRec.empty() ? "-" : nRec;
  int cStat = m.rejeicao;
  std::string motivo = m.motivo;
  std::optional<RegistroLote> lote;
  if (!cStat) {
    // Fetched before the checks so that a refusal such as 252 can still name the batch's own
    // state. The environment and state are compared before a missing batch is reported as 106.
    lote = FBase.Lote(nRec);
    if (Inteiro(TextoDe(m.raiz, "tpAmb")) != FConfig.tpAmb)
      cStat = 252;
    else if (FConfig.cUF && Inteiro(nRec.substr(0, 2)) != FConfig.cUF)
      cStat = 248;
    else if (!lote)
      cStat = 106;
    else if (!lote->cnpjTransmissor.empty() && !m.cnpjTransmissor.empty() &&
             lote->cnpjTransmissor != m.cnpjTransmissor)
      cStat = 223;
    else
      cStat = m.agora < lote->prontoEm ? 105 : 104;
    motivo = Motivo(cStat);
  }
  m.cStat = cStat;
  const int cUF = lote ? lote->cUF : UFDoPedido(m.raiz, FConfig.cUF);
  std::string xml =
      "<retConsReciNFe xmlns=\"" + std::string(kNsNFe) + "\" versao=\"4.00\">" +
      Elemento("tpAmb", std::to_string(FConfig.tpAmb)) + Elemento("verAplic", VerAplic(cUF)) +
      Elemento("nRec", nRec.size() == 15 ? nRec : std::string(15, '0')) +
      Elemento("cStat", std::to_string(cStat)) + Elemento("xMotivo", Limitar(motivo)) +
      Elemento("cUF", Zeros(cUF, 2)) + Elemento("dhRecbto", DataHora(m.agora));
  // The protocols were built when the batch arrived and go out unchanged.
  if (cStat == 104) xml += lote->protocolos;
  return xml + "</retConsReciNFe>";
}

// Reports the current state of a document by its key. The parts of the key are checked before the
// database is asked, so a badly formed key gets a precise code instead of 217.
std::string Simulador::Consulta(Mensagem& m) {
  const std::string chave = TextoDe(m.raiz, "chNFe");
  m.referencia = chave.empty() ? "-" : chave;
  int cStat = m.rejeicao;
  std::string motivo = m.motivo;
  std::optional<RegistroNFe> nota;
  std::vector<RegistroEvento> eventos;
  if (!cStat) {
    // The key is cut by position: state at 0, month at 4, model at 20, number at 25 and check
    // digit at 43. The digit comes before the other parts, so a mistyped key usually shows up as
    // 236.
    if (Inteiro(TextoDe(m.raiz, "tpAmb")) != FConfig.tpAmb)
      cStat = 252;
    else if (DigitoDaChave(chave.substr(0, 43)) != chave.substr(43))
      cStat = 236;
    else if (!SiglaUF(Inteiro(chave.substr(0, 2))))
      cStat = 614;
    else if (Inteiro(chave.substr(4, 2)) < 1 || Inteiro(chave.substr(4, 2)) > 12)
      cStat = 616;
    else if (chave.substr(20, 2) != "55" && chave.substr(20, 2) != "65")
      cStat = 618;
    else if (Inteiro(chave.substr(25, 9)) == 0)
      cStat = 619;
    else if (FConfig.cUF && Inteiro(chave.substr(0, 2)) != FConfig.cUF)
      cStat = 226;
    else if (!(nota = FBase.NFe(chave)))
      cStat = 217;
    else {
      // The answer's code is the document's stored one: 100 or 150 while authorized, 101 or 151
      // after a cancellation.
      cStat = nota->cStat;
      eventos = FBase.Eventos(chave);
    }
    motivo = Motivo(cStat);
  }
  m.cStat = cStat;
  const int cUF = UFDoPedido(m.raiz, FConfig.cUF);
  std::string xml = "<retConsSitNFe xmlns=\"" + std::string(kNsNFe) + "\" versao=\"4.00\">" +
                    Cabecalho(cUF, cStat, motivo, m.agora) +
                    Elemento("chNFe", chave.size() == 44 ? chave : std::string(44, '0'));
  // Filled only when the document was found. The signed protocol goes first, then the events
  // registered on it, both as stored; the original protocol stays even after a cancellation.
  if (nota) {
    xml += nota->protNFe;
    for (const auto& e : eventos) xml += e.procEventoNFe;
  }
  return xml + "</retConsSitNFe>";
}

namespace {

struct TipoEvento {
  const char* esquema;  // XSD of its detEvento
  const char* xEvento;  // name of the registered event
};

// The pointer leads into a static table and stays valid. Null marks an event type that is not
// handled, and Evento answers it with 491.
const TipoEvento* Tipo(int tpEvento) {
  static const std::map<int, TipoEvento> kTipos = {
      {110111, {"e110111_v1.00.xsd", "Cancelamento registrado"}},
      {110110, {"e110110_v1.00.xsd", "Carta de Correção registrada"}}};
  const auto it = kTipos.find(tpEvento);
  return it != kTipos.end() ? &it->second : nullptr;
}

}  // namespace

// Handles a batch of events, each judged and stored separately with its own retEvento. A rejection
// of the message as a whole is answered in the outer record only, with no event looked at.
std::string Simulador::Evento(Mensagem& m) {
  const int cOrgao = UFDoPedido(m.raiz, FConfig.cUF);
  std::string xml =
      "<retEnvEvento xmlns=\"" + std::string(kNsNFe) + "\" versao=\"1.00\">" +
      Elemento("idLote",
               TextoDe(m.raiz, "idLote").empty() ? std::string("0") : TextoDe(m.raiz, "idLote")) +
      Elemento("tpAmb", std::to_string(FConfig.tpAmb)) + Elemento("verAplic", VerAplic(cOrgao)) +
      Elemento("cOrgao", Zeros(cOrgao, 2));
  if (m.rejeicao) {
    m.cStat = m.rejeicao;
    return xml + Elemento("cStat", std::to_string(m.rejeicao)) +
           Elemento("xMotivo", Limitar(m.motivo)) + "</retEnvEvento>";
  }
  std::string retornos;
  for (xmlNode* evento : Filhos(m.raiz, "evento")) {
    // Each event carries its own signature, so it is checked as a document of its own.
    DocXml doc = CopiarParaDocumento(evento);
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    xmlNode* inf = Filho(raiz, "infEvento");
    const std::string chave = TextoDe(inf, "chNFe");
    const int tpEvento = Inteiro(TextoDe(inf, "tpEvento"));
    const int nSeq = Inteiro(TextoDe(inf, "nSeqEvento"));
    const std::string autor = TextoDe(inf, "CNPJ");
    // Overwritten on each turn, as cStat is below, so the log line shows the last event of the
    // batch.
    m.referencia = chave;

    int cStat = 0;
    std::string motivo, detalhe;
    std::optional<RegistroNFe> nota;
    const TipoEvento* tipo = Tipo(tpEvento);
    const ResultadoAssinatura assinatura = VerificarAssinatura(doc.get());
    char seq[8];
    std::snprintf(seq, sizeof seq, "%02d", nSeq);
    // The order matters beyond the choice of code: the type must be known before its schema is
    // used, and the document must be loaded before its issuer is compared. The sequence is written
    // with two digits, so a first cancellation has the Id "ID110111", the key and "01".
    if (!tipo) {
      cStat = 491;
    } else if (std::string razao = FEsquemas.Validar(
                   CopiarParaDocumento(Filho(inf, "detEvento")).get(), tipo->esquema);
               !razao.empty()) {
      cStat = 493;
      motivo = Motivo(493) + ": " + razao;
    } else if (assinatura.cStat) {
      cStat = assinatura.cStat;
    } else if (!autor.empty() && autor.substr(0, 8) != assinatura.cnpj.substr(0, 8)) {
      cStat = 213;
    } else if (Atributo(inf, "Id") != "ID" + std::to_string(tpEvento) + chave + seq) {
      cStat = 572;
    } else if (Inteiro(TextoDe(inf, "tpAmb")) != FConfig.tpAmb) {
      cStat = 252;
    } else if (DigitoDaChave(chave.substr(0, 43)) != chave.substr(43)) {
      cStat = 236;
    } else if (!(nota = FBase.NFe(chave))) {
      cStat = 217;
    } else if (autor != nota->cnpj) {
      cStat = 574;
    } else if (const auto dh = LerDataHora(TextoDe(inf, "dhEvento"));
               !dh || *dh > m.agora + FConfig.atrasoMaximoNFCe * 60) {
      cStat = 578;
    } else if (tpEvento == 110111 && nSeq != 1) {
      cStat = 594;
    }
    // Keeps the longer text already set for a schema failure.
    if (cStat && motivo.empty()) motivo = Motivo(cStat);

    std::string nProt, registro;
    if (!cStat) {
      // The check against what is stored and the write are one step.
      auto trava = FBase.Travar();
      // Read again under the lock, since another request may have cancelled the document after the
      // first look.
      nota = FBase.NFe(chave);
      bool duplicado = false;
      // A repeat is the same type with the same sequence number, so a second correction letter
      // with number 2 is a new event.
      for (const auto& e : FBase.Eventos(chave))
        duplicado |= e.tpEvento == tpEvento && e.nSeqEvento == nSeq;
      // Counted from the authorization, not the emission. The limit for model 65 is set in
      // minutes; for the other model it is 86400 seconds. A late cancellation is refused with 501
      // for model 65 and accepted as 155 for the other.
      const bool foraDoPrazo =
          m.agora - nota->autorizadaEm >
          (nota->modelo == 65 ? FConfig.prazoCancelamentoNFCe * 60 : 24 * 3600);
      // A repeated cancellation is the same event again: 573. An event
      // on a document that is no longer authorized: 580.
      if (duplicado)
        cStat = 573;
      else if (!UsoAutorizado(nota->cStat))
        cStat = 580;
      else if (tpEvento == 110111 && TextoDe(inf, "detEvento/nProt") != nota->nProt)
        cStat = 222;
      else if (tpEvento == 110111 && foraDoPrazo && nota->modelo == 65)
        cStat = 501;
      else
        cStat = tpEvento == 110111 && foraDoPrazo ? 155 : 135;
      motivo = Motivo(cStat);
      if (cStat == 135 || cStat == 155) {
        nProt = FBase.NovoProtocolo(nota->cUF, AnoDe(DataHora(m.agora)));
        registro =
            "<retEvento xmlns=\"" + std::string(kNsNFe) + "\" versao=\"1.00\"><infEvento Id=\"ID" +
            nProt + "\">" + Elemento("tpAmb", std::to_string(FConfig.tpAmb)) +
            Elemento("verAplic", VerAplic(nota->cUF)) + Elemento("cOrgao", TextoDe(inf, "cOrgao")) +
            Elemento("cStat", std::to_string(cStat)) + Elemento("xMotivo", motivo) +
            Elemento("chNFe", chave) + Elemento("tpEvento", std::to_string(tpEvento)) +
            Elemento("xEvento", tipo->xEvento) + Elemento("nSeqEvento", std::to_string(nSeq)) +
            Elemento("dhRegEvento", DataHora(m.agora)) + Elemento("nProt", nProt) +
            "</infEvento></retEvento>";
        registro = AssinarRegistro(registro);
        // Stores the event as it was sent together with the signed answer, the pair that Consulta
        // later returns.
        FBase.GravarEvento({chave, tpEvento, nSeq, nProt,
                            "<procEventoNFe xmlns=\"" + std::string(kNsNFe) +
                                "\" versao=\"1.00\">" + Serializar(raiz) + registro +
                                "</procEventoNFe>"});
        // An accepted cancellation moves the document to 101, or 151 when late. Neither counts as
        // authorized, so further events on it are refused. Event and new state are confirmed
        // together, so one is not kept without the other.
        if (tpEvento == 110111) FBase.MudarSituacao(chave, cStat == 135 ? 101 : 151);
        trava.Confirmar();
      }
    }
    // Still empty means the event was not registered: this record is unsigned, has no protocol
    // number and names the key only when it has its full 44 characters.
    if (registro.empty()) {
      registro = "<retEvento versao=\"1.00\"><infEvento>" +
                 Elemento("tpAmb", std::to_string(FConfig.tpAmb)) +
                 Elemento("verAplic", VerAplic(cOrgao)) + Elemento("cOrgao", Zeros(cOrgao, 2)) +
                 Elemento("cStat", std::to_string(cStat)) + Elemento("xMotivo", Limitar(motivo));
      if (chave.size() == 44) registro += Elemento("chNFe", chave);
      registro += Elemento("dhRegEvento", DataHora(m.agora)) + "</infEvento></retEvento>";
    }
    m.cStat = cStat;
    retornos += registro;
  }
  // 128 says only that the batch was processed, and is sent even when its events were rejected;
  // the results are in the inner records.
  return xml + Elemento("cStat", "128") + Elemento("xMotivo", Motivo(128)) + retornos +
         "</retEnvEvento>";
}

// Voids a range of unused document numbers. The checks on the request alone come first, and those
// against stored ranges and documents follow under the lock.
std::string Simulador::Inutilizacao(Mensagem& m) {
  xmlNode* inf = m.raiz ? Filho(m.raiz, "infInut") : nullptr;
  const int cUF = UFDoPedido(m.raiz, FConfig.cUF);
  RegistroInutilizacao reg;
  reg.cnpj = TextoDe(inf, "CNPJ");
  reg.modelo = Inteiro(TextoDe(inf, "mod"));
  reg.serie = Inteiro(TextoDe(inf, "serie"));
  reg.ano = Inteiro(TextoDe(inf, "ano"));
  reg.nNFIni = Inteiro(TextoDe(inf, "nNFIni"));
  reg.nNFFin = Inteiro(TextoDe(inf, "nNFFin"));
  m.referencia = Atributo(inf, "Id").empty() ? "-" : Atributo(inf, "Id");

  int cStat = m.rejeicao;
  std::string motivo = m.motivo;
  std::string nProt;
  if (!cStat) {
    const ResultadoAssinatura assinatura = VerificarAssinatura(m.raiz->doc);
    // The request gives the year in two digits, so 2025 is compared as 25.
    const int anoAtual = AnoDe(DataHora(m.agora)) % 100;
    // "ID" followed by state 2, year 2, CNPJ 14, model 2, series 3, first number 9 and last number
    // 9, which makes 43 characters.
    const std::string id = "ID" + Zeros(Inteiro(TextoDe(inf, "cUF")), 2) + Zeros(reg.ano, 2) +
                           reg.cnpj + Zeros(reg.modelo, 2) + Zeros(reg.serie, 3) +
                           Zeros(reg.nNFIni, 9) + Zeros(reg.nNFFin, 9);
    // The order of the ends is checked before the size, so the difference is not negative there.
    // Numbers 1 to 10000 differ by 9999 and pass; 1 to 10001 give 201.
    if (assinatura.cStat)
      cStat = assinatura.cStat;
    else if (reg.cnpj.substr(0, 8) != assinatura.cnpj.substr(0, 8))
      cStat = 213;
    else if (Inteiro(TextoDe(inf, "tpAmb")) != FConfig.tpAmb)
      cStat = 252;
    else if (FConfig.cUF && Inteiro(TextoDe(inf, "cUF")) != FConfig.cUF)
      cStat = 250;
    else if (Atributo(inf, "Id") != id)
      cStat = 502;
    else if (reg.nNFIni > reg.nNFFin)
      cStat = 224;
    else if (reg.nNFFin - reg.nNFIni >= 10000)
      cStat = 201;
    else if (reg.ano > anoAtual)
      cStat = 453;
    else if (reg.ano < 6)
      cStat = 454;
    if (!cStat) {
      auto trava = FBase.Travar();
      for (const auto& anterior : FBase.Inutilizacoes(reg.cnpj, reg.modelo, reg.serie, reg.ano)) {
        // An exact repeat wins over an overlap wherever it is found, so it may replace an earlier
        // 256, and the guard on the other branch keeps a later overlap from replacing 563. Ranges
        // overlap when each starts before the other ends: 10-20 and 15-30 do, as 10 <= 30 and 15
        // <= 20.
        if (anterior.nNFIni == reg.nNFIni && anterior.nNFFin == reg.nNFFin) {
          cStat = 563;
          nProt = anterior.nProt;
        } else if (!cStat && anterior.nNFIni <= reg.nNFFin && reg.nNFIni <= anterior.nNFFin) {
          cStat = 256;
        }
      }
      // Asked only when no earlier range clashed; one used number inside the range refuses all of
      // it.
      if (!cStat && FBase.NumeroUsado(reg.cnpj, reg.modelo, reg.serie, reg.nNFIni, reg.nNFFin))
        cStat = 241;
      if (!cStat) {
        cStat = 102;
        reg.nProt = nProt = FBase.NovoProtocolo(cUF, AnoDe(DataHora(m.agora)));
      }
      motivo = Motivo(cStat);
      if (cStat == 102) {
        // The signed answer is also the stored record, so it carries the full range, unlike most
        // of the refusals below.
        reg.retInutNFe = AssinarRegistro(
            "<retInutNFe xmlns=\"" + std::string(kNsNFe) + "\" versao=\"4.00\"><infInut Id=\"ID" +
            nProt + "\">" + Elemento("tpAmb", std::to_string(FConfig.tpAmb)) +
            Elemento("verAplic", VerAplic(cUF)) + Elemento("cStat", "102") +
            Elemento("xMotivo", motivo) + Elemento("cUF", Zeros(cUF, 2)) +
            Elemento("ano", Zeros(reg.ano, 2)) + Elemento("CNPJ", reg.cnpj) +
            Elemento("mod", std::to_string(reg.modelo)) +
            Elemento("serie", std::to_string(reg.serie)) +
            Elemento("nNFIni", std::to_string(reg.nNFIni)) +
            Elemento("nNFFin", std::to_string(reg.nNFFin)) +
            Elemento("dhRecbto", DataHora(m.agora)) + Elemento("nProt", nProt) +
            "</infInut></retInutNFe>");
        FBase.GravarInutilizacao(reg);
        trava.Confirmar();
        // This path returns early, so the code for the log is set here.
        m.cStat = 102;
        return reg.retInutNFe;
      }
    }
    motivo = Motivo(cStat);
  }
  m.cStat = cStat;
  std::string xml = "<retInutNFe xmlns=\"" + std::string(kNsNFe) + "\" versao=\"4.00\"><infInut>" +
                    Elemento("tpAmb", std::to_string(FConfig.tpAmb)) +
                    Elemento("verAplic", VerAplic(cUF)) + Elemento("cStat", std::to_string(cStat)) +
                    Elemento("xMotivo", Limitar(motivo)) + Elemento("cUF", Zeros(cUF, 2));
  if (cStat == 563) {
    // The range already voided: its data and the earlier protocol.
    xml += Elemento("ano", Zeros(reg.ano, 2)) + Elemento("CNPJ", reg.cnpj) +
           Elemento("mod", std::to_string(reg.modelo)) +
           Elemento("serie", std::to_string(reg.serie)) +
           Elemento("nNFIni", std::to_string(reg.nNFIni)) +
           Elemento("nNFFin", std::to_string(reg.nNFFin));
  }
  xml += Elemento("dhRecbto", DataHora(m.agora));
  // Kept apart from the block above because the layout puts the receipt time between the range and
  // the protocol. nProt is the earlier request's number here.
  if (cStat == 563) xml += Elemento("nProt", nProt);
  return xml + "</infInut></retInutNFe>";
}

// Which service an address names: its last part, without ".asmx", in any case.
const Simulador::Servico* Simulador::ServicoDoCaminho(const std::string& caminho) {
  // The map below refers to these rows by position, so a row added or moved in the middle changes
  // what the numbers point to. Events are the only service with version 1.00, and authorization
  // the only one whose schema failure is 225.
  static const Simulador::Servico kServicos[] = {
      {"NFeStatusServico4", "consStatServ", "4.00", "consStatServ_v4.00.xsd", 215,
       &Simulador::Status},
      {"NFeAutorizacao4", "enviNFe", "4.00", "enviNFe_v4.00.xsd", 225, &Simulador::Autorizacao},
      {"NFeRetAutorizacao4", "consReciNFe", "4.00", "consReciNFe_v4.00.xsd", 215,
       &Simulador::RetAutorizacao},
      {"NFeConsultaProtocolo4", "consSitNFe", "4.00", "consSitNFe_v4.00.xsd", 215,
       &Simulador::Consulta},
      {"NFeRecepcaoEvento4", "envEvento", "1.00", "envEvento_v1.00.xsd", 215, &Simulador::Evento},
      {"NFeInutilizacao4", "inutNFe", "4.00", "inutNFe_v4.00.xsd", 215, &Simulador::Inutilizacao},
  };
  // The file names the states use for the same services.
  static const std::map<std::string, int> kNomes = {
      {"nfestatusservico4", 0},     {"nfeautorizacao4", 1}, {"nferetautorizacao4", 2},
      {"nfeconsultaprotocolo4", 3}, {"nfeconsulta4", 3},    {"nferecepcaoevento4", 4},
      {"recepcaoevento4", 4},       {"nfeinutilizacao4", 5}};
  // "/ws/NFeConsulta4.asmx?wsdl" is cut to "NFeConsulta4.asmx", lowered, stripped of its ending
  // and found as row 3. Without a slash rfind gives npos, which plus one wraps to 0, and the whole
  // text is used.
  std::string nome = caminho.substr(caminho.rfind('/') + 1);
  nome = Minusculas(nome.substr(0, nome.find('?')));
  if (nome.size() > 5 && nome.substr(nome.size() - 5) == ".asmx") nome.resize(nome.size() - 5);
  const auto it = kNomes.find(nome);
  // Null for an unknown name, which Atender answers with 404.
  return it != kNomes.end() ? &kServicos[it->second] : nullptr;
}

}  // namespace balcao::sim
