// Entries of the tax-situation lists of the product screen.
#pragma once

#include <QStringList>

namespace balcao::app {

const QStringList& ListaCstIcms();
const QStringList& ListaCstPisCofins();
const QStringList& ListaCstIpi();
const QStringList& ListaOrigem();

}  // namespace balcao::app
