// The Pelican bus manager against a site gateway on loopback (python3's own HTTP server, over HTTP and
// over HTTPS with a certificate made at test time): grouped reads and their cache, writes and their
// encoding as the gateway decodes it, replies that do not report success, and the TLS and credential
// settings of the bus.

#include "PelicanFixture.h"
#include "PeripheralFixture.h"

#include <Poco/Event.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <gtest/gtest.h>

#include <string>

using ZT::Peripherals::DataPortValue;
using ZT::Test::SiteGateway;

namespace {

const char* const TWO_ATTRIBUTES = R"({"thermostats": {"T100": {"temperature": "21.5", "humidity": "45", "fan": "Auto",
    "name": "Office", "temperatureFormat": "Celcius"}}})";

// In a raw string the backslashes stay in the text. They are needed because the declaration is
// pasted into a JSON string, where the quotes have to be escaped.
const char* const DECLARATION = R"(<?xml version=\"1.0\" encoding=\"UTF-8\"?>)";

std::string rawReply(const std::string& contains, const std::string& body)
{
    // The body goes into the JSON text as it is, so the caller escapes quotes and line ends. The
    // table entry beside it holds 21.5, a value the tests do not put in their prepared bodies, so
    // a reply from the wrong source is noticed.
    return std::string(R"({"thermostats": {"T100": {"temperature": "21.5"}}, "raw": [{"contains": ")") + contains + R"(", "body": ")" + body
        + R"("}]})";
}

class PelicanBusTest: public ZT::Test::PelicanFixture
{
};

} // namespace

TEST_F(PelicanBusTest, PortsOfOnePollRateAreReadWithOneRequestAndServedFromTheCacheForHalfTheInterval)
{
    SiteGateway& site = startGateway(TWO_ATTRIBUTES);
    const int device = thermostat("T100");
    // With a poll interval of 60000 ms, a value fetched once is served from the cache for 30000
    // ms, far longer than the test runs.
    const int temperature = attribute(device, "temperature", DataPortValue::VT_REAL, 60000);
    const int humidity = attribute(device, "humidity", DataPortValue::VT_UNSIGNED, 60000);
    // A second port of an attribute already in the group.
    const int temperatureText = attribute(device, "temperature", DataPortValue::VT_CHARACTER_STRING, 60000, 16);
    // The fan has another poll rate and so belongs to another group: it must not appear in the
    // request line below.
    attribute(device, "fan", DataPortValue::VT_CHARACTER_STRING, 0, 16);
    startBus();

    EXPECT_FLOAT_EQ(read(temperature).getFloat(false), 21.5f);
    ASSERT_EQ(site.requestLines().size(), 1u);
    const std::string line = site.requestLines().at(0);
    // Temperature is listed once although two ports show it, and serialNo is added at the end
    // without having a port.
    EXPECT_NE(line.find("&request=get&object=Thermostat&selection=serialno:T100&value=;temperature;humidity;serialNo HTTP/1.1"), std::string::npos)
        << line;

    // The gateway's value changes, but the group was refreshed less than half an interval ago.
    site.setTable(R"({"thermostats": {"T100": {"temperature": "25", "humidity": "50"}}})");
    // 45 is the value of the first request, while the gateway now holds 50. Humidity had not been
    // read before, so the read of temperature must have stored it as well.
    EXPECT_EQ(read(humidity).getUInt32(false), 45u);
    EXPECT_FLOAT_EQ(read(temperature).getFloat(false), 21.5f);
    EXPECT_EQ(read(temperatureText).getString(false), "21.5");
    EXPECT_EQ(site.requestLines().size(), 1u);
}

TEST_F(PelicanBusTest, APortWithoutPollRateAsksTheGatewayOnEveryRead)
{
    SiteGateway& site = startGateway(TWO_ATTRIBUTES);
    // A negative poll rate makes the fixture leave the property out altogether, which is not the
    // same as storing 0.
    const int fan = attribute(thermostat("T100"), "fan", DataPortValue::VT_CHARACTER_STRING, -1, 16);
    startBus();

    EXPECT_EQ(read(fan).getString(false), "Auto");
    site.setTable(R"({"thermostats": {"T100": {"fan": "On"}}})");
    EXPECT_EQ(read(fan).getString(false), "On");
    // Two reads cost two requests, as nothing is cached without a poll rate. The single attribute
    // is asked for without the leading semicolon that a group's list has.
    ASSERT_EQ(site.queries().size(), 2u);
    EXPECT_EQ(SiteGateway::parameter(site.queries().at(1), "value"), "fan;serialNo") << "with the serial number, which tells the thermostat of the reply";
}

