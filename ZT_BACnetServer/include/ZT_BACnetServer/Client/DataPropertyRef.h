//
// DataPropertyRef.h
//
// A property identifier with its array index.
//

#ifndef ZT_BACnetServer_Client_DataPropertyRef_INCLUDED
#define ZT_BACnetServer_Client_DataPropertyRef_INCLUDED

#include "ZT_BACnet/ValueContainer.h"

#include <bacnet-stack/enums.h>

#include <cstdint>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Client {

class DataPropertyRef
	/// One property of an object, with its array index (-1 for the whole property).
{
public:
	DataPropertyRef(BACNET_PROPERTY_ID property, int arrayIndex);

	DataPropertyRef(const std::vector<ZT::BACnet::ValueContainer>& values, int start);
		/// The property from values[start] (enumerated) and the index from values[start + 1]
		/// (unsigned). Poco::RangeException when fewer than two values follow start.

	virtual ~DataPropertyRef();

	std::uint32_t getStackArrayIndex() const;
		/// The array index as the stack takes it: BACNET_ARRAY_ALL for -1.

	bool operator == (const DataPropertyRef& other) const;
	bool operator != (const DataPropertyRef& other) const;

	BACNET_PROPERTY_ID propertyIdentifier;
		/// The property.

	int arrayIndex;
		/// The array element, or -1 for the whole property.
};

class DataPropertyRefWP: public DataPropertyRef
	/// A property reference with the priority and the value to write to it.
{
public:
	DataPropertyRefWP(BACNET_PROPERTY_ID property, unsigned char priority, const ZT::BACnet::ValueContainer& value, int arrayIndex);

	~DataPropertyRefWP() override;

	unsigned char priority;
		/// The write priority (1 to 16).

	ZT::BACnet::ValueContainer value;
		/// The value to write.
};

} } } // namespace ZT::BACnet::Client

#endif // ZT_BACnetServer_Client_DataPropertyRef_INCLUDED
