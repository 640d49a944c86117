#pragma once
// Text (UTF-8) and the 8-bit code page the program's data assume,
// Windows-1252; conversions go through iconv here and nowhere else.

#include <cstddef>
#include <cstdint>
#include <string>

namespace balcao {

// UTF-8 text to Windows-1252 bytes: a character the code page lacks becomes
// its closest letter (the same letter without its diacritic) or "?".
std::string UTF8ToCP1252(const std::string& texto);
// Windows-1252 bytes to UTF-8 text (bytes the code page leaves undefined
// keep their code point).
std::string CP1252ToUTF8(const std::string& bytes);
// UTF-8 text to the bytes of a DOS code page that receipt printers use
// ("CP860" Portuguese or "CP850" multilingual); a character the page lacks
// becomes its closest letter or "?", as above.
std::string UTF8ParaPaginaDOS(const std::string& texto, const std::string& pagina);

// Appends the UTF-8 encoding of one code point.
void AcrescentarUTF8(std::string& saida, std::uint32_t cp);
// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or code points past U+10FFFF); the empty text is.
bool EhUTF8Valido(const std::string& bytes);
// Characters of a UTF-8 text: continuation bytes are not counted.
std::size_t ContarCaracteresUTF8(const std::string& texto);
// UTF-16 bytes (without their byte-order mark) to UTF-8; an unpaired
// surrogate becomes U+FFFD and a trailing odd byte is dropped.
std::string UTF16ParaUTF8(const std::string& bytes, bool bigEndian);

std::string TextoNativo(const std::string& texto);
std::string TextoToAnsi(const std::string& texto);
std::string NativeStringToUTF8(const std::string& texto);
// Invalid sequences become U+FFFD.
std::string UTF8ToNativeString(const std::string& bytes);
std::string AnsiToNativeString(const std::string& bytes);
std::string DecodeToString(const std::string& bytes, bool isUTF8);
std::string AsciiToHex(const std::string& bytes);
std::string StrCrypt(const std::string& dados, const std::string& chave);

}  // namespace balcao
