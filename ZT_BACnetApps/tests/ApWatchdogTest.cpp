/*
 * Tests the watchdog rows and their shutdown steps, from storage to the parameters a running
 * watchdog uses. A watchdog is built with its steps, written by updateAll, read back by
 * controller, and converted into Parameters, which order the steps and create services for those
 * that need one. Converted services reach GPIO pins through a static directory, so tests that
 * create them redirect it first and keep it redirected until the services are gone.
 */
#include "ZT_BACnetApps/Entity/ApWatchdog.h"
#include "ZT_BACnetApps/Entity/ApWatchdogShutdownMethod.h"
#include "Entity/Names.h"

#include "ApRowTexts.h"
#include "TestSupport.h"

#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/Hardware/TulGPIO.h"
#include "ZT_Utility/Watchdog/Parameters.h"
#include "ZT_Utility/Watchdog/ShutdownMethod.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ZT::Apps::Entity;
using ZT::Utility::Data::DataAutoIncrement;
using ZT::Utility::Data::EntityServer;
using ZT::Utility::Data::pDB;
using ZT::Test::columnTexts;
using ZT::Utility::Hardware::TulGPIO;
using ZT::Utility::Watchdog::Parameters;
using ZT::Utility::Watchdog::ShutdownMethod;

namespace {

/// A step as a row read from the database: every converted column set.
ApWatchdogShutdownMethod step(int order, int type, int heartbeatMs, int timeoutMs, int gpioHeartbeat, int gpioEnable, int activeState)
{
	// Made with false, so the row is not new; key and watchdog key are not set here. Tests that
	// store such a step copy its columns into a new row.
	ApWatchdogShutdownMethod row(false);
	const int values[] = {order, type, heartbeatMs, timeoutMs, gpioHeartbeat, gpioEnable, activeState};
	// Relies on the seven columns from order to active state being consecutive and in the order of
	// the parameters; a column inserted between them would shift the values.
	for (int column = ApWatchdogShutdownMethod::_COL_ORDER; column <= ApWatchdogShutdownMethod::_COL_GPIO_ACTIVE_STATE; ++column)
		row.setVar(column, values[column - ApWatchdogShutdownMethod::_COL_ORDER], false);
	return row;
}

/// GPIO services touch their pins when they are destroyed: every pin of these tests lives in a
/// temporary tree instead of the board's sysfs.
class FakeSysfs
{
public:
	// Remembers the old directory before replacing it. The path is static, so the change affects
	// every pin in the process, and objects of this class must be nested, not interleaved.
	FakeSysfs():
		_previous(TulGPIO::SYSFS_GPIO_DIR)
	{
		// The path gets a closing slash, as pin names are appended to it.
		TulGPIO::SYSFS_GPIO_DIR = _dir.path() + "/";
	}

	~FakeSysfs()
	{
		// Runs before the members are destroyed, so the path no longer names the temporary tree
		// when _dir goes.
		TulGPIO::SYSFS_GPIO_DIR = _previous;
	}

private:
	ZT::Test::TempDir _dir;
	std::string _previous;
};

/// A fresh main database installed as pDB, and GPIO pins in a temporary tree.
class ApWatchdogTest: public testing::Test
{
protected:
	/// Inserts a watchdog of the controller with the given steps through updateAll; returns its key.
	int insertWatchdog(int controller, bool active, const std::vector<ApWatchdogShutdownMethod>& steps)
	{
		ApWatchdog watchdog(true);
		watchdog.setVar(ApWatchdog::_COL_ID_DV_CONTROLLER, controller, true);
		watchdog.setVar(ApWatchdog::_COL_ACTIVE, active ? 1 : 0, true);
		watchdog.setVar(ApWatchdog::_COL_NAME, "Tovak watchdog", true);
		for (const ApWatchdogShutdownMethod& source: steps)
		{
			// A new row is needed per step, because the rows from step() are not marked new and
			// would not be inserted.
			ApWatchdogShutdownMethod row(true);
			// Starts at the order column to skip the two keys: the row keeps its own temporary key
			// and gets the watchdog's key when it is added and written.
			for (int column = ApWatchdogShutdownMethod::_COL_ORDER; column < static_cast<int>(source.vars.size()); ++column)
				row.setVar(column, source.vars[static_cast<std::size_t>(column)], true);
			watchdog.addAppWatchdogShutdownMethod(row);
		}
		EntityServer server(pDB);
		watchdog.updateAll(server, nullptr);
		// Read after updateAll, so it is the assigned key and no longer the temporary one.
		return watchdog.getIdApWatchdog();
	}

