#include "ZT_Peripherals/Bus/Conectric/DataSensor.h"
#include "ZT_Peripherals/DataPortValue.h"
#include "ZT_Peripherals/DataPortValueWithId.h"
#include "ZT_Peripherals/ValueReliability.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::DataPortValueWithId;
using ZT::Utility::BitBuffer;
using ZT::Utility::OctetBuffer;

namespace {

using VT = DataPortValue::ValueType;

/// Runs the action and returns the code and text of the Poco exception it throws (-1 and "" when
/// it throws none).
template <class Exception>
std::pair<int, std::string> failure(const std::function<void()>& action)
{
    // Only the type named by the template argument, or one derived from it, is caught. Another
    // exception leaves this function, so a refusal of the wrong kind cannot pass as the expected
    // one.
    try
    {
        action();
    }
    catch (const Exception& e)
    {
        return {e.code(), e.message()};
    }
    return {-1, ""};
}

std::string hex(const OctetBuffer& octets)
{
    std::string text;
    return octets.getHexString(text, true);
}

} // namespace

// The stored number is text * scale + offset: "12" as unsigned with scale 2 and offset 5 gives 12
// * 2 + 5 = 29. The enumerated row has the same scale and offset but keeps 12, so scaling does not
// touch it.
TEST(DataPortValueText, ParsesEachTypeWithScaleAndOffset)
{
    struct Case
    {
        const char* text;
        VT type;
        float offset;
        float scale;
        // Differs from the type asked for when an empty text is given for a number: the value then
        // becomes VT_NULL. An empty character string stays a character string.
        VT stored;
        const char* asText;
    };
    // In "2,5" the comma is the decimal sign, so 2.5 * 2 + 1 = 6. The signed row computes -7 + 0.5
    // = -6.5 and must end as -6, not -7.
    const Case cases[] = {
        {"12", DataPortValue::VT_UNSIGNED, 5, 2, DataPortValue::VT_UNSIGNED, "29"},
        {"12", DataPortValue::VT_ENUMERATED, 5, 2, DataPortValue::VT_ENUMERATED, "12"},
        {"-7", DataPortValue::VT_SIGNED, 0.5f, 1, DataPortValue::VT_SIGNED, "-6"},
        {"2,5", DataPortValue::VT_REAL, 1, 2, DataPortValue::VT_REAL, "6"},
        {"0.1", DataPortValue::VT_DOUBLE, 0, 1, DataPortValue::VT_DOUBLE, "0.1"},
        {"yes", DataPortValue::VT_BOOLEAN, 0, 1, DataPortValue::VT_BOOLEAN, "1"},
        {"0aff", DataPortValue::VT_OCTET_STRING, 0, 1, DataPortValue::VT_OCTET_STRING, "0AFF"},
        {"kitchen", DataPortValue::VT_CHARACTER_STRING, 0, 1, DataPortValue::VT_CHARACTER_STRING, "kitchen"},
        {"12", DataPortValue::VT_ERROR, 0, 1, DataPortValue::VT_ERROR, "12"},
        {"", DataPortValue::VT_UNSIGNED, 0, 1, DataPortValue::VT_NULL, "null"},
        {"", DataPortValue::VT_CHARACTER_STRING, 0, 1, DataPortValue::VT_CHARACTER_STRING, ""},
    };
    for (const Case& c: cases)
    {
        DataPortValue value;
        value.setString(c.text, c.type, c.offset, c.scale);
        EXPECT_EQ(value.getValueType(), c.stored) << c.text;
        EXPECT_EQ(value.getStringIfPossible(), c.asText) << c.text << " as " << c.type;
    }

    DataPortValue bits;
    bits.setString("", DataPortValue::VT_BIT_STRING, 0, 1);
    EXPECT_FALSE(bits.isNull);
    EXPECT_EQ(bits.getValueType(), DataPortValue::VT_BIT_STRING);
    EXPECT_EQ(Poco::AnyCast<BitBuffer>(bits.getContent()).getBitsUsed(), 0u);

    DataPortValue time;
    // Several commas are taken as grouping signs, not as a decimal sign. The number counts
    // microseconds since 1970: 1577836800 seconds is the start of 2020 in UTC.
    time.setString("1,577,836,800,000,000", DataPortValue::VT_TIME, 0, 1);
    EXPECT_EQ(Poco::AnyCast<Poco::Timestamp>(time.getContent()).epochMicroseconds(), 1577836800000000LL);
}

