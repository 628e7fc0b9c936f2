// Discovery of the thermostats of a Pelican bus against a site gateway on loopback: the bus commands
// scan, get details and configure, and the discovery rows they leave.

#include "PelicanFixture.h"

#include "Bus/Pelican/KemScannerPelican.h"
#include "Bus/TulBusManagerAutoConfig.h"
#include "ZT_Peripherals/NotificationPeripheralCommand.h"

#include <gtest/gtest.h>

#include <string>

using ZT::Peripherals::Bus::TulBusManagerAutoConfig;
using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::NotificationPeripheralCommand;
using ZT::Test::SiteGateway;

namespace {

// The two entries differ in every attribute, so a row filled from the wrong thermostat shows up in
// the checks. Only T200 reports version 2.0, which the configure test relies on when it selects a
// template.
const char* const TWO_THERMOSTATS = R"({"thermostats": {
    "T100": {"name": "Office", "groupName": "Floor 1", "version": "1.9", "runStatus": "Heat", "temperature": "21.5"},
    "T200": {"name": "Hall", "groupName": "Floor 2", "version": "2.0", "runStatus": "Off", "temperature": "19"}}})";

class PelicanDiscoveryTest: public ZT::Test::PelicanFixture
{
protected:
    /// Sends the bus command and waits for its answer; null when none came within 20 s.
    Poco::AutoPtr<NotificationPeripheralCommand> command(int code)
    {
        // The command names the bus by its id and carries the replies queue, the one the answer is
        // awaited on below.
        Poco::AutoPtr<NotificationPeripheralCommand> pCommand(new NotificationPeripheralCommand(code, {idBus}, {}, "", &replies, nullptr));
        runner.queue()->enqueueNotification(pCommand);
        // The AutoPtr takes over the reference that the dequeued notification comes with. After
        // 20000 ms without one it holds null.
        Poco::AutoPtr<Poco::Notification> pReply(replies.waitDequeueNotification(20000));
        // The cast gives null both for a time-out and for a notification of another type, so the
        // callers' ASSERT_TRUE covers both.
        return pReply.cast<NotificationPeripheralCommand>();
    }

    /// The first column of the first row ("" when none or NULL), read on the daemon's session, which
    /// commits on its timer.
    std::string inSession(const std::string& sql) const
    {
        return db.queryInSession(sql);
    }

    std::string row(const std::string& columns, const std::string& address) const
    {
        // The columns text is pasted in as an SQL expression, which lets a test join several
        // columns with || and compare them at once. One NULL among them turns the whole result
        // into NULL, which arrives here as "".
        return inSession("SELECT " + columns + " FROM dv_mbus_discover WHERE id_dv_bus=" + std::to_string(idBus) + " AND address='"
            + address + "'");
    }

    Poco::NotificationQueue replies;
};

} // namespace

TEST_F(PelicanDiscoveryTest, AScanRecordsEveryThermostatOfTheSite)
{
    // The gateway comes first: startGateway stores its address as a property of the bus, and that
    // has to be in place before startBus runs the manager.
    SiteGateway& site = startGateway(TWO_THERMOSTATS);
    startBus();

    auto pAnswer = command(TulBusManagerAutoConfig::CMD_SCAN);
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(pAnswer->command, TulBusManagerAutoConfig::CMD_REPLY);

    // The inner query sorts by row id, so the expected text also fixes the order in which the rows
    // were added. Rows without an address are left out.
    EXPECT_EQ(inSession("SELECT group_concat(address, ',') FROM (SELECT address FROM dv_mbus_discover WHERE id_dv_bus="
        + std::to_string(idBus) + " AND address IS NOT NULL AND address<>'' ORDER BY id_dv_mbus_discover)"), "T100,T200");
    EXPECT_EQ(row("manufacturer || '|' || product_name || '|' || name || '|' || medium || '|' || version", "T100"),
        "Pelican Wireless Systems|Thermostat|Office|Floor 1|1.9");
    EXPECT_EQ(row("name || '|' || medium || '|' || version", "T200"), "Hall|Floor 2|2.0");
    EXPECT_EQ(row("payload", "T200"), "Run Action \"Get Details\" to get full payload information.");

    // One request covers the whole site: the selection ":" names no thermostat, and the value
    // lists just the four attributes behind address, name, medium and version. The table has no
    // manufacturer or product name, so those two columns cannot come from the gateway.
    ASSERT_EQ(site.queries().size(), 1u);
    EXPECT_EQ(SiteGateway::parameter(site.queries().at(0), "selection"), ":");
    EXPECT_EQ(SiteGateway::parameter(site.queries().at(0), "value"), "serialNo;name;groupName;version");
}

