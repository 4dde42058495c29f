/*
 * Ties each look-up to its table and columns in its constructor and fills the two kind boxes when
 * their runtime items are created. The inherited controls do the querying and selecting; only the
 * till look-up extends the query itself.
 */
#include "modules/datasync/dasDBCtrls.h"

#include "modules/datasync/dasClasses.h"
#include "modules/pos/vqposSyncClasses.h"

#include "framework/sql/prmSQL.h"

namespace {

template <typename TEdit>
void dasdbcTable(TEdit& vEdit, const char* vTable, const char* vKey, const char* vName, const char* vCode = "") {
    vEdit.SetTableName(vTable);
    vEdit.KeyField = vKey;
    vEdit.NameField = vName;
    vEdit.CodeField = vCode;
}

} // namespace

TTrvPosesEdit::TTrvPosesEdit() {
    dasdbcTable(*this, "TrvPoses", "ShpID", "ShpName");
}

TTrvPointsEdit::TTrvPointsEdit() {
    // ShpName, the code column, belongs to TrvPoses, so this look-up works only with the join that
    // DoGatherSQL adds.
    dasdbcTable(*this, "TrvPoints", "ShptID", "ShptName", "ShpName");
}

void TTrvPointsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    // A left join keeps tills whose ShptPos matches no point; an inner join would drop them from
    // the list.
    vGather.RegisterJoin("left join \"TrvPoses\" on \"ShpID\" = \"ShptPos\"");
    vGather.RegisterOrder({TSQLName("ShpName"), TSQLName("ShptName")}, false);
}

TvqePosesEdit::TvqePosesEdit() {
    dasdbcTable(*this, "VqePoses", "VqposID", "VqposName", "VqposCode");
    ParentField = "VqposParent";
}

TvqePosBooksEdit::TvqePosBooksEdit() {
    SetLeach(lchRoot);
}

void TTrvKindsBox::DoCreateRuntimeItems() {
    TprmDBNameComboBox::DoCreateRuntimeItems();
    (void)Items()->Add(std::string(), std::string(), 0);
    (void)Items()->Add(dasClasses::trvKindStr(dasClasses::knNone), std::string(), dasClasses::knNone);
    using namespace dasClasses;
    for (const Integer kind : {knSale, knRetSale, knBuy, knRetBuy, knTrans, knReceive, knPay, knSpend, knSaleOrder,
                               knBuyOrder, knOut, knIn})
        (void)Items()->Add(trvKindStr(kind), std::string(), kind);
}

void TvqposMunimentsBox::DoCreateRuntimeItems() {
    TprmDBNameComboBox::DoCreateRuntimeItems();
    (void)Items()->Add(std::string(), std::string(), 0);
    // Unlike the default document list in TUserOptionsForm, this one leaves out munDeliver.
    for (const Integer kind : {vqposSyncClasses::munSale, vqposSyncClasses::munRetSale, vqposSyncClasses::munBuy,
                               vqposSyncClasses::munRetBuy})
        (void)Items()->Add(vqposSyncClasses::MunCaption(kind), std::string(), kind);
}
