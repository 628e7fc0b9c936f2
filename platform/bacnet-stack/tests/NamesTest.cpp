//
// NamesTest.cpp
//
// The name tables: every number the standard assigns has its name, names and numbers round-trip, the data files
// keep the one-entry-per-line form that the database seed generator reads, and the well-known names and the
// enumerators callers use have their standard values.
//

#include <bacnet-stack/names.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{

using NameFunction = const char* (*)(unsigned);
using IndexFunction = bool (*)(const char*, unsigned*);

/// An inclusive run of numbers that the standard assigns.
struct Range
{
	// Both ends belong to the run, so a single number has first equal to last.
	unsigned first;
	unsigned last;
};

/// One name table and what it must cover, written down from ASHRAE 135 independently of the data files.
struct TableCase
{
	const char* dataFile;             ///< names/<dataFile>.def
	// Gives the reserved text, not null, for a number without a name.
	NameFunction name;
	// Returns true and stores the number when the name is known; otherwise returns false and
	// leaves the result untouched. The result pointer may be null.
	IndexFunction index;
	// At least one nameless number must separate two runs, because the neighbours on both sides of
	// a run are expected to be reserved.
	std::vector<Range> standard;      ///< The standard's numbers, up to the highest one the table claims.
	std::set<unsigned> unassigned;    ///< Numbers inside those runs that the standard leaves without a name.
	bool lowerCaseOnly;               ///< Names are lower-case words joined by hyphens.
};

// GoogleTest uses this to print the parameter; without it a failure would show the raw bytes of
// the struct.
std::ostream& operator<<(std::ostream& os, const TableCase& c)
{
	return os << c.dataFile;
}

std::set<unsigned> numbersFrom(unsigned first, unsigned last)
{
	std::set<unsigned> numbers;
	// An empty set results if first is above last. last must stay below UINT_MAX, or n would wrap
	// to 0 and the loop would not end.
	for (unsigned n = first; n <= last; ++n)
		numbers.insert(n);
	return numbers;
}

// Collects the property numbers that have no name inside the two runs of the property table. A
// number that gains a name in the data file must be taken out here, or the tests expect the
// reserved text for it.
std::set<unsigned> propertyGaps()
{
	std::set<unsigned> gaps{18, 194, 223, 224, 225, 324, 325, 466, 4194333};
	// These four runs add 4, 2, 8 and 5 numbers to the nine single ones, 28 in all. The property
	// table spans 512 + 34 numbers, which leaves 518 with a name.
	for (const auto& run : {Range{198, 201}, Range{216, 217}, Range{236, 243}, Range{312, 316}})
	{
		const std::set<unsigned> numbers = numbersFrom(run.first, run.last);
		gaps.insert(numbers.begin(), numbers.end());
	}
	return gaps;
}

