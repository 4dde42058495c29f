// The tax authority's e-invoice driver: the production road of one bill.

#include "modules/stock/einvoice/stcZatcaEInvoice.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stccross.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlNetEncoding.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <charconv>
#include <limits>
#include <string>
#include <vector>

namespace {

// The driver's registration: the stock kinds find it by its GUID.
struct TZatcaEInvoiceRegistrar {
    // Works through the lifetime of zeiRegistrar: the driver is registered during static
    // initialisation, before main, and taken out again when the program's static objects are
    // destroyed.
    TZatcaEInvoiceRegistrar() { stcClasses::RegisterEInvoiceDriver<TZatcaEInvoice>(); }
    ~TZatcaEInvoiceRegistrar() { stcClasses::UnregisterEInvoiceDriver("ZatcaEInvoice"); }
} zeiRegistrar;

// A missing member and one that is no array both give null. The array still belongs to the
// document.
const TDON_Array* ZeiArray(const TDON_Value* vObject, std::string_view vName) {
    return dynamic_cast<const TDON_Array*>(TDON_Value::Values(vObject, vName));
}

// When a document covers several bills, the buyer, account and currency are all read from this
// first one.
const TDON_Object* ZeiFirstBill(const TDON_Object& vData) {
    const TDON_Array* bills = ZeiArray(&vData, "bills");
    if (bills == nullptr || bills->Count() == 0) return nullptr;
    return dynamic_cast<const TDON_Object*>(bills->Item(0));
}

Int64 ZeiInt64(const TDON_Value* vObject, std::string_view vName) {
    const std::string text = rtl::Trim(stcZatcaEInvoice::JsonText(vObject, vName));
    Int64 value = 0;
    // Whole numbers are read exactly, also past 2^53 where a double would round them. Anything
    // left over after the digits sends the text to the fallback.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) return value;
    try {
        // For numbers written in another form: "12.0" gives 12, "1.7e9" gives 1700000000, and
        // "12.9" is cut to 12. Text that is no number gives 0, as does an empty one.
        return text.empty() ? 0 : static_cast<Int64>(std::stod(text));
    } catch (const std::exception&) {
        return 0;
    }
}

// True for "true" in any letter case and for "1"; a missing member, null and any other text are
// false.
bool ZeiBoolean(const TDON_Value* vObject, std::string_view vName) {
    const std::string text = rtl::Trim(stcZatcaEInvoice::JsonText(vObject, vName));
    return rtl::SameText(text, "true") || text == "1";
}

// An amount with four decimals, exactly as the document writes it.
Currency ZeiMoney(const TDON_Value* vObject, std::string_view vName) {
    // A missing or empty amount is zero. The invariant settings keep the decimal point independent
    // of the user's locale. Text that StrToCurr refuses goes through a double, and if it is no
    // number at all, std::stod raises to the caller, unlike in ZeiInt64.
    const std::string text = rtl::Trim(stcZatcaEInvoice::JsonText(vObject, vName));
    if (text.empty()) return Currency();
    try {
        return rtl::StrToCurr(text, rtl::InvariantFormatSettings());
    } catch (const std::exception&) {
        return Currency::FromDouble(std::stod(text));
    }
}

// A date of the document: Unix seconds taken as UTC, as the database wrote them.
TDateTime ZeiDate(const TDON_Value* vObject, std::string_view vName) {
    // 1767225600 gives 2026-01-01 00:00. A missing member reads as 0 and so gives 1970-01-01, not
    // an empty date.
    return rtl::UnixToDateTime(ZeiInt64(vObject, vName), true);
}

Integer ZeiInteger32(Int64 vValue) {
    // Raises instead of cutting the value: 2147483648 would otherwise turn into a negative kind or
    // counter.
    if (vValue > std::numeric_limits<Integer>::max() || vValue < std::numeric_limits<Integer>::min())
        throw EprmException("Cannot make the e-invoice: " + std::to_string(vValue) + " is out of range");
    return static_cast<Integer>(vValue);
}

std::string ZeiNewUUID() {
    std::string text = rtl::GUIDToString(rtl::CreateGUID());
    // Drops the braces at both ends, which leaves the 36 characters of the UUID, in lower case.
    return rtl::LowerCase(text.substr(1, text.size() - 2));
}

// The row of the document's bill; false when there is none.
bool ZeiFindRow(TkvcSQLTransaction& vTransaction, Int64 vRefID, Integer vRefMun, TEInvoicesRec& vRec) {
    std::unique_ptr<TkvcSQLCommand> command =
        vTransaction.CreateCommand("select \"EinvID\" from \"EInvoices\" where \"EinvRefID\" = ?RefID and "
                                   "\"EinvRefMuniment\" = ?RefMun order by \"EinvID\" limit 1");
    kvFields::WriteAsInt64(command->Param("RefID"), vRefID);
    kvFields::WriteAsInteger(command->Param("RefMun"), vRefMun);
    // Nothing found leaves vRec as the caller passed it.
    if (!command->Execute(true) || command->Done()) return false;
    const Int64 id = kvFields::ReadAsInt64(command->Fields()->Items(0));
    // Closes the query before TEInvoicesRec::Create uses the same transaction; the id has been
    // copied out already.
    command.reset();
    vRec = TEInvoicesRec::Create(vTransaction, id);
    return vRec.ID != 0;
}

} // namespace

