/*
 * Creates, guards and ends a training mode for a program folder, and runs the local SEFAZ
 * simulator used in it. The file treinamento.ini is the switch: CriarTreinamento writes it before
 * the other training files, EncerrarTreinamento removes it as its last step, and the other steps
 * ask EmTreinamento. CriarTreinamento leaves a client certificate and its CA; Iniciar hands the CA
 * to the simulator, then stores the simulator's own certificate and an endpoint table with its
 * port. AplicarGuardaTreinamento points the fiscal component at those two, so it has to run after
 * Iniciar to pick up the current port.
 */
#include "app/emissao/Treinamento.h"

#include <sys/prctl.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <csignal>
#include <cstring>

#include "app/emissao/ConfiguracaoFiscal.h"
#include "app/tabelas/ListasFiscais.h"
#include "app/tabelas/Segredos.h"
#include "app/tabelas/Tabela.h"
#include "app/tabelas/TabelasLocais.h"
#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/Configuracoes.h"
#include "fiscal/component/PacotesSchemas.h"
#include "fiscal/component/Recursos.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/UtilDatas.h"
#include "fiscal/security/CertificadoTreinamento.h"
#include "fiscal/security/DFeSSL.h"
#include "validators/Formatacao.h"

namespace balcao::app {

namespace {

const char* const kRazaoTreinamento = "LOJA DEMONSTRACAO TREINAMENTO";
// EncerrarTreinamento looks for this text in the issuer name to recognize the training
// certificate, so it must stay part of the name the generated certificates carry.
const char* const kEmissorTreinamento = "AC Balcao Treinamento";
constexpr int kDiasCertificado = 5 * 365;
constexpr int kEsperaSimuladorMs = 20000;

QString Arquivo(const QString& pastaPrograma, const QString& nome) {
  return PastaTreinamento(pastaPrograma) + '/' + nome;
}

void Gravar(const QString& caminho, const QByteArray& bytes, bool privado) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write leaves
  // an existing file as it was.
  QSaveFile f(caminho);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
    throw ETreinamento("Não foi possível gravar " + caminho.toStdString());
  // The permissions are narrowed before commit, so the file already has them when it takes its
  // final name.
  if (privado) f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (!f.commit()) throw ETreinamento("Não foi possível gravar " + caminho.toStdString());
}

// Random text from the system's cryptographic source.
QString Aleatorio(int tamanho, const char* alfabeto) {
  const int n = static_cast<int>(std::strlen(alfabeto));
  QString r;
  // bounded(n) gives 0 to n - 1, which keeps the terminating zero of `alfabeto` out of the draw.
  for (int i = 0; i < tamanho; ++i) r += QChar(alfabeto[QRandomGenerator::system()->bounded(n)]);
  return r;
}

void AcrescentarProdutos(const QString& arquivo) {
  TTabela t;
  AbrirTabela(t, arquivo, CamposProdutos());
  // Samples go only into an empty table, so products already registered are neither changed nor
  // mixed with them.
  if (!t.IsEmpty()) return;
  struct Produto {
    const char* nome;
    const char* un;
    const char* valor;
    const char* ncm;
    int estoque;
  };
  const Produto produtos[] = {{"CAFE TORRADO 500G", "UN", "18.90", "09012100", 50},
                              {"ACUCAR CRISTAL 1KG", "UN", "5.49", "17019900", 80},
                              {"AGUA MINERAL 500ML", "UN", "2.50", "22011000", 120},
                              {"BISCOITO AMANTEIGADO", "PC", "7.35", "19052090", 40}};
  // Simples Nacional without credit, PIS/COFINS "other outgoing operations".
  const QString icms = ListaCstIcms().filter(QRegularExpression("^102 ")).value(0);
  // The field stores the whole list entry, found by its code and the blank after it. If no entry
  // matches, value(0) gives an empty text. The ICMS entry starts with 102, which is what the NFC-e
  // assembly reads from its first three characters.
  const QString pisCofins = ListaCstPisCofins().filter(QRegularExpression("^49 ")).value(0);
  const QString ipi = ListaCstIpi().filter(QRegularExpression("^53 ")).value(0);
  int codigo = 1;
  for (const Produto& p : produtos) {
    t.Append();
    t.SetValor("Codigo", codigo++);
    t.SetValor("Nome", p.nome);
    t.SetValor("UN", p.un);
    t.SetValor("Valor", QString(p.valor));
    t.SetValor("NCM", p.ncm);
    t.SetValor("CFOP", "5102");
    t.SetValor("estoque", p.estoque);
    t.SetValor("CST_ICMS", icms);
    t.SetValor("CST_PIS", pisCofins);
    t.SetValor("CST_COFINS", pisCofins);
    t.SetValor("CST_IPI", ipi);
    t.Post();
  }
  SalvarTabela(t, arquivo);
}

void AcrescentarCliente(const QString& arquivo) {
  TTabela t;
  AbrirTabela(t, arquivo, CamposClientes());
  // As with the products, a table that already has clients is left alone.
  if (!t.IsEmpty()) return;
  t.Append();
  t.SetValor("Codigo", 1);
  t.SetValor("Nome", "CLIENTE DEMONSTRACAO");
  t.SetValor("Pessoa", 0);
  t.SetValor("CPF", "123.456.789-09");
  t.SetValor("Endereco", "RUA DAS FLORES");
  t.SetValor("Numero", "10");
  t.SetValor("Bairro", "CENTRO");
  t.SetValor("Cidade", "SAO PAULO");
  t.SetValor("Estado", "SP");
  t.Post();
  SalvarTabela(t, arquivo);
}

// The built-in endpoint table with every service address on the simulator
// (the service's own file name kept, which is how the simulator tells them
// apart); the QR-code and consultation addresses printed on receipts stay.
QByteArray TabelaDoSimulador(int porta) {
  const QString base = QString("https://127.0.0.1:%1/ws/").arg(porta);
  QStringList saida;
  const QString texto = QString::fromStdString(LerRecurso("NFeServicos"));
  for (QString linha : texto.split('\n')) {
    // Lines are joined with a bare line feed at the end, so a carriage return from the resource is
    // dropped first.
    if (linha.endsWith('\r')) linha.chop(1);
    const int igual = linha.indexOf('=');
    // Lines without a key before "=", such as section headings and blank lines, pass through
    // unchanged.
    if (igual > 0 && !linha.startsWith("URL-")) {
      const QString valor = linha.mid(igual + 1).trimmed();
      if (valor.startsWith("http://") || valor.startsWith("https://")) {
        // The query is cut before the last path segment is taken, so a slash inside it cannot be
        // mistaken for the path. A value ending in /servico.asmx?wsdl becomes `base` followed by
        // servico.asmx.
        QString nome = valor.section('?', 0, 0).section('/', -1);
        linha = linha.left(igual + 1) + base + nome;
      }
    }
    saida << linha;
  }
  return saida.join('\n').toUtf8();
}

TTabela AbrirEmitente(const QString& pastaPrograma) {
  TTabela e;
  AbrirTabela(e, pastaPrograma + "/dados/emitente.xml", CamposEmitente());
  AtualizarTabelaEmitente(e, pastaPrograma + "/dados/emitente.xml");
  return e;
}

}  // namespace