// The list is built on the first call and then shared, so it is ready whenever the test
// instantiation below asks for it, whatever the order of static initialization.
const std::vector<TableCase>& tableCases()
{
	// A row's last number is a strict limit: {0, 64} for object types demands a name for 64 and
	// the reserved text for 65. When a table grows, its row must grow with it. The three rows
	// ending in false have names with capitals, such as "ObjectIdentifier" or "who-Is".
	static const std::vector<TableCase> cases{
		{"object_type", bactext_object_type_name, bactext_object_type_index, {{0, 64}}, {}, true},
		{"property_id", bactext_property_name, bactext_property_index, {{0, 511}, {4194304, 4194337}}, propertyGaps(),
		 true},
		{"application_tag", bactext_application_tag_name, bactext_application_tag_index, {{0, 12}}, {}, false},
		{"error_class", bactext_error_class_name, bactext_error_class_index, {{0, 7}}, {}, true},
		{"error_code", bactext_error_code_name, bactext_error_code_index, {{0, 205}}, {33}, true},
		{"abort_reason", bactext_abort_reason_name, bactext_abort_reason_index, {{0, 11}}, {}, true},
		{"reject_reason", bactext_reject_reason_name, bactext_reject_reason_index, {{0, 9}}, {}, true},
		{"engineering_units", bactext_engineering_unit_name, bactext_engineering_unit_index,
		 {{0, 254}, {47808, 47822}}, {47813}, true},
		{"event_state", bactext_event_state_name, bactext_event_state_index, {{0, 5}}, {}, true},
		{"reliability", bactext_reliability_name, bactext_reliability_index, {{0, 25}}, {11}, true},
		{"segmentation", bactext_segmentation_name, bactext_segmentation_index, {{0, 3}}, {}, true},
		{"device_status", bactext_device_status_name, bactext_device_status_index, {{0, 5}}, {}, true},
		{"polarity", bactext_binary_polarity_name, bactext_binary_polarity_index, {{0, 1}}, {}, true},
		{"binary_pv", bactext_binary_present_value_name, bactext_binary_present_value_index, {{0, 1}}, {}, true},
		{"status_flags", bactext_status_flag_name, bactext_status_flag_index, {{0, 3}}, {}, true},
		{"log_status", bactext_log_status_name, bactext_log_status_index, {{0, 2}}, {}, true},
		{"confirmed_service", bactext_confirmed_service_name, bactext_confirmed_service_index, {{0, 33}}, {}, false},
		{"unconfirmed_service", bactext_unconfirmed_service_name, bactext_unconfirmed_service_index, {{0, 14}}, {},
		 false},
		{"services_supported", bactext_services_supported_name, bactext_services_supported_index, {{0, 48}}, {},
		 true},
		{"logging_type", bactext_logging_type_name, bactext_logging_type_index, {{0, 2}}, {}, true},
		{"notify_type", bactext_notify_type_name, bactext_notify_type_index, {{0, 2}}, {}, true},
		{"event_transition_bits", bactext_event_transition_bits_name, bactext_event_transition_bits_index,
		 {{0, 2}}, {}, true},
		{"limit_enable", bactext_limit_enable_name, bactext_limit_enable_index, {{0, 1}}, {}, true},
		{"restart_reason", bactext_restart_reason_name, bactext_restart_reason_index, {{0, 8}}, {}, true},
		{"node_type", bactext_node_type_name, bactext_node_type_index, {{0, 21}}, {}, true},
		{"program_state", bactext_program_state_name, bactext_program_state_index, {{0, 5}}, {}, true},
		{"program_request", bactext_program_request_name, bactext_program_request_index, {{0, 5}}, {}, true},
		{"program_error", bactext_program_error_name, bactext_program_error_index, {{0, 4}}, {}, true},
		{"backup_state", bactext_backup_state_name, bactext_backup_state_index, {{0, 6}}, {}, true},
		{"reinitialized_state", bactext_reinitialized_state_name, bactext_reinitialized_state_index, {{0, 7}}, {},
		 true},
		{"communication_enable_disable", bactext_communication_enable_disable_name,
		 bactext_communication_enable_disable_index, {{0, 2}}, {}, true},
	};
	return cases;
}

/// The numbers of a case that must have a name.
std::vector<unsigned> namedNumbers(const TableCase& c)
{
	std::vector<unsigned> numbers;
	// The order of the runs is kept, so the first element is the lowest named number, which is 0
	// in each of the tables above. For error codes, 0 to 205 without 33 gives 205 numbers.
	for (const Range& run : c.standard)
	{
		for (unsigned n = run.first; n <= run.last; ++n)
		{
			if (c.unassigned.count(n) == 0)
				numbers.push_back(n);
		}
	}
	return numbers;
}

bool isReserved(const char* text)
{
	// Compares the characters and not the pointers. The text must not be null, since a std::string
	// cannot be built from a null pointer.
	return std::string(text) == BACNET_TEXT_RESERVED;
}

std::string upperCase(std::string text)
{
	// The lambda takes an unsigned char because toupper is undefined for negative values other
	// than EOF. Digits and hyphens pass through, so "ip-address" becomes "IP-ADDRESS".
	std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
	return text;
}

// Each TEST_P of this fixture runs once for each row of tableCases(), so a new row gets all of the
// checks without further code.
class NameTableTest : public ::testing::TestWithParam<TableCase>
{
};

