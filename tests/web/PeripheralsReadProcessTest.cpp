// The read side of /bacnetws/peripherals (also spelled /bacnetws/peripherials) served by the running daemon: the
// area's root, every collection as a list, one row and one property in JSON (read back by jq), XML (read back by
// xmllint) and plain text, with and without metadata, compared with the rows that sqlite3 reads from the daemon's
// database once it has stopped; and the errors: unknown collections and ids, ids in the wrong form, plain where it
// cannot be carried, tables that cannot be read.

#include "WebDaemon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZT::Test::ReadCase;
using ZT::Test::Reply;
using ZT::Test::WebDaemon;
using ZT::Test::withoutLastLineEnds;

namespace {

// A vendor with two products, one of them with two product properties, and a vendor without products; a
// controller (inactive, so that the daemon starts no buses) with a named bus and one the bus driver left without a
// name; a device with two ports, an interrupt that reads both, binary inputs (one with NULL settings), an
// initialisation step with its USB transfer and a port link; an M-Bus discovery with its payload and one that the
// scanner left mostly empty; sensor names whose keys differ in letter case from their lookups; hardware rows;
// engineering units, one without a unit type; bus types whose device columns are none, or set beyond the four known; extended-property values of three types, one with markup characters.
const char* const FIXTURE =
	"INSERT INTO dv_bus_type (id_dv_bus_type, name, remote, dv_device_used_columns) VALUES (998, 'bare', 0, 0),"
	" (999, 'high bits', 1, 24);"
	"INSERT INTO dv_vendor (id_dv_vendor, id_vendor, name) VALUES (7, 4242, 'Maker \"A\" & <B>'), (2, 17, 'Quiet');"
	"INSERT INTO dv_product (id_dv_product, id_dv_vendor, id_product, id_dv_bus_type, name, description, version) VALUES"
	" (10, 7, 501, 201, 'Meter', 'Energy meter', '1.0'), (11, 7, 502, 5, 'Sensor', 'Temperature', '2.1');"
	"INSERT INTO dv_property (id_dv_property, id_dv_product, property_id, name, description, rw, buffer_size,"
	" bit_offset, bit_count, id_datatype, msb_first, swap_bytes_in_word, scale_offset, scale_scale, timeout_read,"
	" timeout_write, max_poll_rate) VALUES"
	" (20, 10, 1, 'energy', 'Energy counter', 1, 4, 0, 32, 2, 1, 0, 0.0, 0.001, 100, 100, 1000),"
	" (21, 10, 2, 'power', 'Power', 1, 2, 0, 16, 4, 0, 1, 1.5, 2.0, 100, 100, 500);"
	"INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (3, 'cabinet', NULL, 0),"
	" (-1, 'placeholder', NULL, 0);"
	"INSERT INTO dv_bus (id_dv_bus, bus_id, id_dv_bus_type, id_dv_controller, name, enabled, id_dv_bus_topology) VALUES"
	" (30, 1, 201, 3, 'modbus line', 0, 3), (31, 2, 202, 3, NULL, 0, NULL), (32, 3, 5, -1, 'spare', 0, NULL);"
	"INSERT INTO dv_device (id_dv_device, id_dv_product, id_dv_bus, name, template, enabled) VALUES"
	" (7, 10, 30, 'meter seven', 0, 0), (8, 11, 32, 'probe', 0, 0);"
	"INSERT INTO dv_port (id_dv_port, id_dv_device, id_dv_property, id_dv_port_parent, name, enabled) VALUES"
	" (50, 7, 20, NULL, 'energy', 0), (51, 7, 21, 50, 'power', 0);"
	"INSERT INTO dv_interrupt (id_dv_interrupt, gpio_nr, edge, id_dv_device, thread_priority) VALUES (60, 17, 3, 7, 2);"
	"INSERT INTO dv_interrupt_port_to_read (id_dv_port, id_dv_interrupt) VALUES (50, 60), (51, 60);"
	"INSERT INTO dv_bi (id_dv_port, bit_nr, active_pulse_state, max_debounce_micros, min_pulse_length_micros) VALUES"
	" (50, 3, 1, 1000, 50), (51, 0, NULL, NULL, NULL);"
	"INSERT INTO dv_dev_init (id_dv_dev_init, id_dv_port, init_order, before_rw, rw, id_dv_port_2_write_2, value,"
	" timout, sleep_before, sleep_after, enabled, description) VALUES (90, 50, 1, 0, 1, 51, '0x01', 100, 0, 5, 1, 'wake');"
	"INSERT INTO dv_dev_init_usb (id_dv_dev_init, id_dv_port, bm_request_type, b_request, w_value, w_index) VALUES"
	" (90, 50, 64, 1, 2, 3);"
	"INSERT INTO dv_port_link (id_dv_port_link, id_dv_port_from, bit_from, id_dv_port_to, bit_to, on_value_to,"
	" off_value_to) VALUES (95, 50, 0, 51, 1, 1, 0);"
	"INSERT INTO dv_mbus_discover (id_dv_mbus_discover, id_dv_bus, action, last_action_performed, address, name,"
	" id_dv_device, manufacturer, complete, ts_complete, payload) VALUES"
	" (70, 31, 1, 2, '5', 'heat meter', 7, 'ACM', 1, '2026-12-21 10:00:00', '68 31 31 68 \"raw\" & <frame>'),"
	" (71, 31, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
	"INSERT INTO dv_sensor_name (id_dv_sensor_name, key, name) VALUES (80, 'AbC-1', 'Hall \"east\"'), (81, 'node-2', NULL);"
	"INSERT INTO hw_ui (id_hw_ui, id_parent, id_dv_vendor, name, description) VALUES (1, 1, 7, 'panel', 'Touch panel');"
	"INSERT INTO hw_cpu (id_hw_cpu, id_parent, id_dv_vendor, name, description, cpu_type, memory_mb) VALUES"
	" (1, 1, 7, 'cpu', 'Main board', 'armv6', 512);"
	"INSERT INTO hw_bb (id_hw_bb, id_parent, id_dv_vendor, name, description, plugin_cnt) VALUES"
	" (1, 1, 7, 'base', 'Base board', 4);"
	"INSERT INTO hw_bb_plugin (id_hw_bb_plugin, id_parent, id_dv_vendor, name, description) VALUES"
	" (1, 1, 7, 'relay', 'Relay board'), (2, 1, 7, 'input', 'Input board');"
	"INSERT OR REPLACE INTO bn_eng_unit_type (id_bn_eng_unit_type, name) VALUES (1, 'Energy'), (2, 'Power');"
	"INSERT OR REPLACE INTO bn_eng_unit (id_bn_eng_unit, id_bn_eng_unit_type, name, shortcut) VALUES"
	" (19, 1, 'kilowatt-hours', 'kWh'), (47, 2, 'watts', 'W'), (300, NULL, 'loose', 'x');"
	"INSERT INTO dv_x_property_value (id_dv_x_property_value, id_dv_x_property, id_dv_bus, id_dv_device, id_dv_port,"
	" value) VALUES (100, 5, 30, NULL, NULL, '9600'), (101, 107, NULL, NULL, 50, '0.5'),"
	" (102, 4, 30, NULL, NULL, '/dev/tty \"A\" & <b>');";

const char* const ROOT_COLLECTIONS = "=datatypes,vendors,products,product-properties,controllers,bustypes,"
	"bus-topologies,bus-topology-of-buses,buses,mbus-discover,sensor-names,devices,interrupts,interrupt-ports-2-read,"
	"eng-units,ports,inits,usb-inits,port-links,binary-inputs,hw-uis,hw-cpus,hw-bbs,hw-bb-plugins,x-properties,"
	"x-properties-in-bus-type,x-properties-in-bus-topology,x-property-values";

const char* const DATATYPES = "SELECT id_bn_datatype FROM bn_datatype WHERE id_bn_datatype<=11 UNION ALL SELECT 99998"
	" UNION ALL SELECT 99999";



const std::vector<ReadCase> READ_CASES = {
	// the area's root: eight collections with their rows, twenty truncated
	{"?alt=json", 200, "jq", "keys_unsorted | join(\",\")", ROOT_COLLECTIONS},
	{"?alt=json", 200, "jq", ".datatypes | keys_unsorted | .[]", DATATYPES},
	{"?alt=json", 200, "jq", ".vendors | keys_unsorted | .[]", "SELECT id_dv_vendor FROM dv_vendor ORDER BY rowid"},
	{"?alt=json&filter=vendor-identifier%20eq%202", 200, "jq", ".products | keys_unsorted | .[]",
		"SELECT id_dv_product FROM dv_product ORDER BY rowid"},
	{"?alt=json", 200, "jq", ".controllers | keys_unsorted | .[]", "SELECT id_dv_controller FROM dv_controller ORDER BY rowid"},
	{"?alt=json", 200, "jq", ".bustypes | keys_unsorted | .[]", "SELECT id_dv_bus_type FROM dv_bus_type"},
	{"?alt=json", 200, "jq", ".[\"bus-topologies\"] | keys_unsorted | .[]", "SELECT id_dv_bus_topology FROM dv_bus_topology"},
	{"?alt=json", 200, "jq", ".[\"bus-topology-of-buses\"] | keys_unsorted | .[]",
		"SELECT id_dv_bus_topology_of_bus FROM dv_bus_topology_of_bus"},
	{"?alt=json&filter=controller-identifier%20eq%20-1", 200, "jq", ".buses | keys_unsorted | .[]",
		"SELECT id_dv_bus FROM dv_bus ORDER BY rowid"},
	{"?alt=xml&metadata=cat-all", 200, "xpath", "concat(count(/*/*[@truncated='True']), ',', /*/*[@truncated='True'][1]/@name,"
		" ',', /*/*[@truncated='True'][20]/@name, ',', count(/*/*[@name='eng-units']/*))",
		"=20,product-properties,x-property-values,0"},
	{"?alt=xml", 200, "xpath", "count(/*/*[@name='vendors']/*)", "SELECT count(*) FROM dv_vendor"},
	{"?alt=plain", 403, "", "", ""},
	// vendors: the key's decimal text, byte for byte
	{"/vendors?alt=json", 200, "jq", "keys_unsorted | .[]", "SELECT id_dv_vendor FROM dv_vendor ORDER BY rowid"},
	{"/vendors/7?alt=json", 200, "jq", ".[\"object-name\"]", "SELECT name FROM dv_vendor WHERE id_dv_vendor=7"},
	{"/vendors/7?alt=xml", 200, "xpath", "string(/*/*[@name='object-name']/@value)",
		"SELECT name FROM dv_vendor WHERE id_dv_vendor=7"},
	{"/vendors/7/object-name?alt=plain", 200, "body", "", "SELECT name FROM dv_vendor WHERE id_dv_vendor=7"},
	{"/vendors/7?alt=json&metadata=cat-all", 200, "jq", ".[\"$type\"]", "=4242-PERIPHERIAL-VENDOR"},
	{"/vendors/7/no-such-property?alt=xml", 404, "body", "", "=? 9 Data not found"},
	{"/vendors/07?alt=json", 404, "", "", ""},
	{"/vendors/%2B7?alt=json", 404, "", "", ""},
	{"/vendors/7.0?alt=json", 404, "", "", ""},
	{"/vendors/99?alt=json", 404, "", "", ""},
	// products: the filter narrows the list and the rows that an id can choose
	{"/products?alt=json", 200, "jq", "keys_unsorted | .[]", "SELECT id_dv_product FROM dv_product ORDER BY rowid"},
	{"/products?alt=json&filter=bustype-identifier%20eq%205", 200, "jq", "keys_unsorted | .[]",
		"SELECT id_dv_product FROM dv_product WHERE id_dv_bus_type=5"},
	{"/products?alt=json&filter=vendor-identifier%20eq%20'7'%20OR%201=1", 200, "jq", "keys_unsorted | .[]",
		"SELECT id_dv_product FROM dv_product ORDER BY rowid"},
	{"/products?alt=json&filter=vendor-identifier%20eq%207'%3B--", 200, "jq", "length", "=0"},
	{"/products/10/description?alt=plain", 200, "body", "", "SELECT description FROM dv_product WHERE id_dv_product=10"},
	{"/products/10?alt=json&filter=vendor-identifier%20eq%202", 404, "", "", ""},
	// product properties: read by the number that the id parses to
	{"/product-properties?alt=json&filter=product-identifier%20eq%2010", 200, "jq", "keys_unsorted | .[]",
		"SELECT id_dv_property FROM dv_property WHERE id_dv_product=10 ORDER BY rowid"},
	{"/product-properties/020?alt=json", 200, "jq", ".[\"object-name\"]", "SELECT name FROM dv_property WHERE id_dv_property=20"},
	{"/product-properties/21/scale-scale?alt=plain", 200, "body", "", "=2"},
	{"/product-properties/20a?alt=json", 404, "", "", ""},
	{"/product-properties/999?alt=json", 404, "", "", ""},
	// data types: the application types and the two IEEE-754 kinds
	{"/datatypes?alt=json", 200, "jq", "keys_unsorted | .[]", DATATYPES},
	{"/datatypes/99998?alt=json", 200, "jq", ".[\"object-name\"]", "=IEEE-754 Float"},
	{"/datatypes/4/object-name?alt=plain", 200, "body", "", "SELECT name FROM bn_datatype WHERE id_bn_datatype=4"},
	{"/datatypes/99999?alt=xml&metadata=cat-all", 200, "xpath", "concat(/*/@type, ',', /*/@displayName)",
		"=4242-PERIPHERIAL-DATATYPE,IEEE-754 Double"},
	{"/datatypes/12?alt=json", 404, "", "", ""},
	// controllers: a negative key is a key like any other
	{"/controllers?alt=json", 200, "jq", "keys_unsorted | .[]", "SELECT id_dv_controller FROM dv_controller ORDER BY rowid"},
	{"/controllers/-1/object-name?alt=plain", 200, "body", "", "=placeholder"},
	{"/controllers/3?alt=json", 200, "jq", ".[\"object-name\"]", "=cabinet"},
	// bus types: the device columns by name
	{"/bustypes?alt=json", 200, "jq", ".[] | \"\\(.[\"object-identifier\"])|\\(.[\"object-name\"])|\\(.remote)\"",
		"SELECT id_dv_bus_type, name, remote FROM dv_bus_type"},
	{"/bustypes/201/columns-used-in-device?alt=plain", 200, "body", "", "=address;url"},
	{"/bustypes/600/columns-used-in-device?alt=plain", 200, "body", "", "=serial-nr;url"},
	{"/bustypes/999?alt=json", 200, "jq", "[.remote, .[\"columns-used-in-device\"]] | map(tostring) | join(\"|\")",
		"=1|service"},
	{"/bustypes/998?alt=xml", 200, "xpath", "concat(count(/*/*[@name='columns-used-in-device']), ',',"
		" string(/*/*[@name='columns-used-in-device']/@value))", "=1,"},
	{"/bustypes/1?alt=xml", 200, "xpath", "string(/*/*[@name='columns-used-in-device']/@value)", "=address"},
	{"/bustypes/1?alt=xml&metadata=cat-all", 200, "xpath", "string(/*/@type)", "=4242-PERIPHERIAL-BUSTYPE"},
	// bus topologies and their pairings with bus types
	{"/bus-topologies?alt=json", 200, "jq", ".[] | .[\"object-name\"]", "SELECT name FROM dv_bus_topology"},
	{"/bus-topologies/2/object-name?alt=plain", 200, "body", "", "SELECT name FROM dv_bus_topology WHERE id_dv_bus_topology=2"},
	{"/bus-topology-of-buses?alt=json", 200, "jq",
		".[] | \"\\(.[\"object-identifier\"])|\\(.[\"bustype-identifier\"])|\\(.[\"bus-topology-identifier\"])\"",
		"SELECT id_dv_bus_topology_of_bus, id_dv_bus_type, id_dv_bus_topology FROM dv_bus_topology_of_bus"},
	{"/bus-topology-of-buses/1/object-name?alt=xml", 404, "body", "", "=? 9 Data not found"},
	// buses: read by key, whatever the filter; a bus without a name is still the bus of its key
	{"/buses?alt=json", 200, "jq", "keys_unsorted | .[]", "SELECT id_dv_bus FROM dv_bus ORDER BY rowid"},
	{"/buses?alt=json&filter=controller-identifier%20eq%203", 200, "jq", "keys_unsorted | .[]",
		"SELECT id_dv_bus FROM dv_bus WHERE id_dv_controller=3 ORDER BY rowid"},
	{"/buses/30?alt=json&filter=controller-identifier%20eq%20-1", 200, "jq", ".[\"object-name\"]", "=modbus line"},
	{"/buses/31?alt=xml", 200, "xpath", "name(/*/*[@name='object-name'])", "=Null"},
	{"/buses/30/object-name?alt=plain", 200, "body", "", "=modbus line"},
	{"/buses/99?alt=json", 404, "", "", ""},
	// M-Bus discoveries: NULL columns of the scanner as Null, the payload as plain text only
	{"/mbus-discover?alt=json", 200, "jq", "keys_unsorted | .[]", "SELECT id_dv_mbus_discover FROM dv_mbus_discover ORDER BY rowid"},
	{"/mbus-discover?alt=json&filter=device-identifier%20eq%207", 200, "jq", "keys_unsorted | .[]", "=70"},
	{"/mbus-discover/71?alt=xml", 200, "xpath", "name(/*/*[@name='device-identifier'])", "=Null"},
	{"/mbus-discover/71?alt=json&metadata=cat-all", 200, "jq", ".[\"device-identifier\"][\"$base\"]", "=Null"},
	{"/mbus-discover/70/object-name?alt=plain", 200, "body", "", "=heat meter"},
	{"/mbus-discover/70/payload?alt=plain", 200, "body", "", "SELECT payload FROM dv_mbus_discover WHERE id_dv_mbus_discover=70"},
	{"/mbus-discover/70/payload?alt=json", 404, "", "", ""},
	{"/mbus-discover/99/payload?alt=plain", 200, "body", "", "="},
	{"/mbus-discover/x/payload?alt=plain", 404, "", "", ""},
	{"/mbus-discover/99?alt=json", 404, "", "", ""},
	// sensor names: chosen by their key text, letter case included
	{"/sensor-names?alt=json", 200, "jq", "keys_unsorted | .[]", "SELECT key FROM dv_sensor_name ORDER BY rowid"},
	{"/sensor-names/AbC-1?alt=json", 200, "jq", ".[\"object-name\"]", "SELECT name FROM dv_sensor_name WHERE key='AbC-1'"},
	{"/sensor-names/AbC-1/object-name?alt=plain", 200, "body", "", "SELECT name FROM dv_sensor_name WHERE key='AbC-1'"},
	{"/sensor-names/node-2?alt=xml", 200, "xpath", "name(/*/*[@name='object-name'])", "=Null"},
	{"/sensor-names/abc-1?alt=json", 404, "", "", ""},
	{"/sensor-names/80?alt=json", 404, "", "", ""},
	// devices: the id is a number, so its other spellings name the same device
	{"/devices?alt=json", 200, "jq", "keys_unsorted | .[]", "SELECT id_dv_device FROM dv_device ORDER BY rowid"},
	{"/devices?alt=json&filter=bus-identifier%20eq%2032", 200, "jq", "keys_unsorted | .[]", "=8"},
	{"/devices/007?alt=json", 200, "jq", ".[\"object-name\"]", "=meter seven"},
	{"/devices/%2B7/object-name?alt=plain", 200, "body", "", "=meter seven"},
	{"/devices/0,7?alt=xml", 200, "xpath", "string(/*/@name)", "=7"},
	{"/devices/7a?alt=json", 404, "", "", ""},
	{"/devices/99?alt=json", 404, "", "", ""},
	// interrupts with the ports they read
	{"/interrupts?alt=json", 200, "jq", "keys_unsorted | .[]", "SELECT id_dv_interrupt FROM dv_interrupt"},
	{"/interrupts/60?alt=xml", 200, "xpath", "count(/*/*[@name='ports-to-read']/*)",
		"SELECT count(*) FROM dv_interrupt_port_to_read WHERE id_dv_interrupt=60"},
	// engineering units: each with its unit type
	{"/eng-units?alt=json", 200, "jq", ".[] | \"\\(.[\"object-identifier\"])|\\(.[\"short-name\"])|\\(.[\"eng-unit-type-name\"])\"",
		"SELECT u.id_bn_eng_unit, u.shortcut, t.name FROM bn_eng_unit u JOIN bn_eng_unit_type t"
		" ON t.id_bn_eng_unit_type=u.id_bn_eng_unit_type"},
	{"/eng-units/19/short-name?alt=plain", 200, "body", "", "=kWh"},
	{"/eng-units/47?alt=xml&metadata=cat-all", 200, "xpath", "concat(/*/@type, ',', /*/@displayName)",
		"=4242-PERIPHERIAL-ENG-UNIT,watts"},
	{"/eng-units/300?alt=json", 404, "", "", ""},
	// ports
	{"/ports?alt=json", 200, "jq", "keys_unsorted | .[]", "SELECT id_dv_port FROM dv_port ORDER BY rowid"},
	{"/ports?alt=json&filter=port-identifier%20eq%2051", 200, "jq", "keys_unsorted | .[]", "=51"},
	{"/ports/51/object-name?alt=plain", 200, "body", "", "=power"},
	{"/ports/51?alt=json&metadata=cat-all", 200, "jq", ".[\"$type\"]", "=4242-PERIPHERIAL-PORT"},
	{"/ports/x?alt=json", 404, "", "", ""},
	// initialisations, USB transfers and port links
	{"/inits?alt=json", 200, "jq", "keys_unsorted | .[]", "SELECT id_dv_dev_init FROM dv_dev_init"},
	{"/inits/90/description?alt=plain", 200, "body", "", "=wake"},
	{"/usb-inits?alt=json", 200, "jq", "keys_unsorted | .[]", "SELECT id_dv_dev_init FROM dv_dev_init_usb"},
	{"/usb-inits/90?alt=json", 200, "jq", "[.[\"bm-request-type\"], .[\"b-request\"], .[\"w-value\"], .[\"w-index\"]]"
		" | map(tostring) | join(\"|\")", "SELECT bm_request_type, b_request, w_value, w_index FROM dv_dev_init_usb"},
	{"/port-links?alt=json", 200, "jq", "keys_unsorted | .[]", "SELECT id_dv_port_link FROM dv_port_link"},
	{"/port-links/95?alt=xml&metadata=cat-all", 200, "xpath", "string(/*/@type)", "=4242-PERIPHERIAL-PORT-LINK"},
	// the ports an interrupt reads and the binary inputs: "port,interrupt" and "port,bit" as whole texts
	{"/interrupt-ports-2-read?alt=json", 200, "jq", "keys_unsorted | .[]",
		"SELECT id_dv_port || ',' || id_dv_interrupt FROM dv_interrupt_port_to_read"},
	{"/interrupt-ports-2-read/51,60?alt=xml", 200, "xpath", "string(/*/@name)", "=51,60"},
	{"/interrupt-ports-2-read/51,%2060?alt=json", 404, "", "", ""},
	{"/interrupt-ports-2-read/51?alt=json", 404, "", "", ""},
	{"/binary-inputs?alt=json", 200, "jq", "keys_unsorted | .[]", "SELECT id_dv_port || ',' || bit_nr FROM dv_bi"},
	{"/binary-inputs/50,3?alt=json", 200, "jq", ".[\"max-debounce-micros\"]",
		"SELECT max_debounce_micros FROM dv_bi WHERE id_dv_port=50 AND bit_nr=3"},
	{"/binary-inputs/51,0/max-debounce-micros?alt=plain", 200, "body", "", "=0"},
	{"/binary-inputs/50,%203?alt=json", 404, "", "", ""},
	{"/binary-inputs/50,03?alt=json", 404, "", "", ""},
	// hardware
	{"/hw-uis?alt=json", 200, "jq", "keys_unsorted | .[]", "SELECT id_hw_ui FROM hw_ui"},
	{"/hw-cpus/1?alt=json", 200, "jq", ".[\"cpu-type\"]", "SELECT cpu_type FROM hw_cpu WHERE id_hw_cpu=1"},
	{"/hw-bbs/1/plugin-cnt?alt=plain", 200, "body", "", "SELECT plugin_cnt FROM hw_bb WHERE id_hw_bb=1"},
	{"/hw-bb-plugins?alt=xml", 200, "xpath", "count(/*/*)", "SELECT count(*) FROM hw_bb_plugin"},
	{"/hw-bb-plugins/2?alt=xml&metadata=cat-all", 200, "xpath", "string(/*/@type)", "=4242-PERIPHERIAL-HW-UI-PLUGIN"},
	// extended properties, their pairings and their values
	{"/x-properties?alt=json", 200, "jq", "keys_unsorted | .[]", "SELECT id_dv_x_property FROM dv_x_property ORDER BY rowid"},
	{"/x-properties?alt=json&filter=table-identifier%20eq%202", 200, "jq", "keys_unsorted | .[]",
		"SELECT id_dv_x_property FROM dv_x_property WHERE id_table=2 ORDER BY rowid"},
	{"/x-properties/602/name?alt=plain", 200, "body", "", "SELECT name FROM dv_x_property WHERE id_dv_x_property=602"},
	{"/x-properties-in-bus-type?alt=xml", 200, "xpath", "count(/*/*)", "SELECT count(*) FROM dv_x_property_in_bus_type"},
	{"/x-properties-in-bus-type?alt=json&filter=bustype-identifier%20eq%20201", 200, "jq", "length",
		"SELECT count(*) FROM dv_x_property_in_bus_type WHERE id_dv_bus_type=201"},
	{"/x-properties-in-bus-type/4,5?alt=json", 200, "jq", ".[\"default-value\"]",
		"SELECT default_value FROM dv_x_property_in_bus_type WHERE id_dv_x_property=4 AND id_dv_bus_type=5"},
	{"/x-properties-in-bus-type/%204%20,,5%20,9?alt=json", 200, "jq", ".[\"default-value\"]",
		"SELECT default_value FROM dv_x_property_in_bus_type WHERE id_dv_x_property=4 AND id_dv_bus_type=5"},
	{"/x-properties-in-bus-type/4?alt=json", 404, "", "", ""},
	{"/x-properties-in-bus-type/,?alt=json", 404, "", "", ""},
	{"/x-properties-in-bus-topology?alt=json", 200, "jq", "length", "SELECT count(*) FROM dv_x_property_in_bus_topology"},
	{"/x-properties-in-bus-topology/5,1?alt=xml", 200, "xpath", "count(/*)", "=1"},
	{"/x-properties-in-bus-topology/5,2?alt=xml", 404, "", "", ""},
	{"/x-property-values?alt=json", 200, "jq", "keys_unsorted | .[]",
		"SELECT id_dv_x_property_value FROM dv_x_property_value ORDER BY rowid"},
	{"/x-property-values?alt=json&filter=port-identifier%20ne%20NULL", 200, "jq", "keys_unsorted | .[]", "=101"},
	{"/x-property-values/100/value?alt=plain", 200, "body", "", "=9600"},
	{"/x-property-values/101?alt=json", 200, "jq", ".value", "SELECT value FROM dv_x_property_value WHERE id_dv_x_property_value=101"},
	{"/x-property-values/102?alt=xml", 200, "xpath", "string(/*/*[@name='value']/@value)",
		"SELECT value FROM dv_x_property_value WHERE id_dv_x_property_value=102"},
	{"/x-property-values/102/value?alt=plain", 200, "body", "",
		"SELECT value FROM dv_x_property_value WHERE id_dv_x_property_value=102"},
	// the dispatch: unknown collections, plain without a property
	{"/unknown?alt=json", 404, "", "", ""},
	{"/peripheral-command?alt=json", 404, "", "", ""},
	{"/vendors?alt=plain", 403, "", "", ""},
	{"/vendors/7?alt=plain", 403, "", "", ""},
	{"/binary-inputs/50,3?alt=plain", 403, "", "", ""},
};

}

