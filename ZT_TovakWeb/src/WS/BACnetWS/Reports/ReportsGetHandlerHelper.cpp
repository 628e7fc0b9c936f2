//
// ReportsGetHandlerHelper.cpp
//

#include "WS/BACnetWS/Reports/ReportsGetHandlerHelper.h"

#include "WS/BACnetWS/Core/KeyedRows.h"

#include "Entities/RpReport.h"
#include "Entities/RpReportColumn.h"
#include "Entities/RpReportLookup.h"
#include "Entities/RpReportRow.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Core/Options.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/ParseHelper.h"

#include "ZT_BACnet/DataType/ObjectIdentifier.h"

#include <Poco/Clock.h>
#include <Poco/NumberParser.h>
#include <Poco/String.h>

#include <algorithm>
#include <iostream>
#include <sstream>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

namespace Web = ZT::TovakWeb::Entity;
using ZT::BACnet::Client::DataPropertyRef;
using ZT::BACnet::Client::DataResponseRPM;
using ZT::BACnet::Client::NotificationRequestRPM;
using ZT::BACnet::DataError;
using ZT::BACnet::DataType::ObjectIdentifier;

namespace
{
	const unsigned int OBJECT_TYPE_DEVICE = 8;
	const unsigned int PROPERTY_OBJECT_IDENTIFIER = 75;
	const unsigned int PROPERTY_OBJECT_NAME = 77;
	const unsigned int PROPERTY_PRESENT_VALUE = 85;
	const unsigned int PROPERTY_UNITS = 117;
	// Kept as text because readRow compares it with the units value after getString has turned
	// that into a string.
	const char* const NO_UNITS = "95";
	// A BACnet object identifier packs the type into 10 bits and the instance into 22, so the
	// largest values are 1023 and 0x3FFFFF, that is 4194303.
	const unsigned int MAX_OBJECT_TYPE = 1023;
	const unsigned int MAX_INSTANCE = 0x3FFFFF;
	const char* const CELL_SEPARATOR = "; ";

	/// A decimal number of digits alone (blanks around it allowed) up to the maximum.
	bool parseNumber(const std::string& text, unsigned int maximum, unsigned int& number)
	{
		// The digits test keeps out signs, which std::stoull would accept and wrap for "-1". With
		// at most ten digits the value is no more than 9999999999, so the conversion cannot
		// overflow. Leading zeros count: "00000000007" has eleven digits and is refused.
		const std::string digits = Poco::trim(text);
		if (digits.empty() || digits.size() > 10
				|| digits.find_first_not_of("0123456789") != std::string::npos)
			return false;
		const unsigned long long value = std::stoull(digits);
		// Compared in the wide type, before the cast: 4294967297 would otherwise be cut down to 1
		// and pass. On refusal number keeps what it held.
		if (value > maximum)
			return false;
		number = static_cast<unsigned int>(value);
		return true;
	}

	/// The device instance a report row names, false for none.
	bool deviceOf(const Web::RpReportRow& row, unsigned int& device)
	{
		const Poco::Nullable<std::string> key = row.getNullableVar<std::string>(Web::RpReportRow::_COL_KEY_IDENTIFIER);
		return !key.isNull() && parseNumber(key.value(), MAX_INSTANCE, device);
	}

	// Keeps null apart from an empty string; htmlPage needs the difference to leave out a missing
	// tag or value. textOr is for places where both may look the same.
	Poco::Nullable<std::string> textOf(const ZT::Utility::Data::Entity& row, int column)
	{
		return row.getNullableVar<std::string>(column);
	}

	std::string textOr(const ZT::Utility::Data::Entity& row, int column, const std::string& none = std::string())
	{
		const Poco::Nullable<std::string> text = textOf(row, column);
		return text.isNull() ? none : text.value();
	}

	// A null column reads as 0, so in belongsTo a lookup without a row or column number can match
	// nothing but the number 0.
	int intOf(const ZT::Utility::Data::Entity& row, int column)
	{
		const Poco::Nullable<int> value = row.getNullableVar<int>(column);
		return value.isNull() ? 0 : value.value();
	}

	bool belongsTo(const Web::RpReportLookup& lookup, int rowId, int columnId)
	{
		return intOf(lookup, Web::RpReportLookup::_COL_ID_RP_REPORT_ROW) == rowId
			&& intOf(lookup, Web::RpReportLookup::_COL_ID_RP_REPORT_COLUMN) == columnId;
	}

