// The site API's texts: query values as the bus encodes them, the XML replies as the bus and the
// discovery read them, and the texts that ports keep.

#include "Bus/Pelican/DataPelicanConnection.h"
#include "Bus/Pelican/KemScannerPelican.h"
#include "Bus/Pelican/PelicanApi.h"
#include "ZT_Peripherals/Entity/DvMBusDiscover.h"

#include <Poco/DOM/Node.h>
#include <Poco/Exception.h>
#include <Poco/NotificationQueue.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZT::Peripherals::Bus::Pelican;
using ZT::Peripherals::Entity::DvMBusDiscover;

namespace {

const std::string DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

/// The object elements a reply shows, as "name(children)" in document order, and its success.
std::string objectsOf(std::string reply, bool& success)
{
    std::string seen;
    // The reply is this function's own copy, because processPelicanReply changes the string it is
    // given. The callback appends one entry for each element it is called with, so the text also
    // records the order of the visits.
    success = processPelicanReply(reply, [&seen](const Poco::XML::Node& object)
    {
        seen += object.nodeName() + "(";
        for (Poco::XML::Node* pChild = object.firstChild(); pChild != nullptr; pChild = pChild->nextSibling())
        {
            // Text nodes have an empty local name and are passed over. An element that holds
            // nothing but text, such as fan with On, is therefore shown as "fan()".
            if (!pChild->localName().empty())
                seen += pChild->nodeName() + "=" + pChild->innerText() + ";";
        }
        seen += ")";
    });
    return seen;
}

std::string column(const DvMBusDiscover& row, int index)
{
    // Converting an empty Var raises an exception, so an unset column gets a text of its own and
    // stays distinguishable from an empty string.
    const Poco::Dynamic::Var& value = row.vars.at(static_cast<std::size_t>(index));
    return value.isEmpty() ? std::string("<empty>") : value.convert<std::string>();
}

} // namespace

TEST(PelicanQueryValueTest, OnlyUnreservedCharactersAndTheKeptOnesStayAsTheyAre)
{
    // The encoding works on octets: the percent sign is octet 25 in hexadecimal, so "50%" becomes
    // "50%25", and the two octets of an accented letter give two escapes, "%C3%A9".
    const struct
    {
        std::string text;
        // Characters that pass unchanged besides the unreserved ones. With ";" the separators of
        // an attribute list survive, while the space in ";a b;" still becomes "%20".
        std::string keep;
        std::string encoded;
    } cases[] = {
        {"Az09-._~", "", "Az09-._~"},
        {"a b", "", "a%20b"},
        {"50%", "", "50%25"},
        {"x&request=set", "", "x%26request%3Dset"},
        {"+#", "", "%2B%23"},
        {"tab\tlf\ncr\r", "", "tab%09lf%0Acr%0D"},
        {";temperature;humidity;", ";", ";temperature;humidity;"},
        {";a b;", ";", ";a%20b;"},
        {"\xC3\xA9", "", "%C3%A9"},
        {"", "", ""},
    };
    for (const auto& c: cases)
        EXPECT_EQ(encodeQueryValue(c.text, c.keep), c.encoded) << c.text;
}

TEST(PelicanReplyTest, ObjectsAreVisitedUntilSuccess)
{
    const struct
    {
        const char* what;
        std::string reply;
        // The attributes are visited as objects of their own after their thermostat, which is why
        // "temperature()" and "fan()" follow it. An element without content, such as <name/>,
        // shows among the children but gets no visit. Neither result nor success appears.
        std::string objects;
        // Only the exact text "1" counts: "0", " 1" with its blank and a missing element all give
        // false. The visits end at the success element, so a thermostat behind it is not seen.
        bool success;
    } cases[] = {
        {"a reply as the API gives it", DECLARATION + "<result><Thermostat><temperature>21</temperature><fan>Auto</fan></Thermostat>"
            "<success>1</success></result>", "Thermostat(temperature=21;fan=Auto;)temperature()fan()", true},
        {"text before the declaration", "Status: 200\r\n\r\n" + DECLARATION + "<result><Thermostat><fan>On</fan></Thermostat>"
            "<success>1</success></result>", "Thermostat(fan=On;)fan()", true},
        {"no declaration", "<result><Thermostat><fan>On</fan></Thermostat><success>1</success></result>", "Thermostat(fan=On;)fan()", true},
        {"success first", DECLARATION + "<result><success>1</success><Thermostat><fan>On</fan></Thermostat></result>", "", true},
        {"success 0", DECLARATION + "<result><Thermostat><fan>On</fan></Thermostat><success>0</success></result>", "Thermostat(fan=On;)fan()", false},
        {"success not 1", "<result><success> 1</success></result>", "", false},
        {"no success", "<result><Thermostat><fan>On</fan></Thermostat></result>", "Thermostat(fan=On;)fan()", false},
        {"an empty attribute", "<result><Thermostat><name/><fan>On</fan></Thermostat><success>1</success></result>",
            "Thermostat(name=;fan=On;)fan()", true},
    };
    for (const auto& c: cases)
    {
        // The flag starts as the opposite of what is expected, so the check below cannot pass on a
        // value that was never assigned.
        bool success = !c.success;
        EXPECT_EQ(objectsOf(c.reply, success), c.objects) << c.what;
        EXPECT_EQ(success, c.success) << c.what;
    }
}

