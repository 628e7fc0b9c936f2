// The report tables' wrappers beyond the round trip that every table passes (nullable texts, unsigned
// numbers, key pairs), and the pieces of a rendering: lookup keys read as numbers, values put into the cells
// they name, and the HTML page, whose texts come from clients and from remote devices.

#include "support/DatabaseFixture.h"
#include "support/MarkupText.h"

#include "Entities/RpReport.h"
#include "Entities/RpReportColumn.h"
#include "Entities/RpReportLookup.h"
#include "Entities/RpReportRow.h"
#include "WS/BACnetWS/Reports/ReportsGetHandlerHelper.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace ZT::TovakWeb::Entity;
using ZT::TovakWeb::BACnetWS::ReportsGetHandlerHelper;
using Helper = ReportsGetHandlerHelper;

namespace {

bool isNull(const ZT::Utility::Data::Entity& row, int column)
{
	return row.getNullableVar<std::string>(column).isNull();
}

// The row's status holds one bit per column, starting at _BIT_NR_COL_START: column 2 is found at
// that number plus 2.
bool isModified(const ZT::Utility::Data::Entity& row, int column)
{
	return ZT::Utility::Data::Entity::getStatusBit(row.status,
		ZT::Utility::Data::Entity::_BIT_NR_COL_START + static_cast<unsigned int>(column));
}

// Builds a row of report 1. With a null device the key column is not set at all, which is
// different from setting it to an empty text.
RpReportRow reportRow(int id, const char* device)
{
	RpReportRow row(false);
	row.setPK(id, false);
	row.setVar(RpReportRow::_COL_ID_RP_REPORT, 1, false);
	if (device)
		row.setVar(RpReportRow::_COL_KEY_IDENTIFIER, std::string(device), false);
	return row;
}

RpReportColumn reportColumn(int id, const std::string& name)
{
	RpReportColumn column(false);
	column.setPK(id, false);
	column.setVar(RpReportColumn::_COL_NAME, name, false);
	return column;
}

// A null key or value leaves its column unset, so a test can build a lookup that names no property
// or one that has no value yet.
RpReportLookup lookup(int id, int row, int column, const char* key, const char* value = nullptr)
{
	RpReportLookup lookup(false);
	lookup.setPK(id, false);
	lookup.setVar(RpReportLookup::_COL_ID_RP_REPORT_ROW, row, false);
	lookup.setVar(RpReportLookup::_COL_ID_RP_REPORT_COLUMN, column, false);
	if (key)
		lookup.setVar(RpReportLookup::_COL_KEY_IDENTIFIER, std::string(key), false);
	if (value)
		lookup.setVar(RpReportLookup::_COL_LAST_VALUE, std::string(value), false);
	return lookup;
}

// Counts occurrences that do not overlap, as the search goes on behind each match: "aa" is found
// once in "aaa". The part must not be empty, because the search moves on by its length and would
// otherwise stay where it is forever.
std::size_t count(const std::string& text, const std::string& part)
{
	std::size_t found = 0;
	for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
		++found;
	return found;
}

} // namespace

class ReportWrappers: public ZT::Test::DatabaseTest
	/// A database with report 3, its row 4 and its column 5, which the references of bodies name.
{
protected:
	void SetUp() override
	{
		// The base class has to prepare the database before exec can insert into it.
		ZT::Test::DatabaseTest::SetUp();
		// The report goes in first, because the row and the column both refer to it by its key 3.
		exec("INSERT INTO rp_report (id_rp_report, name) VALUES (3, 'r');"
			"INSERT INTO rp_report_row (id_rp_report_row, id_rp_report) VALUES (4, 3);"
			"INSERT INTO rp_report_column (id_rp_report_column, id_rp_report) VALUES (5, 3);");
	}
};

