// Runs balcao-cli with the given text on its standard input (the child
// inherits the test's descriptor 0, pointed at a temporary file meanwhile).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/RunCli.h"

namespace balcao::teste {

inline CliResult RunCliComEntrada(const std::vector<std::string>& args,
                                  const std::string& entrada) {
  char modelo[] = "/tmp/balcao-cli-in-XXXXXX";
  int fd = mkstemp(modelo);
  if (fd < 0) return {};
  if (write(fd, entrada.data(), entrada.size()) != static_cast<ssize_t>(entrada.size())) {
    close(fd);
    std::remove(modelo);
    return {};
  }
  lseek(fd, 0, SEEK_SET);
  const int salvo = dup(STDIN_FILENO);
  dup2(fd, STDIN_FILENO);
  close(fd);
  CliResult r = RunCli(args);
  dup2(salvo, STDIN_FILENO);
  close(salvo);
  std::remove(modelo);
  return r;
}

}  // namespace balcao::teste
