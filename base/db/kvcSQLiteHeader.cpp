#include "base/db/kvcSQLiteHeader.h"

namespace kvcSQLiteHeader {

#define KVC_SQLITE_DEFINE_ENTRY(Variable, Function, Type) TkvcLibraryEntry<Type> Variable{#Variable, "sqlite3"};
KVC_SQLITE_ENTRIES(KVC_SQLITE_DEFINE_ENTRY)
#undef KVC_SQLITE_DEFINE_ENTRY

TkvcSQLiteLib& SQLiteLib() {
    static TkvcSQLiteLib lib;
    return lib;
}

void LoadSQLite() {
    // A static's initialisation runs once; when it raises, the next call
    // tries again.
    static const bool loaded = [] {
        SQLiteLib().Load(false);
        return true;
    }();
    (void)loaded;
}

} // namespace kvcSQLiteHeader

void TkvcSQLiteLib::Link() {
    RaiseError = false;
    // A library loaded again after a release is bound afresh.
#define KVC_SQLITE_CLEAR_ENTRY(Variable, Function, Type) kvcSQLiteHeader::Variable.Address() = nullptr;
    KVC_SQLITE_ENTRIES(KVC_SQLITE_CLEAR_ENTRY)
#undef KVC_SQLITE_CLEAR_ENTRY
#define KVC_SQLITE_LINK_ENTRY(Variable, Function, Type) GetAddress(kvcSQLiteHeader::Variable.Address(), #Function);
    KVC_SQLITE_ENTRIES(KVC_SQLITE_LINK_ENTRY)
#undef KVC_SQLITE_LINK_ENTRY
}
