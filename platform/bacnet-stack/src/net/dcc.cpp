//
// dcc.cpp
//

#include <bacnet-stack/net/dcc.h>

#include "ServiceReader.h"
#include "ServiceWriter.h"

#include <bacnet-stack/codec.h>
#include <string>

using BACnetStackServices::ServiceReader;
using BACnetStackServices::ServiceWriter;

namespace
{

// Shared by the whole process. dcc_set_status_duration changes it, dcc_timer_seconds can return it
// to enabled, and it starts enabled because nothing here stores it across a restart.
BACNET_COMMUNICATION_ENABLE_DISABLE status = COMMUNICATION_ENABLE;
// Seconds until communication is enabled again. 0 means that no countdown runs, which is the case
// both while enabled and during a disable without a time limit.
uint32_t secondsLeft = 0;

// An empty string means that no password is set. The two services keep separate settings, so
// changing one leaves the other as it was.
std::string dccPassword;
std::string reinitPassword;

// Null and "" both clear the setting. A password of more than DCC_PASSWORD_MAX_LEN octets is
// refused before the assignment, so the previous one stays in force.
bool setPassword(std::string& setting, const char* password)
{
	const std::string value = password ? password : "";
	if (value.size() > DCC_PASSWORD_MAX_LEN)
		return false;
	setting = value;
	return true;
}

bool passwordMatches(const std::string& setting, const BACnet_Character_String* password)
{
	// A request without a password passes only while none is set; one with a password only when it is the
	// setting, character set included.
	if (!password || password->length == 0)
		return setting.empty();
	return !setting.empty() && characterstring_ansi_same(password, setting.c_str());
}

// Builds both requests of this file, which differ in their tags: the password takes the tag after
// the choice, so 1 and 2 for DeviceCommunicationControl, 0 and 1 for ReinitializeDevice.
int encodeRequest(uint8_t* apdu, uint8_t invoke_id, uint8_t service, uint8_t enumTag, uint32_t choice,
                  const BACnet_Character_String* password, int durationMinutes)
{
	const bool withPassword = password && password->length > 0;
	if (withPassword && password->length > DCC_PASSWORD_MAX_LEN)
		return BACNET_STATUS_ERROR;
	ServiceWriter writer(apdu);
	writer.confirmedHeader(invoke_id, service);
	// A duration of 0 is left out, and the decoder reads a missing one as 0, so "no limit"
	// survives the round trip. ReinitializeDevice has to pass 0 here, as its tag 0 carries the
	// state.
	if (durationMinutes > 0)
		writer.add([&](uint8_t* at) { return encode_context_unsigned(at, 0, static_cast<uint32_t>(durationMinutes)); });
	writer.add([&](uint8_t* at) { return encode_context_enumerated(at, enumTag, choice); });
	if (withPassword)
		writer.add([&](uint8_t* at) { return encode_context_character_string(at, enumTag + 1, password); });
	return writer.result();
}

bool decodePassword(ServiceReader& reader, uint8_t tag, BACnet_Character_String* password)
{
	// A caller may pass null for the password. Its octets must still be consumed, or the atEnd()
	// check of the callers would refuse a valid request.
	BACnet_Character_String scratch{};
	BACnet_Character_String* into = password ? password : &scratch;
	// Done before the tag is looked at, so that an absent password does not leave old contents in
	// the caller's string.
	characterstring_init_ansi(into, nullptr);
	if (!reader.isContextTag(tag))
		return reader.ok();
	return reader.take([&](const uint8_t* at, uint32_t left) { return decode_context_character_string(at, left, tag, into); });
}

} // namespace

BACNET_COMMUNICATION_ENABLE_DISABLE dcc_enable_status(void)
{
	return status;
}

bool dcc_communication_enabled(void)
{
	return status == COMMUNICATION_ENABLE;
}

bool dcc_communication_disabled(void)
{
	return status == COMMUNICATION_DISABLE;
}

bool dcc_communication_initiation_disabled(void)
{
	return status == COMMUNICATION_DISABLE_INITIATION;
}

uint32_t dcc_duration_seconds(void)
{
	return secondsLeft;
}

