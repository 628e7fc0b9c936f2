//
// Rp.cpp
//

#include "Entities/Rp.h"

#include "Entities/RpTables.h"

#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

namespace
{
	// Gathers what the report row classes share: the key and integer access of their base class,
	// and the pieces their property tables are built from. A text property that carries
	// NULLABLE_TEXT is stored through this hook, which turns empty text into a NULL column and
	// passes other text on unchanged. twinTable builds the whole table for the two classes with
	// the same six columns, and intColumn is what the key getters read through.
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

// The columns are literal numbers here, so they must stay in step with _colNames and the _COL_
// constants of both RpReportRow and RpReportColumn; sort order, for instance, is 5 in each.
RowDescriptor twinTable(const char* nodeType, const char* source)
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Both tables: the key, the report, key identifier, name, tag and sort order.
	return RowDescriptor{.headType = M::BASE_OBJECT, .nameColumns = {0}, .displayNameColumn = 0, .type = nodeType,
		.properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = 0,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_REPORT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = 1,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL,
				.minimum = 1, .required = true, .references = "rp_report"},
			{.name = C::PROPERTY_KEY_IDENTIFIER, .baseType = M::BASE_STRING, .column = 2,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &NULLABLE_TEXT},
			{.name = C::PROPERTY_NAME, .baseType = M::BASE_STRING, .column = 3,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &NULLABLE_TEXT},
			{.name = C::PROPERTY_TAG, .baseType = M::BASE_STRING, .column = 4,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &NULLABLE_TEXT},
			{.name = C::PROPERTY_SORT_ORDER, .baseType = M::BASE_UNSIGNED, .column = 5,
				.shown = P::SHOWN_UNSIGNED, .read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL},
		}, .policy = &POLICY, .source = source};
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
	// The literal 0 relies on each report class listing its key first in _colNames.
	setVar(0, Poco::Dynamic::Var(key), markModified);
}

int Rp::intColumn(int column) const
{
	const Poco::Dynamic::Var& value = vars.at(static_cast<std::size_t>(column));
	// NULL is refused instead of being read as 0, so a caller cannot mistake a missing key for a
	// number.
	if (value.isEmpty())
		throw Poco::InvalidAccessException("Can not convert empty value.");
	return value.convert<int>();
}

} } } // namespace ZT::TovakWeb::Entity