	/// The one report that key names: by number or key identifier, or by key identifier alone for a key that
	/// is no number. False when none or several are named, or the reports could not be read.
	bool chooseReport(const std::string& key, Web::RpReport& chosen)
	{
		std::vector<Web::RpReport> found;
		int number = 0;
		// A numeric key is looked up both ways, since a key identifier may consist of digits too.
		// Any other key leaves found empty and depends on the second query alone.
		if (parseKey(key, number) && number >= 0)
		{
			if (!Database::getAllReports(found, "SQL eq id_rp_report eq " + std::to_string(number)))
				return false;
		}
		std::vector<Web::RpReport> byName;
		if (!Database::getAllReports(byName, "SQL eq key_identifier eq '" + key + "'"))
			return false;
		for (const Web::RpReport& report : byName)
		{
			// The report of the number may carry the same text as its key identifier: it is still one report.
			if (std::none_of(found.begin(), found.end(),
					[&](const Web::RpReport& other) { return other.getIdRpReport() == report.getIdRpReport(); }))
				found.push_back(report);
		}
		// With key "7", a report numbered 7 and another one whose key identifier is "7" make two
		// entries, so the key is ambiguous and refused. One report that matches both ways was
		// added once and is accepted.
		if (found.size() != 1)
			return false;
		chosen = found.front();
		return true;
	}

	// Leaves the node open, so each call needs its own closeOpenMarkup after the children are
	// written. writeAny, in contrast, writes a finished value that needs no closing.
	void openNode(MarkupFactory& writer, MarkupFactory::BaseType type, const std::string& name, bool array, bool root)
	{
		writer.markup(type, name, std::string(), false, array, BACNET_DT_NULL, root);
	}

	void writeAny(MarkupFactory& writer, const std::string& name, const std::string& value)
	{
		writer.markup(MarkupFactory::BASE_ANY, name, value, true, false, BACNET_DT_NULL);
	}

	template <class Row>
	void writeCollection(MarkupFactory& writer, const char* name, const std::vector<Row>& rows)
	{
		openNode(writer, MarkupFactory::BASE_COLLECTION, name, true, false);
		for (const Row& row : rows)
			row.markup(writer, false, false, std::string());
		writer.closeOpenMarkup();
	}

	// Works on the rows and lookups as they are in memory, so readRow must have run for the rows
	// before. The nodes opened here are closed in reverse order: each row, then "data", and the
	// root last, after the definitions.
	void writeCsml(MarkupFactory& writer, const Web::RpReport& report, const std::vector<Web::RpReportRow>& rows,
		const std::vector<Web::RpReportColumn>& columns, const std::vector<Web::RpReportLookup>& lookups)
	{
		openNode(writer, MarkupFactory::BASE_COMPOSITION, std::string(), false, true);
		openNode(writer, MarkupFactory::BASE_COLLECTION, "data", true, false);
		for (const Web::RpReportRow& row : rows)
		{
			// Rows are named by their own keys: several rows may name one device.
			const std::string device = textOr(row, Web::RpReportRow::_COL_KEY_IDENTIFIER);
			openNode(writer, MarkupFactory::BASE_COMPOSITION, std::to_string(row.getIdRpReportRow()), true, false);
			// The row's tag goes out under the name of the device's object name property: a row
			// with key identifier "1234" gives "1234,8,77". The numbers are those of
			// OBJECT_TYPE_DEVICE and PROPERTY_OBJECT_NAME.
			writeAny(writer, device + ",8,77", textOr(row, Web::RpReportRow::_COL_TAG));
			for (const Web::RpReportColumn& column : columns)
			{
				// Searching the lookups anew for each column puts the values in column order,
				// whatever order the database returned the lookups in. A column without a lookup
				// writes nothing here, unlike in htmlPage, where it still gets a cell.
				for (const Web::RpReportLookup& lookup : lookups)
				{
					if (belongsTo(lookup, row.getIdRpReportRow(), column.getIdRpReportColumn()))
						writeAny(writer, std::to_string(lookup.getIdRpReportLookup()),
							textOr(lookup, Web::RpReportLookup::_COL_LAST_VALUE));
				}
			}
			writer.closeOpenMarkup();
		}
		writer.closeOpenMarkup();
		report.markup(writer, true, false, std::string());
		writeCollection(writer, ConstMarkupHelper::PROPERTY_CONFIG_ROWS, rows);
		writeCollection(writer, ConstMarkupHelper::PROPERTY_CONFIG_COLUMNS, columns);
		writeCollection(writer, ConstMarkupHelper::PROPERTY_CONFIG_LOOKUPS, lookups);
		writer.closeOpenMarkup();
	}

