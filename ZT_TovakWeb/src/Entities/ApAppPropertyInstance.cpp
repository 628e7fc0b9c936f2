//
// ApAppPropertyInstance.cpp
//

#include "Entities/ApAppPropertyInstance.h"

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/ConstBACnetBaseTypes.h"
#include "WS/ConfigValue.h"
#include "WS/ConstMarkupHelper.h"

#include "ZT_BACnet/BACnetDataType.h"
#include "ZT_BACnet/StoredValueCheck.h"
#include "ZT_BACnet/ValueContainer.h"
#include "ZT_BACnetApps/Vendor4242/TrendLogPusher/TrendLogDelivery.h"
#include "ZT_Utility/ConvertIt.h"

#include "Poco/RemotingNG/JSONRPC/JSONParser.h"

#include <cmath>
#include <limits>
#include <regex>
#include <sstream>
#include <vector>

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
	PropertyDescriptor primitiveCheck(int dataType, int tag)
	{
		using P = PropertyDescriptor;
		P check{.name = ConstMarkupHelper::PROPERTY_VALUE, .baseType = MarkupFactory::BASE_STRING, .column = -1,
			.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = 0};
		// An enumerated value, of whichever enumeration, is an unsigned number.
		if (tag == BACNET_APPLICATION_TAG_ENUMERATED)
			dataType = BACNET_DT_UNSIGNED;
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
			// The largest double that still rounds to a finite float, so that the texts of the largest REAL pass.
			check.maximum = std::nextafter(ZT::Utility::ConvertIt::BEYOND_SINGLE, 0.0);
			check.minimum = -check.maximum;
			break;
		case BACNET_DT_DOUBLE:
			check.kind = P::KIND_REAL;
			break;
		default:
			break;
		}
		return check;
	}

	/// The value of a text that is JSON; null when it is none.
	JSValue::Ptr parsedJSON(const std::string& text)
	{
		try
		{
			std::istringstream in(text);
			Poco::RemotingNG::JSONRPC::JSONParser parser(in);
			return parser.parse();
		}
		catch (const Poco::Exception&)
		{
			return JSValue::Ptr();
		}
	}

	/// Refuses a value that its parameter's primitive data type cannot hold: a single value, or each
	/// element of a list (the members of a JSON object or list, or the pieces of a text between "|").
	/// The application tag of the parameter's values: the catalogue's, or a primitive data type's own.
	int tagOf(int parameter, int dataType)
	{
		const int tag = Database::getAppTagFromAppPropertyID(parameter);
		if (tag <= 0 && dataType > 0 && dataType <= static_cast<int>(BACNET_APPLICATION_TAG_OBJECT_ID))
			return dataType;
		return tag;
	}

	void checkPrimitive(int dataType, int tag, int structure, const std::string& text, const JSValue* member)
	{
		const PropertyDescriptor check = primitiveCheck(dataType, tag);
		if (check.kind == PropertyDescriptor::KIND_AS_READ)
		{
			if (structure < 1 && member && (member->isNull() || !member->isScalar()))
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
			parsed = parsedJSON(text);
			if (parsed.isNull())
				return;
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

	/// Refuses a date and time that is not written as one ("2024-06-01T00:00:00", a zone after it): the codec
	/// takes any other text as the epoch, and the app would start from there. A null clears the value.
	void checkDateTimes(int structure, const std::string& text, const JSValue* member)
	{
		static const std::regex form(R"(\s*\d{1,4}-\d{1,2}-\d{1,2}T\d{1,2}:\d{1,2}:\d{1,2}([.,]\d*)?\s*(Z|[+-]\d{1,2}(:?\d{2})?)?\s*)");
		JSValue::Ptr parsed;
		if (!member)
		{
			parsed = parsedJSON(text);
			if (parsed.isNull())
				throw Poco::InvalidArgumentException("value: no JSON value");
			member = parsed.get();
		}
		const auto check = [](const JSValue& node)
		{
			const JSValue* value = &node;
			if (node.isObject() && node.has(ConstBACnetBaseTypes::PARSE_JSON_VALUE))
				value = node.get(ConstBACnetBaseTypes::PARSE_JSON_VALUE).get();
			if (!value->isNull() && (!value->isScalar() || !std::regex_match(value->getText(), form)))
				throw Poco::InvalidArgumentException("value: no date and time (year-month-dayThour:minute:second)");
		};
		if (structure < 1)
		{
			check(*member);
			return;
		}
		if (member->isArray())
		{
			for (std::size_t i = 0; i < member->size(); ++i)
				check(*member->element(i));
		}
		else if (member->isObject())
		{
			for (std::size_t i = 0; i <= member->size(); ++i)
			{
				if (member->has(std::to_string(i)))
					check(*member->get(std::to_string(i)));
			}
		}
	}

	/// The app parameters whose text the trend-log pusher sends on one line, by their place in the catalogue:
	/// of the FTP layout (app 500) the site name and the file tag of its document, the server, user, password
	/// and directory of its FTP control connection; of the hub layout (app 504) the connection string the hub
	/// client splits and its site. No line takes a control character (C0, DEL, C1) or a Unicode line break.
	enum TextKind
	{
		LINE,     ///< A text on one line.
		SERVER,   ///< The FTP server: a host with an optional port, or a hub's connection string.
		HUB,      ///< A hub's connection string.
	};
	struct FtpText
	{
		const char* place;
		TextKind kind;
	};
	const FtpText FTP_TEXTS[] = {
		{"4242:500:3", LINE},
		{"4242:500:4", LINE},
		{"4242:500:15", SERVER},
		{"4242:500:16", LINE},
		{"4242:500:17", LINE},
		{"4242:500:18", LINE},
		{"4242:504:5", HUB},
		{"4242:504:6", LINE},
	};

	/// Refuses a stored text that the app could not use as it reads it at run time: by the parameter's data
	/// type and application tag, and an FTP text by what the FTP client can send.
	void checkAsTheAppReads(int parameter, int dataType, const std::string& stored)
	{
		// A value of no catalogue parameter is read by no app.
		if (dataType < 0)
			return;
		// A catalogue row that leaves the tag of a primitive data type unset means that type's own tag.
		const int tag = tagOf(parameter, dataType);
		ZT::BACnet::ValueContainer read;
		if (!read.setText(static_cast<BACnetDataType>(dataType), static_cast<BACNET_APPLICATION_TAG>(tag), stored, true))
			throw Poco::InvalidArgumentException("value: not a value of the parameter's data type");
		// An enumerated value is a member of its enumeration where the catalogue lists them.
		if (tag == BACNET_APPLICATION_TAG_ENUMERATED && read.isPrimitive())
		{
			std::vector<ZT::BACnet::DataApplicationValue> values;
			for (const ZT::BACnet::DataApplicationValue& value : read.getValues(values))
			{
				bool listed = false;
				if (!value.isNull() && !ZT::BACnet::StoredValueCheck::isMember(dataType, value.value.enumerated, listed)
					&& listed)
					throw Poco::InvalidArgumentException("value: no member of its enumeration");
			}
		}
		const std::string place = Database::getAppParameterPlace(parameter);
		for (const FtpText& text : FTP_TEXTS)
		{
			if (place != text.place)
				continue;
			using namespace ZT::BACnet::App::Vendor4242::TrendLogPusher;
			std::string refusal = text.kind == SERVER ? ftpServerRefusal(stored) : ftpLineRefusal(stored);
			if (refusal.empty() && text.kind == HUB)
				refusal = hubConnectionRefusal(stored);
			if (refusal.empty() && ConfigValue::hasControlCharacter(stored))
				refusal = "holds a control character or a line break";
			if (!refusal.empty())
				throw Poco::InvalidArgumentException("value: " + refusal);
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
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL, .link = C::URL_APPS_INSTANCES,
				.references = "ap_app_instance", .belowOne = P::BELOW_ONE_IN_NEW_ROW},
			{.name = C::PROPERTY_PROPERTY_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_AP_APP_PROPERTY,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL,
				.link = C::URL_APPS_PROPERTIES, .references = "ap_app_property"},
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
	checkPrimitive(dataType, tagOf(parameter, dataType), structure, text, member);
	if (dataType == BACNET_DT_DATE_TIME)
		checkDateTimes(structure, text, member);
	ZT::BACnet::ValueContainer value;
	try
	{
		if (!BaseHandlerHelper::isDataTypeImplemented(dataType) && structure < 1)
		{
			// checkPrimitive refused a null, objects and lists.
			value = RowWrapper::primitiveValueOf("value", text, member);
		}
		else
		{
			// A list of last uploads is merged with the one stored, so that its entries keep their order.
			const std::string stored = dataType == DATATYPE_TREND_LOG_LAST_UPLOADED
				? Database::getValueFromAppPropertyInstanceID(std::to_string(row.getPK())) : std::string();
			value = BaseHandlerHelper::encodeComplexValue(text, member, dataType, structure, stored);
		}
	}
	catch (const Poco::InvalidArgumentException&)
	{
		throw;
	}
	catch (const Poco::NotImplementedException&)
	{
		throw Poco::InvalidArgumentException("value: of a data type that cannot be written");
	}
	catch (const Poco::Exception&)
	{
		// The codec's texts may quote the value, which may be a secret.
		throw Poco::InvalidArgumentException("value: not a value of the parameter's data type");
	}
	std::string stored;
	value.getText(stored);
	checkAsTheAppReads(parameter, dataType, stored);
	row.setValue(value);
	// A value written as it is stored (a list written back as it was read) is a write all the same.
	row.setModified(Row::_COL_VALUE, true);
}

} } } // namespace ZT::TovakWeb::Entity