TEST_F(PelicanBusTest, WrittenTextsArriveAsTheyWereWhateverCharactersTheyHold)
{
    SiteGateway& site = startGateway(TWO_ATTRIBUTES);
    const int name = attribute(thermostat("T100"), "name", DataPortValue::VT_CHARACTER_STRING, 60000, 32);
    startBus();

    // This read fills the cache of the group first, so that the last read of the test can be
    // answered without a further request.
    EXPECT_EQ(read(name).getString(false), "Office");
    // The text holds the characters with a meaning of their own in a query: blank, &, =, %, + and
    // #. Unencoded, the & would end the value, the # would cut off the rest and the + would be
    // decoded as a blank.
    const std::string value = "Room 2 & 3 = 50% +x#y";
    write(name, text(value));
    ASSERT_TRUE(written);
    EXPECT_FALSE(written->failed);
    ASSERT_EQ(site.queries().size(), 2u);
    const auto query = site.queries().at(1);
    EXPECT_EQ(SiteGateway::parameter(query, "request"), "set");
    EXPECT_EQ(SiteGateway::parameter(query, "value"), "name:" + value);
    // The four parameters are request, object, selection and value.
    EXPECT_EQ(query.size(), 4u) << "the value added parameters of its own";
    // This looks at the line as it was sent, before decoding: the blank is %20 and not +, and the
    // colon between attribute and value stays as it is.
    EXPECT_NE(site.requestLines().at(1).find("name:Room%202%20%26%203%20%3D%2050%25%20%2Bx%23y"), std::string::npos);

    // The group was refreshed a moment ago: the read comes from the cache, which keeps the text
    // itself, not its encoding.
    EXPECT_EQ(read(name).getString(false), value);
    EXPECT_EQ(site.queries().size(), 2u);
}

TEST_F(PelicanBusTest, ASerialNumberCannotAddParametersToTheRequest)
{
    // The serial number itself contains a second request and a second value parameter.
    const std::string serial = "X1&request=set&value=fan:Off";
    SiteGateway& site = startGateway(R"({"thermostats": {")" + serial + R"(": {"fan": "Auto"}}})");
    const int fan = attribute(thermostat(serial), "fan", DataPortValue::VT_CHARACTER_STRING, 0, 16);
    startBus();

    EXPECT_EQ(read(fan).getString(false), "Auto");
    ASSERT_EQ(site.queries().size(), 1u);
    const auto query = site.queries().at(0);
    EXPECT_EQ(SiteGateway::parameter(query, "request"), "get");
    // After decoding, the selection has to hold the whole serial number, its & and = included,
    // which shows that they were sent encoded.
    EXPECT_EQ(SiteGateway::parameter(query, "selection"), "serialno:" + serial);
    EXPECT_EQ(query.size(), 4u);
}

TEST_F(PelicanBusTest, TextBeforeTheXmlDeclarationIsPassedOver)
{
    // The doubled backslashes put \r\n into the JSON text as an escape, which gives a real line
    // end in the reply.
    startGateway(rawReply("temperature", std::string("HTTP junk\\r\\n") + DECLARATION
        + "<result><Thermostat><temperature>19.25</temperature></Thermostat><success>1</success></result>"));
    // The reply has no serialNo, yet its value is taken: with a single thermostat in it there is
    // no doubt whose temperature it is.
    const int temperature = attribute(thermostat("T100"), "temperature", DataPortValue::VT_REAL, 0);
    startBus();

    EXPECT_FLOAT_EQ(read(temperature).getFloat(false), 19.25f);
}

