//
// Database.h
//
// Every SQL statement of the REST web service.
//

#ifndef ZT_TovakWeb_Database_INCLUDED
#define ZT_TovakWeb_Database_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/Definitions.h"

#include "ZT_Utility/Data/DataAutoIncrement.h"

#include <Poco/Dynamic/Var.h>
#include <Poco/Nullable.h>
#include <Poco/Types.h>

#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace ZT {
namespace Utility {
namespace Data {
class Entity;
} // namespace Data
} // namespace Utility
namespace Peripherals {
namespace Entity {
class BnGwTable;
class DvController;
class DvBus;
class DvDevice;
class DvDevInit;
class DvInterrupt;
class DvMBusDiscover;
class DvPort;
class DvPortLink;
class DvProduct;
class DvProperty;
class DvSensorName;
class DvVendor;
class DvXProperty;
class DvXPropertyInBusTopology;
class DvXPropertyInBusType;
class DvXPropertyValue;
namespace HW {
class HwBb;
class HwBbPlugin;
class HwCpu;
class HwUi;
} // namespace HW
} // namespace Entity
} // namespace Peripherals
namespace BACnet {
namespace Entity {
class BnDevice;
class BnDeviceObject;
class BnDeviceObjectProperty;
class BnDeviceObjectPropertyValue;
class BnGw;
} // namespace Entity
} // namespace BACnet
namespace Apps {
namespace Entity {
class ApApp;
class ApAppInstance;
class ApAppPropertyInstance;
class ApWatchdog;
class ApWatchdogShutdownMethod;
} // namespace Entity
} // namespace Apps
namespace TovakWeb {
namespace BACnetWS {
struct AppsAppProperty;
} // namespace BACnetWS
namespace Entity {
class BnDeviceMaxActiveRequests;
class DvBi;
class DvDevInitUsb;
class DvInterruptPortToRead;
class LgLog;
class LgLogDef;
class LgLogParam;
class LgLogSystem;
class RpReport;
class RpReportColumn;
class RpReportLookup;
class RpReportRow;
class TkAuthExt;
class TkAuthGeneral;
class TkAuthGroupUuid;
class TkAuthInt;
class TkHttp;
class TkModule;
class TkService;
class TkServiceLoRaWANDevice;
class TkServiceLoRaWANGateway;
class TkServiceLoRaWANProfile;
class TkServiceLoRaWANSettable;
class TkStartupModule;
} // namespace Entity
} // namespace TovakWeb
} // namespace ZT

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct BACnetConfigsObjectType;
struct BACnetConfigsPropertyInObjectType;
struct PeripherialsBusTopology;
struct PeripherialsBusTopologyOfBus;
struct PeripherialsBustype;
struct PeripherialsDatatype;
struct TovakSystemServiceLoRaWANDatarate;
struct TovakSystemServiceLoRaWANDatarateOffset;
struct TovakSystemServiceLoRaWANRegion;
struct PeripherialsEngUnit;

