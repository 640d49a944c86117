/*
 * Issues a sale as an NFC-e and finishes what a crash or a lost answer left open. Emitir takes the
 * folder lock, settles any earlier journal entry of the number, signs, writes the journal before
 * and after the send, and lets the document's protocol decide the outcome. RecuperarPendentes
 * takes open entries through the same ConsultarPendente and Concluir, so both paths end a sale
 * alike. The journal entry is the shared state: it carries the sale, the signed document and the
 * stock targets, so an interrupted step can be taken up again.
 */
#include "app/emissao/EmissaoNFCe.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "app/emissao/MontagemNFCe.h"
#include "app/tabelas/TabelasLocais.h"
#include "fiscal/component/Configuracoes.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/danfe/NFeDANFEClass.h"
#include "fiscal/model/ProcNFe.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/webservices/ComponenteNFeCompleto.h"

namespace balcao::app {

namespace {

// Series of the journal entries. It is not passed to GerarVendaNFCe, so changing it here alone
// does not change the assembled document.
constexpr int kSerie = 1;
constexpr int kNaoConstaNaBase = 217;

bool Denegado(int cStat) {
  return cStat == 110 || cStat == 301 || cStat == 302 || cStat == 303;
}
// Answers that say the number is already taken at the authority.
bool NumeroJaUsado(int cStat) {
  return cStat == 204 || cStat == 539;
}

// One issuing or recovery at a time per program folder (the program and the
// command line may share it): an exclusive lock on dados/numeracao.lock,
// which stays in the folder. The system drops the lock of a process that
// dies, so none is left behind.
class TravaEmissao {
 public:
  // Waits up to ten seconds, trying every 50 ms. The lock belongs to the opened file, not to the
  // process, so code that holds one must not call Emitir or RecuperarPendentes: they would wait
  // for it in vain.
  explicit TravaEmissao(const QString& pastaDados) {
    QDir().mkpath(pastaDados);
    const QByteArray nome = QFile::encodeName(pastaDados + "/numeracao.lock");
    // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor, which would hold
    // the lock beyond this object's life.
    FArquivo = ::open(nome.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (FArquivo < 0) {
      throw EVenda("Não foi possível abrir a trava da emissão " + nome.toStdString() + ": " +
                   std::strerror(errno));
    }
    QElapsedTimer espera;
    espera.start();
    while (::flock(FArquivo, LOCK_EX | LOCK_NB) != 0) {
      // The destructor does not run when a constructor throws, so the descriptor is closed by hand
      // here.
      if ((errno != EWOULDBLOCK && errno != EINTR) || espera.elapsed() >= 10000) {
        ::close(FArquivo);
        throw EVenda("Outra emissão de NFC-e está em andamento nesta pasta; tente de novo.");
      }
      QThread::msleep(50);
    }
  }
  ~TravaEmissao() { ::close(FArquivo); }
  TravaEmissao(const TravaEmissao&) = delete;
  TravaEmissao& operator=(const TravaEmissao&) = delete;

 private:
  int FArquivo = -1;
};

// Whether the number can no longer be issued. A refusal normally frees it, but 204 and 539 do not:
// refused with 217 is free, refused with 539 is spent. Sent and unknown entries give false, so
// Emitir consults those first.
bool NumeroGasto(const TEntradaDiario& e) {
  return e.estado == TEstadoNumero::enAutorizada || e.estado == TEstadoNumero::enDenegada ||
         (e.estado == TEstadoNumero::enRecusada && NumeroJaUsado(e.cStat));
}

QDate DataQt(TDateTime d) {
  int a = 0, m = 0, dia = 0;
  DecodeDate(d, a, m, dia);
  return QDate(a, m, dia);
}

// Money as the tables store it (ten-thousandths), exactly.
QVariant Moeda(Currency valor) {
  return QVariant::fromValue<qlonglong>(valor.Raw());
}

std::string NomeDoArquivo(const std::string& caminho) {
  return QFileInfo(QString::fromStdString(caminho)).fileName().toStdString();
}

}  // namespace

// Works out the targets without changing the table. A product on several lines goes on from the
// value already in the map: stock 10 with lines of 3 and 2 gives 7, then 5.
std::map<int, int> EstoqueAposVenda(const TVenda& venda, TTabela& produtos) {
  std::map<int, int> estoque;
  for (const TItemVenda& item : venda.itens) {
    if (!produtos.Localizar("Codigo", item.codigo_produto)) continue;
    const auto atual = estoque.find(item.codigo_produto);
    const Currency antes =
        Currency(atual != estoque.end() ? atual->second : produtos.AsInteger("estoque"));
    // Raw counts ten-thousandths: 10 less 2.4 is 7.6, rounded to 8, whose raw 80000 divided by
    // 10000 gives 8.
    estoque[item.codigo_produto] = static_cast<int>((antes - item.qtd).Round(0).Raw() / 10000);
  }
  return estoque;
}

// A product deleted since the targets were fixed is skipped. An empty map leaves the file
// unwritten.
void AplicarEstoque(const std::map<int, int>& estoque, const QString& arquivoProdutos) {
  if (estoque.empty()) return;
  TTabela produtos;
  AbrirTabela(produtos, arquivoProdutos, CamposProdutos());
  for (const auto& [codigo, valor] : estoque) {
    if (!produtos.Localizar("Codigo", codigo)) continue;
    produtos.Edit();
    produtos.SetValor("estoque", valor);
    produtos.Post();
  }
  SalvarTabela(produtos, arquivoProdutos);
}

// Can be run again after an interruption: the header in vendas.xml marks the sale as stored, and
// finding it ends the call before the lines are opened.
bool SalvarVenda(const TVenda& venda, const std::string& chave, const std::string& protocolo,
                 const std::string& arquivo, const QString& pastaDados) {
  TTabela vendas;
  AbrirTabela(vendas, pastaDados + "/vendas.xml", CamposVendas());
  if (vendas.Lookup("numero", venda.numero, "numero").isValid()) return false;
  TTabela itens;
  AbrirTabela(itens, pastaDados + "/vendas2.xml", CamposVendas2());

  vendas.Append();
  vendas.SetValor("numero", venda.numero);
  vendas.SetValor("emissao", DataQt(venda.emissao));
  vendas.SetValor("tipovenda", venda.tipo_venda);
  vendas.SetValor("codigo_cliente", venda.codigo_cliente);
  vendas.SetValor("nome_cliente", QString::fromStdString(venda.nome_cliente).trimmed());
  vendas.SetValor("cpf_cliente", QString::fromStdString(venda.cpf).trimmed());
  const std::pair<const char*, Currency> valores[] = {
      {"subtotal", venda.subtotal()}, {"desconto", venda.desconto}, {"acrescimo", venda.acrescimo},
      {"total", venda.totalVenda()},  {"dinheiro", venda.dinheiro}, {"cheque", venda.cheque},
      {"cartao", venda.cartao},       {"outros", venda.outros}};
  for (const auto& [campo, valor] : valores) vendas.SetValor(campo, Moeda(valor));
  vendas.SetValor("nomeArquivo", QString::fromStdString(NomeDoArquivo(arquivo)));
  vendas.SetValor("numeroCfe", venda.numero);
  vendas.SetValor("chaveCfe", QString::fromStdString(chave));
  vendas.SetValor("protocolo", QString::fromStdString(protocolo));
  vendas.SetValor("cancelado", false);
  vendas.Post();

  // A crash between the two saves below leaves lines without a header. They are kept, and only the
  // header is added, since appending them again would double the lines.
  if (!itens.Lookup("numero", venda.numero, "numero").isValid()) {
    for (const TItemVenda& i : venda.itens) {
      itens.Append();
      itens.SetValor("numero", venda.numero);
      itens.SetValor("codigo_produto", i.codigo_produto);
      itens.SetValor("nome_produto", QString::fromStdString(i.nome_produto));
      itens.SetValor("un", QString::fromStdString(i.un));
      itens.SetValor("valor_un", Moeda(i.valor_un));
      itens.SetValor("qtd", i.qtd.ToDouble());
      itens.SetValor("valor_total", Moeda(i.valor_total));
      itens.SetValor("cfop", QString::fromStdString(i.cfop));
      itens.SetValor("ncm", QString::fromStdString(i.ncm));
      itens.SetValor("cst_icms", QString::fromStdString(i.cst_icms));
      itens.SetValor("cst_pis", QString::fromStdString(i.cst_pis));
      itens.SetValor("cst_cofins", QString::fromStdString(i.cst_cofins));
      itens.SetValor("cst_ipi", QString::fromStdString(i.cst_ipi));
      itens.Post();
    }
  }
  // The header last: a sale is stored when its header is.
  SalvarTabela(itens, pastaDados + "/vendas2.xml");
  SalvarTabela(vendas, pastaDados + "/vendas.xml");
  return true;
}

TEmissaoNFCe::TEmissaoNFCe(TComponenteNFeCompleto& componente, const QString& pastaPrograma)
    : FComponente(componente), FPastaDados(pastaPrograma + "/dados") {}

// Date and size are taken before the load, so a change made during the reading still shows as a
// difference on the next call. A missing file counts as an invalid date and size -1, and is not
// tried again until it appears.
const TTabelaIBPTLocal& TEmissaoNFCe::TabelaIBPT() {
  const QFileInfo info(ArquivoDados("ncm.xml"));
  const QDateTime lida = info.exists() ? info.lastModified() : QDateTime();
  const qint64 tamanho = info.exists() ? info.size() : -1;
  if (!FIBPTCarregada || lida != FIBPTLida || tamanho != FIBPTTamanho) {
    FIBPT = TTabelaIBPTLocal();
    FIBPT.Carregar(info.filePath());
    FIBPTLida = lida;
    FIBPTTamanho = tamanho;
    FIBPTCarregada = true;
  }
  return FIBPT;
}

// Call only with the lock held, so that no other holder adds entries between this reading and the
// writes that follow.
TDiarioNumeracao& TEmissaoNFCe::Diario() {
  if (FDiario) {
    FDiario->Reler();
  } else {
    FDiario.emplace(ArquivoDados("numeracao.json"));
  }
  return *FDiario;
}

void TEmissaoNFCe::Registrar(TDiarioNumeracao& diario, const TEntradaDiario& e) {
  diario.Registrar(e);
  if (AoRegistrar) AoRegistrar(e);
}

TResultadoEmissao TEmissaoNFCe::Resultado(const TEntradaDiario& e) const {
  TResultadoEmissao r;
  r.autorizada = e.estado == TEstadoNumero::enAutorizada;
  r.cStat = e.cStat;
  r.xMotivo = e.xMotivo;
  r.chave = e.chave;
  r.protocolo = e.protocolo;
  r.arquivo = e.arquivo;
  return r;
}

std::string TEmissaoNFCe::EscreverPDF() {
  auto* impressora = dynamic_cast<TNFeDANFEClass*>(FComponente.DANFE());
  if (impressora == nullptr) return {};
  FComponente.NotasFiscais().Items(0).ImprimirPDF();
  return impressora->ArquivoPDF();
}

// Targets are computed once and then kept. With stock 10 and a sale of 3 the target is 7;
// computing it again after the product file was written would give 4.
void TEmissaoNFCe::FixarEstoque(TEntradaDiario& e, const TVenda& venda) {
  if (e.estoqueBaixado || !e.estoque.empty()) return;
  TTabela produtos;
  AbrirTabela(produtos, ArquivoDados("produtos.xml"), CamposProdutos());
  e.estoque = EstoqueAposVenda(venda, produtos);
}

// Takes the sale from the entry's own JSON, so an entry read back after a crash is completed with
// the same data as one just authorized.
void TEmissaoNFCe::Concluir(TDiarioNumeracao& diario, TEntradaDiario& e) {
  const TVenda venda = VendaDeJson(e.venda);
  if (!e.estoqueBaixado && e.estoque.empty()) {
    // The target stock is on disk before the product file changes, so a
    // crash in between ends in the same stock, never in a second
    // deduction. (The authorized entry usually carries it already.)
    FixarEstoque(e, venda);
    Registrar(diario, e);
  }
  // Both steps can be done again after a crash: the stock is set to the
  // fixed targets, and a sale already stored is not stored twice. So one
  // write of the journal closes them.
  if (!e.estoqueBaixado) AplicarEstoque(e.estoque, ArquivoDados("produtos.xml"));
  if (!e.vendaGravada) SalvarVenda(venda, e.chave, e.protocolo, e.arquivo, FPastaDados);
  // Set only after both steps returned. If one throws, the entry on disk still answers
  // VendaPorConcluir and is taken up again later.
  e.estoqueBaixado = true;
  e.vendaGravada = true;
  Registrar(diario, e);
}

// Settles an open entry by asking for its key, and updates e as well as the journal, so the caller
// can read the new state from e. SemResposta leaves the entry open and the number blocked.
TEmissaoNFCe::Consulta TEmissaoNFCe::ConsultarPendente(TDiarioNumeracao& diario,
                                                       TEntradaDiario& e) {
  TNotasFiscais& notas = FComponente.NotasFiscais();
  notas.Clear();
  // The signed document receives the protocol and is stored as nfeProc.
  if (!e.xml.empty()) {
    notas.LoadFromString(e.xml);
  } else if (!e.arquivo.empty() && QFileInfo::exists(QString::fromStdString(e.arquivo))) {
    notas.LoadFromFile(e.arquivo);
  }
  TNFeConsulta& consulta = FComponente.WebServices().Consulta();
  try {
    consulta.SetNFeChave(e.chave);
    consulta.Executar();
  } catch (const std::exception&) {
    return Consulta::SemResposta;
  }
  const int cStat = consulta.cStat;
  if (UsoAutorizado(cStat)) {
    e.estado = TEstadoNumero::enAutorizada;
    e.cStat = cStat;
    e.xMotivo = consulta.XMotivo;
    e.protocolo = consulta.Protocolo;
    // The file name changes only when the protocol was attached to a loaded document; otherwise
    // the earlier name stays.
    if (notas.Count() > 0 && notas.Items(0).Confirmada()) e.arquivo = notas.Items(0).NomeArq;
    FixarEstoque(e, VendaDeJson(e.venda));
    Registrar(diario, e);
    Concluir(diario, e);
    return Consulta::Autorizada;
  }
  // The authority does not have this key. The entry becomes a refusal with 217, which NumeroGasto
  // lets pass, so Emitir may sign the number anew.
  if (cStat == kNaoConstaNaBase) {
    e.estado = TEstadoNumero::enRecusada;
    e.cStat = cStat;
    e.xMotivo = consulta.XMotivo;
    Registrar(diario, e);
    return Consulta::Livre;
  }
  // These codes share the denied state, so NumeroGasto stops the number from then on.
  if (Denegado(cStat) || cStat == 101 || cStat == 151 || cStat == 155) {
    e.estado = TEstadoNumero::enDenegada;
    e.cStat = cStat;
    e.xMotivo = consulta.XMotivo;
    Registrar(diario, e);
    return Consulta::Gasto;
  }
  return Consulta::SemResposta;
}

TResultadoEmissao TEmissaoNFCe::Emitir(const TVenda& venda, TTabela& emitente) {
  ConferirVenda(venda);
  // Held to the end of the method, through the send and the storing of the sale, so no second
  // issue in this folder takes the same number meanwhile.
  const TravaEmissao trava(FPastaDados);
  TDiarioNumeracao& diario = Diario();
  const std::string numero = std::to_string(venda.numero);

  if (std::optional<TEntradaDiario> anterior = diario.Procurar(venda.numero, kSerie)) {
    TEntradaDiario& e = *anterior;
    if (e.PodeEstarNaAutoridade()) {
      switch (ConsultarPendente(diario, e)) {
        case Consulta::Autorizada: {
          TResultadoEmissao r = Resultado(e);
          r.recuperada = true;
          if (GerarPDF) r.arquivoPdf = EscreverPDF();
          return r;
        }
        case Consulta::SemResposta:
          throw EVenda("A NFC-e número " + numero +
                       " foi enviada e ainda não se sabe se a SEFAZ a autorizou (chave " + e.chave +
                       "). Tente de novo quando houver conexão: o número não será "
                       "usado com outra chave.");
        // Both go on to the checks below with the updated entry: NumeroGasto stops a spent number,
        // and a freed one is signed again.
        case Consulta::Gasto:
        case Consulta::Livre:
          break;
      }
    }
    if (e.VendaPorConcluir()) {
      Concluir(diario, e);
      return Resultado(e);
    }
    if (NumeroGasto(e)) {
      throw EVenda("O número " + numero + " já foi usado na NFC-e de chave " + e.chave + " (" +
                   std::to_string(e.cStat) + " - " + e.xMotivo + "). Use o próximo número.");
    }
  }
  {
    // The journal may have no entry for a number whose sale is already stored, so the sales table
    // is asked too.
    TTabela vendas;
    AbrirTabela(vendas, ArquivoDados("vendas.xml"), CamposVendas());
    if (vendas.Lookup("numero", venda.numero, "numero").isValid()) {
      throw EVenda("A venda número " + numero + " já está gravada. Use o próximo número.");
    }
  }

  TNotasFiscais& notas = FComponente.NotasFiscais();
  // Assembly, signing and validation come before the new entry is written: an exception in them
  // leaves no trace of this key, and nothing has been sent.
  GerarVendaNFCe(notas, venda, emitente, TabelaIBPT(),
                 AgoraNaUF(emitente.AsString("estado").toStdString(),
                           FComponente.Configuracoes().WebServices().TimeZoneConf));
  NotaFiscal& nota = notas.Items(0);
  notas.Assinar();
  notas.Validar();

  TEntradaDiario e;
  e.serie = kSerie;
  e.numero = venda.numero;
  e.chave = nota.NumID();
  e.arquivo = nota.NomeArq;
  e.venda = VendaParaJson(venda);
  e.xml = nota.XMLAssinado();
  e.estado = TEstadoNumero::enAssinada;
  Registrar(diario, e);

  // Written before the send, so a crash from here on leaves an entry that must be consulted. A
  // crash just before this write leaves enAssinada, which does not hold the number.
  e.estado = TEstadoNumero::enEnviada;
  Registrar(diario, e);
  std::string erro;
  try {
    FComponente.Enviar(venda.numero, Imprimir, /*Sincrono=*/true, /*Zipado=*/false);
  } catch (const std::exception& ex) {
    // Kept as text only. The exception does not decide the outcome: if the protocol arrived before
    // it, the sale is authorized all the same.
    erro = ex.what();
  }

  const TProcNFe& proc = nota.NFe().procNFe;
  e.cStat = proc.cStat;
  e.xMotivo = proc.xMotivo;
  if (UsoAutorizado(proc.cStat) && nota.Confirmada()) {
    e.estado = TEstadoNumero::enAutorizada;
    e.protocolo = proc.nProt;
    e.arquivo = nota.NomeArq;
    FixarEstoque(e, venda);
    Registrar(diario, e);
    Concluir(diario, e);
    TResultadoEmissao r = Resultado(e);
    if (GerarPDF) r.arquivoPdf = EscreverPDF();
    return r;
  }
  if (proc.cStat != 0) {
    e.estado = Denegado(proc.cStat) ? TEstadoNumero::enDenegada : TEstadoNumero::enRecusada;
    Registrar(diario, e);
    TResultadoEmissao r = Resultado(e);
    if (r.xMotivo.empty()) r.xMotivo = erro;
    return r;
  }
  if (!FComponente.WebServices().Enviar().EnvioIniciado()) {
    // Refused before anything left: the number is free.
    e.estado = TEstadoNumero::enAssinada;
    Registrar(diario, e);
  } else {
    // The request may have arrived, so the number stays with this key until a consultation settles
    // it.
    e.estado = TEstadoNumero::enIncerta;
    e.xMotivo = erro;
    Registrar(diario, e);
  }
  throw EVenda(erro.empty() ? "A SEFAZ não respondeu ao envio da NFC-e número " + numero + "."
                            : erro);
}

// Without a journal it returns before taking the lock, so a first start neither creates the folder
// nor waits.
QString TEmissaoNFCe::RecuperarPendentes() {
  if (!QFileInfo::exists(ArquivoDados("numeracao.json"))) return {};
  const TravaEmissao trava(FPastaDados);
  TDiarioNumeracao& diario = Diario();
  QStringList linhas;
  // Pendentes returns copies, so the journal may change while the loop runs. An entry without an
  // answer gets its line and the loop goes on.
  for (TEntradaDiario e : diario.Pendentes()) {
    const QString n = QString::number(e.numero);
    const QString chave = QString::fromStdString(e.chave);
    if (e.PodeEstarNaAutoridade()) {
      switch (ConsultarPendente(diario, e)) {
        case Consulta::Autorizada:
          linhas << QString::fromUtf8(
                        "NFC-e nº %1 autorizada (chave %2): venda gravada, estoque baixado e "
                        "cupom disponível para reimpressão.")
                        .arg(n, chave);
          break;
        case Consulta::Livre:
          linhas
              << QString::fromUtf8("NFC-e nº %1 não chegou à SEFAZ: o número foi liberado.").arg(n);
          break;
        case Consulta::Gasto:
          linhas << QString::fromUtf8(
                        "NFC-e nº %1 (chave %2): %3 - %4; o número não será usado "
                        "de novo.")
                        .arg(n, chave, QString::number(e.cStat), QString::fromStdString(e.xMotivo));
          break;
        case Consulta::SemResposta:
          linhas << QString::fromUtf8(
                        "NFC-e nº %1 (chave %2): a SEFAZ não respondeu à consulta; ela será "
                        "consultada de novo antes de o número ser usado.")
                        .arg(n, chave);
          break;
      }
    } else if (e.VendaPorConcluir()) {
      Concluir(diario, e);
      linhas << QString::fromUtf8(
                    "NFC-e nº %1 autorizada (chave %2): venda gravada e estoque "
                    "baixado.")
                    .arg(n, chave);
    }
  }
  if (linhas.isEmpty()) return {};
  return QString::fromUtf8("Recuperação de NFC-e pendentes:\n") + linhas.join('\n');
}

// A passing object is enough, as the state to recover is on disk.
QString RecuperarEmissoesPendentes(TComponenteNFeCompleto& componente,
                                   const QString& pastaPrograma) {
  TEmissaoNFCe emissao(componente, pastaPrograma);
  return emissao.RecuperarPendentes();
}

}  // namespace balcao::app
