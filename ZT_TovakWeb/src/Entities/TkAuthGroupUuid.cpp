//
// TkAuthGroupUuid.cpp
//

#include "Entities/TkAuthGroupUuid.h"

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstBACnetBaseTypes.h"
#include "WS/ConstMarkupHelper.h"

#include "Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const std::vector<const std::string*> TkAuthGroupUuid::_colNames{
	&Names::ID_TK_AUTH_GROUP_UUID,
	&Names::GROUP_UUID};
const int TkAuthGroupUuid::_COL_ID_TK_AUTH_GROUP_UUID = 0;
const int TkAuthGroupUuid::_COL_GROUP_UUID = 1;

TkAuthGroupUuid::TkAuthGroupUuid(bool isNew):
	RowClass(isNew),
	position(0)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkAuthGroupUuid::~TkAuthGroupUuid() = default;

const std::string& TkAuthGroupUuid::getTableName() const
{
	return Names::TK_AUTH_GROUP_UUID;
}

const std::vector<const std::string*>& TkAuthGroupUuid::getColNames() const
{
	return _colNames;
}

const RowDescriptor& TkAuthGroupUuid::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Every element of an XML body sets the uuid from its value, whatever it is named; the JSON
	// member "$value" wins over "group-uuid"; a single property may be written without a name.
	static const RowDescriptor table{.headType = M::BASE_NONE, .properties = {
			{.name = C::PROPERTY_GROUP_UUID, .baseType = M::BASE_OCTET_STRING, .column = _COL_GROUP_UUID,
				.shown = P::SHOWN_NOT, .read = P::READ_TEXT, .uses = P::USE_JSON | P::USE_MAPPER},
			{.name = ConstBACnetBaseTypes::PARSE_JSON_VALUE, .baseType = M::BASE_OCTET_STRING,
				.column = _COL_GROUP_UUID, .shown = P::SHOWN_NOT, .read = P::READ_TEXT, .uses = P::USE_JSON},
			{.name = "*", .baseType = M::BASE_OCTET_STRING, .column = _COL_GROUP_UUID, .shown = P::SHOWN_NOT,
				.read = P::READ_TEXT, .uses = P::USE_XML},
			{.name = "", .baseType = M::BASE_OCTET_STRING, .column = _COL_GROUP_UUID, .shown = P::SHOWN_NOT,
				.read = P::READ_TEXT, .uses = P::USE_MAPPER},
		}, .policy = &RowWrapper::SETTINGS_AND_LOGS, .source = __FILE__};
	return table;
}

void TkAuthGroupUuid::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string&) const
{
	// One element named by the uuid and valued with it, whatever the path; the list that holds
	// the rows opens and closes itself.
	const PropertyDescriptor text{"", ZT::BACnet::WS::MarkupFactory::BASE_OCTET_STRING, _COL_GROUP_UUID,
		PropertyDescriptor::SHOWN_TEXT, PropertyDescriptor::READ_NOT, 0, nullptr, false};
	const std::string uuid = RowWrapper::shownValue(text, *this);
	PropertyDescriptor element(text);
	element.name = uuid.c_str();
	RowWrapper::markupProperty(element, *this, factory, top);
}

} } } // namespace ZT::TovakWeb::Entity
