//
// DvXProperty.cpp
//

#include "ZT_TovakWeb/Entities/DvXProperty.h"

#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvXProperty;

const RowDescriptor& DvXProperty::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{M::BASE_COMPOSITION, nullptr, {_COL_ID_DV_X_PROPERTY}, nullptr, _COL_NAME,
		C::OBJECT_4242_PERIPHERIAL_X_PROPERTY, nullptr,
		{
			{C::PROPERTY_OBJECT_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_X_PROPERTY, P::SHOWN_INT, P::READ_NOT, 0, nullptr, false},
			{C::PROPERTY_PARENT_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_PARENT_PROPERTY, P::SHOWN_INT, P::READ_NOT, 0, nullptr, false},
			{C::PROPERTY_TABLE_IDENTIFIER, M::BASE_STRING, _COL_ID_TABLE, P::SHOWN_TEXT, P::READ_NOT, 0, nullptr, false},
			{C::PROPERTY_SORT, M::BASE_UNSIGNED, _COL_SORT, P::SHOWN_INT, P::READ_NOT, 0, nullptr, false},
			{C::PROPERTY_DATATYPE_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_BN_DATATYPE, P::SHOWN_INT, P::READ_NOT, 0, nullptr, false},
			{C::PROPERTY_DATATYPE_NAME, M::BASE_STRING, _COL_DATATYPE_NAME, P::SHOWN_TEXT, P::READ_NOT, 0, nullptr, false},
			{C::PROPERTY_APP_TAG_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_BN_APP_TAG, P::SHOWN_INT, P::READ_NOT, 0, nullptr, false},
			{C::PROPERTY_STRUCTURE, M::BASE_UNSIGNED, _COL_STRUCTURE, P::SHOWN_INT, P::READ_NOT, 0, nullptr, false},
			{C::PROPERTY_NAME, M::BASE_STRING, _COL_NAME, P::SHOWN_TEXT, P::READ_NOT, 0, nullptr, false},
			{C::PROPERTY_TOOLTIP, M::BASE_STRING, _COL_TOOLTIP, P::SHOWN_TEXT, P::READ_NOT, 0, nullptr, false},
			{C::PROPERTY_DEFAULT_VALUE, M::BASE_STRING, _COL_DEFAULT_VALUE, P::SHOWN_TEXT, P::READ_NOT, 0, nullptr, false},
			{C::PROPERTY_ENG_UNIT_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_BN_ENG_UNIT, P::SHOWN_INT, P::READ_NOT, 0, nullptr, false},
			{C::PROPERTY_ENG_UNIT_NAME, M::BASE_STRING, _COL_ENG_UNIT_NAME, P::SHOWN_TEXT, P::READ_NOT, 0, nullptr, false},
			{C::PROPERTY_INTERNAL_USE_ONLY, M::BASE_UNSIGNED, _COL_INTERNAL_USE_ONLY, P::SHOWN_INT, P::READ_NOT, 0, nullptr, false},
		},
		{},
		&RowWrapper::APPS_AND_BACNET,
		{}};
	return table;
}

DvXProperty::DvXProperty():
	Row(false)
{
}

DvXProperty::~DvXProperty() = default;

void DvXProperty::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

bool DvXProperty::propertyMapper(Row&, const std::string&, const std::string&)
{
	return false;
}

bool DvXProperty::parseJSON(const std::string&, Row&)
{
	return false;
}

bool DvXProperty::parseXML(const std::string&, Row&)
{
	return false;
}

} } } // namespace ZT::TovakWeb::Entity