TEST_F(ReportWrappers, TextsAndNumbersAreStoredAsTheirColumnsTakeThem)
{
	struct Case
	{
		const char* property;
		const char* text;
		bool accepted;
		const char* stored; ///< nullptr: the column is NULL afterwards.
	};
	// Blank text becomes NULL for the tag, style and key identifier, but stays an empty text for
	// the report's name. A refused number leaves the earlier value in place, here the type 7 and
	// the key 5 set in the loop. Property names are compared with their case, so "Name" is
	// unknown.
	const Case reportCases[] = {
		{"tag", "", true, nullptr},
		{"style", "", true, nullptr},
		{"key-identifier", "", true, nullptr},
		{"name", "", true, ""},
		{"type", "-1", false, "7"},
		{"type", "1,024", false, "7"},
		{"type", "1024", true, "1024"},
		{"type", "abc", false, "7"},
		{"type", "", false, "7"},
		{"include-units", "1", true, "1"},
		{"object-identifier", "12", false, "5"},
		{"Name", "x", false, nullptr},
	};
	for (const Case& c : reportCases)
	{
		SCOPED_TRACE(std::string(c.property) + "=" + c.text);
		RpReport row(false);
		row.setPK(5, false);
		row.setVar(RpReport::_COL_TYPE, 7u, false);
		EXPECT_EQ(RpReport::propertyMapper(row, c.property, c.text), c.accepted);
		// The column is looked up by the property's name in the report's own descriptor. Since 0
		// could be a valid column, -1 marks "not found", as for "Name", and that case ends after
		// the check of the return value.
		int column = -1;
		for (const PropertyDescriptor& property : RpReport::descriptor().properties)
		{
			if (property.name == std::string(c.property))
				column = property.column;
		}
		if (column < 0)
			continue;
		if (!c.stored)
		{
			EXPECT_TRUE(isNull(row, column));
			// A client that blanks a column that is NULL already must still see it written.
			EXPECT_TRUE(isModified(row, column));
		}
		else
		{
			// Number columns are read as text too, so one table can hold the expected values of
			// both kinds: the type 1024 is compared as "1024".
			EXPECT_EQ(row.getNullableVar<std::string>(column).value(), c.stored);
		}
	}

	// A row's or column's name is nullable, unlike the report's own, and its numbers are checked alike.
	RpReportColumn column(false);
	EXPECT_TRUE(RpReportColumn::propertyMapper(column, "name", ""));
	EXPECT_TRUE(isNull(column, RpReportColumn::_COL_NAME));
	// 4294967295 is 2^32 - 1, the largest value the column takes. One more must be refused and not
	// wrap around to 0, and the refused values leave the stored one unchanged.
	EXPECT_TRUE(RpReportColumn::propertyMapper(column, "sort-order", "4294967295"));
	EXPECT_EQ(column.getNullableVar<Poco::UInt32>(RpReportColumn::_COL_SORT_ORDER).value(), 4294967295u);
	EXPECT_FALSE(RpReportColumn::propertyMapper(column, "sort-order", "-1"));
	EXPECT_FALSE(RpReportColumn::propertyMapper(column, "sort-order", "4294967296"));
	EXPECT_EQ(column.getNullableVar<Poco::UInt32>(RpReportColumn::_COL_SORT_ORDER).value(), 4294967295u);
	// A blank cannot stand for "no report": the reference is refused, where the name just above
	// accepts a blank and turns it into NULL.
	EXPECT_FALSE(RpReportColumn::propertyMapper(column, "report-identifier", ""));
	// A name that is NULL is written as a Null element, which lets a client tell it from an empty
	// text.
	EXPECT_NE(ZT::Test::markupText(false, false, [&](ZT::BACnet::WS::MarkupFactory& f) { column.markup(f, false, true, "name"); })
		.find("<Null name=\"name\""), std::string::npos);

	// References name rows that are there.
	RpReportLookup cell(false);
	// Column 5 exists through SetUp. The refused texts that follow must leave this reference at 5.
	EXPECT_TRUE(RpReportLookup::propertyMapper(cell, "report-column-identifier", "5"));
	EXPECT_EQ(cell.getNullableVar<int>(RpReportLookup::_COL_ID_RP_REPORT_COLUMN).value(), 5);
	for (const char* refused : {"abc", "1,024", "0", "-1", ""})
	{
		SCOPED_TRACE(refused);
		EXPECT_FALSE(RpReportLookup::propertyMapper(cell, "report-column-identifier", refused));
		EXPECT_EQ(cell.getNullableVar<int>(RpReportLookup::_COL_ID_RP_REPORT_COLUMN).value(), 5);
	}
}

