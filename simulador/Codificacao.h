#pragma once
// Byte and time conversions the messages need: Base64, gzip, and the
// authority's date-times (UTC offset written, e.g. 2026-01-05T10:30:00-03:00).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace balcao::sim {

// Decoded bytes, or nullopt when the text is not Base64.
std::optional<std::string> DeBase64(std::string_view texto);
// Inflated bytes of a gzip (or zlib) stream, or nullopt when damaged or
// larger than `limite`.
std::optional<std::string> Descomprimir(const std::string& bytes, std::size_t limite);

std::int64_t Agora();
// Brasília time (UTC-03:00), the offset the simulator answers with.
std::string DataHora(std::int64_t instante);
// Seconds since the epoch of "AAAA-MM-DDThh:mm:ss±hh:mm"; nullopt when malformed.
std::optional<std::int64_t> LerDataHora(const std::string& texto);
// The year (4 digits) and month of the date-time as written, before the offset.
int AnoDe(const std::string& dataHora);
int MesDe(const std::string& dataHora);

}  // namespace balcao::sim
