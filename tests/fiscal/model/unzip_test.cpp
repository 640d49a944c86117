/*
 * Feeds UnZip the same text in several wrappers (gzip, zlib, raw deflate and ZIP) and expects the
 * text back; nothing but the bytes themselves tells UnZip which form it got. Comprimir makes the
 * plain streams through zlib, while Zip and GzipComCampos put a raw stream inside headers written
 * field by field with Por16 and Por32. Further tests cover an archive with two entries, damaged
 * checksums and input that is not compressed data.
 */
#include "fiscal/model/UnZip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>

namespace balcao {
namespace {

const std::string kTexto =
    "<resNFe><chNFe>35181011222333000181650010000001231123456781</chNFe></resNFe>"
    "<resNFe><chNFe>35181011222333000181650010000001231123456781</chNFe></resNFe>";

// Deflates with zlib; windowBits picks the wrapper (raw, zlib or gzip).
std::string Comprimir(const std::string& dados, int windowBits, int nivel = Z_BEST_COMPRESSION) {
  // Zeroed allocator fields make zlib use its default allocation functions.
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, nivel, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound needs the initialised stream, as the bound depends on its settings. With room for
  // the worst case, one deflate call with Z_FINISH is enough to reach Z_STREAM_END.
  std::string saida(deflateBound(&z, dados.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
  z.avail_in = static_cast<uInt>(dados.size());
  z.next_out = reinterpret_cast<Bytef*>(saida.data());
  z.avail_out = static_cast<uInt>(saida.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  saida.resize(z.total_out);
  deflateEnd(&z);
  return saida;
}

// Low byte first, as ZIP and gzip store numbers: 0x4B50 becomes the bytes 50 4B.
void Por16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void Por32(std::string& s, std::uint32_t v) {
  Por16(s, static_cast<std::uint16_t>(v & 0xFFFF));
  Por16(s, static_cast<std::uint16_t>(v >> 16));
}

// A ZIP archive with deflated entries: local headers, data, central directory.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& entradas) {
  // The central directory is collected beside the archive, since it repeats each local header's
  // data and must follow the last entry.
  std::string zip, central;
  for (const auto& [nome, conteudo] : entradas) {
    // Negative window bits give a raw stream; a ZIP entry carries no zlib header or checksum of
    // its own.
    const std::string dados = Comprimir(conteudo, -MAX_WBITS);
    // The CRC covers the uncompressed content, not the deflated bytes.
    const auto crc = static_cast<std::uint32_t>(crc32(
        0, reinterpret_cast<const Bytef*>(conteudo.data()), static_cast<uInt>(conteudo.size())));
    // Must be taken before the local header is written: the directory points at the header's first
    // byte.
    const auto offset = static_cast<std::uint32_t>(zip.size());
    Por32(zip, 0x04034B50);
    Por16(zip, 20);
    Por16(zip, 0);
    Por16(zip, 8);
    Por16(zip, 0);
    Por16(zip, 0);
    Por32(zip, crc);
    Por32(zip, static_cast<std::uint32_t>(dados.size()));
    Por32(zip, static_cast<std::uint32_t>(conteudo.size()));
    Por16(zip, static_cast<std::uint16_t>(nome.size()));
    Por16(zip, 0);
    zip += nome + dados;
    Por32(central, 0x02014B50);
    Por16(central, 20);
    Por16(central, 20);
    Por16(central, 0);
    Por16(central, 8);
    Por16(central, 0);
    Por16(central, 0);
    Por32(central, crc);
    Por32(central, static_cast<std::uint32_t>(dados.size()));
    Por32(central, static_cast<std::uint32_t>(conteudo.size()));
    Por16(central, static_cast<std::uint16_t>(nome.size()));
    Por16(central, 0);
    Por16(central, 0);
    Por16(central, 0);
    Por16(central, 0);
    Por32(central, 0);
    Por32(central, offset);
    central += nome;
  }
  // Read before the directory is appended, so that it holds the directory's start and not its end.
  const auto inicioCentral = static_cast<std::uint32_t>(zip.size());
  zip += central;
  Por32(zip, 0x06054B50);
  Por16(zip, 0);
  Por16(zip, 0);
  // The entry count is written twice: for this disk and for the whole archive.
  Por16(zip, static_cast<std::uint16_t>(entradas.size()));
  Por16(zip, static_cast<std::uint16_t>(entradas.size()));
  Por32(zip, static_cast<std::uint32_t>(central.size()));
  Por32(zip, inicioCentral);
  Por16(zip, 0);
  return zip;
}

// A gzip member with the optional name and comment fields set.
std::string GzipComCampos(const std::string& dados) {
  std::string gz = "\x1F\x8B\x08";
  gz += static_cast<char>(0x08 | 0x10 | 0x04);  // FNAME, FCOMMENT, FEXTRA
  Por32(gz, 0);
  gz += '\0';
  gz += '\x03';
  // Length of the extra field. The format fixes the order as extra field, name, comment, whatever
  // the order of the flags above.
  Por16(gz, 4);
  gz += "XYZW";
  // The terminators are added as single characters; inside a literal the first one would end the
  // text.
  gz += std::string("nfe.xml") + '\0' + "comentario" + '\0';
  gz += Comprimir(dados, -MAX_WBITS);
  // The gzip trailer is the CRC of the uncompressed data followed by its length. The raw stream
  // has neither, so both are added by hand.
  Por32(gz, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(dados.data()),
                                             static_cast<uInt>(dados.size()))));
  Por32(gz, static_cast<std::uint32_t>(dados.size()));
  return gz;
}

TEST(UnZip, EveryForm) {
  struct Caso {
    const char* forma;
    std::string dados;
  } casos[] = {
      {"gzip", Comprimir(kTexto, 15 + 16)},
      {"gzip with optional fields", GzipComCampos(kTexto)},
      {"zlib", Comprimir(kTexto, 15, Z_DEFAULT_COMPRESSION)},  // header 78 9C
      {"zlib best compression", Comprimir(kTexto, 15)},        // header 78 DA
      {"raw deflate", Comprimir(kTexto, -15)},
      {"zip", Zip({{"a.xml", kTexto}})},
  };
  for (const auto& c : casos) EXPECT_EQ(UnZip(c.dados), kTexto) << c.forma;
}

TEST(UnZip, ZipGivesOnlyTheFirstEntry) {
  EXPECT_EQ(UnZip(Zip({{"primeiro.xml", "<a>1</a>"}, {"segundo.xml", "<b>2</b>"}})), "<a>1</a>");
}

TEST(UnZip, BadChecksumStillReturnsTheData) {
  std::string gz = Comprimir(kTexto, 15 + 16);
  // The trailer is eight bytes, four of CRC and four of length, so size() - 8 is the first CRC
  // byte. XOR with 0xFF is certain to change it.
  gz[gz.size() - 8] = static_cast<char>(gz[gz.size() - 8] ^ 0xFF);  // CRC-32
  EXPECT_EQ(UnZip(gz), kTexto);
  std::string zl = Comprimir(kTexto, 15);
  zl.back() = static_cast<char>(zl.back() ^ 0xFF);  // Adler-32
  EXPECT_EQ(UnZip(zl), kTexto);
}

TEST(UnZip, GarbageGivesNothingUseful) {
  EXPECT_EQ(UnZip(""), "");
  // The result is left open here; the only demand is that no exception escapes.
  EXPECT_NO_THROW(UnZip(std::string("\xFF\xFF\xFF\xFF\xFF", 5)));
}

}  // namespace
}  // namespace balcao
