//
// DataApplicationValue.cpp
//

#include "ZT_BACnetServer/DataApplicationValue.h"

#include "ZT_BACnet/DataType/BitString.h"
#include "ZT_BACnet/DataType/OctetString.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Any.h>
#include <Poco/Exception.h>

#include <string>

using ZT::Peripherals::DataPortValue;

namespace ZT {
namespace BACnet {
namespace Server {

namespace {
	// Translates between BACnet application values and port values, choosing the accessor pair by
	// type tag in each direction. Copying and assignment all go through the base class operator,
	// so the content is taken over in one way. Null values skip the switch and carry only their
	// type across, while types without a counterpart end in an exception.
	const unsigned int NO_DEFINITION = 0xFFFFFFFFu;
	const int LOG_NO_PORT_FORM = 1503;
	const int WHOLE_CONTENT = -1;
}


DataApplicationValue::DataApplicationValue()
{
}


DataApplicationValue::DataApplicationValue(BACNET_APPLICATION_TAG tag):
	ZT::BACnet::DataApplicationValue(tag)
{
}


// The base part starts out default-constructed and receives its content through the base
// assignment, so construction and assignment copy alike.
DataApplicationValue::DataApplicationValue(const ZT::BACnet::DataApplicationValue& other)
{
	ZT::BACnet::DataApplicationValue::operator = (other);
}


DataApplicationValue::DataApplicationValue(const DataApplicationValue& other):
	ZT::BACnet::DataApplicationValue()
{
	ZT::BACnet::DataApplicationValue::operator = (other);
}


DataApplicationValue::~DataApplicationValue()
{
}


DataApplicationValue& DataApplicationValue::operator = (const ZT::BACnet::DataApplicationValue& other)
{
	ZT::BACnet::DataApplicationValue::operator = (other);
	return *this;
}


// An operator that takes the base type does not count as copy assignment in C++, so the one for
// this class is spelled out with the same effect.
DataApplicationValue& DataApplicationValue::operator = (const DataApplicationValue& other)
{
	ZT::BACnet::DataApplicationValue::operator = (other);
	return *this;
}


DataApplicationValue::operator DataPortValue() const
{
	// The tag number is reused directly as the port's type number, so a null keeps its type. This
	// relies on both enumerations using the same numbers; the null branch of the reverse
	// assignment relies on it as well.
	if (isNull())
		return DataPortValue(static_cast<DataPortValue::ValueType>(this->tag));

	DataPortValue portValue;
	switch (this->tag)
	{
	case BACNET_APPLICATION_TAG_BOOLEAN:
		portValue.setValue(Poco::Any(value.boolean), DataPortValue::VT_BOOLEAN);
		break;
	case BACNET_APPLICATION_TAG_UNSIGNED_INT:
		// Poco::Any remembers the exact type it holds and a typed extraction must name that same
		// type, so the cast fixes what is stored alongside VT_UNSIGNED.
		portValue.setValue(Poco::Any(static_cast<unsigned int>(value.unsigned_int)), DataPortValue::VT_UNSIGNED);
		break;
	case BACNET_APPLICATION_TAG_SIGNED_INT:
		portValue.setValue(Poco::Any(static_cast<int>(value.signed_int)), DataPortValue::VT_SIGNED);
		break;
	case BACNET_APPLICATION_TAG_REAL:
		portValue.setValue(Poco::Any(value.real), DataPortValue::VT_REAL);
		break;
	case BACNET_APPLICATION_TAG_DOUBLE:
		portValue.setValue(Poco::Any(value.double_real), DataPortValue::VT_DOUBLE);
		break;
	case BACNET_APPLICATION_TAG_OCTET_STRING:
	{
		DataType::OctetString octets;
		getOctetString(octets);
		portValue.setOctetBuffer(octets, DataPortValue::VT_OCTET_STRING, 0, 1, true);
		break;
	}
	case BACNET_APPLICATION_TAG_CHARACTER_STRING:
	{
		std::string text;
		getCharString(text);
		portValue.setString(text, DataPortValue::VT_CHARACTER_STRING, 0, 1);
		break;
	}
	case BACNET_APPLICATION_TAG_BIT_STRING:
	{
		DataType::BitString bits;
		getBitString(bits);
		portValue.setBitBuffer(bits, DataPortValue::VT_BIT_STRING, 0, 1, true);
		break;
	}
	case BACNET_APPLICATION_TAG_ENUMERATED:
		// Ports know no enumerations: the number travels as Unsigned.
		portValue.setValue(Poco::Any(static_cast<unsigned int>(value.enumerated)), DataPortValue::VT_UNSIGNED);
		break;
	default:
		// Any tag without a case above lands here, a non-null date for instance; the message
		// carries the tag number and the exception the code 1503.
		throw Poco::InvalidArgumentException(
			ZT::Utility::Message2(NO_DEFINITION, static_cast<int>(this->tag)).exMsg(), LOG_NO_PORT_FORM);
	}
	return portValue;
}


DataApplicationValue& DataApplicationValue::operator = (const DataPortValue& portValue)
{
	// Reduced to eight bits because the tag is stored as a uint8_t: a type of 0x109 would become
	// 0x09. Both the null branch and the default branch use it.
	const int type = static_cast<int>(portValue.getValueType()) & 0xFF;
	if (portValue.isNull)
	{
		init();
		// Written after init(), so the port's type has the last word over whatever tag init()
		// leaves.
		this->tag = static_cast<std::uint8_t>(type);
		return *this;
	}
	switch (portValue.getValueType())
	{
	case DataPortValue::VT_NULL:
	case DataPortValue::VT_ERROR:
		// A port value that carries a reliability has no BACnet value.
		init();
		break;
	case DataPortValue::VT_BOOLEAN:
		setBool(portValue.getBoolean(true));
		break;
	case DataPortValue::VT_UNSIGNED:
		setUInt(portValue.getUInt32(true));
		break;
	case DataPortValue::VT_SIGNED:
		setInt(portValue.getInt32(true));
		break;
	case DataPortValue::VT_REAL:
		setReal(portValue.getFloat(true));
		break;
	case DataPortValue::VT_DOUBLE:
		setDouble(portValue.getDouble(true));
		break;
	case DataPortValue::VT_OCTET_STRING:
	{
		DataType::OctetString octets;
		portValue.getOctetBuffer(octets, WHOLE_CONTENT, 0, 1, true);
		setOctetString(octets);
		break;
	}
	case DataPortValue::VT_CHARACTER_STRING:
		setCharString(portValue.getString(true));
		break;
	case DataPortValue::VT_BIT_STRING:
	{
		DataType::BitString bits;
		// The conversion turns -1 into the largest unsigned int, 4294967295 where that type has 32
		// bits.
		portValue.getBitBuffer(bits, static_cast<unsigned int>(WHOLE_CONTENT), 0, 1, true);
		setBitString(bits);
		break;
	}
	// Enumerations are accepted here but not produced by the conversion to a port value: an
	// Enumerated 3 leaves as VT_UNSIGNED 3 and, assigned back, goes through setUInt rather than
	// setEnum.
	case DataPortValue::VT_ENUMERATED:
		setEnum(portValue.getUInt32(true));
		break;
	default:
		// The value is left a NULL of the port's type, as the null flag and tag were taken over.
		init();
		this->tag = static_cast<std::uint8_t>(type);
		// Thrown after the object was changed, so a caller that catches it cannot count on the
		// former value.
		throw Poco::NotImplementedException("", 0);
	}
	return *this;
}

} } } // namespace ZT::BACnet::Server
