// Part of the unit vqaClasses: the account and sub-account caches, the
// final-account tree, the information panels and the loyalty points.

#include "modules/accounting/agent/vqaClassesBuffers.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/params/pmpClassesParams.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <charconv>

namespace {

// Loads accounts and sub-accounts from the database into in-memory caches, puts debit and credit
// sums on them, rolls those sums up along parent or final-account links, and turns database JSON
// into the items of information panels. DoLoadBuffers has to run before FillBalances, since a
// balance row whose id is not cached is dropped; ComputeDepth and ComputeFinals then work on what
// is cached. Filters come from the cache's own Params(), and statements run on its Transaction(),
// without which nothing is loaded. The panels do not use the caches: they ask the agent's session
// for one JSON object per key. The loyalty point arithmetic at the end stands apart from both.
Currency bufMoney(const TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsCurrency(vCommand.Field(vName));
}

// Debit and credit of the row's pair "<prefix>Debit" / "<prefix>Credit".
TBalance bufPair(const TkvcSQLCommand& vCommand, const std::string& vPrefix) {
    return TBalance(bufMoney(vCommand, vPrefix + "Debit"), bufMoney(vCommand, vPrefix + "Credit"));
}

// The integers of a text such as "{3,4}" or "3, 4"; what does not read is left out.
std::vector<Integer> bufIntegers(const std::string& vText) {
    std::vector<Integer> ids;
    std::string number;
    // The added comma ends the last number, as a number is stored only when a character that
    // cannot belong to it arrives. "{3,4}" gives 3 at the comma and 4 at the brace; the extra
    // comma then finds an empty text and adds nothing.
    for (const char c : vText + ",") {
        if (c == '-' || (c >= '0' && c <= '9')) {
            number += c;
            continue;
        }
        Integer value = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        // The whole piece must read: "3-4" stops at the second sign and is dropped rather than
        // taken as 3, and a number too large for Integer is dropped by the error code.
        if (!number.empty() && error == std::errc() && end == number.data() + number.size()) ids.push_back(value);
        number.clear();
    }
    return ids;
}

// The books of a node's sub-tree summed from their children.
void bufSumChildren(TElmTreeNode* vNode) {
    auto* buffer = static_cast<TAccBuffer*>(vNode->Buffer());
    // A node without children keeps the balance loaded from its own row; the leaves are the source
    // of every sum above them.
    if (vNode->GetFirst() == nullptr) return;
    // Cleared before adding, so whatever the node held, such as sums FillBalances(true) already
    // added to it, is not counted twice. Repeating the roll-up gives the same result.
    buffer->Balances.Clear();
    for (TElmTreeNode* child = vNode->GetFirst(); child != nullptr; child = child->GetNext()) {
        // The child is summed before it is added, so a book inside a book brings its finished
        // total: leaves of 100 and 50 make 150 in the inner book, then 150 in the outer one.
        bufSumChildren(child);
        buffer->Balances.Inc(static_cast<TAccBuffer*>(child->Buffer())->Balances);
    }
}

// Gives each descendant the type of the top node, replacing a type of its own; vNode itself is
// left to the caller.
void bufSpreadType(TElmTreeNode* vNode, Integer vType) {
    for (TElmTreeNode* child = vNode->GetFirst(); child != nullptr; child = child->GetNext()) {
        static_cast<TAccBuffer*>(child->Buffer())->AccType = vType;
        bufSpreadType(child, vType);
    }
}

// Walks the final-account tree depth first and returns the total of vNode's children. No buffer's
// own balance is read here: a child without children hands vProc an empty balance, so amounts
// enter only through vProc, and without one there is nothing to add up.
TBalance bufSumFinals(TElmTreeNode* vNode, const TComputeFinalsProc& vProc) {
    TBalance total;
    for (TElmTreeNode* child = vNode->GetFirst(); child != nullptr; child = child->GetNext()) {
        // A book is left out together with everything below it.
        if (child->Buffer()->IsBook) continue;
        TBalance value = bufSumFinals(child, vProc);
        // Called after the child's own sub-tree is done and before its value joins the total.
        // Finals are therefore reported from the bottom up, and the top node, having no parent, is
        // not reported.
        if (vProc) vProc(vNode->Buffer()->ID, child->Buffer()->ID, value);
        total.Inc(value);
    }
    return total;
}

// May be nullptr, unlike vqaClasses::CurrentAccAgent(), which raises; the panels test for it and
// stay empty instead of failing.
TAccAgent* bufAgent() {
    return vqaClasses::AccAgent();
}

// The info function's JSON object of the key; nullptr when there is none.
std::unique_ptr<TDON_Value> bufInfoJson(const char* vFunction, const std::string& vKey) {
    TAccAgent* agent = bufAgent();
    TvqeSession* session = agent != nullptr ? agent->Session() : nullptr;
    if (session == nullptr || session->GetDB() == nullptr) return nullptr;
    std::string text;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        // The function name becomes part of the SQL text, so it must be a constant of the program,
        // as both callers pass; the key travels as a parameter.
        Command.SetSQLText(std::string("select ") + vFunction + "(?Key)");
        kvFields::WriteAsString(Command.Param("Key"), vKey);
        // A call without a row leaves the text empty, which ends as nullptr below. Errors of the
        // statement itself are outside the try block and reach the caller.
        if (Command.Execute(true) && !Command.Done()) text = kvFields::ReadAsString(Command.Fields()->Items(0));
    });
    if (rtl::Trim(text).empty()) return nullptr;
    try {
        std::unique_ptr<TDON_Value> value = kvDON::JsonParseValueString(text, {});
        // The callers cast the result to TDON_Object with a static_cast and rely on this test: an
        // array or a plain value must not leave here.
        if (dynamic_cast<TDON_Object*>(value.get()) == nullptr) return nullptr;
        return value;
    } catch (const Exception&) {
        return nullptr;
    }
}