TEST(DataPortValueText, RefusesTextsThatAreNoValueWithCode609)
{
    const struct
    {
        const char* text;
        // Kept as int so that a row can give 12, a type that is refused even for a text that is a
        // plain number.
        int type;
        const char* message;
    } cases[] = {
        {"abc", DataPortValue::VT_SIGNED, "@|abc|3"},
        {"maybe", DataPortValue::VT_BOOLEAN, "@|maybe|1"},
        {"0g", DataPortValue::VT_OCTET_STRING, "@|0g|6"},
        {"12", 12, "@|12|12"},
        {"1781008863", DataPortValue::VT_BIT_STRING, "@|1781008863|8"}, // a bit number past any bit string
    };
    for (const auto& c: cases)
    {
        DataPortValue value;
        const auto result = failure<Poco::BadCastException>([&] { value.setString(c.text, static_cast<VT>(c.type), 0, 1); });
        EXPECT_EQ(result.first, 609) << c.text;
        EXPECT_EQ(result.second, c.message);
    }
}

// Octets are put together in the order msbFirst tells, then scaled: FF38 is -200 as a signed
// register, and -200 * 0.1 + 20 = 0. Two and four octets carry a sign, but the single octet FF
// reads 255 and not -1.
TEST(DataPortValueOctets, DecodesRegisterOctets)
{
    struct Case
    {
        const char* octets;
        VT type;
        bool msbFirst;
        float offset;
        float scale;
        VT stored;
        double number;
    };
    // The raw types describe the coding in the register and are stored as VT_REAL or VT_DOUBLE.
    // Their rows are read least significant octet first whatever msbFirst says: 0000803F is 1.0,
    // and with scale 2 and offset 1 it becomes 3.0.
    const Case cases[] = {
        {"FFFE", DataPortValue::VT_SIGNED, true, 0, 1, DataPortValue::VT_SIGNED, -2},
        {"FEFF", DataPortValue::VT_SIGNED, false, 0, 1, DataPortValue::VT_SIGNED, -2},
        {"FF", DataPortValue::VT_SIGNED, true, 0, 1, DataPortValue::VT_SIGNED, 255},
        {"FFFFFFFE", DataPortValue::VT_SIGNED, true, 0, 1, DataPortValue::VT_SIGNED, -2},
        {"0002", DataPortValue::VT_ENUMERATED, true, 0, 1, DataPortValue::VT_ENUMERATED, 1},
        {"0002", DataPortValue::VT_BOOLEAN, true, 0, 1, DataPortValue::VT_BOOLEAN, 1},
        {"0102", DataPortValue::VT_UNSIGNED, true, 0, 1, DataPortValue::VT_UNSIGNED, 258},
        {"FF38", DataPortValue::VT_REAL, true, 20, 0.1f, DataPortValue::VT_REAL, 0},
        {"0000803F", DataPortValue::VT_RAW_FLOAT, true, 0, 1, DataPortValue::VT_REAL, 1.0},
        {"0000803F", DataPortValue::VT_RAW_FLOAT, false, 1, 2, DataPortValue::VT_REAL, 3.0},
        {"000000000000F03F", DataPortValue::VT_RAW_DOUBLE, true, 0, 1, DataPortValue::VT_DOUBLE, 1.0},
    };
    for (const Case& c: cases)
    {
        DataPortValue value;
        value.setOctetBuffer(OctetBuffer(std::string(c.octets)), c.type, c.offset, c.scale, c.msbFirst);
        EXPECT_EQ(value.getValueType(), c.stored) << c.octets;
        // 0.1f is not exactly 0.1, so the scaled result may miss 0 by a tiny amount; hence a
        // tolerance and not equality.
        EXPECT_NEAR(value.getDoubleIfPossible(), c.number, 1e-5) << c.octets << " as " << c.type;
    }
}

TEST(DataPortValueOctets, RefusesUnknownTypesAndRawNumbersTooShortForThemWithCode610)
{
    const struct
    {
        const char* octets;
        int type;
        const char* message;
    } cases[] = {
        {"0A0B", 12, "@|0a0b|12"},
        {"00803F", DataPortValue::VT_RAW_FLOAT, "@|00803f|99998"},
        {"000000F03F", DataPortValue::VT_RAW_DOUBLE, "@|000000f03f|99999"},
    };
    for (const auto& c: cases)
    {
        DataPortValue value;
        const auto result = failure<Poco::BadCastException>(
            [&] { value.setOctetBuffer(OctetBuffer(std::string(c.octets)), static_cast<VT>(c.type), 0, 1, true); });
        EXPECT_EQ(result.first, 610) << c.octets;
        EXPECT_EQ(result.second, c.message);
    }
}

