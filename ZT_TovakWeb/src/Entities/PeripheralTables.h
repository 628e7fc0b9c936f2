//
// PeripheralTables.h
//
// What several peripheral wrappers share: the overrides of an extended-property definition (per bus type, per
// bus topology), the hardware rows, and the refusal of extended-property values in an owner's body.
//

#ifndef ZT_TovakWeb_Entity_PeripheralTables_INCLUDED
#define ZT_TovakWeb_Entity_PeripheralTables_INCLUDED

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstMarkupHelper.h"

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
	return RowDescriptor{.headType = M::BASE_COMPOSITION, .nameColumns = {Row::_COL_ID_DV_X_PROPERTY, secondColumn},
		.type = type, .properties = {
			{.name = C::PROPERTY_PROPERTY_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = Row::_COL_ID_DV_X_PROPERTY,
				.shown = P::SHOWN_INT, .read = P::READ_NOT},
			{.name = secondName, .baseType = M::BASE_UNSIGNED, .column = secondColumn,
				.shown = P::SHOWN_INT, .read = P::READ_NOT},
			{.name = C::PROPERTY_DISABLE, .baseType = M::BASE_UNSIGNED, .column = Row::_COL_DISABLE,
				.shown = P::SHOWN_INT, .read = P::READ_NOT},
			{.name = C::PROPERTY_TOOLTIP, .baseType = M::BASE_STRING, .column = Row::_COL_TOOLTIP,
				.shown = P::SHOWN_TEXT, .read = P::READ_NOT},
			{.name = C::PROPERTY_DEFAULT_VALUE, .baseType = M::BASE_STRING, .column = Row::_COL_DEFAULT_VALUE,
				.shown = P::SHOWN_TEXT, .read = P::READ_NOT},
		}, .policy = &RowWrapper::APPS_AND_BACNET, .displayNameHook = bothKeys};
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
		{.name = keyName, .baseType = M::BASE_UNSIGNED, .column = keyColumn,
			.shown = P::SHOWN_INT, .read = P::READ_NOT},
		{.name = C::PROPERTY_ID_PARENT, .baseType = M::BASE_UNSIGNED, .column = Row::_COL_ID_PARENT,
			.shown = P::SHOWN_INT, .read = P::READ_NOT},
		{.name = C::PROPERTY_ID_DV_VENDOR, .baseType = M::BASE_UNSIGNED, .column = Row::_COL_ID_DV_VENDOR,
			.shown = P::SHOWN_INT, .read = P::READ_NOT},
		{.name = C::PROPERTY_NAME, .baseType = M::BASE_STRING, .column = Row::_COL_NAME,
			.shown = P::SHOWN_TEXT, .read = P::READ_NOT},
		{.name = C::PROPERTY_DESCRIPTION, .baseType = M::BASE_STRING, .column = Row::_COL_DESCRIPTION,
			.shown = P::SHOWN_TEXT, .read = P::READ_NOT},
	};
	properties.insert(properties.end(), own.begin(), own.end());
	return RowDescriptor{.headType = M::BASE_OBJECT, .nameColumns = {keyColumn}, .displayNameColumn = Row::_COL_NAME,
		.type = type, .properties = properties, .policy = &RowWrapper::CATALOGUE};
}

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_PeripheralTables_INCLUDED