// A missing name and a JSON null both read as empty text, so callers need no test of their own;
// bufAmount does the same with zero.
std::string bufText(const TDON_Object& vObject, std::string_view vName) {
    const TDON_Value* value = vObject.FindItem(vName);
    return value != nullptr && !value->GetIsNull() ? value->GetAsString() : std::string();
}

Currency bufAmount(const TDON_Object& vObject, std::string_view vName) {
    const TDON_Value* value = vObject.FindItem(vName);
    return value != nullptr && !value->GetIsNull() ? value->GetAsCurrency() : Currency();
}

// Tells a stored zero from no value, which bufAmount cannot: an account with a minimum balance of
// 0 still shows that limit.
bool bufHasValue(const TDON_Object& vObject, std::string_view vName) {
    const TDON_Value* value = vObject.FindItem(vName);
    return value != nullptr && !value->GetIsNull();
}

// The descriptors of the object's "DscData" the user may see, under their caption.
void bufDescriptors(const TDON_Object& vInfo, TInfoItems& vItems) {
    const auto* data = dynamic_cast<const TDON_Array*>(vInfo.FindItem("DscData"));
    // No "DscData" array means no caption either; with an array the caption appears even if the
    // privileges below hide every entry.
    if (data == nullptr) return;
    // Red 181, green 212, blue 244, as a TColor (blue in the high byte).
    vItems.RegisterCaption(prmLangs::_("Descriptors"), 181 | (212 << 8) | (244 << 16));
    TAccAgent* agent = bufAgent();
    const TvqeSession* session = agent != nullptr ? agent->Session() : nullptr;
    for (const TDON_Value* entry : *data) {
        const auto* item = dynamic_cast<const TDON_Object*>(entry);
        if (item == nullptr) continue;
        const std::string name = bufText(*item, "DscdDscName");
        // Each descriptor has its own privilege, named after it. Without a session none can be
        // checked, so none is shown.
        if (session == nullptr || !session->IsAllow("InfoWindow." + name)) continue;
        vItems.RegisterItem(name, bufText(*item, "DscdText"));
    }
}

} // namespace

// ---- TAccBuffer ----------------------------------------------------------------------------------

