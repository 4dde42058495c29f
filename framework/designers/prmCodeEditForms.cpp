/*
 * Moves script text between the code editor and the report's Codes, keyed by FCurName: Load reads
 * the current script, Save writes it back, and SelectScript saves under the old name before it
 * loads the new one. SetReport rebuilds the completion and FSnippets from the report's cells, then
 * loads the script. Rows of the key list carry indexes into FSnippets as their tags, so
 * UpdateAutoComplete rebuilds both together. OkClick saves before it compiles, because
 * CompileErrors reads the stored scripts and not the editor.
 */
#include "framework/designers/prmCodeEditForms.h"

#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClasses.h"
#include "framework/reports/pmrScripts.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <QLabel>
#include <QPalette>
#include <QString>

namespace {

constexpr Integer FormWidth = 760;
constexpr Integer FormHeight = 520;
constexpr Integer SideWidth = 220;
constexpr Integer BottomHeight = 44;

// The highlighter's own keywords; UpdateAutoComplete adds the completion's.
const char* const BaseKeywords[] = {"and",   "break", "color",  "do",       "else", "elseif", "end",
                                    "false", "for",   "function", "if",     "in",   "local",  "nil",
                                    "not",   "or",    "repeat", "return",   "row",  "selected", "skip",
                                    "then",  "true",  "until",  "while"};

const char* const ColorNames[] = {"Red", "Blue", "Green", "Olive", "Yellow", "Fuchsia", "Navy", "Teal", "Lime"};

// The three scripts: the item name and the caption's source text.
const struct {
    // The key of the script in Codes and of its row in the section list. Only Caption goes through
    // Translate, so the key is the same in every language.
    const char* Name;
    const char* Caption;
} Scripts[] = {{"Details", "التفاصيل"}, {"Start", "بداية التقرير"}, {"Finish", "نهاية التقرير"}};

// The function the engine runs a script as (pmrScripts::BuildScript).
std::string FunctionOf(const std::string& ScriptName) {
    if (ScriptName == "Details") return "loop";
    if (ScriptName == "Start") return "start";
    if (ScriptName == "Finish") return "finish";
    // CompileErrors walks the whole collection, so an item under some other name still needs a
    // function header to be compiled with.
    return "script";
}

void Place(TControl& Control, TWinControl* Parent, const char* Name, TAlign Align) {
    Control.SetParent(Parent);
    Control.SetName(Name);
    Control.SetAlign(Align);
}

} // namespace

