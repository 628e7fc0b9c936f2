//
// LgLog.cpp
//

#include "ZT_TovakWeb/Entities/LgLog.h"

#include "Entities/Names.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "ZT_TovakWeb/Entities/Tk.h"
#include "WS/ConstMarkupHelper.h"

#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/DateTimeParser.h>
#include <Poco/LocalDateTime.h>

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Maps the system log's rows to columns and shows them over REST without taking changes. The name
// list and the index constants describe the columns, the constructor sizes the row from them, and
// descriptor() ties them to properties. The time stamp alone goes through a hook, which turns the
// stored UTC into local time. The list holds addresses, not copies, so it does not depend on the
// Names strings being initialised first.
const std::vector<const std::string*> LgLog::_colNames{
	&Names::ID_LG_LOG,
	&Names::ID_DV_CONTROLLER,
	&Names::ID_LG_LOG_DEF,
	&Names::TS};
// Each index is the position of its name in _colNames; reordering one without the other would read
// the wrong column.
const int LgLog::_COL_ID_LG_LOG = 0;
const int LgLog::_COL_ID_DV_CONTROLLER = 1;
const int LgLog::_COL_ID_LG_LOG_DEF = 2;
const int LgLog::_COL_TS = 3;

LgLog::LgLog(bool isNew):
	WrittenRow(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

LgLog::~LgLog() = default;

const std::string& LgLog::getTableName() const
{
	return Names::LG_LOG;
}

const std::vector<const std::string*>& LgLog::getColNames() const
{
	return _colNames;
}

namespace
{
	using ZT::BACnet::WS::MarkupFactory;

	/// The time stamp as the board's local time with its offset. SQLite keeps it as UTC text
	/// "YYYY-MM-DD HH:MM:SS"; a text that reads as no time is shown as stored.
	void markupLocalTime(const PropertyDescriptor& property, const ZT::Utility::Data::Entity& row,
		MarkupFactory& factory, bool top)
	{
		const Poco::Dynamic::Var& value = row.vars.at(static_cast<std::size_t>(property.column));
		if (value.isEmpty())
		{
			RowWrapper::markupNull(property, factory, top);
			return;
		}
		Poco::DateTime when;
		bool isTime = true;
		std::string shown;
		// Typed values are taken as UTC as they stand; only text has to be parsed and may carry an
		// offset.
		if (value.type() == typeid(Poco::DateTime))
			when = value.extract<Poco::DateTime>();
		else if (value.type() == typeid(Poco::Timestamp))
			when = Poco::DateTime(value.extract<Poco::Timestamp>());
		else
		{
			// The text is put into shown before parsing, so that a failed parse leaves it there
			// for the output.
			shown = value.convert<std::string>();
			int zone = 0;
			isTime = Poco::DateTimeParser::tryParse(shown, when, zone);
			// An offset in the text is taken out: 12:00:00+02:00 gives zone 7200 seconds and
			// becomes 10:00:00 UTC. Text without one leaves zone at 0 and the time unchanged.
			if (isTime)
				when.makeUTC(zone);
		}
		if (isTime)
		{
			// LocalDateTime applies the system's time zone, and the format writes its offset: at
			// two hours ahead, 12:00:00 UTC is shown as 14:00:00+02:00.
			const Poco::LocalDateTime local(when);
			shown = Poco::DateTimeFormatter::format(local, Poco::DateTimeFormat::ISO8601_FORMAT);
		}
		RowWrapper::markupValue(property, factory, top, shown);
	}

	// The store side is null, which fits only as long as the time stamp's entry stays READ_NOT.
	const PropertyHook LOCAL_TIME{markupLocalTime, nullptr};
}

int LgLog::getIdLgLog() const
{
	return requiredColumn<int>(*this, _COL_ID_LG_LOG);
}

int LgLog::getIdLgLogDef() const
{
	return requiredColumn<int>(*this, _COL_ID_LG_LOG_DEF);
}

const RowDescriptor& LgLog::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// The display name is the number of the log definition, not a text; the link on that property
	// leads to the definitions.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_LG_LOG},
		.displayNameColumn = _COL_ID_LG_LOG_DEF, .type = C::OBJECT_4242_TOVAK_SYSTEM_LOG, .properties = {
			{.name = C::PROPERTY_ID_LG_LOG, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_LG_LOG,
				.shown = P::SHOWN_INT, .read = P::READ_NOT},
			{.name = C::PROPERTY_ID_DV_CONTROLLER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_CONTROLLER,
				.shown = P::SHOWN_INT, .read = P::READ_NOT},
			{.name = C::PROPERTY_ID_LG_LOG_DEF, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_LG_LOG_DEF,
				.shown = P::SHOWN_INT, .read = P::READ_NOT, .link = C::URL_LOG_DEFS},
			{.name = C::PROPERTY_TS, .baseType = M::BASE_STRING, .column = _COL_TS,
				.shown = P::SHOWN_DERIVED, .read = P::READ_NOT, .hook = &LOCAL_TIME},
		}, .policy = &RowWrapper::SETTINGS_AND_LOGS};
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