TEST_F(ReportWrappers, BodiesPairTheClientsKeysWithTheRowsAndFailWhole)
{
	RowWrapper::Keys keys;
	// Built as a new row, it carries a negative key of its own until it is stored. The pair joins
	// the client's key from the body, 0, to that key, so that the caller can match the two.
	RpReportRow created(true);
	ASSERT_TRUE(RpReportRow::parseJSON("{\"sort-order\":\"2\",\"object-identifier\":\"0\",\"report-identifier\":\"3\","
		"\"name\":\"North\"}", created, keys));
	ASSERT_EQ(ZT::Test::pairs(keys), (std::vector<std::pair<int, int>>{{0, created.getPK()}}));
	EXPECT_LT(created.getPK(), 0);
	EXPECT_EQ(created.getNullableVar<int>(RpReportRow::_COL_ID_RP_REPORT).value(), 3);
	// A property that the body does not mention stays NULL.
	EXPECT_TRUE(isNull(created, RpReportRow::_COL_KEY_IDENTIFIER));

	// A body's key only names the row in the pairs; the row keeps its own (a PUT writes it under the path's).
	keys.clear();
	RpReportLookup existing(false);
	ASSERT_TRUE(RpReportLookup::parseXML("<Object name=\"12\"><Unsigned name=\"object-identifier\" value=\"12\"/>"
		"<String name=\"last-ts\" value=\"a\"/><String name=\"last-ts\" value=\"b\"/></Object>", existing, keys));
	EXPECT_EQ(ZT::Test::pairs(keys), (std::vector<std::pair<int, int>>{{12, existing.getPK()}}));
	// Of two elements with the same name the later one wins.
	EXPECT_EQ(existing.getNullableVar<std::string>(RpReportLookup::_COL_LAST_TS).value(), "b");

	struct Refused
	{
		const char* name;
		std::string body;
		bool json;
	};
	// One bad member is enough to refuse the whole body. The body with the unknown property
	// "colour" names an existing report, so the unknown property alone is the reason for its
	// refusal. A new row must also name its report, and that report must exist in the database.
	const Refused refused[] = {
		{"a null JSON body", "null", true},
		{"an empty number", "{\"report-identifier\":\"\"}", true},
		{"a report that is not there", "{\"report-identifier\":\"99\"}", true},
		{"a new row without its report", "{\"name\":\"n\"}", true},
		{"a property the row does not have", "{\"report-identifier\":\"3\",\"colour\":\"red\"}", true},
		{"a number of letters in XML", "<a><b name=\"report-identifier\" value=\"x\"/></a>", false},
		{"a number without its value", "<a><b name=\"sort-order\"/></a>", false},
		{"XML that is not well-formed", "<a name=", false},
	};
	for (const Refused& r : refused)
	{
		SCOPED_TRACE(r.name);
		// Each body gets a fresh new row and fresh pairs, so nothing read from one body can carry
		// over into the next.
		RpReportRow row(true);
		RowWrapper::Keys none;
		EXPECT_FALSE(r.json ? RpReportRow::parseJSON(r.body, row, none) : RpReportRow::parseXML(r.body, row, none));
	}
}

TEST(ReportRendering, LookupKeysAreThreeNumbersAndNothingElse)
{
	struct Case
	{
		const char* text;
		bool read;
		const char* canonical;
	};
	// Blanks around the numbers and leading zeros are accepted and vanish from the canonical text.
	// The first number may go up to 1023 (2^10 - 1) and the second up to 4194303 (2^22 - 1); the
	// cases with 1024 and 4194304 are just one beyond. The 20-digit number does not fit into 64
	// bits and must be refused rather than wrapped.
	const Case cases[] = {
		{"2,1,85", true, "2,1,85"},
		{" 2 , 1 , 85 ", true, "2,1,85"},
		{"02,001,085", true, "2,1,85"},
		{"1023,4194303,4194303", true, "1023,4194303,4194303"},
		{"1024,1,85", false, ""},
		{"2,4194304,85", false, ""},
		{"2,1", false, ""},
		{"2", false, ""},
		{"", false, ""},
		{"2,1,85,3", false, ""},
		{"2,1,eighty-five", false, ""},
		{"2,-1,85", false, ""},
		{"2,1,85x", false, ""},
		{"99999999999999999999,1,85", false, ""},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text);
		Helper::LookupKey key;
		EXPECT_EQ(Helper::parseLookupKey(c.text, key), c.read);
		// The canonical text is compared only for keys that were read; after a refusal the content
		// of the key is left open.
		if (c.read)
		{
			EXPECT_EQ(key.text(), c.canonical);
		}
	}
}