TCodeEditForm::TCodeEditForm() {
    SetName("CodeEditForm");
    SetBiDiMode(bdRightToLeft);
    SetCaption("خيارات");
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(FormWidth, FormHeight);

    Place(BottomPanel, this, "BottomPanel", alBottom);
    BottomPanel.SetBounds(0, 0, FormWidth, BottomHeight);
    BottomPanel.SetBevelOuter(bvNone);
    CodeActiveChk.SetParent(&BottomPanel);
    CodeActiveChk.SetName("CodeActiveChk");
    CodeActiveChk.SetCaption("تفعيل");
    CloseBtn.SetParent(&BottomPanel);
    CloseBtn.SetName("CloseBtn");
    CloseBtn.SetCaption("اغلاق");
    CloseBtn.SetCancel(true);
    CloseBtn.SetModalResult(mrCancel);
    OkBtn.SetParent(&BottomPanel);
    OkBtn.SetName("OkBtn");
    OkBtn.SetCaption("موافق");
    OkBtn.SetDefault(true);
    // The button gets no modal result of its own: OkClick sets mrOk after the scripts have
    // compiled, and a result set here would close the window on a script with an error.
    OkBtn.OnClick = [this] { OkClick(); };

    Place(SidePanel, this, "SidePanel", alRight);
    SidePanel.SetBounds(0, 0, SideWidth, FormHeight - BottomHeight);
    SidePanel.SetBevelOuter(bvNone);
    // Docked after the panel on its side, so that it lies along the panel's inner edge.
    Place(Splitter, this, "Splitter", alRight);

    FSectionList = rtl::New<TpmrClickListBox>();
    Place(*FSectionList, &SidePanel, "SectionList", alTop);
    FSectionList->SetBounds(0, 0, SideWidth, 3 * 23 + 6);
    for (const auto& script : Scripts)
        FSectionList->Items()->Add(pmrClasses::Translate(script.Caption, nullptr), script.Name);
    // The first row is chosen before OnIndexChanged is assigned, so this does not run
    // SelectScript; FCurName then comes from that row ("Details").
    FSectionList->SetItemIndex(0);
    FCurName = FSectionList->SelectedName();
    FSectionList->OnIndexChanged = [this](TprmCustomListBox*, Integer, Integer) {
        if (FReport != nullptr) SelectScript(FSectionList->SelectedName());
    };

    Place(DescLabel, &SidePanel, "DescLabel", alBottom);
    DescLabel.SetAutoSize(false);
    DescLabel.SetWordWrap(true);
    DescLabel.SetLayout(tlTop);
    DescLabel.SetBounds(0, 0, SideWidth, 64);
    DescLabel.SetBiDiMode(bdLeftToRight);
    DescLabel.SetColor(tkGraphics::RGB(248, 255, 255));
    // The label fills its colour behind the text.
    QPalette palette = DescLabel.Label()->palette();
    palette.setColor(QPalette::Window, tkGraphics::ToQColor(DescLabel.Color()));
    // The palette changed above is a copy, so the colour takes effect only once it is set back on
    // the label.
    DescLabel.Label()->setPalette(palette);
    DescLabel.Label()->setAutoFillBackground(true);

    FKeyList = rtl::New<TpmrClickListBox>();
    Place(*FKeyList, &SidePanel, "KeyList", alClient);
    FKeyList->SetBiDiMode(bdLeftToRight);
    FKeyList->OnIndexChanged = [this](TprmCustomListBox*, Integer, Integer) { KeyChanged(); };
    FKeyList->OnDblClick = [this] { InsertSelectedSnippet(); };

    Place(SynEdit, this, "SynEdit", alClient);
    SynEdit.SetCodeFonts("Courier New", 13, 11);
    SynEdit.SetShowBorder(false);
    SynEdit.SetRightEdge(255);
    SynEdit.SetTabWidth(4);
    SynEdit.SetWantTabs(true);
    SynEdit.SetCommentMarks("--", "--[[", "]]");
    // Comes after SetCodeFonts so that the completion list gets the font just chosen for the
    // editor.
    SynEdit.CompletionFont().Assign(SynEdit.Font());
    TCodeCompletion& completion = SynEdit.Completion();
    completion.SetEndOfTokenChars("()[]. ");
    completion.SetTriggerChars(".");
    SynEdit.SetKeywords(std::vector<std::string>(std::begin(BaseKeywords), std::end(BaseKeywords)));

    // Runs last because it places controls that must already have their parents, and it moves the
    // side panel and splitter to the left when the form reads left to right.
    BiDiModeChanged();
}

TCodeEditForm::~TCodeEditForm() {
    // The handlers capture this. They are cleared first so that nothing a control raises while the
    // members are being destroyed can call into a half-destroyed form.
    if (FSectionList) FSectionList->OnIndexChanged = nullptr;
    if (FKeyList) {
        FKeyList->OnIndexChanged = nullptr;
        FKeyList->OnDblClick = nullptr;
    }
    OkBtn.OnClick = nullptr;
}

void TCodeEditForm::BiDiModeChanged() {
    TprmForm::BiDiModeChanged();
    // The side panel and the buttons sit at the reading side's end.
    const bool rtl = UseRightToLeftAlignment();
    SidePanel.SetAlign(rtl ? alRight : alLeft);
    Splitter.SetAlign(SidePanel.Align());
    // The design width stands in until the panel has a width of its own.
    const Integer width = BottomPanel.Width() > 0 ? BottomPanel.Width() : FormWidth;
    const Integer top = (BottomHeight - 28) / 2;
    // Places a control by its distance from the edge where reading starts and anchors it there, so
    // that the distance survives resizing. With a width of 760 the check box (10, 120) gets left
    // 760 - 10 - 120 = 630 from right to left, and 10 from left to right.
    auto at = [&](TControl& Control, Integer FromStart, Integer Width) {
        Control.SetBounds(rtl ? width - FromStart - Width : FromStart, top, Width, 28);
        Control.SetAnchors(rtl ? TAnchors{akRight, akTop} : TAnchors{akLeft, akTop});
        Control.SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
    };
    at(CodeActiveChk, 10, 120);
    // The buttons at the far end: OK, then close.
    auto atEnd = [&](TControl& Control, Integer FromEnd, Integer Width) {
        // The mirror of the rule above. OkBtn's distance of 110 is CloseBtn's 10 + 90 and a gap of
        // 10: from right to left the buttons start at 110 and 10, from left to right at 560 and
        // 660.
        Control.SetBounds(rtl ? FromEnd : width - FromEnd - Width, top, Width, 28);
        Control.SetAnchors(rtl ? TAnchors{akLeft, akTop} : TAnchors{akRight, akTop});
        Control.SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
    };
    atEnd(CloseBtn, 10, 90);
    atEnd(OkBtn, 110, 90);
    // The key list and the description are left out: they hold script text and keep the
    // left-to-right mode the constructor gave them. The null test covers a call made before the
    // section list exists.
    for (TControl* control : {static_cast<TControl*>(&SidePanel), static_cast<TControl*>(FSectionList.get())})
        if (control != nullptr) control->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
    Realign();
}

