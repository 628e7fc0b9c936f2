//
// RowWrapper.cpp
//

#include "ZT_TovakWeb/Entities/RowWrapper.h"

#include "ZT_TovakWeb/WS/ConstBACnetBaseTypes.h"
#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"
#include "ZT_TovakWeb/WS/CredentialHash.h"
#include "../WS/WebLog.h"

#include "Poco/RemotingNG/JSONRPC/JSONParser.h"
#include "Poco/RemotingNG/JSONRPC/JSValue.h"
#include "ZT_Utility/ConvertIt.h"
#include "ZT_Utility/Message2.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/NamedNodeMap.h>
#include <Poco/DOM/Node.h>
#include <Poco/DOM/NodeFilter.h>
#include <Poco/DOM/NodeIterator.h>
#include <Poco/Exception.h>
#include <Poco/NumberParser.h>
#include <Poco/SAX/InputSource.h>

#include <sstream>

namespace ZT {
namespace TovakWeb {
namespace Entity {

using ZT::BACnet::WS::MarkupFactory;
using ZT::Utility::Data::Entity;

namespace
{
	const int DEF_BODY_NOT_PARSED = 3042;
	const int ERROR_VALUE_NOT_READABLE = 41;

	template <typename T>
	T columnAs(const Entity& row, int column)
	{
		const Poco::Nullable<T> value = row.getNullableVar<T>(column);
		if (value.isNull())
			throw Poco::InvalidAccessException("Can not convert empty value.");
		return value.value();
	}

	/// An unsigned 64-bit column: SQLite hands back a signed 64-bit number, whose bits are the value.
	Poco::UInt64 columnAsUnsigned64(const Entity& row, int column)
	{
		const Poco::Dynamic::Var& value = row.vars.at(static_cast<std::size_t>(column));
		if (value.isEmpty())
			throw Poco::InvalidAccessException("Can not convert empty value.");
		if (value.type() == typeid(Poco::Int64))
			return static_cast<Poco::UInt64>(value.extract<Poco::Int64>());
		if (value.type() == typeid(int))
			return static_cast<Poco::UInt64>(static_cast<Poco::Int64>(value.extract<int>()));
		return value.convert<Poco::UInt64>();
	}

	bool columnIsNull(const PropertyDescriptor& property, const Entity& row)
	{
		return property.column >= 0 && row.vars.at(static_cast<std::size_t>(property.column)).isEmpty();
	}

	std::string keyName(const RowDescriptor& table, const Entity& row)
	{
		std::string name;
		for (const int column : table.nameColumns)
		{
			if (!name.empty())
				name += ",";
			name += std::to_string(columnAs<int>(row, column));
		}
		return name;
	}

