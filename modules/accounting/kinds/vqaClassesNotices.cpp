/*
 * Turns a saved voucher into one rendered message per contact address and hands the messages to
 * the agenda. Both channels follow the same path: the template body is fetched first,
 * ntcRecipients then finds the addresses, LookupVouInfo reads the voucher's details once, and
 * ntcRender fills the body for each recipient. Each step that yields nothing ends the work before
 * the next query runs. The voucher's lines must already be visible to the session's transaction,
 * because the recipients and their movements are read from there.
 */
#include "modules/accounting/kinds/vqaClassesNotices.h"

#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "modules/agenda/agnClasses.h"

#include "framework/database/kvHelpers.h"
#include "framework/objects/prmClassesEntities.h"
#include "framework/objects/prmUtilsMoney.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"

#include <functional>
#include <utility>

namespace vqaClasses {

namespace {

// One contact address of the voucher: the account, its name, the address
// and the account's movement in the voucher.
struct TntcRecipient {
    Integer Account = 0;
    std::string AccName;
    std::string Address;
    // Both sums cover all of the account's lines in the voucher, so rows for two addresses of one
    // account carry the same figures.
    Currency Debit;
    Currency Credit;
};

// The contacts of voucher vVoucher with a descriptor value of sub-type
// vSubType, one row per value.
std::vector<TntcRecipient> ntcRecipients(TAccAgent& vAgent, Int64 vVoucher, const char* vSubType) {
    // The command below is created on the transaction, so a missing session or transaction is
    // raised here instead of being dereferenced.
    TvqeSession* session = vAgent.Session();
    if (session == nullptr || session->Transaction() == nullptr)
        throw EprmException("The accounting agent's session has no transaction");
    // Lines are summed per account before the addresses are joined; joining first would multiply
    // the sums by the number of addresses. An account with debits of 100 and 50 and a credit of 30
    // gives Debit 150 and Credit 30, repeated unchanged for each of its phones. The inner joins
    // drop accounts that are not contacts or have no value of the sub-type.
    std::unique_ptr<TkvcSQLCommand> command = session->Transaction()->CreateCommand(
        "with \"ItmCTE\" as (select \"ItmAccount\", sum(\"ItmDebit\") \"Debit\", sum(\"ItmCredit\") \"Credit\" "
        "from \"VouItems\" where \"ItmMaster\" = ?Voucher group by \"ItmAccount\")\r\n"
        "select \"ElmName\" \"AccName\", \"DscdValue\" \"Address\", \"ItmAccount\", \"Debit\", \"Credit\"\r\n"
        "from \"ItmCTE\"\r\n"
        "inner join \"viewDscData\" on \"DscdGuid\" = 'Elements' and \"DscdID\" = \"ItmAccount\" and "
        "\"DscdDscSubTypeName\" = ?SubType\r\n"
        "inner join \"Accounts\" on \"ElmID\" = \"ItmAccount\" and \"AccIsContact\" = true\r\n"
        "order by \"ItmAccount\", \"DscdNumber\", \"DscdValue\"");
    kvFields::WriteAsInt64(command->Param("Voucher"), vVoucher);
    kvFields::WriteAsString(command->Param("SubType"), vSubType);
    std::vector<TntcRecipient> result;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        TntcRecipient row;
        row.Account = kvFields::ReadAsInteger(command->Fields()->FieldByName("ItmAccount"));
        row.AccName = kvFields::ReadAsString(command->Fields()->FieldByName("AccName"));
        row.Address = kvFields::ReadAsString(command->Fields()->FieldByName("Address"));
        row.Debit = kvFields::ReadAsCurrency(command->Fields()->FieldByName("Debit"));
        row.Credit = kvFields::ReadAsCurrency(command->Fields()->FieldByName("Credit"));
        // A descriptor row can exist with a blank value; it is dropped here so that no message is
        // made without a destination.
        if (!row.Address.empty()) result.push_back(std::move(row));
    }
    return result;
}

// The template body rendered for one recipient; with vHTML every value is
// escaped for an HTML body.
std::string ntcRender(TAccAgent& vAgent, const std::string& vBody, Int64 vID, const TVoucherItem& vVoucher,
                      const TntcRecipient& vRecipient, bool vHTML) {
    // Escaping applies to the inserted values only. The template body is left alone, since its own
    // markup has to survive; the two ids are plain digits and skip this step.
    const auto value = [vHTML](const std::string& Text) { return vHTML ? kvUtils::HTMLEncode(Text) : Text; };
    // Read once, so that both date placeholders name the same day even if midnight passes during
    // rendering.
    const TDateTime today = rtl::Date();
    // Signed: a debit of 30 and a credit of 100 give -70, which an e-mail shows as it is and an
    // SMS shows as 70.
    const Currency movement = vRecipient.Debit - vRecipient.Credit;
    // The column names and the values pair up by position. The lookup runs for each recipient row,
    // so an account with two addresses is looked up twice.
    const TBalance balance = LookupBalance(
        vAgent, std::vector<std::string>{"Account"}, std::vector<TValue>{TValue::From(vRecipient.Account)});
    TprmEntities entities;
    entities.Add("%ID%", std::to_string(vID));
    entities.Add("%RefID%", std::to_string(vVoucher.JurRefID));
    entities.Add("%MunNumber%", value(vVoucher.JurMunNumber));
    entities.Add("%MunName%", value(vVoucher.MunName));
    entities.Add("%Date%", value(kvHelpers::udtDateToStr(today, '\0', ' ', false)));
    entities.Add("%AltDate%", value(UniDates::udtISOCorrespondStr(today, '-')));
    entities.Add("%Account%", value(vRecipient.AccName));
    // Only the placeholder of the current channel is registered, so a template shared by both
    // channels gets a value for just one of the two.
    entities.Add(vHTML ? "%Email%" : "%Number%", value(vRecipient.Address));
    entities.Add("%Value%", value(prmUtils::MoneyToStr(vHTML ? movement : movement.Abs())));
    // The balance keeps its sign in both channels: a debit of 200 against a credit of 500 is
    // passed on as -300 in an SMS too.
    entities.Add("%Balance%", value(prmUtils::MoneyToStr(balance.Debit - balance.Credit)));
    return entities.RenderText(vBody, erwDecode);
}

} // namespace