// Null is accepted: the completion and snippets then hold just the fixed entries, and the editor
// keeps its text.
void TCodeEditForm::SetReport(TpmrCustomReport* Value) {
    FReport = Value;
    UpdateAutoComplete();
    Load();
}

void TCodeEditForm::Load() {
    if (FReport == nullptr) return;
    SynEdit.SetText(FReport->Codes()->GetFound(FCurName)->Code());
}

void TCodeEditForm::Save() {
    if (FReport == nullptr) return;
    FReport->Codes()->GetFound(FCurName)->SetCode(rtl::Trim(SynEdit.Text()));
}

// Save must run while FCurName is still the old name, or the shown text would be stored under the
// new one. A name that has no row in the list leaves the selection alone, but its script is still
// loaded.
void TCodeEditForm::SelectScript(const std::string& AName) {
    Save();
    FCurName = AName;
    if (FSectionList->SelectedName() != AName) {
        const Integer index = FSectionList->Items()->IndexOfName(AName);
        if (index >= 0) {
            // Selecting it again would come back here: the name is set already.
            auto handler = std::move(FSectionList->OnIndexChanged);
            FSectionList->SetItemIndex(index);
            FSectionList->OnIndexChanged = std::move(handler);
        }
    }
    Load();
}

// Makes one word known to both the highlighter and the completion. The list shows Description, or
// Insert when that is empty: "Sort" is shown as "Sort(cellname: string)" but inserts "Sort()",
// while "Red" shows and inserts "Red".
void TCodeEditForm::AddCompletion(const std::string& Keyword, const std::string& Insert, const std::string& Kind,
                                  const std::string& Description) {
    SynEdit.AddKeyword(Keyword);
    SynEdit.Completion().Add(Kind, Description.empty() ? Insert : Description, Insert);
}

void TCodeEditForm::UpdateAutoComplete() {
    SynEdit.Completion().Clear();
    FSnippets.clear();

    AddCompletion("Row", "Row.", "object", "row");
    AddCompletion("Total", "Total.", "object", "total");
    AddCompletion("Skip", "Skip()", "function", "Skip()");
    AddCompletion("Sort", "Sort()", "function", "Sort(cellname: string)");
    AddCompletion("Color", "Color=", "variable", "Color: number or color");
    AddCompletion("Selected", "Selected=", "variable", "Selected: boolean");
    AddCompletion("Accept", "Accept=", "variable", "Accept: boolean");
    for (const char* color : ColorNames)
        AddCompletion(color, color, "color", "");

    std::vector<std::string> aliases;
    if (FReport != nullptr) {
        // The enumerated list is owned here and ends with this block, so the aliases are copied
        // out for the two snippet loops below. AliasName feeds the completion, Alias the snippets.
        const std::unique_ptr<TkvrDesignCellList> cells = FReport->Sections()->EnumCells();
        for (Int64 i = 0; i < cells->Count(); ++i) {
            const TkvrDesignCell* cell = cells->Items(i);
            const std::string name = cell->AliasName();
            if (!name.empty()) AddCompletion(name, name, "cell", "");
            if (!cell->Alias().empty()) aliases.push_back(cell->Alias());
        }
    }

    // The assignment replaces the whole vector, so the appended groups must follow it; the empty
    // entries separate them. With two aliases there are 9 fixed entries, 2 + 1, 2 + 1 and 9
    // colours, 24 in all, and "Red" has index 15.
    FSnippets = {{"Sort(|)", "e.g: Sort('Account')"},
                 {"SortUp(|)", "e.g: SortUp('Account')"},
                 {"SortDown(|)", "e.g: SortDown('Account')"},
                 {"GroupBy(|)", "e.g: GroupBy('Account', 'Balance')"},
                 {"Skip()", "Skip current row"},
                 {"Cells[|]", "Cells[1] to access cells by index number"},
                 {"Total[|]", "Total[1] to retrive totals values of column"},
                 {"Currency[|]", "Currency[1] to access currency exchange value by ID"},
                 {"", ""}};
    for (const std::string& alias : aliases)
        FSnippets.push_back({"Row." + alias, "Cell value by name"});
    FSnippets.push_back({"", ""});
    for (const std::string& alias : aliases)
        FSnippets.push_back({"'" + alias + "'", "A cell name"});
    FSnippets.push_back({"", ""});
    for (const char* color : ColorNames)
        FSnippets.push_back({color, "color"});

    TprmListItems& items = *FKeyList->Items();
    {
        // FSnippets is complete before the rows are added, since each row's tag is the index of
        // its snippet there.
        const prmGrids::TUpdateScope update(*FKeyList);
        FKeyList->Clear();
        for (size_t i = 0; i < FSnippets.size(); ++i)
            items.Add(FSnippets[i].Text, {}, Int64(i));
    }
    KeyChanged();
}

