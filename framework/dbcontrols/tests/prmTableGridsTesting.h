#pragma once

// What the table grid tests share (header only): a grid over a table of
// records (id, name not null, qty not negative, note), on any variant, and
// the message boxer of the data form tests installed.

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/dbcontrols/prmTableGrids.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/toolkit/tkForms.h"

#include <string>
#include <vector>

namespace prmtablegridtest {

// The records table: the id, a name that must be given, a quantity that
// must not be negative and a free note.
inline std::string RecordsDDL(const std::string& vQuotedTable, const std::string& vIdType = "bigint") {
    return "create table " + vQuotedTable + " (id " + vIdType +
           " not null primary key, name varchar(80) not null, qty numeric(18,4) check (qty >= 0), note varchar(200))";
}

// What the next grid is made over (InitDBInfo runs while the grid is made).
struct TTableSetup {
    TkvcSQLTransaction* Transaction = nullptr;
    std::string Table;
    std::string GenName;
    bool WithIDColumn = false; // an integer column "colid" bound to id
};
inline TTableSetup& TableSetup() {
    static TTableSetup setup;
    return setup;
}

// A table grid over the records table: name, qty, "_note" and, when asked,
// "colid"; it counts what its hooks saw.
template <class TBase> class TRecordsGridOf : public TBase {
public:
    std::string ClassName() const override { return "TRecordsGrid"; }
    TprmDBStringColumn* NameCol = nullptr;
    TprmDBQntColumn* QtyCol = nullptr;
    TprmDBStringColumn* NoteCol = nullptr;
    TprmDBIntegerColumn* IDCol = nullptr;
    TprmDBAction Vetoed = pdaNone;
    std::vector<TprmDBAction> Asked;
    struct TPost {
        Int64 ParentID, ID;
        bool Updated;
    };
    std::vector<TPost> Posts;

    void SetRow(Integer vRow, const std::string& vName, Integer vQty) {
        this->SetActiveRow(vRow);
        NameCol->SetAsString(vName);
        QtyCol->SetAsCurrency(Currency(vQty));
    }
    std::string RowNames() {
        std::string result;
        for (Integer row = 0; row < this->RowCount(); ++row)
            result += (row ? "|" : "") + NameCol->template ReadRowValue<std::string>(row);
        return result;
    }
    Int64 Tag(Integer vRow) const { return this->Columns()->GetRowsTag(vRow); }

protected:
    TkvcSQLTransaction* GetTransaction() override { return FTransaction; }
    void InitDBInfo() override {
        const TTableSetup& setup = TableSetup();
        this->SetTableName(setup.Table);
        this->SetIDFld("id");
        this->SetIDGenName(setup.GenName);
        NameCol = this->template CreateDBColumn<TprmDBStringColumn>(setup.Table, "name", 160);
        QtyCol = this->template CreateDBColumn<TprmDBQntColumn>(setup.Table, "qty", 70);
        NoteCol = static_cast<TprmDBStringColumn*>(this->CreateDBColumn(prmGrids::ColumnClassOf<TprmDBStringColumn>(),
                                                                        "_note", "note", 120, setup.Table, "note"));
        if (setup.WithIDColumn) IDCol = this->template CreateDBColumn<TprmDBIntegerColumn>(setup.Table, "id", 80);
    }
    void DoAcceptDBAction(TprmDBAction vAction, bool& vAccept) override {
        Asked.push_back(vAction);
        if (vAction == Vetoed) vAccept = false;
    }
    void DoCompletePost(Int64 vParentID, Int64 vID, bool vUpdated) override {
        Posts.push_back({vParentID, vID, vUpdated});
    }

private:
    TkvcSQLTransaction* FTransaction = TableSetup().Transaction;
};

// Installs the boxer while it lives.
struct TBoxerScope {
    TBoxerScope() { prmClasses::MsgBox()->SetMsgBoxer(Boxer); }
    ~TBoxerScope() { prmClasses::MsgBox()->SetMsgBoxer(nullptr); }
    std::shared_ptr<prmdbformtest::TAnsweringBoxer> Boxer = std::make_shared<prmdbformtest::TAnsweringBoxer>();
};

} // namespace prmtablegridtest
