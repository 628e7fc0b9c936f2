//
// AppBase.h
//
// The base of the apps the app manager runs, their parameter record and the app manager's notifications.
//

#ifndef ZT_BACnetApps_AppBase_INCLUDED
#define ZT_BACnetApps_AppBase_INCLUDED

#include "ZT_BACnetServer/Client/DataPropertyRef.h"
#include "ZT_BACnetServer/Client/ServiceHelper.h"
#include "ZT_Utility/Console.h"
#include "ZT_Utility/Notification.h"
#include "ZT_Utility/NotificationQueueWorker.h"

#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/ValueContainer.h"

#include <Poco/AutoPtr.h>
#include <Poco/Notification.h>
#include <Poco/NotificationQueue.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace App {

class AppManager;

class DataPropertyValue
	/// One parameter of an app instance as read from ap_app_property and ap_app_property_instance.
{
public:
	DataPropertyValue();
		/// A NULL value, engineering unit 95 (no units), number 0.

	ZT::BACnet::ValueContainer value;
		/// The value with its data type and application tag.

	std::uint32_t engUnit;
		/// The BACnet engineering unit (ap_app_property.id_bn_eng_unit).

	int id;
		/// The parameter's number within its app (ap_app_property.id).
};

class AppBase: public ZT::Utility::NotificationQueueWorker, public ZT::BACnet::Client::ServiceHelper
	/// The base of every app: a worker with a read queue of its own, on which the answers to its
	/// BACnet client requests, its COV notifications and the app manager's STOP_RUNNING arrive.
	///
	/// run() calls the app's body descRun() once, logs what escapes it (definition 13, counted as a
	/// wish to be started again) and then puts a NotificationAppTermination on the app manager's
	/// queue; the app manager deletes the app when it takes that notification. Apps reach the queues
	/// and the BACnet device of the one app manager of the process through _pAppManager, so an app
	/// exists only while the app manager does.
{
public:
	explicit AppBase(int idAppInstance);
		/// An app of the instance row idAppInstance (ap_app_instance.id_ap_app_instance). Creates
		/// its own read queue; counts as a starting worker until run() begins.

	~AppBase() override;

	void run() override;
		/// The thread body; apps do not override it.

	Poco::NotificationQueue* getQueueBACnetClient() const override;
		/// The BACnet queue the app manager was created with.

	Poco::NotificationQueue* getQueueResponse() const override;
		/// The app's own read queue.

	virtual const std::string& appName() const = 0;
		/// The app's fixed name.

	virtual bool descRun() = 0;
		/// The app's body: true to be started again, false when done.

	Poco::NotificationQueue* getQueueAppManager() const;
		/// The app manager's read queue.

	unsigned int getBACnetServerDeviceInstance() const;
		/// The instance of the controller's own BACnet device.

	std::vector<ZT::BACnet::ValueContainer>& getProperties(std::vector<ZT::BACnet::ValueContainer>& values) const;
		/// The values of all the app's parameters, ordered by their number; apps address them by
		/// position. Database exceptions pass to the caller.

	void restartTovakStack();
		/// Asks the daemon for its orderly termination (which stops every app) and returns at once.

	static void printLine(std::ostream& os, const std::string& line);
		/// line and a newline in one write, then a flush, so that lines of apps on other threads
		/// cannot come between its parts.

	static void printText(std::ostream& os, const std::string& text);
		/// text as it is (several lines, or none ended) in one write, then a flush, as printLine().

	using ConsoleBlock = ZT::Utility::Console::Block;
		/// Holds the console for the lines that one thread prints while it lives, so that the lines of
		/// one answer stay together.

	static void printObjectHeader(std::ostream& os, ZT::BACnet::DataType::ObjectIdentifier oid, const std::string& prefix);
		/// prefix "(" type ")" type name "[" instance "]:" and a newline.

	static void printPropertyHeader(std::ostream& os, BACNET_OBJECT_TYPE objectType,
		const ZT::BACnet::Client::DataPropertyRef& ref, const std::string& prefix);
		/// prefix "(" property ")" property name and the property's structure, or prefix
		/// "Unknown BACnet property"; then a newline.

	static void printPropertyValue(std::ostream& os, const ZT::BACnet::ValueContainer& value, const std::string& prefix);
		/// prefix and the value's display text in green; then a newline.

	static void printError(std::ostream& os, const ZT::BACnet::DataError& error, const std::string& prefix);
		/// prefix and the error's text in red; then a newline.

	static std::vector<DataPropertyValue>& dbGetPropertyInstances(int idAppInstance, std::vector<DataPropertyValue>& values, int id);
		/// The parameters of the instance (all when id is negative, else the one numbered id), each
		/// with the value stored for this instance or else its default, ordered by number; the roots
		/// of the parameter tree are left out. A value that does not parse keeps its place. Database
		/// exceptions pass to the caller.

	static int dbGetPropertyInstance(int idAppInstance, int id, DataPropertyValue& value);
		/// The parameter numbered id into value (unchanged when there is none); the number of records found.

	static int dbGetPropertyInstance(int idAppInstance, int id, ZT::BACnet::ValueContainer& value);
		/// The same for the value alone.

	static int dbInsertPropertyInstance(int idAppInstance, int id, const ZT::BACnet::ValueContainer& value);
		/// Stores the value of parameter id for the instance as a new row; the rows inserted, or -1
		/// after logging definition 3040.

	static int dbUpdatePropertyInstance(int idAppInstance, int id, const ZT::BACnet::ValueContainer& value, unsigned int arrayIndex);
		/// Writes the value of parameter id, whole (arrayIndex 4294967295) or merged into the stored
		/// value from element arrayIndex on. Returns 0 after an update or when nothing could be
		/// stored, the insert's result when the row is new (index "all" or 0), -1 after logging
		/// definition 3040.

	static int dbGetParentBACnetDeviceInstance(int idAppInstance);
		/// The lowest device instance of the instance's controller's own BACnet devices (those not
		/// behind a gateway); 0 when there is none. Database exceptions pass to the caller.

	static AppManager* _pAppManager;
		/// The app manager of the process: set as the last step of its construction, reset to
		/// null as the first step of its destruction; null while there is none.

protected:
	int _idAppInstance;
		/// The key of the app's instance row.

private:
	friend class AppManager;
		/// The app manager reads the instance key of an app that has ended before it deletes it.

	AppBase(const AppBase&) = delete;
	AppBase& operator=(const AppBase&) = delete;
};

class NotificationAppTermination: public Poco::Notification
	/// An app's report to the app manager that it has ended; put straight onto the app manager's queue.
{
public:
	NotificationAppTermination(AppBase* pApp, bool restart);

	AppBase* _pApp;
		/// The app that has ended; the app manager deletes it.

	bool _restart;
		/// Whether the app is to be started again.

protected:
	~NotificationAppTermination() override;
};

class NotificationAppRequest: public ZT::Utility::Notification
	/// A request to the app manager; it accepts it and does nothing with it.
{
public:
	NotificationAppRequest();

protected:
	~NotificationAppRequest() override;
};

} } } // namespace ZT::BACnet::App

#endif // ZT_BACnetApps_AppBase_INCLUDED