QString PastaTreinamento(const QString& pastaPrograma) {
  return pastaPrograma + "/treinamento";
}

bool EmTreinamento(const QString& pastaPrograma) {
  // Only the file's existence counts; its contents are not read, so even an empty one keeps the
  // folder in training.
  return QFileInfo::exists(Arquivo(pastaPrograma, "treinamento.ini"));
}

void CriarTreinamento(const QString& pastaPrograma) {
  const QString arquivoEmitente = pastaPrograma + "/dados/emitente.xml";
  TTabela emitente;
  AbrirTabela(emitente, arquivoEmitente, CamposEmitente());
  // This test comes before the marker, the certificate and the rows are written, so a folder that
  // already has an emitter is not turned into a training one.
  if (!emitente.IsEmpty())
    throw ETreinamento("O modo treinamento só é criado numa pasta sem emitente.");
  AtualizarTabelaEmitente(emitente, arquivoEmitente);

  // The marker goes first: whatever is made after it is already guarded.
  Gravar(Arquivo(pastaPrograma, "treinamento.ini"),
         QString("[Treinamento]\nCNPJ=%1\nCriado=%2\n")
             .arg(kCnpjTreinamento, QDate::currentDate().toString(Qt::ISODate))
             .toUtf8(),
         false);

  // The alphabet leaves out look-alikes such as I, l, O, 0 and 1. The same password locks the
  // certificate file and is stored, protected, in the emitter's row below.
  const QString senha = Aleatorio(32, "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789");
  const TCertificadoTreinamento cert = GerarCertificadoTreinamento(
      kRazaoTreinamento, kCnpjTreinamento, senha.toStdString(), kDiasCertificado);
  const QString pfx = Arquivo(pastaPrograma, "certificado.pfx");
  Gravar(pfx, QByteArray::fromStdString(cert.pfx), true);
  // The CA certificate is public and needs no narrowed permissions, unlike the pfx, which holds
  // the private key. Iniciar passes this file to the simulator.
  Gravar(Arquivo(pastaPrograma, "ac-clientes.pem"), QByteArray::fromStdString(cert.caPem), false);

  // The row is added after the certificate files exist. If a step before the save fails, the
  // emitter table is still empty and CriarTreinamento can be run again.
  emitente.Append();
  emitente.SetValor("Nome", kRazaoTreinamento);
  emitente.SetValor("cnpj", QString::fromStdString(FormatarCNPJ(kCnpjTreinamento)));
  emitente.SetValor("ie", "110.042.490.114");
  emitente.SetValor("telefone", "(11)3333-4444");
  emitente.SetValor("email", "treinamento@exemplo.com.br");
  emitente.SetValor("endereco", "PRACA DA SE");
  emitente.SetValor("numero", "100");
  emitente.SetValor("bairro", "SE");
  emitente.SetValor("cep", "01001000");
  emitente.SetValor("estado", "SP");
  emitente.SetValor("cidade", "SAO PAULO");
  emitente.SetValor("codigo_cidade", "3550308");
  // 1 makes the NFC-e assembly choose the test environment, and regime 0 the Simples Nacional,
  // which goes with the CSOSN 102 of the sample products.
  emitente.SetValor("ambiente", 1);
  emitente.SetValor("regime", 0);
  emitente.SetValor("id_csc", kIdCscTreinamento);
  // Iniciar reads this value back and gives it to the simulator, so both sides share the same
  // random CSC.
  emitente.SetValor("token_csc", ProtegerSegredo(Aleatorio(32, "0123456789ABCDEF")));
  emitente.SetValor("versao_qrcode", "3.00");
  emitente.SetValor("arquivo_pfx", pfx);
  emitente.SetValor("senha_pfx", ProtegerSegredo(senha));
  emitente.SetValor("pacote_schemas", kPacoteSchemasAtual);
  emitente.Post();
  SalvarTabela(emitente, arquivoEmitente);

  AcrescentarProdutos(pastaPrograma + "/dados/produtos.xml");
  AcrescentarCliente(pastaPrograma + "/dados/clientes.xml");
}