	// The page's sort: header n bold and underlined, the body rows bubble-sorted by their n-th cell (text
	// before the first blank for the value columns, numbers as numbers), ascending, or descending when the
	// ascending run moved nothing. The sorted header's aria-sort says which, for assistive technology and
	// for the stylesheet's mark of the direction.
	const char* const SORT_SCRIPT =
		"function sortTable(n){"
		"var t=document.getElementById('reportTable');var h=t.tHead.rows[0].cells;"
		"for(var i=0;i<h.length;i++){h[i].style.fontWeight=i==n?'bold':'normal';"
		"h[i].style.textDecoration=i==n?'underline':'none';h[i].removeAttribute('aria-sort');}"
		"var b=t.tBodies[0];"
		"function key(r){var c=r.cells[n];var s=c?c.innerHTML.toLowerCase():'';"
		"if(n>1){var k=s.indexOf(' ');if(k>=0)s=s.substring(0,k);}return s;}"
		"function num(s){return s!==''&&!isNaN(s)&&isFinite(s);}"
		"function cmp(r,q){var x=key(r),y=key(q);"
		"if(n!=1&&num(x)&&num(y)){x=parseFloat(x);y=parseFloat(y);}return x>y?1:x<y?-1:0;}"
		"function pass(d){var moved=false,again=true;while(again){again=false;var rows=b.rows;"
		"for(var i=0;i<rows.length-1;i++){if(cmp(rows[i],rows[i+1])*d>0){b.insertBefore(rows[i+1],rows[i]);"
		"again=true;moved=true;}}}return moved;}"
		"var up=pass(1);if(!up)pass(-1);if(h[n])h[n].setAttribute('aria-sort',up?'ascending':'descending');}";

	// The order matters: escaping after encodeHtml would turn its tags into visible text. "<5 m²"
	// first becomes "&lt;5 m²" and then "&lt;5 m<sup>2</sup>". The local copy is needed because
	// encodeHtml changes its argument in place.
	std::string cellText(const std::string& text)
	{
		std::string escaped = ReportsGetHandlerHelper::escapeHtml(text);
		return ReportsGetHandlerHelper::encodeHtml(escaped);
	}
}

const int ReportsGetHandlerHelper::MAX_RENDERINGS = 4;
const int ReportsGetHandlerHelper::RENDERING_WAITS = 2;
// Static, so that renderings in different helper objects count against the same cap, and atomic
// because they run on different request threads.
std::atomic<int> ReportsGetHandlerHelper::_renderings(0);

std::string ReportsGetHandlerHelper::LookupKey::text() const
{
	return std::to_string(objectType) + "," + std::to_string(instance) + "," + std::to_string(property);
}

ReportsGetHandlerHelper::ReportsGetHandlerHelper()
{
	setWaitersPerDevice(BACNET_WAITERS_PER_DEVICE, staticBacnetDeviceIdentiferSelf);
}

ReportsGetHandlerHelper::~ReportsGetHandlerHelper()
{
}

Poco::NotificationQueue* ReportsGetHandlerHelper::getQueueBACnetClient() const
{
	return BaseHandlerHelper::pQueueBACnetClient;
}

Poco::NotificationQueue* ReportsGetHandlerHelper::getQueueResponse() const
{
	return BaseHandlerHelper::pQueueResponse;
}

bool ReportsGetHandlerHelper::markupReports(const Options& options, Poco::Net::HTTPServerResponse& response)
{
	return sendDocument(options, response, [](MarkupFactory& writer)
	{
		openNode(writer, MarkupFactory::BASE_COMPOSITION, std::string(), false, true);
		const std::string none;
		writer.markup(MarkupFactory::BASE_COMPOSITION, ConstMarkupHelper::PROPERTY_REPORTS, none, true, false,
			BACNET_DT_NULL, false, none, 0, none, none, none, true);
		for (const char* name : {ConstMarkupHelper::PROPERTY_CONFIG_REPORTS, ConstMarkupHelper::PROPERTY_CONFIG_ROWS,
				ConstMarkupHelper::PROPERTY_CONFIG_COLUMNS, ConstMarkupHelper::PROPERTY_CONFIG_LOOKUPS})
			writer.markup(MarkupFactory::BASE_COLLECTION, name, none, true, false, BACNET_DT_NULL, false, none, 0, none,
				none, none, true);
		writer.closeOpenMarkup();
	});
}