namespace stcZatcaEInvoice {

// Missing and null both give "", so a JSON null does not reach a caller as text.
std::string JsonText(const TDON_Value* vObject, std::string_view vName) {
    const TDON_Value* value = TDON_Value::Values(vObject, vName);
    if (value == nullptr || value->GetIsNull()) return {};
    return value->ToString();
}

// DoReporting reads these members back by the same names, so a name changed here must be changed
// there too. "Standard" goes in as a boolean and is read back through its text by ZeiBoolean.
std::unique_ptr<TDON_Object> MakeRequest(const TDON_Object& vCredentials, const TZatcaInvoice& vInvoice,
                                         const std::string& vHash, const std::string& vXML) {
    auto request = std::make_unique<TDON_Object>(nullptr);
    request->SetPair("binarySecurityToken", JsonText(&vCredentials, "binarySecurityToken"));
    request->SetPair("secret", JsonText(&vCredentials, "secret"));
    request->SetPair("Portal", JsonText(&vCredentials, "Portal"));
    request->SetPair("UUID", vInvoice.InvoiceUUID);
    request->SetPair("Hash", vHash);
    request->SetPair("Data", vXML);
    request->SetPair("Standard", vInvoice.Standard());
    return request;
}

bool Accepted(const TDON_Value& vReply) {
    // One accepted status is enough: simplified invoices are reported, standard ones are cleared.
    // The comparison is exact, so "NOT_REPORTED" or a missing status counts as refused.
    return JsonText(&vReply, "reportingStatus") == "REPORTED" || JsonText(&vReply, "clearanceStatus") == "CLEARED";
}

} // namespace stcZatcaEInvoice


void TZatcaEInvoice::DoCalibrate(const std::string& UID) {
    // The editor is a hook that may be unset; then there is nothing to open.
    const auto& edit = stcEInvoice::EditZatcaOptions();
    if (edit) (void)edit(UID);
}

void TZatcaEInvoice::DoCreateEInvoice(const TDON_Object& vData, bool& aResult) {
    TstcEInvoiceAgent::DoCreateEInvoice(vData, aResult);
    // The order of the steps matters. A validated bill stops here, so it is not sent twice. The
    // check makes a trial document before a row with its number is taken, and the row must exist
    // before production, because its id becomes the invoice counter. A step that fails ends the
    // run without touching aResult.
    if (EinvValidated(vData, true)) return;
    if (!DoCheckEInvoice(vData)) return;
    TEInvoicesRec row;
    if (!DoCreateEInvRecord(vData, row)) return;
    DoProdEInvoice(vData, row, aResult);
}

