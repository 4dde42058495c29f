#pragma once

// The editor of one import parser's layout: its name, the lines to skip,
// the field delimiter and the pieces of a line (TprmParserItemsGrid). The
// dialog edits a parser object the caller owns and saves nothing itself.
// Main thread only.

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsImageButtons.h"
#include "framework/designers/pmrStatusBar.h"
#include "framework/engines/prmEnginesParsers.h"
#include "framework/grids/prmParserGrid.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace vqeEditParser {

inline constexpr std::string_view Caption = "تعديل";
inline constexpr std::string_view EmptyNameMsg = "accounts->msgEmptyName";

} // namespace vqeEditParser

class TEditParserForm : public TvqeForm {
public:
    TEditParserForm();
    ~TEditParserForm() override;
    std::string ClassName() const override { return "TEditParserForm"; }

    TprmCustomParser* Parser() const { return FParser; }
    // Shows the parser's name, lines to skip, delimiter and pieces. Not owned.
    void SetParser(TprmCustomParser* Value);
    // The edits and the grid's rows written into the parser.
    void AcceptParser();

    TprmEdit NameEdit;
    TprmNumberEdit SkipLinesEdit;
    TprmEdit DelimiterEdit;
    // Made through rtl::New (the grid makes its columns once created).
    std::unique_ptr<TprmParserItemsGrid> GridOwned;
    TprmParserItemsGrid& Grid;
    TButton OKBtn;
    TprmCloseBtn CloseBtn;
    // Four panels; panel 0 shows the logged-in user's name.
    TpmrStatusBar StatusBar;

protected:
    void DoParamsChanged() override;
    // OK needs a name.
    void DoInitCloseValidators(Integer vCloseMode) override;
    // An accepted OK writes the edits into the parser.
    void DoAcceptClose(Integer vCloseMode, bool& vCanClose) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    TprmCustomParser* FParser = nullptr;
};

namespace vqeEditParser {

// The editor on vParser: true after OK (the parser then holds the edits).
bool DoEditParser(TprmCustomParser* vParser);
// A new parser of kind vClassing in the editor: after OK the caller's,
// nullptr after cancel or for a kind no class carries.
std::unique_ptr<TprmCustomParser> CreateFileParser(Integer vClassing);

} // namespace vqeEditParser
