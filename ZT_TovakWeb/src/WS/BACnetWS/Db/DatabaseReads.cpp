//
// DatabaseReads.cpp
//
// The reads of the web service's SQL layer: single-value lookups and existence tests, row reads by
// key and catalogue queries.
//

#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "WS/BACnetWS/Db/DatabaseSupport.h"

#include "Entities/Names.h"
#include "Entities/TkAuthExt.h"
#include "Entities/TkAuthGeneral.h"
#include "Entities/TkAuthInt.h"
#include "Entities/TkHttp.h"
#include "ZT_TovakWeb/Entities/TkService.h"

#include "ZT_BACnet/Entity/BnDeviceObject.h"
#include "ZT_BACnet/Entity/Names.h"
#include "ZT_BACnetApps/Entity/ApAppPropertyInstance.h"
#include "ZT_BACnetApps/Entity/ApWatchdogShutdownMethod.h"

#include "ZT_Utility/Data/EntityRead.h"
#include "ZT_Utility/Data/EntityServer.h"

#include <Poco/NumberFormatter.h>

#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using namespace DatabaseSupport;
using Poco::Data::Keywords::into;
using ZT::Utility::Data::EntityServer;
namespace Web = ZT::TovakWeb::Entity;

namespace {

// Handed to lookup as the value to fall back on, so callers can tell a missing answer from a
// stored 0.
const int NOT_FOUND = -1;
const char* const FILTER_OPERATOR_EQUAL = "eq";
const char* const FILTER_KEY_DEVICE = "device-identifier";
const char* const URL_PORTS = "/peripherals/ports/";

// Reads the row whose keyColumn equals key. The column name becomes part of the SQL text and has
// to be a constant such as those in Names, while the key itself is bound. No outcome is returned;
// retrieveByKey is the variant that tells whether a row was found.
template <class Row>
void readByKey(Row& row, const std::string& keyColumn, int key, const char* file, int line)
{
	guarded(file, line, [&]
	{
		const SessionPtr session = mainSession();
		EntityServer server(session.get());
		server.extraWhere = keyColumn + "=?";
		// One value for each question mark in extraWhere, in the same order.
		server.extraWhereValues.emplace_back(key);
		ZT::Utility::Data::readRow(row, server);
	});
}

template <class Row>
void readSettings(Row& row, const char* file, int line)
	/// The one row of a settings table, which lives under key 1.
{
	guarded(file, line, [&]
	{
		const SessionPtr session = mainSession();
		EntityServer server(session.get());
		// The key has to be in the row before the read, since no extraWhere names the wanted row
		// here as it does in readByKey.
		row.setPK(1, true);
		ZT::Utility::Data::readRow(row, server);
	});
}

bool filterValue(const std::string& filter, const std::string& key, std::string& value)
	/// The value of a filter of the three words key, "eq" and the value (blanks between them); false
	/// for any other filter.
{
	// With the key "device-identifier", the filter "device-identifier eq 12" sets value to "12"
	// and returns true, while "device-identifier ne 12" returns false and leaves value as it was.
	// The size is tested first so that the words are not indexed past the end of a short filter.
	const std::vector<std::string> words = filterWords(filter);
	if (words.size() != 3 || words[0] != key || words[1] != FILTER_OPERATOR_EQUAL)
		return false;
	value = words[2];
	return true;
}

} // namespace

// Single-value lookups

int Database::getStructureFromBACnetPropertyInObjectID(int propertyInObject)
{
	// The argument is the key of a catalogue entry in bn_properties_in_object, not of a property
	// stored on an object. For the latter there is getStructureFromBACnetPropertyID; the two kinds
	// of key are both plain ints and must not be mixed up.
	return lookup(NOT_FOUND, true,
		"SELECT tag_structure FROM bn_properties_in_object WHERE id_bn_properties_in_object=?",
		__FILE__, __LINE__, propertyInObject);
}

int Database::getBACnetDataTypeFromBACnetPropertyInObjectID(int propertyInObject)
{
	return lookup(NOT_FOUND, true,
		"SELECT id_bn_datatype FROM bn_properties_in_object WHERE id_bn_properties_in_object=?",
		__FILE__, __LINE__, propertyInObject);
}

int Database::getBACnetObjectTypeOfPropertyInObject(int propertyInObject)
{
	return lookup(NOT_FOUND, true,
		"SELECT id_bn_object_type FROM bn_properties_in_object WHERE id_bn_properties_in_object=?",
		__FILE__, __LINE__, propertyInObject);
}

