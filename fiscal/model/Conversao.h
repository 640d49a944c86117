#pragma once
// Every enumeration of coded values with its conversions.

#include "fiscal/model/ConversaoConfiguracao.h"
#include "fiscal/model/ConversaoEventos.h"
#include "fiscal/model/ConversaoIdentificacao.h"
#include "fiscal/model/ConversaoImpostos.h"
#include "fiscal/model/ConversaoItens.h"
#include "fiscal/model/ConversaoPagamento.h"
#include "fiscal/model/ConversaoServicos.h"
#include "fiscal/model/ConversaoUF.h"
#include "fiscal/model/ConversaoVeiculos.h"
