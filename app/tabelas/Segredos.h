// Secrets at rest (the CSC token and the certificate password of the emitter
// record): AES-256-GCM under a random per-user key.
//
// Where the key lives: when BALCAO_HOME is set (tests, portable installs) the
// key is "<BALCAO_HOME>/config/segredos.chave"; otherwise it is
// "segredos.chave" in the user's configuration folder
// (QStandardPaths::AppConfigLocation). The key file is created on first use
// with mode 0600 and its folder with mode 0700.
#pragma once

#include <QString>
#include <stdexcept>

namespace balcao::app {

class ESegredo : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

QString ArquivoChaveSegredos();
// Stored form: "enc1:" + Base64(nonce 12 bytes | ciphertext | tag 16 bytes).
// An empty secret stays empty.
QString ProtegerSegredo(const QString& claro);
// The plain value. A value without the "enc1:" prefix is a plain value from
// an older file and is returned as it is. ESegredo when the stored value
// cannot be opened (another user's key, damaged text).
QString AbrirSegredo(const QString& armazenado);
bool SegredoProtegido(const QString& armazenado);

}  // namespace balcao::app