int Database::getBACnetPropertyType(int propertyInObject)
{
	return lookup(NOT_FOUND, true,
		"SELECT id_bn_property_type FROM bn_properties_in_object WHERE id_bn_properties_in_object=?",
		__FILE__, __LINE__, propertyInObject);
}

int Database::getOptionalFromBACnetPropertiesInObject(int propertyInObject)
{
	return lookup(NOT_FOUND, true,
		"SELECT optional FROM bn_properties_in_object WHERE id_bn_properties_in_object=?",
		__FILE__, __LINE__, propertyInObject);
}

int Database::getBACnetPropertyInObjectKeyIDFromBACnetPropertyID(int property)
{
	// The step from a stored property to its catalogue entry: the result can be passed to the
	// look-ups that take propertyInObject.
	return lookup(NOT_FOUND, true,
		"SELECT id_bn_properties_in_object FROM bn_device_object_property WHERE id_bn_device_object_property=?",
		__FILE__, __LINE__, property);
}

int Database::getPortConnectFromBACnetPropertiesInObject(int propertyInObject)
{
	return lookup(NOT_FOUND, true,
		"SELECT port_connect FROM bn_properties_in_object WHERE id_bn_properties_in_object=?",
		__FILE__, __LINE__, propertyInObject);
}

int Database::getBACnetObjectKeyIDFromBACnetPropertyID(int property)
{
	return lookup(NOT_FOUND, true,
		"SELECT id_bn_device_object FROM bn_device_object_property WHERE id_bn_device_object_property=?",
		__FILE__, __LINE__, property);
}

int Database::getOptionalFromBACnetProperty(int property)
{
	// Joins the stored property to its catalogue entry, which saves the caller a separate
	// getBACnetPropertyInObjectKeyIDFromBACnetPropertyID before
	// getOptionalFromBACnetPropertiesInObject.
	return lookup(NOT_FOUND, true,
		"SELECT po.optional FROM bn_properties_in_object po,bn_device_object_property p "
		"WHERE po.id_bn_properties_in_object=p.id_bn_properties_in_object AND p.id_bn_device_object_property=?",
		__FILE__, __LINE__, property);
}

int Database::getStructureFromBACnetPropertyID(int property)
{
	// The bound column has no table prefix, which works only as long as just one of the two joined
	// tables has a column of that name.
	return lookup(NOT_FOUND, true,
		"SELECT po.tag_structure FROM bn_device_object_property p,bn_properties_in_object po "
		"WHERE p.id_bn_properties_in_object=po.id_bn_properties_in_object AND id_bn_device_object_property=?",
		__FILE__, __LINE__, property);
}

int Database::getBACnetDataTypeFromBACnetPropertyID(int property)
{
	return lookup(NOT_FOUND, true,
		"SELECT po.id_bn_datatype FROM bn_device_object_property p,bn_properties_in_object po "
		"WHERE p.id_bn_properties_in_object=po.id_bn_properties_in_object AND id_bn_device_object_property=?",
		__FILE__, __LINE__, property);
}

int Database::getManagedInternallyFromBACnetPropertyID(int property)
{
	return lookup(NOT_FOUND, true,
		"SELECT po.managed_internally FROM bn_device_object_property p,bn_properties_in_object po "
		"WHERE p.id_bn_properties_in_object=po.id_bn_properties_in_object AND id_bn_device_object_property=?",
		__FILE__, __LINE__, property);
}

int Database::getBACnetDataTypeFromAppPropertyID(int appProperty)
{
	return lookup(NOT_FOUND, true, "SELECT id_bn_datatype FROM ap_app_property WHERE id_ap_app_property=?",
		__FILE__, __LINE__, appProperty);
}

int Database::getStructureFromAppPropertyID(int appProperty)
{
	return lookup(NOT_FOUND, true, "SELECT structure FROM ap_app_property WHERE id_ap_app_property=?",
		__FILE__, __LINE__, appProperty);
}