TEST_P(NameTableTest, NamesEveryStandardNumberAndNoOther)
{
	const TableCase& c = GetParam();
	for (const Range& run : c.standard)
	{
		for (unsigned n = run.first; n <= run.last; ++n)
		{
			const char* text = c.name(n);
			// Stops the test here on null, as the checks below read the text.
			ASSERT_NE(text, nullptr) << n;
			if (c.unassigned.count(n) != 0)
			{
				EXPECT_TRUE(isReserved(text)) << n << " is unassigned but named " << text;
			}
			else
			{
				// An empty name differs from the reserved text too, so it has to be ruled out
				// separately.
				EXPECT_FALSE(isReserved(text) || *text == '\0') << n << " has no name";
			}
		}
		// Looks one number past the run, which catches a table that names more than its row
		// claims. For the engineering units these are 255 and 47823.
		EXPECT_TRUE(isReserved(c.name(run.last + 1))) << run.last + 1 << " lies beyond the standard's numbers";
		// Below 0 there is no number to check: 0 - 1 would wrap round to UINT_MAX. Of the rows
		// above, only the second runs of properties and engineering units get here, with 4194303
		// and 47807.
		if (run.first > 0)
		{
			EXPECT_TRUE(isReserved(c.name(run.first - 1))) << run.first - 1;
		}
	}
	// The largest unsigned number would turn into -1 in a signed int, so a lookup that converts it
	// and checks only the upper limit would go wrong here.
	EXPECT_TRUE(isReserved(c.name(UINT_MAX)));
}

TEST_P(NameTableTest, NameAndNumberRoundTripIgnoringCase)
{
	const TableCase& c = GetParam();
	for (unsigned n : namedNumbers(c))
	{
		const std::string text = c.name(n);
		unsigned found = 0;
		ASSERT_TRUE(c.index(text.c_str(), &found)) << text;
		// If two numbers shared a name, the lookup could return only one of them, and the check
		// would fail for the other.
		EXPECT_EQ(found, n) << text << " is listed twice";
		// Cleared so that the second lookup has to store the number itself; otherwise the result
		// of the first would pass for it.
		found = 0;
		ASSERT_TRUE(c.index(upperCase(text).c_str(), &found)) << text;
		EXPECT_EQ(found, n) << text;
	}
}

TEST_P(NameTableTest, NamesAreWellFormed)
{
	const TableCase& c = GetParam();
	// A hyphen needs a word on both sides, so "ip-address" matches while "-ip", "ip--address" and
	// "ip_address" do not.
	const std::regex lowerCaseWords("[a-z0-9]+(-[a-z0-9]+)*");
	const std::regex mixedCaseWords("[A-Za-z0-9]+(-[A-Za-z0-9]+)*");
	for (unsigned n : namedNumbers(c))
	{
		const std::string text = c.name(n);
		EXPECT_TRUE(std::regex_match(text, c.lowerCaseOnly ? lowerCaseWords : mixedCaseWords)) << n << " " << text;
	}
}

TEST_P(NameTableTest, LookupOfUnknownNamesFailsAndLeavesTheResultAlone)
{
	const TableCase& c = GetParam();
	const std::string firstName = c.name(namedNumbers(c).front());
	// Most of these are near misses made from a real name. With "analog-input" they include the
	// name with a space at either end, "analog-inpu" and the number as text, "0". The cut name
	// catches a lookup that compares only as many characters as it is given. The reserved text
	// must fail because it stands for many numbers.
	for (const std::string& text :
	     {std::string(), std::string(BACNET_TEXT_RESERVED), std::string("no-such-name"), firstName + " ",
	      " " + firstName, firstName.substr(0, firstName.size() - 1), std::to_string(namedNumbers(c).front())})
	{
		// No table has this number, so any write to the result shows up.
		unsigned found = 12345;
		EXPECT_FALSE(c.index(text.c_str(), &found)) << '"' << text << '"';
		EXPECT_EQ(found, 12345u);
	}
	unsigned found = 12345;
	EXPECT_FALSE(c.index(nullptr, &found));
	EXPECT_EQ(found, 12345u);
	// A caller who only wants to know whether a name exists may pass null for the result.
	EXPECT_TRUE(c.index(firstName.c_str(), nullptr));
}