// True when the bill has a row and that row is validated. A row left by a refused attempt is not
// validated, so the bill may be sent again.
bool TZatcaEInvoice::EinvValidated(const TDON_Object& vData, bool vShow) {
    TEInvoicesRec row;
    if (!ZeiFindRow(Transaction(), ZeiInt64(&vData, "ID"), ZeiInteger32(ZeiInt64(&vData, "Muniment")), row))
        return false;
    if (!row.Validate) return false;
    if (vShow) {
        // Shows the e-invoice through the view hook, or writes a log line when no view is
        // registered.
        if (const auto& view = stcEInvoice::ViewEInvoiceInfo())
            view(row.ID);
        else
            prmClasses::LogWriteln("EInvoice[%d] is validated", {row.ID});
    }
    return true;
}

const TDON_Array* TZatcaEInvoice::SrcDSC(const TDON_Object& vData) {
    const TDON_Object* bill = ZeiFirstBill(vData);
    if (bill == nullptr) return nullptr;
    // Picks whose descriptors describe the buyer. A bill on the account named by BilDscAccount
    // uses the bill's own descriptors; otherwise the sub account's are used if the option is on
    // and the bill has one; otherwise the account's. The options are read anew on each call, and
    // the array stays the document's.
    const TEinvOptions options = TEinvOptions::Create(Transaction());
    if (ZeiInt64(bill, "AccID") == options.BilDscAccount) return ZeiArray(bill, "BildDscData");
    if (options.UseSbaDescriptor && ZeiInt64(bill, "SbaID") != 0) return ZeiArray(bill, "SemdDscData");
    return ZeiArray(bill, "AemdDscData");
}

const TDON_Array* TZatcaEInvoice::BilDSC(const TDON_Object& vData) {
    const TDON_Object* bill = ZeiFirstBill(vData);
    return bill != nullptr ? ZeiArray(bill, "BildDscData") : nullptr;
}

// A full rehearsal: it checks both parties and the referenced bills, then generates the document
// from a made-up row. No e-invoice row is created here, so a bill that fails takes no number.
bool TZatcaEInvoice::DoCheckEInvoice(const TDON_Object& vData) {
    const TDON_Array* buyer = SrcDSC(vData);
    const TDON_Array* bills = ZeiArray(&vData, "bills");
    if (bills == nullptr || bills->Count() == 0) {
        (void)prmClasses::LogErr(std::string("NoBills"));
        return false;
    }
    if (!CheckSupplier() || !CheckCustomer(buyer)) return false;
    // A debit or credit note refers to its bills by their e-invoice numbers, which
    // DoGenerateEInvoice hands to the invoice. One bill without a number refuses the whole note.
    if (ZeiBoolean(&vData, "IsDebitNote") || ZeiBoolean(&vData, "IsCreditNote"))
        for (const TDON_Value* bill : *bills)
            if (rtl::Trim(stcZatcaEInvoice::JsonText(bill, "EinvNumber")).empty()) {
                (void)prmClasses::LogErr("BilNotSigned[%d]", {ZeiInt64(bill, "ID")});
                return false;
            }
    // Set inside the callback alone, so it stays false when the callback leaves early or is not
    // run.
    bool result = false;
    Session().WithZatcaProduction(UUID(), [&](const TDON_Object& Credentials) {
        // Takes the place of the stored row, giving the generator a counter, UUID, code, number
        // and date to write. It is dropped when the callback ends.
        TEInvoicesRec provisional;
        provisional.ID = 1;
        provisional.UUID = ZeiNewUUID();
        provisional.Code = "1xx1";
        provisional.Number = "Inv001xx1";
        provisional.CreateDate = rtl::Now();
        std::unique_ptr<TZatcaInvoice> invoice = DoGenerateEInvoice(vData, Credentials, provisional);
        if (invoice == nullptr) return;
        const std::string xml = invoice->Writer()->Generate();
        // Keeps the faulty document in the work folder for looking up what the logged errors refer
        // to.
        if (!invoice->Writer()->Errors().empty()) {
            stcEInvoice::WriteWorkFile(EinvWorkPath(), "error.xml", xml);
            (void)prmClasses::LogErr(invoice->Writer()->Errors());
            return;
        }
        result = true;
    });
    return result;
}

