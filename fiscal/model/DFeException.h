#pragma once
// Exception types of the fiscal component. They live in the model layer
// because the access-key routines already raise them and every layer above
// the model reports through them.

#include <stdexcept>
#include <string>

namespace balcao {

class EDFeException : public std::runtime_error {
 public:
  explicit EDFeException(const std::string& msg) : std::runtime_error(msg) {}
};

class ENFeException : public EDFeException {
 public:
  explicit ENFeException(const std::string& msg) : EDFeException(msg) {}
};

}  // namespace balcao
