//
// DvPortLink.h
//
// A row of dv_port_link.
//

#ifndef ZT_Peripherals_Entity_DvPortLink_INCLUDED
#define ZT_Peripherals_Entity_DvPortLink_INCLUDED

#include "ZT_Peripherals/Entity/Dv.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Entity {

class DvPortLink: public Dv
	/// A row of dv_port_link: when the source bit of the source port changes, the on or off value is written
	/// to the target bit of the target port (a negative target bit: to the whole port).
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_DV_PORT_LINK;
	static const int _COL_ID_DV_PORT_FROM;
	static const int _COL_BIT_FROM;
	static const int _COL_ID_DV_PORT_TO;
	static const int _COL_BIT_TO;
	static const int _COL_ON_VALUE_TO;
	static const int _COL_OFF_VALUE_TO;

	explicit DvPortLink(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~DvPortLink() override;

	int getIdDvPortLink() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_PORT_LINK)).convert<int>(); }
		/// The key; a NULL column throws "Can not convert empty value.".

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;
};

} // namespace Entity
} // namespace Peripherals
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Peripherals::Entity::DvPortLink)

#endif // ZT_Peripherals_Entity_DvPortLink_INCLUDED
