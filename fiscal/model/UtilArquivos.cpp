#include "fiscal/model/UtilArquivos.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "fiscal/model/UtilTexto.h"

namespace balcao {

std::string PathWithDelim(const std::string& caminho) {
  std::string r = Trim(caminho);
  if (!r.empty() && r.back() != PathDelim) r += PathDelim;
  return r;
}

std::string ApplicationPath() {
  // Tests and portable installs point the program folder elsewhere.
  if (const char* home = std::getenv("BALCAO_HOME"); home != nullptr && *home != '\0')
    return PathWithDelim(home);
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return PathWithDelim(std::filesystem::current_path().string());
  return PathWithDelim(exe.parent_path().string());
}

void FindFiles(const std::string& mascara, std::vector<std::string>& lista, bool incluirPath) {
  lista.clear();
  const size_t barra = mascara.rfind(PathDelim);
  const std::string pasta = barra == std::string::npos ? "" : mascara.substr(0, barra + 1);
  const std::string padrao = barra == std::string::npos ? mascara : mascara.substr(barra + 1);
  DIR* dir = opendir(pasta.empty() ? "." : pasta.c_str());
  if (dir == nullptr) return;
  std::string anterior;
  while (const dirent* entrada = readdir(dir)) {
    const std::string nome = entrada->d_name;
    if (nome == anterior) break;
    anterior = nome;
    if (nome == "." || nome == "..") continue;
    if (fnmatch(padrao.c_str(), nome.c_str(), FNM_PERIOD) != 0) continue;
    lista.push_back(incluirPath ? pasta + nome : nome);
  }
  closedir(dir);
}

void WriteToTXT(const std::string& arquivo, const std::string& dados, bool adicionar,
                bool adicionarQuebraLinha, bool forcarDiretorio) {
  if (arquivo.empty()) return;
  std::error_code ec;
  const bool existe = std::filesystem::exists(arquivo, ec);
  if (existe && dados.empty()) return;
  if (!existe && forcarDiretorio) {
    const std::filesystem::path pasta = std::filesystem::path(arquivo).parent_path();
    if (!pasta.empty()) std::filesystem::create_directories(pasta);  // throws on failure
  }
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | ((adicionar && existe) ? O_APPEND : O_TRUNC);
  const int fd = ::open(arquivo.c_str(), flags, 0644);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "Erro ao criar " + arquivo);
  // Other writers wait while the file is open here.
  ::flock(fd, LOCK_EX);
  std::string conteudo = dados;
  if (adicionarQuebraLinha) conteudo += "\r\n";
  size_t escrito = 0;
  int erro = 0;
  while (escrito < conteudo.size()) {
    const ssize_t n = ::write(fd, conteudo.data() + escrito, conteudo.size() - escrito);
    if (n < 0) {
      if (errno == EINTR) continue;
      erro = errno;
      break;
    }
    escrito += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 && erro == 0) erro = errno;
  if (erro != 0)
    throw std::system_error(erro, std::generic_category(), "Erro ao gravar " + arquivo);
}

}  // namespace balcao
