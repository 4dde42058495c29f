#pragma once

// The accounting calls other modules make without the agent (unit
// vqacross): whether a document's voucher exists, deleting a voucher by id,
// and inserting a document's payment bundle. Each runs one statement with
// its values bound on a new command of the caller's transaction, starting
// and committing nothing; a key of 0 sends nothing and answers 0.

#include "modules/accounting/records/vqaElements.h"

#include "framework/params/pmpClassesObjects.h"

#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <memory>
#include <string>

class TkvcSQLTransaction;

class vqa {
public:
    // The id of the voucher of document vRefID of kind vMun; 0 when there is
    // none or either is 0.
    static Int64 VouExistsID(TkvcSQLTransaction& vTR, Integer vMun, Int64 vRefID);
    // vID when that voucher exists, else 0.
    static Int64 VouExistsID(TkvcSQLTransaction& vTR, Int64 vID);
    // Deletes voucher vID; its id as decimal text, "0" when nothing was deleted.
    static std::string VouDelete(TkvcSQLTransaction& vTR, Int64 vID);

    // The framework's object services, passed on unchanged.
    static const TMethodInfo* FindMethod(const TObject* vObject, std::string_view vName) {
        return TObjectHelper::FindMethod(vObject, vName);
    }
    static TMethodCode FindMethodAddress(const TObject* vObject, std::string_view vName) {
        return TObjectHelper::FindMethodAddress(vObject, vName);
    }
    static std::unique_ptr<TJSONObject> AsJsonObject(const TObject* vObject) {
        return TObjectHelper::AsJsonObject(vObject);
    }
    static TObject* This(TObject* vObject) { return TObjectHelper::This(vObject); }
    static std::string ClassGuid(const TObject* vObject) { return TObjectHelper::ClassGuid(vObject); }
    static Int64 Tags(const TObject* vObject) { return TObjectHelper::Tags(vObject); }
    static Int64 AsIntPtr(const TObject* vObject) { return TObjectHelper::AsIntPtr(vObject); }
    static void LockExecute(const TObject* vObject, const std::function<void()>& vProc) {
        TObjectHelper::LockExecute(vObject, vProc);
    }
};

struct TMunPaysRecHelper {
    // Inserts the bundle (keys of 0 as null) and answers the new MnpyID; no
    // transaction of its own. An insert that answers no row raises.
    static Int64 Insert(const TMunPaysRec& Self, TkvcSQLTransaction& vTR);
};
