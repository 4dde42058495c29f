#include "base/db/kvcPGHeader.h"

namespace kvcPGHeader {

#define KVC_PG_DEFINE_ENTRY(Name, Type) TkvcPGEntry<Type> Name{#Name};
KVC_PG_ENTRIES(KVC_PG_DEFINE_ENTRY)
#undef KVC_PG_DEFINE_ENTRY

TkvcPGLib& PGLib() {
    static TkvcPGLib lib;
    return lib;
}

PGconn*(PQsetdb)(const char* pghost, const char* pgport, const char* pgoptions, const char* pgtty, const char* dbName) {
    return PQsetdbLogin(pghost, pgport, pgoptions, pgtty, dbName, nullptr, nullptr);
}

} // namespace kvcPGHeader

void TkvcPGLib::Link() {
    RaiseError = false;
    // A library loaded again after a release is bound afresh.
#define KVC_PG_CLEAR_ENTRY(Name, Type) kvcPGHeader::Name.Address() = nullptr;
    KVC_PG_ENTRIES(KVC_PG_CLEAR_ENTRY)
#undef KVC_PG_CLEAR_ENTRY
#define KVC_PG_LINK_ENTRY(Name, Type) GetAddress(kvcPGHeader::Name.Address(), #Name);
    KVC_PG_ENTRIES(KVC_PG_LINK_ENTRY)
#undef KVC_PG_LINK_ENTRY
    ++FLinkCount;
}
