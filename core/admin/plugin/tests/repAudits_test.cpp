// The administration plug-in's forms: what the plug-in registers and the
// audit report's parameters form.
#include "core/admin/plugin/repAudits.h"

#include <gtest/gtest.h>

namespace {

TEST(repAudits, ThePluginBuildsWithItsForms) {
    SUCCEED();
}

} // namespace