TEST(ReportRendering, AValueGoesToTheLookupsOfItsRowThatNameTheSameProperty)
{
	RpReportRow row = reportRow(1, "1234");
	// Besides the match, there is a lookup of row 2 with the same key, one whose key has two
	// numbers instead of three, and one without a key. The incomplete and the missing key must be
	// passed over without disturbing the rest.
	std::vector<RpReportLookup> lookups{lookup(1, 1, 1, " 2, 01 ,85"), lookup(2, 2, 1, "2,1,85"), lookup(3, 1, 2, "2,1"),
		lookup(4, 1, 3, nullptr, "stored")};
	Helper::setValueOnLookup(row, lookups, "2,1,85", "42.5 °C");
	// The lookup's key is " 2, 01 ,85" and the answer's is "2,1,85". They match because both are
	// compared as numbers and not as text.
	EXPECT_EQ(lookups[0].getNullableVar<std::string>(RpReportLookup::_COL_LAST_VALUE).value(), "42.5 °C");
	EXPECT_TRUE(isNull(lookups[1], RpReportLookup::_COL_LAST_VALUE)) << "a lookup of another row";
	EXPECT_TRUE(isNull(row, RpReportRow::_COL_TAG));

	// Only the device's own name becomes the row's name; an answer that no lookup names changes nothing.
	Helper::setValueOnLookup(row, lookups, "2,9,85", "stray");
	EXPECT_TRUE(isNull(row, RpReportRow::_COL_TAG));
	// The middle number equals the row's key identifier 1234, which makes this the name of the
	// row's own device, so it goes into the tag although no lookup asks for it.
	Helper::setValueOnLookup(row, lookups, "8,1234,77", "Tree peer");
	EXPECT_EQ(row.getNullableVar<std::string>(RpReportRow::_COL_TAG).value(), "Tree peer");
	// The lookup without a key has kept its value through all three calls.
	EXPECT_EQ(lookups[3].getNullableVar<std::string>(RpReportLookup::_COL_LAST_VALUE).value(), "stored");
}

TEST(ReportRendering, StyleSheetsAreLinkedOnlyOverTheWebOrRelative)
{
	const std::string fallback = "/apt/report/report.css";
	// An accepted address comes back exactly as given, while a refused or empty one gives way to
	// the fallback. What counts is a scheme at the start: the colon in "../r.css?v=1:2" belongs to
	// the query and does no harm. The cases with a leading blank and an inner tab are there
	// because browsers drop such characters before they read the scheme.
	const std::pair<const char*, bool> cases[] = {
		{"http://example.test/r.css", true},
		{"HTTPS://example.test/r.css", true},
		{"/css/r.css", true},
		{"r.css", true},
		{"../r.css?v=1:2", true},
		{"//cdn.test/r.css", true},
		{"javascript:alert(1)", false},
		{"JaVaScRiPt:alert(1)", false},
		{" javascript:alert(1)", false},
		{"java\tscript:alert(1)", false},
		{"data:text/css,body{}", false},
		{"vbscript:x", false},
		{"", false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.first);
		EXPECT_EQ(Helper::styleHref(c.first, fallback), c.second ? std::string(c.first) : fallback);
	}
}

