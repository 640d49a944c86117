// A small element tree of an XML text, for comparing two documents element
// by element: whitespace between elements, the order of attributes, the
// quote characters, the way an empty element is written and where a
// namespace is declared do not count.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace balcao::teste {

struct Elemento {
  std::string nome;
  std::string ns;                                // the namespace in effect
  std::map<std::string, std::string> atributos;  // xmlns declarations left out
  std::string texto;                             // trimmed
  std::vector<Elemento> filhos;
};

namespace detalhe {

inline std::string Aparar(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

inline std::string Decodificar(const std::string& s) {
  static const std::pair<const char*, const char*> entidades[] = {{"&lt;", "<"},    {"&gt;", ">"},
                                                                  {"&quot;", "\""}, {"&apos;", "'"},
                                                                  {"&#39;", "'"},   {"&amp;", "&"}};
  std::string r;
  for (std::size_t i = 0; i < s.size();) {
    bool trocou = false;
    if (s[i] == '&')
      for (const auto& [de, para] : entidades)
        if (s.compare(i, std::char_traits<char>::length(de), de) == 0) {
          r += para;
          i += std::char_traits<char>::length(de);
          trocou = true;
          break;
        }
    if (!trocou) r += s[i++];
  }
  return r;
}

class Analisador {
 public:
  explicit Analisador(const std::string& xml) : x_(xml) {}

  Elemento Raiz() {
    Pular();
    if (p_ >= x_.size() || x_[p_] != '<') throw std::runtime_error("XML sem elemento raiz");
    return LerElemento("");
  }

 private:
  void Pular() {
    while (true) {
      while (p_ < x_.size() && std::isspace(static_cast<unsigned char>(x_[p_]))) ++p_;
      if (x_.compare(p_, 2, "<?") == 0)
        p_ = Depois("?>");
      else if (x_.compare(p_, 4, "<!--") == 0)
        p_ = Depois("-->");
      else
        return;
    }
  }
  std::size_t Depois(const char* fim) {
    const std::size_t q = x_.find(fim, p_);
    if (q == std::string::npos) throw std::runtime_error(std::string("falta ") + fim);
    return q + std::char_traits<char>::length(fim);
  }

  Elemento LerElemento(const std::string& nsPai) {
    Elemento e;
    ++p_;  // '<'
    std::size_t q = p_;
    while (q < x_.size() && !std::isspace(static_cast<unsigned char>(x_[q])) && x_[q] != '>' &&
           x_[q] != '/')
      ++q;
    e.nome = x_.substr(p_, q - p_);
    p_ = q;
    e.ns = nsPai;
    bool vazio = false;
    while (true) {
      while (p_ < x_.size() && std::isspace(static_cast<unsigned char>(x_[p_]))) ++p_;
      if (p_ >= x_.size()) throw std::runtime_error("tag sem fim: " + e.nome);
      if (x_[p_] == '/') {
        vazio = true;
        p_ = Depois(">");
        break;
      }
      if (x_[p_] == '>') {
        ++p_;
        break;
      }
      const std::size_t igual = x_.find('=', p_);
      const std::string nome = Aparar(x_.substr(p_, igual - p_));
      std::size_t a = igual + 1;
      while (std::isspace(static_cast<unsigned char>(x_[a]))) ++a;
      const char aspas = x_[a];
      const std::size_t b = x_.find(aspas, a + 1);
      if (b == std::string::npos) throw std::runtime_error("atributo sem fim: " + nome);
      const std::string valor = Decodificar(x_.substr(a + 1, b - a - 1));
      if (nome == "xmlns")
        e.ns = valor;
      else
        e.atributos[nome] = valor;
      p_ = b + 1;
    }
    if (vazio) return e;
    std::string texto;
    while (true) {
      if (p_ >= x_.size()) throw std::runtime_error("elemento sem fim: " + e.nome);
      if (x_.compare(p_, 9, "<![CDATA[") == 0) {
        const std::size_t f = x_.find("]]>", p_);
        texto += x_.substr(p_ + 9, f - p_ - 9);
        p_ = f + 3;
      } else if (x_.compare(p_, 4, "<!--") == 0) {
        p_ = Depois("-->");
      } else if (x_.compare(p_, 2, "</") == 0) {
        const std::size_t f = x_.find('>', p_);
        const std::string fim = Aparar(x_.substr(p_ + 2, f - p_ - 2));
        if (fim != e.nome)
          throw std::runtime_error("esperava </" + e.nome + ">, veio </" + fim + ">");
        p_ = f + 1;
        break;
      } else if (x_[p_] == '<') {
        e.filhos.push_back(LerElemento(e.ns));
      } else {
        const std::size_t f = x_.find('<', p_);
        texto += Decodificar(x_.substr(p_, f - p_));
        p_ = f;
      }
    }
    e.texto = Aparar(texto);
    return e;
  }

  const std::string& x_;
  std::size_t p_ = 0;
};

// Decimal numbers written with different numbers of decimals ("50" and
// "50.0000") hold the same value; codes without a decimal point are
// compared as text, so "04" and "4" stay different.
inline bool MesmoValor(const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (a.find('.') == std::string::npos && b.find('.') == std::string::npos) return false;
  char* fa = nullptr;
  char* fb = nullptr;
  const double da = std::strtod(a.c_str(), &fa);
  const double db = std::strtod(b.c_str(), &fb);
  return !a.empty() && !b.empty() && *fa == '\0' && *fb == '\0' && da == db;
}

}  // namespace detalhe

inline Elemento LerArvore(const std::string& xml) {
  return detalhe::Analisador(xml).Raiz();
}

// A leaf holding a decimal zero ("0.00"): the writer leaves such optional
// elements out, and the model cannot tell them from absent ones.
inline bool ZeroOmissivel(const Elemento& e) {
  return e.filhos.empty() && e.atributos.empty() && detalhe::MesmoValor(e.texto, "0.0");
}

// The first difference between an original tree and its rewrite as
// "path: what differs"; empty when they hold the same elements, attributes
// and values. Zero leaves of the original missing from the rewrite do not
// count.
inline std::string Diferenca(const Elemento& a, const Elemento& b,
                             const std::string& caminho = "") {
  const std::string aqui = caminho + "/" + a.nome;
  if (a.nome != b.nome) return aqui + ": elemento " + a.nome + " x " + b.nome;
  if (a.ns != b.ns) return aqui + ": namespace " + a.ns + " x " + b.ns;
  for (const auto& [nome, valor] : a.atributos) {
    const auto it = b.atributos.find(nome);
    if (it == b.atributos.end()) return aqui + ": sem o atributo " + nome;
    if (it->second != valor)
      return aqui + ": " + nome + "=\"" + valor + "\" x \"" + it->second + "\"";
  }
  if (a.atributos.size() != b.atributos.size()) return aqui + ": atributos a mais";
  if (!detalhe::MesmoValor(a.texto, b.texto))
    return aqui + ": \"" + a.texto + "\" x \"" + b.texto + "\"";
  std::size_t j = 0;
  for (const Elemento& filho : a.filhos) {
    if (j < b.filhos.size() && b.filhos[j].nome == filho.nome) {
      const std::string d = Diferenca(filho, b.filhos[j++], aqui);
      if (!d.empty()) return d;
    } else if (!ZeroOmissivel(filho)) {
      return aqui + ": falta " + filho.nome +
             (j < b.filhos.size() ? " (veio " + b.filhos[j].nome + ")" : std::string());
    }
  }
  if (j < b.filhos.size()) return aqui + ": " + b.filhos[j].nome + " a mais";
  return {};
}

}  // namespace balcao::teste
