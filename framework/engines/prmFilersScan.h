#pragma once

// Private to the object text filers (prmFilers.cpp, prmVQL.cpp, prmJson.cpp):
// the character sets of their tokenizers, one object each, so that the read
// buffer knows them by address and scans for them sixteen bytes at a time.

#include "framework/engines/prmFilers.h"

namespace prmFilersScan {

// TAB, LF, CR and the blank: what both tokenizers pass over.
const TprmCharSet& Blanks();
// The VQL tokenizer's stops (";{}") and quote (the apostrophe).
const TprmCharSet& VQLStops();
const TprmCharSet& VQLQuotes();
// The JSON tokenizer's stops (",[]{}") and quote (the double quote).
const TprmCharSet& JsonStops();
const TprmCharSet& JsonQuotes();

} // namespace prmFilersScan
