//
// ApAppPropertyInstance.cpp
//

#include "Entities/ApAppPropertyInstance.h"

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/ConstMarkupHelper.h"

#include "ZT_BACnet/BACnetDataType.h"
#include "ZT_BACnet/ValueContainer.h"

#include "Poco/RemotingNG/JSONRPC/JSONParser.h"

#include <limits>
#include <sstream>

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Apps::Entity::ApAppPropertyInstance;
using ZT::TovakWeb::BACnetWS::BaseHandlerHelper;
using ZT::TovakWeb::BACnetWS::Database;
using Poco::RemotingNG::JSONRPC::JSValue;
using ZT::BACnet::WS::MarkupFactory;

namespace
{
	const int ERROR_VALUE_NOT_READABLE = 41;
	const int DATATYPE_TREND_LOG_LAST_UPLOADED = 3513;

	/// The value through the codec of its parameter's data type, or hidden when the parameter is secret.
	void markupValue(const PropertyDescriptor& property, const ZT::Utility::Data::Entity& row, MarkupFactory& factory,
		bool top)
	{
		const int parameter = static_cast<const Row&>(row).getIdApAppProperty();
		if (Database::isSecretAppProperty(parameter))
		{
			factory.markup(property.baseType, property.name, std::string(), true, false, BACNET_DT_NULL, top, std::string(),
				ERROR_VALUE_NOT_READABLE);
			return;
		}
		const Poco::Nullable<std::string> stored = row.getNullableVar<std::string>(property.column);
		if (stored.isNull())
		{
			RowWrapper::markupNull(property, factory, top);
			return;
		}
		std::string text = stored.value();
		BaseHandlerHelper::decodeValue(factory, text, Database::getBACnetDataTypeFromAppPropertyID(parameter),
			Database::getStructureFromAppPropertyID(parameter), top);
	}

	void storeValue(const PropertyDescriptor&, ZT::Utility::Data::Entity& row, const std::string& text,
		const JSValue* member)
	{
		ApAppPropertyInstance::setTypedValue(static_cast<Row&>(row), text, member);
	}

	const PropertyHook VALUE{markupValue, storeValue, true};

	/// The check of a value of a primitive data type, as a column of that kind is checked.
	PropertyDescriptor primitiveCheck(int dataType)
	{
		using P = PropertyDescriptor;
		P check{.name = ConstMarkupHelper::PROPERTY_VALUE, .baseType = MarkupFactory::BASE_STRING, .column = -1,
			.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = 0};
		switch (dataType)
		{
		case BACNET_DT_BOOLEAN:
			check.kind = P::KIND_BOOLEAN;
			break;
		case BACNET_DT_UNSIGNED:
			check.kind = P::KIND_INTEGER;
			check.minimum = 0;
			check.maximum = std::numeric_limits<Poco::UInt32>::max();
			break;
		case BACNET_DT_SIGNED:
			check.kind = P::KIND_INTEGER;
			check.minimum = std::numeric_limits<Poco::Int32>::min();
			check.maximum = std::numeric_limits<Poco::Int32>::max();
			break;
		case BACNET_DT_REAL:
			check.kind = P::KIND_REAL;
			check.minimum = -std::numeric_limits<float>::max();
			check.maximum = std::numeric_limits<float>::max();
			break;
		case BACNET_DT_DOUBLE:
			check.kind = P::KIND_REAL;
			break;
		default:
			break;
		}
		return check;
	}

	/// Refuses a value that its parameter's primitive data type cannot hold: a single value, or each
	/// element of a list (the members of a JSON object or list, or the pieces of a text between "|").
	void checkPrimitive(int dataType, int structure, const std::string& text, const JSValue* member)
	{
		const PropertyDescriptor check = primitiveCheck(dataType);
		if (check.kind == PropertyDescriptor::KIND_AS_READ)
		{
			if (structure < 1 && member && !member->isScalar())
				throw Poco::InvalidArgumentException("value: no value");
			return;
		}
		if (structure < 1)
		{
			RowWrapper::checkedValue(check, text, member);
			return;
		}
		JSValue::Ptr parsed;
		if (!member)
		{
			// A list's text is JSON (the encoder refuses any other).
			try
			{
				std::istringstream in(text);
				Poco::RemotingNG::JSONRPC::JSONParser parser(in);
				parsed = parser.parse();
			}
			catch (const Poco::Exception&)
			{
				return;
			}
			member = parsed.get();
		}
		if (member && !member->isScalar())
		{
			for (std::size_t i = 0; i <= member->size(); ++i)
			{
				const JSValue::Ptr& element = member->isArray() ? member->element(i) : member->get(std::to_string(i));
				if (!element.isNull())
					RowWrapper::checkedValue(check, element->getText(), element.get());
			}
			return;
		}
		std::string::size_type start = 0;
		while (!text.empty())
		{
			const std::string::size_type end = text.find('|', start);
			RowWrapper::checkedValue(check, text.substr(start, end == std::string::npos ? std::string::npos : end - start));
			if (end == std::string::npos)
				break;
			start = end + 1;
		}
	}
}

ApAppPropertyInstance::ApAppPropertyInstance():
	RowClass(false)
{
}

ApAppPropertyInstance::~ApAppPropertyInstance() = default;

const RowDescriptor& ApAppPropertyInstance::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_AP_APP_PROPERTY_INSTANCE},
		.type = C::OBJECT_4242_APPS_APP_PROPERTY_INSTANCE, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED,
				.column = _COL_ID_AP_APP_PROPERTY_INSTANCE, .shown = P::SHOWN_INT, .read = P::READ_KEY,
				.uses = P::USE_BODIES},
			{.name = C::PROPERTY_APP_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_AP_APP_INSTANCE,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL, .link = C::URL_APPS_INSTANCES},
			{.name = C::PROPERTY_PROPERTY_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_AP_APP_PROPERTY,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL,
				.link = C::URL_APPS_PROPERTIES},
			{.name = C::PROPERTY_VALUE, .baseType = M::BASE_STRING, .column = _COL_VALUE, .shown = P::SHOWN_TEXT,
				.read = P::READ_NOT, .uses = P::USE_ALL | P::USE_XML_LAST, .hook = &VALUE},
		}, .policy = &RowWrapper::APPS_AND_BACNET, .source = __FILE__};
	return table;
}

void ApAppPropertyInstance::setTypedValue(Row& row, const std::string& text, const JSValue* member)
{
	const int parameter = row.getIdApAppProperty();
	const int dataType = Database::getBACnetDataTypeFromAppPropertyID(parameter);
	const int structure = Database::getStructureFromAppPropertyID(parameter);
	// A value that does not fit its parameter's type is refused before it replaces the stored one.
	checkPrimitive(dataType, structure, text, member);
	if (!BaseHandlerHelper::isDataTypeImplemented(dataType) && structure < 1)
	{
		row.setValue(BaseHandlerHelper::encodePrimitiveValue(text, member));
		return;
	}
	// A list of last uploads is merged with the one stored, so that its entries keep their order.
	const std::string stored = dataType == DATATYPE_TREND_LOG_LAST_UPLOADED
		? Database::getValueFromAppPropertyInstanceID(std::to_string(row.getPK())) : std::string();
	row.setValue(BaseHandlerHelper::encodeComplexValue(text, member, dataType, structure, stored));
}

} } } // namespace ZT::TovakWeb::Entity
