//
// DvXProperty.h
//
// A row of dv_x_property.
//

#ifndef ZT_Peripherals_Entity_DvXProperty_INCLUDED
#define ZT_Peripherals_Entity_DvXProperty_INCLUDED

#include "ZT_Peripherals/Entity/Dv.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Entity {

class DvXProperty: public Dv
	/// A row of dv_x_property: the definition of an extended property of buses, devices or ports. The last two
	/// columns are computed by the select: the name of the value's data type and the shortcut of its unit.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_DV_X_PROPERTY;
	static const int _COL_ID_PARENT_PROPERTY;
	static const int _COL_ID_TABLE;
	static const int _COL_SORT;
	static const int _COL_ID_BN_DATATYPE;
	static const int _COL_ID_BN_APP_TAG;
	static const int _COL_STRUCTURE;
	static const int _COL_NAME;
	static const int _COL_TOOLTIP;
	static const int _COL_DEFAULT_VALUE;
	static const int _COL_ID_BN_ENG_UNIT;
	static const int _COL_INTERNAL_USE_ONLY;
	static const int _COL_DATATYPE_NAME;
	static const int _COL_ENG_UNIT_NAME;

	explicit DvXProperty(bool isNew = false);
		/// An empty row whose two computed columns are not updateable; a new row carries a temporary key
		/// and is marked new.

	~DvXProperty() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	std::string sqlFrom() const override;
		/// dv_x_property a: the alias that the two computed columns refer to.
};

} // namespace Entity
} // namespace Peripherals
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Peripherals::Entity::DvXProperty)

#endif // ZT_Peripherals_Entity_DvXProperty_INCLUDED
