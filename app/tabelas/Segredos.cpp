/*
 * Turns a secret text into its stored form and back, using OpenSSL. ProtegerSegredo and
 * AbrirSegredo get the key from LerOuCriarChave when they need it, which reads the key file or,
 * when there is none, makes it; the key is not cached between calls. The prefix decides the way
 * back: a text without it is passed through. Failures of the key file or of the cipher end in
 * ESegredo.
 */
#include "app/tabelas/Segredos.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdlib>
#include <memory>

#include "fiscal/model/RecursoC.h"

namespace balcao::app {

namespace {
constexpr int kChave = 32;
constexpr int kNonce = 12;
constexpr int kTag = 16;
const QString kPrefixo = QStringLiteral("enc1:");

[[noreturn]] void Falhar(const char* msg) {
  throw ESegredo(msg);
}

QByteArray LerOuCriarChave() {
  const QString arquivo = ArquivoChaveSegredos();
  const QByteArray nome = QFile::encodeName(arquivo);
  QFile f(arquivo);
  if (f.exists()) {
    if (!f.open(QIODevice::ReadOnly)) Falhar("Não foi possível ler a chave de proteção de dados.");
    const QByteArray chave = f.readAll();
    // A key of another size is an error and is not replaced, because a new key could not open what
    // the old one protected.
    if (chave.size() != kChave) Falhar("A chave de proteção de dados está danificada.");
    return chave;
  }
  const QString pasta = QFileInfo(arquivo).absolutePath();
  QDir().mkpath(pasta);
  ::chmod(QFile::encodeName(pasta).constData(), 0700);
  QByteArray chave(kChave, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(chave.data()), kChave) != 1)
    Falhar("Não foi possível gerar a chave de proteção de dados.");
  // O_EXCL makes this fail when the file has appeared since the check above, so a key just written
  // by another process is not overwritten.
  const int fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) Falhar("Não foi possível criar a chave de proteção de dados.");
  const bool ok = ::write(fd, chave.constData(), kChave) == kChave && ::fsync(fd) == 0;
  ::close(fd);
  // A key cut short is removed, or later calls would find it and stop at the size check.
  if (!ok) {
    ::unlink(nome.constData());
    Falhar("Não foi possível gravar a chave de proteção de dados.");
  }
  return chave;
}

using Ctx = RecursoC<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;
}  // namespace

QString ArquivoChaveSegredos() {
  if (const char* home = std::getenv("BALCAO_HOME"); home && *home)
    return QDir(QString::fromLocal8Bit(home)).absoluteFilePath("config/segredos.chave");
  QString pasta = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  if (pasta.isEmpty()) pasta = QDir::homePath() + "/.config/balcao";
  return pasta + "/segredos.chave";
}

bool SegredoProtegido(const QString& armazenado) {
  return armazenado.startsWith(kPrefixo);
}

QString ProtegerSegredo(const QString& claro) {
  if (claro.isEmpty()) return {};
  const QByteArray chave = LerOuCriarChave();
  const QByteArray texto = claro.toUtf8();
  // GCM adds no padding, so a secret of 8 bytes takes 12 + 8 + 16 = 36 bytes, 48 characters in
  // Base64 and 53 with the prefix.
  QByteArray saida(kNonce + texto.size() + kTag, '\0');
  auto* out = reinterpret_cast<unsigned char*>(saida.data());
  // GCM must not use a nonce twice under one key, so each call draws a new one. The same secret
  // therefore gives different texts, and stored forms cannot be compared to see whether two
  // secrets are equal.
  if (RAND_bytes(out, kNonce) != 1) Falhar("Não foi possível proteger o dado.");
  Ctx ctx(EVP_CIPHER_CTX_new());
  int n = 0;
  int fim = 0;
  if (!ctx ||
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                         reinterpret_cast<const unsigned char*>(chave.constData()), out) != 1 ||
      EVP_EncryptUpdate(ctx.get(), out + kNonce, &n,
                        reinterpret_cast<const unsigned char*>(texto.constData()),
                        static_cast<int>(texto.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), out + kNonce + n, &fim) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, out + kNonce + n + fim) != 1)
    Falhar("Não foi possível proteger o dado.");
  return kPrefixo + QString::fromLatin1(saida.toBase64());
}

QString AbrirSegredo(const QString& armazenado) {
  if (!SegredoProtegido(armazenado)) return armazenado;
  const QByteArray dados = QByteArray::fromBase64(armazenado.mid(kPrefixo.size()).toLatin1());
  // 28 bytes is the least, a nonce and a tag around an empty text; the check keeps tamanho from
  // going negative.
  if (dados.size() < kNonce + kTag) Falhar("Dado protegido danificado.");
  const QByteArray chave = LerOuCriarChave();
  const auto* in = reinterpret_cast<const unsigned char*>(dados.constData());
  const int tamanho = static_cast<int>(dados.size()) - kNonce - kTag;
  QByteArray claro(tamanho, '\0');
  auto* out = reinterpret_cast<unsigned char*>(claro.data());
  Ctx ctx(EVP_CIPHER_CTX_new());
  int n = 0;
  int fim = 0;
  // A copy, because EVP_CIPHER_CTX_ctrl takes a pointer to non-const data.
  std::string tag(reinterpret_cast<const char*>(in + kNonce + tamanho), kTag);
  if (!ctx ||
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                         reinterpret_cast<const unsigned char*>(chave.constData()), in) != 1 ||
      EVP_DecryptUpdate(ctx.get(), out, &n, in + kNonce, tamanho) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), out + n, &fim) != 1)
    Falhar("Não foi possível abrir o dado protegido (chave diferente ou dado danificado).");
  // Reached after EVP_DecryptFinal_ex has checked the tag; until then the bytes in claro are
  // unverified and must not be used.
  return QString::fromUtf8(claro.constData(), n + fim);
}

}  // namespace balcao::app
