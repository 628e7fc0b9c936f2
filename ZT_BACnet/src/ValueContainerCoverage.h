//
// ValueContainerCoverage.h
//
// Which class holds each constructed data type in a value container, and which operations it supports there.
// Internal to the library.
//

#ifndef ZT_BACnet_ValueContainerCoverage_INCLUDED
#define ZT_BACnet_ValueContainerCoverage_INCLUDED

#include "ZT_BACnet/BACnetDataType.h"
#include "ZT_BACnet/DataType/BACnetAddressBinding.h"
#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectReference.h"
#include "ZT_BACnet/DataType/BACnetLogRecord.h"
#include "ZT_BACnet/DataType/BACnetObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetProduction.h"
#include "ZT_BACnet/DataType/BACnetRecipient.h"
#include "ZT_BACnet/Vendor4242/BACnetTrendLogLastUploaded.h"

namespace ZT {
namespace BACnet {
namespace ValueContainerCoverage {

using TrendLogLastUploaded = DataType::Proprietary::Vendor4242::BACnetTrendLogLastUploaded;

template <class T>
struct Coverage;
	/// The operations of the container that serve values of class T: decode (also setText), encode, encode2
	/// (also getText), markup (else the Any placeholder), text (getString) and merge.

#define ZT_VALUE_CONTAINER_COVERAGE(CLASS, DECODE, ENCODE, ENCODE2, MARKUP, TEXT, MERGE) \
	template <> \
	struct Coverage<CLASS> \
	{ \
		static constexpr bool decode = DECODE; \
		static constexpr bool encode = ENCODE; \
		static constexpr bool encode2 = ENCODE2; \
		static constexpr bool markup = MARKUP; \
		static constexpr bool text = TEXT; \
		static constexpr bool merge = MERGE; \
	};

ZT_VALUE_CONTAINER_COVERAGE(DataType::BACnetAddressBinding, true, true, true, true, true, true)
ZT_VALUE_CONTAINER_COVERAGE(DataType::BACnetDateTime, true, true, true, true, true, true)
ZT_VALUE_CONTAINER_COVERAGE(DataType::BACnetDeviceObjectPropertyReference, true, true, true, true, true, true)
ZT_VALUE_CONTAINER_COVERAGE(DataType::BACnetDeviceObjectReference, true, true, true, false, true, false)
ZT_VALUE_CONTAINER_COVERAGE(DataType::BACnetLogRecord, true, true, true, true, true, true)
ZT_VALUE_CONTAINER_COVERAGE(DataType::BACnetObjectPropertyReference, true, true, true, true, true, true)
ZT_VALUE_CONTAINER_COVERAGE(DataType::BACnetRecipient, true, true, true, true, true, true)
ZT_VALUE_CONTAINER_COVERAGE(TrendLogLastUploaded, true, false, true, true, true, true)

#undef ZT_VALUE_CONTAINER_COVERAGE

template <BACnetDataType TYPE>
struct Coverage<DataType::BACnetProductionOf<TYPE>>
	/// Values kept as their encoding serve every operation.
{
	static constexpr bool decode = true;
	static constexpr bool encode = true;
	static constexpr bool encode2 = true;
	static constexpr bool markup = true;
	static constexpr bool text = true;
	static constexpr bool merge = true;
};

/// The data types whose values the container holds as DataType::BACnetProductionOf<type>: X(type) for each.
#define ZT_VALUE_CONTAINER_PRODUCTIONS(X) \
	X(BACNET_DT_ANY) X(BACNET_DT_COV_SUBSCRIPTION) X(BACNET_DT_SPECIAL_EVENT) X(BACNET_DT_DAILY_SCHEDULE) \
	X(BACNET_DT_TIME_STAMP) X(BACNET_DT_DATE_RANGE) X(BACNET_DT_CALENDAR_ENTRY) X(BACNET_DT_TIME_VALUE) \
	X(BACNET_DT_DESTINATION) X(BACNET_DT_EVENT_PARAMETER) X(BACNET_DT_FAULT_PARAMETER) \
	X(BACNET_DT_SETPOINT_REFERENCE) X(BACNET_DT_PRESCALE) X(BACNET_DT_SCALE) X(BACNET_DT_ACCUMULATOR_RECORD) \
	X(BACNET_DT_SHED_LEVEL) X(BACNET_DT_VT_SESSION) X(BACNET_DT_ACTION_COMMAND) X(BACNET_DT_ACTION_LIST) \
	X(BACNET_DT_EVENT_LOG_RECORD) X(BACNET_DT_LIGHTING_COMMAND) X(BACNET_DT_HOST_N_PORT) X(BACNET_DT_CLIENT_COV) \
	X(BACNET_DT_COV_MULTIPLE_SUBSCRIPTION) X(BACNET_DT_OBJECT_PROPERTY_VALUE) \
	X(BACNET_DT_DEVICE_OBJECT_PROPERTY_VALUE) X(BACNET_DT_NAME_VALUE) X(BACNET_DT_VALUE_SOURCE) \
	X(BACNET_DT_ASSIGNED_ACCESS_RIGHTS) X(BACNET_DT_ACCESS_RULE) X(BACNET_DT_CREDENTIAL_AUTHENTICATION_FACTOR) \
	X(BACNET_DT_ROUTER_ENTRY) X(BACNET_DT_VMAC_ENTRY) X(BACNET_DT_BDT_ENTRY) X(BACNET_DT_FDT_ENTRY) \
	X(BACNET_DT_EVENT_NOTIFICATION_SUBSCRIPTION) X(BACNET_DT_AUDIT_LOG_RECORD) X(BACNET_DT_CHANNEL_VALUE)

template <class T>
struct Class
	/// Names the class T in a call of visit().
{
	using Type = T;
};

template <class Visit>
bool visit(BACnetDataType type, Visit&& visitor)
	/// Calls visitor(Class<T>()) with the class of a constructed data type and returns its result; false for a
	/// type that has no class in the container. The visitor looks at Coverage<T> for what it may do.
{
	switch (type)
	{
	case BACNET_DT_ADDRESS_BINDING:
		return visitor(Class<DataType::BACnetAddressBinding>());
	case BACNET_DT_DATE_TIME:
		return visitor(Class<DataType::BACnetDateTime>());
	case BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE:
		return visitor(Class<DataType::BACnetDeviceObjectPropertyReference>());
	case BACNET_DT_DEVICE_OBJECT_REFERENCE:
		return visitor(Class<DataType::BACnetDeviceObjectReference>());
	case BACNET_DT_LOG_RECORD:
		return visitor(Class<DataType::BACnetLogRecord>());
	case BACNET_DT_OBJECT_PROPERTY_REFERENCE:
		return visitor(Class<DataType::BACnetObjectPropertyReference>());
	case BACNET_DT_RECIPIENT:
		return visitor(Class<DataType::BACnetRecipient>());
	case BACNET_DT_TREND_LOG_LAST_UPLOADED:
		return visitor(Class<TrendLogLastUploaded>());
#define ZT_VALUE_CONTAINER_VISIT(TYPE) \
	case TYPE: \
		return visitor(Class<DataType::BACnetProductionOf<TYPE>>());
	ZT_VALUE_CONTAINER_PRODUCTIONS(ZT_VALUE_CONTAINER_VISIT)
#undef ZT_VALUE_CONTAINER_VISIT
	default:
		return false;
	}
}

} } } // namespace ZT::BACnet::ValueContainerCoverage

#endif // ZT_BACnet_ValueContainerCoverage_INCLUDED
