//
// BnGw.h
//
// A row of bn_gw.
//

#ifndef ZT_BACnet_Entity_BnGw_INCLUDED
#define ZT_BACnet_Entity_BnGw_INCLUDED

#include "ZT_BACnet/Entity/Bn.h"
#include "ZT_BACnet/Entity/BnDevice.h"

#include "ZT_Peripherals/Entity/DvBus.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <map>
#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Entity {

class BnGw: public Bn
	/// A row of bn_gw: a BACnet gateway of a device. The devices whose id_bn_gw names it sit behind the
	/// peripheral bus id_dv_bus on the BACnet network dnet; on a power-line master bus the BACnet server
	/// exchanges their APDUs through the bus's pass-through ports.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_BN_GW;
	static const int _COL_ID_BN_DEVICE;
	static const int _COL_NAME;
	static const int _COL_DNET;
	static const int _COL_ID_DV_BUS;
	static const int _COL_ENABLED;
	static const int _COL_LOAD_AUTOCONFIGURED;

	explicit BnGw(bool isNew = false);
		/// A row of seven columns without links or devices; a new row gets enabled false (marked
		/// modified).

	BnGw(const BnGw& other);
		/// As the assignment below.

	BnGw& operator=(const BnGw& other);
		/// Copies the columns, status, updateable mask and key, a borrowed device link (an owned one and
		/// the bus are not copied: this row loads its own) and copies of other's devices, which point to
		/// this row where they pointed to other.

	~BnGw() override;
		/// Deletes the devices, the device link when owned and the bus.

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	void setPK(int key, bool markModified) override;
		/// Sets the key member and column 0 and writes the key into every device's id_bn_gw.

	int updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys = nullptr);
		/// Writes the row, then each device with its objects in ascending key order.

	void setBnDevice(BnDevice* pDevice);
		/// Borrows the device row (null: none) and copies its key into column 1.

	BnDevice* retrieveBnDevice();
		/// Reads the device row of column 1 unless the link is borrowed.

	BnDevice* getBnDevice();
		/// The device link, read first when absent.

	ZT::Peripherals::Entity::DvBus* retrieveDvBus();
		/// Reads the bus row of column 4, which this row owns; null without one.

	ZT::Peripherals::Entity::DvBus* getDvBus();
		/// The bus, read first when absent.

	bool isApduGateway();
		/// True when the gateway's bus is a power-line master bus. Poco::InvalidAccessException
		/// "Can not convert empty value." when the bus row has no type.

	int retrieveDevices(const std::string* condition = nullptr, const std::vector<Poco::Dynamic::Var>* values = nullptr);
		/// Reads the devices behind the gateway, narrowed by the optional condition and its values, and
		/// links each to this row. Returns the rows read; with none the map is absent.

	std::map<int, BnDevice>* getDevices();
		/// The devices, read first while the map is absent; null when there are none.

	BnDevice* findDevice(int key);
		/// The device stored under the key (devices read first when absent), or null.

	void addDevice(BnDevice& device);
		/// Marks device new, links it to this gateway and stores a copy with copies of its objects
		/// under its current key, replacing a device stored there. Nothing is read.

protected:
	ZT::Peripherals::Entity::DvBus* _pDvBus;
	BnDevice* _pBnDevice;
	bool _ownsBnDevice;
	std::map<int, BnDevice>* _pDevices;
};

} // namespace Entity
} // namespace BACnet
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::BACnet::Entity::BnGw)

#endif // ZT_BACnet_Entity_BnGw_INCLUDED