TEST(DataPortValueOctets, EncodesValuesRoundingRealsAwayFromZero)
{
    struct Case
    {
        std::function<void(DataPortValue&)> set;
        // The width asked for is not always the width written: the boolean gives one octet
        // although four are asked, the double eight although the row says 0, and the strings keep
        // both their octets although one is asked.
        int octets;
        float offset;
        float scale;
        bool msbFirst;
        const char* expected;
    };
    const Case cases[] = {
        {[](DataPortValue& v) { v.setValue(-2.5f, DataPortValue::VT_REAL); }, 2, 0, 1, true, "FFFD"},
        {[](DataPortValue& v) { v.setValue(2.5f, DataPortValue::VT_REAL); }, 2, 0, 1, true, "0003"},
        {[](DataPortValue& v) { v.setValue(21.5f, DataPortValue::VT_REAL); }, 2, 20, 0.1f, true, "000F"},
        {[](DataPortValue& v) { v.setValue(258u, DataPortValue::VT_UNSIGNED); }, 2, 0, 1, false, "0201"},
        {[](DataPortValue& v) { v.setValue(29u, DataPortValue::VT_UNSIGNED); }, 1, 5, 2, true, "0C"},
        {[](DataPortValue& v) { v.setValue(true, DataPortValue::VT_BOOLEAN); }, 4, 0, 1, true, "01"},
        {[](DataPortValue& v) { v.setValue(1.0, DataPortValue::VT_DOUBLE); }, 0, 0, 1, true, "0000000000000001"},
        {[](DataPortValue& v) { v.setError22(ZT::Peripherals::VR_COMMUNICATION_FAILURE); }, 2, 0, 1, true, "000C"},
        {[](DataPortValue& v) { v.setString("0aff", DataPortValue::VT_OCTET_STRING, 0, 1); }, 1, 0, 1, true, "0AFF"},
        {[](DataPortValue& v) { v.setString("AB", DataPortValue::VT_CHARACTER_STRING, 0, 1); }, 1, 0, 1, true, "4142"},
    };
    for (const Case& c: cases)
    {
        DataPortValue value;
        c.set(value);
        OctetBuffer out;
        EXPECT_EQ(hex(value.getOctetBuffer(out, c.octets, c.offset, c.scale, c.msbFirst)), c.expected) << c.expected;
    }

    // The literal 7 is an int while the type says unsigned. setValue accepts the pair, and the
    // encoding then throws; its message holds just the type number 2.
    DataPortValue wrongKind;
    wrongKind.setValue(7, DataPortValue::VT_UNSIGNED);
    OctetBuffer out;
    EXPECT_EQ(failure<Poco::BadCastException>([&] { wrongKind.getOctetBuffer(out, 4, 0, 1, true); }),
        std::make_pair(611, std::string("@|2")));
}

TEST(DataPortValueOctets, BitBuffersAreRightAligned)
{
    DataPortValue value;
    value.setBitBuffer(BitBuffer(OctetBuffer(std::string("A5")), 8), DataPortValue::VT_UNSIGNED, 0, 1, true);
    EXPECT_EQ(value.getUInt32(false), 165u);
    // A0 with four bits used holds 1010, which reads as 10 and not 160: the used bits are moved
    // down to the low end before they are taken as a number.
    value.setBitBuffer(BitBuffer(OctetBuffer(std::string("A0")), 4), DataPortValue::VT_UNSIGNED, 0, 1, true);
    EXPECT_EQ(value.getUInt32(false), 10u);

    DataPortValue bits;
    bits.setOctetBuffer(OctetBuffer(std::string("A5F0")), DataPortValue::VT_BIT_STRING, 0, 1, true);
    // Starts with no bits and is filled by getBitBuffer. The count asked for is far above what is
    // there, and the result is cut to the 16 bits present.
    BitBuffer whole(0u);
    EXPECT_EQ(bits.getBitBuffer(whole, 0xFFFFFFFFu, 0, 1, true).getBitsUsed(), 16u);
    EXPECT_EQ(hex(whole), "A5F0");
}

