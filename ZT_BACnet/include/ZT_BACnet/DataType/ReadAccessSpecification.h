//
// ReadAccessSpecification.h
//
// One object and the properties a ReadPropertyMultiple request reads from it.
//

#ifndef ZT_BACnet_DataType_ReadAccessSpecification_INCLUDED
#define ZT_BACnet_DataType_ReadAccessSpecification_INCLUDED

#include "ZT_BACnet/DataType/BACnetComplex.h"
#include "ZT_BACnet/DataType/BACnetPropertyReference.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"

#include <bacnet-stack/services.h>

#include <vector>

namespace ZT {
namespace BACnet {

class DataApplicationValue;

namespace DataType {

class ReadAccessSpecification: public BACnetComplex
	/// ReadAccessSpecification: an object and its property references in request order. The request
	/// goes on the wire through the stack's read-access records (get() and freeRAS()); the type itself
	/// has no wire codec and no markup.
{
public:
	ReadAccessSpecification();
		/// Creates a read access of object 0 without references.

	explicit ReadAccessSpecification(const ObjectIdentifier& object);
		/// Creates a read access of object without references.

	ReadAccessSpecification(const DataApplicationValue& first, const DataApplicationValue** next);
		/// The empty read access: no value of the chain is taken and nothing is reported in *next.

	~ReadAccessSpecification() override;

	const ObjectIdentifier& getObjectIdentifier() const;
		/// The object.

	std::vector<BACnetPropertyReference>& getPropertyReferences();
	const std::vector<BACnetPropertyReference>& getPropertyReferences() const;
		/// The property references, in request order.

	void addPropertyReference(const BACnetPropertyReference& reference);
		/// Appends a reference.

	BACnet_Read_Access_Data& get(BACnet_Read_Access_Data& record) const;
		/// Fills the stack's record: object type and instance, and (when there are references) a newly
		/// allocated property node per reference, in order; the record's next link becomes null. The nodes
		/// belong to the caller, who releases them with freeRAS(). Returns record.

	static void freeRAS(BACnet_Read_Access_Data& record);
		/// Deletes the property nodes of record and of every record chained behind it, and the chained
		/// records themselves; record itself belongs to the caller.

	ReadAccessSpecification& operator = (const BACnet_Read_Access_Data& record);
		/// Takes the object of record and appends a reference (context tag 0) per property node, in order,
		/// to those already held.

	int encode(unsigned char* buffer) const override;
	int decode(const unsigned char* buffer, unsigned int length) override;
		/// Not available: each returns -1 and touches nothing.

	void markup(WS::MarkupFactory& factory, const std::string& name, bool array) const override;
		/// Writes nothing.

	BACnetDataType getBACnetDataType() const override;
		/// BACNET_DT_READ_ACCESS_SPECIFICATION.

private:
	ObjectIdentifier _objectIdentifier;
	std::vector<BACnetPropertyReference> _propertyReferences;
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_ReadAccessSpecification_INCLUDED
