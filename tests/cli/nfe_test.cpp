// balcao-cli nfe gerar: the XML of a document described in JSON.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "cli/RunCli.h"

namespace {

using balcao::teste::ReadAll;
using balcao::teste::RunCli;

// The complete example of docs/json-nfe.md.
const char* const kVendaNFCe = R"json({
  "infNFe": {
    "Versao": 4.0
  },
  "Ide": {
    "cUF": 35,
    "cNF": 12345678,
    "natOp": "VENDA AO CONSUMIDOR",
    "modelo": 65,
    "serie": 1,
    "nNF": 123,
    "dEmi": "2018-11-05T10:30:00",
    "tpNF": "1",
    "idDest": "1",
    "cMunFG": 3550308,
    "tpImp": "4",
    "tpEmis": "1",
    "tpAmb": "2",
    "finNFe": "1",
    "indFinal": "1",
    "indPres": "1",
    "procEmi": "0",
    "verProc": "Balcao 0.1.0"
  },
  "Emit": {
    "CNPJCPF": "11222333000181",
    "xNome": "LOJA EXEMPLO COMERCIO LTDA",
    "xFant": "LOJA EXEMPLO",
    "EnderEmit": {
      "xLgr": "RUA DAS FLORES",
      "nro": "5",
      "xCpl": "LOJA 2",
      "xBairro": "CENTRO",
      "cMun": 3550308,
      "xMun": "SAO PAULO",
      "UF": "SP",
      "CEP": 1001000,
      "fone": "(11) 3333-4444"
    },
    "IE": "110.042.490.114",
    "CRT": "1"
  },
  "Dest": {
    "CNPJCPF": "12345678909",
    "indIEDest": "9"
  },
  "Det": [
    {
      "Prod": {
        "cProd": "0001",
        "nItem": 1,
        "cEAN": "7891000315507",
        "xProd": "REFRIGERANTE COLA 2L",
        "NCM": "22021000",
        "CFOP": "5102",
        "uCom": "UN",
        "qCom": 2,
        "vUnCom": 7.5,
        "vProd": 15,
        "cEANTrib": "7891000315507",
        "uTrib": "UN",
        "qTrib": 2,
        "vUnTrib": 7.5,
        "CEST": "03.007.00",
        "IndTot": "1"
      },
      "Imposto": {
        "vTotTrib": 4.05,
        "ICMS": {
          "orig": "0",
          "CSOSN": "102"
        },
        "PIS": {
          "CST": "99"
        },
        "COFINS": {
          "CST": "99"
        }
      }
    },
    {
      "Prod": {
        "cProd": "0002",
        "nItem": 2,
        "cEAN": "SEM GTIN",
        "xProd": "PAO FRANCES",
        "NCM": "19052090",
        "CFOP": "5102",
        "uCom": "KG",
        "qCom": 0.35,
        "vUnCom": 14.9,
        "vProd": 5.22,
        "cEANTrib": "SEM GTIN",
        "uTrib": "KG",
        "qTrib": 0.35,
        "vUnTrib": 14.9,
        "vDesc": 0.22,
        "IndTot": "1"
      },
      "Imposto": {
        "vTotTrib": 1.05,
        "ICMS": {
          "orig": "0",
          "CSOSN": "102"
        },
        "PIS": {
          "CST": "07"
        },
        "COFINS": {
          "CST": "07"
        }
      }
    }
  ],
  "Total": {
    "ICMSTot": {
      "vProd": 20.22,
      "vDesc": 0.22,
      "vNF": 20,
      "vTotTrib": 5.1
    }
  },
  "Transp": {
    "modFrete": "9"
  },
  "pag": [
    {
      "tPag": "03",
      "vPag": 10,
      "tpIntegra": "2",
      "CNPJ": "12345678000195",
      "tBand": "02",
      "cAut": "A1B2C3"
    },
    {
      "tPag": "01",
      "vPag": 20
    }
  ],
  "vTroco": 10,
  "InfAdic": {
    "infCpl": "Val Aprox Tributos R$ 5,10 (25,50%) Fonte: IBPT"
  },
  "infNFeSupl": {
    "qrCode": "https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/ConsultaQRCode.aspx?p=35181111222333000181650010000001231123456785|2|2|1|3F2504E04F8911D39A0C0305E82C33010AB1C2D4",
    "urlChave": "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"
  }
})json";