TSMSDataArray MakeSMSs(TAccAgent& vAgent, Integer /*vKind*/, Int64 vID, Int64 vVoucher, Integer vTemplate) {
    TSMSDataArray result;
    TagnAgent* agenda = agnAgent();
    // Leaving here, or on an empty body below, needs no transaction; ntcRecipients is the first
    // step that raises without one.
    if (agenda == nullptr || vTemplate == 0) return result;
    const std::string body = agenda->LookupHTMLTemplateBody(vTemplate);
    if (body.empty()) return result;
    const std::vector<TntcRecipient> recipients = ntcRecipients(vAgent, vVoucher, "Phone");
    if (recipients.empty()) return result;
    // Read after the recipients are known and shared by all renderings, so a voucher without
    // contacts costs no lookup.
    const TVoucherItem voucher = LookupVouInfo(vAgent, vVoucher);
    for (const TntcRecipient& recipient : recipients)
        result.push_back({recipient.Account, recipient.Address, ntcRender(vAgent, body, vID, voucher, recipient, false)});
    return result;
}

void SendSMS(TAccAgent& vAgent, Integer vKind, Int64 vID, Int64 vVoucher, Integer vTemplate) {
    // Every text is rendered before the first one is queued, so an exception while rendering
    // leaves no SMS of this call in the queue.
    const TSMSDataArray messages = MakeSMSs(vAgent, vKind, vID, vVoucher, vTemplate);
    TagnAgent* agenda = agnAgent();
    if (agenda == nullptr) return;
    for (const TSMSData& message : messages)
        (void)agenda->SendSMS(message.Account, message.Number, message.Message, true, vKind, vID, vVoucher,
                              TDateTime());
}

void SendEmails(TAccAgent& vAgent, Integer vKind, Int64 vID, Int64 vVoucher, Integer vEmailAccount,
                Integer vTemplate) {
    TagnAgent* agenda = agnAgent();
    // Stricter than the SMS path, which also accepts a kind or document id of 0.
    if (agenda == nullptr || vKind == 0 || vID == 0 || vEmailAccount == 0 || vTemplate == 0) return;
    const std::string body = agenda->LookupHTMLTemplateBody(vTemplate);
    if (body.empty()) return;
    const std::vector<TntcRecipient> recipients = ntcRecipients(vAgent, vVoucher, "Email");
    if (recipients.empty()) return;
    // The template's name goes out as the subject as it stands; placeholders are replaced in the
    // body only.
    const std::string subject = agenda->LookupHTMLTemplateName(vTemplate);
    const TVoucherItem voucher = LookupVouInfo(vAgent, vVoucher);
    // Rendering and sending alternate: an exception at the third recipient comes after the first
    // two e-mails were handed over.
    for (const TntcRecipient& recipient : recipients)
        (void)agenda->SendEmail(vEmailAccount, recipient.Address, subject,
                                ntcRender(vAgent, body, vID, voucher, recipient, true), std::string(), vKind, vID,
                                vVoucher);
}

} // namespace vqaClasses
