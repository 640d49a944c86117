// Command registry and argument parsing shared by every balcao-cli command.
#pragma once

#include <cstddef>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace balcao::cli {

// Wrong usage: printed on stderr, exit code 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parsed command line of one command: positional values, "--name value"
// options and "--flag" switches.
struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  std::set<std::string> flags;

  bool Has(const std::string& name) const { return options.count(name) || flags.count(name); }
  std::string Get(const std::string& name, const std::string& def = {}) const;
  // The option's value; UsageError when it is missing.
  std::string Require(const std::string& name) const;
};

// Splits `argv` into Args. `valued` are the options that take a value,
// `switches` those that do not; anything else starting with "--" (or "-o")
// is a usage error.
Args Parse(const std::vector<std::string>& argv, const std::set<std::string>& valued,
           const std::set<std::string>& switches = {});

// A command receives the words after its name ("chave gerar ..." gets
// "gerar ..."). It returns the process exit code and may throw UsageError.
using Handler = std::function<int(const std::vector<std::string>& args)>;

struct Command {
  std::string name;
  std::string summary;  // one line for --help
  Handler run;
};

// Runs a command's body: UsageError passes on (exit 2); any other failure
// prints its message on standard error and gives `codigoFalha`.
template <typename F>
int ExecutarCorpo(int codigoFalha, F corpo) {
  try {
    return corpo();
  } catch (const UsageError&) {
    throw;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return codigoFalha;
  }
}
// The bytes of a document file given on the command line. Throws
// std::runtime_error "Não foi possível ler o arquivo ..." when it cannot be
// read, and "O arquivo ... passa do tamanho máximo aceito (N MB)" past
// `maximo` bytes (a device such as /dev/zero is never read to the end).
std::string LerArquivoDocumento(const std::string& caminho, std::size_t maximo);

// Called from a static object in each cmd_*.cpp.
bool Register(const std::string& name, const std::string& summary, Handler run);
const std::map<std::string, Command>& Registry();

}  // namespace balcao::cli