// Gives each test a folder of its own and the helpers to build variants of the example: Trocar
// edits the text, Documento stores it, and Assinado or RunCli turns the stored file into XML.
class NfeGerar : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char nome[] = "/tmp/balcao-cli-nfe-XXXXXX";
    ASSERT_NE(mkdtemp(nome), nullptr);
    pasta_ = nome;
  }
  void TearDown() override {
    // The folder can be removed only when empty, so the files go first. Removing one that a test
    // did not create simply fails without harm. A test that writes a new file name needs a line
    // here too.
    std::remove((pasta_ + "/doc.json").c_str());
    std::remove((pasta_ + "/saida.xml").c_str());
    std::remove((pasta_ + "/assinado.xml").c_str());
    std::remove(pasta_.c_str());
  }
  // Each call overwrites the same file, so a returned path stands for the latest document only;
  // run the command before storing another.
  std::string Documento(const std::string& json) {
    const std::string caminho = pasta_ + "/doc.json";
    std::ofstream(caminho) << json;
    return caminho;
  }
  // The document signed by `nfe assinar` with the test certificate (its
  // CNPJ as the emitter's); the path of the signed XML.
  std::string Assinado(const std::string& json) {
    const std::string saida = pasta_ + "/assinado.xml";
    // The signer's certificate carries this CNPJ and the example uses another, so the emitter is
    // exchanged before signing.
    const std::string doc =
        Trocar(json, "\"CNPJCPF\": \"11222333000181\"", "\"CNPJCPF\": \"06157250000116\"");
    auto r = RunCli({"nfe", "assinar", Documento(doc), "--pfx",
                     std::string(BALCAO_SHARED_DIR) +
                         "/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx",
                     "--senha", "minhasenha", "--csc-id", "000001", "--csc", "CSC-DE-TESTE", "-o",
                     saida});
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return saida;
  }
  // Returns 0 when xmllint finds the file valid against the NF-e schema; any other value is a
  // failure. The messages of xmllint go to the test's own output.
  static int Esquema(const std::string& arquivo) {
    const std::string cmd = std::string("xmllint --noout --schema '") + BALCAO_SHARED_DIR +
                            "/schemas/nfe_v4.00.xsd' '" + arquivo + "' 2>&1";
    return std::system(cmd.c_str());
  }
  // Changes the first occurrence only. `de` must be in the text: otherwise find gives npos and
  // replace throws std::out_of_range, so a search text that no longer matches the example fails
  // the test instead of leaving the document unchanged. The text is taken by value, so the example
  // itself stays as it is.
  static std::string Trocar(std::string texto, const std::string& de, const std::string& para) {
    texto.replace(texto.find(de), de.size(), para);
    return texto;
  }
  std::string pasta_;
};

TEST_F(NfeGerar, DocumentoSemAlertasSaiComZeroEPassaNoEsquema) {
  const std::string saida = pasta_ + "/saida.xml";
  auto r = RunCli({"nfe", "gerar", Documento(kVendaNFCe), "-o", saida});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Alerts go to standard error and the XML goes to the file, so a clean run with -o prints
  // nothing at all.
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  const std::string xml = ReadAll(saida);
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=", 0), 0u);
  // The schema asks for the signature: the same document, signed.
  EXPECT_EQ(Esquema(Assinado(kVendaNFCe)), 0);
}

TEST_F(NfeGerar, XmlVaiParaASaidaPadrao) {
  auto r = RunCli({"nfe", "gerar", Documento(kVendaNFCe)});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The JSON gives local time only and the program adds the offset. Summer time in SP had begun
  // the day before, on 4 November 2018, hence -02:00 and not -03:00.
  EXPECT_NE(r.out.find("<dhEmi>2018-11-05T10:30:00-02:00</dhEmi>"), std::string::npos);
  // An explicit --fuso replaces the offset derived from state and date; the local time itself is
  // not shifted.
  auto manual = RunCli({"nfe", "gerar", Documento(kVendaNFCe), "--fuso", "-05:00"});
  EXPECT_NE(manual.out.find("<dhEmi>2018-11-05T10:30:00-05:00</dhEmi>"), std::string::npos);
}

