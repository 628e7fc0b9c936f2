//
// fuzz_service_records.cpp
//
// libFuzzer target for the data model's service records as they read a peer's whole APDU: the ReadProperty,
// ReadRange and ReadPropertyMultiple requests and acknowledgements, I-Am, Who-Is and the time synchronisations.
// A record that decodes is shown (its values' display text and markup, which must parse) and, where it encodes,
// encoded again; that encoding must decode to the same encoding.
//

#include "DataModelFuzzing.h"

#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadProperty.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyAck.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyMultiple.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyMultipleAck.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadRange.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadRangeAck.h"
#include "ZT_BACnet/Service/RemoteDM/IAm.h"
#include "ZT_BACnet/Service/RemoteDM/TimeSync.h"
#include "ZT_BACnet/Service/RemoteDM/WhoIs.h"

#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Exception.h>

#include <vector>

using DataModelFuzzing::require;
using ZT::BACnet::ValueContainer;
using ZT::Utility::OctetBuffer;
namespace ObjectAccess = ZT::BACnet::Service::ObjectAccess;
namespace RemoteDM = ZT::BACnet::Service::RemoteDM;

namespace
{

void show(const ValueContainer& container)
{
	std::string text;
	container.getString(text, ";", false);
	DataModelFuzzing::requireWellFormedMarkup([&](ZT::BACnet::WS::MarkupFactory& factory) {
		container.markup(factory, "value", false, container.getType());
	});
}

template <class Record, class Decode>
void requireSameEncoding(const Record& record, Decode&& decode)
	/// Encodes the record at an offset, decodes that APDU into a fresh record, and requires the same APDU again.
{
	OctetBuffer first;
	const int length = record.encode(5, first, 0);
	if (length <= 0)
		return;
	Record again;
	require(decode(again, first) > 0, "an encoded record decodes");
	OctetBuffer second;
	require(again.encode(5, second, 0) == length, "a decoded record encodes to the same length");
	require(first == second, "a decoded record encodes to the same octets");
}

template <class Ack>
int decodeAck(Ack& ack, const OctetBuffer& apdu)
{
	ZT::BACnet::DataError error;
	try
	{
		return ack.decode(apdu.begin(), static_cast<unsigned int>(apdu.size()), nullptr, &error);
	}
	catch (Poco::NotImplementedException&)
	{
		// A value of a type the container cannot decode: refused.
		return -1;
	}
}

template <class Request>
int decodeRequest(Request& request, const OctetBuffer& apdu)
{
	unsigned char invokeId = 0;
	return request.decode(apdu.begin(), static_cast<unsigned int>(apdu.size()), invokeId);
}

void confirmedRequest(const OctetBuffer& apdu)
{
	switch (apdu[3])
	{
	case SERVICE_CONFIRMED_READ_PROPERTY:
	{
		ObjectAccess::ReadProperty request;
		if (decodeRequest(request, apdu) > 0)
			requireSameEncoding(request, decodeRequest<ObjectAccess::ReadProperty>);
		break;
	}
	case SERVICE_CONFIRMED_READ_RANGE:
	{
		ObjectAccess::ReadRange request;
		if (decodeRequest(request, apdu) > 0)
			requireSameEncoding(request, decodeRequest<ObjectAccess::ReadRange>);
		break;
	}
	case SERVICE_CONFIRMED_READ_PROP_MULTIPLE:
	{
		ObjectAccess::ReadPropertyMultiple request;
		decodeRequest(request, apdu);
		break;
	}
	default:
		break;
	}
}

void complexAck(const OctetBuffer& apdu)
{
	switch (apdu[2])
	{
	case SERVICE_CONFIRMED_READ_PROPERTY:
	{
		ObjectAccess::ReadPropertyAck ack;
		if (decodeAck(ack, apdu) > 0)
		{
			show(ack.getValue());
			requireSameEncoding(ack, decodeAck<ObjectAccess::ReadPropertyAck>);
		}
		break;
	}
	case SERVICE_CONFIRMED_READ_PROP_MULTIPLE:
	{
		ObjectAccess::ReadPropertyMultipleAck ack;
		if (decodeAck(ack, apdu) > 0)
		{
			for (auto result = ack.beginRAR(); result != ack.endRAR(); ++result)
				for (const auto& value : result->getResults())
					show(value.getValue());
		}
		break;
	}
	case SERVICE_CONFIRMED_READ_RANGE:
	{
		ObjectAccess::ReadRangeAck ack;
		if (decodeAck(ack, apdu) > 0)
			show(ack.getResult().getItems());
		break;
	}
	default:
		break;
	}
}

void unconfirmedRequest(const OctetBuffer& apdu)
{
	switch (apdu[1])
	{
	case SERVICE_UNCONFIRMED_I_AM:
	{
		RemoteDM::IAm iAm;
		if (iAm.decode(apdu) > 0)
		{
			OctetBuffer encoded;
			if (iAm.encode(encoded) > 0)
			{
				RemoteDM::IAm again;
				require(again.decode(encoded) > 0, "an encoded I-Am decodes");
			}
		}
		break;
	}
	case SERVICE_UNCONFIRMED_WHO_IS:
	{
		RemoteDM::WhoIs whoIs(-1, -1);
		whoIs.decode(OctetBuffer(apdu.begin() + 2, static_cast<unsigned int>(apdu.size() - 2)));
		break;
	}
	case SERVICE_UNCONFIRMED_TIME_SYNCHRONIZATION:
	case SERVICE_UNCONFIRMED_UTC_TIME_SYNCHRONIZATION:
	{
		RemoteDM::TimeSync timeSync;
		if (timeSync.decode(apdu) > 0)
		{
			OctetBuffer encoded;
			if (timeSync.encode(encoded) > 0)
			{
				RemoteDM::TimeSync again;
				require(again.decode(encoded) > 0, "an encoded time synchronisation decodes");
			}
		}
		break;
	}
	default:
		break;
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	DataModelFuzzing::setUp();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 4 || size > 4 * 1476)
		return 0;
	// A buffer of exactly the input's size, so that a read beyond it is caught.
	const OctetBuffer apdu(data, static_cast<unsigned int>(size));
	switch (data[0] & 0xF0)
	{
	case 0x00:
		confirmedRequest(apdu);
		break;
	case 0x10:
		unconfirmedRequest(apdu);
		break;
	case 0x30:
		complexAck(apdu);
		break;
	default:
		break;
	}
	return 0;
}