class Database
	/// The SQL layer of the REST web service: static members only.
	///
	/// Every member works on one of two sessions: the main configuration database (pDB) or, for every
	/// member whose name contains LoRaWAN, the LoRaWAN network server's database (pDBLoRaWANServer).
	/// Request text never becomes SQL text: values are bound as statement parameters, and table and
	/// column names are taken only from the program's own constants, after a name from a request has
	/// been found among them.
	///
	/// Failures: a member catches every std::exception of its statements, writes one log entry of
	/// definition 3040 (the exception's what() text, the source file, the line) and returns false,
	/// or the no-row value of a lookup. A member that writes several rows does so in one savepoint:
	/// it writes all of them or none. A LoRaWAN member called while that database is not open fails
	/// the same way.
	///
	/// The members run concurrently on the request threads; the only state they share is the cache
	/// of the definition tree, which has a lock of its own.
{
public:
	using Keys = std::vector<ZT::Utility::Data::DataAutoIncrement>;
		/// The (temporary key, new key) pairs of the rows an insert wrote.

	// Frame

	static bool backup(const std::string& path);
		/// Copies the whole main database into the file at path with SQLite's online backup, creating
		/// or overwriting it. Only a file directly inside backupDirectory whose name passes
		/// isBackupPathAllowed is written; any other path is refused (false, log entry 3040). False
		/// without a log entry when the copy itself did not complete.

	static bool backupTovakLorawanServer(const std::string& target);
		/// Copies the LoRaWAN network server's database tovak-lorawan-server.db (in the directory of
		/// $LORAWAN_SERVER_DB) into target by SQLite's online backup, through the open LoRaWAN session
		/// or, when none is open, a session of its own for the copy only, which it closes again. target
		/// must pass isBackupPathAllowed, as for backup(). False without a log entry when the source
		/// file does not exist or the copy did not complete; false with log entry 3040 for a refused
		/// target and any exception.

	static bool isBackupPathAllowed(const std::string& path);
		/// The path names a file directly inside backupDirectory (no "." or ".." step, no further
		/// directory) whose name consists of letters, digits, ".", "_" and "-", starts with a letter or
		/// digit and has at most 128 characters; an existing file there must not be a symbolic link.

	static std::string backupDirectory;
		/// The directory that receives backups: "/opt/Ulvenor/backup/" below the system root (SystemFiles),
		/// where the service configuration backups also go. Set once before use (tests point it at a directory of their own).

	static bool updateTovakSystemClearLogs();
		/// Deletes every log entry ("DELETE FROM lg_log"); their parameters go with them.

	static std::string getBACnetConfigPropertiesInObjectTypeBaseQuery();
		/// The SELECT of the properties allowed in the supported object types (17 columns), to which the
		/// callers append a condition with a bound value.

	// Inserts: the row and the child rows it holds. On true keyText holds the row's new key in
	// decimal and keys (when given) one pair per inserted row; on false keyText is untouched and keys
	// holds no pair of this call. A row without any column to write is refused.

	static bool setPeripherialsVendor(ZT::Peripherals::Entity::DvVendor& row, std::string& keyText, Keys* keys);
	static bool setPeripherialsProduct(ZT::Peripherals::Entity::DvProduct& row, std::string& keyText, Keys* keys);
	static bool setPeripherialsProductProperty(ZT::Peripherals::Entity::DvProperty& row, std::string& keyText, Keys* keys);
	static bool setPeripherialsBus(ZT::Peripherals::Entity::DvBus& row, std::string& keyText, Keys* keys);
	static bool setPeripherialsMBusDiscover(ZT::Peripherals::Entity::DvMBusDiscover& row, std::string& keyText, Keys* keys);
	static bool setPeripherialsSensorName(ZT::Peripherals::Entity::DvSensorName& row, std::string& keyText, Keys* keys);
	static bool setPeripherialsDevice(ZT::Peripherals::Entity::DvDevice& row, std::string& keyText, Keys* keys);
	static bool setPeripherialsInterrupt(ZT::Peripherals::Entity::DvInterrupt& row, std::string& keyText, Keys* keys);
	static bool setPeripherialsInit(ZT::Peripherals::Entity::DvDevInit& row, std::string& keyText, Keys* keys);
	static bool setPeripherialsPortLink(ZT::Peripherals::Entity::DvPortLink& row, std::string& keyText, Keys* keys);
	static bool setPeripheralXPropertyValue(ZT::Peripherals::Entity::DvXPropertyValue& row, std::string& keyText, Keys* keys);
	static bool setBACnetConfigsDevice(ZT::BACnet::Entity::BnDevice& row, std::string& keyText, Keys* keys);
	static bool setBACnetConfigsGateway(ZT::BACnet::Entity::BnGw& row, std::string& keyText, Keys* keys);
	static bool setBACnetConfigsGatewayTable(ZT::Peripherals::Entity::BnGwTable& row, std::string& keyText, Keys* keys);
	static bool setBACnetConfigsObject(ZT::BACnet::Entity::BnDeviceObject& row, std::string& keyText, Keys* keys);
	static bool setBACnetConfigsObjectProperty(ZT::BACnet::Entity::BnDeviceObjectProperty& row, std::string& keyText, Keys* keys);
	static bool setBACnetConfigsObjectPropertyValue(ZT::BACnet::Entity::BnDeviceObjectPropertyValue& row, std::string& keyText, Keys* keys);
	static bool setAppInstance(ZT::Apps::Entity::ApAppInstance& row, std::string& keyText, Keys* keys);
	static bool setAppPropertyInstance(ZT::Apps::Entity::ApAppPropertyInstance& row, std::string& keyText, Keys* keys);
	static bool setAppWatchdog(ZT::Apps::Entity::ApWatchdog& row, std::string& keyText, Keys* keys);
	static bool setAppWatchdogMethod(ZT::Apps::Entity::ApWatchdogShutdownMethod& row, std::string& keyText, Keys* keys);
	static bool setStartupModule(ZT::TovakWeb::Entity::TkStartupModule& row, std::string& keyText, Keys* keys);
	static bool setService(ZT::TovakWeb::Entity::TkService& row, std::string& keyText, Keys* keys);
	static bool setServiceLoRaWANDevice(ZT::TovakWeb::Entity::TkServiceLoRaWANDevice& row, std::string& keyText, Keys* keys);
		/// The row is first cut to its first 27 columns: the columns that the network server keeps up
		/// to date are never written.
	static bool setServiceLoRaWANProfile(ZT::TovakWeb::Entity::TkServiceLoRaWANProfile& row, std::string& keyText, Keys* keys);
	static bool setServiceLoRaWANSettable(ZT::TovakWeb::Entity::TkServiceLoRaWANSettable& row, std::string& keyText, Keys* keys);
	static bool setReport(ZT::TovakWeb::Entity::RpReport& row, std::string& keyText, Keys* keys);
	static bool setReportRow(ZT::TovakWeb::Entity::RpReportRow& row, std::string& keyText, Keys* keys);
	static bool setReportColumn(ZT::TovakWeb::Entity::RpReportColumn& row, std::string& keyText, Keys* keys);
	static bool setReportLookup(ZT::TovakWeb::Entity::RpReportLookup& row, std::string& keyText, Keys* keys);
	static bool setAuthGroupUUID(ZT::TovakWeb::Entity::TkAuthGroupUuid& row);
		/// Inserts the row; reports no key.

	// Updates: the row's changed columns are written to the row with the given key (key 1 for the
	// single-row settings tables). A key that no row has changes nothing and is no failure, except for
	// the BACnet-configuration rows, whose key a client names: there it is a failure.

	static bool updatePeripherialsVendor(ZT::Peripherals::Entity::DvVendor& row, int key);
	static bool updatePeripherialsProduct(ZT::Peripherals::Entity::DvProduct& row, int key);
	static bool updatePeripherialsProductProperty(ZT::Peripherals::Entity::DvProperty& row, int key);
	static bool updatePeripherialsController(ZT::Peripherals::Entity::DvController& row, int key);
	static bool updatePeripherialsBus(ZT::Peripherals::Entity::DvBus& row, int key);
	static bool updatePeripherialsMBusDiscover(ZT::Peripherals::Entity::DvMBusDiscover& row, int key);
	static bool updatePeripherialsDevice(ZT::Peripherals::Entity::DvDevice& row, int key);
	static bool updatePeripherialsInterrupt(ZT::Peripherals::Entity::DvInterrupt& row, int key);
	static bool updatePeripherialsPort(ZT::Peripherals::Entity::DvPort& row, int key);
	static bool updatePeripherialsInit(ZT::Peripherals::Entity::DvDevInit& row, int key);
	static bool updatePeripherialsPortLink(ZT::Peripherals::Entity::DvPortLink& row, int key);
	static bool updatePeripheralXPropertyValue(ZT::Peripherals::Entity::DvXPropertyValue& row, int key);
	static bool updateBACnetConfigsDevice(ZT::BACnet::Entity::BnDevice& row, int key);
	static bool updateBACnetConfigsGateway(ZT::BACnet::Entity::BnGw& row, int key);
	static bool updateBACnetConfigsGatewayTable(ZT::Peripherals::Entity::BnGwTable& row, int key);
	static bool updateBACnetConfigsObject(ZT::BACnet::Entity::BnDeviceObject& row, int key);
	static bool updateBACnetConfigsObjectProperty(ZT::BACnet::Entity::BnDeviceObjectProperty& row, int key);
	static bool updateBACnetConfigsObjectPropertyValue(ZT::BACnet::Entity::BnDeviceObjectPropertyValue& row, int key);
	static bool updateApp(ZT::Apps::Entity::ApApp& row, int key);
	static bool updateAppInstance(ZT::Apps::Entity::ApAppInstance& row, int key);
	static bool updateAppPropertyInstance(ZT::Apps::Entity::ApAppPropertyInstance& row, int key);
	static bool updateAppWatchdog(ZT::Apps::Entity::ApWatchdog& row, int key);
	static bool updateAppWatchdogMethod(ZT::Apps::Entity::ApWatchdogShutdownMethod& row, int key);
	static bool updateAppPropertySecret(int key, bool secret);
		/// Sets the secret flag of the catalogue parameter; false when no parameter has the key.
	static bool updateService(ZT::TovakWeb::Entity::TkService& row, int key);
	static bool updateServiceLORAWANGateway(ZT::TovakWeb::Entity::TkServiceLoRaWANGateway& row, int key);
		/// Fails for a MAC address that another gateway has: devices name their gateways by it.
	static bool updateServiceLORAWANDevice(ZT::TovakWeb::Entity::TkServiceLoRaWANDevice& row, int key);
		/// The row is first cut to its first 27 columns, as for the insert.
	static bool updateServiceLORAWANProfile(ZT::TovakWeb::Entity::TkServiceLoRaWANProfile& row, int key);
	static bool updateServiceLORAWANSettable(ZT::TovakWeb::Entity::TkServiceLoRaWANSettable& row, int key);
		/// The four LoRaWAN updates fail for a key that no row has.
	static bool updateReport(ZT::TovakWeb::Entity::RpReport& row, int key);
	static int getReportOfKeyIdentifier(const std::string& keyIdentifier, int except);
		/// The id of a report other than except whose key identifier is that text; 0 for none, -1 when the
		/// reports could not be read.
	static bool updateReportRow(ZT::TovakWeb::Entity::RpReportRow& row, int key);
	static bool updateReportColumn(ZT::TovakWeb::Entity::RpReportColumn& row, int key);
	static bool updateReportLookup(ZT::TovakWeb::Entity::RpReportLookup& row, int key);
	static bool updateTovakSystemHTTPSetup(ZT::TovakWeb::Entity::TkHttp& row);
	static bool updateTovakSystemAuthIntSetup(ZT::TovakWeb::Entity::TkAuthInt& row);
	static bool updateTovakSystemAuthExtSetup(ZT::TovakWeb::Entity::TkAuthExt& row);
	static bool updateTovakSystemAuthGeneralSetup(ZT::TovakWeb::Entity::TkAuthGeneral& row);
	static bool updateTovakSystemLogSystem(ZT::TovakWeb::Entity::LgLogSystem& row, int key);
		/// A key that no log system has is a failure: a client names the row it changes.

	// Deletes: one row of one table by its key; what happens to the rows that refer to it is the
	// schema's foreign keys' decision.

	struct SchemaReference
		/// A column that names a row of a table (another or its own) by that table's key.
	{
		std::string table;
		std::string column;
		std::string target;
	};

	static std::vector<SchemaReference> getSchemaReferences();
		/// The references of the main database's schema: a column "id_<table>", "id_<table>_<role>" or
		/// "id_<table><n>" names a row of the table whose key column is "id_<table>" (the longest table name
		/// that fits); a value below 1 stands for none. The log's tables refer to nothing: their entries
		/// outlive the rows they name. Empty when the database cannot be read.

	static bool takeNoSuchRow();
		/// Whether the last update or delete of the calling thread failed because its key names no row, and
		/// forgets it.

	static std::string takeDeleteRefusal();
		/// Why the last delete of the calling thread was undone (the rows that still name the row), and
		/// forgets it; empty when that delete was not undone for a reference.
	static bool deletePeripherialsVendor(int key);
	static bool deletePeripherialsProduct(int key);
	static bool deletePeripherialsProductProperty(int key);
	static bool deletePeripherialsController(int key);
	static bool deletePeripherialsBus(int key);
	static bool deletePeripherialsMBusDiscover(int key);
	static bool deletePeripherialsDevice(int key);
	static bool deletePeripherialsInterrupt(int key);
	static bool deletePeripherialsPort(int key);
	static bool deletePeripherialsInit(int key);
	static bool deletePeripherialsPortLink(int key);
	static bool deletePeripheralXPropertyValue(int key);
	static bool deleteBACnetConfigsDevice(int key);
	static bool deleteBACnetConfigsGateway(int key);
	static bool deleteBACnetConfigsGatewayTable(int key);
	static bool deleteBACnetConfigsObject(int key);
	static bool deleteBACnetConfigsObjectProperty(int key);
	static bool deleteAppInstance(int key);
	static bool deleteAppPropertyInstance(int key);
	static bool deleteAppWatchdog(int key);
	static bool deleteAppWatchdogMethod(int key);
	static bool deleteModule(int key);
		/// Deletes a row of tk_startup_module.
	static bool deleteService(int key);
	static bool deleteServiceLoRaWANGateway(int key);
	static bool deleteServiceLoRaWANDevice(int key);
	static bool deleteServiceLoRaWANProfile(int key);
	static bool deleteServiceLoRaWANSettable(int key);
	static bool deleteReport(int key);
	static bool deleteReportRow(int key);
	static bool deleteReportColumn(int key);
	static bool deleteReportLookup(int key);

	// Hand-written row writes.

	static bool resetServiceLORAWANDeviceNonce(int device);
		/// Clears the join nonces of a LoRaWAN device: dev_nonce NULL, app_nonce 0. False when no device has the key.
	static bool deleteBACnetConfigsDeviceMaxActiveRequests(int deviceInstance);
	static bool setBACnetConfigsDeviceMaxActiveRequests(const ZT::TovakWeb::Entity::BnDeviceMaxActiveRequests& record);
		/// Inserts the request limit of the record's device instance.
	static bool updateBACnetConfigsDeviceMaxActiveRequests(const ZT::TovakWeb::Entity::BnDeviceMaxActiveRequests& record,
		int deviceInstance);
		/// Writes the record over the limit of deviceInstance; false when that device has none.
	static bool deletePeripherialsInitUsb(int init);
	static bool deletePeripherialsInterruptPort2Read(int port, int interrupt);
	static bool setPeripherialsInterruptPort2Read(int port, int interrupt);
	static bool deletePeripherialsBinaryInput(int port, int bit);
	static bool setPeripherialsInitUsb(const ZT::TovakWeb::Entity::DvDevInitUsb& record);
		/// Inserts the record under the init row id it carries.
	static bool updatePeripherialsInitUsb(const ZT::TovakWeb::Entity::DvDevInitUsb& record, int init);
		/// Writes the record over the transfer of init row init; false when it has none.
	static bool setPeripherialsBinaryInput(const ZT::TovakWeb::Entity::DvBi& record);
	static bool updatePeripherialsBinaryInput(const ZT::TovakWeb::Entity::DvBi& record, int port, int bit);
		/// Writes the record (which may name another bit) over the binary input of the port's bit; false when
		/// there is none.
	static bool setBACnetConfigsObjectPropertiesDefault(int object, int objectType);
		/// Gives the object a property row (without port, -1) for every required property of its object
		/// type (access code below 4).

	static bool setPeripherialsPort(ZT::Peripherals::Entity::DvPort& row, std::string& keyText, Keys* keys);
		/// Writes the port (inserted when new). A parent or set reference of 0 or below -1 is unset: it
		/// is written as -1 and then, once the port has its key, as that key; -1 stays -1. All writes
		/// succeed or none stays.

	static bool setPeripherialsController(ZT::Peripherals::Entity::DvController& row, std::string& keyText, Keys* keys);
		/// Writes the controller and its buses. A negative parent is written as 0, and a parent of 0
		/// then becomes the controller's own key. All writes succeed or none stays.

	static bool deleteSensorName(std::string key);
		/// Deletes the dv_sensor_name row whose key column equals key; none matching is no failure.

	static bool updatePeripherialsSensorName(ZT::Peripherals::Entity::DvSensorName& row, std::string key);
		/// Writes the row over the dv_sensor_name row whose key column equals key; false when there is none.

	// Single-value lookups: an integer lookup gives -1 and a text lookup "" when no row matches or the
	// statement fails; a NULL column reads as 0 or "". A second matching row is a failure, and the
	// value of the first row is returned.

	static int getStructureFromBACnetPropertyInObjectID(int propertyInObject);
	static int getBACnetDataTypeFromBACnetPropertyInObjectID(int propertyInObject);
	static int getBACnetObjectTypeOfPropertyInObject(int propertyInObject);
	static int getBACnetPropertyType(int propertyInObject);
	static int getOptionalFromBACnetPropertiesInObject(int propertyInObject);
	static int getPortConnectFromBACnetPropertiesInObject(int propertyInObject);
		/// 1 when a property of that catalogue row may follow a peripheral port.
	static int getBACnetPropertyInObjectKeyIDFromBACnetPropertyID(int property);
	static int getBACnetObjectKeyIDFromBACnetPropertyID(int property);
	static int getOptionalFromBACnetProperty(int property);
	static int getStructureFromBACnetPropertyID(int property);
	static int getBACnetDataTypeFromBACnetPropertyID(int property);
	static int getManagedInternallyFromBACnetPropertyID(int property);
	static int getBACnetDataTypeFromAppPropertyID(int appProperty);
	static int getStructureFromAppPropertyID(int appProperty);
	static bool isSecretAppProperty(int appProperty);
	static int getAppTagFromAppPropertyID(int appProperty);
		/// The application tag (id_bn_app_tag) with which the app reads the parameter's values.
	static std::string getAppParameterPlace(int appProperty);
		/// "<vendor>:<app id>:<parameter number>" of the catalogue parameter; empty when there is none.
	static bool getAppPropertyInstance(int key, ZT::Apps::Entity::ApAppPropertyInstance& row);
	static bool getWatchdogMethod(int key, ZT::Apps::Entity::ApWatchdogShutdownMethod& row);
		/// Reads the stored row with the key into row; false when there is none or the read failed (logged).
		/// True when the app property holds a secret (a password, a key): its values are never shown. True
		/// also when the look-up fails; false for a key that names no app property.
	static int getBACnetDataTypeFromPeripheralXPropertyID(int xProperty);
	static int getStructureFromPeripheralXPropertyID(int xProperty);
	static int getBitStringSize(int dataType);
		/// The number of bits of the bit-string data type (0 when it has no definition); -1 on failure.
	static int doesUnitsExistOnObjectType(unsigned short objectType);
		/// How often the object type has the property units (117); -1 on failure.
	static std::string getBACnetPropertyName(int propertyType);
	static std::string getBACnetPropertyId(int propertyInObject, int object);
		/// The key of the object's property row, in decimal; "0" when there is none.
	static bool getDoesBACnetPropertyExist(int propertyInObject, int object);
	static bool getIsObjectNameTaken(int device, int exceptObject, const std::string& name);
		/// Another object of the device (than exceptObject) holds the name as its Object_Name.
	static int getDeviceOfBACnetObject(int object);
		/// The bn_device of the object row; -1 when there is none.
	static int getBACnetObjectTypeOfObject(int object);
		/// The object type of the object row; -1 when there is none.
	static std::optional<std::string> getStoredBACnetPropertyText(int object, int propertyType);
		/// The stored text of the object's property of that BACnet property identifier ("" for NULL); none
		/// when the object has no such row.

	static bool getDoesBACnetObjectExist(int device, int objectType, int instance, int except);
		/// A row of bn_device_object other than except holds the object identifier on the device.
	static bool getDoesPeripherialsInterruptPort2ReadExist(int port);
	static bool getDoesPeripherialsInterruptPort2ReadExist(int port, int interrupt);
		/// True when the interrupt reads the port.
	static bool doesEnumValueExist(int dataType, int value);
		/// The enumerated data type has a member with the value.
	static bool getDoesPortExistUnderBACnetDevice(int port, int object);
	static bool getDoesPortExistUnderController(int port, int controller);
		/// True when the port belongs to a device on a bus of the controller.
	static int getControllerOfBACnetDevice(int device);
	static std::string getBACnetDeviceInstance(int device);
		/// The instance of the device's Device object (the lowest where it has several), in decimal; the
		/// empty text when it has none.
		/// The controller of the BACnet device row; -1 when there is none.
	static bool getBACnetConfigObject(int object, ZT::BACnet::Entity::BnDeviceObject& row);
		/// Reads the object row with the key into row; false when there is none.
		/// The port lies under the controller of the BACnet device that owns the object.
	static void getPeripherialMBusDiscoverPayload(int discover, std::string& payload);
		/// The payload of the discovery row; payload keeps its text when there is none.
	static std::string getSQLiteVersion();
	static int getTovakSystemAuthIntSetupSpecialCase();
		/// db_redirect of the active controller when dv_controller has that column, else 0; -1 when the
		/// first statement fails.

	// Row reads by key: the row object takes the stored row and a clean status; without a row it
	// stays as it was.

	static void getService(int key, ZT::TovakWeb::Entity::TkService& row);
	static void getTovakSystemHTTPSetup(ZT::TovakWeb::Entity::TkHttp& row);
		/// The one row of tk_http; the object's key is set to 1 first.
	static void getTovakSystemAuthIntSetup(ZT::TovakWeb::Entity::TkAuthInt& row);
	static void getTovakSystemAuthExtSetup(ZT::TovakWeb::Entity::TkAuthExt& row);
	static void getTovakSystemAuthGeneralSetup(ZT::TovakWeb::Entity::TkAuthGeneral& row);

	// List reads: the rows of one table into rows, which the caller passes empty. Each row is a copy
	// of one prototype row filled from the result; rows hold no spare capacity afterwards. A failure
	// is logged (3040) and leaves the rows read before it, none when the statement failed to run.
	//
	// A filter is the text "<key> eq <value>" (words separated by blanks): the key names a column of
	// the member's own list and the value is bound as a statement parameter, never written into the
	// statement. An empty filter, an unknown key, another operator or another number of words reads
	// every row. Members that take no filter, or ignore it, read every row.

	// The peripheral lists report whether the read completed: false after a failure (rows then hold what
	// was read before it), so that a failure is answered as one and not as an empty table.

	static bool getAllPeripherialControllers(std::vector<ZT::Peripherals::Entity::DvController>& rows);
	static bool getAllPeripherialVendors(std::vector<ZT::Peripherals::Entity::DvVendor>& rows);
	static bool getAllPeripherialProducts(std::vector<ZT::Peripherals::Entity::DvProduct>& rows, const std::string& filter);
		/// Keys: vendor-identifier, bustype-identifier.
	static bool getAllPeripherialBuses(std::vector<ZT::Peripherals::Entity::DvBus>& rows, const std::string& filter);
		/// Keys: controller-identifier.
	static bool getAllPeripherialDevices(std::vector<ZT::Peripherals::Entity::DvDevice>& rows, const std::string& filter);
		/// Keys: controller-identifier, product-identifier, bus-identifier, template, device-identifier.
	static bool getAllPeripherialPorts(std::vector<ZT::Peripherals::Entity::DvPort>& rows, const std::string& filter);
		/// Keys: device-identifier, port-identifier, product-property-identifier, bus-identifier,
		/// controller-identifier.
	static bool getAllPeripherialInits(std::vector<ZT::Peripherals::Entity::DvDevInit>& rows);
	static bool getAllPeripherialUsbInits(std::vector<ZT::TovakWeb::Entity::DvDevInitUsb>& records);
	static bool getAllPeripherialPortLinks(std::vector<ZT::Peripherals::Entity::DvPortLink>& rows);
	static bool getAllPeripherialInterrupts(std::vector<ZT::Peripherals::Entity::DvInterrupt>& rows);
	static bool getAllPeripherialInterruptPortsToRead(std::vector<ZT::TovakWeb::Entity::DvInterruptPortToRead>& records);
	static bool getAllPeripherialBinaryInputs(std::vector<ZT::TovakWeb::Entity::DvBi>& records);
		/// Plain records, not rows: a NULL column reads as 0.
	static bool getAllPeripherialMBusDiscoverItems(std::vector<ZT::Peripherals::Entity::DvMBusDiscover>& rows,
		const std::string& filter);
		/// Keys: bus-identifier, action, last-action-performed, address, device-identifier,
		/// device-template-identifier.
	static bool getAllPeripherialSensorNames(std::vector<ZT::Peripherals::Entity::DvSensorName>& rows,
		const std::string& filter);
		/// Keys: object-identifier (the key column), object-name, auto-increment-key.
	static bool getAllPeripherialProductProperties(std::vector<ZT::Peripherals::Entity::DvProperty>& rows,
		const std::string& filter);
		/// Keys: product-identifier.
	static bool getAllPeripheralXProperties(std::vector<ZT::Peripherals::Entity::DvXProperty>& rows,
		const std::string& filter);
		/// Keys: object-identifier, table-identifier.
	static bool getAllPeripheralXPropertiesInBusType(std::vector<ZT::Peripherals::Entity::DvXPropertyInBusType>& rows,
		const std::string& filter);
		/// Keys: property-identifier, bustype-identifier.
	static bool getAllPeripheralXPropertiesInBusTopology(
		std::vector<ZT::Peripherals::Entity::DvXPropertyInBusTopology>& rows, const std::string& filter);
		/// Keys: property-identifier, bus-topology-identifier.
	static bool getAllPeripheralXPropertyValues(std::vector<ZT::Peripherals::Entity::DvXPropertyValue>& rows,
		const std::string& filter);
		/// Keys: object-identifier, property-identifier, bus-identifier, device-identifier,
		/// port-identifier. The last three also take "<key> ne null" (any letter case): the values that
		/// belong to some bus, device or port.
	static bool getAllHwBBs(std::vector<ZT::Peripherals::Entity::HW::HwBb>& rows);
	static bool getAllHwBBPlugins(std::vector<ZT::Peripherals::Entity::HW::HwBbPlugin>& rows);
	static bool getAllHwCPUs(std::vector<ZT::Peripherals::Entity::HW::HwCpu>& rows);
	static bool getAllHwUIs(std::vector<ZT::Peripherals::Entity::HW::HwUi>& rows);

	// The catalogues of the peripherals area, as REST nodes; false after a failure (logged), the nodes
	// then as far as they were read. A NULL column reads as 0 or the empty text.

	static bool getAllPeripherialDatatypes(std::vector<PeripherialsDatatype>& nodes);
		/// The BACnet application data types (keys up to 11), then 99998 "IEEE-754 Float" and 99999
		/// "IEEE-754 Double", which ports also carry.
	static bool getAllPeripherialBustypes(std::vector<PeripherialsBustype>& nodes);
		/// The device columns of each bus type by name: bit 0 "address", 1 "serial-nr", 2 "url",
		/// 3 "service" of dv_device_used_columns, joined by ";".
	static bool getAllPeripherialBusTopologies(std::vector<PeripherialsBusTopology>& nodes);
	static bool getAllPeripherialBusTopologyOfBuses(std::vector<PeripherialsBusTopologyOfBus>& nodes);
	static bool getAllPeripherialEngUnits(std::vector<PeripherialsEngUnit>& nodes);
		/// Each unit with the name of its unit type; a unit without one is left out.

	// Peripheral rows read by key: the row object takes the stored row and a clean status; without a row
	// it stays as it was. False only after a failure (logged).

	static bool getPeripherialProductProperty(int key, ZT::Peripherals::Entity::DvProperty& row);
	static bool getPeripherialBus(int key, ZT::Peripherals::Entity::DvBus& row);
	static bool getPeripherialMBusDiscoverItem(int key, ZT::Peripherals::Entity::DvMBusDiscover& row);
	static bool getPeripherialDevice(int key, ZT::Peripherals::Entity::DvDevice& row);
	static bool getPeripherialPort(int key, ZT::Peripherals::Entity::DvPort& row);

	// The BACnet configuration lists report whether the read completed: false after a failure (rows
	// then hold what was read before it). Beside their keys the four filtered ones take the column form
	// "SQL eq <column> eq <value>", more comparisons joined by "and": every column must be a column of
	// the row class and every value is bound. A column form that does not read so is refused like a
	// failing statement: logged, no rows, false.

	static bool getAllBACnetConfigDevices(std::vector<ZT::BACnet::Entity::BnDevice>& rows, const std::string& filter);
		/// Keys: gateway-identifier.
	static bool getAllBACnetConfigGateways(std::vector<ZT::BACnet::Entity::BnGw>& rows, const std::string& filter);
		/// Keys: device-identifier.
	static bool getAllBACnetConfigGatewayTables(std::vector<ZT::Peripherals::Entity::BnGwTable>& rows);
	static bool getAllBACnetConfigDeviceMaxActiveRequests(
		std::vector<ZT::TovakWeb::Entity::BnDeviceMaxActiveRequests>& records);
		/// Plain records, not rows: a NULL limit reads as 0 and a NULL comment as the empty text.
	static bool getAllBACnetConfigObjects(std::vector<ZT::BACnet::Entity::BnDeviceObject>& rows, const std::string& filter);
		/// Keys: device-identifier. Rows come ordered by object type, then instance.
	static bool getAllBACnetConfigObjectPropties(std::vector<ZT::BACnet::Entity::BnDeviceObjectProperty>& rows,
		const std::string& filter);
		/// Keys: device-object-identifier, port-identifier (also "port-identifier ne <value>": bound to
		/// another port; unbound properties do not match), property-in-object-type-identifier,
		/// poll-rate, property-identifier, value. Rows come ordered by property type.
	static std::string getFilterRefusal(const ZT::Utility::Data::Entity& prototype, const std::string& filter);
		/// Why the column form of filter cannot be applied to the rows of the prototype's class; "" when
		/// it can, or when filter is no column form.
	static bool getBACnetConfigObjectProperty(int id, ZT::BACnet::Entity::BnDeviceObjectProperty& row);
		/// The bn_device_object_property row of that key into row; without one row stays as it was.
	static bool getAllBACnetConfigObjectTypes(std::vector<BACnetConfigsObjectType>& rows);
		/// One node per supported object type, in object type order.
	static bool getAllBACnetConfigPropertiesInObjectTypes(std::vector<BACnetConfigsPropertyInObjectType>& rows,
		const std::string& filter);
		/// The property catalogue of the supported object types (access codes below 16), in key order.
		/// "object-type-identifier eq <value>" narrows it to one object type; any other filter is ignored.
	static bool getBACnetConfigPropertyInObjectType(int id, BACnetConfigsPropertyInObjectType& node);
		/// The catalogue entry of that key into node; without one node stays as it was.

	// The lists of the apps area give false when the read failed (logged), so that a failure is
	// answered as one and not as an empty table.
	static bool getAllApps(std::vector<ZT::Apps::Entity::ApApp>& rows);
	static bool getAllAppProperties(std::vector<AppsAppProperty>& rows, const std::string& filter);
		/// The app-property catalogue with the names of the rows each entry refers to; a reference
		/// without its row gives 0 and an empty name. Keys: app-identifier.
	static bool getAllAppInstances(std::vector<ZT::Apps::Entity::ApAppInstance>& rows, const std::string& filter);
		/// Keys: app-identifier, controller-identifier, instance-nr, start-at-startup, start-now.
	static bool getAllAppPropertyInstances(std::vector<ZT::Apps::Entity::ApAppPropertyInstance>& rows,
		const std::string& filter);
		/// Keys: app-identifier (the app instance), property-identifier.
	static bool getAllWatchdogs(std::vector<ZT::Apps::Entity::ApWatchdog>& rows, const std::string& filter);
	static bool getAllWatchdogMethods(std::vector<ZT::Apps::Entity::ApWatchdogShutdownMethod>& rows,
		const std::string& filter);
		/// The filter is ignored.

	static void getAllModules(std::vector<ZT::TovakWeb::Entity::TkModule>& rows, const std::string& filter);
		/// The filter is ignored.
	static void getAllStartupModules(std::vector<ZT::TovakWeb::Entity::TkStartupModule>& rows, const std::string& filter);
		/// Keys: id-dv-controller.
	static void getAllServices(std::vector<ZT::TovakWeb::Entity::TkService>& rows, const std::string& filter);
		/// Keys: type.
	static void getAllAuthGroupUUIDs(std::vector<ZT::TovakWeb::Entity::TkAuthGroupUuid>& rows, const std::string& filter);
	static void getAllLogSystems(std::vector<ZT::TovakWeb::Entity::LgLogSystem>& rows, const std::string& filter);
		/// The filter is ignored.
	static void getAllLogDefs(std::vector<ZT::TovakWeb::Entity::LgLogDef>& rows, const std::string& filter);
		/// Keys: id-lg-log-def.
	struct LogQuery
		/// The condition of a read of log entries or their parameters.
	{
		std::string where;
			/// SQL of the log resource's own: the columns id_lg_log (and ts for the entries), comparison signs,
			/// " AND " and one "?" for each value; never request text.
		std::vector<Poco::Dynamic::Var> values;
			/// Bound in order to the "?" of where.
		unsigned int limit = 0;
			/// The most rows read.
		bool byTime = false;
			/// Rows in the order of ts (then id_lg_log), through the index on ts: for a condition on the time
			/// alone, which would otherwise walk the log by number until the page is full. Otherwise in the
			/// order of id_lg_log.
	};

	static void getLogs(std::vector<ZT::TovakWeb::Entity::LgLog>& rows, const LogQuery& query);
	static void getLogParams(std::vector<ZT::TovakWeb::Entity::LgLogParam>& rows, const LogQuery& query);
		/// The rows that the condition selects, in the query's order, at most limit of them. An empty
		/// condition or a limit of 0 reads nothing and leaves rows as they are.

	static void getAllServiceLoRaWANGateways(std::vector<ZT::TovakWeb::Entity::TkServiceLoRaWANGateway>& rows,
		const std::string& filter);
	static void getAllServiceLoRaWANDevices(std::vector<ZT::TovakWeb::Entity::TkServiceLoRaWANDevice>& rows,
		const std::string& filter);
	static void getAllServiceLoRaWANProfiles(std::vector<ZT::TovakWeb::Entity::TkServiceLoRaWANProfile>& rows,
		const std::string& filter);
	static void getAllServiceLoRaWANSettables(std::vector<ZT::TovakWeb::Entity::TkServiceLoRaWANSettable>& rows,
		const std::string& filter);
		/// Keys: type. The LoRaWAN network server's database must be open; when it is not, the failure
		/// is logged and rows stay empty.

	static bool getAllTovakSystemServiceLoRaWANDatarates(std::vector<TovakSystemServiceLoRaWANDatarate>& rows);
	static bool getAllTovakSystemServiceLoRaWANDatarateOffsets(std::vector<TovakSystemServiceLoRaWANDatarateOffset>& rows);
	static bool getAllTovakSystemServiceLoRaWANRegions(std::vector<TovakSystemServiceLoRaWANRegion>& rows);
		/// Append every row of the LoRaWAN network server's radio table, in the order the database gives
		/// them; a NULL column keeps the node's initial value. False after a failure (logged), with the rows
		/// read before it appended.

	static bool getAllReports(std::vector<ZT::TovakWeb::Entity::RpReport>& rows, const std::string& filter);
		/// Keys: type. Also the report renderer's selections "SQL eq id_rp_report eq <digits>" and
		/// "SQL eq key_identifier eq '<text>'" (the text between the first and the last quote).
	static bool getAllReportRows(std::vector<ZT::TovakWeb::Entity::RpReportRow>& rows, const std::string& filter);
	static bool getAllReportColumns(std::vector<ZT::TovakWeb::Entity::RpReportColumn>& rows, const std::string& filter);
		/// Keys: report-identifier. Also the renderer's selection
		/// "SQL eq id_rp_report eq <digits> order by sort_order": one report's rows (columns) in order.
	static bool getAllReportLookups(std::vector<ZT::TovakWeb::Entity::RpReportLookup>& rows, const std::string& filter);
		/// Keys: report-row-identifier, report-column-identifier. Also the renderer's selection
		/// "SQL eq id_rp_report_row IN (SELECT id_rp_report_row FROM rp_report_row WHERE id_rp_report eq
		/// <digits>)": the lookups of one report's rows.
		///
		/// A filter of the four report members that begins with the words "SQL eq" and is none of their
		/// selections reads nothing. False, with the failure logged, when the rows could not be read.

	static std::string getReportStyleUrl();
		/// The style sheet that a report without a style of its own links (rp_setting.style_url); the
		/// built-in "/apt/report/report.css" when the setting cannot be read.

	// Catalogue queries: the rows are appended in the database's order; after a failure the list
	// holds the rows read before it.

	using DataTypeOfProperty = std::tuple<Poco::UInt32, std::string, Poco::UInt32, Poco::UInt32>;
		/// Data type id, data type name, tag structure, tag.

	static void getDataTypeForPropertyTypeID(unsigned int propertyType, unsigned int objectType, DataTypeOfProperty& result);
		/// The data type of the property type in the object type; with several rows the last wins, with
		/// none result keeps its values. Every property read asks for it: the answer of each pair (also
		/// "none") is kept after its first read, until catalogueChanged() or another main session.

	static void catalogueChanged();
		/// Forgets the data types kept by getDataTypeForPropertyTypeID. A writer of bn_properties_in_object
		/// or bn_datatype calls it after its write.

	static Poco::UInt64 mainSessionSerial();
		/// The serial (TulDbSession::serial) of the open main session, 0 while none is open: what is
		/// kept from its rows belongs to it.

	using PortLink = std::tuple<std::string, std::string, std::string>;
		/// Running number from "1", port name, "/peripherals/ports/" and the port's key.

	static std::vector<PortLink> getPeripherialsInterruptPortLinks(int interrupt);
		/// The ports that the interrupt reads.

	static void getPropertyTypeIDsForObjectType(unsigned int objectType, std::vector<unsigned int>& propertyTypes);

	using ObjectName = std::pair<int, std::string>;
		/// Device-object key, object name.

	static bool getAllBACnetObjectNames(std::vector<ObjectName>& names, const std::string& filter);
		/// The object names (property 77) of the configured objects; NULL names are left out. The filter
		/// "device-identifier eq <value>" selects the objects of one device; any other filter is ignored.
		/// False after a failure.

	// Definition tree

	using DefinitionRow = std::tuple<int, int, std::string, std::string, std::string, std::string, std::string,
		std::string, std::string, std::string, std::string, int>;
		/// One row of bn_adm_definition: id, element type, name, value, member type name, maximum,
		/// minimum, context tag, property identifier, writable, description, parent.

	static void getAllDefinitions(Definitions& out);
		/// The whole forest; read once and then copied from the cache. Only a complete read is cached.

	static void getDefinitions(unsigned int id, Definitions& out);
		/// The top-level definition id with its subtree (empty for an inner node); the whole forest when
		/// the statement fails.

	static int getDefinitionIdFromName(std::string& name);
		/// The id of the one definition of that name; -1 when there is none or more than one.

	static int getDataTypeEnumeratedValue(unsigned int dataType, std::string name);
		/// The value of the member of that name of the enumerated data type; -1 when there is none.

	static int getDataTypeBitStringBit(unsigned int dataType, std::string name);
		/// The number of the bit of that name of the bit-string data type; -1 when there is none.

	static int getDataTypeEnumeratedValueID(unsigned int dataType, std::string value);
		/// The value itself when the enumerated data type has a member with it; -1 otherwise.

	static void populateDefinition(const DefinitionRow& row, Definition& node);
		/// The node of one row, without members.

	static int buildDefinitionChildren(int parent, int start, const std::vector<DefinitionRow>& rows,
		std::vector<Definition>& children);
		/// Appends the rows from start on whose parent is parent, each with its own subtree, to
		/// children; returns the index of the first row not taken.

	static void buildDefinitions(Definitions& out, const std::vector<DefinitionRow>& rows);
		/// Builds the forest of the rows (read in ascending id, each node followed by its subtree)
		/// into out.

	static Definitions _definitions;
		/// The cached forest; empty until a complete read filled it.

	// Schema browsing and generic value writes

	static bool getSQLiteTables(std::vector<std::string>& tables);
		/// Appends the names of the bn_, dv_, hw_, tk_ and lg_ tables, sorted; false after a failure.

	using ColumnInfo = std::tuple<Poco::UInt16, std::string, std::string, Poco::UInt8, Poco::Nullable<std::string>, Poco::UInt8>;
		/// Column number, name, declared type, not-null flag, default value, primary-key position.

	static bool getSQLiteTableInfo(std::vector<ColumnInfo>& columns, const std::string& table);
		/// Appends the columns of the table; nothing when table names no table of the families that
		/// getSQLiteTables lists (the name never becomes SQL text). False after a failure.

	using KeyCondition = std::vector<std::pair<std::string, std::string>>;
		/// (key column, key value) pairs that must all hold.

	static bool setSomePropertyValue(const std::string& table, const std::string& keyValue,
		const std::string& keyColumn, const std::string& column, const std::string& value);
		/// Sets column to value in the rows of table whose keyColumn equals keyValue. Table, key column
		/// and column must be in the write list (dv_dev_init_usb, bn_device_object_property).

	static bool setSomePropertyValue2(const std::string& table, const KeyCondition& key,
		const std::string& column, const std::string& value);
		/// The same for a key of several columns, every key column of the table given once (dv_bi:
		/// id_dv_port and bit_nr; bn_device_max_active_requests: device_instance).

	static bool setSomePropertyValue3(const std::string& table, const std::string& column, const std::string& value);
		/// Sets column to value in every row of table; any table and column of the write list.

	static bool deleteAuthGroupUUID(const std::string& uuid);

	static std::string getEngUnitShortcut(const std::string& id);
		/// The shortcut of the engineering unit; "" when there is none.

	static std::string getValueFromAppPropertyInstanceID(std::string id);
		/// The stored value; "NULL" when there is no such row, "" for a NULL value. Logs nothing.

	static std::string getValueFromPeripheralXPropertyValueID(std::string id);
		/// As getValueFromAppPropertyInstanceID, for dv_x_property_value.

private:
	Database() = delete;

	static std::mutex _definitionsMutex;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_Database_INCLUDED