void TAccBuffer::LoadBalance(const TkvcSQLCommand& vCommand) {
    // Replaces the balances by those of the row. Columns that TAccBalanceParts left out of the
    // statement read as zero, so they overwrite earlier values too.
    TBalance& balance = Balances.Balance;
    balance.Init(bufMoney(vCommand, "Debit"), bufMoney(vCommand, "Credit"));
    balance.HoldDebit = bufMoney(vCommand, "HoldDebit");
    balance.HoldCredit = bufMoney(vCommand, "HoldCredit");
    Balances.OpenBalance = bufPair(vCommand, "Open");
    Balances.PriorBalance = bufPair(vCommand, "Prior");
    Balances.AfterBalance = bufPair(vCommand, "After");
    Balances.CurBalance = bufPair(vCommand, "Cur");
    Balances.RealCurrBalance = bufPair(vCommand, "Exn");
    Balances.LocalDiff = bufMoney(vCommand, "LocalDiff");
    Balances.MinDate = kvFields::ReadAsDateTime(vCommand.Field("ItmMinDate"));
    Balances.MaxDate = kvFields::ReadAsDateTime(vCommand.Field("ItmMaxDate"));
    // The calendar balances are stored by name through GetData, so the column and the data item
    // must keep the same name.
    for (const char* name :
         {"DayBalance", "MonthBalance", "YearBalance", "DayAltBalance", "MonthAltBalance", "YearAltBalance"})
        GetData(name)->SetAsCurrency(bufMoney(vCommand, name));
}

void TAccBuffer::IncBalance(const TkvcSQLCommand& vCommand) {
    // Adds a row to what is there, for an ancestor collecting the rows of its descendants. The
    // first and last dates and the calendar balances are not part of the addition and stay as they
    // were.
    TBalance& balance = Balances.Balance;
    balance.Inc(bufMoney(vCommand, "Debit"), bufMoney(vCommand, "Credit"));
    balance.HoldDebit += bufMoney(vCommand, "HoldDebit");
    balance.HoldCredit += bufMoney(vCommand, "HoldCredit");
    Balances.OpenBalance.Inc(bufPair(vCommand, "Open"));
    Balances.PriorBalance.Inc(bufPair(vCommand, "Prior"));
    Balances.AfterBalance.Inc(bufPair(vCommand, "After"));
    Balances.CurBalance.Inc(bufPair(vCommand, "Cur"));
    Balances.RealCurrBalance.Inc(bufPair(vCommand, "Exn"));
    Balances.LocalDiff += bufMoney(vCommand, "LocalDiff");
}

Integer TAccBuffer::GetAccType() const {
    // A type that is set wins. Otherwise the sign of the current balance decides: 250 gives 1,
    // -250 gives 2 and zero gives 0. The result is not stored here; ComputeDepth does that for the
    // top nodes.
    if (AccType != 0) return AccType;
    const Currency value = CurrentBalance().GetValue();
    if (value > Currency()) return 1;
    if (value < Currency()) return 2;
    return 0;
}

void TAccBuffer::Assign(const TElmBuffer& vSource) {
    TElmBuffer::Assign(vSource);
    const auto* source = dynamic_cast<const TAccBuffer*>(&vSource);
    // A source that is not an account buffer passes on only the common element fields; the account
    // fields here keep their values.
    if (source == nullptr) return;
    Region = source->Region;
    RgnName = source->RgnName;
    IsContact = source->IsContact;
    IsFinal = source->IsFinal;
    AccFinal = source->AccFinal;
    AccDealer = source->AccDealer;
    AccType = source->AccType;
    Balances = source->Balances;
}

// Columns are read by name from the row of GatherAccBuffersSQL, which joins in the image's
// "AttOID" and "AttName" and the region's "RgnName". A column renamed there must be renamed here.
void TAccBuffer::DoLoadInfo(const TkvcSQLCommand& vCommand) {
    Department = kvFields::ReadAsInteger(vCommand.Field("ElmDepartment"));
    ElmLevel = kvFields::ReadAsInteger(vCommand.Field("ElmLevel"));
    Location = kvFields::ReadAsString(vCommand.Field("ElmLocation"));
    ImageOID = kvFields::ReadAsString(vCommand.Field("AttOID"));
    ImageName = kvFields::ReadAsString(vCommand.Field("AttName"));
    IsContact = kvFields::ReadAsBoolean(vCommand.Field("AccIsContact"));
    IsFinal = kvFields::ReadAsBoolean(vCommand.Field("AccIsFinal"));
    AccFinal = kvFields::ReadAsInteger(vCommand.Field("AccFinal"));
    AccDealer = kvFields::ReadAsInteger(vCommand.Field("AccDealer"));
    AccType = kvFields::ReadAsInteger(vCommand.Field("AccType"));
    Region = kvFields::ReadAsInteger(vCommand.Field("AccRegion"));
    MinBalance = kvFields::ReadAsCurrency(vCommand.Field("AccMinBalance"));
    MaxBalance = kvFields::ReadAsCurrency(vCommand.Field("AccMaxBalance"));
    RgnName = kvFields::ReadAsString(vCommand.Field("RgnName"));
}