// Expects the seconds elapsed since the previous call, not a clock reading. With 120 left, a call
// with 50 leaves 70, and a further call with 70 or more enables communication again.
void dcc_timer_seconds(uint32_t seconds)
{
	if (secondsLeft == 0)
		return;
	// The comparison comes before the subtraction because secondsLeft is unsigned: taking 10 from
	// 5 would wrap to a huge countdown.
	if (seconds >= secondsLeft)
	{
		secondsLeft = 0;
		status = COMMUNICATION_ENABLE;
	}
	else
		secondsLeft -= seconds;
}

bool dcc_set_status_duration(BACNET_COMMUNICATION_ENABLE_DISABLE newStatus, uint16_t minutes)
{
	if (newStatus >= MAX_BACNET_COMMUNICATION_ENABLE_DISABLE)
		return false;
	status = newStatus;
	// Enabling drops a running countdown. The cast widens before multiplying, and the longest
	// duration, 65535 minutes, gives 3932100 seconds.
	secondsLeft = newStatus == COMMUNICATION_ENABLE ? 0 : static_cast<uint32_t>(minutes) * 60;
	return true;
}

bool dcc_password_configured(void)
{
	return !dccPassword.empty();
}

bool reinit_password_configured(void)
{
	return !reinitPassword.empty();
}

bool dcc_set_password(const char* password)
{
	return setPassword(dccPassword, password);
}

bool dcc_password_check(const BACnet_Character_String* password)
{
	return passwordMatches(dccPassword, password);
}

bool reinit_set_password(const char* password)
{
	return setPassword(reinitPassword, password);
}

bool reinit_password_check(const BACnet_Character_String* password)
{
	return passwordMatches(reinitPassword, password);
}

int dcc_encode_apdu(uint8_t* apdu, uint8_t invoke_id, uint16_t minutes, BACNET_COMMUNICATION_ENABLE_DISABLE status,
                    const BACnet_Character_String* password)
{
	return encodeRequest(apdu, invoke_id, SERVICE_CONFIRMED_DEVICE_COMMUNICATION_CONTROL, 1, status, password, minutes);
}

// Returns the octets read or a negative status, and writes minutes and status only once the whole
// request has passed. The password is filled while decoding, so after a failure its contents mean
// nothing.
int dcc_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, uint16_t* minutes,
                               BACNET_COMMUNICATION_ENABLE_DISABLE* status, BACnet_Character_String* password)
{
	ServiceReader reader(apdu, apdu_len);
	uint32_t duration = 0;
	uint32_t choice = 0;
	reader.optionalUnsigned(0, &duration, 0);
	reader.take([&](const uint8_t* at, uint32_t left) { return decode_context_enumerated(at, left, 1, &choice); });
	decodePassword(reader, 2, password);
	if (!reader.ok() || !reader.atEnd())
		return BACNET_STATUS_ERROR;
	// Checked apart from the syntax, so that the caller can tell a well-formed request with an
	// unknown state from a malformed one.
	if (choice >= MAX_BACNET_COMMUNICATION_ENABLE_DISABLE)
		return BACNET_STATUS_UNDEFINED_ENUMERATION;
	if (duration > UINT16_MAX)
		return BACNET_STATUS_OUT_OF_RANGE;
	if (minutes)
		*minutes = static_cast<uint16_t>(duration);
	if (status)
		*status = static_cast<BACNET_COMMUNICATION_ENABLE_DISABLE>(choice);
	return reader.result();
}

int rd_encode_apdu(uint8_t* apdu, uint8_t invoke_id, BACNET_REINITIALIZED_STATE state,
                   const BACnet_Character_String* password)
{
	return encodeRequest(apdu, invoke_id, SERVICE_CONFIRMED_REINITIALIZE_DEVICE, 0, state, password, 0);
}

int rd_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACNET_REINITIALIZED_STATE* state,
                              BACnet_Character_String* password)
{
	ServiceReader reader(apdu, apdu_len);
	uint32_t choice = 0;
	reader.take([&](const uint8_t* at, uint32_t left) { return decode_context_enumerated(at, left, 0, &choice); });
	decodePassword(reader, 1, password);
	if (!reader.ok() || !reader.atEnd())
		return BACNET_STATUS_ERROR;
	if (choice >= MAX_BACNET_REINITIALIZED_STATE)
		return BACNET_STATUS_UNDEFINED_ENUMERATION;
	if (state)
		*state = static_cast<BACNET_REINITIALIZED_STATE>(choice);
	return reader.result();
}