bool TZatcaEInvoice::DoCreateEInvRecord(const TDON_Object& vData, TEInvoicesRec& vRec) {
    const Int64 refID = ZeiInt64(&vData, "ID");
    const Integer refMun = ZeiInteger32(ZeiInt64(&vData, "Muniment"));
    // A bill has at most one row in use: an existing one is taken over and a new one is made just
    // when none is found.
    if (ZeiFindRow(Transaction(), refID, refMun, vRec)) {
        if (vRec.Validate) {
            (void)prmClasses::LogErr(std::string("Bill Is Validate"));
            return false;
        }
        return true; // a retry: the earlier attempt's id, UUID, number, code and date
    }
    // The day comes from the server, not from this computer's clock.
    const TDateTime today = rtl::DateOf(Session().ServerDate());
    // A bill whose buyer has a tax number must get its row on its issue day: issued on 31 January
    // and first sent on 1 February, it is refused. Bills without a tax number skip this test, and
    // so do retries, which have returned above.
    if (!rtl::Trim(stcZatcaEInvoice::JsonText(&vData, "DscTaxNumber")).empty() &&
        rtl::DateOf(ZeiDate(&vData, "IssueDate")) != today) {
        (void)prmClasses::LogErr(std::string("Bill Date Error"));
        return false;
    }
    TstcAgent* agent = stcClasses::stcAgent();
    if (agent == nullptr) return false;
    // Asked for after the checks, so a refused bill does not draw a code.
    const std::string code = Session().NewCodeID("EInvoices", "EinvCode");
    // The result of NewEInvoice is not used; reading the row back gives vRec its stored id, UUID
    // and number, and gives false when no row was stored.
    const PDataString branch = Params().Find("BranchCode");
    (void)agent->NewEInvoice(UUID(), code, branch.AsString(), refID, refMun,
                             ZeiDate(&vData, "CreateDate"));
    return ZeiFindRow(Transaction(), refID, refMun, vRec);
}

