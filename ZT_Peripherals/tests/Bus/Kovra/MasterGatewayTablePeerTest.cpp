// The power-line master's gateway table against the board simulator on the far side of a socat
// pseudo-terminal pair and a real test database: the boards' tables read in chunks, their merge into
// bn_gw_table (rows written as the web service writes them, rows in the hexadecimal form still read),
// the mirror commands published to new subscribers, the mirror's report written back, the special
// ports and the pass-through routing.

#include "KovraBoardsFixture.h"

#include "Bus/NPLC/Kovra/KemMasterGatewayTable.h"
#include "Bus/NPLC/Kovra/TulKovraManager.h"
#include "ZT_Peripherals/BusType.h"
#include "ZT_Peripherals/NotificationApduGw.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Session.h>
#include <Poco/Data/Statement.h>
#include <Poco/NotificationQueue.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using ZT::Peripherals::Bus::NPLC::Kovra::KemMasterGatewayTable;
using ZT::Peripherals::Bus::NPLC::Kovra::TulKovraManager;
using ZT::Peripherals::NotificationApduGw;
using ZT::Test::KovraBoardSimulator;
using ZT::Utility::Notification;
using Record = KemMasterGatewayTable::DataGwTableRecord;

namespace {

constexpr int PASSTHROUGH = 2147483647;

class MasterGatewayTableTest: public ZT::Test::KovraBoardsFixture
{
protected:
    MasterGatewayTableTest()
    {
        db.exec("INSERT INTO bn_gw (id_bn_gw, name, id_dv_bus, enabled) VALUES (4, 'PLC', " + std::to_string(idBus) + ", 1)");
        subscribers.emplace_back(&mirror, Notification::ADD);
        subscribers.emplace_back(&mirror, Notification::REMOVE);
        pKovra = std::make_unique<TulKovraManager>(static_cast<unsigned int>(idBus), 0u, &queue, &subscribers, 1);
        pKovra->initBus();
    }

    /// A port of the bus's device whose property carries propertyId.
    int busPort(int idBus, int propertyId)
    {
        if (idDevice.count(idBus) == 0)
            idDevice[idBus] = config.device(idBus);
        return specialPort(idDevice[idBus], propertyId);
    }

    void row(int id, const std::string& mac, int instance, int serialAddress, int action, int retries = 0)
    {
        db.exec("INSERT INTO bn_gw_table (id_bn_gw_table, id_bn_gw, instance_nr, mac_address, alternative_id, retries, action) VALUES ("
                + std::to_string(id) + ", 4, " + std::to_string(instance) + ", " + mac + ", " + std::to_string(serialAddress) + ", "
                + std::to_string(retries) + ", " + std::to_string(action) + ")");
    }

    /// The rows as the session sees them (a grouped transaction may not be committed yet).
    std::string rows()
    {
        std::string out;
        Poco::Data::Statement(db.session()) << "SELECT ifnull(group_concat(x, ' '), '') FROM (SELECT id_bn_gw_table || ':' || typeof(mac_address) "
                                               "|| ':' || mac_address || ':' || ifnull(instance_nr, 'null') || ':' || ifnull(alternative_id, 'null') "
                                               "|| ':' || action AS x FROM bn_gw_table ORDER BY id_bn_gw_table)",
            Poco::Data::Keywords::into(out), Poco::Data::Keywords::now;
        return out;
    }

    static std::string summary(const std::vector<Record>& records)
    {
        std::string out;
        for (const Record& r: records)
            out += (out.empty() ? "" : " ") + r.getMacAddress() + "@" + std::to_string(r.serialAddress) + "#" + std::to_string(r.index);
        return out;
    }

    std::size_t tableReads(int serialAddress) const
    {
        std::size_t n = 0;
        for (const auto& frame: boards.frames())
            n += frame.serialAddress == serialAddress && frame.operation == 0 && static_cast<unsigned char>(frame.bytes[5]) == 1;
        return n;
    }

    Poco::NotificationQueue mirror;
    std::vector<ZT::Utility::NotificationQueueWorker::Subscriber> subscribers;
    std::unique_ptr<TulKovraManager> pKovra;
    std::map<int, int> idDevice;
};

} // namespace

