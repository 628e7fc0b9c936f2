//
// ApplicationTest.cpp
//
// Application data values of every type under application and context tags, date-times,
// device-object(-property) references and the checks of written values.
//

#include <bacnet-stack/application.h>
#include "OctetTestSupport.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace BACnetStackTest;

namespace
{

// Values of every application type

BACnet_Application_Data_Value make(uint8_t tag)
{
	// Zeroing the whole record clears the next link and the context fields, so the helpers below
	// need to set only their payload.
	BACnet_Application_Data_Value v{};
	v.tag = tag;
	return v;
}

BACnet_Application_Data_Value nullValue()
{
	return make(BACNET_APPLICATION_TAG_NULL);
}

BACnet_Application_Data_Value boolean(bool b)
{
	auto v = make(BACNET_APPLICATION_TAG_BOOLEAN);
	v.value.boolean = b;
	return v;
}

BACnet_Application_Data_Value unsignedInt(uint32_t u)
{
	auto v = make(BACNET_APPLICATION_TAG_UNSIGNED_INT);
	v.value.unsigned_int = u;
	return v;
}

BACnet_Application_Data_Value signedInt(int32_t i)
{
	auto v = make(BACNET_APPLICATION_TAG_SIGNED_INT);
	v.value.signed_int = i;
	return v;
}

BACnet_Application_Data_Value real(float f)
{
	auto v = make(BACNET_APPLICATION_TAG_REAL);
	v.value.real = f;
	return v;
}

BACnet_Application_Data_Value doubleReal(double d)
{
	auto v = make(BACNET_APPLICATION_TAG_DOUBLE);
	v.value.double_real = d;
	return v;
}

BACnet_Application_Data_Value octetString(const Octets& o)
{
	auto v = make(BACNET_APPLICATION_TAG_OCTET_STRING);
	// The result is not checked, so callers must stay within MAX_OCTET_STRING_BYTES; a longer
	// input would leave the string empty. An empty vector may give a null pointer, which the
	// function takes as an empty string.
	octetstring_init(&v.value.octet_string, o.data(), o.size());
	return v;
}

BACnet_Application_Data_Value characterString(uint8_t encoding, const std::string& s)
{
	auto v = make(BACNET_APPLICATION_TAG_CHARACTER_STRING);
	// The size is passed explicitly so that embedded NULs survive, which the UCS-2 case depends
	// on.
	characterstring_init(&v.value.character_string, encoding, s.data(), s.size());
	return v;
}

// Builds a bit string from text in which the first character is bit 0. Zeros count towards the
// length, so "0100" gives four used bits with only bit 1 set.
BACnet_Application_Data_Value bitString(const std::string& ones)
{
	auto v = make(BACNET_APPLICATION_TAG_BIT_STRING);
	bitstring_init(&v.value.bit_string);
	for (size_t i = 0; i < ones.size(); ++i)
		bitstring_set_bit(&v.value.bit_string, static_cast<uint8_t>(i), ones[i] == '1');
	return v;
}

BACnet_Application_Data_Value enumerated(uint32_t e)
{
	auto v = make(BACNET_APPLICATION_TAG_ENUMERATED);
	v.value.enumerated = e;
	return v;
}

BACnet_Application_Data_Value date(uint16_t year, uint8_t month, uint8_t day, uint8_t weekday)
{
	auto v = make(BACNET_APPLICATION_TAG_DATE);
	// The weekday is taken as given and not derived from the date, so wildcards and special values
	// can be built too.
	v.value.date = BACnet_Date{year, month, day, weekday};
	return v;
}

BACnet_Application_Data_Value timeOfDay(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths)
{
	auto v = make(BACNET_APPLICATION_TAG_TIME);
	v.value.time = BACnet_Time{hour, minute, second, hundredths};
	return v;
}

BACnet_Application_Data_Value objectId(uint16_t type, uint32_t instance)
{
	auto v = make(BACNET_APPLICATION_TAG_OBJECT_ID);
	v.value.object_id = BACnet_Object_Id{type, instance};
	return v;
}

/// Equal tags and payloads; floating-point payloads by their bits, so that NaN equals itself.
::testing::AssertionResult sameValue(const BACnet_Application_Data_Value& a, const BACnet_Application_Data_Value& b)
{
	// The switch reads the same payload member from both values, chosen by a.tag, so differing
	// tags must end the comparison first.
	if (a.tag != b.tag) return ::testing::AssertionFailure() << "tag " << int(a.tag) << " vs " << int(b.tag);
	// Starting from false makes a tag without a case below count as different instead of passing
	// unnoticed.
	bool same = false;
	switch (a.tag)
	{
	case BACNET_APPLICATION_TAG_NULL: same = true; break;
	case BACNET_APPLICATION_TAG_BOOLEAN: same = a.value.boolean == b.value.boolean; break;
	case BACNET_APPLICATION_TAG_UNSIGNED_INT: same = a.value.unsigned_int == b.value.unsigned_int; break;
	case BACNET_APPLICATION_TAG_SIGNED_INT: same = a.value.signed_int == b.value.signed_int; break;
	// Comparing the bits also tells -0.0 from 0.0, which == would treat as equal; the
	// RealMinusZero case needs this.
	case BACNET_APPLICATION_TAG_REAL: same = std::memcmp(&a.value.real, &b.value.real, sizeof(float)) == 0; break;
	case BACNET_APPLICATION_TAG_DOUBLE:
		same = std::memcmp(&a.value.double_real, &b.value.double_real, sizeof(double)) == 0;
		break;
	case BACNET_APPLICATION_TAG_OCTET_STRING:
		same = octetstring_value_same(&a.value.octet_string, &b.value.octet_string);
		break;
	case BACNET_APPLICATION_TAG_CHARACTER_STRING:
		same = characterstring_same(&a.value.character_string, &b.value.character_string);
		break;
	case BACNET_APPLICATION_TAG_BIT_STRING: same = bitstring_same(&a.value.bit_string, &b.value.bit_string); break;
	case BACNET_APPLICATION_TAG_ENUMERATED: same = a.value.enumerated == b.value.enumerated; break;
	case BACNET_APPLICATION_TAG_DATE:
		// The weekday is compared on its own, so a lost weekday is found whether or not the date
		// comparison looks at it.
		same = datetime_compare_date(&a.value.date, &b.value.date) == 0 && a.value.date.weekday == b.value.date.weekday;
		break;
	case BACNET_APPLICATION_TAG_TIME: same = datetime_compare_time(&a.value.time, &b.value.time) == 0; break;
	case BACNET_APPLICATION_TAG_OBJECT_ID:
		same = a.value.object_id.type == b.value.object_id.type && a.value.object_id.instance == b.value.object_id.instance;
		break;
	}
	if (same) return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "payloads of tag " << int(a.tag) << " differ";
}

struct ValueCase
{
	// Becomes part of the test's name, so it must be unique among the cases and hold only letters,
	// digits and underscores.
	std::string name;
	BACnet_Application_Data_Value value;
};

// Lets GoogleTest print a failing parameter by its name instead of dumping the bytes of the
// record.
std::ostream& operator<<(std::ostream& os, const ValueCase& c)
{
	return os << c.name;
}

// The values sit at the edges of the encodings: 255 is the last unsigned that fits one octet,
// 65536 the first that needs three, and -129 the first negative number that no longer fits one.
// Empty and longest strings, infinities, NaN and wildcards cover the remaining extremes.
std::vector<ValueCase> valueCases()
{
	std::string alternating;
	// Sets every third bit, 40 of 120. As 3 does not divide 8, neighbouring octets differ (0x49,
	// then 0x92), so swapped or shifted octets would show.
	for (int i = 0; i < 120; ++i) alternating += i % 3 ? '0' : '1';
	Octets maxOctets(MAX_OCTET_STRING_BYTES);
	// Descending values 255, 254 and so on make the octets depend on their position, so that a
	// shifted copy cannot pass.
	for (size_t i = 0; i < maxOctets.size(); ++i) maxOctets[i] = static_cast<uint8_t>(255 - i);
	return {
	    {"Null", nullValue()},
	    {"False", boolean(false)},
	    {"True", boolean(true)},
	    {"Unsigned0", unsignedInt(0)},
	    {"Unsigned255", unsignedInt(255)},
	    {"Unsigned65536", unsignedInt(65536)},
	    {"UnsignedMax", unsignedInt(0xFFFFFFFFu)},
	    {"Signed0", signedInt(0)},
	    {"SignedMinus1", signedInt(-1)},
	    {"SignedMinus129", signedInt(-129)},
	    {"SignedMin", signedInt(std::numeric_limits<int32_t>::min())},
	    {"SignedMax", signedInt(std::numeric_limits<int32_t>::max())},
	    {"Real0", real(0.0f)},
	    {"RealMinusZero", real(-0.0f)},
	    {"Real21_5", real(21.5f)},
	    {"RealNaN", real(std::numeric_limits<float>::quiet_NaN())},
	    {"RealInf", real(std::numeric_limits<float>::infinity())},
	    {"RealMinusInf", real(-std::numeric_limits<float>::infinity())},
	    {"RealMax", real(std::numeric_limits<float>::max())},
	    {"DoubleNaN", doubleReal(std::numeric_limits<double>::quiet_NaN())},
	    {"DoubleInf", doubleReal(std::numeric_limits<double>::infinity())},
	    {"DoubleMinusInf", doubleReal(-std::numeric_limits<double>::infinity())},
	    {"DoubleLowest", doubleReal(std::numeric_limits<double>::lowest())},
	    {"OctetStringEmpty", octetString({})},
	    {"OctetString", octetString(hex("0A FF"))},
	    {"OctetStringMax", octetString(maxOctets)},
	    {"CharacterStringEmpty", characterString(CHARACTER_ANSI_X34, "")},
	    {"CharacterStringAnsi", characterString(CHARACTER_ANSI_X34, "Room 12 temperature")},
	    {"CharacterStringUtf8", characterString(CHARACTER_UTF8, "Temp\xC3\xA9rature \xE2\x84\x83")},
	    {"CharacterStringUcs2", characterString(CHARACTER_UCS2, std::string("\0T\0-\0\x01", 6))},
	    {"CharacterStringIso8859", characterString(CHARACTER_ISO8859, "caf\xE9")},
	    {"CharacterStringMax", characterString(CHARACTER_ANSI_X34, std::string(MAX_CHARACTER_STRING_BYTES, 'z'))},
	    {"BitStringEmpty", bitString("")},
	    {"BitStringStatusFlags", bitString("0100")},
	    {"BitString120", bitString(alternating)},
	    {"Enumerated0", enumerated(0)},
	    {"EnumeratedMax", enumerated(0xFFFFFFFFu)},
	    {"Date", date(2017, 3, 1, 3)},
	    {"DateWildcard", date(BACNET_WILDCARD_YEAR, 255, 255, 255)},
	    {"DateSpecials", date(2024, BACNET_MONTH_ODD, BACNET_DAY_LAST, 255)},
	    {"Time", timeOfDay(12, 30, 45, 7)},
	    {"TimeWildcard", timeOfDay(255, 255, 255, 255)},
	    {"ObjectIdDevice", objectId(OBJECT_DEVICE, 4194302)},
	    {"ObjectIdMax", objectId(1023, 4194303)},
	};
}

// The helpers encode one value into a buffer cut to the encoded length, so that decoding meets the
// end of the data exactly where the value ends.
class ApplicationRoundTrip : public ::testing::TestWithParam<ValueCase>
{
protected:
	Octets encodeApplication(const BACnet_Application_Data_Value& v)
	{
		Octets buffer(MAX_APDU + 16);
		const int len = bacapp_encode_application_data(buffer.data(), &v);
		EXPECT_GT(len, 0);
		// A null buffer must give the same length as a real one, since callers measure an encoding
		// this way before writing it.
		EXPECT_EQ(bacapp_encode_application_data(nullptr, &v), len);
		// EXPECT_GT does not stop the test, so a negative error code still gets here. The clamp to
		// 0 keeps it from becoming an enormous size.
		buffer.resize(std::max(len, 0));
		return buffer;
	}

