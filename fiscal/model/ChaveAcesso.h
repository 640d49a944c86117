#pragma once
// The 44-character access key (chave de acesso) and the state-code lookups.
// Since the alphanumeric CNPJ, positions 7 to 18 (the emitter's CNPJ but
// its check digits) may hold capital letters; every other position is a
// digit, and the check digit weighs each character's ASCII code minus 48.

#include <cstdint>
#include <string>

#include "fiscal/model/DateTime.h"

namespace balcao {

// Builds the key. tpEmis is the emission-type code (1 to 9). cNF 0 or -1
// draws a random numeric code (never one CodigoNumericoInvalido refuses), -2 means the code 0,
// below -2 throws EDFeException. Parts longer than their width keep their leftmost digits.
std::string GerarChaveAcesso(int cUF, const std::string& CNPJ, int serie, int modelo,
                             std::int64_t cNF, int tpEmis, std::int64_t nNF, TDateTime dEmi);
// The key's digits and capital letters, without its blanks, punctuation or
// "NFe" prefix ("NFe3518..." → "3518..."); lower-case letters become
// capitals.
std::string CaracteresDaChave(const std::string& chave);
// Check digit of a 43-character key (see CaracteresDaChave).
bool GerarDigito(int& digito, const std::string& chave);
bool ValidarChave(const std::string& chave);
// True for a numeric code cNF the authority refuses: equal to the document
// number nNF, or one of its trivial codes, which are the eight-digit texts
// of one repeated digit (00000000 ... 99999999) and of eight digits rising
// by one with 0 after 9 (12345678, 23456789, 34567890, ..., 01234567).
bool CodigoNumericoInvalido(std::int64_t cNF, std::int64_t nNF);

int ExtrairUFChaveAcesso(const std::string& chave);
std::string ExtrairModeloChaveAcesso(const std::string& chave);
int ExtrairTipoEmissaoChaveAcesso(const std::string& chave);
int ExtrairCodigoChaveAcesso(const std::string& chave);
int ExtrairDigitoChaveAcesso(const std::string& chave);

// "3518 1011 2223 ..." (eleven groups of four for a full key).
std::string FormatarChaveAcesso(const std::string& chave);
// "000.000.123".
std::string FormatarNumeroDocumentoFiscal(const std::string& numero);

// IBGE state codes; 90 and 91 (federal environments) map to "DF".
std::string CodigoParaUF(int codigo);
int UFparaCodigo(const std::string& UF);
bool ValidarCodigoUF(int codigo);
bool ValidarUF(const std::string& UF);  // the 27 abbreviations plus "EX"

}  // namespace balcao