bool ReportsGetHandlerHelper::markupReportList(const Options& options, Poco::Net::HTTPServerResponse& response)
{
	// Read before the document is begun, so that a failed read can still be answered with an error
	// in place of the list.
	std::vector<Web::RpReport> reports;
	if (!Database::getAllReports(reports, std::string()))
		return sendReadFailure(options, response);
	return sendDocument(options, response, [&](MarkupFactory& writer)
	{
		// Each report is rendered at its own path: listed by its number, not read here.
		const std::string none;
		openNode(writer, MarkupFactory::BASE_COMPOSITION, std::string(), false, true);
		for (const Web::RpReport& report : reports)
			writer.markup(MarkupFactory::BASE_COMPOSITION, std::to_string(report.getIdRpReport()), none, true, false,
				BACNET_DT_NULL, false, none, 0, none, none, none, true);
		writer.closeOpenMarkup();
	});
}

bool ReportsGetHandlerHelper::markupConfigReportBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	// The four definition methods differ in the entity type and the Database function that reads
	// it; selecting by id and property is left to keyedRows, so a change there reaches all four.
	return keyedRows<Web::RpReport>(options, response, id, property, &Database::getAllReports);
}

bool ReportsGetHandlerHelper::markupConfigRowBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	return keyedRows<Web::RpReportRow>(options, response, id, property, &Database::getAllReportRows);
}

bool ReportsGetHandlerHelper::markupConfigColumnBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	return keyedRows<Web::RpReportColumn>(options, response, id, property, &Database::getAllReportColumns);
}

bool ReportsGetHandlerHelper::markupConfigLookupBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	return keyedRows<Web::RpReportLookup>(options, response, id, property, &Database::getAllReportLookups);
}

bool ReportsGetHandlerHelper::markupReportBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& key)
{
	struct Slot
	{
		// Counts first and tests the result, in one atomic step, so two requests cannot both take
		// the last place. With four renderings running, a fifth raises the counter to 5, is not
		// taken, and is answered with 503.
		Slot(): taken(++_renderings <= MAX_RENDERINGS)
		{
		}
		~Slot()
		{
			// Runs on every way out of markupReportBody, refused requests included, because the
			// constructor counted those as well. Without it the counter would creep up until no
			// rendering was admitted.
			--_renderings;
		}
		const bool taken;
	} slot;
	if (!slot.taken)
	{
		Errors::sendServiceUnavailable(options, response, "report rendering: " + std::to_string(MAX_RENDERINGS)
			+ " renderings run already");
		// True although nothing was rendered: the request has its answer. False is kept for a key
		// that names no single report, when nothing has been written.
		return true;
	}

	Web::RpReport report;
	if (!chooseReport(key, report))
		return false;
	const int reportId = report.getIdRpReport();
	const Poco::Nullable<Poco::UInt32> units = report.getNullableVar<Poco::UInt32>(Web::RpReport::_COL_INCLUDE_UNITS);
	const std::string id = std::to_string(reportId);
	std::vector<Web::RpReportRow> rows;
	std::vector<Web::RpReportColumn> columns;
	std::vector<Web::RpReportLookup> lookups;
	// The sort order fixed here is the order of rows and columns in both output forms. The lookups
	// are found through the report's rows and need no order of their own, because the writers
	// match them by row and column number.
	if (!Database::getAllReportRows(rows, "SQL eq id_rp_report eq " + id + " order by sort_order")
			|| !Database::getAllReportColumns(columns, "SQL eq id_rp_report eq " + id + " order by sort_order")
			|| !Database::getAllReportLookups(lookups,
				"SQL eq id_rp_report_row IN (SELECT id_rp_report_row FROM rp_report_row WHERE id_rp_report eq " + id + ")"))
		return sendReadFailure(options, response);

	// Both sets last for this rendering alone, so a later request asks the devices again. They
	// differ in what the cells show: those of a device in failed keep their stored values, those
	// of a device in unbound become "NULL".
	std::set<unsigned int> failed;
	std::set<unsigned int> unbound;
	// A device the client has no address for would hold the rendering for the client's whole binding time.
	setBoundDevicesOnly(true);
	// The clock, not the time of day: setting the system time during a rendering moves no deadline.
	const Poco::Clock deadline = Poco::Clock() + static_cast<Poco::Clock::ClockDiff>(RENDERING_WAITS) * timeLimitMs() * 1000;
	std::size_t unread = 0;
	for (Web::RpReportRow& row : rows)
	{
		// Checked again before each row, so the remaining rows are passed over without a request
		// once the time is used up. A row that readRow itself gives up on is not counted in
		// unread.
		if (Poco::Clock() >= deadline)
			++unread;
		else
			readRow(row, columns, lookups, reportId, !units.isNull() && units.value() == 1, failed, unbound, deadline);
	}
	if (unread > 0)
		std::cout << "Report ID: " << reportId << ": " << unread << " rows not read within the rendering's time"
			<< std::endl;

	if (!options.htmlReport)
		return sendDocument(options, response,
			[&](MarkupFactory& writer) { writeCsml(writer, report, rows, columns, lookups); });

	// From here on no device is asked; the page is built from the values that readRow put into
	// rows and lookups.
	const std::string page = htmlPage(report, rows, columns, lookups, Database::getReportStyleUrl());
	response.setStatus(Poco::Net::HTTPResponse::HTTP_OK);
	response.setContentType("text/html");
	// The page goes out as it is, whatever compression the options asked for.
	response.erase("Content-Encoding");
	// The page is complete in memory, so its length in bytes can be announced instead of sending
	// chunks. All header changes must come before send(), which writes the header.
	response.setChunkedTransferEncoding(false);
	response.setContentLength(static_cast<std::streamsize>(page.size()));
	response.send() << page << std::flush;
	return true;
}

