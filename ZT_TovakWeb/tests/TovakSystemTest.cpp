//
// TovakSystemTest.cpp
//
// The system area's pieces below the REST dispatch: the log query conditions, the body readers of its actions, the
// status scripts' output as the usage nodes read it, the watchdog settings in their files, the rows of the log
// entries, modules and services.
//

#include "support/DatabaseFixture.h"
#include "support/MarkupText.h"

#include "TestSupport.h"

#include "ZT_TovakWeb/Entities/LgLog.h"
#include "ZT_TovakWeb/Entities/TkService.h"
#include "Entities/TkStartupModule.h"
#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "WS/BACnetWS/System/TovakSystemGetHandlerHelper.h"
#include "WS/BACnetWS/System/TovakSystemLogHelper.h"
#include "WS/BACnetWS/System/TovakSystemNodes.h"
#include "WS/BACnetWS/System/TovakSystemPostHandlerHelper.h"
#include "WS/BACnetWS/System/TovakSystemSupport.h"

#include <gtest/gtest.h>

#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/File.h>
#include <Poco/LocalDateTime.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace ZT::TovakWeb::BACnetWS;
using ZT::BACnet::WS::MarkupFactory;
namespace Web = ZT::TovakWeb::Entity;

namespace {

/// Sets an environment variable for the life of the object and puts back what was there.
class ScopedVariable
{
public:
	// Keeps the old value before setting the new one. The order matters: the text getenv returns
	// may no longer be valid after setenv, so it is copied first.
	ScopedVariable(const char* name, const std::string& value):
		_name(name)
	{
		const char* old = std::getenv(name);
		// Tells a variable that was not set from one that was set to an empty text; the two need
		// different steps at the end.
		_had = old != nullptr;
		if (old)
			_old = old;
		::setenv(name, value.c_str(), 1);
	}

