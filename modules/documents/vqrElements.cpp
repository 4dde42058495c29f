/*
 * Binds database column names to struct members for the documents records, so that the shared
 * record base can fill them without code for each table. Each Table() builds its description in a
 * function-local static on the first call and returns a reference to that same object afterwards;
 * the language makes this first construction thread-safe. The member pointers carry the field
 * types, so those types are stated once, in the header. The column names are plain strings that
 * the compiler does not check, so a renamed column has to be changed here by hand.
 */
#include "modules/documents/vqrElements.h"

using vqeElements::TRecordTable;

// One table per record: its table, whether its first column is its key,
// and (column, member) in column order.

const TRecordTable<TDocumentsRec>& TDocumentsRec::Table() {
    using R = TDocumentsRec;
    // The flag true makes "DocID" the key, so Create(transaction, 42) selects the row whose DocID
    // is 42. The key is found by place and not by name: a pair put ahead of ID would become the
    // key in its stead.
    static const TRecordTable<R> table{"Documents",
                                       true,
                                       {{"DocID", &R::ID},
                                        {"DocName", &R::Name},
                                        {"DocCode", &R::Code},
                                        {"DocMuniment", &R::Muniment},
                                        {"DocMunNumber", &R::MunNumber},
                                        {"DocType", &R::TypeFld},
                                        {"DocParent", &R::Parent},
                                        {"DocFullName", &R::FullName},
                                        {"DocExt", &R::Ext},
                                        {"DocCreateDate", &R::CreateDate},
                                        {"DocSession", &R::Session},
                                        {"DocVersion", &R::Version},
                                        {"DocElement", &R::Element},
                                        {"DocLevel", &R::Level},
                                        {"DocNote", &R::Note},
                                        {"DocxJournal", &R::xJournal},
                                        {"DocDepartment", &R::Department},
                                        {"DocTemplateName", &R::TemplateName}}};
    return table;
}

const TRecordTable<TArcVersionsRec>& TArcVersionsRec::Table() {
    using R = TArcVersionsRec;
    // The order of the pairs matters even in this short list, since AvrID is the key only by
    // standing first.
    static const TRecordTable<R> table{
        "ArcVersions", true, {{"AvrID", &R::ID}, {"AvrDate", &R::Date}, {"AvrSession", &R::Session}}};
    return table;
}

const TRecordTable<TDocTemplatesRec>& TDocTemplatesRec::Table() {
    using R = TDocTemplatesRec;
    // DcpDocType loses just its prefix and stays DocType. The name TypeFld is kept for columns
    // where nothing but Type is left, such as AcsType.
    static const TRecordTable<R> table{"DocTemplates",
                                       true,
                                       {{"DcpID", &R::ID},
                                        {"DcpName", &R::Name},
                                        {"DcpDocType", &R::DocType},
                                        {"DcpDscGroup", &R::DscGroup},
                                        {"DcpNote", &R::Note}}};
    return table;
}

const TRecordTable<TDcpItemsRec>& TDcpItemsRec::Table() {
    using R = TDcpItemsRec;
    // Not keyed, because DptmMaster repeats: the items of one template share it and differ by
    // DptmNumber. Template 7 with three items is stored by the template items grid as (7, 0), (7,
    // 1) and (7, 2), so the first column alone does not pick out a row.
    static const TRecordTable<R> table{"DcpItems",
                                       false,
                                       {{"DptmMaster", &R::Master},
                                        {"DptmNumber", &R::Number},
                                        {"DptmName", &R::Name},
                                        {"DptmDocType", &R::DocType},
                                        {"DptmDscGroup", &R::DscGroup},
                                        {"DptmNote", &R::Note}}};
    return table;
}

const TRecordTable<TArcStagesRec>& TArcStagesRec::Table() {
    using R = TArcStagesRec;
    // One list holds pointers to Integer, string and bool members, and each entry keeps the type
    // of its own member.
    static const TRecordTable<R> table{"ArcStages",
                                       true,
                                       {{"AcsID", &R::ID},
                                        {"AcsType", &R::TypeFld},
                                        {"AcsName", &R::Name},
                                        {"AcsIsFinal", &R::IsFinal},
                                        {"AcsColor", &R::Color}}};
    return table;
}

