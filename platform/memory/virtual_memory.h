// Address space set aside in one piece: its pages cost nothing until first
// touched, so a large reserve for rare needs stays out of the resident set.
#pragma once

#include "win32/memory.h"
