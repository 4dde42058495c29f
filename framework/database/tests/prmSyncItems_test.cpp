/*
 * Exercises the sync hash and the cache list in memory, then sync items against a pair of
 * databases supplied by the fixture. The database tests keep one order: the scriptor's item tree
 * or the tables are prepared first, a manager is built from the scriptor, and DBSyncItems() is
 * then asked for the item of one table. Tests that query through an item also connect and start
 * the transactions they use before the first lookup, and roll them back at the end.
 */
#include "framework/database/prmSyncItems.h"

#include "framework/database/tests/prmSyncFixture.h"

#include "testing/kvRaisedMessage.h"

#include <gtest/gtest.h>

// --- the hash -------------------------------------------------------------------------------------

TEST(TSyncHash, ASizeOfZeroRaises) {
    EXPECT_EQ(kvtest::MessageOf<Exception>([] { TSyncHash hash(0); }), "Size = 0 !");
}

TEST(TSyncHash, KeepsSixtyFourBitIdsApartInOneBucket) {
    // With 1024 buckets, 7, 1031, 2^32 + 7 and 2^40 + 7 all leave remainder 7, while 3000000007
    // leaves 519. A key cut to 32 bits would make the two largest equal to 7.
    TSyncHash hash(1024);
    // Keys 1024 apart share a bucket; keys past 2^31 and 2^32 keep every bit.
    const Int64 keys[] = {7, 7 + 1024, 3000000007LL, (Int64{1} << 32) + 7, (Int64{1} << 40) + 7};
    // The offsets 1, 2 and 3 differ, so two arguments stored in each other's place would fail a
    // check below.
    for (const Int64 key : keys)
        hash.Add(key, key + 1, key + 2, key + 3);
    for (const Int64 key : keys) {
        SCOPED_TRACE(key);
        PSyncHashItem item = hash.Find(key);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Key, key);
        EXPECT_EQ(item->SrcID, key + 2);
        EXPECT_EQ(item->DstID, key + 3);
        EXPECT_EQ(hash.ValueOf(key), key + 1);
    }
    // A key that was not added gives -1, so a stored value of -1 could not be told from a miss.
    // Key 2055 falls into the crowded bucket of 7, so its lookup has to walk past the other keys
    // there and still end in null.
    EXPECT_EQ(hash.ValueOf(8), -1);
    EXPECT_EQ(hash.Find(7 + 2048), nullptr);
}

TEST(TSyncHash, ModifyRemoveAndClearForgetTheLastFound) {
    TSyncHash hash(4);
    // Keys 1 and 5 share a bucket of the four, since 5 mod 4 is 1.
    hash.Add(1, 10, 100, 1000);
    hash.Add(5, 50, 500, 5000);
    EXPECT_TRUE(hash.Modify(5, 51, 501, 5001));
    // Modify does not add: key 9, which would also land in bucket 1, is refused and reported by
    // false.
    EXPECT_FALSE(hash.Modify(9, 0, 0, 0));
    EXPECT_EQ(hash.ValueOf(5), 51);
    ASSERT_NE(hash.Find(1), nullptr) << "now the last found";
    hash.Remove(1);
    EXPECT_EQ(hash.Find(1), nullptr);
    EXPECT_EQ(hash.ValueOf(5), 51) << "the rest of the bucket stays";
    hash.Clear();
    EXPECT_EQ(hash.Find(5), nullptr);
    hash.Add(5, 52, 0, 0);
    EXPECT_EQ(hash.ValueOf(5), 52);
}

TEST(TDBCacheItemsList, NamesBelongToTheirIndex) {
    TDBCacheItemsList list;
    EXPECT_EQ(list.Add("Customers", nullptr), 0);
    EXPECT_EQ(list.Add("Groups", nullptr), 1);
    EXPECT_EQ(list.GetNames(1), "Groups");
    // An index outside the list gives an empty name instead of raising, both one past the last
    // entry and below zero.
    EXPECT_EQ(list.GetNames(2), "");
    EXPECT_EQ(list.GetNames(-1), "");
}

// --- items on a replica ------------------------------------------------------------------------------

TEST(TDBSyncItems, AReferenceToATableTheProjectLacksRaises) {
    KV_REQUIRE_PG();
    synctest::TReplica replica;
    auto scriptor = replica.Scriptor();
    TprmSQLItem* table = scriptor->Root()->FindItem("Table", "Invoices");
    ASSERT_NE(table, nullptr);
    table->Items()->GetItem(2)->SetParam("ForeignTable", "Nowhere");
    TDBSyncManager manager(scriptor.get());
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { (void)manager.DBSyncItems()->GetSyncHashItem(table); }),
              "Table is null Nowhere");
}