void TAccBuffer::DoClear() {
    IsFinal = false;
    AccFinal = 0;
    AccDealer = 0;
    AccType = 0;
    Balances = TAccBalances();
}

// ---- TAccBuffers ---------------------------------------------------------------------------------

TAccBuffer* TAccBuffers::Find(const Variant& vKey) const {
    Integer id = 0;
    try {
        id = vKey.AsInteger();
    } catch (const Exception&) {
        // A key that does not convert to an integer counts as not found, so look-ups with free
        // text do not raise.
        return nullptr;
    }
    return Find(id);
}

void TAccBuffers::DoGetDscGUIDs(std::vector<std::string>& vGuids) {
    TElmBuffers::DoGetDscGUIDs(vGuids);
    vGuids.push_back(vqaClasses::DscGuidAccounts);
}

void TAccBuffers::DoLoadBuffers() {
    TElmBuffers::DoLoadBuffers();
    // The address descriptors are forgotten with each load, so that the next Address() reads the
    // group again.
    FAddress.clear();
    FAddressRead = false;
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    TvqaGather gather = vqaClasses::GatherAccBuffersSQL(vqaClasses::CurrentAccAgent(), Params());
    // The place for a derived cache to extend the statement: it comes before CreateCommand, which
    // takes the gathered text and binds its parameters.
    DoGatherAccSQL(gather);
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*transaction);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        // Rows go through CreateAccBuffer so that a derived cache can hold its own buffer type;
        // CloneTo depends on the same call.
        std::unique_ptr<TAccBuffer> buffer = CreateAccBuffer();
        buffer->LoadInfo(*command);
        Add(std::move(buffer));
    }
}

void TAccBuffers::FillBalances(bool vBooks) {
    // Uses the default parts, so LoadBalance finds each column it reads. With vBooks the query
    // adds each row to the cached ancestors as well.
    vqaClasses::FillAccBalances(*this, vBooks, Params());
}

// Two passes in a fixed order: first the sums of the books, then the types, because a top node
// without a type takes it from the sign of its summed balance. Refresh comes first so that the
// tree matches the buffers now cached.
void TAccBuffers::ComputeDepth(bool vComputeType) {
    TTreeIndexer& tree = Indexer<TTreeIndexer>();
    tree.Refresh();
    for (TElmTreeNode* top = tree.GetFirst(); top != nullptr; top = top->GetNext())
        bufSumChildren(top);
    for (TElmTreeNode* top = tree.GetFirst(); top != nullptr; top = top->GetNext()) {
        auto* buffer = static_cast<TAccBuffer*>(top->Buffer());
        if (vComputeType) {
            // The type is fixed on the top node and handed to its whole tree, so a leaf with a
            // credit balance under a debit top still gets the top's type.
            buffer->AccType = buffer->GetAccType();
            bufSpreadType(top, buffer->AccType);
        }
        buffer->Level = 0;
    }
}

// Runs over the tree linked by AccFinal, not by the element's parent. Top nodes that are books are
// passed over; the totals returned are dropped, as vProc is what receives the results.
void TAccBuffers::ComputeFinals(const TComputeFinalsProc& vProc) {
    TAccFinalTreeIndexer& tree = Indexer<TAccFinalTreeIndexer>();
    tree.Refresh();
    for (TElmTreeNode* top = tree.GetFirst(); top != nullptr; top = top->GetNext())
        if (!top->Buffer()->IsBook) (void)bufSumFinals(top, vProc);
}

std::string TAccBuffers::FinalName() const {
    const TAccBuffer* current = Current();
    if (current == nullptr || current->AccFinal == 0) return {};
    // Only the cache is searched: a final account outside the current selection gives an empty
    // name.
    const TAccBuffer* final = Find(current->AccFinal);
    return final != nullptr ? final->CodeName() : std::string();
}

