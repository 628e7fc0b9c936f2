//
// Rp.cpp
//

#include "ZT_TovakWeb/Entities/Rp.h"

#include "RpTables.h"

#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

namespace
{
	void storeNullableText(const PropertyDescriptor& property, ZT::Utility::Data::Entity& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue*)
	{
		if (text.empty())
		{
			// setVar leaves an unchanged NULL unmarked: a client that blanks the column must see it written.
			row.setVar(property.column, Poco::Dynamic::Var(), true);
			row.setModified(static_cast<unsigned int>(property.column), true);
		}
		else
			row.setVar(property.column, text, true);
	}
}

namespace RpTables {

const FamilyPolicy POLICY{false, true, false, false};
const PropertyHook NULLABLE_TEXT{nullptr, storeNullableText};

RowDescriptor twinTable(const char* nodeType)
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Both tables: the key, the report, key identifier, name, tag and sort order.
	return RowDescriptor{M::BASE_OBJECT, nullptr, {0}, nullptr, 0, nodeType, nullptr,
		{
			{C::PROPERTY_OBJECT_IDENTIFIER, M::BASE_UNSIGNED, 0, P::SHOWN_INT, P::READ_KEY, P::USE_BODIES, nullptr, false},
			{C::PROPERTY_REPORT_IDENTIFIER, M::BASE_UNSIGNED, 1, P::SHOWN_INT, P::READ_INT_GROUPED, P::USE_ALL, nullptr, false},
			{C::PROPERTY_KEY_IDENTIFIER, M::BASE_STRING, 2, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr, false, &NULLABLE_TEXT},
			{C::PROPERTY_NAME, M::BASE_STRING, 3, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr, false, &NULLABLE_TEXT},
			{C::PROPERTY_TAG, M::BASE_STRING, 4, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr, false, &NULLABLE_TEXT},
			{C::PROPERTY_SORT_ORDER, M::BASE_UNSIGNED, 5, P::SHOWN_UNSIGNED, P::READ_UNSIGNED_GROUPED, P::USE_ALL, nullptr, false},
		},
		{}, &POLICY};
}

} // namespace RpTables

Rp::Rp(bool isNew):
	Entity(isNew)
{
}

Rp::~Rp() = default;

void Rp::setPK(int key, bool markModified)
{
	_pk = key;
	setVar(0, Poco::Dynamic::Var(key), markModified);
}

int Rp::intColumn(int column) const
{
	const Poco::Dynamic::Var& value = vars.at(static_cast<std::size_t>(column));
	if (value.isEmpty())
		throw Poco::InvalidAccessException("Can not convert empty value.");
	return value.convert<int>();
}

} } } // namespace ZT::TovakWeb::Entity
