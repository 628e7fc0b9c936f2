//
// Names.h
//
// Table and column names of the BACnet configuration tables.
//

#ifndef ZT_BACnet_Entity_Names_INCLUDED
#define ZT_BACnet_Entity_Names_INCLUDED

#include <string>

namespace ZT {
namespace BACnet {
namespace Entity {

class Names
	/// The table and column names of the bn_ tables, one constant per name. The row classes list their
	/// columns through pointers to these constants, and other libraries build their own statements over
	/// the same tables with them.
{
public:
	static const std::string BN_GW;                              /// "bn_gw"
	static const std::string BN_DEVICE;                          /// "bn_device"
	static const std::string BN_DEVICE_OBJECT;                   /// "bn_device_object"
	static const std::string BN_DEVICE_OBJECT_PROPERTY;          /// "bn_device_object_property"
	static const std::string BN_DEVICE_OBJECT_PROPERTY_VALUE;    /// "bn_device_object_property_value"
	static const std::string BN_PROPERTIES_IN_OBJECT;            /// "bn_properties_in_object"
	static const std::string ID_BN_GW;                           /// "id_bn_gw"
	static const std::string ID_BN_DEVICE;                       /// "id_bn_device"
	static const std::string NAME;                               /// "name"
	static const std::string DNET;                               /// "dnet"
	static const std::string ID_DV_BUS;                          /// "id_dv_bus"
	static const std::string ENABLED;                            /// "enabled"
	static const std::string LOAD_AUTOCONFIGURED;                /// "load_autoconfigured"
	static const std::string CREATED;                            /// "created"
	static const std::string ID_DV_CONTROLLER;                   /// "id_dv_controller"
	static const std::string MAX_COMMIT_TIMEOUT_SEC;             /// "max_commit_timeout_sec"
	static const std::string TEMPLATE;                           /// "template"
	static const std::string ID_BN_DEVICE_OBJECT;                /// "id_bn_device_object"
	static const std::string ID_BN_OBJECT_TYPE;                  /// "id_bn_object_type"
	static const std::string INSTANCE_NR;                        /// "instance_nr"
	static const std::string COV_ENABLED;                        /// "cov_enabled"
	static const std::string ID_BN_DEVICE_OBJECT_PROPERTY;       /// "id_bn_device_object_property"
	static const std::string ID_BN_PROPERTY_TYPE;                /// "id_bn_property_type"
	static const std::string ID_BN_PROPERTIES_IN_OBJECT;         /// "id_bn_properties_in_object"
	static const std::string ID_DV_PORT;                         /// "id_dv_port"
	static const std::string VALUE;                              /// "value"
	static const std::string POLL_RATE_SEC;                      /// "poll_rate_sec"
	static const std::string ID_BN_DEVICE_OBJECT_PROPERTY_VALUE; /// "id_bn_device_object_property_value"
	static const std::string SORT;                               /// "sort"
	static const std::string OPTIONAL;                           /// "optional"
	static const std::string EMPTY_ALLOWED;                      /// "empty_allowed"
	static const std::string DEFAULT_VALUE;                      /// "default_value"
	static const std::string ID_BN_DATATYPE;                     /// "id_bn_datatype"
	static const std::string TAG;                                /// "tag"
	static const std::string TAG_STRUCTURE;                      /// "tag_structure"
	static const std::string LIST_REQUEST_TYPES;                 /// "list_request_types"
	static const std::string DESCRIPTION;                        /// "description"
	static const std::string MANAGED_INTERNALLY;                 /// "managed_internally"
};

} // namespace Entity
} // namespace BACnet
} // namespace ZT

#endif // ZT_BACnet_Entity_Names_INCLUDED
