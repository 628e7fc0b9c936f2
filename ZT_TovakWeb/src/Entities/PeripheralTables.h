//
// PeripheralTables.h
//
// What several peripheral wrappers share: the overrides of an extended-property definition (per bus type, per
// bus topology), the hardware rows, and the refusal of extended-property values in an owner's body.
//

#ifndef ZT_TovakWeb_Entity_PeripheralTables_INCLUDED
#define ZT_TovakWeb_Entity_PeripheralTables_INCLUDED

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class IntRecordRow: public ZT::Utility::Data::Entity
	/// A plain record of int fields as the engine walks it: one column per field, in the record's order.
{
public:
	IntRecordRow(const std::string& table, const std::vector<const std::string*>& names, const std::vector<int>& values):
		Entity(false),
		_table(table),
		_names(names)
	{
		setColumnCnt(static_cast<int>(names.size()));
		for (std::size_t i = 0; i < values.size(); ++i)
			vars[i] = values[i];
	}

	std::vector<int> values() const
	{
		std::vector<int> result;
		for (const Poco::Dynamic::Var& value : vars)
			result.push_back(value.convert<int>());
		return result;
	}

	const std::string& getTableName() const override
	{
		return _table;
	}

	const std::vector<const std::string*>& getColNames() const override
	{
		return _names;
	}

	void setPK(int, bool) override
	{
	}

private:
	const std::string& _table;
	const std::vector<const std::string*>& _names;
};

template <typename Parse>
bool parseRecord(IntRecordRow row, std::vector<int>& values, Parse parse)
	/// Parses into a copy, so that a refused body leaves the record as it was.
{
	if (!parse(row))
		return false;
	values = row.values();
	return true;
}

inline std::string bothKeys(const ZT::Utility::Data::Entity& row)
	/// The two keys of a row named by columns 0 and 1, in decimal joined by ","; a NULL key throws.
{
	return std::to_string(row.vars.at(0).convert<int>()) + "," + std::to_string(row.vars.at(1).convert<int>());
}

inline NestedCollection extendedPropertyValuesRefused()
	/// "x-property-values" in a bus, device or port body: the values are written through their own resource,
	/// and a body that carries any is refused rather than read and dropped.
{
	return refusedRows(ConstMarkupHelper::PROPERTY_X_PROPERTY_VALUES,
		"extended-property values are written through /peripherals/x-property-values");
}

inline void markupBothKeys(const PropertyDescriptor& property, const ZT::Utility::Data::Entity& row,
	ZT::BACnet::WS::MarkupFactory& factory, bool top)
	/// A record's key text (both keys) as the value of its property.
{
	RowWrapper::markupValue(property, factory, top, bothKeys(row));
}

const PropertyHook BOTH_KEYS{markupBothKeys, nullptr};

template <class Row>
RowDescriptor xPropertyOverrideTable(const char* type, const char* secondName, int secondColumn)
	/// An override of a definition for one bus type or topology: a Composition named (and, with metadata,
	/// displayed) by both keys; a NULL disable, tooltip or default value is a Null element.
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	return RowDescriptor{M::BASE_COMPOSITION, nullptr, {Row::_COL_ID_DV_X_PROPERTY, secondColumn}, nullptr, -1, type, nullptr,
		{
			{C::PROPERTY_PROPERTY_IDENTIFIER, M::BASE_UNSIGNED, Row::_COL_ID_DV_X_PROPERTY, P::SHOWN_INT, P::READ_NOT, 0, nullptr,
				false},
			{secondName, M::BASE_UNSIGNED, secondColumn, P::SHOWN_INT, P::READ_NOT, 0, nullptr, false},
			{C::PROPERTY_DISABLE, M::BASE_UNSIGNED, Row::_COL_DISABLE, P::SHOWN_INT, P::READ_NOT, 0, nullptr, false},
			{C::PROPERTY_TOOLTIP, M::BASE_STRING, Row::_COL_TOOLTIP, P::SHOWN_TEXT, P::READ_NOT, 0, nullptr, false},
			{C::PROPERTY_DEFAULT_VALUE, M::BASE_STRING, Row::_COL_DEFAULT_VALUE, P::SHOWN_TEXT, P::READ_NOT, 0, nullptr, false},
		},
		{},
		&RowWrapper::APPS_AND_BACNET,
		{},
		bothKeys};
}

template <class Row>
RowDescriptor hardwareTable(const char* type, const char* keyName, int keyColumn, std::vector<PropertyDescriptor> own = {})
	/// A hardware row: an Object named by its key, the columns every hardware table has, then the
	/// table's own; no property carries a link, a NULL column throws.
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	std::vector<PropertyDescriptor> properties{
		{keyName, M::BASE_UNSIGNED, keyColumn, P::SHOWN_INT, P::READ_NOT, 0, nullptr, false},
		{C::PROPERTY_ID_PARENT, M::BASE_UNSIGNED, Row::_COL_ID_PARENT, P::SHOWN_INT, P::READ_NOT, 0, nullptr, false},
		{C::PROPERTY_ID_DV_VENDOR, M::BASE_UNSIGNED, Row::_COL_ID_DV_VENDOR, P::SHOWN_INT, P::READ_NOT, 0, nullptr, false},
		{C::PROPERTY_NAME, M::BASE_STRING, Row::_COL_NAME, P::SHOWN_TEXT, P::READ_NOT, 0, nullptr, false},
		{C::PROPERTY_DESCRIPTION, M::BASE_STRING, Row::_COL_DESCRIPTION, P::SHOWN_TEXT, P::READ_NOT, 0, nullptr, false},
	};
	properties.insert(properties.end(), own.begin(), own.end());
	return RowDescriptor{M::BASE_OBJECT, nullptr, {keyColumn}, nullptr, Row::_COL_NAME, type, nullptr, properties, {},
		&RowWrapper::CATALOGUE};
}

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_PeripheralTables_INCLUDED