// The snippet is found by the row's tag and not by its position. Without a selection the
// description is emptied.
void TCodeEditForm::KeyChanged() {
    const Integer index = FKeyList->ItemIndex();
    DescLabel.SetCaption(index >= 0 && index < FKeyList->Count() ? FSnippets[size_t(FKeyList->SelectedTag())].Description
                                                                 : std::string());
}

void TCodeEditForm::InsertSnippet(const std::string& Snippet) {
    // An empty entry (a separator of the list) inserts nothing and leaves the caret.
    if (Snippet.empty()) return;
    // The bar is searched in a QString, where positions count UTF-16 units; in the UTF-8 bytes of
    // the std::string a non-ASCII alias would count longer.
    QString text = QString::fromStdString(Snippet);
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    if (bar >= 0) text.remove(bar, 1);
    // Counted back from the end of the inserted text, so that a selection it
    // replaced does not shift the caret: to the bar's place, else before the
    // last character.
    const qsizetype back = bar >= 0 ? text.size() - bar : 1;
    SynEdit.SetSelText(text.toStdString());
    // For "Sort(|)" the bar is at 5 and the remaining "Sort()" has 6 characters, so the caret goes
    // back 1 and stands between the brackets. "Skip()" has no bar and also goes back 1.
    SynEdit.SetCaretX(SynEdit.CaretX() - Integer(back));
    SynEdit.SetFocus();
}

void TCodeEditForm::InsertSelectedSnippet() {
    const Integer index = FKeyList->ItemIndex();
    if (index < 0 || index >= FKeyList->Count()) return;
    InsertSnippet(FSnippets[size_t(FKeyList->SelectedTag())].Text);
}

std::string TCodeEditForm::CompileErrors() const {
    if (FReport == nullptr) return {};
    TLuaCallback host(FReport);
    host.Open();
    TpmrCodeCollection& codes = *FReport->Codes();
    for (Integer i = 0; i < Integer(codes.Count()); ++i) {
        // The line break put before "end" below keeps a script that finishes with a "--" comment
        // from swallowing the "end".
        const TpmrCodeCollectionItem* item = codes.Items(i);
        // Compiled as the engine runs it: the body of its function, the
        // header on the first line so that the error's line is the editor's.
        const std::string text = "function " + FunctionOf(item->Name()) + "() " + item->Code() + "\nend";
        // A leading "=" tells Lua to use the rest of the chunk name as it stands in messages, so
        // an error names the script it came from.
        const std::string chunk = "=" + item->Name();
        (void)host.LoadText(text, chunk.c_str());
        if (host.HasError()) return host.LastError();
        // Drops the compiled function, which is never called, so that the stack is empty for the
        // next script.
        host.Lua().lua_settop(host.State(), 0);
    }
    return {};
}

void TCodeEditForm::OkClick() {
    Save();
    // Without a report both Save and CompileErrors do nothing, so the window closes with mrOk.
    const std::string error = CompileErrors();
    if (!error.empty()) {
        prmClasses::MsgBox()->MsgError(error);
        return;
    }
    SetModalResult(mrOk);
}
