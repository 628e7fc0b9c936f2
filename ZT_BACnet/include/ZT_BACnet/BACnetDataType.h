//
// BACnetDataType.h
//
// The data-type codes of BACnet property values.
//

#ifndef ZT_BACnet_BACnetDataType_INCLUDED
#define ZT_BACnet_BACnetDataType_INCLUDED

#include <cstdint>

/// The data type of a property value, as table bn_datatype of the configuration database numbers it.
///
/// Codes 0 to 12 are the BACnet application tags. Codes from 1000 on are the constructed types and the
/// enumerations and bit strings of the table; the constructed types that the data model builds itself are
/// named here. The enumerations and bit strings keep only their table code (db/bn_datatypes.txt), which the
/// markup writer uses to look up the names of their values.
enum BACnetDataType : int32_t
{
	BACNET_DT_NULL = 0,
	BACNET_DT_BOOLEAN = 1,
	BACNET_DT_UNSIGNED = 2,
	BACNET_DT_SIGNED = 3,
	BACNET_DT_REAL = 4,
	BACNET_DT_DOUBLE = 5,
	BACNET_DT_OCTET_STRING = 6,
	BACNET_DT_CHARACTER_STRING = 7,
	BACNET_DT_BIT_STRING = 8,
	BACNET_DT_ENUMERATED = 9,
	BACNET_DT_DATE = 10,
	BACNET_DT_TIME = 11,
	BACNET_DT_OBJECT_IDENTIFIER = 12,
	BACNET_DT_MAX_APPLICATION_TAG = 16, ///< A code above this is never a primitive tag.

	BACNET_DT_ANY = 1000, ///< An ABSTRACT-SYNTAX value of any type.
	BACNET_DT_ADDRESS_BINDING = 1011,
	BACNET_DT_COV_SUBSCRIPTION = 1022,
	BACNET_DT_DATE_TIME = 1026,
	BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE = 1028,
	BACNET_DT_DEVICE_OBJECT_REFERENCE = 1029,
	BACNET_DT_LOG_MULTIPLE_RECORD = 1053,
	BACNET_DT_LOG_RECORD = 1054,
	BACNET_DT_OBJECT_PROPERTY_REFERENCE = 1060,
	BACNET_DT_RECIPIENT = 1070,
	BACNET_DT_SPECIAL_EVENT = 1080,
	BACNET_DT_READ_ACCESS_RESULT = 1083,
	BACNET_DT_READ_ACCESS_SPECIFICATION = 1084,
	BACNET_DT_DAILY_SCHEDULE = 1089,
	BACNET_DT_PROPERTY_IDENTIFIER = 1090, ///< The BACnetPropertyIdentifier enumeration.
	BACNET_DT_OBJECT_TYPE = 1100, ///< The BACnetObjectType enumeration.
	BACNET_DT_ADDRESS = 1105,
	BACNET_DT_PROPERTY_REFERENCE = 1106,
	BACNET_DT_PROPERTY_VALUE = 1129,
	BACNET_DT_ERROR = 1136,
	BACNET_DT_TREND_LOG_LAST_UPLOADED = 3513 ///< The vendor's proprietary mark of a trend log's last upload.
};

#endif // ZT_BACnet_BACnetDataType_INCLUDED