	// Declared before the database and therefore destroyed after it. Objects local to a test body
	// go earlier still, so their services find the temporary tree in place.
	FakeSysfs sysfs;
	ZT::Test::TestDatabase database;
};

TEST(ApWatchdogRowTest, NewRowsCarryTheTimingDefaultsAsUnsignedNumbers)
{
	ApWatchdog watchdog(true);
	EXPECT_EQ("N-M:-----mm", watchdog.getStatus());
	EXPECT_LT(watchdog.getPK(), 0);
	// The exact type matters: extract, unlike convert, throws when the stored type differs from
	// the one asked for.
	EXPECT_EQ(typeid(unsigned int), watchdog.vars[ApWatchdog::_COL_FRECUENCY_SEC].type());
	EXPECT_EQ(30u, watchdog.vars[ApWatchdog::_COL_FRECUENCY_SEC].extract<unsigned int>());
	EXPECT_EQ(10u, watchdog.vars[ApWatchdog::_COL_SUBSCRIBERS_TIMEOUT_SEC].extract<unsigned int>());

	ApWatchdogShutdownMethod method(true);
	EXPECT_EQ("N--:---------", method.getStatus());
	EXPECT_EQ(Names::AP_WATCHDOG_SHUTDOWN_METHOD, method.getTableName());
	// ORDER is a reserved word in SQL, so the column name must carry its quotes wherever it goes
	// into a statement.
	EXPECT_EQ("\"order\"", method.getColName(ApWatchdogShutdownMethod::_COL_ORDER));
}

TEST_F(ApWatchdogTest, UpdateAllWritesTheWatchdogFirstAndItsStepsWithItsKey)
{
	ApWatchdog watchdog(true);
	watchdog.setVar(ApWatchdog::_COL_ID_DV_CONTROLLER, 1, true);
	watchdog.setVar(ApWatchdog::_COL_ACTIVE, 1, true);
	watchdog.setDescription("feeds systemd, then terminates");
	ApWatchdogShutdownMethod systemd(true);
	for (int column = ApWatchdogShutdownMethod::_COL_ORDER; column <= ApWatchdogShutdownMethod::_COL_GPIO_ACTIVE_STATE; ++column)
		systemd.setVar(column, step(1, 1, 0, 0, -1, -1, 1).vars[static_cast<std::size_t>(column)], true);
	ApWatchdogShutdownMethod terminate(systemd);
	// The copy has the same temporary key as its source. Without a new one, the second add would
	// replace the first step in the map instead of adding another.
	terminate.setPK(ZT::Utility::Data::Entity::nextTempNewPK(), false);
	terminate.setVar(ApWatchdogShutdownMethod::_COL_ORDER, 2, true);
	terminate.setVar(ApWatchdogShutdownMethod::_COL_TYPE, 5, true);
	terminate.setGpioActiveState(0);
	watchdog.addAppWatchdogShutdownMethod(systemd);
	watchdog.addAppWatchdogShutdownMethod(terminate);

	EntityServer server(pDB);
	std::vector<DataAutoIncrement> keys;
	// Three inserts at two each: the watchdog and two steps.
	EXPECT_EQ(6, watchdog.updateAll(server, &keys));
	ASSERT_EQ(3u, keys.size());
	EXPECT_EQ(watchdog.getIdApWatchdog(), keys[0].assignedKey);
	for (const auto& entry: *watchdog.getApWatchdogShutdownMethods())
	{
		// The steps were added under the temporary watchdog key, so this shows that the assigned
		// key was passed on before they were written.
		EXPECT_EQ(watchdog.getIdApWatchdog(), entry.second.vars[ApWatchdogShutdownMethod::_COL_ID_AP_WATCHDOG].convert<int>());
		EXPECT_EQ(0u, entry.second.status);
	}

	// The daemon's read: the active watchdog of the controller with its steps, as written.
	ApWatchdog reread(false);
	EntityServer readServer(pDB);
	// The first argument is the controller's key, not the watchdog's, and the last restricts the
	// read to active rows.
	ASSERT_EQ(1, reread.retrieve(1, readServer, true, true));
	EXPECT_EQ(0u, reread.status);
	EXPECT_EQ(columnTexts(watchdog), columnTexts(reread));
	std::map<int, ApWatchdogShutdownMethod>* pSteps = reread.getApWatchdogShutdownMethods();
	ASSERT_NE(nullptr, pSteps);
	ASSERT_EQ(2u, pSteps->size());
	for (const DataAutoIncrement& key: {keys[1], keys[2]})
	{
		ApWatchdogShutdownMethod* pStep = reread.findApWatchdogShutdownMethod(key.assignedKey);
		ASSERT_NE(nullptr, pStep);
		// The written map is still filed under temporary keys and the one read under assigned
		// keys; each key pair links the two views of one step.
		EXPECT_EQ(columnTexts(*watchdog.findApWatchdogShutdownMethod(key.temporaryKey)), columnTexts(*pStep));
		EXPECT_EQ(key.assignedKey, pStep->getIdApWatchdogShutdownMethod());
		ApWatchdog* pParent = pStep->getApWatchdog();
		ASSERT_NE(nullptr, pParent);
		EXPECT_EQ(reread.getIdApWatchdog(), pParent->getIdApWatchdog());
	}
	EXPECT_EQ(nullptr, reread.findApWatchdogShutdownMethod(keys[1].temporaryKey));
	EXPECT_EQ(1, reread.getIdDvController());
}

TEST_F(ApWatchdogTest, AnInactiveWatchdogIsReadOnlyWhenAskedFor)
{
	const int key = insertWatchdog(3, false, {step(1, 1, 0, 0, -1, -1, 1)});

	ApWatchdog activeOnly(false);
	EntityServer server(pDB);
	EXPECT_EQ(0, activeOnly.retrieve(3, server, true, true));
	// Nothing was found, so the columns are still empty and the getter throws rather than
	// reporting controller 0.
	EXPECT_THROW(activeOnly.getIdDvController(), Poco::InvalidAccessException);
	EXPECT_EQ("id_dv_controller=? AND active<> 0", server.extraWhere);

	ApWatchdog any(false);
	// With the last argument false the active condition is dropped, and the same row is found.
	EXPECT_EQ(1, any.retrieve(3, server, true, false));
	EXPECT_EQ(key, any.getIdApWatchdog());
	ASSERT_NE(nullptr, any.getApWatchdogShutdownMethods());
	EXPECT_EQ(1u, any.getApWatchdogShutdownMethods()->size());

	// Another controller's watchdog is not read.
	ApWatchdog other(false);
	EXPECT_EQ(0, other.retrieve(4, server, true, false));
}

TEST_F(ApWatchdogTest, OneActiveWatchdogPerControllerAndTwoRowsCannotBeReadAsOne)
{
	insertWatchdog(2, true, {});
	// The database refuses a second active watchdog for a controller, while the inactive one on
	// the next line is accepted beside it.
	EXPECT_THROW(insertWatchdog(2, true, {}), Poco::Exception);
	insertWatchdog(2, false, {});

	ApWatchdog active(false);
	EntityServer server(pDB);
	EXPECT_EQ(1, active.retrieve(2, server, true, true));
	ApWatchdog any(false);
	// The active and the inactive row both match now. The read throws instead of picking one, so
	// callers that include inactive rows must be ready for that.
	EXPECT_THROW(any.retrieve(2, server, true, false), Poco::Exception);
}

TEST_F(ApWatchdogTest, ConvertsIntoParametersWithTheStepsInEscalationOrder)
{
	// Keys 5 and 7 are read in key order; the escalation follows "order".
	database.exec("INSERT INTO ap_watchdog (id_ap_watchdog, id_dv_controller, active, frequency_sec, subscribers_timeout_sec) VALUES (9, 1, 1, 20, 4);"
	              "INSERT INTO ap_watchdog_shutdown_method (id_ap_watchdog_shutdown_method, id_ap_watchdog, \"order\", type, timout_shutdown_fail_ms) VALUES (5, 9, 2, 5, 700);"
	              "INSERT INTO ap_watchdog_shutdown_method (id_ap_watchdog_shutdown_method, id_ap_watchdog, \"order\", type, heartbeat_ms, timout_shutdown_fail_ms) VALUES (7, 9, 1, 1, 1000, 300);"
	              "INSERT INTO ap_watchdog_shutdown_method VALUES (6, 9, 3, 3, 2000, 0, 17, 27, 0)");
	ApWatchdog watchdog(false);
	EntityServer server(pDB);
	ASSERT_EQ(1, watchdog.retrieve(1, server, true, true));

	// The conversion is implicit and reads the steps as well as the two timings.
	Parameters parameters = watchdog;
	EXPECT_EQ(20u, parameters.getInterval());
	EXPECT_EQ(4u, parameters.getTimeout());
	EXPECT_EQ(pDB, parameters.getSession());
	const std::vector<ShutdownMethod>& methods = parameters.getShutdownMethods();
	ASSERT_EQ(3u, methods.size());
	// Key order 5, 6, 7 would give the orders 2, 3, 1. Sorted by order, the keys come as 7, 5, 6:
	// systemd, terminate, GPIO.
	EXPECT_EQ(ShutdownMethod::SYSTEMD_WATCHDOG, methods[0].type);
	EXPECT_EQ(300, methods[0].timeoutShutdownFailMs);
	EXPECT_FALSE(methods[0].service.isNull());
	EXPECT_EQ(ShutdownMethod::TERMINATE, methods[1].type);
	EXPECT_EQ(700, methods[1].timeoutShutdownFailMs);
	// Terminating needs no service, so the pointer is null; check it before use.
	EXPECT_TRUE(methods[1].service.isNull());
	EXPECT_EQ(ShutdownMethod::GPIO_WATCHDOG, methods[2].type);
	ASSERT_FALSE(methods[2].service.isNull());
	EXPECT_EQ(2000, methods[2].service->getHeartbeatMs());
	EXPECT_EQ(17, methods[2].service->getGpioHeartbeat());
	EXPECT_EQ(27, methods[2].service->getGpioEnable());
	// The last inserted column, active state 0, becomes LOW.
	EXPECT_EQ(TulGPIO::LOW, methods[2].service->getGpioActiveState());

	// The parameters stand on their own: the rows may go.
	watchdog = ApWatchdog(false);
	EXPECT_EQ(3u, parameters.getShutdownMethods().size());
}

TEST(ApWatchdogConversionTest, TheActiveStateGivesTheEnablePinsLevel)
{
	// There is no fixture here, so the redirection is set up by hand. It is declared before the
	// methods, hence it outlives their services.
	FakeSysfs sysfs;
	const struct
	{
		int activeState;
		TulGPIO::BinaryValue level;
	} cases[] = {{0, TulGPIO::LOW}, {1, TulGPIO::HIGH}, {5, TulGPIO::HIGH}, {-1, TulGPIO::HIGH}};
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.activeState);
		// Type 4 gives a GPIO reset, with 5 as heartbeat pin and 6 as enable pin; only the active
		// state varies.
		const ShutdownMethod method = step(1, 4, 500, 0, 5, 6, c.activeState);
		ASSERT_EQ(ShutdownMethod::GPIO_RESET, method.type);
		EXPECT_EQ(c.level, method.service->getGpioActiveState());
	}
}