TEST(TDBSyncItems, AReferenceToASyncedTableThatIsNoCacheIsWarnedOf) {
    KV_REQUIRE_PG();
    synctest::TReplica replica;
    auto scriptor = replica.Scriptor();
    TprmSQLItem* customers = scriptor->Root()->FindItem("Table", "Customers");
    ASSERT_NE(customers, nullptr);
    // The group column now refers to the invoices, a plain item.
    customers->Items()->GetItem(3)->SetParam("ForeignTable", "Invoices");
    TDBSyncManager manager(scriptor.get());
    // Items are requested for every table, so the exact comparison below also proves that no other
    // reference is warned of.
    for (TprmSQLItem* table : *manager.Tables())
        (void)manager.DBSyncItems()->GetSyncHashItem(table);
    std::vector<std::string> warnings;
    for (const std::string& message : scriptor->Messages)
        if (message.rfind("Warning:", 0) == 0) warnings.push_back(message);
    // The cache references, the link to the customers and the lines' key
    // column (set from the invoice) are not warned of.
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"Warning: \"Customers\".\"CusGroup\" refers to \"Invoices\", whose sync "
                                        "class is not Cache: the reference is carried as a raw sync id"}));
}

TEST(TDBCacheSyncItem, LooksEachSyncIDUpOnce) {
    KV_REQUIRE_PG();
    synctest::TReplica replica;
    replica.Build("insert into \"Customers\" (\"CusCode\", \"CusName\") values ('C1', 'Ali')");
    const std::string syncID =
        replica.Scalar(replica.Master, "select \"CusSyncID\" from \"Customers\" where \"CusCode\" = 'C1'");
    const std::string key = replica.Scalar(replica.Slave, "select \"CusID\" from \"Customers\"");

    auto scriptor = replica.SyncScriptor(SyncManagerClass<synctest::TVariablesManager>());
    TDBSyncManager manager(scriptor.get());
    manager.SrcConn()->Connect();
    manager.DstConn()->Connect();
    manager.SrcTrans()->Start();
    manager.DstTrans()->Start();
    TDBSyncItem* item = manager.DBSyncItems()->GetSyncHashItem(manager.Tables()->FindName("Customers"));
    ASSERT_EQ(item->ClassName(), "TDBCacheSyncItem");

    // With sdMTS the item takes a master sync id and answers with the slave's own key, which is
    // why the id was read from the master and the key from the slave.
    EXPECT_EQ(item->SyncIDToID(std::stoll(syncID), sdMTS), std::stoll(key));
    // Committed elsewhere, so a second query would see it.
    replica.Execute(replica.Slave, "update \"Customers\" set \"CusID\" = \"CusID\" + 100");
    EXPECT_EQ(item->SyncIDToID(std::stoll(syncID), sdMTS), std::stoll(key)) << "answered from memory";
    // A sync id without a row on the slave gives 0 and does not raise, so callers have to treat 0
    // as not found.
    EXPECT_EQ(item->SyncIDToID(std::stoll(syncID) + 12345, sdMTS), 0) << "a row the slave lacks";
    manager.SrcTrans()->Rollback();
    manager.DstTrans()->Rollback();
}

TEST(TDBInfoSyncItem, AddsOnlyRowsWhoseNaturalKeyTheSlaveLacks) {
    KV_REQUIRE_PG();
    synctest::TReplica replica;
    replica.Build("insert into \"Entries\" (\"EntID\", \"EntCode\") values (1, 'E1')");
    auto scriptor = replica.SyncScriptor(SyncManagerClass<synctest::TVariablesManager>());
    TDBSyncManager manager(scriptor.get());
    manager.DstConn()->Connect();
    manager.DstTrans()->Start();
    TDBSyncItem* item =
        manager.DBSyncItems()->GetSyncHashItem(manager.Tables()->FindName("Entries"), SyncItemClass<TDBInfoSyncItem>());
    item->Init();
    // The insert command supplies the key through its parameters, while the second command starts
    // without SQL and is handed over for the item's lookup.
    std::unique_ptr<TkvcSQLCommand> writing = manager.DstTrans()->CreateCommand(item->GetInsertSQL(saInsert, sdMTS));
    std::unique_ptr<TkvcSQLCommand> reading = manager.DstTrans()->CreateCommand();
    const struct {
        Int64 Key;
        bool Add;
    } cases[] = {{1, false}, {99, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        kvFields::WriteAsInt64(writing->Param("EntID"), c.Key);
        // Cleared for each case, since the check below looks at the very start of the collected
        // text.
        scriptor->Messages.clear();
        EXPECT_EQ(item->DoBeforeAddRec(*reading, *writing), c.Add);
        EXPECT_EQ(scriptor->Text().starts_with("Find Key \n"), !c.Add) << scriptor->Text();
    }
    item->Finish();
    manager.DstTrans()->Rollback();
}