std::string TAccBuffers::RgnName() const {
    const TAccBuffer* current = Current();
    return current != nullptr ? current->RgnName : std::string();
}

const std::vector<Integer>& TAccBuffers::AddressDescriptors() {
    if (FAddressRead) return FAddress;
    // Set before the query, so an empty answer or a missing transaction is remembered as well, and
    // the database is not asked again until DoLoadBuffers resets the flag.
    FAddressRead = true;
    FAddress.clear();
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return FAddress;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"DcgItems\" from \"DscGroups\" where \"DcgID\" = fncastInt(fnRegRead('AccOptions', 0, "
        "'DcgAddress'))");
    if (command->Execute(true) && !command->Done())
        FAddress = bufIntegers(kvFields::ReadAsString(command->Fields()->Items(0)));
    return FAddress;
}

std::string TAccBuffers::Address() {
    const TAccBuffer* current = Current();
    // The order matters: AddressDescriptors() comes last, so it queries only when there is an
    // account to describe, and it fills the FAddress that the loop below reads.
    if (current == nullptr || FDscList == nullptr || AddressDescriptors().empty()) return {};
    auto json = std::make_unique<TDON_Object>(nullptr);
    for (const Integer descriptor : FAddress) {
        const TvqeDscItem* item = FDscList->Find(descriptor);
        if (item == nullptr) continue;
        const std::string value = GetDescriptors(current->ID, descriptor);
        if (!value.empty()) json->Add(item->DscName, value);
    }
    // An address with no filled descriptor is an empty text, not "{}", so a caller can test it
    // with empty().
    return json->Count() == 0 ? std::string() : kvDON::JsonSaveString(json.get(), {sroCompact});
}

void TAccBuffers::CloneTo(TAccBuffers* vTarget) const {
    if (vTarget == nullptr) throw EprmException("Target Buffers is nil");
    // The target is emptied before the source is read, so vTarget must be a different cache.
    vTarget->Clear();
    for (const auto& source : *this) {
        std::unique_ptr<TAccBuffer> buffer = vTarget->CreateAccBuffer();
        buffer->Assign(*source);
        vTarget->Add(std::move(buffer));
    }
}

// ---- TAccFinalTreeIndexer ---------------------------------------------------------------------------

Integer TAccFinalTreeIndexer::DoGetBufferParent(const TElmBuffer& vBuffer) const {
    // Makes the final account the parent in this tree; 0 makes the account a root.
    const auto* buffer = dynamic_cast<const TAccBuffer*>(&vBuffer);
    return buffer != nullptr ? buffer->AccFinal : 0;
}

void TAccFinalTreeIndexer::SetBufferLevel(TElmBuffer& vBuffer, Integer vLevel) {
    // The level is held in one byte: 300 is stored as 255, where a plain cast would wrap it to 44.
    if (auto* buffer = dynamic_cast<TAccBuffer*>(&vBuffer))
        buffer->FinalLevel = static_cast<uint8_t>(vLevel > 255 ? 255 : vLevel);
}

// ---- TSbaBuffers ------------------------------------------------------------------------------------

void TSbaBuffers::DoGetDscGUIDs(std::vector<std::string>& vGuids) {
    TElmBuffers::DoGetDscGUIDs(vGuids);
    vGuids.push_back("SubAccounts");
}

void TSbaBuffers::DoLoadBuffers() {
    TElmBuffers::DoLoadBuffers();
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    TAccAgent& agent = vqaClasses::CurrentAccAgent();
    TvqaGather gather("SubAccounts");
    for (const char* field : {"ElmID", "ElmName", "ElmCode", "ElmIsBook", "ElmParent", "ElmBarcode"})
        gather.RegisterField(TSQLName(field));
    // Keeps rows whose column is among the ids of one key. An empty text restricts nothing, while
    // "{}" is an empty array and matches nothing; a text that is not a list of integers raises an
    // error naming the key. The column is written into the SQL, so it has to be a constant.
    const auto among = [&](const char* vKey, const char* vColumn) {
        const IParamItem* item = Params()->ItemOfName(vKey);
        const std::string text = item != nullptr ? item->GetAsString() : std::string();
        if (rtl::Trim(text).empty()) return;
        gather.FilterCustom(TSQLText::Trusted("\"" + std::string(vColumn) + "\" = any(") +
                            gather.BindIntArray(vqaClasses::ReadIntArray(text, vKey)) + ")");
    };
    among("SubAccountsArr", "ElmID");
    among("DscSbaFilter", "ElmID");
    among("SbaAccountsArr", "SbaAccount");
    agent.FilterDepartments(gather, "ElmDepartment");
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*transaction);
    if (command->Execute(true)) LoadRows(*command);
}

