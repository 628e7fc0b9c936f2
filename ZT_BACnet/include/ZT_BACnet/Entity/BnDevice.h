//
// BnDevice.h
//
// A row of bn_device.
//

#ifndef ZT_BACnet_Entity_BnDevice_INCLUDED
#define ZT_BACnet_Entity_BnDevice_INCLUDED

#include "ZT_BACnet/Entity/Bn.h"
#include "ZT_BACnet/Entity/BnDeviceObject.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <map>
#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Entity {

class BnGw;

class BnDevice: public Bn
	/// A row of bn_device: a BACnet device that the controller serves directly (no gateway) or behind
	/// one of its gateways, with its objects keyed by packed object identifier. Template rows
	/// (column template not 0) are never served.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_BN_DEVICE;
	static const int _COL_ID_BN_GATEWAY;
	static const int _COL_ID_CREATED;
	static const int _COL_ID_DV_CONTROLLER;
	static const int _COL_MAX_COMMIT_TIMEOUT_SEC;
	static const int _COL_ENABLED;
	static const int _COL_TEMPLATE;

	explicit BnDevice(bool isNew = false);
		/// A row without gateway link or objects, set up by init().

	BnDevice(const BnDevice& other);
		/// As the assignment below.

	BnDevice& operator=(const BnDevice& other);
		/// Copies the columns, status, updateable mask and key, a borrowed gateway link (an owned one is
		/// not copied: this row loads its own), and copies of other's objects with their properties.

	~BnDevice() override;
		/// Deletes the objects and the gateway link when owned.

	void init(bool isNew);
		/// Seven columns; a new row gets enabled false, id_dv_controller 0 and max_commit_timeout_sec 30,
		/// each marked modified.

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	void setPK(int key, bool markModified) override;
		/// Sets the key member and column 0 and writes the key into every object's link column.

	int getIdBnDevice() const;
		/// Column "id_bn_device"; Poco's conversion exception when it is empty.
	int getIdDvController() const;
		/// Column "id_dv_controller"; Poco's conversion exception when it is empty.
	void setTemplate(bool isTemplate);
		/// Column "template", marked changed when the flag changes.

	int updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys = nullptr);
		/// Writes the row, then each object with its properties in ascending identifier order.

	int retrieve(int key, ZT::Utility::Data::EntityServer& server);
		/// Reads the row with the key into this row; the server keeps the condition "id_bn_device=?".
		/// Returns the rows read (0: the row is unchanged).

	void setBnGw(BnGw* pGateway);
		/// Borrows the gateway row (null: none) and copies its key into column 1.

	BnGw* retrieveBnGw();
		/// Reads the gateway row of column 1 unless the link is borrowed; null without a gateway.

	BnGw* getBnGw();
		/// The gateway link, read first when absent.

	int retrieveBnDeviceObjects(const std::string* condition = nullptr, const std::vector<Poco::Dynamic::Var>* values = nullptr);
		/// Reads the device's objects in type and instance order, narrowed by the optional condition and
		/// its values. Returns the rows read; with none the map is absent.

	std::map<int, BnDeviceObject>* getBnDeviceObjects();
		/// The objects, read first while the map is absent; null when there are none.

	BnDeviceObject* findBnDeviceObject(const ZT::BACnet::DataType::ObjectIdentifier& identifier);
		/// The object with the identifier (objects read first when absent), or null.

	bool addObject(BnDeviceObject& object);
		/// Marks object new, links it to this device and stores a copy with copies of its properties
		/// under its packed identifier, replacing an object stored there; false when it replaced one
		/// (a device serves one object of an identifier). Nothing is read.
		/// Poco::InvalidAccessException "Can not convert empty value." when type or instance is empty.

protected:
	BnGw* _pBnGw;
	bool _ownsBnGw;
	std::map<int, BnDeviceObject>* _pObjects;

	friend class BnGw; // A copied gateway re-points the devices that pointed to its source.
};

} // namespace Entity
} // namespace BACnet
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::BACnet::Entity::BnDevice)

#endif // ZT_BACnet_Entity_BnDevice_INCLUDED
