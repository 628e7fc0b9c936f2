//
// BnDeviceObjectPropertyValue.h
//
// A row of bn_device_object_property_value.
//

#ifndef ZT_BACnet_Entity_BnDeviceObjectPropertyValue_INCLUDED
#define ZT_BACnet_Entity_BnDeviceObjectPropertyValue_INCLUDED

#include "ZT_BACnet/Entity/Bn.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Entity {

class BnDeviceObjectPropertyValue: public Bn
	/// A row of bn_device_object_property_value: an additional value text of a configured property, at
	/// position sort. A property holds at most one such row.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_BN_DEVICE_OBJECT_PROPERTY_VALUE;
	static const int _COL_ID_BN_DEVICE_OBJECT_PROPERTY;
	static const int _COL_SORT;
	static const int _COL_VALUE;

	explicit BnDeviceObjectPropertyValue(bool isNew = false);
		/// A row of four empty columns.

	~BnDeviceObjectPropertyValue() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	void setPK(int key, bool markModified) override;
		/// Sets the key member and column 0.
};

} // namespace Entity
} // namespace BACnet
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::BACnet::Entity::BnDeviceObjectPropertyValue)

#endif // ZT_BACnet_Entity_BnDeviceObjectPropertyValue_INCLUDED