// No summer time after the 2018/2019 season: a December emission in SP
// is written at -03:00 and the document still passes the schema.
TEST_F(NfeGerar, SemHorarioDeVeraoDepoisDe2019) {
  const std::string saida = pasta_ + "/saida.xml";
  const std::string json =
      Trocar(kVendaNFCe, "\"dEmi\": \"2018-11-05T10:30:00\"", "\"dEmi\": \"2026-12-15T10:30:00\"");
  auto r = RunCli({"nfe", "gerar", Documento(json), "-o", saida});
  const std::string xml = ReadAll(saida);
  EXPECT_NE(xml.find("<dhEmi>2026-12-15T10:30:00-03:00</dhEmi>"), std::string::npos) << xml;
  // Signing builds the XML again from the JSON, so the offset is checked on that path as well.
  const std::string assinado = Assinado(json);
  EXPECT_NE(ReadAll(assinado).find("<dhEmi>2026-12-15T10:30:00-03:00</dhEmi>"), std::string::npos);
  EXPECT_EQ(Esquema(assinado), 0);
}

// A signature kept from another text is never written as if it were this
// one's: it goes, with an alert, and the exit code says so.
TEST_F(NfeGerar, AssinaturaDeOutroConteudoEDescartada) {
  // Begins with a comma and ends with a closing brace because it takes the place of the brace that
  // ends the example; the result is still one JSON object, with "signature" as its last member.
  const std::string assinatura = R"json(,
  "signature": {
    "DigestValue": "nE4Q2YhJZ3pGwmY7cQ0wq6a0u8Y=",
    "SignatureValue": "Qm9hIHRhcmRlLCBlc3RhIOkgdW1hIGFzc2luYXR1cmEgZGUgdGVzdGUgZG8gQmFsY+NvLg==",
    "X509Certificate": "MIIBszCCARygAwIBAgIJAKpQ1ZvL3t0hMA0GCSqGSIb3DQEBCwUAMBExDzANBgNVBAMMBkJhbGNhbw=="
  }
})json";
  std::string json = kVendaNFCe;
  // rfind is needed to reach the outer brace, since the example has many inner ones.
  json.replace(json.rfind('}'), 1, assinatura);
  auto r = RunCli({"nfe", "gerar", Documento(json)});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "TAG: ID:ZZ01/Signature(Assinatura) - Assinatura de outro conteúdo descartada; assine "
            "o documento de novo.\n");
  EXPECT_EQ(r.out.find("<Signature"), std::string::npos);
  EXPECT_NE(r.out.find("<qrCode>"), std::string::npos);  // online: carries no digest

  // Another number gives another key: the QR code of the old key goes too.
  auto outro = RunCli({"nfe", "gerar", Documento(Trocar(json, "\"nNF\": 123", "\"nNF\": 124"))});
  // The old QR code holds a key with 000000123 in it, while this document is number 124. That is
  // why the whole supplement goes here, although it stayed in the run above, where the key had not
  // changed.
  EXPECT_EQ(outro.exitCode, 1);
  EXPECT_EQ(outro.out.find("<Signature"), std::string::npos);
  EXPECT_EQ(outro.out.find("<infNFeSupl>"), std::string::npos);
  EXPECT_NE(outro.err.find("ID:ZX02/qrCode(QR-Code) - QR-Code de outro documento descartado"),
            std::string::npos)
      << outro.err;
}

// Documents the schema or the authority refuses are never a silent exit 0.
TEST_F(NfeGerar, DocumentoRecusadoGeraAlerta) {
  // Each row is one edit to the valid example and a part of the alert it must cause, so no other
  // fault can explain the result. tpEmis 9 is accepted as a value but then calls for dhCont,
  // whereas 7 is refused itself. The cNF has nine digits where eight are allowed. In the last row
  // the arrow is the character not accepted, and the alert quotes the text with its accents, as it
  // was given.
  struct {
    const char* de;
    const char* para;
    const char* alerta;
  } casos[] = {
      {"\"qCom\": 2,", "\"qCom\": -2,", "ID:I10/qCom(Quantidade Comercial) - Valor negativo"},
      {"\"vTroco\": 10,", "\"vTroco\": -10,",
       "ID:YA09/vTroco(Valor do Pagamento) - Valor negativo"},
      {"\"tpEmis\": \"1\"", "\"tpEmis\": \"9\"", "ID:B28/dhCont"},
      {"\"tpEmis\": \"1\"", "\"tpEmis\": \"7\"",
       "ID:B22/tpEmis(Forma de Emissão do DF-e) - Conteúdo inválido [7]"},
      {"\"cNF\": 12345678,", "\"cNF\": 123456789,",
       "ID:B03/cNF(Número da Nota Fiscal Eletrônica) - Tamanho maior que o máximo permitido "
       "[123456789]"},
      {"\"xProd\": \"PAO FRANCES\"", "\"xProd\": \"PÃO → FRANCÊS\"",
       "Caractere não aceito pelo leiaute [PÃO → FRANCÊS]"},
  };
  for (const auto& c : casos) {
    auto r = RunCli({"nfe", "gerar", Documento(Trocar(kVendaNFCe, c.de, c.para))});
    // `c.para` is printed because it is what tells the rows apart.
    EXPECT_EQ(r.exitCode, 1) << c.para;
    EXPECT_NE(r.err.find(c.alerta), std::string::npos) << c.para << "\n" << r.err;
  }
  // No items at all.
  std::string semItens = kVendaNFCe;
  // The cut runs from "Det" up to, but not including, "Total". It takes the comma after the list
  // with it, so the replacement brings its own.
  const std::size_t de = semItens.find("\"Det\": ["), ate = semItens.find("\"Total\"");
  semItens.replace(de, ate - de, "\"Det\": [],\n  ");
  auto r = RunCli({"nfe", "gerar", Documento(semItens)});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("ID:H01/det"), std::string::npos) << r.err;
}

