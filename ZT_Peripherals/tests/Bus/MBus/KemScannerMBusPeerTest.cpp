// The secondary-address search of the wired M-Bus bus against simulated meters on a socat pseudo-terminal
// pair: the masks it probes, meters that collide and part one digit deeper, the discovery rows that the
// details pass fills from one telegram of each meter, and the product names that template matching uses.

#include "MBusBusFixture.h"

#include "Bus/MBus/KemScannerMBus.h"
#include "Bus/TulBusManagerAutoConfig.h"
#include "ZT_Peripherals/NotificationPeripheralCommand.h"

#include <Poco/Nullable.h>

#include <chrono>
#include <map>

using namespace ZT::Test::MBusBus;
using ZT::Peripherals::Bus::MBus::KemScannerMBus;
using ZT::Peripherals::Bus::TulBusManagerAutoConfig;
using ZT::Peripherals::NotificationPeripheralCommand;
using ZT::Test::MBusMeter;
using ZT::Test::MBusSlaveSimulator;

namespace {

const std::string UNNAMED_METER = "555555557FFF0102";

/// The bus's discovery rows, by address: the columns the scanner writes, "|"-joined.
std::map<std::string, std::string> discoveryRows(ZT::Test::TestDatabase& db, int idBus)
{
    int bus = idBus;
    std::vector<std::string> addresses;
    std::vector<std::string> fields;
    Poco::Data::Statement(db.session())
        << "SELECT address, coalesce(manufacturer,'') || '|' || coalesce(version,'') || '|' || coalesce(product_name,'') || '|' "
           "|| coalesce(medium,'') || '|' || coalesce(status,'') || '|' || coalesce(complete,'') || '|' "
           "|| coalesce(id_dv_device_template,'') FROM dv_mbus_discover WHERE id_dv_bus=? AND action<>-1 ORDER BY address",
        Poco::Data::Keywords::use(bus), Poco::Data::Keywords::into(addresses), Poco::Data::Keywords::into(fields),
        Poco::Data::Keywords::now;
    std::map<std::string, std::string> rows;
    for (std::size_t i = 0; i < addresses.size(); ++i)
        rows[addresses[i]] = fields[i];
    return rows;
}

/// The identification-number part of the mask of every selection frame, as the mask's text.
std::vector<std::string> selectedMasks(const MBusSlaveSimulator& meters)
{
    std::vector<std::string> masks;
    for (const std::string& frame: meters.frames())
    {
        const std::string hex = MBusSlaveSimulator::hex(frame);
        if (hex.size() != 34 || hex.substr(8, 6) != "53FD52")
            continue;
        // The identification number travels least significant octet first.
        std::string id;
        for (int octet = 3; octet >= 0; --octet)
            id += hex.substr(14 + 2 * static_cast<std::size_t>(octet), 2);
        masks.push_back(id);
    }
    return masks;
}

class MBusScannerTest: public MBusBusTest
{
protected:
    /// Runs the bus command as the bus manager's loop does, until its reply comes (null after 60 s).
    Poco::AutoPtr<NotificationPeripheralCommand> command(int code)
    {
        Poco::AutoPtr<NotificationPeripheralCommand> pCommand(
            new NotificationPeripheralCommand(code, {idBus}, {}, "", &replies, nullptr));
        pManager->busCommand(pCommand);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until)
        {
            Poco::AutoPtr<Poco::Notification> pReply(replies.dequeueNotification());
            if (pReply)
                return pReply.cast<NotificationPeripheralCommand>();
            Poco::AutoPtr<Poco::Notification> pPosted(queue.waitDequeueNotification(10));
            if (auto* pPostedCommand = dynamic_cast<NotificationPeripheralCommand*>(pPosted.get()))
                pManager->busCommand(pPostedCommand);
        }
        return nullptr;
    }

    Poco::NotificationQueue replies;
};

} // namespace