bool ReportsGetHandlerHelper::readRow(Web::RpReportRow& row, const std::vector<Web::RpReportColumn>& columns,
	std::vector<Web::RpReportLookup>& lookups, int reportId, bool includeUnits, std::set<unsigned int>& failed,
	std::set<unsigned int>& unbound, const Poco::Clock& deadline)
{
	unsigned int device = 0;
	// deviceOf must stand first, since it fills in the device that the test of failed uses. A row
	// without a valid device number ends here and keeps what it has stored.
	if (!deviceOf(row, device) || failed.count(device) != 0 || stopped())
		return false;
	// Several rows may name one device, and the earlier call marked just the lookups of its own
	// row, so those of this row still have to be marked.
	if (unbound.count(device) != 0)
	{
		markUnreadable(row, lookups);
		return false;
	}
	std::vector<NotificationRequestRPM::Parameter> parameters;
	// The device's object name is asked for in every request, whatever the lookups, so even a row
	// without a usable lookup can get its tag refreshed.
	NotificationRequestRPM::Parameter deviceObject(ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(
		static_cast<BACNET_OBJECT_TYPE>(OBJECT_TYPE_DEVICE), device)));
	deviceObject.properties.push_back(DataPropertyRef(static_cast<BACNET_PROPERTY_ID>(PROPERTY_OBJECT_NAME), -1));
	parameters.push_back(deviceObject);
	const int rowId = row.getIdRpReportRow();
	for (const Web::RpReportColumn& column : columns)
	{
		bool taken = false;
		for (const Web::RpReportLookup& lookup : lookups)
		{
			if (!belongsTo(lookup, rowId, column.getIdRpReportColumn()))
				continue;
			// Set before the key is parsed: a lookup whose key identifier cannot be read is left
			// out of the request, but the message about a missing lookup is not printed for it.
			taken = true;
			const Poco::Nullable<std::string> text = textOf(lookup, Web::RpReportLookup::_COL_KEY_IDENTIFIER);
			LookupKey key;
			if (text.isNull() || !parseLookupKey(text.value(), key))
				continue;
			NotificationRequestRPM::Parameter parameter(ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(
				static_cast<BACNET_OBJECT_TYPE>(key.objectType), key.instance)));
			// The units go in ahead of the value because the answer is worked through in order and
			// the suffix must be known by the time the value is stored. Swapped, the value would
			// be stored without its unit.
			if (includeUnits && key.property == PROPERTY_PRESENT_VALUE
					&& Database::doesUnitsExistOnObjectType(static_cast<unsigned short>(key.objectType)) == 1)
				parameter.properties.push_back(DataPropertyRef(static_cast<BACNET_PROPERTY_ID>(PROPERTY_UNITS), -1));
			parameter.properties.push_back(DataPropertyRef(static_cast<BACNET_PROPERTY_ID>(key.property), -1));
			parameters.push_back(parameter);
		}
		if (!taken)
			std::cout << "Report ID: " << reportId << ", row: " << rowId << ", column: " << column.getIdRpReportColumn()
				<< ". No lookup!" << std::endl;
	}

	std::vector<DataResponseRPM> answer;
	DataError error;
	// The request waits for what is left of the rendering's time, never longer than its own limit; with nothing
	// left it is not sent at all.
	const int ownLimitMs = timeLimitMs();
	// Clock differences are in microseconds, hence the division. With an own limit of 3000 ms and
	// 1200500 µs left, the request gets 1200 ms; a rest below one millisecond becomes 0 and ends
	// the row.
	const int leftMs = static_cast<int>(std::min<Poco::Clock::ClockDiff>(ownLimitMs, (deadline - Poco::Clock()) / 1000));
	if (leftMs <= 0)
		return false;
	setTimeLimitMs(leftMs);
	const int result = syncRPM(device, parameters, answer, &error, nullptr);
	// Put back at once, because the next row takes its own limit from timeLimitMs(). Left in
	// place, a shortened limit would carry over to later rows.
	setTimeLimitMs(ownLimitMs);
	// Must be tested before the general failure below, which would put the device into failed and
	// leave old values standing in its cells.
	if (result == 2 && error.errorClass == ERROR_CLASS_COMMUNICATION && error.errorCode == ERROR_CODE_UNKNOWN_DEVICE)
	{
		unbound.insert(device);
		markUnreadable(row, lookups);
		return false;
	}
	if (result != 1)
	{
		// Whether it did not answer or answered with an error, its next row would wait as long again.
		failed.insert(device);
		return false;
	}
	for (const DataResponseRPM& object : answer)
	{
		// Starts empty for each object, so the unit of one value cannot end up behind the value of
		// another.
		std::string suffix;
		// Two values mean the pair of units and present value requested above; other lookups ask
		// for one property. With the shortcut "kW" and the value "21.5", the units set the suffix
		// to " kW" and the cell becomes "21.5 kW".
		const bool two = object.values.size() == 2;
		for (const DataResponseRPM::PropertyValue& value : object.values)
		{
			try
			{
				const LookupKey key{static_cast<unsigned int>(object.objectIdentifier.getObjectType()),
					object.objectIdentifier.getInstance(), static_cast<unsigned int>(value.property.propertyIdentifier)};
				// Each property carries its own error, so one that could not be read shows "NULL"
				// while others of the same answer keep their values.
				const bool present = value.error.errorClass == DataError::ERROR_CLASS_NONE;
				std::string text;
				if (present)
					value.value.getString(text, ", ", false);
				std::string stored;
				bool store = true;
				if (key.property == PROPERTY_UNITS)
				{
					if (two)
					{
						if (!present)
							suffix.clear();
						else if (text != NO_UNITS)
						{
							// A unit the database has no shortcut for adds nothing, not a lone blank.
							const std::string shortcut = Database::getEngUnitShortcut(text);
							suffix = shortcut.empty() ? std::string() : " " + shortcut;
						}
						// In a pair the units serve as the suffix and are not stored themselves.
						// Asked for alone, by a lookup of its own, the units property does fill a
						// cell, with its shortcut.
						store = false;
					}
					else
						stored = present ? Database::getEngUnitShortcut(text) + suffix : "NULL";
				}
				else if (key.property == PROPERTY_OBJECT_IDENTIFIER)
					stored = two ? (present ? text : "NULL") + suffix : std::string();
				else
					stored = (present ? text : "NULL") + (two ? suffix : std::string());
				// The key is rebuilt from the answer, not taken from the request, so
				// setValueOnLookup finds the cells by what the device returned. The object name of
				// device 1234 arrives as "8,1234,77" and, if no lookup of the row has that key,
				// becomes the tag.
				if (store)
					setValueOnLookup(row, lookups, key.text(), stored);
			}
			catch (const std::exception& exc)
			{
				// A value that cannot be shown leaves its cell as it was; the rest of the answer goes on.
				std::cout << "Report ID: " << reportId << ", row: " << rowId << ": value not shown: " << exc.what()
					<< std::endl;
			}
		}
	}
	return true;
}

