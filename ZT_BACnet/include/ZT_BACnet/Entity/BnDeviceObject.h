//
// BnDeviceObject.h
//
// A row of bn_device_object.
//

#ifndef ZT_BACnet_Entity_BnDeviceObject_INCLUDED
#define ZT_BACnet_Entity_BnDeviceObject_INCLUDED

#include "ZT_BACnet/Entity/Bn.h"
#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <bacnet-stack/enums.h>

#include <Poco/Nullable.h>

#include <map>
#include <string>
#include <vector>

namespace ZT {
namespace BACnet {

namespace DataType {
class BACnetPropertyValue;
}

namespace Entity {

class BnDevice;

class BnDeviceObject: public Bn
	/// A row of bn_device_object: one BACnet object of a device, with its configured properties keyed
	/// by property identifier. In its device's map the object is keyed by its packed object identifier.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_BN_DEVICE_OBJECT;
	static const int _COL_ID_BN_DEVICE;
	static const int _COL_ID_BN_OBJECT_TYPE;
	static const int _COL_INSTANCE_NR;
	static const int _COL_COV_ENABLED;
	static const int _COL_ENABLED;

	explicit BnDeviceObject(bool isNew = false);
		/// A row of six empty columns without device link or properties.

	BnDeviceObject(const BnDeviceObject& other);
		/// As the assignment below; a borrowed device link is copied as borrowed.

	BnDeviceObject& operator=(const BnDeviceObject& other);
		/// Copies the columns, status, updateable mask and key and replaces the properties by copies of
		/// other's (each with its own value row), carrying this row's key. The device link stays.

	BnDeviceObject(BnDeviceObject&& other) noexcept;
		/// Takes the columns, status, updateable mask, key, properties and device link of other without
		/// copying them; the properties that named other as their object name this row. The row moved
		/// from holds no columns, and can only be assigned to or destroyed.

	BnDeviceObject& operator=(BnDeviceObject&& other) noexcept;
		/// As the move above, in place of this row's columns and properties; the device link stays.

	~BnDeviceObject() override;
		/// Deletes the properties and the device link when owned.

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	bool operator<(const ZT::Utility::Data::Entity& other) const override;
		/// Compares the packed object identifiers as unsigned numbers.

	int operator()() const override;
		/// The packed object identifier: the key in the device's object map.

	void setPK(int key, bool markModified) override;
		/// Sets the key member and column 0 and writes the key into every property's link column.

	int getIdBnDeviceObject() const;
		/// Column "id_bn_device_object"; Poco's conversion exception when it is empty.
	int getIdBnDevice() const;
		/// Column "id_bn_device"; Poco's conversion exception when it is empty.
	int getIdBnObjectType() const;
		/// Column "id_bn_object_type"; Poco's conversion exception when it is empty.
	int getInstanceNr() const;
		/// Column "instance_nr"; Poco's conversion exception when it is empty.
	bool getEnabled() const;
		/// Column "enabled"; Poco's conversion exception when it is empty.
	void setEnabled(bool enabled);
		/// Column "enabled", marked changed when the flag changes.

	std::string sqlOrderBy() const override;
		/// id_bn_object_type,instance_nr

	int updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys = nullptr);
		/// Writes the row, then each property in ascending identifier order.

	void setBnDevice(BnDevice* pDevice);
		/// Borrows the device row (null: none) and copies its key into column 1.

	BnDevice* retrieveBnDevice();
		/// Reads the device row of column 1 unless the link is borrowed.

	BnDevice* getBnDevice();
		/// The device link, read first when absent.

	void setObjectIdentifier(const ZT::BACnet::DataType::ObjectIdentifier& identifier);
		/// Stores the object type and instance of the identifier (marked modified).

	ZT::BACnet::DataType::ObjectIdentifier getObjectIdentifier() const;
		/// The identifier of the object type and instance columns.
		/// Poco::InvalidAccessException "Can not convert empty value." when one is empty.

	int retrieveBnDeviceObjectProperties(const std::string* condition = nullptr, const std::vector<Poco::Dynamic::Var>* values = nullptr);
		/// Reads the object's property rows (joined with the catalogue), narrowed by the optional
		/// condition and its values. Returns the rows read; with none the map is absent.

	std::map<int, BnDeviceObjectProperty>* getBnDeviceObjectProperties();
		/// The properties, read first while the map is absent; null when there are none.

	BnDeviceObjectProperty* findBnDeviceObjectProperty(BACNET_PROPERTY_ID property);
		/// The property with the identifier (properties read first when absent), or null.

	bool addBnDeviceObjectProperty(BnDeviceObjectProperty& property);
		/// Marks property new, links it to this object and stores a copy under its identifier, replacing
		/// a property stored there; false when it replaced one. Nothing is read from the database.

	void addBnDeviceObjectProperty(ZT::BACnet::DataType::BACnetPropertyValue& value, int portId, const Poco::Nullable<int>& pollRateSec);
		/// Adds a new property row for an initial value of a created object: the catalogue row of the
		/// object's type and the value's property, the port, the poll rate and the value's text.
		/// Poco::InvalidAccessException "Can not convert empty value." when the catalogue has no row for
		/// the pair.

	int retrieve(int deviceKey, const ZT::BACnet::DataType::ObjectIdentifier& identifier, ZT::Utility::Data::EntityServer& server);
		/// Reads the object of the device with the identifier into this row; the server keeps the
		/// condition. Returns the rows read (0: the row is unchanged). Properties are not read.

protected:
	void copyProperties(const BnDeviceObject& other);
		/// Replaces the properties by copies of other's, each linked to this row.

	void takeProperties(BnDeviceObject& other) noexcept;
		/// Replaces the properties by other's, which is left without any; those that named other as their
		/// object name this row.

	BnDevice* _pBnDevice;
	bool _ownsBnDevice;
	std::map<int, BnDeviceObjectProperty>* _pProperties;
};

} // namespace Entity
} // namespace BACnet
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::BACnet::Entity::BnDeviceObject)

#endif // ZT_BACnet_Entity_BnDeviceObject_INCLUDED
