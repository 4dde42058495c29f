#include "core/users/vqDBCtrls.h"

#include "base/db/tests/firebird/kvcFBTesting.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

namespace {

// A data form of MatID without a transaction: only its new-ID SQL is asked.
class TMatsForm : public TvqDBForm {
public:
    std::string ClassName() const override { return "TMatsForm"; }
    using TvqDBForm::GetNewIDSQL;

protected:
    void InitDBInfo(TprmDBInfo& Info) override {
        Info.TableName = "Mats";
        Info.IDField = "MatID";
    }
};

// The Firebird dialect with quoted names while it lives.
struct TQuotedFB {
    TQuotedFB() : Old(prmSQL::Default_SQL_Engine()) { prmSQL::SetDefault_SQL_Engine(prmSQL::fbSQLEngine(true)); }
    ~TQuotedFB() { prmSQL::SetDefault_SQL_Engine(Old); }
    TSQLEngine Old;
};

} // namespace

// Each new ID is the next value of the generator GenMatID, past 2^31.
TEST(TvqDBFormFirebird, OnFirebirdANewIDComesFromTheGenerator) {
    tkForms::EnsureApplication();
    TQuotedFB dialect;
    kvctest::TFBFile file;
    file.Execute("create generator \"GenMatID\"");
    file.Execute("set generator \"GenMatID\" to 3000000000");
    TMatsForm* form = TprmForm::CreateAs<TMatsForm>();
    const std::string sql = form->GetNewIDSQL().str();
    Application()->FreeForm(form);
    for (const Int64 expected : {3000000001LL, 3000000002LL}) {
        SCOPED_TRACE(expected);
        std::unique_ptr<TkvcFBCommand> command = file.Command(sql);
        ASSERT_TRUE(command->Execute(true)) << sql;
        EXPECT_EQ(kvFields::ReadAsInt64(command->Fields()->Items(0)), expected);
    }
}