// The database seed generator reads the data files line by line, so every line must be a comment or exactly one
// entry, and the files must say what the compiled tables say.
TEST_P(NameTableTest, DataFileHasOneEntryPerLineMatchingTheTable)
{
	const TableCase& c = GetParam();
	// The data file is read from the source tree at run time, so the tree must still be at
	// ZT_SOURCE_DIR when the test runs.
	const std::string path =
		std::string(ZT_SOURCE_DIR) + "/platform/bacnet-stack/include/bacnet-stack/names/" + c.dataFile + ".def";
	std::ifstream file(path);
	ASSERT_TRUE(file.is_open()) << path;
	// The form is strict: one space after each comma, a decimal number, no quotes or backslashes
	// in the name and nothing after the closing bracket. BACNET_NAME(DEVICE, 8, "device") would
	// match. The raw string needs its own delimiter because the pattern contains a bracket
	// followed by a quote, which would end a plain one.
	const std::regex entry(R"re(BACNET_NAME\(([A-Z][A-Z0-9_]*), ([0-9]+), "([^"\\]+)"\))re");
	std::map<unsigned, std::string> entries;
	std::set<std::string> enumerators;
	std::string line;
	int lineNumber = 0;
	while (std::getline(file, line))
	{
		++lineNumber;
		// Only a line that starts with the slashes in its first column is skipped. Blank lines and
		// indented comments reach the pattern below and fail.
		if (line.rfind("//", 0) == 0)
			continue;
		std::smatch match;
		// Has to stop the test on a mismatch, because the groups read below are only filled by a
		// match.
		ASSERT_TRUE(std::regex_match(line, match, entry)) << path << ":" << lineNumber << ": " << line;
		// Two entries with the same enumerator would not compile as one enum; the set reports the
		// repeated name directly.
		EXPECT_TRUE(enumerators.insert(match[1]).second) << match[1] << " appears twice";
		const unsigned number = static_cast<unsigned>(std::stoul(match[2]));
		EXPECT_TRUE(entries.emplace(number, match[3]).second) << number << " appears twice";
		// Ties the file to the compiled table: the name listed for a number must be the one the
		// name function returns.
		EXPECT_EQ(c.name(number), match[3].str()) << path << ":" << lineNumber;
	}
	const std::vector<unsigned> named = namedNumbers(c);
	// The loop proves only that the listed entries are right; the count shows that none was left
	// out. The property file, for example, needs 518 entries.
	EXPECT_EQ(entries.size(), named.size());
}

// The data file name becomes the suffix of each test name. GoogleTest demands unique names of
// letters, digits and underscores there, so a new row must not repeat a file name.
INSTANTIATE_TEST_SUITE_P(AllTables, NameTableTest, ::testing::ValuesIn(tableCases()),
                         [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.dataFile); });

// A number and its name, with both lookup functions of the table they belong to. The two functions
// must come from the same table, as each case is checked in both directions.
struct WellKnownName
{
	NameFunction name;
	IndexFunction index;
	unsigned number;
	const char* text;
};

