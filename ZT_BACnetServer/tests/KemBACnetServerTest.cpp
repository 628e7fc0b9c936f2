/*
 * Drives the server through its notification queue and then checks how the static list of device
 * managers is searched. Constructing a server sets the device row and the queue that KemObject
 * holds as static fields, and raises the count of starting workers; running it on a thread lowers
 * that count again, and STOP_RUNNING ends the run. The device tests fill the global manager list
 * by hand. They share one current-device selection, which lookups read and may move, so the
 * fixture clears the list before and after each test.
 */
#include "ZT_BACnetServer/KemBACnetServer.h"
#include "ZT_BACnetServer/KemDeviceManager.h"

#include "ZT_Utility/Notification.h"

#include <Poco/AutoPtr.h>
#include <Poco/Exception.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

using namespace ZT::BACnet::Server;
using ZT::Utility::Notification;
using ZT::Utility::NotificationQueueWorker;

namespace {

Poco::AutoPtr<Notification> note(Notification::ACTION action, Poco::NotificationQueue* pReply = nullptr)
{
	return new Notification(action, Notification::UNDEFINED, pReply, nullptr);
}

} // namespace

TEST(KemBACnetServer, ServesTheBACnetQueueFromStartToStop)
{
	Poco::NotificationQueue queue;
	const int before = NotificationQueueWorker::startingWorkers();
	KemBACnetServer server(7, &queue, true, nullptr);
	EXPECT_EQ(NotificationQueueWorker::startingWorkers(), before + 1);
	EXPECT_EQ(KemObject::_idBnDevice, 7);
	EXPECT_EQ(KemObject::_pQueueBACnetClient, &queue);

	Poco::NotificationQueue answers;
	// Queued before the thread starts, so the request is already waiting when the server first
	// reads its queue; the reply goes to the queue carried in the request.
	queue.enqueueNotification(note(Notification::SANITY_REQUEST, &answers));
	Poco::Thread thread;
	thread.start(server);
	Poco::AutoPtr<Poco::Notification> pAnswer(answers.waitDequeueNotification(5000));
	ASSERT_FALSE(pAnswer.isNull());
	EXPECT_EQ(dynamic_cast<Notification&>(*pAnswer).action, Notification::SANITY_RESPONSE);
	// The answer shows that the worker loop is running, so the count can be compared here without
	// a race against the thread's start.
	EXPECT_EQ(NotificationQueueWorker::startingWorkers(), before);

	queue.enqueueNotification(note(Notification::READ));
	// The urgent stop goes to the front and can overtake the READ. The queue must end up empty
	// whether the READ was handled first or was left over when the loop ended.
	queue.enqueueUrgentNotification(note(Notification::STOP_RUNNING));
	ASSERT_TRUE(thread.tryJoin(5000));
	EXPECT_TRUE(queue.empty());
}

TEST(KemBACnetServer, ANegativeDeviceRowLeavesTheServedDeviceAlone)
{
	Poco::NotificationQueue first, second;
	KemBACnetServer configured(3, &first, false, nullptr);
	KemBACnetServer unconfigured(-1, &second, false, nullptr);
	EXPECT_EQ(KemObject::_idBnDevice, 3);
	EXPECT_EQ(KemObject::_pQueueBACnetClient, &first);
	// Neither ran: both keep the starting count raised; balance it for the other tests.
	NotificationQueueWorker::workerStarted();
	NotificationQueueWorker::workerStarted();
}

namespace {

/// A device manager whose Device object has the given instance.
KemDeviceManager deviceManager(int instance)
{
	KemDeviceManager manager;
	Poco::AutoPtr<KemObjectDevice> pDevice(new KemObjectDevice(100 + instance, instance));
	manager._objects[pDevice->getObjectIdentifier()] = pDevice;
	// get() adds no reference, so the entry in _objects is what keeps the Device object alive once
	// pDevice is gone.
	manager._pDeviceObject = pDevice.get();
	return manager;
}

class DeviceManagers: public ::testing::Test
{
protected:
	void SetUp() override
	{
		KemDeviceManager::clearAll();
		for (int instance: {1000, 2001, 2002, 2001})
			KemDeviceManager::_globalDeviceManagers.push_back(deviceManager(instance));
	}

	void TearDown() override
	{
		KemDeviceManager::clearAll();
	}
};

} // namespace

TEST_F(DeviceManagers, FindDeviceManagerWalksInOrderAndOptionallyMakesTheFoundOneCurrent)
{
	EXPECT_EQ(deviceManagersSize(), 4u);
	EXPECT_EQ(getGatewayDeviceManager()->getDeviceInstanceNr(), 1000u);

	EXPECT_EQ(KemDeviceManager::findDeviceManager(2002, false), getDeviceManager(2));
	EXPECT_EQ(getCurrendDeviceManager(), getDeviceManager(0));
	EXPECT_TRUE(isCurrentDeviceGateway());

	// 2001 sits at indices 1 and 3. The current device is 1000, which does not match, so the walk
	// from the front returns index 1.
	EXPECT_EQ(KemDeviceManager::findDeviceManager(2001, true), getDeviceManager(1));
	EXPECT_EQ(getCurrendDeviceManager(), getDeviceManager(1));
	EXPECT_FALSE(isCurrentDeviceGateway());

	EXPECT_EQ(KemDeviceManager::findDeviceManager(4242, true), nullptr);
	EXPECT_EQ(getCurrendDeviceManager(), getDeviceManager(1));
}

TEST_F(DeviceManagers, TheCurrentDeviceIsPreferredWhenItsInstanceMatches)
{
	ASSERT_EQ(setCurrentDeviceManager(3), getDeviceManager(3));
	EXPECT_EQ(KemDeviceManager::findDeviceManager(2001, true), getDeviceManager(3));
}

TEST_F(DeviceManagers, IndexLookupsOutsideTheVectorGiveNullAndChangeNothing)
{
	EXPECT_EQ(setCurrentDeviceManager(4), nullptr);
	EXPECT_EQ(getDeviceManager(4), nullptr);
	EXPECT_EQ(KemDeviceManager::getRoutedDeviceObject(-2), nullptr);
	EXPECT_EQ(KemDeviceManager::getRoutedDeviceObject(2), getDeviceManager(2));
	// -1 stands for the current device, which the line above moved to index 2; an index out of
	// range gives null and leaves it there.
	EXPECT_EQ(KemDeviceManager::getRoutedDeviceObject(-1), getDeviceManager(2));
	EXPECT_EQ(KemDeviceManager::getRoutedDeviceObject(9), nullptr);
	EXPECT_EQ(getCurrendDeviceManager(), getDeviceManager(2));
}

TEST_F(DeviceManagers, ClearAllLeavesNoDeviceAndNoCurrentDevice)
{
	KemDeviceManager::findDeviceManager(2002, true);
	KemDeviceManager::clearAll();
	EXPECT_EQ(deviceManagersSize(), 0u);
	EXPECT_EQ(getCurrendDeviceManager(), nullptr);
	EXPECT_EQ(KemDeviceManager::findDeviceManager(2002, false), nullptr);
}

TEST(KemDeviceManager, ADeviceWithoutDeviceObjectHasNoInstance)
{
	KemDeviceManager manager;
	EXPECT_THROW(manager.getDeviceInstanceNr(), Poco::NullPointerException);
}