void TSbaBuffers::FillBalances(bool vBooks) {
    TAccAgent& agent = vqaClasses::CurrentAccAgent();
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    TvqaGather gather("VouItems");
    // Registered first because the loop below reads the sub-account id by position, as Items(0).
    gather.RegisterFieldGroupBy(TSQLName("ItmSubAccount"));
    gather.RegisterField(TSQLName(TSQLText("sum(\"ItmDebit\") \"ItmDebit\"")));
    gather.RegisterField(TSQLName(TSQLText("sum(\"ItmCredit\") \"ItmCredit\"")));
    // The two joins serve the filters: "ElmDepartment" comes from "SubAccounts", and the voucher
    // columns ApplyVouItemsParams may test come from "viewVouchers".
    gather.RegisterJoin("left join \"SubAccounts\" on \"ElmID\" = \"ItmSubAccount\"");
    gather.RegisterJoin("left join \"viewVouchers\" on \"VouID\" = \"ItmMaster\"");
    agent.FilterDepartments(gather, "ElmDepartment");
    vqaClasses::ApplyVouItemsParams(agent, Params(), gather);
    prmClasses::LogTick("Fill Acc Balances", [&] {
        std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*transaction);
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            TsbaBuffer* buffer = Find(kvFields::ReadAsInteger(command->Fields()->Items(0)));
            if (buffer == nullptr) continue;
            const TBalance balance(bufMoney(*command, "ItmDebit"), bufMoney(*command, "ItmCredit"));
            buffer->Balance = balance;
            if (!vBooks) continue;
            // Bounds the climb by the number of cached buffers, so a loop in the parent links
            // cannot run forever. The test against buffer catches only a loop back to the start;
            // in A under B, B under C, C under B, a climb from A never meets A again and ends by
            // the count.
            Integer steps = Count();
            for (auto* parent = static_cast<TsbaBuffer*>(GetParent(buffer->ID));
                 parent != nullptr && parent != buffer && steps-- > 0;
                 parent = static_cast<TsbaBuffer*>(GetParent(parent->ID)))
                parent->Balance.Inc(balance);
        }
    });
}

// ---- the information panels ---------------------------------------------------------------------------