TEST(NamesTest, WellKnownNamesHaveTheirStandardNumbers)
{
	// The table tests compare the names only with the data files and with themselves, so two names
	// swapped in a file would pass them. These pairs are written out by hand and would catch it.
	const WellKnownName cases[] = {
		{bactext_object_type_name, bactext_object_type_index, 0, "analog-input"},
		{bactext_object_type_name, bactext_object_type_index, 8, "device"},
		{bactext_object_type_name, bactext_object_type_index, 17, "schedule"},
		{bactext_object_type_name, bactext_object_type_index, 20, "trend-log"},
		{bactext_object_type_name, bactext_object_type_index, 24, "pulse-converter"},
		{bactext_object_type_name, bactext_object_type_index, 27, "trend-log-multiple"},
		{bactext_object_type_name, bactext_object_type_index, 40, "characterstring-value"},
		{bactext_object_type_name, bactext_object_type_index, 56, "network-port"},
		{bactext_property_name, bactext_property_index, 8, "all"},
		{bactext_property_name, bactext_property_index, 28, "description"},
		{bactext_property_name, bactext_property_index, 75, "object-identifier"},
		{bactext_property_name, bactext_property_index, 76, "object-list"},
		{bactext_property_name, bactext_property_index, 77, "object-name"},
		{bactext_property_name, bactext_property_index, 79, "object-type"},
		{bactext_property_name, bactext_property_index, 85, "present-value"},
		{bactext_property_name, bactext_property_index, 87, "priority-array"},
		{bactext_property_name, bactext_property_index, 97, "protocol-services-supported"},
		{bactext_property_name, bactext_property_index, 103, "reliability"},
		{bactext_property_name, bactext_property_index, 111, "status-flags"},
		{bactext_property_name, bactext_property_index, 117, "units"},
		{bactext_property_name, bactext_property_index, 131, "log-buffer"},
		{bactext_property_name, bactext_property_index, 132, "log-device-object-property"},
		{bactext_property_name, bactext_property_index, 133, "enable"},
		{bactext_property_name, bactext_property_index, 197, "logging-type"},
		{bactext_property_name, bactext_property_index, 357, "reliability-evaluation-inhibit"},
		{bactext_property_name, bactext_property_index, 371, "property-list"},
		{bactext_property_name, bactext_property_index, 400, "ip-address"},
		{bactext_property_name, bactext_property_index, 511, "issuer-certificate-files"},
		{bactext_property_name, bactext_property_index, 4194304, "max-bvlc-length-accepted"},
		{bactext_application_tag_name, bactext_application_tag_index, 0, "Null"},
		{bactext_application_tag_name, bactext_application_tag_index, 2, "Unsigned"},
		{bactext_application_tag_name, bactext_application_tag_index, 7, "String"},
		{bactext_application_tag_name, bactext_application_tag_index, 12, "ObjectIdentifier"},
		{bactext_error_class_name, bactext_error_class_index, 2, "property"},
		{bactext_error_class_name, bactext_error_class_index, 7, "communication"},
		{bactext_error_code_name, bactext_error_code_index, 9, "invalid-data-type"},
		{bactext_error_code_name, bactext_error_code_index, 31, "unknown-object"},
		{bactext_error_code_name, bactext_error_code_index, 32, "unknown-property"},
		{bactext_error_code_name, bactext_error_code_index, 37, "value-out-of-range"},
		{bactext_error_code_name, bactext_error_code_index, 40, "write-access-denied"},
		{bactext_error_code_name, bactext_error_code_index, 42, "invalid-array-index"},
		{bactext_error_code_name, bactext_error_code_index, 45, "optional-functionality-not-supported"},
		{bactext_abort_reason_name, bactext_abort_reason_index, 4, "segmentation-not-supported"},
		{bactext_reject_reason_name, bactext_reject_reason_index, 9, "unrecognized-service"},
		{bactext_engineering_unit_name, bactext_engineering_unit_index, 19, "kilowatt-hours"},
		{bactext_engineering_unit_name, bactext_engineering_unit_index, 62, "degrees-celsius"},
		{bactext_engineering_unit_name, bactext_engineering_unit_index, 95, "no-units"},
		{bactext_engineering_unit_name, bactext_engineering_unit_index, 98, "percent"},
		{bactext_engineering_unit_name, bactext_engineering_unit_index, 247, "joule-per-hours"},
		{bactext_engineering_unit_name, bactext_engineering_unit_index, 47808, "standard-cubic-feet-per-day"},
		{bactext_event_state_name, bactext_event_state_index, 2, "offnormal"},
		{bactext_reliability_name, bactext_reliability_index, 10, "configuration-error"},
		{bactext_reliability_name, bactext_reliability_index, 12, "communication-failure"},
		{bactext_segmentation_name, bactext_segmentation_index, 3, "no-segmentation"},
		{bactext_device_status_name, bactext_device_status_index, 1, "operational-read-only"},
		{bactext_status_flag_name, bactext_status_flag_index, 3, "out-of-service"},
		{bactext_log_status_name, bactext_log_status_index, 1, "buffer-purged"},
		{bactext_confirmed_service_name, bactext_confirmed_service_index, 12, "readProperty"},
		{bactext_confirmed_service_name, bactext_confirmed_service_index, 26, "readRange"},
		{bactext_unconfirmed_service_name, bactext_unconfirmed_service_index, 8, "who-Is"},
		{bactext_services_supported_name, bactext_services_supported_index, 35, "read-range"},
		{bactext_logging_type_name, bactext_logging_type_index, 1, "cov"},
		{bactext_restart_reason_name, bactext_restart_reason_index, 1, "coldstart"},
	};
	for (const WellKnownName& c : cases)
	{
		// Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
		EXPECT_STREQ(c.name(c.number), c.text);
		unsigned found = 0;
		EXPECT_TRUE(c.index(c.text, &found)) << c.text;
		EXPECT_EQ(found, c.number) << c.text;
	}
}

