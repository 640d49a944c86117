// The holder name, tax number and authority derived from distinguished names.
#include "fiscal/security/DadosCertificado.h"

#include <gtest/gtest.h>

namespace balcao {
namespace {

struct CasoSubject {
  const char* subject;
  const char* razaoSocial;
  const char* cnpj;
};

class SubjectTest : public ::testing::TestWithParam<CasoSubject> {};

TEST_P(SubjectTest, DerivaRazaoSocialECNPJ) {
  const CasoSubject& c = GetParam();
  TDadosCertificado dados;
  dados.SetSubjectName(c.subject);
  EXPECT_EQ(dados.SubjectName(), c.subject);
  EXPECT_EQ(dados.RazaoSocial, c.razaoSocial);
  EXPECT_EQ(dados.CNPJ, c.cnpj);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SubjectTest,
    ::testing::Values(
        // ICP-Brasil company: name, colon, CNPJ.
        CasoSubject{"C=BR, O=ICP-Brasil, OU=RFB e-CNPJ A1, CN=EMPRESA MODELO LTDA:11222333000181",
                    "EMPRESA MODELO LTDA", "11222333000181"},
        // A person: the CPF after the colon is kept too.
        CasoSubject{"C=BR, O=ICP-Brasil, CN=JOSE DA SILVA:90483926086", "JOSE DA SILVA",
                    "90483926086"},
        // Wrong check digits after the colon: no tax number from the name.
        CasoSubject{"C=BR, CN=EMPRESA MODELO LTDA:11222333000100", "EMPRESA MODELO LTDA", ""},
        // No colon: the name runs to the next comma.
        CasoSubject{"CN=Fulano de Tal, O=Empresa, C=BR", "Fulano de Tal", ""},
        // No colon and CN last: to the end.
        CasoSubject{"C=BR, O=Empresa, CN=Fulano de Tal", "Fulano de Tal", ""},
        // Only the 14 characters after the colon count.
        CasoSubject{"C=BR, CN=EMPRESA:11222333000181, OU=outro", "EMPRESA", "11222333000181"},
        // Alphanumeric CNPJ: letters among the first twelve characters.
        CasoSubject{"C=BR, CN=LOJA MODELO:12ABC34501DE35", "LOJA MODELO", "12ABC34501DE35"},
        CasoSubject{"C=BR, CN=LOJA MODELO:12ABC34501DE36", "LOJA MODELO", ""},
        CasoSubject{"C=BR, O=Sem nome comum", "", ""}));

struct CasoIssuer {
  const char* issuer;
  const char* certificadora;
};

class IssuerTest : public ::testing::TestWithParam<CasoIssuer> {};

TEST_P(IssuerTest, DerivaCertificadora) {
  TDadosCertificado dados;
  dados.SetIssuerName(GetParam().issuer);
  EXPECT_EQ(dados.Certificadora, GetParam().certificadora);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, IssuerTest,
    ::testing::Values(CasoIssuer{"C=BR, O=ICP-Brasil, CN=AC Certisign RFB G5", "AC Certisign"},
                      CasoIssuer{"C=BR, CN=AC SOLUTI Multipla v5, OU=AC", "AC SOLUTI Multipla v5"},
                      CasoIssuer{"C=BR, O=ICP-Brasil, CN= AC Teste ", "AC Teste"},
                      CasoIssuer{"C=BR, O=Sem CN", ""}));

TEST(DadosCertificadoTest, ClearEsvaziaTudoEPermiteDerivarDeNovo) {
  TDadosCertificado dados;
  dados.SetSubjectName("CN=EMPRESA:11222333000181");
  dados.SetIssuerName("CN=AC X RFB");
  dados.NumeroSerie = "01";
  dados.DataVenc = 1;
  dados.Clear();
  EXPECT_EQ(dados.SubjectName(), "");
  EXPECT_EQ(dados.RazaoSocial, "");
  EXPECT_EQ(dados.CNPJ, "");
  EXPECT_EQ(dados.Certificadora, "");
  EXPECT_EQ(dados.NumeroSerie, "");
  EXPECT_EQ(dados.DataVenc, 0);
  // The same subject after Clear is a new value again.
  dados.SetSubjectName("CN=EMPRESA:11222333000181");
  EXPECT_EQ(dados.CNPJ, "11222333000181");
}

TEST(ListaCertificadosTest, PossuiOsItensEmOrdem) {
  TListaCertificados lista;
  lista.New().NumeroSerie = "01";
  auto item = std::make_unique<TDadosCertificado>();
  item->NumeroSerie = "02";
  lista.Add(std::move(item));
  ASSERT_EQ(lista.Count(), 2u);
  EXPECT_EQ(lista.Objects(0).NumeroSerie, "01");
  EXPECT_EQ(lista.Objects(1).NumeroSerie, "02");
  EXPECT_THROW(lista.Objects(2), std::out_of_range);
  lista.Clear();
  EXPECT_EQ(lista.Count(), 0u);
}

}  // namespace
}  // namespace balcao
