#pragma once
// Printing forms of CPF, CNPJ, CEP and telephone numbers.

#include <cstdint>
#include <string>

namespace balcao {

std::string FormatarCPF(const std::string& AValue);        // 999.999.999-99
std::string FormatarCNPJ(const std::string& AValue);       // 99.999.999/9999-99 (or letters)
std::string FormatarCNPJouCPF(const std::string& AValue);  // by the count of digits
std::string FormatarCEP(const std::string& AValue);        // 99999-999
std::string FormatarCEP(std::int64_t AValue);
// Telephone with area code (and country code for 12 digits or more);
// DDDPadrao is put in front of numbers of 9 digits or fewer.
std::string FormatarFone(const std::string& AValue, const std::string& DDDPadrao = {});
// Every "*" of the mask takes the next digit from the right ("0" once the
// number is used up); the other characters of the mask are copied.
std::string FormatarMascaraNumerica(const std::string& ANumValue, const std::string& Mascara);

}  // namespace balcao