	Octets encodeContext(uint8_t tagNumber, const BACnet_Application_Data_Value& v)
	{
		Octets buffer(MAX_APDU + 16);
		const int len = bacapp_encode_context_data(buffer.data(), tagNumber, &v);
		EXPECT_GT(len, 0);
		buffer.resize(std::max(len, 0));
		return buffer;
	}
};

// Each value must come back unchanged, and the decoder must consume exactly the octets that the
// encoder produced.
TEST_P(ApplicationRoundTrip, UnderItsApplicationTag)
{
	const BACnet_Application_Data_Value& original = GetParam().value;
	const Octets encoded = encodeApplication(original);
	BACnet_Application_Data_Value decoded{};
	// Set to the wrong value beforehand, so the check below proves that the decoder clears the
	// flag and does not merely leave it alone.
	decoded.context_specific = true;
	ASSERT_EQ(bacapp_decode_application_data(encoded.data(), static_cast<uint32_t>(encoded.size()), &decoded),
	          static_cast<int>(encoded.size()));
	EXPECT_TRUE(sameValue(decoded, original));
	EXPECT_FALSE(decoded.context_specific);
	// No shorter piece of an encoded value is a complete value of its own, hence the final true.
	expectPrefixesSafe(encoded, [](const uint8_t* in, uint32_t len) {
		BACnet_Application_Data_Value v{};
		return bacapp_decode_application_data(in, len, &v);
	}, true);
}

TEST_P(ApplicationRoundTrip, UnderContextTags)
{
	const BACnet_Application_Data_Value& original = GetParam().value;
	// Tag numbers up to 14 fit into the initial tag octet, while 15 and above need an extension
	// octet. The list covers both forms and their border, up to 254 as the largest.
	for (uint8_t tagNumber : {uint8_t(0), uint8_t(3), uint8_t(14), uint8_t(15), uint8_t(254)})
	{
		SCOPED_TRACE("context tag " + std::to_string(tagNumber));
		const Octets encoded = encodeContext(tagNumber, original);
		BACnet_Application_Data_Value decoded{};
		// A context tag does not tell the data type, so the decoder has to be given the one
		// expected.
		ASSERT_EQ(bacapp_decode_context_data(encoded.data(), static_cast<uint32_t>(encoded.size()), &decoded,
		                                     original.tag),
		          static_cast<int>(encoded.size()));
		EXPECT_TRUE(sameValue(decoded, original));
		EXPECT_TRUE(decoded.context_specific);
		EXPECT_EQ(decoded.context_tag, tagNumber);

		// The same octets through the generic encoder of a context-flagged value.
		Octets again(MAX_APDU + 16);
		// The decoder has filled in context_specific and context_tag, so this call must choose the
		// context form by itself and repeat the first encoding. An error shrinks the buffer to
		// nothing, and the comparison then fails.
		again.resize(static_cast<size_t>(std::max(bacapp_encode_data(again.data(), &decoded), 0)));
		EXPECT_EQ(toHex(again), toHex(encoded));

		expectPrefixesSafe(encoded, [&](const uint8_t* in, uint32_t len) {
			BACnet_Application_Data_Value v{};
			return bacapp_decode_context_data(in, len, &v, original.tag);
		}, original.tag != BACNET_APPLICATION_TAG_NULL);
	}
}

// The last argument names each test after its case, so a failure shows the value concerned and not
// just an index.
INSTANTIATE_TEST_SUITE_P(EveryType, ApplicationRoundTrip, ::testing::ValuesIn(valueCases()),
                         [](const ::testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

TEST(ApplicationEncode, MatchesTheTypedEncoders)
{
	// Five octets are compared below: one for the tag and four for the float.
	uint8_t typed[8], generic[8];
	const auto v = real(72.0f);
	ASSERT_EQ(bacapp_encode_application_data(generic, &v), encode_application_real(typed, 72.0f));
	EXPECT_EQ(toHex(generic, 5), toHex(typed, 5));
	// The literal pins the octets themselves; comparing the two encoders alone would miss a
	// mistake that both share.
	EXPECT_EQ(toHex(generic, 5), "44 42 90 00 00");
}

// Both 0 and negative results count as a refusal here, as the checks only ask that no length is
// returned.
TEST(ApplicationEncode, RefusesReservedTagsAndImpossibleValues)
{
	uint8_t buffer[16];
	EXPECT_LE(bacapp_encode_application_data(buffer, nullptr), 0);
	auto reserved = make(13);
	EXPECT_LE(bacapp_encode_application_data(buffer, &reserved), 0);
	// One past the largest object type: 1023 is the most that the ten bits of the type field can
	// hold.
	auto badType = objectId(1024, 0);
	EXPECT_LE(bacapp_encode_application_data(buffer, &badType), 0);
	// A date carries its year as an offset from 1900 in one octet, so year 0 has no encoding.
	auto badDate = date(0, 0, 0, 0);
	EXPECT_LE(bacapp_encode_context_data(buffer, 1, &badDate), 0);
}

TEST(ApplicationDecode, RefusesContextOpeningClosingAndReservedTags)
{
	BACnet_Application_Data_Value v{};
	// In turn: a context tag, an opening tag, a closing tag, the reserved tag 13 in its short and
	// its extended form, and no octets at all.
	for (const char* octets : {"09 01", "0E", "0F", "D1 00", "F1 0D 00", ""})
	{
		const Octets in = hex(octets);
		EXPECT_LT(bacapp_decode_application_data(in.data(), static_cast<uint32_t>(in.size()), &v), 0) << octets;
	}
}

// Values can be chained through next. Decoding into a link of such a chain, or copying into it,
// must replace the value without cutting off what follows.
TEST(ApplicationDecode, KeepsTheNextLinkOfTheTarget)
{
	BACnet_Application_Data_Value second = unsignedInt(2);
	BACnet_Application_Data_Value first{};
	// Linked before the decode, so a decoder that clears the whole record would be caught.
	first.next = &second;
	const Octets in = hex("21 07");
	ASSERT_EQ(bacapp_decode_application_data(in.data(), 2, &first), 2);
	EXPECT_EQ(first.value.unsigned_int, 7u);
	EXPECT_EQ(first.next, &second);

	BACnet_Application_Data_Value copy{};
	BACnet_Application_Data_Value third = unsignedInt(3);
	copy.next = &third;
	ASSERT_TRUE(bacapp_copy(&copy, &first));
	EXPECT_TRUE(sameValue(copy, first));
	// The copy keeps its own successor and does not take over that of the source.
	EXPECT_EQ(copy.next, &third);
	EXPECT_FALSE(bacapp_copy(nullptr, &first));
}

// With no content under the tag, the expected type decides. An octet string may really have no
// octets, while a real always has four, so its empty form can only be read as null.
TEST(ApplicationDecode, ContextEmptyContentIsNullExceptForAnOctetString)
{
	const Octets emptyTag3 = hex("38");
	BACnet_Application_Data_Value v{};
	ASSERT_EQ(bacapp_decode_context_data(emptyTag3.data(), 1, &v, BACNET_APPLICATION_TAG_REAL), 1);
	EXPECT_EQ(v.tag, BACNET_APPLICATION_TAG_NULL);
	EXPECT_EQ(v.context_tag, 3);
	ASSERT_EQ(bacapp_decode_context_data(emptyTag3.data(), 1, &v, BACNET_APPLICATION_TAG_OCTET_STRING), 1);
	EXPECT_EQ(v.tag, BACNET_APPLICATION_TAG_OCTET_STRING);
	EXPECT_EQ(v.value.octet_string.length, 0u);
	// An opening tag starts a constructed value, which is not the single primitive this decoder
	// expects, even though a valid unsigned stands inside.
	const Octets opening = hex("3E 21 01 3F");
	EXPECT_LT(bacapp_decode_context_data(opening.data(), 4, &v, BACNET_APPLICATION_TAG_UNSIGNED_INT), 0);
	// An application tag must not be accepted in place of a context tag, although its content has
	// the right type.
	const Octets application = hex("21 01");
	EXPECT_LT(bacapp_decode_context_data(application.data(), 2, &v, BACNET_APPLICATION_TAG_UNSIGNED_INT), 0);
}

// Date-times

TEST(ApplicationDateTime, EncodesDateThenTimeAndReadsThemBack)
{
	BACnet_DateTime dt{};
	// No weekday is passed; it has to be worked out from the date. The expected octets below hold
	// 3 for it, as 1 March 2017 was a Wednesday and Monday counts as 1.
	datetime_set_values(&dt, 2017, 3, 1, 12, 30, 45, 7);
	uint8_t buffer[32];
	const int len = bacapp_encode_datetime(buffer, &dt);
	// The year is sent less 1900: 2017 - 1900 = 117 = 0x75. The date's tag and four octets come
	// first, then those of the time.
	ASSERT_EQ(toHex(buffer, len), "A4 75 03 01 03 B4 0C 1E 2D 07");
	BACnet_DateTime back{};
	ASSERT_EQ(bacapp_decode_datetime(buffer, len, &back), len);
	EXPECT_EQ(datetime_compare(&back, &dt), 0);
	expectPrefixesSafe(Octets(buffer, buffer + len), [](const uint8_t* in, uint32_t n) {
		BACnet_DateTime v{};
		return bacapp_decode_datetime(in, n, &v);
	}, true);

	const int ctxLen = bacapp_encode_context_datetime(buffer, 2, &dt);
	// The same ten octets stand between the opening and closing tags of number 2, which makes
	// twelve.
	ASSERT_EQ(toHex(buffer, ctxLen), "2E A4 75 03 01 03 B4 0C 1E 2D 07 2F");
	ASSERT_EQ(bacapp_decode_context_datetime(buffer, ctxLen, 2, &back), ctxLen);
	// The octets are well formed, but the caller asks for tag 3 where 2 was sent.
	EXPECT_LT(bacapp_decode_context_datetime(buffer, ctxLen, 3, &back), 0);
	expectPrefixesSafe(Octets(buffer, buffer + ctxLen), [](const uint8_t* in, uint32_t n) {
		BACnet_DateTime v{};
		return bacapp_decode_context_datetime(in, n, 2, &v);
	}, true);
}

TEST(ApplicationDateTime, WildcardsTravelAndMalformedOrdersAreRefused)
{
	BACnet_DateTime any{};
	datetime_wildcard_set(&any);
	uint8_t buffer[32];
	const int len = bacapp_encode_datetime(buffer, &any);
	// A wildcard is 0xFF in each field. The year must be sent as this mark itself, not as a
	// difference from 1900.
	EXPECT_EQ(toHex(buffer, len), "A4 FF FF FF FF B4 FF FF FF FF");
	BACnet_DateTime back{};
	ASSERT_EQ(bacapp_decode_datetime(buffer, len, &back), len);
	EXPECT_TRUE(datetime_wildcard_present(&back));

	BACnet_DateTime out{};
	// Each half is valid by itself, so only a decoder that insists on the date coming first
	// refuses this.
	const Octets timeFirst = hex("B4 0C 1E 2D 07 A4 75 03 01 03");
	EXPECT_LT(bacapp_decode_datetime(timeFirst.data(), 10, &out), 0);
	// The opening tag has number 2 and the closing tag number 3, so only the last octet is wrong.
	const Octets wrongClosing = hex("2E A4 75 03 01 03 B4 0C 1E 2D 07 3F");
	EXPECT_LT(bacapp_decode_context_datetime(wrongClosing.data(), 12, 2, &out), 0);
	// A record that was only zeroed is not a wildcard: its year 0 lies before 1900 and has no
	// encoding.
	BACnet_DateTime unset{};
	EXPECT_LE(bacapp_encode_datetime(buffer, &unset), 0) << "year 0 cannot travel";
	EXPECT_LE(bacapp_encode_context_datetime(buffer, 0, &unset), 0);
}

// References

struct ObjRefCase
{
	const char* name;
	BACNET_DEVICE_OBJECT_REFERENCE value;
	// Spaces serve readability only, as both sides of the comparison pass through toHex.
	const char* octets;
};

class ApplicationDeviceObjRef : public ::testing::TestWithParam<ObjRefCase>
{
};

// The device goes out only if its type is OBJECT_DEVICE. Otherwise it is left out, and decoding
// must fill in the "no device" marks rather than leave the zeros of the fresh record.
TEST_P(ApplicationDeviceObjRef, EncodesTheDeviceOnlyForADevice)
{
	const ObjRefCase& c = GetParam();
	uint8_t buffer[32];
	const int len = bacapp_encode_device_obj_ref(buffer, &c.value);
	ASSERT_EQ(toHex(buffer, len), toHex(hex(c.octets)));
	BACNET_DEVICE_OBJECT_REFERENCE back{};
	ASSERT_EQ(bacapp_decode_device_obj_ref(buffer, len, &back), len);
	EXPECT_EQ(back.object_identifier.type, c.value.object_identifier.type);
	EXPECT_EQ(back.object_identifier.instance, c.value.object_identifier.instance);
	if (c.value.device_identifier.type == OBJECT_DEVICE)
	{
		EXPECT_EQ(back.device_identifier.instance, c.value.device_identifier.instance);
	}
	else
	{
		EXPECT_EQ(back.device_identifier.type, BACNET_NO_DEV_TYPE);
		EXPECT_EQ(back.device_identifier.instance, BACNET_NO_DEV_ID);
	}
	expectPrefixesSafe(Octets(buffer, buffer + len), [](const uint8_t* in, uint32_t n) {
		BACNET_DEVICE_OBJECT_REFERENCE v{};
		return bacapp_decode_device_obj_ref(in, n, &v);
	}, true);

	const int ctxLen = bacapp_encode_context_device_obj_ref(buffer, 4, &c.value);
	// Opening and closing tag take one octet each, which holds for tag numbers up to 14.
	ASSERT_EQ(ctxLen, len + 2);
	EXPECT_EQ(buffer[0], 0x4E);
	EXPECT_EQ(buffer[ctxLen - 1], 0x4F);
	EXPECT_EQ(bacapp_decode_context_device_obj_ref(buffer, ctxLen, 4, &back), ctxLen);
	EXPECT_LT(bacapp_decode_context_device_obj_ref(buffer, ctxLen, 5, &back), 0);
}

// In the values the device comes first, then the object. An identifier holds the type above 22
// bits of instance: {8, 123} gives 8 << 22 = 0x02000000 plus 0x7B. NoDevice shows that a device
// field of another type is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplicationDeviceObjRef,
    ::testing::Values(ObjRefCase{"WithDevice", {{8, 123}, {0, 1}}, "0C 02 00 00 7B 1C 00 00 00 01"},
                      ObjRefCase{"NoDevice", {{0, 0}, {20, 5}}, "1C 05 00 00 05"},
                      ObjRefCase{"NoDeviceMarker", {{0xFFFF, 0xFFFFFFFF}, {2, 4194303}}, "1C 00 BF FF FF"}),
    [](const ::testing::TestParamInfo<ObjRefCase>& info) { return std::string(info.param.name); });

struct PropRefCase
{
	const char* name;
	BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE value;
	const char* octets;
};

class ApplicationDeviceObjPropertyRef : public ::testing::TestWithParam<PropRefCase>
{
};

// The array index and the device are each optional, and decoding must turn an absent one back into
// its "not set" value.
TEST_P(ApplicationDeviceObjPropertyRef, EncodesOptionalPartsOnlyWhenSet)
{
	const PropRefCase& c = GetParam();
	uint8_t buffer[48];
	const int len = bacapp_encode_device_obj_property_ref(buffer, &c.value);
	ASSERT_EQ(toHex(buffer, len), toHex(hex(c.octets)));
	BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE back{};
	ASSERT_EQ(bacapp_decode_device_obj_property_ref(buffer, len, &back), len);
	EXPECT_EQ(back.object_identifier.type, c.value.object_identifier.type);
	EXPECT_EQ(back.object_identifier.instance, c.value.object_identifier.instance);
	EXPECT_EQ(back.property_identifier, c.value.property_identifier);
	// Also covers the absent index, which has to come back as BACNET_ARRAY_ALL and not as the 0 of
	// the fresh record. Index 0 is a real index and is sent.
	EXPECT_EQ(back.array_index, c.value.array_index);
	if (c.value.device_identifier.type == OBJECT_DEVICE)
	{
		EXPECT_EQ(back.device_identifier.instance, c.value.device_identifier.instance);
	}
	else
	{
		EXPECT_EQ(back.device_identifier.type, BACNET_NO_DEV_TYPE);
	}
	// A prefix that ends behind the property identifier is itself a complete reference.
	expectPrefixesSafe(Octets(buffer, buffer + len), [](const uint8_t* in, uint32_t n) {
		BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE v{};
		return bacapp_decode_device_obj_property_ref(in, n, &v);
	}, false);

	const int ctxLen = bacapp_encode_context_device_obj_property_ref(buffer, 1, &c.value);
	ASSERT_EQ(ctxLen, len + 2);
	EXPECT_EQ(bacapp_decode_context_device_obj_property_ref(buffer, ctxLen, 1, &back), ctxLen);
	// Here the closing tag is required, so in contrast to the bare reference no prefix is
	// complete.
	expectPrefixesSafe(Octets(buffer, buffer + ctxLen), [](const uint8_t* in, uint32_t n) {
		BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE v{};
		return bacapp_decode_context_device_obj_property_ref(in, n, 1, &v);
	}, true);
}

// The cases cover neither, both and each one of the optional parts. The property number takes as
// many octets as it needs: 4194303 is 0x3FFFFF and fills three.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplicationDeviceObjPropertyRef,
    ::testing::Values(
        PropRefCase{"Minimal", {{0, 1}, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, {0, 0}}, "0C 00 00 00 01 19 55"},
        PropRefCase{"Full", {{0, 1}, PROP_PRESENT_VALUE, 3, {8, 123}}, "0C 00 00 00 01 19 55 29 03 3C 02 00 00 7B"},
        PropRefCase{"IndexZero", {{20, 2}, PROP_LOG_BUFFER, 0, {0, 0}}, "0C 05 00 00 02 19 83 29 00"},
        PropRefCase{"DeviceOnly", {{2, 7}, PROP_OBJECT_NAME, BACNET_ARRAY_ALL, {8, 4194302}},
                    "0C 00 80 00 07 19 4D 3C 02 3F FF FE"},
        PropRefCase{"ProprietaryProperty",
                    {{0, 1}, static_cast<BACNET_PROPERTY_ID>(4194303), BACNET_ARRAY_ALL, {0, 0}},
                    "0C 00 00 00 01 1B 3F FF FF"}),
    [](const ::testing::TestParamInfo<PropRefCase>& info) { return std::string(info.param.name); });

TEST(ApplicationDeviceObjPropertyRef, RefusesAMissingPropertyOrAnOutOfOrderPart)
{
	BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE v{};
	// The array index follows the object directly, where the mandatory property should stand.
	const Octets noProperty = hex("0C 00 00 00 01 29 03");
	EXPECT_LT(bacapp_decode_device_obj_property_ref(noProperty.data(), 7, &v), 0);
	// The object stands under tag 1 instead of 0, so the decoder must not look for it by position
	// alone.
	const Octets objectAsTag1 = hex("1C 00 00 00 01 19 55");
	EXPECT_LT(bacapp_decode_device_obj_property_ref(objectAsTag1.data(), 7, &v), 0);
	// A device identifier under tag 3 that is malformed (3 octets) is an error, not an absent device.
	const Octets badDevice = hex("0C 00 00 00 01 19 55 3B 02 00 00");
	EXPECT_LT(bacapp_decode_device_obj_property_ref(badDevice.data(), 11, &v), 0);
	// A property number beyond what the property enumeration holds names no property.
	const Octets hugeProperty = hex("0C 00 00 00 01 1C FF FF FF FF");
	EXPECT_LT(bacapp_decode_device_obj_property_ref(hugeProperty.data(), 10, &v), 0);
	// The counterpart to the refused number: 0x7FFFFFFF is the largest accepted, which shows that
	// the limit is not drawn too low.
	const Octets largestProperty = hex("0C 00 00 00 01 1C 7F FF FF FF");
	EXPECT_EQ(bacapp_decode_device_obj_property_ref(largestProperty.data(), 10, &v), 10);
}

// Checks of written values

TEST(ApplicationValidate, ArgTypeNamesInvalidDataType)
{
	// The starting values differ from those the failing check reports, so both a missing and an
	// unwanted write would be noticed.
	BACNET_ERROR_CLASS errorClass = ERROR_CLASS_DEVICE;
	BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
	const auto v = real(1.0f);
	EXPECT_TRUE(WPValidateArgType(&v, BACNET_APPLICATION_TAG_REAL, &errorClass, &errorCode));
	EXPECT_EQ(errorClass, ERROR_CLASS_DEVICE) << "success leaves the error alone";
	EXPECT_FALSE(WPValidateArgType(&v, BACNET_APPLICATION_TAG_UNSIGNED_INT, &errorClass, &errorCode));
	EXPECT_EQ(errorClass, ERROR_CLASS_PROPERTY);
	EXPECT_EQ(errorCode, ERROR_CODE_INVALID_DATA_TYPE);
}

struct StringCheckCase
{
	const char* name;
	BACnet_Application_Data_Value value;
	uint32_t maxLen;
	bool emptyAllowed;
	bool ok;
	// Compared only when ok is false; successful cases carry ERROR_CODE_OTHER as a filler.
	BACNET_ERROR_CODE code;
};

class ApplicationValidateString : public ::testing::TestWithParam<StringCheckCase>
{
};

// The tag has to be checked first: for a value of another type there is no string length to judge,
// and the error must name the data type and not the range.
TEST_P(ApplicationValidateString, ChecksTagThenLength)
{
	const StringCheckCase& c = GetParam();
	BACNET_ERROR_CLASS errorClass = ERROR_CLASS_DEVICE;
	BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
	EXPECT_EQ(WPValidateString(&c.value, c.maxLen, c.emptyAllowed, &errorClass, &errorCode), c.ok);
	if (!c.ok)
	{
		EXPECT_EQ(errorClass, ERROR_CLASS_PROPERTY);
		EXPECT_EQ(errorCode, c.code);
	}
}

// AtMax and TooLong show that the limit is inclusive: 4 characters pass a maximum of 4, and 5 do
// not. WrongTag and Null allow empty strings, so their refusal can come only from the tag.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplicationValidateString,
    ::testing::Values(
        StringCheckCase{"Fits", characterString(0, "AV-1"), 0x7FFFFFFF, false, true, ERROR_CODE_OTHER},
        StringCheckCase{"EmptyAllowed", characterString(0, ""), 0x7FFFFFFF, true, true, ERROR_CODE_OTHER},
        StringCheckCase{"EmptyRefused", characterString(0, ""), 0x7FFFFFFF, false, false,
                        ERROR_CODE_VALUE_OUT_OF_RANGE},
        StringCheckCase{"AtMax", characterString(0, "abcd"), 4, false, true, ERROR_CODE_OTHER},
        StringCheckCase{"TooLong", characterString(0, "abcde"), 4, false, false, ERROR_CODE_VALUE_OUT_OF_RANGE},
        StringCheckCase{"WrongTag", unsignedInt(5), 0x7FFFFFFF, true, false, ERROR_CODE_INVALID_DATA_TYPE},
        StringCheckCase{"Null", nullValue(), 0x7FFFFFFF, true, false, ERROR_CODE_INVALID_DATA_TYPE}),
    [](const ::testing::TestParamInfo<StringCheckCase>& info) { return std::string(info.param.name); });

} // namespace
