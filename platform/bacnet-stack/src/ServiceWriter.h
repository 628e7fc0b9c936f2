//
// ServiceWriter.h
//
// Private to the layer: appends encodings to a service APDU without ever writing past its room.
//

#ifndef BACnetStack_ServiceWriter_INCLUDED
#define BACnetStack_ServiceWriter_INCLUDED

#include <bacnet-stack/apdu.h>
#include <bacnet-stack/codec.h>
#include <bacnet-stack/config.h>
#include <bacnet-stack/enums.h>
#include <bacnet-stack/records.h>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace BACnetStackServices
{

class ServiceWriter
	/// Appends encodings to an APDU buffer of bounded room (MAX_APDU unless told otherwise). Every encoder
	/// is first asked for its length with a null buffer, so that an encoding that would not fit is never
	/// started: the writer is marked failed instead and writes nothing further. A writer on a null buffer
	/// only counts, which gives the length an APDU would have.
{
public:
	explicit ServiceWriter(uint8_t* apdu, size_t room = MAX_APDU) : _apdu(apdu), _room(room)
	{
	}

	template <typename Encode>
	ServiceWriter& add(Encode encode)
		/// Appends what encode(uint8_t* at) writes; encode must give its length for a null buffer.
	{
		if (_failed)
			return *this;
		const int need = encode(nullptr);
		if (need <= 0 || static_cast<size_t>(need) > _room - _length)
		{
			_failed = true;
			return *this;
		}
		if (_apdu)
			encode(_apdu + _length);
		_length += static_cast<size_t>(need);
		return *this;
	}

	ServiceWriter& confirmedHeader(uint8_t invokeId, uint8_t service)
		/// The header of an unsegmented confirmed request from this controller, which takes no segmented
		/// answers and accepts APDUs of MAX_APDU octets.
	{
		const uint8_t header[] = {PDU_TYPE_CONFIRMED_SERVICE_REQUEST, encode_max_segs_max_apdu(0, MAX_APDU), invokeId,
		                          service};
		return octets(header, sizeof(header));
	}

	ServiceWriter& unconfirmedHeader(uint8_t service)
		/// The header of an unconfirmed request.
	{
		const uint8_t header[] = {PDU_TYPE_UNCONFIRMED_SERVICE_REQUEST, service};
		return octets(header, sizeof(header));
	}

	ServiceWriter& complexAckHeader(uint8_t invokeId, uint8_t service)
		/// The header of an unsegmented complex acknowledgement.
	{
		const uint8_t header[] = {PDU_TYPE_COMPLEX_ACK, invokeId, service};
		return octets(header, sizeof(header));
	}

	ServiceWriter& objectProperty(uint8_t tag, uint32_t type, uint32_t instance, uint32_t property, uint32_t arrayIndex)
		/// An object identifier, a property identifier and, unless it is BACNET_ARRAY_ALL, an array index
		/// under three consecutive context tags from tag on.
	{
		if (type > BACNET_MAX_OBJECT || instance > BACNET_MAX_INSTANCE)
		{
			fail();
			return *this;
		}
		add([&](uint8_t* at) { return encode_context_object_id(at, tag, type, instance); });
		add([&](uint8_t* at) { return encode_context_enumerated(at, static_cast<uint8_t>(tag + 1), property); });
		if (arrayIndex != BACNET_ARRAY_ALL)
			add([&](uint8_t* at) { return encode_context_unsigned(at, static_cast<uint8_t>(tag + 2), arrayIndex); });
		return *this;
	}

	ServiceWriter& enclosed(uint8_t tag, const uint8_t* content, size_t length)
		/// Octets already encoded, between an opening and a closing tag of that number.
	{
		add([&](uint8_t* at) { return encode_opening_tag(at, tag); });
		octets(content, length);
		add([&](uint8_t* at) { return encode_closing_tag(at, tag); });
		return *this;
	}

	ServiceWriter& octet(uint8_t value)
		/// Appends one octet.
	{
		return octets(&value, 1);
	}

	ServiceWriter& octets(const uint8_t* data, size_t length)
		/// Appends length octets copied from data; nothing for length 0.
	{
		if (_failed || length == 0)
			return *this;
		if (!data || length > _room - _length)
		{
			_failed = true;
			return *this;
		}
		if (_apdu)
			std::memmove(_apdu + _length, data, length);
		_length += length;
		return *this;
	}

	void fail()
		/// Marks the APDU as impossible to encode.
	{
		_failed = true;
	}

	bool ok() const
	{
		return !_failed;
	}

	size_t length() const
		/// Octets appended so far.
	{
		return _length;
	}

	int result() const
		/// The octets written, or BACNET_STATUS_ERROR when anything did not fit or failed.
	{
		return _failed ? BACNET_STATUS_ERROR : static_cast<int>(_length);
	}

private:
	uint8_t* _apdu;
	size_t _room;
	size_t _length = 0;
	bool _failed = false;
};

} // namespace BACnetStackServices

#endif // BACnetStack_ServiceWriter_INCLUDED
