#include "fiscal/model/UnZip.h"

#include <zlib.h>

#include <cstdint>

namespace balcao {
namespace {

std::uint32_t Le32(const std::string& d, size_t p) {
  if (p + 4 > d.size()) return 0;
  return static_cast<std::uint32_t>(static_cast<unsigned char>(d[p])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d[p + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d[p + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d[p + 3])) << 24;
}

std::uint16_t Le16(const std::string& d, size_t p) {
  if (p + 2 > d.size()) return 0;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(d[p]) |
                                    static_cast<unsigned char>(d[p + 1]) << 8);
}

// Inflates from the given offset with the given window bits (negative: raw
// deflate, 15 + 16: gzip, 15: zlib). Keeps whatever was inflated when the
// stream ends badly, so a wrong checksum or a truncated tail does not lose
// the data.
std::string Inflar(const std::string& dados, size_t inicio, int bitsJanela) {
  std::string saida;
  if (inicio >= dados.size()) return saida;
  z_stream z{};
  if (inflateInit2(&z, bitsJanela) != Z_OK) return saida;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data() + inicio));
  z.avail_in = static_cast<uInt>(dados.size() - inicio);
  char buffer[16384];
  int r = Z_OK;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof(buffer);
    r = inflate(&z, Z_NO_FLUSH);
    saida.append(buffer, sizeof(buffer) - z.avail_out);
  } while (r == Z_OK && (z.avail_out == 0 || z.avail_in > 0));
  inflateEnd(&z);
  return saida;
}

// Offset of the deflate data of a gzip stream, past its optional fields.
size_t InicioGzip(const std::string& d) {
  if (d.size() < 10) return d.size();
  const unsigned char flags = static_cast<unsigned char>(d[3]);
  size_t p = 10;
  if (flags & 0x04) p += 2 + Le16(d, p);  // FEXTRA
  if (flags & 0x08) {                     // FNAME
    while (p < d.size() && d[p] != '\0') ++p;
    ++p;
  }
  if (flags & 0x10) {  // FCOMMENT
    while (p < d.size() && d[p] != '\0') ++p;
    ++p;
  }
  if (flags & 0x02) p += 2;  // FHCRC
  return p;
}

// The first entry of a ZIP archive, from its local file header.
std::string PrimeiraEntradaZip(const std::string& d) {
  if (d.size() < 30) return "";
  const std::uint16_t metodo = Le16(d, 8);
  std::uint32_t compactado = Le32(d, 18);
  const std::uint16_t nome = Le16(d, 26);
  const std::uint16_t extra = Le16(d, 28);
  const size_t dadosInicio = 30u + nome + extra;
  if (dadosInicio > d.size()) return "";
  const bool tamanhoAdiante = (Le16(d, 6) & 0x08) != 0;  // sizes in a data descriptor
  if (metodo == 0) {
    if (tamanhoAdiante || dadosInicio + compactado > d.size())
      compactado = static_cast<std::uint32_t>(d.size() - dadosInicio);
    return d.substr(dadosInicio, compactado);
  }
  // Deflate (8): the stream ends by itself, so the following entries are
  // never read.
  return Inflar(d, dadosInicio, -MAX_WBITS);
}

// A zlib header that the quick mask test misses: compression levels other
// than the default write 78 01, 78 5E or 78 DA.
bool CabecalhoZlib(const std::string& d) {
  if (d.size() < 2) return false;
  const auto cmf = static_cast<unsigned char>(d[0]);
  const auto flg = static_cast<unsigned char>(d[1]);
  return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0 && (flg & 0x20) == 0;
}

}  // namespace

std::string UnZip(const std::string& dados) {
  const std::uint32_t h = Le32(dados, 0);
  if ((h & 0x00088B1F) == 0x00088B1F) return Inflar(dados, InicioGzip(dados), -MAX_WBITS);
  if ((h & 0x9C78) == 0x9C78) return Inflar(dados, 2, -MAX_WBITS);
  if ((h & 0x04034B50) == 0x04034B50) return PrimeiraEntradaZip(dados);
  if (CabecalhoZlib(dados)) return Inflar(dados, 2, -MAX_WBITS);
  return Inflar(dados, 0, -MAX_WBITS);
}

}  // namespace balcao
