#pragma once

// The framework's Firebird pieces: the script runner that sends each statement
// of a "^"-separated script straight to a Firebird transaction.

#include "framework/database/prmDB.h"

#include <string>

// Runs each non-empty statement through the Firebird command's RunSQL on the
// transaction (a TkvcFBTransaction); nothing is started or committed. A
// failing statement raises Exception "Error <name> [<message>]: <statement>";
// the statements before it stay done.
class TprmFBDBScript : public TprmDBScript {
public:
    using TprmDBScript::TprmDBScript;
    std::string ClassName() const override { return "TprmFBDBScript"; }

protected:
    void DoExecute(TkvcSQLTransaction* vTR, const std::string& vScript, const std::string& vName) override;
};