	void writeHead(const RowDescriptor& table, const Entity& row, MarkupFactory& factory, bool top)
	{
		const bool metadata = !factory._metadataCategories.empty();
		const std::string name = table.headName ? std::string(table.headName) : keyName(table, row);
		std::string displayName;
		std::string type;
		if (metadata)
		{
			if (table.displayName)
				displayName = table.displayName;
			else if (table.displayNameColumn >= 0)
			{
				const Poco::Nullable<std::string> shown = row.getNullableVar<std::string>(table.displayNameColumn);
				if (shown.isNull() && !table.policy->nullColumnShownAsNull)
					throw Poco::InvalidAccessException("Can not convert empty value.");
				displayName = shown.isNull() ? std::string() : shown.value();
			}
			if (table.type)
				type = table.type;
		}
		factory.markup(table.headType, name, false, false, BACNET_DT_NULL, top, std::string(), 0,
			std::string(), displayName, type);
	}
}

const FamilyPolicy RowWrapper::SETTINGS_AND_LOGS{true, false, false, false};
const FamilyPolicy RowWrapper::APPS_AND_BACNET{false, true, false, false};
const FamilyPolicy RowWrapper::PLAIN_RECORDS{false, false, true, true};

std::string RowWrapper::shownValue(const PropertyDescriptor& property, const Entity& row)
{
	switch (property.shown)
	{
	case PropertyDescriptor::SHOWN_TEXT:
		return columnAs<std::string>(row, property.column);
	case PropertyDescriptor::SHOWN_BOOL_WORD:
		return columnAs<bool>(row, property.column) ? "true" : "false";
	case PropertyDescriptor::SHOWN_BOOL_DIGIT:
		return columnAs<bool>(row, property.column) ? "1" : "0";
	case PropertyDescriptor::SHOWN_UNSIGNED:
		return std::to_string(columnAs<Poco::UInt32>(row, property.column));
	case PropertyDescriptor::SHOWN_UNSIGNED_64:
		return std::to_string(columnAsUnsigned64(row, property.column));
	case PropertyDescriptor::SHOWN_INT:
		return std::to_string(columnAs<int>(row, property.column));
	case PropertyDescriptor::SHOWN_FALSE:
		return "false";
	default:
		return std::string();
	}
}

void RowWrapper::markupHead(const RowDescriptor& table, const Entity& row, MarkupFactory& factory, bool top)
{
	writeHead(table, row, factory, top);
}

void RowWrapper::markupProperty(const PropertyDescriptor& property, const Entity& row, MarkupFactory& factory, bool top,
	const FamilyPolicy* policy)
{
	if (policy && policy->nullColumnShownAsNull && property.shown != PropertyDescriptor::SHOWN_FALSE
			&& property.shown != PropertyDescriptor::SHOWN_HIDDEN && columnIsNull(property, row))
	{
		factory.markup(MarkupFactory::BASE_NULL, property.name, std::string(), true, false, BACNET_DT_NULL, top);
		return;
	}
	const std::string value = shownValue(property, row);
	std::string comment;
	if (property.link && !factory._metadataCategories.empty())
		comment = std::string(ConstMarkupHelper::OTHER_LINK) + property.link + value;
	const int error = property.shown == PropertyDescriptor::SHOWN_HIDDEN ? ERROR_VALUE_NOT_READABLE : 0;
	factory.markup(property.baseType, property.name, value, true, false, BACNET_DT_NULL, top, comment, error);
}

void RowWrapper::markup(const RowDescriptor& table, const Entity& row, MarkupFactory& factory, bool top,
	const std::string& path)
{
	if (path.empty() && table.headType != MarkupFactory::BASE_NONE)
		writeHead(table, row, factory, top);
	for (const PropertyDescriptor& property : table.properties)
	{
		if (property.nested || property.shown == PropertyDescriptor::SHOWN_NOT)
			continue;
		if (path.empty() || path == property.name)
			markupProperty(property, row, factory, !path.empty(), table.policy);
	}
	if (table.nestedName)
	{
		if (!path.empty() && path != table.nestedName)
		{
			factory.closeOpenMarkup();
			return;
		}
		factory.markup(MarkupFactory::BASE_COMPOSITION, table.nestedName, false, false, BACNET_DT_NULL, false);
		for (const PropertyDescriptor& property : table.properties)
		{
			if (property.nested)
				markupProperty(property, row, factory, false, table.policy);
		}
		factory.closeOpenMarkup();
	}
	factory.closeOpenMarkup();
}

bool RowWrapper::store(const PropertyDescriptor& property, Entity& row, const std::string& text, Keys* keys)
{
	switch (property.read)
	{
	case PropertyDescriptor::READ_KEY:
	{
		const int clientKey = ZT::Utility::ConvertIt::getInt(text, nullptr);
		if (clientKey >= 1)
			row.setPK(clientKey, true);
		if (keys)
			keys->push_back({clientKey, clientKey >= 1 ? clientKey : row.getPK()});
		return clientKey < 1;
	}
	case PropertyDescriptor::READ_UNSIGNED_64_GROUPED:
		row.setVar(property.column, static_cast<Poco::UInt64>(Poco::NumberParser::parseUnsigned64(text, ',')), true);
		break;
	case PropertyDescriptor::READ_INT_LENIENT:
		row.setVar(property.column, ZT::Utility::ConvertIt::getInt(text, nullptr), true);
		break;
	case PropertyDescriptor::READ_TEXT:
		row.setVar(property.column, text, true);
		break;
	case PropertyDescriptor::READ_BOOL_TRUE_OR_ONE:
		row.setVar(property.column, text == "true" || text == "1", true);
		break;
	case PropertyDescriptor::READ_BOOL_ONE:
		row.setVar(property.column, text == "1", true);
		break;
	case PropertyDescriptor::READ_UNSIGNED_GROUPED:
		row.setVar(property.column, static_cast<Poco::UInt32>(Poco::NumberParser::parse(text, ',')), true);
		break;
	case PropertyDescriptor::READ_INT_GROUPED:
		row.setVar(property.column, Poco::NumberParser::parse(text, ','), true);
		break;
	case PropertyDescriptor::READ_NULLABLE_INT_GROUPED:
		row.setNullableVar<int>(property.column, text.empty() ? Poco::Nullable<int>()
			: Poco::Nullable<int>(Poco::NumberParser::parse(text, ',')));
		break;
	case PropertyDescriptor::READ_SECRET:
		row.setVar(property.column, CredentialHash::make(text), true);
		break;
	default:
		throw Poco::InvalidAccessException("property is not writable", property.name);
	}
	return false;
}

bool RowWrapper::parseJSON(const RowDescriptor& table, const std::string& body, Entity& row, const char* file,
	Keys* keys)
{
	using Poco::RemotingNG::JSONRPC::JSONParser;
	using Poco::RemotingNG::JSONRPC::JSValue;
	try
	{
		std::istringstream in(body);
		JSONParser parser(in);
		const JSValue::Ptr root = parser.parse();
		if (root.isNull())
			throw Poco::NullPointerException("no JSON root");
		if (root->isNull())
		{
			if (table.policy->nullRootReadsNothing)
				return true;
			throw Poco::InvalidArgumentException("a null JSON body");
		}
		if (table.policy->nonObjectRootRefused && !root->isObject())
			throw Poco::InvalidArgumentException("a JSON body that is no object");
		bool newRow = false;
		const auto read = [&](const PropertyDescriptor& property)
		{
			if ((property.uses & PropertyDescriptor::USE_JSON) == 0)
				return;
			if (!root->has(property.name))
			{
				if (table.policy->everyMemberRequired)
					throw Poco::NotFoundException("a body without", property.name);
				return;
			}
			if ((property.uses & PropertyDescriptor::USE_NEW_ROW_ONLY) != 0 && !newRow)
				return;
			const JSValue::Ptr& member = root->get(property.name);
			if (member.isNull())
				throw Poco::NullPointerException(property.name);
			newRow = store(property, row, member->getText(), keys) || newRow;
		};
		if (table.jsonOrder.empty())
		{
			for (const PropertyDescriptor& property : table.properties)
				read(property);
		}
		else
		{
			for (const char* name : table.jsonOrder)
			{
				for (const PropertyDescriptor& property : table.properties)
				{
					if (std::string(property.name) == name)
						read(property);
				}
			}
		}
		return true;
	}
	catch (...)
	{
		logNotParsed(file, __LINE__);
		return false;
	}
}

bool RowWrapper::parseXML(const RowDescriptor& table, const std::string& body, Entity& row, const char* file,
	Keys* keys)
{
	try
	{
		bool newRow = false;
		std::vector<bool> taken(table.properties.size(), false);
		forEachXMLProperty(body, [&](const std::string& name, const std::string& value)
		{
			for (std::size_t i = 0; i < table.properties.size(); ++i)
			{
				const PropertyDescriptor& property = table.properties[i];
				if ((property.uses & PropertyDescriptor::USE_XML) == 0
						|| (name != property.name && std::string(property.name) != "*"))
					continue;
				if ((property.uses & PropertyDescriptor::USE_NEW_ROW_ONLY) != 0 && !newRow)
					continue;
				newRow = store(property, row, value, keys) || newRow;
				taken[i] = true;
			}
		});
		if (table.policy->everyMemberRequired)
		{
			for (std::size_t i = 0; i < table.properties.size(); ++i)
			{
				if ((table.properties[i].uses & PropertyDescriptor::USE_XML) != 0 && !taken[i])
					throw Poco::NotFoundException("a body without", table.properties[i].name);
			}
		}
		return true;
	}
	catch (...)
	{
		logNotParsed(file, __LINE__);
		return false;
	}
}

void RowWrapper::forEachXMLProperty(const std::string& body,
	const std::function<void(const std::string&, const std::string&)>& each)
{
	Poco::XML::DOMParser parser;
	// A request body has no use for a document type: no entity of one is expanded.
	parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
	parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
	std::istringstream in(body);
	Poco::XML::InputSource source(in);
	Poco::AutoPtr<Poco::XML::Document> document = parser.parse(&source);
	Poco::XML::NodeIterator nodes(document.get(), Poco::XML::NodeFilter::SHOW_ALL);
	for (Poco::XML::Node* node = nodes.nextNode(); node; node = nodes.nextNode())
	{
		if (node->nodeName() == ConstBACnetBaseTypes::PARSE_XML_DOCUMENT || !node->hasAttributes())
			continue;
		const Poco::AutoPtr<Poco::XML::NamedNodeMap> attributes = node->attributes();
		std::string name;
		std::string value;
		for (unsigned long i = 0; i < attributes->length(); ++i)
		{
			const Poco::XML::Node* attribute = attributes->item(i);
			if (attribute->nodeName() == ConstBACnetBaseTypes::PARSE_XML_NAME)
				name = attribute->nodeValue();
			else if (attribute->nodeName() == ConstBACnetBaseTypes::PARSE_XML_VALUE)
				value = attribute->nodeValue();
		}
		each(name, value);
	}
}

bool RowWrapper::propertyMapper(const RowDescriptor& table, Entity& row, const std::string& property,
	const std::string& text)
{
	try
	{
		for (const PropertyDescriptor& descriptor : table.properties)
		{
			if ((descriptor.uses & PropertyDescriptor::USE_MAPPER) != 0 && property == descriptor.name)
			{
				store(descriptor, row, text, nullptr);
				return true;
			}
		}
		return false;
	}
	catch (...)
	{
		return false;
	}
}

void RowWrapper::logNotParsed(const char* file, int line)
{
	writeLog(ZT::Utility::Message2(DEF_BODY_NOT_PARSED, std::string(file), std::to_string(line)));
}

} } } // namespace ZT::TovakWeb::Entity