// The inner SELECT stands as a scalar, so an absent row and a NULL secret both become NULL and
// coalesce turns them into 0. The query thus yields exactly one row whenever it runs, which leaves
// the fallback of 1 for the failure case.
bool Database::isSecretAppProperty(int appProperty)
{
	// A failed look-up counts as secret: a value is rather hidden than shown by mistake. A parameter
	// that is not in the catalogue keeps no secret.
	return lookup(1, true, "SELECT coalesce((SELECT secret FROM ap_app_property WHERE id_ap_app_property=?), 0)",
		__FILE__, __LINE__, appProperty) != 0;
}

int Database::getAppTagFromAppPropertyID(int appProperty)
{
	return lookup(NOT_FOUND, true, "SELECT id_bn_app_tag FROM ap_app_property WHERE id_ap_app_property=?",
		__FILE__, __LINE__, appProperty);
}

std::string Database::getAppParameterPlace(int appProperty)
{
	// Vendor, application and parameter are joined with colons: vendor 7, app_id 3 and id 12 give
	// "7:3:12". In SQL, joining with a NULL gives NULL, so one missing part loses the whole text,
	// and the inner join drops a parameter whose application row is absent.
	return lookup(std::string(), true, "SELECT a.id_vendor || ':' || a.app_id || ':' || p.id FROM ap_app_property p"
		" JOIN ap_app a ON a.id_ap_app = p.id_ap_app WHERE p.id_ap_app_property=?", __FILE__, __LINE__, appProperty);
}

namespace {

template <class Row>
bool retrieveByKey(int key, Row& row, const char* file, int line)
{
	// Starts at 0 so that a read which fails before the assignment reports false, the same as a
	// key without a row.
	int found = 0;
	guarded(file, line, [&]
	{
		const SessionPtr session = mainSession();
		EntityServer server(session.get());
		found = row.retrieve(key, server);
	});
	return found > 0;
}

} // namespace

bool Database::getAppPropertyInstance(int key, ZT::Apps::Entity::ApAppPropertyInstance& row)
{
	return retrieveByKey(key, row, __FILE__, __LINE__);
}

bool Database::getWatchdogMethod(int key, ZT::Apps::Entity::ApWatchdogShutdownMethod& row)
{
	return retrieveByKey(key, row, __FILE__, __LINE__);
}

int Database::getBACnetDataTypeFromPeripheralXPropertyID(int xProperty)
{
	return lookup(NOT_FOUND, true, "SELECT id_bn_datatype FROM dv_x_property WHERE id_dv_x_property=?",
		__FILE__, __LINE__, xProperty);
}

int Database::getStructureFromPeripheralXPropertyID(int xProperty)
{
	return lookup(NOT_FOUND, true, "SELECT structure FROM dv_x_property WHERE id_dv_x_property=?",
		__FILE__, __LINE__, xProperty);
}

// Counts the grandchildren of the data type's definition in the parent tree. If definition 10
// belongs to the type, 11 is its child and 12, 13 and 14 are children of 11, the answer is 3. The
// test id!=parent matters when 10 is its own parent: without it the middle query would give 10 and
// 11, and the count would be 5. A type without a definition counts 0.
int Database::getBitStringSize(int dataType)
{
	return lookup(NOT_FOUND, true,
		"SELECT COUNT(*) FROM  bn_adm_definition WHERE parent IN (SELECT id_bn_adm_definition FROM bn_adm_definition "
		"WHERE parent=(SELECT id_bn_adm_definition FROM bn_adm_definition WHERE id_bn_datatype=?) "
		"AND id_bn_adm_definition!=parent)",
		__FILE__, __LINE__, dataType);
}

// The result is a count and not a flag: 0 means no such property, a positive number means there is
// one. Compare with > 0, because NOT_FOUND is also different from zero.
int Database::doesUnitsExistOnObjectType(unsigned short objectType)
{
	return lookup(NOT_FOUND, true,
		"SELECT count(*) FROM bn_properties_in_object WHERE id_bn_object_type=? AND id_bn_property_type=117",
		__FILE__, __LINE__, objectType);
}

std::string Database::getBACnetPropertyName(int propertyType)
{
	return lookup(std::string(), true, "SELECT name FROM bn_property_type WHERE id_bn_property_type=?",
		__FILE__, __LINE__, propertyType);
}

std::string Database::getBACnetPropertyId(int propertyInObject, int object)
{
	// The fallback here is 0 and not NOT_FOUND, so a pair without a stored property comes back as
	// the text "0", not as an empty string.
	return Poco::NumberFormatter::format(lookup(0, true,
		"SELECT id_bn_device_object_property FROM bn_device_object_property "
		"WHERE id_bn_properties_in_object=? AND id_bn_device_object=?",
		__FILE__, __LINE__, propertyInObject, object));
}

