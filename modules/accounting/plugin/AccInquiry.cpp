#include "modules/accounting/plugin/AccInquiry.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/forms/vqaDBForms.h"
#include "modules/accounting/agent/vqaUtils.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesEvents.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsMoney.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkKeys.h"

#include <initializer_list>
#include <tuple>

namespace {

constexpr Integer cInqGridWidth = 300;
constexpr Integer cInqDscWidth = 260;
constexpr Integer cInqGridHeight = 130;
constexpr Integer cInqRowHeight = 28;
// The virtual-key number of F5.
constexpr Word cInqF5 = 0x74;

void inqAmount(TprmNumberEdit& vEdit, TWinControl* vParent, const char* vName, const char* vLabel, Integer vTop) {
    vEdit.SetName(vName);
    vEdit.SetParent(vParent);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(vqaPlace::LabelWidth);
    vEdit.SetLabelText(vLabel);
    vEdit.SetReadOnly(true);
    vEdit.SetTabStop(false);
    vEdit.SetBounds(4, vTop, cInqGridWidth - 4, 24);
}

} // namespace

Currency AccInquiry::AvailableBalance(const TBalance& vBalance) {
    return vBalance.Debit + vBalance.HoldCredit - vBalance.Credit - vBalance.HoldDebit;
}

TAccInquiryForm::TAccInquiryForm()
    : FCurrGrid(rtl::New<TprmDrawGrid>()), FAccDescriptorsGrid(rtl::New<TaccDescriptorsGrid>()),
      CurrGrid(*FCurrGrid), AccDescriptorsGrid(*FAccDescriptorsGrid) {
    SetName("AccInquiryForm");
    SetCaption(std::string(AccInquiry::Caption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());

    Integer top = 4;
    AccEdit.SetName("AccEdit");
    AccEdit.SetParent(this);
    AccEdit.SetLabelStyle(elsLabel);
    AccEdit.SetLabelWidth(vqaPlace::LabelWidth);
    AccEdit.SetLabelText("الحساب");
    AccEdit.SetLeach(lchChilds);
    AccEdit.SetBounds(4, top, cInqGridWidth - 4, 24);
    top += cInqRowHeight;
    for (auto [edit, name, label] : {std::tuple{&DebitEdit, "DebitEdit", "مدين"},
                                     std::tuple{&CreditEdit, "CreditEdit", "دائن"},
                                     std::tuple{&HoldDebit, "HoldDebit", "مدين معلق"},
                                     std::tuple{&HoldCredit, "HoldCredit", "دائن معلق"}}) {
        inqAmount(*edit, this, name, label, top);
        top += cInqRowHeight;
    }
    BalanceLbl.SetName("BalanceLbl");
    BalanceLbl.SetParent(this);
    BalanceLbl.SetBounds(4 + vqaPlace::LabelWidth, top, cInqGridWidth - 8 - vqaPlace::LabelWidth, 22);
    BalanceLbl.SetAutoSize(false);
    BalanceLbl.Font().SetStyle({fsBold});
    BalanceLbl.SetVisible(false);
    top += cInqRowHeight;

    CurrGrid.SetName("CurrGrid");
    CurrGrid.SetParent(this);
    CurrGrid.SetReadOnly(true);
    CurrGrid.SetRowSelect(true);
    CurrGrid.SetBounds(0, top, cInqGridWidth, cInqGridHeight);
    CurNameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&CurrGrid, "CurNameCol", "العملات", 120, "CurName");
    CurEquCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&CurrGrid, "CurEquCol", "التحويل", 70, "CurEqu");
    CurValueCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&CurrGrid, "CurValueCol", "الرصيد", 100, "CurValue");
    CurrGrid.OnRowChanged = [this](TprmCustomGrid*, Integer, Integer NewRow) {
        if (NewRow >= 0 && NewRow < CurrGrid.RowCount())
            ShowCurBalance(static_cast<Integer>(CurrGrid.Columns()->GetForceRows(NewRow)->Tag()));
    };
    top += cInqGridHeight + 2;
    CurBalanceLbl.SetName("CurBalanceLbl");
    CurBalanceLbl.SetParent(this);
    CurBalanceLbl.SetBounds(4, top, cInqGridWidth - 8, 22);
    CurBalanceLbl.SetAutoSize(false);
    CurBalanceLbl.Font().SetStyle({fsBold});
    CurBalanceLbl.SetVisible(false);
    top += cInqRowHeight;

    vqeScreensLayout::PlaceButton(prmButton1, this, "prmButton1", "ارسال SHIFT+ENTER", {4, top, 124, top + 26});
    prmButton1.OnClick = [this] { Send(); };
    vqeScreensLayout::PlaceButton(AccInqRefereshBtn, this, "AccInqRefereshBtn", "تحديث F5", {130, top, 220, top + 26});
    AccInqRefereshBtn.OnClick = [this] { Refresh(); };
    vqeScreensLayout::PlaceButton(MoreBtn, this, "MoreBtn", ">>", {222, top, cInqGridWidth - 4, top + 26});
    MoreBtn.OnClick = [this] { SetStateMore(!FStateMore); };
    top += 30;

    AccDescriptorsGrid.SetName("AccDescriptorsGrid");
    AccDescriptorsGrid.SetParent(this);
    AccDescriptorsGrid.SetReadOnly(true);
    AccDescriptorsGrid.SetBounds(cInqGridWidth + 2, 4, cInqDscWidth, top - 8);
    AccDescriptorsGrid.SetVisible(false);
    SetClientSize(cInqGridWidth + 2, top);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());

    AccEdit.OnDataChanged = [this] { SetAccID(static_cast<Integer>(AccEdit.Data())); };
}