TEST(PelicanReplyTest, TheCallersReplyLosesWhatPrecedesTheDeclaration)
{
    std::string reply = "junk" + DECLARATION + "<result><success>1</success></result>";
    EXPECT_TRUE(processPelicanReply(reply, [](const Poco::XML::Node&) {}));
    // The leading "junk" is removed from the caller's own string, so whoever goes on to use the
    // reply has a text that begins with the declaration.
    EXPECT_EQ(reply, DECLARATION + "<result><success>1</success></result>");
}

TEST(PelicanReplyTest, AReplyThatIsNoDocumentRaisesAndReadsNoFile)
{
    // The replies are an empty one, plain text, a document cut off before its closing result tag,
    // and one whose name is an external entity pointing to a local file.
    for (std::string reply: {std::string(), std::string("Service unavailable"), DECLARATION + "<result><success>1</success>",
        std::string("<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><result><Thermostat><name>&x;</name></Thermostat><success>1</success></result>")})
    {
        std::string names;
        // Whether each of these replies raises is left open here, so an exception is swallowed.
        // What counts is the text that the callback collected up to then.
        try
        {
            processPelicanReply(reply, [&names](const Poco::XML::Node& object) { names += object.innerText(); });
        }
        catch (const Poco::Exception&)
        {
        }
        // An expanded entity would bring the password file into names, where the root account's
        // line starts with "root:".
        EXPECT_EQ(names.find("root:"), std::string::npos) << reply;
    }
    // Plain text has to raise, so that a caller can tell it from a well-formed reply that merely
    // lacks success.
    std::string notXml = "Service unavailable";
    EXPECT_THROW(processPelicanReply(notXml, [](const Poco::XML::Node&) {}), Poco::Exception);
}

TEST(PelicanPortTextTest, TheTextAPortKeepsFollowsItsValueType)
{
    const struct
    {
        std::string attribute;
        std::string text;
        // The same text is kept differently by type: for temperatureFormat, "Celcius" becomes
        // "Celsius" with type 7 but the number 62 with types 2 and 9.
        unsigned int valueType;
        // With a numeric type Fahrenheit gives 64 and any other format tried here 62, even Kelvin,
        // but an empty text stays empty. The spelling is corrected for temperatureFormat alone: a
        // thermostat named "Celcius" keeps its name. For frontKeypad with type 1, On and "2" give
        // 1 and off gives 0, while "Locked", which is neither a switch word nor a number, passes
        // through.
        std::string kept;
    } cases[] = {
        {"temperatureFormat", "Celcius", 7, "Celsius"},
        {"temperatureFormat", "Fahrenheit", 7, "Fahrenheit"},
        {"temperatureFormat", "Celcius", 2, "62"},
        {"temperatureFormat", "Fahrenheit", 9, "64"},
        {"temperatureFormat", "Kelvin", 9, "62"},
        {"temperatureFormat", "", 2, ""},
        {"name", "Celcius", 7, "Celcius"},
        {"frontKeypad", "On", 1, "1"},
        {"frontKeypad", "off", 1, "0"},
        {"frontKeypad", "2", 1, "1"},
        {"frontKeypad", "Locked", 1, "Locked"},
        {"frontKeypad", "", 1, ""},
        {"temperature", "21.5", 4, "21.5"},
    };
    for (const auto& c: cases)
        EXPECT_EQ(pelicanPortText(c.attribute, c.text, c.valueType), c.kept) << c.attribute << " " << c.text << " " << c.valueType;
}

class PelicanDiscoveryReplyTest: public ::testing::Test
{
protected:
    // The scanner is built from the queue, address and connection, so these members have to be
    // declared before it: members are initialised in the order of their declaration.
    PelicanDiscoveryReplyTest()
        : scanner(new KemScannerPelican(1, &queue, apiUrl, connection))
    {
    }

