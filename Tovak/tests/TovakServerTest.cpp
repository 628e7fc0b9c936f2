/*
 * Exercises the start-up helpers of TovakServer: the check of systemd unit names, the wait for
 * worker threads to report, and the database reads that find the controller, its modules and its
 * own BACnet device. The worker tests share a process-wide count of starting workers, so each has
 * to leave that count as it found it. The database tests fill tables through the fixture's
 * database and then call dbGetStartup() before dbGetBnDevice(), because the second builds on the
 * controller the first one found.
 */
#include "TovakServer.h"

#include "TestSupport.h"
#include "ZT_Utility/NotificationQueueWorker.h"

#include <Poco/Exception.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

namespace {

using Module = TovakServer::DataStartup::TovakModuleType;

/// A worker that reports that it runs as soon as its thread starts and ends at once.
class ReportingWorker: public ZT::Utility::NotificationQueueWorker
{
public:
	ReportingWorker(): NotificationQueueWorker(nullptr, nullptr) {}
	void run() override { workerStarted(); }
};

} // namespace

TEST(TovakServer, UnitNamesAreTakenOnlyFromSystemdsCharacterSet)
{
	struct Case
	{
		std::string name;
		bool accepted;
	};
	// The pair of 256 and 257 letters pins the length limit. A hyphen is accepted inside a name
	// but not in front, where a command line would read the name as an option. The doubled
	// backslash is one backslash in the string, as in systemd's \x2d escape.
	const Case cases[] = {
		{"tovak-lorawan-server.service", true},
		{"lorawan", true},
		{"getty@tty1.service", true},
		{"sys-devices-platform-serial8250-tty-ttyS1.device", true},
		{"dev-disk-by\\x2duuid-1234.device", true},
		{"a:b_c.d", true},
		{std::string(256, 'a'), true},
		{std::string(257, 'a'), false},
		{"", false},
		{"lorawan; reboot", false},
		{"lorawan.service && rm -rf /", false},
		{"$(reboot)", false},
		{"`reboot`", false},
		{"lora wan", false},
		{"lorawan\n", false},
		{"--host=evil.example", false},
		{"-H", false},
		{"lorawan/../x", false},
		{"lorawän", false},
	};
	// EXPECT_EQ does not stop the loop, so one run reports every wrong case, each with its name.
	for (const Case& c: cases)
		EXPECT_EQ(TovakServer::isSystemdUnitName(c.name), c.accepted) << c.name;
}

TEST(TovakServer, TheWaitForStartingWorkersEndsWhenTheyReport)
{
	// Read before the worker exists, because constructing one raises the count; read afterwards,
	// the number would already include it.
	const int noted = ZT::Utility::NotificationQueueWorker::startingWorkers();
	ReportingWorker worker;
	Poco::Thread thread;
	thread.start(worker);
	EXPECT_NO_THROW(TovakServer::waitForStartingWorkers(noted, 10, 60000, "Test"));
	// The worker lives on this stack frame, so its thread must have ended before the test returns.
	thread.join();
}

TEST(TovakServer, AWorkerThatNeverReportsEndsTheWaitWithATimeout)
{
	const int noted = ZT::Utility::NotificationQueueWorker::startingWorkers();
	{
		ReportingWorker neverRun;
		// A failed expectation does not leave the block, so the correction of the count below runs
		// either way.
		EXPECT_THROW(TovakServer::waitForStartingWorkers(noted, 10, 200, "Test"), Poco::TimeoutException);
		// It was constructed but never ran; take it off the process-wide count for the other tests.
		ZT::Utility::NotificationQueueWorker::workerStarted();
	}
}

// GoogleTest builds a new fixture for each test, so no module list or device instance carries
// over. The database is declared first and therefore outlives startup.
class Startup: public ::testing::Test
{
protected:
	ZT::Test::TestDatabase database;
	TovakServer::DataStartup startup;
};

TEST_F(Startup, WithoutAnActiveSelfParentedControllerNothingIsRead)
{
	// Each controller misses one condition: 1 is its own parent but inactive, 2 is active but has
	// parent 1. The start-up module of controller 2 must therefore not show up.
	database.exec(
		"INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (1, 'inactive', 1, 0);"
		"INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (2, 'child', 1, 1);"
		"INSERT INTO ap_app_instance (id_ap_app, id_dv_controller, instance_nr, start_at_startup) VALUES (1, 2, 1, 1);");
	EXPECT_EQ(startup.dbGetStartup(), -1);
	EXPECT_TRUE(startup.moduleIds.empty());
	EXPECT_EQ(startup.dbGetBnDevice(), -1);
	EXPECT_EQ(startup.bnDeviceInstance, -1);
}