// The flag allows conversion from another stored type; with false these getters throw when the
// type does not fit. The message holds the number of the getter, the stored type and the wanted
// type: "@|10|2|1" is getBoolean on an unsigned value.
TEST(DataPortValueGetters, ConvertOnlyWhenAskedAndReportTheGetterWithCode612)
{
    DataPortValue seven;
    seven.setValue(7u, DataPortValue::VT_UNSIGNED);
    EXPECT_TRUE(seven.getBoolean(true));
    EXPECT_EQ(seven.getInt32(true), 7);
    EXPECT_FLOAT_EQ(seven.getFloat(true), 7.0f);

    // The IfPossible getters take no flag and still throw when there is nothing to convert: "warm"
    // is no number, a typed value without content has none, and type 12 has no text form.
    const struct
    {
        std::function<void()> get;
        const char* message;
    } refusals[] = {
        {[&] { seven.getBoolean(false); }, "@|10|2|1"},
        {[&] { seven.getInt32(false); }, "@|12|2|3"},
        {[&] { seven.getDouble(false); }, "@|13|2|5"},
        {[&] { seven.getFloat(false); }, "@|14|2|4"},
        {[&] { seven.getString(false); }, "@|15|2|7"},
        {[] { DataPortValue text; text.setValue(std::string("warm"), DataPortValue::VT_CHARACTER_STRING); text.getIntIfPossible(); }, "@|16|7|3"},
        {[] { DataPortValue(DataPortValue::VT_REAL).getDoubleIfPossible(); }, "@|17|4|5"},
        {[] { DataPortValue none; none.setValue(1, static_cast<VT>(12)); none.getStringIfPossible(); }, "@|18|12|7"},
    };
    for (const auto& r: refusals)
    {
        const auto result = failure<Poco::BadCastException>(r.get);
        EXPECT_EQ(result.first, 612) << r.message;
        EXPECT_EQ(result.second, r.message);
    }
}

TEST(DataPortValueGetters, TextFormsAndNumbersOfEveryType)
{
    DataPortValue real;
    real.setValue(0.1f, DataPortValue::VT_REAL);
    EXPECT_EQ(real.getStringIfPossible(), "0.1");

    DataPortValue text;
    text.setValue(std::string("21.5"), DataPortValue::VT_CHARACTER_STRING);
    EXPECT_DOUBLE_EQ(text.getDoubleIfPossible(), 21.5);
    text.setValue(std::string("1,234.5"), DataPortValue::VT_CHARACTER_STRING);
    EXPECT_EQ(text.getIntIfPossible(), 1234);

    // Four octets read as a signed 32-bit number, most significant octet first, so FFFFFFFE is -2.
    DataPortValue octets;
    octets.setString("0102FFFF", DataPortValue::VT_OCTET_STRING, 0, 1);
    EXPECT_EQ(octets.getIntIfPossible(), 0x0102FFFF);
    octets.setString("FFFFFFFE", DataPortValue::VT_OCTET_STRING, 0, 1);
    EXPECT_DOUBLE_EQ(octets.getDoubleIfPossible(), -2.0);

    DataPortValue date;
    date.setString("5", DataPortValue::VT_DATE, 0, 1);
    EXPECT_THROW(date.getStringIfPossible(), Poco::NotImplementedException);
    EXPECT_THROW(date.getVar(), Poco::NotImplementedException);
    EXPECT_THROW(date.getHexString(true), Poco::NotImplementedException);

    EXPECT_EQ(DataPortValue().getStringIfPossible(), "null");
}

// Equality includes the type and the content, so the four ways of filling must end in the same
// stored form and not just in the same number.
TEST(DataPortValueGetters, AnErrorValueReadsTheSameWhicheverWayItWasMade)
{
    DataPortValue fromReliability;
    fromReliability.setError22(ZT::Peripherals::VR_UNRELIABLE_OTHER);
    DataPortValue fromText;
    fromText.setString("7", DataPortValue::VT_ERROR, 0, 1);
    DataPortValue fromOctets;
    fromOctets.setOctetBuffer(OctetBuffer(std::string("00000007")), DataPortValue::VT_ERROR, 0, 1, true);
    DataPortValue fromVar;
    fromVar.setVar(Poco::Dynamic::Var(7), DataPortValue::VT_ERROR, 0, 1);

    for (const DataPortValue* value: {&fromText, &fromOctets, &fromVar})
    {
        EXPECT_TRUE(*value == fromReliability);
        EXPECT_EQ(value->getUInt32(false), 7u);
        EXPECT_EQ(value->getIntIfPossible(), 7);
        EXPECT_EQ(value->getVar().convert<int>(), 7);
    }
}

