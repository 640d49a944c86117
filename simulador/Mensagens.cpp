/*
 * Turns numeric result codes into the text that goes out in xMotivo, and puts real values into the
 * bracketed marks some of those texts carry. The two functions are meant to be chained: the first
 * hands back the text with its sample digits still inside, and the second swaps them for a
 * receipt, a key or a parameter name. A text with two marks takes two passes, the result of one
 * going into the next. Both return new strings and change nothing shared, so concurrent requests
 * can call them freely.
 */
#include "simulador/Mensagens.h"

#include <map>

namespace balcao::sim {

// The text comes back as listed, sample value included: 204 still reads "[nRec:999999999999999]"
// until Preencher is applied. A code forced by the scenario goes out in that raw form, since no
// stored document stands behind it. The table is built on the first call, which the language makes
// a one-time step even between threads, and is only read afterwards, so it needs no lock.
std::string Motivo(int cStat) {
  // From the official list (MOC 7.0 Anexo I, with its supplement).
  static const std::map<int, std::string> kTextos = {
      {100, "Autorizado o uso da NF-e"},
      {101, "Cancelamento de NF-e homologado"},
      {102, "Inutilização de número homologado"},
      {103, "Lote recebido com sucesso"},
      {104, "Lote processado"},
      {105, "Lote em processamento"},
      {106, "Lote não localizado"},
      {107, "Serviço em Operação"},
      {108, "Serviço Paralisado Momentaneamente (curto prazo)"},
      {109, "Serviço Paralisado sem Previsão"},
      {110, "Uso Denegado"},
      {128, "Lote de Evento Processado"},
      {135, "Evento registrado e vinculado a NF-e"},
      {136, "Evento registrado, mas não vinculado a NF-e"},
      {150, "Autorizado o uso da NF-e, autorização fora de prazo"},
      {151, "Cancelamento de NF-e homologado fora de prazo"},
      {155, "Cancelamento homologado fora de prazo"},
      {201, "Rejeição: Número máximo de numeração a inutilizar ultrapassou o limite"},
      {203, "Rejeição: Emissor não habilitado para emissão da NF-e"},
      {204, "Rejeição: Duplicidade de NF-e [nRec:999999999999999]"},
      {205, "Rejeição: NF-e está denegada na base de dados da SEFAZ [nRec:999999999999999]"},
      {206, "Rejeição: NF-e já está inutilizada na Base de Dados da SEFAZ"},
      {213, "Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital"},
      {214, "Rejeição: Tamanho da mensagem excedeu o limite estabelecido"},
      {215, "Rejeição: Falha no schema XML"},
      {217, "Rejeição: NF-e não consta na base de dados da SEFAZ"},
      {218, "Rejeição: NF-e já está cancelada na base de dados da SEFAZ [nRec:999999999999999]"},
      {222, "Rejeição: Protocolo de Autorização de Uso difere do cadastrado"},
      {223,
       "Rejeição: CNPJ/CPF do transmissor do lote difere do CNPJ/CPF do transmissor da consulta"},
      {224, "Rejeição: A faixa inicial é maior que a faixa final"},
      {225, "Rejeição: Falha no Schema XML do lote de NFe"},
      {226, "Rejeição: Código da UF do Emitente diverge da UF autorizadora"},
      {236, "Rejeição: Chave de Acesso com dígito verificador inválido"},
      {239, "Rejeição: Versão do arquivo XML não suportada (NT 2108.004)"},
      {240, "Rejeição: Irregularidade Fiscal do Emitente"},
      {241, "Rejeição: Um número da faixa já foi utilizado"},
      {243, "Rejeição: XML Mal Formado"},
      {248, "Rejeição: UF do Recibo diverge da UF autorizadora"},
      {250, "Rejeição: UF diverge da UF autorizadora"},
      {252, "Rejeição: Ambiente informado diverge do Ambiente de recebimento"},
      {253, "Rejeição: Digito Verificador da chave de acesso composta inválida"},
      {256, "Rejeição: Uma NF-e da faixa já está inutilizada na Base de dados da SEFAZ"},
      {280, "Rejeição: Certificado Transmissor inválido"},
      {289, "Rejeição: Código da UF informada diverge da UF solicitada"},
      {290, "Rejeição: Certificado Assinatura inválido"},
      {291, "Rejeição: Certificado Assinatura Data Validade"},
      {292, "Rejeição: Certificado de Assinatura sem CNPJ/CPF"},
      {297, "Rejeição: Assinatura difere do calculado"},
      {298, "Rejeição: Assinatura difere do padrão do Sistema"},
      {394, "Rejeição: Nota Fiscal sem a informação do QR-Code"},
      {395, "Rejeição: Endereço do site da UF da Consulta via QR-Code diverge do previsto"},
      {396, "Rejeição: Parâmetro do QR-Code inexistente: [Nome do parâmetro do QR Code: xxx]"},
      {397,
       "Rejeição: Parâmetro do QR-Code divergente da Nota Fiscal: [Nome do parâmetro do QR "
       "Code: xxx]"},
      {402, "Rejeição: XML da área de dados com codificação diferente de UTF-8"},
      {404, "Rejeição: Uso de prefixo de namespace não permitido"},
      {452, "Rejeição: Solicitada resposta assíncrona para Lote com somente 1 (uma) NF-e"},
      {453, "Rejeição: Ano de inutilização não pode ser superior ao Ano atual"},
      {454, "Rejeição: Ano de inutilização não pode ser inferior a 2006"},
      {462, "Rejeição: Código Identificador do CSC no QR-Code não cadastrado na SEFAZ"},
      {464, "Rejeição: Código de Hash no QR-Code difere do calculado"},
      {491, "Rejeição: O tpEvento informado inválido"},
      {492, "Rejeição: O verEvento informado inválido"},
      {493, "Rejeição: Evento não atende o Schema XML específico"},
      {494,
       "Rejeição: Chave de Acesso inexistente "
       "[chNFe:99999999999999999999999999999999999999999999]"},
      {501, "Rejeição: Prazo de cancelamento superior ao previsto na Legislação"},
      {502,
       "Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos "
       "correspondentes"},
      {516, "Rejeição: Falha no schema XML - inexiste a tag raiz esperada para a mensagem"},
      {517, "Rejeição: Falha no schema XML - inexiste atributo versao na tag raiz da mensagem"},
      {539,
       "Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso [chNFe: "
       "99999999999999999999999999999999999999999999][nRec:999999999999999]"},
      {563, "Rejeição: Já existe pedido de Inutilização com a mesma faixa de inutilização"},
      {572,
       "Rejeição: Erro Atributo ID do evento não corresponde a concatenação dos campos (\"ID\" + "
       "tpEvento + chNFe + nSeqEvento)"},
      {573, "Rejeição: Duplicidade de Evento"},
      {574, "Rejeição: O autor do evento diverge do emissor da NF-e"},
      {577, "Rejeição: A data do evento não pode ser menor que a data de emissão da NF-e"},
      {578, "Rejeição: A data do evento não pode ser maior que a data do processamento"},
      {579,
       "Rejeição: A data do evento não pode ser menor que a data de autorização para NF-e não "
       "emitida em contingência"},
      {580, "Rejeição: O evento exige uma NF-e autorizada"},
      {583, "Rejeição: Valor da assinatura do qrCode difere do valor calculado"},
      {587, "Rejeição: Usar somente o namespace padrão da NF-e"},
      {588,
       "Rejeição: Não é permitida a presença de caracteres de edição no início/fim da mensagem ou "
       "entre as tags da mensagem"},
      {594, "Rejeição: O número de sequencia do evento informado é maior que o permitido"},
      {614, "Rejeição: Chave de Acesso inválida (Código UF inválido)"},
      {615, "Rejeição: Chave de Acesso inválida (Ano < 06 ou Ano maior que Ano Corrente)"},
      {616, "Rejeição: Chave de Acesso inválida (Mês < 1 ou Mês > 12)"},
      {617, "Rejeição: Chave de Acesso inválida (CNPJ/CPF zerado ou dígito inválido)"},
      {618, "Rejeição: Chave de Acesso inválida (modelo diferente de 55 e 65)"},
      {619, "Rejeição: Chave de Acesso inválida (número NF = 0)"},
      {656, "Rejeição: Consumo indevido pelo aplicativo da empresa [det: DESC_ERRO]"},
      {703, "Rejeição: Data-Hora de Emissão posterior ao horário de recebimento"},
      {704, "Rejeição: NFC-e com Data-Hora de emissão atrasada"},
      {764, "Rejeição: Solicitada resposta síncrona para Lote com mais de uma NF-e (indSinc=1)"},
      {765, "Rejeição: Lote só poderá conter NF-e ou NFC-e"},
      {897, "Rejeição: Código numérico em formato inválido."},
  };
  // Looking up with find leaves the table as it is; operator[] would not compile on a const map
  // and would otherwise insert blanks. The fallback also covers 0, which ProcessarNFe passes for a
  // document that met no objection and then replaces with the final text.
  const auto it = kTextos.find(cStat);
  return it != kTextos.end() ? it->second : "Rejeição: código " + std::to_string(cStat);
}

// Only the first mark of that name is filled. For 539 the text holds "[chNFe: 999...]" and
// "[nRec:999...]", so the caller fills chNFe first and then nRec in the returned string. The name
// must match the text exactly, accents and case included, or the value lands at the end in a mark
// of its own.
std::string Preencher(const std::string& texto, const std::string& marcador,
                      const std::string& valor) {
  // Bracket and colon are part of the search, so the same word elsewhere in the sentence is not
  // mistaken for the mark.
  const std::string abre = "[" + marcador + ":";
  const auto ini = texto.find(abre);
  // Nothing to replace: "Texto" with marker nRec and value 123 becomes "Texto [nRec:123]", so the
  // value is not lost.
  if (ini == std::string::npos) return texto + " [" + marcador + ":" + valor + "]";
  auto fim = texto.find(']', ini);
  // A mark that is never closed is taken to run to the end of the text; the last line then
  // supplies the missing bracket.
  if (fim == std::string::npos) fim = texto.size();
  // Blanks after the colon belong to the official wording and are kept: "[chNFe: 999]" becomes
  // "[chNFe: 352]", while "[nRec:999]" becomes "[nRec:352]". The bound at fim stops the scan at
  // the closing bracket when the mark holds nothing but blanks.
  std::size_t inicioValor = ini + abre.size();
  while (inicioValor < fim && texto[inicioValor] == ' ') ++inicioValor;
  // Three pieces are joined: the text up to the old value, the new value, and the rest from the
  // closing bracket on, so words after the mark survive. The new value may be longer or shorter
  // than the sample.
  return texto.substr(0, inicioValor) + valor + (fim < texto.size() ? texto.substr(fim) : "]");
}

}  // namespace balcao::sim
