//
// KemObjectDevice.cpp
//

#include "ZT_BACnetServer/Objects/KemObjectDevice.h"

#include "ZT_BACnetServer/Client/DataResponse.h"

#include "KemDeviceManager.h"

#include "ZT_BACnet/DataErrorRef.h"
#include "ZT_BACnet/DataType/BACnetAddress.h"
#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/DataWriteProperty.h"
#include "ZT_BACnet/ValueContainer.h"

#include "ZT_Utility/ConvertIt.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogHelper.h"

#include <bacnet-stack/apdu.h>
#include <bacnet-stack/codec.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/cov_task.h>
#include <bacnet-stack/net/send.h>

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/LocalDateTime.h>
#include <Poco/Timezone.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iostream>
#include <limits>
#include <vector>

using Poco::Data::Keywords::use;
using ZT::BACnet::DataType::BACnetAddress;
using ZT::BACnet::DataType::BACnetDateTime;
using ZT::BACnet::DataType::BACnetRecipient;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::Utility::Data::pDB;
using ZT::Utility::LogHelper;

namespace ZT {
namespace BACnet {
namespace Server {

namespace {

/// The whole of a list that the stack encodes only as far as the room it is given reaches (the
/// address bindings, the COV subscriptions): measured first, then encoded into room for all of it, so
/// that an answer is the whole list or an abort, never a cut list that looks complete.
template <class Encode>
std::vector<std::uint8_t> encodeWholeList(Encode encode)
{
	// A null buffer makes the encoder count only, and the largest int as room keeps it from
	// stopping early.
	const int needed = encode(nullptr, std::numeric_limits<int>::max());
	// The extra octet means the second pass gets a real buffer even for an empty list; with a null
	// pointer it would only measure again. A negative count is treated as 0.
	std::vector<std::uint8_t> whole(static_cast<std::size_t>(std::max(needed, 0)) + 1);
	// The encoder runs before resize takes effect, so it still sees the full buffer; the vector
	// then shrinks to the octets written.
	whole.resize(static_cast<std::size_t>(std::max(encode(whole.data(), static_cast<int>(whole.size())), 0)));
	return whole;
}

// The Protocol_Revision the device advertises and the lengths of the two capability bit strings at it.
constexpr std::uint32_t PROTOCOL_VERSION = 1;
constexpr std::uint32_t PROTOCOL_REVISION = 12;
constexpr unsigned OBJECT_TYPES_SUPPORTED_BITS = 51;
constexpr unsigned SERVICES_SUPPORTED_BITS = 40;

// An element of Object_List that ends further than this leaves no room for the acknowledgement's end.
constexpr int OBJECT_LIST_LIMIT = 1475;

// The context tag of the date-time choice of a BACnetTimeStamp.
constexpr std::uint8_t TIME_STAMP_DATE_TIME = 2;

void setError(BACnet_Read_Property_Data& rp, BACNET_ERROR_CLASS errorClass, BACNET_ERROR_CODE errorCode)
{
	rp.error_class = errorClass;
	rp.error_code = errorCode;
}

void setError(ZT::BACnet::DataWriteProperty& wp, BACNET_ERROR_CLASS errorClass, BACNET_ERROR_CODE errorCode)
{
	wp.errorRef().errorClass = errorClass;
	wp.errorRef().errorCode = errorCode;
}

Poco::LocalDateTime localTime(const Poco::Timestamp& now)
{
	return Poco::LocalDateTime(now);
}

// A stored text that reads as an unsigned number no larger than limit.
bool readLimitedUnsigned(const std::string& text, unsigned limit, unsigned& value)
{
	// On a false return the output may be untouched or hold a rejected number, so callers may use
	// it only after true.
	if (text.empty())
		return false;
	bool ok = false;
	value = ZT::Utility::ConvertIt::getUInt(text, &ok);
	// The search for a minus sign refuses "-1" whatever the conversion made of it. With a limit of
	// 255, "255" passes and "256" does not.
	return ok && text.find('-') == std::string::npos && value <= limit;
}

} // namespace

KemObjectDevice::KemObjectDevice(int idBnDeviceObject, int instance):
	KemObject(idBnDeviceObject, instance),
	_pDeviceManager(nullptr),
	_systemStatus(STATUS_OPERATIONAL),
	_started(false),
	_pendingTime(0),
	_pTimeSource(&TimeSource::system()),
	_restartTime{},
	_restartValues{},
	_restartTimeOfDay{}
{
	// With a gateway device manager the constructor ends here and leaves the stack's timing
	// settings as they are.
	if (getGatewayDeviceManager())
		return;
	// The controller's own device: its APDU timing is the stack's.
	unsigned value = 0;
	// A missing, unreadable or too large stored value leaves the stack's current retry count in
	// force; the timeout below is handled alike.
	if (readLimitedUnsigned(getPropertyValue(PROP_NUMBER_OF_APDU_RETRIES), std::numeric_limits<std::uint8_t>::max(), value))
		apdu_retries_set(static_cast<std::uint8_t>(value));
	if (readLimitedUnsigned(getPropertyValue(PROP_APDU_TIMEOUT), std::numeric_limits<std::uint16_t>::max(), value))
		apdu_timeout_set(static_cast<std::uint16_t>(value));
}

KemObjectDevice::~KemObjectDevice()
{
}

BACNET_OBJECT_TYPE KemObjectDevice::getObjectType() const
{
	return OBJECT_DEVICE;
}

void KemObjectDevice::setDeviceManager(KemDeviceManager* pDeviceManager)
{
	// The pointer is kept without ownership. While it is null the object list counts as empty,
	// name and instance changes are not passed on, and the gateway getters return their defaults.
	_pDeviceManager = pDeviceManager;
}

KemDeviceManager* KemObjectDevice::getDeviceManager() const
{
	return _pDeviceManager;
}

void KemObjectDevice::setTimeSource(const TimeSource& timeSource)
{
	// Only the address is kept, so the source must outlive this object. A time synchronisation
	// that already exists was given the earlier source at its creation and is not told of a new
	// one.
	_pTimeSource = &timeSource;
}

Object::Device::KemTimeSync* KemObjectDevice::getTimeSync() const
{
	// Null while no synchronisation runs. Callers should not keep the pointer, because a later
	// settings change can destroy the object behind it.
	return _pTimeSync.get();
}

// ---- Reading -------------------------------------------------------------------------------------------

int KemObjectDevice::answer(BACnet_Read_Property_Data& rp, ZT::BACnet::ValueContainer* out, const std::uint8_t* encoded,
                            int length)
{
	// A negative length is a status from the encoder and goes back to the caller unchanged.
	if (length < 0)
		return length;
	// The two destinations are independent: the container gets the value decoded, the response
	// buffer gets the raw octets, and a caller may ask for either or both.
	if (out)
	{
		BACNET_ERROR_CLASS errorClass = ERROR_CLASS_SERVICES;
		BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
		ZT::BACnet::DataErrorRef error(errorClass, errorCode);
		// The container marks "no index" with -1, where the request uses BACNET_ARRAY_ALL.
		const int arrayIndex = rp.array_index == BACNET_ARRAY_ALL ? -1 : static_cast<int>(rp.array_index);
		out->decode(encoded, length, 0, OBJECT_DEVICE, rp.object_property, arrayIndex, error);
	}
	// Without a response buffer there is no length to report, so 0 here means success, not an
	// empty value.
	if (!rp.application_data)
		return 0;
	// An encoding of 120 octets for a buffer of 100 aborts with nothing copied, so the caller
	// never gets a value cut short.
	if (length > rp.application_data_len)
	{
		setError(rp, ERROR_CLASS_COMMUNICATION, ERROR_CODE_ABORT_SEGMENTATION_NOT_SUPPORTED);
		return BACNET_STATUS_ABORT;
	}
	std::memcpy(rp.application_data, encoded, static_cast<std::size_t>(length));
	return length;
}

int KemObjectDevice::descReadProperty(BACnet_Read_Property_Data& rp, ZT::BACnet::ValueContainer* out, std::string* text)
{
	// This buffer serves the cases of small, bounded size; they fall out of the switch to the
	// shared answer at the end. Lists of unbounded length return from their own case with their
	// own storage.
	std::uint8_t encoded[MAX_ENCODED_OCTETS];
	int length = 0;
	const Poco::Timestamp now = _pTimeSource->now();
	switch (rp.object_property)
	{
	case PROP_DAYLIGHT_SAVINGS_STATUS:
	{
		const std::time_t seconds = now.epochTime();
		std::tm local{};
		localtime_r(&seconds, &local);
		// tm_isdst is 0 outside daylight saving and negative when unknown; both read as false.
		length = encode_application_boolean(encoded, local.tm_isdst > 0);
		break;
	}
	case PROP_DEVICE_ADDRESS_BINDING:
	{
		const std::vector<std::uint8_t> bindings = encodeWholeList([](std::uint8_t* apdu, int room) {
			return address_list_encode(apdu, static_cast<unsigned>(room));
		});
		// Answered from the vector directly, since the bindings may need more than the fixed
		// buffer holds.
		return answer(rp, out, bindings.data(), static_cast<int>(bindings.size()));
	}
	case PROP_LOCAL_DATE:
	{
		BACnetDateTime dateTime;
		dateTime.setLocalDateTime(localTime(now));
		length = encode_application_date(encoded, &dateTime.date);
		break;
	}
	case PROP_LOCAL_TIME:
	{
		BACnetDateTime dateTime;
		dateTime.setLocalDateTime(localTime(now));
		length = encode_application_time(encoded, &dateTime.time);
		break;
	}
	case PROP_MAX_APDU_LENGTH_ACCEPTED:
		length = encode_application_unsigned(encoded, MAX_APDU);
		break;
	case PROP_OBJECT_LIST:
		return readObjectList(rp, out);
	case PROP_PROTOCOL_OBJECT_TYPES_SUPPORTED:
	{
		BACnet_Bit_String types;
		bitstring_init(&types);
		// Setting a bit also extends the string to that bit, so clearing all of them first fixes
		// its length at OBJECT_TYPES_SUPPORTED_BITS, however few types are present.
		for (unsigned type = 0; type < OBJECT_TYPES_SUPPORTED_BITS; ++type)
			bitstring_set_bit(&types, static_cast<std::uint8_t>(type), false);
		if (_pDeviceManager)
			for (const auto& entry : _pDeviceManager->_objects)
			{
				// The map's key is the packed object identifier, with the type above the 22
				// instance bits: 8388609 is 2 * 4194304 + 1, hence type 2, instance 1. Types
				// beyond the fixed length are skipped, because setting their bit would lengthen
				// the string.
				const unsigned type = entry.first >> 22;
				if (type < OBJECT_TYPES_SUPPORTED_BITS)
					bitstring_set_bit(&types, static_cast<std::uint8_t>(type), true);
			}
		length = encode_application_bitstring(encoded, &types);
		break;
	}
	case PROP_PROTOCOL_SERVICES_SUPPORTED:
	{
		BACnet_Bit_String services;
		bitstring_init(&services);
		// Support is asked of the stack bit by bit, so the answer follows the handlers registered
		// there. Writing the false bits too gives the string its full length.
		for (unsigned service = 0; service < SERVICES_SUPPORTED_BITS; ++service)
			bitstring_set_bit(&services, static_cast<std::uint8_t>(service),
			                  apdu_service_supported(static_cast<BACNET_SERVICES_SUPPORTED>(service)));
		length = encode_application_bitstring(encoded, &services);
		break;
	}
	case PROP_PROTOCOL_VERSION:
		length = encode_application_unsigned(encoded, PROTOCOL_VERSION);
		break;
	case PROP_SEGMENTATION_SUPPORTED:
		// Agrees with the answers in this class, which abort when a value does not fit one message
		// instead of splitting it.
		length = encode_application_enumerated(encoded, SEGMENTATION_NONE);
		break;
	case PROP_SYSTEM_STATUS:
		length = encode_application_enumerated(encoded, _systemStatus);
		break;
	// Poco gives seconds east of UTC without daylight saving, hence the division and the sign
	// change: one hour east is 3600, which becomes -60.
	case PROP_UTC_OFFSET:
		// Minutes to add to local standard time to get UTC: positive west of Greenwich.
		length = encode_application_signed(encoded, -(Poco::Timezone::utcOffset() / 60));
		break;
	case PROP_PROTOCOL_REVISION:
		length = encode_application_unsigned(encoded, PROTOCOL_REVISION);
		break;
	case PROP_ACTIVE_COV_SUBSCRIPTIONS:
	{
		const std::vector<std::uint8_t> subscriptions = encodeWholeList([](std::uint8_t* apdu, int room) {
			return handler_cov_encode_subscriptions(apdu, room);
		});
		return answer(rp, out, subscriptions.data(), static_cast<int>(subscriptions.size()));
	}
	default:
		return KemObject::descReadProperty(rp, out, text);
	}
	return answer(rp, out, encoded, length);
}

int KemObjectDevice::readObjectList(BACnet_Read_Property_Data& rp, ZT::BACnet::ValueContainer* out)
{
	// Without a device manager the list is treated as empty, and the map is not touched below as
	// long as the count is 0.
	const std::size_t count = _pDeviceManager ? _pDeviceManager->_objects.size() : 0;
	std::uint8_t encoded[MAX_ENCODED_OCTETS];
	// Index 0 of a BACnet array asks for its number of elements, not for an element.
	if (rp.array_index == 0)
	{
		// With no response buffer the count goes into the container directly, without a detour
		// through encoding and decoding.
		if (out && !rp.application_data)
		{
			out->setUInt(static_cast<unsigned>(count));
			return 0;
		}
		return answer(rp, out, encoded, encode_application_unsigned(encoded, static_cast<std::uint32_t>(count)));
	}
	if (rp.array_index != BACNET_ARRAY_ALL)
	{
		int type = 0;
		unsigned instance = 0;
		// Indexes run from 1 to the count; any other, or a missing device manager, is reported as
		// an invalid index.
		if (!getDeviceObjectListIdentifier(rp.array_index, type, instance))
		{
			setError(rp, ERROR_CLASS_PROPERTY, ERROR_CODE_INVALID_ARRAY_INDEX);
			return BACNET_STATUS_ERROR;
		}
		return answer(rp, out, encoded, encode_application_object_id(encoded, static_cast<std::uint32_t>(type), instance));
	}

	// Without a response buffer no message size applies, so the container receives the list
	// however long it is. An empty list leaves the container as it was.
	if (!rp.application_data)
	{
		if (out && count != 0)
		{
			std::vector<ZT::BACnet::DataApplicationValue> identifiers;
			identifiers.reserve(count);
			for (const auto& entry : _pDeviceManager->_objects)
			{
				ZT::BACnet::DataApplicationValue identifier;
				identifier.setObjectIdentifier(ObjectIdentifier(entry.first));
				identifiers.push_back(identifier);
			}
			ZT::BACnet::ValueContainer::DataPropertyInObject descriptor;
			// The descriptor tells the container the type and structure this property has, as the
			// values alone are just a sequence of identifiers.
			ZT::BACnet::ValueContainer::getValueTypeAndStructure(OBJECT_DEVICE, PROP_OBJECT_LIST, descriptor);
			out->setValue(identifiers, &descriptor);
		}
		return 0;
	}
	// Never more than the room the caller gave, nor more than an unsegmented acknowledgement holds.
	const int limit = std::min(rp.application_data_len, OBJECT_LIST_LIMIT);
	int length = 0;
	if (count != 0)
		for (const auto& entry : _pDeviceManager->_objects)
		{
			std::uint8_t element[8];
			const int elementLength = encode_application_object_id(element, entry.first >> 22, entry.first & BACNET_MAX_INSTANCE);
			// An encoded identifier takes 5 octets, so the limit of 1475 admits 295 objects and
			// the 296th aborts. Elements copied before that stay in the buffer; only the returned
			// status shows that they are not a complete list.
			if (length + elementLength > limit)
			{
				setError(rp, ERROR_CLASS_COMMUNICATION, ERROR_CODE_ABORT_SEGMENTATION_NOT_SUPPORTED);
				return BACNET_STATUS_ABORT;
			}
			std::memcpy(rp.application_data + length, element, static_cast<std::size_t>(elementLength));
			length += elementLength;
		}
	// Decoding waits until the whole list is in the buffer, so an aborted read leaves the
	// container untouched.
	if (out)
	{
		BACNET_ERROR_CLASS errorClass = ERROR_CLASS_SERVICES;
		BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
		ZT::BACnet::DataErrorRef error(errorClass, errorCode);
		out->decode(rp.application_data, length, 0, OBJECT_DEVICE, PROP_OBJECT_LIST, -1, error);
	}
	return length;
}

int KemObjectDevice::readRangeHandler(BACnet_Read_Range_Data& rr, std::uint8_t* apdu,
                                      std::vector<ZT::BACnet::DataType::BACnetLogRecord>* records, std::string* text)
{
	// These two lists live in the stack, which encodes the requested range itself. Without an
	// output buffer the request goes to the base class instead.
	if (rr.object_property == PROP_DEVICE_ADDRESS_BINDING && apdu)
		return rr_address_list_encode(apdu, &rr);
	if (rr.object_property == PROP_ACTIVE_COV_SUBSCRIPTIONS && apdu)
		return rr_cov_subscriptions_encode(apdu, &rr);
	return KemObject::readRangeHandler(rr, apdu, records, text);
}

int KemObjectDevice::getObjectList(std::string& text) const
{
	// Cleared before the manager is tested, so old text does not survive a return of 0.
	text.clear();
	if (!_pDeviceManager)
		return 0;
	for (const auto& entry : _pDeviceManager->_objects)
		text += std::to_string(entry.first);
	return static_cast<int>(_pDeviceManager->_objects.size());
}

bool KemObjectDevice::getDeviceObjectListIdentifier(unsigned int index, int& type, unsigned int& instance) const
{
	// Positions start at 1, as in the BACnet array; 0 and positions past the end leave type and
	// instance unset.
	if (index == 0 || !_pDeviceManager || index > _pDeviceManager->_objects.size())
		return false;
	// The count follows the map's iteration order, the same order the whole-list read uses, so
	// index 3 names the third element of that list.
	unsigned position = 0;
	for (const auto& entry : _pDeviceManager->_objects)
	{
		if (++position == index)
		{
			type = static_cast<int>(entry.first >> 22);
			instance = entry.first & BACNET_MAX_INSTANCE;
			return true;
		}
	}
	return false;
}

// ---- Writing -------------------------------------------------------------------------------------------

bool KemObjectDevice::descWriteProperty(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo&,
                                        const ZT::BACnet::ValueContainer& value)
{
	// The typed getters below throw when the value is of another kind; the handler turns that into
	// a data type error for the client.
	try
	{
		switch (wp.record().object_property)
		{
		case PROP_APDU_TIMEOUT:
		{
			const unsigned timeout = value.getUInt();
			// The stack takes a 16-bit timeout: 65535 is accepted, while 65536 would become 0 in
			// the cast further down.
			if (timeout > std::numeric_limits<std::uint16_t>::max())
			{
				setError(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_VALUE_OUT_OF_RANGE);
				return false;
			}
			// Stored first and applied second, so a failed store does not leave the stack running
			// with a timeout that is lost at the next start.
			if (!setPropertyValue(PROP_APDU_TIMEOUT, std::to_string(timeout)))
				return false;
			apdu_timeout_set(static_cast<std::uint16_t>(timeout));
			return true;
		}
		case PROP_NUMBER_OF_APDU_RETRIES:
		{
			const unsigned retries = value.getUInt();
			// The stack's retry count has 8 bits: 255 is accepted, 256 would wrap to 0.
			if (retries > std::numeric_limits<std::uint8_t>::max())
			{
				setError(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_VALUE_OUT_OF_RANGE);
				return false;
			}
			if (!setPropertyValue(PROP_NUMBER_OF_APDU_RETRIES, std::to_string(retries)))
				return false;
			apdu_retries_set(static_cast<std::uint8_t>(retries));
			return true;
		}
		case PROP_OBJECT_IDENTIFIER:
		{
			// Only a new instance number can be written: the type must remain Device, and an
			// instance already taken is refused by the device manager.
			const ObjectIdentifier identifier = value.getObjectIdentifier();
			// The highest instance is the wildcard of Who-Is and of references: no device has it.
			if (identifier.getObjectType() != OBJECT_DEVICE || identifier.getInstance() >= BACNET_MAX_INSTANCE ||
			    !setObjectInstanceNumber(identifier.getInstance()))
			{
				setError(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_VALUE_OUT_OF_RANGE);
				return false;
			}
			return true;
		}
		case PROP_OBJECT_NAME:
			return writeObjectName(wp, value);
		case PROP_TIME_SYNCHRONIZATION_RECIPIENTS:
			return writeRecipients(wp, value, false);
		case PROP_UTC_TIME_SYNCHRONIZATION_RECIPIENTS:
			return writeRecipients(wp, value, true);
		case PROP_ALIGN_INTERVALS:
		{
			// Read before storing, so a value of the wrong kind throws while the stored property
			// is still unchanged.
			const bool align = value.getBool();
			if (!storeWrittenValue(wp, value))
				return false;
			// A running synchronisation takes the new flag in place. Otherwise this write may have
			// supplied the last setting that was needed, so a start is tried.
			if (_pTimeSync)
				_pTimeSync->setAlignIntervals(align);
			else
				startOrStopTimeSinchronization();
			return true;
		}
		case PROP_INTERVAL_OFFSET:
		{
			// Handled like the align flag: convert, store, then adjust the running synchronisation
			// or try to start one.
			const unsigned offset = value.getUInt();
			if (!storeWrittenValue(wp, value))
				return false;
			if (_pTimeSync)
				_pTimeSync->setIntervalOffset(offset);
			else
				startOrStopTimeSinchronization();
			return true;
		}
		case PROP_TIME_SYNCHRONIZATION_INTERVAL:
		{
			const unsigned interval = value.getUInt();
			if (!storeWrittenValue(wp, value))
				return false;
			// An interval of 0 stops the synchronisation, which the start-or-stop method does
			// after reading the 0 just stored. With none running, the same call may start one.
			if (interval == 0 || !_pTimeSync)
				startOrStopTimeSinchronization();
			else
				_pTimeSync->setTimeSyncInterval(interval);
			return true;
		}
		default:
			break;
		}
	}
	catch (const Poco::BadCastException&)
	{
		// The value decoded with the catalogue's type but is not the one value the property takes.
		setError(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_INVALID_DATA_TYPE);
		return false;
	}
	// Reached only through the default case, as the others return or throw.
	setError(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY);
	return false;
}

bool KemObjectDevice::storeWrittenValue(ZT::BACnet::DataWriteProperty& wp, const ZT::BACnet::ValueContainer& value)
{
	return setPropertyValue(wp, value);
}

bool KemObjectDevice::writeRecipients(ZT::BACnet::DataWriteProperty& wp, const ZT::BACnet::ValueContainer& value, bool utc)
{
	std::vector<BACnetRecipient> recipients;
	// A Null stands for an empty list. Extraction comes before the store, so an exception from it
	// leaves the stored recipients as they were.
	if (value.getType() != BACNET_DT_NULL)
		value.getValues(recipients);
	std::string text;
	value.getText(text);
	// The store has to come before a start, because starting reads both recipient lists back from
	// the stored properties.
	if (!setPropertyValue(wp.record().object_property, text))
		return false;
	// A running synchronisation takes the new list at once, an empty one included.
	if (!_pTimeSync)
		startOrStopTimeSinchronization();
	else if (utc)
		_pTimeSync->setTsUtcRecipients(recipients);
	else
		_pTimeSync->setTsRecipients(recipients);
	return true;
}

bool KemObjectDevice::writeObjectName(ZT::BACnet::DataWriteProperty& wp, const ZT::BACnet::ValueContainer& value)
{
	std::string name;
	value.getCharString(name);
	if (_pDeviceManager)
	{
		// Names must be unique within the device, so the manager's name index is consulted before
		// anything is stored.
		const KemDeviceManager::ObjectNameMap::ConstIterator holder = _pDeviceManager->_objectsByName.find(name);
		if (holder != _pDeviceManager->_objectsByName.end())
		{
			// The device's own name succeeds unchanged; any other object's is taken.
			if (holder->second.get() == this)
				return true;
			setError(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_DUPLICATE_NAME);
			return false;
		}
	}
	if (!setPropertyValue(PROP_OBJECT_NAME, ZT::BACnet::ValueContainer::storedCharacterString(name)))
	{
		setError(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_SERVICE_REQUEST_DENIED);
		return false;
	}
	// Clients watch the revision to notice changes in the device's objects. Rewriting the present
	// name returned earlier and does not raise it.
	increaseDatabaseRevisionNumber();
	return true;
}

bool KemObjectDevice::setObjectInstanceNumber(unsigned int instance)
{
	// The device's own identifier is no change, not an identifier taken.
	if (instance == (static_cast<unsigned>(_instance) & BACNET_MAX_INSTANCE))
		return true;
	const unsigned newIdentifier = ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, instance);
	// The manager must accept the new identifier before the database is touched; a refusal leaves
	// both row and member unchanged.
	if (!_pDeviceManager || !_pDeviceManager->objectInstanceChanged(getObjectIdentifier(), newIdentifier))
		return false;
	poco_check_ptr(pDB);
	// Poco's use() binds by reference, so the values need named variables that live until
	// execute() has run.
	int newInstance = static_cast<int>(instance);
	int key = _idBnDeviceObject;
	Poco::Data::Statement update(*pDB);
	update << "UPDATE bn_device_object SET instance_nr=? WHERE id_bn_device_object=?", use(newInstance), use(key);
	update.execute();
	// Changed only after the update ran, so an exception from the database leaves the member at
	// the old number.
	_instance = newInstance;
	return increaseDatabaseRevisionNumber();
}

bool KemObjectDevice::increaseDatabaseRevisionNumber()
{
	// The revision is kept as decimal text: "7" becomes "8". With no stored value there is nothing
	// to count from, and false is returned.
	const std::string revision = getPropertyValue(PROP_DATABASE_REVISION);
	if (revision.empty())
		return false;
	return setPropertyValue(PROP_DATABASE_REVISION, std::to_string(ZT::Utility::ConvertIt::getUInt(revision) + 1));
}

bool KemObjectDevice::objectNameChanged(unsigned int objectId, const std::string& name)
{
	if (!_pDeviceManager)
		return false;
	return _pDeviceManager->objectNameChanged(objectId, name);
}

std::uint16_t KemObjectDevice::getDNET() const
{
	// 0 is the number BACnet uses for the local network, and it also serves while no manager is
	// set.
	return _pDeviceManager ? _pDeviceManager->_deviceAddress.net : 0;
}

bool KemObjectDevice::isDeviceInApduGateway() const
{
	return _pDeviceManager && _pDeviceManager->_apduGatewayDevice;
}

int KemObjectDevice::getIdDvBusApduGateway() const
{
	// -1 marks the absence of a device manager.
	return _pDeviceManager ? _pDeviceManager->_idDvBusGateway : -1;
}

// ---- Time synchronisation --------------------------------------------------------------------------------

std::vector<BACnetRecipient> KemObjectDevice::readRecipients(int propertyId)
{
	std::vector<BACnetRecipient> recipients;
	ZT::BACnet::ValueContainer value;
	// Only a read that returns exactly 1 is used; a failed read and a stored Null both give an
	// empty list.
	if (getPropertyValue(propertyId, value, 0) == 1 && value.getType() != BACNET_DT_NULL)
		value.getValues(recipients);
	return recipients;
}

bool KemObjectDevice::startOrStopTimeSinchronization()
{
	// Interval, align flag and offset must all exist; if one is missing, control falls to the
	// reset at the end and a running synchronisation stops.
	if (optionalPropertyExist(PROP_TIME_SYNCHRONIZATION_INTERVAL) && optionalPropertyExist(PROP_ALIGN_INTERVALS) &&
	    optionalPropertyExist(PROP_INTERVAL_OFFSET))
	{
		try
		{
			const unsigned interval = getPropBACnetUInt(PROP_TIME_SYNCHRONIZATION_INTERVAL);
			if (interval != 0)
			{
				// An existing object is left alone, so repeated calls are harmless; changed
				// settings reach it through its setters in the write methods.
				if (!_pTimeSync)
				{
					std::vector<BACnetRecipient> local;
					std::vector<BACnetRecipient> utc;
					// Both recipient lists are optional, and a missing one is simply passed on
					// empty.
					if (optionalPropertyExist(PROP_TIME_SYNCHRONIZATION_RECIPIENTS))
						local = readRecipients(PROP_TIME_SYNCHRONIZATION_RECIPIENTS);
					if (optionalPropertyExist(PROP_UTC_TIME_SYNCHRONIZATION_RECIPIENTS))
						utc = readRecipients(PROP_UTC_TIME_SYNCHRONIZATION_RECIPIENTS);
					_pTimeSync.reset(new Object::Device::KemTimeSync(local, utc, interval, getPropBACnetBool(PROP_ALIGN_INTERVALS),
					                                                 getPropBACnetUInt(PROP_INTERVAL_OFFSET), *_pTimeSource));
				}
				return true;
			}
		}
		catch (const Poco::Exception& exc)
		{
			// A setting without a readable value configures no synchronisation.
			std::cout << LogHelper::timeStamp(false) << " Time synchronisation of device " << _instance
			          << " not started: " << exc.displayText() << std::endl;
		}
	}
	// Reached when a setting is missing or unreadable and when the interval is 0; each of these
	// ends a running synchronisation.
	_pTimeSync.reset();
	return false;
}

void KemObjectDevice::tickSeconds(unsigned int seconds)
{
	// The start waits for the first tick, so the owner can set the manager and the time source
	// after construction. The seconds of that first tick are not passed to the synchronisation.
	if (!_started)
	{
		startOrStopTimeSinchronization();
		_started = true;
	}
	else if (_pTimeSync)
	{
		_pTimeSync->tickSeconds(seconds);
	}
	if (_pPendingRestartRecipients)
	{
		// Counts down the wait for restart recipients whose address is unknown. At 0 the list is
		// dropped, and later answers no longer trigger a notification.
		_pendingTime -= static_cast<int>(seconds);
		if (_pendingTime <= 0)
			_pPendingRestartRecipients.reset();
	}
}

void KemObjectDevice::systemClockChanged(int change)
{
	if (_pTimeSync)
		_pTimeSync->systemClockChanged(change);
}

// ---- Restart notification --------------------------------------------------------------------------------

bool KemObjectDevice::setRestartReaasonAndTime()
{
	if (!optionalPropertyExist(PROP_LAST_RESTART_REASON) || !optionalPropertyExist(PROP_TIME_OF_DEVICE_RESTART))
		return false;

	BACnetDateTime now;
	now.setLocalDateTime(localTime(_pTimeSource->now()));
	// Kept in a member because the notification, including one sent later to a recipient that
	// answers late, has to carry the moment of restart and not of sending.
	_restartTime = now;

	// Time_Of_Device_Restart is a BACnetTimeStamp: stored as its date-time choice.
	std::uint8_t encoded[32];
	// The result is 12 octets: one for each of the enclosing tags and 5 each for date and time,
	// well within the buffer.
	int length = encode_opening_tag(encoded, TIME_STAMP_DATE_TIME);
	length += encode_application_date(encoded + length, &_restartTime.date);
	length += encode_application_time(encoded + length, &_restartTime.time);
	length += encode_closing_tag(encoded + length, TIME_STAMP_DATE_TIME);
	ZT::BACnet::ValueContainer timeStamp;
	BACNET_ERROR_CLASS errorClass = ERROR_CLASS_SERVICES;
	BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
	ZT::BACnet::DataErrorRef error(errorClass, errorCode);
	std::string text;
	// The octets go through the container to obtain the property's stored text form. If they do
	// not decode, the old time stays stored, while the restart reason below is still written.
	if (timeStamp.decode(encoded, length, 0, OBJECT_DEVICE, PROP_TIME_OF_DEVICE_RESTART, -1, error) > 0)
		setPropertyValue(PROP_TIME_OF_DEVICE_RESTART, timeStamp.getText(text));
	setPropBACnetEnum(PROP_LAST_RESTART_REASON, RESTART_REASON_WARMSTART);
	return true;
}

bool KemObjectDevice::getCovDataForDeviceRestartProcedure(BACnet_COV_Data& data)
{
	if (!optionalPropertyExist(PROP_LAST_RESTART_REASON) || !optionalPropertyExist(PROP_TIME_OF_DEVICE_RESTART))
		return false;

	// The notification refers to member storage, not to copies: it is valid only while this object
	// lives, and the next call rewrites it.
	_restartTimeOfDay = BACnet_Application_Data_Value{};
	_restartTimeOfDay.tag = BACNET_APPLICATION_TAG_TIME;
	_restartTimeOfDay.value.time = _restartTime.time;

	BACnet_Property_Value& reason = _restartValues[0];
	reason = BACnet_Property_Value{};
	reason.propertyIdentifier = PROP_LAST_RESTART_REASON;
	reason.propertyArrayIndex = BACNET_ARRAY_ALL;
	reason.value.tag = BACNET_APPLICATION_TAG_ENUMERATED;
	reason.value.value.enumerated = RESTART_REASON_WARMSTART;
	reason.priority = BACNET_NO_PRIORITY;
	// The two values form a linked list, reason first and time second, which the stack follows
	// when encoding.
	reason.next = &_restartValues[1];

	BACnet_Property_Value& time = _restartValues[1];
	time = BACnet_Property_Value{};
	time.propertyIdentifier = PROP_TIME_OF_DEVICE_RESTART;
	time.propertyArrayIndex = BACNET_ARRAY_ALL;
	time.value.tag = BACNET_APPLICATION_TAG_DATE;
	time.value.value.date = _restartTime.date;
	// A date-time is two application values in a row, so the time of day is chained behind the
	// date within the same property value.
	time.value.next = &_restartTimeOfDay;
	time.priority = BACNET_NO_PRIORITY;
	time.next = nullptr;

	data = BACnet_COV_Data{};
	data.subscriberProcessIdentifier = 0;
	// The mask keeps the 22 bits an instance number has within an identifier.
	data.initiatingDeviceIdentifier = static_cast<std::uint32_t>(_instance) & BACNET_MAX_INSTANCE;
	data.monitoredObjectIdentifier.type = OBJECT_DEVICE;
	data.monitoredObjectIdentifier.instance = static_cast<std::uint32_t>(_instance) & BACNET_MAX_INSTANCE;
	data.timeRemaining = 0;
	// From here the caller's structure points at the members filled above.
	data.listOfValues = &_restartValues[0];
	return true;
}

void KemObjectDevice::deviceRestartProcedure()
{
	// Has to run first, since it records the restart time that the notification is built from. A
	// device lacking either restart property sends nothing.
	if (!setRestartReaasonAndTime())
		return;
	std::vector<BACnetRecipient> recipients;
	if (optionalPropertyExist(PROP_RESTART_NOTIFICATION_RECIPIENTS))
		recipients = readRecipients(PROP_RESTART_NOTIFICATION_RECIPIENTS);

	BACnet_COV_Data data;
	if (!getCovDataForDeviceRestartProcedure(data))
		return;
	// Clears what an earlier run left waiting, so the list holds only this run's recipients.
	_pPendingRestartRecipients.reset();
	for (BACnetRecipient& recipient : recipients)
	{
		const bool device = recipient.getChoice() == BACnetRecipient::CHOICE_DEVICE;
		// Copied before binding, which may rewrite the recipient into an address; the waiting list
		// needs the device instance to match against later answers.
		const BACnetRecipient asConfigured(recipient);
		if (Object::Device::KemTimeSync::bindRecipient(recipient))
		{
			Send_UCOV_Notify(&data, &recipient.getAddress().getDeviceAddress());
		}
		else if (device)
		{
			if (!_pPendingRestartRecipients)
				_pPendingRestartRecipients.reset(new std::vector<PendingRecipient>());
			_pPendingRestartRecipients->push_back(PendingRecipient{asConfigured, false});
			// Milliseconds to whole seconds: 3000 gives 3, to be used up by tickSeconds(). Each
			// added recipient sets the same full wait.
			_pendingTime = apdu_timeout() / 1000;
		}
	}
}

void KemObjectDevice::restartRecipientAnswered(std::uint32_t deviceInstance, const BACnet_Device_Address& address)
{
	// Answers from devices arrive at other times too; without a waiting list they are ignored.
	if (!_pPendingRestartRecipients)
		return;
	BACnet_COV_Data data;
	if (!getCovDataForDeviceRestartProcedure(data))
		return;
	bool unanswered = false;
	for (PendingRecipient& pending : *_pPendingRestartRecipients)
	{
		// The flag stops a second notification when a device answers again while others are still
		// awaited.
		if (!pending.answered && pending.recipient.getChoice() == BACnetRecipient::CHOICE_DEVICE &&
		    pending.recipient.getDevice().getInstance() == deviceInstance)
		{
			// Sent to the address the answer came with, since the configured recipient had none
			// that could be used.
			Send_UCOV_Notify(&data, &address);
			pending.answered = true;
		}
		// Looks at entries that do not match as well, so after the loop it tells whether any
		// recipient is still outstanding.
		unanswered = unanswered || !pending.answered;
	}
	// The list may be released only here, as the loop above is iterating over it.
	if (!unanswered)
		_pPendingRestartRecipients.reset();
}

void KemObjectDevice::handlerResponseWhoIs(int, const ZT::BACnet::Client::DataResponseWhoIs& response)
{
	// Passes on each answer unfiltered; whether the device is being waited for is decided in the
	// called method.
	restartRecipientAnswered(response.deviceInstance, response.address.getDeviceAddress());
}

} } } // namespace ZT::BACnet::Server
