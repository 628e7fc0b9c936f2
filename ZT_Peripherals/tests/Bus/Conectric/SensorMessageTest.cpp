// Framing of the gateway's byte stream and parsing of sensor messages.

#include "ZT_Peripherals/Bus/Conectric/DataSensor.h"
#include "Bus/Conectric/SensorMessageFramer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZT::Peripherals::Bus::Conectric::DataSensor;
using ZT::Peripherals::Bus::Conectric::SensorMessageFramer;

namespace {

// One row of the framing table: the pieces are fed in order to a single framer, and messages,
// result and pendingAfter are what must come out. Splitting a stream into several pieces stands
// for several reads of the socket, so a row with more than one piece also checks the state kept
// between reads.
struct FramingCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits only, as GoogleTest demands.
    const char* name;
    std::vector<std::string> pieces;
    std::vector<std::string> messages;
    // What the last feed made returned; a row that expects an error ends at the piece that caused
    // it.
    SensorMessageFramer::Result result;
    // Bytes of an unfinished message still held after the last piece. Compared only when the
    // result is OK, so the 0 in the error rows has no meaning.
    std::size_t pendingAfter;
};

class SensorMessageFraming: public ::testing::TestWithParam<FramingCase> {};

TEST_P(SensorMessageFraming, CutsObjectsFromPieces)
{
    const FramingCase& c = GetParam();
    // The limit of 64 bytes is what the table's lengths are built around: ObjectAtLimit is 6 + 56
    // + 2 = 64 bytes and passes, while UnclosedBeyondLimit reaches 41 + 40 = 81 with its second
    // piece and is refused.
    SensorMessageFramer framer(64);
    std::vector<std::string> messages;
    SensorMessageFramer::Result result = SensorMessageFramer::OK;
    for (const std::string& piece: c.pieces)
    {
        // One feed may call the handler several times or not at all, so messages gathers over all
        // pieces while result holds only the latest answer.
        result = framer.feed(piece.data(), piece.size(), [&](const std::string& m) { messages.push_back(m); });
        if (result != SensorMessageFramer::OK)
            break;
    }
    // Compared after an error too: messages completed ahead of the bad byte must have been handed
    // over, as in CloseWithoutOpen, where the object before the surplus brace still arrives.
    EXPECT_EQ(c.messages, messages);
    EXPECT_EQ(c.result, result);
    if (result == SensorMessageFramer::OK)
    {
        EXPECT_EQ(c.pendingAfter, framer.pendingSize());
    }
}

