//
// ReadAccessResult.h
//
// One object and the results a ReadPropertyMultiple acknowledgement gives for it.
//

#ifndef ZT_BACnet_DataType_ReadAccessResult_INCLUDED
#define ZT_BACnet_DataType_ReadAccessResult_INCLUDED

#include "ZT_BACnet/DataType/BACnetComplex.h"
#include "ZT_BACnet/DataType/BACnetPropertyValue.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"

#include <bacnet-stack/services.h>

#include <vector>

namespace ZT {
namespace BACnet {

class DataApplicationValue;
class ValueContainer;

namespace DataType {

class ReadAccessResult: public BACnetComplex
	/// ReadAccessResult: an object and one property value per property read, in the order of the
	/// acknowledgement. A property that could not be read holds an Error value with the class and code
	/// the device answered. Filled from the stack's decoded read-access records; the type itself has no
	/// wire codec and no markup.
{
public:
	ReadAccessResult();
		/// Creates a result of object 0 without results.

	explicit ReadAccessResult(const ObjectIdentifier& object);
		/// Creates a result of object without results.

	ReadAccessResult(const DataApplicationValue& first, const DataApplicationValue** next);
		/// The empty result: no value of the chain is taken and nothing is reported in *next.

	~ReadAccessResult() override;

	const ObjectIdentifier& getObjectIdentifier() const;
		/// The object.

	const std::vector<BACnetPropertyValue>& getResults() const;
	std::vector<BACnetPropertyValue>& getResults();
		/// The results, in the order of the acknowledgement.

	BACnet_Read_Access_Data& get(BACnet_Read_Access_Data& record) const;
		/// Does nothing; returns record.

	ReadAccessResult& operator = (const BACnet_Read_Access_Data& record);
		/// Takes the object of the stack's decoded record and appends one result per property node: the
		/// value typed by the property catalogue (or by its own tags for a property the catalogue does not
		/// know), an Error for a property the device refused, and a NULL value for an empty one.

	struct ValueOctets
		/// Where the value of one property lies in a ReadPropertyMultiple acknowledgement, without the tags that
		/// enclose it; no octets for a property answered with an error.
	{
		const unsigned char* octets = nullptr;
		unsigned int length = 0;
	};

	void assign(const BACnet_Read_Access_Data& record, const std::vector<ValueOctets>* octets);
		/// As operator =, with the octets of the record's property values (one per node, in order; null or of
		/// another count: none), from which each value is read as a ReadProperty acknowledgement's is.

	static std::vector<std::vector<ValueOctets>> valueOctets(const unsigned char* parameters, unsigned int length);
		/// The octets of every property value of a ReadPropertyMultiple acknowledgement's parameters, one list per
		/// object in order: the stack's records carry a value as a row of primitives only, without the tags that
		/// end the parts of a constructed value (the days of a weekly schedule). Empty when the parameters do not
		/// follow the acknowledgement's form to their end.

	static void readValue(ValueContainer& container, BACNET_OBJECT_TYPE objectType, const BACnet_Property_Reference& node,
		const ValueOctets* octets);
		/// The value of a node that carries one, typed by the property catalogue: from its octets when given
		/// (ValueContainer::setReadValue), else from the stack's chain alone.

	int encode(unsigned char* buffer) const override;
	int decode(const unsigned char* buffer, unsigned int length) override;
		/// Not available: each returns -1 and touches nothing.

	void markup(WS::MarkupFactory& factory, const std::string& name, bool array) const override;
		/// Writes nothing.

	BACnetDataType getBACnetDataType() const override;
		/// BACNET_DT_READ_ACCESS_RESULT.

private:
	ObjectIdentifier _objectIdentifier;
	std::vector<BACnetPropertyValue> _results;
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_ReadAccessResult_INCLUDED