void ReportsGetHandlerHelper::markUnreadable(const Web::RpReportRow& row, std::vector<Web::RpReportLookup>& lookups)
{
	const int rowId = row.getIdRpReportRow();
	for (Web::RpReportLookup& lookup : lookups)
	{
		LookupKey key;
		const Poco::Nullable<std::string> text = textOf(lookup, Web::RpReportLookup::_COL_KEY_IDENTIFIER);
		// The same key test as in readRow, so exactly the cells that a request would have asked
		// for are marked. The row's tag is left alone, and the device keeps the name stored for
		// it.
		if (intOf(lookup, Web::RpReportLookup::_COL_ID_RP_REPORT_ROW) == rowId && !text.isNull()
				&& parseLookupKey(text.value(), key))
			lookup.setVar(Web::RpReportLookup::_COL_LAST_VALUE, std::string("NULL"), true);
	}
}

bool ReportsGetHandlerHelper::parseLookupKey(const std::string& text, LookupKey& key)
{
	const std::vector<std::string> parts = ParseHelper().splitString(text, ",", true);
	// The parts are written to key one by one, so a refused text may leave it half filled: "0,5,x"
	// sets type and instance before it fails. Use key after a true result only.
	return parts.size() == 3 && parseNumber(parts[0], MAX_OBJECT_TYPE, key.objectType)
		&& parseNumber(parts[1], MAX_INSTANCE, key.instance) && parseNumber(parts[2], MAX_INSTANCE, key.property);
}

