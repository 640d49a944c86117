#pragma once
// The typed XML generator. Every element of the fiscal XML is appended to
// one text through it; each value is rendered by its field type, and size,
// occurrence and content problems become alert lines instead of errors.

#include <string>
#include <vector>

#include "fiscal/model/ConversaoConfiguracao.h"
#include "fiscal/xml/ValorCampo.h"

namespace balcao {

// Alert texts of the generator.
inline constexpr const char* kAlertaNenhumValor = "Nenhum valor informado";
inline constexpr const char* kAlertaTamanhoMenor = "Tamanho menor que o mínimo permitido";
inline constexpr const char* kAlertaTamanhoMaior = "Tamanho maior que o máximo permitido";
inline constexpr const char* kAlertaConteudoInvalido = "Conteúdo inválido";
inline constexpr const char* kAlertaCaractereForaDoLeiaute = "Caractere não aceito pelo leiaute";
inline constexpr const char* kAlertaValorNegativo = "Valor negativo não aceito pelo leiaute";

class TGeradorOpcoes {
 public:
  char DecimalChar = '.';
  bool SomenteValidar = false;
  bool IdentarXML = false;
  bool RetirarEspacos = true;
  bool RetirarAcentos = true;
  int NivelIdentacao = 0;
  int TamanhoIdentacao = 3;
  bool SuprimirDecimais = false;
  bool TagVaziaNoFormatoResumido = true;
  std::string FormatoAlerta = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
  // Kept for the web-service requests that copy it; no routine reads it
  // (text fields always turn line breaks into ";").
  std::string QuebraLinha;

  bool operator==(const TGeradorOpcoes&) const = default;
};

class TGerador {
 public:
  std::string ArquivoFormatoXML;
  // The flat-text rendering is produced only with a layout in
  // LayoutArquivoTXT; this program has none, so it stays empty.
  std::string ArquivoFormatoTXT;
  std::vector<std::string> LayoutArquivoTXT;
  std::vector<std::string> ListaDeAlertas;
  std::string TagNivel;
  std::string IDNivel;
  TGeradorOpcoes Opcoes;
  std::string Prefixo;
  // "|"-separated prefixes of group tags left out of TagNivel.
  std::string IgnorarTagNivel;
  // "|"-separated prefixes of group tags that take one more step off the
  // indentation (self-closing tags written as groups).
  std::string IgnorarTagIdentacao;

  // TAG is written between angle brackets exactly as given: attributes as
  // literal text, a leading "/" for an end tag.
  void wGrupo(const std::string& TAG, const std::string& ID = "", bool Identar = true);
  // ocorrencias: 1 mandatory, 0 optional.
  void wCampo(TTipoCampo Tipo, const std::string& ID, const std::string& TAG, int min, int max,
              int ocorrencias, const ValorCampo& valor, const std::string& Descricao = "",
              bool ParseTextoXML = true, const std::string& Atributo = "");
  void wCampoCNPJCPF(const std::string& id1, const std::string& id2, const std::string& CNPJCPF,
                     bool obrigatorio = true, bool PreencheZeros = true);
  void wCampoCNPJ(const std::string& ID, const std::string& CNPJ, int cPais, bool obrigatorio);
  void wCampoCPF(const std::string& ID, const std::string& CPF, int cPais, bool obrigatorio);
  void wAlerta(const std::string& ID, const std::string& TAG, const std::string& Descricao,
               const std::string& Alerta);
  void wTexto(const std::string& Texto);
  // False when the file cannot be written.
  bool SalvarArquivo(const std::string& CaminhoArquivo,
                     TFormatoGravacao FormatoGravacao = TFormatoGravacao::fgXML) const;
  void gtAjustarRegistros(const std::string& ID);

  // The same with Prefixo put before the tag name.
  void wGrupoNFSe(const std::string& TAG, const std::string& ID = "", bool Identar = true);
  void wCampoNFSe(TTipoCampo Tipo, const std::string& ID, const std::string& TAG, int min, int max,
                  int ocorrencias, const ValorCampo& valor, const std::string& Descricao = "",
                  bool ParseTextoXML = true, const std::string& Atributo = "");

 private:
  std::string Identacao() const;
  void wCampoDocumento(const std::string& ID, const std::string& TAG, const std::string& numero,
                       int tamanho, int cPais, bool obrigatorio, const std::string& Descricao,
                       bool cnpj);
};

}  // namespace balcao
