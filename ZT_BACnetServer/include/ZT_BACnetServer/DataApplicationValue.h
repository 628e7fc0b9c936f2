//
// DataApplicationValue.h
//
// The server's primitive application value, convertible to and from a port value.
//

#ifndef ZT_BACnetServer_DataApplicationValue_INCLUDED
#define ZT_BACnetServer_DataApplicationValue_INCLUDED

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_Peripherals/DataPortValue.h"

namespace ZT {
namespace BACnet {
namespace Server {

class DataApplicationValue: public ZT::BACnet::DataApplicationValue
	/// The data model's application value with the two conversions between a served object's value
	/// and a peripheral port value. Every place where a present value meets a port goes through them.
{
public:
	DataApplicationValue();
		/// A NULL.

	explicit DataApplicationValue(BACNET_APPLICATION_TAG tag);
		/// A NULL of that type: the tag is set and the null flag stays set until a value is set.

	DataApplicationValue(const ZT::BACnet::DataApplicationValue& other);
		/// Copies the value (the next link is not taken over).

	DataApplicationValue(const DataApplicationValue& other);

	~DataApplicationValue() override;

	DataApplicationValue& operator = (const ZT::BACnet::DataApplicationValue& other);
	DataApplicationValue& operator = (const DataApplicationValue& other);

	operator ZT::Peripherals::DataPortValue() const;
		/// A port value of this value: a NULL gives an empty port value of the tag's number; an
		/// Enumerated gives an Unsigned. Poco::InvalidArgumentException (code 1503) for a non-null
		/// value of a tag outside 1 to 9.

	DataApplicationValue& operator = (const ZT::Peripherals::DataPortValue& portValue);
		/// Overwrites this value from a port value; an error value (a reliability) becomes a NULL.
		/// Poco::NotImplementedException for a non-null date, time or unknown type.
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_DataApplicationValue_INCLUDED
