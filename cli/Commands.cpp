/*
 * Splits a command's words into options, flags and positional values, keeps the table of commands
 * by name, and reads document files with a size limit. Register fills the table that Registry
 * shows read-only, both going through MutableRegistry. Usage mistakes leave as UsageError, while
 * file trouble is a plain std::runtime_error.
 */
#include "cli/Commands.h"

#include <fstream>

namespace balcao::cli {

std::string Args::Get(const std::string& name, const std::string& def) const {
  auto it = options.find(name);
  return it == options.end() ? def : it->second;
}

std::string Args::Require(const std::string& name) const {
  auto it = options.find(name);
  // An option given with an empty value counts as missing here, though Get returns it as it is.
  if (it == options.end() || it->second.empty()) {
    throw UsageError("opção obrigatória ausente: " + name);
  }
  return it->second;
}

Args Parse(const std::vector<std::string>& argv, const std::set<std::string>& valued,
           const std::set<std::string>& switches) {
  Args a;
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& w = argv[i];
    if (w.size() > 1 && w[0] == '-' && w != "-") {
      if (valued.count(w)) {
        if (i + 1 >= argv.size()) throw UsageError("a opção " + w + " precisa de um valor");
        // The next word is the value even when it begins with a dash, so "--senha -" stores "-"; a
        // repeated option keeps its last value.
        a.options[w] = argv[++i];
      } else if (switches.count(w)) {
        a.flags.insert(w);
      } else {
        throw UsageError("opção desconhecida: " + w);
      }
    } else {
      a.positional.push_back(w);
    }
  }
  return a;
}

std::map<std::string, Command>& MutableRegistry() {
  // Built on first use, so static objects in other sources can register in whatever order they are
  // initialized.
  static std::map<std::string, Command> registry;
  return registry;
}

bool Register(const std::string& name, const std::string& summary, Handler run) {
  MutableRegistry()[name] = Command{name, summary, std::move(run)};
  return true;
}

const std::map<std::string, Command>& Registry() {
  return MutableRegistry();
}

std::string LerArquivoDocumento(const std::string& caminho, std::size_t maximo) {
  std::ifstream entrada(caminho, std::ios::binary);
  if (!entrada) throw std::runtime_error("Não foi possível ler o arquivo " + caminho);
  std::string bytes;
  char bloco[65536];
  // The last, shorter block makes read fail with gcount above zero and must still be appended.
  while (entrada.read(bloco, sizeof bloco) || entrada.gcount() > 0) {
    bytes.append(bloco, static_cast<std::size_t>(entrada.gcount()));
    if (bytes.size() > maximo)
      throw std::runtime_error("O arquivo " + caminho + " passa do tamanho máximo aceito (" +
                               std::to_string(maximo / (1024 * 1024)) + " MB)");
  }
  if (entrada.bad()) throw std::runtime_error("Não foi possível ler o arquivo " + caminho);
  return bytes;
}

}  // namespace balcao::cli