TEST(ReportRendering, ThePageEscapesEveryTextAndHasOneCellPerColumnInEveryRow)
{
	RpReport report(false);
	report.setPK(7, false);
	report.setVar(RpReport::_COL_NAME, std::string("<img src=x onerror=alert(1)>"), false);
	report.setVar(RpReport::_COL_KEY_IDENTIFIER, std::string("k\"ey"), false);
	report.setVar(RpReport::_COL_TAG, std::string("<script>alert(2)</script>"), false);
	// The quote would end the href attribute and add a new one if it reached the page unescaped.
	report.setVar(RpReport::_COL_STYLE, std::string("x.css\" onload=\"alert(3)"), false);
	report.setVar(RpReport::_COL_INCLUDE_UNITS, 1u, false);
	// The second row has no tag, so its device identifier is what the page shows in the first
	// cell. It holds markup to check that this way into the page is escaped as well.
	std::vector<RpReportRow> rows{reportRow(1, "1234"), reportRow(2, "<b>5</b>")};
	rows[0].setVar(RpReportRow::_COL_TAG, std::string("Peer & Co <\"lab\">"), false);
	// "Missing" has no lookup in either row and must still get a cell, while "Doubled" has two
	// lookups in row 1 that share one cell.
	const std::vector<RpReportColumn> columns{reportColumn(1, "Temp ³ <i>"), reportColumn(2, "Missing"),
		reportColumn(3, "Doubled")};
	const std::vector<RpReportLookup> lookups{lookup(1, 1, 1, "2,1,85", "21.5 °C"), lookup(2, 1, 3, "2,1,77", "a"),
		lookup(3, 1, 3, "2,2,77", "b<"), lookup(4, 2, 1, "2,1,85", "1'2")};
	const std::string page = Helper::htmlPage(report, rows, columns, lookups, "/apt/report/report.css");

	EXPECT_EQ(page.find("<img"), std::string::npos);
	EXPECT_EQ(page.find("<script>alert"), std::string::npos);
	EXPECT_EQ(page.find("<b>"), std::string::npos);
	EXPECT_EQ(page.find("<i>"), std::string::npos);
	// Searched with a real quote behind it: the word itself may appear in the page, as long as its
	// quote is escaped and it stays inside the href value.
	EXPECT_EQ(page.find("onload=\""), std::string::npos);
	EXPECT_NE(page.find("<H1>&lt;img src=x onerror=alert(1)&gt;</H1>"), std::string::npos);
	EXPECT_NE(page.find("<H6>ID: 7 (k&quot;ey)</H6>"), std::string::npos);
	EXPECT_NE(page.find("href=\"x.css&quot; onload=&quot;alert(3)\""), std::string::npos);
	EXPECT_NE(page.find("Peer &amp; Co &lt;&quot;lab&quot;&gt;"), std::string::npos);
	// The degree sign becomes an entity, and the raised three in the heading below becomes a <sup>
	// element. This markup is added by the page and must survive the escaping of the text around
	// it.
	EXPECT_NE(page.find(">21.5 &deg;C<"), std::string::npos);
	EXPECT_NE(page.find("Temp <sup>3</sup> &lt;i&gt;"), std::string::npos);
	// Two values for the same cell are joined with "; " and escaped, so "a" and "b<" become "a;
	// b&lt;".
	EXPECT_NE(page.find(">a; b&lt;<"), std::string::npos);
	EXPECT_NE(page.find(">1&#39;2<"), std::string::npos);
	// Three report columns give five headings, because two fixed ones stand in front of them.
	EXPECT_EQ(count(page, "<th "), 5u);
	EXPECT_EQ(count(page, "<tr class=\"TableStyle-Row"), 2u);
	// The outer table's one cell and one per heading in each of the two rows.
	EXPECT_EQ(count(page, "<td "), 1u + 2u * 5u);
	// The second row in full: the device, an empty text cell, and then the three report columns in
	// order. Only the first of these has a value, and the other two keep their empty cells so that
	// the row lines up with the headings.
	EXPECT_NE(page.find("<tr class=\"TableStyle-Row2\"><td class=\"TableStyle-Column2\">&lt;b&gt;5&lt;/b&gt;</td>"
		"<td class=\"TableStyle-Text-Column2\"></td><td class=\"TableStyle-Column2\">1&#39;2</td>"
		"<td class=\"TableStyle-Column2\"></td><td class=\"TableStyle-Column2\"></td></tr>"), std::string::npos) << page;

	report.setVar(RpReport::_COL_STYLE, std::string("javascript:alert(4)"), false);
	// The page must also come out without rows, columns and lookups. The refused style is replaced
	// by the fallback given as the last argument.
	EXPECT_NE(Helper::htmlPage(report, {}, {}, {}, "/apt/report/report.css").find("href=\"/apt/report/report.css\""),
		std::string::npos);
}
