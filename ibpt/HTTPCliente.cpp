/*
 * Fetches an address with a single GET through the OpenSSL/HTTP backend and returns the body, or
 * turns any other outcome into one exception. The settings are copied into a fresh TDFeSSL for
 * each call, so calls share no connection state here. The error text is assembled first and masked
 * as a whole just before it is thrown.
 */
#include "ibpt/HTTPCliente.h"

#include <cstdio>

#include "fiscal/security/DFeHttpOpenSSL.h"
#include "fiscal/security/DFeSSL.h"

namespace balcao {

namespace {

// At most `linhas` lines of at most `colunas` characters of an answer.
std::string Recortar(const std::string& corpo, int linhas, std::size_t colunas) {
  std::string saida;
  std::size_t inicio = 0;
  for (int n = 0; n < linhas && inicio < corpo.size(); ++n) {
    std::size_t fim = corpo.find('\n', inicio);
    if (fim == std::string::npos) fim = corpo.size();
    std::string linha = corpo.substr(inicio, fim - inicio);
    // Answers with CRLF line ends would otherwise carry a CR into the message.
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    saida += linha.substr(0, colunas) + "\n";
    inicio = fim + 1;
  }
  return saida;
}

}  // namespace

std::string THTTPCliente::Mascarar(std::string texto) const {
  for (const std::string& s : Segredos) {
    // An empty text is found at every position and would fill the message with asterisks.
    if (s.empty()) continue;
    // A secret may show as typed or as it stands in an address: "a b" is also looked for as
    // "a%20b".
    for (const std::string& forma : {s, CodificarURL(s)}) {
      for (std::size_t p = texto.find(forma); p != std::string::npos;
           p = texto.find(forma, p + 3)) {
        // The search resumes after the three asterisks; a secret such as "*" would otherwise match
        // its own mask forever.
        texto.replace(p, forma.size(), "***");
      }
    }
  }
  return texto;
}

std::string THTTPCliente::HTTPGet(const std::string& URL) const {
  TDFeSSL ssl;
  ssl.ProxyHost = ProxyHost;
  ssl.ProxyPort = ProxyPort;
  ssl.ProxyUser = ProxyUser;
  ssl.ProxyPass = ProxyPass;
  ssl.TimeOut = TimeOut;
  ssl.UseCertificateHTTP = false;
  TDFeHttpOpenSSL http(ssl);
  TRespostaHTTP r = http.Obter(URL, {"Accept-Charset: utf-8;q=*;q=0.7"});
  if (r.ErroInterno == 0 && r.Status == 200) return std::move(r.Corpo);

  char linha[64];
  std::snprintf(linha, sizeof linha, "%ld", r.Status);
  std::string msg = "Erro HTTP: " + std::string(linha) + "\n";
  std::snprintf(linha, sizeof linha, "%d", r.ErroInterno);
  msg += "Socket Error: " + std::string(linha) + (r.Erro.empty() ? "" : " " + r.Erro) + "\n";
  msg += "URL: " + URL + "\n\nResposta HTTP:\n" + Recortar(r.Corpo, 20, 80);
  // Masking comes last so that it covers the address, the socket error and the quoted answer
  // alike.
  throw EHTTPCliente(Mascarar(msg));
}

std::string CodificarURL(const std::string& valor) {
  static const char* const hex = "0123456789ABCDEF";
  std::string saida;
  // Unsigned, so that c >> 4 stays within 0 to 15 for bytes above 127: the byte C3 becomes "%C3".
  for (unsigned char c : valor) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      saida += static_cast<char>(c);
    } else {
      saida += '%';
      saida += hex[c >> 4];
      saida += hex[c & 15];
    }
  }
  return saida;
}

}  // namespace balcao