TAccInquiryForm::~TAccInquiryForm() {
    BeforeDestruction();
    AccEdit.OnDataChanged = nullptr;
    CurrGrid.OnRowChanged = nullptr;
    vqaPlace::Detach({&AccEdit, &DebitEdit, &CreditEdit, &HoldDebit, &HoldCredit, &BalanceLbl, &CurrGrid,
                      &CurBalanceLbl, &AccDescriptorsGrid, &prmButton1, &AccInqRefereshBtn, &MoreBtn});
}

void TAccInquiryForm::DoParamsUpdated() {
    TvqrForm::DoParamsUpdated();
    TvqeSession* session = GetSession();
    if (session == nullptr || session->LoginUser() == nullptr) return;
    TvqeUserOptions& options = session->UserOptions();
    SetStateMore(options.GetAsBoolean(AccInquiry::OptMore));
    const Integer left = options.GetAsIntegerDef(AccInquiry::OptLeft, -1);
    const Integer top = options.GetAsIntegerDef(AccInquiry::OptTop, -1);
    if (left >= 0 && top >= 0) SetBounds(left, top, Width(), Height());
    const Integer account = options.GetAsInteger(AccInquiry::OptAccount);
    if (account != 0) {
        AccEdit.SetData(account);
        SetAccID(account);
    }
}

void TAccInquiryForm::DoClose(TCloseAction& Action) {
    TvqrForm::DoClose(Action);
    TvqeSession* session = GetSession();
    if (session == nullptr || session->LoginUser() == nullptr || !session->Connected()) return;
    TvqeUserOptions& options = session->UserOptions();
    options.SetAsInteger(AccInquiry::OptAccount, FAccID);
    options.SetAsBoolean(AccInquiry::OptMore, FStateMore);
    options.SetAsInteger(AccInquiry::OptLeft, Left());
    options.SetAsInteger(AccInquiry::OptTop, Top());
}

void TAccInquiryForm::SetAccID(Integer vID) {
    if (vID == FAccID) return;
    FAccID = vID;
    if (FAccID != 0) Refresh();
}

void TAccInquiryForm::SetStateMore(bool vValue) {
    FStateMore = vValue;
    LayoutMore();
    if (FStateMore && FAccID != 0) AccDescriptorsGrid.ReadData(FAccID, nullptr, nullptr);
}

void TAccInquiryForm::LayoutMore() {
    AccDescriptorsGrid.SetVisible(FStateMore);
    MoreBtn.SetCaption(FStateMore ? "<<" : ">>");
    const Integer width = FStateMore ? CurrGrid.Width() + AccDescriptorsGrid.Width() + 4 : CurrGrid.Width() + 2;
    const Integer delta = width - ClientWidth();
    if (delta == 0) return;
    SetClientSize(width, ClientHeight());
    // Right to left the panel's controls keep their distance from the right
    // edge, and the descriptors open on the left.
    if (BiDiMode() != bdRightToLeft) return;
    for (TControl* control : std::initializer_list<TControl*>{&AccEdit, &DebitEdit, &CreditEdit, &HoldDebit,
                                                              &HoldCredit, &BalanceLbl, &CurrGrid, &CurBalanceLbl,
                                                              &AccDescriptorsGrid, &prmButton1, &AccInqRefereshBtn,
                                                              &MoreBtn})
        control->SetBounds(control->Left() + delta, control->Top(), control->Width(), control->Height());
}

