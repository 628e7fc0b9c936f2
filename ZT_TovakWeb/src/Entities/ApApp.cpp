//
// ApApp.cpp
//

#include "ZT_TovakWeb/Entities/ApApp.h"

#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Apps::Entity::ApApp;

ApApp::ApApp():
	Row(false)
{
}

ApApp::~ApApp() = default;

const RowDescriptor& ApApp::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{M::BASE_OBJECT, nullptr, {_COL_ID_AP_APP}, nullptr, _COL_NAME,
		C::OBJECT_4242_APPS_APP, nullptr,
		{
			{C::PROPERTY_OBJECT_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_AP_APP, P::SHOWN_INT, P::READ_KEY, P::USE_BODIES,
				nullptr, false},
			{C::PROPERTY_VENDOR_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_VENDOR, P::SHOWN_INT, P::READ_INT_GROUPED, P::USE_ALL,
				nullptr, false},
			{C::PROPERTY_APP_IDENTIFIER, M::BASE_UNSIGNED, _COL_APP_ID, P::SHOWN_INT, P::READ_INT_GROUPED, P::USE_ALL,
				nullptr, false},
			{C::PROPERTY_TYPE, M::BASE_UNSIGNED, _COL_TYPE, P::SHOWN_INT, P::READ_INT_GROUPED, P::USE_ALL, nullptr, false},
			{C::PROPERTY_NAME, M::BASE_STRING, _COL_NAME, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_DESCRIPTION, M::BASE_STRING, _COL_DESCRIPTION, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr,
				false},
		},
		{}, &RowWrapper::APPS_AND_BACNET};
	return table;
}

void ApApp::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

bool ApApp::propertyMapper(Row& row, const std::string& property, const std::string& text)
{
	return RowWrapper::propertyMapper(descriptor(), row, property, text);
}

bool ApApp::parseJSON(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), body, row, __FILE__, &keys);
}

bool ApApp::parseXML(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), body, row, __FILE__, &keys);
}

} } } // namespace ZT::TovakWeb::Entity