// Without a type the variant decides: a double becomes VT_REAL, not VT_DOUBLE, and an empty
// variant gives a null value. With a type, scale and offset apply as for texts: "12" gives 12 * 2
// + 5 = 29.
TEST(DataPortValueVariants, TakeTheirTypeFromTheVariantOrConvertToTheOneAsked)
{
    EXPECT_EQ(DataPortValue(Poco::Dynamic::Var(true)).getValueType(), DataPortValue::VT_BOOLEAN);
    EXPECT_EQ(DataPortValue(Poco::Dynamic::Var(-3)).getValueType(), DataPortValue::VT_SIGNED);
    EXPECT_EQ(DataPortValue(Poco::Dynamic::Var(3u)).getValueType(), DataPortValue::VT_UNSIGNED);
    EXPECT_EQ(DataPortValue(Poco::Dynamic::Var(2.5)).getValueType(), DataPortValue::VT_REAL);
    EXPECT_EQ(DataPortValue(Poco::Dynamic::Var(std::string("x"))).getValueType(), DataPortValue::VT_CHARACTER_STRING);
    EXPECT_TRUE(DataPortValue(Poco::Dynamic::Var()).isNull);

    DataPortValue scaled;
    scaled.setVar(Poco::Dynamic::Var(std::string("12")), DataPortValue::VT_UNSIGNED, 5, 2);
    EXPECT_EQ(scaled.getUInt32(false), 29u);
    EXPECT_EQ(scaled.getVar().convert<unsigned int>(), 29u);

    DataPortValue refused;
    EXPECT_EQ(failure<Poco::BadCastException>([&] { refused.setVar(Poco::Dynamic::Var(std::string("x")), DataPortValue::VT_SIGNED, 0, 1); }),
        std::make_pair(610, std::string("@|x|3")));
    EXPECT_EQ(failure<Poco::BadCastException>([&] { refused.setVar(Poco::Dynamic::Var(1), DataPortValue::VT_OCTET_STRING, 0, 1); }),
        std::make_pair(610, std::string("@|1|6")));

    DataPortValue octets;
    octets.setString("01", DataPortValue::VT_OCTET_STRING, 0, 1);
    EXPECT_EQ(failure<Poco::BadCastException>([&] { octets.getVar(); }),
        std::make_pair(610, std::string("@|DataPorytValue::getVar()|6")));
}

// A register word holds a mask in its high octet and the bits in its low octet. Setting bit 3
// gives 0x0808: mask 0x08 says that bit 3 counts, value 0x08 says that it is on.
TEST(DataPortValueOctetRegister, MasksSelectTheBitsWritten)
{
    DataPortValue value;
    value.setOctetBit(3, true, false);
    EXPECT_EQ(value.getValueType(), DataPortValue::VT_UNSIGNED);
    EXPECT_EQ(value.getUInt32(false), 0x808u);
    EXPECT_EQ(value.getMask(), 0x08u);
    EXPECT_EQ(value.getMaskedValue(), 0x08u);
    // With the last argument true the bit goes into the plain octet and the mask is dropped:
    // clearing bit 0 leaves 0x08, and setting bit 5 then gives 0x28.
    value.setOctetBit(0, false, true);
    EXPECT_EQ(value.getUInt32(false), 0x08u);
    value.setOctetBit(5, true, true);
    EXPECT_EQ(value.getUInt32(false), 0x28u);
    EXPECT_THROW(value.setOctetBit(8, true, false), Poco::RangeException);

    int registerValue = 0xF0;
    // Bits outside the mask keep their old state: (0xF0 & ~0x0F) | (0x05 & 0x0F) = 0xF5.
    DataPortValue::makeOctetRegisterValue(registerValue, 0x0F05);
    EXPECT_EQ(registerValue, 0xF5);

    // A null value counts as 0 before the mask is applied, and the type it was made with stays;
    // the signed type is why getUInt32 is asked to convert.
    DataPortValue nullSigned(DataPortValue::VT_SIGNED);
    nullSigned.setAsOctetRegisterValue(0x0101, true);
    EXPECT_EQ(nullSigned.getValueType(), DataPortValue::VT_SIGNED);
    EXPECT_EQ(nullSigned.getUInt32(true), 1u);
}

