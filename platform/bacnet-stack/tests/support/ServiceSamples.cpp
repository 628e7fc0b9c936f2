//
// ServiceSamples.cpp
//

#include "ServiceSamples.h"

#include <bacnet-stack/apdu.h>
#include <bacnet-stack/application.h>
#include <bacnet-stack/codec.h>
#include <bacnet-stack/cov.h>
#include <bacnet-stack/errors.h>
#include <bacnet-stack/iam_whois.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/readpropmulti.h>
#include <bacnet-stack/readrange.h>
#include <bacnet-stack/timesync.h>
#include <bacnet-stack/writeprop.h>
#include <functional>
#include <stdexcept>

namespace BACnetStackTest
{

namespace
{

using Encoder = std::function<int(uint8_t*)>;

// Builds a table of named BACnet APDUs with the stack's own encoders and sends octets back through
// the matching decoders. buildSamples() encodes each entry through encoded() or joined() and
// stores with it the key that decodeWith() understands, the length of the APDU header and a
// broadcast flag. serviceSamples() builds the table on first use and serviceSample() searches it
// by name. The header count matters to whoever decodes: except under the key "errors", the
// decoders expect the service parameters without the APDU header.
std::vector<uint8_t> encoded(const Encoder& encode)
	/// The octets an encoder writes; a failing encoder is a broken sample.
{
	std::vector<uint8_t> apdu(MAX_APDU);
	const int length = encode(apdu.data());
	if (length <= 0)
		throw std::logic_error("sample does not encode");
	apdu.resize(static_cast<size_t>(length));
	return apdu;
}

// Each piece is encoded into a buffer of its own and appended in list order, so the pieces need
// not know their offset. A piece that writes nothing makes encoded() throw, so an optional part
// has to be left out of the list.
std::vector<uint8_t> joined(const std::vector<Encoder>& pieces)
{
	std::vector<uint8_t> apdu;
	for (const Encoder& piece : pieces)
	{
		const std::vector<uint8_t> octets = encoded(piece);
		apdu.insert(apdu.end(), octets.begin(), octets.end());
	}
	return apdu;
}

BACnet_Bit_String statusFlags()
	/// Status flags with only fault set.
{
	BACnet_Bit_String flags{};
	bitstring_init(&flags);
	bitstring_set_bit(&flags, STATUS_FLAG_FAULT, true);
	// Writing the last flag, though false, stretches the bit string to four bits; with fault alone
	// it would end after two. The result is 0100, encoded as 82 04 40 (four unused bits, then the
	// flags).
	bitstring_set_bit(&flags, STATUS_FLAG_OUT_OF_SERVICE, false);
	return flags;
}

BACnet_Read_Property_Data readProperty(BACNET_OBJECT_TYPE type, uint32_t instance, BACNET_PROPERTY_ID property,
                                       uint32_t index)
{
	// Zeroed first, so the value pointer and length are empty until an acknowledgement sets them.
	// An index of BACNET_ARRAY_ALL makes the encoder leave the optional array index out.
	BACnet_Read_Property_Data data{};
	data.object_type = type;
	data.object_instance = instance;
	data.object_property = property;
	data.array_index = index;
	return data;
}

BACnet_Read_Range_Data readRange(int requestType, int32_t count)
{
	// The reference stays zero here: the caller has to fill the Range member that fits
	// requestType, such as RefIndex for RR_BY_POSITION.
	BACnet_Read_Range_Data data{};
	data.object_type = OBJECT_TRENDLOG;
	data.object_instance = Sample::TREND_LOG;
	data.object_property = PROP_LOG_BUFFER;
	data.array_index = BACNET_ARRAY_ALL;
	data.RequestType = requestType;
	data.Count = count;
	return data;
}

std::vector<uint8_t> logRecords()
	/// Two BACnetLogRecords with REAL values, one minute apart.
{
	std::vector<Encoder> pieces;
	for (uint8_t minute = 0; minute < 2; ++minute)
	{
		pieces.push_back([](uint8_t* at) { return encode_opening_tag(at, 0); });
		// The minute is captured by value because the pieces run in joined(), after the loop has
		// ended. Date and time take 10 octets and the tagged REAL 5; with the four opening and
		// closing tags a record has 19 octets, the two together 38.
		pieces.push_back([minute](uint8_t* at) {
			BACnet_DateTime stamp{};
			datetime_set_values(&stamp, 2024, 6, 1, 12, minute, 0, 0);
			return bacapp_encode_datetime(at, &stamp);
		});
		pieces.push_back([](uint8_t* at) { return encode_closing_tag(at, 0); });
		pieces.push_back([](uint8_t* at) { return encode_opening_tag(at, 1); });
		pieces.push_back([minute](uint8_t* at) { return encode_context_real(at, 2, Sample::REAL_VALUE + minute); });
		pieces.push_back([](uint8_t* at) { return encode_closing_tag(at, 1); });
	}
	return joined(pieces);
}

std::vector<ServiceSample> buildSamples()
{
	std::vector<ServiceSample> samples;
	// Encodes at once, so a sample that cannot be built throws while the table is being made and
	// not when a test uses it. The header is 2 octets for an unconfirmed request, 4 for a
	// confirmed one and 3 for a Complex-ACK.
	const auto add = [&](const char* name, const char* decoder, size_t header, bool broadcast, const Encoder& encode) {
		samples.push_back(ServiceSample{name, decoder, encoded(encode), header, broadcast});
	};

	add("i-am", "iam", 2, true, [](uint8_t* apdu) {
		return iam_encode_apdu(apdu, Sample::DEVICE, MAX_APDU, SEGMENTATION_NONE, Sample::VENDOR);
	});
	// Limits of -1 are left out, so this APDU is its header alone and the decoder gets zero octets
	// of parameters.
	add("who-is", "whois", 2, true, [](uint8_t* apdu) { return whois_encode_apdu(apdu, -1, -1); });
	// Both limits fit one octet, which gives 09 64 19 C8 after the header: context tag 0 with 100,
	// context tag 1 with 200.
	add("who-is-range", "whois", 2, true, [](uint8_t* apdu) { return whois_encode_apdu(apdu, 100, 200); });
	add("time-sync", "timesync", 2, true, [](uint8_t* apdu) {
		BACnet_DateTime now{};
		// A leap day, with the weekday worked out by datetime_set_values(). The date becomes A4 7C
		// 02 1D 04 (2024 - 1900 = 124 = 7C, 4 for Thursday) and the time B4 0D 2D 1E 19.
		datetime_set_values(&now, 2024, 2, 29, 13, 45, 30, 25);
		return timesync_encode_apdu(apdu, &now.date, &now.time);
	});
	// Shares the decoder of the local form because the parameters are built alike; the two differ
	// in the service choice, which lies in the header.
	add("utc-time-sync", "timesync", 2, true, [](uint8_t* apdu) {
		BACnet_DateTime now{};
		datetime_set_values(&now, 2023, 12, 31, 23, 59, 59, 99);
		return timesync_utc_encode_apdu(apdu, &now.date, &now.time);
	});
	add("read-property", "rp", 4, false, [](uint8_t* apdu) {
		const BACnet_Read_Property_Data data =
		    readProperty(OBJECT_ANALOG_INPUT, Sample::ANALOG_INPUT, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL);
		return rp_encode_apdu(apdu, 1, &data);
	});
	add("read-property-index", "rp", 4, false, [](uint8_t* apdu) {
		// Unlike the sample before, this one names an array element, so the optional index follows
		// the property as 29 08.
		const BACnet_Read_Property_Data data =
		    readProperty(OBJECT_ANALOG_VALUE, Sample::ANALOG_VALUE, PROP_PRIORITY_ARRAY, 8);
		return rp_encode_apdu(apdu, 2, &data);
	});
	add("read-property-ack", "rp_ack", 3, false, [](uint8_t* apdu) {
		// A REAL takes 5 octets (tag 44 and four of value), so 8 are enough. The data only points
		// at this buffer, which has to live until rp_ack_encode_apdu() has run.
		uint8_t value[8];
		BACnet_Read_Property_Data data =
		    readProperty(OBJECT_ANALOG_INPUT, Sample::ANALOG_INPUT, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL);
		data.application_data = value;
		data.application_data_len = encode_application_real(value, Sample::REAL_VALUE);
		return rp_ack_encode_apdu(apdu, 1, &data);
	});
	add("read-property-multiple", "rpm", 4, false, [](uint8_t* apdu) {
		// Declared from back to front, as each node points at one that must already exist. The
		// encoder starts at input and meets present value, status flags, then the device with its
		// name and its object list; index 0 asks for the length of that list.
		BACnet_Property_Reference objectList{PROP_OBJECT_LIST, 0, nullptr, {}, {}, nullptr};
		BACnet_Property_Reference objectName{PROP_OBJECT_NAME, BACNET_ARRAY_ALL, nullptr, {}, {}, &objectList};
		BACnet_Property_Reference flags{PROP_STATUS_FLAGS, BACNET_ARRAY_ALL, nullptr, {}, {}, nullptr};
		BACnet_Property_Reference present{PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, nullptr, {}, {}, &flags};
		BACnet_Read_Access_Data device{OBJECT_DEVICE, Sample::DEVICE, &objectName, nullptr};
		BACnet_Read_Access_Data input{OBJECT_ANALOG_INPUT, Sample::ANALOG_INPUT, &present, &device};
		return rpm_encode_apdu(apdu, MAX_APDU, 3, &input);
	});
	// Pushed without add(), which takes a single encoder: this acknowledgement is put together
	// from calls that each write one part. Their order is the nesting on the wire: begin an
	// object, name a property, give its value or error, end the object. A missing or misplaced
	// piece leaves the opening and closing tags unbalanced.
	samples.push_back(ServiceSample{
	    "read-property-multiple-ack", "rpm_ack",
	    joined({
	        [](uint8_t* at) { return rpm_ack_encode_apdu_init(at, 3); },
	        [](uint8_t* at) { return rpm_ack_encode_apdu_object_begin(at, OBJECT_ANALOG_INPUT, Sample::ANALOG_INPUT); },
	        [](uint8_t* at) { return rpm_ack_encode_apdu_object_property(at, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL); },
	        [](uint8_t* at) {
		        uint8_t value[8];
		        const int length = encode_application_real(value, Sample::REAL_VALUE);
		        return rpm_ack_encode_apdu_object_property_value(at, value, static_cast<uint32_t>(length));
	        },
	        [](uint8_t* at) { return rpm_ack_encode_apdu_object_property(at, PROP_STATUS_FLAGS, BACNET_ARRAY_ALL); },
	        [](uint8_t* at) {
		        uint8_t value[8];
		        const BACnet_Bit_String flags = statusFlags();
		        const int length = encode_application_bitstring(value, &flags);
		        return rpm_ack_encode_apdu_object_property_value(at, value, static_cast<uint32_t>(length));
	        },
	        [](uint8_t* at) { return rpm_ack_encode_apdu_object_end(at); },
	        [](uint8_t* at) { return rpm_ack_encode_apdu_object_begin(at, OBJECT_DEVICE, Sample::DEVICE); },
	        [](uint8_t* at) { return rpm_ack_encode_apdu_object_property(at, PROP_OBJECT_NAME, BACNET_ARRAY_ALL); },
	        [](uint8_t* at) {
		        // Five characters and the character set octet make a content of 6, which needs an
		        // extended length: 75 06 00 and the text, 8 octets in all.
		        uint8_t value[16];
		        BACnet_Character_String name{};
		        characterstring_init_ansi(&name, "Tovak");
		        const int length = encode_application_character_string(value, &name);
		        return rpm_ack_encode_apdu_object_property_value(at, value, static_cast<uint32_t>(length));
	        },
	        [](uint8_t* at) {
		        return rpm_ack_encode_apdu_object_property(at, static_cast<BACNET_PROPERTY_ID>(Sample::UNKNOWN_PROPERTY),
		                                                   BACNET_ARRAY_ALL);
	        },
	        [](uint8_t* at) {
		        // The error takes the place of a value, so one acknowledgement carries both
		        // outcomes and the decoder has to follow either branch.
		        return rpm_ack_encode_apdu_object_property_error(at, ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY);
	        },
	        [](uint8_t* at) { return rpm_ack_encode_apdu_object_end(at); },
	    }),
	    3, false});
	add("read-range-position", "rr", 4, false, [](uint8_t* apdu) {
		// Asks for ten items forwards from index 1.
		BACnet_Read_Range_Data data = readRange(RR_BY_POSITION, 10);
		data.Range.RefIndex = 1;
		return rr_encode_apdu(apdu, 4, &data);
	});
	add("read-range-sequence", "rr", 4, false, [](uint8_t* apdu) {
		BACnet_Read_Range_Data data = readRange(RR_BY_SEQUENCE, Sample::BACKWARDS);
		data.Range.RefSeqNum = Sample::FIRST_SEQUENCE;
		return rr_encode_apdu(apdu, 5, &data);
	});
	add("read-range-time", "rr", 4, false, [](uint8_t* apdu) {
		BACnet_Read_Range_Data data = readRange(RR_BY_TIME, 3);
		datetime_set_values(&data.Range.RefTime, 2024, 6, 1, 12, 0, 0, 0);
		return rr_encode_apdu(apdu, 6, &data);
	});
	add("read-range-ack", "rr_ack", 3, false, [](uint8_t* apdu) {
		// Has to outlive the encoder call, since the data below only points at these octets.
		std::vector<uint8_t> items = logRecords();
		BACnet_Read_Range_Data data = readRange(RR_BY_SEQUENCE, 2);
		bitstring_init(&data.ResultFlags);
		bitstring_set_bit(&data.ResultFlags, RESULT_FLAG_FIRST_ITEM, true);
		bitstring_set_bit(&data.ResultFlags, RESULT_FLAG_LAST_ITEM, true);
		// Written though false to bring the string to its three bits, 110.
		bitstring_set_bit(&data.ResultFlags, RESULT_FLAG_MORE_ITEMS, false);
		// Has to agree with the two records logRecords() builds. The first sequence number goes
		// into the acknowledgement because the request type is by sequence and the count is not
		// zero; by position it would be left out.
		data.ItemCount = 2;
		data.FirstSequence = Sample::FIRST_SEQUENCE;
		data.application_data = items.data();
		data.application_data_len = static_cast<int>(items.size());
		return rr_ack_encode_apdu(apdu, 5, &data);
	});
	add("write-property", "wp", 4, false, [](uint8_t* apdu) {
		BACnet_Write_Property_Data data{};
		data.object_type = OBJECT_ANALOG_VALUE;
		data.object_instance = Sample::ANALOG_VALUE;
		data.object_property = PROP_PRESENT_VALUE;
		data.array_index = BACNET_ARRAY_ALL;
		// The value is encoded straight into the buffer inside the data, so no pointer has to be
		// kept alive here. Priority 8 follows the value as 49 08.
		data.application_data_len = encode_application_real(data.application_data, Sample::REAL_VALUE);
		data.priority = 8;
		return wp_encode_apdu(apdu, 7, &data);
	});
	add("subscribe-cov", "cov_subscribe", 4, false, [](uint8_t* apdu) {
		BACnet_Subscribe_COV_Data data{};
		data.subscriberProcessIdentifier = Sample::PROCESS;
		data.monitoredObjectIdentifier = {OBJECT_ANALOG_INPUT, Sample::ANALOG_INPUT};
		data.issueConfirmedNotifications = true;
		data.lifetime = Sample::LIFETIME;
		return cov_subscribe_encode_apdu(apdu, 8, &data);
	});
	add("subscribe-cov-cancel", "cov_subscribe", 4, false, [](uint8_t* apdu) {
		BACnet_Subscribe_COV_Data data{};
		data.subscriberProcessIdentifier = Sample::PROCESS;
		data.monitoredObjectIdentifier = {OBJECT_ANALOG_INPUT, Sample::ANALOG_INPUT};
		// A cancellation is a subscription without the confirmed flag and the lifetime; the
		// encoder leaves both out, so the decoder has to recognise it by their absence.
		data.cancellationRequest = true;
		return cov_subscribe_encode_apdu(apdu, 9, &data);
	});
	add("cov-notification", "cov_notify", 2, false, [](uint8_t* apdu) {
		// The flags come first because present links to them; on the wire the present value
		// precedes them.
		BACnet_Property_Value flags{};
		flags.propertyIdentifier = PROP_STATUS_FLAGS;
		flags.propertyArrayIndex = BACNET_ARRAY_ALL;
		flags.value.tag = BACNET_APPLICATION_TAG_BIT_STRING;
		flags.value.value.bit_string = statusFlags();
		BACnet_Property_Value present{};
		present.propertyIdentifier = PROP_PRESENT_VALUE;
		present.propertyArrayIndex = BACNET_ARRAY_ALL;
		present.value.tag = BACNET_APPLICATION_TAG_REAL;
		present.value.value.real = Sample::REAL_VALUE;
		present.next = &flags;
		// The 120 is the time remaining in seconds.
		BACnet_COV_Data data{Sample::PROCESS, Sample::DEVICE, {OBJECT_ANALOG_INPUT, Sample::ANALOG_INPUT}, 120, &present};
		return cov_notify_encode_apdu(apdu, &data);
	});
	add("device-restart-notification", "cov_notify", 2, true, [](uint8_t* apdu) {
		BACnet_DateTime restarted{};
		datetime_set_values(&restarted, 2024, 6, 1, 12, 0, 0, 0);
		// One property value made of two application values: the date links to the time through
		// value.next, while the next of the property itself leads to another property. The
		// notification carries the restart reason first and the restart time second.
		BACnet_Application_Data_Value time{};
		time.tag = BACNET_APPLICATION_TAG_TIME;
		time.value.time = restarted.time;
		BACnet_Property_Value when{};
		when.propertyIdentifier = PROP_TIME_OF_DEVICE_RESTART;
		when.propertyArrayIndex = BACNET_ARRAY_ALL;
		when.value.tag = BACNET_APPLICATION_TAG_DATE;
		when.value.value.date = restarted.date;
		when.value.next = &time;
		BACnet_Property_Value reason{};
		reason.propertyIdentifier = PROP_LAST_RESTART_REASON;
		reason.propertyArrayIndex = BACNET_ARRAY_ALL;
		reason.value.tag = BACNET_APPLICATION_TAG_ENUMERATED;
		reason.value.value.enumerated = RESTART_REASON_WARMSTART;
		reason.next = &when;
		BACnet_COV_Data data{0, Sample::DEVICE, {OBJECT_DEVICE, Sample::DEVICE}, 0, &reason};
		return cov_notify_encode_apdu(apdu, &data);
	});
	// Goes through the confirmed encoder, which adds an invoke ID and so needs a header of 4, yet
	// shares the decoder of the unconfirmed form because the parameters are the same.
	add("confirmed-cov-notification", "cov_notify", 4, false, [](uint8_t* apdu) {
		BACnet_Property_Value present{};
		present.propertyIdentifier = PROP_PRESENT_VALUE;
		present.propertyArrayIndex = BACNET_ARRAY_ALL;
		present.value.tag = BACNET_APPLICATION_TAG_ENUMERATED;
		present.value.value.enumerated = BINARY_ACTIVE;
		BACnet_COV_Data data{Sample::PROCESS + 1, Sample::DEVICE, {OBJECT_BINARY_INPUT, Sample::BINARY_INPUT}, 60, &present};
		return ccov_notify_encode_apdu(apdu, 10, &data);
	});
	// From here on the header is 0, because these decoders read the whole APDU and begin with its
	// type octet. Invoke ID 7 is that of the write-property sample; the octets are 20 07 0F.
	add("simple-ack", "errors", 0, false,
	    [](uint8_t* apdu) { return encode_simple_ack(apdu, 7, SERVICE_CONFIRMED_WRITE_PROPERTY); });
	add("error", "errors", 0, false, [](uint8_t* apdu) {
		return bacerror_encode_apdu(apdu, 11, SERVICE_CONFIRMED_READ_PROPERTY, ERROR_CLASS_PROPERTY,
		                            ERROR_CODE_UNKNOWN_PROPERTY);
	});
	add("reject", "errors", 0, false,
	    [](uint8_t* apdu) { return reject_encode_apdu(apdu, 12, REJECT_REASON_UNRECOGNIZED_SERVICE); });
	// The last argument marks the abort as sent by the server, which sets the lowest bit of the
	// type octet: 71 0D 04.
	add("abort", "errors", 0, false,
	    [](uint8_t* apdu) { return abort_encode_apdu(apdu, 13, ABORT_REASON_SEGMENTATION_NOT_SUPPORTED, true); });
	return samples;
}

} // namespace

// Returns what the decoder returned, negative on failure. The results that decoders would store
// are dropped or not asked for, so this tells whether and how far octets decode, not what they
// mean. An unknown key throws.
int decodeWith(const std::string& decoder, const uint8_t* octets, uint32_t length)
{
	if (decoder == "iam")
		return iam_decode_service_request(octets, length, nullptr, nullptr, nullptr, nullptr);
	if (decoder == "whois")
		return whois_decode_service_request(octets, length, nullptr, nullptr);
	if (decoder == "timesync")
		return timesync_decode_service_request(octets, length, nullptr, nullptr);
	if (decoder == "rp")
	{
		BACnet_Read_Property_Data data{};
		return rp_decode_service_request(octets, length, &data);
	}
	if (decoder == "rp_ack")
	{
		// Runs both decoders of this acknowledgement over the same octets. A failure of the first
		// is returned, otherwise the result of the second, so octets that either one refuses count
		// as refused.
		BACnet_Read_Property_Data data{};
		const int result = rp_ack_decode_service_request(octets, length, &data);
		BACnet_Read_Access_Data full{};
		const int fullResult = rp_ack_fully_decode_service_request(octets, length, &full);
		rpm_ack_free_all(&full);
		return result < 0 ? result : fullResult;
	}
	if (decoder == "rpm" || decoder == "rpm_ack")
	{
		BACnet_Read_Access_Data first{};
		const int result = decoder == "rpm" ? rpm_decode_service_request(octets, length, &first)
		                                    : rpm_ack_decode_service_request(octets, length, &first);
		// Called whatever the result, so that nodes linked in before a decoder gave up on a
		// truncated input are released too.
		rpm_ack_free_all(&first);
		return result;
	}
	if (decoder == "rr" || decoder == "rr_ack")
	{
		BACnet_Read_Range_Data data{};
		return decoder == "rr" ? rr_decode_service_request(octets, length, &data)
		                       : rr_ack_decode_service_request(octets, length, &data);
	}
	if (decoder == "wp")
	{
		BACnet_Write_Property_Data data{};
		return wp_decode_service_request(octets, length, &data);
	}
	if (decoder == "cov_subscribe")
	{
		BACnet_Subscribe_COV_Data data{};
		return cov_subscribe_decode_service_request(octets, length, &data);
	}
	if (decoder == "cov_notify")
	{
		// The decoder fills a list that the caller provides. The loop links slots 0 to 8 to their
		// successors; slot 9 keeps the null from the zeroing and ends the list at ten values.
		BACnet_Property_Value slots[10]{};
		for (size_t i = 0; i + 1 < 10; ++i)
			slots[i].next = &slots[i + 1];
		BACnet_COV_Data data{};
		data.listOfValues = slots;
		return cov_notify_decode_service_request(octets, length, &data);
	}
	if (decoder == "errors")
	{
		// The length is tested before the first octet is read, since an empty input may come with
		// a null pointer. Whatever is not a Simple-ACK, Reject or Abort, empty input included,
		// goes to the Error decoder.
		if (length > 0 && (octets[0] & BACNET_PDU_TYPE_MASK) == PDU_TYPE_SIMPLE_ACK)
			return simple_ack_decode_apdu(octets, length, nullptr, nullptr);
		if (length > 0 && (octets[0] & BACNET_PDU_TYPE_MASK) == PDU_TYPE_REJECT)
			return reject_decode_apdu(octets, length, nullptr, nullptr);
		if (length > 0 && (octets[0] & BACNET_PDU_TYPE_MASK) == PDU_TYPE_ABORT)
			return abort_decode_apdu(octets, length, nullptr, nullptr, nullptr);
		return bacerror_decode_apdu(octets, length, nullptr, nullptr, nullptr, nullptr);
	}
	throw std::out_of_range("no service decoder " + decoder);
}

const std::vector<ServiceSample>& serviceSamples()
{
	// Built on the first call and kept until the program ends, so references to samples stay
	// valid. If a sample fails to encode, the exception leaves here and the next call tries again.
	static const std::vector<ServiceSample> samples = buildSamples();
	return samples;
}

// Compares whole names in table order; an unknown name throws, so a misspelt one cannot pass as an
// empty sample.
const ServiceSample& serviceSample(const std::string& name)
{
	for (const ServiceSample& sample : serviceSamples())
	{
		if (sample.name == name)
			return sample;
	}
	throw std::out_of_range("no service sample " + name);
}

} // namespace BACnetStackTest
