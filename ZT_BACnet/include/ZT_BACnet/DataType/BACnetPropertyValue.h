//
// BACnetPropertyValue.h
//
// A property reference with a value and a write priority.
//

#ifndef ZT_BACnet_DataType_BACnetPropertyValue_INCLUDED
#define ZT_BACnet_DataType_BACnetPropertyValue_INCLUDED

#include "ZT_BACnet/DataType/BACnetPropertyReference.h"
#include "ZT_BACnet/ValueContainer.h"

namespace ZT {
namespace BACnet {

class DataApplicationValue;

namespace DataType {

class BACnetPropertyValue: public BACnetPropertyReference
	/// BACnetPropertyValue: a property (context tag 0, array index at 1), its value and the priority it is
	/// written with. The results of a read-access result and the initial values of a created object are
	/// held in it. The value has no context-tagged encoding, so the type is not encoded on the wire.
{
public:
	BACnetPropertyValue();
		/// Creates a property value of property 0 without array index, a NULL value and no priority (-1).

	BACnetPropertyValue(const BACnetPropertyReference& reference, const ValueContainer& value, int priority);
		/// Creates a property value of the reference's property and array index (context tag 0), a copy of
		/// value and the priority (-1 for none).

	BACnetPropertyValue(const DataApplicationValue& first, const DataApplicationValue** next);
		/// Builds the property value from a chain of decoded values: the reference as
		/// BACnetPropertyReference's chain constructor takes it (context tag 0); then every following value
		/// that is not context-specific forms the value (one value alone, several as a list); a
		/// context-specific Unsigned under context tag 3 right after it is the priority. Stores the first
		/// value not taken in *next when next is not null. With a null next only the reference is taken.

	~BACnetPropertyValue() override;

	const ValueContainer& getValue() const;
	ValueContainer& getValue();
		/// The value.

	int getPriority() const;
		/// The write priority, -1 for none.

	int encode(unsigned char* buffer) const override;
		/// The reference, then the value at context tag 2, which the value container cannot write:
		/// -1 when the reference does not encode, otherwise Poco::NotImplementedException.

	int decode(const unsigned char* buffer, unsigned int length) override;
		/// Reads nothing and returns 0.

	int decodeContext(const unsigned char* buffer, unsigned int length, unsigned char tagNumber) override;

	void markup(WS::MarkupFactory& factory, const std::string& name, bool array) const override;
		/// Not available: throws Poco::NotImplementedException.

	BACnetDataType getBACnetDataType() const override;
		/// BACNET_DT_PROPERTY_VALUE.

private:
	ValueContainer _value;
	int _priority;
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_BACnetPropertyValue_INCLUDED