void AplicarGuardaTreinamento(TComponenteNFe& componente, const QString& pastaPrograma) {
  // Outside training the component is left untouched, so the call can be made for any folder.
  if (!EmTreinamento(pastaPrograma)) return;
  TConfiguracoesNFe& conf = componente.Configuracoes();
  conf.WebServices().Ambiente = TTipoAmbiente::taHomologacao;
  // A package already chosen is kept; the default fills in only an empty setting.
  if (conf.Arquivos().PacoteSchemas.empty()) conf.Arquivos().PacoteSchemas = kPacoteSchemasAtual;
  // Training issues today's QR code, signed by the certificate, no CSC.
  conf.Geral().VersaoQRCode = TVersaoQrCode::veqr300;
  conf.Arquivos().SetIniServicos(Arquivo(pastaPrograma, "NFeServicos.ini").toStdString());
  conf.WebServices().SetPastaCertificadosRaiz(Arquivo(pastaPrograma, "raizes").toStdString());
  componente.SSL().SomenteLoopback = true;
  conf.WebServices().Params.clear();  // the table is read again, from the simulator's file
  componente.LerParamsIni(false);
}

void EncerrarTreinamento(const QString& pastaPrograma, const QString& arquivoPfx,
                         const QString& senha) {
  if (!EmTreinamento(pastaPrograma)) throw ETreinamento("Esta pasta não está em treinamento.");
  // The chosen certificate is opened in an object of its own, and all checks on it come before the
  // emitter's row is touched. A refusal therefore leaves the training setup as it was.
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
  ssl.SetArquivoPFX(arquivoPfx.toStdString());
  ssl.SetSenha(senha.toStdString());
  std::string cnpj, emissor, razao;
  TDateTime vencimento = 0;
  try {
    ssl.CarregarCertificado();
    cnpj = ssl.CertCNPJ();
    vencimento = ssl.CertDataVenc();
    emissor = ssl.CertIssuerName();
    razao = ssl.CertRazaoSocial();
  } catch (const std::exception& e) {
    throw ETreinamento(std::string("O certificado não pôde ser aberto: ") + e.what());
  }
  // The training certificate would pass the checks on CNPJ and date, so it is recognized by its
  // issuer.
  if (emissor.find(kEmissorTreinamento) != std::string::npos)
    throw ETreinamento("Este é o certificado do treinamento; escolha o certificado da empresa.");
  // A CNPJ has 14 characters here, without punctuation; any other length, an empty text included,
  // is refused.
  if (cnpj.size() != 14) throw ETreinamento("O certificado escolhido não traz um CNPJ.");
  if (Now() > vencimento)
    throw ETreinamento("O certificado escolhido venceu em " +
                       FormatDateBr(vencimento, "DD/MM/YYYY") + ".");

  const QString arquivoEmitente = pastaPrograma + "/dados/emitente.xml";
  TTabela emitente = AbrirEmitente(pastaPrograma);
  // Edit keeps the columns not set below, such as the address and the regime, as they were in the
  // row.
  if (emitente.IsEmpty())
    emitente.Append();
  else
    emitente.Edit();
  emitente.SetValor("Nome", QString::fromStdString(razao).trimmed().toUpper());
  emitente.SetValor("cnpj", QString::fromStdString(FormatarCNPJ(cnpj)));
  // Leaving training does not switch to production: the company starts in the test environment
  // until this field is changed.
  emitente.SetValor("ambiente", 1);
  emitente.SetValor("certificado", QString());
  emitente.SetValor("arquivo_pfx", QFileInfo(arquivoPfx).absoluteFilePath());
  emitente.SetValor("senha_pfx", ProtegerSegredo(senha));
  // The training CSC was random and known only to the simulator, so both fields are blanked for
  // the company's own.
  emitente.SetValor("id_csc", QString());
  emitente.SetValor("token_csc", QString());
  emitente.Post();
  SalvarTabela(emitente, arquivoEmitente);
  // The marker goes last, after the emitter is saved. If an earlier step throws, or this removal
  // fails, the folder still counts as in training and the guard still applies.
  if (!QFile::remove(Arquivo(pastaPrograma, "treinamento.ini")))
    throw ETreinamento("Não foi possível sair do modo treinamento.");
}