TEST_F(PelicanDiscoveryTest, DetailsStoreTheThermostatsFullReplyBounded)
{
    // Only T200 has the run status Off, so the text found below is in its entry. The 18 characters
    // replaced are exactly "runStatus": "Off" with its quotes, and the replacement puts them back
    // with the long description behind them.
    std::string table = TWO_THERMOSTATS;
    // A description far beyond what a row keeps.
    table.replace(table.find("\"runStatus\": \"Off\""), 18, "\"runStatus\": \"Off\", \"description\": \"" + std::string(100000, 'd') + "\"");
    SiteGateway& site = startGateway(table);
    startBus();

    auto pAnswer = command(TulBusManagerAutoConfig::CMD_SCAN_DETAILS);
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(pAnswer->command, TulBusManagerAutoConfig::CMD_REPLY);

    // A plain scan does not ask for runStatus, so a filled status shows that the details step
    // updated the row.
    EXPECT_EQ(row("status || '|' || name", "T100"), "Heat|Office");
    const std::string payload = row("payload", "T100");
    // rfind with position 0 can match only at the very start, which makes this a test of how the
    // payload begins.
    EXPECT_EQ(payload.rfind("<?xml ", 0), 0u) << payload;
    EXPECT_NE(payload.find("<temperature>21.5</temperature>"), std::string::npos);
    EXPECT_EQ(row("status", "T200"), "Off");
    // The reply is plain ASCII, so the character count of SQL's length() equals the octet count
    // that the limit is compared with.
    EXPECT_EQ(row("length(payload)", "T200"), std::to_string(ZT::Peripherals::Bus::Pelican::KemScannerPelican::PAYLOAD_LIMIT));

    // The details step asks for one thermostat by its number alone.
    bool askedForT100 = false;
    // The queries of the whole command are searched, because the test leaves open how many
    // requests are made and where this one falls among them.
    for (const auto& query: site.queries())
        askedForT100 = askedForT100 || SiteGateway::parameter(query, "selection") == "T100:";
    EXPECT_TRUE(askedForT100);
}

TEST_F(PelicanDiscoveryTest, ConfiguringCreatesTheThermostatFromItsTemplateAndItsPortsRead)
{
    startGateway(TWO_THERMOSTATS);
    // The template thermostat on a disabled bus of the same controller, with one port; templates are
    // chosen by the thermostat's version too, which only T200 has.
    db.exec("UPDATE dv_product SET version='2.0' WHERE id_dv_product=60");
    const int templateBus = config.bus(ZT::Peripherals::BUS_PELICAN, 9, false);
    const int templateDevice = config.device(templateBus, true, true);
    // The template gets product 60, the one that the fixture inserted and that was given version
    // 2.0 above.
    db.exec("UPDATE dv_device SET id_dv_product=60, name='Pelican thermostat' WHERE id_dv_device=" + std::to_string(templateDevice));
    const int templatePort = attribute(templateDevice, "temperature", DataPortValue::VT_REAL, 60000);
    db.exec("UPDATE dv_port SET name='temperature' WHERE id_dv_port=" + std::to_string(templatePort));
    // Property 52 holds the serial number. The template's is empty, so it stands for no real
    // thermostat and cannot be mistaken for T200 in the query below.
    db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (52, " + std::to_string(templateDevice) + ", '')");
    startBus();

    auto pAnswer = command(TulBusManagerAutoConfig::CMD_SCAN_DETAILS_CONFIGURE);
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(pAnswer->command, TulBusManagerAutoConfig::CMD_REPLY);
    // The query goes from the serial number to its device and on to the device's port. The
    // condition on the bus makes sure that the device was created on the scanned bus and not on
    // the template's.
    const std::string port = inSession("SELECT p.id_dv_port FROM dv_port p, dv_device d, dv_x_property_value v WHERE p.id_dv_device=d.id_dv_device "
        "AND v.id_dv_device=d.id_dv_device AND v.id_dv_x_property=52 AND v.value='T200' AND d.id_dv_bus=" + std::to_string(idBus));
    ASSERT_FALSE(port.empty()) << "no thermostat T200 was created";
    // T100 reports version 1.9, which no template has, so no device may have been created for it.
    EXPECT_EQ(inSession("SELECT count(*) FROM dv_x_property_value WHERE id_dv_x_property=52 AND value='T100'"), "0");
    // The new port is read without restarting the bus: 19 is T200's temperature in the gateway's
    // table.
    EXPECT_FLOAT_EQ(read(std::stoi(port)).getFloat(false), 19.0f);
}

TEST_F(PelicanDiscoveryTest, DetailsOfAGatewayThatAnswersEveryThermostatKeepEachRowsOwnSerialNumber)
{
    // The details requests are answered with every thermostat of the site, the asked one not first.
    std::string table = R"({"thermostats": {"T100": {"name": "Office"}, "T200": {"name": "Hall"}, "T300": {"name": "Lab"}},
        "raw": [{"contains": "groupName;system", "body": "<?xml version=\"1.0\"?><result>)";
    // Each name repeats its serial number, so a row that took the first element of the reply would
    // show as T100=Room T300.
    for (const char* thermostat: {"T300", "T200", "T100"})
        table += std::string("<Thermostat><serialNo>") + thermostat + "</serialNo><name>Room " + thermostat + "</name></Thermostat>";
    // The prepared body is meant for requests holding "groupName;system". The scan asks for
    // "groupName;version" and is therefore answered from the table.
    table += R"(<success>1</success></result>"}]})";
    startGateway(table);
    startBus();

    auto pAnswer = command(TulBusManagerAutoConfig::CMD_SCAN_DETAILS);
    ASSERT_TRUE(pAnswer);
    // The scan had found Office, Hall and Lab. The expected names can only come from the details
    // replies, each matched to its row by serial number.
    EXPECT_EQ(inSession("SELECT group_concat(address || '=' || name, ',') FROM (SELECT address, name FROM dv_mbus_discover"
        " WHERE id_dv_bus=" + std::to_string(idBus) + " AND address<>'' ORDER BY address)"), "T100=Room T100,T200=Room T200,T300=Room T300");
}
