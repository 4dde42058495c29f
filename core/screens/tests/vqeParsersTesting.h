#pragma once

// What the parser dialogs' tests share: a parser kind of the firm (its
// layouts in "Parsers") with three fields, registered once in the process.

#include "core/model/vqeClasses.h"

#include "framework/engines/prmEnginesParsers.h"

#include <memory>
#include <string>
#include <vector>

namespace vqetest {

inline constexpr Integer sItemsParserKind = 4101;
// A kind number no registered class carries.
inline constexpr Integer sUnknownParserKind = 4199;

class TtstItemsParser : public TvqeCustomParser {
public:
    TtstItemsParser() { OwnTable(); }
    std::string ClassName() const override { return "TtstItemsParser"; }
    static const TPropTable& OwnTable() {
        static const TPropTable table{"TtstItemsParser", &TvqeCustomParser::Table, {}, {}};
        static TPropTableRegistrar registrar(&table);
        return table;
    }

protected:
    Integer DoGetClassing() const override { return sItemsParserKind; }
    void DoInitFields() override {
        RegisterField("ItmCode", "رمز المادة", 1, 0);
        RegisterField("ItmName", "اسم المادة", 2, 0);
        RegisterField("ItmPrice", "السعر", 3, 0);
    }
};

inline void RegisterTestParsers() {
    if (!prmEngines::ParserClasses()->CreateParser(sItemsParserKind))
        prmEngines::RegisterParsers({TprmParserClass::Of<TtstItemsParser>()});
}

// A saved layout of the kind: name, delimiter, lines to skip, the fields in order.
inline void SaveItemsLayout(const std::string& vName, char16_t vDelimiter, Integer vSkipLines,
                            const std::vector<std::string>& vFields) {
    std::unique_ptr<TprmCustomParser> parser = prmEngines::ParserClasses()->CreateParser(sItemsParserKind);
    parser->SetName(vName);
    parser->SetDelimiter(vDelimiter);
    parser->SetSkipLines(vSkipLines);
    for (const std::string& field : vFields)
        parser->RegisterItem(field);
    parser->Save();
}

} // namespace vqetest
