// The schema package whose qrCode type knows the QR code 3.00: the copy
// shipped in data/schemas when the project has one, else the authority's
// package kept in ../shared/reference.
#pragma once

#include <filesystem>
#include <string>

namespace balcao::teste {

inline std::string PastaPacoteQRCode300() {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& pasta :
       fs::directory_iterator(fs::path(BALCAO_SOURCE_DIR) / "data" / "schemas", ec)) {
    if (pasta.path().filename().string().rfind("PL_010", 0) == 0 &&
        fs::exists(pasta.path() / "enviNFe_v4.00.xsd"))
      return pasta.path().string();
  }
  return std::string(BALCAO_SHARED_DIR) + "/reference/schemas/PL_010b_NT2025_002_v1.30";
}

}  // namespace balcao::teste