// Callers show the number in place of a name when they get the reserved text, so every number without a name,
// proprietary ones and the 65535 that marks "no error" included, must give exactly that text.
TEST(NamesTest, NumbersWithoutStandardNameGiveTheReservedText)
{
	// Many of the cases sit at the edges of gaps: 512 and 4194303 enclose the space between the
	// two property runs, and 255 and 47807 do the same for the engineering units.
	const std::pair<NameFunction, unsigned> cases[] = {
		{bactext_object_type_name, 65},            {bactext_object_type_name, 127},
		{bactext_object_type_name, 128},           {bactext_object_type_name, 1023},
		{bactext_property_name, 512},              {bactext_property_name, 4194303},
		{bactext_property_name, 4194338},          {bactext_application_tag_name, 13},
		{bactext_error_class_name, 64},            {bactext_error_class_name, 65535},
		{bactext_error_code_name, 256},            {bactext_error_code_name, 65535},
		{bactext_abort_reason_name, 64},           {bactext_abort_reason_name, 255},
		{bactext_reject_reason_name, 64},          {bactext_reject_reason_name, 255},
		{bactext_engineering_unit_name, 255},      {bactext_engineering_unit_name, 256},
		{bactext_engineering_unit_name, 47807},    {bactext_engineering_unit_name, 50000},
		{bactext_engineering_unit_name, 65535},    {bactext_reliability_name, 64},
	};
	// The text is spelled out here instead of using BACNET_TEXT_RESERVED, so a change to that
	// constant fails this test.
	for (const auto& c : cases)
		EXPECT_STREQ(c.first(c.second), "Reserved for Use by ASHRAE") << c.second;
}

TEST(NamesTest, PropertyIdGivesTheNumberOrMinusOne)
{
	EXPECT_EQ(bactext_property_id("present-value"), 85);
	// Case is ignored here as in the other lookups.
	EXPECT_EQ(bactext_property_id("Object-Name"), 77);
	// 0 is a real property number, so callers must compare with -1 and not treat 0 as a failure.
	EXPECT_EQ(bactext_property_id("acked-transitions"), 0);
	EXPECT_EQ(bactext_property_id("trim-fade-time"), 4194337);
	// The names use hyphens, and an underscore in their place is not accepted.
	EXPECT_EQ(bactext_property_id("present_value"), -1);
	EXPECT_EQ(bactext_property_id(""), -1);
	EXPECT_EQ(bactext_property_id(nullptr), -1);
}

