//
// ApAppInstance.cpp
//

#include "ZT_TovakWeb/Entities/ApAppInstance.h"

#include "ZT_TovakWeb/Entities/ApAppPropertyInstance.h"

#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Apps::Entity::ApAppInstance;

ApAppInstance::ApAppInstance():
	Row(false)
{
}

ApAppInstance::~ApAppInstance() = default;

const RowDescriptor& ApAppInstance::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{M::BASE_OBJECT, nullptr, {_COL_ID_AP_APP_INSTANCE}, nullptr, _COL_NAME,
		C::OBJECT_4242_APPS_APP_INSTANCE, nullptr,
		{
			{C::PROPERTY_OBJECT_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_AP_APP_INSTANCE, P::SHOWN_INT, P::READ_KEY,
				P::USE_BODIES, nullptr, false},
			{C::PROPERTY_APP_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_AP_APP, P::SHOWN_INT, P::READ_INT_GROUPED,
				P::USE_ALL, C::URL_APPS_APPS, false},
			{C::PROPERTY_CONTROLLER_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_CONTROLLER, P::SHOWN_INT, P::READ_INT_GROUPED,
				P::USE_ALL, C::URL_PERIPHERALS_CONTROLLERS, false},
			{C::PROPERTY_INSTANCE_NR, M::BASE_UNSIGNED, _COL_INSTANCE_NR, P::SHOWN_INT, P::READ_INT_GROUPED,
				P::USE_ALL, nullptr, false},
			{C::PROPERTY_NAME, M::BASE_STRING, _COL_NAME, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_START_AT_STARTUP, M::BASE_UNSIGNED, _COL_START_AT_STARTUP, P::SHOWN_BOOL_DIGIT, P::READ_BOOL_ONE,
				P::USE_ALL, nullptr, false},
			{C::PROPERTY_START_NOW, M::BASE_UNSIGNED, _COL_START_NOW, P::SHOWN_BOOL_DIGIT, P::READ_BOOL_ONE,
				P::USE_ALL, nullptr, false},
			{C::PROPERTY_PROGRAM_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_BN_PROGRAM, P::SHOWN_INT, P::READ_INT_GROUPED_OR_NULL,
				P::USE_ALL, C::URL_BACNET_CONFIGS_OBJECTS, false},
			{C::PROPERTY_SCHEDULER_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_BN_SCHEDULER, P::SHOWN_INT, P::READ_INT_GROUPED_OR_NULL,
				P::USE_ALL, C::URL_BACNET_CONFIGS_OBJECTS, false},
		},
		{}, &RowWrapper::APPS_AND_BACNET,
		{nestedRows<ApAppPropertyInstance, ZT::Apps::Entity::ApAppPropertyInstance, Row>(C::PROPERTY_PROPERTY_INSTANCES,
			false, true, &Row::addPropertyInstance)}};
	return table;
}

void ApAppInstance::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

bool ApAppInstance::propertyMapper(Row& row, const std::string& property, const std::string& text)
{
	return RowWrapper::propertyMapper(descriptor(), row, property, text);
}

bool ApAppInstance::parseJSON(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), body, row, __FILE__, &keys);
}

bool ApAppInstance::parseXML(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), body, row, __FILE__, &keys);
}

bool ApAppInstance::parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), value, row, __FILE__, &keys);
}

bool ApAppInstance::parseXML(Poco::XML::NodeIterator& it, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), it, row, __FILE__, &keys);
}

} } } // namespace ZT::TovakWeb::Entity
