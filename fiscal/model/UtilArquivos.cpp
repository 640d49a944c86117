/*
 * Path helpers, a file search and two ways of writing a file. WriteToTXT writes into the target
 * itself, appending or replacing, under a lock; GravarArquivoAtomico fills a temporary file beside
 * the target and renames it into place. Both send their bytes through EscreverTudo, which returns
 * an errno that each turns into its own exception. FindFiles raises no error for a folder it
 * cannot open, so an empty list can also mean that.
 */
#include "fiscal/model/UtilArquivos.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/UtilTexto.h"

namespace balcao {

namespace detail {
std::function<void()> AoGravarMetade;
}

namespace {

// Writes every byte, retrying after signals; 0 or the errno of the failure.
int EscreverTudo(int fd, const char* p, std::size_t n) {
  // write may take fewer bytes than asked, so p and n move on by what it took. With n at 0 nothing
  // is written and the result is 0.
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return 0;
}

}  // namespace

std::string PathWithDelim(const std::string& caminho) {
  std::string r = Trim(caminho);
  // A blank path stays empty; adding the delimiter would turn it into the root folder.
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
    // FNM_PERIOD leaves out names with a leading dot unless the pattern itself begins with one.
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
  // Empty data leaves an existing file as it is, even when adicionar is false, so this function
  // cannot be used to empty a file.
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
  if (adicionarQuebraLinha) conteudo += kCRLF;
  int erro = EscreverTudo(fd, conteudo.data(), conteudo.size());
  if (::close(fd) != 0 && erro == 0) erro = errno;
  if (erro != 0)
    throw std::system_error(erro, std::generic_category(), "Erro ao gravar " + arquivo);
}

EGravacaoArquivo::EGravacaoArquivo(int erro, const std::string& arquivo, const std::string& etapa)
    : std::system_error(erro, std::generic_category(),
                        "Não foi possível gravar o arquivo " + arquivo + " (" + etapa + ")"),
      FEtapa(etapa) {}

void GravarArquivoAtomico(const std::string& arquivo, std::string_view dados, TModoGravacao modo) {
  // mkostemp fills in the X's in place, so modelo then holds the real name. The file sits beside
  // the target because rename cannot cross file systems.
  std::string modelo = arquivo + ".tmp-XXXXXX";
  const int fd = ::mkostemp(modelo.data(), O_CLOEXEC);
  if (fd < 0) throw EGravacaoArquivo(errno, arquivo, "criar temporário");
  // Until the rename succeeds, the temporary file goes away on every exit.
  struct Temporario {
    int fd;
    const std::string& caminho;
    bool renomeado = false;
    ~Temporario() {
      if (fd >= 0) ::close(fd);
      if (!renomeado) ::unlink(caminho.c_str());
    }
  } temporario{fd, modelo};
  // The error number is taken as an argument before the destructor of temporario calls close and
  // unlink, which may change errno.
  auto falhar = [&](int erro, const char* etapa) { throw EGravacaoArquivo(erro, arquivo, etapa); };

  // mkostemp creates the file with mode 0600; without this step a new file would be closed to
  // other users.
  struct stat atual {};
  ::fchmod(fd, ::stat(arquivo.c_str(), &atual) == 0 ? (atual.st_mode & 07777) : 0644);
  const std::size_t metade = dados.size() / 2;
  if (const int erro = EscreverTudo(fd, dados.data(), metade)) falhar(erro, "escrever");
  if (detail::AoGravarMetade) detail::AoGravarMetade();
  if (const int erro = EscreverTudo(fd, dados.data() + metade, dados.size() - metade))
    falhar(erro, "escrever");
  const bool duravel = modo == TModoGravacao::mgDuravel;
  // This comes before the rename, or a power cut could leave the target's name on contents that
  // never reached the disk.
  if (duravel && ::fsync(fd) != 0) falhar(errno, "fsync");
  // Given up before close, so that the destructor does not close the same number again, which
  // another thread may have received by then.
  temporario.fd = -1;
  if (::close(fd) != 0) falhar(errno, "fechar");
  if (::rename(modelo.c_str(), arquivo.c_str()) != 0) falhar(errno, "renomear");
  temporario.renomeado = true;
  if (!duravel) return;

  // The rename itself reaches the disk with the folder.
  const std::filesystem::path pai = std::filesystem::path(arquivo).parent_path();
  const std::string pasta = pai.empty() ? std::string(".") : pai.string();
  // The target is already replaced at this point, so a folder that cannot be opened or flushed
  // raises no error.
  const int dfd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace balcao