// The one-past-the-end markers are written by hand beside the generated enumerators; each must sit right after
// the last named value.
TEST(NamesTest, EndMarkersFollowTheLastNamedValue)
{
	// A new enumerator at the end of a table moves its marker by one. Object types run from 0 to
	// 64 without a gap, so MAX_ASHRAE_OBJECT_TYPE has to be 65.
	const std::pair<NameFunction, unsigned> cases[] = {
		{bactext_object_type_name, MAX_ASHRAE_OBJECT_TYPE},
		{bactext_application_tag_name, BACNET_APPLICATION_TAG_RESERVE1},
		{bactext_error_class_name, MAX_BACNET_ERROR_CLASS},
		{bactext_error_code_name, MAX_BACNET_ERROR_CODE},
		{bactext_abort_reason_name, MAX_BACNET_ABORT_REASON},
		{bactext_reject_reason_name, MAX_BACNET_REJECT_REASON},
		{bactext_confirmed_service_name, MAX_BACNET_CONFIRMED_SERVICE},
		{bactext_unconfirmed_service_name, MAX_BACNET_UNCONFIRMED_SERVICE},
		{bactext_services_supported_name, MAX_BACNET_SERVICES_SUPPORTED},
		{bactext_segmentation_name, MAX_BACNET_SEGMENTATION},
		{bactext_event_state_name, MAX_BACNET_EVENT_STATE},
		{bactext_reliability_name, MAX_BACNET_RELIABILITY},
		{bactext_device_status_name, MAX_DEVICE_STATUS},
		{bactext_binary_polarity_name, MAX_POLARITY},
		{bactext_binary_present_value_name, MAX_BINARY_PV},
		{bactext_status_flag_name, MAX_STATUS_FLAGS},
		{bactext_log_status_name, MAX_LOG_STATUS},
		{bactext_logging_type_name, MAX_LOGGING_TYPE},
		{bactext_notify_type_name, MAX_NOTIFY_TYPE},
		{bactext_event_transition_bits_name, MAX_BACNET_EVENT_TRANSITION},
		{bactext_limit_enable_name, MAX_LIMIT_ENABLE},
		{bactext_restart_reason_name, MAX_RESTART_REASON},
		{bactext_node_type_name, MAX_NODE_TYPE},
		{bactext_program_state_name, MAX_PROGRAM_STATE},
		{bactext_program_request_name, MAX_PROGRAM_REQUEST},
		{bactext_program_error_name, MAX_PROGRAM_ERROR},
		{bactext_backup_state_name, MAX_BACKUP_STATE},
		{bactext_reinitialized_state_name, MAX_BACNET_REINITIALIZED_STATE},
		{bactext_communication_enable_disable_name, MAX_BACNET_COMMUNICATION_ENABLE_DISABLE},
	};
	for (const auto& c : cases)
	{
		// The number before the marker must have a name and the marker itself none. A marker must
		// be at least 1, as 0 - 1 would wrap to the largest unsigned number.
		EXPECT_STRNE(c.first(c.second - 1), BACNET_TEXT_RESERVED) << c.second;
		EXPECT_STREQ(c.first(c.second), BACNET_TEXT_RESERVED) << c.second;
	}
}

// Constants the daemon's code names directly, with the values peers expect on the wire.
static_assert(BACNET_APPLICATION_TAG_NULL == 0 && BACNET_APPLICATION_TAG_BOOLEAN == 1 &&
                  BACNET_APPLICATION_TAG_UNSIGNED_INT == 2 && BACNET_APPLICATION_TAG_SIGNED_INT == 3 &&
                  BACNET_APPLICATION_TAG_REAL == 4 && BACNET_APPLICATION_TAG_DOUBLE == 5 &&
                  BACNET_APPLICATION_TAG_OCTET_STRING == 6 && BACNET_APPLICATION_TAG_CHARACTER_STRING == 7 &&
                  BACNET_APPLICATION_TAG_BIT_STRING == 8 && BACNET_APPLICATION_TAG_ENUMERATED == 9 &&
                  BACNET_APPLICATION_TAG_DATE == 10 && BACNET_APPLICATION_TAG_TIME == 11 &&
                  BACNET_APPLICATION_TAG_OBJECT_ID == 12,
              "application tags");
// Checked at compile time, so a wrong value stops the build before any test runs.
static_assert(ERROR_CLASS_PROPERTY == 2 && ERROR_CODE_INVALID_DATA_TYPE == 9 && ERROR_CODE_UNKNOWN_PROPERTY == 32,
              "error class and codes");
// The PDU type fills the upper four bits of the first octet, so the constants are already shifted:
// type 3 is 0x30 and type 7 is 0x70.
static_assert(PDU_TYPE_CONFIRMED_SERVICE_REQUEST == 0x00 && PDU_TYPE_COMPLEX_ACK == 0x30 && PDU_TYPE_ABORT == 0x70,
              "PDU types");
// An object type has ten bits in an object identifier, so 1023 is the highest and 1024 is one past
// the end. Proprietary properties start at 512, right after the first run of the property table,
// which ends at 511.
static_assert(OBJECT_PROPRIETARY_MIN == 128 && MAX_BACNET_OBJECT_TYPE == 1024 && PROP_PROPRIETARY_RANGE_MIN == 512,
              "proprietary ranges");

} // namespace
