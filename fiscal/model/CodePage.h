#pragma once
// Text (UTF-8) and the 8-bit code page the program's data assume,
// Windows-1252; conversions go through iconv here and nowhere else.

#include <string>

namespace balcao {

// UTF-8 text to Windows-1252 bytes: a character the code page lacks becomes
// its closest letter (the same letter without its diacritic) or "?".
std::string UTF8ToCP1252(const std::string& texto);
// Windows-1252 bytes to UTF-8 text (bytes the code page leaves undefined
// keep their code point).
std::string CP1252ToUTF8(const std::string& bytes);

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