TEST_F(Startup, TheFirstActiveControllerAndItsStartUpModulesInAscendingOrder)
{
	// Rows go in against the expected order: controller 3 before 2, and 105 named before 101. The
	// INSERT ... SELECT statements add nothing unless ap_app already holds the module.
	database.exec(
		"INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (3, 'second', 3, 1);"
		"INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (2, 'first', 2, 1);"
		// Modules of controller 2: 105 and 101 start, 104 does not, 102 only as instance 2.
		"INSERT INTO ap_app_instance (id_ap_app, id_dv_controller, instance_nr, start_at_startup) "
		"  SELECT id_ap_app, 2, 1, 1 FROM ap_app WHERE type=1 AND app_id IN (105, 101);"
		"INSERT INTO ap_app_instance (id_ap_app, id_dv_controller, instance_nr, start_at_startup) "
		"  SELECT id_ap_app, 2, 1, 0 FROM ap_app WHERE type=1 AND app_id=104;"
		"INSERT INTO ap_app_instance (id_ap_app, id_dv_controller, instance_nr, start_at_startup) "
		"  SELECT id_ap_app, 2, 2, 1 FROM ap_app WHERE type=1 AND app_id=102;"
		// Controller 3 has 103; an app of type 2 with a module's number counts for nobody.
		"INSERT INTO ap_app_instance (id_ap_app, id_dv_controller, instance_nr, start_at_startup) "
		"  SELECT id_ap_app, 3, 1, 1 FROM ap_app WHERE type=1 AND app_id=103;"
		"INSERT INTO ap_app (id_ap_app, app_id, type, name) VALUES (100, 102, 2, 'an app');"
		"INSERT INTO ap_app_instance (id_ap_app, id_dv_controller, instance_nr, start_at_startup) VALUES (100, 2, 1, 1);");
	EXPECT_EQ(startup.dbGetStartup(), 2);
	EXPECT_EQ(startup.moduleIds, (std::vector<Module>{Module::MODULE_BACNET_SERVER, Module::MODULE_APP_MANAGER}));
	EXPECT_TRUE(startup.hasModule(Module::MODULE_APP_MANAGER));
	EXPECT_FALSE(startup.hasModule(Module::MODULE_WEB_SERVER));
}

TEST_F(Startup, TheControllersOwnDeviceIsItsDeviceObjectNotBehindAGateway)
{
	// Devices 1, 2 and 4 each fail for one reason: a gateway, only an object of type 0, and
	// another controller. Device 3 also has a type 0 object with instance 1, so 4711 shows that
	// the instance comes from the type 8 row.
	database.exec(
		"INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (1, 'controller', 1, 1);"
		// A device behind a gateway, a device without Device object, then the controller's own device.
		"INSERT INTO bn_device (id_bn_device, id_bn_gw, id_dv_controller, enabled) VALUES (1, 7, 1, 1);"
		"INSERT INTO bn_device_object (id_bn_device, id_bn_object_type, instance_nr) VALUES (1, 8, 100);"
		"INSERT INTO bn_device (id_bn_device, id_dv_controller, enabled) VALUES (2, 1, 1);"
		"INSERT INTO bn_device_object (id_bn_device, id_bn_object_type, instance_nr) VALUES (2, 0, 1);"
		"INSERT INTO bn_device (id_bn_device, id_dv_controller, enabled) VALUES (3, 1, 1);"
		"INSERT INTO bn_device_object (id_bn_device, id_bn_object_type, instance_nr) VALUES (3, 0, 1);"
		"INSERT INTO bn_device_object (id_bn_device, id_bn_object_type, instance_nr) VALUES (3, 8, 4711);"
		"INSERT INTO bn_device (id_bn_device, id_dv_controller, enabled) VALUES (4, 2, 1);"
		"INSERT INTO bn_device_object (id_bn_device, id_bn_object_type, instance_nr) VALUES (4, 8, 9);");
	startup.dbGetStartup();
	EXPECT_EQ(startup.dbGetBnDevice(), 3);
	EXPECT_EQ(startup.bnDeviceInstance, 4711);
}

TEST_F(Startup, DeletingADeviceTakesItsObjectsAlong)
{
	database.exec(
		"PRAGMA foreign_keys=ON;"
		"INSERT INTO bn_device (id_bn_device, id_dv_controller, enabled) VALUES (1, 1, 1);"
		"INSERT INTO bn_device_object (id_bn_device, id_bn_object_type, instance_nr) VALUES (1, 8, 1);"
		"DELETE FROM bn_device WHERE id_bn_device=1;");
	EXPECT_EQ(database.queryFromOutside("SELECT count(*) FROM bn_device_object"), "0");
}
