// The sale screen sees the local tables and the fiscal code tables at once:
// both headers in one file must compile, and each field-type enumeration
// keeps its own members (no name is defined twice in one namespace).
#include <gtest/gtest.h>

#include <type_traits>

#include "app/tabelas/Tabela.h"
#include "fiscal/model/ConversaoConfiguracao.h"

namespace balcao::app {
namespace {

static_assert(!std::is_same_v<TTipoCampoTabela, TTipoCampo>);

TEST(TiposDeCampo, TabelaEGeradorConvivemNoMesmoArquivo) {
  // Inside balcao::app the unqualified names reach both enumerations.
  const TDefCampo campo{"valor", TTipoCampoTabela::ftCurrency, 0};
  const TTipoCampo doGerador = TTipoCampo::tcDe2;
  EXPECT_EQ(campo.Tipo, TTipoCampoTabela::ftCurrency);
  EXPECT_EQ(doGerador, balcao::TTipoCampo::tcDe2);
  EXPECT_EQ(TTabela::Converter(campo, QVariant(QStringLiteral("1.5"))).toLongLong(), 15000);
}

}  // namespace
}  // namespace balcao::app
