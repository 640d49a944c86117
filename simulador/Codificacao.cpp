/*
 * Decodes Base64, inflates compressed data under a size limit, and converts between epoch seconds
 * and written date-times. Bad input to the decoders and to LerDataHora gives nullopt, not an
 * exception, so callers must test the result. DataHora writes a fixed -03:00 offset, while
 * LerDataHora accepts other offsets too.
 */
#include "simulador/Codificacao.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "simulador/Recursos.h"

namespace balcao::sim {

std::optional<std::string> DeBase64(std::string_view texto) {
  std::string limpo;
  for (char c : texto)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') limpo += c;
  // Four characters decode to at most three bytes, and the extra 3 leave room for an incomplete
  // group. "QUJDRA==" reserves 9 bytes and is cut to the 4 decoded ones below.
  std::string bytes(limpo.size() / 4 * 3 + 3, '\0');
  Handle<EVP_ENCODE_CTX, EVP_ENCODE_CTX_free> ctx(EVP_ENCODE_CTX_new());
  EVP_DecodeInit(ctx.get());
  int n = 0, fim = 0;
  auto* saida = reinterpret_cast<unsigned char*>(bytes.data());
  if (EVP_DecodeUpdate(ctx.get(), saida, &n, reinterpret_cast<const unsigned char*>(limpo.data()),
                       static_cast<int>(limpo.size())) < 0 ||
      EVP_DecodeFinal(ctx.get(), saida + n, &fim) < 0)
    return std::nullopt;
  bytes.resize(static_cast<std::size_t>(n + fim));
  return bytes;
}

std::optional<std::string> Descomprimir(const std::string& bytes, std::size_t limite) {
  z_stream z{};
  // 32 + MAX_WBITS: gzip or zlib header, detected.
  if (inflateInit2(&z, 32 + MAX_WBITS) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string saida;
  char buf[16384];
  int r = Z_OK;
  // Truncated input also ends the loop, as inflate returns Z_BUF_ERROR when it can make no
  // progress.
  while (r == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    r = inflate(&z, Z_NO_FLUSH);
    saida.append(buf, sizeof buf - z.avail_out);
    // Checked after each piece, so the output passes the limit by at most one buffer before the
    // loop stops. The error code also overrides a stream that has just ended.
    if (saida.size() > limite) r = Z_BUF_ERROR;
  }
  inflateEnd(&z);
  if (r != Z_STREAM_END) return std::nullopt;
  return saida;
}

std::int64_t Agora() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string DataHora(std::int64_t instante) {
  // Shifting by three hours and formatting as UTC keeps the result independent of the machine's
  // time zone: 0 gives 1969-12-31T21:00:00-03:00.
  const std::time_t local = static_cast<std::time_t>(instante - 3 * 3600);
  std::tm tm{};
  gmtime_r(&local, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d-03:00", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::optional<std::int64_t> LerDataHora(const std::string& texto) {
  int a, me, d, h, mi, s, oh, om;
  char sinal;
  int lidos = 0;
  // %n stores the characters consumed and does not count among the 9 fields; comparing it with the
  // size rejects trailing text.
  if (std::sscanf(texto.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%2d:%2d%n", &a, &me, &d, &h, &mi, &s,
                  &sinal, &oh, &om, &lidos) != 9 ||
      static_cast<std::size_t>(lidos) != texto.size() || (sinal != '+' && sinal != '-'))
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = a - 1900;
  tm.tm_mon = me - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // The offset is subtracted to reach UTC: -03:00 gives -10800, so 10:30 becomes 13:30.
  const std::int64_t deslocamento = (oh * 3600 + om * 60) * (sinal == '-' ? -1 : 1);
  return static_cast<std::int64_t>(timegm(&tm)) - deslocamento;
}

int AnoDe(const std::string& dataHora) {
  return dataHora.size() >= 4 ? std::atoi(dataHora.substr(0, 4).c_str()) : 0;
}

int MesDe(const std::string& dataHora) {
  // Characters 5 and 6 hold the month, as in 2026-01; a shorter text gives 0, which is no month.
  return dataHora.size() >= 7 ? std::atoi(dataHora.substr(5, 2).c_str()) : 0;
}

}  // namespace balcao::sim
