//
// DvMBusDiscover.h
//
// A row of dv_mbus_discover.
//

#ifndef ZT_Peripherals_Entity_DvMBusDiscover_INCLUDED
#define ZT_Peripherals_Entity_DvMBusDiscover_INCLUDED

#include "ZT_Peripherals/Entity/Dv.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <Poco/Timestamp.h>

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Entity {

class DvMBusDiscover: public Dv
	/// A row of dv_mbus_discover: a device that a scan of a bus found, with the scanner's progress on it:
	/// the step the row waits for (action), whether it waits (complete 2) and when the last step ended.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_MBUS_DISCOVER;
	static const int _COL_ID_DV_BUS;
	static const int _COL_ACTION;
	static const int _COL_LAST_ACTION_PERFORMED;
	static const int _COL_ADDRESS;
	static const int _COL_NAME;
	static const int _COL_ID_DV_DEVICE;
	static const int _COL_ID_DV_DEVICE_TEMPLATE;
	static const int _COL_MANUFACTURER;
	static const int _COL_PRODUCT_NAME;
	static const int _COL_VERSION;
	static const int _COL_MEDIUM;
	static const int _COL_STATUS;
	static const int _COL_COMPLETE;
	static const int _COL_TS_COMPLETE;
	static const int _COL_PAYLOAD;

	explicit DvMBusDiscover(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~DvMBusDiscover() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	static int getEntities(int idDvBus, int action, std::vector<DvMBusDiscover>& rows);
		/// Replaces the rows by those of the bus in the main database that wait (complete 2) for the
		/// action, in the order the database returns them; returns their number.

	std::string getManufacturer() const;
	std::string getProductName() const;
	std::string getVersion() const;
		/// The columns as text; Poco::InvalidAccessException ("Can not convert empty value.") for an
		/// empty one.

	int getIdDvMBusDiscover() const;
		/// The key column; Poco::InvalidAccessException for an empty one.

	void setComplete(int complete);
		/// Stores complete, marked modified when it changes.

	void setTsComplete(Poco::Timestamp timestamp);
		/// Stores the time stamp itself as ts_complete, marked modified when it changes.
};

} // namespace Entity
} // namespace Peripherals
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Peripherals::Entity::DvMBusDiscover)

#endif // ZT_Peripherals_Entity_DvMBusDiscover_INCLUDED
