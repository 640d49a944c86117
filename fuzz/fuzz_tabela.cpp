// The local-table reader on any file content: the table either loads or
// refuses with its own error; it never crashes, overruns or relies on
// undefined behaviour, also when what it loaded is written and read again.
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "app/tabelas/Tabela.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  static const QString arquivo =
      QString("/tmp/balcao-fuzz-tabela-%1.xml").arg(static_cast<qint64>(::getpid()));
  {
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(dados), static_cast<qint64>(tamanho));
  }
  balcao::app::TTabela t;
  try {
    t.Carregar(arquivo);
  } catch (const balcao::app::ETabela&) {
    return 0;
  }
  for (t.First(); !t.Eof(); t.Next())
    for (const balcao::app::TDefCampo& c : t.Campos()) {
      try {
        (void)t.AsString(c.Nome);
        (void)t.AsMoeda(c.Nome);
        (void)t.AsInteger(c.Nome);
      } catch (const balcao::app::ETabela&) {
      }
    }
  const QByteArray pacote = t.ComoDataPacket();
  {
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(pacote);
  }
  try {
    balcao::app::TTabela deNovo;
    deNovo.Carregar(arquivo);
  } catch (const balcao::app::ETabela&) {
  }
  return 0;
}
