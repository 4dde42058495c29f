#pragma once

// The descriptor groups card opened as a menu opens it: through the
// descriptor-group seed of one class, which runs the card's seed
// ("DscGroupsCard") of the process's seed list.

#include "core/model/vqeReports.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeDscCards.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vqetest {

// Runs the seed of class vGuid in vSession; the groups card it showed, or
// nullptr (the failure recorded) when there was no such seed.
inline TDscGroupsCardForm* RunClassGroupsSeed(TvqeSession* vSession, const std::string& vGuid) {
    TSeedItems seeds;
    EXPECT_GT(TvqeDscGroupSeedItem::CreateSeeds(&seeds, "Descriptors"), 0);
    TSeedItem* seed = seeds.Find(TvqeDscGroupSeedItem::SeedNameOf(vGuid));
    if (seed == nullptr) {
        ADD_FAILURE() << "no descriptor-group seed of \"" << vGuid << "\"";
        return nullptr;
    }
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Session")->SetAsObject(vSession);
    EXPECT_TRUE(seed->Execute(params));
    prmdbformtest::Drain();
    tkAppEvents::Idle();
    prmdbformtest::Drain();
    return ShownDialog<TDscGroupsCardForm>();
}

} // namespace vqetest