void ReportsGetHandlerHelper::setValueOnLookup(Web::RpReportRow& row, std::vector<Web::RpReportLookup>& lookups,
	const std::string& key, const std::string& value)
{
	LookupKey wanted;
	if (!parseLookupKey(key, wanted))
		return;
	const int rowId = intOf(row, Web::RpReportRow::_COL_ID_RP_REPORT_ROW);
	bool stored = false;
	for (Web::RpReportLookup& lookup : lookups)
	{
		const Poco::Nullable<std::string> text = textOf(lookup, Web::RpReportLookup::_COL_KEY_IDENTIFIER);
		LookupKey own;
		// Comparing the rebuilt texts makes spelling irrelevant: "0, 05,85" and "0,5,85" are the
		// same property. The search does not stop at a match, because several columns of a row may
		// show one property.
		if (text.isNull() || !parseLookupKey(text.value(), own) || own.text() != wanted.text()
				|| intOf(lookup, Web::RpReportLookup::_COL_ID_RP_REPORT_ROW) != rowId)
			continue;
		lookup.setVar(Web::RpReportLookup::_COL_LAST_VALUE, value, true);
		stored = true;
	}
	unsigned int device = 0;
	// A lookup takes precedence over the tag: if a column of the row shows the device's object
	// name, the value goes there and the tag stays as it was.
	if (!stored && deviceOf(row, device)
			&& wanted.text() == LookupKey{OBJECT_TYPE_DEVICE, device, PROPERTY_OBJECT_NAME}.text())
		row.setVar(Web::RpReportRow::_COL_TAG, value, true);
}

std::string ReportsGetHandlerHelper::encodeHtml(std::string& text)
{
	// In UTF-8 each of these signs is two bytes that share the first one, so the pair is replaced
	// as a whole. The result contains markup and therefore suits element text, not an attribute.
	Poco::replaceInPlace(text, std::string("\xC2\xB0"), std::string("&deg;"));
	Poco::replaceInPlace(text, std::string("\xC2\xB2"), std::string("<sup>2</sup>"));
	Poco::replaceInPlace(text, std::string("\xC2\xB3"), std::string("<sup>3</sup>"));
	return text;
}

std::string ReportsGetHandlerHelper::escapeHtml(const std::string& text)
{
	std::string escaped;
	escaped.reserve(text.size());
	// One pass over the input, so the "&" of a reference just written is not escaped again. Bytes
	// of multi-byte UTF-8 characters match no case and are copied unchanged, which lets encodeHtml
	// find its signs afterwards.
	for (const char c : text)
	{
		switch (c)
		{
		case '&':
			escaped += "&amp;";
			break;
		case '<':
			escaped += "&lt;";
			break;
		case '>':
			escaped += "&gt;";
			break;
		case '"':
			escaped += "&quot;";
			break;
		case '\'':
			escaped += "&#39;";
			break;
		default:
			escaped += c;
		}
	}
	return escaped;
}

std::string ReportsGetHandlerHelper::styleHref(const std::string& style, const std::string& fallback)
{
	// A scheme is what stands before the first ":" that comes before any "/", "?" or "#"; browsers drop
	// blanks and control characters inside it, so any text there but http or https is refused.
	const std::string::size_type colon = style.find(':');
	const std::string::size_type pathStart = style.find_first_of("/?#");
	if (style.empty() || (colon != std::string::npos && (pathStart == std::string::npos || colon < pathStart)))
	{
		const std::string scheme = Poco::toLower(style.substr(0, colon == std::string::npos ? 0 : colon));
		if (scheme != "http" && scheme != "https")
			return fallback;
	}
	return style;
}