    ~PelicanDiscoveryReplyTest() override
    {
        // The scanner is given up through release() and not delete. The destructor's body runs
        // before the members are destroyed, so the queue and the connection still exist at this
        // point.
        scanner->release();
    }

    Poco::NotificationQueue queue;
    // The tests hand their replies straight to processResult, so this address only serves to
    // construct the scanner and no gateway listens there.
    std::string apiUrl = "http://127.0.0.1:1/api.cgi?";
    DataPelicanConnection connection;
    KemScannerPelican* scanner;
};

TEST_F(PelicanDiscoveryReplyTest, EachThermostatWithASerialNumberGivesARowInReplyOrder)
{
    std::string reply = DECLARATION + "<result>"
        "<Thermostat><serialNo>T100</serialNo><name>Office</name><groupName>Floor 1</groupName><version>1.9</version></Thermostat>"
        "<Thermostat><serialNo></serialNo><name>Nameless</name></Thermostat>"
        "<Thermostat><name>No number</name></Thermostat>"
        "<Thermostat><serialNo>T200</serialNo><name>Hall</name><runStatus>Heat</runStatus><other>x</other></Thermostat>"
        "<success>1</success></result>";
    // Three rows are passed in to show that processResult replaces what the vector held: with rows
    // merely appended, the size below would be 5.
    std::vector<DvMBusDiscover> rows(3);
    EXPECT_TRUE(scanner->processResult(reply, rows));
    // Of the four thermostats, the one with an empty serial number and the one without the element
    // give no row, as a row is addressed by that number.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(column(rows[0], DvMBusDiscover::_COL_ADDRESS), "T100");
    EXPECT_EQ(column(rows[0], DvMBusDiscover::_COL_NAME), "Office");
    EXPECT_EQ(column(rows[0], DvMBusDiscover::_COL_MEDIUM), "Floor 1");
    EXPECT_EQ(column(rows[0], DvMBusDiscover::_COL_VERSION), "1.9");
    // T100's element has no runStatus, so the column stays unset and does not become an empty
    // text.
    EXPECT_EQ(column(rows[0], DvMBusDiscover::_COL_STATUS), "<empty>");
    EXPECT_EQ(column(rows[1], DvMBusDiscover::_COL_ADDRESS), "T200");
    EXPECT_EQ(column(rows[1], DvMBusDiscover::_COL_STATUS), "Heat");
    for (const DvMBusDiscover& row: rows)
    {
        // These three texts occur nowhere in the reply: processResult fills them in itself for
        // each row.
        EXPECT_EQ(column(row, DvMBusDiscover::_COL_MANUFACTURER), "Pelican Wireless Systems");
        EXPECT_EQ(column(row, DvMBusDiscover::_COL_PRODUCT_NAME), "Thermostat");
        EXPECT_EQ(column(row, DvMBusDiscover::_COL_PAYLOAD), "Run Action \"Get Details\" to get full payload information.");
    }
}

TEST_F(PelicanDiscoveryReplyTest, ASuccessBeforeTheThermostatsGivesNoRows)
{
    std::string reply = "<result><success>1</success><Thermostat><serialNo>T100</serialNo></Thermostat></result>";
    std::vector<DvMBusDiscover> rows;
    // The result tells whether the gateway reported success, not whether rows were found, so it is
    // true with an empty list. Reading stops at the success element, before T100.
    EXPECT_TRUE(scanner->processResult(reply, rows));
    EXPECT_TRUE(rows.empty());
}

TEST(PelicanPayloadTest, APayloadIsCutToItsLimitBetweenCharacters)
{
    const std::size_t limit = KemScannerPelican::PAYLOAD_LIMIT;
    EXPECT_EQ(KemScannerPelican::boundedPayload("<result/>"), "<result/>");
    // A payload of exactly the limit is kept whole; one octet more, as on the next line, is cut
    // back to it.
    EXPECT_EQ(KemScannerPelican::boundedPayload(std::string(limit, 'a')).size(), limit);
    EXPECT_EQ(KemScannerPelican::boundedPayload(std::string(limit + 1, 'a')).size(), limit);
    // A two-octet character across the limit is left out whole.
    const std::string split = std::string(limit - 1, 'a') + "\xC3\xA9" + "tail";
    // The limit falls between the two octets of the character. Cutting there would leave half a
    // character, so the result ends one octet earlier, at limit - 1.
    EXPECT_EQ(KemScannerPelican::boundedPayload(split), std::string(limit - 1, 'a'));
}