TEST_F(PelicanBusTest, AReplyWithoutSuccessFailsTheValueButKeepsWhatItCarried)
{
    // "request=" occurs in get and set requests alike, so the read and the write below both
    // receive this reply without success.
    startGateway(rawReply("request=", std::string(DECLARATION)
        + "<result><Thermostat><temperature>18</temperature></Thermostat><success>0</success></result>"));
    const int device = thermostat("T100");
    // The poll interval matters here: it lets the second read be answered from the cache with what
    // the failed reply carried.
    const int temperature = attribute(device, "temperature", DataPortValue::VT_REAL, 60000);
    const int name = attribute(device, "name", DataPortValue::VT_CHARACTER_STRING, 0, 32);
    startBus();

    // In these tests a failed read carries the reliability 7 and a failed write 6.
    EXPECT_EQ(ZT::Test::reliabilityOf(read(temperature)), 7);
    // The attribute before "success" was taken: the next read within half an interval serves it.
    EXPECT_FLOAT_EQ(read(temperature).getFloat(false), 18.0f);

    write(name, text("Hall"));
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->failed);
    EXPECT_EQ(ZT::Test::reliabilityOf(written->ports.at(0)), 6);
}

TEST_F(PelicanBusTest, AnUnknownThermostatIsAFailedValueAndTheBusGoesOn)
{
    startGateway(TWO_ATTRIBUTES);
    // T999 is not in the gateway's table, so this request yields no attribute for the port.
    const int unknown = attribute(thermostat("T999"), "fan", DataPortValue::VT_CHARACTER_STRING, 0, 16);
    const int known = attribute(thermostat("T100"), "fan", DataPortValue::VT_CHARACTER_STRING, 0, 16);
    startBus();

    EXPECT_EQ(ZT::Test::reliabilityOf(read(unknown)), 7);
    EXPECT_EQ(read(known).getString(false), "Auto");
}

TEST_F(PelicanBusTest, TheTemperatureFormatIsCorrectedForTextsAndTurnedIntoAUnitForNumbers)
{
    startGateway(TWO_ATTRIBUTES);
    // The two ports sit on separate devices with the same serial number, so both get the same text
    // from the gateway and differ only in their value type.
    const int asText = attribute(thermostat("T100"), "temperatureFormat", DataPortValue::VT_CHARACTER_STRING, 0, 16);
    const int asUnit = attribute(thermostat("T100"), "temperatureFormat", DataPortValue::VT_UNSIGNED, 0);
    startBus();

    EXPECT_EQ(read(asText).getString(false), "Celsius");
    // 62 is the number that the unit Celsius is kept as, while the gateway only ever sent the text
    // "Celcius".
    EXPECT_EQ(read(asUnit).getUInt32(false), 62u);
}

TEST_F(PelicanBusTest, AGatewayThatDoesNotAnswerFailsTheValueAfterTheTimeOut)
{
    // A listening socket that never answers: connecting succeeds, the reply never comes.
    Poco::Net::ServerSocket silent(Poco::Net::SocketAddress("127.0.0.1", 0));
    // This takes the place of startGateway: property 4 is pointed at the silent socket, whose port
    // the system chose because 0 was asked for.
    config.busProperty(idBus, 4, "http://127.0.0.1:" + std::to_string(silent.address().port()) + "/api.cgi?");
    const int fan = attribute(thermostat("T100"), "fan", DataPortValue::VT_CHARACTER_STRING, 0, 16);
    startBus();

    // The request is built by hand and not through read(), so that the test itself limits how long
    // it waits for the answer.
    Poco::AutoPtr<ZT::Peripherals::NotificationPortValue> pRead(new ZT::Peripherals::NotificationPortValue);
    pRead->action = ZT::Utility::Notification::READ;
    pRead->ports.emplace_back(static_cast<unsigned int>(fan));
    Poco::Event answered;
    // The event is signalled when the request has been dealt with, and only then may the test look
    // at its ports.
    pRead->pEvent = &answered;
    runner.queue()->enqueueNotification(pRead);
    // Well past the bus's own limit: only a request without a time-out waits this long.
    ASSERT_TRUE(answered.tryWait(20000));
    EXPECT_EQ(ZT::Test::reliabilityOf(pRead->ports.at(0)), 7);
}

