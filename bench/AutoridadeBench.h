// The local authority for the benchmarks that talk to it: a fresh program
// folder (BALCAO_HOME) under the temporary folder with sefaz-sim started for
// it, both gone at the end. `sim` is null (and `erro` says why) when the
// simulator could not be started.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fiscal/webservices/support/SimuladorLocal.h"

namespace balcao {

class AutoridadeBench {
 public:
  explicit AutoridadeBench(const std::string& nome)
      : pasta((std::filesystem::temp_directory_path() / nome).string() + "/") {
    std::filesystem::remove_all(pasta);
    std::filesystem::create_directories(pasta);
    setenv("BALCAO_HOME", pasta.c_str(), 1);
    try {
      sim = std::make_unique<teste::SimuladorLocal>(pasta, BALCAO_SOURCE_DIR);
    } catch (const std::exception& e) {
      erro = e.what();
    }
  }
  ~AutoridadeBench() {
    unsetenv("BALCAO_HOME");
    sim.reset();
    std::filesystem::remove_all(pasta);
  }
  AutoridadeBench(const AutoridadeBench&) = delete;
  AutoridadeBench& operator=(const AutoridadeBench&) = delete;

  const std::string pasta;
  std::unique_ptr<teste::SimuladorLocal> sim;
  std::string erro;
};

}  // namespace balcao
