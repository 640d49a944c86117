#pragma once
// All the general utility routines in one include.

#include "fiscal/model/CodePage.h"
#include "fiscal/model/UnZip.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilDatas.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/model/XmlTexto.h"