TEST_F(MasterGatewayTableTest, BoardTablesAreReadChunkByChunkUpToTheirEndMark)
{
    // Board 1: one entry, then the end mark: the following chunks are never asked for. Board 2: an
    // empty slot keeps its position. Board 3: 11 entries across two chunks, the first of them read twice
    // because its reply came with a broken checksum.
    boards.setGatewayTable(1, {0x0A0B0C0D0E0Full});
    boards.setGatewayTable(2, {0x000000000021ull, 0x000000000022ull, 0, 0x000000000024ull});
    std::vector<std::uint64_t> many;
    for (std::uint64_t i = 1; i <= 11; ++i)
        many.push_back(0x003000000000ull + i);
    boards.setGatewayTable(3, many);

    KemMasterGatewayTable table(static_cast<unsigned int>(idBus), *pKovra);
    std::vector<Record> found;
    table.getGwTableFromKovra(*pKovra, found);
    EXPECT_EQ(summary(found), "0A0B0C0D0E0F@1#0 000000000021@2#0 000000000022@2#1 000000000024@2#3 "
                              "003000000001@3#0 003000000002@3#1 003000000003@3#2 003000000004@3#3 003000000005@3#4 003000000006@3#5 "
                              "003000000007@3#6 003000000008@3#7 003000000009@3#8 00300000000A@3#9 00300000000B@3#10");
    EXPECT_EQ(tableReads(1), 1u);
    EXPECT_EQ(tableReads(3), 2u);
    for (const Record& r: found)
        EXPECT_EQ(r.instanceNr, -1);

    // A chunk answered with a wrong checksum is asked for once more.
    boards.corruptNextChecksum();
    std::vector<Record> again;
    table.getGwTableFromKovra(*pKovra, again);
    EXPECT_EQ(summary(again), summary(found));
}

TEST_F(MasterGatewayTableTest, BoardThatRefusesItsTableEndsOnlyItsOwnPart)
{
    boards.setGatewayTable(1, {0x000000000011ull});
    boards.failRegister(2, 1, 0xC3, 5);
    boards.setGatewayTable(3, {0x000000000031ull});
    KemMasterGatewayTable table(static_cast<unsigned int>(idBus), *pKovra);
    std::vector<Record> found;
    table.getGwTableFromKovra(*pKovra, found);
    EXPECT_EQ(summary(found), "000000000011@1#0 000000000031@3#0");
    EXPECT_EQ(tableReads(2), 2u) << "the failed chunk is repeated once, then the board is left";
}

TEST_F(MasterGatewayTableTest, InitMergesWhatTheBoardsReportIntoTheRows)
{
    // Rows as the web service writes them (the unsigned number) and one in the hexadecimal text form.
    row(1, std::to_string(0x0012AB34CD56ull), 100, 2, 0, 3);   // moved: board 3 reports it now
    row(2, std::to_string(0x0012AB34CD57ull), 101, 1, 0);      // no board reports it any more
    row(3, "'0012AB34CD58'", 102, 1, 1);                       // unchanged, text form
    row(4, std::to_string(0x0012AB34CD59ull), -1, 0, 0);       // gone before: stays as it is
    boards.setGatewayTable(1, {0x0012AB34CD58ull});
    boards.setGatewayTable(2, {0x001234567890ull});             // new
    boards.setGatewayTable(3, {0x0012AB34CD56ull});

    KemMasterGatewayTable table(static_cast<unsigned int>(idBus), *pKovra);
    EXPECT_EQ(table.getIdBnGw(), 4);
    table.init(*pKovra);

    EXPECT_EQ(rows(), "1:integer:" + std::to_string(0x0012AB34CD56ull) + ":100:3:0 "
                      "2:integer:" + std::to_string(0x0012AB34CD57ull) + ":101:0:0 "
                      "3:text:0012AB34CD58:102:1:1 "
                      "4:integer:" + std::to_string(0x0012AB34CD59ull) + ":-1:0:0 "
                      "5:integer:" + std::to_string(0x001234567890ull) + ":-1:2:0");
    // The new row routes from the next start on; the vanished one has left the table.
    EXPECT_EQ(summary(table.records()), "0012AB34CD56@3#-1 0012AB34CD58@1#-1 0012AB34CD59@0#-1");
    Record moved;
    ASSERT_TRUE(table.getGwTableRecordByDeviceInstance(100, moved));
    EXPECT_EQ(moved.retries, 3);
    EXPECT_FALSE(table.getGwTableRecordByMacAddress(0x0012AB34CD57ull, moved));
    ASSERT_TRUE(table.getGwTableRecordByMacAddress(0x0012AB34CD58ull, moved));
    EXPECT_EQ(moved.instanceNr, 102);

    // A second start finds the new row and has nothing left to change.
    KemMasterGatewayTable restarted(static_cast<unsigned int>(idBus), *pKovra);
    restarted.dbGetGwTable();
    std::vector<Record> found;
    restarted.getGwTableFromKovra(*pKovra, found);
    EXPECT_EQ(restarted.dbUpdateGwTable(found), 0);
    EXPECT_TRUE(restarted.getGwTableRecordByMacAddress(0x001234567890ull, moved));
}