const TRecordTable<TAcsSignsRec>& TAcsSignsRec::Table() {
    using R = TAcsSignsRec;
    // IsDeny and IsApprove are both bool, so swapping the two pointers would still compile and
    // would load a denial as an approval.
    static const TRecordTable<R> table{"AcsSigns",
                                       true,
                                       {{"AcssID", &R::ID},
                                        {"AcssName", &R::Name},
                                        {"AcssIsDeny", &R::IsDeny},
                                        {"AcssIsApprove", &R::IsApprove},
                                        {"AcssColor", &R::Color}}};
    return table;
}

const TRecordTable<TDctStagesRec>& TDctStagesRec::Table() {
    using R = TDctStagesRec;
    // DtsType comes first but is not a key, so rows of this table are loaded from a command, a
    // parameter bag or JSON and not by id.
    static const TRecordTable<R> table{
        "DctStages",
        false,
        {{"DtsType", &R::TypeFld}, {"DtsStage", &R::Stage}, {"DtsNumber", &R::Number}, {"DtsGroup", &R::Group}}};
    return table;
}

const TRecordTable<TDctRoutesRec>& TDctRoutesRec::Table() {
    using R = TDctRoutesRec;
    // DtrUser and DtrUsers are separate Integer columns one letter apart; a mix-up between them
    // would compile.
    static const TRecordTable<R> table{"DctRoutes",
                                       true,
                                       {{"DtrID", &R::ID},
                                        {"DtrType", &R::TypeFld},
                                        {"DtrStage", &R::Stage},
                                        {"DtrUser", &R::User},
                                        {"DtrUsers", &R::Users},
                                        {"DtrIsUserDocs", &R::IsUserDocs},
                                        {"DtrUseDepartment", &R::UseDepartment},
                                        {"DtrDscGroup", &R::DscGroup}}};
    return table;
}

const TRecordTable<TDtrActionsRec>& TDtrActionsRec::Table() {
    using R = TDtrActionsRec;
    // Same layout as DcpItems: a master and a number lead the row, and the flag stays false so
    // that DraMaster is not taken for the id of a single action.
    static const TRecordTable<R> table{"DtrActions",
                                       false,
                                       {{"DraMaster", &R::Master},
                                        {"DraNumber", &R::Number},
                                        {"DraName", &R::Name},
                                        {"DraStage", &R::Stage},
                                        {"DraSign", &R::Sign},
                                        {"DraDscGroup", &R::DscGroup},
                                        {"DraAction", &R::Action},
                                        {"DraActionGuid", &R::ActionGuid}}};
    return table;
}

const TRecordTable<TDocStageItemsRec>& TDocStageItemsRec::Table() {
    using R = TDocStageItemsRec;
    // DstmID is the key, while DstmRefID is an ordinary column of the same Int64 type. PriorStage
    // and Stage also share a type, so their order against the column names has to be kept by eye.
    static const TRecordTable<R> table{"DocStageItems",
                                       true,
                                       {{"DstmID", &R::ID},
                                        {"DstmMuniment", &R::Muniment},
                                        {"DstmRefID", &R::RefID},
                                        {"DstmPriorStage", &R::PriorStage},
                                        {"DstmStage", &R::Stage},
                                        {"DstmSign", &R::Sign},
                                        {"DstmSession", &R::Session},
                                        {"DstmCreateDate", &R::CreateDate},
                                        {"DstmNote", &R::Note},
                                        {"DstmESign", &R::ESign},
                                        {"DstmEHash", &R::EHash},
                                        {"DstmDraName", &R::DraName}}};
    return table;
}

const TRecordTable<TMunCurrentStagesRec>& TMunCurrentStagesRec::Table() {
    using R = TMunCurrentStagesRec;
    // MctgID is bound like the other columns, but it stands third and the key can only be the
    // first. With true here, Create(transaction, id) would search MctgMuniment for the id.
    static const TRecordTable<R> table{
        "MunCurrentStages", false, {{"MctgMuniment", &R::Muniment}, {"MctgRefID", &R::RefID}, {"MctgID", &R::ID}}};
    return table;
}

const TRecordTable<TMunLocksRec>& TMunLocksRec::Table() {
    using R = TMunLocksRec;
    // As above, MnlcID is not in first place; a true flag would make MnlcUser the key.
    static const TRecordTable<R> table{
        "MunLocks",
        false,
        {{"MnlcUser", &R::User}, {"MnlcMuniment", &R::Muniment}, {"MnlcID", &R::ID}, {"MnlcName", &R::Name}}};
    return table;
}