// Builds the invoice for both the rehearsal and production; the two differ in the credentials' use
// and in vEInv. Null means that the invoice is refused, and both callers test for it.
std::unique_ptr<TZatcaInvoice> TZatcaEInvoice::DoGenerateEInvoice(const TDON_Object& vData,
                                                                  const TDON_Object& vCredentials,
                                                                  const TEInvoicesRec& vEInv) {
    const TDON_Array* buyer = SrcDSC(vData);
    const TDON_Array* billDescriptors = BilDSC(vData);
    const TDON_Object* bill = ZeiFirstBill(vData);
    if (bill == nullptr) return nullptr;
    auto invoice = std::make_unique<TZatcaInvoice>();
    invoice->Certificate = stcZatcaEInvoice::JsonText(&vCredentials, "binarySecurityToken");
    invoice->PublicKey = stcZatcaEInvoice::JsonText(&vCredentials, "PublicKey");
    invoice->PrivateKey = stcZatcaEInvoice::JsonText(&vCredentials, "PrivateKey");
    // The row's id serves as the invoice counter, which is why the row has to exist before the
    // real document.
    invoice->ICV = ZeiInteger32(vEInv.ID);
    // The row's date and not the present time, so a retry states the same date as the first
    // attempt.
    invoice->Date = vEInv.CreateDate;
    invoice->Code = vEInv.Code;
    invoice->InvoiceUUID = vEInv.UUID;
    invoice->Number = vEInv.Number;
    // If both flags are set, the debit note wins.
    invoice->InvoiceType = ZeiBoolean(&vData, "IsDebitNote")    ? itDebitNote
                           : ZeiBoolean(&vData, "IsCreditNote") ? itCreditNote
                                                                : itInvoice;
    invoice->PIH = stcZatcaEInvoice::JsonText(&vData, "PIH");
    // The invoice's own id is not written into the document: a bill id past
    // 32 bits (the row keeps it whole) leaves it 0. The counter (ICV) is
    // written, so an EinvID past 32 bits refuses the invoice instead.
    const Int64 billID = ZeiInt64(&vData, "ID");
    invoice->ID = billID > 0 && billID <= std::numeric_limits<Integer>::max() ? static_cast<Integer>(billID) : 0;
    invoice->Muniment = ZeiInteger32(ZeiInt64(&vData, "Muniment"));
    // The array needs no null test: ZeiFirstBill above has already found a bill in it.
    for (const TDON_Value* each : *ZeiArray(&vData, "bills"))
        invoice->AddRefNumber(rtl::Trim(stcZatcaEInvoice::JsonText(each, "EinvNumber")));

    const auto param = [&](const char* vKey) {
        const PDataString value = Params().Find(vKey);
        return value.AsString();
    };
    TECompany& supplier = invoice->Supplier;
    supplier.GetData("CRN") = param("CommercialNumber");
    supplier.GetData("TaxNumber") = param("TaxNumber");
    supplier.GetData("CompanyName") = param("CompanyName");
    supplier.GetData("RegistrationName") = param("CompanyName");
    // These keys have the same names among the driver's parameters and in the supplier's data, so
    // one list serves for both sides.
    for (const char* key :
         {"Street", "BuildingNumber", "PlotIdentification", "CitySubdivision", "City", "PostalZone", "CountrySubentity"})
        supplier.GetData(key) = param(key);

    // Each descriptor's code becomes the key of the buyer's data. Descriptors without a code are
    // left out, and of two with the same code the later one wins.
    if (buyer != nullptr)
        for (const TDON_Value* element : *buyer) {
            const std::string code = stcZatcaEInvoice::JsonText(element, "DscdDscCode");
            if (!code.empty()) invoice->Customer.GetData(code) = stcZatcaEInvoice::JsonText(element, "DscdText");
        }
    if (billDescriptors != nullptr)
        invoice->PONumber = LookupDescriptor(billDescriptors, "PONumber", "DscdDscCode", "DscdText");
    // Written after the descriptors, so a descriptor with the code "Element" or "AccName" cannot
    // replace the account's own values.
    invoice->Customer.GetData("Element") = std::to_string(ZeiInt64(bill, "AccID"));
    invoice->Customer.GetData("AccName") = stcZatcaEInvoice::JsonText(bill, "AccName");
    invoice->Currency.Code = stcZatcaEInvoice::JsonText(bill, "CurCode");
    invoice->Currency.Name = stcZatcaEInvoice::JsonText(bill, "CurName");
    invoice->Currency.Equ = ZeiMoney(bill, "CurEqu").ToDouble();
    // Stays a copy of the bill's currency when there is no accounting agent to give the base
    // currency.
    invoice->LocalCurrency = invoice->Currency;
    if (TAccAgent* accounting = vqaClasses::AccAgent()) {
        const TCurrencyInfo& base = accounting->BaseCur();
        invoice->LocalCurrency.Code = base.Code;
        invoice->LocalCurrency.Name = base.Name;
        // A base currency stored with a rate of 0 counts as 1.
        invoice->LocalCurrency.Equ = base.Equ != 0 ? base.Equ : 1;
        // A bill stored without a currency is in the base currency.
        if (invoice->Currency.Code.empty()) invoice->Currency = invoice->LocalCurrency;
    }

    const TMatClassesItems classes(&Transaction());
    Integer number = 0;
    // The bill's own discount: the lines' shares (with tax) gathered by tax
    // category, stated as document-level allowances.
    std::vector<TEAllowance> allowances;
    // Lines are put together when code, name, exemption and rate all agree. Shares of 10 and 5 on
    // two lines of the same 15% tax make one allowance of 15; a share on a 0% line starts a
    // second. A zero share adds nothing, so a bill without a discount gets no allowance.
    const auto share = [&](const TEItem& vLine, Currency vTotal) {
        if (vTotal == Currency()) return;
        for (TEAllowance& allowance : allowances)
            if (allowance.TaxCode == vLine.TaxCode && allowance.TaxName == vLine.TaxName &&
                allowance.TaxExemption == vLine.TaxExemption && allowance.TaxRate == vLine.TaxRate) {
                allowance.Total += vTotal;
                return;
            }
        allowances.push_back({"discount", vLine.TaxCode, vLine.TaxName, vLine.TaxExemption, vLine.TaxRate, vTotal});
    };
    const TDON_Array* items = ZeiArray(&vData, "items");
    // What the books say the buyer owes: the document's "Due" where it
    // states it, else its lines' totals less their shares of its discount.
    Currency due;
    if (items != nullptr)
        for (const TDON_Value* element : *items) {
            ++number;
            // Signs are dropped from both amounts: a total of 115 with a discount share of 11.5
            // adds 103.5, and so does a total of -115.
            due += ZeiMoney(element, "Total").Abs() - ZeiMoney(element, "BilDiscount").Abs();
            // A bill's line states its tax: its net is what the bill taxed
            // (the total less that tax), and its share of the bill's discount
            // is a net amount the allowance takes with its tax.
            const bool taxGiven = element->FindItem("Tax") != nullptr;
            const Currency total = ZeiMoney(element, "Total");
            // With a stated tax, a total of 115 and a tax of 15 pass a net of 100 to AddNet.
            // Without one, Add gets the total as it stands.
            TEItem* line =
                taxGiven ? invoice->AddNet(stcZatcaEInvoice::JsonText(element, "MatCode"),
                                           stcZatcaEInvoice::JsonText(element, "MatName"),
                                           stcZatcaEInvoice::JsonText(element, "UntName"), ZeiMoney(element, "Qnt"),
                                           ZeiMoney(element, "Discount"), ZeiMoney(element, "TaxRate"),
                                           total.Abs() - ZeiMoney(element, "Tax").Abs())
                         : invoice->Add(stcZatcaEInvoice::JsonText(element, "MatCode"),
                                        stcZatcaEInvoice::JsonText(element, "MatName"),
                                        stcZatcaEInvoice::JsonText(element, "UntName"), ZeiMoney(element, "Qnt"),
                                        ZeiMoney(element, "Discount"), ZeiMoney(element, "TaxRate"), total);
            Currency billDiscount = ZeiMoney(element, "BilDiscount").Abs();
            // Brings a net share up to an amount with tax, which is what the allowances gather: 10
            // at 15% becomes 11.5. Without a stated tax the share is taken as it is.
            if (taxGiven) billDiscount += stcClasses::PercentOf(billDiscount, ZeiMoney(element, "TaxRate").Abs());
            const TDON_Array* taxes = ZeiArray(element, "Taxes");
            // A line without tax details keeps the tax fields it was created with, and its share
            // is grouped by those.
            if (taxes == nullptr || taxes->Count() == 0) {
                share(*line, billDiscount);
                continue;
            }
            const TDON_Value* first = taxes->Item(0);
            const Int64 taxID = ZeiInt64(first, "ID");
            // The range is tested before narrowing, so a large id cannot wrap round to that of
            // another tax. A missing id reads as 0 and ends as an unknown tax.
            const TMatTaxesItem* tax = taxID > 0 && taxID <= std::numeric_limits<Integer>::max()
                                           ? classes.Taxes().GetMatTaxes(static_cast<Integer>(taxID))
                                           : nullptr;
            if (tax == nullptr) {
                // No code, name or exemption to send: the invoice is refused.
                (void)prmClasses::LogErr("Unknown tax [%d] on line %d (%s)",
                                         {taxID, number, stcZatcaEInvoice::JsonText(element, "MatName")});
                // One such line refuses the whole invoice. In the rehearsal this happens before a
                // row is created.
                return nullptr;
            }
            // The tax fields must be final before share is called below, since share groups by
            // them; an earlier call would put the discount under the wrong tax.
            line->TaxRate = ZeiMoney(first, "Rate").Abs();
            line->TaxCode = tax->TaxCode();
            line->TaxName = tax->TaxName();
            line->TaxExemption = tax->TaxExemption();
            share(*line, billDiscount);
        }
    // Added once all lines are in, when each group's total is complete.
    for (const TEAllowance& allowance : allowances)
        invoice->AddAllowance(allowance.Reason, allowance.TaxCode, allowance.TaxName, allowance.TaxExemption,
                              allowance.TaxRate, allowance.Total);
    // The presence of "Due" decides, not its value: a stated 0 is kept and not replaced by the
    // sum.
    invoice->SetDue(vData.FindItem("Due") != nullptr ? ZeiMoney(&vData, "Due").Abs() : due);
    return invoice;
}

