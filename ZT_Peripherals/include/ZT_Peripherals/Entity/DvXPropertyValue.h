//
// DvXPropertyValue.h
//
// A row of dv_x_property_value.
//

#ifndef ZT_Peripherals_Entity_DvXPropertyValue_INCLUDED
#define ZT_Peripherals_Entity_DvXPropertyValue_INCLUDED

#include "ZT_Peripherals/Entity/Dv.h"

#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Entity {

class DvXPropertyValue: public Dv
	/// A row of dv_x_property_value: the value, as text, of one extended property of one bus, device or port
	/// (one of the three references holds a key, the others are empty). The data type and structure are
	/// those of the property, read through the join with dv_x_property and never written.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_DV_X_PROPERTY_VALUE;
	static const int _COL_ID_DV_X_PROPERTY;
	static const int _COL_ID_DV_BUS;
	static const int _COL_ID_DV_DEVICE;
	static const int _COL_ID_DV_PORT;
	static const int _COL_VALUE;
	static const int _COL_ID_BN_DATATYPE;
	static const int _COL_STRUCTURE;

	explicit DvXPropertyValue(bool isNew = false);
		/// An empty row whose data type and structure are not updateable; a new row carries a temporary
		/// key and is marked new.

	~DvXPropertyValue() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	std::string sqlFrom() const override;
		/// dv_x_property_value a,dv_x_property b
	std::string sqlJoin() const override;
		/// a.id_dv_x_property=b.id_dv_x_property

	int getIdDvXPropertyValue() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_X_PROPERTY_VALUE)).convert<int>(); }
	int getIdDvXProperty() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_X_PROPERTY)).convert<int>(); }
	int getIdBnDatatype() const { return vars.at(static_cast<std::size_t>(_COL_ID_BN_DATATYPE)).convert<int>(); }
	int getStructure() const { return vars.at(static_cast<std::size_t>(_COL_STRUCTURE)).convert<int>(); }
		/// The columns as numbers; a NULL column throws "Can not convert empty value.".

	void setValue(const std::string& value);
		/// Stores the text as the value, marked modified when it differs from the stored one.

	int retrieve(int idDvXPropertyValue, ZT::Utility::Data::EntityServer& server);
		/// Reads the value row with the key into this row through the server, whose extra condition
		/// and values it replaces; a row read has a clean status. Returns the rows read (0 or 1); without
		/// one this row stays as it was.
};

} // namespace Entity
} // namespace Peripherals
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Peripherals::Entity::DvXPropertyValue)

#endif // ZT_Peripherals_Entity_DvXPropertyValue_INCLUDED
