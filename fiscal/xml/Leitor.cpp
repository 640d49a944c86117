#include "fiscal/xml/Leitor.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "fiscal/model/CodePage.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"

namespace balcao {
namespace {

constexpr std::size_t npos = std::string::npos;

bool EhBranco(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char Maiuscula(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Case-insensitive find of an ASCII pattern.
std::size_t BuscarSemCaixa(const std::string& texto, const std::string& padrao,
                           std::size_t inicio = 0) {
  if (inicio > texto.size()) return npos;
  auto it =
      std::search(texto.begin() + static_cast<std::ptrdiff_t>(inicio), texto.end(), padrao.begin(),
                  padrao.end(), [](char a, char b) { return Maiuscula(a) == Maiuscula(b); });
  return it == texto.end() && !padrao.empty() ? npos : static_cast<std::size_t>(it - texto.begin());
}

// Position of a start tag "<nome" followed by ">", a blank or "/", in
// [inicio, fim); case-insensitive when pedido.
std::size_t BuscarInicioTag(const std::string& texto, const std::string& nome, bool semCaixa,
                            std::size_t inicio = 0, std::size_t fim = npos) {
  const std::string padrao = '<' + nome;
  fim = std::min(fim, texto.size());
  std::size_t p = inicio;
  while (true) {
    p = semCaixa ? BuscarSemCaixa(texto, padrao, p) : texto.find(padrao, p);
    if (p == npos || p + padrao.size() >= fim) return npos;
    const char c = texto[p + padrao.size()];
    if (c == '>' || c == '/' || EhBranco(c)) return p;
    ++p;
  }
}

// A closing tag written with a namespace prefix: "</prefixo:nome>".
std::size_t BuscarFechamentoComPrefixo(const std::string& texto, const std::string& nome,
                                       std::size_t inicio, std::size_t& tamanho) {
  const std::string padrao = ':' + nome + '>';
  for (std::size_t p = texto.find(padrao, inicio); p != npos; p = texto.find(padrao, p + 1)) {
    const std::size_t lt = texto.rfind('<', p);
    if (lt != npos && lt >= inicio && lt + 1 < texto.size() && texto[lt + 1] == '/' &&
        texto.find('>', lt) > p) {
      tamanho = p + padrao.size() - lt;
      return lt;
    }
  }
  return npos;
}

// Digits at 1-based positions [de, de + n) as a number, or a conversion error.
int Digitos(const std::string& texto, std::size_t de, std::size_t n, const std::string& TAG) {
  if (texto.size() < de - 1 + n)
    throw EConvertError("Tag <" + TAG + "> com data ou hora inválida: " + texto);
  int v = 0;
  for (std::size_t i = de - 1; i < de - 1 + n; ++i) {
    if (!CharIsNum(texto[i]))
      throw EConvertError("Tag <" + TAG + "> com data ou hora inválida: " + texto);
    v = v * 10 + (texto[i] - '0');
  }
  return v;
}

double Data(int ano, int mes, int dia, const std::string& TAG, const std::string& texto) {
  TDateTime r = 0;
  if (!TryEncodeDate(ano, mes, dia, r))
    throw EConvertError("Tag <" + TAG + "> com data ou hora inválida: " + texto);
  return r;
}

double Hora(int h, int n, int s, const std::string& TAG, const std::string& texto) {
  TDateTime r = 0;
  if (!TryEncodeTime(h, n, s, 0, r))
    throw EConvertError("Tag <" + TAG + "> com data ou hora inválida: " + texto);
  return r;
}

// File bytes to UTF-8 text by their byte-order mark; without one, valid
// UTF-8 stays as it is and anything else is read as Windows-1252.
std::string BytesParaTexto(const std::string& bytes) {
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
  if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0)
    return UTF16ParaUTF8(bytes.substr(2), false);
  if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFE\xFF") == 0)
    return UTF16ParaUTF8(bytes.substr(2), true);
  if (EhUTF8Valido(bytes)) return bytes;
  return CP1252ToUTF8(bytes);
}

}  // namespace

TLeitor::TLeitor() : Nivel(11) {}

bool TLeitor::CarregarArquivo(const std::string& CaminhoArquivo) {
  std::ifstream arquivo(CaminhoArquivo, std::ios::binary);
  if (!arquivo) {
    Arquivo.clear();
    return false;
  }
  return CarregarArquivo(arquivo);
}

bool TLeitor::CarregarArquivo(std::istream& Stream) {
  std::string bytes((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
  if (Stream.bad()) {
    Arquivo.clear();
    return false;
  }
  Arquivo = BytesParaTexto(bytes);
  return true;
}

std::string TLeitor::rExtrai(int nivel, const std::string& TagInicioArg,
                             const std::string& TagFimArg, int item) {
  const std::string TagInicio = Trim(TagInicioArg);
  const std::string TagFim = Trim(TagFimArg).empty() ? TagInicio : Trim(TagFimArg);
  Nivel.at(0) = Arquivo;
  const std::string& texto = Nivel.at(static_cast<std::size_t>(nivel - 1));
  (void)Nivel.at(static_cast<std::size_t>(nivel));

  std::string resultado;
  const std::string fechamento = "</" + TagFim + '>';
  std::size_t base = 0;
  bool existe = true;
  for (int i = 1; i < item && existe; ++i) {
    const std::size_t p = texto.find(fechamento, base);
    if (p == npos)
      existe = false;
    else
      base = p + fechamento.size();
  }

  if (existe) {
    // End of the cut: the next end tag, or a prefixed one.
    std::size_t tamFim = fechamento.size();
    std::size_t posFim = texto.find(fechamento, base);
    bool prefixado = false;
    if (posFim == npos) {
      posFim = BuscarFechamentoComPrefixo(texto, TagFim, base, tamFim);
      prefixado = true;
    }
    if (posFim != npos) {
      const std::size_t corte = posFim + tamFim;
      std::size_t ini = texto.find('<' + TagInicio + '>', base);
      if (ini == npos || ini >= corte) {
        ini = npos;
        for (std::size_t p = texto.find('<' + TagInicio, base); p != npos && p < corte;
             p = texto.find('<' + TagInicio, p + 1)) {
          const std::size_t q = p + 1 + TagInicio.size();
          if (q < texto.size() && EhBranco(texto[q])) {
            ini = p;
            break;
          }
        }
      }
      if (ini == npos) {
        const std::size_t p = texto.find('<' + TagInicio + ':', base);
        if (p != npos && p < corte) ini = p;
      }
      if (ini != npos) {
        std::size_t tam = fechamento.size();
        std::size_t fimGrupo = prefixado ? npos : texto.find(fechamento, ini);
        if (fimGrupo == npos || fimGrupo >= corte)
          fimGrupo = BuscarFechamentoComPrefixo(texto, TagFim, ini, tam);
        if (fimGrupo != npos) resultado = TrimRight(texto.substr(ini, fimGrupo + tam - ini));
      }
    }
  }

  Nivel.at(static_cast<std::size_t>(nivel)) = resultado;
  Grupo = resultado;
  return resultado;
}

ValorCampo TLeitor::rCampo(TTipoCampo Tipo, const std::string& TAGArg,
                           const std::string& TAGparada) {
  const std::string TAG = Trim(TAGArg);
  const std::string abertura = '<' + TAG + '>';
  std::string conteudo;
  bool presente = false;
  const std::size_t ini = BuscarSemCaixa(Grupo, abertura);
  if (ini != npos) {
    presente = true;
    if (!Trim(TAGparada).empty()) {
      const std::size_t parada = BuscarInicioTag(Grupo, Trim(TAGparada), true);
      if (parada != npos && parada < ini) presente = false;
    }
    const std::size_t fim = presente ? BuscarSemCaixa(Grupo, "</" + TAG + '>', ini) : npos;
    if (fim == npos)
      presente = false;
    else
      conteudo = Trim(Grupo.substr(ini + abertura.size(), fim - ini - abertura.size()));
  }

  if (!presente || conteudo.empty()) {
    if (Tipo == TTipoCampo::tcStr || Tipo == TTipoCampo::tcEsp) return std::string();
    return 0;
  }

  switch (Tipo) {
    case TTipoCampo::tcStr:
      return ReverterFiltroTextoXML(conteudo);
    case TTipoCampo::tcEsp:
      return conteudo;
    case TTipoCampo::tcInt: {
      const std::string digitos = OnlyNumber(conteudo);
      if (digitos.empty() || digitos.size() > 18) return 0;
      return std::stoll(digitos);
    }
    case TTipoCampo::tcDat:
      return Data(Digitos(conteudo, 1, 4, TAG), Digitos(conteudo, 6, 2, TAG),
                  Digitos(conteudo, 9, 2, TAG), TAG, conteudo);
    case TTipoCampo::tcDatHor:
      return Data(Digitos(conteudo, 1, 4, TAG), Digitos(conteudo, 6, 2, TAG),
                  Digitos(conteudo, 9, 2, TAG), TAG, conteudo) +
             Hora(Digitos(conteudo, 12, 2, TAG), Digitos(conteudo, 15, 2, TAG),
                  Digitos(conteudo, 18, 2, TAG), TAG, conteudo);
    case TTipoCampo::tcHor:
      return Hora(Digitos(conteudo, 1, 2, TAG), Digitos(conteudo, 4, 2, TAG),
                  Digitos(conteudo, 7, 2, TAG), TAG, conteudo);
    case TTipoCampo::tcDatCFe:
      return Data(Digitos(conteudo, 1, 4, TAG), Digitos(conteudo, 5, 2, TAG),
                  Digitos(conteudo, 7, 2, TAG), TAG, conteudo);
    case TTipoCampo::tcHorCFe:
      return Hora(Digitos(conteudo, 1, 2, TAG), Digitos(conteudo, 3, 2, TAG),
                  Digitos(conteudo, 5, 2, TAG), TAG, conteudo);
    case TTipoCampo::tcDatVcto:
      return Data(Digitos(conteudo, 7, 4, TAG), Digitos(conteudo, 4, 2, TAG),
                  Digitos(conteudo, 1, 2, TAG), TAG, conteudo);
    case TTipoCampo::tcDatHorCFe:
      return Data(Digitos(conteudo, 1, 4, TAG), Digitos(conteudo, 5, 2, TAG),
                  Digitos(conteudo, 7, 2, TAG), TAG, conteudo) +
             Hora(Digitos(conteudo, 9, 2, TAG), Digitos(conteudo, 11, 2, TAG),
                  Digitos(conteudo, 13, 2, TAG), TAG, conteudo);
    case TTipoCampo::tcDe2:
    case TTipoCampo::tcDe3:
    case TTipoCampo::tcDe4:
    case TTipoCampo::tcDe6:
    case TTipoCampo::tcDe10:
      return StringToFloatDef(conteudo, 0);
    case TTipoCampo::tcBoolStr:
    case TTipoCampo::tcStrOrig:
    case TTipoCampo::tcNumStr:
      break;
  }
  throw EDFeException("Tag <" + TAG + "> com conteúdo inválido. " + conteudo);
}

std::string TLeitor::rCampoCNPJCPF(const std::string& TAGparada) {
  std::string numero = rCampo(TTipoCampo::tcStr, "CNPJ", TAGparada).AsString();
  if (numero.empty()) numero = rCampo(TTipoCampo::tcStr, "CPF", TAGparada).AsString();
  return numero;
}

ValorCampo TLeitor::rAtributo(const std::string& AtributoArg, const std::string& TagArg) {
  const std::string Tag = Trim(TagArg);
  std::string Atributo = Trim(AtributoArg);
  if (Atributo.empty()) return std::string();
  std::size_t inicio = 0;
  std::size_t limite = Grupo.size();
  if (!Tag.empty()) {
    inicio = BuscarInicioTag(Grupo, Tag, false);
    if (inicio == npos) return std::string();
    // Only the start tag itself: an attribute of a later element is not
    // this tag's.
    const std::size_t fimTag = Grupo.find('>', inicio);
    if (fimTag != npos) limite = fimTag;
  }
  std::size_t p = inicio;
  while (true) {
    p = Grupo.find(Atributo, p);
    if (p == npos || p >= limite) return std::string();
    // A whole attribute name, not the tail of another one.
    if (p > 0 && EhBranco(Grupo[p - 1])) break;
    ++p;
  }
  std::size_t q = p + Atributo.size();
  while (q < limite && EhBranco(Grupo[q])) ++q;
  if (Atributo.back() != '=') {
    if (q >= limite || Grupo[q] != '=') return std::string();
    ++q;
    while (q < limite && EhBranco(Grupo[q])) ++q;
  }
  if (q >= limite || (Grupo[q] != '"' && Grupo[q] != '\'')) return std::string();
  const char aspas = Grupo[q];
  const std::size_t fim = Grupo.find(aspas, q + 1);
  if (fim == npos) return std::string();
  return ReverterFiltroTextoXML(Grupo.substr(q + 1, fim - q - 1));
}

int TLeitor::PosLast(const std::string& sub, const std::string& texto) const {
  return balcao::PosLast(sub, texto);
}

}  // namespace balcao
