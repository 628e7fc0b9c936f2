// Frames and variable data records: published example telegrams decoded to the values their documents give,
// the record types of EN 13757-3 one by one, and telegrams cut or bent in ways a line or a meter bends them.

#include <mbus/mbus-protocol.h>

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/NodeList.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reads two hex digits at a time and skips spaces between pairs, so "2440 01" and "24 40 01" give
// the same octets. A space inside a pair would shift the reading, and std::stoi throws on a pair
// that does not start with a hex digit. An empty string gives an empty vector.
std::vector<unsigned char> octets(const std::string& hex)
{
    std::vector<unsigned char> out;
    // The bound i + 1 keeps a full pair available to substr; a single character left at the end,
    // such as the space after a header without records, is dropped.
    for (std::size_t i = 0; i + 1 < hex.size();)
    {
        if (hex[i] == ' ')
        {
            ++i;
            continue;
        }
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// Lets unique_ptr release frames through the library's own function instead of delete, also when
// an ASSERT leaves a test early.
struct FrameDeleter
{
    void operator()(mbus_frame* frame) const { mbus_frame_free(frame); }
};
using FramePtr = std::unique_ptr<mbus_frame, FrameDeleter>;

// Parses one complete wire frame of whatever kind. The check is an EXPECT because gtest's ASSERT
// macros need a void function; after a failure the caller still gets the frame and goes on.
FramePtr parsed(const std::string& hex)
{
    FramePtr frame(mbus_frame_new(MBUS_FRAME_TYPE_ANY));
    const auto bytes = octets(hex);
    // mbus_parse gives 0 for a complete frame, a positive number while octets are lacking and -1
    // for an invalid frame; the frame tests below check the latter two.
    EXPECT_EQ(0, mbus_parse(frame.get(), bytes.data(), bytes.size())) << hex;
    return frame;
}

// A long RSP_UD frame around a variable data structure: header (id 12345678, manufacturer code 0x4024,
// version 1, medium 7, access number 0x55) and the given record octets, with a correct checksum.
FramePtr telegram(const std::string& records)
{
    FramePtr frame(mbus_frame_new(MBUS_FRAME_TYPE_LONG));
    frame->control = MBUS_CONTROL_MASK_RSP_UD;
    frame->address = 1;
    frame->control_information = MBUS_CONTROL_INFO_RESP_VARIABLE;
    // The fixed header takes 12 octets, with multi-octet fields sent low octet first: 78 56 34 12
    // is id 12345678 and 24 40 is 0x4024. The records start right behind it.
    const auto data = octets("78563412 2440 01 07 55 00 0000 " + records);
    std::copy(data.begin(), data.end(), frame->data);
    // Counts header and records together: the six octets "0C 13 65 25 01 00" give 12 + 6 = 18. The
    // parser finds the end of the last record by this number, so it must match what was copied.
    frame->data_size = data.size();
    return frame;
}

// Holds one decoded record as copies, so it stays usable after the library's record list has been
// freed.
struct Record
{
    std::string function;
    long storage;
    long tariff;
    int device;
    std::string unit;
    std::string value;
};

// Parses the frame into the caller's data and copies the linked records in telegram order. The
// list itself stays allocated: the caller must pass data.data_var.record to mbus_data_record_free
// once.
std::vector<Record> records(mbus_frame* frame, mbus_frame_data& data)
{
    EXPECT_EQ(0, mbus_frame_data_parse(frame, &data));
    std::vector<Record> out;
    // Both buffers are overwritten for each record; this works because push_back turns them into
    // std::string copies first.
    char unit[300], value[600];
    for (const mbus_data_record* r = data.data_var.record; r; r = r->next)
    {
        mbus_data_record_unit(r, unit, sizeof unit);
        mbus_data_record_value(r, value, sizeof value);
        out.push_back({mbus_data_record_function(r), mbus_data_record_storage_number(r), mbus_data_record_tariff(r),
                       mbus_data_record_device(r), unit, value});
    }
    return out;
}

// Turns the C string, which the caller must free, into a std::string. A null result becomes an
// empty string, so tests that need to see the null itself call mbus_frame_xml directly.
std::string xmlOf(mbus_frame* frame)
{
    char* xml = mbus_frame_xml(frame);
    if (!xml)
        return "";
    std::string text(xml);
    std::free(xml);
    return text;
}

} // namespace

// The RSP_UD example of "The M-Bus: A Documentation" (M-Bus Usergroup, rev. 4.8, the chapter on the variable
// data structure): a water meter with a volume, a maximum volume flow of storage 5 and an energy of tariff 2,
// sub-unit 1.
TEST(MBusPublishedTelegrams, UsergroupDocumentationExample)
{
    // The length 0x1F is 31: control, address and control information, 12 header octets and 16
    // record octets. The first record, 03 13 15 31 00, is a 24-bit integer sent low octet first:
    // 0x003115 = 12565.
    FramePtr frame = parsed("68 1F 1F 68 08 02 72 78 56 34 12 24 40 01 07 55 00 00 00 03 13 15 31 00 DA 02 3B 13 01 "
                            "8B 60 04 37 18 02 18 16");
    EXPECT_EQ(MBUS_FRAME_TYPE_LONG, frame->type);
    EXPECT_EQ(0x08, frame->control);
    EXPECT_EQ(2, frame->address);
    mbus_frame_data data;
    const auto got = records(frame.get(), data);
    EXPECT_EQ(MBUS_DATA_TYPE_VARIABLE, data.type);
    EXPECT_EQ(0, data.data_var.more_records_follow);
    char text[17];
    // The address is 16 characters plus the terminator: eight id digits, then manufacturer 4024,
    // version 01 and medium 07 in hex.
    EXPECT_STREQ("1234567840240107", mbus_data_variable_secondary_address(&data.data_var.header, text));
    // The code packs three letters of five bits each, A being 1: 0x4024 splits into 16, 1 and 4,
    // which is P, A, D. The low octet is passed first.
    EXPECT_STREQ("PAD", mbus_decode_manufacturer(data.data_var.header.manufacturer[0],
                                                 data.data_var.header.manufacturer[1], text));
    EXPECT_EQ(0x55, data.data_var.header.access_no);
    // Freed before the ASSERT below, which would otherwise return from the test with the list
    // still allocated; got holds its own copies.
    mbus_data_record_free(data.data_var.record);

    ASSERT_EQ(3u, got.size());
    EXPECT_EQ("Instantaneous value", got[0].function);
    EXPECT_EQ("Volume (1e-3 m^3)", got[0].unit);
    EXPECT_EQ("12565", got[0].value);   // 12.565 m3
    EXPECT_EQ("Maximum value", got[1].function);
    // DIF DA carries the lowest storage bit and DIFE 02 the next four, so the number is 1 + (2 <<
    // 1) = 5.
    EXPECT_EQ(5, got[1].storage);
    EXPECT_EQ("Volume flow (1e-3 m^3/h)", got[1].unit);
    EXPECT_EQ("113", got[1].value);     // 0.113 m3/h
    EXPECT_EQ(0, got[2].storage);
    // DIFE 60 is binary 0110 0000: bits 4 and 5 give tariff 2, bit 6 gives sub-unit 1, and the low
    // nibble leaves the storage number at 0.
    EXPECT_EQ(2, got[2].tariff);
    EXPECT_EQ(1, got[2].device);
    EXPECT_EQ("Energy (1e1 Wh)", got[2].unit);
    EXPECT_EQ("21837", got[2].value);   // 218.37 kWh
}

TEST(MBusPublishedTelegrams, XmlOfTheExampleCarriesSlaveInformationAndValues)
{
    FramePtr frame = parsed("68 1F 1F 68 08 02 72 78 56 34 12 24 40 01 07 55 00 00 00 03 13 15 31 00 DA 02 3B 13 01 "
                            "8B 60 04 37 18 02 18 16");
    const std::string xml = xmlOf(frame.get());
    ASSERT_FALSE(xml.empty());
    Poco::XML::DOMParser parser;
    // The AutoPtr owns the document; nodes found by path belong to the document and must not be
    // released or used after it.
    Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(xml);
    Poco::XML::Node* slave = document->getNodeByPath("MBusData/SlaveInformation");
    ASSERT_NE(nullptr, slave);
    EXPECT_EQ("12345678", slave->getNodeByPath("Id")->innerText());
    EXPECT_EQ("PAD", slave->getNodeByPath("Manufacturer")->innerText());
    EXPECT_EQ("1", slave->getNodeByPath("Version")->innerText());
    EXPECT_EQ("Water", slave->getNodeByPath("Medium")->innerText());
    EXPECT_EQ("00", slave->getNodeByPath("Status")->innerText());
    ASSERT_NE(nullptr, slave->getNodeByPath("ProductName"));
    std::vector<std::string> values;
    // Walks the siblings from the first DataRecord on. Siblings may be whitespace text nodes,
    // which have no children, so hasChildNodes filters them out before Value is looked up.
    for (Poco::XML::Node* node = document->getNodeByPath("MBusData/DataRecord"); node; node = node->nextSibling())
        if (node->hasChildNodes() && node->getNodeByPath("Value"))
            values.push_back(node->getNodeByPath("Value")->innerText());
    EXPECT_EQ((std::vector<std::string>{"12565", "113", "21837"}), values);
}

// One record per type of EN 13757-3, in a telegram of its own.
TEST(MBusRecordTypes, DecodeToTheirTexts)
{
    // Each row is DIF, VIF, any extensions, then data with the low octet first. For the date 50
    // 3C, the low five bits of 0x50 give day 16 and the low nibble of 0x3C month 12; the year
    // takes 2 from the top of 0x50 and 24 from the top of 0x3C, so 26. In E3 01 02 03 the first
    // octet announces three binary octets: 0x030201 = 197121.
    const struct
    {
        const char* records;
        const char* unit;
        const char* value;
    } cases[] = {
        {"01 FD 17 05", "Error flags (binary)", "5"},                          // 8-bit integer, table FD
        {"02 5A 2C 01", "Flow temperature (1e-1 deg C)", "300"},               // 16-bit integer
        {"02 5B FF FF", "Flow temperature (deg C)", "-1"},                     // two's complement
        {"03 06 40 E2 01", "Energy (1e3 Wh)", "123456"},
        {"04 2B 00 00 00 80", "Power (W)", "-2147483648"},
        {"05 3E 00 00 C8 42", "Volume flow (m^3/h)", "100"},                   // real
        {"05 3E 00 00 C0 3F", "Volume flow (m^3/h)", "1.5"},
        {"06 13 01 00 00 00 00 01", "Volume (1e-3 m^3)", "1099511627777"},     // 48-bit
        {"07 13 FF FF FF FF FF FF FF FF", "Volume (1e-3 m^3)", "-1"},          // 64-bit
        {"09 FD 0E 12", "Firmware version", "12"},                             // 2-digit BCD
        {"0A 5E 13 03", "Return temperature (1e-1 deg C)", "313"},             // 4-digit BCD
        {"0A 5E 13 F3", "Return temperature (1e-1 deg C)", "-313"},            // minus sign in the top nibble
        {"0B 2D 32 01 00", "Power (1e2 W)", "132"},                            // 6-digit BCD
        {"0C 78 21 43 65 87", "Fabrication No", "87654321"},                   // 8-digit BCD
        {"0E 06 01 00 00 00 00 10", "Energy (1e3 Wh)", "100000000001"},        // 12-digit BCD
        {"0C 13 AA AA AA AA", "Volume (1e-3 m^3)", "AAAAAAAA"},                // error display of a meter
        {"02 6C 50 3C", "Time point (date)", "2026-12-16"},                    // type G
        {"02 6C 21 C7", "Time point (date)", "1997-07-01"},
        {"04 6D 1E 0A 50 3C", "Time point (date & time)", "2026-12-16T10:30:00"},   // type F
        {"04 6D 9E 0A 50 3C", "Time point (date & time)", "invalid"},          // ... with its invalid bit
        {"0D FD 0C 05 43 42 41 2D 58", "Model / Version", "X-ABC"},            // text, last character first
        {"0D 13 C2 34 12", "Volume (1e-3 m^3)", "1234"},                       // variable-length BCD
        {"0D 13 D2 34 12", "Volume (1e-3 m^3)", "-1234"},
        {"0D 13 E3 01 02 03", "Volume (1e-3 m^3)", "197121"},                  // variable-length binary
        {"04 FB 09 05 00 00 00", "Energy (GJ)", "5"},
        {"04 FB 01 05 00 00 00", "Energy (MWh)", "5"},
        {"02 FD 48 E6 00", "Voltage (1e-1 V)", "230"},
        {"02 FD 59 0A 00", "Current (1e-3 A)", "10"},
        {"02 FB 5A 2C 01", "Flow temperature (1e-1 deg F)", "300"},
        {"02 7C 03 4D 50 52 10 00", "RPM", "16"},                              // plain-text unit
        {"02 FC 01 03 4D 50 52 10 00", "RPM", "16"},                           // ... with a VIFE before the text
        {"04 22 10 00 00 00", "On time (hours)", "16"},
        {"04 24 10 00 00 00", "Operating time (seconds)", "16"},
        {"01 FD 31 0F", "Duration of tariff (minutes)", "15"},
        {"01 FD 6A 02", "Duration since last cumulation (months)", "2"},
        {"01 FD 30 02", "Start (date/time) of tariff", "2"},
        {"01 75 3C", "Actuality duration (minutes)", "60"},
        {"01 FB 7B 01", "Cumul count max power (W)", "1"},
        {"01 7D 01", "Reserved", "1"},
        {"00 7F", "Manufacturer specific", ""},                                // no data
    };
    for (const auto& c : cases)
    {
        FramePtr frame = telegram(c.records);
        mbus_frame_data data;
        const auto got = records(frame.get(), data);
        mbus_data_record_free(data.data_var.record);
        // An ASSERT, since got[0] below would be out of range for an empty result; it ends the
        // whole test, so later rows are not run.
        ASSERT_EQ(1u, got.size()) << c.records;
        EXPECT_EQ(c.unit, got[0].unit) << c.records;
        EXPECT_EQ(c.value, got[0].value) << c.records;
    }
}

TEST(MBusRecordTypes, StorageTariffAndSubUnitFromTheExtensions)
{
    // DIF 0xC4: storage bit, extension; DIFE 0x93: storage 3, tariff 1, extension; DIFE 0x40: sub-unit bit of the
    // second DIFE (device bit 1), storage and tariff 0 there. Function: minimum (0x20).
    FramePtr frame = telegram("E4 93 40 13 01 00 00 00");
    mbus_frame_data data;
    const auto got = records(frame.get(), data);
    mbus_data_record_free(data.data_var.record);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ("Minimum value", got[0].function);
    // The DIF gives bit 0 and the first DIFE bits 1 to 4, so the result is 7. The second DIFE
    // would add from bit 5 upwards, but its nibble is 0.
    EXPECT_EQ(1 + (3 << 1), got[0].storage);
    EXPECT_EQ(1, got[0].tariff);
    // Each DIFE adds one sub-unit bit: 0x93 has it clear for bit 0, 0x40 has it set for bit 1,
    // hence 2.
    EXPECT_EQ(2, got[0].device);
}

TEST(MBusVariableData, MoreRecordsFollowFillerAndManufacturerData)
{
    // DIF 0F and 1F both end the records and leave the remaining octets as manufacturer data; 1F
    // also says that another telegram follows. 2F is a filler that is skipped and not counted. A
    // header without records is valid and gives a count of 0.
    const struct
    {
        const char* records;
        std::size_t count;
        int more;
        // Counts only the octets behind the 0F or 1F, not that octet itself: 0F 01 02 03 gives 3.
        std::size_t mfrLength;
    } cases[] = {
        {"0C 13 65 25 01 00 1F", 1, 1, 0},
        {"0C 13 65 25 01 00 0F 01 02 03", 1, 0, 3},
        {"0C 13 65 25 01 00 1F AA BB", 1, 1, 2},
        {"2F 2F 0C 13 65 25 01 00 2F", 1, 0, 0},
        {"", 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        FramePtr frame = telegram(c.records);
        mbus_frame_data data;
        const auto got = records(frame.get(), data);
        mbus_data_record_free(data.data_var.record);
        EXPECT_EQ(c.count, got.size()) << c.records;
        EXPECT_EQ(c.count, data.data_var.nrecords) << c.records;
        EXPECT_EQ(c.more, data.data_var.more_records_follow) << c.records;
        EXPECT_EQ(c.mfrLength, data.data_var.mfr_data_len) << c.records;
    }
}

TEST(MBusVariableData, RecordsThatEndBeyondTheTelegramAreRefused)
{
    // Among the cases are an 8-digit BCD value with three of its four octets, a DIF whose
    // extension bit promises an octet that is not there, a text of announced length 5 with one
    // character, and a plain-text unit cut after two of five letters.
    for (const char* records : {"0C 13 65 25 01", "8C", "8C 80 80 80 80 80 80 80 80 80 80 80 13 00 00 00 00",
                                "0C", "04 93 93 93 93 93 93 93 93 93 93 93 13 00 00 00 00", "0D 13", "0D 13 05 41",
                                "0D 13 CA 00", "02 7C 05 41 42", "3F", "7F 00"})
    {
        FramePtr frame = telegram(records);
        mbus_frame_data data;
        EXPECT_EQ(-1, mbus_frame_data_parse(frame.get(), &data)) << records;
        // A refused telegram leaves no partial record list behind, so this test has nothing to
        // free.
        EXPECT_EQ(nullptr, data.data_var.record) << records;
        EXPECT_EQ(nullptr, mbus_frame_xml(frame.get())) << records;
    }
}

TEST(MBusVariableData, OnlyVariableStructuresAndErrorReportsParse)
{
    // Control information 70 marks an error report; its single data octet, 02, is the error code
    // expected below. It parses as data but has no XML form.
    FramePtr error = parsed("68 04 04 68 08 05 70 02 7F 16");
    mbus_frame_data data;
    ASSERT_EQ(0, mbus_frame_data_parse(error.get(), &data));
    EXPECT_EQ(MBUS_DATA_TYPE_ERROR, data.type);
    EXPECT_EQ(2, data.error);
    EXPECT_EQ(nullptr, mbus_frame_xml(error.get()));

    FramePtr ack = parsed("E5");
    EXPECT_EQ(-1, mbus_frame_data_parse(ack.get(), &data));
    // The frame is well formed, with length 0x0B and a matching checksum, but holds only 8 data
    // octets where the header needs 12. The refusal therefore comes from the data parser and not
    // from mbus_parse.
    FramePtr shortHeader = parsed("68 0B 0B 68 08 05 72 78 56 34 12 24 40 01 07 FF 16");
    EXPECT_EQ(-1, mbus_frame_data_parse(shortHeader.get(), &data));
}

TEST(MBusFrames, PackAndParseEachKind)
{
    // The checksum is the low octet of the sum from control to the last data octet: 0x40 + 0xFD =
    // 0x13D gives 3D. The long frame's length 0x0B is its 8 data octets plus control, address and
    // control information.
    const struct
    {
        int type;
        int control;
        int address;
        int ci;
        std::string data;
        std::string wire;
    } cases[] = {
        {MBUS_FRAME_TYPE_ACK, 0, 0, 0, "", "E5"},
        {MBUS_FRAME_TYPE_SHORT, 0x40, 0xFD, 0, "", "10 40 FD 3D 16"},       // SND_NKE to 253
        {MBUS_FRAME_TYPE_SHORT, 0x7B, 0x05, 0, "", "10 7B 05 80 16"},       // REQ_UD2, FCB set
        {MBUS_FRAME_TYPE_CONTROL, 0x53, 0x05, 0xB1, "", "68 03 03 68 53 05 B1 09 16"},
        {MBUS_FRAME_TYPE_LONG, 0x53, 0xFD, 0x52, "78 56 34 12 FF FF FF FF",
         "68 0B 0B 68 53 FD 52 78 56 34 12 FF FF FF FF B2 16"},             // selection by secondary address
    };
    for (const auto& c : cases)
    {
        FramePtr frame(mbus_frame_new(c.type));
        frame->control = static_cast<unsigned char>(c.control);
        frame->address = static_cast<unsigned char>(c.address);
        frame->control_information = static_cast<unsigned char>(c.ci);
        const auto data = octets(c.data);
        std::copy(data.begin(), data.end(), frame->data);
        frame->data_size = data.size();
        unsigned char wire[MBUS_FRAME_MAX_SIZE];
        const int length = mbus_frame_pack(frame.get(), wire, sizeof wire);
        // A failed pack returns -1; using 0 instead keeps the iterator range valid, so the row
        // fails by comparing with an empty vector.
        EXPECT_EQ(octets(c.wire), std::vector<unsigned char>(wire, wire + (length > 0 ? length : 0))) << c.wire;

        // Starts as ANY so that the parser has to find the kind from the octets, which the type
        // check then compares with the packed one.
        FramePtr back(mbus_frame_new(MBUS_FRAME_TYPE_ANY));
        EXPECT_EQ(0, mbus_parse(back.get(), wire, static_cast<std::size_t>(length))) << c.wire;
        EXPECT_EQ(c.type, back->type) << c.wire;
        EXPECT_EQ(c.control, back->control) << c.wire;
        EXPECT_EQ(data.size(), back->data_size) << c.wire;
        // Every shorter prefix asks for more octets.
        for (int cut = 0; cut < length; ++cut)
            EXPECT_GT(mbus_parse(back.get(), wire, static_cast<std::size_t>(cut)), 0) << c.wire << " cut " << cut;
    }
}

TEST(MBusFrames, DamagedFramesAreInvalid)
{
    // The rows break one rule or more: checksum, stop octet, the two equal length octets, the
    // repeated start octet, a length of at least 3, or a known first octet. The answer must be -1,
    // because a positive one would mean waiting for more octets.
    for (const char* wire : {"10 40 FD 3E 16", "10 40 FD 3D 17", "68 03 04 68 53 05 B1 09 16", "68 03 03 69 53 05 B1 09 16",
                             "68 02 02 68 53 05 09 16", "68 03 03 68 53 05 B1 08 16", "00", "A5"})
    {
        FramePtr frame(mbus_frame_new(MBUS_FRAME_TYPE_ANY));
        const auto bytes = octets(wire);
        EXPECT_EQ(-1, mbus_parse(frame.get(), bytes.data(), bytes.size())) << wire;
    }
    FramePtr frame(mbus_frame_new(MBUS_FRAME_TYPE_LONG));
    frame->data_size = MBUS_FRAME_DATA_LENGTH + 1;
    // The eight spare octets make sure that the first refusal is due to the data size and not to a
    // lack of room.
    unsigned char wire[MBUS_FRAME_MAX_SIZE + 8];
    EXPECT_EQ(-1, mbus_frame_pack(frame.get(), wire, sizeof wire));
    frame->data_size = 10;
    // Ten data octets need 4 + 3 + 10 + 2 = 19: start and length octets, the three fixed fields,
    // the data, then checksum and stop.
    EXPECT_EQ(-1, mbus_frame_pack(frame.get(), wire, 18));   // one octet too little room
}

TEST(MBusXml, AChainGivesOneDocumentWithTheRecordsOfEveryTelegram)
{
    FramePtr first = telegram("0C 13 65 25 01 00 1F");
    // release() gives up the second frame's own FramePtr, leaving it to the chain; keeping both
    // would give the frame two owners.
    first->next = telegram("0A 5E 13 03 02 6C 50 3C").release();
    const std::string xml = xmlOf(first.get());
    Poco::XML::DOMParser parser;
    Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(xml);
    // Unlike nodes found by path, the list returned by getElementsByTagName must be released by
    // its caller, hence the AutoPtr.
    Poco::AutoPtr<Poco::XML::NodeList> slaves = document->getElementsByTagName("SlaveInformation");
    EXPECT_EQ(1ul, slaves->length());
    Poco::AutoPtr<Poco::XML::NodeList> records = document->getElementsByTagName("DataRecord");
    ASSERT_EQ(3ul, records->length());
    // Record ids count from 0 and run on across telegrams: the first one holds id 0, the second
    // ids 1 and 2. The cast is needed because getAttribute belongs to Element, not Node.
    EXPECT_EQ("2", static_cast<Poco::XML::Element*>(records->item(2))->getAttribute("id"));
    EXPECT_EQ("2026-12-16", records->item(2)->getNodeByPath("Value")->innerText());

    // A telegram of the chain that does not parse spoils the whole text.
    first->next->next = telegram("0C 13").release();
    EXPECT_EQ(nullptr, mbus_frame_xml(first.get()));
}

TEST(MBusXml, TextsAreEscaped)
{
    // Seven characters sent last first: read backwards, 27 22 26 3C 2F 62 3E is '"&</b>. Left
    // unescaped, the & and < would break the document, so parsing it back tests the escaping.
    FramePtr frame = telegram("0D FD 0C 07 3E 62 2F 3C 26 22 27");
    const std::string xml = xmlOf(frame.get());
    Poco::XML::DOMParser parser;
    Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(xml);
    EXPECT_EQ("'\"&</b>", document->getNodeByPath("MBusData/DataRecord/Value")->innerText());
}

TEST(MBusTexts, MediaAndManufacturers)
{
    EXPECT_STREQ("Water", mbus_data_variable_medium_lookup(0x07));
    EXPECT_STREQ("Heat: Outlet", mbus_data_variable_medium_lookup(0x04));
    EXPECT_STREQ("Electricity", mbus_data_variable_medium_lookup(0x02));
    EXPECT_STREQ("Cold water", mbus_data_variable_medium_lookup(0x16));
    EXPECT_STREQ("Reserved", mbus_data_variable_medium_lookup(0xFE));
    char letters[4];
    EXPECT_STREQ("___", mbus_decode_manufacturer(0xFF, 0xFF, letters));
    EXPECT_STREQ("AAA", mbus_decode_manufacturer(0x21, 0x04, letters));
    EXPECT_EQ(12345678, mbus_data_bcd_decode(octets("78563412").data(), 4));
}