TEST_F(MasterGatewayTableTest, WithoutGatewayRowNewEntriesAreNotWritten)
{
    db.exec("DELETE FROM bn_gw");
    KemMasterGatewayTable table(static_cast<unsigned int>(idBus), *pKovra);
    EXPECT_EQ(table.getIdBnGw(), -1);
    EXPECT_EQ(table.dbUpdateGwTable({Record(0x0012AB34CD56ull, 0, 1)}), 0);
    EXPECT_EQ(rows(), "");
}

TEST_F(MasterGatewayTableTest, SubscribersLearnThePendingMirrorActions)
{
    const int port = busPort(idBus, PASSTHROUGH);
    row(1, "1", 11, 1, 0);
    row(2, "2", 12, 2, 1);
    row(3, "3", 13, 3, 2);
    row(4, "4", 14, 1, 3);
    row(5, "5", -1, 2, 4);
    KemMasterGatewayTable table(static_cast<unsigned int>(idBus), *pKovra);
    table.dbGetGwTable();

    struct Case
    {
        Notification::ACTION subscription;
        std::vector<std::string> commands;   // action:mac:serial address:request key
    };
    const Case cases[] = {
        {Notification::ADD, {"1:2:2:12", "2:3:3:13"}},
        {Notification::REMOVE, {"3:4:1:14", "4:5:2:-1"}},
        {Notification::WRITE, {}},
    };
    for (const Case& c: cases)
    {
        table.afterSubscribe(c.subscription, &mirror);
        std::vector<std::string> published;
        while (Poco::AutoPtr<Poco::Notification> pNf = mirror.dequeueNotification())
        {
            auto* pCommand = dynamic_cast<NotificationApduGw*>(pNf.get());
            ASSERT_NE(pCommand, nullptr);
            EXPECT_EQ(pCommand->action, c.subscription);
            EXPECT_EQ(pCommand->cmd.deviceInstance, -1);
            EXPECT_EQ(pCommand->cmd.passthroughPort.idDvPort, port);
            EXPECT_EQ(pCommand->cmd.payload.size(), 0u);
            published.push_back(std::to_string(pCommand->cmd.action) + ":" + std::to_string(pCommand->cmd.macAddress) + ":"
                                + std::to_string(pCommand->cmd.passthroughPort.serialAddress) + ":" + std::to_string(pCommand->cmd.requestKey));
        }
        EXPECT_EQ(published, c.commands) << "subscription " << c.subscription;
    }
}

