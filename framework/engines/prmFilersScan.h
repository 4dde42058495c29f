#pragma once

// Private to the object text filers (prmFilers.cpp, prmVQL.cpp, prmJson.cpp):
// the character sets of their tokenizers, one object each, so that the read
// buffer knows them by address and scans for them sixteen bytes at a time.

#include "framework/engines/prmFilers.h"

namespace prmFilersScan {

struct TSets {
    // TAB, LF, CR and the blank: what both tokenizers pass over.
    TprmCharSet Blanks = CharSetOf("\t\n\r ");
    // The VQL tokenizer's stops and quote (the apostrophe).
    TprmCharSet VQLStops = CharSetOf(";{}");
    TprmCharSet VQLQuotes = CharSetOf("'");
    // The JSON tokenizer's stops and quote (the double quote).
    TprmCharSet JsonStops = CharSetOf(",[]{}");
    TprmCharSet JsonQuotes = CharSetOf("\"");
};

inline const TSets& Sets() {
    static const TSets sets;
    return sets;
}

} // namespace prmFilersScan