bool Database::getDoesBACnetPropertyExist(int propertyInObject, int object)
{
	return exists("SELECT id_bn_device_object_property FROM bn_device_object_property "
		"WHERE id_bn_properties_in_object=? AND id_bn_device_object=? LIMIT 1",
		__FILE__, __LINE__, propertyInObject, object);
}

bool Database::getIsObjectNameTaken(int device, int exceptObject, const std::string& name)
{
	// Names are compared within one device only, so two devices may use the same one. exceptObject
	// leaves out the object being named, which would otherwise collide with its own stored name.
	// The values are bound in the order of the question marks: device, exceptObject, name.
	return exists("SELECT 1 FROM bn_device_object_property p JOIN bn_properties_in_object c USING (id_bn_properties_in_object)"
		" JOIN bn_device_object o USING (id_bn_device_object) WHERE c.id_bn_property_type=77 AND o.id_bn_device=?"
		" AND o.id_bn_device_object<>? AND p.value=? LIMIT 1", __FILE__, __LINE__, device, exceptObject, name);
}

int Database::getDeviceOfBACnetObject(int object)
{
	return lookup(NOT_FOUND, true, "SELECT id_bn_device FROM bn_device_object WHERE id_bn_device_object=?",
		__FILE__, __LINE__, object);
}

int Database::getBACnetObjectTypeOfObject(int object)
{
	return lookup(NOT_FOUND, true, "SELECT id_bn_object_type FROM bn_device_object WHERE id_bn_device_object=?",
		__FILE__, __LINE__, object);
}

// Existence is asked first because an empty text alone could not tell a property that is not
// stored from one stored with an empty value. The former gives nullopt, the latter a set optional
// holding "".
std::optional<std::string> Database::getStoredBACnetPropertyText(int object, int propertyType)
{
	if (!exists("SELECT 1 FROM bn_device_object_property p JOIN bn_properties_in_object c USING (id_bn_properties_in_object)"
			" WHERE p.id_bn_device_object=? AND c.id_bn_property_type=? LIMIT 1", __FILE__, __LINE__, object, propertyType))
		return std::nullopt;
	return lookup(std::string(), true, "SELECT p.value FROM bn_device_object_property p JOIN bn_properties_in_object c"
		" USING (id_bn_properties_in_object) WHERE p.id_bn_device_object=? AND c.id_bn_property_type=? LIMIT 1",
		__FILE__, __LINE__, object, propertyType);
}

bool Database::getDoesBACnetObjectExist(int device, int objectType, int instance, int except)
{
	// The object with the key except is left out, so an object that keeps its type and instance
	// number does not count as its own duplicate.
	return exists("SELECT id_bn_device_object FROM bn_device_object "
		"WHERE id_bn_device=? AND id_bn_object_type=? AND instance_nr=? AND id_bn_device_object<>? LIMIT 1",
		__FILE__, __LINE__, device, objectType, instance, except);
}

bool Database::getDoesPeripherialsInterruptPort2ReadExist(int port)
{
	return exists("SELECT id_dv_port FROM dv_interrupt_port_to_read WHERE id_dv_port=? LIMIT 1", __FILE__, __LINE__, port);
}

// Narrower than the overload with the port alone: the port has to be linked to this very
// interrupt, not just to some interrupt.
bool Database::getDoesPeripherialsInterruptPort2ReadExist(int port, int interrupt)
{
	return exists("SELECT id_dv_port FROM dv_interrupt_port_to_read WHERE id_dv_port=? AND id_dv_interrupt=? LIMIT 1",
		__FILE__, __LINE__, port, interrupt);
}

bool Database::doesEnumValueExist(int dataType, int value)
{
	// Walks the same two levels of the definition tree as getBitStringSize, then looks for value
	// among the grandchildren instead of counting them.
	return exists("SELECT id_bn_adm_definition FROM bn_adm_definition WHERE parent IN (SELECT id_bn_adm_definition "
		"FROM bn_adm_definition WHERE parent=(SELECT id_bn_adm_definition FROM bn_adm_definition WHERE id_bn_datatype=?) "
		"AND id_bn_adm_definition!=parent) AND value=? LIMIT 1",
		__FILE__, __LINE__, dataType, value);
}

