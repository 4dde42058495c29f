#include "modules/datasync/dasElements.h"

#include <gtest/gtest.h>

TEST(dasConsts, NamesTheModulesTables) {
    EXPECT_EQ(dasConsts::tblDasBarcodes, "DasBarcodes");
    EXPECT_EQ(dasConsts::tblVqposBills, "VqposBills");
}
