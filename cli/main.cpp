// balcao-cli: the fiscal operations of Balcão from a shell.
#include <exception>
#include <iostream>

#include "cli/Commands.h"

using namespace balcao::cli;

// Prints only each command's summary, not its registered name, so a summary has to begin with the
// command word. The stream is a parameter because requested help goes to standard output with exit
// code 0, while a call without arguments gets it on standard error with code 2.
static void PrintHelp(std::ostream& out) {
  out << "Uso: balcao-cli COMANDO [ARGUMENTOS]\n\nComandos:\n";
  for (const auto& [name, cmd] : Registry()) {
    out << "  " << cmd.summary << "\n";
  }
}

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words.empty()) {
    PrintHelp(std::cerr);
    return 2;
  }
  if (words[0] == "--help" || words[0] == "-h" || words[0] == "ajuda") {
    PrintHelp(std::cout);
    return 0;
  }
  auto it = Registry().find(words[0]);
  if (it == Registry().end()) {
    std::cerr << "balcao-cli: comando desconhecido: " << words[0]
              << "\nUse 'balcao-cli --help' para ver os comandos.\n";
    return 2;
  }
  // A command's own return value becomes the exit code. Handlers are tried in order, so UsageError
  // stands before the general one to keep its code 2 and the command name in front of the message.
  try {
    return it->second.run(std::vector<std::string>(words.begin() + 1, words.end()));
  } catch (const UsageError& e) {
    std::cerr << "balcao-cli " << words[0] << ": " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