TEST_F(PelicanBusTest, AnHttpsGatewayWithASelfSignedCertificateIsTrustedOnlyWhenTheBusNamesIt)
{
    SiteGateway& site = startGateway(TWO_ATTRIBUTES, true);
    const int fan = attribute(thermostat("T100"), "fan", DataPortValue::VT_CHARACTER_STRING, 0, 16);
    startBus();
    // Without a named certificate the connection is refused before any request is sent, as the
    // gateway's empty list of lines shows.
    EXPECT_EQ(ZT::Test::reliabilityOf(read(fan)), 7);
    EXPECT_TRUE(site.requestLines().empty());
    // startBus destroys the previous manager, so the thread running it has to end first. The new
    // manager then starts with the changed property.
    EXPECT_TRUE(runner.stop());

    config.busProperty(idBus, ZT::Peripherals::Bus::Pelican::TulPelican::X_PROPERTY_TLS_CERTIFICATE_FILE, site.certificateFile());
    startBus();
    EXPECT_EQ(read(fan).getString(false), "Auto");
    // The count covers both runs of the bus: the single line belongs to the second, as the refused
    // attempt left none.
    EXPECT_EQ(site.requestLines().size(), 1u);
}

TEST_F(PelicanBusTest, ACertificateOtherThanTheNamedOneIsRefused)
{
    SiteGateway& site = startGateway(TWO_ATTRIBUTES, true);
    ZT::Test::TempDir other;
    // The bus is given a certificate made just for this test, which is self-signed like the
    // gateway's but not the same one. Naming some certificate must not be enough.
    config.busProperty(idBus, ZT::Peripherals::Bus::Pelican::TulPelican::X_PROPERTY_TLS_CERTIFICATE_FILE,
        SiteGateway::makeSelfSignedCertificate(other, "other").first);
    const int fan = attribute(thermostat("T100"), "fan", DataPortValue::VT_CHARACTER_STRING, 0, 16);
    startBus();
    EXPECT_EQ(ZT::Test::reliabilityOf(read(fan)), 7);
    EXPECT_TRUE(site.requestLines().empty());
}

TEST_F(PelicanBusTest, CredentialsComeFromTheirFileAndStayOutOfTheSettings)
{
    SiteGateway& site = startGateway(TWO_ATTRIBUTES);
    ZT::Test::TempDir dir;
    // The file covers the cases of its format: a comment line, blanks around the equals sign, a
    // blank inside a value, and a password that contains an equals sign itself.
    const std::string file = dir.write("pelican.credentials", "# site account\nusername = site admin\npassword=p&w=1\n");
    config.busProperty(idBus, ZT::Peripherals::Bus::Pelican::TulPelican::X_PROPERTY_CREDENTIALS_FILE, file);
    const int fan = attribute(thermostat("T100"), "fan", DataPortValue::VT_CHARACTER_STRING, 0, 16);
    startBus();

    EXPECT_EQ(read(fan).getString(false), "Auto");
    ASSERT_EQ(site.queries().size(), 1u);
    EXPECT_EQ(SiteGateway::parameter(site.queries().at(0), "username"), "site admin");
    // The line is split at its first "=" only, so the password keeps the second. Its & also has to
    // be encoded in the query to arrive whole.
    EXPECT_EQ(SiteGateway::parameter(site.queries().at(0), "password"), "p&w=1");
    // The properties hold the path of the credentials file, not the password read from it.
    EXPECT_EQ(db.queryFromOutside("SELECT count(*) FROM dv_x_property_value WHERE value LIKE '%p&w%'"), "0");
}

namespace {

class PelicanBusStartTest: public ZT::Test::PeripheralFixture
{
};

} // namespace

