//
// DvSensorName.h
//
// A row of dv_sensor_name.
//

#ifndef ZT_Peripherals_Entity_DvSensorName_INCLUDED
#define ZT_Peripherals_Entity_DvSensorName_INCLUDED

#include "ZT_Peripherals/Entity/Dv.h"

#include "ZT_Utility/Data/DataAutoIncrement.h"
#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Entity {

class DvSensorName: public Dv
	/// A row of dv_sensor_name: the name to give a device created for a wireless sensor, by the sensor's key.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_DV_SENSOR_NAME;
	static const int _COL_KEY;
	static const int _COL_NAME;

	explicit DvSensorName(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~DvSensorName() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	std::string getKey() const;
		/// The sensor's key; empty when the column is empty.

	std::string getName() const;
		/// The name for the sensor's device; empty when the column is empty.

	int retrieve(const std::string& key, ZT::Utility::Data::EntityServer& server);
		/// Reads the row with the sensor key into this row through the server, whose extra condition and
		/// values it replaces; a row read has a clean status. Returns the rows read. A second row with
		/// the same key makes the read fail with Poco's extraction exception.

	static std::string getName(const std::string& key);
		/// The name configured for the sensor key in the main database; empty when there is none.

	int updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys);
		/// Writes this row with the engine; its result.
};

} // namespace Entity
} // namespace Peripherals
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Peripherals::Entity::DvSensorName)

#endif // ZT_Peripherals_Entity_DvSensorName_INCLUDED
