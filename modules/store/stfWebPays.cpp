/*
 * Keeps a list of payment methods and a separate list of settings forms, tied together only by
 * GUID text. Lookups scan the lists from the front, so the first entry of a GUID wins. Method data
 * travels as JSON text whose "Guid" item picks the form that edits it. WebPayManager builds the
 * one shared instance on first use.
 */
#include "modules/store/stfWebPays.h"

#include "framework/engines/prmJson.h"
#include "framework/engines/prmLangs.h"

#include <memory>

namespace {

// A text as an SQL string literal: its quotes doubled.
std::string SQLLiteral(const std::string& vText) {
    // O'Neil becomes 'O''Neil'; without the doubling, an apostrophe in a translated title would
    // end the literal early.
    std::string quoted = "'";
    for (const char c : vText) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

// The "Guid" item of method data; empty for data that does not load.
std::string GuidOf(const std::string& vData) {
    const std::unique_ptr<TJsonDataItems> items = rtl::New<TJsonDataItems>();
    try {
        items->SetJSONString(vData);
    } catch (const std::exception&) {
        // Unreadable data and data without the item both give an empty text, which EditPayData
        // answers with false.
        return {};
    }
    const TJsonDataItem* guid = items->Find("Guid");
    return guid == nullptr ? std::string() : guid->Text();
}

} // namespace

std::string TstfWebPay::Title() const {
    return prmLangs::_(Name);
}

void TstfWebPayManager::RegisterForm(const std::string& vGuid, TstfWebPayFormRun vRun) {
    FForms.emplace_back(vGuid, std::move(vRun));
}

// The pointer leads into FForms, so a later RegisterForm may invalidate it; use it at once and
// don't store it.
const TstfWebPayFormRun* TstfWebPayManager::FormOf(const std::string& vGuid) const {
    for (const auto& [guid, run] : FForms)
        if (guid == vGuid) return &run;
    return nullptr;
}

std::string TstfWebPayManager::GuidName(const std::string& vGuid) const {
    for (const TstfWebPay& pay : FItems)
        if (pay.Guid == vGuid) return pay.Name;
    return {};
}

std::string TstfWebPayManager::GuidTitle(const std::string& vGuid) const {
    for (const TstfWebPay& pay : FItems)
        if (pay.Guid == vGuid) return pay.Title();
    return {};
}

std::string TstfWebPayManager::AsSQL() const {
    std::string rows;
    // Titles are translated on each call, so the text follows the language in force at that
    // moment.
    for (const TstfWebPay& pay : FItems) {
        if (!rows.empty()) rows += ", ";
        rows += "(" + SQLLiteral(pay.Guid) + ", " + SQLLiteral(pay.Name) + ", " + SQLLiteral(pay.Title()) + ")";
    }
    // No method: a row source of no rows but the same three text columns.
    if (rows.empty()) return "select * from (values (''::text, ''::text, ''::text)) t(\"PayGuid\", \"PayName\", "
                             "\"PayTitle\") where false";
    return "select * from (values " + rows + ") t(\"PayGuid\", \"PayName\", \"PayTitle\")";
}

bool TstfWebPayManager::NewPayData(const std::string& vGuid, std::string& vData) const {
    if (const TstfWebPayFormRun* run = FormOf(vGuid)) {
        // The form works on a copy: when it answers false, the caller's data stays as it was, even
        // if the form had already changed its text.
        std::string data = vData;
        if (!(*run)(data)) return false;
        vData = data;
        return true;
    }
    const std::unique_ptr<TJsonDataItems> items = rtl::New<TJsonDataItems>();
    items->RegisterItem("Guid", vGuid, 0);
    vData = items->JSONString();
    return true;
}

bool TstfWebPayManager::EditPayData(std::string& vData) const {
    const std::string guid = GuidOf(vData);
    // Checked here because NewPayData, finding no form, would replace the existing data with the
    // bare GUID and answer true.
    if (guid.empty() || FormOf(guid) == nullptr) return false;
    return NewPayData(guid, vData);
}

namespace stfClasses {

TstfWebPayManager& WebPayManager() {
    // Built once, on the first call; callers share it by reference, so forms registered later are
    // seen by all of them.
    static TstfWebPayManager manager = [] {
        TstfWebPayManager made;
        for (const TstfWebPay& pay : {TstfWebPay{GuidBankTransferPayment, "BankTransferPayment"},
                                      TstfWebPay{GuidKuveytTurkWepPayment, "KuveytTurkWepPayment"},
                                      TstfWebPay{GuidMyFatoorahWepPayment, "MyFatoorahWepPayment"},
                                      TstfWebPay{GuidOnDoorWepPayment, "OnDoorWepPayment"},
                                      TstfWebPay{GuidPaypalWepPayment, "PaypalWepPayment"},
                                      TstfWebPay{GuidInstallmentWepPayment, "InstallmentWepPayment"}})
            made.Register(pay);
        return made;
    }();
    return manager;
}

} // namespace stfClasses