// An opening brace inside an object is nested only where JSON allows a value. After a finished
// value or a comma within an object it starts a new message, and the cut one is handed over as it
// stands. After a colon it is a legal value, so in CutAfterAColonCostsTheNextMessage the object
// with b is swallowed by the cut one, and only the brace before c shows the cut. A raw line break
// cannot occur in a JSON string, which is how a message cut inside a string ends.
INSTANTIATE_TEST_SUITE_P(Stream, SensorMessageFraming, ::testing::Values(
    FramingCase{"BackToBack", {"{\"a\":1}{\"b\":{\"c\":2}}"}, {"{\"a\":1}", "{\"b\":{\"c\":2}}"}, SensorMessageFramer::OK, 0},
    FramingCase{"SplitOverReads", {"{\"a\":", "{\"b\":2", "}}"}, {"{\"a\":{\"b\":2}}"}, SensorMessageFramer::OK, 0},
    FramingCase{"WhiteSpaceBetweenSkipped", {"\r\n {\"a\":1}\n\t{\"b\":2}\n"}, {"{\"a\":1}", "{\"b\":2}"}, SensorMessageFramer::OK, 0},
    FramingCase{"BracesInStringsDoNotCount", {"{\"a\":\"}{}}\"}"}, {"{\"a\":\"}{}}\"}"}, SensorMessageFramer::OK, 0},
    FramingCase{"EscapedQuoteStaysInString", {"{\"a\":\"x\\\"}\\\\\"}"}, {"{\"a\":\"x\\\"}\\\\\"}"}, SensorMessageFramer::OK, 0},
    FramingCase{"EscapeSplitOverReads", {"{\"a\":\"\\", "\"}\"}"}, {"{\"a\":\"\\\"}\"}"}, SensorMessageFramer::OK, 0},
    FramingCase{"StrayBytesHandedOverAlone", {"xy{\"a\":1}zz {\"b\":2}"}, {"xy", "{\"a\":1}", "zz", "{\"b\":2}"}, SensorMessageFramer::OK, 0},
    FramingCase{"UnfinishedObjectKept", {"{\"a\":{"}, {}, SensorMessageFramer::OK, 6},
    FramingCase{"CloseWithoutOpen", {"{\"a\":1}}"}, {"{\"a\":1}"}, SensorMessageFramer::BRACE_MISMATCH, 0},
    FramingCase{"UnclosedBeyondLimit", {std::string(1, '{') + std::string(40, 'x'), std::string(40, 'x')}, {}, SensorMessageFramer::TOO_LONG, 0},
    FramingCase{"StrayRunBeyondLimit", {std::string(100, 'x')}, {}, SensorMessageFramer::TOO_LONG, 0},
    // Resynchronisation: what is left of a stray or cut object is handed over on its own, the messages
    // behind it still arrive.
    FramingCase{"StrayOpenBetweenMessages", {"{\"a\":1}{", "{\"b\":2}\n{\"c\":3}"},
        {"{\"a\":1}", "{", "{\"b\":2}", "{\"c\":3}"}, SensorMessageFramer::OK, 0},
    FramingCase{"StrayOpenAndLineBreak", {"{\r\n{\"b\":2}\r\n"}, {"{\r\n", "{\"b\":2}"}, SensorMessageFramer::OK, 0},
    FramingCase{"CutAfterAValue", {"{\"a\":\"x\"{\"b\":2}"}, {"{\"a\":\"x\"", "{\"b\":2}"}, SensorMessageFramer::OK, 0},
    FramingCase{"CutAfterAComma", {"{\"a\":[1],{\"b\":2}"}, {"{\"a\":[1],", "{\"b\":2}"}, SensorMessageFramer::OK, 0},
    FramingCase{"CutAfterAColonCostsTheNextMessage", {"{\"a\":{\"b\":2}{\"c\":3}"}, {"{\"a\":{\"b\":2}", "{\"c\":3}"},
        SensorMessageFramer::OK, 0},
    FramingCase{"CutInsideAStringEndsAtTheLineBreak", {"{\"a\":\"x}", "\n{\"b\":\"y\"}\n"}, {"{\"a\":\"x}", "{\"b\":\"y\"}"},
        SensorMessageFramer::OK, 0},
    FramingCase{"ObjectsInArraysStayInside", {"{\"a\":[{\"b\":1},{\"c\":[{},[]]}]}"}, {"{\"a\":[{\"b\":1},{\"c\":[{},[]]}]}"},
        SensorMessageFramer::OK, 0},
    FramingCase{"PrettyPrintedObjectIsOne", {"{\n \"a\":\n {\n  \"b\": [\n   {}\n  ]\n }\n}\n"},
        {"{\n \"a\":\n {\n  \"b\": [\n   {}\n  ]\n }\n}"}, SensorMessageFramer::OK, 0},
    FramingCase{"ObjectAtLimit", {"{\"a\":\"" + std::string(56, 'x') + "\"}"}, {"{\"a\":\"" + std::string(56, 'x') + "\"}"}, SensorMessageFramer::OK, 0}),
    [](const ::testing::TestParamInfo<FramingCase>& info) { return std::string(info.param.name); });

// Returns the sensor after a failed parse as well, so that a test can look at what was read before
// the error. EXPECT is used because GoogleTest's ASSERT macros cannot be used in a function that
// returns a value.
DataSensor parsed(const std::string& text, bool expectOk = true)
{
    DataSensor sensor;
    std::string error;
    EXPECT_EQ(expectOk, sensor.parse(text, error)) << text << ": " << error;
    return sensor;
}

