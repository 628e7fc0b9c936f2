//
// Names.h
//
// Table and column names of the peripheral configuration tables.
//

#ifndef ZT_Peripherals_Entity_Names_INCLUDED
#define ZT_Peripherals_Entity_Names_INCLUDED

#include <string>

namespace ZT {
namespace Peripherals {
namespace Entity {

// Keeps SQL names in one place so that row classes and the statements they build share the same
// strings. The column lists store the addresses of these constants, which are valid even before
// the strings are constructed, so the lists do not depend on the initialization order of the
// source files. Reading a text is different: functions such as sqlFrom() need the strings to be
// constructed already. The constants carry no table, so one name can serve several tables and has
// to be qualified where a join makes it ambiguous.
class Names
	/// The table and column names of the dv_ and hw_ tables and of bn_gw_table: one constant per name,
	/// each named after its text in upper case. The row classes' column lists point to these constants,
	/// and statements assemble their texts from them. Three differ from that rule: TIMEOUT is the column
	/// that dv_dev_init names "timout", and SELECT_DATATYPE_NAME and SELECT_ENG_UNIT_NAME are the select
	/// expressions that read the names of an extended property's data type and unit.
{
public:
	// Tables.
	static const std::string BN_GW_TABLE;
	static const std::string DV_CONTROLLER;
	// KemDebounceManager writes dv_bus, dv_device and dv_port as literals in its query, so a
	// renamed table has to be changed there too.
	static const std::string DV_BUS;
	static const std::string DV_DEVICE;
	static const std::string DV_INTERRUPT;
	static const std::string DV_VENDOR;
	static const std::string DV_PRODUCT;
	static const std::string DV_PROPERTY;
	static const std::string DV_PORT;
	static const std::string DV_DEV_INIT;
	static const std::string DV_PORT_LINK;
	// Used as the main table by DvXProperty under the alias a, but as the joined table by
	// DvXPropertyValue under the alias b.
	static const std::string DV_X_PROPERTY;
	static const std::string DV_X_PROPERTY_IN_BUS_TOPOLOGY;
	static const std::string DV_X_PROPERTY_IN_BUS_TYPE;
	// Also written out as a literal in KemDebounceManager's lookup of single-bit child ports.
	static const std::string DV_X_PROPERTY_VALUE;
	static const std::string DV_MBUS_DISCOVER;
	static const std::string DV_SENSOR_NAME;
	static const std::string HW_UI;
	static const std::string HW_CPU;
	static const std::string HW_BB;
	static const std::string HW_BB_PLUGIN;

	// Columns.
	static const std::string ID_BN_GW_TABLE;
	static const std::string ID_BN_GW;
	static const std::string INSTANCE_NR;
	static const std::string MAC_ADDRESS;
	static const std::string ALTERNATIVE_ID;
	static const std::string PROTOCOL;
	static const std::string RETRIES;
	static const std::string ACTION;
	static const std::string SHORT_NAME;
	static const std::string MAC_ADDRESS_HEX;
	// Second entry in the column lists of all four hw_ row classes, where Hw::_COL_ID_PARENT
	// expects it.
	static const std::string ID_PARENT;
	static const std::string PHASES;
	static const std::string ACTIVE;
	static const std::string ID_HW_BB_PLUGIN1;
	static const std::string ID_HW_BB_PLUGIN2;
	static const std::string ID_HW_BB_PLUGIN3;
	static const std::string ID_HW_BB_PLUGIN4;
	static const std::string CLOUD_SYSTEM;
	static const std::string ID_DV_BUS;
	static const std::string BUS_ID;
	static const std::string ID_DV_BUS_TYPE;
	static const std::string ID_DV_CONTROLLER;
	// Shared by several tables at different positions: 7 in DvXProperty, 3 in the hw_ rows.
	static const std::string NAME;
	static const std::string ENABLED;
	static const std::string THREAD_PRIORITY;
	static const std::string START_ORDER;
	static const std::string ID_DV_BUS_TOPOLOGY;
	static const std::string PORT;
	static const std::string BAUD_RATE;
	static const std::string PARITY;
	static const std::string DATA_BITS;
	static const std::string STOP_BITS;
	static const std::string RTS;
	static const std::string ID_DV_DEVICE;
	static const std::string ID_DV_PRODUCT;
	static const std::string ADDRESS;
	static const std::string SERIAL_NR;
	static const std::string TEMPLATE;
	static const std::string URL;
	static const std::string SERVICE;
	static const std::string ID_DV_INTERRUPT;
	static const std::string GPIO_NR;
	static const std::string EDGE;
	// Position 2 in the hw_ rows, fixed by Hw.
	static const std::string ID_DV_VENDOR;
	static const std::string ID_VENDOR;
	static const std::string ID_PRODUCT;
	static const std::string DESCRIPTION;
	static const std::string ID_DV_PROPERTY;
	static const std::string PROPERTY_ID;
	static const std::string RW;
	static const std::string BUFFER_SIZE;
	static const std::string BIT_OFFSET;
	static const std::string BIT_COUNT;
	static const std::string ID_DATATYPE;
	static const std::string MSB_FIRST;
	static const std::string SWAP_BYTES_IN_WORD;
	static const std::string SCALE_OFFSET;
	static const std::string SCALE_SCALE;
	static const std::string TIMEOUT_READ;
	static const std::string TIMEOUT_WRITE;
	static const std::string MAX_POLL_RATE;
	static const std::string ID_DV_PORT;
	static const std::string ID_REMOTE;
	static const std::string ID_DV_PORT_PARENT;
	static const std::string ID_DV_PORT_SET;
	static const std::string ID_ENG_UNIT;
	static const std::string POLL_RATE_MS;
	static const std::string POLL_PRIORITY;
	static const std::string POLL_MIN_DELTA;
	static const std::string FLAG;
	static const std::string ID_DV_DEV_INIT;
	static const std::string INIT_ORDER;
	static const std::string BEFORE_RW;
	static const std::string ID_DV_PORT_2_WRITE_2;
	// The column that DvXPropertyValue::setValue() writes, at position 5.
	static const std::string VALUE;
	static const std::string TIMEOUT;
	static const std::string SLEEP_BEFORE;
	static const std::string SLEEP_AFTER;
	static const std::string ID_DV_PORT_LINK;
	static const std::string ID_DV_PORT_FROM;
	static const std::string BIT_FROM;
	static const std::string ID_DV_PORT_TO;
	static const std::string BIT_TO;
	static const std::string ON_VALUE_TO;
	static const std::string OFF_VALUE_TO;
	static const std::string ID_DV_MBUS_DISCOVER;
	static const std::string LAST_ACTION_PERFORMED;
	static const std::string ID_DV_DEVICE_TEMPLATE;
	static const std::string MANUFACTURER;
	static const std::string PRODUCT_NAME;
	static const std::string VERSION;
	static const std::string MEDIUM;
	static const std::string STATUS;
	static const std::string COMPLETE;
	static const std::string TS_COMPLETE;
	static const std::string PAYLOAD;
	static const std::string ID_DV_SENSOR_NAME;
	static const std::string KEY;
	// The key of DvXProperty at position 0, but a reference at position 1 in DvXPropertyValue,
	// where it is also both sides of the join.
	static const std::string ID_DV_X_PROPERTY;
	static const std::string ID_PARENT_PROPERTY;
	static const std::string ID_TABLE;
	static const std::string SORT;
	// An ordinary column of DvXProperty, but excluded from updates in DvXPropertyValue, which
	// reads it from the joined table. The same holds for STRUCTURE.
	static const std::string ID_BN_DATATYPE;
	static const std::string ID_BN_APP_TAG;
	static const std::string STRUCTURE;
	static const std::string TOOLTIP;
	// Held by the property itself and again by its bus topology and bus type rows, at positions 9,
	// 4 and 4.
	static const std::string DEFAULT_VALUE;
	static const std::string ID_BN_ENG_UNIT;
	static const std::string INTERNAL_USE_ONLY;
	// Stands in a column list like a column name, so the row class has to exclude its position
	// from updates; the same goes for SELECT_ENG_UNIT_NAME.
	static const std::string SELECT_DATATYPE_NAME;
	static const std::string SELECT_ENG_UNIT_NAME;
	static const std::string DISABLE;
	static const std::string ID_DV_X_PROPERTY_VALUE;
	static const std::string ID_HW_UI;
	static const std::string ID_HW_CPU;
	static const std::string CPU_TYPE;
	static const std::string MEMORY_MB;
	static const std::string ID_HW_BB;
	// Position 5 in HwBb, where HwCpu has CPU_TYPE, so a position is valid only with its own
	// class.
	static const std::string PLUGIN_CNT;
	static const std::string ID_HW_BB_PLUGIN;
};

} // namespace Entity
} // namespace Peripherals
} // namespace ZT

#endif // ZT_Peripherals_Entity_Names_INCLUDED