void TAccInquiryForm::Refresh() {
    TAccAgent* agent = vqaClasses::AccAgent();
    if (FAccID == 0 || agent == nullptr) return;
    agent->InitCurrencies(FCurrencies);
    if (FStateMore) AccDescriptorsGrid.ReadData(FAccID, nullptr, nullptr);

    const std::unique_ptr<TAccBuffer> buffer = vqaClasses::LookupAccBalance(*agent, FAccID);
    const TBalance balance = buffer != nullptr ? buffer->Balance() : TBalance();
    DebitEdit.SetAsCurrency(balance.Debit);
    CreditEdit.SetAsCurrency(balance.Credit);
    HoldDebit.SetAsCurrency(balance.HoldDebit);
    HoldCredit.SetAsCurrency(balance.HoldCredit);
    const Currency available = AccInquiry::AvailableBalance(balance);
    BalanceLbl.SetCaption(prmUtils::MoneyToStr(available.Abs()));
    BalanceLbl.Font().SetColor(vqaUtils::BalanceColor(available));
    BalanceLbl.SetVisible(available != Currency());

    const TAccCurBalanceArr balances = vqaClasses::LookupAccCurBalances(*agent, FAccID, FCurrencies);
    Integer first = 0;
    {
        prmGrids::TUpdateScope<TprmColumns> update(*CurrGrid.Columns());
        CurrGrid.Clear();
        Integer row = 0;
        for (const TCurInf& currency : FCurrencies) {
            if (currency.Name.empty()) continue;
            if (first == 0) first = currency.ID;
            CurrGrid.SetActiveRow(row);
            CurNameCol->SetAsString(currency.Name);
            CurEquCol->SetAsString(rtl::FloatToStr(currency.Equ));
            const auto index = static_cast<size_t>(currency.ID);
            if (index < balances.size() && balances[index].Hit != 0)
                CurValueCol->SetAsString(prmUtils::MoneyToStr(balances[index].CurBalance.GetValue()));
            CurrGrid.Columns()->GetForceRows(row)->SetTag(currency.ID);
            ++row;
        }
    }
    if (CurrGrid.RowCount() > 0) CurrGrid.SetActiveRow(0);
    ShowCurBalance(first);
}

void TAccInquiryForm::ShowCurBalance(Integer vCur) {
    TAccAgent* agent = vqaClasses::AccAgent();
    TkvcSQLTransaction* transaction = GetTransaction();
    Currency value;
    if (FAccID != 0 && vCur != 0 && agent != nullptr && transaction != nullptr) {
        const auto params = prmClasses::MakeParams();
        params->GetParam("AccountsArr")->SetAsString(rtl::Format("{%d}", {FAccID}));
        params->GetParam("ReportCur")->SetAsInteger(vCur);
        const TvqaGather gather = vqaClasses::GatherAccBalancesSQL(*agent, params);
        prmDBSQLHelper::Reading(*transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*transaction);
            for (bool row = command->Execute(true); row && !command->Done(); row = command->Next())
                value = value + kvFields::ReadAsCurrency(command->Field("ExnDebit")) -
                        kvFields::ReadAsCurrency(command->Field("ExnCredit"));
        });
    }
    const auto index = static_cast<size_t>(vCur);
    if (value == Currency() || index >= FCurrencies.size()) {
        CurBalanceLbl.SetVisible(false);
        return;
    }
    const TCurInf& currency = FCurrencies[index];
    CurBalanceLbl.SetCaption(currency.Name + ": " + prmUtils::MoneyToStr(value.Abs()) +
                             rtl::Format(" [%s]", {currency.Code}));
    CurBalanceLbl.Font().SetColor(vqaUtils::BalanceColor(value));
    CurBalanceLbl.SetVisible(true);
}

void TAccInquiryForm::Send() {
    if (FAccID == 0) return;
    prmEngines::Eventer()->Process(std::string(vqaDBForms::EventInsertAccount), {"ID", "Name", "Value"},
                                   {TValue::From(FAccID), TValue::From(AccEdit.Text()),
                                    TValue::From(DebitEdit.AsCurrency() - CreditEdit.AsCurrency())});
    if (AccEdit.Visible() && AccEdit.Enabled() && Visible()) AccEdit.SetFocus();
}

void TAccInquiryForm::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == tkKeys::VkReturn && Shift == TShiftState{ssShift}) {
        Send();
        Key = 0;
        return;
    }
    if (Key == tkKeys::VkEscape && Shift.Empty()) {
        Close();
        Key = 0;
        return;
    }
    if (Key == cInqF5 && Shift.Empty()) {
        Refresh();
        Key = 0;
        return;
    }
    TvqrForm::KeyDown(Key, Shift);
}