TEST(SensorMessage, ReadsEveryKey)
{
    // The timestamp is text with thousands separators and counts seconds; the unknown key
    // "ignored" must not make the parse fail.
    const DataSensor s = parsed("{\"protocol\":\"LoRaWAN\",\"type\":\"tempHumidity\",\"timestamp\":\"1,700,000,000\","
        "\"sensorId\":\"0000000000ABCDEF\",\"nativeId\":\"n-7\",\"sequenceNumber\":12,\"ignored\":[1],"
        "\"payload\":{\"temp\":21.5,\"battery\":3,\"alarm\":null}}");
    EXPECT_EQ(DataSensor::PROTOCOL_LORAWAN, s.protocol);
    EXPECT_EQ("tempHumidity", s.type);
    EXPECT_EQ(1700000000, s.timestamp.epochTime());
    // The id is read as hexadecimal: ABCDEF is 11259375.
    EXPECT_EQ(11259375u, s.sensorId);
    EXPECT_EQ("n-7", s.nativeId);
    EXPECT_EQ(12, s.sequenceNumber);
    ASSERT_EQ(3u, s.payload.size());
    // Sorted by key, whatever the order in the message.
    EXPECT_EQ("alarm", s.payload[0].name);
    // A null value keeps its entry, with an empty value, instead of being dropped.
    EXPECT_TRUE(s.payload[0].value.isEmpty());
    EXPECT_EQ("battery", s.payload[1].name);
    EXPECT_EQ(3, s.payload[1].value.convert<int>());
    EXPECT_DOUBLE_EQ(21.5, s.payload[2].value.convert<double>());
}

TEST(SensorMessage, KeepsReceiptTimeAndDefaults)
{
    // Taken before the parse, so a message without a timestamp must carry a time no earlier than
    // this one.
    const Poco::Timestamp before;
    const DataSensor s = parsed("{\"type\":\"keepAlive\",\"sensorId\":\"1f\",\"sequenceNumber\":\"1,234\",\"payload\":{}}");
    EXPECT_GE(s.timestamp, before);
    EXPECT_EQ(DataSensor::PROTOCOL_OTHER, s.protocol);
    // Lower-case hexadecimal digits count as well: 1f is 31.
    EXPECT_EQ(31u, s.sensorId);
    EXPECT_EQ(1234, s.sequenceNumber);
    EXPECT_EQ(DataSensor::TYPE_KEEP_ALIVE, s.getType());
}

TEST(SensorMessage, StopsAtFirstBadKeyKeepingWhatWasRead)
{
    // The bad key is sensorId, as xyz is not hexadecimal. Protocol, type and timestamp are kept;
    // the id and all that follows it stay at their defaults, although their own values are well
    // formed.
    const DataSensor s = parsed("{\"protocol\":\"wMbus\",\"type\":\"boot\",\"timestamp\":5,\"sensorId\":\"xyz\","
        "\"nativeId\":\"n\",\"sequenceNumber\":3,\"payload\":{\"a\":1}}", false);
    EXPECT_EQ(DataSensor::PROTOCOL_WMBUS, s.protocol);
    EXPECT_EQ("boot", s.type);
    EXPECT_EQ(5, s.timestamp.epochTime());
    EXPECT_EQ(0u, s.sensorId);
    EXPECT_EQ("", s.nativeId);
    EXPECT_EQ(0, s.sequenceNumber);
    EXPECT_TRUE(s.payload.empty());
}

