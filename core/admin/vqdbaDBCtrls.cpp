/*
 * Fills a combo box from the live audit provider registry, so providers registered after
 * DoCreateRuntimeItems has run do not appear in it.
 */
#include "core/admin/vqdbaDBCtrls.h"

#include "core/admin/vqdbaReports.h"

void TvqeAdtProvidersBox::DoCreateRuntimeItems() {
    TvqeDBComboBox::DoCreateRuntimeItems();
    Items()->Add("", "");
    const TAuditsProviders& providers = vqdbaReports::AuditsProviders();
    for (Integer i = 0; i < providers.Count(); ++i)
        Items()->Add(providers.Items(i).Title(), providers.Items(i).Name());
}