TEST_F(PelicanBusStartTest, ThePeripheralManagerStartsTheBusFromItsRowAndRoutesReadsToIt)
{
    // This fixture starts the peripheral manager instead of a single bus, so the gateway and the
    // rows that PelicanFixture would provide are set up by hand.
    SiteGateway site(TWO_ATTRIBUTES);
    const int bus = config.bus(ZT::Peripherals::BUS_PELICAN, 2);
    config.busProperty(bus, 4, site.apiUrl());
    db.exec("INSERT INTO dv_vendor (id_dv_vendor, id_vendor, name) VALUES (60, 60, 'Pelican Wireless Systems');"
            "INSERT INTO dv_product (id_dv_product, id_dv_vendor, id_product, id_dv_bus_type, name) VALUES (60, 60, 1, 600, 'Thermostat');"
            "INSERT INTO dv_property (id_dv_property, id_dv_product, property_id, name, buffer_size) VALUES (600, 60, 600, 'humidity', 4)");
    const int device = config.device(bus);
    db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (52, " + std::to_string(device) + ", 'T100')");
    const int humidity = config.port(device, 0, 600);
    // As in PelicanFixture::attribute, property 105 holds the value type. Property 110 is not set,
    // so the port has no poll rate.
    config.portProperty(humidity, 105, "2");
    config.portProperty(humidity, 108, "1");
    // The bus, device and port rows all have to exist by now, since the manager creates its buses
    // from them.
    start();
    // The number in the thread's name is the one passed to config.bus above, not the row id of the
    // bus.
    EXPECT_TRUE(ZT::Test::busThreadRuns("Pelican(2)"));
    auto pAnswer = ZT::Test::readThroughPeripheralManager(replies, static_cast<unsigned>(humidity));
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(pAnswer->ports.at(0).getUInt32(false), 45u);
}

TEST_F(PelicanBusTest, AReplyThatDoesNotCarryTheThermostatsAttributeFailsTheValueInsteadOfKeepingTheOldOne)
{
    SiteGateway& site = startGateway(TWO_ATTRIBUTES);
    // With poll rate 0 the port asks the gateway each time. A cached value would otherwise hide
    // the replies that the cases below prepare.
    const int temperature = attribute(thermostat("T100"), "temperature", DataPortValue::VT_REAL, 0);
    startBus();
    // This good read leaves 21.5 behind as the old value, which a later failure must not present
    // as if it were new.
    ASSERT_FLOAT_EQ(read(temperature).getFloat(false), 21.5f);

    // An empty serial number leaves the serialNo element out altogether, as the case of the two
    // unnamed thermostats needs.
    const auto object = [](const std::string& serial, const std::string& attributes)
    {
        return "<Thermostat>" + (serial.empty() ? std::string() : "<serialNo>" + serial + "</serialNo>") + attributes + "</Thermostat>";
    };
    struct Case
    {
        const char* what;
        std::string objects;
        float value;   // 0: the value fails
    };
    // Values such as 999 and 998 belong to other or unidentified thermostats and must never reach
    // the port. In the fourth case the right element comes second, so 20.25 is found only by
    // matching the serial number. The last reply carries a valid 19, but its 1100000 characters of
    // description take it past a megabyte (1048576), and the value fails with it.
    const Case cases[] = {
        {"success without the attribute", object("T100", "<humidity>40</humidity>"), 0},
        {"an empty attribute", object("T100", "<temperature></temperature>"), 0},
        {"the attribute of another thermostat", object("T200", "<temperature>999</temperature>"), 0},
        {"two thermostats, the port's second", object("T200", "<temperature>999</temperature>")
            + object("T100", "<temperature>20.25</temperature>"), 20.25f},
        {"two thermostats that do not say which they are", object("", "<temperature>999</temperature>")
            + object("", "<temperature>998</temperature>"), 0},
        {"a reply beyond a megabyte", object("T100", "<temperature>19</temperature><description>" + std::string(1100000, 'd')
            + "</description>"), 0},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.what);
        // The prepared body is tied to "request=get", so the next read receives exactly this
        // case's objects followed by a success.
        site.setTable(rawReply("request=get", std::string(DECLARATION) + "<result>" + c.objects + "<success>1</success></result>"));
        const DataPortValue got = read(temperature);
        // The literal 0 marks a case that must fail, so no case can expect a temperature of 0. The
        // exact comparison works because the marker is stored unchanged.
        if (c.value == 0)
            EXPECT_EQ(ZT::Test::reliabilityOf(got), 7) << got.getString(true);
        else
            EXPECT_FLOAT_EQ(got.getFloat(true), c.value);
    }

    // With the ordinary table back, a normal read has to succeed again, which shows that the
    // refused replies left nothing behind that disturbs later requests.
    site.setTable(TWO_ATTRIBUTES);
    EXPECT_FLOAT_EQ(read(temperature).getFloat(false), 21.5f) << "the bus goes on";
}
