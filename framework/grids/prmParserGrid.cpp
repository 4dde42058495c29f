/*
 * Shows a parser's items as grid rows and turns the rows back into items. SetParser stores the
 * parser and loads it: the field column's choices are rebuilt first, so that each item's name can
 * be looked up among them. SaveParser goes the other way, from the chosen field's tag name to a
 * newly registered item, and is what carries edits in the rows back to the parser.
 */
#include "framework/grids/prmParserGrid.h"

#include "framework/engines/prmEnginesParsers.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlUnicode.h"

namespace {

// A delimiter as the grid shows it: none (0) as an empty text.
std::string DelimiterText(uint16_t Delimiter) {
    // The value is one UTF-16 unit: 59 shows as ";". The zero test keeps a NUL character out of
    // the cell, and SaveParser sets no delimiter for the empty text.
    return Delimiter == 0 ? std::string() : rtl::Utf16ToUtf8(std::u16string(1, char16_t(Delimiter)));
}

} // namespace

void TParserFieldCol::SetParser(TprmCustomParser* Value) {
    FParser = Value;
    TprmListItems& items = Items();
    items.Clear();
    // The old choices are already gone here, so a null parser leaves the list empty.
    if (FParser == nullptr) return;
    const TprmParserFields& fields = FParser->Fields();
    for (Int64 i = 0; i < fields.Count(); ++i)
        items.Add(fields.Items(i)->Caption(), fields.Items(i)->Name(), i);
}

void TprmParserItemsGrid::CreateColumns() {
    TprmGrid::CreateColumns();
    FieldCol = TprmCustomColumn::AutoCreate<TParserFieldCol>(this, "FieldCol",
                                                             prmLangs::_("\u0627\u0644\u062d\u0642\u0644"), 120, "");
    WidthCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(this, "WidthCol",
                                                               prmLangs::_("\u0627\u0644\u0639\u0631\u0636"), 80, "");
    DelimiterCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(
        this, "DelimiterCol", prmLangs::_("\u0627\u0644\u0641\u0627\u0635\u0644"), 80, "");
    DecimalCountCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(
        this, "DecimalCountCol", prmLangs::_("\u0639\u062f\u062f \u0627\u0644\u062e\u0627\u0646\u0627\u062a"), 80, "");
}

void TprmParserItemsGrid::SetParser(TprmCustomParser* Value) {
    FParser = Value;
    LoadParser();
}

void TprmParserItemsGrid::LoadParser() {
    prmGrids::TUpdateScope<TprmCustomGrid> update(*this);
    // Must come before the rows are filled: IndexOfName below searches the choices this call
    // builds.
    FieldCol->SetParser(FParser);
    Clear();
    if (FParser == nullptr) return;
    for (Integer i = 0; i < FParser->Count(); ++i) {
        const TprmParserItem* item = FParser->Items(i);
        SetActiveRow(i);
        FieldCol->SetAsData(FieldCol->Items().IndexOfName(item->Name()));
        WidthCol->SetAsInteger(item->Width());
        DelimiterCol->SetAsString(DelimiterText(item->Delimiter()));
        DecimalCountCol->SetAsInteger(item->DecimalCount());
    }
}

void TprmParserItemsGrid::SaveParser() {
    if (FParser == nullptr) return;
    FParser->Clear();
    for (Integer row = 0; row < RowCount(); ++row) {
        // A blank row makes no item, so RegisterItem is not called without a chosen field.
        if (Columns()->GetIsEmpty(row)) continue;
        TprmParserItem* item = FParser->RegisterItem(FieldCol->GetTagName(FieldCol->GetData(row)));
        item->SetWidth(WidthCol->ReadRowValue<Integer>(row));
        item->SetDecimalCount(DecimalCountCol->ReadRowValue<Integer>(row));
        const std::u16string delimiter = rtl::Utf8ToUtf16(DelimiterCol->GetText(row));
        // One unit is kept: "||" is saved as "|". An empty text leaves the delimiter as
        // RegisterItem set it.
        if (!delimiter.empty()) item->SetDelimiter(uint16_t(delimiter[0]));
    }
}
