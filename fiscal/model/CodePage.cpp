/*
 * Converts text between UTF-8, Windows-1252, two DOS pages and UTF-16, and holds a few byte
 * helpers. The 8-bit conversions run through Conversor, which lets iconv do the bulk and calls a
 * function for each position iconv refuses. When converting from UTF-8, that function decodes the
 * character with LerUTF8 and picks a substitute. Descriptors are thread_local and reused between
 * calls, so each conversion starts by resetting its state. UTF-16 input and the repair of invalid
 * UTF-8 are handled by hand, without iconv.
 */
#include "fiscal/model/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include "fiscal/model/UtilTexto.h"

namespace balcao {
namespace {

// One conversion descriptor per direction and thread, opened on first use.
class Conversor {
 public:
  Conversor(const char* para, const char* de) : cd_(iconv_open(para, de)) {
    // iconv_open reports failure as -1, not null. Throwing here also keeps the destructor from
    // closing an invalid descriptor.
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv não converte de ") + de + " para " + para);
  }
  ~Conversor() { iconv_close(cd_); }
  // The object owns its descriptor; a copy would close it twice.
  Conversor(const Conversor&) = delete;
  Conversor& operator=(const Conversor&) = delete;

  // Converts; for every input position iconv refuses, falha(in, restante,
  // saida) appends a replacement and returns how many input bytes it used.
  template <class Falha>
  std::string Converter(const std::string& entrada, Falha falha) {
    std::string saida;
    saida.reserve(entrada.size() * 2);
    // Returns the descriptor to its initial state, since an earlier call on this thread may have
    // left it elsewhere.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // iconv takes a non-const pointer but only reads the input.
    char* in = const_cast<char*>(entrada.data());
    size_t restante = entrada.size();
    char buffer[512];
    while (restante > 0) {
      char* out = buffer;
      size_t livre = sizeof(buffer);
      const size_t r = iconv(cd_, &in, &restante, &out, &livre);
      // Whatever was converted before the stop goes out first, so a replacement lands in its right
      // place.
      saida.append(buffer, static_cast<size_t>(out - buffer));
      // E2BIG only means that the 512-byte buffer is full, and the next turn goes on from where in
      // points. Any other error, including a sequence cut off at the end, goes to falha.
      if (r == static_cast<size_t>(-1) && errno != E2BIG) {
        // falha must use at least one byte and no more than restante: with 0 the loop would never
        // end, and with more the count would wrap around.
        const size_t usados = falha(reinterpret_cast<const unsigned char*>(in), restante, saida);
        in += usados;
        restante -= usados;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return saida;
  }

 private:
  iconv_t cd_;
};

// Length of the UTF-8 sequence at p and its code point; 0 when invalid.
size_t LerUTF8(const unsigned char* p, size_t n, std::uint32_t& cp) {
  if (n == 0) return 0;
  const unsigned char c = p[0];
  size_t len = 0;
  // Smallest code point that needs this length; a lower result is an overlong form. C0 80 decodes
  // to 0, below 0x80, and is refused.
  std::uint32_t minimo = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
    minimo = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
    minimo = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
    minimo = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is invalid, and this test keeps the loop from
  // reading past it.
  if (n < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A7 starts as 3 and becomes (3 << 6) | 0x27 = 0xE7,
    // the letter ç.
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Closest Windows-1252 character for a character the code page lacks:
// Latin Extended-A letters lose their diacritic, combining marks vanish,
// everything else becomes "?".
void MelhorEquivalente(std::uint32_t cp, std::string& saida) {
  // One entry per code point from U+0100 to U+017F, 16 to a row, so the order and the count of 128
  // must hold. U+0107 (ć) takes entry 7, "c".
  static constexpr char kLatinExtA[] =
      "AaAaAaCcCcCcCcDd"
      "DdEeEeEeEeEeGgGg"
      "GgGgHhHhIiIiIiIi"
      "Ii??JjKkkLlLlLlL"
      "lLlNnNnNnnNnOoOo"
      "OoOoRrRrRrSsSsSs"
      "SsTtTtTtUuUuUuUu"
      "UuUuWwYyYZzZzZzs";
  if (cp == 0x81 || cp == 0x8D || cp == 0x8F || cp == 0x90 || cp == 0x9D) {
    saida += static_cast<char>(cp);  // the five unset codes travel as themselves
  } else if (cp >= 0x100 && cp <= 0x17F) {
    saida += kLatinExtA[cp - 0x100];
  } else if (cp >= 0x300 && cp <= 0x36F) {
    // combining diacritical mark: the base letter already went out
  } else {
    saida += '?';
  }
}

}  // namespace

// Writes one to four bytes according to size. It does not check the code point, so callers must
// not pass surrogates or values above U+10FFFF.
void AcrescentarUTF8(std::string& saida, std::uint32_t cp) {
  if (cp < 0x80) {
    saida += static_cast<char>(cp);
  } else if (cp < 0x800) {
    saida += static_cast<char>(0xC0 | (cp >> 6));
    saida += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    saida += static_cast<char>(0xE0 | (cp >> 12));
    saida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    saida += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    saida += static_cast<char>(0xF0 | (cp >> 18));
    saida += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    saida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    saida += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool EhUTF8Valido(const std::string& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  while (i < bytes.size()) {
    std::uint32_t cp = 0;
    const size_t len = LerUTF8(p + i, bytes.size() - i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::size_t ContarCaracteresUTF8(const std::string& texto) {
  std::size_t n = 0;
  for (const char ch : texto)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
  return n;
}

std::string UTF16ParaUTF8(const std::string& bytes, bool bigEndian) {
  std::string saida;
  // Joins two bytes into one 16-bit unit; the caller must make sure that byte i + 1 exists.
  auto unidade = [&](size_t i) -> std::uint32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? static_cast<std::uint32_t>(a << 8 | b)
                     : static_cast<std::uint32_t>(b << 8 | a);
  };
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    std::uint32_t cp = unidade(i);
    // A high surrogate is paired only when a whole second unit remains; otherwise the branch below
    // replaces it.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < bytes.size()) {
      const std::uint32_t baixo = unidade(i + 2);
      if (baixo >= 0xDC00 && baixo <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of 2 skips the
        // low half just used.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (baixo - 0xDC00);
        i += 2;
      } else {
        // Only the high half is replaced; the next unit is read again on its own, so a normal
        // character after it is kept.
        cp = 0xFFFD;
      }
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AcrescentarUTF8(saida, cp);
  }
  return saida;
}

std::string UTF8ToCP1252(const std::string& texto) {
  thread_local Conversor conv("WINDOWS-1252", "UTF-8");
  return conv.Converter(texto, [](const unsigned char* p, size_t n, std::string& saida) -> size_t {
    std::uint32_t cp = 0;
    const size_t len = LerUTF8(p, n, cp);
    if (len == 0) {
      saida += '?';
      // Skipping a single byte lets decoding resume at the next valid character; each bad byte
      // gives one "?".
      return 1;
    }
    MelhorEquivalente(cp, saida);
    return len;
  });
}

std::string UTF8ParaPaginaDOS(const std::string& texto, const std::string& pagina) {
  // The name is checked first, since every name but "CP860" would select CP850 below.
  if (pagina != "CP860" && pagina != "CP850")
    throw std::runtime_error("Página de código não suportada: " + pagina);
  // Both descriptors are opened on a thread's first valid call, whichever page it asks for.
  thread_local Conversor cp860("CP860", "UTF-8");
  thread_local Conversor cp850("CP850", "UTF-8");
  Conversor& conv = pagina == "CP860" ? cp860 : cp850;
  return conv.Converter(texto, [](const unsigned char* p, size_t n, std::string& saida) -> size_t {
    std::uint32_t cp = 0;
    const size_t len = LerUTF8(p, n, cp);
    if (len == 0) {
      saida += '?';
      return 1;
    }
    if (cp >= 0x80 && cp < 0x100) {
      // Latin-1 letters missing from the page lose their diacritic.
      const unsigned char base = TiraAcento(static_cast<unsigned char>(cp));
      saida += base < 0x80 ? static_cast<char>(base) : '?';
    } else {
      MelhorEquivalente(cp, saida);
    }
    return len;
  });
}

std::string CP1252ToUTF8(const std::string& bytes) {
  thread_local Conversor conv("UTF-8", "WINDOWS-1252");
  return conv.Converter(bytes, [](const unsigned char* p, size_t, std::string& saida) -> size_t {
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character: keep the code.
    AcrescentarUTF8(saida, p[0]);
    return 1;
  });
}

std::string TextoNativo(const std::string& texto) {
  return texto;
}

// The result is still UTF-8; the trip through Windows-1252 only replaces the characters which that
// page lacks.
std::string TextoToAnsi(const std::string& texto) {
  return CP1252ToUTF8(UTF8ToCP1252(texto));
}

std::string NativeStringToUTF8(const std::string& texto) {
  return texto;
}

std::string UTF8ToNativeString(const std::string& bytes) {
  std::string saida;
  saida.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  while (i < bytes.size()) {
    std::uint32_t cp = 0;
    const size_t len = LerUTF8(p + i, bytes.size() - i, cp);
    if (len == 0) {
      AcrescentarUTF8(saida, 0xFFFD);
      // Moves on one byte at a time, so each byte that starts no valid sequence gives its own
      // U+FFFD.
      ++i;
    } else {
      saida.append(bytes, i, len);
      i += len;
    }
  }
  if (saida.empty() && !bytes.empty()) return AnsiToNativeString(bytes);
  return saida;
}

std::string AnsiToNativeString(const std::string& bytes) {
  return CP1252ToUTF8(bytes);
}

std::string DecodeToString(const std::string& bytes, bool isUTF8) {
  return isUTF8 ? UTF8ToNativeString(bytes) : AnsiToNativeString(bytes);
}

std::string AsciiToHex(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string saida;
  saida.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    // Without the unsigned cast, bytes from 0x80 up could be negative and index outside the table.
    const auto c = static_cast<unsigned char>(ch);
    saida += kHex[c >> 4];
    saida += kHex[c & 0x0F];
  }
  return saida;
}

// XORs the data with the key, repeated as often as needed; an empty key leaves the data unchanged.
// The same call with the same key restores data that holds no zero bytes.
std::string StrCrypt(const std::string& dados, const std::string& chave) {
  if (dados.empty() || chave.empty()) return dados;
  std::string saida = dados;
  for (size_t i = 0; i < saida.size(); ++i) {
    const char k = chave[i % chave.size()];
    // A byte equal to its key byte would become zero, so it is left as it is.
    if (saida[i] != k) saida[i] = static_cast<char>(saida[i] ^ k);
  }
  return saida;
}

}  // namespace balcao
