#pragma once

#include <string>

namespace balcao {

// Decompresses gzip, zlib, the first entry of a ZIP archive, or raw deflate
// (byte strings in and out). The inflated bytes are returned even when a
// trailing checksum does not match; data that does not inflate at all gives
// what could be inflated (possibly nothing).
std::string UnZip(const std::string& dados);

}  // namespace balcao
