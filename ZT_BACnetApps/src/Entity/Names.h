//
// Names.h
//
// The table and column names of the app configuration tables.
//

#ifndef ZT_BACnetApps_Entity_Names_INCLUDED
#define ZT_BACnetApps_Entity_Names_INCLUDED

#include <string>

namespace ZT {
namespace Apps {
namespace Entity {

class Names
	/// The table and column names of the app configuration tables (the ap_ family).
	///
	/// Every SQL text the app rows build takes its names from here, and so do the filters of other
	/// libraries on the same tables. Names are program constants: they are the only text written
	/// into SQL; values always go through placeholders.
{
public:
	// Tables.
	static const std::string AP_APP;
	static const std::string AP_APP_PROPERTY;
	static const std::string AP_APP_INSTANCE;
	static const std::string AP_APP_PROPERTY_INSTANCE;
	static const std::string AP_WATCHDOG;
	static const std::string AP_WATCHDOG_SHUTDOWN_METHOD;

	// Columns of the app tables.
	static const std::string ID_AP_APP;
	static const std::string ID_VENDOR;
	static const std::string APP_ID;
	static const std::string TYPE;
	static const std::string NAME;
	static const std::string DESCRIPTION;
	static const std::string ID_AP_APP_PROPERTY;
	static const std::string ID_PARENT_PROPERTY;
	static const std::string ID;
	static const std::string ID_BN_DATATYPE;
	static const std::string ID_BN_APP_TAG;
	static const std::string STRUCTURE;
	static const std::string NR_OF_ELEMENTS;
	static const std::string ELEMENT_LENGTH;
	static const std::string ACCESS;
	static const std::string DEFAULT_VALUE;
	static const std::string ID_BN_ENG_UNIT;
	static const std::string INTERNAL_USE_ONLY;
	static const std::string ID_AP_APP_INSTANCE;
	static const std::string ID_DV_CONTROLLER;
	static const std::string INSTANCE_NR;
	static const std::string START_AT_STARTUP;
	static const std::string START_NOW;
	static const std::string ID_BN_PROGRAM;
	static const std::string ID_BN_SCHEDULER;
	static const std::string ID_AP_APP_PROPERTY_INSTANCE;
	static const std::string VALUE;

	// Columns of the watchdog tables.
	static const std::string ID_AP_WATCHDOG;
	static const std::string ACTIVE;
	static const std::string FREQUENCY_SEC;
	static const std::string SUBSCRIBERS_TIMEOUT_SEC;
	static const std::string ID_AP_WATCHDOG_SHUTDOWN_METHOD;
	static const std::string ORDER;
		/// "order" in double quotes: the bare word is an SQL keyword.
	static const std::string HEARTBEAT_MS;
	static const std::string TIMOUT_SHUTDOWN_FAIL_MS;
	static const std::string GPIO_HEARTBEAT_HARD_RESET;
	static const std::string GPIO_ENABLE_HARD_RESET;
	static const std::string GPIO_ACTIVE_STATE;
};

} } } // namespace ZT::Apps::Entity

#endif // ZT_BACnetApps_Entity_Names_INCLUDED
