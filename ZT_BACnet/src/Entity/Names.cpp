//
// Names.cpp
//

#include "ZT_BACnet/Entity/Names.h"

namespace ZT {
namespace BACnet {
namespace Entity {

// Defines the table and column names from which the row classes build their column lists and SQL.
// The strings are constructed at program start, in no fixed order relative to other source files.
// Static initialisers elsewhere may therefore take their addresses, as the _colNames lists do, but
// must not read their text.
const std::string Names::BN_GW("bn_gw");
const std::string Names::BN_DEVICE("bn_device");
const std::string Names::BN_DEVICE_OBJECT("bn_device_object");
const std::string Names::BN_DEVICE_OBJECT_PROPERTY("bn_device_object_property");
const std::string Names::BN_DEVICE_OBJECT_PROPERTY_VALUE("bn_device_object_property_value");
const std::string Names::BN_PROPERTIES_IN_OBJECT("bn_properties_in_object");
const std::string Names::ID_BN_GW("id_bn_gw");
const std::string Names::ID_BN_DEVICE("id_bn_device");
const std::string Names::NAME("name");
const std::string Names::DNET("dnet");
const std::string Names::ID_DV_BUS("id_dv_bus");
const std::string Names::ENABLED("enabled");
const std::string Names::LOAD_AUTOCONFIGURED("load_autoconfigured");
const std::string Names::CREATED("created");
const std::string Names::ID_DV_CONTROLLER("id_dv_controller");
const std::string Names::MAX_COMMIT_TIMEOUT_SEC("max_commit_timeout_sec");
const std::string Names::TEMPLATE("template");
const std::string Names::ID_BN_DEVICE_OBJECT("id_bn_device_object");
const std::string Names::ID_BN_OBJECT_TYPE("id_bn_object_type");
const std::string Names::INSTANCE_NR("instance_nr");
const std::string Names::COV_ENABLED("cov_enabled");
// Primary key of the property table and also the link column of bn_device_object_property_value,
// where it tells which property the value belongs to.
const std::string Names::ID_BN_DEVICE_OBJECT_PROPERTY("id_bn_device_object_property");
const std::string Names::ID_BN_PROPERTY_TYPE("id_bn_property_type");
// Occurs in both the property table and the catalogue, so a statement that joins them needs an
// alias in front.
const std::string Names::ID_BN_PROPERTIES_IN_OBJECT("id_bn_properties_in_object");
const std::string Names::ID_DV_PORT("id_dv_port");
const std::string Names::VALUE("value");
const std::string Names::POLL_RATE_SEC("poll_rate_sec");
const std::string Names::ID_BN_DEVICE_OBJECT_PROPERTY_VALUE("id_bn_device_object_property_value");
// Serves the value table; the ORDER BY clauses on bn_property_type spell their sort column out and
// do not follow this constant.
const std::string Names::SORT("sort");
const std::string Names::OPTIONAL("optional");
const std::string Names::EMPTY_ALLOWED("empty_allowed");
const std::string Names::DEFAULT_VALUE("default_value");
const std::string Names::ID_BN_DATATYPE("id_bn_datatype");
const std::string Names::TAG("tag");
const std::string Names::TAG_STRUCTURE("tag_structure");
const std::string Names::LIST_REQUEST_TYPES("list_request_types");
const std::string Names::DESCRIPTION("description");
const std::string Names::MANAGED_INTERNALLY("managed_internally");

} // namespace Entity
} // namespace BACnet
} // namespace ZT