bool Database::getDoesPortExistUnderBACnetDevice(int port, int object)
{
	// Climbs from the object to its BACnet device and that device's controller, then descends
	// through the controller's buses and dv_device rows to the port. The device tables differ:
	// bn_device holds the BACnet side, dv_device the one the ports hang on.
	return exists("SELECT id_dv_port FROM dv_port WHERE id_dv_port=? AND id_dv_device IN (SELECT id_dv_device FROM "
		"dv_device WHERE id_dv_bus IN (SELECT id_dv_bus FROM dv_bus WHERE id_dv_controller= (SELECT id_dv_controller "
		"FROM bn_device WHERE id_bn_device= (SELECT id_bn_device FROM bn_device_object WHERE id_bn_device_object=?)))) LIMIT 1",
		__FILE__, __LINE__, port, object);
}

bool Database::getDoesPortExistUnderController(int port, int controller)
{
	// The downward half of the query in getDoesPortExistUnderBACnetDevice, for callers that
	// already have the controller's key.
	return exists("SELECT id_dv_port FROM dv_port WHERE id_dv_port=? AND id_dv_device IN (SELECT id_dv_device FROM "
		"dv_device WHERE id_dv_bus IN (SELECT id_dv_bus FROM dv_bus WHERE id_dv_controller=?)) LIMIT 1",
		__FILE__, __LINE__, port, controller);
}

int Database::getControllerOfBACnetDevice(int device)
{
	return lookup(NOT_FOUND, true, "SELECT id_dv_controller FROM bn_device WHERE id_bn_device=?", __FILE__, __LINE__,
		device);
}

std::string Database::getBACnetDeviceInstance(int device)
{
	// A Nullable keeps instance 0 apart from no instance: 0 is returned as "0", a missing device
	// object as an empty string. Object type 8 is the BACnet device object; if a device has
	// several, the lowest instance number wins.
	const Poco::Nullable<int> instance = lookup(Poco::Nullable<int>(), true, "SELECT instance_nr FROM bn_device_object"
		" WHERE id_bn_device=? AND id_bn_object_type=8 ORDER BY instance_nr LIMIT 1", __FILE__, __LINE__, device);
	return instance.isNull() ? std::string() : std::to_string(instance.value());
}

bool Database::getBACnetConfigObject(int object, ZT::BACnet::Entity::BnDeviceObject& row)
{
	int found = 0;
	guarded(__FILE__, __LINE__, [&]
	{
		const SessionPtr session = mainSession();
		EntityServer server(session.get());
		server.extraWhere = ZT::BACnet::Entity::Names::ID_BN_DEVICE_OBJECT + "=?";
		server.extraWhereValues.emplace_back(object);
		// The number of rows read decides the result; it stays 0 if the read fails, so false
		// covers both a failure and an unknown key.
		found = ZT::Utility::Data::readRow(row, server);
	});
	return found > 0;
}

void Database::getPeripherialMBusDiscoverPayload(int discover, std::string& payload)
{
	// The text already in payload is the fallback, so what the caller put there beforehand serves
	// as the default.
	payload = lookup(payload, true, "SELECT payload FROM dv_mbus_discover WHERE id_dv_mbus_discover=?",
		__FILE__, __LINE__, discover);
}

std::string Database::getSQLiteVersion()
{
	return lookup(std::string(), true, "SELECT sqlite_version()", __FILE__, __LINE__);
}

int Database::getTovakSystemAuthIntSetupSpecialCase()
{
	// The column db_redirect need not exist in dv_controller, and a SELECT naming a missing column
	// fails. The table's own CREATE text in sqlite_master is therefore searched first.
	int value = lookup(NOT_FOUND, true,
		"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'dv_controller' AND sql LIKE '%db_redirect%'",
		__FILE__, __LINE__);
	// A count of 0 is returned as it is, without touching the column. With a count of 1 the stored
	// db_redirect of an active controller replaces it, and 1 remains as the fallback. After a
	// failed first query the value is -1, so the second still runs, with -1 to fall back on.
	if (value != 0)
		value = lookup(value, true, "SELECT db_redirect FROM dv_controller WHERE active=1 LIMIT 1", __FILE__, __LINE__);
	return value;
}

// Row reads by key

void Database::getService(int key, Web::TkService& row)
{
	readByKey(row, Web::Names::ID_TK_SERVICE, key, __FILE__, __LINE__);
}

