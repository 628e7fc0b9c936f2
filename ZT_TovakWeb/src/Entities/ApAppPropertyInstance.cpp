//
// ApAppPropertyInstance.cpp
//

#include "ZT_TovakWeb/Entities/ApAppPropertyInstance.h"

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"
#include "../WS/WebLog.h"

#include "ZT_BACnet/ValueContainer.h"
#include "ZT_Utility/Message2.h"

#include "Poco/RemotingNG/JSONRPC/JSONParser.h"


#include <sstream>

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Apps::Entity::ApAppPropertyInstance;
using ZT::TovakWeb::BACnetWS::BaseHandlerHelper;
using ZT::TovakWeb::BACnetWS::Database;
using Poco::RemotingNG::JSONRPC::JSValue;

namespace
{
	const int DEF_BODY_NOT_PARSED = 3042;
	const int ERROR_VALUE_NOT_READABLE = 41;
	const int DATATYPE_TREND_LOG_LAST_UPLOADED = 3513;

	void logNotParsed(int line)
	{
		writeLog(ZT::Utility::Message2(DEF_BODY_NOT_PARSED, std::string(__FILE__), std::to_string(line)));
	}

	JSValue::Ptr parseTree(const std::string& text)
	{
		std::istringstream in(text);
		Poco::RemotingNG::JSONRPC::JSONParser parser(in);
		JSValue::Ptr tree = parser.parse();
		if (tree.isNull())
			throw Poco::SyntaxException("no JSON value");
		return tree;
	}
}

ApAppPropertyInstance::ApAppPropertyInstance():
	Row(false)
{
}

ApAppPropertyInstance::~ApAppPropertyInstance() = default;

const RowDescriptor& ApAppPropertyInstance::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{M::BASE_OBJECT, nullptr, {_COL_ID_AP_APP_PROPERTY_INSTANCE}, nullptr, -1,
		C::OBJECT_4242_APPS_APP_PROPERTY_INSTANCE, nullptr,
		{
			{C::PROPERTY_OBJECT_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_AP_APP_PROPERTY_INSTANCE, P::SHOWN_INT, P::READ_KEY,
				P::USE_BODIES, nullptr, false},
			{C::PROPERTY_APP_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_AP_APP_INSTANCE, P::SHOWN_INT, P::READ_INT_GROUPED,
				P::USE_ALL, C::URL_APPS_INSTANCES, false},
			{C::PROPERTY_PROPERTY_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_AP_APP_PROPERTY, P::SHOWN_INT, P::READ_INT_GROUPED,
				P::USE_ALL, C::URL_APPS_PROPERTIES, false},
			{C::PROPERTY_VALUE, M::BASE_STRING, _COL_VALUE, P::SHOWN_NOT, P::READ_NOT, 0, nullptr, false},
		},
		{}, &RowWrapper::APPS_AND_BACNET};
	return table;
}

void ApAppPropertyInstance::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	using M = ZT::BACnet::WS::MarkupFactory;
	const RowDescriptor& table = descriptor();
	if (path.empty())
		RowWrapper::markupHead(table, *this, factory, top);
	for (const PropertyDescriptor& property : table.properties)
	{
		if (property.shown != PropertyDescriptor::SHOWN_NOT && (path.empty() || path == property.name))
			RowWrapper::markupProperty(property, *this, factory, !path.empty(), table.policy);
	}
	const bool valueOnly = path == ConstMarkupHelper::PROPERTY_VALUE;
	if (path.empty() || valueOnly)
	{
		const Poco::Nullable<std::string> stored = getNullableVar<std::string>(_COL_VALUE);
		const int parameter = getIdApAppProperty();
		if (Database::isSecretAppProperty(parameter))
			factory.markup(M::BASE_STRING, ConstMarkupHelper::PROPERTY_VALUE, std::string(), true, false, BACNET_DT_NULL,
				valueOnly, std::string(), ERROR_VALUE_NOT_READABLE);
		else if (stored.isNull())
			factory.markup(M::BASE_NULL, ConstMarkupHelper::PROPERTY_VALUE, std::string(), true, false, BACNET_DT_NULL,
				valueOnly);
		else
		{
			std::string text = stored.value();
			BaseHandlerHelper::decodeValue(factory, text, Database::getBACnetDataTypeFromAppPropertyID(parameter),
				Database::getStructureFromAppPropertyID(parameter), valueOnly);
		}
	}
	factory.closeOpenMarkup();
}

void ApAppPropertyInstance::setTypedValue(Row& row, const std::string* text, const JSValue::Ptr& tree)
{
	const int parameter = row.getIdApAppProperty();
	const int dataType = Database::getBACnetDataTypeFromAppPropertyID(parameter);
	const int structure = Database::getStructureFromAppPropertyID(parameter);
	if (!BaseHandlerHelper::isDataTypeImplemented(dataType) && structure < 1)
	{
		row.setValue(BaseHandlerHelper::encodePrimitiveValue(text ? *text : tree->getText()));
		return;
	}
	// A list of last uploads is merged with the one stored, so that entries keep their order.
	const std::string stored = dataType == DATATYPE_TREND_LOG_LAST_UPLOADED
		? Database::getValueFromAppPropertyInstanceID(std::to_string(row.getPK())) : std::string();
	const JSValue::Ptr value = text ? parseTree(*text) : tree;
	row.setValue(BaseHandlerHelper::encodeComplexValue(value, dataType, structure, stored));
}

bool ApAppPropertyInstance::propertyMapper(Row& row, const std::string& property, const std::string& text)
{
	if (property != ConstMarkupHelper::PROPERTY_VALUE)
		return RowWrapper::propertyMapper(descriptor(), row, property, text);
	try
	{
		setTypedValue(row, &text, JSValue::Ptr());
		return true;
	}
	catch (...)
	{
		return false;
	}
}

bool ApAppPropertyInstance::parseJSON(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	if (!RowWrapper::parseJSON(descriptor(), body, row, __FILE__, &keys))
		return false;
	try
	{
		const JSValue::Ptr root = parseTree(body);
		if (root->isObject() && root->has(ConstMarkupHelper::PROPERTY_VALUE))
			setTypedValue(row, nullptr, root->get(ConstMarkupHelper::PROPERTY_VALUE));
		return true;
	}
	catch (...)
	{
		logNotParsed(__LINE__);
		return false;
	}
}

bool ApAppPropertyInstance::parseXML(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	if (!RowWrapper::parseXML(descriptor(), body, row, __FILE__, &keys))
		return false;
	try
	{
		bool found = false;
		std::string value;
		RowWrapper::forEachXMLProperty(body, [&](const std::string& name, const std::string& text)
		{
			if (name != ConstMarkupHelper::PROPERTY_VALUE)
				return;
			value = text;
			found = true;
		});
		if (found)
		{
			BaseHandlerHelper::decodeEscapingXML(value);
			setTypedValue(row, &value, JSValue::Ptr());
		}
		return true;
	}
	catch (...)
	{
		logNotParsed(__LINE__);
		return false;
	}
}

} } } // namespace ZT::TovakWeb::Entity