TEST(ApWatchdogConversionTest, AWatchdogWithoutStepsGivesItsTimingsOnly)
{
	// A new row that was never stored can be converted, and its defaults of 30 and 10 seconds
	// carry over.
	ApWatchdog watchdog(true);
	const Parameters parameters = watchdog;
	EXPECT_EQ(30u, parameters.getInterval());
	EXPECT_EQ(10u, parameters.getTimeout());
	EXPECT_TRUE(parameters.getShutdownMethods().empty());
}

TEST_F(ApWatchdogTest, EveryConvertedColumnMustHoldANumber)
{
	const Poco::Dynamic::Var empty;
	const struct
	{
		const char* what;
		std::function<void(ApWatchdog&)> spoil;
	} cases[] = {
		{"empty interval", [&](ApWatchdog& w) { w.setVar(ApWatchdog::_COL_FRECUENCY_SEC, empty, true); }},
		{"empty answer time-out", [&](ApWatchdog& w) { w.setVar(ApWatchdog::_COL_SUBSCRIBERS_TIMEOUT_SEC, empty, true); }},
		{"negative interval", [](ApWatchdog& w) { w.setVar(ApWatchdog::_COL_FRECUENCY_SEC, -5, true); }},
		{"interval that is no number", [](ApWatchdog& w) { w.setVar(ApWatchdog::_COL_FRECUENCY_SEC, "thirty", true); }},
		{"step without enable pin", [&](ApWatchdog& w) {
			// This is a systemd step with -1 for both pins, and still an empty pin column makes
			// the conversion fail: -1 is a number, an empty column is not.
			ApWatchdogShutdownMethod row = step(1, 1, 1000, 0, -1, -1, 1);
			row.setVar(ApWatchdogShutdownMethod::_COL_GPIO_ENABLE_HARD_RESET, empty, true);
			w.addAppWatchdogShutdownMethod(row);
		}},
		{"step without type", [&](ApWatchdog& w) {
			ApWatchdogShutdownMethod row = step(1, 1, 1000, 0, -1, -1, 1);
			row.setVar(ApWatchdogShutdownMethod::_COL_TYPE, empty, true);
			w.addAppWatchdogShutdownMethod(row);
		}},
	};
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.what);
		// Each case starts from a fresh row whose defaults convert, so the exception can only come
		// from the column that was spoiled.
		ApWatchdog watchdog(true);
		c.spoil(watchdog);
		// The inner cast forces the conversion; the outer one discards the result, as only the
		// exception counts.
		EXPECT_THROW(static_cast<void>(static_cast<Parameters>(watchdog)), Poco::Exception);
	}

	// The exception classes tell the caller what was wrong.
	ApWatchdog watchdog(true);
	watchdog.setVar(ApWatchdog::_COL_FRECUENCY_SEC, empty, true);
	// An empty column is reported as invalid access, -5 as out of range for an unsigned number,
	// and "thirty" as a syntax error. Each setVar replaces the previous bad value.
	EXPECT_THROW(static_cast<void>(static_cast<Parameters>(watchdog)), Poco::InvalidAccessException);
	watchdog.setVar(ApWatchdog::_COL_FRECUENCY_SEC, -5, true);
	EXPECT_THROW(static_cast<void>(static_cast<Parameters>(watchdog)), Poco::RangeException);
	watchdog.setVar(ApWatchdog::_COL_FRECUENCY_SEC, "thirty", true);
	EXPECT_THROW(static_cast<void>(static_cast<Parameters>(watchdog)), Poco::SyntaxException);

	// A systemd step ignores the heartbeat it is given, and converts.
	ApWatchdog fine(true);
	// The heartbeat of 1000 ms is set on purpose, to show that it does not make a systemd step
	// fail.
	ApWatchdogShutdownMethod systemd = step(1, 1, 1000, 0, -1, -1, 1);
	fine.addAppWatchdogShutdownMethod(systemd);
	EXPECT_EQ(1u, static_cast<Parameters>(fine).getShutdownMethods().size());
}

} // namespace