void Database::getTovakSystemHTTPSetup(Web::TkHttp& row)
{
	readSettings(row, __FILE__, __LINE__);
}

void Database::getTovakSystemAuthIntSetup(Web::TkAuthInt& row)
{
	readSettings(row, __FILE__, __LINE__);
}

void Database::getTovakSystemAuthExtSetup(Web::TkAuthExt& row)
{
	readSettings(row, __FILE__, __LINE__);
}

void Database::getTovakSystemAuthGeneralSetup(Web::TkAuthGeneral& row)
{
	readSettings(row, __FILE__, __LINE__);
}

// Catalogue queries

namespace
{
	/// The answers of getDataTypeForPropertyTypeID, of one main session and one generation of the catalogue.
	struct KeptDataTypes
	{
		// Guards the three fields below; hold it for every access to them.
		std::mutex mutex;
		// The serial of the main session the answers were read from. Its start value 0 is also
		// what mainSessionSerial gives without a database.
		Poco::UInt64 source = 0;
		// Raised each time the answers are dropped for being out of date, so that a query still
		// running can notice it.
		Poco::UInt64 generation = 0;
		// Keyed by property type, then object type. An empty optional is an answer too: the
		// catalogue was read and has no such pair.
		std::map<std::pair<unsigned int, unsigned int>, std::optional<Database::DataTypeOfProperty>> answers;
	};

	/// Bounds what pairs from request paths that name nothing can take; the catalogue itself has fewer.
	const std::size_t DATA_TYPES_KEPT = 8192;

	KeptDataTypes& keptDataTypes()
	{
		// Built on the first call, which the language makes safe between threads, and shared by
		// all callers.
		static KeptDataTypes kept;
		return kept;
	}
}

// Answers from the kept map when it can and otherwise queries the catalogue and keeps the outcome.
// If the pair is not in the catalogue or the read fails, result stays as the caller passed it, so
// it should come in with usable defaults.
void Database::getDataTypeForPropertyTypeID(unsigned int propertyType, unsigned int objectType, DataTypeOfProperty& result)
{
	// Taken before the query. If the session is replaced in between, the answer is filed under the
	// old serial at worst, and the next call sees the difference and drops it.
	const Poco::UInt64 source = mainSessionSerial();
	const auto key = std::make_pair(propertyType, objectType);
	KeptDataTypes& kept = keptDataTypes();
	Poco::UInt64 generation = 0;
	{
		// The lock ends with this block, so a running query does not hold up callers whose answer
		// is already kept.
		std::lock_guard<std::mutex> lock(kept.mutex);
		// Another main session may mean another catalogue, so nothing kept from the previous one
		// may be used. Raising the generation also turns away queries that began under it.
		if (kept.source != source)
		{
			kept.source = source;
			++kept.generation;
			kept.answers.clear();
		}
		const auto found = kept.answers.find(key);
		if (found != kept.answers.end())
		{
			// A kept empty answer returns as well, without a query and without changing result.
			if (found->second)
				result = *found->second;
			return;
		}
		// Copied under the lock, to be compared once the query is done.
		generation = kept.generation;
	}
	std::optional<DataTypeOfProperty> answer;
	const bool read = guarded(__FILE__, __LINE__, [&]
	{
		const SessionPtr session = mainSession();
		Poco::Data::Statement select(*session);
		Poco::UInt32 dataType = 0;
		std::string name;
		Poco::UInt32 structure = 0;
		Poco::UInt32 tag = 0;
		select << "SELECT id_bn_datatype,(SELECT name FROM bn_datatype WHERE id_bn_datatype=p.id_bn_datatype) AS datatype_name,"
			"tag_structure, tag FROM bn_properties_in_object p WHERE id_bn_property_type=? AND id_bn_object_type=?",
			into(dataType), into(name), into(structure), into(tag);
		bindAll(select, propertyType, objectType);
		// If several rows match the pair, each overwrites the one before and the last remains.
		forEachRow(select, [&] { answer = DataTypeOfProperty(dataType, name, structure, tag); });
	});
	// The caller gets the answer even when the checks below decide against keeping it.
	if (answer)
		result = *answer;
	// A failed read leaves answer empty, which would be kept as "no such pair" and hide the entry
	// from later calls.
	if (!read || source == 0)
		return;
	std::lock_guard<std::mutex> lock(kept.mutex);
	// The answers were dropped while the query ran, so this one may be out of date. If the query
	// began in generation 4 and catalogueChanged made it 5, the answer is returned but not kept.
	if (kept.generation != generation)
		return;
	// When full, the whole map is emptied instead of picking an entry to remove. The generation
	// stays the same, since the dropped answers were not wrong.
	if (kept.answers.size() >= DATA_TYPES_KEPT)
		kept.answers.clear();
	// If another thread has kept the same pair in the meantime, emplace leaves that entry alone;
	// both were read in the same generation.
	kept.answers.emplace(key, answer);
}

