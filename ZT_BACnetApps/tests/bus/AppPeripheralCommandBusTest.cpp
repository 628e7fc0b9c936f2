// The peripheral-command app sending its command through the real peripheral manager to a scripted bus that
// records commands and never answers them: the app must not wait for that answer for good.

#include "PeripheralFixture.h"

#include "ZT_BACnetApps/AppManager.h"
#include "Vendor4242/AppPeripheralCommand.h"

#include <Poco/Thread.h>

#include <gtest/gtest.h>

using ZT::BACnet::App::AppManager;
using ZT::BACnet::App::Vendor4242::PeripheralCommand::AppPeripheralCommand;
using ZT::Utility::Notification;

namespace {

class PeripheralCommandApp: public ZT::Test::OneBusFixture
{
};

TEST_F(PeripheralCommandApp, ASilentBusDelaysTheNextCommandOnlyUntilItsTime)
{
	buses.configure(static_cast<unsigned int>(idBus), ZT::Test::ScriptedBusManager::Options());
	start();
	// Bus id text with a piece that is no number, command 42, argument parts a, "" and b, every minute.
	db.exec("INSERT INTO ap_app (id_ap_app, id_vendor, app_id, type, name) VALUES (90, 4242, 503, 2, 'Command');"
		"INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id_parent_property, id, id_bn_datatype, id_bn_app_tag,"
		" structure, default_value) VALUES (900, 90, 900, 0, 0, 0, 0, NULL), (901, 90, 900, 1, 9, 9, 0, '0'),"
		" (902, 90, 900, 2, 7, 7, 0, 'x; " + std::to_string(idBus) + "'), (903, 90, 900, 3, 2, 2, 0, '42'),"
		" (904, 90, 900, 4, 7, 7, 0, 'a'), (905, 90, 900, 5, 7, 7, 0, ''), (906, 90, 900, 6, 7, 7, 0, 'b'),"
		" (907, 90, 900, 7, 3, 3, 0, '1'), (908, 90, 900, 8, 3, 3, 0, '0'), (909, 90, 900, 9, 1, 1, 0, '0'),"
		" (910, 90, 900, 10, 2, 2, 0, '0'), (911, 90, 900, 11, 2, 2, 0, '0');"
		"INSERT INTO ap_app_instance (id_ap_app_instance, id_ap_app, id_dv_controller, instance_nr) VALUES (91, 90, 1, 1)");

	Poco::NotificationQueue queueApps;
	AppManager appManager(1, 4242, &queueApps, nullptr);
	AppPeripheralCommand app(91);
	ZT::Test::ConsoleCapture console;
	Poco::Thread thread("Command(91)");
	thread.start(app);
	// The first command goes out on the first whole minute after the app's 5 s pause, the second one minute later
	// although the bus never answered the first.
	EXPECT_TRUE(ZT::Test::eventually([&] { return bus().commands().size() >= 2; }, 140000)) << console.text();
	app.getQueueResponse()->enqueueUrgentNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED,
		nullptr, nullptr));
	ASSERT_TRUE(thread.tryJoin(5000));
	queueApps.clear();

	const std::vector<int> commands = bus().commands();
	ASSERT_GE(commands.size(), 2u);
	EXPECT_EQ((std::vector<int>{42, 42}), std::vector<int>(commands.begin(), commands.begin() + 2));
	const std::string text = console.text();
	EXPECT_NE(text.find(" APP OUTGOING NotificationPeripheralCommand, cmd=42\n"), std::string::npos) << text;
	EXPECT_NE(text.find(" APP NO ANSWER from 1 bus(es) until the next command time; their round is given up\n"), std::string::npos)
		<< text;
	EXPECT_NE(text.find("APP COMMAND TIMEOUT, timeout = "), std::string::npos) << text;
}

} // namespace