// Characters outside Windows-1252 travel as UTF-8, never as "?"; accents are
// removed as the option asks.
TEST_F(NfeGerar, TextoUtf8Mantido) {
  // The exit code is not checked here: this same text raises an alert in the test above. What
  // matters is that the XML is still written, with the accents gone and the arrow kept.
  auto r = RunCli({"nfe", "gerar",
                   Documento(Trocar(kVendaNFCe, "\"xProd\": \"PAO FRANCES\"",
                                    "\"xProd\": \"PÃO → FRANCÊS\""))});
  EXPECT_NE(r.out.find("<xProd>PAO → FRANCES</xProd>"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("PAO ? FRANCES"), std::string::npos);
}

// A processed document's alert lines name the groups, not the wrapper.
TEST_F(NfeGerar, AlertaDeDocumentoProcessadoSemOInvolucro) {
  std::string json =
      Trocar(kVendaNFCe, "\"xNome\": \"LOJA EXEMPLO COMERCIO LTDA\"", "\"xNome\": \"\"");
  // Adding procNFe next to vTroco makes the document a processed one, so the output is wrapped in
  // nfeProc. The search text includes the comma, which keeps the JSON valid on both sides of the
  // insertion.
  json =
      Trocar(json, "\"vTroco\": 10,",
             "\"vTroco\": 10,\n  \"procNFe\": {\"nProt\": \"135180000000001\", \"cStat\": 100},");
  auto r = RunCli({"nfe", "gerar", Documento(json)});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("<nfeProc "), std::string::npos);
  // The same line a document without protocol gives in the next test: the path starts at emit and
  // mentions neither nfeProc nor NFe.
  EXPECT_EQ(r.err, "TAG:<emit> ID:C03/xNome(Razão Social ou Nome) - Nenhum valor informado.\n");
}

TEST_F(NfeGerar, AlertasVaoParaOErroPadraoESaemComUm) {
  const std::string json =
      Trocar(kVendaNFCe, "\"xNome\": \"LOJA EXEMPLO COMERCIO LTDA\"", "\"xNome\": \"\"");
  auto r = RunCli({"nfe", "gerar", Documento(json)});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "TAG:<emit> ID:C03/xNome(Razão Social ou Nome) - Nenhum valor informado.\n");
  // An alert does not hold the document back. The required field is written as an empty element
  // and the XML still goes to standard output, apart from the alerts.
  EXPECT_NE(r.out.find("<xNome/>"), std::string::npos);
}

TEST_F(NfeGerar, EntradaInvalida) {
  // A file that cannot be read gives 1, because the command line was right; a missing argument or
  // an unknown subcommand gives 2.
  struct {
    std::vector<std::string> args;
    int codigo;
    const char* erro;
  } casos[] = {
      {{"nfe", "gerar", "/tmp/nao-existe-balcao.json"},
       1,
       "Não foi possível ler o arquivo /tmp/nao-existe-balcao.json"},
      {{"nfe", "gerar"}, 2, "uso: nfe gerar DOC.json"},
      {{"nfe", "imprimir"}, 2, "subcomando desconhecido: imprimir"},
  };
  for (const auto& c : casos) {
    auto r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, c.codigo);
    EXPECT_NE(r.err.find(c.erro), std::string::npos) << r.err;
  }
  // A value outside the known codes is an error in reading the JSON, not an alert. The message
  // names the field by its path, and unlike the alert cases, which also exit with 1, no XML is
  // written.
  auto r = RunCli({"nfe", "gerar", Documento(R"({"Ide": {"tpNF": "7"}})")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "JSON da NF-e: Ide.tpNF: código desconhecido '7'\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