// Generates the document again, this time from the stored row, sends it and writes the outcome.
// aDone turns true just when the portal accepts; the other ways out leave it as it was.
void TZatcaEInvoice::DoProdEInvoice(const TDON_Object& vData, const TEInvoicesRec& vEInv, bool& aDone) {
    Session().WithZatcaProduction(UUID(), [&](const TDON_Object& Credentials) {
        std::unique_ptr<TZatcaInvoice> invoice = DoGenerateEInvoice(vData, Credentials, vEInv);
        if (invoice == nullptr) {
            (void)prmClasses::LogErr(prmLangs::_("stocks->msgInvalidInvoice"));
            return;
        }
        TEInvoiceSAWriter* writer = invoice->Writer();
        const std::string xml = writer->Generate();
        const std::string folder = EinvWorkPath();
        // Warnings stop the sending as errors do; the errors are the text logged when there are
        // both. The document and the messages go side by side into the work folder.
        if (!writer->Errors().empty() || !writer->Warnings().empty()) {
            const std::string text = !writer->Errors().empty() ? writer->Errors() : writer->Warnings();
            stcEInvoice::WriteWorkFile(folder, "error.xml", xml);
            stcEInvoice::WriteWorkFile(folder, "error.log", text);
            (void)prmClasses::LogErr(text);
            return;
        }
        const std::string taxNumber = invoice->Supplier.GetTaxNumber();
        // Written before sending, so the document is on disk even if the portal cannot be reached.
        // An invoice of 31 January 2026, 14:25:05 gets a name with "_20260131T142505_" between tax
        // number and invoice number; "nn" stands for minutes, as "mm" is the month.
        stcEInvoice::WriteWorkFile(
            folder,
            stcEInvoice::SafeFileName(taxNumber) + "_" + rtl::FormatDateTime("yyyymmdd", invoice->Date) + "T" +
                rtl::FormatDateTime("hhnnss", invoice->Date) +
                "_" + stcEInvoice::SafeFileName(invoice->Number) + ".xml",
            xml);
        // The same hash goes into the request and into the row, so the row matches what the portal
        // was sent.
        const std::string hash = writer->Hash();
        const std::unique_ptr<TDON_Object> request = stcZatcaEInvoice::MakeRequest(Credentials, *invoice, hash, xml);
        const Int64 billID = ZeiInt64(&vData, "ID");
        const Integer kindID = ZeiInteger32(ZeiInt64(&vData, "Muniment"));
        TstcBaseBillMuniment* kind = MunItem();
        const std::string seed = kind != nullptr ? kind->SeedName() : std::string();
        // The row is written back from here, once a reply has come. rec names the row by its id
        // and carries the values of the document just sent, not of a newly built one.
        Reporting(*request, false, [&](const TDON_Value& Reply) {
            TEInvoicesRec rec;
            rec.ID = vEInv.ID;
            rec.TaxNumber = taxNumber;
            rec.RefNumbers = invoice->RefNumbersText();
            rec.IsStandard = invoice->Standard();
            rec.PIH = invoice->PIH;
            rec.Hash = hash;
            rec.RefElement = invoice->Customer.GetElement();
            // The row states what its document states, as its QR does (tags 5
            // and 4): the VAT total and the amount payable, to two decimals,
            // not the four-decimal sums they are worked out from.
            rec.RefTax = prmEInvoices::Round2(invoice->Tax);
            rec.RefTotal = invoice->PayAmount();
            rec.Barcode = writer->Barcode();
            rec.Invoice = xml;
            // A cleared invoice comes back as Base64 text; the row gets the decoded bytes. Without
            // this member the field stays empty.
            if (const std::string cleared = stcZatcaEInvoice::JsonText(&Reply, "clearedInvoice"); !cleared.empty()) {
                const TBytes bytes = rtl::Base64Decode(cleared);
                rec.ClearedInvoice.assign(bytes.begin(), bytes.end());
            }
            // Set before the reply is judged, yet without effect on a refusal: rec is local, and
            // it reaches the database past the Accepted test below.
            rec.Validate = true;
            rec.Reported = true;
            const std::string replyText = kvDON::JsonSaveString(&Reply, {sroCompact});
            if (!stcZatcaEInvoice::Accepted(Reply)) {
                // A refusal is logged with the full reply and leaves the row unvalidated, so the
                // next attempt takes up the same row, number and counter.
                Session().AppLogs("EInvoice", seed, "Report.Error", billID, kindID, {}, replyText);
                return;
            }
            // An accepted reply may carry just one of the two statuses; the clearance status is
            // taken when there is no reporting status.
            rec.Status = stcZatcaEInvoice::JsonText(&Reply, "reportingStatus");
            if (rec.Status.empty()) rec.Status = stcZatcaEInvoice::JsonText(&Reply, "clearanceStatus");
            if (TstcAgent* agent = stcClasses::stcAgent()) (void)agent->UpdateEInvoiceStatus(rec);
            Session().AppLogs("EInvoice", seed, "Reported", billID, kindID, {}, replyText);
            aDone = true;
        });
    });
}