	// Runs on every way out of the scope, also when an ASSERT leaves the test early, so the next
	// test finds the environment as it was.
	~ScopedVariable()
	{
		if (_had)
			::setenv(_name, _old.c_str(), 1);
		else
			::unsetenv(_name);
	}

private:
	// Holds the pointer and not a copy, so the name must outlive the object. The tests pass string
	// literals, which do.
	const char* _name;
	bool _had = false;
	std::string _old;
};

// A file that cannot be opened gives an empty text and no error. The systemctl test relies on that
// when nothing has been called yet.
std::string fileText(const std::string& path)
{
	std::ifstream in(path);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

} // namespace

// Each case compares the text of the condition with its placeholders and, separately, the bound
// values in the same order. Values from the request must turn up only in the second list.
TEST(TovakSystemLogQuery, TheConditionHoldsOnlyFixedColumnsSignsAndBoundValues)
{
	struct Case
	{
		const char* name;
		std::string id;
		// A bound of 0 means that it was not given, so the cases need no separate flag for it.
		unsigned int ge, gt, le, lt;
		std::string publishedGe, publishedLt;
		bool valid;
		std::string where;
		std::vector<std::string> values;
	};
	// The expected texts fix the order of the parts: number bounds come before the time bounds,
	// and the values follow in step. In the case with both published bounds, midnight at +02:00
	// becomes 22:00 on the day before, in UTC.
	const std::vector<Case> cases = {
		{"nothing given", "", 0, 0, 0, 0, "", "", true, "", {}},
		{"zero counts as not given", "", 0, 0, 0, 0, "", "", true, "", {}},
		{"a range, ge first", "", 100, 0, 0, 200, "", "", true, "id_lg_log>=? AND id_lg_log<?", {"100", "200"}},
		{"one entry by number with a separator", "1,042", 0, 0, 0, 0, "", "", true, "id_lg_log=?", {"1042"}},
		{"a negative id", "-5", 0, 0, 0, 0, "", "", false, "", {}},
		{"an id that is no number", "abc", 0, 0, 0, 0, "", "", false, "", {}},
		{"published bounds in UTC text", "", 0, 7, 0, 0, "2021-3-4T5:6:7Z", "2021-03-05T00:00:00+02:00", true,
			"id_lg_log>? AND ts>=? AND ts<?", {"7", "2021-03-04 05:06:07", "2021-03-04 22:00:00"}},
		{"SQL in a published bound", "", 0, 0, 0, 0, "2021-03-04T05:06:07' OR 1=1 --", "", false, "", {}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		Options options;
		options.sequenceGe = c.ge;
		options.sequenceGt = c.gt;
		options.sequenceLe = c.le;
		options.sequenceLt = c.lt;
		options.publishedGe = c.publishedGe;
		options.publishedLt = c.publishedLt;
		Database::LogQuery query;
		EXPECT_EQ(c.valid, TovakSystemLogHelper::buildCondition(options, c.id, true, query));
		// For a refused request only the return value counts; what the query then holds is not
		// checked.
		if (!c.valid)
			continue;
		EXPECT_EQ(c.where, query.where);
		std::vector<std::string> values;
		// The values are variants of differing types, so they are turned into text to compare them
		// in one list.
		for (const Poco::Dynamic::Var& value : query.values)
			values.push_back(value.convert<std::string>());
		EXPECT_EQ(c.values, values);
	}
	// A sequence bound that did not read would widen the selection: the request is refused, naming it.
	for (const char* key : {"sequence-ge", "sequence-gt", "sequence-le", "sequence-lt"})
	{
		Options unreadable;
		// An unreadable page size stands first in the list and does no harm by itself, so the
		// refusal has to name the sequence bound and not simply the first entry.
		unreadable.unreadableNumbers = {"max-results", key};
		Database::LogQuery query;
		std::string refused;
		EXPECT_FALSE(TovakSystemLogHelper::buildCondition(unreadable, "", false, query, &refused)) << key;
		EXPECT_NE(refused.find(key), std::string::npos) << refused;
	}
	Options unreadablePage;
	unreadablePage.unreadableNumbers = {"max-results"};
	Database::LogQuery page;
	EXPECT_TRUE(TovakSystemLogHelper::buildCondition(unreadablePage, "", true, page)) << "the page size has its default";

	Options published;
	published.publishedGe = "2021-03-04T05:06:07";
	Database::LogQuery byTime;
	EXPECT_TRUE(TovakSystemLogHelper::buildCondition(published, "", true, byTime));
	// Only a published bound is given so far. The same options then get a sequence bound, which
	// must switch byTime off again.
	EXPECT_TRUE(byTime.byTime) << "the time alone pages through the index on ts";
	published.sequenceGt = 5;
	Database::LogQuery byNumber;
	EXPECT_TRUE(TovakSystemLogHelper::buildCondition(published, "", true, byNumber));
	EXPECT_FALSE(byNumber.byTime) << "paging by number keeps the order of the numbers";
	// Back to 0, which counts as not given, so only the published bound is left for the last
	// query.
	published.sequenceGt = 0;
	Database::LogQuery parameters;
	// The third argument tells whether the rows have a time stamp. With false the published bound
	// is left out and the condition stays empty, but the request is still accepted.
	EXPECT_TRUE(TovakSystemLogHelper::buildCondition(published, "", false, parameters));
	EXPECT_EQ("", parameters.where) << "parameters have no time stamp";
}

// Accepted bounds come back as padded UTC text in the form of the ts column; refused ones give an
// empty text and set the flag.
TEST(TovakSystemLogQuery, APublishedBoundIsAValidDateAndTimeJoinedByTWithItsZoneApplied)
{
	// The offset is subtracted to get UTC: 05:06:07 at +02:00 is 03:06:07, and at -0130 it is
	// 06:36:07. Half past midnight on 1 January at +01:00 falls into the year before. An empty
	// right side marks a text that must be refused.
	const std::pair<const char*, const char*> cases[] = {
		{"2021-03-04T05:06:07Z", "2021-03-04 05:06:07"},
		{"2021-3-4T5:6:7", "2021-03-04 05:06:07"},
		{"2021-03-04T05:06:07+02:00", "2021-03-04 03:06:07"},
		{"2021-03-04T05:06:07-0130", "2021-03-04 06:36:07"},
		{"2021-01-01T00:30:00+01:00", "2020-12-31 23:30:00"},
		{"2021-03-04T05:06:07+24:00", ""},
		{"2021-03-04T05:06:07+2", ""},
		{"2021-03-04T05:06:07Zjunk", ""},
		{"2021-03-04 05:06:07", ""},
		{"2021-03-04", ""},
		{"2021-02-30T00:00:00", ""},
		{"2021-03-04T05:06:07.5", ""},
		{"2021-03-04T24:00:00", ""},
	};
	for (const auto& c : cases)
	{
		bool failed = false;
		EXPECT_EQ(c.second, TovakSystemLogHelper::tryParseStringToDateTime(c.first, failed)) << c.first;
		// The expected flag is derived from the expected text, so a case cannot ask for a date and
		// a failure at once.
		EXPECT_EQ(*c.second == 0, failed) << c.first;
	}
}

// Parsing a body and switching an action on are two results: a body can be well formed and still
// leave the flag off, as the value 2 does.
TEST(TovakSystemBodies, ActionFlagsAreSetByTheIntegerOneAndRequiredMembersMustBeThere)
{
	struct Case
	{
		const char* body;
		bool parsed;
		bool reboot;
	};
	// The text "1" counts like the number 1, while 0 and 2 parse but do not set the flag. A null
	// body parses with the flag off, yet an empty object fails, because the required member is
	// missing.
	const Case cases[] = {
		{"{\"reboot\": 1}", true, true}, {"{\"reboot\": \"1\"}", true, true}, {"{\"reboot\": 0}", true, false},
		{"{\"reboot\": 2}", true, false}, {"null", true, false}, {"{}", false, false}, {"{\"reboot\": \"yes\"}", false, false},
		{"[1]", false, false}, {"reboot", false, false},
	};
	for (const Case& c : cases)
	{
		// A fresh result for each body, so that neither the parsed flag nor the reboot flag is
		// carried over from the case before.
		TovakSystemPostHandlerHelper::RebootBody result{false, TovakSystemReboot()};
		TovakSystemPostHandlerHelper::processTovakRebootJSON(c.body, result);
		EXPECT_EQ(c.parsed, std::get<0>(result)) << c.body;
		if (c.parsed)
		{
			EXPECT_EQ(c.reboot, std::get<1>(result).properties.reboot) << c.body;
		}
	}

	TovakSystemPostHandlerHelper::BACnetRestartBody save{false, TovakSystemBACnetRestart()};
	// These members keep their number and are not reduced to a flag: 2 stays 2, and the text
	// "1000" is read as 1000.
	TovakSystemPostHandlerHelper::processBACnetRestartJSON("{\"prepare-save\": 2, \"save-completed\": \"1000\"}", save);
	ASSERT_TRUE(std::get<0>(save));
	EXPECT_EQ(2, std::get<1>(save).properties.prepareSave);
	EXPECT_EQ(1000, std::get<1>(save).properties.saveCompleted);
	EXPECT_EQ(0, std::get<1>(save).properties.prepareLoRaWANServer) << "an optional member left out";
	// Reuses the result that was just filled. The first element must go back to false, or the
	// caller would act on the earlier body.
	TovakSystemPostHandlerHelper::processBACnetRestartJSON("{\"prepare-save\": 1}", save);
	EXPECT_FALSE(std::get<0>(save)) << "save-completed is required";

	TovakSystemPostHandlerHelper::BackupBody backup{false, TovakSystemBackupDatabase()};
	// The last element has a value but no name. It must be passed over without failing the rest.
	TovakSystemPostHandlerHelper::backupDatabaseXML(
		"<o><p name=\"backup\" value=\"1\"/><p name=\"path-and-file\" value=\"copy.db\"/><p value=\"x\"/></o>", backup);
	ASSERT_TRUE(std::get<0>(backup));
	EXPECT_TRUE(std::get<1>(backup).properties.backup);
	EXPECT_EQ("copy.db", std::get<1>(backup).properties.pathAndFile);

	TovakSystemPostHandlerHelper::WatchdogBody watchdog{false, "", "", ""};
	// One of three settings is enough for this body to parse. The two left out stay empty, which
	// tells them from a setting that was sent.
	TovakSystemPostHandlerHelper::processWatchdogSetupJSON("{\"softwarewatchdog-watchdogsec\": \"20s\"}", watchdog);
	ASSERT_TRUE(std::get<0>(watchdog));
	EXPECT_EQ("", std::get<1>(watchdog));
	EXPECT_EQ("", std::get<2>(watchdog));
	EXPECT_EQ("20s", std::get<3>(watchdog));
}

// Small scripts with fixed output take the place of the real ones, so the readers are tested
// through the same path of starting a program and reading what it prints.
TEST(TovakSystemUsage, TheStatusScriptsOutputIsReadAsThePartsSay)
{
	ZT::Test::TempDir scripts;
	// The variable is given with a slash at its end, and the scripts lie in the folder "general"
	// below it.
	const ScopedVariable variable("TOVAK_SCRIPTS", scripts.path() + "/");
	Poco::File(scripts.file("general")).createDirectories();
	// Writes or replaces a script that prints the given text. The format '%s' keeps the percent
	// signs of the disk output literal. The text stands in single quotes in the shell, so it must
	// not contain one. Without the executable bit the script could not be started.
	const auto script = [&](const char* name, const std::string& output)
	{
		scripts.write(std::string("general/") + name, "#!/bin/sh\nprintf '%s' '" + output + "'\n");
		Poco::File(scripts.file(std::string("general/") + name)).setExecutable(true);
	};
	struct MemoryCase
	{
		const char* output;
		bool read;
		Poco::UInt64 total, used, freeKb, swapTotal;
	};
	// The rows are found by their first field, so swap may come before mem. The third case has a
	// heading line and is refused although a good mem line follows it. "1,000" is read as 1000,
	// but "4x0" is no number.
	const MemoryCase memory[] = {
		{"mem;1000;400;600\nswap;0;0;0\n", true, 1000, 400, 600, 0},
		{"swap;8;0;8\nmem;1000;400;600\n", true, 1000, 400, 600, 8},
		{"total;used;free\nmem;1000;400;600\n", false, 0, 0, 0, 0},
		{"mem;1,000;400;600\n", true, 1000, 400, 600, 0},
		{"mem;1000;4x0;600\n", false, 1000, 0, 0, 0},
	};
	for (const MemoryCase& c : memory)
	{
		script("zt_check_memory_states.sh", c.output);
		TovakSystemMemoryUsage node;
		EXPECT_EQ(c.read, TovakSystemGetHandlerHelper::getMemoryUsage(node)) << c.output;
		// After a failed read the node's numbers mean nothing, so the figures of such cases are
		// not compared.
		if (!c.read)
			continue;
		EXPECT_EQ(c.total, node.properties.memoryTotal) << c.output;
		EXPECT_EQ(c.used, node.properties.memoryUsed) << c.output;
		EXPECT_EQ(c.freeKb, node.properties.memoryFree) << c.output;
		EXPECT_EQ(c.swapTotal, node.properties.swapTotal) << c.output;
	}

	// A script that prints nothing, or no memory, reports no state: that is no state of zeros.
	for (const char* output : {"", "swap;8;0;8\n"})
	{
		script("zt_check_memory_states.sh", output);
		TovakSystemMemoryUsage node;
		// Two kinds of failure are kept apart: a line that does not read returns false, as above,
		// while output without any memory line throws.
		EXPECT_THROW(TovakSystemGetHandlerHelper::getMemoryUsage(node), Poco::RuntimeException) << output;
	}

	// Only the root file system's line counts, so the first line with its nines must be skipped.
	// The units are dropped, with or without a blank before them: "10000 kB" becomes 10000.
	script("zt_check_disk_states.sh", "/dev/sda1;9;9;9;1%;/boot\n/dev/root;12345kB;2345kB;10000 kB;20%;/\n");
	TovakSystemDiskUsage disk;
	ASSERT_TRUE(TovakSystemGetHandlerHelper::getDiskUsage(disk));
	EXPECT_EQ(12345u, disk.properties.rootfsTotal);
	EXPECT_EQ(2345u, disk.properties.rootfsUsed);
	EXPECT_EQ(10000u, disk.properties.rootfsFree);
	script("zt_check_disk_states.sh", "/dev/root;1;2;3;4\n");
	EXPECT_FALSE(TovakSystemGetHandlerHelper::getDiskUsage(disk)) << "fewer than six fields";

	// Both "up" are taken out and the outer blanks trimmed, which leaves two blanks before "3
	// min". The second field is skipped, and the three loads after it lose their surrounding
	// blanks.
	script("zt_check_cpu_states.sh", "up 2 days, up 3 min;x;0.10; 0.20 ;0.30");
	TovakSystemCpuUsage cpu;
	ASSERT_TRUE(TovakSystemGetHandlerHelper::getCpuUsage(cpu));
	EXPECT_EQ("2 days,  3 min", cpu.properties.uptime);
	EXPECT_EQ("0.10", cpu.properties.loadLastMinute);
	EXPECT_EQ("0.20", cpu.properties.loadLastFiveMinutes);
	EXPECT_EQ("0.30", cpu.properties.loadLast15Minutes);
	script("zt_check_cpu_states.sh", "");
	// The node still holds the figures read before; the empty output must throw and not pass them
	// off as current.
	EXPECT_THROW(TovakSystemGetHandlerHelper::getCpuUsage(cpu), Poco::RuntimeException);
}

// The settings are read and changed as lines of a file below a root that the test sets, so the
// machine's own configuration is not touched.
TEST(TovakSystemWatchdog, SettingsAreReadAndReplacedInTheirFilesWithTimeSpansOnly)
{
	ZT::Test::TempDir root;
	const ScopedVariable variable("TOVAK_SYSTEM_ROOT", root.path());
	Poco::File(root.file("etc/systemd")).createDirectories();
	// The runtime setting stands there twice, once commented out, and the shutdown setting once,
	// to see which lines a read or a write takes in.
	const std::string conf = root.write("etc/systemd/system.conf",
		"[Manager]\n#RuntimeWatchdogSec=0\nRuntimeWatchdogSec=10\nShutdownWatchdogSec=10min\n");
	// The table's order matters here: entry 0 is the runtime setting and entry 1 the shutdown
	// setting.
	const TovakSystemSupport::WatchdogSetting& runtime = TovakSystemSupport::WATCHDOG_SETTINGS[0];
	const TovakSystemSupport::WatchdogSetting& shutdown = TovakSystemSupport::WATCHDOG_SETTINGS[1];
	// The values of both lines are joined by a line break in the order of the file.
	EXPECT_EQ("0\n10", TovakSystemSupport::readWatchdogSetting(runtime)) << "a commented line is shown too";
	EXPECT_EQ("10min", TovakSystemSupport::readWatchdogSetting(shutdown));

	// Accepted is a whole number with an optional unit, as in "20s" or "5". A value with a line
	// break would add a second setting to the file, and an empty one would leave the setting
	// without a value.
	for (const char* refused : {"1.5s", "10 min", "10\nShutdownWatchdogSec=0", "", "s10", "$(reboot)"})
	{
		EXPECT_THROW(TovakSystemSupport::writeWatchdogSetting(runtime, refused), Poco::InvalidArgumentException) << refused;
		// The file is compared after each refusal, so the check of the value has to come before
		// anything is written.
		EXPECT_EQ("[Manager]\n#RuntimeWatchdogSec=0\nRuntimeWatchdogSec=10\nShutdownWatchdogSec=10min\n", fileText(conf));
	}
	TovakSystemSupport::writeWatchdogSetting(runtime, "20s");
	// Both runtime lines now carry the new value, and the one commented out has become active. The
	// section heading and the shutdown line are unchanged.
	EXPECT_EQ("[Manager]\nRuntimeWatchdogSec=20s\nRuntimeWatchdogSec=20s\nShutdownWatchdogSec=10min\n", fileText(conf));

	Poco::File(conf).remove();
	// A missing file reads as an empty setting, but writing to it throws, so the caller learns
	// that nothing was set.
	EXPECT_EQ("", TovakSystemSupport::readWatchdogSetting(shutdown));
	EXPECT_THROW(TovakSystemSupport::writeWatchdogSetting(shutdown, "5"), Poco::FileNotFoundException);
	EXPECT_FALSE(Poco::File(conf).exists()) << "a missing file is not made";
}

// The row is filled by hand and no database is used. The column holds UTC text, while the markup
// must show the same moment in the machine's zone.
TEST(TovakSystemRows, LogEntriesShowTheirTimeInLocalTimeAndLinkTheirDefinition)
{
	Web::LgLog row(false);
	row.setVar(Web::LgLog::_COL_ID_LG_LOG, 42, false);
	row.setVar(Web::LgLog::_COL_ID_DV_CONTROLLER, 1, false);
	row.setVar(Web::LgLog::_COL_ID_LG_LOG_DEF, 3040, false);
	row.setVar(Web::LgLog::_COL_TS, std::string("2021-10-15 12:03:07"), false);
	// The expected text is worked out with the zone of the machine that runs the test, so no fixed
	// offset is written into the checks.
	const std::string local = Poco::DateTimeFormatter::format(Poco::LocalDateTime(Poco::DateTime(2021, 10, 15, 12, 3, 7)),
		Poco::DateTimeFormat::ISO8601_FORMAT);
	const std::string xml = ZT::Test::markupText(false, true, [&](MarkupFactory& f) { row.markup(f, false, true, ""); });
	EXPECT_NE(xml.find(local), std::string::npos) << xml;
	EXPECT_NE(xml.find("Link: /tovak-system/logs/log-defs/3040"), std::string::npos) << xml;
	EXPECT_NE(xml.find("4242-TOVAK-SYSTEM-LOG"), std::string::npos) << xml;
	// A path to one property must give that property alone, which the missing id-lg-log below
	// confirms.
	const std::string ts = ZT::Test::markupText(true, false, [&](MarkupFactory& f) { row.markup(f, false, true, "ts"); });
	EXPECT_NE(ts.find(local), std::string::npos) << ts;
	EXPECT_EQ(ts.find("id-lg-log"), std::string::npos) << ts;
	EXPECT_EQ(42, row.getIdLgLog());
	// A new row has no definition set, and its accessor throws instead of returning a number that
	// could be taken for a real one.
	EXPECT_THROW(Web::LgLog(true).getIdLgLogDef(), Poco::InvalidAccessException);
}

// A service's actions are shown like properties although they hold no state: the markup gives 0
// and a hint on how to call them, and the mapper refuses to set them.
TEST(TovakSystemRows, ServiceRowsShowTheirActionsAsPlaceholdersAndTheirAccessorsReadTheColumns)
{
	Web::TkService row(false);
	row.setPK(7, false);
	// Starts at 1 because column 0 is the key set above. The loop gives the others an empty text,
	// so it must run before the lines that set real values, or it would overwrite them.
	for (int c = 1; c < static_cast<int>(Web::TkService::_colNames.size()); ++c)
		row.setVar(c, std::string(), false);
	row.setVar(Web::TkService::_COL_TYPE, 1u, false);
	row.setVar(Web::TkService::_COL_RC_ORDER, 5u, false);
	row.setServiceName("owserver");
	row.setStopCmd("/etc/init.d/owserver stop");
	const std::string start = ZT::Test::markupText(false, false, [&](MarkupFactory& f) { row.markup(f, false, true, "call-start"); });
	EXPECT_NE(start.find("Call property with PUT request."), std::string::npos) << start;
	EXPECT_NE(start.find("value=\"0\""), std::string::npos) << start;
	const std::string order = ZT::Test::markupText(true, false, [&](MarkupFactory& f) { row.markup(f, false, true, "rc-order"); });
	EXPECT_NE(order.find("\"5\""), std::string::npos) << order;
	EXPECT_EQ(1u, row.getType());
	EXPECT_EQ("owserver", row.getServiceName());
	EXPECT_EQ("/etc/init.d/owserver stop", row.getStopCmd());
	// Still the empty text from the loop. An empty column reads as "", whereas a column that was
	// never set throws, as the next check shows.
	EXPECT_EQ("", row.getEnableCmd());
	EXPECT_THROW(Web::TkService(true).getConfigFile(), Poco::InvalidAccessException);
	EXPECT_FALSE(Web::TkService::propertyMapper(row, "call-start", "1"));
	EXPECT_FALSE(Web::TkService::propertyMapper(row, "object-identifier", "9"));
	// A plain column is accepted, and the text "1024" arrives as the number 1024.
	EXPECT_TRUE(Web::TkService::propertyMapper(row, "type", "1024"));
	EXPECT_EQ(1024u, row.getType());

}

// Asks twice, first with an empty folder and then with a request and an extension file in place.
// Missing files must give empty texts and still count as success.
TEST(TovakSystemCertificate, TheSubjectOfTheRequestAndTheExtensionAreReadAndNothingIsCreated)
{
	ZT::Test::TempDir scripts;
	const ScopedVariable variable("TOVAK_SCRIPTS", scripts.path() + "/");
	Poco::File(scripts.file("ssl")).createDirectories();
	TovakSystemHTTPCertificate node;
	ASSERT_TRUE(TovakSystemGetHandlerHelper::getHTTPCertificate(node));
	EXPECT_EQ("", node.properties.csrInfo);
	EXPECT_EQ("", node.properties.extension);
	// The first read must not have made the file it looked for, since a GET may not change
	// anything.
	EXPECT_FALSE(Poco::File(scripts.file("ssl/openssl.cnf")).exists()) << "a read creates no file";

	// Makes a real signing request with the openssl program, which has to be on the PATH. The test
	// stops here if the command fails, as there would be no subject to read.
	ASSERT_EQ(0, std::system(("openssl req -new -newkey rsa:2048 -nodes -keyout " + scripts.file("ssl/k.pem") + " -out "
		+ scripts.file("ssl/tovakserverIP.csr") + " -subj /O=Board/CN=10.0.0.7 2>/dev/null").c_str()));
	scripts.write("ssl/openssl.cnf", "[ v3_req ]\n");
	ASSERT_TRUE(TovakSystemGetHandlerHelper::getHTTPCertificate(node));
	EXPECT_EQ("Subject: O = Board, CN = 10.0.0.7", node.properties.csrInfo);
	// The extension is the file's whole text, with its line break at the end.
	EXPECT_EQ("[ v3_req ]\n", node.properties.extension);
}

// Only the startup modules need stored rows, so the other tests in this area do without a
// database.
class TovakSystemStartupModules: public ZT::Test::DatabaseTest
{
};

// The link between a controller and a module is parsed but not written. The module it names is
// looked up in the database, so the same body passes with module 7 and fails with module 8.
TEST_F(TovakSystemStartupModules, ABodyNamesAStoredModuleAndReportsTheKeyOfANewLink)
{
	// Controller 2 may already be there, which OR IGNORE allows for; module 7 is expected to be
	// new.
	exec("INSERT INTO tk_module (id_tk_module, name) VALUES (7, 'pusher');"
		"INSERT OR IGNORE INTO dv_controller (id_dv_controller, id_parent, name) VALUES (2, 2, 'second')");
	Web::TkStartupModule link(true);
	Web::TkStartupModule::Keys keys;
	ASSERT_TRUE(Web::TkStartupModule::parseJSON("{\"id-tk-startup-module\": -1, \"id-dv-controller\": 2, \"id-tk-module\": 7}",
		link, keys));
	// Stops the test if there is no pair, since the next lines read the first one.
	ASSERT_EQ(1u, keys.size());
	EXPECT_EQ(-1, keys[0].clientKey);
	// The client's -1 is paired with the key the new link already has, before anything is saved.
	EXPECT_EQ(link.getPK(), keys[0].serverKey);
	EXPECT_EQ(7, link.getIdTkModule());
	EXPECT_FALSE(Web::TkStartupModule::propertyMapper(link, "id-tk-module", "seven"));
	// The primary key may come in a body but cannot be changed as a single property.
	EXPECT_FALSE(Web::TkStartupModule::propertyMapper(link, "id-tk-startup-module", "3"));

	Web::TkStartupModule unknown(true);
	// The list still holds the pair of the first link and is emptied before it is used for the
	// next.
	keys.clear();
	EXPECT_FALSE(Web::TkStartupModule::parseJSON("{\"id-tk-startup-module\": -1, \"id-dv-controller\": 2, \"id-tk-module\": 8}",
		unknown, keys)) << "a module that is not there";
}

// Preparing and completing a save form a bracket around two shared flags in BaseHandlerHelper: one
// says that a save is under way, the other that the server ran before it. The steps build on each
// other, so their order must be kept.
TEST(TovakSystemLoRaWANSave, TheBracketStopsAndStartsTheServerOnlyWhenItRanAndRemembersThatAcrossPreparations)
{
	// A systemctl on PATH that records its calls and keeps the unit's state in a file.
	ZT::Test::TempDir dir;
	Poco::File(dir.file("bin")).createDirectories();
	const std::string log = dir.file("calls.log");
	const std::string state = dir.file("running");
	// Every call is logged with all its arguments. The file "running" stands for the state: status
	// prints the active line only while it exists, stop removes it and start creates it again.
	dir.write("bin/systemctl", "#!/bin/sh\necho \"$*\" >> " + log + "\ncase \"$1\" in\n"
		"status) [ -e " + state + " ] && echo '   Active: active (running)' ;;\n"
		"stop) rm -f " + state + " ;;\nstart) touch " + state + " ;;\nesac\n");
	Poco::File(dir.file("bin/systemctl")).setExecutable(true);
	const char* path = std::getenv("PATH");
	// The folder is put in front, so this systemctl is found first. The old PATH stays behind it,
	// because the script needs rm and touch and the test needs sqlite3.
	const ScopedVariable bin("PATH", dir.file("bin") + ":" + (path ? path : ""));
	// A small database with one table, made with the sqlite3 program, for the folder that the next
	// variable points to.
	ASSERT_EQ(0, std::system(("sqlite3 " + dir.file("tovak-lorawan-server.db") + " 'CREATE TABLE gateway (id_gateway INTEGER)'").c_str()));
	const ScopedVariable database("LORAWAN_SERVER_DB", dir.path() + "/");
	// Returns the calls since the last time and removes the log, so each check sees only its own
	// step. The test for the file is needed because removing a missing one would throw.
	const auto calls = [&]
	{
		const std::string text = fileText(log);
		if (Poco::File(log).exists())
			Poco::File(log).remove();
		return text;
	};
	std::string result;
	{
		// Lives only in this block. An empty unit name must give "0" and run no command, not even
		// a status query.
		const ScopedVariable none("LORAWAN_SERVER_SERVICE", "");
		TovakSystemPostHandlerHelper::prepareLoRaWANServerSave(result);
		EXPECT_EQ("0", result) << "no unit named";
		EXPECT_EQ("", calls());
	}
	const ScopedVariable unit("LORAWAN_SERVER_SERVICE", "lorawan.service");
	TovakSystemPostHandlerHelper::saveLoRaWANServerCompleted();
	EXPECT_EQ("", calls()) << "a completion without a preparation runs nothing";

	dir.write("running", "");
	TovakSystemPostHandlerHelper::prepareLoRaWANServerSave(result);
	EXPECT_EQ("1", result);
	// The state is asked for before the stop, as it could not be found out afterwards.
	EXPECT_EQ("status lorawan.service\nstop lorawan.service\n", calls());
	EXPECT_TRUE(BaseHandlerHelper::isSavingLoRaWANServerEntities);
	EXPECT_FALSE(BaseHandlerHelper::closeLoRaWANDatabase()) << "the session stays open while the save is prepared";

	// The server is stopped by now, so the status alone would say that it was not running. The
	// result must still be "1", from what the first preparation remembered.
	TovakSystemPostHandlerHelper::prepareLoRaWANServerSave(result);
	EXPECT_EQ("1", result);
	EXPECT_EQ("status lorawan.service\n", calls()) << "the second preparation finds the server stopped";
	TovakSystemPostHandlerHelper::saveLoRaWANServerCompleted();
	EXPECT_EQ("start lorawan.service\n", calls()) << "and the server that ran before the first is started again";
	// Both flags are static and outlive this test's objects, so completion has to clear them or
	// the next save would start from the old state.
	EXPECT_FALSE(BaseHandlerHelper::isSavingLoRaWANServerEntities);
	EXPECT_FALSE(BaseHandlerHelper::wasLoRaWANServerRunning);

	// The completion started the server again, which brought the state file back. It is removed so
	// that the last round begins with a server that is not running.
	Poco::File(state).remove();
	TovakSystemPostHandlerHelper::prepareLoRaWANServerSave(result);
	TovakSystemPostHandlerHelper::saveLoRaWANServerCompleted();
	// Covers the preparation and the completion together: one status query, no stop and no start.
	EXPECT_EQ("status lorawan.service\n", calls()) << "a server that did not run is not started";
}