TEST_F(MasterGatewayTableTest, MirrorReportsAreWrittenBackWhenTheyChangeSomething)
{
    row(1, "17", -1, 1, 1);
    row(2, "18", 200, 1, 3);
    KemMasterGatewayTable table(static_cast<unsigned int>(idBus), *pKovra);
    table.dbGetGwTable();
    // What the table holds in memory decides; the action column is changed behind its back to see
    // whether a row was written.
    db.exec("UPDATE bn_gw_table SET action=9");

    table.mirrorActionDone(18, 200, 4);   // another action, same instance: nothing
    EXPECT_EQ(rows(), "1:integer:17:-1:1:9 2:integer:18:200:1:9");
    table.mirrorActionDone(17, 4194000, 1);   // its own action: cleared, instance taken
    EXPECT_EQ(rows(), "1:integer:17:4194000:1:0 2:integer:18:200:1:9");
    table.mirrorActionDone(18, 201, 4);   // another action, another instance: the instance
    EXPECT_EQ(rows(), "1:integer:17:4194000:1:0 2:integer:18:201:1:3");
    table.mirrorActionDone(99, 5, 1);     // unknown MAC
    EXPECT_EQ(rows(), "1:integer:17:4194000:1:0 2:integer:18:201:1:3");

    Record record;
    ASSERT_TRUE(table.getGwTableRecordByDeviceInstance(4194000, record));
    EXPECT_EQ(record.action, 0);
}

TEST_F(MasterGatewayTableTest, PassthroughRoutingAndSpecialPorts)
{
    row(1, "17", 300, 2, 0);
    KemMasterGatewayTable table(static_cast<unsigned int>(idBus), *pKovra);
    table.dbGetGwTable();
    // Without a pass-through port nothing is routed.
    EXPECT_EQ(table.getPassthroughPort(300).idDvPort, -1);
    EXPECT_EQ(table.getPassthroughPort(300).serialAddress, -1);

    const int status = busPort(idBus, 255);
    const int eventLine2 = busPort(idBus, PASSTHROUGH - 2);
    const int passthrough = busPort(idBus, PASSTHROUGH);
    const int otherBus = config.bus(ZT::Peripherals::BUS_POWERLINE_MASTER, 2);
    busPort(otherBus, PASSTHROUGH - 1);

    EXPECT_EQ(KemMasterGatewayTable::dbGetSpecialPort(static_cast<unsigned int>(idBus), 255), status);
    EXPECT_EQ(KemMasterGatewayTable::dbGetSpecialPort(static_cast<unsigned int>(idBus), PASSTHROUGH - 2), eventLine2);
    EXPECT_EQ(KemMasterGatewayTable::dbGetSpecialPort(static_cast<unsigned int>(idBus), PASSTHROUGH - 1), -1);

    struct Case
    {
        unsigned int instance;
        int port;
        int serialAddress;
    };
    const Case cases[] = {
        {300, passthrough, 2},
        {301, -1, -1},
        {0x3FFFFF, -1, -1},
        {0x400000, passthrough, -1},
        {0x7FFFFFFF, passthrough, -1},
    };
    for (const Case& c: cases)
    {
        const ZT::Peripherals::DataPassthroughPort routed = table.getPassthroughPort(c.instance);
        EXPECT_EQ(routed.idDvPort, c.port) << c.instance;
        EXPECT_EQ(routed.serialAddress, c.serialAddress) << c.instance;
    }
}

TEST(MasterGatewayTableRecord, MacTextAndColumnForms)
{
    EXPECT_EQ(Record(0x0012AB34CD56ull, 0, 1).getMacAddress(), "0012AB34CD56");
    EXPECT_EQ(Record(0xFF0000000000001Aull, 0, 1).getMacAddress(), "00000000001A");
    EXPECT_EQ(KemMasterGatewayTable::macFromColumn("281474976710655", "integer"), 0xFFFFFFFFFFFFull);
    EXPECT_EQ(KemMasterGatewayTable::macFromColumn("-1", "integer"), 0xFFFFFFFFFFFFull);
    EXPECT_EQ(KemMasterGatewayTable::macFromColumn("0012ab34cd56", "text"), 0x0012AB34CD56ull);
    EXPECT_EQ(KemMasterGatewayTable::macFromColumn("not a mac", "text"), 0u);
    EXPECT_EQ(KemMasterGatewayTable::macFromColumn("", "null"), 0u);
}
