//
// DvXPropertyValue.cpp
//

#include "Entities/DvXPropertyValue.h"

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/ConstMarkupHelper.h"

#include "ZT_BACnet/ValueContainer.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvXPropertyValue;
using ZT::BACnet::WS::MarkupFactory;
using ZT::TovakWeb::BACnetWS::BaseHandlerHelper;
using ZT::Utility::Data::Entity;

namespace
{
	/// The stored text through the codec, typed as the row was read (its extended property's data type
	/// and structure); a row without a value shows a Null element.
	void markupValue(const PropertyDescriptor& property, const Entity& row, MarkupFactory& factory, bool top)
	{
		if (row.vars.at(static_cast<std::size_t>(property.column)).isEmpty())
		{
			RowWrapper::markupNull(property, factory, top);
			return;
		}
		const Row& value = static_cast<const Row&>(row);
		std::string text = RowWrapper::textOf(row, property.column);
		BaseHandlerHelper::decodeValue(factory, text, value.getIdBnDatatype(), value.getStructure(), top);
	}

	/// The received value encoded by the data type and structure of the extended property that the row
	/// names now (a body may name another one before the value): a constructed type or a list is
	/// taken as JSON (a JSON body's member as it is, any other text parsed), any other value as its text.
	/// The text arrives un-escaped once, by the body's parser; it is stored as it came.
	void storeValue(const PropertyDescriptor& property, Entity& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue* member)
	{
		Row& value = static_cast<Row&>(row);
		int dataType = 0;
		int structure = 0;
		if (!row.vars.at(static_cast<std::size_t>(Row::_COL_ID_DV_X_PROPERTY)).isEmpty())
		{
			const int xProperty = value.getIdDvXProperty();
			dataType = ZT::TovakWeb::BACnetWS::Database::getBACnetDataTypeFromPeripheralXPropertyID(xProperty);
			structure = ZT::TovakWeb::BACnetWS::Database::getStructureFromPeripheralXPropertyID(xProperty);
		}
		else
		{
			// A row that names no extended property yet is typed as it was read, or not at all (throws).
			dataType = value.getIdBnDatatype();
			structure = value.getStructure();
		}
		std::string stored;
		if (!BaseHandlerHelper::isDataTypeImplemented(dataType) && structure <= 0)
			RowWrapper::primitiveValueOf(property.name, text, member).getText(stored);
		else
			BaseHandlerHelper::encodeComplexValue(text, member, dataType, structure, RowWrapper::textOf(row, property.column))
				.getText(stored);
		value.setValue(stored);
		// A value written as it is stored is a write all the same: the update writes the column.
		value.setModified(Row::_COL_VALUE, true);
	}

	const PropertyHook VALUE{markupValue, storeValue, true};
}

const RowDescriptor& DvXPropertyValue::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{.headType = M::BASE_COMPOSITION, .nameColumns = {_COL_ID_DV_X_PROPERTY_VALUE},
		.type = C::OBJECT_4242_PERIPHERIAL_X_PROPERTY_VALUE, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED,
				.column = _COL_ID_DV_X_PROPERTY_VALUE, .shown = P::SHOWN_INT, .read = P::READ_KEY,
				.uses = P::USE_BODIES},
			{.name = C::PROPERTY_PROPERTY_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_X_PROPERTY,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_X_PROPERTIES, .references = "dv_x_property"},
			{.name = C::PROPERTY_BUS_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_BUS,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_BUSES, .references = "dv_bus"},
			{.name = C::PROPERTY_DEVICE_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_DEVICE,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_DEVICES, .references = "dv_device"},
			{.name = C::PROPERTY_PORT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_PORT,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_PORTS, .references = "dv_port"},
			{.name = C::PROPERTY_VALUE, .baseType = M::BASE_STRING, .column = _COL_VALUE, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &VALUE},
		}, .policy = &RowWrapper::APPS_AND_BACNET,
		.requiredOneOf = {C::PROPERTY_BUS_IDENTIFIER, C::PROPERTY_DEVICE_IDENTIFIER, C::PROPERTY_PORT_IDENTIFIER},
		.source = __FILE__};
	return table;
}

DvXPropertyValue::DvXPropertyValue():
	RowClass(false)
{
}

DvXPropertyValue::~DvXPropertyValue() = default;

} } } // namespace ZT::TovakWeb::Entity