TEST(SensorMessage, RefusesWhatIsNotAMessage)
{
    // Includes what the framer can hand over from a damaged stream, such as stray bytes and a cut
    // object. The large timestamp is refused because its seconds, turned into microseconds, do not
    // fit in 64 bits.
    const char* const texts[] = {
        "\n", "xy", "[1,2]", "{\"protocol\":null,\"type\":\"t\",\"sensorId\":\"1\",\"sequenceNumber\":1,\"payload\":{}}", "{\"type\":\"t\"", "{\"type\":\"t\",\"sensorId\":\"1\",\"sequenceNumber\":1}",
        "{\"type\":null,\"sensorId\":\"1\",\"sequenceNumber\":1,\"payload\":{}}",
        "{\"type\":\"t\",\"sensorId\":\"1\",\"sequenceNumber\":1,\"payload\":[]}",
        "{\"type\":\"t\",\"sensorId\":\"1\",\"sequenceNumber\":\"1.5\",\"payload\":{}}",
        "{\"type\":\"t\",\"timestamp\":99999999999999999,\"sensorId\":\"1\",\"sequenceNumber\":1,\"payload\":{}}",
        "{\"type\":\"t\",\"sensorId\":\"1\",\"sequenceNumber\":1,\"payload\":{\"adcIn\":\"zz\"}}"};
    for (const char* text: texts)
        parsed(text, false);
}

struct PayloadCase
{
    const char* protocol; // null: no "protocol" key
    const char* payload;
    const char* key;
    std::string expectedText;
    // Tells a converted number from text that merely looks the same, since expectedText is
    // compared after conversion to a string.
    bool expectString;
};

TEST(SensorMessage, ConvertsPayloadValuesByProtocol)
{
    // Unit letters and hexadecimal adc texts are converted only without a protocol or with
    // "other"; wMbus and LoRaWAN rows keep their text. An unlisted unit such as K stays text, and
    // an adcIn that is already a number is not read as hexadecimal: 31 stays 31, not 49. Booleans
    // become 1 or 0 under wMbus too.
    const PayloadCase cases[] = {
        {nullptr, "{\"unit\":\"C\"}", "unit", "62", false},
        {"other", "{\"temperatureUnit\":\"F\"}", "temperatureUnit", "64", false},
        {nullptr, "{\"unit\":\"K\"}", "unit", "K", true},
        {"wMbus", "{\"unit\":\"C\"}", "unit", "C", true},
        {nullptr, "{\"adcIn\":\"1F\"}", "adcIn", "31", false},
        {nullptr, "{\"adcMax\":\"FFFFFFFF\"}", "adcMax", "4294967295", false},
        {nullptr, "{\"adcIn\":31}", "adcIn", "31", false},
        {"LoRaWAN", "{\"adcIn\":\"1F\"}", "adcIn", "1F", true},
        {"wMbus", "{\"open\":true}", "open", "1", false},
        {nullptr, "{\"open\":false}", "open", "0", false},
    };
    for (const PayloadCase& c: cases)
    {
        std::string text = "{";
        if (c.protocol)
            text += std::string("\"protocol\":\"") + c.protocol + "\",";
        text += std::string("\"type\":\"x\",\"sensorId\":\"1\",\"sequenceNumber\":1,\"payload\":") + c.payload + "}";
        const DataSensor s = parsed(text);
        // Guards the access to entry 0 below; a failure here also ends the remaining cases.
        ASSERT_EQ(1u, s.payload.size()) << text;
        EXPECT_EQ(c.key, s.payload[0].name);
        EXPECT_EQ(c.expectedText, s.payload[0].value.convert<std::string>()) << text;
        EXPECT_EQ(c.expectString, s.payload[0].value.isString()) << text;
    }
}

TEST(SensorMessage, TellsTypes)
{
    // A status type is still of the data kind. The ending counts only with something before it, so
    // "Status" alone is no status event.
    struct { const char* type; int kind; bool status; } const cases[] = {
        {"boot", DataSensor::TYPE_BOOT, false}, {"keepAlive", DataSensor::TYPE_KEEP_ALIVE, false},
        {"temperature", DataSensor::TYPE_DATA, false}, {"switchStatus", DataSensor::TYPE_DATA, true},
        {"xStatus", DataSensor::TYPE_DATA, true}, {"Status", DataSensor::TYPE_DATA, false}};
    for (const auto& c: cases)
    {
        // No parse is needed: both answers come from the type text alone.
        DataSensor s;
        s.type = c.type;
        EXPECT_EQ(c.kind, s.getType()) << c.type;
        EXPECT_EQ(c.status, s.isStatusEvent()) << c.type;
    }
}

} // namespace
