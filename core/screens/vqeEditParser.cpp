// The editor of one import parser's layout.

#include "core/screens/vqeEditParser.h"
#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>

namespace {

// The delimiter as the edit shows it: none (0) as an empty text.
std::string DelimiterText(uint16_t vDelimiter) {
    return vDelimiter == 0 ? std::string() : rtl::Utf16ToUtf8(std::u16string(1, char16_t(vDelimiter)));
}

} // namespace

TEditParserForm::TEditParserForm() : GridOwned(rtl::New<TprmParserItemsGrid>()), Grid(*GridOwned) {
    vqeDialogControls::Frame(*this, "EditParserForm", vqeEditParser::Caption, 460, 418, true);

    struct TPlace {
        TprmCustomEdit* Edit;
        const char* Name;
        const char* Label;
        TRect Bounds;
    };
    const TPlace places[] = {{&NameEdit, "NameEdit", "الاسم", {8, 8, 452, 32}},
                             {&SkipLinesEdit, "SkipLinesEdit", "تجاوز اسطر", {8, 40, 226, 64}},
                             {&DelimiterEdit, "DelimiterEdit", "الفاصل", {234, 40, 452, 64}}};
    Integer order = 0;
    for (const TPlace& place : places) {
        place.Edit->SetName(place.Name);
        place.Edit->SetParent(this);
        place.Edit->SetLabelStyle(elsLabel);
        place.Edit->SetLabelWidth(80);
        place.Edit->SetLabelText(place.Label);
        place.Edit->SetBounds(place.Bounds.Left, place.Bounds.Top, place.Bounds.Width(), place.Bounds.Height());
        place.Edit->SetTabOrder(order++);
    }

    Grid.SetName("Grid");
    Grid.SetParent(this);
    Grid.SetBounds(8, 72, 444, 270);
    Grid.SetTabOrder(order++);

    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {8, 350, 104, 382});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    CloseBtn.SetName("CloseBtn");
    CloseBtn.SetCaption("اغلاق");
    CloseBtn.SetParent(this);
    CloseBtn.SetBounds(356, 350, 96, 32);

    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, 396, 460, 22);
    StatusBar.SetAlign(alBottom);
    StatusBar.AddPanel().Width = 160;
    StatusBar.AddPanel().Width = 100;
    StatusBar.AddPanel().Width = 100;
    StatusBar.AddPanel().Spring = true;
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditParserForm::~TEditParserForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&NameEdit, &SkipLinesEdit, &DelimiterEdit, &Grid, &OKBtn,
                                                              &CloseBtn, &StatusBar})
        control->SetParent(nullptr);
}

void TEditParserForm::SetParser(TprmCustomParser* Value) {
    FParser = Value;
    NameEdit.SetText(Value != nullptr ? Value->Name() : std::string());
    SkipLinesEdit.SetAsInteger(Value != nullptr ? Value->SkipLines() : 0);
    DelimiterEdit.SetText(Value != nullptr ? DelimiterText(Value->Delimiter()) : std::string());
    Grid.SetParser(Value);
}

void TEditParserForm::AcceptParser() {
    if (FParser == nullptr) return;
    FParser->SetName(rtl::Trim(NameEdit.Text()));
    FParser->SetSkipLines(SkipLinesEdit.AsInteger());
    FParser->SetDelimiter(uint16_t(DelimiterEdit.AsChar()));
    Grid.SaveParser();
}

void TEditParserForm::DoParamsChanged() {
    TvqeForm::DoParamsChanged();
    TvqeSession* session = GetSession();
    const TUserItem* user = session != nullptr ? session->GetLoginUser() : nullptr;
    StatusBar.SetText(0, user != nullptr ? user->ViewName : std::string());
}

void TEditParserForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqeForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode == mrOk)
        TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), prmLangs::_(vqeEditParser::EmptyNameMsg), vkError,
                                 &NameEdit);
}

void TEditParserForm::DoAcceptClose(Integer vCloseMode, bool& vCanClose) {
    TvqeForm::DoAcceptClose(vCloseMode, vCanClose);
    if (vCanClose && vCloseMode == mrOk) AcceptParser();
}

namespace vqeEditParser {

bool DoEditParser(TprmCustomParser* vParser) {
    if (vParser == nullptr) return false;
    auto* form = TprmForm::CreateModal<TEditParserForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetParser(vParser);
    return form->ShowModal() == mrOk;
}

std::unique_ptr<TprmCustomParser> CreateFileParser(Integer vClassing) {
    std::unique_ptr<TprmCustomParser> parser = prmEngines::ParserClasses()->CreateParser(vClassing);
    if (!parser || !DoEditParser(parser.get())) return nullptr;
    return parser;
}

} // namespace vqeEditParser