TEST(DataPortValueCompare, EqualByNullFlagTypeAndContent)
{
    DataPortValue a;
    a.setString("0AFF", DataPortValue::VT_OCTET_STRING, 0, 1);
    DataPortValue b;
    b.setString("0aff", DataPortValue::VT_OCTET_STRING, 0, 1);
    EXPECT_TRUE(a == b);
    b.setString("0AFE", DataPortValue::VT_OCTET_STRING, 0, 1);
    EXPECT_FALSE(a == b);

    DataPortValue unsignedSeven;
    unsignedSeven.setValue(7u, DataPortValue::VT_UNSIGNED);
    DataPortValue enumeratedSeven;
    enumeratedSeven.setValue(7u, DataPortValue::VT_ENUMERATED);
    EXPECT_FALSE(unsignedSeven == enumeratedSeven);
    EXPECT_TRUE(DataPortValue() == DataPortValue());

    // The id takes no part when the value is compared with a plain one.
    DataPortValueWithId withId(12, unsignedSeven);
    EXPECT_EQ(withId.idPort, 12u);
    EXPECT_TRUE(withId == unsignedSeven);
}

TEST(DataPortValueTypes, NumericAndRegisterSizes)
{
    for (int type: {0, 6, 7, 8})
        EXPECT_FALSE(DataPortValue::isNumeric(static_cast<VT>(type))) << type;
    for (int type: {1, 2, 3, 4, 5, 9, 10, 11, 255})
        EXPECT_TRUE(DataPortValue::isNumeric(static_cast<VT>(type))) << type;
    EXPECT_EQ(DataPortValue::octetCnt(DataPortValue::VT_BOOLEAN), 1);
    EXPECT_EQ(DataPortValue::octetCnt(DataPortValue::VT_DOUBLE), 4);
    EXPECT_EQ(DataPortValue::octetCnt(DataPortValue::VT_TIME), 8);
    EXPECT_EQ(DataPortValue::octetCnt(DataPortValue::VT_OCTET_STRING), -1);
}

TEST(DataPortValueVariants, NumbersOfASensorMessageNeverThrowAndKeepTheirValueOrSayWhyNot)
{
    // The numbers as the sensor-message parser delivers them from the JSON text.
    struct Case
    {
        const char* json;
        VT type;
        double value;              // for the numeric types
        unsigned int reliability;  // for an error value
    };
    const Case cases[] = {
        {"42", DataPortValue::VT_SIGNED, 42, 0},
        {"-2147483648", DataPortValue::VT_SIGNED, -2147483648.0, 0},
        {"2147483648", DataPortValue::VT_DOUBLE, 2147483648.0, 0},
        {"3000000000", DataPortValue::VT_DOUBLE, 3000000000.0, 0},
        {"9007199254740993000", DataPortValue::VT_DOUBLE, 9007199254740993000.0, 0},
        {"18446744073709551615", DataPortValue::VT_DOUBLE, 18446744073709551615.0, 0},
        {"-3000000000", DataPortValue::VT_DOUBLE, -3000000000.0, 0},
        {"21.5", DataPortValue::VT_REAL, 21.5, 0},
        {"3.4e38", DataPortValue::VT_REAL, 3.4e38f, 0},
        {"3.4028235e38", DataPortValue::VT_REAL, std::numeric_limits<float>::max(), 0},
        {"-3.4028235e38", DataPortValue::VT_REAL, -std::numeric_limits<float>::max(), 0},
        {"3.4028236e38", DataPortValue::VT_ERROR, 0, ZT::Peripherals::VR_OVER_RANGE},
        {"1e39", DataPortValue::VT_ERROR, 0, ZT::Peripherals::VR_OVER_RANGE},
        {"-1e39", DataPortValue::VT_ERROR, 0, ZT::Peripherals::VR_UNDER_RANGE},
        {"1e308", DataPortValue::VT_ERROR, 0, ZT::Peripherals::VR_OVER_RANGE},
    };
    for (const Case& c: cases)
    {
        ZT::Peripherals::Bus::Conectric::DataSensor sensor;
        std::string error;
        ASSERT_TRUE(sensor.parse(std::string("{\"type\":\"meter\",\"sensorId\":\"00000000000000A1\",\"sequenceNumber\":1,"
                                             "\"payload\":{\"v\":") + c.json + "}}", error)) << c.json << ": " << error;
        ASSERT_EQ(sensor.payload.size(), 1u) << c.json;
        DataPortValue value(DataPortValue::VT_NULL);
        ASSERT_NO_THROW(value = DataPortValue(sensor.payload[0].value)) << c.json;
        ASSERT_EQ(value.getValueType(), c.type) << c.json;
        EXPECT_FALSE(value.isNull) << c.json;
        if (c.type == DataPortValue::VT_ERROR)
            EXPECT_EQ(value.getUInt32(false), c.reliability) << c.json;
        else
            EXPECT_EQ(value.getDouble(true), c.value) << c.json;
    }
}