// Call it once a change to bn_properties_in_object or bn_datatype can be seen by readers. Called
// earlier, it would let a query in between read the old rows and keep them under the new
// generation.
void Database::catalogueChanged()
{
	KeptDataTypes& kept = keptDataTypes();
	std::lock_guard<std::mutex> lock(kept.mutex);
	++kept.generation;
	kept.answers.clear();
}

Poco::UInt64 Database::mainSessionSerial()
{
	// 0 stands for no main database, and getDataTypeForPropertyTypeID keeps no answers under it.
	return ZT::Utility::Data::pDB ? ZT::Utility::Data::pDB->serial() : 0;
}

std::vector<Database::PortLink> Database::getPeripherialsInterruptPortLinks(int interrupt)
{
	std::vector<PortLink> links;
	guarded(__FILE__, __LINE__, [&]
	{
		const SessionPtr session = mainSession();
		Poco::Data::Statement select(*session);
		int port = 0;
		std::string name;
		// There is no ORDER BY, so the numbering of the links follows whatever order the database
		// returns.
		select << "SELECT i.id_dv_port,p.name FROM dv_interrupt_port_to_read i,dv_port p "
			"WHERE i.id_dv_port=p.id_dv_port AND i.id_dv_interrupt=?",
			into(port), into(name);
		bindAll(select, interrupt);
		forEachRow(select, [&]
		{
			// The number is the list's size before the insertion plus one, so links count from 1.
			// A first row with port 14 becomes "1", the port's name and "/peripherals/ports/14".
			links.emplace_back(Poco::NumberFormatter::format(links.size() + 1), name,
				URL_PORTS + Poco::NumberFormatter::format(port));
		});
	});
	return links;
}

void Database::getPropertyTypeIDsForObjectType(unsigned int objectType, std::vector<unsigned int>& propertyTypes)
{
	guarded(__FILE__, __LINE__, [&]
	{
		const SessionPtr session = mainSession();
		Poco::Data::Statement select(*session);
		unsigned int propertyType = 0;
		select << "SELECT id_bn_property_type FROM bn_properties_in_object WHERE id_bn_object_type=?", into(propertyType);
		bindAll(select, objectType);
		// Appends to what the vector already holds, so a caller wanting only this object type's
		// properties passes it in empty.
		forEachRow(select, [&] { propertyTypes.push_back(propertyType); });
	});
}

bool Database::getAllBACnetObjectNames(std::vector<ObjectName>& names, const std::string& filter)
{
	return guarded(__FILE__, __LINE__, [&]
	{
		const SessionPtr session = mainSession();
		Poco::Data::Statement select(*session);
		int object = 0;
		// Nullable because a stored object name can be NULL; such an object is skipped below, not
		// listed with an empty name.
		Poco::Nullable<std::string> name;
		select << "SELECT o.id_bn_device_object,p.value FROM bn_device_object o,bn_device_object_property p,"
			"bn_properties_in_object po WHERE p.id_bn_properties_in_object=po.id_bn_properties_in_object "
			"AND po.id_bn_property_type=77 AND p.id_bn_device_object=o.id_bn_device_object";
		// Declared outside the if so that the bound text is still alive when forEachRow runs the
		// statement.
		std::string device;
		// A filter of any other form adds no condition and is no error: the names of all devices
		// are returned.
		if (filterValue(filter, FILTER_KEY_DEVICE, device))
		{
			select << " AND o.id_bn_device=?";
			bindAll(select, device);
		}
		// The outputs are attached after the optional condition, when the SQL text is complete;
		// their order is that of the selected columns.
		select, into(object), into(name);
		forEachRow(select, [&]
		{
			if (!name.isNull())
				names.emplace_back(object, name.value());
		});
	});
}

} } } // namespace ZT::TovakWeb::BACnetWS
