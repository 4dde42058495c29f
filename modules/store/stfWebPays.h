#pragma once

// The web payment methods (part of the unit stfClasses). A site offers its
// buyers methods, each named by a fixed GUID: the site keeps its chosen
// methods in its settings (TwebSitesData::Pays), the web orders name the
// method of their payment by its GUID (WorpyPayGuid), and the site maps
// each GUID to the receipt document kind the synchroniser writes
// (TwebSitesData::PayMuns).
//
// The manager lists the methods in their registration order; the library
// registers the six below once. A method's settings form is the store
// plug-in's: it registers a factory under the method's GUID, and a method
// without one has no settings of its own.

#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <string>
#include <vector>

struct TstfWebPay {
    std::string Guid;
    // The class name less its first letter ("BankTransferPayment").
    std::string Name;
    // Name in the user's language (Name itself without a translation).
    std::string Title() const;
};

// A settings form's run: it is shown with the method data and, on OK,
// answers true with the data it wrote (the method's "Guid" among it).
using TstfWebPayFormRun = std::function<bool(std::string& vData)>;

class TstfWebPayManager {
public:
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TstfWebPay& Items(Integer vIndex) const { return FItems.at(static_cast<size_t>(vIndex)); }
    void Register(const TstfWebPay& vPay) { FItems.push_back(vPay); }
    void RegisterForm(const std::string& vGuid, TstfWebPayFormRun vRun);

    // Name and Title of the first method of that GUID (exact text); empty for none.
    std::string GuidName(const std::string& vGuid) const;
    std::string GuidTitle(const std::string& vGuid) const;
    // A row source of the methods for the screens' joins: select * from
    // (values ('<guid>', '<name>', '<title>') ...) t("PayGuid", "PayName",
    // "PayTitle"), the texts quoted as SQL literals; no row when none is
    // registered.
    std::string AsSQL() const;
    // With a settings form for the GUID: the form's run. Without one: the data
    // becomes {"Guid": guid} and the answer is true.
    bool NewPayData(const std::string& vGuid, std::string& vData) const;
    // The form of the data's "Guid" edits it; false when there is none.
    bool EditPayData(std::string& vData) const;

private:
    const TstfWebPayFormRun* FormOf(const std::string& vGuid) const;
    std::vector<TstfWebPay> FItems;
    std::vector<std::pair<std::string, TstfWebPayFormRun>> FForms;
};

namespace stfClasses {

// The process's manager, with the six methods: bank transfer, KuveytTurk,
// MyFatoorah, on the door, PayPal and installments, in that order.
TstfWebPayManager& WebPayManager();

inline constexpr const char* GuidBankTransferPayment = "{696A2900-E52E-4B4E-A3D2-11D557BC24C9}";
inline constexpr const char* GuidKuveytTurkWepPayment = "{1A0F535D-8D24-4A8D-86B4-0D314B04340A}";
inline constexpr const char* GuidMyFatoorahWepPayment = "{EC00C3BD-25C3-4370-91E5-CEF1A104BE92}";
inline constexpr const char* GuidOnDoorWepPayment = "{A5DB78E3-5C27-4EDE-8D4E-CB6A7B151E9D}";
inline constexpr const char* GuidPaypalWepPayment = "{0DCEBC2A-0587-46D3-AD85-E53BB24B995A}";
inline constexpr const char* GuidInstallmentWepPayment = "{94B4624C-5A46-4152-9857-5639F3DE2922}";

} // namespace stfClasses
