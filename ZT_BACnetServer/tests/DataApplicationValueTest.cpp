// The server's application value against port values: both conversions, the enumerated-as-unsigned rule, and
// what has no form on the other side.

#include "ZT_BACnetServer/DataApplicationValue.h"

#include "ZT_BACnet/DataType/BitString.h"
#include "ZT_BACnet/DataType/OctetString.h"
#include "ZT_Peripherals/ValueReliability.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

using ZT::BACnet::Server::DataApplicationValue;
using ZT::Peripherals::DataPortValue;

namespace {

// Packs content and type into one expression, so a test can assign the result straight to a server
// value. The Any must hold a C++ type that suits the port type, as 3u does for VT_ENUMERATED
// below.
DataPortValue port(const Poco::Any& content, DataPortValue::ValueType type)
{
	DataPortValue value;
	value.setValue(content, type);
	return value;
}

} // namespace

// Each value goes from server to port and back and must equal the original, with the port type
// checked halfway. Enumerated is not in the table because it leaves as unsigned and so could not
// return with its own tag.
TEST(ServerApplicationValue, RoundTripsEveryTagThatPortsKnow)
{
	DataApplicationValue boolean, unsignedValue, signedValue, real, doubleValue, text, octets, bits;
	boolean.setBool(true);
	// Above 2147483647, so a detour through a signed 32-bit integer would show up as -294967296.
	unsignedValue.setUInt(4000000000u);
	signedValue.setInt(-17);
	real.setReal(21.5f);
	// Far beyond the range of a float, so the conversion has to stay in double precision.
	doubleValue.setDouble(1e300);
	text.setCharString("Auto");
	ZT::BACnet::DataType::OctetString octetString;
	// The leading zero octet would end the value at once if it were handled as a C string.
	octetString.setHexString("00FF10");
	octets.setOctetString(octetString);
	ZT::BACnet::DataType::BitString bitString;
	// Ten bits need a second octet; bits 0 and 9 are the first and the last one in use.
	bitString.setBitsUsed(10);
	bitString.setBit(0, true);
	bitString.setBit(9, true);
	bits.setBitString(bitString);

	const struct
	{
		const DataApplicationValue& value;
		DataPortValue::ValueType portType;
	} cases[] = {
		{boolean, DataPortValue::VT_BOOLEAN},
		{unsignedValue, DataPortValue::VT_UNSIGNED},
		{signedValue, DataPortValue::VT_SIGNED},
		{real, DataPortValue::VT_REAL},
		{doubleValue, DataPortValue::VT_DOUBLE},
		{text, DataPortValue::VT_CHARACTER_STRING},
		{octets, DataPortValue::VT_OCTET_STRING},
	};
	// The bit string is checked only on its way to the port, so it stays out of the table, whose
	// loop also compares the way back.
	const DataPortValue bitPort = bits;
	EXPECT_EQ(bitPort.getValueType(), DataPortValue::VT_BIT_STRING);
	for (const auto& c : cases)
	{
		const DataPortValue converted = c.value;
		EXPECT_EQ(converted.getValueType(), c.portType) << static_cast<int>(c.value.tag);
		EXPECT_FALSE(converted.isNull);
		DataApplicationValue back;
		back = converted;
		std::string sent, received;
		EXPECT_TRUE(back == c.value) << static_cast<int>(c.value.tag) << ": " << c.value.getString(sent) << " came back as "
			<< back.getString(received);
	}
}

TEST(ServerApplicationValue, EnumeratedTravelsAsUnsignedAndComesBackFromAnEnumeratedPort)
{
	DataApplicationValue state;
	state.setEnum(3);
	const DataPortValue converted = state;
	EXPECT_EQ(converted.getValueType(), DataPortValue::VT_UNSIGNED);
	EXPECT_EQ(converted.getUInt32(false), 3u);

	DataApplicationValue back;
	back = port(3u, DataPortValue::VT_ENUMERATED);
	EXPECT_EQ(back.tag, BACNET_APPLICATION_TAG_ENUMERATED);
	EXPECT_EQ(back.value.enumerated, 3u);
}

TEST(ServerApplicationValue, NullsKeepTheirTypeBothWays)
{
	const DataPortValue emptyDate = DataApplicationValue(BACNET_APPLICATION_TAG_DATE);
	EXPECT_TRUE(emptyDate.isNull);
	EXPECT_EQ(emptyDate.getValueType(), DataPortValue::VT_DATE);

	DataApplicationValue fromNullReal;
	// The earlier 5 proves that the assignment replaces both the content and the unsigned tag.
	fromNullReal.setUInt(5);
	fromNullReal = DataPortValue(DataPortValue::VT_REAL);
	EXPECT_TRUE(fromNullReal.isNull());
	EXPECT_EQ(fromNullReal.tag, BACNET_APPLICATION_TAG_REAL);
}

TEST(ServerApplicationValue, APortReliabilityBecomesANull)
{
	DataPortValue failed;
	failed.setError22(ZT::Peripherals::ValueReliability(12));
	// An errored port value does not report itself as null, so the conversion has to look at the
	// reliability as well as at isNull.
	ASSERT_FALSE(failed.isNull);
	DataApplicationValue value;
	value.setReal(1);
	value = failed;
	EXPECT_TRUE(value.isNull());
}

// Only a date with content is refused, since the typed null date above converts. The two
// directions also throw different exceptions: InvalidArgumentException towards the port,
// NotImplementedException from it.
TEST(ServerApplicationValue, RefusesWhatHasNoFormOnTheOtherSide)
{
	DataApplicationValue date;
	ZT::BACnet::DataType::Date day;
	date.setDate(day);
	try
	{
		const DataPortValue converted = date;
		FAIL() << "a date became a port value";
	}
	catch (Poco::InvalidArgumentException& exc)
	{
		EXPECT_EQ(exc.code(), 1503);
	}

	DataPortValue time(DataPortValue::VT_TIME);
	// Gives the typed value a content, so that the refusal concerns a real time and not a null.
	time.setValue(Poco::Timestamp(), DataPortValue::VT_TIME);
	DataApplicationValue fromTime;
	EXPECT_THROW(fromTime = time, Poco::NotImplementedException);
}
