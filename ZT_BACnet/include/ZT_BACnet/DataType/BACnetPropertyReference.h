//
// BACnetPropertyReference.h
//
// A property identifier with an optional array index.
//

#ifndef ZT_BACnet_DataType_BACnetPropertyReference_INCLUDED
#define ZT_BACnet_DataType_BACnetPropertyReference_INCLUDED

#include "ZT_BACnet/DataType/BACnetComplex.h"

#include <bacnet-stack/enums.h>

namespace ZT {
namespace BACnet {

class DataApplicationValue;

namespace DataType {

class BACnetPropertyReference: public BACnetComplex
	/// BACnetPropertyReference: a property identifier and an optional array index, encoded at context tags
	/// that the owner chooses: the property at the reference's context tag, the array index at the next
	/// one. The element of a ReadAccessSpecification and the base of a property value.
{
public:
	BACnetPropertyReference(BACNET_PROPERTY_ID property, unsigned int arrayIndex, unsigned int contextTag);
		/// Creates a reference to the property (or its array element; BACNET_ARRAY_ALL for none).

	explicit BACnetPropertyReference(unsigned int contextTag = 0);
		/// Creates a reference without array index whose property is set by a later decode().

	BACnetPropertyReference(const DataApplicationValue& first, const DataApplicationValue** next,
		unsigned int contextTag);
		/// Builds the reference from a chain of decoded values: the first value (Enumerated or Unsigned; a
		/// Poco assertion failure otherwise) is the property; a context-specific Unsigned under
		/// contextTag + 1 right after it is the array index. Stores the first value not taken in *next when
		/// next is not null.

	~BACnetPropertyReference() override;

	BACNET_PROPERTY_ID getPropertyIdentifier() const;
		/// The property.

	unsigned int getArrayIndex() const;
		/// The array index, BACNET_ARRAY_ALL for none.

	unsigned int getContextTag() const;
		/// The context tag of the property identifier.

	int encode(unsigned char* buffer) const override;
		/// The property at the context tag, then the array index (when there is one) at the tag plus 1.

	int decode(const unsigned char* buffer, unsigned int length) override;
		/// Reads the property at the context tag and, when the next octet is the tag plus 1, the array
		/// index (else the index becomes none). -1 when either does not decode.

	int decodeContext(const unsigned char* buffer, unsigned int length, unsigned char tagNumber) override;

	void markup(WS::MarkupFactory& factory, const std::string& name, bool array) const override;
		/// Not available: throws Poco::NotImplementedException.

	BACnetDataType getBACnetDataType() const override;
		/// BACNET_DT_PROPERTY_REFERENCE.

protected:
	BACNET_PROPERTY_ID _propertyIdentifier;
	unsigned int _arrayIndex;
	unsigned int _contextTag;
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_BACnetPropertyReference_INCLUDED