void TAccInfoProvider::DoFillInfo(const std::string& vKey, TManagedParams& /*vParams*/, TInfoItems& vItems) {
    const std::unique_ptr<TDON_Value> value = bufInfoJson("fnAccInfo", vKey);
    // No readable object leaves the panel without items, rather than with empty ones.
    if (value == nullptr) return;
    const auto& info = static_cast<const TDON_Object&>(*value);
    vItems.RegisterItem(prmLangs::_("Name"), bufText(info, "ElmName"));
    vItems.RegisterItem(prmLangs::_("Code"), bufText(info, "ElmCode"));
    vItems.RegisterItem(prmLangs::_("Parent"), bufText(info, "ElmPntName"));
    vItems.RegisterItem(prmLangs::_("Region"), bufText(info, "AccRegion"));
    if (bufHasValue(info, "AccMinBalance"))
        vItems.RegisterItem(prmLangs::_("MinBalance"), bufAmount(info, "AccMinBalance"), prmUtils::MoneyFormat);
    if (bufHasValue(info, "AccMaxBalance"))
        vItems.RegisterItem(prmLangs::_("MaxBalance"), bufAmount(info, "AccMaxBalance"), prmUtils::MoneyFormat);
    if (const std::string membership = bufText(info, "MshpName"); !membership.empty()) {
        vItems.RegisterItem(prmLangs::_("Membership"), membership);
        // Points left are those gained less those used: a debit of 120 and a credit of 45 show 75.
        vItems.RegisterItem(prmLangs::_("Points"), bufAmount(info, "PntdDebit") - bufAmount(info, "PntdCredit"),
                            prmUtils::MoneyFormat);
    }
    TAccAgent* agent = bufAgent();
    const TvqeSession* session = agent != nullptr ? agent->Session() : nullptr;
    const auto* currencies = dynamic_cast<const TDON_Array*>(info.FindItem("Currencies"));
    // The balance needs its own privilege; without it, neither the total nor the amounts per
    // currency appear, while the rest of the panel does.
    if (currencies != nullptr && session != nullptr && session->IsAllow(vqaClasses::sAccBalancesPrivilege)) {
        // The total is summed in a loop of its own so that it stands above the currencies. It adds
        // "ItmDebit" less "ItmCredit" over the entries, whereas each currency line shows its
        // "ItmCurDebit" less "ItmCurCredit".
        Currency balance;
        for (const TDON_Value* entry : *currencies)
            if (const auto* item = dynamic_cast<const TDON_Object*>(entry))
                balance += bufAmount(*item, "ItmDebit") - bufAmount(*item, "ItmCredit");
        vItems.RegisterItem(prmLangs::_("Balance"), balance, prmUtils::MoneyFormat);
        for (const TDON_Value* entry : *currencies)
            if (const auto* item = dynamic_cast<const TDON_Object*>(entry))
                vItems.RegisterItem(bufText(*item, "CurName"),
                                    bufAmount(*item, "ItmCurDebit") - bufAmount(*item, "ItmCurCredit"),
                                    prmUtils::MoneyFormat);
    }
    bufDescriptors(info, vItems);
}

void TSbaInfoProvider::DoFillInfo(const std::string& vKey, TManagedParams& /*vParams*/, TInfoItems& vItems) {
    const std::unique_ptr<TDON_Value> value = bufInfoJson("fnSbaInfo", vKey);
    if (value == nullptr) return;
    const auto& info = static_cast<const TDON_Object&>(*value);
    vItems.RegisterItem(prmLangs::_("Name"), bufText(info, "ElmName"));
    vItems.RegisterItem(prmLangs::_("Code"), bufText(info, "ElmCode"));
    vItems.RegisterItem(prmLangs::_("Parent"), bufText(info, "ElmPntName"));
    bufDescriptors(info, vItems);
}

// ---- loyalty points ------------------------------------------------------------------------------------

Currency TAccPointData::PointCurr() const {
    // Zero is the answer without a rate, which also keeps the division below from dividing by
    // zero.
    if (MshpPointDebit == Currency()) return Currency();
    // Both are exact ten-thousandths: the quotient in ten-thousandths, halves to even.
    const __int128 numerator = static_cast<__int128>(PointBalance().Raw()) * 10000;
    // Both raw values carry the factor 10000, which cancels in the division; the extra 10000 in
    // the numerator puts it back. 10 by 3 is 1000000000 / 30000 = 33333, read as 3.3333. The
    // product can exceed 64 bits, hence __int128.
    const __int128 divisor = MshpPointDebit.Raw();
    __int128 quotient = numerator / divisor;
    const __int128 remainder = numerator % divisor;
    const __int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
    const __int128 absDivisor = divisor < 0 ? -divisor : divisor;
    // The sign comes from the operands because a truncated quotient of 0 has none: -10000 / 15000
    // gives 0 with remainder -10000 and must round to -1.
    const bool negative = (numerator < 0) != (divisor < 0);
    // Division truncates towards zero, so rounding moves away from zero. At an exact half only an
    // odd quotient moves: 10000 / 20000 stays 0, while 30000 / 20000 goes from 1 to 2.
    if (twice > absDivisor || (twice == absDivisor && (quotient % 2) != 0)) quotient += negative ? -1 : 1;
    return Currency::FromRaw(static_cast<Int64>(quotient));
}

namespace vqaClasses {

void RegisterInfoProviders() {
    // The static's initialiser runs once, on the first call, so repeated calls do not add the
    // providers again.
    static const bool registered = [] {
        InfoProviders().Add(rtl::New<TAccInfoProvider>());
        InfoProviders().Add(rtl::New<TSbaInfoProvider>());
        return true;
    }();
    (void)registered;
}

} // namespace vqaClasses
