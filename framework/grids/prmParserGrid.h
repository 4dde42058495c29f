#pragma once

// The parser items grid (unit prmParserGrid): edits the field layout of an
// import parser, one row per piece of a line (which field, width, delimiter,
// decimals). The grid and its field column never own the parser: the
// caller keeps it alive while it is shown and calls SaveParser to write the
// rows back.

#include "framework/controls/prmCtrlsDropGrids.h"
#include "framework/grids/prmColumns.h"

#include <string>

class TprmCustomParser;

// The choices are the parser's declared fields: caption, name, and their
// position as the tag.
class TParserFieldCol : public TprmComboColumn {
public:
    std::string ClassName() const override { return "TParserFieldCol"; }
    TprmCustomParser* Parser() const { return FParser; }
    // Stores the parser and rebuilds the choices.
    void SetParser(TprmCustomParser* Value);
    TprmComboCell* ActiveCell() const { return dynamic_cast<TprmComboCell*>(TprmComboColumn::ActiveCell()); }

private:
    TprmCustomParser* FParser = nullptr;
};

class TprmParserItemsGrid : public TprmGrid {
public:
    std::string ClassName() const override { return "TprmParserItemsGrid"; }

    TprmCustomParser* Parser() const { return FParser; }
    // Stores the parser and loads it.
    void SetParser(TprmCustomParser* Value);
    // One row per parser item: its field (data -1 for a name the parser
    // does not declare), width, delimiter and decimals.
    void LoadParser();
    // The parser's items replaced by one per row that is not empty.
    void SaveParser();

    TParserFieldCol* FieldCol = nullptr;
    TprmIntegerColumn* WidthCol = nullptr;
    TprmStringColumn* DelimiterCol = nullptr;
    TprmIntegerColumn* DecimalCountCol = nullptr;

protected:
    void CreateColumns() override;

private:
    TprmCustomParser* FParser = nullptr;
};
