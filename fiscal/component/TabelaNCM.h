// The NCM table with its validity dates (data/NCM.csv, compiled in), for the
// business-rule check of a document's items.
#pragma once

#include <string>

#include "fiscal/model/DateTime.h"

namespace balcao {

// True when the eight-digit code is in the table and in force on the date.
// An end of validity that the table marks as holding only for export
// documents counts only when `exportacao` is true.
bool NCMVigente(const std::string& NCM, TDateTime data, bool exportacao);

}  // namespace balcao
