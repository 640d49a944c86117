#pragma once
// Files and paths.

#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace balcao {

// The path delimiter of this system ("/").
constexpr char PathDelim = '/';

std::string PathWithDelim(const std::string& caminho);
// The folder of the running program, with its delimiter.
std::string ApplicationPath();
void FindFiles(const std::string& mascara, std::vector<std::string>& lista,
               bool incluirPath = false);
// Throws std::system_error when the file cannot be created or written.
void WriteToTXT(const std::string& arquivo, const std::string& dados, bool adicionar = true,
                bool adicionarQuebraLinha = true, bool forcarDiretorio = false);

// Error of GravarArquivoAtomico. what() reads
// "Não foi possível gravar o arquivo <arquivo> (<etapa>): <system reason>".
class EGravacaoArquivo : public std::system_error {
 public:
  EGravacaoArquivo(int erro, const std::string& arquivo, const std::string& etapa);
  const std::string& Etapa() const { return FEtapa; }

 private:
  std::string FEtapa;
};

// How far a write waits for the disk.
enum class TModoGravacao {
  mgDuravel,        // on the disk before returning (documents, tables)
  mgSemSincronizar  // whole or absent, but a power cut may lose it (logs)
};

// Replaces `arquivo` with `dados` so that a crash never leaves it damaged: a
// temporary file with a unique name in the same folder is written whole,
// flushed to the disk (fsync) and renamed over the target, then the folder
// itself is flushed. A replaced file keeps its permissions; a new one gets
// 0644. The folder must exist. Throws EGravacaoArquivo, leaving the target as
// it was and no temporary file behind. Every file the program stores (fiscal
// documents, local tables, the command line's -o) goes through here.
// mgSemSincronizar skips both flushes: a reader still never sees half a
// file, but the last files written before a power cut may be lost.
void GravarArquivoAtomico(const std::string& arquivo, std::string_view dados,
                          TModoGravacao modo = TModoGravacao::mgDuravel);

namespace detail {
// Test seam: called halfway through every durable write (the temporary file
// of an atomic write, a line appended to a journal).
extern std::function<void()> AoGravarMetade;
}  // namespace detail

}  // namespace balcao
