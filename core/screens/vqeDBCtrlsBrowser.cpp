// The data-aware browser: one HTML text column shown as a page and written
// back as the page's body.
#include "core/screens/vqeDBCtrls.h"

void TvqeDBWebBrowser::ReadData(Int64 /*vID*/, TkvcSQLCommand* /*vCmd*/, TkvcField* vField) {
    FText = vField && !vField->GetIsNull() ? vField->GetAsString() : std::string();
    if (FText.empty())
        ClearData();
    else
        LoadHTML(FText);
}

void TvqeDBWebBrowser::WriteData(Int64 /*vID*/, TkvcSQLCommand* /*vCmd*/, TkvcParam* vParam,
                                 TkvcSQLTransaction* /*vTransaction*/) {
    if (!vParam) return;
    // Without a page the text read stays what it was: nothing is lost.
    const std::optional<TvqeHtmlElement> body = HtmlElement2();
    const std::string text = body ? body->OuterHTML() : FText;
    vParam->SetAsString(text);
}

void TvqeDBWebBrowser::ClearData() {
    FText.clear();
    LoadHTML({});
    if (HandleAllocated()) GoAboutBlank();
}

TprmDBForm* TvqeDBWebBrowser::GetParentDBForm() {
    if (!FParentDBForm) FParentDBForm = prmDBCtrls::DBFormOf(this);
    return FParentDBForm;
}
