//
// DvDevInit.h
//
// A row of dv_dev_init.
//

#ifndef ZT_Peripherals_Entity_DvDevInit_INCLUDED
#define ZT_Peripherals_Entity_DvDevInit_INCLUDED

#include "ZT_Peripherals/Entity/Dv.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Entity {

class DvDevInit: public Dv
	/// A row of dv_dev_init: an initialisation step that a bus driver runs before or after a read or write
	/// of a port, on the step's target port. Its time-out column is named "timout".
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_DV_DEV_INIT;
	static const int _COL_ID_DV_PORT;
	static const int _COL_INIT_ORDER;
	static const int _COL_BEFORE_RW;
	static const int _COL_RW;
	static const int _COL_ID_DV_PORT_2_WRITE_2;
	static const int _COL_VALUE;
	static const int _COL_TIMEOUT;
	static const int _COL_SLEEP_BEFORE;
	static const int _COL_SLEEP_AFTER;
	static const int _COL_ENABLED;
	static const int _COL_DESCRIPTION;

	explicit DvDevInit(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~DvDevInit() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;
};

} // namespace Entity
} // namespace Peripherals
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Peripherals::Entity::DvDevInit)

#endif // ZT_Peripherals_Entity_DvDevInit_INCLUDED