TEST_F(MBusScannerTest, CollidingMetersArePartedOneDigitDeeperAndDescribedFromOneTelegram)
{
    std::vector<MBusMeter> meters = MBusSlaveSimulator::defaultMeters();
    // A maker whose meters give "___" as their manufacturer letters and no product name.
    MBusMeter unnamed;
    unnamed.id = "55555555";
    unnamed.manufacturer = "___";
    unnamed.version = 1;
    unnamed.medium = 2;
    unnamed.telegrams.push_back(MBusSlaveSimulator::unhex("0C1312000000"));
    meters.push_back(unnamed);
    startMeters(meters);
    manager();

    // The product names that the site gives the heat meters, and the template of that product.
    db.exec("INSERT INTO dv_mbus_product_name (manufacturer, version, medium, product_name) VALUES "
            "('HTM', NULL, NULL, 'Heat meter, any version'), ('HTM', '2', NULL, 'Heat meter 2'), ('WTR', '9', NULL, 'Water meter 9')");
    db.exec("INSERT INTO dv_vendor (id_dv_vendor, id_vendor, name) VALUES (200, 200, 'HTM');"
            "INSERT INTO dv_product (id_dv_product, id_dv_vendor, id_product, id_dv_bus_type, name, version) VALUES (200, 200, 1, 202, 'Heat meter 2', '2')");
    const int idTemplate = config.device(idBus, true, true);
    db.exec("UPDATE dv_device SET id_dv_product=200 WHERE id_dv_device=" + std::to_string(idTemplate));

    const Poco::AutoPtr<NotificationPeripheralCommand> pReply = command(TulBusManagerAutoConfig::CMD_SCAN_DETAILS);
    ASSERT_FALSE(pReply.isNull());
    EXPECT_EQ(pReply->resultText, "");

    const std::vector<std::string> masks = selectedMasks(*pMeters);
    std::vector<std::string> search;
    for (const std::string& mask: masks)
        if (mask.find('F') != std::string::npos)
            search.push_back(mask);
    std::vector<std::string> expected;
    for (char digit = '0'; digit <= '9'; ++digit)
        expected.push_back(std::string(1, digit) + "FFFFFFF");
    // The collision at 1FFFFFFF is searched one character deeper, under that digit only.
    for (char digit = '0'; digit <= '9'; ++digit)
        expected.insert(expected.begin() + 2 + (digit - '0'), std::string("1") + digit + "FFFFFF");
    EXPECT_EQ(search, expected);

    const std::map<std::string, std::string> rows = discoveryRows(db, idBus);
    const std::string templateId = std::to_string(idTemplate);
    EXPECT_EQ(rows, (std::map<std::string, std::string>{
                        {HEAT_METER_1, "HTM|2|Heat meter 2|Heat: Outlet|00|1|" + templateId},
                        {HEAT_METER_2, "HTM|2|Heat meter 2|Heat: Outlet|00|1|" + templateId},
                        {UNNAMED_METER, "ESTRON|1|SDM220|Electricity|00|101|"},
                        {WATER_METER, "WTR|1||Water|00|101|"},
                    }));
    Poco::Nullable<std::string> payload;
    std::string address = WATER_METER;
    Poco::Data::Statement(db.session()) << "SELECT payload FROM dv_mbus_discover WHERE address=?", Poco::Data::Keywords::use(address),
        Poco::Data::Keywords::into(payload), Poco::Data::Keywords::now;
    ASSERT_FALSE(payload.isNull());
    EXPECT_NE(payload.value().find("<MBusData>"), std::string::npos) << payload.value();
    EXPECT_NE(payload.value().find("<Value>12565</Value>"), std::string::npos) << "the first telegram's records";
    EXPECT_EQ(payload.value().find("<Value>1642</Value>"), std::string::npos) << "only one telegram";
}

TEST(MBusScannerAddressTest, AnAddressTextIsAPrimaryAddressOnlyWhenItIsOneDecimalNumber)
{
    const struct
    {
        const char* text;
        int primary;
    } cases[] = {
        {"5", 5},
        {"  5", 5},
        {"+5", 5},
        {"1,024", 1024},
        {"0", 0},
        {"", -1},
        {"5a", -1},
        {"12345678228D0204", -1},
        {"1234567812345678", -1},
        {"99999999999", -1},
    };
    for (const auto& c: cases)
        EXPECT_EQ(KemScannerMBus::primaryAddressOf(c.text), c.primary) << '"' << c.text << '"';
}

TEST_F(MBusScannerTest, NoSearchWithoutALineAndACancelledSearchStopsProbing)
{
    startMeters();
    manager(1);
    Poco::AutoPtr<NotificationPeripheralCommand> pReply = command(TulBusManagerAutoConfig::CMD_SCAN);
    ASSERT_FALSE(pReply.isNull());
    EXPECT_EQ(pReply->resultText, "Bus-Manager not ready or semaphore not ready");

    manager();
    Poco::AutoPtr<NotificationPeripheralCommand> pScan(new NotificationPeripheralCommand(TulBusManagerAutoConfig::CMD_SCAN, {idBus}, {}, "", &replies, nullptr));
    const std::size_t before = pMeters->frames().size();
    ASSERT_EQ(pManager->busCommand(pScan), 1);
    ASSERT_TRUE(pMeters->waitFrames(before + 2, 10000)) << "the search has begun";
    pManager.reset();   // cancels the search and waits for it
    const std::size_t probes = selectedMasks(*pMeters).size();
    EXPECT_GE(probes, 2u);
    EXPECT_LT(probes, 20u) << "the search, 20 probes in full, ended early";
}