std::string ReportsGetHandlerHelper::htmlPage(const Web::RpReport& report, const std::vector<Web::RpReportRow>& rows,
	const std::vector<Web::RpReportColumn>& columns, const std::vector<Web::RpReportLookup>& lookups,
	const std::string& defaultStyle)
{
	using Report = Web::RpReport;
	const Poco::Nullable<std::string> style = textOf(report, Report::_COL_STYLE);
	const std::string href = style.isNull() ? defaultStyle : styleHref(style.value(), defaultStyle);
	std::ostringstream page;
	// The address gets escapeHtml alone: cellText could put a <sup> tag inside the attribute.
	page << "<html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"" << escapeHtml(href) << "\"></head>"
		<< "<body><div class=\"Container\"><table class=\"Outer-Table\"><tr class=\"Outer-Row\">"
		<< "<td class=\"Outer-Column\">"
		<< "<H1>" << cellText(textOr(report, Report::_COL_NAME)) << "</H1>"
		<< "<H6>ID: " << report.getIdRpReport();
	const Poco::Nullable<std::string> key = textOf(report, Report::_COL_KEY_IDENTIFIER);
	if (!key.isNull())
		page << " (" << cellText(key.value()) << ")";
	page << "</H6>";
	const Poco::Nullable<std::string> tag = textOf(report, Report::_COL_TAG);
	if (!tag.isNull())
		page << "<p>" << cellText(tag.value()) << "</p>";
	page << "<table id='reportTable'><thead><tr class=\"TableStyle-Header-Row\">"
		<< "<th class=\"TableStyle-Header-Column\" onclick='sortTable(0)'>ID</th>"
		<< "<th class=\"TableStyle-Header-Column\" onclick='sortTable(1)'>Name</th>";
	// The number passed to sortTable is the index of the cell in its row. 0 and 1 are taken by ID
	// and Name, so the first report column is 2; a further fixed column would have to shift this
	// start and the script's own tests of n.
	int number = 2;
	for (const Web::RpReportColumn& column : columns)
		page << "<th class=\"TableStyle-Header-Column\" onclick='sortTable(" << number++ << ")'>"
			<< cellText(textOr(column, Web::RpReportColumn::_COL_NAME)) << "</th>";
	page << "</tr></thead><tbody>";
	int stripe = 1;
	for (const Web::RpReportRow& row : rows)
	{
		const std::string s = std::to_string(stripe);
		page << "<tr class=\"TableStyle-Row" << s << "\">"
			<< "<td class=\"TableStyle-Column" << s << "\">" << cellText(textOr(row, Web::RpReportRow::_COL_KEY_IDENTIFIER))
			<< "</td><td class=\"TableStyle-Text-Column" << s << "\">" << cellText(textOr(row, Web::RpReportRow::_COL_TAG))
			<< "</td>";
		for (const Web::RpReportColumn& column : columns)
		{
			// One cell per column whatever the lookups: a missing one leaves it empty, several share it.
			std::string cell;
			// A flag rather than a test for an empty cell, because an empty value counts as shown:
			// "" and "21.5" give "; 21.5". Null values are skipped and add no separator.
			bool first = true;
			for (const Web::RpReportLookup& lookup : lookups)
			{
				const Poco::Nullable<std::string> value = textOf(lookup, Web::RpReportLookup::_COL_LAST_VALUE);
				if (!belongsTo(lookup, intOf(row, Web::RpReportRow::_COL_ID_RP_REPORT_ROW), column.getIdRpReportColumn())
						|| value.isNull())
					continue;
				cell += (first ? "" : CELL_SEPARATOR) + cellText(value.value());
				first = false;
			}
			page << "<td class=\"TableStyle-Column" << s << "\">" << cell << "</td>";
		}
		page << "</tr>";
		// Alternates the class suffix between 1 and 2, so the style sheet can colour neighbouring
		// rows differently.
		stripe = stripe == 1 ? 2 : 1;
	}
	// The script goes out without cellText: a script element does not decode character references,
	// so escaped quotes and comparison signs would break it.
	page << "</tbody></table></td></tr></table></div><script>" << SORT_SCRIPT << "</script></body></html>";
	return page.str();
}

} } } // namespace ZT::TovakWeb::BACnetWS
