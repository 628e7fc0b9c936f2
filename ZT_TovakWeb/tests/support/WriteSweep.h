//
// WriteSweep.h
//
// Every writable property of a row class's table written with hostile values through each way a request sets
// it (one property by its path, a JSON body, an XML body): each write is refused and leaves the row as it was,
// or it is kept and shown back as written.
//

#ifndef ZT_Test_WriteSweep_INCLUDED
#define ZT_Test_WriteSweep_INCLUDED

#include "MarkupText.h"

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "ZT_Utility/Data/Entity.h"

#include <gtest/gtest.h>

#include "Poco/RemotingNG/JSONRPC/JSONParser.h"
#include "Poco/RemotingNG/JSONRPC/JSValue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ZT {
namespace Test {

/// One row class as the sweep drives it, without knowing the class.
struct SweptTable
{
	const char* name;
	const ZT::TovakWeb::Entity::RowDescriptor& descriptor;
	std::function<std::unique_ptr<ZT::Utility::Data::Entity>()> make;
		///< A row as a write finds it: every column that the table shows holds a value.
	std::function<void(const ZT::Utility::Data::Entity&, ZT::BACnet::WS::MarkupFactory&, const std::string&)> markup;
	std::function<bool(bool json, const std::string&, ZT::Utility::Data::Entity&,
		ZT::TovakWeb::Entity::RowWrapper::Keys&)> parse;
		///< Empty for a class without parsers.
	std::function<bool(ZT::Utility::Data::Entity&, const std::string&, const std::string&)> mapper;
		///< Empty for a class without a mapper.
	bool collectsKeys = true;
		///< parse reports the key pairs of the body.
	std::vector<std::string> leftOut = {};
		///< Properties that the sweep passes over, each with a comment where the table is swept.
};

/// A value that a client may send: its text, and the JSON member that carries it (a string unless given).
struct HostileValue
{
	std::string text;
	std::string json;
};

inline std::string jsonString(const std::string& text)
{
	std::string quoted = "\"";
	for (const unsigned char c : text)
	{
		if (c == '"' || c == '\\')
			quoted += std::string("\\") + static_cast<char>(c);
		else if (c < 0x20)
		{
			char escaped[8];
			std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
			quoted += escaped;
		}
		else
			quoted += static_cast<char>(c);
	}
	return quoted + "\"";
}

inline std::string xmlAttribute(const std::string& text)
{
	std::string escaped;
	for (const unsigned char c : text)
	{
		switch (c)
		{
		case '&': escaped += "&amp;"; break;
		case '<': escaped += "&lt;"; break;
		case '"': escaped += "&quot;"; break;
		default:
			if (c < 0x20)
				escaped += "&#" + std::to_string(c) + ";";
			else
				escaped += static_cast<char>(c);
		}
	}
	return escaped;
}

/// The values that no column takes as something else than written.
inline std::vector<HostileValue> hostileValues()
{
	std::vector<HostileValue> values;
	for (const std::string& text : {std::string(1480, 'n'), std::string(100000, 'l'), std::string("2147483648"),
			std::string("4294967296"), std::string("18446744073709551616"), std::string("-5"),
			std::string("-2147483649"), std::string("1,000"), std::string("12abc"), std::string("abc"),
			std::string("NaN"), std::string("inf"), std::string("-inf"), std::string("1e400"), std::string("868.1.2"),
			std::string("0x10"), std::string(" 7"), std::string("a\x01\x1b[2J\tb\r\n")})
		values.push_back({text, jsonString(text)});
	values.push_back({"2147483648", "2147483648"});
	values.push_back({"1e400", "1e400"});
	values.push_back({"-5", "-5"});
	values.push_back({"null", "null"});
	values.push_back({"[]", "[]"});
	values.push_back({"{}", "{}"});
	return values;
}

/// Every column as text, with NULL told apart from the empty text.
inline std::vector<std::string> columnsOf(const ZT::Utility::Data::Entity& row)
{
	std::vector<std::string> columns;
	for (const Poco::Dynamic::Var& value : row.vars)
		columns.push_back(value.isEmpty() ? std::string("(NULL)") : value.convert<std::string>());
	return columns;
}

/// The property is shown back as the value written: its column's number or text, or, where code of its class
/// shows it, its markup carries the text.
inline bool shownAsWritten(const SweptTable& table, const ZT::TovakWeb::Entity::PropertyDescriptor& property,
	const ZT::Utility::Data::Entity& row, const HostileValue& value)
{
	const std::string& text = value.text;
	using P = ZT::TovakWeb::Entity::PropertyDescriptor;
	const ZT::TovakWeb::Entity::PropertyDescriptor* shown = &property;
	for (const P& other : table.descriptor.properties)
	{
		if (property.shown == P::SHOWN_NOT && other.column == property.column && other.shown != P::SHOWN_NOT)
			shown = &other;
	}
	// A JSON null is shown back as the Null of a column that takes NULL.
	if (shown->column >= 0 && row.vars.at(static_cast<std::size_t>(shown->column)).isEmpty())
		return value.json == "null";
	if (shown->hook && shown->hook->markup)
	{
		std::istringstream document(markupText(true, false,
			[&](ZT::BACnet::WS::MarkupFactory& factory) { table.markup(row, factory, shown->name); }));
		const Poco::RemotingNG::JSONRPC::JSValue::Ptr root = Poco::RemotingNG::JSONRPC::JSONParser(document).parse();
		return !root.isNull() && root->has("$value") && root->get("$value")->getText() == text;
	}
	switch (shown->shown)
	{
	case P::SHOWN_REAL:
	{
		char* end = nullptr;
		const double written = std::strtod(text.c_str(), &end);
		return end && *end == '\0' && row.vars.at(static_cast<std::size_t>(shown->column)).convert<double>() == written;
	}
	case P::SHOWN_BOOL_DIGIT:
	case P::SHOWN_BOOL_WORD:
		return (text == "1" || text == "true" || text == "0" || text == "false")
			&& (ZT::TovakWeb::Entity::RowWrapper::shownValue(*shown, row) == "1"
				|| ZT::TovakWeb::Entity::RowWrapper::shownValue(*shown, row) == "true") == (text == "1" || text == "true");
	default:
		return ZT::TovakWeb::Entity::RowWrapper::shownValue(*shown, row) == text;
	}
}

/// A property that a request sets and whose value the sweep can read back: no secret (kept as its hash), no key
/// (checked on its own below), no property that only a new row takes.
inline bool swept(const ZT::TovakWeb::Entity::PropertyDescriptor& property)
{
	using P = ZT::TovakWeb::Entity::PropertyDescriptor;
	return (property.uses & P::USE_ALL) != 0 && (property.uses & P::USE_NEW_ROW_ONLY) == 0
		&& property.read != P::READ_KEY && property.read != P::READ_SECRET && property.shown != P::SHOWN_HIDDEN
		&& property.shown != P::SHOWN_DERIVED && property.shown != P::SHOWN_FALSE
		&& (property.column >= 0 || (property.hook && property.hook->store));
}

/// A body that sets the property to the value; a family that takes a record whole gets the row's other members
/// as they are.
inline std::string sweepBody(const SweptTable& table, const ZT::TovakWeb::Entity::PropertyDescriptor& target,
	const ZT::Utility::Data::Entity& row, bool json, const std::string& member, const std::string& text)
{
	using P = ZT::TovakWeb::Entity::PropertyDescriptor;
	std::string body = json ? "{" : "<Object>";
	bool first = true;
	for (const P& property : table.descriptor.properties)
	{
		const bool other = &property != &target && table.descriptor.policy->everyMemberRequired
			&& (property.uses & (json ? P::USE_JSON : P::USE_XML)) != 0;
		if (&property != &target && !other)
			continue;
		const std::string value = other ? ZT::TovakWeb::Entity::RowWrapper::shownValue(property, row) : text;
		if (json)
			body += std::string(first ? "" : ",") + jsonString(property.name) + ":" + (other ? jsonString(value) : member);
		else
			body += "<String name=\"" + std::string(property.name) + "\" value=\"" + xmlAttribute(value) + "\"/>";
		first = false;
	}
	return body + (json ? "}" : "</Object>");
}

/// Writes every hostile value into every swept property of the table by each way the table offers.
inline void sweepWrites(const SweptTable& table)
{
	using P = ZT::TovakWeb::Entity::PropertyDescriptor;
	SCOPED_TRACE(table.name);
	const std::vector<HostileValue> values = hostileValues();
	for (const P& property : table.descriptor.properties)
	{
		if (!swept(property) || std::find(table.leftOut.begin(), table.leftOut.end(), property.name) != table.leftOut.end())
			continue;
		SCOPED_TRACE(property.name);
		for (const HostileValue& value : values)
		{
			SCOPED_TRACE(value.json.substr(0, 40));
			const auto check = [&](const char* way, const std::function<bool(ZT::Utility::Data::Entity&)>& write)
			{
				const std::unique_ptr<ZT::Utility::Data::Entity> row = table.make();
				const std::vector<std::string> before = columnsOf(*row);
				if (!write(*row))
				{
					EXPECT_EQ(columnsOf(*row), before) << way << ": refused, but the row changed";
					return;
				}
				EXPECT_TRUE(shownAsWritten(table, property, *row, value)) << way << ": taken, but shown as "
					<< markupText(true, false, [&](ZT::BACnet::WS::MarkupFactory& factory)
						{ table.markup(*row, factory, property.name); }).substr(0, 200);
				// An unsigned property takes no negative number (a reference's placeholder for none aside).
				EXPECT_FALSE(property.baseType == ZT::BACnet::WS::MarkupFactory::BASE_UNSIGNED && !property.references
					&& property.read != P::READ_TEXT && value.text[0] == '-') << way << ": a negative number taken by an unsigned property";
			};
			if (table.mapper && (property.uses & P::USE_MAPPER) != 0 && value.json == jsonString(value.text))
				check("path", [&](ZT::Utility::Data::Entity& row) { return table.mapper(row, property.name, value.text); });
			if (!table.parse)
				continue;
			if ((property.uses & P::USE_JSON) != 0)
				check("JSON body", [&](ZT::Utility::Data::Entity& row)
				{
					ZT::TovakWeb::Entity::RowWrapper::Keys keys;
					return table.parse(true, sweepBody(table, property, row, true, value.json, value.text), row, keys);
				});
			if ((property.uses & P::USE_XML) != 0 && value.json == jsonString(value.text))
				check("XML body", [&](ZT::Utility::Data::Entity& row)
				{
					ZT::TovakWeb::Entity::RowWrapper::Keys keys;
					return table.parse(false, sweepBody(table, property, row, false, value.json, value.text), row, keys);
				});
		}
	}
	// A body's key names the row in the reply: a key that is no number of the reply's kind is refused, never
	// answered as another.
	for (const P& property : table.descriptor.properties)
	{
		if (property.read != P::READ_KEY || !table.parse || !table.collectsKeys)
			continue;
		for (const HostileValue& value : values)
		{
			for (const bool json : {true, false})
			{
				if ((property.uses & (json ? P::USE_JSON : P::USE_XML)) == 0 || (!json && value.json != jsonString(value.text)))
					continue;
				const std::unique_ptr<ZT::Utility::Data::Entity> row = table.make();
				ZT::TovakWeb::Entity::RowWrapper::Keys keys;
				if (table.parse(json, sweepBody(table, property, *row, json, value.json, value.text), *row, keys))
				{
					ASSERT_FALSE(keys.empty()) << value.json.substr(0, 40);
					EXPECT_EQ(std::to_string(keys.back().clientKey), value.text) << table.name << " key " << value.json.substr(0, 40);
				}
			}
		}
	}
}

/// XML bodies that declare or use entities: each is refused by every table's parser before anything is set.
inline void sweepDocumentTypes(const SweptTable& table)
{
	using P = ZT::TovakWeb::Entity::PropertyDescriptor;
	if (!table.parse)
		return;
	SCOPED_TRACE(table.name);
	for (const P& property : table.descriptor.properties)
	{
		if (!swept(property) || (property.uses & P::USE_XML) == 0)
			continue;
		const std::string element = "<String name=\"" + std::string(property.name) + "\" value=\"&e;\"/>";
		for (const std::string& body : {"<!DOCTYPE Object [<!ENTITY e \"expanded\">]><Object>" + element + "</Object>",
				"<!DOCTYPE Object SYSTEM \"csml.dtd\"><Object>" + element + "</Object>",
				"<!DOCTYPE Object><Object><String name=\"" + std::string(property.name) + "\" value=\"1\"/></Object>"})
		{
			const std::unique_ptr<ZT::Utility::Data::Entity> row = table.make();
			const std::vector<std::string> before = columnsOf(*row);
			ZT::TovakWeb::Entity::RowWrapper::Keys keys;
			EXPECT_FALSE(table.parse(false, body, *row, keys)) << property.name << ": " << body;
			EXPECT_EQ(columnsOf(*row), before) << property.name;
		}
	}
}

} } // namespace ZT::Test

#endif // ZT_Test_WriteSweep_INCLUDED