TEST(PeripheralsReadProcess, EveryReadFormUnderBothSpellingsAnswersWhatTheDatabaseHolds)
{
	WebDaemon web(false, {}, FIXTURE);
	runReadCases(web, {"/bacnetws/peripherals", "/bacnetws/peripherials"}, READ_CASES);
}

TEST(PeripheralsReadProcess, ATableThatCannotBeReadIsAnErrorNotAnEmptyCollection)
{
	// The tables are gone under the running service; an empty collection would tell the client that nothing is
	// configured.
	WebDaemon web(false, {}, std::string(FIXTURE) + "DROP TABLE dv_bus_topology; DROP TABLE hw_cpu; DROP TABLE bn_eng_unit;");
	const char* const paths[] = {"/bus-topologies?alt=json", "/hw-cpus?alt=json", "/hw-cpus/1?alt=xml",
		"/eng-units/19?alt=json", "?alt=json"};
	for (const char* path : paths)
	{
		const Reply reply = web.curl(false, "/bacnetws/peripherals" + std::string(path));
		EXPECT_EQ(500, reply.status) << path << "\n" << reply.body;
		EXPECT_NE(std::string::npos, reply.body.find("Internal Error")) << path << "\n" << reply.body;
	}
	EXPECT_EQ(200, web.curl(false, "/bacnetws/peripherals/vendors?alt=json").status);
}

TEST(PeripheralsReadProcess, ACatalogueRowWithNullColumnsIsShownWithNullElementsAndTheServiceGoesOn)
{
	// A vendor that an older write left without a name: a list never fails for one row.
	WebDaemon web(false, {}, std::string(FIXTURE) + "INSERT INTO dv_vendor (id_dv_vendor, id_vendor, name) VALUES (9, 1, NULL);");
	for (const char* path : {"/vendors?alt=json", "/vendors/9?alt=json", "?alt=json"})
	{
		const Reply reply = web.curl(false, "/bacnetws/peripherals" + std::string(path));
		EXPECT_EQ(200, reply.status) << path << "\n" << reply.headers << reply.body;
	}
	const Reply one = web.curl(false, "/bacnetws/peripherals/vendors/9?alt=xml");
	EXPECT_EQ(200, one.status) << one.body;
	EXPECT_EQ("Null", ZT::Test::xpath(one.body, "name(/*/*[@name='object-name'])")) << one.body;
	const Reply after = web.curl(false, "/bacnetws/peripherals/vendors/7/object-name?alt=plain");
	EXPECT_EQ(200, after.status) << after.body;
	EXPECT_EQ("Maker \"A\" & <B>", withoutLastLineEnds(after.body));
}
