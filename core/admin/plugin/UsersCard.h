#pragma once

// The users card: one row of "Users" that is no category, its links to the
// user's tree, password, rights, categories, launcher files and settings.
// A new user is saved only with an initial password, whose salted hash is
// written in the transaction that inserts the row.

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"

#include <string>

class TUsersCardForm : public TvqeDBForm {
public:
    TUsersCardForm();
    ~TUsersCardForm() override;
    std::string ClassName() const override { return "TUsersCardForm"; }

    // The message when a new user has no initial password.
    static constexpr std::string_view MsgPasswordRequired = "يجب تحديد كلمة المرور";
    static constexpr std::string_view MsgLoginNameTaken = "اسم الدخول مستخدم لمستخدم آخر";

    TLeachData UserLeachData() const { return FUserLeachData; }

    // The links' actions.
    void ShowUsersTree();
    void ChangePassword();
    void ShowRules();
    void ShowCategories();
    void BuildLauncher();
    void BuildGroupLauncher();
    // Copies the settings of a chosen user or category to this user
    // (vToChosen false) or this user's to the chosen one.
    void CopySettings(bool vToChosen);

    TvqeDBEdit NameEdit;
    TvqeDBEdit LoginNameEdit;
    TvqeDBEdit RealNameEdit;
    TvqeDBEdit JobTitleEdit;
    // Shown only while a new user is entered; never read from the row.
    TprmEdit InitialPassEdit;
    TvqeUsersEdit UserGroupEdit;
    TvqeLevelsBox LevelsBox;
    TvqeDepartmentsEdit DepartmentsEdit;
    TvqeDepGroupsEdit DepGroupsEdit;
    TvqeDBEdit PriorLockDaysEdit;
    TvqeDBEdit AfterLockDaysEdit;
    TvqeDBDateEdit UsrExpireDateEdit;
    TvqeCatUserGroupsEdit CatUserGroupsEdit;
    TvqeDBCheckBox IsAdminChk;
    TvqeDBCheckBox ForceBrowsingChk;
    TvqeDBCheckBox LevelLimitedChk;
    TvqeDBCheckBox EditLimitedChk;
    TvqeDBCheckBox UsrShowLimitedChk;
    TvqeDBCheckBox ReportDepartmentsChk;
    TvqeDBCheckBox FilterMunimentsChk;
    TvqeDBCheckBox ReadOnlyChk;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    // The base statement, kept to rows that are no category.
    void DoGatherSQL(TSQLGather& Gather) override;
    void DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) override;
    Integer DoGetSidesControlsWidth() override { return 110; }
    // The base checks, then a new user needs an initial password.
    void InitPostValidators() override;
    // After the row of a new user: its password, in the same transaction.
    void DoWriteCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    // The base step, the password edit emptied and the session's users read again.
    void DoAfterPost(TprmDBState OldState) override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoCreateFindEdit(TprmDataEdit& vEdit) override;
    void DoBuildLinks(TprmDBState State) override;

private:
    TLeachData FUserLeachData = lchChilds;
};