QString LocalizarSimulador() {
  const QString exe = PastaExecutavel();
  // The folder of the executable is tried before the sibling folder. The path returned has links
  // and ".." resolved; when neither file fits, the result is empty and Iniciar refuses it.
  for (const QString& c : {exe + "/sefaz-sim", exe + "/../simulador/sefaz-sim"}) {
    const QFileInfo f(c);
    if (f.isFile() && f.isExecutable()) return f.canonicalFilePath();
  }
  return {};
}

TSimuladorTreinamento::~TSimuladorTreinamento() {
  Parar();
}

bool TSimuladorTreinamento::Ativo() const {
  // A process that is still starting does not count as active.
  return FProcesso && FProcesso->state() == QProcess::Running;
}

qint64 TSimuladorTreinamento::Pid() const {
  return FProcesso ? FProcesso->processId() : 0;
}

void TSimuladorTreinamento::Iniciar(const QString& programa, const QString& pastaPrograma) {
  // A running simulator is stopped first, so a second call is a restart, and a call refused by the
  // checks below leaves none running.
  Parar();
  if (!EmTreinamento(pastaPrograma)) throw ETreinamento("Esta pasta não está em treinamento.");
  if (programa.isEmpty() || !QFileInfo(programa).isExecutable())
    throw ETreinamento("O simulador da SEFAZ (sefaz-sim) não foi encontrado ao lado do programa.");
  CriarPastasFiscais(pastaPrograma);

  TTabela emitente = AbrirEmitente(pastaPrograma);
  QString cscs;
  if (!emitente.IsEmpty()) {
    // The entry has the form CNPJ:id:CSC, with the CNPJ reduced to digits and the id turned into a
    // number, so "000001" goes as 1. When the CNPJ or the CSC is empty, the simulator is started
    // without the CSC option.
    const QString cnpj = emitente.AsString("cnpj").remove(QRegularExpression("[^0-9]"));
    const QString csc = AbrirSegredo(emitente.AsString("token_csc")).trimmed();
    if (!cnpj.isEmpty() && !csc.isEmpty())
      cscs =
          QString("%1:%2:%3").arg(cnpj).arg(emitente.AsString("id_csc").trimmed().toInt()).arg(csc);
  }

  const QString dados = Arquivo(pastaPrograma, "sefaz-sim");
  const QString saida = Arquivo(pastaPrograma, "sefaz-sim.log");
  const QString erros = Arquivo(pastaPrograma, "sefaz-sim.err");
  QDir().mkpath(dados);
  // The wait loop below takes the port from this file, so lines from an earlier run must not be
  // found there.
  QFile::remove(saida);
  // Port 0 leaves the choice of a free port to the system; the one obtained is read from the
  // simulator's output.
  QStringList args = {"--porta",
                      "0",
                      "--dados",
                      dados,
                      "--ca-clientes",
                      Arquivo(pastaPrograma, "ac-clientes.pem"),
                      "--esquemas",
                      pastaPrograma + "/SCHEMAS",
                      "--ambiente",
                      "2",
                      "--tempo-processamento",
                      "1"};
  // The CSC travels in the environment, never on the command line.
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  if (!cscs.isEmpty()) {
    ambiente.insert("BALCAO_TREINAMENTO_CSC", cscs);
    args << "--csc-env"
         << "BALCAO_TREINAMENTO_CSC";
  }

  FProcesso = std::make_unique<QProcess>();
  FProcesso->setProgram(programa);
  FProcesso->setArguments(args);
  FProcesso->setProcessEnvironment(ambiente);
  FProcesso->setStandardOutputFile(saida, QIODevice::Truncate);
  FProcesso->setStandardErrorFile(erros, QIODevice::Truncate);
  // The simulator ends with the program, even when the program is killed.
  FProcesso->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  // The parent-death signal set above is tied to the thread that starts the process, not to the
  // whole program. Iniciar must run on a thread that lives as long as the simulator is needed.
  FProcesso->start();
  if (!FProcesso->waitForStarted(5000)) {
    // Dropping the object makes Ativo answer false and Pid 0 after a failed start.
    FProcesso.reset();
    throw ETreinamento("O simulador da SEFAZ não pôde ser iniciado: " + programa.toStdString());
  }

  // Line 1: the port; line 2: the server certificate to trust.
  QStringList linhas;
  QElapsedTimer relogio;
  relogio.start();
  while (relogio.elapsed() < kEsperaSimuladorMs) {
    QFile f(saida);
    if (f.open(QIODevice::ReadOnly)) {
      const QString texto = QString::fromUtf8(f.readAll());
      linhas = texto.split('\n');
      // Three pieces mean that two lines are complete, each with its line feed. A path still being
      // written gives two pieces, and the file is read again.
      if (linhas.size() >= 3) break;
    }
    // This wait is also the pause between readings, and it ends the loop early when the simulator
    // exits.
    if (FProcesso->waitForFinished(50)) break;
  }
  // The process is tested as well as the output, because it can print both lines and then exit.
  // Its error file supplies the reason in the message.
  if (!Ativo() || linhas.size() < 3) {
    QFile f(erros);
    const QString motivo =
        f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    Parar();
    throw ETreinamento("O simulador da SEFAZ não respondeu. " + motivo.toStdString());
  }
  FPorta = linhas[0].trimmed().toInt();
  const QString certificadoServidor = linhas[1].trimmed();
  QFile servidor(certificadoServidor);
  // Text that is not a number gives port 0 and is refused here; Parar then stops the process and
  // clears FPorta.
  if (FPorta <= 0 || !servidor.open(QIODevice::ReadOnly)) {
    Parar();
    throw ETreinamento("O simulador da SEFAZ anunciou uma porta ou certificado inválido.");
  }
  Gravar(Arquivo(pastaPrograma, "raizes/servidor.pem"), servidor.readAll(), false);
  // Both files are replaced on each start because the port can change. A component configured
  // earlier keeps the old addresses until AplicarGuardaTreinamento runs on it again.
  Gravar(Arquivo(pastaPrograma, "NFeServicos.ini"), TabelaDoSimulador(FPorta), false);
}

void TSimuladorTreinamento::Parar() {
  if (!FProcesso) return;
  if (FProcesso->state() != QProcess::NotRunning) {
    // The simulator gets up to five seconds to end by itself, then is killed and given two more.
    // Parar can therefore hold its caller for about seven seconds.
    FProcesso->terminate();
    if (!FProcesso->waitForFinished(5000)) {
      FProcesso->kill();
      FProcesso->waitForFinished(2000);
    }
  }
  // With the object gone, a further call returns at once, which lets the destructor and Iniciar
  // call Parar in any state.
  FProcesso.reset();
  FPorta = 0;
}

}  // namespace balcao::app
