//
// Names.cpp
//

#include "Entity/Names.h"

namespace ZT {
namespace Apps {
namespace Entity {

// Defines the table and column names from which the row classes build their SQL. Those classes
// keep pointers to these strings in their column lists, so the lists do not depend on which source
// file is initialised first. Reading the text during static initialisation of another file has no
// such guarantee.
const std::string Names::AP_APP = "ap_app";
const std::string Names::AP_APP_PROPERTY = "ap_app_property";
const std::string Names::AP_APP_INSTANCE = "ap_app_instance";
const std::string Names::AP_APP_PROPERTY_INSTANCE = "ap_app_property_instance";
const std::string Names::AP_WATCHDOG = "ap_watchdog";
const std::string Names::AP_WATCHDOG_SHUTDOWN_METHOD = "ap_watchdog_shutdown_method";

// Key of the app table and, under the same name, the link column in its property and instance
// tables.
const std::string Names::ID_AP_APP = "id_ap_app";
const std::string Names::ID_VENDOR = "id_vendor";
const std::string Names::APP_ID = "app_id";
// Shared by the app table and the shutdown methods; a change here affects the queries of both.
const std::string Names::TYPE = "type";
const std::string Names::NAME = "name";
const std::string Names::DESCRIPTION = "description";
const std::string Names::ID_AP_APP_PROPERTY = "id_ap_app_property";
const std::string Names::ID_PARENT_PROPERTY = "id_parent_property";
// A column of its own in the property table, separate from the row key id_ap_app_property.
const std::string Names::ID = "id";
const std::string Names::ID_BN_DATATYPE = "id_bn_datatype";
const std::string Names::ID_BN_APP_TAG = "id_bn_app_tag";
const std::string Names::STRUCTURE = "structure";
const std::string Names::NR_OF_ELEMENTS = "nr_of_elements";
const std::string Names::ELEMENT_LENGTH = "element_length";
const std::string Names::ACCESS = "access";
const std::string Names::DEFAULT_VALUE = "default_value";
const std::string Names::ID_BN_ENG_UNIT = "id_bn_eng_unit";
const std::string Names::INTERNAL_USE_ONLY = "internal_use_only";
const std::string Names::ID_AP_APP_INSTANCE = "id_ap_app_instance";
// Used by app instances and by the watchdog, which is looked up through it.
const std::string Names::ID_DV_CONTROLLER = "id_dv_controller";
const std::string Names::INSTANCE_NR = "instance_nr";
const std::string Names::START_AT_STARTUP = "start_at_startup";
const std::string Names::START_NOW = "start_now";
const std::string Names::ID_BN_PROGRAM = "id_bn_program";
const std::string Names::ID_BN_SCHEDULER = "id_bn_scheduler";
const std::string Names::ID_AP_APP_PROPERTY_INSTANCE = "id_ap_app_property_instance";
const std::string Names::VALUE = "value";

const std::string Names::ID_AP_WATCHDOG = "id_ap_watchdog";
const std::string Names::ACTIVE = "active";
const std::string Names::FREQUENCY_SEC = "frequency_sec";
const std::string Names::SUBSCRIBERS_TIMEOUT_SEC = "subscribers_timeout_sec";
const std::string Names::ID_AP_WATCHDOG_SHUTDOWN_METHOD = "id_ap_watchdog_shutdown_method";
// The quotes are part of the string, so it does not equal a bare column name order.
const std::string Names::ORDER = "\"order\"";
const std::string Names::HEARTBEAT_MS = "heartbeat_ms";
// This exact spelling goes into the SQL, so it can change only together with the table's column.
const std::string Names::TIMOUT_SHUTDOWN_FAIL_MS = "timout_shutdown_fail_ms";
const std::string Names::GPIO_HEARTBEAT_HARD_RESET = "gpio_heartbeat_hard_reset";
const std::string Names::GPIO_ENABLE_HARD_RESET = "gpio_enable_hard_reset";
const std::string Names::GPIO_ACTIVE_STATE = "gpio_active_state";

} } } // namespace ZT::Apps::Entity