// Unpacks the members that MakeRequest packed and uploads them. A failure leaves as an exception,
// so a caller that gets a result has a reply to judge.
void TZatcaEInvoice::DoReporting(const TDON_Object& vData, std::unique_ptr<TDON_Value>& vResult, bool vCheck) {
    TZatcaPortal portal = 0;
    const std::string portalText = rtl::Trim(stcZatcaEInvoice::JsonText(&vData, "Portal"));
    // A request without "Portal" uses portal 0.
    if (!portalText.empty()) portal = static_cast<TZatcaPortal>(ZeiInt64(&vData, "Portal"));
    const TZatcaAPI api(portal);
    vResult = api.Upload(stcZatcaEInvoice::JsonText(&vData, "binarySecurityToken"), stcZatcaEInvoice::JsonText(&vData, "secret"),
                         stcZatcaEInvoice::JsonText(&vData, "UUID"), stcZatcaEInvoice::JsonText(&vData, "Hash"), stcZatcaEInvoice::JsonText(&vData, "Data"),
                         ZeiBoolean(&vData, "Standard"), vCheck);
    // A portal that could not be reached, or answered no JSON object, is a
    // failure of the sending: it reaches the caller as {"error": ...}.
    if (vResult == nullptr) throw EprmException("The portal's answer is no JSON object");
    // Tested after the null check above, since it looks into the result. The member's text becomes
    // the message of the exception.
    if (const TDON_Value* failure = vResult->FindItem("Exception")) throw EprmException(failure->ToString());
}
