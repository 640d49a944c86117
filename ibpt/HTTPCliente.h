#pragma once
// THTTPCliente: plain HTTP(S) GETs for the IBPT table and queries, over the
// program's libcurl backend with its proxy and time-out settings. Values
// listed in `Segredos` (a token in the address) never appear in a message.

#include <stdexcept>
#include <string>
#include <vector>

namespace balcao {

class EHTTPCliente : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class THTTPCliente {
 public:
  std::string ProxyHost;
  std::string ProxyPort;
  std::string ProxyUser;
  std::string ProxyPass;
  int TimeOut = 30000;  // milliseconds, connection and whole transfer each
  // Texts masked as "***" wherever an address or answer is shown.
  std::vector<std::string> Segredos;

  virtual ~THTTPCliente() = default;

  // The body bytes of a GET answered 200 (after at most 10 redirections).
  // Any other outcome throws EHTTPCliente with "Erro HTTP: ", the status,
  // the socket error, the address and the first 20 lines of 80 characters
  // of the answer.
  std::string HTTPGet(const std::string& URL) const;

  // `texto` with every secret replaced by "***".
  std::string Mascarar(std::string texto) const;
};

// Percent-encoding of a query value (RFC 3986 unreserved characters kept).
std::string CodificarURL(const std::string& valor);

}  // namespace balcao
