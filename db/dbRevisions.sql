2026-12-29 05:00:00
-- Schema and seed rows of the controller's main database Tovak.db, applied block by block by the revisor at every start.

2026-12-16 00:00:00
-- Revision bookkeeping and the database-backed log: log systems, log definitions, log entries and their parameters.

CREATE TABLE db_revision (
	id_db_revision INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
	ts_revision DATETIME NOT NULL
);
-- Row 1 holds the date of the newest block applied; the revisor overwrites it when this block ends.
INSERT INTO db_revision (id_db_revision, ts_revision) VALUES (1, '2000-01-01 00:00:00');

CREATE TABLE lg_log_system (
	id_lg_log_system INTEGER PRIMARY KEY AUTOINCREMENT,
	id_parent_log_system INTEGER NOT NULL DEFAULT 0, -- 0: a log system without parent
	min_priority INTEGER NOT NULL DEFAULT 6,         -- largest message priority still logged (1 fatal .. 8 trace)
	max_logs INTEGER NOT NULL DEFAULT 0,             -- most entries kept per controller, 0 without limit
	rotation TEXT NOT NULL DEFAULT '',
	name TEXT NOT NULL UNIQUE,
	description TEXT NOT NULL DEFAULT ''
);

CREATE TABLE lg_log_def (
	id_lg_log_def INTEGER PRIMARY KEY AUTOINCREMENT,
	id_lg_log_system INTEGER NOT NULL REFERENCES lg_log_system (id_lg_log_system),
	priority INTEGER NOT NULL,                       -- 1 fatal .. 8 trace; 0 disables the definition
	text TEXT NOT NULL,                              -- {0}, {1}, ... stand for the entry's parameters
	shortcut TEXT NOT NULL,
	description TEXT NOT NULL DEFAULT ''
);

-- An entry may name a definition that could not be looked up when it was written, so id_lg_log_def
-- carries no foreign key, and neither does id_dv_controller: entries outlive the rows they name.
CREATE TABLE lg_log (
	id_lg_log INTEGER PRIMARY KEY AUTOINCREMENT,
	id_dv_controller INTEGER NOT NULL,
	id_lg_log_def INTEGER NOT NULL,
	ts DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP
);
-- Serves the count and the oldest-entry lookup of the rotation, which run for every stored entry.
CREATE INDEX lg_log_controller_def ON lg_log (id_dv_controller, id_lg_log_def);

-- Parameters go with their entry when the rotation deletes it.
CREATE TABLE lg_log_param (
	id_lg_log INTEGER NOT NULL REFERENCES lg_log (id_lg_log) ON DELETE CASCADE,
	param_nr INTEGER NOT NULL,
	value TEXT NOT NULL,
	PRIMARY KEY (id_lg_log, param_nr)
);

INSERT INTO lg_log_system (id_lg_log_system, id_parent_log_system, min_priority, max_logs, rotation, name, description)
	VALUES (1, 0, 6, 1000, '1000', 'BACnet Server', 'Entries of the controller daemon and its libraries');

INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(0, 1, 2, 'EXCEPTION_UNKNOWN', 'An exception of unknown type ended a thread; Tovak terminates in 10 s',
		'No parameters'),
	(1, 1, 2, 'EXCEPTION_STD', 'Exception ended a thread: {0}; Tovak terminates in 10 s',
		'{0} the text of the exception'),
	(2, 1, 2, 'EXCEPTION_POCO', 'Exception ended a thread: {0}; Tovak terminates in 10 s',
		'{0} the exception with its class name'),
	(13, 1, 3, 'EXCEPTION_CAUGHT', 'Exception caught: {0} (source {1}, line {2})',
		'{0} the text of the exception or Unknown Exception, {1} the source file, {2} the line'),
	(101, 1, 2, 'WATCHDOG_BARK', 'Workers did not answer the watchdog; carrying out the shut-down method of type {0}, next type {1}',
		'{0} the type of the current method, {1} the type of the next method or 0 when none is left'),
	(102, 1, 4, 'THREAD_BUSY', 'Thread still busy at shut-down: {0}',
		'{0} the name of the thread'),
	(103, 1, 3, 'WATCHDOG_NO_PERIOD', 'The systemd watchdog period could not be read (result {0}); a heartbeat period of 30 s is used',
		'{0} the negative result of the query'),
	(104, 1, 6, 'TOVAK_STARTED', 'Tovak started; threads in use: {0}',
		'{0} the number of busy threads of the default pool'),
	(105, 1, 5, 'TOVAK_TERMINATE', 'Termination requested; Tovak shuts down',
		'No parameters'),
	(106, 1, 5, 'TOVAK_STOPPED', 'Tovak shut down; last entry before the log closes',
		'No parameters'),
	(3040, 1, 3, 'WS_DATABASE_ERROR', 'Database statement of the web service failed: {0} (source {1}, line {2})',
		'{0} the text of the exception, {1} the source file, {2} the line'),
	(3043, 1, 4, 'NETWORK_EXCEPTION', 'Network or TLS error ended a thread; Tovak goes on running: {0}',
		'{0} the exception with its class name');

2026-12-16 04:00:00
-- Apps: the catalogue of apps and of their properties, the instances of an app on a controller with the
-- values of their properties, and the watchdog of a controller with its escalation steps. The apps of type 1
-- are the modules of the daemon: instance 1 of such an app on a controller, started at start-up, selects a
-- start-up module. The controller and the BACnet catalogue columns name rows of their own tables.

CREATE TABLE ap_app (
	id_ap_app INTEGER PRIMARY KEY AUTOINCREMENT,
	id_vendor INTEGER NOT NULL DEFAULT 0,     -- BACnet vendor identifier of the maker of the app
	app_id INTEGER NOT NULL DEFAULT 0,        -- number of the app within its vendor (type 1: the module number)
	type INTEGER NOT NULL DEFAULT 0,          -- 1 a module of the daemon, 2 an app run by the app manager
	name TEXT,
	description TEXT
);

-- Properties, instances and their values go with their app or instance when that is deleted.
CREATE TABLE ap_app_property (
	id_ap_app_property INTEGER PRIMARY KEY AUTOINCREMENT,
	id_ap_app INTEGER NOT NULL REFERENCES ap_app (id_ap_app) ON DELETE CASCADE,
	id_parent_property INTEGER,               -- a property that is its own parent is a root of the property tree
	id INTEGER NOT NULL,                      -- number of the property within its app
	id_bn_datatype INTEGER,
	id_bn_app_tag INTEGER,
	structure INTEGER,                        -- 0 a single value, 1 an array, 2 a list
	nr_of_elements INTEGER,
	element_length INTEGER,
	access INTEGER,
	name TEXT,
	description TEXT,
	default_value TEXT,                       -- stored text form of a BACnet value
	id_bn_eng_unit INTEGER,
	internal_use_only INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE ap_app_instance (
	id_ap_app_instance INTEGER PRIMARY KEY AUTOINCREMENT,
	id_ap_app INTEGER NOT NULL REFERENCES ap_app (id_ap_app) ON DELETE CASCADE,
	id_dv_controller INTEGER NOT NULL DEFAULT 1,
	instance_nr INTEGER NOT NULL DEFAULT 1,
	name TEXT,
	start_at_startup BOOLEAN NOT NULL DEFAULT 0,
	start_now BOOLEAN NOT NULL DEFAULT 0,
	id_bn_program INTEGER,
	id_bn_scheduler INTEGER
);

-- One value per property and instance: the apps read and write a value by instance and property number.
CREATE TABLE ap_app_property_instance (
	id_ap_app_property_instance INTEGER PRIMARY KEY AUTOINCREMENT,
	id_ap_app_instance INTEGER NOT NULL REFERENCES ap_app_instance (id_ap_app_instance) ON DELETE CASCADE,
	id_ap_app_property INTEGER NOT NULL REFERENCES ap_app_property (id_ap_app_property) ON DELETE CASCADE,
	value TEXT,                               -- stored text form of a BACnet value
	UNIQUE (id_ap_app_instance, id_ap_app_property)
);

CREATE TABLE ap_watchdog (
	id_ap_watchdog INTEGER PRIMARY KEY AUTOINCREMENT,
	id_dv_controller INTEGER NOT NULL,
	active INTEGER NOT NULL DEFAULT 1,        -- 0: not used by the daemon
	name TEXT,
	description TEXT,
	frequency_sec INTEGER NOT NULL DEFAULT 30,           -- seconds between two rounds of sanity requests
	subscribers_timeout_sec INTEGER NOT NULL DEFAULT 10  -- seconds within which every worker must answer
);
-- The daemon reads the one active watchdog of its controller.
CREATE UNIQUE INDEX ap_watchdog_active_controller ON ap_watchdog (id_dv_controller) WHERE active <> 0;

-- Escalation steps run in ascending "order". Columns that the kind of a step does not use keep their defaults, so that
-- every step converts.
CREATE TABLE ap_watchdog_shutdown_method (
	id_ap_watchdog_shutdown_method INTEGER PRIMARY KEY AUTOINCREMENT,
	id_ap_watchdog INTEGER NOT NULL REFERENCES ap_watchdog (id_ap_watchdog) ON DELETE CASCADE,
	"order" INTEGER NOT NULL DEFAULT 0,
	type INTEGER NOT NULL,                    -- 1 systemd watchdog, 3 and 4 GPIO hardware watchdog, 5 terminate Tovak
	heartbeat_ms INTEGER NOT NULL DEFAULT 0,  -- heartbeat period of a GPIO hardware watchdog
	timout_shutdown_fail_ms INTEGER NOT NULL DEFAULT 0,  -- time-out of the step; 0 leaves it to the service of the step
	gpio_heartbeat_hard_reset INTEGER NOT NULL DEFAULT -1,  -- heartbeat pin, -1 none
	gpio_enable_hard_reset INTEGER NOT NULL DEFAULT -1,     -- enable pin, -1 none
	gpio_active_state INTEGER NOT NULL DEFAULT 1            -- level of the enabled pin: 0 low, else high
);

-- The modules of the daemon.
INSERT INTO ap_app (id_ap_app, id_vendor, app_id, type, name, description) VALUES
	(1, 4242, 101, 1, 'BACnet Server', 'The BACnet server, started when the peripherals run and the controller has a BACnet device'),
	(2, 4242, 102, 1, 'BACnet Client', 'The BACnet client inside the BACnet server; outside safe mode it needs a running BACnet server'),
	(3, 4242, 103, 1, 'Web Server with BACnet Client', 'The web server, started only together with a BACnet server that runs its client'),
	(4, 4242, 104, 1, 'Web Server', 'The web server, started in any case, also in safe mode'),
	(5, 4242, 105, 1, 'App Manager', 'The app manager, which runs the apps of type 2; not started in safe mode');

2026-12-16 05:00:00
-- The controller and its own BACnet device: the rows the daemon reads at start to learn which controller it
-- runs and which device instance it serves.

-- One controller per row; the one with active<>0 whose id_parent is its own key is the controller this system
-- runs as. The hardware references point to hw_ rows of a later block and carry no foreign key yet.
CREATE TABLE dv_controller (
	id_dv_controller INTEGER PRIMARY KEY AUTOINCREMENT,
	name TEXT,
	id_parent INTEGER,                                 -- the controller above; its own key for a top-level one
	active INTEGER NOT NULL DEFAULT 0,                 -- non-zero: the controller this system runs as
	id_hw_ui INTEGER,
	id_hw_cpu INTEGER,
	id_hw_bb INTEGER,
	id_hw_bb_plugin1 INTEGER,                          -- plug-in boards in slots 1 to 4
	id_hw_bb_plugin2 INTEGER,
	id_hw_bb_plugin3 INTEGER,
	id_hw_bb_plugin4 INTEGER,
	cloud_system INTEGER NOT NULL DEFAULT 65535
);

-- A BACnet device the controller serves (id_bn_gw NULL) or serves behind one of its gateways. New rows carry
-- the controller 0 until they are placed, so id_dv_controller has no foreign key; the gateway table comes in a
-- later block.
CREATE TABLE bn_device (
	id_bn_device INTEGER PRIMARY KEY AUTOINCREMENT,
	id_bn_gw INTEGER,
	created DATETIME DEFAULT CURRENT_TIMESTAMP,
	id_dv_controller INTEGER NOT NULL DEFAULT 0,
	max_commit_timeout_sec INTEGER NOT NULL DEFAULT 30, -- delay of the grouped commit after value writes
	enabled INTEGER NOT NULL DEFAULT 0,
	template INTEGER NOT NULL DEFAULT 0                -- non-zero: a template, never served
);

-- One BACnet object of a device; the objects go with their device.
CREATE TABLE bn_device_object (
	id_bn_device_object INTEGER PRIMARY KEY AUTOINCREMENT,
	id_bn_device INTEGER NOT NULL REFERENCES bn_device (id_bn_device) ON DELETE CASCADE,
	id_bn_object_type INTEGER NOT NULL,                -- ASHRAE 135 numbering; 8 is the Device object
	instance_nr INTEGER NOT NULL,                      -- 0 to 4194303; a negative one is replaced by the row key
	cov_enabled INTEGER NOT NULL DEFAULT 0,
	enabled INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX bn_device_object_device ON bn_device_object (id_bn_device);

2026-12-16 06:10:00
-- BACnet data types: the data-type table that property descriptions name by id_bn_datatype, and the
-- definition trees from which the markup writer names enumeration values, bits and the fields of
-- constructed types. Generated by scripts/gen-bn-datatypes.py from db/bn_datatypes.txt and the stack's
-- name files: edit those and run the script with --update, never this block.

-- Codes 0 to 12 are the application tags; constructed types, enumerations and bit strings from 1000 on.
CREATE TABLE bn_datatype (
	id_bn_datatype INTEGER NOT NULL PRIMARY KEY,
	name TEXT NOT NULL UNIQUE
);

-- A forest of definitions in depth-first order of id_bn_adm_definition: the node of a data type is its
-- own parent and carries id_bn_datatype; below it the fields of a constructed type (with context_tag),
-- or one group node whose children are the named values or bits of an enumeration or bit string (with
-- value). id_bn_adm_element_type is the CSML base type of the node. value and context_tag are numbers,
-- so that a range of them can be selected.
CREATE TABLE bn_adm_definition (
	id_bn_adm_definition INTEGER PRIMARY KEY AUTOINCREMENT,
	id_bn_adm_element_type INTEGER NOT NULL,
	name TEXT NOT NULL DEFAULT '',
	value NUMERIC,
	member_type_name TEXT,
	minimum TEXT,
	maximum TEXT,
	context_tag INTEGER,
	property_identifier TEXT,
	minimum_size TEXT,
	maximum_size TEXT,
	writable TEXT,
	description TEXT,
	parent INTEGER NOT NULL REFERENCES bn_adm_definition (id_bn_adm_definition),
	id_bn_datatype INTEGER REFERENCES bn_datatype (id_bn_datatype)
);
CREATE INDEX bn_adm_definition_parent ON bn_adm_definition (parent);
CREATE INDEX bn_adm_definition_datatype ON bn_adm_definition (id_bn_datatype);

INSERT INTO bn_datatype (id_bn_datatype, name) VALUES
	(0, 'Null'),
	(1, 'Boolean'),
	(2, 'Unsigned'),
	(3, 'Integer'),
	(4, 'Real'),
	(5, 'Double'),
	(6, 'OctetString'),
	(7, 'String'),
	(8, 'BitString'),
	(9, 'Enumerated'),
	(10, 'Date'),
	(11, 'Time'),
	(12, 'ObjectIdentifier'),
	(1000, 'any'),
	(1011, 'BACnetAddressBinding'),
	(1022, 'BACnetCOVSubscription'),
	(1026, 'BACnetDateTime'),
	(1028, 'BACnetDeviceObjectPropertyReference'),
	(1029, 'BACnetDeviceObjectReference'),
	(1053, 'BACnetLogMultipleRecord'),
	(1054, 'BACnetLogRecord'),
	(1060, 'BACnetObjectPropertyReference'),
	(1070, 'BACnetRecipient'),
	(1080, 'BACnetSpecialEvent'),
	(1083, 'ReadAccessResult'),
	(1084, 'ReadAccessSpecification'),
	(1089, 'BACnetDailySchedule'),
	(1090, 'BACnetPropertyIdentifier'),
	(1100, 'BACnetObjectType'),
	(1105, 'BACnetAddress'),
	(1106, 'BACnetPropertyReference'),
	(1129, 'BACnetPropertyValue'),
	(1136, 'Error'),
	(1200, 'BACnetAbortReason'),
	(1201, 'BACnetBackupState'),
	(1202, 'BACnetBinaryPV'),
	(1203, 'BACnetConfirmedServiceChoice'),
	(1204, 'BACnetDeviceStatus'),
	(1205, 'BACnetEngineeringUnits'),
	(1206, 'BACnetErrorClass'),
	(1207, 'BACnetErrorCode'),
	(1208, 'BACnetEventState'),
	(1209, 'BACnetEventTransitionBits'),
	(1210, 'BACnetLimitEnable'),
	(1211, 'BACnetLogStatus'),
	(1212, 'BACnetLoggingType'),
	(1213, 'BACnetNodeType'),
	(1214, 'BACnetNotifyType'),
	(1215, 'BACnetObjectTypesSupported'),
	(1216, 'BACnetPolarity'),
	(1217, 'BACnetProgramError'),
	(1218, 'BACnetProgramRequest'),
	(1219, 'BACnetProgramState'),
	(1220, 'BACnetReinitializedStateOfDevice'),
	(1221, 'BACnetRejectReason'),
	(1222, 'BACnetReliability'),
	(1223, 'BACnetRestartReason'),
	(1224, 'BACnetSegmentation'),
	(1225, 'BACnetServicesSupported'),
	(1226, 'BACnetStatusFlags'),
	(1227, 'BACnetUnconfirmedServiceChoice'),
	(1228, 'BACnetCommunicationEnableDisable'),
	(1300, 'BACnetTimeStamp'),
	(1301, 'BACnetDateRange'),
	(1302, 'BACnetCalendarEntry'),
	(1303, 'BACnetTimeValue'),
	(1304, 'BACnetDestination'),
	(1305, 'BACnetEventParameter'),
	(1306, 'BACnetFaultParameter'),
	(1307, 'BACnetSetpointReference'),
	(1308, 'BACnetPrescale'),
	(1309, 'BACnetScale'),
	(1310, 'BACnetAccumulatorRecord'),
	(1311, 'BACnetShedLevel'),
	(1312, 'BACnetVTSession'),
	(1313, 'BACnetActionCommand'),
	(1314, 'BACnetActionList'),
	(1315, 'BACnetEventLogRecord'),
	(1316, 'BACnetLightingCommand'),
	(1317, 'BACnetHostNPort'),
	(1318, 'BACnetClientCOV'),
	(1319, 'BACnetCOVMultipleSubscription'),
	(1320, 'BACnetObjectPropertyValue'),
	(1321, 'BACnetDeviceObjectPropertyValue'),
	(1322, 'BACnetNameValue'),
	(1323, 'BACnetValueSource'),
	(1324, 'BACnetAssignedAccessRights'),
	(1325, 'BACnetAccessRule'),
	(1326, 'BACnetCredentialAuthenticationFactor'),
	(1327, 'BACnetRouterEntry'),
	(1328, 'BACnetVMACEntry'),
	(1329, 'BACnetBDTEntry'),
	(1330, 'BACnetFDTEntry'),
	(1331, 'BACnetEventNotificationSubscription'),
	(1332, 'BACnetAuditLogRecord'),
	(1333, 'BACnetChannelValue'),
	(3513, 'BACnetTrendLogLastUploaded');

-- 1000 any
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1, 1, 1000, 26, 'any', NULL, NULL, NULL, NULL, NULL);

-- 1011 BACnetAddressBinding
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(2, 2, 1011, 22, 'BACnetAddressBinding', NULL, NULL, NULL, NULL, NULL),
	(3, 2, NULL, 12, 'device-identifier', NULL, NULL, NULL, NULL, NULL),
	(4, 2, NULL, 22, 'device-address', NULL, 'BACnetAddress', NULL, NULL, NULL);

-- 1022 BACnetCOVSubscription
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(5, 5, 1022, 22, 'BACnetCOVSubscription', NULL, NULL, NULL, NULL, NULL),
	(6, 5, NULL, 22, 'recipient', NULL, 'BACnetRecipientProcess', NULL, NULL, 0),
	(7, 6, NULL, 25, 'recipient', NULL, 'BACnetRecipient', NULL, NULL, 0),
	(8, 6, NULL, 2, 'process-identifier', NULL, NULL, NULL, NULL, 1),
	(9, 5, NULL, 22, 'monitored-property-reference', NULL, 'BACnetObjectPropertyReference', NULL, NULL, 1),
	(10, 5, NULL, 1, 'issue-confirmed-notifications', NULL, NULL, NULL, NULL, 2),
	(11, 5, NULL, 2, 'time-remaining', NULL, NULL, NULL, NULL, 3),
	(12, 5, NULL, 4, 'cov-increment', NULL, NULL, NULL, NULL, 4);

-- 1026 BACnetDateTime
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(13, 13, 1026, 22, 'BACnetDateTime', NULL, NULL, NULL, NULL, NULL),
	(14, 13, NULL, 10, 'date', NULL, NULL, NULL, NULL, NULL),
	(15, 13, NULL, 11, 'time', NULL, NULL, NULL, NULL, NULL);

-- 1028 BACnetDeviceObjectPropertyReference
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(16, 16, 1028, 22, 'BACnetDeviceObjectPropertyReference', NULL, NULL, NULL, NULL, NULL),
	(17, 16, NULL, 12, 'object-identifier', NULL, NULL, NULL, NULL, 0),
	(18, 16, NULL, 9, 'property-identifier', NULL, 'BACnetPropertyIdentifier', NULL, NULL, 1),
	(19, 16, NULL, 2, 'property-array-index', NULL, NULL, NULL, NULL, 2),
	(20, 16, NULL, 12, 'device-identifier', NULL, NULL, NULL, NULL, 3);

-- 1029 BACnetDeviceObjectReference
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(21, 21, 1029, 22, 'BACnetDeviceObjectReference', NULL, NULL, NULL, NULL, NULL),
	(22, 21, NULL, 12, 'device-identifier', NULL, NULL, NULL, NULL, 0),
	(23, 21, NULL, 12, 'object-identifier', NULL, NULL, NULL, NULL, 1);

-- 1053 BACnetLogMultipleRecord
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(24, 24, 1053, 22, 'BACnetLogMultipleRecord', NULL, NULL, NULL, NULL, NULL),
	(25, 24, NULL, 14, 'timestamp', NULL, 'BACnetDateTime', NULL, NULL, 0),
	(26, 24, NULL, 25, 'log-data', NULL, 'BACnetLogData', NULL, NULL, 1),
	(27, 26, NULL, 8, 'log-status', NULL, 'BACnetLogStatus', NULL, NULL, 0),
	(28, 26, NULL, 24, 'log-data', NULL, NULL, NULL, NULL, 1),
	(29, 28, NULL, 25, '', NULL, NULL, NULL, NULL, NULL),
	(30, 29, NULL, 1, 'boolean-value', NULL, NULL, NULL, NULL, 0),
	(31, 29, NULL, 4, 'real-value', NULL, NULL, NULL, NULL, 1),
	(32, 29, NULL, 9, 'enum-value', NULL, NULL, NULL, NULL, 2),
	(33, 29, NULL, 2, 'unsigned-value', NULL, NULL, NULL, NULL, 3),
	(34, 29, NULL, 3, 'signed-value', NULL, NULL, NULL, NULL, 4),
	(35, 29, NULL, 8, 'bitstring-value', NULL, NULL, NULL, NULL, 5),
	(36, 29, NULL, 0, 'null-value', NULL, NULL, NULL, NULL, 6),
	(37, 29, NULL, 22, 'failure', NULL, 'Error', NULL, NULL, 7),
	(38, 29, NULL, 26, 'any-value', NULL, NULL, NULL, NULL, 8),
	(39, 26, NULL, 4, 'time-change', NULL, NULL, NULL, NULL, 2);

-- 1054 BACnetLogRecord
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(40, 40, 1054, 22, 'BACnetLogRecord', NULL, NULL, NULL, NULL, NULL),
	(41, 40, NULL, 14, 'timestamp', NULL, 'BACnetDateTime', NULL, NULL, 0),
	(42, 40, NULL, 25, 'log-datum', NULL, NULL, NULL, NULL, 1),
	(43, 42, NULL, 8, 'log-status', NULL, 'BACnetLogStatus', NULL, NULL, 0),
	(44, 42, NULL, 1, 'boolean-value', NULL, NULL, NULL, NULL, 1),
	(45, 42, NULL, 4, 'real-value', NULL, NULL, NULL, NULL, 2),
	(46, 42, NULL, 9, 'enum-value', NULL, NULL, NULL, NULL, 3),
	(47, 42, NULL, 2, 'unsigned-value', NULL, NULL, NULL, NULL, 4),
	(48, 42, NULL, 3, 'signed-value', NULL, NULL, NULL, NULL, 5),
	(49, 42, NULL, 8, 'bitstring-value', NULL, NULL, NULL, NULL, 6),
	(50, 42, NULL, 0, 'null-value', NULL, NULL, NULL, NULL, 7),
	(51, 42, NULL, 22, 'failure', NULL, 'Error', NULL, NULL, 8),
	(52, 42, NULL, 4, 'time-change', NULL, NULL, NULL, NULL, 9),
	(53, 42, NULL, 26, 'any-value', NULL, NULL, NULL, NULL, 10),
	(54, 40, NULL, 8, 'status-flags', NULL, 'BACnetStatusFlags', NULL, NULL, 2);

-- 1060 BACnetObjectPropertyReference
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(55, 55, 1060, 22, 'BACnetObjectPropertyReference', NULL, NULL, NULL, NULL, NULL),
	(56, 55, NULL, 12, 'object-identifier', NULL, NULL, NULL, NULL, 0),
	(57, 55, NULL, 9, 'property-identifier', NULL, 'BACnetPropertyIdentifier', NULL, NULL, 1),
	(58, 55, NULL, 2, 'property-array-index', NULL, NULL, NULL, NULL, 2);

-- 1070 BACnetRecipient
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(59, 59, 1070, 25, 'BACnetRecipient', NULL, NULL, NULL, NULL, NULL),
	(60, 59, NULL, 12, 'device', NULL, NULL, NULL, NULL, 0),
	(61, 59, NULL, 22, 'address', NULL, 'BACnetAddress', NULL, NULL, 1);

-- 1080 BACnetSpecialEvent
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(62, 62, 1080, 22, 'BACnetSpecialEvent', NULL, NULL, NULL, NULL, NULL),
	(63, 62, NULL, 25, 'period', NULL, NULL, NULL, NULL, NULL),
	(64, 63, NULL, 25, 'calendar-entry', NULL, 'BACnetCalendarEntry', NULL, NULL, 0),
	(65, 63, NULL, 12, 'calendar-reference', NULL, NULL, NULL, NULL, 1),
	(66, 62, NULL, 24, 'list-of-time-values', NULL, 'BACnetTimeValue', NULL, NULL, 2),
	(67, 62, NULL, 2, 'event-priority', NULL, NULL, '1', '16', 3);

-- 1083 ReadAccessResult
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(68, 68, 1083, 22, 'ReadAccessResult', NULL, NULL, NULL, NULL, NULL),
	(69, 68, NULL, 12, 'object-identifier', NULL, NULL, NULL, NULL, 0),
	(70, 68, NULL, 24, 'list-of-results', NULL, NULL, NULL, NULL, 1),
	(71, 70, NULL, 22, '', NULL, NULL, NULL, NULL, NULL),
	(72, 71, NULL, 9, 'property-identifier', NULL, 'BACnetPropertyIdentifier', NULL, NULL, 2),
	(73, 71, NULL, 2, 'property-array-index', NULL, NULL, NULL, NULL, 3),
	(74, 71, NULL, 25, 'read-result', NULL, NULL, NULL, NULL, NULL),
	(75, 74, NULL, 26, 'property-value', NULL, NULL, NULL, NULL, 4),
	(76, 74, NULL, 22, 'property-access-error', NULL, 'Error', NULL, NULL, 5);

-- 1084 ReadAccessSpecification
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(77, 77, 1084, 22, 'ReadAccessSpecification', NULL, NULL, NULL, NULL, NULL),
	(78, 77, NULL, 12, 'object-identifier', NULL, NULL, NULL, NULL, 0),
	(79, 77, NULL, 24, 'list-of-property-references', NULL, 'BACnetPropertyReference', NULL, NULL, 1);

-- 1089 BACnetDailySchedule
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(80, 80, 1089, 22, 'BACnetDailySchedule', NULL, NULL, NULL, NULL, NULL),
	(81, 80, NULL, 24, 'day-schedule', NULL, 'BACnetTimeValue', NULL, NULL, 0);

-- 1090 BACnetPropertyIdentifier
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(82, 82, 1090, 9, 'BACnetPropertyIdentifier', NULL, NULL, NULL, NULL, NULL),
	(83, 82, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(84, 83, NULL, 2, 'acked-transitions', 0, NULL, NULL, NULL, NULL),
	(85, 83, NULL, 2, 'ack-required', 1, NULL, NULL, NULL, NULL),
	(86, 83, NULL, 2, 'action', 2, NULL, NULL, NULL, NULL),
	(87, 83, NULL, 2, 'action-text', 3, NULL, NULL, NULL, NULL),
	(88, 83, NULL, 2, 'active-text', 4, NULL, NULL, NULL, NULL),
	(89, 83, NULL, 2, 'active-vt-sessions', 5, NULL, NULL, NULL, NULL),
	(90, 83, NULL, 2, 'alarm-value', 6, NULL, NULL, NULL, NULL),
	(91, 83, NULL, 2, 'alarm-values', 7, NULL, NULL, NULL, NULL),
	(92, 83, NULL, 2, 'all', 8, NULL, NULL, NULL, NULL),
	(93, 83, NULL, 2, 'all-writes-successful', 9, NULL, NULL, NULL, NULL),
	(94, 83, NULL, 2, 'apdu-segment-timeout', 10, NULL, NULL, NULL, NULL),
	(95, 83, NULL, 2, 'apdu-timeout', 11, NULL, NULL, NULL, NULL),
	(96, 83, NULL, 2, 'application-software-version', 12, NULL, NULL, NULL, NULL),
	(97, 83, NULL, 2, 'archive', 13, NULL, NULL, NULL, NULL),
	(98, 83, NULL, 2, 'bias', 14, NULL, NULL, NULL, NULL),
	(99, 83, NULL, 2, 'change-of-state-count', 15, NULL, NULL, NULL, NULL),
	(100, 83, NULL, 2, 'change-of-state-time', 16, NULL, NULL, NULL, NULL),
	(101, 83, NULL, 2, 'notification-class', 17, NULL, NULL, NULL, NULL),
	(102, 83, NULL, 2, 'controlled-variable-reference', 19, NULL, NULL, NULL, NULL),
	(103, 83, NULL, 2, 'controlled-variable-units', 20, NULL, NULL, NULL, NULL),
	(104, 83, NULL, 2, 'controlled-variable-value', 21, NULL, NULL, NULL, NULL),
	(105, 83, NULL, 2, 'cov-increment', 22, NULL, NULL, NULL, NULL),
	(106, 83, NULL, 2, 'date-list', 23, NULL, NULL, NULL, NULL),
	(107, 83, NULL, 2, 'daylight-savings-status', 24, NULL, NULL, NULL, NULL),
	(108, 83, NULL, 2, 'deadband', 25, NULL, NULL, NULL, NULL),
	(109, 83, NULL, 2, 'derivative-constant', 26, NULL, NULL, NULL, NULL),
	(110, 83, NULL, 2, 'derivative-constant-units', 27, NULL, NULL, NULL, NULL),
	(111, 83, NULL, 2, 'description', 28, NULL, NULL, NULL, NULL),
	(112, 83, NULL, 2, 'description-of-halt', 29, NULL, NULL, NULL, NULL),
	(113, 83, NULL, 2, 'device-address-binding', 30, NULL, NULL, NULL, NULL),
	(114, 83, NULL, 2, 'device-type', 31, NULL, NULL, NULL, NULL),
	(115, 83, NULL, 2, 'effective-period', 32, NULL, NULL, NULL, NULL),
	(116, 83, NULL, 2, 'elapsed-active-time', 33, NULL, NULL, NULL, NULL),
	(117, 83, NULL, 2, 'error-limit', 34, NULL, NULL, NULL, NULL),
	(118, 83, NULL, 2, 'event-enable', 35, NULL, NULL, NULL, NULL),
	(119, 83, NULL, 2, 'event-state', 36, NULL, NULL, NULL, NULL),
	(120, 83, NULL, 2, 'event-type', 37, NULL, NULL, NULL, NULL),
	(121, 83, NULL, 2, 'exception-schedule', 38, NULL, NULL, NULL, NULL),
	(122, 83, NULL, 2, 'fault-values', 39, NULL, NULL, NULL, NULL),
	(123, 83, NULL, 2, 'feedback-value', 40, NULL, NULL, NULL, NULL),
	(124, 83, NULL, 2, 'file-access-method', 41, NULL, NULL, NULL, NULL),
	(125, 83, NULL, 2, 'file-size', 42, NULL, NULL, NULL, NULL),
	(126, 83, NULL, 2, 'file-type', 43, NULL, NULL, NULL, NULL),
	(127, 83, NULL, 2, 'firmware-revision', 44, NULL, NULL, NULL, NULL),
	(128, 83, NULL, 2, 'high-limit', 45, NULL, NULL, NULL, NULL),
	(129, 83, NULL, 2, 'inactive-text', 46, NULL, NULL, NULL, NULL),
	(130, 83, NULL, 2, 'in-process', 47, NULL, NULL, NULL, NULL),
	(131, 83, NULL, 2, 'instance-of', 48, NULL, NULL, NULL, NULL),
	(132, 83, NULL, 2, 'integral-constant', 49, NULL, NULL, NULL, NULL),
	(133, 83, NULL, 2, 'integral-constant-units', 50, NULL, NULL, NULL, NULL),
	(134, 83, NULL, 2, 'issue-confirmed-notifications', 51, NULL, NULL, NULL, NULL),
	(135, 83, NULL, 2, 'limit-enable', 52, NULL, NULL, NULL, NULL),
	(136, 83, NULL, 2, 'list-of-group-members', 53, NULL, NULL, NULL, NULL),
	(137, 83, NULL, 2, 'list-of-object-property-references', 54, NULL, NULL, NULL, NULL),
	(138, 83, NULL, 2, 'list-of-session-keys', 55, NULL, NULL, NULL, NULL),
	(139, 83, NULL, 2, 'local-date', 56, NULL, NULL, NULL, NULL),
	(140, 83, NULL, 2, 'local-time', 57, NULL, NULL, NULL, NULL),
	(141, 83, NULL, 2, 'location', 58, NULL, NULL, NULL, NULL),
	(142, 83, NULL, 2, 'low-limit', 59, NULL, NULL, NULL, NULL),
	(143, 83, NULL, 2, 'manipulated-variable-reference', 60, NULL, NULL, NULL, NULL),
	(144, 83, NULL, 2, 'maximum-output', 61, NULL, NULL, NULL, NULL),
	(145, 83, NULL, 2, 'max-apdu-length-accepted', 62, NULL, NULL, NULL, NULL),
	(146, 83, NULL, 2, 'max-info-frames', 63, NULL, NULL, NULL, NULL),
	(147, 83, NULL, 2, 'max-master', 64, NULL, NULL, NULL, NULL),
	(148, 83, NULL, 2, 'max-pres-value', 65, NULL, NULL, NULL, NULL),
	(149, 83, NULL, 2, 'minimum-off-time', 66, NULL, NULL, NULL, NULL),
	(150, 83, NULL, 2, 'minimum-on-time', 67, NULL, NULL, NULL, NULL),
	(151, 83, NULL, 2, 'minimum-output', 68, NULL, NULL, NULL, NULL),
	(152, 83, NULL, 2, 'min-pres-value', 69, NULL, NULL, NULL, NULL),
	(153, 83, NULL, 2, 'model-name', 70, NULL, NULL, NULL, NULL),
	(154, 83, NULL, 2, 'modification-date', 71, NULL, NULL, NULL, NULL),
	(155, 83, NULL, 2, 'notify-type', 72, NULL, NULL, NULL, NULL),
	(156, 83, NULL, 2, 'number-of-apdu-retries', 73, NULL, NULL, NULL, NULL),
	(157, 83, NULL, 2, 'number-of-states', 74, NULL, NULL, NULL, NULL),
	(158, 83, NULL, 2, 'object-identifier', 75, NULL, NULL, NULL, NULL),
	(159, 83, NULL, 2, 'object-list', 76, NULL, NULL, NULL, NULL),
	(160, 83, NULL, 2, 'object-name', 77, NULL, NULL, NULL, NULL),
	(161, 83, NULL, 2, 'object-property-reference', 78, NULL, NULL, NULL, NULL),
	(162, 83, NULL, 2, 'object-type', 79, NULL, NULL, NULL, NULL),
	(163, 83, NULL, 2, 'optional', 80, NULL, NULL, NULL, NULL),
	(164, 83, NULL, 2, 'out-of-service', 81, NULL, NULL, NULL, NULL),
	(165, 83, NULL, 2, 'output-units', 82, NULL, NULL, NULL, NULL),
	(166, 83, NULL, 2, 'event-parameters', 83, NULL, NULL, NULL, NULL),
	(167, 83, NULL, 2, 'polarity', 84, NULL, NULL, NULL, NULL),
	(168, 83, NULL, 2, 'present-value', 85, NULL, NULL, NULL, NULL),
	(169, 83, NULL, 2, 'priority', 86, NULL, NULL, NULL, NULL),
	(170, 83, NULL, 2, 'priority-array', 87, NULL, NULL, NULL, NULL),
	(171, 83, NULL, 2, 'priority-for-writing', 88, NULL, NULL, NULL, NULL),
	(172, 83, NULL, 2, 'process-identifier', 89, NULL, NULL, NULL, NULL),
	(173, 83, NULL, 2, 'program-change', 90, NULL, NULL, NULL, NULL),
	(174, 83, NULL, 2, 'program-location', 91, NULL, NULL, NULL, NULL),
	(175, 83, NULL, 2, 'program-state', 92, NULL, NULL, NULL, NULL),
	(176, 83, NULL, 2, 'proportional-constant', 93, NULL, NULL, NULL, NULL),
	(177, 83, NULL, 2, 'proportional-constant-units', 94, NULL, NULL, NULL, NULL),
	(178, 83, NULL, 2, 'protocol-conformance-class', 95, NULL, NULL, NULL, NULL),
	(179, 83, NULL, 2, 'protocol-object-types-supported', 96, NULL, NULL, NULL, NULL),
	(180, 83, NULL, 2, 'protocol-services-supported', 97, NULL, NULL, NULL, NULL),
	(181, 83, NULL, 2, 'protocol-version', 98, NULL, NULL, NULL, NULL),
	(182, 83, NULL, 2, 'read-only', 99, NULL, NULL, NULL, NULL),
	(183, 83, NULL, 2, 'reason-for-halt', 100, NULL, NULL, NULL, NULL),
	(184, 83, NULL, 2, 'recipient', 101, NULL, NULL, NULL, NULL),
	(185, 83, NULL, 2, 'recipient-list', 102, NULL, NULL, NULL, NULL),
	(186, 83, NULL, 2, 'reliability', 103, NULL, NULL, NULL, NULL),
	(187, 83, NULL, 2, 'relinquish-default', 104, NULL, NULL, NULL, NULL),
	(188, 83, NULL, 2, 'required', 105, NULL, NULL, NULL, NULL),
	(189, 83, NULL, 2, 'resolution', 106, NULL, NULL, NULL, NULL),
	(190, 83, NULL, 2, 'segmentation-supported', 107, NULL, NULL, NULL, NULL),
	(191, 83, NULL, 2, 'setpoint', 108, NULL, NULL, NULL, NULL),
	(192, 83, NULL, 2, 'setpoint-reference', 109, NULL, NULL, NULL, NULL),
	(193, 83, NULL, 2, 'state-text', 110, NULL, NULL, NULL, NULL),
	(194, 83, NULL, 2, 'status-flags', 111, NULL, NULL, NULL, NULL),
	(195, 83, NULL, 2, 'system-status', 112, NULL, NULL, NULL, NULL),
	(196, 83, NULL, 2, 'time-delay', 113, NULL, NULL, NULL, NULL),
	(197, 83, NULL, 2, 'time-of-active-time-reset', 114, NULL, NULL, NULL, NULL),
	(198, 83, NULL, 2, 'time-of-state-count-reset', 115, NULL, NULL, NULL, NULL),
	(199, 83, NULL, 2, 'time-synchronization-recipients', 116, NULL, NULL, NULL, NULL),
	(200, 83, NULL, 2, 'units', 117, NULL, NULL, NULL, NULL),
	(201, 83, NULL, 2, 'update-interval', 118, NULL, NULL, NULL, NULL),
	(202, 83, NULL, 2, 'utc-offset', 119, NULL, NULL, NULL, NULL),
	(203, 83, NULL, 2, 'vendor-identifier', 120, NULL, NULL, NULL, NULL),
	(204, 83, NULL, 2, 'vendor-name', 121, NULL, NULL, NULL, NULL),
	(205, 83, NULL, 2, 'vt-classes-supported', 122, NULL, NULL, NULL, NULL),
	(206, 83, NULL, 2, 'weekly-schedule', 123, NULL, NULL, NULL, NULL),
	(207, 83, NULL, 2, 'attempted-samples', 124, NULL, NULL, NULL, NULL),
	(208, 83, NULL, 2, 'average-value', 125, NULL, NULL, NULL, NULL),
	(209, 83, NULL, 2, 'buffer-size', 126, NULL, NULL, NULL, NULL),
	(210, 83, NULL, 2, 'client-cov-increment', 127, NULL, NULL, NULL, NULL),
	(211, 83, NULL, 2, 'cov-resubscription-interval', 128, NULL, NULL, NULL, NULL),
	(212, 83, NULL, 2, 'current-notify-time', 129, NULL, NULL, NULL, NULL),
	(213, 83, NULL, 2, 'event-time-stamps', 130, NULL, NULL, NULL, NULL),
	(214, 83, NULL, 2, 'log-buffer', 131, NULL, NULL, NULL, NULL),
	(215, 83, NULL, 2, 'log-device-object-property', 132, NULL, NULL, NULL, NULL),
	(216, 83, NULL, 2, 'enable', 133, NULL, NULL, NULL, NULL),
	(217, 83, NULL, 2, 'log-interval', 134, NULL, NULL, NULL, NULL),
	(218, 83, NULL, 2, 'maximum-value', 135, NULL, NULL, NULL, NULL),
	(219, 83, NULL, 2, 'minimum-value', 136, NULL, NULL, NULL, NULL),
	(220, 83, NULL, 2, 'notification-threshold', 137, NULL, NULL, NULL, NULL),
	(221, 83, NULL, 2, 'previous-notify-time', 138, NULL, NULL, NULL, NULL),
	(222, 83, NULL, 2, 'protocol-revision', 139, NULL, NULL, NULL, NULL),
	(223, 83, NULL, 2, 'records-since-notification', 140, NULL, NULL, NULL, NULL),
	(224, 83, NULL, 2, 'record-count', 141, NULL, NULL, NULL, NULL),
	(225, 83, NULL, 2, 'start-time', 142, NULL, NULL, NULL, NULL),
	(226, 83, NULL, 2, 'stop-time', 143, NULL, NULL, NULL, NULL),
	(227, 83, NULL, 2, 'stop-when-full', 144, NULL, NULL, NULL, NULL),
	(228, 83, NULL, 2, 'total-record-count', 145, NULL, NULL, NULL, NULL),
	(229, 83, NULL, 2, 'valid-samples', 146, NULL, NULL, NULL, NULL),
	(230, 83, NULL, 2, 'window-interval', 147, NULL, NULL, NULL, NULL),
	(231, 83, NULL, 2, 'window-samples', 148, NULL, NULL, NULL, NULL),
	(232, 83, NULL, 2, 'maximum-value-timestamp', 149, NULL, NULL, NULL, NULL),
	(233, 83, NULL, 2, 'minimum-value-timestamp', 150, NULL, NULL, NULL, NULL),
	(234, 83, NULL, 2, 'variance-value', 151, NULL, NULL, NULL, NULL),
	(235, 83, NULL, 2, 'active-cov-subscriptions', 152, NULL, NULL, NULL, NULL),
	(236, 83, NULL, 2, 'backup-failure-timeout', 153, NULL, NULL, NULL, NULL),
	(237, 83, NULL, 2, 'configuration-files', 154, NULL, NULL, NULL, NULL),
	(238, 83, NULL, 2, 'database-revision', 155, NULL, NULL, NULL, NULL),
	(239, 83, NULL, 2, 'direct-reading', 156, NULL, NULL, NULL, NULL),
	(240, 83, NULL, 2, 'last-restore-time', 157, NULL, NULL, NULL, NULL),
	(241, 83, NULL, 2, 'maintenance-required', 158, NULL, NULL, NULL, NULL),
	(242, 83, NULL, 2, 'member-of', 159, NULL, NULL, NULL, NULL),
	(243, 83, NULL, 2, 'mode', 160, NULL, NULL, NULL, NULL),
	(244, 83, NULL, 2, 'operation-expected', 161, NULL, NULL, NULL, NULL),
	(245, 83, NULL, 2, 'setting', 162, NULL, NULL, NULL, NULL),
	(246, 83, NULL, 2, 'silenced', 163, NULL, NULL, NULL, NULL),
	(247, 83, NULL, 2, 'tracking-value', 164, NULL, NULL, NULL, NULL),
	(248, 83, NULL, 2, 'zone-members', 165, NULL, NULL, NULL, NULL),
	(249, 83, NULL, 2, 'life-safety-alarm-values', 166, NULL, NULL, NULL, NULL),
	(250, 83, NULL, 2, 'max-segments-accepted', 167, NULL, NULL, NULL, NULL),
	(251, 83, NULL, 2, 'profile-name', 168, NULL, NULL, NULL, NULL),
	(252, 83, NULL, 2, 'auto-slave-discovery', 169, NULL, NULL, NULL, NULL),
	(253, 83, NULL, 2, 'manual-slave-address-binding', 170, NULL, NULL, NULL, NULL),
	(254, 83, NULL, 2, 'slave-address-binding', 171, NULL, NULL, NULL, NULL),
	(255, 83, NULL, 2, 'slave-proxy-enable', 172, NULL, NULL, NULL, NULL),
	(256, 83, NULL, 2, 'last-notify-record', 173, NULL, NULL, NULL, NULL),
	(257, 83, NULL, 2, 'schedule-default', 174, NULL, NULL, NULL, NULL),
	(258, 83, NULL, 2, 'accepted-modes', 175, NULL, NULL, NULL, NULL),
	(259, 83, NULL, 2, 'adjust-value', 176, NULL, NULL, NULL, NULL),
	(260, 83, NULL, 2, 'count', 177, NULL, NULL, NULL, NULL),
	(261, 83, NULL, 2, 'count-before-change', 178, NULL, NULL, NULL, NULL),
	(262, 83, NULL, 2, 'count-change-time', 179, NULL, NULL, NULL, NULL),
	(263, 83, NULL, 2, 'cov-period', 180, NULL, NULL, NULL, NULL),
	(264, 83, NULL, 2, 'input-reference', 181, NULL, NULL, NULL, NULL),
	(265, 83, NULL, 2, 'limit-monitoring-interval', 182, NULL, NULL, NULL, NULL),
	(266, 83, NULL, 2, 'logging-object', 183, NULL, NULL, NULL, NULL),
	(267, 83, NULL, 2, 'logging-record', 184, NULL, NULL, NULL, NULL),
	(268, 83, NULL, 2, 'prescale', 185, NULL, NULL, NULL, NULL),
	(269, 83, NULL, 2, 'pulse-rate', 186, NULL, NULL, NULL, NULL),
	(270, 83, NULL, 2, 'scale', 187, NULL, NULL, NULL, NULL),
	(271, 83, NULL, 2, 'scale-factor', 188, NULL, NULL, NULL, NULL),
	(272, 83, NULL, 2, 'update-time', 189, NULL, NULL, NULL, NULL),
	(273, 83, NULL, 2, 'value-before-change', 190, NULL, NULL, NULL, NULL),
	(274, 83, NULL, 2, 'value-set', 191, NULL, NULL, NULL, NULL),
	(275, 83, NULL, 2, 'value-change-time', 192, NULL, NULL, NULL, NULL),
	(276, 83, NULL, 2, 'align-intervals', 193, NULL, NULL, NULL, NULL),
	(277, 83, NULL, 2, 'interval-offset', 195, NULL, NULL, NULL, NULL),
	(278, 83, NULL, 2, 'last-restart-reason', 196, NULL, NULL, NULL, NULL),
	(279, 83, NULL, 2, 'logging-type', 197, NULL, NULL, NULL, NULL),
	(280, 83, NULL, 2, 'restart-notification-recipients', 202, NULL, NULL, NULL, NULL),
	(281, 83, NULL, 2, 'time-of-device-restart', 203, NULL, NULL, NULL, NULL),
	(282, 83, NULL, 2, 'time-synchronization-interval', 204, NULL, NULL, NULL, NULL),
	(283, 83, NULL, 2, 'trigger', 205, NULL, NULL, NULL, NULL),
	(284, 83, NULL, 2, 'utc-time-synchronization-recipients', 206, NULL, NULL, NULL, NULL),
	(285, 83, NULL, 2, 'node-subtype', 207, NULL, NULL, NULL, NULL),
	(286, 83, NULL, 2, 'node-type', 208, NULL, NULL, NULL, NULL),
	(287, 83, NULL, 2, 'structured-object-list', 209, NULL, NULL, NULL, NULL),
	(288, 83, NULL, 2, 'subordinate-annotations', 210, NULL, NULL, NULL, NULL),
	(289, 83, NULL, 2, 'subordinate-list', 211, NULL, NULL, NULL, NULL),
	(290, 83, NULL, 2, 'actual-shed-level', 212, NULL, NULL, NULL, NULL),
	(291, 83, NULL, 2, 'duty-window', 213, NULL, NULL, NULL, NULL),
	(292, 83, NULL, 2, 'expected-shed-level', 214, NULL, NULL, NULL, NULL),
	(293, 83, NULL, 2, 'full-duty-baseline', 215, NULL, NULL, NULL, NULL),
	(294, 83, NULL, 2, 'requested-shed-level', 218, NULL, NULL, NULL, NULL),
	(295, 83, NULL, 2, 'shed-duration', 219, NULL, NULL, NULL, NULL),
	(296, 83, NULL, 2, 'shed-level-descriptions', 220, NULL, NULL, NULL, NULL),
	(297, 83, NULL, 2, 'shed-levels', 221, NULL, NULL, NULL, NULL),
	(298, 83, NULL, 2, 'state-description', 222, NULL, NULL, NULL, NULL),
	(299, 83, NULL, 2, 'door-alarm-state', 226, NULL, NULL, NULL, NULL),
	(300, 83, NULL, 2, 'door-extended-pulse-time', 227, NULL, NULL, NULL, NULL),
	(301, 83, NULL, 2, 'door-members', 228, NULL, NULL, NULL, NULL),
	(302, 83, NULL, 2, 'door-open-too-long-time', 229, NULL, NULL, NULL, NULL),
	(303, 83, NULL, 2, 'door-pulse-time', 230, NULL, NULL, NULL, NULL),
	(304, 83, NULL, 2, 'door-status', 231, NULL, NULL, NULL, NULL),
	(305, 83, NULL, 2, 'door-unlock-delay-time', 232, NULL, NULL, NULL, NULL),
	(306, 83, NULL, 2, 'lock-status', 233, NULL, NULL, NULL, NULL),
	(307, 83, NULL, 2, 'masked-alarm-values', 234, NULL, NULL, NULL, NULL),
	(308, 83, NULL, 2, 'secured-status', 235, NULL, NULL, NULL, NULL),
	(309, 83, NULL, 2, 'absentee-limit', 244, NULL, NULL, NULL, NULL),
	(310, 83, NULL, 2, 'access-alarm-events', 245, NULL, NULL, NULL, NULL),
	(311, 83, NULL, 2, 'access-doors', 246, NULL, NULL, NULL, NULL),
	(312, 83, NULL, 2, 'access-event', 247, NULL, NULL, NULL, NULL),
	(313, 83, NULL, 2, 'access-event-authentication-factor', 248, NULL, NULL, NULL, NULL),
	(314, 83, NULL, 2, 'access-event-credential', 249, NULL, NULL, NULL, NULL),
	(315, 83, NULL, 2, 'access-event-time', 250, NULL, NULL, NULL, NULL),
	(316, 83, NULL, 2, 'access-transaction-events', 251, NULL, NULL, NULL, NULL),
	(317, 83, NULL, 2, 'accompaniment', 252, NULL, NULL, NULL, NULL),
	(318, 83, NULL, 2, 'accompaniment-time', 253, NULL, NULL, NULL, NULL),
	(319, 83, NULL, 2, 'activation-time', 254, NULL, NULL, NULL, NULL),
	(320, 83, NULL, 2, 'active-authentication-policy', 255, NULL, NULL, NULL, NULL),
	(321, 83, NULL, 2, 'assigned-access-rights', 256, NULL, NULL, NULL, NULL),
	(322, 83, NULL, 2, 'authentication-factors', 257, NULL, NULL, NULL, NULL),
	(323, 83, NULL, 2, 'authentication-policy-list', 258, NULL, NULL, NULL, NULL),
	(324, 83, NULL, 2, 'authentication-policy-names', 259, NULL, NULL, NULL, NULL),
	(325, 83, NULL, 2, 'authentication-status', 260, NULL, NULL, NULL, NULL),
	(326, 83, NULL, 2, 'authorization-mode', 261, NULL, NULL, NULL, NULL),
	(327, 83, NULL, 2, 'belongs-to', 262, NULL, NULL, NULL, NULL),
	(328, 83, NULL, 2, 'credential-disable', 263, NULL, NULL, NULL, NULL),
	(329, 83, NULL, 2, 'credential-status', 264, NULL, NULL, NULL, NULL),
	(330, 83, NULL, 2, 'credentials', 265, NULL, NULL, NULL, NULL),
	(331, 83, NULL, 2, 'credentials-in-zone', 266, NULL, NULL, NULL, NULL),
	(332, 83, NULL, 2, 'days-remaining', 267, NULL, NULL, NULL, NULL),
	(333, 83, NULL, 2, 'entry-points', 268, NULL, NULL, NULL, NULL),
	(334, 83, NULL, 2, 'exit-points', 269, NULL, NULL, NULL, NULL),
	(335, 83, NULL, 2, 'expiration-time', 270, NULL, NULL, NULL, NULL),
	(336, 83, NULL, 2, 'extended-time-enable', 271, NULL, NULL, NULL, NULL),
	(337, 83, NULL, 2, 'failed-attempt-events', 272, NULL, NULL, NULL, NULL),
	(338, 83, NULL, 2, 'failed-attempts', 273, NULL, NULL, NULL, NULL),
	(339, 83, NULL, 2, 'failed-attempts-time', 274, NULL, NULL, NULL, NULL),
	(340, 83, NULL, 2, 'last-access-event', 275, NULL, NULL, NULL, NULL),
	(341, 83, NULL, 2, 'last-access-point', 276, NULL, NULL, NULL, NULL),
	(342, 83, NULL, 2, 'last-credential-added', 277, NULL, NULL, NULL, NULL),
	(343, 83, NULL, 2, 'last-credential-added-time', 278, NULL, NULL, NULL, NULL),
	(344, 83, NULL, 2, 'last-credential-removed', 279, NULL, NULL, NULL, NULL),
	(345, 83, NULL, 2, 'last-credential-removed-time', 280, NULL, NULL, NULL, NULL),
	(346, 83, NULL, 2, 'last-use-time', 281, NULL, NULL, NULL, NULL),
	(347, 83, NULL, 2, 'lockout', 282, NULL, NULL, NULL, NULL),
	(348, 83, NULL, 2, 'lockout-relinquish-time', 283, NULL, NULL, NULL, NULL),
	(349, 83, NULL, 2, 'master-exemption', 284, NULL, NULL, NULL, NULL),
	(350, 83, NULL, 2, 'max-failed-attempts', 285, NULL, NULL, NULL, NULL),
	(351, 83, NULL, 2, 'members', 286, NULL, NULL, NULL, NULL),
	(352, 83, NULL, 2, 'muster-point', 287, NULL, NULL, NULL, NULL),
	(353, 83, NULL, 2, 'negative-access-rules', 288, NULL, NULL, NULL, NULL),
	(354, 83, NULL, 2, 'number-of-authentication-policies', 289, NULL, NULL, NULL, NULL),
	(355, 83, NULL, 2, 'occupancy-count', 290, NULL, NULL, NULL, NULL),
	(356, 83, NULL, 2, 'occupancy-count-adjust', 291, NULL, NULL, NULL, NULL),
	(357, 83, NULL, 2, 'occupancy-count-enable', 292, NULL, NULL, NULL, NULL),
	(358, 83, NULL, 2, 'occupancy-exemption', 293, NULL, NULL, NULL, NULL),
	(359, 83, NULL, 2, 'occupancy-lower-limit', 294, NULL, NULL, NULL, NULL),
	(360, 83, NULL, 2, 'occupancy-lower-limit-enforced', 295, NULL, NULL, NULL, NULL),
	(361, 83, NULL, 2, 'occupancy-state', 296, NULL, NULL, NULL, NULL),
	(362, 83, NULL, 2, 'occupancy-upper-limit', 297, NULL, NULL, NULL, NULL),
	(363, 83, NULL, 2, 'occupancy-upper-limit-enforced', 298, NULL, NULL, NULL, NULL),
	(364, 83, NULL, 2, 'passback-exemption', 299, NULL, NULL, NULL, NULL),
	(365, 83, NULL, 2, 'passback-mode', 300, NULL, NULL, NULL, NULL),
	(366, 83, NULL, 2, 'passback-timeout', 301, NULL, NULL, NULL, NULL),
	(367, 83, NULL, 2, 'positive-access-rules', 302, NULL, NULL, NULL, NULL),
	(368, 83, NULL, 2, 'reason-for-disable', 303, NULL, NULL, NULL, NULL),
	(369, 83, NULL, 2, 'supported-formats', 304, NULL, NULL, NULL, NULL),
	(370, 83, NULL, 2, 'supported-format-classes', 305, NULL, NULL, NULL, NULL),
	(371, 83, NULL, 2, 'threat-authority', 306, NULL, NULL, NULL, NULL),
	(372, 83, NULL, 2, 'threat-level', 307, NULL, NULL, NULL, NULL),
	(373, 83, NULL, 2, 'trace-flag', 308, NULL, NULL, NULL, NULL),
	(374, 83, NULL, 2, 'transaction-notification-class', 309, NULL, NULL, NULL, NULL),
	(375, 83, NULL, 2, 'user-external-identifier', 310, NULL, NULL, NULL, NULL),
	(376, 83, NULL, 2, 'user-information-reference', 311, NULL, NULL, NULL, NULL),
	(377, 83, NULL, 2, 'user-name', 317, NULL, NULL, NULL, NULL),
	(378, 83, NULL, 2, 'user-type', 318, NULL, NULL, NULL, NULL),
	(379, 83, NULL, 2, 'uses-remaining', 319, NULL, NULL, NULL, NULL),
	(380, 83, NULL, 2, 'zone-from', 320, NULL, NULL, NULL, NULL),
	(381, 83, NULL, 2, 'zone-to', 321, NULL, NULL, NULL, NULL),
	(382, 83, NULL, 2, 'access-event-tag', 322, NULL, NULL, NULL, NULL),
	(383, 83, NULL, 2, 'global-identifier', 323, NULL, NULL, NULL, NULL),
	(384, 83, NULL, 2, 'verification-time', 326, NULL, NULL, NULL, NULL),
	(385, 83, NULL, 2, 'base-device-security-policy', 327, NULL, NULL, NULL, NULL),
	(386, 83, NULL, 2, 'distribution-key-revision', 328, NULL, NULL, NULL, NULL),
	(387, 83, NULL, 2, 'do-not-hide', 329, NULL, NULL, NULL, NULL),
	(388, 83, NULL, 2, 'key-sets', 330, NULL, NULL, NULL, NULL),
	(389, 83, NULL, 2, 'last-key-server', 331, NULL, NULL, NULL, NULL),
	(390, 83, NULL, 2, 'network-access-security-policies', 332, NULL, NULL, NULL, NULL),
	(391, 83, NULL, 2, 'packet-reorder-time', 333, NULL, NULL, NULL, NULL),
	(392, 83, NULL, 2, 'security-pdu-timeout', 334, NULL, NULL, NULL, NULL),
	(393, 83, NULL, 2, 'security-time-window', 335, NULL, NULL, NULL, NULL),
	(394, 83, NULL, 2, 'supported-security-algorithms', 336, NULL, NULL, NULL, NULL),
	(395, 83, NULL, 2, 'update-key-set-timeout', 337, NULL, NULL, NULL, NULL),
	(396, 83, NULL, 2, 'backup-and-restore-state', 338, NULL, NULL, NULL, NULL),
	(397, 83, NULL, 2, 'backup-preparation-time', 339, NULL, NULL, NULL, NULL),
	(398, 83, NULL, 2, 'restore-completion-time', 340, NULL, NULL, NULL, NULL),
	(399, 83, NULL, 2, 'restore-preparation-time', 341, NULL, NULL, NULL, NULL),
	(400, 83, NULL, 2, 'bit-mask', 342, NULL, NULL, NULL, NULL),
	(401, 83, NULL, 2, 'bit-text', 343, NULL, NULL, NULL, NULL),
	(402, 83, NULL, 2, 'is-utc', 344, NULL, NULL, NULL, NULL),
	(403, 83, NULL, 2, 'group-members', 345, NULL, NULL, NULL, NULL),
	(404, 83, NULL, 2, 'group-member-names', 346, NULL, NULL, NULL, NULL),
	(405, 83, NULL, 2, 'member-status-flags', 347, NULL, NULL, NULL, NULL),
	(406, 83, NULL, 2, 'requested-update-interval', 348, NULL, NULL, NULL, NULL),
	(407, 83, NULL, 2, 'covu-period', 349, NULL, NULL, NULL, NULL),
	(408, 83, NULL, 2, 'covu-recipients', 350, NULL, NULL, NULL, NULL),
	(409, 83, NULL, 2, 'event-message-texts', 351, NULL, NULL, NULL, NULL),
	(410, 83, NULL, 2, 'event-message-texts-config', 352, NULL, NULL, NULL, NULL),
	(411, 83, NULL, 2, 'event-detection-enable', 353, NULL, NULL, NULL, NULL),
	(412, 83, NULL, 2, 'event-algorithm-inhibit', 354, NULL, NULL, NULL, NULL),
	(413, 83, NULL, 2, 'event-algorithm-inhibit-ref', 355, NULL, NULL, NULL, NULL),
	(414, 83, NULL, 2, 'time-delay-normal', 356, NULL, NULL, NULL, NULL),
	(415, 83, NULL, 2, 'reliability-evaluation-inhibit', 357, NULL, NULL, NULL, NULL),
	(416, 83, NULL, 2, 'fault-parameters', 358, NULL, NULL, NULL, NULL),
	(417, 83, NULL, 2, 'fault-type', 359, NULL, NULL, NULL, NULL),
	(418, 83, NULL, 2, 'local-forwarding-only', 360, NULL, NULL, NULL, NULL),
	(419, 83, NULL, 2, 'process-identifier-filter', 361, NULL, NULL, NULL, NULL),
	(420, 83, NULL, 2, 'subscribed-recipients', 362, NULL, NULL, NULL, NULL),
	(421, 83, NULL, 2, 'port-filter', 363, NULL, NULL, NULL, NULL),
	(422, 83, NULL, 2, 'authorization-exemptions', 364, NULL, NULL, NULL, NULL),
	(423, 83, NULL, 2, 'allow-group-delay-inhibit', 365, NULL, NULL, NULL, NULL),
	(424, 83, NULL, 2, 'channel-number', 366, NULL, NULL, NULL, NULL),
	(425, 83, NULL, 2, 'control-groups', 367, NULL, NULL, NULL, NULL),
	(426, 83, NULL, 2, 'execution-delay', 368, NULL, NULL, NULL, NULL),
	(427, 83, NULL, 2, 'last-priority', 369, NULL, NULL, NULL, NULL),
	(428, 83, NULL, 2, 'write-status', 370, NULL, NULL, NULL, NULL),
	(429, 83, NULL, 2, 'property-list', 371, NULL, NULL, NULL, NULL),
	(430, 83, NULL, 2, 'serial-number', 372, NULL, NULL, NULL, NULL),
	(431, 83, NULL, 2, 'blink-warn-enable', 373, NULL, NULL, NULL, NULL),
	(432, 83, NULL, 2, 'default-fade-time', 374, NULL, NULL, NULL, NULL),
	(433, 83, NULL, 2, 'default-ramp-rate', 375, NULL, NULL, NULL, NULL),
	(434, 83, NULL, 2, 'default-step-increment', 376, NULL, NULL, NULL, NULL),
	(435, 83, NULL, 2, 'egress-time', 377, NULL, NULL, NULL, NULL),
	(436, 83, NULL, 2, 'in-progress', 378, NULL, NULL, NULL, NULL),
	(437, 83, NULL, 2, 'instantaneous-power', 379, NULL, NULL, NULL, NULL),
	(438, 83, NULL, 2, 'lighting-command', 380, NULL, NULL, NULL, NULL),
	(439, 83, NULL, 2, 'lighting-command-default-priority', 381, NULL, NULL, NULL, NULL),
	(440, 83, NULL, 2, 'max-actual-value', 382, NULL, NULL, NULL, NULL),
	(441, 83, NULL, 2, 'min-actual-value', 383, NULL, NULL, NULL, NULL),
	(442, 83, NULL, 2, 'power', 384, NULL, NULL, NULL, NULL),
	(443, 83, NULL, 2, 'transition', 385, NULL, NULL, NULL, NULL),
	(444, 83, NULL, 2, 'egress-active', 386, NULL, NULL, NULL, NULL),
	(445, 83, NULL, 2, 'interface-value', 387, NULL, NULL, NULL, NULL),
	(446, 83, NULL, 2, 'fault-high-limit', 388, NULL, NULL, NULL, NULL),
	(447, 83, NULL, 2, 'fault-low-limit', 389, NULL, NULL, NULL, NULL),
	(448, 83, NULL, 2, 'low-diff-limit', 390, NULL, NULL, NULL, NULL),
	(449, 83, NULL, 2, 'strike-count', 391, NULL, NULL, NULL, NULL),
	(450, 83, NULL, 2, 'time-of-strike-count-reset', 392, NULL, NULL, NULL, NULL),
	(451, 83, NULL, 2, 'default-timeout', 393, NULL, NULL, NULL, NULL),
	(452, 83, NULL, 2, 'initial-timeout', 394, NULL, NULL, NULL, NULL),
	(453, 83, NULL, 2, 'last-state-change', 395, NULL, NULL, NULL, NULL),
	(454, 83, NULL, 2, 'state-change-values', 396, NULL, NULL, NULL, NULL),
	(455, 83, NULL, 2, 'timer-running', 397, NULL, NULL, NULL, NULL),
	(456, 83, NULL, 2, 'timer-state', 398, NULL, NULL, NULL, NULL),
	(457, 83, NULL, 2, 'apdu-length', 399, NULL, NULL, NULL, NULL),
	(458, 83, NULL, 2, 'ip-address', 400, NULL, NULL, NULL, NULL),
	(459, 83, NULL, 2, 'ip-default-gateway', 401, NULL, NULL, NULL, NULL),
	(460, 83, NULL, 2, 'ip-dhcp-enable', 402, NULL, NULL, NULL, NULL),
	(461, 83, NULL, 2, 'ip-dhcp-lease-time', 403, NULL, NULL, NULL, NULL),
	(462, 83, NULL, 2, 'ip-dhcp-lease-time-remaining', 404, NULL, NULL, NULL, NULL),
	(463, 83, NULL, 2, 'ip-dhcp-server', 405, NULL, NULL, NULL, NULL),
	(464, 83, NULL, 2, 'ip-dns-server', 406, NULL, NULL, NULL, NULL),
	(465, 83, NULL, 2, 'bacnet-ip-global-address', 407, NULL, NULL, NULL, NULL),
	(466, 83, NULL, 2, 'bacnet-ip-mode', 408, NULL, NULL, NULL, NULL),
	(467, 83, NULL, 2, 'bacnet-ip-multicast-address', 409, NULL, NULL, NULL, NULL),
	(468, 83, NULL, 2, 'bacnet-ip-nat-traversal', 410, NULL, NULL, NULL, NULL),
	(469, 83, NULL, 2, 'ip-subnet-mask', 411, NULL, NULL, NULL, NULL),
	(470, 83, NULL, 2, 'bacnet-ip-udp-port', 412, NULL, NULL, NULL, NULL),
	(471, 83, NULL, 2, 'bbmd-accept-fd-registrations', 413, NULL, NULL, NULL, NULL),
	(472, 83, NULL, 2, 'bbmd-broadcast-distribution-table', 414, NULL, NULL, NULL, NULL),
	(473, 83, NULL, 2, 'bbmd-foreign-device-table', 415, NULL, NULL, NULL, NULL),
	(474, 83, NULL, 2, 'changes-pending', 416, NULL, NULL, NULL, NULL),
	(475, 83, NULL, 2, 'command', 417, NULL, NULL, NULL, NULL),
	(476, 83, NULL, 2, 'fd-bbmd-address', 418, NULL, NULL, NULL, NULL),
	(477, 83, NULL, 2, 'fd-subscription-lifetime', 419, NULL, NULL, NULL, NULL),
	(478, 83, NULL, 2, 'link-speed', 420, NULL, NULL, NULL, NULL),
	(479, 83, NULL, 2, 'link-speeds', 421, NULL, NULL, NULL, NULL),
	(480, 83, NULL, 2, 'link-speed-autonegotiate', 422, NULL, NULL, NULL, NULL),
	(481, 83, NULL, 2, 'mac-address', 423, NULL, NULL, NULL, NULL),
	(482, 83, NULL, 2, 'network-interface-name', 424, NULL, NULL, NULL, NULL),
	(483, 83, NULL, 2, 'network-number', 425, NULL, NULL, NULL, NULL),
	(484, 83, NULL, 2, 'network-number-quality', 426, NULL, NULL, NULL, NULL),
	(485, 83, NULL, 2, 'network-type', 427, NULL, NULL, NULL, NULL),
	(486, 83, NULL, 2, 'routing-table', 428, NULL, NULL, NULL, NULL),
	(487, 83, NULL, 2, 'virtual-mac-address-table', 429, NULL, NULL, NULL, NULL),
	(488, 83, NULL, 2, 'command-time-array', 430, NULL, NULL, NULL, NULL),
	(489, 83, NULL, 2, 'current-command-priority', 431, NULL, NULL, NULL, NULL),
	(490, 83, NULL, 2, 'last-command-time', 432, NULL, NULL, NULL, NULL),
	(491, 83, NULL, 2, 'value-source', 433, NULL, NULL, NULL, NULL),
	(492, 83, NULL, 2, 'value-source-array', 434, NULL, NULL, NULL, NULL),
	(493, 83, NULL, 2, 'bacnet-ipv6-mode', 435, NULL, NULL, NULL, NULL),
	(494, 83, NULL, 2, 'ipv6-address', 436, NULL, NULL, NULL, NULL),
	(495, 83, NULL, 2, 'ipv6-prefix-length', 437, NULL, NULL, NULL, NULL),
	(496, 83, NULL, 2, 'bacnet-ipv6-udp-port', 438, NULL, NULL, NULL, NULL),
	(497, 83, NULL, 2, 'ipv6-default-gateway', 439, NULL, NULL, NULL, NULL),
	(498, 83, NULL, 2, 'bacnet-ipv6-multicast-address', 440, NULL, NULL, NULL, NULL),
	(499, 83, NULL, 2, 'ipv6-dns-server', 441, NULL, NULL, NULL, NULL),
	(500, 83, NULL, 2, 'ipv6-auto-addressing-enable', 442, NULL, NULL, NULL, NULL),
	(501, 83, NULL, 2, 'ipv6-dhcp-lease-time', 443, NULL, NULL, NULL, NULL),
	(502, 83, NULL, 2, 'ipv6-dhcp-lease-time-remaining', 444, NULL, NULL, NULL, NULL),
	(503, 83, NULL, 2, 'ipv6-dhcp-server', 445, NULL, NULL, NULL, NULL),
	(504, 83, NULL, 2, 'ipv6-zone-index', 446, NULL, NULL, NULL, NULL),
	(505, 83, NULL, 2, 'assigned-landing-calls', 447, NULL, NULL, NULL, NULL),
	(506, 83, NULL, 2, 'car-assigned-direction', 448, NULL, NULL, NULL, NULL),
	(507, 83, NULL, 2, 'car-door-command', 449, NULL, NULL, NULL, NULL),
	(508, 83, NULL, 2, 'car-door-status', 450, NULL, NULL, NULL, NULL),
	(509, 83, NULL, 2, 'car-door-text', 451, NULL, NULL, NULL, NULL),
	(510, 83, NULL, 2, 'car-door-zone', 452, NULL, NULL, NULL, NULL),
	(511, 83, NULL, 2, 'car-drive-status', 453, NULL, NULL, NULL, NULL),
	(512, 83, NULL, 2, 'car-load', 454, NULL, NULL, NULL, NULL),
	(513, 83, NULL, 2, 'car-load-units', 455, NULL, NULL, NULL, NULL),
	(514, 83, NULL, 2, 'car-mode', 456, NULL, NULL, NULL, NULL),
	(515, 83, NULL, 2, 'car-moving-direction', 457, NULL, NULL, NULL, NULL),
	(516, 83, NULL, 2, 'car-position', 458, NULL, NULL, NULL, NULL),
	(517, 83, NULL, 2, 'elevator-group', 459, NULL, NULL, NULL, NULL),
	(518, 83, NULL, 2, 'energy-meter', 460, NULL, NULL, NULL, NULL),
	(519, 83, NULL, 2, 'energy-meter-ref', 461, NULL, NULL, NULL, NULL),
	(520, 83, NULL, 2, 'escalator-mode', 462, NULL, NULL, NULL, NULL),
	(521, 83, NULL, 2, 'fault-signals', 463, NULL, NULL, NULL, NULL),
	(522, 83, NULL, 2, 'floor-text', 464, NULL, NULL, NULL, NULL),
	(523, 83, NULL, 2, 'group-id', 465, NULL, NULL, NULL, NULL),
	(524, 83, NULL, 2, 'group-mode', 467, NULL, NULL, NULL, NULL),
	(525, 83, NULL, 2, 'higher-deck', 468, NULL, NULL, NULL, NULL),
	(526, 83, NULL, 2, 'installation-id', 469, NULL, NULL, NULL, NULL),
	(527, 83, NULL, 2, 'landing-calls', 470, NULL, NULL, NULL, NULL),
	(528, 83, NULL, 2, 'landing-call-control', 471, NULL, NULL, NULL, NULL),
	(529, 83, NULL, 2, 'landing-door-status', 472, NULL, NULL, NULL, NULL),
	(530, 83, NULL, 2, 'lower-deck', 473, NULL, NULL, NULL, NULL),
	(531, 83, NULL, 2, 'machine-room-id', 474, NULL, NULL, NULL, NULL),
	(532, 83, NULL, 2, 'making-car-call', 475, NULL, NULL, NULL, NULL),
	(533, 83, NULL, 2, 'next-stopping-floor', 476, NULL, NULL, NULL, NULL),
	(534, 83, NULL, 2, 'operation-direction', 477, NULL, NULL, NULL, NULL),
	(535, 83, NULL, 2, 'passenger-alarm', 478, NULL, NULL, NULL, NULL),
	(536, 83, NULL, 2, 'power-mode', 479, NULL, NULL, NULL, NULL),
	(537, 83, NULL, 2, 'registered-car-call', 480, NULL, NULL, NULL, NULL),
	(538, 83, NULL, 2, 'active-cov-multiple-subscriptions', 481, NULL, NULL, NULL, NULL),
	(539, 83, NULL, 2, 'protocol-level', 482, NULL, NULL, NULL, NULL),
	(540, 83, NULL, 2, 'reference-port', 483, NULL, NULL, NULL, NULL),
	(541, 83, NULL, 2, 'deployed-profile-location', 484, NULL, NULL, NULL, NULL),
	(542, 83, NULL, 2, 'profile-location', 485, NULL, NULL, NULL, NULL),
	(543, 83, NULL, 2, 'tags', 486, NULL, NULL, NULL, NULL),
	(544, 83, NULL, 2, 'subordinate-node-types', 487, NULL, NULL, NULL, NULL),
	(545, 83, NULL, 2, 'subordinate-tags', 488, NULL, NULL, NULL, NULL),
	(546, 83, NULL, 2, 'subordinate-relationships', 489, NULL, NULL, NULL, NULL),
	(547, 83, NULL, 2, 'default-subordinate-relationship', 490, NULL, NULL, NULL, NULL),
	(548, 83, NULL, 2, 'represents', 491, NULL, NULL, NULL, NULL),
	(549, 83, NULL, 2, 'default-present-value', 492, NULL, NULL, NULL, NULL),
	(550, 83, NULL, 2, 'present-stage', 493, NULL, NULL, NULL, NULL),
	(551, 83, NULL, 2, 'stages', 494, NULL, NULL, NULL, NULL),
	(552, 83, NULL, 2, 'stage-names', 495, NULL, NULL, NULL, NULL),
	(553, 83, NULL, 2, 'target-references', 496, NULL, NULL, NULL, NULL),
	(554, 83, NULL, 2, 'audit-source-reporter', 497, NULL, NULL, NULL, NULL),
	(555, 83, NULL, 2, 'audit-level', 498, NULL, NULL, NULL, NULL),
	(556, 83, NULL, 2, 'audit-notification-recipient', 499, NULL, NULL, NULL, NULL),
	(557, 83, NULL, 2, 'audit-priority-filter', 500, NULL, NULL, NULL, NULL),
	(558, 83, NULL, 2, 'auditable-operations', 501, NULL, NULL, NULL, NULL),
	(559, 83, NULL, 2, 'delete-on-forward', 502, NULL, NULL, NULL, NULL),
	(560, 83, NULL, 2, 'maximum-send-delay', 503, NULL, NULL, NULL, NULL),
	(561, 83, NULL, 2, 'monitored-objects', 504, NULL, NULL, NULL, NULL),
	(562, 83, NULL, 2, 'send-now', 505, NULL, NULL, NULL, NULL),
	(563, 83, NULL, 2, 'floor-number', 506, NULL, NULL, NULL, NULL),
	(564, 83, NULL, 2, 'device-uuid', 507, NULL, NULL, NULL, NULL),
	(565, 83, NULL, 2, 'additional-reference-ports', 508, NULL, NULL, NULL, NULL),
	(566, 83, NULL, 2, 'certificate-signing-request-file', 509, NULL, NULL, NULL, NULL),
	(567, 83, NULL, 2, 'command-validation-result', 510, NULL, NULL, NULL, NULL),
	(568, 83, NULL, 2, 'issuer-certificate-files', 511, NULL, NULL, NULL, NULL),
	(569, 83, NULL, 2, 'max-bvlc-length-accepted', 4194304, NULL, NULL, NULL, NULL),
	(570, 83, NULL, 2, 'max-npdu-length-accepted', 4194305, NULL, NULL, NULL, NULL),
	(571, 83, NULL, 2, 'operational-certificate-file', 4194306, NULL, NULL, NULL, NULL),
	(572, 83, NULL, 2, 'current-health', 4194307, NULL, NULL, NULL, NULL),
	(573, 83, NULL, 2, 'sc-connect-wait-timeout', 4194308, NULL, NULL, NULL, NULL),
	(574, 83, NULL, 2, 'sc-direct-connect-accept-enable', 4194309, NULL, NULL, NULL, NULL),
	(575, 83, NULL, 2, 'sc-direct-connect-accept-uris', 4194310, NULL, NULL, NULL, NULL),
	(576, 83, NULL, 2, 'sc-direct-connect-binding', 4194311, NULL, NULL, NULL, NULL),
	(577, 83, NULL, 2, 'sc-direct-connect-connection-status', 4194312, NULL, NULL, NULL, NULL),
	(578, 83, NULL, 2, 'sc-direct-connect-initiate-enable', 4194313, NULL, NULL, NULL, NULL),
	(579, 83, NULL, 2, 'sc-disconnect-wait-timeout', 4194314, NULL, NULL, NULL, NULL),
	(580, 83, NULL, 2, 'sc-failed-connection-requests', 4194315, NULL, NULL, NULL, NULL),
	(581, 83, NULL, 2, 'sc-failover-hub-connection-status', 4194316, NULL, NULL, NULL, NULL),
	(582, 83, NULL, 2, 'sc-failover-hub-uri', 4194317, NULL, NULL, NULL, NULL),
	(583, 83, NULL, 2, 'sc-hub-connector-state', 4194318, NULL, NULL, NULL, NULL),
	(584, 83, NULL, 2, 'sc-hub-function-accept-uris', 4194319, NULL, NULL, NULL, NULL),
	(585, 83, NULL, 2, 'sc-hub-function-binding', 4194320, NULL, NULL, NULL, NULL),
	(586, 83, NULL, 2, 'sc-hub-function-connection-status', 4194321, NULL, NULL, NULL, NULL),
	(587, 83, NULL, 2, 'sc-hub-function-enable', 4194322, NULL, NULL, NULL, NULL),
	(588, 83, NULL, 2, 'sc-heartbeat-timeout', 4194323, NULL, NULL, NULL, NULL),
	(589, 83, NULL, 2, 'sc-primary-hub-connection-status', 4194324, NULL, NULL, NULL, NULL),
	(590, 83, NULL, 2, 'sc-primary-hub-uri', 4194325, NULL, NULL, NULL, NULL),
	(591, 83, NULL, 2, 'sc-maximum-reconnect-time', 4194326, NULL, NULL, NULL, NULL),
	(592, 83, NULL, 2, 'sc-minimum-reconnect-time', 4194327, NULL, NULL, NULL, NULL),
	(593, 83, NULL, 2, 'color-override', 4194328, NULL, NULL, NULL, NULL),
	(594, 83, NULL, 2, 'color-reference', 4194329, NULL, NULL, NULL, NULL),
	(595, 83, NULL, 2, 'default-color', 4194330, NULL, NULL, NULL, NULL),
	(596, 83, NULL, 2, 'default-color-temperature', 4194331, NULL, NULL, NULL, NULL),
	(597, 83, NULL, 2, 'override-color-reference', 4194332, NULL, NULL, NULL, NULL),
	(598, 83, NULL, 2, 'color-command', 4194334, NULL, NULL, NULL, NULL),
	(599, 83, NULL, 2, 'high-end-trim', 4194335, NULL, NULL, NULL, NULL),
	(600, 83, NULL, 2, 'low-end-trim', 4194336, NULL, NULL, NULL, NULL),
	(601, 83, NULL, 2, 'trim-fade-time', 4194337, NULL, NULL, NULL, NULL);

-- 1100 BACnetObjectType
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(602, 602, 1100, 9, 'BACnetObjectType', NULL, NULL, NULL, NULL, NULL),
	(603, 602, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(604, 603, NULL, 2, 'analog-input', 0, NULL, NULL, NULL, NULL),
	(605, 603, NULL, 2, 'analog-output', 1, NULL, NULL, NULL, NULL),
	(606, 603, NULL, 2, 'analog-value', 2, NULL, NULL, NULL, NULL),
	(607, 603, NULL, 2, 'binary-input', 3, NULL, NULL, NULL, NULL),
	(608, 603, NULL, 2, 'binary-output', 4, NULL, NULL, NULL, NULL),
	(609, 603, NULL, 2, 'binary-value', 5, NULL, NULL, NULL, NULL),
	(610, 603, NULL, 2, 'calendar', 6, NULL, NULL, NULL, NULL),
	(611, 603, NULL, 2, 'command', 7, NULL, NULL, NULL, NULL),
	(612, 603, NULL, 2, 'device', 8, NULL, NULL, NULL, NULL),
	(613, 603, NULL, 2, 'event-enrollment', 9, NULL, NULL, NULL, NULL),
	(614, 603, NULL, 2, 'file', 10, NULL, NULL, NULL, NULL),
	(615, 603, NULL, 2, 'group', 11, NULL, NULL, NULL, NULL),
	(616, 603, NULL, 2, 'loop', 12, NULL, NULL, NULL, NULL),
	(617, 603, NULL, 2, 'multi-state-input', 13, NULL, NULL, NULL, NULL),
	(618, 603, NULL, 2, 'multi-state-output', 14, NULL, NULL, NULL, NULL),
	(619, 603, NULL, 2, 'notification-class', 15, NULL, NULL, NULL, NULL),
	(620, 603, NULL, 2, 'program', 16, NULL, NULL, NULL, NULL),
	(621, 603, NULL, 2, 'schedule', 17, NULL, NULL, NULL, NULL),
	(622, 603, NULL, 2, 'averaging', 18, NULL, NULL, NULL, NULL),
	(623, 603, NULL, 2, 'multi-state-value', 19, NULL, NULL, NULL, NULL),
	(624, 603, NULL, 2, 'trend-log', 20, NULL, NULL, NULL, NULL),
	(625, 603, NULL, 2, 'life-safety-point', 21, NULL, NULL, NULL, NULL),
	(626, 603, NULL, 2, 'life-safety-zone', 22, NULL, NULL, NULL, NULL),
	(627, 603, NULL, 2, 'accumulator', 23, NULL, NULL, NULL, NULL),
	(628, 603, NULL, 2, 'pulse-converter', 24, NULL, NULL, NULL, NULL),
	(629, 603, NULL, 2, 'event-log', 25, NULL, NULL, NULL, NULL),
	(630, 603, NULL, 2, 'global-group', 26, NULL, NULL, NULL, NULL),
	(631, 603, NULL, 2, 'trend-log-multiple', 27, NULL, NULL, NULL, NULL),
	(632, 603, NULL, 2, 'load-control', 28, NULL, NULL, NULL, NULL),
	(633, 603, NULL, 2, 'structured-view', 29, NULL, NULL, NULL, NULL),
	(634, 603, NULL, 2, 'access-door', 30, NULL, NULL, NULL, NULL),
	(635, 603, NULL, 2, 'timer', 31, NULL, NULL, NULL, NULL),
	(636, 603, NULL, 2, 'access-credential', 32, NULL, NULL, NULL, NULL),
	(637, 603, NULL, 2, 'access-point', 33, NULL, NULL, NULL, NULL),
	(638, 603, NULL, 2, 'access-rights', 34, NULL, NULL, NULL, NULL),
	(639, 603, NULL, 2, 'access-user', 35, NULL, NULL, NULL, NULL),
	(640, 603, NULL, 2, 'access-zone', 36, NULL, NULL, NULL, NULL),
	(641, 603, NULL, 2, 'credential-data-input', 37, NULL, NULL, NULL, NULL),
	(642, 603, NULL, 2, 'network-security', 38, NULL, NULL, NULL, NULL),
	(643, 603, NULL, 2, 'bitstring-value', 39, NULL, NULL, NULL, NULL),
	(644, 603, NULL, 2, 'characterstring-value', 40, NULL, NULL, NULL, NULL),
	(645, 603, NULL, 2, 'date-pattern-value', 41, NULL, NULL, NULL, NULL),
	(646, 603, NULL, 2, 'date-value', 42, NULL, NULL, NULL, NULL),
	(647, 603, NULL, 2, 'datetime-pattern-value', 43, NULL, NULL, NULL, NULL),
	(648, 603, NULL, 2, 'datetime-value', 44, NULL, NULL, NULL, NULL),
	(649, 603, NULL, 2, 'integer-value', 45, NULL, NULL, NULL, NULL),
	(650, 603, NULL, 2, 'large-analog-value', 46, NULL, NULL, NULL, NULL),
	(651, 603, NULL, 2, 'octetstring-value', 47, NULL, NULL, NULL, NULL),
	(652, 603, NULL, 2, 'positive-integer-value', 48, NULL, NULL, NULL, NULL),
	(653, 603, NULL, 2, 'time-pattern-value', 49, NULL, NULL, NULL, NULL),
	(654, 603, NULL, 2, 'time-value', 50, NULL, NULL, NULL, NULL),
	(655, 603, NULL, 2, 'notification-forwarder', 51, NULL, NULL, NULL, NULL),
	(656, 603, NULL, 2, 'alert-enrollment', 52, NULL, NULL, NULL, NULL),
	(657, 603, NULL, 2, 'channel', 53, NULL, NULL, NULL, NULL),
	(658, 603, NULL, 2, 'lighting-output', 54, NULL, NULL, NULL, NULL),
	(659, 603, NULL, 2, 'binary-lighting-output', 55, NULL, NULL, NULL, NULL),
	(660, 603, NULL, 2, 'network-port', 56, NULL, NULL, NULL, NULL),
	(661, 603, NULL, 2, 'elevator-group', 57, NULL, NULL, NULL, NULL),
	(662, 603, NULL, 2, 'escalator', 58, NULL, NULL, NULL, NULL),
	(663, 603, NULL, 2, 'lift', 59, NULL, NULL, NULL, NULL),
	(664, 603, NULL, 2, 'staging', 60, NULL, NULL, NULL, NULL),
	(665, 603, NULL, 2, 'audit-log', 61, NULL, NULL, NULL, NULL),
	(666, 603, NULL, 2, 'audit-reporter', 62, NULL, NULL, NULL, NULL),
	(667, 603, NULL, 2, 'color', 63, NULL, NULL, NULL, NULL),
	(668, 603, NULL, 2, 'color-temperature', 64, NULL, NULL, NULL, NULL);

-- 1105 BACnetAddress
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(669, 669, 1105, 22, 'BACnetAddress', NULL, NULL, NULL, NULL, NULL),
	(670, 669, NULL, 2, 'network-number', NULL, NULL, '0', '65535', NULL),
	(671, 669, NULL, 6, 'mac-address', NULL, NULL, NULL, NULL, NULL);

-- 1106 BACnetPropertyReference
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(672, 672, 1106, 22, 'BACnetPropertyReference', NULL, NULL, NULL, NULL, NULL),
	(673, 672, NULL, 9, 'property-identifier', NULL, 'BACnetPropertyIdentifier', NULL, NULL, 0),
	(674, 672, NULL, 2, 'property-array-index', NULL, NULL, NULL, NULL, 1);

-- 1129 BACnetPropertyValue
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(675, 675, 1129, 22, 'BACnetPropertyValue', NULL, NULL, NULL, NULL, NULL),
	(676, 675, NULL, 9, 'property-identifier', NULL, 'BACnetPropertyIdentifier', NULL, NULL, 0),
	(677, 675, NULL, 2, 'property-array-index', NULL, NULL, NULL, NULL, 1),
	(678, 675, NULL, 26, 'value', NULL, NULL, NULL, NULL, 2),
	(679, 675, NULL, 2, 'priority', NULL, NULL, '1', '16', 3);

-- 1136 Error
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(680, 680, 1136, 22, 'Error', NULL, NULL, NULL, NULL, NULL),
	(681, 680, NULL, 9, 'error-class', NULL, 'BACnetErrorClass', NULL, NULL, NULL),
	(682, 680, NULL, 9, 'error-code', NULL, 'BACnetErrorCode', NULL, NULL, NULL);

-- 1300 BACnetTimeStamp
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(683, 683, 1300, 25, 'BACnetTimeStamp', NULL, NULL, NULL, NULL, NULL),
	(684, 683, NULL, 11, 'time', NULL, NULL, NULL, NULL, 0),
	(685, 683, NULL, 2, 'sequence-number', NULL, NULL, '0', '65535', 1),
	(686, 683, NULL, 14, 'datetime', NULL, 'BACnetDateTime', NULL, NULL, 2);

-- 1301 BACnetDateRange
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(687, 687, 1301, 22, 'BACnetDateRange', NULL, NULL, NULL, NULL, NULL),
	(688, 687, NULL, 10, 'start-date', NULL, NULL, NULL, NULL, NULL),
	(689, 687, NULL, 10, 'end-date', NULL, NULL, NULL, NULL, NULL);

-- 1302 BACnetCalendarEntry
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(690, 690, 1302, 25, 'BACnetCalendarEntry', NULL, NULL, NULL, NULL, NULL),
	(691, 690, NULL, 10, 'date', NULL, NULL, NULL, NULL, 0),
	(692, 690, NULL, 22, 'date-range', NULL, 'BACnetDateRange', NULL, NULL, 1),
	(693, 690, NULL, 31, 'weekNDay', NULL, NULL, NULL, NULL, 2);

-- 1303 BACnetTimeValue
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(694, 694, 1303, 22, 'BACnetTimeValue', NULL, NULL, NULL, NULL, NULL),
	(695, 694, NULL, 11, 'time', NULL, NULL, NULL, NULL, NULL),
	(696, 694, NULL, 26, 'value', NULL, NULL, NULL, NULL, NULL);

-- 1304 BACnetDestination
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(697, 697, 1304, 22, 'BACnetDestination', NULL, NULL, NULL, NULL, NULL),
	(698, 697, NULL, 8, 'valid-days', NULL, 'BACnetDaysOfWeek', NULL, NULL, NULL),
	(699, 697, NULL, 11, 'from-time', NULL, NULL, NULL, NULL, NULL),
	(700, 697, NULL, 11, 'to-time', NULL, NULL, NULL, NULL, NULL),
	(701, 697, NULL, 25, 'recipient', NULL, 'BACnetRecipient', NULL, NULL, NULL),
	(702, 697, NULL, 2, 'process-identifier', NULL, NULL, NULL, NULL, NULL),
	(703, 697, NULL, 1, 'issue-confirmed-notifications', NULL, NULL, NULL, NULL, NULL),
	(704, 697, NULL, 8, 'transitions', NULL, 'BACnetEventTransitionBits', NULL, NULL, NULL);

-- 1305 BACnetEventParameter
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(705, 705, 1305, 25, 'BACnetEventParameter', NULL, NULL, NULL, NULL, NULL),
	(706, 705, NULL, 22, 'change-of-bitstring', NULL, NULL, NULL, NULL, 0),
	(707, 705, NULL, 22, 'change-of-state', NULL, NULL, NULL, NULL, 1),
	(708, 705, NULL, 22, 'change-of-value', NULL, NULL, NULL, NULL, 2),
	(709, 705, NULL, 22, 'command-failure', NULL, NULL, NULL, NULL, 3),
	(710, 705, NULL, 22, 'floating-limit', NULL, NULL, NULL, NULL, 4),
	(711, 705, NULL, 22, 'out-of-range', NULL, NULL, NULL, NULL, 5),
	(712, 705, NULL, 22, 'change-of-life-safety', NULL, NULL, NULL, NULL, 8),
	(713, 705, NULL, 22, 'extended', NULL, NULL, NULL, NULL, 9),
	(714, 705, NULL, 22, 'buffer-ready', NULL, NULL, NULL, NULL, 10),
	(715, 705, NULL, 22, 'unsigned-range', NULL, NULL, NULL, NULL, 11),
	(716, 705, NULL, 22, 'access-event', NULL, NULL, NULL, NULL, 13),
	(717, 705, NULL, 22, 'double-out-of-range', NULL, NULL, NULL, NULL, 14),
	(718, 705, NULL, 22, 'signed-out-of-range', NULL, NULL, NULL, NULL, 15),
	(719, 705, NULL, 22, 'unsigned-out-of-range', NULL, NULL, NULL, NULL, 16),
	(720, 705, NULL, 22, 'change-of-characterstring', NULL, NULL, NULL, NULL, 17),
	(721, 705, NULL, 22, 'change-of-status-flags', NULL, NULL, NULL, NULL, 18),
	(722, 705, NULL, 22, 'change-of-reliability', NULL, NULL, NULL, NULL, 19),
	(723, 705, NULL, 0, 'none', NULL, NULL, NULL, NULL, 20),
	(724, 705, NULL, 22, 'change-of-discrete-value', NULL, NULL, NULL, NULL, 21),
	(725, 705, NULL, 22, 'change-of-timer', NULL, NULL, NULL, NULL, 22);

-- 1306 BACnetFaultParameter
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(726, 726, 1306, 25, 'BACnetFaultParameter', NULL, NULL, NULL, NULL, NULL),
	(727, 726, NULL, 0, 'none', NULL, NULL, NULL, NULL, 0),
	(728, 726, NULL, 22, 'fault-characterstring', NULL, NULL, NULL, NULL, 1),
	(729, 726, NULL, 22, 'fault-extended', NULL, NULL, NULL, NULL, 2),
	(730, 726, NULL, 22, 'fault-life-safety', NULL, NULL, NULL, NULL, 3),
	(731, 726, NULL, 22, 'fault-state', NULL, NULL, NULL, NULL, 4),
	(732, 726, NULL, 22, 'fault-status-flags', NULL, NULL, NULL, NULL, 5),
	(733, 726, NULL, 22, 'fault-out-of-range', NULL, NULL, NULL, NULL, 6),
	(734, 726, NULL, 22, 'fault-listed', NULL, NULL, NULL, NULL, 7);

-- 1307 BACnetSetpointReference
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(735, 735, 1307, 22, 'BACnetSetpointReference', NULL, NULL, NULL, NULL, NULL),
	(736, 735, NULL, 22, 'setpoint-reference', NULL, 'BACnetObjectPropertyReference', NULL, NULL, 0);

-- 1308 BACnetPrescale
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(737, 737, 1308, 22, 'BACnetPrescale', NULL, NULL, NULL, NULL, NULL),
	(738, 737, NULL, 2, 'multiplier', NULL, NULL, NULL, NULL, 0),
	(739, 737, NULL, 2, 'modulo-divide', NULL, NULL, NULL, NULL, 1);

-- 1309 BACnetScale
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(740, 740, 1309, 25, 'BACnetScale', NULL, NULL, NULL, NULL, NULL),
	(741, 740, NULL, 4, 'float-scale', NULL, NULL, NULL, NULL, 0),
	(742, 740, NULL, 3, 'integer-scale', NULL, NULL, NULL, NULL, 1);

-- 1310 BACnetAccumulatorRecord
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(743, 743, 1310, 22, 'BACnetAccumulatorRecord', NULL, NULL, NULL, NULL, NULL),
	(744, 743, NULL, 14, 'timestamp', NULL, 'BACnetDateTime', NULL, NULL, 0),
	(745, 743, NULL, 2, 'present-value', NULL, NULL, NULL, NULL, 1),
	(746, 743, NULL, 2, 'accumulated-value', NULL, NULL, NULL, NULL, 2),
	(747, 743, NULL, 9, 'accumulator-status', NULL, NULL, NULL, NULL, 3);

-- 1311 BACnetShedLevel
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(748, 748, 1311, 25, 'BACnetShedLevel', NULL, NULL, NULL, NULL, NULL),
	(749, 748, NULL, 2, 'percent', NULL, NULL, NULL, NULL, 0),
	(750, 748, NULL, 2, 'level', NULL, NULL, NULL, NULL, 1),
	(751, 748, NULL, 4, 'amount', NULL, NULL, NULL, NULL, 2);

-- 1312 BACnetVTSession
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(752, 752, 1312, 22, 'BACnetVTSession', NULL, NULL, NULL, NULL, NULL),
	(753, 752, NULL, 2, 'local-vtSessionID', NULL, NULL, '0', '255', NULL),
	(754, 752, NULL, 2, 'remote-vtSessionID', NULL, NULL, '0', '255', NULL),
	(755, 752, NULL, 22, 'remote-vtAddress', NULL, 'BACnetAddress', NULL, NULL, NULL);

-- 1313 BACnetActionCommand
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(756, 756, 1313, 22, 'BACnetActionCommand', NULL, NULL, NULL, NULL, NULL),
	(757, 756, NULL, 12, 'device-identifier', NULL, NULL, NULL, NULL, 0),
	(758, 756, NULL, 12, 'object-identifier', NULL, NULL, NULL, NULL, 1),
	(759, 756, NULL, 9, 'property-identifier', NULL, 'BACnetPropertyIdentifier', NULL, NULL, 2),
	(760, 756, NULL, 2, 'property-array-index', NULL, NULL, NULL, NULL, 3),
	(761, 756, NULL, 26, 'property-value', NULL, NULL, NULL, NULL, 4),
	(762, 756, NULL, 2, 'priority', NULL, NULL, '1', '16', 5),
	(763, 756, NULL, 2, 'post-delay', NULL, NULL, NULL, NULL, 6),
	(764, 756, NULL, 1, 'quit-on-failure', NULL, NULL, NULL, NULL, 7),
	(765, 756, NULL, 1, 'write-successful', NULL, NULL, NULL, NULL, 8);

-- 1314 BACnetActionList
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(766, 766, 1314, 22, 'BACnetActionList', NULL, NULL, NULL, NULL, NULL),
	(767, 766, NULL, 24, 'action', NULL, 'BACnetActionCommand', NULL, NULL, 0);

-- 1315 BACnetEventLogRecord
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(768, 768, 1315, 22, 'BACnetEventLogRecord', NULL, NULL, NULL, NULL, NULL),
	(769, 768, NULL, 14, 'timestamp', NULL, 'BACnetDateTime', NULL, NULL, 0),
	(770, 768, NULL, 25, 'log-datum', NULL, NULL, NULL, NULL, 1),
	(771, 770, NULL, 8, 'log-status', NULL, 'BACnetLogStatus', NULL, NULL, 0),
	(772, 770, NULL, 26, 'notification', NULL, NULL, NULL, NULL, 1),
	(773, 770, NULL, 4, 'time-change', NULL, NULL, NULL, NULL, 2);

-- 1316 BACnetLightingCommand
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(774, 774, 1316, 22, 'BACnetLightingCommand', NULL, NULL, NULL, NULL, NULL),
	(775, 774, NULL, 9, 'operation', NULL, NULL, NULL, NULL, 0),
	(776, 774, NULL, 4, 'target-level', NULL, NULL, NULL, NULL, 1),
	(777, 774, NULL, 4, 'ramp-rate', NULL, NULL, NULL, NULL, 2),
	(778, 774, NULL, 4, 'step-increment', NULL, NULL, NULL, NULL, 3),
	(779, 774, NULL, 2, 'fade-time', NULL, NULL, NULL, NULL, 4),
	(780, 774, NULL, 2, 'priority', NULL, NULL, '1', '16', 5);

-- 1317 BACnetHostNPort
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(781, 781, 1317, 22, 'BACnetHostNPort', NULL, NULL, NULL, NULL, NULL),
	(782, 781, NULL, 25, 'host', NULL, NULL, NULL, NULL, 0),
	(783, 782, NULL, 0, 'none', NULL, NULL, NULL, NULL, 0),
	(784, 782, NULL, 6, 'ip-address', NULL, NULL, NULL, NULL, 1),
	(785, 782, NULL, 7, 'host-name', NULL, NULL, NULL, NULL, 2),
	(786, 781, NULL, 2, 'port', NULL, NULL, '0', '65535', 1);

-- 1318 BACnetClientCOV
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(787, 787, 1318, 25, 'BACnetClientCOV', NULL, NULL, NULL, NULL, NULL),
	(788, 787, NULL, 4, 'real-increment', NULL, NULL, NULL, NULL, NULL),
	(789, 787, NULL, 0, 'default-increment', NULL, NULL, NULL, NULL, NULL);

-- 1319 BACnetCOVMultipleSubscription
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(790, 790, 1319, 22, 'BACnetCOVMultipleSubscription', NULL, NULL, NULL, NULL, NULL),
	(791, 790, NULL, 22, 'recipient', NULL, 'BACnetRecipientProcess', NULL, NULL, 0),
	(792, 790, NULL, 1, 'issue-confirmed-notifications', NULL, NULL, NULL, NULL, 1),
	(793, 790, NULL, 2, 'time-remaining', NULL, NULL, NULL, NULL, 2),
	(794, 790, NULL, 2, 'max-notification-delay', NULL, NULL, NULL, NULL, 3),
	(795, 790, NULL, 24, 'list-of-cov-subscription-specifications', NULL, NULL, NULL, NULL, 4);

-- 1320 BACnetObjectPropertyValue
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(796, 796, 1320, 22, 'BACnetObjectPropertyValue', NULL, NULL, NULL, NULL, NULL),
	(797, 796, NULL, 12, 'object-identifier', NULL, NULL, NULL, NULL, 0),
	(798, 796, NULL, 9, 'property-identifier', NULL, 'BACnetPropertyIdentifier', NULL, NULL, 1),
	(799, 796, NULL, 2, 'property-array-index', NULL, NULL, NULL, NULL, 2),
	(800, 796, NULL, 26, 'value', NULL, NULL, NULL, NULL, 3),
	(801, 796, NULL, 2, 'priority', NULL, NULL, '1', '16', 4);

-- 1321 BACnetDeviceObjectPropertyValue
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(802, 802, 1321, 22, 'BACnetDeviceObjectPropertyValue', NULL, NULL, NULL, NULL, NULL),
	(803, 802, NULL, 12, 'device-identifier', NULL, NULL, NULL, NULL, 0),
	(804, 802, NULL, 12, 'object-identifier', NULL, NULL, NULL, NULL, 1),
	(805, 802, NULL, 9, 'property-identifier', NULL, 'BACnetPropertyIdentifier', NULL, NULL, 2),
	(806, 802, NULL, 2, 'property-array-index', NULL, NULL, NULL, NULL, 3),
	(807, 802, NULL, 26, 'value', NULL, NULL, NULL, NULL, 4);

-- 1322 BACnetNameValue
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(808, 808, 1322, 22, 'BACnetNameValue', NULL, NULL, NULL, NULL, NULL),
	(809, 808, NULL, 7, 'name', NULL, NULL, NULL, NULL, 0),
	(810, 808, NULL, 26, 'value', NULL, NULL, NULL, NULL, 1);

-- 1323 BACnetValueSource
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(811, 811, 1323, 25, 'BACnetValueSource', NULL, NULL, NULL, NULL, NULL),
	(812, 811, NULL, 0, 'none', NULL, NULL, NULL, NULL, 0),
	(813, 811, NULL, 22, 'object', NULL, 'BACnetDeviceObjectReference', NULL, NULL, 1),
	(814, 811, NULL, 22, 'address', NULL, 'BACnetAddress', NULL, NULL, 2);

-- 1324 BACnetAssignedAccessRights
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(815, 815, 1324, 22, 'BACnetAssignedAccessRights', NULL, NULL, NULL, NULL, NULL),
	(816, 815, NULL, 12, 'assigned-access-rights', NULL, NULL, NULL, NULL, 0),
	(817, 815, NULL, 1, 'enable', NULL, NULL, NULL, NULL, 1);

-- 1325 BACnetAccessRule
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(818, 818, 1325, 22, 'BACnetAccessRule', NULL, NULL, NULL, NULL, NULL),
	(819, 818, NULL, 9, 'time-range-specifier', NULL, NULL, NULL, NULL, 0),
	(820, 818, NULL, 22, 'time-range', NULL, 'BACnetDeviceObjectPropertyReference', NULL, NULL, 1),
	(821, 818, NULL, 9, 'location-specifier', NULL, NULL, NULL, NULL, 2),
	(822, 818, NULL, 22, 'location', NULL, 'BACnetDeviceObjectReference', NULL, NULL, 3),
	(823, 818, NULL, 1, 'enable', NULL, NULL, NULL, NULL, 4);

-- 1326 BACnetCredentialAuthenticationFactor
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(824, 824, 1326, 22, 'BACnetCredentialAuthenticationFactor', NULL, NULL, NULL, NULL, NULL),
	(825, 824, NULL, 9, 'disable', NULL, NULL, NULL, NULL, 0),
	(826, 824, NULL, 22, 'authentication-factor', NULL, NULL, NULL, NULL, 1);

-- 1327 BACnetRouterEntry
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(827, 827, 1327, 22, 'BACnetRouterEntry', NULL, NULL, NULL, NULL, NULL),
	(828, 827, NULL, 2, 'network-number', NULL, NULL, '0', '65535', 0),
	(829, 827, NULL, 6, 'mac-address', NULL, NULL, NULL, NULL, 1),
	(830, 827, NULL, 9, 'status', NULL, NULL, NULL, NULL, 2),
	(831, 827, NULL, 2, 'performance-index', NULL, NULL, '0', '255', 3);

-- 1328 BACnetVMACEntry
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(832, 832, 1328, 22, 'BACnetVMACEntry', NULL, NULL, NULL, NULL, NULL),
	(833, 832, NULL, 6, 'virtual-mac-address', NULL, NULL, NULL, NULL, 0),
	(834, 832, NULL, 6, 'native-mac-address', NULL, NULL, NULL, NULL, 1);

-- 1329 BACnetBDTEntry
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(835, 835, 1329, 22, 'BACnetBDTEntry', NULL, NULL, NULL, NULL, NULL),
	(836, 835, NULL, 22, 'bbmd-address', NULL, 'BACnetHostNPort', NULL, NULL, 0),
	(837, 835, NULL, 6, 'broadcast-mask', NULL, NULL, NULL, NULL, 1);

-- 1330 BACnetFDTEntry
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(838, 838, 1330, 22, 'BACnetFDTEntry', NULL, NULL, NULL, NULL, NULL),
	(839, 838, NULL, 6, 'bacnetip-address', NULL, NULL, NULL, NULL, 0),
	(840, 838, NULL, 2, 'time-to-live', NULL, NULL, '0', '65535', 1),
	(841, 838, NULL, 2, 'remaining-time-to-live', NULL, NULL, '0', '65535', 2);

-- 1331 BACnetEventNotificationSubscription
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(842, 842, 1331, 22, 'BACnetEventNotificationSubscription', NULL, NULL, NULL, NULL, NULL),
	(843, 842, NULL, 25, 'recipient', NULL, 'BACnetRecipient', NULL, NULL, 0),
	(844, 842, NULL, 2, 'process-identifier', NULL, NULL, NULL, NULL, 1),
	(845, 842, NULL, 1, 'issue-confirmed-notifications', NULL, NULL, NULL, NULL, 2),
	(846, 842, NULL, 2, 'time-remaining', NULL, NULL, NULL, NULL, 3);

-- 1332 BACnetAuditLogRecord
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(847, 847, 1332, 22, 'BACnetAuditLogRecord', NULL, NULL, NULL, NULL, NULL),
	(848, 847, NULL, 14, 'timestamp', NULL, 'BACnetDateTime', NULL, NULL, 0),
	(849, 847, NULL, 25, 'log-datum', NULL, NULL, NULL, NULL, 1),
	(850, 849, NULL, 8, 'log-status', NULL, 'BACnetLogStatus', NULL, NULL, 0),
	(851, 849, NULL, 26, 'audit-notification', NULL, NULL, NULL, NULL, 1),
	(852, 849, NULL, 4, 'time-change', NULL, NULL, NULL, NULL, 2);

-- 1333 BACnetChannelValue
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(853, 853, 1333, 25, 'BACnetChannelValue', NULL, NULL, NULL, NULL, NULL),
	(854, 853, NULL, 0, 'null', NULL, NULL, NULL, NULL, NULL),
	(855, 853, NULL, 4, 'real', NULL, NULL, NULL, NULL, NULL),
	(856, 853, NULL, 9, 'enumerated', NULL, NULL, NULL, NULL, NULL),
	(857, 853, NULL, 2, 'unsigned', NULL, NULL, NULL, NULL, NULL),
	(858, 853, NULL, 1, 'boolean', NULL, NULL, NULL, NULL, NULL),
	(859, 853, NULL, 3, 'integer', NULL, NULL, NULL, NULL, NULL),
	(860, 853, NULL, 5, 'double', NULL, NULL, NULL, NULL, NULL),
	(861, 853, NULL, 11, 'time', NULL, NULL, NULL, NULL, NULL),
	(862, 853, NULL, 7, 'characterstring', NULL, NULL, NULL, NULL, NULL),
	(863, 853, NULL, 6, 'octetstring', NULL, NULL, NULL, NULL, NULL),
	(864, 853, NULL, 8, 'bitstring', NULL, NULL, NULL, NULL, NULL),
	(865, 853, NULL, 10, 'date', NULL, NULL, NULL, NULL, NULL),
	(866, 853, NULL, 12, 'objectidentifier', NULL, NULL, NULL, NULL, NULL),
	(867, 853, NULL, 22, 'lighting-command', NULL, 'BACnetLightingCommand', NULL, NULL, 0);

-- 1200 BACnetAbortReason
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(868, 868, 1200, 9, 'BACnetAbortReason', NULL, NULL, NULL, NULL, NULL),
	(869, 868, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(870, 869, NULL, 2, 'other', 0, NULL, NULL, NULL, NULL),
	(871, 869, NULL, 2, 'buffer-overflow', 1, NULL, NULL, NULL, NULL),
	(872, 869, NULL, 2, 'invalid-apdu-in-this-state', 2, NULL, NULL, NULL, NULL),
	(873, 869, NULL, 2, 'preempted-by-higher-priority-task', 3, NULL, NULL, NULL, NULL),
	(874, 869, NULL, 2, 'segmentation-not-supported', 4, NULL, NULL, NULL, NULL),
	(875, 869, NULL, 2, 'security-error', 5, NULL, NULL, NULL, NULL),
	(876, 869, NULL, 2, 'insufficient-security', 6, NULL, NULL, NULL, NULL),
	(877, 869, NULL, 2, 'window-size-out-of-range', 7, NULL, NULL, NULL, NULL),
	(878, 869, NULL, 2, 'application-exceeded-reply-time', 8, NULL, NULL, NULL, NULL),
	(879, 869, NULL, 2, 'out-of-resources', 9, NULL, NULL, NULL, NULL),
	(880, 869, NULL, 2, 'tsm-timeout', 10, NULL, NULL, NULL, NULL),
	(881, 869, NULL, 2, 'apdu-too-long', 11, NULL, NULL, NULL, NULL);

-- 1201 BACnetBackupState
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(882, 882, 1201, 9, 'BACnetBackupState', NULL, NULL, NULL, NULL, NULL),
	(883, 882, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(884, 883, NULL, 2, 'idle', 0, NULL, NULL, NULL, NULL),
	(885, 883, NULL, 2, 'preparing-for-backup', 1, NULL, NULL, NULL, NULL),
	(886, 883, NULL, 2, 'preparing-for-restore', 2, NULL, NULL, NULL, NULL),
	(887, 883, NULL, 2, 'performing-a-backup', 3, NULL, NULL, NULL, NULL),
	(888, 883, NULL, 2, 'performing-a-restore', 4, NULL, NULL, NULL, NULL),
	(889, 883, NULL, 2, 'backup-failure', 5, NULL, NULL, NULL, NULL),
	(890, 883, NULL, 2, 'restore-failure', 6, NULL, NULL, NULL, NULL);

-- 1202 BACnetBinaryPV
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(891, 891, 1202, 9, 'BACnetBinaryPV', NULL, NULL, NULL, NULL, NULL),
	(892, 891, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(893, 892, NULL, 2, 'inactive', 0, NULL, NULL, NULL, NULL),
	(894, 892, NULL, 2, 'active', 1, NULL, NULL, NULL, NULL);

-- 1203 BACnetConfirmedServiceChoice
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(895, 895, 1203, 9, 'BACnetConfirmedServiceChoice', NULL, NULL, NULL, NULL, NULL),
	(896, 895, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(897, 896, NULL, 2, 'acknowledgeAlarm', 0, NULL, NULL, NULL, NULL),
	(898, 896, NULL, 2, 'confirmedCOVNotification', 1, NULL, NULL, NULL, NULL),
	(899, 896, NULL, 2, 'confirmedEventNotification', 2, NULL, NULL, NULL, NULL),
	(900, 896, NULL, 2, 'getAlarmSummary', 3, NULL, NULL, NULL, NULL),
	(901, 896, NULL, 2, 'getEnrollmentSummary', 4, NULL, NULL, NULL, NULL),
	(902, 896, NULL, 2, 'subscribeCOV', 5, NULL, NULL, NULL, NULL),
	(903, 896, NULL, 2, 'atomicReadFile', 6, NULL, NULL, NULL, NULL),
	(904, 896, NULL, 2, 'atomicWriteFile', 7, NULL, NULL, NULL, NULL),
	(905, 896, NULL, 2, 'addListElement', 8, NULL, NULL, NULL, NULL),
	(906, 896, NULL, 2, 'removeListElement', 9, NULL, NULL, NULL, NULL),
	(907, 896, NULL, 2, 'createObject', 10, NULL, NULL, NULL, NULL),
	(908, 896, NULL, 2, 'deleteObject', 11, NULL, NULL, NULL, NULL),
	(909, 896, NULL, 2, 'readProperty', 12, NULL, NULL, NULL, NULL),
	(910, 896, NULL, 2, 'readPropertyConditional', 13, NULL, NULL, NULL, NULL),
	(911, 896, NULL, 2, 'readPropertyMultiple', 14, NULL, NULL, NULL, NULL),
	(912, 896, NULL, 2, 'writeProperty', 15, NULL, NULL, NULL, NULL),
	(913, 896, NULL, 2, 'writePropertyMultiple', 16, NULL, NULL, NULL, NULL),
	(914, 896, NULL, 2, 'deviceCommunicationControl', 17, NULL, NULL, NULL, NULL),
	(915, 896, NULL, 2, 'confirmedPrivateTransfer', 18, NULL, NULL, NULL, NULL),
	(916, 896, NULL, 2, 'confirmedTextMessage', 19, NULL, NULL, NULL, NULL),
	(917, 896, NULL, 2, 'reinitializeDevice', 20, NULL, NULL, NULL, NULL),
	(918, 896, NULL, 2, 'vtOpen', 21, NULL, NULL, NULL, NULL),
	(919, 896, NULL, 2, 'vtClose', 22, NULL, NULL, NULL, NULL),
	(920, 896, NULL, 2, 'vtData', 23, NULL, NULL, NULL, NULL),
	(921, 896, NULL, 2, 'authenticate', 24, NULL, NULL, NULL, NULL),
	(922, 896, NULL, 2, 'requestKey', 25, NULL, NULL, NULL, NULL),
	(923, 896, NULL, 2, 'readRange', 26, NULL, NULL, NULL, NULL),
	(924, 896, NULL, 2, 'lifeSafetyOperation', 27, NULL, NULL, NULL, NULL),
	(925, 896, NULL, 2, 'subscribeCOVProperty', 28, NULL, NULL, NULL, NULL),
	(926, 896, NULL, 2, 'getEventInformation', 29, NULL, NULL, NULL, NULL),
	(927, 896, NULL, 2, 'subscribeCOVPropertyMultiple', 30, NULL, NULL, NULL, NULL),
	(928, 896, NULL, 2, 'confirmedCOVNotificationMultiple', 31, NULL, NULL, NULL, NULL),
	(929, 896, NULL, 2, 'confirmedAuditNotification', 32, NULL, NULL, NULL, NULL),
	(930, 896, NULL, 2, 'auditLogQuery', 33, NULL, NULL, NULL, NULL);

-- 1204 BACnetDeviceStatus
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(931, 931, 1204, 9, 'BACnetDeviceStatus', NULL, NULL, NULL, NULL, NULL),
	(932, 931, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(933, 932, NULL, 2, 'operational', 0, NULL, NULL, NULL, NULL),
	(934, 932, NULL, 2, 'operational-read-only', 1, NULL, NULL, NULL, NULL),
	(935, 932, NULL, 2, 'download-required', 2, NULL, NULL, NULL, NULL),
	(936, 932, NULL, 2, 'download-in-progress', 3, NULL, NULL, NULL, NULL),
	(937, 932, NULL, 2, 'non-operational', 4, NULL, NULL, NULL, NULL),
	(938, 932, NULL, 2, 'backup-in-progress', 5, NULL, NULL, NULL, NULL);

-- 1205 BACnetEngineeringUnits
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(939, 939, 1205, 9, 'BACnetEngineeringUnits', NULL, NULL, NULL, NULL, NULL),
	(940, 939, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(941, 940, NULL, 2, 'square-meters', 0, NULL, NULL, NULL, NULL),
	(942, 940, NULL, 2, 'square-feet', 1, NULL, NULL, NULL, NULL),
	(943, 940, NULL, 2, 'milliamperes', 2, NULL, NULL, NULL, NULL),
	(944, 940, NULL, 2, 'amperes', 3, NULL, NULL, NULL, NULL),
	(945, 940, NULL, 2, 'ohms', 4, NULL, NULL, NULL, NULL),
	(946, 940, NULL, 2, 'volts', 5, NULL, NULL, NULL, NULL),
	(947, 940, NULL, 2, 'kilovolts', 6, NULL, NULL, NULL, NULL),
	(948, 940, NULL, 2, 'megavolts', 7, NULL, NULL, NULL, NULL),
	(949, 940, NULL, 2, 'volt-amperes', 8, NULL, NULL, NULL, NULL),
	(950, 940, NULL, 2, 'kilovolt-amperes', 9, NULL, NULL, NULL, NULL),
	(951, 940, NULL, 2, 'megavolt-amperes', 10, NULL, NULL, NULL, NULL),
	(952, 940, NULL, 2, 'volt-amperes-reactive', 11, NULL, NULL, NULL, NULL),
	(953, 940, NULL, 2, 'kilovolt-amperes-reactive', 12, NULL, NULL, NULL, NULL),
	(954, 940, NULL, 2, 'megavolt-amperes-reactive', 13, NULL, NULL, NULL, NULL),
	(955, 940, NULL, 2, 'degrees-phase', 14, NULL, NULL, NULL, NULL),
	(956, 940, NULL, 2, 'power-factor', 15, NULL, NULL, NULL, NULL),
	(957, 940, NULL, 2, 'joules', 16, NULL, NULL, NULL, NULL),
	(958, 940, NULL, 2, 'kilojoules', 17, NULL, NULL, NULL, NULL),
	(959, 940, NULL, 2, 'watt-hours', 18, NULL, NULL, NULL, NULL),
	(960, 940, NULL, 2, 'kilowatt-hours', 19, NULL, NULL, NULL, NULL),
	(961, 940, NULL, 2, 'btus', 20, NULL, NULL, NULL, NULL),
	(962, 940, NULL, 2, 'therms', 21, NULL, NULL, NULL, NULL),
	(963, 940, NULL, 2, 'ton-hours', 22, NULL, NULL, NULL, NULL),
	(964, 940, NULL, 2, 'joules-per-kilogram-dry-air', 23, NULL, NULL, NULL, NULL),
	(965, 940, NULL, 2, 'btus-per-pound-dry-air', 24, NULL, NULL, NULL, NULL),
	(966, 940, NULL, 2, 'cycles-per-hour', 25, NULL, NULL, NULL, NULL),
	(967, 940, NULL, 2, 'cycles-per-minute', 26, NULL, NULL, NULL, NULL),
	(968, 940, NULL, 2, 'hertz', 27, NULL, NULL, NULL, NULL),
	(969, 940, NULL, 2, 'grams-of-water-per-kilogram-dry-air', 28, NULL, NULL, NULL, NULL),
	(970, 940, NULL, 2, 'percent-relative-humidity', 29, NULL, NULL, NULL, NULL),
	(971, 940, NULL, 2, 'millimeters', 30, NULL, NULL, NULL, NULL),
	(972, 940, NULL, 2, 'meters', 31, NULL, NULL, NULL, NULL),
	(973, 940, NULL, 2, 'inches', 32, NULL, NULL, NULL, NULL),
	(974, 940, NULL, 2, 'feet', 33, NULL, NULL, NULL, NULL),
	(975, 940, NULL, 2, 'watts-per-square-foot', 34, NULL, NULL, NULL, NULL),
	(976, 940, NULL, 2, 'watts-per-square-meter', 35, NULL, NULL, NULL, NULL),
	(977, 940, NULL, 2, 'lumens', 36, NULL, NULL, NULL, NULL),
	(978, 940, NULL, 2, 'luxes', 37, NULL, NULL, NULL, NULL),
	(979, 940, NULL, 2, 'foot-candles', 38, NULL, NULL, NULL, NULL),
	(980, 940, NULL, 2, 'kilograms', 39, NULL, NULL, NULL, NULL),
	(981, 940, NULL, 2, 'pounds-mass', 40, NULL, NULL, NULL, NULL),
	(982, 940, NULL, 2, 'tons', 41, NULL, NULL, NULL, NULL),
	(983, 940, NULL, 2, 'kilograms-per-second', 42, NULL, NULL, NULL, NULL),
	(984, 940, NULL, 2, 'kilograms-per-minute', 43, NULL, NULL, NULL, NULL),
	(985, 940, NULL, 2, 'kilograms-per-hour', 44, NULL, NULL, NULL, NULL),
	(986, 940, NULL, 2, 'pounds-mass-per-minute', 45, NULL, NULL, NULL, NULL),
	(987, 940, NULL, 2, 'pounds-mass-per-hour', 46, NULL, NULL, NULL, NULL),
	(988, 940, NULL, 2, 'watts', 47, NULL, NULL, NULL, NULL),
	(989, 940, NULL, 2, 'kilowatts', 48, NULL, NULL, NULL, NULL),
	(990, 940, NULL, 2, 'megawatts', 49, NULL, NULL, NULL, NULL),
	(991, 940, NULL, 2, 'btus-per-hour', 50, NULL, NULL, NULL, NULL),
	(992, 940, NULL, 2, 'horsepower', 51, NULL, NULL, NULL, NULL),
	(993, 940, NULL, 2, 'tons-refrigeration', 52, NULL, NULL, NULL, NULL),
	(994, 940, NULL, 2, 'pascals', 53, NULL, NULL, NULL, NULL),
	(995, 940, NULL, 2, 'kilopascals', 54, NULL, NULL, NULL, NULL),
	(996, 940, NULL, 2, 'bars', 55, NULL, NULL, NULL, NULL),
	(997, 940, NULL, 2, 'pounds-force-per-square-inch', 56, NULL, NULL, NULL, NULL),
	(998, 940, NULL, 2, 'centimeters-of-water', 57, NULL, NULL, NULL, NULL),
	(999, 940, NULL, 2, 'inches-of-water', 58, NULL, NULL, NULL, NULL),
	(1000, 940, NULL, 2, 'millimeters-of-mercury', 59, NULL, NULL, NULL, NULL),
	(1001, 940, NULL, 2, 'centimeters-of-mercury', 60, NULL, NULL, NULL, NULL),
	(1002, 940, NULL, 2, 'inches-of-mercury', 61, NULL, NULL, NULL, NULL),
	(1003, 940, NULL, 2, 'degrees-celsius', 62, NULL, NULL, NULL, NULL),
	(1004, 940, NULL, 2, 'degrees-kelvin', 63, NULL, NULL, NULL, NULL),
	(1005, 940, NULL, 2, 'degrees-fahrenheit', 64, NULL, NULL, NULL, NULL),
	(1006, 940, NULL, 2, 'degree-days-celsius', 65, NULL, NULL, NULL, NULL),
	(1007, 940, NULL, 2, 'degree-days-fahrenheit', 66, NULL, NULL, NULL, NULL),
	(1008, 940, NULL, 2, 'years', 67, NULL, NULL, NULL, NULL),
	(1009, 940, NULL, 2, 'months', 68, NULL, NULL, NULL, NULL),
	(1010, 940, NULL, 2, 'weeks', 69, NULL, NULL, NULL, NULL),
	(1011, 940, NULL, 2, 'days', 70, NULL, NULL, NULL, NULL),
	(1012, 940, NULL, 2, 'hours', 71, NULL, NULL, NULL, NULL),
	(1013, 940, NULL, 2, 'minutes', 72, NULL, NULL, NULL, NULL),
	(1014, 940, NULL, 2, 'seconds', 73, NULL, NULL, NULL, NULL),
	(1015, 940, NULL, 2, 'meters-per-second', 74, NULL, NULL, NULL, NULL),
	(1016, 940, NULL, 2, 'kilometers-per-hour', 75, NULL, NULL, NULL, NULL),
	(1017, 940, NULL, 2, 'feet-per-second', 76, NULL, NULL, NULL, NULL),
	(1018, 940, NULL, 2, 'feet-per-minute', 77, NULL, NULL, NULL, NULL),
	(1019, 940, NULL, 2, 'miles-per-hour', 78, NULL, NULL, NULL, NULL),
	(1020, 940, NULL, 2, 'cubic-feet', 79, NULL, NULL, NULL, NULL),
	(1021, 940, NULL, 2, 'cubic-meters', 80, NULL, NULL, NULL, NULL),
	(1022, 940, NULL, 2, 'imperial-gallons', 81, NULL, NULL, NULL, NULL),
	(1023, 940, NULL, 2, 'liters', 82, NULL, NULL, NULL, NULL),
	(1024, 940, NULL, 2, 'us-gallons', 83, NULL, NULL, NULL, NULL),
	(1025, 940, NULL, 2, 'cubic-feet-per-minute', 84, NULL, NULL, NULL, NULL),
	(1026, 940, NULL, 2, 'cubic-meters-per-second', 85, NULL, NULL, NULL, NULL),
	(1027, 940, NULL, 2, 'imperial-gallons-per-minute', 86, NULL, NULL, NULL, NULL),
	(1028, 940, NULL, 2, 'liters-per-second', 87, NULL, NULL, NULL, NULL),
	(1029, 940, NULL, 2, 'liters-per-minute', 88, NULL, NULL, NULL, NULL),
	(1030, 940, NULL, 2, 'us-gallons-per-minute', 89, NULL, NULL, NULL, NULL),
	(1031, 940, NULL, 2, 'degrees-angular', 90, NULL, NULL, NULL, NULL),
	(1032, 940, NULL, 2, 'degrees-celsius-per-hour', 91, NULL, NULL, NULL, NULL),
	(1033, 940, NULL, 2, 'degrees-celsius-per-minute', 92, NULL, NULL, NULL, NULL),
	(1034, 940, NULL, 2, 'degrees-fahrenheit-per-hour', 93, NULL, NULL, NULL, NULL),
	(1035, 940, NULL, 2, 'degrees-fahrenheit-per-minute', 94, NULL, NULL, NULL, NULL),
	(1036, 940, NULL, 2, 'no-units', 95, NULL, NULL, NULL, NULL),
	(1037, 940, NULL, 2, 'parts-per-million', 96, NULL, NULL, NULL, NULL),
	(1038, 940, NULL, 2, 'parts-per-billion', 97, NULL, NULL, NULL, NULL),
	(1039, 940, NULL, 2, 'percent', 98, NULL, NULL, NULL, NULL),
	(1040, 940, NULL, 2, 'percent-per-second', 99, NULL, NULL, NULL, NULL),
	(1041, 940, NULL, 2, 'per-minute', 100, NULL, NULL, NULL, NULL),
	(1042, 940, NULL, 2, 'per-second', 101, NULL, NULL, NULL, NULL),
	(1043, 940, NULL, 2, 'psi-per-degree-fahrenheit', 102, NULL, NULL, NULL, NULL),
	(1044, 940, NULL, 2, 'radians', 103, NULL, NULL, NULL, NULL),
	(1045, 940, NULL, 2, 'revolutions-per-minute', 104, NULL, NULL, NULL, NULL),
	(1046, 940, NULL, 2, 'currency1', 105, NULL, NULL, NULL, NULL),
	(1047, 940, NULL, 2, 'currency2', 106, NULL, NULL, NULL, NULL),
	(1048, 940, NULL, 2, 'currency3', 107, NULL, NULL, NULL, NULL),
	(1049, 940, NULL, 2, 'currency4', 108, NULL, NULL, NULL, NULL),
	(1050, 940, NULL, 2, 'currency5', 109, NULL, NULL, NULL, NULL),
	(1051, 940, NULL, 2, 'currency6', 110, NULL, NULL, NULL, NULL),
	(1052, 940, NULL, 2, 'currency7', 111, NULL, NULL, NULL, NULL),
	(1053, 940, NULL, 2, 'currency8', 112, NULL, NULL, NULL, NULL),
	(1054, 940, NULL, 2, 'currency9', 113, NULL, NULL, NULL, NULL),
	(1055, 940, NULL, 2, 'currency10', 114, NULL, NULL, NULL, NULL),
	(1056, 940, NULL, 2, 'square-inches', 115, NULL, NULL, NULL, NULL),
	(1057, 940, NULL, 2, 'square-centimeters', 116, NULL, NULL, NULL, NULL),
	(1058, 940, NULL, 2, 'btus-per-pound', 117, NULL, NULL, NULL, NULL),
	(1059, 940, NULL, 2, 'centimeters', 118, NULL, NULL, NULL, NULL),
	(1060, 940, NULL, 2, 'pounds-mass-per-second', 119, NULL, NULL, NULL, NULL),
	(1061, 940, NULL, 2, 'delta-degrees-fahrenheit', 120, NULL, NULL, NULL, NULL),
	(1062, 940, NULL, 2, 'delta-degrees-kelvin', 121, NULL, NULL, NULL, NULL),
	(1063, 940, NULL, 2, 'kilohms', 122, NULL, NULL, NULL, NULL),
	(1064, 940, NULL, 2, 'megohms', 123, NULL, NULL, NULL, NULL),
	(1065, 940, NULL, 2, 'millivolts', 124, NULL, NULL, NULL, NULL),
	(1066, 940, NULL, 2, 'kilojoules-per-kilogram', 125, NULL, NULL, NULL, NULL),
	(1067, 940, NULL, 2, 'megajoules', 126, NULL, NULL, NULL, NULL),
	(1068, 940, NULL, 2, 'joules-per-degree-kelvin', 127, NULL, NULL, NULL, NULL),
	(1069, 940, NULL, 2, 'joules-per-kilogram-degree-kelvin', 128, NULL, NULL, NULL, NULL),
	(1070, 940, NULL, 2, 'kilohertz', 129, NULL, NULL, NULL, NULL),
	(1071, 940, NULL, 2, 'megahertz', 130, NULL, NULL, NULL, NULL),
	(1072, 940, NULL, 2, 'per-hour', 131, NULL, NULL, NULL, NULL),
	(1073, 940, NULL, 2, 'milliwatts', 132, NULL, NULL, NULL, NULL),
	(1074, 940, NULL, 2, 'hectopascals', 133, NULL, NULL, NULL, NULL),
	(1075, 940, NULL, 2, 'millibars', 134, NULL, NULL, NULL, NULL),
	(1076, 940, NULL, 2, 'cubic-meters-per-hour', 135, NULL, NULL, NULL, NULL),
	(1077, 940, NULL, 2, 'liters-per-hour', 136, NULL, NULL, NULL, NULL),
	(1078, 940, NULL, 2, 'kilowatt-hours-per-square-meter', 137, NULL, NULL, NULL, NULL),
	(1079, 940, NULL, 2, 'kilowatt-hours-per-square-foot', 138, NULL, NULL, NULL, NULL),
	(1080, 940, NULL, 2, 'megajoules-per-square-meter', 139, NULL, NULL, NULL, NULL),
	(1081, 940, NULL, 2, 'megajoules-per-square-foot', 140, NULL, NULL, NULL, NULL),
	(1082, 940, NULL, 2, 'watts-per-square-meter-degree-kelvin', 141, NULL, NULL, NULL, NULL),
	(1083, 940, NULL, 2, 'cubic-feet-per-second', 142, NULL, NULL, NULL, NULL),
	(1084, 940, NULL, 2, 'percent-obscuration-per-foot', 143, NULL, NULL, NULL, NULL),
	(1085, 940, NULL, 2, 'percent-obscuration-per-meter', 144, NULL, NULL, NULL, NULL),
	(1086, 940, NULL, 2, 'milliohms', 145, NULL, NULL, NULL, NULL),
	(1087, 940, NULL, 2, 'megawatt-hours', 146, NULL, NULL, NULL, NULL),
	(1088, 940, NULL, 2, 'kilo-btus', 147, NULL, NULL, NULL, NULL),
	(1089, 940, NULL, 2, 'mega-btus', 148, NULL, NULL, NULL, NULL),
	(1090, 940, NULL, 2, 'kilojoules-per-kilogram-dry-air', 149, NULL, NULL, NULL, NULL),
	(1091, 940, NULL, 2, 'megajoules-per-kilogram-dry-air', 150, NULL, NULL, NULL, NULL),
	(1092, 940, NULL, 2, 'kilojoules-per-degree-kelvin', 151, NULL, NULL, NULL, NULL),
	(1093, 940, NULL, 2, 'megajoules-per-degree-kelvin', 152, NULL, NULL, NULL, NULL),
	(1094, 940, NULL, 2, 'newton', 153, NULL, NULL, NULL, NULL),
	(1095, 940, NULL, 2, 'grams-per-second', 154, NULL, NULL, NULL, NULL),
	(1096, 940, NULL, 2, 'grams-per-minute', 155, NULL, NULL, NULL, NULL),
	(1097, 940, NULL, 2, 'tons-per-hour', 156, NULL, NULL, NULL, NULL),
	(1098, 940, NULL, 2, 'kilo-btus-per-hour', 157, NULL, NULL, NULL, NULL),
	(1099, 940, NULL, 2, 'hundredths-seconds', 158, NULL, NULL, NULL, NULL),
	(1100, 940, NULL, 2, 'milliseconds', 159, NULL, NULL, NULL, NULL),
	(1101, 940, NULL, 2, 'newton-meters', 160, NULL, NULL, NULL, NULL),
	(1102, 940, NULL, 2, 'millimeters-per-second', 161, NULL, NULL, NULL, NULL),
	(1103, 940, NULL, 2, 'millimeters-per-minute', 162, NULL, NULL, NULL, NULL),
	(1104, 940, NULL, 2, 'meters-per-minute', 163, NULL, NULL, NULL, NULL),
	(1105, 940, NULL, 2, 'meters-per-hour', 164, NULL, NULL, NULL, NULL),
	(1106, 940, NULL, 2, 'cubic-meters-per-minute', 165, NULL, NULL, NULL, NULL),
	(1107, 940, NULL, 2, 'meters-per-second-per-second', 166, NULL, NULL, NULL, NULL),
	(1108, 940, NULL, 2, 'amperes-per-meter', 167, NULL, NULL, NULL, NULL),
	(1109, 940, NULL, 2, 'amperes-per-square-meter', 168, NULL, NULL, NULL, NULL),
	(1110, 940, NULL, 2, 'ampere-square-meters', 169, NULL, NULL, NULL, NULL),
	(1111, 940, NULL, 2, 'farads', 170, NULL, NULL, NULL, NULL),
	(1112, 940, NULL, 2, 'henrys', 171, NULL, NULL, NULL, NULL),
	(1113, 940, NULL, 2, 'ohm-meters', 172, NULL, NULL, NULL, NULL),
	(1114, 940, NULL, 2, 'siemens', 173, NULL, NULL, NULL, NULL),
	(1115, 940, NULL, 2, 'siemens-per-meter', 174, NULL, NULL, NULL, NULL),
	(1116, 940, NULL, 2, 'teslas', 175, NULL, NULL, NULL, NULL),
	(1117, 940, NULL, 2, 'volts-per-degree-kelvin', 176, NULL, NULL, NULL, NULL),
	(1118, 940, NULL, 2, 'volts-per-meter', 177, NULL, NULL, NULL, NULL),
	(1119, 940, NULL, 2, 'webers', 178, NULL, NULL, NULL, NULL),
	(1120, 940, NULL, 2, 'candelas', 179, NULL, NULL, NULL, NULL),
	(1121, 940, NULL, 2, 'candelas-per-square-meter', 180, NULL, NULL, NULL, NULL),
	(1122, 940, NULL, 2, 'degrees-kelvin-per-hour', 181, NULL, NULL, NULL, NULL),
	(1123, 940, NULL, 2, 'degrees-kelvin-per-minute', 182, NULL, NULL, NULL, NULL),
	(1124, 940, NULL, 2, 'joule-seconds', 183, NULL, NULL, NULL, NULL),
	(1125, 940, NULL, 2, 'radians-per-second', 184, NULL, NULL, NULL, NULL),
	(1126, 940, NULL, 2, 'square-meters-per-newton', 185, NULL, NULL, NULL, NULL),
	(1127, 940, NULL, 2, 'kilograms-per-cubic-meter', 186, NULL, NULL, NULL, NULL),
	(1128, 940, NULL, 2, 'newton-seconds', 187, NULL, NULL, NULL, NULL),
	(1129, 940, NULL, 2, 'newtons-per-meter', 188, NULL, NULL, NULL, NULL),
	(1130, 940, NULL, 2, 'watts-per-meter-per-degree-kelvin', 189, NULL, NULL, NULL, NULL),
	(1131, 940, NULL, 2, 'micro-siemens', 190, NULL, NULL, NULL, NULL),
	(1132, 940, NULL, 2, 'cubic-feet-per-hour', 191, NULL, NULL, NULL, NULL),
	(1133, 940, NULL, 2, 'us-gallons-per-hour', 192, NULL, NULL, NULL, NULL),
	(1134, 940, NULL, 2, 'kilometers', 193, NULL, NULL, NULL, NULL),
	(1135, 940, NULL, 2, 'micrometers', 194, NULL, NULL, NULL, NULL),
	(1136, 940, NULL, 2, 'grams', 195, NULL, NULL, NULL, NULL),
	(1137, 940, NULL, 2, 'milligrams', 196, NULL, NULL, NULL, NULL),
	(1138, 940, NULL, 2, 'milliliters', 197, NULL, NULL, NULL, NULL),
	(1139, 940, NULL, 2, 'milliliters-per-second', 198, NULL, NULL, NULL, NULL),
	(1140, 940, NULL, 2, 'decibels', 199, NULL, NULL, NULL, NULL),
	(1141, 940, NULL, 2, 'decibels-millivolt', 200, NULL, NULL, NULL, NULL),
	(1142, 940, NULL, 2, 'decibels-volt', 201, NULL, NULL, NULL, NULL),
	(1143, 940, NULL, 2, 'millisiemens', 202, NULL, NULL, NULL, NULL),
	(1144, 940, NULL, 2, 'watt-hours-reactive', 203, NULL, NULL, NULL, NULL),
	(1145, 940, NULL, 2, 'kilowatt-hours-reactive', 204, NULL, NULL, NULL, NULL),
	(1146, 940, NULL, 2, 'megawatt-hours-reactive', 205, NULL, NULL, NULL, NULL),
	(1147, 940, NULL, 2, 'millimeters-of-water', 206, NULL, NULL, NULL, NULL),
	(1148, 940, NULL, 2, 'per-mille', 207, NULL, NULL, NULL, NULL),
	(1149, 940, NULL, 2, 'grams-per-gram', 208, NULL, NULL, NULL, NULL),
	(1150, 940, NULL, 2, 'kilograms-per-kilogram', 209, NULL, NULL, NULL, NULL),
	(1151, 940, NULL, 2, 'grams-per-kilogram', 210, NULL, NULL, NULL, NULL),
	(1152, 940, NULL, 2, 'milligrams-per-gram', 211, NULL, NULL, NULL, NULL),
	(1153, 940, NULL, 2, 'milligrams-per-kilogram', 212, NULL, NULL, NULL, NULL),
	(1154, 940, NULL, 2, 'grams-per-milliliter', 213, NULL, NULL, NULL, NULL),
	(1155, 940, NULL, 2, 'grams-per-liter', 214, NULL, NULL, NULL, NULL),
	(1156, 940, NULL, 2, 'milligrams-per-liter', 215, NULL, NULL, NULL, NULL),
	(1157, 940, NULL, 2, 'micrograms-per-liter', 216, NULL, NULL, NULL, NULL),
	(1158, 940, NULL, 2, 'grams-per-cubic-meter', 217, NULL, NULL, NULL, NULL),
	(1159, 940, NULL, 2, 'milligrams-per-cubic-meter', 218, NULL, NULL, NULL, NULL),
	(1160, 940, NULL, 2, 'micrograms-per-cubic-meter', 219, NULL, NULL, NULL, NULL),
	(1161, 940, NULL, 2, 'nanograms-per-cubic-meter', 220, NULL, NULL, NULL, NULL),
	(1162, 940, NULL, 2, 'grams-per-cubic-centimeter', 221, NULL, NULL, NULL, NULL),
	(1163, 940, NULL, 2, 'becquerels', 222, NULL, NULL, NULL, NULL),
	(1164, 940, NULL, 2, 'kilobecquerels', 223, NULL, NULL, NULL, NULL),
	(1165, 940, NULL, 2, 'megabecquerels', 224, NULL, NULL, NULL, NULL),
	(1166, 940, NULL, 2, 'gray', 225, NULL, NULL, NULL, NULL),
	(1167, 940, NULL, 2, 'milligray', 226, NULL, NULL, NULL, NULL),
	(1168, 940, NULL, 2, 'microgray', 227, NULL, NULL, NULL, NULL),
	(1169, 940, NULL, 2, 'sieverts', 228, NULL, NULL, NULL, NULL),
	(1170, 940, NULL, 2, 'millisieverts', 229, NULL, NULL, NULL, NULL),
	(1171, 940, NULL, 2, 'microsieverts', 230, NULL, NULL, NULL, NULL),
	(1172, 940, NULL, 2, 'microsieverts-per-hour', 231, NULL, NULL, NULL, NULL),
	(1173, 940, NULL, 2, 'decibels-a', 232, NULL, NULL, NULL, NULL),
	(1174, 940, NULL, 2, 'nephelometric-turbidity-unit', 233, NULL, NULL, NULL, NULL),
	(1175, 940, NULL, 2, 'ph', 234, NULL, NULL, NULL, NULL),
	(1176, 940, NULL, 2, 'grams-per-square-meter', 235, NULL, NULL, NULL, NULL),
	(1177, 940, NULL, 2, 'minutes-per-degree-kelvin', 236, NULL, NULL, NULL, NULL),
	(1178, 940, NULL, 2, 'ohm-meter-squared-per-meter', 237, NULL, NULL, NULL, NULL),
	(1179, 940, NULL, 2, 'ampere-seconds', 238, NULL, NULL, NULL, NULL),
	(1180, 940, NULL, 2, 'volt-ampere-hours', 239, NULL, NULL, NULL, NULL),
	(1181, 940, NULL, 2, 'kilovolt-ampere-hours', 240, NULL, NULL, NULL, NULL),
	(1182, 940, NULL, 2, 'megavolt-ampere-hours', 241, NULL, NULL, NULL, NULL),
	(1183, 940, NULL, 2, 'volt-ampere-hours-reactive', 242, NULL, NULL, NULL, NULL),
	(1184, 940, NULL, 2, 'kilovolt-ampere-hours-reactive', 243, NULL, NULL, NULL, NULL),
	(1185, 940, NULL, 2, 'megavolt-ampere-hours-reactive', 244, NULL, NULL, NULL, NULL),
	(1186, 940, NULL, 2, 'volt-square-hours', 245, NULL, NULL, NULL, NULL),
	(1187, 940, NULL, 2, 'ampere-square-hours', 246, NULL, NULL, NULL, NULL),
	(1188, 940, NULL, 2, 'joule-per-hours', 247, NULL, NULL, NULL, NULL),
	(1189, 940, NULL, 2, 'cubic-feet-per-day', 248, NULL, NULL, NULL, NULL),
	(1190, 940, NULL, 2, 'cubic-meters-per-day', 249, NULL, NULL, NULL, NULL),
	(1191, 940, NULL, 2, 'watt-hours-per-cubic-meter', 250, NULL, NULL, NULL, NULL),
	(1192, 940, NULL, 2, 'joules-per-cubic-meter', 251, NULL, NULL, NULL, NULL),
	(1193, 940, NULL, 2, 'mole-percent', 252, NULL, NULL, NULL, NULL),
	(1194, 940, NULL, 2, 'pascal-seconds', 253, NULL, NULL, NULL, NULL),
	(1195, 940, NULL, 2, 'million-standard-cubic-feet-per-minute', 254, NULL, NULL, NULL, NULL),
	(1196, 940, NULL, 2, 'standard-cubic-feet-per-day', 47808, NULL, NULL, NULL, NULL),
	(1197, 940, NULL, 2, 'million-standard-cubic-feet-per-day', 47809, NULL, NULL, NULL, NULL),
	(1198, 940, NULL, 2, 'thousand-cubic-feet-per-day', 47810, NULL, NULL, NULL, NULL),
	(1199, 940, NULL, 2, 'thousand-standard-cubic-feet-per-day', 47811, NULL, NULL, NULL, NULL),
	(1200, 940, NULL, 2, 'pounds-mass-per-day', 47812, NULL, NULL, NULL, NULL),
	(1201, 940, NULL, 2, 'millirems', 47814, NULL, NULL, NULL, NULL),
	(1202, 940, NULL, 2, 'millirems-per-hour', 47815, NULL, NULL, NULL, NULL),
	(1203, 940, NULL, 2, 'degrees-lovibond', 47816, NULL, NULL, NULL, NULL),
	(1204, 940, NULL, 2, 'alcohol-by-volume', 47817, NULL, NULL, NULL, NULL),
	(1205, 940, NULL, 2, 'international-bittering-units', 47818, NULL, NULL, NULL, NULL),
	(1206, 940, NULL, 2, 'european-bitterness-units', 47819, NULL, NULL, NULL, NULL),
	(1207, 940, NULL, 2, 'degrees-plato', 47820, NULL, NULL, NULL, NULL),
	(1208, 940, NULL, 2, 'specific-gravity', 47821, NULL, NULL, NULL, NULL),
	(1209, 940, NULL, 2, 'european-brewing-convention', 47822, NULL, NULL, NULL, NULL);

-- 1206 BACnetErrorClass
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1210, 1210, 1206, 9, 'BACnetErrorClass', NULL, NULL, NULL, NULL, NULL),
	(1211, 1210, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(1212, 1211, NULL, 2, 'device', 0, NULL, NULL, NULL, NULL),
	(1213, 1211, NULL, 2, 'object', 1, NULL, NULL, NULL, NULL),
	(1214, 1211, NULL, 2, 'property', 2, NULL, NULL, NULL, NULL),
	(1215, 1211, NULL, 2, 'resources', 3, NULL, NULL, NULL, NULL),
	(1216, 1211, NULL, 2, 'security', 4, NULL, NULL, NULL, NULL),
	(1217, 1211, NULL, 2, 'services', 5, NULL, NULL, NULL, NULL),
	(1218, 1211, NULL, 2, 'vt', 6, NULL, NULL, NULL, NULL),
	(1219, 1211, NULL, 2, 'communication', 7, NULL, NULL, NULL, NULL);

-- 1207 BACnetErrorCode
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1220, 1220, 1207, 9, 'BACnetErrorCode', NULL, NULL, NULL, NULL, NULL),
	(1221, 1220, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(1222, 1221, NULL, 2, 'other', 0, NULL, NULL, NULL, NULL),
	(1223, 1221, NULL, 2, 'authentication-failed', 1, NULL, NULL, NULL, NULL),
	(1224, 1221, NULL, 2, 'configuration-in-progress', 2, NULL, NULL, NULL, NULL),
	(1225, 1221, NULL, 2, 'device-busy', 3, NULL, NULL, NULL, NULL),
	(1226, 1221, NULL, 2, 'dynamic-creation-not-supported', 4, NULL, NULL, NULL, NULL),
	(1227, 1221, NULL, 2, 'file-access-denied', 5, NULL, NULL, NULL, NULL),
	(1228, 1221, NULL, 2, 'incompatible-security-levels', 6, NULL, NULL, NULL, NULL),
	(1229, 1221, NULL, 2, 'inconsistent-parameters', 7, NULL, NULL, NULL, NULL),
	(1230, 1221, NULL, 2, 'inconsistent-selection-criterion', 8, NULL, NULL, NULL, NULL),
	(1231, 1221, NULL, 2, 'invalid-data-type', 9, NULL, NULL, NULL, NULL),
	(1232, 1221, NULL, 2, 'invalid-file-access-method', 10, NULL, NULL, NULL, NULL),
	(1233, 1221, NULL, 2, 'invalid-file-start-position', 11, NULL, NULL, NULL, NULL),
	(1234, 1221, NULL, 2, 'invalid-operator-name', 12, NULL, NULL, NULL, NULL),
	(1235, 1221, NULL, 2, 'invalid-parameter-data-type', 13, NULL, NULL, NULL, NULL),
	(1236, 1221, NULL, 2, 'invalid-time-stamp', 14, NULL, NULL, NULL, NULL),
	(1237, 1221, NULL, 2, 'key-generation-error', 15, NULL, NULL, NULL, NULL),
	(1238, 1221, NULL, 2, 'missing-required-parameter', 16, NULL, NULL, NULL, NULL),
	(1239, 1221, NULL, 2, 'no-objects-of-specified-type', 17, NULL, NULL, NULL, NULL),
	(1240, 1221, NULL, 2, 'no-space-for-object', 18, NULL, NULL, NULL, NULL),
	(1241, 1221, NULL, 2, 'no-space-to-add-list-element', 19, NULL, NULL, NULL, NULL),
	(1242, 1221, NULL, 2, 'no-space-to-write-property', 20, NULL, NULL, NULL, NULL),
	(1243, 1221, NULL, 2, 'no-vt-sessions-available', 21, NULL, NULL, NULL, NULL),
	(1244, 1221, NULL, 2, 'property-is-not-a-list', 22, NULL, NULL, NULL, NULL),
	(1245, 1221, NULL, 2, 'object-deletion-not-permitted', 23, NULL, NULL, NULL, NULL),
	(1246, 1221, NULL, 2, 'object-identifier-already-exists', 24, NULL, NULL, NULL, NULL),
	(1247, 1221, NULL, 2, 'operational-problem', 25, NULL, NULL, NULL, NULL),
	(1248, 1221, NULL, 2, 'password-failure', 26, NULL, NULL, NULL, NULL),
	(1249, 1221, NULL, 2, 'read-access-denied', 27, NULL, NULL, NULL, NULL),
	(1250, 1221, NULL, 2, 'security-not-supported', 28, NULL, NULL, NULL, NULL),
	(1251, 1221, NULL, 2, 'service-request-denied', 29, NULL, NULL, NULL, NULL),
	(1252, 1221, NULL, 2, 'timeout', 30, NULL, NULL, NULL, NULL),
	(1253, 1221, NULL, 2, 'unknown-object', 31, NULL, NULL, NULL, NULL),
	(1254, 1221, NULL, 2, 'unknown-property', 32, NULL, NULL, NULL, NULL),
	(1255, 1221, NULL, 2, 'unknown-vt-class', 34, NULL, NULL, NULL, NULL),
	(1256, 1221, NULL, 2, 'unknown-vt-session', 35, NULL, NULL, NULL, NULL),
	(1257, 1221, NULL, 2, 'unsupported-object-type', 36, NULL, NULL, NULL, NULL),
	(1258, 1221, NULL, 2, 'value-out-of-range', 37, NULL, NULL, NULL, NULL),
	(1259, 1221, NULL, 2, 'vt-session-already-closed', 38, NULL, NULL, NULL, NULL),
	(1260, 1221, NULL, 2, 'vt-session-termination-failure', 39, NULL, NULL, NULL, NULL),
	(1261, 1221, NULL, 2, 'write-access-denied', 40, NULL, NULL, NULL, NULL),
	(1262, 1221, NULL, 2, 'character-set-not-supported', 41, NULL, NULL, NULL, NULL),
	(1263, 1221, NULL, 2, 'invalid-array-index', 42, NULL, NULL, NULL, NULL),
	(1264, 1221, NULL, 2, 'cov-subscription-failed', 43, NULL, NULL, NULL, NULL),
	(1265, 1221, NULL, 2, 'not-cov-property', 44, NULL, NULL, NULL, NULL),
	(1266, 1221, NULL, 2, 'optional-functionality-not-supported', 45, NULL, NULL, NULL, NULL),
	(1267, 1221, NULL, 2, 'invalid-configuration-data', 46, NULL, NULL, NULL, NULL),
	(1268, 1221, NULL, 2, 'datatype-not-supported', 47, NULL, NULL, NULL, NULL),
	(1269, 1221, NULL, 2, 'duplicate-name', 48, NULL, NULL, NULL, NULL),
	(1270, 1221, NULL, 2, 'duplicate-object-id', 49, NULL, NULL, NULL, NULL),
	(1271, 1221, NULL, 2, 'property-is-not-an-array', 50, NULL, NULL, NULL, NULL),
	(1272, 1221, NULL, 2, 'abort-buffer-overflow', 51, NULL, NULL, NULL, NULL),
	(1273, 1221, NULL, 2, 'abort-invalid-apdu-in-this-state', 52, NULL, NULL, NULL, NULL),
	(1274, 1221, NULL, 2, 'abort-preempted-by-higher-priority-task', 53, NULL, NULL, NULL, NULL),
	(1275, 1221, NULL, 2, 'abort-segmentation-not-supported', 54, NULL, NULL, NULL, NULL),
	(1276, 1221, NULL, 2, 'abort-proprietary', 55, NULL, NULL, NULL, NULL),
	(1277, 1221, NULL, 2, 'abort-other', 56, NULL, NULL, NULL, NULL),
	(1278, 1221, NULL, 2, 'invalid-tag', 57, NULL, NULL, NULL, NULL),
	(1279, 1221, NULL, 2, 'network-down', 58, NULL, NULL, NULL, NULL),
	(1280, 1221, NULL, 2, 'reject-buffer-overflow', 59, NULL, NULL, NULL, NULL),
	(1281, 1221, NULL, 2, 'reject-inconsistent-parameters', 60, NULL, NULL, NULL, NULL),
	(1282, 1221, NULL, 2, 'reject-invalid-parameter-data-type', 61, NULL, NULL, NULL, NULL),
	(1283, 1221, NULL, 2, 'reject-invalid-tag', 62, NULL, NULL, NULL, NULL),
	(1284, 1221, NULL, 2, 'reject-missing-required-parameter', 63, NULL, NULL, NULL, NULL),
	(1285, 1221, NULL, 2, 'reject-parameter-out-of-range', 64, NULL, NULL, NULL, NULL),
	(1286, 1221, NULL, 2, 'reject-too-many-arguments', 65, NULL, NULL, NULL, NULL),
	(1287, 1221, NULL, 2, 'reject-undefined-enumeration', 66, NULL, NULL, NULL, NULL),
	(1288, 1221, NULL, 2, 'reject-unrecognized-service', 67, NULL, NULL, NULL, NULL),
	(1289, 1221, NULL, 2, 'reject-proprietary', 68, NULL, NULL, NULL, NULL),
	(1290, 1221, NULL, 2, 'reject-other', 69, NULL, NULL, NULL, NULL),
	(1291, 1221, NULL, 2, 'unknown-device', 70, NULL, NULL, NULL, NULL),
	(1292, 1221, NULL, 2, 'unknown-route', 71, NULL, NULL, NULL, NULL),
	(1293, 1221, NULL, 2, 'value-not-initialized', 72, NULL, NULL, NULL, NULL),
	(1294, 1221, NULL, 2, 'invalid-event-state', 73, NULL, NULL, NULL, NULL),
	(1295, 1221, NULL, 2, 'no-alarm-configured', 74, NULL, NULL, NULL, NULL),
	(1296, 1221, NULL, 2, 'log-buffer-full', 75, NULL, NULL, NULL, NULL),
	(1297, 1221, NULL, 2, 'logged-value-purged', 76, NULL, NULL, NULL, NULL),
	(1298, 1221, NULL, 2, 'no-property-specified', 77, NULL, NULL, NULL, NULL),
	(1299, 1221, NULL, 2, 'not-configured-for-triggered-logging', 78, NULL, NULL, NULL, NULL),
	(1300, 1221, NULL, 2, 'unknown-subscription', 79, NULL, NULL, NULL, NULL),
	(1301, 1221, NULL, 2, 'parameter-out-of-range', 80, NULL, NULL, NULL, NULL),
	(1302, 1221, NULL, 2, 'list-element-not-found', 81, NULL, NULL, NULL, NULL),
	(1303, 1221, NULL, 2, 'busy', 82, NULL, NULL, NULL, NULL),
	(1304, 1221, NULL, 2, 'communication-disabled', 83, NULL, NULL, NULL, NULL),
	(1305, 1221, NULL, 2, 'success', 84, NULL, NULL, NULL, NULL),
	(1306, 1221, NULL, 2, 'access-denied', 85, NULL, NULL, NULL, NULL),
	(1307, 1221, NULL, 2, 'bad-destination-address', 86, NULL, NULL, NULL, NULL),
	(1308, 1221, NULL, 2, 'bad-destination-device-id', 87, NULL, NULL, NULL, NULL),
	(1309, 1221, NULL, 2, 'bad-signature', 88, NULL, NULL, NULL, NULL),
	(1310, 1221, NULL, 2, 'bad-source-address', 89, NULL, NULL, NULL, NULL),
	(1311, 1221, NULL, 2, 'bad-timestamp', 90, NULL, NULL, NULL, NULL),
	(1312, 1221, NULL, 2, 'cannot-use-key', 91, NULL, NULL, NULL, NULL),
	(1313, 1221, NULL, 2, 'cannot-verify-message-id', 92, NULL, NULL, NULL, NULL),
	(1314, 1221, NULL, 2, 'correct-key-revision', 93, NULL, NULL, NULL, NULL),
	(1315, 1221, NULL, 2, 'destination-device-id-required', 94, NULL, NULL, NULL, NULL),
	(1316, 1221, NULL, 2, 'duplicate-message', 95, NULL, NULL, NULL, NULL),
	(1317, 1221, NULL, 2, 'encryption-not-configured', 96, NULL, NULL, NULL, NULL),
	(1318, 1221, NULL, 2, 'encryption-required', 97, NULL, NULL, NULL, NULL),
	(1319, 1221, NULL, 2, 'incorrect-key', 98, NULL, NULL, NULL, NULL),
	(1320, 1221, NULL, 2, 'invalid-key-data', 99, NULL, NULL, NULL, NULL),
	(1321, 1221, NULL, 2, 'key-update-in-progress', 100, NULL, NULL, NULL, NULL),
	(1322, 1221, NULL, 2, 'malformed-message', 101, NULL, NULL, NULL, NULL),
	(1323, 1221, NULL, 2, 'not-key-server', 102, NULL, NULL, NULL, NULL),
	(1324, 1221, NULL, 2, 'security-not-configured', 103, NULL, NULL, NULL, NULL),
	(1325, 1221, NULL, 2, 'source-security-required', 104, NULL, NULL, NULL, NULL),
	(1326, 1221, NULL, 2, 'too-many-keys', 105, NULL, NULL, NULL, NULL),
	(1327, 1221, NULL, 2, 'unknown-authentication-type', 106, NULL, NULL, NULL, NULL),
	(1328, 1221, NULL, 2, 'unknown-key', 107, NULL, NULL, NULL, NULL),
	(1329, 1221, NULL, 2, 'unknown-key-revision', 108, NULL, NULL, NULL, NULL),
	(1330, 1221, NULL, 2, 'unknown-source-message', 109, NULL, NULL, NULL, NULL),
	(1331, 1221, NULL, 2, 'not-router-to-dnet', 110, NULL, NULL, NULL, NULL),
	(1332, 1221, NULL, 2, 'router-busy', 111, NULL, NULL, NULL, NULL),
	(1333, 1221, NULL, 2, 'unknown-network-message', 112, NULL, NULL, NULL, NULL),
	(1334, 1221, NULL, 2, 'message-too-long', 113, NULL, NULL, NULL, NULL),
	(1335, 1221, NULL, 2, 'security-error', 114, NULL, NULL, NULL, NULL),
	(1336, 1221, NULL, 2, 'addressing-error', 115, NULL, NULL, NULL, NULL),
	(1337, 1221, NULL, 2, 'write-bdt-failed', 116, NULL, NULL, NULL, NULL),
	(1338, 1221, NULL, 2, 'read-bdt-failed', 117, NULL, NULL, NULL, NULL),
	(1339, 1221, NULL, 2, 'register-foreign-device-failed', 118, NULL, NULL, NULL, NULL),
	(1340, 1221, NULL, 2, 'read-fdt-failed', 119, NULL, NULL, NULL, NULL),
	(1341, 1221, NULL, 2, 'delete-fdt-entry-failed', 120, NULL, NULL, NULL, NULL),
	(1342, 1221, NULL, 2, 'distribute-broadcast-failed', 121, NULL, NULL, NULL, NULL),
	(1343, 1221, NULL, 2, 'unknown-file-size', 122, NULL, NULL, NULL, NULL),
	(1344, 1221, NULL, 2, 'abort-apdu-too-long', 123, NULL, NULL, NULL, NULL),
	(1345, 1221, NULL, 2, 'abort-application-exceeded-reply-time', 124, NULL, NULL, NULL, NULL),
	(1346, 1221, NULL, 2, 'abort-out-of-resources', 125, NULL, NULL, NULL, NULL),
	(1347, 1221, NULL, 2, 'abort-tsm-timeout', 126, NULL, NULL, NULL, NULL),
	(1348, 1221, NULL, 2, 'abort-window-size-out-of-range', 127, NULL, NULL, NULL, NULL),
	(1349, 1221, NULL, 2, 'file-full', 128, NULL, NULL, NULL, NULL),
	(1350, 1221, NULL, 2, 'inconsistent-configuration', 129, NULL, NULL, NULL, NULL),
	(1351, 1221, NULL, 2, 'inconsistent-object-type', 130, NULL, NULL, NULL, NULL),
	(1352, 1221, NULL, 2, 'internal-error', 131, NULL, NULL, NULL, NULL),
	(1353, 1221, NULL, 2, 'not-configured', 132, NULL, NULL, NULL, NULL),
	(1354, 1221, NULL, 2, 'out-of-memory', 133, NULL, NULL, NULL, NULL),
	(1355, 1221, NULL, 2, 'value-too-long', 134, NULL, NULL, NULL, NULL),
	(1356, 1221, NULL, 2, 'abort-insufficient-security', 135, NULL, NULL, NULL, NULL),
	(1357, 1221, NULL, 2, 'abort-security-error', 136, NULL, NULL, NULL, NULL),
	(1358, 1221, NULL, 2, 'duplicate-entry', 137, NULL, NULL, NULL, NULL),
	(1359, 1221, NULL, 2, 'invalid-value-in-this-state', 138, NULL, NULL, NULL, NULL),
	(1360, 1221, NULL, 2, 'invalid-operation-in-this-state', 139, NULL, NULL, NULL, NULL),
	(1361, 1221, NULL, 2, 'list-item-not-numbered', 140, NULL, NULL, NULL, NULL),
	(1362, 1221, NULL, 2, 'list-item-not-timestamped', 141, NULL, NULL, NULL, NULL),
	(1363, 1221, NULL, 2, 'invalid-data-encoding', 142, NULL, NULL, NULL, NULL),
	(1364, 1221, NULL, 2, 'bvlc-function-unknown', 143, NULL, NULL, NULL, NULL),
	(1365, 1221, NULL, 2, 'bvlc-proprietary-function-unknown', 144, NULL, NULL, NULL, NULL),
	(1366, 1221, NULL, 2, 'header-encoding-error', 145, NULL, NULL, NULL, NULL),
	(1367, 1221, NULL, 2, 'header-not-understood', 146, NULL, NULL, NULL, NULL),
	(1368, 1221, NULL, 2, 'message-incomplete', 147, NULL, NULL, NULL, NULL),
	(1369, 1221, NULL, 2, 'not-a-bacnet-sc-hub', 148, NULL, NULL, NULL, NULL),
	(1370, 1221, NULL, 2, 'payload-expected', 149, NULL, NULL, NULL, NULL),
	(1371, 1221, NULL, 2, 'unexpected-data', 150, NULL, NULL, NULL, NULL),
	(1372, 1221, NULL, 2, 'node-duplicate-vmac', 151, NULL, NULL, NULL, NULL),
	(1373, 1221, NULL, 2, 'http-unexpected-response-code', 152, NULL, NULL, NULL, NULL),
	(1374, 1221, NULL, 2, 'http-no-upgrade', 153, NULL, NULL, NULL, NULL),
	(1375, 1221, NULL, 2, 'http-resource-not-local', 154, NULL, NULL, NULL, NULL),
	(1376, 1221, NULL, 2, 'http-proxy-authentication-failed', 155, NULL, NULL, NULL, NULL),
	(1377, 1221, NULL, 2, 'http-response-timeout', 156, NULL, NULL, NULL, NULL),
	(1378, 1221, NULL, 2, 'http-response-syntax-error', 157, NULL, NULL, NULL, NULL),
	(1379, 1221, NULL, 2, 'http-response-value-error', 158, NULL, NULL, NULL, NULL),
	(1380, 1221, NULL, 2, 'http-response-missing-header', 159, NULL, NULL, NULL, NULL),
	(1381, 1221, NULL, 2, 'http-websocket-header-error', 160, NULL, NULL, NULL, NULL),
	(1382, 1221, NULL, 2, 'http-upgrade-required', 161, NULL, NULL, NULL, NULL),
	(1383, 1221, NULL, 2, 'http-upgrade-error', 162, NULL, NULL, NULL, NULL),
	(1384, 1221, NULL, 2, 'http-temporary-unavailable', 163, NULL, NULL, NULL, NULL),
	(1385, 1221, NULL, 2, 'http-not-a-server', 164, NULL, NULL, NULL, NULL),
	(1386, 1221, NULL, 2, 'http-error', 165, NULL, NULL, NULL, NULL),
	(1387, 1221, NULL, 2, 'websocket-scheme-not-supported', 166, NULL, NULL, NULL, NULL),
	(1388, 1221, NULL, 2, 'websocket-unknown-control-message', 167, NULL, NULL, NULL, NULL),
	(1389, 1221, NULL, 2, 'websocket-close-error', 168, NULL, NULL, NULL, NULL),
	(1390, 1221, NULL, 2, 'websocket-closed-by-peer', 169, NULL, NULL, NULL, NULL),
	(1391, 1221, NULL, 2, 'websocket-endpoint-leaves', 170, NULL, NULL, NULL, NULL),
	(1392, 1221, NULL, 2, 'websocket-protocol-error', 171, NULL, NULL, NULL, NULL),
	(1393, 1221, NULL, 2, 'websocket-data-not-accepted', 172, NULL, NULL, NULL, NULL),
	(1394, 1221, NULL, 2, 'websocket-closed-abnormally', 173, NULL, NULL, NULL, NULL),
	(1395, 1221, NULL, 2, 'websocket-data-inconsistent', 174, NULL, NULL, NULL, NULL),
	(1396, 1221, NULL, 2, 'websocket-data-against-policy', 175, NULL, NULL, NULL, NULL),
	(1397, 1221, NULL, 2, 'websocket-frame-too-long', 176, NULL, NULL, NULL, NULL),
	(1398, 1221, NULL, 2, 'websocket-extension-missing', 177, NULL, NULL, NULL, NULL),
	(1399, 1221, NULL, 2, 'websocket-request-unavailable', 178, NULL, NULL, NULL, NULL),
	(1400, 1221, NULL, 2, 'websocket-error', 179, NULL, NULL, NULL, NULL),
	(1401, 1221, NULL, 2, 'tls-client-certificate-error', 180, NULL, NULL, NULL, NULL),
	(1402, 1221, NULL, 2, 'tls-server-certificate-error', 181, NULL, NULL, NULL, NULL),
	(1403, 1221, NULL, 2, 'tls-client-authentication-failed', 182, NULL, NULL, NULL, NULL),
	(1404, 1221, NULL, 2, 'tls-server-authentication-failed', 183, NULL, NULL, NULL, NULL),
	(1405, 1221, NULL, 2, 'tls-client-certificate-expired', 184, NULL, NULL, NULL, NULL),
	(1406, 1221, NULL, 2, 'tls-server-certificate-expired', 185, NULL, NULL, NULL, NULL),
	(1407, 1221, NULL, 2, 'tls-client-certificate-revoked', 186, NULL, NULL, NULL, NULL),
	(1408, 1221, NULL, 2, 'tls-server-certificate-revoked', 187, NULL, NULL, NULL, NULL),
	(1409, 1221, NULL, 2, 'tls-error', 188, NULL, NULL, NULL, NULL),
	(1410, 1221, NULL, 2, 'dns-unavailable', 189, NULL, NULL, NULL, NULL),
	(1411, 1221, NULL, 2, 'dns-name-resolution-failed', 190, NULL, NULL, NULL, NULL),
	(1412, 1221, NULL, 2, 'dns-resolver-failure', 191, NULL, NULL, NULL, NULL),
	(1413, 1221, NULL, 2, 'dns-error', 192, NULL, NULL, NULL, NULL),
	(1414, 1221, NULL, 2, 'tcp-connect-timeout', 193, NULL, NULL, NULL, NULL),
	(1415, 1221, NULL, 2, 'tcp-connection-refused', 194, NULL, NULL, NULL, NULL),
	(1416, 1221, NULL, 2, 'tcp-closed-by-local', 195, NULL, NULL, NULL, NULL),
	(1417, 1221, NULL, 2, 'tcp-closed-other', 196, NULL, NULL, NULL, NULL),
	(1418, 1221, NULL, 2, 'tcp-error', 197, NULL, NULL, NULL, NULL),
	(1419, 1221, NULL, 2, 'ip-address-not-reachable', 198, NULL, NULL, NULL, NULL),
	(1420, 1221, NULL, 2, 'ip-error', 199, NULL, NULL, NULL, NULL),
	(1421, 1221, NULL, 2, 'certificate-expired', 200, NULL, NULL, NULL, NULL),
	(1422, 1221, NULL, 2, 'certificate-invalid', 201, NULL, NULL, NULL, NULL),
	(1423, 1221, NULL, 2, 'certificate-malformed', 202, NULL, NULL, NULL, NULL),
	(1424, 1221, NULL, 2, 'certificate-revoked', 203, NULL, NULL, NULL, NULL),
	(1425, 1221, NULL, 2, 'unknown-security-key', 204, NULL, NULL, NULL, NULL),
	(1426, 1221, NULL, 2, 'referenced-port-in-error', 205, NULL, NULL, NULL, NULL);

-- 1208 BACnetEventState
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1427, 1427, 1208, 9, 'BACnetEventState', NULL, NULL, NULL, NULL, NULL),
	(1428, 1427, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(1429, 1428, NULL, 2, 'normal', 0, NULL, NULL, NULL, NULL),
	(1430, 1428, NULL, 2, 'fault', 1, NULL, NULL, NULL, NULL),
	(1431, 1428, NULL, 2, 'offnormal', 2, NULL, NULL, NULL, NULL),
	(1432, 1428, NULL, 2, 'high-limit', 3, NULL, NULL, NULL, NULL),
	(1433, 1428, NULL, 2, 'low-limit', 4, NULL, NULL, NULL, NULL),
	(1434, 1428, NULL, 2, 'life-safety-alarm', 5, NULL, NULL, NULL, NULL);

-- 1209 BACnetEventTransitionBits
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1435, 1435, 1209, 8, 'BACnetEventTransitionBits', NULL, NULL, NULL, NULL, NULL),
	(1436, 1435, NULL, 35, '', NULL, NULL, NULL, NULL, NULL),
	(1437, 1436, NULL, 36, 'to-offnormal', 0, NULL, NULL, NULL, NULL),
	(1438, 1436, NULL, 36, 'to-fault', 1, NULL, NULL, NULL, NULL),
	(1439, 1436, NULL, 36, 'to-normal', 2, NULL, NULL, NULL, NULL);

-- 1210 BACnetLimitEnable
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1440, 1440, 1210, 8, 'BACnetLimitEnable', NULL, NULL, NULL, NULL, NULL),
	(1441, 1440, NULL, 35, '', NULL, NULL, NULL, NULL, NULL),
	(1442, 1441, NULL, 36, 'low-limit-enable', 0, NULL, NULL, NULL, NULL),
	(1443, 1441, NULL, 36, 'high-limit-enable', 1, NULL, NULL, NULL, NULL);

-- 1211 BACnetLogStatus
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1444, 1444, 1211, 8, 'BACnetLogStatus', NULL, NULL, NULL, NULL, NULL),
	(1445, 1444, NULL, 35, '', NULL, NULL, NULL, NULL, NULL),
	(1446, 1445, NULL, 36, 'log-disabled', 0, NULL, NULL, NULL, NULL),
	(1447, 1445, NULL, 36, 'buffer-purged', 1, NULL, NULL, NULL, NULL),
	(1448, 1445, NULL, 36, 'log-interrupted', 2, NULL, NULL, NULL, NULL);

-- 1212 BACnetLoggingType
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1449, 1449, 1212, 9, 'BACnetLoggingType', NULL, NULL, NULL, NULL, NULL),
	(1450, 1449, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(1451, 1450, NULL, 2, 'polled', 0, NULL, NULL, NULL, NULL),
	(1452, 1450, NULL, 2, 'cov', 1, NULL, NULL, NULL, NULL),
	(1453, 1450, NULL, 2, 'triggered', 2, NULL, NULL, NULL, NULL);

-- 1213 BACnetNodeType
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1454, 1454, 1213, 9, 'BACnetNodeType', NULL, NULL, NULL, NULL, NULL),
	(1455, 1454, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(1456, 1455, NULL, 2, 'unknown', 0, NULL, NULL, NULL, NULL),
	(1457, 1455, NULL, 2, 'system', 1, NULL, NULL, NULL, NULL),
	(1458, 1455, NULL, 2, 'network', 2, NULL, NULL, NULL, NULL),
	(1459, 1455, NULL, 2, 'device', 3, NULL, NULL, NULL, NULL),
	(1460, 1455, NULL, 2, 'organizational', 4, NULL, NULL, NULL, NULL),
	(1461, 1455, NULL, 2, 'area', 5, NULL, NULL, NULL, NULL),
	(1462, 1455, NULL, 2, 'equipment', 6, NULL, NULL, NULL, NULL),
	(1463, 1455, NULL, 2, 'point', 7, NULL, NULL, NULL, NULL),
	(1464, 1455, NULL, 2, 'collection', 8, NULL, NULL, NULL, NULL),
	(1465, 1455, NULL, 2, 'property', 9, NULL, NULL, NULL, NULL),
	(1466, 1455, NULL, 2, 'functional', 10, NULL, NULL, NULL, NULL),
	(1467, 1455, NULL, 2, 'other', 11, NULL, NULL, NULL, NULL),
	(1468, 1455, NULL, 2, 'subsystem', 12, NULL, NULL, NULL, NULL),
	(1469, 1455, NULL, 2, 'building', 13, NULL, NULL, NULL, NULL),
	(1470, 1455, NULL, 2, 'floor', 14, NULL, NULL, NULL, NULL),
	(1471, 1455, NULL, 2, 'section', 15, NULL, NULL, NULL, NULL),
	(1472, 1455, NULL, 2, 'module', 16, NULL, NULL, NULL, NULL),
	(1473, 1455, NULL, 2, 'tree', 17, NULL, NULL, NULL, NULL),
	(1474, 1455, NULL, 2, 'member', 18, NULL, NULL, NULL, NULL),
	(1475, 1455, NULL, 2, 'protocol', 19, NULL, NULL, NULL, NULL),
	(1476, 1455, NULL, 2, 'room', 20, NULL, NULL, NULL, NULL),
	(1477, 1455, NULL, 2, 'zone', 21, NULL, NULL, NULL, NULL);

-- 1214 BACnetNotifyType
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1478, 1478, 1214, 9, 'BACnetNotifyType', NULL, NULL, NULL, NULL, NULL),
	(1479, 1478, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(1480, 1479, NULL, 2, 'alarm', 0, NULL, NULL, NULL, NULL),
	(1481, 1479, NULL, 2, 'event', 1, NULL, NULL, NULL, NULL),
	(1482, 1479, NULL, 2, 'ack-notification', 2, NULL, NULL, NULL, NULL);

-- 1215 BACnetObjectTypesSupported
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1483, 1483, 1215, 8, 'BACnetObjectTypesSupported', NULL, NULL, NULL, NULL, NULL),
	(1484, 1483, NULL, 35, '', NULL, NULL, NULL, NULL, NULL),
	(1485, 1484, NULL, 36, 'analog-input', 0, NULL, NULL, NULL, NULL),
	(1486, 1484, NULL, 36, 'analog-output', 1, NULL, NULL, NULL, NULL),
	(1487, 1484, NULL, 36, 'analog-value', 2, NULL, NULL, NULL, NULL),
	(1488, 1484, NULL, 36, 'binary-input', 3, NULL, NULL, NULL, NULL),
	(1489, 1484, NULL, 36, 'binary-output', 4, NULL, NULL, NULL, NULL),
	(1490, 1484, NULL, 36, 'binary-value', 5, NULL, NULL, NULL, NULL),
	(1491, 1484, NULL, 36, 'calendar', 6, NULL, NULL, NULL, NULL),
	(1492, 1484, NULL, 36, 'command', 7, NULL, NULL, NULL, NULL),
	(1493, 1484, NULL, 36, 'device', 8, NULL, NULL, NULL, NULL),
	(1494, 1484, NULL, 36, 'event-enrollment', 9, NULL, NULL, NULL, NULL),
	(1495, 1484, NULL, 36, 'file', 10, NULL, NULL, NULL, NULL),
	(1496, 1484, NULL, 36, 'group', 11, NULL, NULL, NULL, NULL),
	(1497, 1484, NULL, 36, 'loop', 12, NULL, NULL, NULL, NULL),
	(1498, 1484, NULL, 36, 'multi-state-input', 13, NULL, NULL, NULL, NULL),
	(1499, 1484, NULL, 36, 'multi-state-output', 14, NULL, NULL, NULL, NULL),
	(1500, 1484, NULL, 36, 'notification-class', 15, NULL, NULL, NULL, NULL),
	(1501, 1484, NULL, 36, 'program', 16, NULL, NULL, NULL, NULL),
	(1502, 1484, NULL, 36, 'schedule', 17, NULL, NULL, NULL, NULL),
	(1503, 1484, NULL, 36, 'averaging', 18, NULL, NULL, NULL, NULL),
	(1504, 1484, NULL, 36, 'multi-state-value', 19, NULL, NULL, NULL, NULL),
	(1505, 1484, NULL, 36, 'trend-log', 20, NULL, NULL, NULL, NULL),
	(1506, 1484, NULL, 36, 'life-safety-point', 21, NULL, NULL, NULL, NULL),
	(1507, 1484, NULL, 36, 'life-safety-zone', 22, NULL, NULL, NULL, NULL),
	(1508, 1484, NULL, 36, 'accumulator', 23, NULL, NULL, NULL, NULL),
	(1509, 1484, NULL, 36, 'pulse-converter', 24, NULL, NULL, NULL, NULL),
	(1510, 1484, NULL, 36, 'event-log', 25, NULL, NULL, NULL, NULL),
	(1511, 1484, NULL, 36, 'global-group', 26, NULL, NULL, NULL, NULL),
	(1512, 1484, NULL, 36, 'trend-log-multiple', 27, NULL, NULL, NULL, NULL),
	(1513, 1484, NULL, 36, 'load-control', 28, NULL, NULL, NULL, NULL),
	(1514, 1484, NULL, 36, 'structured-view', 29, NULL, NULL, NULL, NULL),
	(1515, 1484, NULL, 36, 'access-door', 30, NULL, NULL, NULL, NULL),
	(1516, 1484, NULL, 36, 'timer', 31, NULL, NULL, NULL, NULL),
	(1517, 1484, NULL, 36, 'access-credential', 32, NULL, NULL, NULL, NULL),
	(1518, 1484, NULL, 36, 'access-point', 33, NULL, NULL, NULL, NULL),
	(1519, 1484, NULL, 36, 'access-rights', 34, NULL, NULL, NULL, NULL),
	(1520, 1484, NULL, 36, 'access-user', 35, NULL, NULL, NULL, NULL),
	(1521, 1484, NULL, 36, 'access-zone', 36, NULL, NULL, NULL, NULL),
	(1522, 1484, NULL, 36, 'credential-data-input', 37, NULL, NULL, NULL, NULL),
	(1523, 1484, NULL, 36, 'network-security', 38, NULL, NULL, NULL, NULL),
	(1524, 1484, NULL, 36, 'bitstring-value', 39, NULL, NULL, NULL, NULL),
	(1525, 1484, NULL, 36, 'characterstring-value', 40, NULL, NULL, NULL, NULL),
	(1526, 1484, NULL, 36, 'date-pattern-value', 41, NULL, NULL, NULL, NULL),
	(1527, 1484, NULL, 36, 'date-value', 42, NULL, NULL, NULL, NULL),
	(1528, 1484, NULL, 36, 'datetime-pattern-value', 43, NULL, NULL, NULL, NULL),
	(1529, 1484, NULL, 36, 'datetime-value', 44, NULL, NULL, NULL, NULL),
	(1530, 1484, NULL, 36, 'integer-value', 45, NULL, NULL, NULL, NULL),
	(1531, 1484, NULL, 36, 'large-analog-value', 46, NULL, NULL, NULL, NULL),
	(1532, 1484, NULL, 36, 'octetstring-value', 47, NULL, NULL, NULL, NULL),
	(1533, 1484, NULL, 36, 'positive-integer-value', 48, NULL, NULL, NULL, NULL),
	(1534, 1484, NULL, 36, 'time-pattern-value', 49, NULL, NULL, NULL, NULL),
	(1535, 1484, NULL, 36, 'time-value', 50, NULL, NULL, NULL, NULL),
	(1536, 1484, NULL, 36, 'notification-forwarder', 51, NULL, NULL, NULL, NULL),
	(1537, 1484, NULL, 36, 'alert-enrollment', 52, NULL, NULL, NULL, NULL),
	(1538, 1484, NULL, 36, 'channel', 53, NULL, NULL, NULL, NULL),
	(1539, 1484, NULL, 36, 'lighting-output', 54, NULL, NULL, NULL, NULL),
	(1540, 1484, NULL, 36, 'binary-lighting-output', 55, NULL, NULL, NULL, NULL),
	(1541, 1484, NULL, 36, 'network-port', 56, NULL, NULL, NULL, NULL),
	(1542, 1484, NULL, 36, 'elevator-group', 57, NULL, NULL, NULL, NULL),
	(1543, 1484, NULL, 36, 'escalator', 58, NULL, NULL, NULL, NULL),
	(1544, 1484, NULL, 36, 'lift', 59, NULL, NULL, NULL, NULL),
	(1545, 1484, NULL, 36, 'staging', 60, NULL, NULL, NULL, NULL),
	(1546, 1484, NULL, 36, 'audit-log', 61, NULL, NULL, NULL, NULL),
	(1547, 1484, NULL, 36, 'audit-reporter', 62, NULL, NULL, NULL, NULL),
	(1548, 1484, NULL, 36, 'color', 63, NULL, NULL, NULL, NULL),
	(1549, 1484, NULL, 36, 'color-temperature', 64, NULL, NULL, NULL, NULL);

-- 1216 BACnetPolarity
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1550, 1550, 1216, 9, 'BACnetPolarity', NULL, NULL, NULL, NULL, NULL),
	(1551, 1550, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(1552, 1551, NULL, 2, 'normal', 0, NULL, NULL, NULL, NULL),
	(1553, 1551, NULL, 2, 'reverse', 1, NULL, NULL, NULL, NULL);

-- 1217 BACnetProgramError
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1554, 1554, 1217, 9, 'BACnetProgramError', NULL, NULL, NULL, NULL, NULL),
	(1555, 1554, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(1556, 1555, NULL, 2, 'normal', 0, NULL, NULL, NULL, NULL),
	(1557, 1555, NULL, 2, 'load-failed', 1, NULL, NULL, NULL, NULL),
	(1558, 1555, NULL, 2, 'internal', 2, NULL, NULL, NULL, NULL),
	(1559, 1555, NULL, 2, 'program', 3, NULL, NULL, NULL, NULL),
	(1560, 1555, NULL, 2, 'other', 4, NULL, NULL, NULL, NULL);

-- 1218 BACnetProgramRequest
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1561, 1561, 1218, 9, 'BACnetProgramRequest', NULL, NULL, NULL, NULL, NULL),
	(1562, 1561, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(1563, 1562, NULL, 2, 'ready', 0, NULL, NULL, NULL, NULL),
	(1564, 1562, NULL, 2, 'load', 1, NULL, NULL, NULL, NULL),
	(1565, 1562, NULL, 2, 'run', 2, NULL, NULL, NULL, NULL),
	(1566, 1562, NULL, 2, 'halt', 3, NULL, NULL, NULL, NULL),
	(1567, 1562, NULL, 2, 'restart', 4, NULL, NULL, NULL, NULL),
	(1568, 1562, NULL, 2, 'unload', 5, NULL, NULL, NULL, NULL);

-- 1219 BACnetProgramState
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1569, 1569, 1219, 9, 'BACnetProgramState', NULL, NULL, NULL, NULL, NULL),
	(1570, 1569, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(1571, 1570, NULL, 2, 'idle', 0, NULL, NULL, NULL, NULL),
	(1572, 1570, NULL, 2, 'loading', 1, NULL, NULL, NULL, NULL),
	(1573, 1570, NULL, 2, 'running', 2, NULL, NULL, NULL, NULL),
	(1574, 1570, NULL, 2, 'waiting', 3, NULL, NULL, NULL, NULL),
	(1575, 1570, NULL, 2, 'halted', 4, NULL, NULL, NULL, NULL),
	(1576, 1570, NULL, 2, 'unloading', 5, NULL, NULL, NULL, NULL);

-- 1220 BACnetReinitializedStateOfDevice
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1577, 1577, 1220, 9, 'BACnetReinitializedStateOfDevice', NULL, NULL, NULL, NULL, NULL),
	(1578, 1577, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(1579, 1578, NULL, 2, 'coldstart', 0, NULL, NULL, NULL, NULL),
	(1580, 1578, NULL, 2, 'warmstart', 1, NULL, NULL, NULL, NULL),
	(1581, 1578, NULL, 2, 'start-backup', 2, NULL, NULL, NULL, NULL),
	(1582, 1578, NULL, 2, 'end-backup', 3, NULL, NULL, NULL, NULL),
	(1583, 1578, NULL, 2, 'start-restore', 4, NULL, NULL, NULL, NULL),
	(1584, 1578, NULL, 2, 'end-restore', 5, NULL, NULL, NULL, NULL),
	(1585, 1578, NULL, 2, 'abort-restore', 6, NULL, NULL, NULL, NULL),
	(1586, 1578, NULL, 2, 'activate-changes', 7, NULL, NULL, NULL, NULL);

-- 1221 BACnetRejectReason
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1587, 1587, 1221, 9, 'BACnetRejectReason', NULL, NULL, NULL, NULL, NULL),
	(1588, 1587, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(1589, 1588, NULL, 2, 'other', 0, NULL, NULL, NULL, NULL),
	(1590, 1588, NULL, 2, 'buffer-overflow', 1, NULL, NULL, NULL, NULL),
	(1591, 1588, NULL, 2, 'inconsistent-parameters', 2, NULL, NULL, NULL, NULL),
	(1592, 1588, NULL, 2, 'invalid-parameter-data-type', 3, NULL, NULL, NULL, NULL),
	(1593, 1588, NULL, 2, 'invalid-tag', 4, NULL, NULL, NULL, NULL),
	(1594, 1588, NULL, 2, 'missing-required-parameter', 5, NULL, NULL, NULL, NULL),
	(1595, 1588, NULL, 2, 'parameter-out-of-range', 6, NULL, NULL, NULL, NULL),
	(1596, 1588, NULL, 2, 'too-many-arguments', 7, NULL, NULL, NULL, NULL),
	(1597, 1588, NULL, 2, 'undefined-enumeration', 8, NULL, NULL, NULL, NULL),
	(1598, 1588, NULL, 2, 'unrecognized-service', 9, NULL, NULL, NULL, NULL);

-- 1222 BACnetReliability
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1599, 1599, 1222, 9, 'BACnetReliability', NULL, NULL, NULL, NULL, NULL),
	(1600, 1599, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(1601, 1600, NULL, 2, 'no-fault-detected', 0, NULL, NULL, NULL, NULL),
	(1602, 1600, NULL, 2, 'no-sensor', 1, NULL, NULL, NULL, NULL),
	(1603, 1600, NULL, 2, 'over-range', 2, NULL, NULL, NULL, NULL),
	(1604, 1600, NULL, 2, 'under-range', 3, NULL, NULL, NULL, NULL),
	(1605, 1600, NULL, 2, 'open-loop', 4, NULL, NULL, NULL, NULL),
	(1606, 1600, NULL, 2, 'shorted-loop', 5, NULL, NULL, NULL, NULL),
	(1607, 1600, NULL, 2, 'no-output', 6, NULL, NULL, NULL, NULL),
	(1608, 1600, NULL, 2, 'unreliable-other', 7, NULL, NULL, NULL, NULL),
	(1609, 1600, NULL, 2, 'process-error', 8, NULL, NULL, NULL, NULL),
	(1610, 1600, NULL, 2, 'multi-state-fault', 9, NULL, NULL, NULL, NULL),
	(1611, 1600, NULL, 2, 'configuration-error', 10, NULL, NULL, NULL, NULL),
	(1612, 1600, NULL, 2, 'communication-failure', 12, NULL, NULL, NULL, NULL),
	(1613, 1600, NULL, 2, 'member-fault', 13, NULL, NULL, NULL, NULL),
	(1614, 1600, NULL, 2, 'monitored-object-fault', 14, NULL, NULL, NULL, NULL),
	(1615, 1600, NULL, 2, 'tripped', 15, NULL, NULL, NULL, NULL),
	(1616, 1600, NULL, 2, 'lamp-failure', 16, NULL, NULL, NULL, NULL),
	(1617, 1600, NULL, 2, 'activation-failure', 17, NULL, NULL, NULL, NULL),
	(1618, 1600, NULL, 2, 'renew-dhcp-failure', 18, NULL, NULL, NULL, NULL),
	(1619, 1600, NULL, 2, 'renew-fd-registration-failure', 19, NULL, NULL, NULL, NULL),
	(1620, 1600, NULL, 2, 'restart-auto-negotiation-failure', 20, NULL, NULL, NULL, NULL),
	(1621, 1600, NULL, 2, 'restart-failure', 21, NULL, NULL, NULL, NULL),
	(1622, 1600, NULL, 2, 'proprietary-command-failure', 22, NULL, NULL, NULL, NULL),
	(1623, 1600, NULL, 2, 'faults-listed', 23, NULL, NULL, NULL, NULL),
	(1624, 1600, NULL, 2, 'referenced-object-fault', 24, NULL, NULL, NULL, NULL),
	(1625, 1600, NULL, 2, 'multi-state-out-of-range', 25, NULL, NULL, NULL, NULL);

-- 1223 BACnetRestartReason
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1626, 1626, 1223, 9, 'BACnetRestartReason', NULL, NULL, NULL, NULL, NULL),
	(1627, 1626, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(1628, 1627, NULL, 2, 'unknown', 0, NULL, NULL, NULL, NULL),
	(1629, 1627, NULL, 2, 'coldstart', 1, NULL, NULL, NULL, NULL),
	(1630, 1627, NULL, 2, 'warmstart', 2, NULL, NULL, NULL, NULL),
	(1631, 1627, NULL, 2, 'detected-power-lost', 3, NULL, NULL, NULL, NULL),
	(1632, 1627, NULL, 2, 'detected-powered-off', 4, NULL, NULL, NULL, NULL),
	(1633, 1627, NULL, 2, 'hardware-watchdog', 5, NULL, NULL, NULL, NULL),
	(1634, 1627, NULL, 2, 'software-watchdog', 6, NULL, NULL, NULL, NULL),
	(1635, 1627, NULL, 2, 'suspended', 7, NULL, NULL, NULL, NULL),
	(1636, 1627, NULL, 2, 'activate-changes', 8, NULL, NULL, NULL, NULL);

-- 1224 BACnetSegmentation
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1637, 1637, 1224, 9, 'BACnetSegmentation', NULL, NULL, NULL, NULL, NULL),
	(1638, 1637, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(1639, 1638, NULL, 2, 'segmented-both', 0, NULL, NULL, NULL, NULL),
	(1640, 1638, NULL, 2, 'segmented-transmit', 1, NULL, NULL, NULL, NULL),
	(1641, 1638, NULL, 2, 'segmented-receive', 2, NULL, NULL, NULL, NULL),
	(1642, 1638, NULL, 2, 'no-segmentation', 3, NULL, NULL, NULL, NULL);

-- 1225 BACnetServicesSupported
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1643, 1643, 1225, 8, 'BACnetServicesSupported', NULL, NULL, NULL, NULL, NULL),
	(1644, 1643, NULL, 35, '', NULL, NULL, NULL, NULL, NULL),
	(1645, 1644, NULL, 36, 'acknowledge-alarm', 0, NULL, NULL, NULL, NULL),
	(1646, 1644, NULL, 36, 'confirmed-cov-notification', 1, NULL, NULL, NULL, NULL),
	(1647, 1644, NULL, 36, 'confirmed-event-notification', 2, NULL, NULL, NULL, NULL),
	(1648, 1644, NULL, 36, 'get-alarm-summary', 3, NULL, NULL, NULL, NULL),
	(1649, 1644, NULL, 36, 'get-enrollment-summary', 4, NULL, NULL, NULL, NULL),
	(1650, 1644, NULL, 36, 'subscribe-cov', 5, NULL, NULL, NULL, NULL),
	(1651, 1644, NULL, 36, 'atomic-read-file', 6, NULL, NULL, NULL, NULL),
	(1652, 1644, NULL, 36, 'atomic-write-file', 7, NULL, NULL, NULL, NULL),
	(1653, 1644, NULL, 36, 'add-list-element', 8, NULL, NULL, NULL, NULL),
	(1654, 1644, NULL, 36, 'remove-list-element', 9, NULL, NULL, NULL, NULL),
	(1655, 1644, NULL, 36, 'create-object', 10, NULL, NULL, NULL, NULL),
	(1656, 1644, NULL, 36, 'delete-object', 11, NULL, NULL, NULL, NULL),
	(1657, 1644, NULL, 36, 'read-property', 12, NULL, NULL, NULL, NULL),
	(1658, 1644, NULL, 36, 'read-property-conditional', 13, NULL, NULL, NULL, NULL),
	(1659, 1644, NULL, 36, 'read-property-multiple', 14, NULL, NULL, NULL, NULL),
	(1660, 1644, NULL, 36, 'write-property', 15, NULL, NULL, NULL, NULL),
	(1661, 1644, NULL, 36, 'write-property-multiple', 16, NULL, NULL, NULL, NULL),
	(1662, 1644, NULL, 36, 'device-communication-control', 17, NULL, NULL, NULL, NULL),
	(1663, 1644, NULL, 36, 'confirmed-private-transfer', 18, NULL, NULL, NULL, NULL),
	(1664, 1644, NULL, 36, 'confirmed-text-message', 19, NULL, NULL, NULL, NULL),
	(1665, 1644, NULL, 36, 'reinitialize-device', 20, NULL, NULL, NULL, NULL),
	(1666, 1644, NULL, 36, 'vt-open', 21, NULL, NULL, NULL, NULL),
	(1667, 1644, NULL, 36, 'vt-close', 22, NULL, NULL, NULL, NULL),
	(1668, 1644, NULL, 36, 'vt-data', 23, NULL, NULL, NULL, NULL),
	(1669, 1644, NULL, 36, 'authenticate', 24, NULL, NULL, NULL, NULL),
	(1670, 1644, NULL, 36, 'request-key', 25, NULL, NULL, NULL, NULL),
	(1671, 1644, NULL, 36, 'i-am', 26, NULL, NULL, NULL, NULL),
	(1672, 1644, NULL, 36, 'i-have', 27, NULL, NULL, NULL, NULL),
	(1673, 1644, NULL, 36, 'unconfirmed-cov-notification', 28, NULL, NULL, NULL, NULL),
	(1674, 1644, NULL, 36, 'unconfirmed-event-notification', 29, NULL, NULL, NULL, NULL),
	(1675, 1644, NULL, 36, 'unconfirmed-private-transfer', 30, NULL, NULL, NULL, NULL),
	(1676, 1644, NULL, 36, 'unconfirmed-text-message', 31, NULL, NULL, NULL, NULL),
	(1677, 1644, NULL, 36, 'time-synchronization', 32, NULL, NULL, NULL, NULL),
	(1678, 1644, NULL, 36, 'who-has', 33, NULL, NULL, NULL, NULL),
	(1679, 1644, NULL, 36, 'who-is', 34, NULL, NULL, NULL, NULL),
	(1680, 1644, NULL, 36, 'read-range', 35, NULL, NULL, NULL, NULL),
	(1681, 1644, NULL, 36, 'utc-time-synchronization', 36, NULL, NULL, NULL, NULL),
	(1682, 1644, NULL, 36, 'life-safety-operation', 37, NULL, NULL, NULL, NULL),
	(1683, 1644, NULL, 36, 'subscribe-cov-property', 38, NULL, NULL, NULL, NULL),
	(1684, 1644, NULL, 36, 'get-event-information', 39, NULL, NULL, NULL, NULL),
	(1685, 1644, NULL, 36, 'write-group', 40, NULL, NULL, NULL, NULL),
	(1686, 1644, NULL, 36, 'subscribe-cov-property-multiple', 41, NULL, NULL, NULL, NULL),
	(1687, 1644, NULL, 36, 'confirmed-cov-notification-multiple', 42, NULL, NULL, NULL, NULL),
	(1688, 1644, NULL, 36, 'unconfirmed-cov-notification-multiple', 43, NULL, NULL, NULL, NULL),
	(1689, 1644, NULL, 36, 'confirmed-audit-notification', 44, NULL, NULL, NULL, NULL),
	(1690, 1644, NULL, 36, 'audit-log-query', 45, NULL, NULL, NULL, NULL),
	(1691, 1644, NULL, 36, 'unconfirmed-audit-notification', 46, NULL, NULL, NULL, NULL),
	(1692, 1644, NULL, 36, 'who-am-i', 47, NULL, NULL, NULL, NULL),
	(1693, 1644, NULL, 36, 'you-are', 48, NULL, NULL, NULL, NULL);

-- 1226 BACnetStatusFlags
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1694, 1694, 1226, 8, 'BACnetStatusFlags', NULL, NULL, NULL, NULL, NULL),
	(1695, 1694, NULL, 35, '', NULL, NULL, NULL, NULL, NULL),
	(1696, 1695, NULL, 36, 'in-alarm', 0, NULL, NULL, NULL, NULL),
	(1697, 1695, NULL, 36, 'fault', 1, NULL, NULL, NULL, NULL),
	(1698, 1695, NULL, 36, 'overridden', 2, NULL, NULL, NULL, NULL),
	(1699, 1695, NULL, 36, 'out-of-service', 3, NULL, NULL, NULL, NULL);

-- 1227 BACnetUnconfirmedServiceChoice
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1700, 1700, 1227, 9, 'BACnetUnconfirmedServiceChoice', NULL, NULL, NULL, NULL, NULL),
	(1701, 1700, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(1702, 1701, NULL, 2, 'i-Am', 0, NULL, NULL, NULL, NULL),
	(1703, 1701, NULL, 2, 'i-Have', 1, NULL, NULL, NULL, NULL),
	(1704, 1701, NULL, 2, 'unconfirmedCOVNotification', 2, NULL, NULL, NULL, NULL),
	(1705, 1701, NULL, 2, 'unconfirmedEventNotification', 3, NULL, NULL, NULL, NULL),
	(1706, 1701, NULL, 2, 'unconfirmedPrivateTransfer', 4, NULL, NULL, NULL, NULL),
	(1707, 1701, NULL, 2, 'unconfirmedTextMessage', 5, NULL, NULL, NULL, NULL),
	(1708, 1701, NULL, 2, 'timeSynchronization', 6, NULL, NULL, NULL, NULL),
	(1709, 1701, NULL, 2, 'who-Has', 7, NULL, NULL, NULL, NULL),
	(1710, 1701, NULL, 2, 'who-Is', 8, NULL, NULL, NULL, NULL),
	(1711, 1701, NULL, 2, 'utcTimeSynchronization', 9, NULL, NULL, NULL, NULL),
	(1712, 1701, NULL, 2, 'writeGroup', 10, NULL, NULL, NULL, NULL),
	(1713, 1701, NULL, 2, 'unconfirmedCOVNotificationMultiple', 11, NULL, NULL, NULL, NULL),
	(1714, 1701, NULL, 2, 'unconfirmedAuditNotification', 12, NULL, NULL, NULL, NULL),
	(1715, 1701, NULL, 2, 'who-Am-I', 13, NULL, NULL, NULL, NULL),
	(1716, 1701, NULL, 2, 'you-Are', 14, NULL, NULL, NULL, NULL);

-- 1228 BACnetCommunicationEnableDisable
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1717, 1717, 1228, 9, 'BACnetCommunicationEnableDisable', NULL, NULL, NULL, NULL, NULL),
	(1718, 1717, NULL, 32, '', NULL, NULL, NULL, NULL, NULL),
	(1719, 1718, NULL, 2, 'enable', 0, NULL, NULL, NULL, NULL),
	(1720, 1718, NULL, 2, 'disable', 1, NULL, NULL, NULL, NULL),
	(1721, 1718, NULL, 2, 'disable-initiation', 2, NULL, NULL, NULL, NULL);

-- 3513 BACnetTrendLogLastUploaded
INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES
	(1722, 1722, 3513, 22, 'BACnetTrendLogLastUploaded', NULL, NULL, NULL, NULL, NULL),
	(1723, 1722, NULL, 12, 'device-identifier', NULL, NULL, NULL, NULL, 0),
	(1724, 1722, NULL, 12, 'object-identifier', NULL, NULL, NULL, NULL, 1),
	(1725, 1722, NULL, 14, 'last-upload-timestamp', NULL, 'BACnetDateTime', NULL, NULL, NULL);

2026-12-16 07:00:00
-- The BACnet configuration rows and the property catalogue: the peripheral buses and their kinds, the gateways
-- of a BACnet device, the configured properties of the served objects with their values, and the catalogue of
-- object types, properties and the properties of each object type.

-- The bus kinds (ZT::Peripherals::BUS_TYPE): name starts the name of a bus's thread; dv_device_used_columns
-- is the mask of the addressing columns a device on such a bus uses (bit 0 address, 1 serial-nr, 2 url,
-- 3 service); socket_address is the Unix socket of the kind's gateway process, where it has one.
CREATE TABLE dv_bus_type (
	id_dv_bus_type INTEGER NOT NULL PRIMARY KEY,
	name TEXT NOT NULL,
	remote INTEGER NOT NULL DEFAULT 0,
	dv_device_used_columns INTEGER NOT NULL DEFAULT 0,
	socket_address TEXT
);

INSERT INTO dv_bus_type (id_dv_bus_type, name, remote, dv_device_used_columns, socket_address) VALUES
	(1, 'GPIO', 0, 1, NULL),
	(2, 'I2C', 0, 1, NULL),
	(3, 'USB', 0, 2, NULL),
	(5, '1-Wire', 0, 2, NULL),
	(101, 'PowerLine Slave', 0, 1, NULL),
	(102, 'PowerLine Master', 0, 1, NULL),
	(201, 'Modbus', 0, 5, NULL),
	(202, 'M-Bus', 0, 3, NULL),
	(203, 'Wireless M-Bus', 0, 2, NULL),
	(300, 'Sensor Socket', 0, 2, NULL),
	(600, 'Pelican', 0, 6, NULL);

-- One field bus of a controller; only enabled buses are started. The controller and the topology are written
-- by the web service from request bodies and carry no foreign key.
CREATE TABLE dv_bus (
	id_dv_bus INTEGER PRIMARY KEY AUTOINCREMENT,
	bus_id INTEGER NOT NULL DEFAULT 0,               -- the number of the bus within its kind
	id_dv_bus_type INTEGER NOT NULL REFERENCES dv_bus_type (id_dv_bus_type),
	id_dv_controller INTEGER,
	name TEXT,
	enabled INTEGER NOT NULL DEFAULT 0,
	id_dv_bus_topology INTEGER
);
CREATE INDEX dv_bus_controller ON dv_bus (id_dv_controller);

-- A BACnet gateway of a device: the devices whose id_bn_gw names it sit behind the bus id_dv_bus on the
-- BACnet network dnet. load_autoconfigured is kept for the web service.
CREATE TABLE bn_gw (
	id_bn_gw INTEGER PRIMARY KEY AUTOINCREMENT,
	id_bn_device INTEGER,
	name TEXT,
	dnet INTEGER,
	id_dv_bus INTEGER,
	enabled INTEGER NOT NULL DEFAULT 0,
	load_autoconfigured INTEGER NOT NULL DEFAULT 0
);

-- One configured property of an object with its value in the stored text form; the property identifier comes
-- from its catalogue row. id_dv_port names the peripheral port the property follows (-1 or NULL: none) and
-- id_ap_app_property_instance the app property it is bound to; both carry placeholders and no foreign key,
-- and so does the catalogue row, whose absence the joined reads skip.
CREATE TABLE bn_device_object_property (
	id_bn_device_object_property INTEGER PRIMARY KEY AUTOINCREMENT,
	id_bn_device_object INTEGER NOT NULL REFERENCES bn_device_object (id_bn_device_object) ON DELETE CASCADE,
	id_bn_properties_in_object INTEGER NOT NULL,
	id_dv_port INTEGER,
	value TEXT,
	poll_rate_sec INTEGER,
	id_ap_app_property_instance INTEGER
);
CREATE INDEX bn_device_object_property_object ON bn_device_object_property (id_bn_device_object);
CREATE INDEX bn_device_object_property_port ON bn_device_object_property (id_dv_port);

-- An additional value row of a property, at position sort.
CREATE TABLE bn_device_object_property_value (
	id_bn_device_object_property_value INTEGER PRIMARY KEY AUTOINCREMENT,
	id_bn_device_object_property INTEGER NOT NULL
		REFERENCES bn_device_object_property (id_bn_device_object_property) ON DELETE CASCADE,
	sort INTEGER NOT NULL DEFAULT 0,
	value TEXT
);
CREATE INDEX bn_device_object_property_value_property ON bn_device_object_property_value (id_bn_device_object_property);

-- The property catalogue, generated by scripts/gen-bn-catalogue.py from db/bn_catalogue.txt: edit that
-- file (and the stack's name files) and run the script with --update, never this text.

-- The object types of ASHRAE 135; supported marks those the controller serves.
CREATE TABLE bn_object_type (
	id_bn_object_type INTEGER NOT NULL PRIMARY KEY,
	name TEXT NOT NULL UNIQUE,
	description TEXT,
	supported INTEGER NOT NULL DEFAULT 0
);

-- The property identifiers of ASHRAE 135 and the vendor's proprietary ones (512 and up); sort orders the
-- property lists of the objects, object-identifier, object-name and object-type first.
CREATE TABLE bn_property_type (
	id_bn_property_type INTEGER NOT NULL PRIMARY KEY,
	name TEXT NOT NULL UNIQUE,
	sort INTEGER NOT NULL UNIQUE
);

-- One row per object type and property: optional is the category and access (0 to 3 required, 4 to 7
-- optional, 8 to 11 proprietary; bit value 1 readable, 2 writable), id_bn_datatype and tag the data type
-- and application tag of the value (tag 0 for a constructed value), tag_structure 0 a single value, 1 an
-- array, 2 a list, list_request_types the ReadRange kinds of a list, managed_internally 1 computed by the
-- object class on read, 2 taken by it on write, 3 both, 4 not implemented, port_connect 1 when a
-- peripheral port may feed the property.
CREATE TABLE bn_properties_in_object (
	id_bn_properties_in_object INTEGER PRIMARY KEY AUTOINCREMENT,
	id_bn_object_type INTEGER NOT NULL REFERENCES bn_object_type (id_bn_object_type),
	id_bn_property_type INTEGER NOT NULL REFERENCES bn_property_type (id_bn_property_type),
	optional INTEGER NOT NULL,
	empty_allowed INTEGER NOT NULL DEFAULT 0,
	default_value TEXT,
	id_bn_datatype INTEGER NOT NULL REFERENCES bn_datatype (id_bn_datatype),
	tag INTEGER NOT NULL,
	tag_structure INTEGER NOT NULL DEFAULT 0,
	list_request_types INTEGER NOT NULL DEFAULT 0,
	description TEXT,
	managed_internally INTEGER NOT NULL DEFAULT 0,
	port_connect INTEGER NOT NULL DEFAULT 0,
	UNIQUE (id_bn_object_type, id_bn_property_type)
);

INSERT INTO bn_object_type (id_bn_object_type, name, description, supported) VALUES
	(0, 'analog-input', 'Analog input of a peripheral port', 1),
	(1, 'analog-output', 'Commandable analog output of a peripheral port', 1),
	(2, 'analog-value', 'Analog value, commandable when it has a priority array', 1),
	(3, 'binary-input', 'Binary input of a peripheral port, debounced', 1),
	(4, 'binary-output', 'Commandable binary output of a peripheral port', 1),
	(5, 'binary-value', 'Binary value, commandable when it has a priority array', 1),
	(6, 'calendar', 'Calendar', 0),
	(7, 'command', 'Command', 0),
	(8, 'device', 'The controller''s device and the devices it routes', 1),
	(9, 'event-enrollment', 'Event enrollment: algorithmic reporting on another object''s property', 0),
	(10, 'file', 'File', 0),
	(11, 'group', 'Group: the values of a list of properties of other objects', 0),
	(12, 'loop', 'PID control loop', 0),
	(13, 'multi-state-input', 'Multi-state input of a peripheral port', 1),
	(14, 'multi-state-output', 'Commandable multi-state output of a peripheral port', 1),
	(15, 'notification-class', 'Notification class', 0),
	(16, 'program', 'Program', 0),
	(17, 'schedule', 'Weekly and exception schedule', 0),
	(18, 'averaging', 'Averaging of another object''s property', 0),
	(19, 'multi-state-value', 'Multi-state value, commandable when it has a priority array', 1),
	(20, 'trend-log', 'Trend log of one property, kept in a file per object', 1),
	(21, 'life-safety-point', 'Life safety point', 0),
	(22, 'life-safety-zone', 'Life safety zone', 0),
	(23, 'accumulator', 'Accumulator of pulses', 0),
	(24, 'pulse-converter', 'Pulse counter with scale factor', 1),
	(25, 'event-log', 'Log of event notifications', 0),
	(26, 'global-group', 'Global group: property values of objects in any device', 0),
	(27, 'trend-log-multiple', 'Trend log of several properties, kept in a file per object', 1),
	(28, 'load-control', 'Load control (demand shedding)', 0),
	(29, 'structured-view', 'Structured view: a node of the device''s object hierarchy', 1),
	(30, 'access-door', 'Access door', 0),
	(31, 'timer', 'Timer', 0),
	(32, 'access-credential', 'Access credential', 0),
	(33, 'access-point', 'Access point', 0),
	(34, 'access-rights', 'Access rights', 0),
	(35, 'access-user', 'Access user', 0),
	(36, 'access-zone', 'Access zone', 0),
	(37, 'credential-data-input', 'Credential data input (reader)', 0),
	(38, 'network-security', 'Network security (withdrawn)', 0),
	(39, 'bitstring-value', 'Bit string value', 1),
	(40, 'characterstring-value', 'Character string value; an empty string relinquishes a command', 1),
	(41, 'date-pattern-value', 'Date pattern value', 0),
	(42, 'date-value', 'Date value', 0),
	(43, 'datetime-pattern-value', 'Date-time pattern value', 0),
	(44, 'datetime-value', 'Date-time value', 0),
	(45, 'integer-value', 'Integer value', 1),
	(46, 'large-analog-value', 'Large analog value (double precision)', 1),
	(47, 'octetstring-value', 'Octet string value', 1),
	(48, 'positive-integer-value', 'Positive integer value', 1),
	(49, 'time-pattern-value', 'Time pattern value', 0),
	(50, 'time-value', 'Time value', 0),
	(51, 'notification-forwarder', 'Notification forwarder', 0),
	(52, 'alert-enrollment', 'Alert enrollment', 0),
	(53, 'channel', 'Channel: one value written to many objects', 0),
	(54, 'lighting-output', 'Lighting output', 0),
	(55, 'binary-lighting-output', 'Binary lighting output', 0),
	(56, 'network-port', 'Network port: one data-link interface of the device', 0),
	(57, 'elevator-group', 'Elevator group', 0),
	(58, 'escalator', 'Escalator', 0),
	(59, 'lift', 'Lift (elevator car)', 0),
	(60, 'staging', 'Staging', 0),
	(61, 'audit-log', 'Audit log', 0),
	(62, 'audit-reporter', 'Audit reporter', 0),
	(63, 'color', 'Color (CIE 1931 xy)', 0),
	(64, 'color-temperature', 'Color temperature', 0);

INSERT INTO bn_property_type (id_bn_property_type, name, sort) VALUES
	(0, 'acked-transitions', 21),
	(1, 'ack-required', 153),
	(2, 'action', 67),
	(3, 'action-text', 68),
	(4, 'active-text', 54),
	(5, 'active-vt-sessions', 86),
	(6, 'alarm-value', 60),
	(7, 'alarm-values', 150),
	(8, 'all', 469),
	(9, 'all-writes-successful', 66),
	(10, 'apdu-segment-timeout', 91),
	(11, 'apdu-timeout', 92),
	(12, 'application-software-version', 74),
	(13, 'archive', 124),
	(14, 'bias', 142),
	(15, 'change-of-state-count', 56),
	(16, 'change-of-state-time', 55),
	(17, 'notification-class', 19),
	(19, 'controlled-variable-reference', 131),
	(20, 'controlled-variable-units', 133),
	(21, 'controlled-variable-value', 132),
	(22, 'cov-increment', 17),
	(23, 'date-list', 64),
	(24, 'daylight-savings-status', 90),
	(25, 'deadband', 32),
	(26, 'derivative-constant', 140),
	(27, 'derivative-constant-units', 141),
	(28, 'description', 5),
	(29, 'description-of-halt', 158),
	(30, 'device-address-binding', 97),
	(31, 'device-type', 6),
	(32, 'effective-period', 161),
	(33, 'elapsed-active-time', 58),
	(34, 'error-limit', 146),
	(35, 'event-enable', 20),
	(36, 'event-state', 8),
	(37, 'event-type', 117),
	(38, 'exception-schedule', 163),
	(39, 'fault-values', 151),
	(40, 'feedback-value', 63),
	(41, 'file-access-method', 126),
	(42, 'file-size', 122),
	(43, 'file-type', 121),
	(44, 'firmware-revision', 73),
	(45, 'high-limit', 30),
	(46, 'inactive-text', 53),
	(47, 'in-process', 65),
	(48, 'instance-of', 160),
	(49, 'integral-constant', 138),
	(50, 'integral-constant-units', 139),
	(51, 'issue-confirmed-notifications', 461),
	(52, 'limit-enable', 33),
	(53, 'list-of-group-members', 128),
	(54, 'list-of-object-property-references', 165),
	(55, 'list-of-session-keys', 470),
	(56, 'local-date', 88),
	(57, 'local-time', 87),
	(58, 'location', 75),
	(59, 'low-limit', 31),
	(60, 'manipulated-variable-reference', 130),
	(61, 'maximum-output', 143),
	(62, 'max-apdu-length-accepted', 82),
	(63, 'max-info-frames', 96),
	(64, 'max-master', 95),
	(65, 'max-pres-value', 15),
	(66, 'minimum-off-time', 61),
	(67, 'minimum-on-time', 62),
	(68, 'minimum-output', 144),
	(69, 'min-pres-value', 14),
	(70, 'model-name', 72),
	(71, 'modification-date', 123),
	(72, 'notify-type', 22),
	(73, 'number-of-apdu-retries', 93),
	(74, 'number-of-states', 148),
	(75, 'object-identifier', 1),
	(76, 'object-list', 80),
	(77, 'object-name', 2),
	(78, 'object-property-reference', 119),
	(79, 'object-type', 3),
	(80, 'optional', 471),
	(81, 'out-of-service', 10),
	(82, 'output-units', 129),
	(83, 'event-parameters', 118),
	(84, 'polarity', 52),
	(85, 'present-value', 4),
	(86, 'priority', 152),
	(87, 'priority-array', 42),
	(88, 'priority-for-writing', 145),
	(89, 'process-identifier', 472),
	(90, 'program-change', 156),
	(91, 'program-location', 159),
	(92, 'program-state', 155),
	(93, 'proportional-constant', 136),
	(94, 'proportional-constant-units', 137),
	(95, 'protocol-conformance-class', 473),
	(96, 'protocol-object-types-supported', 79),
	(97, 'protocol-services-supported', 78),
	(98, 'protocol-version', 76),
	(99, 'read-only', 125),
	(100, 'reason-for-halt', 157),
	(101, 'recipient', 474),
	(102, 'recipient-list', 154),
	(103, 'reliability', 9),
	(104, 'relinquish-default', 43),
	(105, 'required', 475),
	(106, 'resolution', 16),
	(107, 'segmentation-supported', 83),
	(108, 'setpoint', 135),
	(109, 'setpoint-reference', 134),
	(110, 'state-text', 149),
	(111, 'status-flags', 7),
	(112, 'system-status', 69),
	(113, 'time-delay', 18),
	(114, 'time-of-active-time-reset', 59),
	(115, 'time-of-state-count-reset', 57),
	(116, 'time-synchronization-recipients', 94),
	(117, 'units', 13),
	(118, 'update-interval', 12),
	(119, 'utc-offset', 89),
	(120, 'vendor-identifier', 71),
	(121, 'vendor-name', 70),
	(122, 'vt-classes-supported', 85),
	(123, 'weekly-schedule', 162),
	(124, 'attempted-samples', 172),
	(125, 'average-value', 168),
	(126, 'buffer-size', 184),
	(127, 'client-cov-increment', 182),
	(128, 'cov-resubscription-interval', 181),
	(129, 'current-notify-time', 476),
	(130, 'event-time-stamps', 23),
	(131, 'log-buffer', 185),
	(132, 'log-device-object-property', 179),
	(133, 'enable', 176),
	(134, 'log-interval', 180),
	(135, 'maximum-value', 170),
	(136, 'minimum-value', 166),
	(137, 'notification-threshold', 189),
	(138, 'previous-notify-time', 477),
	(139, 'protocol-revision', 77),
	(140, 'records-since-notification', 190),
	(141, 'record-count', 127),
	(142, 'start-time', 177),
	(143, 'stop-time', 178),
	(144, 'stop-when-full', 183),
	(145, 'total-record-count', 186),
	(146, 'valid-samples', 173),
	(147, 'window-interval', 174),
	(148, 'window-samples', 175),
	(149, 'maximum-value-timestamp', 171),
	(150, 'minimum-value-timestamp', 167),
	(151, 'variance-value', 169),
	(152, 'active-cov-subscriptions', 106),
	(153, 'backup-failure-timeout', 101),
	(154, 'configuration-files', 99),
	(155, 'database-revision', 98),
	(156, 'direct-reading', 200),
	(157, 'last-restore-time', 100),
	(158, 'maintenance-required', 198),
	(159, 'member-of', 201),
	(160, 'mode', 193),
	(161, 'operation-expected', 197),
	(162, 'setting', 199),
	(163, 'silenced', 196),
	(164, 'tracking-value', 192),
	(165, 'zone-members', 203),
	(166, 'life-safety-alarm-values', 195),
	(167, 'max-segments-accepted', 84),
	(168, 'profile-name', 41),
	(169, 'auto-slave-discovery', 418),
	(170, 'manual-slave-address-binding', 417),
	(171, 'slave-address-binding', 419),
	(172, 'slave-proxy-enable', 416),
	(173, 'last-notify-record', 191),
	(174, 'schedule-default', 164),
	(175, 'accepted-modes', 194),
	(176, 'adjust-value', 215),
	(177, 'count', 216),
	(178, 'count-before-change', 219),
	(179, 'count-change-time', 218),
	(180, 'cov-period', 220),
	(181, 'input-reference', 213),
	(182, 'limit-monitoring-interval', 212),
	(183, 'logging-object', 210),
	(184, 'logging-record', 209),
	(185, 'prescale', 205),
	(186, 'pulse-rate', 211),
	(187, 'scale', 204),
	(188, 'scale-factor', 214),
	(189, 'update-time', 217),
	(190, 'value-before-change', 207),
	(191, 'value-set', 208),
	(192, 'value-change-time', 206),
	(193, 'align-intervals', 112),
	(195, 'interval-offset', 113),
	(196, 'last-restart-reason', 107),
	(197, 'logging-type', 187),
	(202, 'restart-notification-recipients', 109),
	(203, 'time-of-device-restart', 108),
	(204, 'time-synchronization-interval', 111),
	(205, 'trigger', 188),
	(206, 'utc-time-synchronization-recipients', 110),
	(207, 'node-subtype', 235),
	(208, 'node-type', 234),
	(209, 'structured-object-list', 81),
	(210, 'subordinate-annotations', 237),
	(211, 'subordinate-list', 236),
	(212, 'actual-shed-level', 231),
	(213, 'duty-window', 228),
	(214, 'expected-shed-level', 230),
	(215, 'full-duty-baseline', 229),
	(218, 'requested-shed-level', 226),
	(219, 'shed-duration', 227),
	(220, 'shed-level-descriptions', 233),
	(221, 'shed-levels', 232),
	(222, 'state-description', 225),
	(226, 'door-alarm-state', 251),
	(227, 'door-extended-pulse-time', 248),
	(228, 'door-members', 246),
	(229, 'door-open-too-long-time', 250),
	(230, 'door-pulse-time', 247),
	(231, 'door-status', 243),
	(232, 'door-unlock-delay-time', 249),
	(233, 'lock-status', 244),
	(234, 'masked-alarm-values', 252),
	(235, 'secured-status', 245),
	(244, 'absentee-limit', 268),
	(245, 'access-alarm-events', 306),
	(246, 'access-doors', 301),
	(247, 'access-event', 296),
	(248, 'access-event-authentication-factor', 300),
	(249, 'access-event-credential', 299),
	(250, 'access-event-time', 298),
	(251, 'access-transaction-events', 307),
	(252, 'accompaniment', 310),
	(253, 'accompaniment-time', 295),
	(254, 'activation-time', 264),
	(255, 'active-authentication-policy', 279),
	(256, 'assigned-access-rights', 270),
	(257, 'authentication-factors', 263),
	(258, 'authentication-policy-list', 281),
	(259, 'authentication-policy-names', 282),
	(260, 'authentication-status', 278),
	(261, 'authorization-mode', 283),
	(262, 'belongs-to', 269),
	(263, 'credential-disable', 265),
	(264, 'credential-status', 261),
	(265, 'credentials', 316),
	(266, 'credentials-in-zone', 322),
	(267, 'days-remaining', 266),
	(268, 'entry-points', 329),
	(269, 'exit-points', 330),
	(270, 'expiration-time', 256),
	(271, 'extended-time-enable', 276),
	(272, 'failed-attempt-events', 288),
	(273, 'failed-attempts', 287),
	(274, 'failed-attempts-time', 290),
	(275, 'last-access-event', 272),
	(276, 'last-access-point', 271),
	(277, 'last-credential-added', 323),
	(278, 'last-credential-added-time', 324),
	(279, 'last-credential-removed', 325),
	(280, 'last-credential-removed-time', 326),
	(281, 'last-use-time', 273),
	(282, 'lockout', 285),
	(283, 'lockout-relinquish-time', 286),
	(284, 'master-exemption', 478),
	(285, 'max-failed-attempts', 289),
	(286, 'members', 315),
	(287, 'muster-point', 302),
	(288, 'negative-access-rules', 308),
	(289, 'number-of-authentication-policies', 280),
	(290, 'occupancy-count', 318),
	(291, 'occupancy-count-adjust', 294),
	(292, 'occupancy-count-enable', 319),
	(293, 'occupancy-exemption', 479),
	(294, 'occupancy-lower-limit', 321),
	(295, 'occupancy-lower-limit-enforced', 293),
	(296, 'occupancy-state', 317),
	(297, 'occupancy-upper-limit', 320),
	(298, 'occupancy-upper-limit-enforced', 292),
	(299, 'passback-exemption', 480),
	(300, 'passback-mode', 327),
	(301, 'passback-timeout', 328),
	(302, 'positive-access-rules', 309),
	(303, 'reason-for-disable', 262),
	(304, 'supported-formats', 331),
	(305, 'supported-format-classes', 332),
	(306, 'threat-authority', 275),
	(307, 'threat-level', 291),
	(308, 'trace-flag', 274),
	(309, 'transaction-notification-class', 305),
	(310, 'user-external-identifier', 313),
	(311, 'user-information-reference', 314),
	(317, 'user-name', 312),
	(318, 'user-type', 311),
	(319, 'uses-remaining', 267),
	(320, 'zone-from', 304),
	(321, 'zone-to', 303),
	(322, 'access-event-tag', 297),
	(323, 'global-identifier', 260),
	(326, 'verification-time', 284),
	(327, 'base-device-security-policy', 333),
	(328, 'distribution-key-revision', 337),
	(329, 'do-not-hide', 343),
	(330, 'key-sets', 338),
	(331, 'last-key-server', 339),
	(332, 'network-access-security-policies', 334),
	(333, 'packet-reorder-time', 336),
	(334, 'security-pdu-timeout', 340),
	(335, 'security-time-window', 335),
	(336, 'supported-security-algorithms', 342),
	(337, 'update-key-set-timeout', 341),
	(338, 'backup-and-restore-state', 105),
	(339, 'backup-preparation-time', 102),
	(340, 'restore-completion-time', 104),
	(341, 'restore-preparation-time', 103),
	(342, 'bit-mask', 345),
	(343, 'bit-text', 344),
	(344, 'is-utc', 346),
	(345, 'group-members', 221),
	(346, 'group-member-names', 222),
	(347, 'member-status-flags', 224),
	(348, 'requested-update-interval', 223),
	(349, 'covu-period', 481),
	(350, 'covu-recipients', 482),
	(351, 'event-message-texts', 24),
	(352, 'event-message-texts-config', 25),
	(353, 'event-detection-enable', 26),
	(354, 'event-algorithm-inhibit', 28),
	(355, 'event-algorithm-inhibit-ref', 27),
	(356, 'time-delay-normal', 29),
	(357, 'reliability-evaluation-inhibit', 11),
	(358, 'fault-parameters', 37),
	(359, 'fault-type', 120),
	(360, 'local-forwarding-only', 350),
	(361, 'process-identifier-filter', 348),
	(362, 'subscribed-recipients', 347),
	(363, 'port-filter', 349),
	(364, 'authorization-exemptions', 277),
	(365, 'allow-group-delay-inhibit', 354),
	(366, 'channel-number', 355),
	(367, 'control-groups', 356),
	(368, 'execution-delay', 353),
	(369, 'last-priority', 351),
	(370, 'write-status', 352),
	(371, 'property-list', 38),
	(372, 'serial-number', 114),
	(373, 'blink-warn-enable', 359),
	(374, 'default-fade-time', 362),
	(375, 'default-ramp-rate', 363),
	(376, 'default-step-increment', 364),
	(377, 'egress-time', 360),
	(378, 'in-progress', 358),
	(379, 'instantaneous-power', 367),
	(380, 'lighting-command', 357),
	(381, 'lighting-command-default-priority', 370),
	(382, 'max-actual-value', 369),
	(383, 'min-actual-value', 368),
	(384, 'power', 366),
	(385, 'transition', 365),
	(386, 'egress-active', 361),
	(387, 'interface-value', 36),
	(388, 'fault-high-limit', 34),
	(389, 'fault-low-limit', 35),
	(390, 'low-diff-limit', 147),
	(391, 'strike-count', 371),
	(392, 'time-of-strike-count-reset', 372),
	(393, 'default-timeout', 258),
	(394, 'initial-timeout', 257),
	(395, 'last-state-change', 255),
	(396, 'state-change-values', 259),
	(397, 'timer-running', 254),
	(398, 'timer-state', 253),
	(399, 'apdu-length', 381),
	(400, 'ip-address', 387),
	(401, 'ip-default-gateway', 390),
	(402, 'ip-dhcp-enable', 393),
	(403, 'ip-dhcp-lease-time', 394),
	(404, 'ip-dhcp-lease-time-remaining', 395),
	(405, 'ip-dhcp-server', 396),
	(406, 'ip-dns-server', 392),
	(407, 'bacnet-ip-global-address', 398),
	(408, 'bacnet-ip-mode', 386),
	(409, 'bacnet-ip-multicast-address', 391),
	(410, 'bacnet-ip-nat-traversal', 397),
	(411, 'ip-subnet-mask', 389),
	(412, 'bacnet-ip-udp-port', 388),
	(413, 'bbmd-accept-fd-registrations', 400),
	(414, 'bbmd-broadcast-distribution-table', 399),
	(415, 'bbmd-foreign-device-table', 401),
	(416, 'changes-pending', 378),
	(417, 'command', 379),
	(418, 'fd-bbmd-address', 402),
	(419, 'fd-subscription-lifetime', 403),
	(420, 'link-speed', 382),
	(421, 'link-speeds', 383),
	(422, 'link-speed-autonegotiate', 384),
	(423, 'mac-address', 380),
	(424, 'network-interface-name', 385),
	(425, 'network-number', 376),
	(426, 'network-number-quality', 377),
	(427, 'network-type', 373),
	(428, 'routing-table', 421),
	(429, 'virtual-mac-address-table', 420),
	(430, 'command-time-array', 48),
	(431, 'current-command-priority', 44),
	(432, 'last-command-time', 47),
	(433, 'value-source', 45),
	(434, 'value-source-array', 46),
	(435, 'bacnet-ipv6-mode', 404),
	(436, 'ipv6-address', 405),
	(437, 'ipv6-prefix-length', 406),
	(438, 'bacnet-ipv6-udp-port', 407),
	(439, 'ipv6-default-gateway', 408),
	(440, 'bacnet-ipv6-multicast-address', 409),
	(441, 'ipv6-dns-server', 410),
	(442, 'ipv6-auto-addressing-enable', 411),
	(443, 'ipv6-dhcp-lease-time', 412),
	(444, 'ipv6-dhcp-lease-time-remaining', 413),
	(445, 'ipv6-dhcp-server', 414),
	(446, 'ipv6-zone-index', 415),
	(447, 'assigned-landing-calls', 438),
	(448, 'car-assigned-direction', 443),
	(449, 'car-door-command', 445),
	(450, 'car-door-status', 444),
	(451, 'car-door-text', 437),
	(452, 'car-door-zone', 446),
	(453, 'car-drive-status', 451),
	(454, 'car-load', 448),
	(455, 'car-load-units', 449),
	(456, 'car-mode', 447),
	(457, 'car-moving-direction', 442),
	(458, 'car-position', 441),
	(459, 'elevator-group', 427),
	(460, 'energy-meter', 432),
	(461, 'energy-meter-ref', 433),
	(462, 'escalator-mode', 431),
	(463, 'fault-signals', 434),
	(464, 'floor-text', 436),
	(465, 'group-id', 423),
	(467, 'group-mode', 424),
	(468, 'higher-deck', 453),
	(469, 'installation-id', 428),
	(470, 'landing-calls', 425),
	(471, 'landing-call-control', 426),
	(472, 'landing-door-status', 452),
	(473, 'lower-deck', 454),
	(474, 'machine-room-id', 422),
	(475, 'making-car-call', 439),
	(476, 'next-stopping-floor', 450),
	(477, 'operation-direction', 430),
	(478, 'passenger-alarm', 435),
	(479, 'power-mode', 429),
	(480, 'registered-car-call', 440),
	(481, 'active-cov-multiple-subscriptions', 115),
	(482, 'protocol-level', 374),
	(483, 'reference-port', 375),
	(484, 'deployed-profile-location', 116),
	(485, 'profile-location', 40),
	(486, 'tags', 39),
	(487, 'subordinate-node-types', 239),
	(488, 'subordinate-tags', 238),
	(489, 'subordinate-relationships', 240),
	(490, 'default-subordinate-relationship', 241),
	(491, 'represents', 242),
	(492, 'default-present-value', 459),
	(493, 'present-stage', 455),
	(494, 'stages', 456),
	(495, 'stage-names', 457),
	(496, 'target-references', 458),
	(497, 'audit-source-reporter', 462),
	(498, 'audit-level', 49),
	(499, 'audit-notification-recipient', 483),
	(500, 'audit-priority-filter', 51),
	(501, 'auditable-operations', 50),
	(502, 'delete-on-forward', 460),
	(503, 'maximum-send-delay', 464),
	(504, 'monitored-objects', 463),
	(505, 'send-now', 465),
	(506, 'floor-number', 202),
	(507, 'device-uuid', 484),
	(508, 'additional-reference-ports', 485),
	(509, 'certificate-signing-request-file', 486),
	(510, 'command-validation-result', 487),
	(511, 'issuer-certificate-files', 488),
	(512, 'pulse-converter-reset-mode', 519),
	(540, 'external-priority', 520),
	(4194304, 'max-bvlc-length-accepted', 489),
	(4194305, 'max-npdu-length-accepted', 490),
	(4194306, 'operational-certificate-file', 491),
	(4194307, 'current-health', 492),
	(4194308, 'sc-connect-wait-timeout', 493),
	(4194309, 'sc-direct-connect-accept-enable', 494),
	(4194310, 'sc-direct-connect-accept-uris', 495),
	(4194311, 'sc-direct-connect-binding', 496),
	(4194312, 'sc-direct-connect-connection-status', 497),
	(4194313, 'sc-direct-connect-initiate-enable', 498),
	(4194314, 'sc-disconnect-wait-timeout', 499),
	(4194315, 'sc-failed-connection-requests', 500),
	(4194316, 'sc-failover-hub-connection-status', 501),
	(4194317, 'sc-failover-hub-uri', 502),
	(4194318, 'sc-hub-connector-state', 503),
	(4194319, 'sc-hub-function-accept-uris', 504),
	(4194320, 'sc-hub-function-binding', 505),
	(4194321, 'sc-hub-function-connection-status', 506),
	(4194322, 'sc-hub-function-enable', 507),
	(4194323, 'sc-heartbeat-timeout', 508),
	(4194324, 'sc-primary-hub-connection-status', 509),
	(4194325, 'sc-primary-hub-uri', 510),
	(4194326, 'sc-maximum-reconnect-time', 511),
	(4194327, 'sc-minimum-reconnect-time', 512),
	(4194328, 'color-override', 513),
	(4194329, 'color-reference', 514),
	(4194330, 'default-color', 467),
	(4194331, 'default-color-temperature', 468),
	(4194332, 'override-color-reference', 515),
	(4194334, 'color-command', 466),
	(4194335, 'high-end-trim', 516),
	(4194336, 'low-end-trim', 517),
	(4194337, 'trim-fade-time', 518);

-- 0 analog-input
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1, 0, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(2, 0, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(3, 0, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(4, 0, 85, 1, 0, NULL, 4, 4, 0, 0, 1, 1),
	(5, 0, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(6, 0, 31, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(7, 0, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(8, 0, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(9, 0, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(10, 0, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(11, 0, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(12, 0, 118, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(13, 0, 117, 1, 0, '95', 1205, 9, 0, 0, 0, 0),
	(14, 0, 69, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(15, 0, 65, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(16, 0, 106, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(17, 0, 22, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(18, 0, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(19, 0, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(20, 0, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(21, 0, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(22, 0, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(23, 0, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(24, 0, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(25, 0, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(26, 0, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(27, 0, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(28, 0, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(29, 0, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(30, 0, 45, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(31, 0, 59, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(32, 0, 25, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(33, 0, 52, 7, 0, NULL, 1210, 8, 0, 0, 0, 0),
	(34, 0, 388, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(35, 0, 389, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(36, 0, 387, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(37, 0, 358, 5, 0, NULL, 1306, 0, 0, 0, 0, 0),
	(38, 0, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(39, 0, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(40, 0, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(41, 0, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 1 analog-output
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(42, 1, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(43, 1, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(44, 1, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(45, 1, 85, 3, 0, NULL, 4, 4, 0, 0, 3, 1),
	(46, 1, 31, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(47, 1, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(48, 1, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(49, 1, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(50, 1, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(51, 1, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(52, 1, 117, 1, 0, '95', 1205, 9, 0, 0, 0, 0),
	(53, 1, 69, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(54, 1, 65, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(55, 1, 106, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(56, 1, 87, 1, 0, NULL, 4, 4, 1, 0, 1, 0),
	(57, 1, 104, 3, 0, '0', 4, 4, 0, 0, 0, 0),
	(58, 1, 22, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(59, 1, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(60, 1, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(61, 1, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(62, 1, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(63, 1, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(64, 1, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(65, 1, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(66, 1, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(67, 1, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(68, 1, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(69, 1, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(70, 1, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(71, 1, 45, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(72, 1, 59, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(73, 1, 25, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(74, 1, 52, 7, 0, NULL, 1210, 8, 0, 0, 0, 0),
	(75, 1, 388, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(76, 1, 389, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(77, 1, 387, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(78, 1, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(79, 1, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(80, 1, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(81, 1, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(82, 1, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(83, 1, 498, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(84, 1, 501, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(85, 1, 500, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(86, 1, 540, 9, 0, NULL, 2, 2, 0, 0, 0, 0),
	(87, 1, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(88, 1, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(89, 1, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(90, 1, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(91, 1, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 2 analog-value
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(92, 2, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(93, 2, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(94, 2, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(95, 2, 85, 1, 0, NULL, 4, 4, 0, 0, 3, 1),
	(96, 2, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(97, 2, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(98, 2, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(99, 2, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(100, 2, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(101, 2, 117, 1, 0, '95', 1205, 9, 0, 0, 0, 0),
	(102, 2, 87, 5, 0, NULL, 4, 4, 1, 0, 1, 0),
	(103, 2, 104, 7, 0, '0', 4, 4, 0, 0, 0, 0),
	(104, 2, 22, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(105, 2, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(106, 2, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(107, 2, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(108, 2, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(109, 2, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(110, 2, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(111, 2, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(112, 2, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(113, 2, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(114, 2, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(115, 2, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(116, 2, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(117, 2, 45, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(118, 2, 59, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(119, 2, 25, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(120, 2, 52, 7, 0, NULL, 1210, 8, 0, 0, 0, 0),
	(121, 2, 388, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(122, 2, 389, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(123, 2, 69, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(124, 2, 65, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(125, 2, 106, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(126, 2, 358, 5, 0, NULL, 1306, 0, 0, 0, 0, 0),
	(127, 2, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(128, 2, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(129, 2, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(130, 2, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(131, 2, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(132, 2, 498, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(133, 2, 501, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(134, 2, 500, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(135, 2, 540, 9, 0, NULL, 2, 2, 0, 0, 0, 0),
	(136, 2, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(137, 2, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(138, 2, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(139, 2, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(140, 2, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 3 binary-input
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(141, 3, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(142, 3, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(143, 3, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(144, 3, 85, 1, 0, NULL, 1202, 9, 0, 0, 1, 1),
	(145, 3, 31, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(146, 3, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(147, 3, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(148, 3, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(149, 3, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(150, 3, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(151, 3, 84, 1, 0, '0', 1216, 9, 0, 0, 0, 0),
	(152, 3, 46, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(153, 3, 4, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(154, 3, 16, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(155, 3, 15, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(156, 3, 115, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(157, 3, 33, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(158, 3, 114, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(159, 3, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(160, 3, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(161, 3, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(162, 3, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(163, 3, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(164, 3, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(165, 3, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(166, 3, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(167, 3, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(168, 3, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(169, 3, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(170, 3, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(171, 3, 6, 7, 0, NULL, 1202, 9, 0, 0, 0, 0),
	(172, 3, 387, 5, 0, NULL, 1202, 9, 0, 0, 0, 0),
	(173, 3, 358, 5, 0, NULL, 1306, 0, 0, 0, 0, 0),
	(174, 3, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(175, 3, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(176, 3, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(177, 3, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(178, 3, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 4 binary-output
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(179, 4, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(180, 4, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(181, 4, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(182, 4, 85, 3, 0, NULL, 1202, 9, 0, 0, 3, 1),
	(183, 4, 31, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(184, 4, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(185, 4, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(186, 4, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(187, 4, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(188, 4, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(189, 4, 84, 1, 0, '0', 1216, 9, 0, 0, 0, 0),
	(190, 4, 46, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(191, 4, 4, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(192, 4, 16, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(193, 4, 15, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(194, 4, 115, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(195, 4, 33, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(196, 4, 114, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(197, 4, 66, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(198, 4, 67, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(199, 4, 87, 1, 0, NULL, 1202, 9, 1, 0, 1, 0),
	(200, 4, 104, 3, 0, '0', 1202, 9, 0, 0, 0, 0),
	(201, 4, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(202, 4, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(203, 4, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(204, 4, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(205, 4, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(206, 4, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(207, 4, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(208, 4, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(209, 4, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(210, 4, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(211, 4, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(212, 4, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(213, 4, 40, 5, 0, NULL, 1202, 9, 0, 0, 0, 0),
	(214, 4, 387, 5, 0, NULL, 1202, 9, 0, 0, 0, 0),
	(215, 4, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(216, 4, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(217, 4, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(218, 4, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(219, 4, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(220, 4, 498, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(221, 4, 501, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(222, 4, 500, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(223, 4, 540, 9, 0, NULL, 2, 2, 0, 0, 0, 0),
	(224, 4, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(225, 4, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(226, 4, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(227, 4, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(228, 4, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 5 binary-value
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(229, 5, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(230, 5, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(231, 5, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(232, 5, 85, 1, 0, NULL, 1202, 9, 0, 0, 3, 1),
	(233, 5, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(234, 5, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(235, 5, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(236, 5, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(237, 5, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(238, 5, 46, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(239, 5, 4, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(240, 5, 16, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(241, 5, 15, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(242, 5, 115, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(243, 5, 33, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(244, 5, 114, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(245, 5, 66, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(246, 5, 67, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(247, 5, 87, 5, 0, NULL, 1202, 9, 1, 0, 1, 0),
	(248, 5, 104, 7, 0, '0', 1202, 9, 0, 0, 0, 0),
	(249, 5, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(250, 5, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(251, 5, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(252, 5, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(253, 5, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(254, 5, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(255, 5, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(256, 5, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(257, 5, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(258, 5, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(259, 5, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(260, 5, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(261, 5, 6, 7, 0, NULL, 1202, 9, 0, 0, 0, 0),
	(262, 5, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(263, 5, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(264, 5, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(265, 5, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(266, 5, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(267, 5, 498, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(268, 5, 501, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(269, 5, 500, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(270, 5, 540, 9, 0, NULL, 2, 2, 0, 0, 0, 0),
	(271, 5, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(272, 5, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(273, 5, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(274, 5, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(275, 5, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 6 calendar
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(276, 6, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(277, 6, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(278, 6, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(279, 6, 85, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(280, 6, 23, 3, 0, NULL, 1302, 0, 2, 0, 0, 0),
	(281, 6, 111, 5, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(282, 6, 103, 5, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(283, 6, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(284, 6, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(285, 6, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(286, 6, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(287, 6, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(288, 6, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 7 command
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(289, 7, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(290, 7, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(291, 7, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(292, 7, 85, 3, 0, NULL, 2, 2, 0, 0, 0, 0),
	(293, 7, 47, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(294, 7, 9, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(295, 7, 2, 1, 0, NULL, 1314, 0, 1, 0, 0, 0),
	(296, 7, 3, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(297, 7, 111, 5, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(298, 7, 36, 5, 0, NULL, 1208, 9, 0, 0, 0, 0),
	(299, 7, 103, 5, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(300, 7, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(301, 7, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(302, 7, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(303, 7, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(304, 7, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(305, 7, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(306, 7, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(307, 7, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(308, 7, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(309, 7, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(310, 7, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(311, 7, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(312, 7, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(313, 7, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(314, 7, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(315, 7, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(316, 7, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(317, 7, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(318, 7, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 8 device
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(319, 8, 75, 3, 0, NULL, 12, 12, 0, 0, 2, 0),
	(320, 8, 77, 3, 0, NULL, 7, 7, 0, 0, 2, 0),
	(321, 8, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(322, 8, 112, 1, 0, NULL, 1204, 9, 0, 0, 1, 0),
	(323, 8, 121, 1, 1, NULL, 7, 7, 0, 0, 0, 0),
	(324, 8, 120, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(325, 8, 70, 1, 1, NULL, 7, 7, 0, 0, 0, 0),
	(326, 8, 44, 1, 1, NULL, 7, 7, 0, 0, 0, 0),
	(327, 8, 12, 1, 1, NULL, 7, 7, 0, 0, 0, 0),
	(328, 8, 58, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(329, 8, 98, 1, 0, NULL, 2, 2, 0, 0, 1, 0),
	(330, 8, 139, 1, 0, NULL, 2, 2, 0, 0, 1, 0),
	(331, 8, 97, 1, 0, NULL, 1225, 8, 0, 0, 1, 0),
	(332, 8, 96, 1, 0, NULL, 1215, 8, 0, 0, 1, 0),
	(333, 8, 76, 1, 0, NULL, 12, 12, 1, 0, 1, 0),
	(334, 8, 209, 5, 0, NULL, 12, 12, 1, 0, 0, 0),
	(335, 8, 62, 1, 0, NULL, 2, 2, 0, 0, 1, 0),
	(336, 8, 107, 1, 0, NULL, 1224, 9, 0, 0, 1, 0),
	(337, 8, 167, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(338, 8, 122, 5, 0, NULL, 9, 9, 2, 0, 0, 0),
	(339, 8, 5, 5, 0, NULL, 1312, 0, 2, 0, 0, 0),
	(340, 8, 57, 5, 0, NULL, 11, 11, 0, 0, 1, 0),
	(341, 8, 56, 5, 0, NULL, 10, 10, 0, 0, 1, 0),
	(342, 8, 119, 5, 0, NULL, 3, 3, 0, 0, 1, 0),
	(343, 8, 24, 5, 0, NULL, 1, 1, 0, 0, 1, 0),
	(344, 8, 10, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(345, 8, 11, 3, 0, NULL, 2, 2, 0, 0, 2, 0),
	(346, 8, 73, 3, 0, NULL, 2, 2, 0, 0, 2, 0),
	(347, 8, 116, 7, 0, NULL, 1070, 0, 2, 0, 2, 0),
	(348, 8, 64, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(349, 8, 63, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(350, 8, 30, 1, 0, NULL, 1011, 0, 2, 1, 1, 0),
	(351, 8, 155, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(352, 8, 154, 5, 0, NULL, 12, 12, 1, 0, 0, 0),
	(353, 8, 157, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(354, 8, 153, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(355, 8, 339, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(356, 8, 341, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(357, 8, 340, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(358, 8, 338, 5, 0, NULL, 1201, 9, 0, 0, 0, 0),
	(359, 8, 152, 5, 0, NULL, 1022, 0, 2, 0, 1, 0),
	(360, 8, 196, 5, 0, NULL, 1223, 9, 0, 0, 0, 0),
	(361, 8, 203, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(362, 8, 202, 7, 0, NULL, 1070, 0, 2, 0, 0, 0),
	(363, 8, 206, 7, 0, NULL, 1070, 0, 2, 0, 2, 0),
	(364, 8, 204, 7, 0, NULL, 2, 2, 0, 0, 2, 0),
	(365, 8, 193, 7, 0, NULL, 1, 1, 0, 0, 2, 0),
	(366, 8, 195, 7, 0, NULL, 2, 2, 0, 0, 2, 0),
	(367, 8, 372, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(368, 8, 111, 5, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(369, 8, 36, 5, 0, NULL, 1208, 9, 0, 0, 0, 0),
	(370, 8, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 0),
	(371, 8, 357, 5, 0, NULL, 1, 1, 0, 0, 2, 0),
	(372, 8, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(373, 8, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(374, 8, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(375, 8, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(376, 8, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(377, 8, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(378, 8, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(379, 8, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(380, 8, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(381, 8, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(382, 8, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(383, 8, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(384, 8, 481, 5, 0, NULL, 1319, 0, 2, 0, 0, 0),
	(385, 8, 484, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(386, 8, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(387, 8, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(388, 8, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(389, 8, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(390, 8, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 9 event-enrollment
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(391, 9, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(392, 9, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(393, 9, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(394, 9, 37, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(395, 9, 72, 1, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(396, 9, 83, 1, 0, NULL, 1305, 0, 0, 0, 0, 0),
	(397, 9, 78, 1, 0, NULL, 1028, 0, 0, 0, 0, 0),
	(398, 9, 36, 1, 0, NULL, 1208, 9, 0, 0, 0, 0),
	(399, 9, 35, 1, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(400, 9, 0, 1, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(401, 9, 17, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(402, 9, 130, 1, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(403, 9, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(404, 9, 352, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(405, 9, 353, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(406, 9, 355, 5, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(407, 9, 354, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(408, 9, 356, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(409, 9, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(410, 9, 103, 1, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(411, 9, 359, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(412, 9, 358, 5, 0, NULL, 1306, 0, 0, 0, 0, 0),
	(413, 9, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(414, 9, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(415, 9, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(416, 9, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(417, 9, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(418, 9, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 10 file
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(419, 10, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(420, 10, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(421, 10, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(422, 10, 43, 1, 1, NULL, 7, 7, 0, 0, 0, 0),
	(423, 10, 42, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(424, 10, 71, 1, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(425, 10, 13, 3, 0, NULL, 1, 1, 0, 0, 0, 0),
	(426, 10, 99, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(427, 10, 41, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(428, 10, 141, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(429, 10, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(430, 10, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(431, 10, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(432, 10, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(433, 10, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 11 group
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(434, 11, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(435, 11, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(436, 11, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(437, 11, 53, 1, 0, NULL, 1084, 0, 2, 0, 0, 0),
	(438, 11, 85, 1, 0, NULL, 1083, 0, 2, 0, 0, 0),
	(439, 11, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(440, 11, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(441, 11, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(442, 11, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(443, 11, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 12 loop
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(444, 12, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(445, 12, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(446, 12, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(447, 12, 85, 1, 0, NULL, 4, 4, 0, 0, 0, 0),
	(448, 12, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(449, 12, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(450, 12, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(451, 12, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(452, 12, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(453, 12, 118, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(454, 12, 82, 1, 0, NULL, 1205, 9, 0, 0, 0, 0),
	(455, 12, 60, 1, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(456, 12, 19, 1, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(457, 12, 21, 1, 0, NULL, 4, 4, 0, 0, 0, 0),
	(458, 12, 20, 1, 0, NULL, 1205, 9, 0, 0, 0, 0),
	(459, 12, 109, 1, 0, NULL, 1307, 0, 0, 0, 0, 0),
	(460, 12, 108, 1, 0, NULL, 4, 4, 0, 0, 0, 0),
	(461, 12, 2, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(462, 12, 93, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(463, 12, 94, 5, 0, NULL, 1205, 9, 0, 0, 0, 0),
	(464, 12, 49, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(465, 12, 50, 5, 0, NULL, 1205, 9, 0, 0, 0, 0),
	(466, 12, 26, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(467, 12, 27, 5, 0, NULL, 1205, 9, 0, 0, 0, 0),
	(468, 12, 14, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(469, 12, 61, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(470, 12, 68, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(471, 12, 88, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(472, 12, 22, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(473, 12, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(474, 12, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(475, 12, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(476, 12, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(477, 12, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(478, 12, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(479, 12, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(480, 12, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(481, 12, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(482, 12, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(483, 12, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(484, 12, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(485, 12, 34, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(486, 12, 25, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(487, 12, 390, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(488, 12, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(489, 12, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(490, 12, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(491, 12, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(492, 12, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 13 multi-state-input
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(493, 13, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(494, 13, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(495, 13, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(496, 13, 85, 1, 0, NULL, 2, 2, 0, 0, 1, 1),
	(497, 13, 31, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(498, 13, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(499, 13, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(500, 13, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(501, 13, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(502, 13, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(503, 13, 74, 1, 0, '2', 2, 2, 0, 0, 0, 0),
	(504, 13, 110, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(505, 13, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(506, 13, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(507, 13, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(508, 13, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(509, 13, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(510, 13, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(511, 13, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(512, 13, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(513, 13, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(514, 13, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(515, 13, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(516, 13, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(517, 13, 7, 7, 0, NULL, 2, 2, 2, 0, 0, 0),
	(518, 13, 39, 5, 0, NULL, 2, 2, 2, 0, 0, 0),
	(519, 13, 387, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(520, 13, 358, 5, 0, NULL, 1306, 0, 0, 0, 0, 0),
	(521, 13, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(522, 13, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(523, 13, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(524, 13, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(525, 13, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 14 multi-state-output
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(526, 14, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(527, 14, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(528, 14, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(529, 14, 85, 3, 0, NULL, 2, 2, 0, 0, 3, 1),
	(530, 14, 31, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(531, 14, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(532, 14, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(533, 14, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(534, 14, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(535, 14, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(536, 14, 74, 1, 0, '2', 2, 2, 0, 0, 0, 0),
	(537, 14, 110, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(538, 14, 87, 1, 0, NULL, 2, 2, 1, 0, 1, 0),
	(539, 14, 104, 3, 0, '1', 2, 2, 0, 0, 0, 0),
	(540, 14, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(541, 14, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(542, 14, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(543, 14, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(544, 14, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(545, 14, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(546, 14, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(547, 14, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(548, 14, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(549, 14, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(550, 14, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(551, 14, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(552, 14, 40, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(553, 14, 387, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(554, 14, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(555, 14, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(556, 14, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(557, 14, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(558, 14, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(559, 14, 498, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(560, 14, 501, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(561, 14, 500, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(562, 14, 540, 9, 0, NULL, 2, 2, 0, 0, 0, 0),
	(563, 14, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(564, 14, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(565, 14, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(566, 14, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(567, 14, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 15 notification-class
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(568, 15, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(569, 15, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(570, 15, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(571, 15, 17, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(572, 15, 86, 1, 0, NULL, 2, 2, 1, 0, 0, 0),
	(573, 15, 1, 1, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(574, 15, 102, 1, 0, NULL, 1304, 0, 2, 0, 0, 0),
	(575, 15, 111, 5, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(576, 15, 36, 5, 0, NULL, 1208, 9, 0, 0, 0, 0),
	(577, 15, 103, 5, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(578, 15, 353, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(579, 15, 35, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(580, 15, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(581, 15, 72, 5, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(582, 15, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(583, 15, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(584, 15, 352, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(585, 15, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(586, 15, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(587, 15, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(588, 15, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(589, 15, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(590, 15, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 16 program
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(591, 16, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(592, 16, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(593, 16, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(594, 16, 92, 1, 0, NULL, 1219, 9, 0, 0, 0, 0),
	(595, 16, 90, 3, 0, NULL, 1218, 9, 0, 0, 0, 0),
	(596, 16, 100, 5, 0, NULL, 1217, 9, 0, 0, 0, 0),
	(597, 16, 29, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(598, 16, 91, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(599, 16, 48, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(600, 16, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(601, 16, 103, 5, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(602, 16, 81, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(603, 16, 353, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(604, 16, 17, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(605, 16, 35, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(606, 16, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(607, 16, 72, 5, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(608, 16, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(609, 16, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(610, 16, 352, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(611, 16, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(612, 16, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(613, 16, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(614, 16, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(615, 16, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(616, 16, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 17 schedule
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(617, 17, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(618, 17, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(619, 17, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(620, 17, 85, 1, 0, NULL, 1000, 0, 0, 0, 0, 0),
	(621, 17, 32, 1, 0, NULL, 1301, 0, 0, 0, 0, 0),
	(622, 17, 123, 5, 0, NULL, 1089, 0, 1, 0, 0, 0),
	(623, 17, 38, 5, 0, NULL, 1080, 0, 1, 0, 0, 0),
	(624, 17, 174, 1, 0, NULL, 1000, 0, 0, 0, 0, 0),
	(625, 17, 54, 1, 0, NULL, 1028, 0, 1, 0, 0, 0),
	(626, 17, 88, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(627, 17, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(628, 17, 103, 1, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(629, 17, 81, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(630, 17, 353, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(631, 17, 17, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(632, 17, 35, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(633, 17, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(634, 17, 72, 5, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(635, 17, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(636, 17, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(637, 17, 352, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(638, 17, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(639, 17, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(640, 17, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(641, 17, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(642, 17, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(643, 17, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 18 averaging
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(644, 18, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(645, 18, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(646, 18, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(647, 18, 136, 1, 0, NULL, 4, 4, 0, 0, 0, 0),
	(648, 18, 150, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(649, 18, 125, 1, 0, NULL, 4, 4, 0, 0, 0, 0),
	(650, 18, 151, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(651, 18, 135, 1, 0, NULL, 4, 4, 0, 0, 0, 0),
	(652, 18, 149, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(653, 18, 124, 3, 0, NULL, 2, 2, 0, 0, 0, 0),
	(654, 18, 146, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(655, 18, 78, 3, 0, NULL, 1028, 0, 0, 0, 0, 0),
	(656, 18, 147, 3, 0, NULL, 2, 2, 0, 0, 0, 0),
	(657, 18, 148, 3, 0, NULL, 2, 2, 0, 0, 0, 0),
	(658, 18, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(659, 18, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(660, 18, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(661, 18, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(662, 18, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 19 multi-state-value
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(663, 19, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(664, 19, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(665, 19, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(666, 19, 85, 1, 0, NULL, 2, 2, 0, 0, 3, 1),
	(667, 19, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(668, 19, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(669, 19, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(670, 19, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(671, 19, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(672, 19, 74, 1, 0, '2', 2, 2, 0, 0, 0, 0),
	(673, 19, 110, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(674, 19, 87, 5, 0, NULL, 2, 2, 1, 0, 1, 0),
	(675, 19, 104, 7, 0, '1', 2, 2, 0, 0, 0, 0),
	(676, 19, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(677, 19, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(678, 19, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(679, 19, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(680, 19, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(681, 19, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(682, 19, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(683, 19, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(684, 19, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(685, 19, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(686, 19, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(687, 19, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(688, 19, 7, 7, 0, NULL, 2, 2, 2, 0, 0, 0),
	(689, 19, 39, 5, 0, NULL, 2, 2, 2, 0, 0, 0),
	(690, 19, 358, 5, 0, NULL, 1306, 0, 0, 0, 0, 0),
	(691, 19, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(692, 19, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(693, 19, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(694, 19, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(695, 19, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(696, 19, 498, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(697, 19, 501, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(698, 19, 500, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(699, 19, 540, 9, 0, NULL, 2, 2, 0, 0, 0, 0),
	(700, 19, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(701, 19, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(702, 19, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(703, 19, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(704, 19, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 20 trend-log
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(705, 20, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(706, 20, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(707, 20, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(708, 20, 133, 3, 0, '0', 1, 1, 0, 0, 2, 0),
	(709, 20, 142, 7, 0, NULL, 1026, 0, 0, 0, 2, 0),
	(710, 20, 143, 7, 0, NULL, 1026, 0, 0, 0, 2, 0),
	(711, 20, 132, 7, 0, NULL, 1028, 0, 0, 0, 2, 0),
	(712, 20, 134, 7, 0, '90000', 2, 2, 0, 0, 2, 0),
	(713, 20, 128, 7, 0, NULL, 2, 2, 0, 0, 2, 0),
	(714, 20, 127, 7, 0, NULL, 1318, 0, 0, 0, 2, 0),
	(715, 20, 144, 3, 0, '0', 1, 1, 0, 0, 2, 0),
	(716, 20, 126, 1, 0, '1000', 2, 2, 0, 0, 2, 0),
	(717, 20, 131, 1, 0, NULL, 1054, 0, 2, 7, 3, 0),
	(718, 20, 141, 3, 0, NULL, 2, 2, 0, 0, 2, 0),
	(719, 20, 145, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(720, 20, 197, 1, 0, '0', 1212, 9, 0, 0, 2, 0),
	(721, 20, 193, 7, 0, NULL, 1, 1, 0, 0, 2, 0),
	(722, 20, 195, 7, 0, NULL, 2, 2, 0, 0, 2, 0),
	(723, 20, 205, 7, 0, NULL, 1, 1, 0, 0, 3, 0),
	(724, 20, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(725, 20, 103, 5, 0, NULL, 1222, 9, 0, 0, 1, 0),
	(726, 20, 36, 1, 0, NULL, 1208, 9, 0, 0, 0, 0),
	(727, 20, 137, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(728, 20, 140, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(729, 20, 173, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(730, 20, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(731, 20, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(732, 20, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(733, 20, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(734, 20, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(735, 20, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(736, 20, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(737, 20, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(738, 20, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(739, 20, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(740, 20, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(741, 20, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(742, 20, 357, 5, 0, NULL, 1, 1, 0, 0, 2, 0),
	(743, 20, 512, 11, 0, '0', 9, 9, 0, 0, 0, 0),
	(744, 20, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(745, 20, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(746, 20, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(747, 20, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(748, 20, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 21 life-safety-point
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(749, 21, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(750, 21, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(751, 21, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(752, 21, 85, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(753, 21, 164, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(754, 21, 31, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(755, 21, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(756, 21, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(757, 21, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(758, 21, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(759, 21, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(760, 21, 160, 3, 0, NULL, 9, 9, 0, 0, 0, 0),
	(761, 21, 175, 1, 0, NULL, 9, 9, 2, 0, 0, 0),
	(762, 21, 166, 5, 0, NULL, 9, 9, 2, 0, 0, 0),
	(763, 21, 7, 5, 0, NULL, 9, 9, 2, 0, 0, 0),
	(764, 21, 39, 5, 0, NULL, 9, 9, 2, 0, 0, 0),
	(765, 21, 163, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(766, 21, 161, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(767, 21, 158, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(768, 21, 162, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(769, 21, 156, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(770, 21, 117, 5, 0, NULL, 1205, 9, 0, 0, 0, 0),
	(771, 21, 159, 5, 0, NULL, 1029, 0, 2, 0, 0, 0),
	(772, 21, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(773, 21, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(774, 21, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(775, 21, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(776, 21, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(777, 21, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(778, 21, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(779, 21, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(780, 21, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(781, 21, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(782, 21, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(783, 21, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(784, 21, 358, 5, 0, NULL, 1306, 0, 0, 0, 0, 0),
	(785, 21, 506, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(786, 21, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(787, 21, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(788, 21, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(789, 21, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(790, 21, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 22 life-safety-zone
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(791, 22, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(792, 22, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(793, 22, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(794, 22, 85, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(795, 22, 164, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(796, 22, 31, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(797, 22, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(798, 22, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(799, 22, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(800, 22, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(801, 22, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(802, 22, 160, 3, 0, NULL, 9, 9, 0, 0, 0, 0),
	(803, 22, 175, 1, 0, NULL, 9, 9, 2, 0, 0, 0),
	(804, 22, 166, 5, 0, NULL, 9, 9, 2, 0, 0, 0),
	(805, 22, 7, 5, 0, NULL, 9, 9, 2, 0, 0, 0),
	(806, 22, 39, 5, 0, NULL, 9, 9, 2, 0, 0, 0),
	(807, 22, 163, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(808, 22, 161, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(809, 22, 158, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(810, 22, 165, 1, 0, NULL, 1029, 0, 2, 0, 0, 0),
	(811, 22, 159, 5, 0, NULL, 1029, 0, 2, 0, 0, 0),
	(812, 22, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(813, 22, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(814, 22, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(815, 22, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(816, 22, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(817, 22, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(818, 22, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(819, 22, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(820, 22, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(821, 22, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(822, 22, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(823, 22, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(824, 22, 358, 5, 0, NULL, 1306, 0, 0, 0, 0, 0),
	(825, 22, 506, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(826, 22, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(827, 22, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(828, 22, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(829, 22, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(830, 22, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 23 accumulator
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(831, 23, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(832, 23, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(833, 23, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(834, 23, 85, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(835, 23, 31, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(836, 23, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(837, 23, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(838, 23, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(839, 23, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(840, 23, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(841, 23, 187, 1, 0, NULL, 1309, 0, 0, 0, 0, 0),
	(842, 23, 117, 1, 0, NULL, 1205, 9, 0, 0, 0, 0),
	(843, 23, 185, 5, 0, NULL, 1308, 0, 0, 0, 0, 0),
	(844, 23, 65, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(845, 23, 192, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(846, 23, 190, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(847, 23, 191, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(848, 23, 184, 5, 0, NULL, 1310, 0, 0, 0, 0, 0),
	(849, 23, 183, 5, 0, NULL, 12, 12, 0, 0, 0, 0),
	(850, 23, 186, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(851, 23, 45, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(852, 23, 59, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(853, 23, 182, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(854, 23, 17, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(855, 23, 113, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(856, 23, 52, 5, 0, NULL, 1210, 8, 0, 0, 0, 0),
	(857, 23, 35, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(858, 23, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(859, 23, 72, 5, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(860, 23, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(861, 23, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(862, 23, 352, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(863, 23, 353, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(864, 23, 355, 5, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(865, 23, 354, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(866, 23, 356, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(867, 23, 388, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(868, 23, 389, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(869, 23, 387, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(870, 23, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(871, 23, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(872, 23, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(873, 23, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(874, 23, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 24 pulse-converter
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(875, 24, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(876, 24, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(877, 24, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(878, 24, 85, 1, 0, NULL, 4, 4, 0, 0, 1, 1),
	(879, 24, 181, 5, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(880, 24, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(881, 24, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(882, 24, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(883, 24, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(884, 24, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(885, 24, 117, 1, 0, '95', 1205, 9, 0, 0, 0, 0),
	(886, 24, 188, 3, 0, '1', 4, 4, 0, 0, 2, 0),
	(887, 24, 176, 3, 0, '0', 4, 4, 0, 0, 2, 0),
	(888, 24, 177, 1, 0, '0', 2, 2, 0, 0, 1, 0),
	(889, 24, 189, 1, 0, NULL, 1026, 0, 0, 0, 1, 0),
	(890, 24, 179, 1, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(891, 24, 178, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(892, 24, 22, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(893, 24, 180, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(894, 24, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(895, 24, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(896, 24, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(897, 24, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(898, 24, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(899, 24, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(900, 24, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(901, 24, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(902, 24, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(903, 24, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(904, 24, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(905, 24, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(906, 24, 45, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(907, 24, 59, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(908, 24, 25, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(909, 24, 52, 7, 0, NULL, 1210, 8, 0, 0, 0, 0),
	(910, 24, 388, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(911, 24, 389, 7, 0, NULL, 4, 4, 0, 0, 0, 0),
	(912, 24, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(913, 24, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(914, 24, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(915, 24, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(916, 24, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 25 event-log
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(917, 25, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(918, 25, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(919, 25, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(920, 25, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(921, 25, 36, 1, 0, NULL, 1208, 9, 0, 0, 0, 0),
	(922, 25, 103, 5, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(923, 25, 133, 3, 0, NULL, 1, 1, 0, 0, 0, 0),
	(924, 25, 142, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(925, 25, 143, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(926, 25, 144, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(927, 25, 126, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(928, 25, 131, 1, 0, NULL, 1315, 0, 2, 7, 0, 0),
	(929, 25, 141, 3, 0, NULL, 2, 2, 0, 0, 0, 0),
	(930, 25, 145, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(931, 25, 137, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(932, 25, 140, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(933, 25, 173, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(934, 25, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(935, 25, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(936, 25, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(937, 25, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(938, 25, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(939, 25, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(940, 25, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(941, 25, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(942, 25, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(943, 25, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(944, 25, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(945, 25, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(946, 25, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(947, 25, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(948, 25, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(949, 25, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(950, 25, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(951, 25, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 26 global-group
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(952, 26, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(953, 26, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(954, 26, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(955, 26, 345, 1, 0, NULL, 1028, 0, 1, 0, 0, 0),
	(956, 26, 346, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(957, 26, 85, 1, 0, NULL, 1000, 0, 1, 0, 0, 0),
	(958, 26, 81, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(959, 26, 118, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(960, 26, 348, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(961, 26, 128, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(962, 26, 127, 5, 0, NULL, 1318, 0, 0, 0, 0, 0),
	(963, 26, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(964, 26, 36, 1, 0, NULL, 1208, 9, 0, 0, 0, 0),
	(965, 26, 347, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(966, 26, 103, 5, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(967, 26, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(968, 26, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(969, 26, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(970, 26, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(971, 26, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(972, 26, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(973, 26, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(974, 26, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(975, 26, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(976, 26, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(977, 26, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(978, 26, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(979, 26, 22, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(980, 26, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(981, 26, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(982, 26, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(983, 26, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(984, 26, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(985, 26, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 27 trend-log-multiple
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(986, 27, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(987, 27, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(988, 27, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(989, 27, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(990, 27, 36, 1, 0, NULL, 1208, 9, 0, 0, 0, 0),
	(991, 27, 103, 5, 0, NULL, 1222, 9, 0, 0, 1, 0),
	(992, 27, 133, 3, 0, '0', 1, 1, 0, 0, 2, 0),
	(993, 27, 142, 7, 0, NULL, 1026, 0, 0, 0, 2, 0),
	(994, 27, 143, 7, 0, NULL, 1026, 0, 0, 0, 2, 0),
	(995, 27, 132, 3, 0, NULL, 1028, 0, 1, 0, 2, 0),
	(996, 27, 197, 1, 0, '0', 1212, 9, 0, 0, 2, 0),
	(997, 27, 134, 3, 0, '90000', 2, 2, 0, 0, 2, 0),
	(998, 27, 193, 7, 0, NULL, 1, 1, 0, 0, 2, 0),
	(999, 27, 195, 7, 0, NULL, 2, 2, 0, 0, 2, 0),
	(1000, 27, 205, 7, 0, NULL, 1, 1, 0, 0, 3, 0),
	(1001, 27, 144, 3, 0, '0', 1, 1, 0, 0, 2, 0),
	(1002, 27, 126, 1, 0, '1000', 2, 2, 0, 0, 2, 0),
	(1003, 27, 131, 1, 0, NULL, 1053, 0, 2, 7, 3, 0),
	(1004, 27, 141, 3, 0, NULL, 2, 2, 0, 0, 2, 0),
	(1005, 27, 145, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1006, 27, 137, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1007, 27, 140, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1008, 27, 173, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1009, 27, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1010, 27, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1011, 27, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1012, 27, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1013, 27, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(1014, 27, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1015, 27, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1016, 27, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1017, 27, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1018, 27, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(1019, 27, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1020, 27, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1021, 27, 357, 5, 0, NULL, 1, 1, 0, 0, 2, 0),
	(1022, 27, 512, 11, 0, '0', 9, 9, 0, 0, 0, 0),
	(1023, 27, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1024, 27, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1025, 27, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1026, 27, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1027, 27, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 28 load-control
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1028, 28, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1029, 28, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1030, 28, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1031, 28, 85, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1032, 28, 222, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1033, 28, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(1034, 28, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(1035, 28, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(1036, 28, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(1037, 28, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(1038, 28, 218, 3, 0, NULL, 1311, 0, 0, 0, 0, 0),
	(1039, 28, 142, 3, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(1040, 28, 219, 3, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1041, 28, 213, 3, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1042, 28, 133, 3, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1043, 28, 215, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(1044, 28, 214, 1, 0, NULL, 1311, 0, 0, 0, 0, 0),
	(1045, 28, 212, 1, 0, NULL, 1311, 0, 0, 0, 0, 0),
	(1046, 28, 221, 3, 0, NULL, 2, 2, 1, 0, 0, 0),
	(1047, 28, 220, 1, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1048, 28, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1049, 28, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1050, 28, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1051, 28, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1052, 28, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(1053, 28, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1054, 28, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1055, 28, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1056, 28, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1057, 28, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(1058, 28, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1059, 28, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1060, 28, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(1061, 28, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1062, 28, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1063, 28, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1064, 28, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1065, 28, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 29 structured-view
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1066, 29, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1067, 29, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1068, 29, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1069, 29, 208, 1, 0, NULL, 1213, 9, 0, 0, 0, 0),
	(1070, 29, 207, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1071, 29, 211, 1, 0, NULL, 1029, 0, 1, 0, 0, 0),
	(1072, 29, 210, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1073, 29, 488, 5, 0, NULL, 1000, 0, 1, 0, 0, 0),
	(1074, 29, 487, 5, 0, NULL, 1213, 9, 1, 0, 0, 0),
	(1075, 29, 489, 5, 0, NULL, 9, 9, 1, 0, 0, 0),
	(1076, 29, 490, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1077, 29, 491, 5, 0, NULL, 1029, 0, 0, 0, 0, 0),
	(1078, 29, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1079, 29, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1080, 29, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1081, 29, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1082, 29, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 30 access-door
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1083, 30, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1084, 30, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1085, 30, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1086, 30, 85, 3, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1087, 30, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(1088, 30, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(1089, 30, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(1090, 30, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(1091, 30, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(1092, 30, 87, 1, 0, NULL, 9, 9, 1, 0, 0, 0),
	(1093, 30, 104, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1094, 30, 231, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1095, 30, 233, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1096, 30, 235, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1097, 30, 228, 5, 0, NULL, 1029, 0, 1, 0, 0, 0),
	(1098, 30, 230, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1099, 30, 227, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1100, 30, 232, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1101, 30, 229, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1102, 30, 226, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1103, 30, 234, 5, 0, NULL, 9, 9, 2, 0, 0, 0),
	(1104, 30, 158, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1105, 30, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1106, 30, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1107, 30, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1108, 30, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1109, 30, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(1110, 30, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1111, 30, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1112, 30, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1113, 30, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1114, 30, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(1115, 30, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1116, 30, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1117, 30, 7, 5, 0, NULL, 9, 9, 2, 0, 0, 0),
	(1118, 30, 39, 5, 0, NULL, 9, 9, 2, 0, 0, 0),
	(1119, 30, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1120, 30, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(1121, 30, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(1122, 30, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(1123, 30, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1124, 30, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1125, 30, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1126, 30, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1127, 30, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1128, 30, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 31 timer
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1129, 31, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1130, 31, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1131, 31, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1132, 31, 85, 3, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1133, 31, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(1134, 31, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(1135, 31, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(1136, 31, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(1137, 31, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(1138, 31, 398, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1139, 31, 397, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1140, 31, 189, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(1141, 31, 395, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1142, 31, 270, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(1143, 31, 394, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1144, 31, 393, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1145, 31, 69, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1146, 31, 65, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1147, 31, 106, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1148, 31, 396, 5, 0, NULL, 1000, 0, 1, 0, 0, 0),
	(1149, 31, 54, 5, 0, NULL, 1028, 0, 1, 0, 0, 0),
	(1150, 31, 88, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1151, 31, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1152, 31, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1153, 31, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1154, 31, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1155, 31, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(1156, 31, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1157, 31, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1158, 31, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1159, 31, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1160, 31, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(1161, 31, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1162, 31, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1163, 31, 7, 5, 0, NULL, 9, 9, 2, 0, 0, 0),
	(1164, 31, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1165, 31, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1166, 31, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1167, 31, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1168, 31, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 32 access-credential
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1169, 32, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1170, 32, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1171, 32, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1172, 32, 323, 3, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1173, 32, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(1174, 32, 103, 1, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(1175, 32, 264, 1, 0, NULL, 1202, 9, 0, 0, 0, 0),
	(1176, 32, 303, 1, 0, NULL, 9, 9, 2, 0, 0, 0),
	(1177, 32, 257, 1, 0, NULL, 1326, 0, 1, 0, 0, 0),
	(1178, 32, 254, 1, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(1179, 32, 270, 1, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(1180, 32, 263, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1181, 32, 267, 5, 0, NULL, 3, 3, 0, 0, 0, 0),
	(1182, 32, 319, 5, 0, NULL, 3, 3, 0, 0, 0, 0),
	(1183, 32, 244, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1184, 32, 262, 5, 0, NULL, 1029, 0, 0, 0, 0, 0),
	(1185, 32, 256, 1, 0, NULL, 1324, 0, 1, 0, 0, 0),
	(1186, 32, 276, 5, 0, NULL, 1029, 0, 0, 0, 0, 0),
	(1187, 32, 275, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1188, 32, 281, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(1189, 32, 308, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1190, 32, 306, 5, 0, NULL, 1000, 0, 0, 0, 0, 0),
	(1191, 32, 271, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1192, 32, 364, 5, 0, NULL, 9, 9, 2, 0, 0, 0),
	(1193, 32, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1194, 32, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1195, 32, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1196, 32, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1197, 32, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1198, 32, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 33 access-point
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1199, 33, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1200, 33, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1201, 33, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1202, 33, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(1203, 33, 36, 1, 0, NULL, 1208, 9, 0, 0, 0, 0),
	(1204, 33, 103, 1, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(1205, 33, 81, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1206, 33, 260, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1207, 33, 255, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1208, 33, 289, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1209, 33, 258, 5, 0, NULL, 1000, 0, 1, 0, 0, 0),
	(1210, 33, 259, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1211, 33, 261, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1212, 33, 326, 5, 0, NULL, 3, 3, 0, 0, 0, 0),
	(1213, 33, 282, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1214, 33, 283, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1215, 33, 273, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1216, 33, 272, 5, 0, NULL, 9, 9, 2, 0, 0, 0),
	(1217, 33, 285, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1218, 33, 274, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1219, 33, 307, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1220, 33, 298, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1221, 33, 295, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1222, 33, 291, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1223, 33, 253, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1224, 33, 247, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1225, 33, 322, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1226, 33, 250, 1, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(1227, 33, 249, 1, 0, NULL, 1029, 0, 0, 0, 0, 0),
	(1228, 33, 248, 5, 0, NULL, 1000, 0, 0, 0, 0, 0),
	(1229, 33, 246, 1, 0, NULL, 1029, 0, 1, 0, 0, 0),
	(1230, 33, 88, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1231, 33, 287, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1232, 33, 321, 5, 0, NULL, 1029, 0, 0, 0, 0, 0),
	(1233, 33, 320, 5, 0, NULL, 1029, 0, 0, 0, 0, 0),
	(1234, 33, 17, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1235, 33, 309, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1236, 33, 245, 5, 0, NULL, 9, 9, 2, 0, 0, 0),
	(1237, 33, 251, 5, 0, NULL, 9, 9, 2, 0, 0, 0),
	(1238, 33, 35, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1239, 33, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1240, 33, 72, 5, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(1241, 33, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1242, 33, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1243, 33, 352, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1244, 33, 353, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1245, 33, 355, 5, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(1246, 33, 354, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1247, 33, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1248, 33, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1249, 33, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1250, 33, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1251, 33, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1252, 33, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 34 access-rights
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1253, 34, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1254, 34, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1255, 34, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1256, 34, 323, 3, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1257, 34, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(1258, 34, 103, 1, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(1259, 34, 133, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1260, 34, 288, 1, 0, NULL, 1325, 0, 1, 0, 0, 0),
	(1261, 34, 302, 1, 0, NULL, 1325, 0, 1, 0, 0, 0),
	(1262, 34, 252, 5, 0, NULL, 1029, 0, 0, 0, 0, 0),
	(1263, 34, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1264, 34, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1265, 34, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1266, 34, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1267, 34, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1268, 34, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 35 access-user
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1269, 35, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1270, 35, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1271, 35, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1272, 35, 323, 3, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1273, 35, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(1274, 35, 103, 1, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(1275, 35, 318, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1276, 35, 317, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1277, 35, 310, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1278, 35, 311, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1279, 35, 286, 5, 0, NULL, 1029, 0, 2, 0, 0, 0),
	(1280, 35, 159, 5, 0, NULL, 1029, 0, 2, 0, 0, 0),
	(1281, 35, 265, 1, 0, NULL, 1029, 0, 2, 0, 0, 0),
	(1282, 35, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1283, 35, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1284, 35, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1285, 35, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1286, 35, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1287, 35, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 36 access-zone
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1288, 36, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1289, 36, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1290, 36, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1291, 36, 323, 3, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1292, 36, 296, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1293, 36, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(1294, 36, 36, 1, 0, NULL, 1208, 9, 0, 0, 0, 0),
	(1295, 36, 103, 1, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(1296, 36, 81, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1297, 36, 290, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1298, 36, 292, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1299, 36, 176, 5, 0, NULL, 3, 3, 0, 0, 0, 0),
	(1300, 36, 297, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1301, 36, 294, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1302, 36, 266, 5, 0, NULL, 1029, 0, 2, 0, 0, 0),
	(1303, 36, 277, 5, 0, NULL, 1029, 0, 0, 0, 0, 0),
	(1304, 36, 278, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(1305, 36, 279, 5, 0, NULL, 1029, 0, 0, 0, 0, 0),
	(1306, 36, 280, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(1307, 36, 300, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1308, 36, 301, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1309, 36, 268, 1, 0, NULL, 1029, 0, 2, 0, 0, 0),
	(1310, 36, 269, 1, 0, NULL, 1029, 0, 2, 0, 0, 0),
	(1311, 36, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1312, 36, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1313, 36, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1314, 36, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1315, 36, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(1316, 36, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1317, 36, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1318, 36, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1319, 36, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1320, 36, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(1321, 36, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1322, 36, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1323, 36, 7, 5, 0, NULL, 9, 9, 2, 0, 0, 0),
	(1324, 36, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1325, 36, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1326, 36, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1327, 36, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1328, 36, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1329, 36, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 37 credential-data-input
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1330, 37, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1331, 37, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1332, 37, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1333, 37, 85, 1, 0, NULL, 1000, 0, 0, 0, 0, 0),
	(1334, 37, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(1335, 37, 103, 1, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(1336, 37, 81, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1337, 37, 304, 1, 0, NULL, 1000, 0, 1, 0, 0, 0),
	(1338, 37, 305, 1, 0, NULL, 2, 2, 1, 0, 0, 0),
	(1339, 37, 189, 1, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(1340, 37, 36, 5, 0, NULL, 1208, 9, 0, 0, 0, 0),
	(1341, 37, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1342, 37, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1343, 37, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1344, 37, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1345, 37, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(1346, 37, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1347, 37, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1348, 37, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1349, 37, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1350, 37, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(1351, 37, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1352, 37, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1353, 37, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1354, 37, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1355, 37, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1356, 37, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1357, 37, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1358, 37, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 38 network-security
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1359, 38, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1360, 38, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1361, 38, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1362, 38, 327, 3, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1363, 38, 332, 3, 0, NULL, 1000, 0, 1, 0, 0, 0),
	(1364, 38, 335, 3, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1365, 38, 333, 3, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1366, 38, 328, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1367, 38, 330, 1, 0, NULL, 1000, 0, 1, 0, 0, 0),
	(1368, 38, 331, 3, 0, NULL, 1011, 0, 0, 0, 0, 0),
	(1369, 38, 334, 3, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1370, 38, 337, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1371, 38, 336, 1, 0, NULL, 2, 2, 2, 0, 0, 0),
	(1372, 38, 329, 3, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1373, 38, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1374, 38, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1375, 38, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1376, 38, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1377, 38, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 39 bitstring-value
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1378, 39, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1379, 39, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1380, 39, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1381, 39, 85, 1, 0, NULL, 8, 8, 0, 0, 3, 1),
	(1382, 39, 343, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1383, 39, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(1384, 39, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(1385, 39, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(1386, 39, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(1387, 39, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(1388, 39, 87, 5, 0, NULL, 8, 8, 1, 0, 1, 0),
	(1389, 39, 104, 7, 0, NULL, 8, 8, 0, 0, 0, 0),
	(1390, 39, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1391, 39, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1392, 39, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1393, 39, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1394, 39, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(1395, 39, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1396, 39, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1397, 39, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1398, 39, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1399, 39, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(1400, 39, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1401, 39, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1402, 39, 7, 5, 0, NULL, 8, 8, 2, 0, 0, 0),
	(1403, 39, 342, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(1404, 39, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1405, 39, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(1406, 39, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(1407, 39, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(1408, 39, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1409, 39, 498, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1410, 39, 501, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(1411, 39, 500, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(1412, 39, 540, 9, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1413, 39, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1414, 39, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1415, 39, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1416, 39, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1417, 39, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 40 characterstring-value
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1418, 40, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1419, 40, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1420, 40, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1421, 40, 85, 1, 1, NULL, 7, 7, 0, 0, 3, 1),
	(1422, 40, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(1423, 40, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(1424, 40, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(1425, 40, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(1426, 40, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(1427, 40, 87, 5, 1, NULL, 7, 7, 1, 0, 1, 0),
	(1428, 40, 104, 7, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1429, 40, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1430, 40, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1431, 40, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1432, 40, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1433, 40, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(1434, 40, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1435, 40, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1436, 40, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1437, 40, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1438, 40, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(1439, 40, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1440, 40, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1441, 40, 7, 5, 1, NULL, 7, 7, 2, 0, 0, 0),
	(1442, 40, 39, 5, 1, NULL, 7, 7, 2, 0, 0, 0),
	(1443, 40, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1444, 40, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(1445, 40, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(1446, 40, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(1447, 40, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1448, 40, 498, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1449, 40, 501, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(1450, 40, 500, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(1451, 40, 540, 9, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1452, 40, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1453, 40, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1454, 40, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1455, 40, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1456, 40, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 41 date-pattern-value
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1457, 41, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1458, 41, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1459, 41, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1460, 41, 85, 1, 0, NULL, 10, 10, 0, 0, 0, 0),
	(1461, 41, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(1462, 41, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(1463, 41, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(1464, 41, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(1465, 41, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(1466, 41, 87, 5, 0, NULL, 10, 10, 1, 0, 0, 0),
	(1467, 41, 104, 5, 0, NULL, 10, 10, 0, 0, 0, 0),
	(1468, 41, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1469, 41, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(1470, 41, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(1471, 41, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(1472, 41, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1473, 41, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1474, 41, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1475, 41, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1476, 41, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1477, 41, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 42 date-value
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1478, 42, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1479, 42, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1480, 42, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1481, 42, 85, 1, 0, NULL, 10, 10, 0, 0, 0, 0),
	(1482, 42, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(1483, 42, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(1484, 42, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(1485, 42, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(1486, 42, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(1487, 42, 87, 5, 0, NULL, 10, 10, 1, 0, 0, 0),
	(1488, 42, 104, 5, 0, NULL, 10, 10, 0, 0, 0, 0),
	(1489, 42, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1490, 42, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(1491, 42, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(1492, 42, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(1493, 42, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1494, 42, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1495, 42, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1496, 42, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1497, 42, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1498, 42, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 43 datetime-pattern-value
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1499, 43, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1500, 43, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1501, 43, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1502, 43, 85, 1, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(1503, 43, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(1504, 43, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(1505, 43, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(1506, 43, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(1507, 43, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(1508, 43, 344, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1509, 43, 87, 5, 0, NULL, 1026, 0, 1, 0, 0, 0),
	(1510, 43, 104, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(1511, 43, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1512, 43, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(1513, 43, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(1514, 43, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(1515, 43, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1516, 43, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1517, 43, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1518, 43, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1519, 43, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1520, 43, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 44 datetime-value
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1521, 44, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1522, 44, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1523, 44, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1524, 44, 85, 1, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(1525, 44, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(1526, 44, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(1527, 44, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(1528, 44, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(1529, 44, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(1530, 44, 344, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1531, 44, 87, 5, 0, NULL, 1026, 0, 1, 0, 0, 0),
	(1532, 44, 104, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(1533, 44, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1534, 44, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(1535, 44, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(1536, 44, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(1537, 44, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1538, 44, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1539, 44, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1540, 44, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1541, 44, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1542, 44, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 45 integer-value
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1543, 45, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1544, 45, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1545, 45, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1546, 45, 85, 1, 0, NULL, 3, 3, 0, 0, 3, 1),
	(1547, 45, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(1548, 45, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(1549, 45, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(1550, 45, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(1551, 45, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(1552, 45, 117, 1, 0, '95', 1205, 9, 0, 0, 0, 0),
	(1553, 45, 87, 5, 0, NULL, 3, 3, 1, 0, 1, 0),
	(1554, 45, 104, 7, 0, '0', 3, 3, 0, 0, 0, 0),
	(1555, 45, 22, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1556, 45, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1557, 45, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1558, 45, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1559, 45, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1560, 45, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(1561, 45, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1562, 45, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1563, 45, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1564, 45, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1565, 45, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(1566, 45, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1567, 45, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1568, 45, 45, 7, 0, NULL, 3, 3, 0, 0, 0, 0),
	(1569, 45, 59, 7, 0, NULL, 3, 3, 0, 0, 0, 0),
	(1570, 45, 25, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1571, 45, 52, 7, 0, NULL, 1210, 8, 0, 0, 0, 0),
	(1572, 45, 388, 7, 0, NULL, 3, 3, 0, 0, 0, 0),
	(1573, 45, 389, 7, 0, NULL, 3, 3, 0, 0, 0, 0),
	(1574, 45, 69, 5, 0, NULL, 3, 3, 0, 0, 0, 0),
	(1575, 45, 65, 5, 0, NULL, 3, 3, 0, 0, 0, 0),
	(1576, 45, 106, 5, 0, NULL, 3, 3, 0, 0, 0, 0),
	(1577, 45, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1578, 45, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(1579, 45, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(1580, 45, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(1581, 45, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1582, 45, 498, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1583, 45, 501, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(1584, 45, 500, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(1585, 45, 540, 9, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1586, 45, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1587, 45, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1588, 45, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1589, 45, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1590, 45, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 46 large-analog-value
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1591, 46, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1592, 46, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1593, 46, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1594, 46, 85, 1, 0, NULL, 5, 5, 0, 0, 3, 1),
	(1595, 46, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(1596, 46, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(1597, 46, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(1598, 46, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(1599, 46, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(1600, 46, 117, 1, 0, '95', 1205, 9, 0, 0, 0, 0),
	(1601, 46, 87, 5, 0, NULL, 5, 5, 1, 0, 1, 0),
	(1602, 46, 104, 7, 0, '0', 5, 5, 0, 0, 0, 0),
	(1603, 46, 22, 7, 0, NULL, 5, 5, 0, 0, 0, 0),
	(1604, 46, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1605, 46, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1606, 46, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1607, 46, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1608, 46, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(1609, 46, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1610, 46, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1611, 46, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1612, 46, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1613, 46, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(1614, 46, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1615, 46, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1616, 46, 45, 7, 0, NULL, 5, 5, 0, 0, 0, 0),
	(1617, 46, 59, 7, 0, NULL, 5, 5, 0, 0, 0, 0),
	(1618, 46, 25, 7, 0, NULL, 5, 5, 0, 0, 0, 0),
	(1619, 46, 52, 7, 0, NULL, 1210, 8, 0, 0, 0, 0),
	(1620, 46, 388, 7, 0, NULL, 5, 5, 0, 0, 0, 0),
	(1621, 46, 389, 7, 0, NULL, 5, 5, 0, 0, 0, 0),
	(1622, 46, 69, 5, 0, NULL, 5, 5, 0, 0, 0, 0),
	(1623, 46, 65, 5, 0, NULL, 5, 5, 0, 0, 0, 0),
	(1624, 46, 106, 5, 0, NULL, 5, 5, 0, 0, 0, 0),
	(1625, 46, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1626, 46, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(1627, 46, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(1628, 46, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(1629, 46, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1630, 46, 498, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1631, 46, 501, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(1632, 46, 500, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(1633, 46, 540, 9, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1634, 46, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1635, 46, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1636, 46, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1637, 46, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1638, 46, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 47 octetstring-value
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1639, 47, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1640, 47, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1641, 47, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1642, 47, 85, 1, 0, NULL, 6, 6, 0, 0, 3, 1),
	(1643, 47, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(1644, 47, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(1645, 47, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(1646, 47, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(1647, 47, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(1648, 47, 87, 5, 0, NULL, 6, 6, 1, 0, 1, 0),
	(1649, 47, 104, 7, 0, NULL, 6, 6, 0, 0, 0, 0),
	(1650, 47, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1651, 47, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(1652, 47, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(1653, 47, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(1654, 47, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1655, 47, 498, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1656, 47, 501, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(1657, 47, 500, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(1658, 47, 540, 9, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1659, 47, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1660, 47, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1661, 47, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1662, 47, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1663, 47, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 48 positive-integer-value
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1664, 48, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1665, 48, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1666, 48, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1667, 48, 85, 1, 0, NULL, 2, 2, 0, 0, 3, 1),
	(1668, 48, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(1669, 48, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(1670, 48, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(1671, 48, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(1672, 48, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(1673, 48, 117, 1, 0, '95', 1205, 9, 0, 0, 0, 0),
	(1674, 48, 87, 5, 0, NULL, 2, 2, 1, 0, 1, 0),
	(1675, 48, 104, 7, 0, '0', 2, 2, 0, 0, 0, 0),
	(1676, 48, 22, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1677, 48, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1678, 48, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1679, 48, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1680, 48, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1681, 48, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(1682, 48, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1683, 48, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1684, 48, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1685, 48, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1686, 48, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(1687, 48, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1688, 48, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1689, 48, 45, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1690, 48, 59, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1691, 48, 25, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1692, 48, 52, 7, 0, NULL, 1210, 8, 0, 0, 0, 0),
	(1693, 48, 388, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1694, 48, 389, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1695, 48, 69, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1696, 48, 65, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1697, 48, 106, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1698, 48, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1699, 48, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(1700, 48, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(1701, 48, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(1702, 48, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1703, 48, 498, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1704, 48, 501, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(1705, 48, 500, 5, 0, NULL, 8, 8, 0, 0, 0, 0),
	(1706, 48, 540, 9, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1707, 48, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1708, 48, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1709, 48, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1710, 48, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1711, 48, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 49 time-pattern-value
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1712, 49, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1713, 49, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1714, 49, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1715, 49, 85, 1, 0, NULL, 11, 11, 0, 0, 0, 0),
	(1716, 49, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(1717, 49, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(1718, 49, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(1719, 49, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(1720, 49, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(1721, 49, 87, 5, 0, NULL, 11, 11, 1, 0, 0, 0),
	(1722, 49, 104, 5, 0, NULL, 11, 11, 0, 0, 0, 0),
	(1723, 49, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1724, 49, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(1725, 49, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(1726, 49, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(1727, 49, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1728, 49, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1729, 49, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1730, 49, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1731, 49, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1732, 49, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 50 time-value
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1733, 50, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1734, 50, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1735, 50, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1736, 50, 85, 1, 0, NULL, 11, 11, 0, 0, 0, 0),
	(1737, 50, 111, 1, 0, NULL, 1226, 8, 0, 0, 1, 0),
	(1738, 50, 36, 1, 0, '0', 1208, 9, 0, 0, 0, 0),
	(1739, 50, 103, 5, 0, '0', 1222, 9, 0, 0, 1, 1),
	(1740, 50, 81, 3, 0, '0', 1, 1, 0, 0, 0, 0),
	(1741, 50, 357, 5, 0, '0', 1, 1, 0, 0, 2, 0),
	(1742, 50, 87, 5, 0, NULL, 11, 11, 1, 0, 0, 0),
	(1743, 50, 104, 5, 0, NULL, 11, 11, 0, 0, 0, 0),
	(1744, 50, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1745, 50, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(1746, 50, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(1747, 50, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(1748, 50, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1749, 50, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1750, 50, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1751, 50, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1752, 50, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1753, 50, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 51 notification-forwarder
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1754, 51, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1755, 51, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1756, 51, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1757, 51, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(1758, 51, 103, 1, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(1759, 51, 81, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1760, 51, 102, 1, 0, NULL, 1304, 0, 2, 0, 0, 0),
	(1761, 51, 362, 3, 0, NULL, 1331, 0, 2, 0, 0, 0),
	(1762, 51, 361, 1, 0, NULL, 1000, 0, 0, 0, 0, 0),
	(1763, 51, 363, 5, 0, NULL, 1000, 0, 1, 0, 0, 0),
	(1764, 51, 360, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1765, 51, 353, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1766, 51, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1767, 51, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1768, 51, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1769, 51, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1770, 51, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1771, 51, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 52 alert-enrollment
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1772, 52, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1773, 52, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1774, 52, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1775, 52, 85, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1776, 52, 36, 1, 0, NULL, 1208, 9, 0, 0, 0, 0),
	(1777, 52, 353, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1778, 52, 17, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1779, 52, 35, 1, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1780, 52, 0, 1, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1781, 52, 72, 1, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(1782, 52, 130, 1, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1783, 52, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1784, 52, 352, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1785, 52, 355, 5, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(1786, 52, 354, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1787, 52, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1788, 52, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1789, 52, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1790, 52, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1791, 52, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 53 channel
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1792, 53, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1793, 53, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1794, 53, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1795, 53, 85, 3, 0, NULL, 1333, 0, 0, 0, 0, 0),
	(1796, 53, 369, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1797, 53, 370, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1798, 53, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(1799, 53, 103, 1, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(1800, 53, 81, 3, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1801, 53, 54, 3, 0, NULL, 1028, 0, 1, 0, 0, 0),
	(1802, 53, 368, 5, 0, NULL, 2, 2, 1, 0, 0, 0),
	(1803, 53, 365, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1804, 53, 366, 3, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1805, 53, 367, 3, 0, NULL, 2, 2, 1, 0, 0, 0),
	(1806, 53, 353, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1807, 53, 17, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1808, 53, 35, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1809, 53, 36, 5, 0, NULL, 1208, 9, 0, 0, 0, 0),
	(1810, 53, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1811, 53, 72, 5, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(1812, 53, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1813, 53, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1814, 53, 352, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1815, 53, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1816, 53, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(1817, 53, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1818, 53, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1819, 53, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1820, 53, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1821, 53, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 54 lighting-output
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1822, 54, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1823, 54, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1824, 54, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1825, 54, 85, 3, 0, NULL, 4, 4, 0, 0, 0, 0),
	(1826, 54, 164, 1, 0, NULL, 4, 4, 0, 0, 0, 0),
	(1827, 54, 380, 3, 0, NULL, 1316, 0, 0, 0, 0, 0),
	(1828, 54, 378, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1829, 54, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(1830, 54, 103, 5, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(1831, 54, 81, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1832, 54, 373, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1833, 54, 377, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1834, 54, 386, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1835, 54, 374, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1836, 54, 375, 1, 0, NULL, 4, 4, 0, 0, 0, 0),
	(1837, 54, 376, 1, 0, NULL, 4, 4, 0, 0, 0, 0),
	(1838, 54, 385, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1839, 54, 40, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(1840, 54, 87, 1, 0, NULL, 4, 4, 1, 0, 0, 0),
	(1841, 54, 104, 1, 0, NULL, 4, 4, 0, 0, 0, 0),
	(1842, 54, 384, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(1843, 54, 379, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(1844, 54, 383, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(1845, 54, 382, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(1846, 54, 381, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1847, 54, 22, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(1848, 54, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1849, 54, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1850, 54, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(1851, 54, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(1852, 54, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(1853, 54, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1854, 54, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1855, 54, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1856, 54, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1857, 54, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1858, 54, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 55 binary-lighting-output
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1859, 55, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1860, 55, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1861, 55, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1862, 55, 85, 3, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1863, 55, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(1864, 55, 103, 5, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(1865, 55, 81, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1866, 55, 373, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1867, 55, 377, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1868, 55, 386, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1869, 55, 40, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1870, 55, 87, 1, 0, NULL, 9, 9, 1, 0, 0, 0),
	(1871, 55, 104, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1872, 55, 384, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(1873, 55, 84, 5, 0, NULL, 1216, 9, 0, 0, 0, 0),
	(1874, 55, 33, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1875, 55, 114, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(1876, 55, 391, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1877, 55, 392, 5, 0, NULL, 1026, 0, 0, 0, 0, 0),
	(1878, 55, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1879, 55, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1880, 55, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(1881, 55, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(1882, 55, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(1883, 55, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1884, 55, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1885, 55, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1886, 55, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1887, 55, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1888, 55, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 56 network-port
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1889, 56, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1890, 56, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1891, 56, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1892, 56, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(1893, 56, 103, 1, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(1894, 56, 81, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1895, 56, 427, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1896, 56, 482, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1897, 56, 483, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1898, 56, 425, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1899, 56, 426, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1900, 56, 416, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1901, 56, 417, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1902, 56, 423, 5, 0, NULL, 6, 6, 0, 0, 0, 0),
	(1903, 56, 399, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1904, 56, 420, 1, 0, NULL, 4, 4, 0, 0, 0, 0),
	(1905, 56, 421, 5, 0, NULL, 4, 4, 1, 0, 0, 0),
	(1906, 56, 422, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1907, 56, 424, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1908, 56, 408, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1909, 56, 400, 5, 0, NULL, 6, 6, 0, 0, 0, 0),
	(1910, 56, 412, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1911, 56, 411, 5, 0, NULL, 6, 6, 0, 0, 0, 0),
	(1912, 56, 401, 5, 0, NULL, 6, 6, 0, 0, 0, 0),
	(1913, 56, 409, 5, 0, NULL, 6, 6, 0, 0, 0, 0),
	(1914, 56, 406, 5, 0, NULL, 6, 6, 1, 0, 0, 0),
	(1915, 56, 402, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1916, 56, 403, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1917, 56, 404, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1918, 56, 405, 5, 0, NULL, 6, 6, 0, 0, 0, 0),
	(1919, 56, 410, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1920, 56, 407, 5, 0, NULL, 1317, 0, 0, 0, 0, 0),
	(1921, 56, 414, 5, 0, NULL, 1329, 0, 2, 0, 0, 0),
	(1922, 56, 413, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1923, 56, 415, 5, 0, NULL, 1330, 0, 2, 0, 0, 0),
	(1924, 56, 418, 5, 0, NULL, 1317, 0, 0, 0, 0, 0),
	(1925, 56, 419, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1926, 56, 435, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1927, 56, 436, 5, 0, NULL, 6, 6, 0, 0, 0, 0),
	(1928, 56, 437, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1929, 56, 438, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1930, 56, 439, 5, 0, NULL, 6, 6, 0, 0, 0, 0),
	(1931, 56, 440, 5, 0, NULL, 6, 6, 0, 0, 0, 0),
	(1932, 56, 441, 5, 0, NULL, 6, 6, 1, 0, 0, 0),
	(1933, 56, 442, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1934, 56, 443, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1935, 56, 444, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1936, 56, 445, 5, 0, NULL, 6, 6, 0, 0, 0, 0),
	(1937, 56, 446, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1938, 56, 64, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1939, 56, 63, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1940, 56, 172, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1941, 56, 170, 5, 0, NULL, 1011, 0, 2, 0, 0, 0),
	(1942, 56, 169, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1943, 56, 171, 5, 0, NULL, 1011, 0, 2, 0, 0, 0),
	(1944, 56, 429, 5, 0, NULL, 1328, 0, 2, 0, 0, 0),
	(1945, 56, 428, 5, 0, NULL, 1327, 0, 2, 0, 0, 0),
	(1946, 56, 353, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1947, 56, 17, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1948, 56, 35, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1949, 56, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1950, 56, 72, 5, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(1951, 56, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1952, 56, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1953, 56, 352, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(1954, 56, 36, 5, 0, NULL, 1208, 9, 0, 0, 0, 0),
	(1955, 56, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1956, 56, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1957, 56, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1958, 56, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1959, 56, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1960, 56, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 57 elevator-group
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1961, 57, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1962, 57, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1963, 57, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1964, 57, 474, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1965, 57, 465, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1966, 57, 345, 1, 0, NULL, 12, 12, 1, 0, 0, 0),
	(1967, 57, 467, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1968, 57, 470, 5, 0, NULL, 1000, 0, 2, 0, 0, 0),
	(1969, 57, 471, 5, 0, NULL, 1000, 0, 0, 0, 0, 0),
	(1970, 57, 111, 5, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(1971, 57, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1972, 57, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(1973, 57, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(1974, 57, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(1975, 57, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 58 escalator
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(1976, 58, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1977, 58, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(1978, 58, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(1979, 58, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(1980, 58, 459, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(1981, 58, 465, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1982, 58, 469, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1983, 58, 479, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1984, 58, 477, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1985, 58, 462, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(1986, 58, 460, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(1987, 58, 461, 5, 0, NULL, 1029, 0, 0, 0, 0, 0),
	(1988, 58, 103, 5, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(1989, 58, 81, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1990, 58, 463, 5, 0, NULL, 9, 9, 2, 0, 0, 0),
	(1991, 58, 478, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(1992, 58, 113, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1993, 58, 17, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(1994, 58, 35, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1995, 58, 36, 5, 0, NULL, 1208, 9, 0, 0, 0, 0),
	(1996, 58, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(1997, 58, 72, 5, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(1998, 58, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(1999, 58, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(2000, 58, 352, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(2001, 58, 353, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2002, 58, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2003, 58, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(2004, 58, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(2005, 58, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(2006, 58, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(2007, 58, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 59 lift
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(2008, 59, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(2009, 59, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(2010, 59, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(2011, 59, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(2012, 59, 459, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(2013, 59, 465, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2014, 59, 469, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2015, 59, 464, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(2016, 59, 451, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(2017, 59, 447, 5, 0, NULL, 1000, 0, 1, 0, 0, 0),
	(2018, 59, 475, 5, 0, NULL, 2, 2, 1, 0, 0, 0),
	(2019, 59, 480, 5, 0, NULL, 1000, 0, 1, 0, 0, 0),
	(2020, 59, 458, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2021, 59, 457, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(2022, 59, 448, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(2023, 59, 450, 1, 0, NULL, 9, 9, 1, 0, 0, 0),
	(2024, 59, 449, 5, 0, NULL, 9, 9, 1, 0, 0, 0),
	(2025, 59, 452, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2026, 59, 456, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(2027, 59, 454, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(2028, 59, 455, 5, 0, NULL, 1205, 9, 0, 0, 0, 0),
	(2029, 59, 476, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2030, 59, 478, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2031, 59, 113, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2032, 59, 460, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(2033, 59, 461, 5, 0, NULL, 1029, 0, 0, 0, 0, 0),
	(2034, 59, 103, 5, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(2035, 59, 81, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2036, 59, 453, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(2037, 59, 463, 5, 0, NULL, 9, 9, 2, 0, 0, 0),
	(2038, 59, 472, 5, 0, NULL, 1000, 0, 1, 0, 0, 0),
	(2039, 59, 468, 5, 0, NULL, 12, 12, 0, 0, 0, 0),
	(2040, 59, 473, 5, 0, NULL, 12, 12, 0, 0, 0, 0),
	(2041, 59, 17, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2042, 59, 35, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(2043, 59, 36, 5, 0, NULL, 1208, 9, 0, 0, 0, 0),
	(2044, 59, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(2045, 59, 72, 5, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(2046, 59, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(2047, 59, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(2048, 59, 352, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(2049, 59, 353, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2050, 59, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2051, 59, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(2052, 59, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(2053, 59, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(2054, 59, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(2055, 59, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 60 staging
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(2056, 60, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(2057, 60, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(2058, 60, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(2059, 60, 85, 3, 0, NULL, 4, 4, 0, 0, 0, 0),
	(2060, 60, 493, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2061, 60, 494, 1, 0, NULL, 1000, 0, 1, 0, 0, 0),
	(2062, 60, 495, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(2063, 60, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(2064, 60, 36, 1, 0, NULL, 1208, 9, 0, 0, 0, 0),
	(2065, 60, 103, 5, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(2066, 60, 81, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2067, 60, 117, 1, 0, NULL, 1205, 9, 0, 0, 0, 0),
	(2068, 60, 496, 1, 0, NULL, 1029, 0, 1, 0, 0, 0),
	(2069, 60, 88, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2070, 60, 492, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(2071, 60, 69, 1, 0, NULL, 4, 4, 0, 0, 0, 0),
	(2072, 60, 65, 1, 0, NULL, 4, 4, 0, 0, 0, 0),
	(2073, 60, 22, 5, 0, NULL, 4, 4, 0, 0, 0, 0),
	(2074, 60, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2075, 60, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2076, 60, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(2077, 60, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(2078, 60, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(2079, 60, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(2080, 60, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(2081, 60, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(2082, 60, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2083, 60, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(2084, 60, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2085, 60, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2086, 60, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2087, 60, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2088, 60, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(2089, 60, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(2090, 60, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(2091, 60, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(2092, 60, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(2093, 60, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(2094, 60, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(2095, 60, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(2096, 60, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 61 audit-log
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(2097, 61, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(2098, 61, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(2099, 61, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(2100, 61, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(2101, 61, 36, 1, 0, NULL, 1208, 9, 0, 0, 0, 0),
	(2102, 61, 133, 3, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2103, 61, 126, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2104, 61, 131, 1, 0, NULL, 1332, 0, 2, 7, 0, 0),
	(2105, 61, 141, 3, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2106, 61, 145, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2107, 61, 159, 5, 0, NULL, 1029, 0, 2, 0, 0, 0),
	(2108, 61, 502, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2109, 61, 51, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2110, 61, 103, 5, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(2111, 61, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2112, 61, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(2113, 61, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(2114, 61, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(2115, 61, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(2116, 61, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 62 audit-reporter
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(2117, 62, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(2118, 62, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(2119, 62, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(2120, 62, 111, 1, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(2121, 62, 103, 1, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(2122, 62, 36, 1, 0, NULL, 1208, 9, 0, 0, 0, 0),
	(2123, 62, 498, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(2124, 62, 497, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2125, 62, 501, 1, 0, NULL, 8, 8, 0, 0, 0, 0),
	(2126, 62, 500, 1, 0, NULL, 8, 8, 0, 0, 0, 0),
	(2127, 62, 51, 1, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2128, 62, 504, 5, 0, NULL, 1000, 0, 1, 0, 0, 0),
	(2129, 62, 503, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2130, 62, 505, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2131, 62, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2132, 62, 113, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2133, 62, 17, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2134, 62, 35, 7, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(2135, 62, 0, 5, 0, NULL, 1209, 8, 0, 0, 0, 0),
	(2136, 62, 72, 7, 0, NULL, 1214, 9, 0, 0, 0, 0),
	(2137, 62, 130, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(2138, 62, 351, 5, 1, NULL, 7, 7, 1, 0, 0, 0),
	(2139, 62, 352, 7, 1, NULL, 7, 7, 1, 0, 0, 0),
	(2140, 62, 353, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2141, 62, 355, 7, 0, NULL, 1060, 0, 0, 0, 0, 0),
	(2142, 62, 354, 7, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2143, 62, 356, 7, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2144, 62, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(2145, 62, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(2146, 62, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(2147, 62, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(2148, 62, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 63 color
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(2149, 63, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(2150, 63, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(2151, 63, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(2152, 63, 85, 3, 0, NULL, 1000, 0, 0, 0, 0, 0),
	(2153, 63, 164, 1, 0, NULL, 1000, 0, 0, 0, 0, 0),
	(2154, 63, 4194334, 3, 0, NULL, 1000, 0, 0, 0, 0, 0),
	(2155, 63, 378, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(2156, 63, 4194330, 1, 0, NULL, 1000, 0, 0, 0, 0, 0),
	(2157, 63, 374, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2158, 63, 385, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(2159, 63, 111, 5, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(2160, 63, 103, 5, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(2161, 63, 81, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2162, 63, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2163, 63, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2164, 63, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(2165, 63, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(2166, 63, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(2167, 63, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(2168, 63, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(2169, 63, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(2170, 63, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(2171, 63, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(2172, 63, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);

-- 64 color-temperature
INSERT INTO bn_properties_in_object (id_bn_properties_in_object, id_bn_object_type, id_bn_property_type, optional, empty_allowed, default_value, id_bn_datatype, tag, tag_structure, list_request_types, managed_internally, port_connect) VALUES
	(2173, 64, 75, 1, 0, NULL, 12, 12, 0, 0, 0, 0),
	(2174, 64, 77, 1, 0, NULL, 7, 7, 0, 0, 0, 0),
	(2175, 64, 79, 1, 0, NULL, 1100, 9, 0, 0, 0, 0),
	(2176, 64, 85, 3, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2177, 64, 164, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2178, 64, 4194334, 3, 0, NULL, 1000, 0, 0, 0, 0, 0),
	(2179, 64, 378, 1, 0, NULL, 9, 9, 0, 0, 0, 0),
	(2180, 64, 4194331, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2181, 64, 374, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2182, 64, 375, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2183, 64, 376, 1, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2184, 64, 385, 5, 0, NULL, 9, 9, 0, 0, 0, 0),
	(2185, 64, 69, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2186, 64, 65, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2187, 64, 111, 5, 0, NULL, 1226, 8, 0, 0, 0, 0),
	(2188, 64, 103, 5, 0, NULL, 1222, 9, 0, 0, 0, 0),
	(2189, 64, 81, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2190, 64, 357, 5, 0, NULL, 1, 1, 0, 0, 0, 0),
	(2191, 64, 431, 5, 0, NULL, 2, 2, 0, 0, 0, 0),
	(2192, 64, 433, 5, 0, NULL, 1323, 0, 0, 0, 0, 0),
	(2193, 64, 434, 5, 0, NULL, 1323, 0, 1, 0, 0, 0),
	(2194, 64, 432, 5, 0, NULL, 1300, 0, 0, 0, 0, 0),
	(2195, 64, 430, 5, 0, NULL, 1300, 0, 1, 0, 0, 0),
	(2196, 64, 28, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(2197, 64, 371, 1, 0, NULL, 1090, 9, 1, 0, 1, 0),
	(2198, 64, 486, 5, 0, NULL, 1322, 0, 1, 0, 0, 0),
	(2199, 64, 485, 5, 1, NULL, 7, 7, 0, 0, 0, 0),
	(2200, 64, 168, 5, 1, NULL, 7, 7, 0, 0, 0, 0);
-- End of the generated property catalogue.

2026-12-16 08:00:00
-- The peripheral configuration model: the devices of the buses with their ports, initialisation steps, links
-- and GPIO interrupts; the catalogue of vendors, products and product properties; the extended properties of
-- buses, devices and ports with their values; bus-scan results, sensor names, the controller's hardware and
-- the gateway table of the power-line master. dv_controller, dv_bus_type and dv_bus come from earlier blocks
-- and keep their shape. References that the configuration may fill with a placeholder (-1, 0) or write before
-- the row they name exists carry no foreign key; the rows that belong to one parent go with it.

-- The bus topologies (wirings) and which of them each bus kind offers. The drivers choose their transport
-- by the topology number: Modbus 1 TCP, 2 RTU over RS-232, 3 RTU over RS-485; M-Bus 2 the serial M-Bus,
-- 1 accepted without a connection.
CREATE TABLE dv_bus_topology (
	id_dv_bus_topology INTEGER NOT NULL PRIMARY KEY,
	name TEXT NOT NULL
);
INSERT INTO dv_bus_topology (id_dv_bus_topology, name) VALUES
	(1, 'TCP'),
	(2, 'RS-232'),
	(3, 'RS-485');

CREATE TABLE dv_bus_topology_of_bus (
	id_dv_bus_topology_of_bus INTEGER PRIMARY KEY AUTOINCREMENT,
	id_dv_bus_type INTEGER NOT NULL REFERENCES dv_bus_type (id_dv_bus_type) ON DELETE CASCADE,
	id_dv_bus_topology INTEGER NOT NULL REFERENCES dv_bus_topology (id_dv_bus_topology) ON DELETE CASCADE,
	UNIQUE (id_dv_bus_type, id_dv_bus_topology)
);
INSERT INTO dv_bus_topology_of_bus (id_dv_bus_type, id_dv_bus_topology) VALUES
	(201, 1),
	(201, 2),
	(201, 3),
	(202, 1),
	(202, 2);

-- The catalogue: vendors, their products (id_dv_bus_type: the bus kind the product is found on) and the
-- properties (registers) of each product, which ports instantiate. id_vendor and id_product are the numbers
-- the devices report; property_id is the register or property number the driver addresses (2147483647: the
-- pass-through port of the power-line master). bit_offset, bit_count, id_datatype, scale_offset and
-- scale_scale are catalogue values; at run time a port takes them from its extended properties 103 to 108.
CREATE TABLE dv_vendor (
	id_dv_vendor INTEGER PRIMARY KEY AUTOINCREMENT,
	id_vendor INTEGER,
	name TEXT
);

CREATE TABLE dv_product (
	id_dv_product INTEGER PRIMARY KEY AUTOINCREMENT,
	id_dv_vendor INTEGER NOT NULL REFERENCES dv_vendor (id_dv_vendor) ON DELETE CASCADE,
	id_product INTEGER,
	id_dv_bus_type INTEGER,
	name TEXT,
	description TEXT,
	version TEXT
);
CREATE INDEX dv_product_vendor ON dv_product (id_dv_vendor);

CREATE TABLE dv_property (
	id_dv_property INTEGER PRIMARY KEY AUTOINCREMENT,
	id_dv_product INTEGER NOT NULL REFERENCES dv_product (id_dv_product) ON DELETE CASCADE,
	property_id INTEGER,
	name TEXT,
	description TEXT,
	rw INTEGER,
	buffer_size INTEGER,
	bit_offset INTEGER,
	bit_count INTEGER,
	id_datatype INTEGER,
	msb_first INTEGER NOT NULL DEFAULT 0,
	swap_bytes_in_word INTEGER NOT NULL DEFAULT 0,
	scale_offset REAL,
	scale_scale REAL,
	timeout_read INTEGER,
	timeout_write INTEGER,
	max_poll_rate INTEGER
);
CREATE INDEX dv_property_product ON dv_property (id_dv_product);

-- A device on a bus. template 1: a model that is never run and is copied for devices a bus scan finds.
CREATE TABLE dv_device (
	id_dv_device INTEGER PRIMARY KEY AUTOINCREMENT,
	id_dv_product INTEGER,
	id_dv_bus INTEGER,
	name TEXT,
	template INTEGER NOT NULL DEFAULT 0,
	enabled INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX dv_device_bus ON dv_device (id_dv_bus);

-- A port of a device. A port that is its own parent is a top-level port; the ports with another parent are
-- bit fields of that parent's register. A port that is its own set refers to no other port. Both references
-- are written as -1 first when a new port is stored, so they carry no foreign key.
CREATE TABLE dv_port (
	id_dv_port INTEGER PRIMARY KEY AUTOINCREMENT,
	id_dv_device INTEGER NOT NULL REFERENCES dv_device (id_dv_device) ON DELETE CASCADE,
	id_dv_property INTEGER,
	id_dv_port_parent INTEGER,
	id_dv_port_set INTEGER,
	name TEXT,
	enabled INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX dv_port_device ON dv_port (id_dv_device);
CREATE INDEX dv_port_parent ON dv_port (id_dv_port_parent);

-- An initialisation step that a bus driver runs before (before_rw non-zero) or after a read or write of
-- id_dv_port on the port id_dv_port_2_write_2. The time-out column is named timout.
CREATE TABLE dv_dev_init (
	id_dv_dev_init INTEGER PRIMARY KEY AUTOINCREMENT,
	id_dv_port INTEGER,
	init_order INTEGER NOT NULL DEFAULT 0,
	before_rw INTEGER NOT NULL DEFAULT 0,
	rw INTEGER,
	id_dv_port_2_write_2 INTEGER,
	value TEXT,
	timout INTEGER,
	sleep_before INTEGER,
	sleep_after INTEGER,
	enabled INTEGER NOT NULL DEFAULT 0,
	description TEXT
);
CREATE INDEX dv_dev_init_port ON dv_dev_init (id_dv_port);
CREATE INDEX dv_dev_init_target ON dv_dev_init (id_dv_port_2_write_2);

-- The set-up fields of the USB control transfer of one initialisation step.
CREATE TABLE dv_dev_init_usb (
	id_dv_dev_init INTEGER NOT NULL PRIMARY KEY REFERENCES dv_dev_init (id_dv_dev_init) ON DELETE CASCADE,
	id_dv_port INTEGER,
	bm_request_type INTEGER,
	b_request INTEGER,
	w_value INTEGER,
	w_index INTEGER
);

-- When bit bit_from of port id_dv_port_from changes, on_value_to or off_value_to is written to bit bit_to of
-- port id_dv_port_to (a negative bit_to: to the whole port).
CREATE TABLE dv_port_link (
	id_dv_port_link INTEGER PRIMARY KEY AUTOINCREMENT,
	id_dv_port_from INTEGER,
	bit_from INTEGER,
	id_dv_port_to INTEGER,
	bit_to INTEGER,
	on_value_to INTEGER,
	off_value_to INTEGER
);
CREATE INDEX dv_port_link_from ON dv_port_link (id_dv_port_from);

-- A binary input on one bit of a port, debounced and counted as pulses.
CREATE TABLE dv_bi (
	id_dv_port INTEGER NOT NULL REFERENCES dv_port (id_dv_port) ON DELETE CASCADE,
	bit_nr INTEGER NOT NULL,
	active_pulse_state INTEGER,
	max_debounce_micros INTEGER,
	min_pulse_length_micros INTEGER,
	PRIMARY KEY (id_dv_port, bit_nr)
);

-- A GPIO interrupt of a device (edge 1 rising, 2 falling, 3 both) and the ports read when it fires.
CREATE TABLE dv_interrupt (
	id_dv_interrupt INTEGER PRIMARY KEY AUTOINCREMENT,
	gpio_nr INTEGER,
	edge INTEGER,
	id_dv_device INTEGER NOT NULL REFERENCES dv_device (id_dv_device) ON DELETE CASCADE,
	thread_priority INTEGER
);
CREATE INDEX dv_interrupt_device ON dv_interrupt (id_dv_device);

CREATE TABLE dv_interrupt_port_to_read (
	id_dv_port INTEGER NOT NULL REFERENCES dv_port (id_dv_port) ON DELETE CASCADE,
	id_dv_interrupt INTEGER NOT NULL REFERENCES dv_interrupt (id_dv_interrupt) ON DELETE CASCADE,
	PRIMARY KEY (id_dv_port, id_dv_interrupt)
);
CREATE INDEX dv_interrupt_port_to_read_interrupt ON dv_interrupt_port_to_read (id_dv_interrupt);

-- Engineering units, whose shortcut the extended-property definitions show beside their unit.
CREATE TABLE bn_eng_unit_type (
	id_bn_eng_unit_type INTEGER NOT NULL PRIMARY KEY,
	name TEXT NOT NULL
);

CREATE TABLE bn_eng_unit (
	id_bn_eng_unit INTEGER NOT NULL PRIMARY KEY,
	id_bn_eng_unit_type INTEGER,
	name TEXT,
	shortcut TEXT
);

-- Extended properties: typed settings of buses (id_table 1), devices (id_table 2) and ports (id_table 3)
-- beyond their table's columns. A definition that is its own parent is a root. id_bn_datatype and
-- id_bn_app_tag are the BACnet data type and application tag of the value, structure 0 a single value,
-- 1 an array, 2 a list; default_value is the value a row without its own value shows. The ids below are
-- the ones the daemon's statements read; the value rows are named after them in those statements.
CREATE TABLE dv_x_property (
	id_dv_x_property INTEGER PRIMARY KEY AUTOINCREMENT,
	id_parent_property INTEGER,
	id_table INTEGER,
	sort INTEGER NOT NULL DEFAULT 0,
	id_bn_datatype INTEGER,
	id_bn_app_tag INTEGER,
	structure INTEGER NOT NULL DEFAULT 0,
	name TEXT,
	tooltip TEXT,
	default_value TEXT,
	id_bn_eng_unit INTEGER,
	internal_use_only INTEGER NOT NULL DEFAULT 0
);
INSERT INTO dv_x_property (id_dv_x_property, id_parent_property, id_table, sort, id_bn_datatype, id_bn_app_tag,
	structure, name, tooltip, default_value, id_bn_eng_unit, internal_use_only) VALUES
	(2, 2, 1, 2, 2, 2, 0, 'thread_priority', 'Priority of the bus thread, 0 lowest to 4 highest', '0', NULL, 0),
	(3, 3, 1, 3, 2, 2, 0, 'start_order', 'Buses start in ascending start order', '0', NULL, 0),
	(4, 4, 1, 4, 7, 7, 0, 'port', 'Serial device of the bus', NULL, NULL, 0),
	(5, 5, 1, 5, 2, 2, 0, 'baud_rate', 'Baud rate of the serial line', '9600', NULL, 0),
	(6, 6, 1, 6, 2, 2, 0, 'parity', 'Parity of the serial line: 0 none, 1 odd, 2 even', '0', NULL, 0),
	(7, 7, 1, 7, 2, 2, 0, 'data_bits', 'Data bits of the serial line', '8', NULL, 0),
	(8, 8, 1, 8, 2, 2, 0, 'stop_bits', 'Stop bits of the serial line', '1', NULL, 0),
	(51, 51, 2, 51, 7, 7, 0, 'address', 'Address of the device on its bus', NULL, NULL, 0),
	(52, 52, 2, 52, 7, 7, 0, 'serial_nr', 'Serial number of the device', NULL, NULL, 0),
	(53, 53, 2, 53, 7, 7, 0, 'url', 'Address of the device as text', NULL, NULL, 0),
	(54, 54, 2, 54, 7, 7, 0, 'service', 'Service (port) of the device', NULL, NULL, 0),
	(101, 101, 3, 101, 2, 2, 0, 'id_remote', 'Id of the port at the remote side', NULL, NULL, 0),
	(103, 103, 3, 103, 2, 2, 0, 'bit_offset', 'Bit offset of the port in its parent''s register, from the most significant bit', '0', NULL, 0),
	(104, 104, 3, 104, 2, 2, 0, 'bit_count', 'Bit count of the port; 1 is a single bit', NULL, NULL, 0),
	(105, 105, 3, 105, 2, 2, 0, 'id_datatype', 'Value type of the port', NULL, NULL, 0),
	(106, 106, 3, 106, 9, 9, 0, 'id_eng_unit', 'Engineering unit of the port', NULL, NULL, 0),
	(107, 107, 3, 107, 4, 4, 0, 'scale_offset', 'Offset added after scaling (raw x scale + offset)', '0', NULL, 0),
	(108, 108, 3, 108, 4, 4, 0, 'scale_scale', 'Scale factor (raw x scale + offset)', '1', NULL, 0),
	(109, 109, 3, 109, 2, 2, 0, 'poll_mode', 'Polling mode: the port is polled with 1 or 3', NULL, NULL, 0),
	(110, 110, 3, 110, 3, 3, 0, 'poll_rate_ms', 'Poll period in milliseconds; negative: not polled', '-1', NULL, 0),
	(111, 111, 3, 111, 2, 2, 0, 'poll_priority', 'Poll priority of the port', NULL, NULL, 0),
	(112, 112, 3, 112, 4, 4, 0, 'poll_min_delta', 'Smallest change that counts as a change of the value', NULL, NULL, 0);

-- How a definition is offered per bus kind and per topology (disable non-zero: not there). A row is named by
-- its two keys and is never written through the row classes.
CREATE TABLE dv_x_property_in_bus_type (
	id_dv_x_property INTEGER NOT NULL REFERENCES dv_x_property (id_dv_x_property) ON DELETE CASCADE,
	id_dv_bus_type INTEGER NOT NULL REFERENCES dv_bus_type (id_dv_bus_type) ON DELETE CASCADE,
	disable INTEGER,
	tooltip TEXT,
	default_value TEXT,
	PRIMARY KEY (id_dv_x_property, id_dv_bus_type)
);
-- The bus settings: the serial line of the power-line, Modbus and M-Bus buses; the owserver address of the
-- 1-Wire bus and the API address of the Pelican bus travel as "port". The device addresses follow the
-- addressing columns of each bus kind; M-Bus devices are also told apart by their url (secondary address).
INSERT INTO dv_x_property_in_bus_type (id_dv_x_property, id_dv_bus_type, disable, tooltip, default_value) VALUES
	(4, 5, 0, 'Address of the owserver (host:port)', 'localhost:4304'),
	(4, 101, 0, NULL, NULL),
	(4, 102, 0, NULL, NULL),
	(4, 201, 0, NULL, NULL),
	(4, 202, 0, NULL, NULL),
	(4, 600, 0, 'Base address of the site''s API', NULL),
	(5, 101, 0, NULL, NULL),
	(5, 102, 0, NULL, NULL),
	(5, 201, 0, NULL, NULL),
	(5, 202, 0, NULL, '2400'),
	(6, 101, 0, NULL, NULL),
	(6, 102, 0, NULL, NULL),
	(6, 201, 0, NULL, NULL),
	(6, 202, 0, NULL, '2'),
	(7, 101, 0, NULL, NULL),
	(7, 102, 0, NULL, NULL),
	(7, 201, 0, NULL, NULL),
	(7, 202, 0, NULL, NULL),
	(8, 101, 0, NULL, NULL),
	(8, 102, 0, NULL, NULL),
	(8, 201, 0, NULL, NULL),
	(8, 202, 0, NULL, NULL),
	(51, 1, 0, NULL, NULL),
	(51, 2, 0, NULL, NULL),
	(51, 101, 0, NULL, NULL),
	(51, 102, 0, NULL, NULL),
	(51, 201, 0, 'Slave id of the device', NULL),
	(51, 202, 0, 'Primary address of the meter', NULL),
	(52, 3, 0, NULL, NULL),
	(52, 5, 0, '1-Wire id of the device', NULL),
	(52, 202, 0, NULL, NULL),
	(52, 203, 0, NULL, NULL),
	(52, 300, 0, 'Sensor id', NULL),
	(52, 600, 0, NULL, NULL),
	(53, 201, 0, 'IPv4 address of a Modbus TCP device', NULL),
	(53, 202, 0, 'Secondary address of the meter', NULL),
	(53, 600, 0, NULL, NULL),
	(54, 201, 0, 'TCP port of a Modbus TCP device', '502'),
	(54, 202, 0, NULL, NULL);

CREATE TABLE dv_x_property_in_bus_topology (
	id_dv_x_property INTEGER NOT NULL REFERENCES dv_x_property (id_dv_x_property) ON DELETE CASCADE,
	id_dv_bus_topology INTEGER NOT NULL REFERENCES dv_bus_topology (id_dv_bus_topology) ON DELETE CASCADE,
	disable INTEGER,
	tooltip TEXT,
	default_value TEXT,
	PRIMARY KEY (id_dv_x_property, id_dv_bus_topology)
);
-- Over TCP there is no serial line.
INSERT INTO dv_x_property_in_bus_topology (id_dv_x_property, id_dv_bus_topology, disable, tooltip, default_value) VALUES
	(4, 1, 1, NULL, NULL),
	(5, 1, 1, NULL, NULL),
	(6, 1, 1, NULL, NULL),
	(7, 1, 1, NULL, NULL),
	(8, 1, 1, NULL, NULL);

-- The value of one extended property for one bus, device or port: one of the three references holds a key,
-- the others are NULL.
CREATE TABLE dv_x_property_value (
	id_dv_x_property_value INTEGER PRIMARY KEY AUTOINCREMENT,
	id_dv_x_property INTEGER NOT NULL REFERENCES dv_x_property (id_dv_x_property) ON DELETE CASCADE,
	id_dv_bus INTEGER,
	id_dv_device INTEGER,
	id_dv_port INTEGER,
	value TEXT
);
CREATE INDEX dv_x_property_value_port ON dv_x_property_value (id_dv_port, id_dv_x_property);
CREATE INDEX dv_x_property_value_device ON dv_x_property_value (id_dv_device, id_dv_x_property);
CREATE INDEX dv_x_property_value_bus ON dv_x_property_value (id_dv_bus, id_dv_x_property);

-- Devices a bus scan found and the scanner's progress on each: action is the step the row waits for (30 read
-- the details, 10 configure automatically), complete 2 while it waits, ts_complete the end of the last step.
CREATE TABLE dv_mbus_discover (
	id_dv_mbus_discover INTEGER PRIMARY KEY AUTOINCREMENT,
	id_dv_bus INTEGER NOT NULL REFERENCES dv_bus (id_dv_bus) ON DELETE CASCADE,
	action INTEGER,
	last_action_performed INTEGER,
	address TEXT,
	name TEXT,
	id_dv_device INTEGER,
	id_dv_device_template INTEGER,
	manufacturer TEXT,
	product_name TEXT,
	version TEXT,
	medium TEXT,
	status TEXT,
	complete INTEGER,
	ts_complete DATETIME,
	payload TEXT
);
CREATE INDEX dv_mbus_discover_bus_action ON dv_mbus_discover (id_dv_bus, action);

-- The names given to wireless sensors, by the key the sensor messages carry.
CREATE TABLE dv_sensor_name (
	id_dv_sensor_name INTEGER PRIMARY KEY AUTOINCREMENT,
	key TEXT,
	name TEXT
);
CREATE INDEX dv_sensor_name_key ON dv_sensor_name (key);

-- The controller's hardware: user interface, processor, base board and plug-in boards, each with its maker;
-- id_parent names a row of the same table. hw_cpu_gpio maps the controller's GPIO numbers to processor pins.
CREATE TABLE hw_ui (
	id_hw_ui INTEGER PRIMARY KEY AUTOINCREMENT,
	id_parent INTEGER,
	id_dv_vendor INTEGER,
	name TEXT,
	description TEXT
);

CREATE TABLE hw_cpu (
	id_hw_cpu INTEGER PRIMARY KEY AUTOINCREMENT,
	id_parent INTEGER,
	id_dv_vendor INTEGER,
	name TEXT,
	description TEXT,
	cpu_type TEXT,
	memory_mb INTEGER
);

CREATE TABLE hw_bb (
	id_hw_bb INTEGER PRIMARY KEY AUTOINCREMENT,
	id_parent INTEGER,
	id_dv_vendor INTEGER,
	name TEXT,
	description TEXT,
	plugin_cnt INTEGER
);

CREATE TABLE hw_bb_plugin (
	id_hw_bb_plugin INTEGER PRIMARY KEY AUTOINCREMENT,
	id_parent INTEGER,
	id_dv_vendor INTEGER,
	name TEXT,
	description TEXT
);

CREATE TABLE hw_cpu_gpio (
	id_hw_cpu INTEGER NOT NULL REFERENCES hw_cpu (id_hw_cpu) ON DELETE CASCADE,
	id_hw_gpio INTEGER NOT NULL,
	cpu_gpio INTEGER NOT NULL,
	PRIMARY KEY (id_hw_cpu, id_hw_gpio)
);

-- The devices behind the BACnet gateways of a power-line master: instance, MAC address (an unsigned 64-bit
-- number) and the device mirror's pending action (0 none).
CREATE TABLE bn_gw_table (
	id_bn_gw_table INTEGER PRIMARY KEY AUTOINCREMENT,
	id_bn_gw INTEGER NOT NULL REFERENCES bn_gw (id_bn_gw) ON DELETE CASCADE,
	instance_nr INTEGER,
	mac_address INTEGER,
	alternative_id INTEGER,
	protocol INTEGER,
	retries INTEGER,
	action INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX bn_gw_table_gw ON bn_gw_table (id_bn_gw);

2026-12-16 09:00:00
-- Log definitions of the peripheral manager, the poller and the port values: 603 is logged for a port that no
-- queue serves; the others are the codes of the exceptions they raise, whose texts carry the parameters.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(503, 1, 3, 'BIT_FIELD_OUTSIDE_BUFFER', 'The bit field from octet {0} to octet {1} lies outside the register of {2} octets',
		'{0} the first octet of the field, {1} its last octet, {2} the buffer size of the port'),
	(603, 1, 4, 'PORT_WITHOUT_ROUTE', 'No enabled bus serves port {0}; the request with action {1} is refused',
		'{0} the dv_port id, {1} the action of the notification'),
	(604, 1, 3, 'BUS_TYPE_UNKNOWN', 'Bus kind {0} of bus {1} has no bus manager; the peripherals do not start',
		'{0} id_dv_bus_type of the bus, {1} its id_dv_bus'),
	(605, 1, 3, 'SUBSCRIPTION_FILTER_UNKNOWN', 'A subscription request ({0}) asks for an action that no peripheral worker publishes',
		'{0} the action of the notification: 9 subscribe, 10 unsubscribe'),
	(606, 1, 3, 'POLLED_PORT_WITHOUT_BUS', 'Polled port {0} has no bus queue; it cannot be written',
		'{0} the dv_port id'),
	(607, 1, 3, 'POLLER_READ_WITHOUT_VALUES', 'A read request (action {0}) without values reached the poller',
		'{0} the action of the notification'),
	(608, 1, 3, 'POLL_REGISTRATION_ACTION', 'A poll registration with action {0} reached the poller; only add and remove are known',
		'{0} the action of the notification'),
	(609, 1, 3, 'PORT_VALUE_TEXT', 'The text {0} is no value of type {1}',
		'{0} the text, {1} the value type of the port'),
	(610, 1, 3, 'PORT_VALUE_CONVERSION', 'The value {0} cannot be converted to or from type {1}',
		'{0} the value as hexadecimal octets or as text, {1} the value type'),
	(611, 1, 3, 'PORT_VALUE_ENCODING', 'A value of type {0} cannot be encoded as register octets',
		'{0} the value type'),
	(612, 1, 3, 'PORT_VALUE_GETTER', 'Getter {0} cannot read a value of type {1} as type {2}',
		'{0} the getter number, {1} the value type, {2} the type asked for');

2026-12-17 04:00:00
-- Log definitions of the web service: its access log, refused requests, error replies, query options, the
-- commands and files of the Linux side, listeners, WebSocket pushes and request bodies that did not parse.
-- A caught failure carries the source file and the line as its last two parameters. The access-log entries
-- come with every request and are kept only when the log system's level admits debug messages.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(3001, 1, 7, 'WS_REQUEST_CLIENT', 'Web request from {0}',
		'{0} the IP address of the client'),
	(3002, 1, 5, 'WS_BAD_REQUEST', 'Unknown web request refused{0}',
		'{0} empty'),
	(3003, 1, 7, 'WS_FILE_SENT', 'Web file sent: {0}',
		'{0} the path of the file in the web root'),
	(3005, 1, 7, 'WS_REQUEST_PATH', 'Web request path: {0}',
		'{0} the decoded path'),
	(3006, 1, 7, 'WS_REQUEST_URI', 'Web request URI: {0}',
		'{0} the URI as received'),
	(3007, 1, 7, 'WS_REQUEST_QUERY', 'Web request query: {0}',
		'{0} the decoded query, empty when there is none'),
	(3008, 1, 7, 'WS_REQUEST_METHOD', 'Web request method: {0}',
		'{0} the method'),
	(3009, 1, 5, 'WS_FILE_NOT_FOUND', 'Web file not found: {0}',
		'{0} the cleaned path, a line break, "From: " and the address and port of the client'),
	(3020, 1, 6, 'WS_ERROR_DATA_NOT_FOUND', 'Web request answered with error 9: data not found',
		'No parameters'),
	(3021, 1, 6, 'WS_ERROR_BAD_PATH_SYNTAX', 'Web request answered with error 8: bad path syntax',
		'No parameters'),
	(3022, 1, 6, 'WS_ERROR_BAD_VALUE_FORMAT', 'Web request answered with error 12: bad value format; {0}',
		'{0} the detail of the reply'),
	(3023, 1, 6, 'WS_ERROR_BAD_METHOD', 'Web request answered with error 28 or 6: method not allowed or parameter out of range; {0}',
		'{0} the detail of the reply'),
	(3024, 1, 6, 'WS_ERROR_NOT_REPRESENTABLE', 'Web request answered with error 27: data not representable in the requested format',
		'No parameters'),
	(3025, 1, 5, 'WS_ERROR_WRITE_FAILED', 'Web request answered with error 16: write failed',
		'No parameters'),
	(3026, 1, 5, 'WS_ERROR_CANNOT_DELETE', 'Web request answered with error 32: deletion not possible',
		'No parameters'),
	(3027, 1, 5, 'WS_ERROR_CANNOT_CREATE', 'Web request answered with error 31: creation not possible',
		'No parameters'),
	(3028, 1, 6, 'WS_ERROR_VALUE_OUT_OF_RANGE', 'Web request answered with error 13: value out of range',
		'No parameters'),
	(3029, 1, 6, 'WS_ERROR_NOT_WRITABLE', 'Web request answered with error 15: not writable',
		'No parameters'),
	(3030, 1, 5, 'WS_ERROR_COMMUNICATION_FAILED', 'Web request answered with error 24: communication with the remote device failed',
		'No parameters'),
	(3031, 1, 7, 'WS_QUERY_OPTION', 'Web query option {0}: {1}',
		'{0} the number of the option in the query, from 0, {1} the option as given'),
	(3032, 1, 7, 'WS_COMMAND_RUN', 'Command run: {0}',
		'{0} the command line'),
	(3034, 1, 5, 'WS_VALUE_REFUSED', 'Value of a web request refused: {0}',
		'{0} the reason'),
	(3035, 1, 3, 'WS_FILE_NOT_READABLE', 'File cannot be read: {0} (source {1}, line {2})',
		'{0} the path of the file, {1} the source file, {2} the line'),
	(3036, 1, 3, 'WS_FILE_MISSING', 'File does not exist: {0} (source {1}, line {2})',
		'{0} the path of the file, {1} the source file, {2} the line'),
	(3037, 1, 3, 'WS_FILE_NOT_WRITABLE', 'File cannot be written: {0} (source {1}, line {2})',
		'{0} the path of the file, {1} the source file, {2} the line'),
	(3038, 1, 3, 'WS_COMMAND_FAILED', 'Command failed: {0} (source {1}, line {2})',
		'{0} the command line, {1} the source file, {2} the line'),
	(3039, 1, 2, 'WS_LISTENER_FAILED', 'Web server listener could not be started (source {0}, line {1})',
		'{0} the source file, {1} the line'),
	(3041, 1, 3, 'WS_REQUEST_FAILED', 'Request or delivery of the web service failed: {0} (source {1}, line {2})',
		'{0} the text of the error, {1} the source file, {2} the line'),
	(3042, 1, 5, 'WS_BODY_NOT_PARSED', 'Web request body could not be read (source {0}, line {1})',
		'{0} the source file, {1} the line');

2026-12-17 05:00:00
-- The web service's own tables: its listener and token settings, the modules and services it shows, and the
-- report definitions. The settings tables hold one row each, with key 1, which the web service reads and
-- updates and never inserts or deletes.

-- The plain listener on an unprivileged port; the secure one off until a key and a certificate are configured.
CREATE TABLE tk_http (
	id_tk_http INTEGER PRIMARY KEY AUTOINCREMENT,
	use_http INTEGER NOT NULL DEFAULT 1,
	http_port INTEGER NOT NULL DEFAULT 8080,
	use_https INTEGER NOT NULL DEFAULT 0,
	https_port INTEGER NOT NULL DEFAULT 8443,
	ssl_private_key_file TEXT NOT NULL DEFAULT '',
	ssl_certificate_file TEXT NOT NULL DEFAULT '',
	certificate_case INTEGER NOT NULL DEFAULT 0
);
INSERT INTO tk_http (id_tk_http, use_http, http_port, use_https, https_port, ssl_private_key_file, ssl_certificate_file,
	certificate_case) VALUES (1, 1, 8080, 0, 8443, '', '', 0);

-- The internal token service: off, and "." (not configured) in every credential, which never authenticates.
-- duration is the lifetime of its tokens in seconds.
CREATE TABLE tk_auth_int (
	id_tk_auth_int INTEGER PRIMARY KEY AUTOINCREMENT,
	active INTEGER NOT NULL DEFAULT 0,
	user TEXT NOT NULL DEFAULT '.',
	pass TEXT NOT NULL DEFAULT '.',
	id TEXT NOT NULL DEFAULT '.',
	secret TEXT NOT NULL DEFAULT '.',
	duration INTEGER NOT NULL DEFAULT 3600
);
INSERT INTO tk_auth_int (id_tk_auth_int, active, user, pass, id, secret, duration) VALUES (1, 0, '.', '.', '.', '.', 3600);

-- External token issuers: an issuer whose uri is empty is off. A public key is the base64 body of a PKCS #1 RSA key.
CREATE TABLE tk_auth_ext (
	id_tk_auth_ext INTEGER PRIMARY KEY AUTOINCREMENT,
	pri_uri TEXT NOT NULL DEFAULT '',
	pri_cert TEXT NOT NULL DEFAULT '',
	pri_pub_key TEXT NOT NULL DEFAULT '',
	sec_uri TEXT NOT NULL DEFAULT '',
	sec_cert TEXT NOT NULL DEFAULT '',
	sec_pub_key TEXT NOT NULL DEFAULT ''
);
INSERT INTO tk_auth_ext (id_tk_auth_ext, pri_uri, pri_cert, pri_pub_key, sec_uri, sec_cert, sec_pub_key)
	VALUES (1, '', '', '', '', '', '');

-- The controller's device uuid, the audience of its tokens; "." until one is configured.
CREATE TABLE tk_auth_general (
	id_tk_auth_general INTEGER PRIMARY KEY AUTOINCREMENT,
	dev_uuid TEXT NOT NULL DEFAULT '.'
);
INSERT INTO tk_auth_general (id_tk_auth_general, dev_uuid) VALUES (1, '.');

-- Further audiences that tokens are accepted for.
CREATE TABLE tk_auth_group_uuid (
	id_tk_auth_group_uuid INTEGER PRIMARY KEY AUTOINCREMENT,
	group_uuid TEXT NOT NULL
);

-- The software modules, keyed by their module number, and the modules a controller starts. New links may name a
-- controller that is not placed yet, so id_dv_controller carries no foreign key.
CREATE TABLE tk_module (
	id_tk_module INTEGER PRIMARY KEY AUTOINCREMENT,
	name TEXT NOT NULL DEFAULT '',
	description TEXT NOT NULL DEFAULT ''
);
INSERT INTO tk_module (id_tk_module, name, description) SELECT app_id, name, description FROM ap_app WHERE type = 1;

CREATE TABLE tk_startup_module (
	id_tk_startup_module INTEGER PRIMARY KEY AUTOINCREMENT,
	id_dv_controller INTEGER NOT NULL,
	id_tk_module INTEGER NOT NULL REFERENCES tk_module (id_tk_module) ON DELETE CASCADE
);

-- Operating-system services: type 1 a systemd unit named by service_name, 2 to 4 stored command lines. An empty
-- command means nothing to run.
CREATE TABLE tk_service (
	id_tk_service INTEGER PRIMARY KEY AUTOINCREMENT,
	name TEXT NOT NULL DEFAULT '',
	tag TEXT NOT NULL DEFAULT '',
	description TEXT NOT NULL DEFAULT '',
	type INTEGER NOT NULL DEFAULT 0,
	config_file TEXT NOT NULL DEFAULT '',
	log_cmd TEXT NOT NULL DEFAULT '',
	install_cmd TEXT NOT NULL DEFAULT '',
	service_name TEXT NOT NULL DEFAULT '',
	cron_schedule TEXT NOT NULL DEFAULT '',
	cron_cmd TEXT NOT NULL DEFAULT '',
	rc_cmd TEXT NOT NULL DEFAULT '',
	rc_order INTEGER NOT NULL DEFAULT 0,
	start_cmd TEXT NOT NULL DEFAULT '',
	stop_cmd TEXT NOT NULL DEFAULT '',
	restart_cmd TEXT NOT NULL DEFAULT '',
	status_cmd TEXT NOT NULL DEFAULT '',
	enable_cmd TEXT NOT NULL DEFAULT '',
	disable_cmd TEXT NOT NULL DEFAULT ''
);

-- Reports: a report with its rows (one BACnet device each) and columns, and its lookups (the BACnet property read
-- for one row and one column). Rows, columns and lookups go with their report.
CREATE TABLE rp_report (
	id_rp_report INTEGER PRIMARY KEY AUTOINCREMENT,
	key_identifier TEXT,
	type INTEGER NOT NULL DEFAULT 0,
	name TEXT NOT NULL DEFAULT '',
	tag TEXT,
	style TEXT,
	include_units INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE rp_report_row (
	id_rp_report_row INTEGER PRIMARY KEY AUTOINCREMENT,
	id_rp_report INTEGER NOT NULL REFERENCES rp_report (id_rp_report) ON DELETE CASCADE,
	key_identifier TEXT,
	name TEXT,
	tag TEXT,
	sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX rp_report_row_report ON rp_report_row (id_rp_report);

CREATE TABLE rp_report_column (
	id_rp_report_column INTEGER PRIMARY KEY AUTOINCREMENT,
	id_rp_report INTEGER NOT NULL REFERENCES rp_report (id_rp_report) ON DELETE CASCADE,
	key_identifier TEXT,
	name TEXT,
	tag TEXT,
	sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX rp_report_column_report ON rp_report_column (id_rp_report);

CREATE TABLE rp_report_lookup (
	id_rp_report_lookup INTEGER PRIMARY KEY AUTOINCREMENT,
	id_rp_report_row INTEGER NOT NULL REFERENCES rp_report_row (id_rp_report_row) ON DELETE CASCADE,
	id_rp_report_column INTEGER NOT NULL REFERENCES rp_report_column (id_rp_report_column) ON DELETE CASCADE,
	key_identifier TEXT,
	last_ts TEXT,
	last_value TEXT
);
CREATE INDEX rp_report_lookup_row ON rp_report_lookup (id_rp_report_row);
CREATE INDEX rp_report_lookup_column ON rp_report_lookup (id_rp_report_column);

2026-12-17 06:00:00
-- The property catalogue brought in line with ASHRAE 135 clause 12 for the object types the controller serves:
-- arrays where the standard has arrays, the standard's required and optional properties, none it does not
-- define, and the writable mark on every property whose write the object classes take.

-- The revision of the property catalogue, generated by scripts/gen-bn-catalogue.py from db/bn_catalogue.txt:
-- what the file (and the stack's name files) give now against the rows of the block 2026-12-16 07:00:00. Edit the
-- file and run the script with --update, never this text.

-- The order of the properties in the property lists.
UPDATE bn_property_type SET sort = -sort WHERE id_bn_property_type IN (
	2, 3, 4, 5, 6, 9, 10, 11, 12, 15, 16, 23, 24, 30, 33, 37, 40, 44, 46, 47, 56, 57, 58, 62, 63, 64, 66, 67, 70, 73, 76,
	78, 83, 84, 87, 96, 97, 98, 104, 107, 112, 114, 115, 116, 119, 120, 121, 122, 139, 152, 153, 154, 155, 157, 167, 168,
	193, 195, 196, 202, 203, 204, 206, 209, 338, 339, 340, 341, 358, 359, 371, 372, 430, 431, 432, 433, 434, 481, 484,
	485, 486, 498, 500, 501);
UPDATE bn_property_type SET sort = CASE id_bn_property_type
	WHEN 2 THEN 66 WHEN 3 THEN 67 WHEN 4 THEN 53 WHEN 5 THEN 85 WHEN 6 THEN 59 WHEN 9 THEN 65 WHEN 10 THEN 90
	WHEN 11 THEN 91 WHEN 12 THEN 73 WHEN 15 THEN 55 WHEN 16 THEN 54 WHEN 23 THEN 63 WHEN 24 THEN 89 WHEN 30 THEN 96
	WHEN 33 THEN 57 WHEN 37 THEN 116 WHEN 40 THEN 62 WHEN 44 THEN 72 WHEN 46 THEN 52 WHEN 47 THEN 64 WHEN 56 THEN 87
	WHEN 57 THEN 86 WHEN 58 THEN 74 WHEN 62 THEN 81 WHEN 63 THEN 95 WHEN 64 THEN 94 WHEN 66 THEN 60 WHEN 67 THEN 61
	WHEN 70 THEN 71 WHEN 73 THEN 92 WHEN 76 THEN 79 WHEN 78 THEN 118 WHEN 83 THEN 117 WHEN 84 THEN 51 WHEN 87 THEN 41
	WHEN 96 THEN 78 WHEN 97 THEN 77 WHEN 98 THEN 75 WHEN 104 THEN 42 WHEN 107 THEN 82 WHEN 112 THEN 68 WHEN 114 THEN 58
	WHEN 115 THEN 56 WHEN 116 THEN 93 WHEN 119 THEN 88 WHEN 120 THEN 70 WHEN 121 THEN 69 WHEN 122 THEN 84
	WHEN 139 THEN 76 WHEN 152 THEN 105 WHEN 153 THEN 100 WHEN 154 THEN 98 WHEN 155 THEN 97 WHEN 157 THEN 99
	WHEN 167 THEN 83 WHEN 168 THEN 40 WHEN 193 THEN 111 WHEN 195 THEN 112 WHEN 196 THEN 106 WHEN 202 THEN 108
	WHEN 203 THEN 107 WHEN 204 THEN 110 WHEN 206 THEN 109 WHEN 209 THEN 80 WHEN 338 THEN 104 WHEN 339 THEN 101
	WHEN 340 THEN 103 WHEN 341 THEN 102 WHEN 358 THEN 120 WHEN 359 THEN 119 WHEN 371 THEN 37 WHEN 372 THEN 113
	WHEN 430 THEN 47 WHEN 431 THEN 43 WHEN 432 THEN 46 WHEN 433 THEN 44 WHEN 434 THEN 45 WHEN 481 THEN 114
	WHEN 484 THEN 115 WHEN 485 THEN 39 WHEN 486 THEN 38 WHEN 498 THEN 48 WHEN 500 THEN 50 WHEN 501 THEN 49
END WHERE sort < 0;

-- Properties that the object types no longer have, with the values configured for them:
--   analog-input fault-parameters
--   analog-output fault-high-limit
--   analog-output fault-low-limit
--   analog-value fault-parameters
--   binary-input fault-parameters
--   device time-delay
--   device event-algorithm-inhibit-ref
--   device event-algorithm-inhibit
--   device time-delay-normal
--   multi-state-input fault-parameters
--   multi-state-value fault-parameters
--   trend-log time-delay
--   trend-log time-delay-normal
--   life-safety-point fault-parameters
--   life-safety-zone fault-parameters
--   pulse-converter fault-high-limit
--   pulse-converter fault-low-limit
--   trend-log-multiple time-delay
--   trend-log-multiple time-delay-normal
DELETE FROM bn_device_object_property_value WHERE id_bn_device_object_property IN
	(SELECT id_bn_device_object_property FROM bn_device_object_property WHERE id_bn_properties_in_object IN (
	37, 75, 76, 126, 173, 372, 381, 382, 383, 520, 690, 730, 741, 784, 824, 910, 911, 1009, 1020));
DELETE FROM bn_device_object_property WHERE id_bn_properties_in_object IN (
	37, 75, 76, 126, 173, 372, 381, 382, 383, 520, 690, 730, 741, 784, 824, 910, 911, 1009, 1020);
DELETE FROM bn_properties_in_object WHERE id_bn_properties_in_object IN (
	37, 75, 76, 126, 173, 372, 381, 382, 383, 520, 690, 730, 741, 784, 824, 910, 911, 1009, 1020);

-- description of analog-input, analog-output, analog-value, binary-input, binary-output, binary-value, calendar,
-- command, device, event-enrollment, file, group, loop, multi-state-input, multi-state-output, notification-class,
-- program, schedule, averaging, multi-state-value, trend-log, life-safety-point, life-safety-zone, accumulator,
-- pulse-converter, event-log, global-group, trend-log-multiple, load-control, structured-view, access-door, timer,
-- access-credential, access-point, access-rights, access-user, access-zone, credential-data-input, network-security,
-- bitstring-value, characterstring-value, date-pattern-value, date-value, datetime-pattern-value, datetime-value,
-- integer-value, large-analog-value, octetstring-value, positive-integer-value, time-pattern-value, time-value,
-- notification-forwarder, alert-enrollment, channel, lighting-output, binary-lighting-output, network-port,
-- elevator-group, escalator, lift, staging, audit-log, audit-reporter, color, color-temperature;
-- reliability-evaluation-inhibit of analog-input, analog-output, analog-value, binary-input, binary-output,
-- binary-value, device, loop, multi-state-input, multi-state-output, multi-state-value, trend-log, life-safety-point,
-- life-safety-zone, accumulator, pulse-converter, trend-log-multiple, load-control, access-door, timer,
-- bitstring-value, characterstring-value, date-pattern-value, date-value, datetime-pattern-value, datetime-value,
-- integer-value, large-analog-value, octetstring-value, positive-integer-value, time-pattern-value, time-value;
-- out-of-service of bitstring-value, characterstring-value, date-pattern-value, date-value, datetime-pattern-value,
-- datetime-value, integer-value, large-analog-value, octetstring-value, positive-integer-value, time-pattern-value,
-- time-value
UPDATE bn_properties_in_object SET optional = 7 WHERE id_bn_properties_in_object IN (
	5, 11, 51, 87, 100, 136, 150, 174, 188, 224, 237, 271, 284, 314, 371, 386, 414, 429, 439, 452, 488, 502, 521, 535,
	563, 586, 612, 639, 658, 671, 700, 742, 744, 759, 786, 801, 826, 840, 870, 884, 912, 947, 981, 1021, 1023, 1037,
	1061, 1078, 1091, 1124, 1137, 1164, 1194, 1248, 1264, 1283, 1325, 1354, 1373, 1386, 1387, 1413, 1425, 1426, 1452,
	1464, 1465, 1473, 1485, 1486, 1494, 1506, 1507, 1516, 1528, 1529, 1538, 1550, 1551, 1586, 1598, 1599, 1634, 1646,
	1647, 1659, 1671, 1672, 1707, 1719, 1720, 1728, 1740, 1741, 1749, 1767, 1787, 1817, 1854, 1884, 1956, 1971, 2003,
	2051, 2092, 2112, 2144, 2168, 2196);

-- present-value of analog-value, binary-value, multi-state-value, bitstring-value, characterstring-value,
-- integer-value, large-analog-value, octetstring-value, positive-integer-value; logging-type of trend-log,
-- trend-log-multiple
UPDATE bn_properties_in_object SET optional = 3 WHERE id_bn_properties_in_object IN (
	95, 232, 666, 720, 996, 1381, 1421, 1546, 1594, 1642, 1667);

-- alarm-values of bitstring-value, characterstring-value; fault-values of characterstring-value
UPDATE bn_properties_in_object SET tag_structure = 1 WHERE id_bn_properties_in_object IN (
	1402, 1441, 1442);

-- event-state of bitstring-value, characterstring-value, date-pattern-value, date-value, datetime-pattern-value,
-- datetime-value, integer-value, large-analog-value, octetstring-value, positive-integer-value, time-pattern-value,
-- time-value
UPDATE bn_properties_in_object SET optional = 5 WHERE id_bn_properties_in_object IN (
	1384, 1423, 1462, 1483, 1504, 1526, 1548, 1596, 1644, 1669, 1717, 1738);
-- End of the generated revision of the property catalogue.

2026-12-17 07:00:00
-- The BACnet server's settings and log definitions: how received time synchronisations reach the system clock
-- and the passwords of ReinitializeDevice and DeviceCommunicationControl. One row, key 1, which the server reads
-- when it starts and never inserts or deletes.
-- time_sync_sets_clock: non-zero (the default) lets a TimeSynchronization or UTCTimeSynchronization received
-- for the controller's device set the system clock; 0 logs and ignores them.
-- The clock itself is set with clock_settime and then the hardware clock with /sbin/hwclock -w where that program
-- exists, or by the program that the daemon's environment names in TOVAK_CLOCK_SETTER; no row of the database
-- can name a program for the daemon to run.
-- reinit_password, dcc_password: the password ReinitializeDevice and DeviceCommunicationControl requests must
-- carry, compared as exact text; empty: only requests without a password are accepted. BACnet carries them
-- in the clear, so they are kept as text.
CREATE TABLE bn_server_setting (
	id_bn_server_setting INTEGER PRIMARY KEY AUTOINCREMENT,
	time_sync_sets_clock INTEGER NOT NULL DEFAULT 1,
	reinit_password TEXT NOT NULL DEFAULT '',
	dcc_password TEXT NOT NULL DEFAULT ''
);
INSERT INTO bn_server_setting (id_bn_server_setting, time_sync_sets_clock, reinit_password, dcc_password)
	VALUES (1, 1, '', '');

INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(1520, 1, 5, 'BN_CLOCK_SET', 'System clock set to {0} by {1}',
		'{0} the new local time, {1} who asked: the BACnet time synchronisation with its sender, or the power-line master'),
	(1521, 1, 3, 'BN_CLOCK_SET_FAILED', 'System clock not set to {0} by {1}: {2}',
		'{0} the new local time, {1} who asked, {2} why it failed'),
	(1522, 1, 5, 'BN_TIME_SYNC_IGNORED', 'Time synchronisation to {0} ignored, setting the clock is off: {1}',
		'{0} the local time received, {1} the BACnet time synchronisation with its sender'),
	(1523, 1, 4, 'BN_REINITIALIZE_REFUSED', 'ReinitializeDevice of device {0} refused: wrong password',
		'{0} the device instance');

2026-12-17 08:00:00
-- The BACnet client: per remote device the most confirmed requests the controller keeps in flight at once
-- (devices without a row, or with 0, are not limited), read when the BACnet server starts; and the log
-- definitions of the failures that synchronous client requests report.
-- One row per limited device: the web service writes and deletes rows by device_instance.
CREATE TABLE bn_device_max_active_requests (
	device_instance INTEGER PRIMARY KEY,
	max_active_requests INTEGER,
	comment TEXT
);

INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(2001, 1, 4, 'BN_CLIENT_ERROR', 'BACnet client request failed: error class {0}, error code {1}',
		'{0} the error class, {1} the error code (class 7 code 124: the device did not bind in time; 126: no answer after the retries; 65535 65535: an answer of another kind)'),
	(2002, 1, 4, 'BN_CLIENT_ABORT', 'BACnet client request aborted: abort reason {0}',
		'{0} the abort reason'),
	(2003, 1, 4, 'BN_CLIENT_REJECT', 'BACnet client request rejected: reject reason {0}',
		'{0} the reject reason');

2026-12-17 09:00:00
-- Log definitions of the bus-manager base: the codes of the exceptions it raises (whose texts carry the
-- parameters), a failed bus-initialisation step, and a port value that failed with an exception while the
-- bus went on serving its other ports.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(499, 1, 3, 'BIT_OPERATION_LENGTHS', 'A bit operation (character code {0}) on buffers of {1} and {2} octets: the lengths differ',
		'{0} the character code of the operator (38 and, 124 or, 94 exclusive or), {1} the length of the left buffer, {2} the length of the right buffer'),
	(504, 1, 3, 'BIT_FIELD_TOO_LARGE', 'Port {0}: the bit field of {2} bits at bit offset {1} does not fit into its register (register of at most 2 octets: {3})',
		'{0} the dv_port id, {1} the bit offset with the offsets of its parents, {2} the bit count, {3} true when the register has 2 octets or fewer'),
	(600, 1, 3, 'PORT_VALUE_ACTION_UNKNOWN', 'A bus received a port-value request with the unknown action {0}; it is dropped',
		'{0} the action of the notification'),
	(601, 1, 3, 'INIT_STEP_PORT_UNKNOWN', 'An initialisation step writes or verifies port {0}, which has no configuration',
		'{0} the dv_port id of the step''s target'),
	(602, 1, 3, 'BUS_INIT_STEP_FAILED', 'The bus-initialisation step for port {0} failed',
		'{0} the dv_port id of the step''s target'),
	(620, 1, 4, 'BUS_PORT_VALUE_FAILED', 'Bus {0}: port {1} failed with {2} (code {3}); its value has reliability {4}',
		'{0} the dv_bus id, {1} the dv_port id, {2} the text of the exception, {3} its code, {4} the reliability given to the value');

2026-12-17 13:00:00
-- Trend logs: the device-object-property references each Trend Log (one) and Trend Log Multiple (several)
-- samples, in order (sort from 0), as the hexadecimal text of their BACnet encoding. The trend log rewrites its
-- rows whenever its log-device-object-property is written. Its records live in files under TOVAK_TL.
CREATE TABLE bn_tl_instance_reference (
	id_bn_tl_instance_reference INTEGER PRIMARY KEY AUTOINCREMENT,
	id_bn_device_object INTEGER NOT NULL REFERENCES bn_device_object (id_bn_device_object) ON DELETE CASCADE,
	sort INTEGER NOT NULL,
	dev_obj_property_ref TEXT NOT NULL,
	UNIQUE (id_bn_device_object, sort)
);

INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(1530, 1, 3, 'BN_TL_RECORD_NOT_WRITTEN', 'Trend log {0}: record not written to slot {1} of {2}',
		'{0} the trend log instance, {1} the ring slot, {2} the record file; the record is dropped and the counts stay');

2026-12-17 17:00:00
-- Log definitions of the power-line link between the controller and its plug-in boards. 550 is also the code
-- of the exception for a power-line bus whose device is no serial terminal.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(550, 1, 3, 'PLC_NOT_A_SERIAL_DEVICE', 'The power-line bus device {0} is no serial terminal',
		'{0} the device path configured for the bus'),
	(551, 1, 3, 'PLC_NO_REPLY', 'Power-line board {1} did not answer ({0}) the read of register {2}, offset {3}, count {4}',
		'{0} the result, {1} the serial address, {2} the register, {3} the offset, {4} the count; the read was sent twice'),
	(552, 1, 3, 'PLC_WRITE_REPLY', 'Power-line board {1} answered the write of register {2}, offset {3}, data {4} with {0} octets instead of 6',
		'{0} the result of the serial exchange, {1} the serial address, {2} the register, {3} the offset, {4} the data in hexadecimal'),
	(553, 1, 3, 'PLC_CHECKSUM', 'A power-line board reply has a wrong checksum',
		'no parameters; the reply is dropped'),
	(554, 1, 4, 'PLC_FRAME_COUNTER', 'Power-line board {0} answered the read of register {1} for frame {2} with frame {3}',
		'{0} the serial address, {1} the register, {2} the frame counter sent, {3} the frame counter received'),
	(555, 1, 3, 'PLC_REGISTER_ERROR', 'Power-line board {2} refused the read of register {3}, offset {4}, count {5}: status {0}, error {1}',
		'{0} the status octet, {1} the error code, {2} the serial address, {3} the register, {4} the offset, {5} the count'),
	(556, 1, 3, 'PLC_RX_BUFFER_ERROR', 'A power-line board refused the read of its receive buffer with status {0}',
		'{0} the status octet');

2026-12-17 19:00:00
-- Log definitions of the power-line slave bus: the set-up of its plug-in board and the wait for the board's frames.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(557, 1, 3, 'PLC_SLAVE_REGISTER', 'The power-line slave could not read register {0} of its plug-in board',
		'{0} the register (164 the upper-layer wait, 141 the mode); read again in the next set-up pass'),
	(558, 1, 3, 'PLC_SLAVE_MODE', 'The power-line slave could not set register {1} of its plug-in board to mode 8 (result {0})',
		'{0} the result of the write (129 is success), {1} the register; set again in the next set-up pass'),
	(559, 1, 3, 'PLC_SLAVE_WAIT', 'The power-line slave failed waiting for a frame of its plug-in board ({0})',
		'{0} the result of the wait: minus the octets of an unfinished frame, or -2 for octets that start no frame');

2026-12-17 20:00:00
-- Log definitions of the Modbus bus: 505 to 507 are also the codes of the exceptions for a port the bus cannot
-- serve (the value fails, the bus goes on), whose texts carry the parameters.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(505, 1, 3, 'MODBUS_READ_FUNCTION', 'Modbus function code {0} cannot be read',
		'{0} the function code in bits 16 to 23 of the port''s property_id; 1 to 4 are known'),
	(506, 1, 3, 'MODBUS_WRITE_FUNCTION', 'Modbus function code {0} cannot be written',
		'{0} the function code of the port; only coils (1) and holding registers (3) are written'),
	(507, 1, 3, 'MODBUS_WRITE_LENGTH', 'Modbus write of {0} octets to a port of {1} octets refused',
		'{0} the octets of the value, {1} the octets the port occupies'),
	(508, 1, 3, 'MODBUS_WRITE_FAILED', 'Modbus write failed ({0}): port {1}, address {2}, function code {3}, data {4}',
		'{0} the result of libmodbus, {1} the dv_port id, {2} the protocol address, {3} the function code, {4} the octets as hexadecimal text'),
	(509, 1, 3, 'MODBUS_RTU_OPEN', 'Modbus RTU line could not be set up or opened: {0} {1} {2} {3}',
		'when setting up: {0} the device path, {1} the baud rate; when opening: {0} errno, {1} its text, {2} the dv_port id, {3} the slave id'),
	(510, 1, 3, 'MODBUS_RTU_SERIAL_MODE', 'Modbus RTU serial mode not set: {1} ({0}), port {2}, slave {3}',
		'{0} errno, {1} its text, {2} the dv_port id, {3} the slave id'),
	(511, 1, 3, 'MODBUS_RTU_SLAVE', 'Modbus RTU slave not selected: {1} ({0}), port {2}, slave {3}',
		'{0} errno, {1} its text, {2} the dv_port id, {3} the slave id'),
	(513, 1, 3, 'MODBUS_TCP_CONTEXT', 'Modbus TCP connection to {3}:{4} not set up: {1} ({0}), port {2}',
		'{0} errno, {1} its text, {2} the dv_port id, {3} the url, {4} the service'),
	(514, 1, 3, 'MODBUS_TCP_CONNECT', 'Modbus TCP connection to {3}:{4} failed: {1} ({0}), port {2}, slave {5}',
		'{0} errno, {1} its text, {2} the dv_port id, {3} the url, {4} the service, {5} the slave id'),
	(515, 1, 3, 'MODBUS_TCP_SLAVE', 'Modbus TCP slave not selected for {3}:{4}: {1} ({0}), port {2}, slave {5}',
		'{0} errno, {1} its text, {2} the dv_port id, {3} the url, {4} the service, {5} the slave id'),
	(517, 1, 4, 'MODBUS_PREPARE_FAILED', 'Modbus read not prepared: {1} ({0}), slave {2}, address {3}',
		'{0} errno, {1} its text, {2} the slave id, {3} the protocol address'),
	(518, 1, 3, 'MODBUS_RESTART_FAILED', 'Modbus read failed after restarting the line: slave {0}, address {1}',
		'{0} the slave id, {1} the protocol address');

2026-12-17 21:00:00
-- The product names of wired M-Bus meters, by what the slave information of their telegrams says: manufacturer
-- letters, version and medium as the telegram's text gives them (NULL: any). The bus scanner records a meter whose
-- telegram names no product under the product name of the most specific matching row, so that the meter finds
-- the template device of that product. Rows are site data; the controller ships none.
CREATE TABLE dv_mbus_product_name (
	id_dv_mbus_product_name INTEGER PRIMARY KEY AUTOINCREMENT,
	manufacturer TEXT NOT NULL,
	version TEXT,
	medium TEXT,
	product_name TEXT NOT NULL
);
CREATE INDEX dv_mbus_product_name_manufacturer ON dv_mbus_product_name (manufacturer);

-- Log definitions of the wired M-Bus bus and its secondary-address scanner. 530 and 542 are also the codes of
-- the exceptions for a read without an open line and for a bus topology the M-Bus bus does not serve.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(530, 1, 3, 'MBUS_NO_HANDLE', 'An M-Bus read was asked for while the bus line is not open',
		'no parameters; the read fails'),
	(531, 1, 3, 'MBUS_NO_ADDRESS', 'M-Bus device address {0} is no primary address and its device has no valid secondary address',
		'{0} the device address'),
	(532, 1, 3, 'MBUS_REQUEST_KIND', 'M-Bus request kind {0} for address {1} is neither 0 (REQ_UD2) nor 177 (0xB1)',
		'{0} the request kind from the low octet of the port''s property id, {1} the device address'),
	(533, 1, 3, 'MBUS_SEND_FAILED', 'Sending the M-Bus request to address {0} (request kind {1}) failed',
		'{0} the address used (253 after a secondary-address selection), {1} the request kind'),
	(534, 1, 4, 'MBUS_RECEIVE_TIMEOUT', 'M-Bus address {0} did not answer request kind {1} in time; the request is repeated',
		'{0} the address used, {1} the request kind'),
	(535, 1, 4, 'MBUS_INVALID_FRAME', 'M-Bus address {0} answered request kind {1} with an invalid frame; the request is repeated',
		'{0} the address used, {1} the request kind'),
	(536, 1, 3, 'MBUS_RECEIVE_FAILED', 'Receiving the answer of M-Bus address {0} to request kind {1} failed',
		'{0} the address used, {1} the request kind'),
	(537, 1, 3, 'MBUS_PARSE_FAILED', 'The telegram of M-Bus address {0} (request kind {1}) could not be parsed',
		'{0} the address used, {1} the request kind'),
	(538, 1, 3, 'MBUS_NO_NEXT_FRAME', 'No frame for the next telegram of M-Bus address {0} (request kind {1}); the telegrams read so far are kept',
		'{0} the address used, {1} the request kind'),
	(539, 1, 3, 'MBUS_CONTEXT_FAILED', 'The M-Bus line {0} could not be set up: {1}',
		'{0} the device path of the bus, {1} the text of the M-Bus layer''s last error'),
	(540, 1, 3, 'MBUS_CONNECT_FAILED', 'The M-Bus line {0} could not be opened: {1}',
		'{0} the device path of the bus, {1} the text of the M-Bus layer''s last error'),
	(541, 1, 3, 'MBUS_BAUD_RATE_FAILED', 'The M-Bus line {0} does not take the baud rate {1}',
		'{0} the device path of the bus, {1} the baud rate'),
	(542, 1, 3, 'MBUS_TOPOLOGY', 'An M-Bus bus cannot run on topology {0}',
		'{0} the id_dv_bus_topology of the bus; 1 (no line) and 2 (serial M-Bus) are served'),
	(543, 1, 3, 'MBUS_RECORD_INDEX', 'Record {0} asked for, but the meter answered with {1} records (address {2}, property id {3})',
		'{0} the port''s id_remote (0-based record index), {1} the number of data records, {2} the device address, {3} the port''s property id'),
	(544, 1, 3, 'MBUS_SECONDARY_COLLISION', 'More than one M-Bus meter answers secondary address {0}',
		'{0} the secondary address'),
	(545, 1, 3, 'MBUS_SECONDARY_NOT_FOUND', 'No M-Bus meter answers secondary address {0}',
		'{0} the secondary address'),
	(546, 1, 3, 'MBUS_SECONDARY_SELECT_FAILED', 'Selecting M-Bus secondary address {0} failed with {1}',
		'{0} the secondary address, {1} the result of the selection');

2026-12-17 22:00:00
-- How a Pelican bus reaches its site's API: the site gateway's own certificate, when it is self-signed (the
-- server is always verified, against the system's authorities or against this certificate alone), and a
-- file of the API's credentials as "name=value" lines, sent with every request, so that they stay out of
-- the settings the web service shows.
INSERT INTO dv_x_property (id_dv_x_property, id_parent_property, id_table, sort, id_bn_datatype, id_bn_app_tag,
	structure, name, tooltip, default_value, id_bn_eng_unit, internal_use_only) VALUES
	(601, 601, 1, 601, 7, 7, 0, 'tls_certificate_file', 'PEM file of the site gateway''s self-signed certificate; then the only one trusted', NULL, NULL, 0),
	(602, 602, 1, 602, 7, 7, 0, 'credentials_file', 'File of the API''s credentials, one name=value a line (username, password)', NULL, NULL, 0);
INSERT INTO dv_x_property_in_bus_type (id_dv_x_property, id_dv_bus_type, disable, tooltip, default_value) VALUES
	(601, 600, 0, NULL, NULL),
	(602, 600, 0, NULL, NULL);

2026-12-17 23:00:00
-- Log definitions of a bounded log path: the entries the log queue dropped while it was full, and the
-- repeated lines (of one kind, from one place) that were suppressed to keep a flood of requests from
-- flooding the console and the log.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(107, 1, 4, 'LOG_ENTRIES_DROPPED', '{0} log entries were dropped: the log queue was full',
		'{0} the number of entries dropped since the last such entry'),
	(108, 1, 4, 'LOG_LINES_SUPPRESSED', '{0} repeated lines suppressed (source {1}, line {2})',
		'{0} the number of lines of one kind suppressed since the last one written, {1} the source file, {2} the line');

2026-12-18 09:10:00
-- The BACnet server refuses a time synchronisation that cannot name an instant for the system clock: a field left
-- unspecified (255), no real date and time, or a date before 1970.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(1524, 1, 4, 'BN_TIME_SYNC_REFUSED', 'Time synchronisation to {0} refused from {1}: {2}',
		'{0} the date and time fields received (255 where unspecified), {1} the BACnet time synchronisation with its sender, {2} why');

2026-12-18 10:00:00
-- Log definitions of the web service's front door: the token endpoint's rate limit, clients locked out after
-- failed credential checks, request bodies over the limit, resources this build does not serve yet, requests
-- ended by an exception, and writes refused because no token issuer guards them.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(3010, 1, 4, 'WS_TOKEN_RATE_LIMIT', 'Token request refused: {0}',
		'{0} the reason, "Possible brute force password attack. To many token requests!"'),
	(3011, 1, 4, 'WS_CLIENT_LOCKED', 'Client {0} locked out for a while after repeated failed credential checks',
		'{0} the IP address of the client'),
	(3012, 1, 5, 'WS_BODY_TOO_LARGE', 'Web request body of {0} octets refused; the limit is {1}',
		'{0} the announced length, -1 when the body came without one, {1} the limit in octets'),
	(3013, 1, 5, 'WS_NOT_IMPLEMENTED', 'Web request answered as not implemented: {0}',
		'{0} the resource or operation asked for'),
	(3014, 1, 3, 'WS_HANDLER_EXCEPTION', 'Web request ended by an exception: {0} (source {1}, line {2})',
		'{0} the handler and the text of the exception, {1} the source file, {2} the line'),
	(3015, 1, 4, 'WS_WRITE_WITHOUT_CREDENTIALS', 'Write from {0} refused: no token issuer is enabled and the client is not on this machine',
		'{0} the IP address of the client');

2026-12-19 09:00:00
-- The web front door's own entries move from 3010 to 3015 to 3050 to 3055: those numbers belong to the reads of
-- the BACnet/WS tree.
DELETE FROM lg_log_def WHERE id_lg_log_def BETWEEN 3010 AND 3015;
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(3050, 1, 4, 'WS_TOKEN_RATE_LIMIT', 'Token request refused: {0}',
		'{0} the reason, "Possible brute force password attack. To many token requests!"'),
	(3051, 1, 4, 'WS_CLIENT_LOCKED', 'Client {0} locked out for a while after repeated failed credential checks',
		'{0} the IP address of the client'),
	(3052, 1, 5, 'WS_BODY_TOO_LARGE', 'Web request body of {0} octets refused; the limit is {1}',
		'{0} the announced length, -1 when the body came without one, {1} the limit in octets'),
	(3053, 1, 5, 'WS_NOT_IMPLEMENTED', 'Web request answered as not implemented: {0}',
		'{0} the resource or operation asked for'),
	(3054, 1, 3, 'WS_HANDLER_EXCEPTION', 'Web request ended by an exception: {0} (source {1}, line {2})',
		'{0} the handler and the text of the exception, {1} the source file, {2} the line'),
	(3055, 1, 4, 'WS_WRITE_WITHOUT_CREDENTIALS', 'Write from {0} refused: no token issuer is enabled and the client is not on this machine',
		'{0} the IP address of the client');

2026-12-19 10:00:00
-- Log definitions of the property reads and writes of the BACnet/WS tree: a read issued and a value formatted,
-- a write issued and its outcome, and a configuration save that its
-- client did not complete in time.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(3018, 1, 7, 'WS_BACNET_WRITE', 'BACnet write of property {0} issued',
		'{0} the property identifier'),
	(3019, 1, 6, 'WS_BACNET_WRITE_RESULT', 'BACnet write of property {0}: {1}',
		'{0} the property identifier, {1} SUCCESS, FAIL or CANNOT FORMAT'),
	(3014, 1, 7, 'WS_BACNET_READ', 'BACnet read of property {0} issued',
		'{0} the property identifier'),
	(3015, 1, 7, 'WS_BACNET_VALUE', 'BACnet value of property {0} element {1}: {2}',
		'{0} the property identifier, {1} the position of the element, 0 for a single value, {2} its text or -> ERROR'),
	(3046, 1, 4, 'WS_SAVE_HOLD_EXPIRED', 'Configuration save not completed within {0} s: it is completed now and the daemon may stop',
		'{0} the time limit of a save in seconds');

2026-12-19 11:00:00
-- Log definitions of the browsing of the .bacnet tree: the ReadPropertyMultiple requests that read the objects of a
-- device or of one object, and the property-list read of an object that is read property by property.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(3010, 1, 7, 'WS_RPM_START', 'Web request sends a ReadPropertyMultiple', ''),
	(3011, 1, 7, 'WS_RPM_DONE', 'Web request received the answer of its ReadPropertyMultiple', ''),
	(3012, 1, 7, 'WS_RPM_OBJECT', 'Web request reads object {0} by ReadPropertyMultiple',
		'{0} the object type number and instance, joined by ","'),
	(3013, 1, 7, 'WS_PROPERTY_LIST_READ', 'Web request reads the property-list of an object', '');

2026-12-19 12:00:00
-- Log definitions of the log-buffer reads of the web service: a read of a trend log's buffer starts, and a read
-- of the property a trend log samples starts.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(3016, 1, 7, 'WS_LOG_BUFFER_READ', 'Log buffer read of a trend log starts', 'no parameters'),
	(3017, 1, 7, 'WS_LOG_DEVICE_OBJECT_PROPERTY_READ', 'Read of the property that a trend log samples starts',
		'no parameters');

2026-12-19 15:00:00
-- Bounds of the COV subscriptions of the web service: which hosts a callback may name besides the subscribing
-- client's own address and loopback (a comma-separated list, "*" at the start of a piece for any prefix, "*" alone
-- for any host), how many subscriptions may exist, their longest lifetime in seconds, and how many seconds a
-- subscription whose lifetime has run out stays listed and renewable before it is dropped.
CREATE TABLE tk_cov_setting (
	id_tk_cov_setting INTEGER PRIMARY KEY AUTOINCREMENT,
	callback_hosts TEXT NOT NULL DEFAULT '',
	max_subscriptions INTEGER NOT NULL DEFAULT 64,
	max_lifetime INTEGER NOT NULL DEFAULT 86400,
	expired_keep INTEGER NOT NULL DEFAULT 3600
);
INSERT INTO tk_cov_setting (id_tk_cov_setting, callback_hosts, max_subscriptions, max_lifetime, expired_keep)
	VALUES (1, '', 64, 86400, 3600);

2026-12-20 15:00:00
-- App parameters that hold a secret (an FTP password, a connection string carrying a device key): the web service
-- never shows their values, it only takes new ones.
ALTER TABLE ap_app_property ADD COLUMN secret INTEGER NOT NULL DEFAULT 0;

2026-12-21 11:00:00
-- A web request that needs a part of the system that does not run (the peripheral manager, which a daemon in safe
-- mode does not start) is answered 503 with this entry.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(3056, 1, 4, 'WS_SERVICE_UNAVAILABLE', 'Web request answered as service unavailable: {0}',
		'{0} what the request needed and why it is not there');

2026-12-22 09:00:00
-- A trend-log upload that failed (login refused, server unreachable, a transfer the server did not confirm, an
-- event the IoT hub refused) names the app instance and the server in the log.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(2410, 1, 4, 'AP_UPLOAD_FAILED', 'Upload of app instance {0} to {1} failed: {2}',
		'{0} id_ap_app_instance of the uploading app, {1} the server (scheme, host and port, or the hub host name), {2} why');

2026-12-22 09:30:00
-- A Trend Log Multiple's log-device-object-property was once stored as the hexadecimal encodings of its references
-- joined by "|"; the stored form is the encodings one after another, which every reader of the property takes.
UPDATE bn_device_object_property SET value = replace(value, '|', '')
	WHERE instr(value, '|') > 0 AND id_bn_properties_in_object IN (SELECT id_bn_properties_in_object
		FROM bn_properties_in_object WHERE id_bn_object_type = 27 AND id_bn_property_type = 132);

2026-12-22 10:00:00
-- The operating-system services of the board that the web service shows and drives. Their command lines run as
-- root, so they come with the controller's software and no request changes them; each runs as an argument vector
-- (words split at blanks, no shell), and a configuration file is read and saved only below /etc/ or /opt/Ulvenor/.
INSERT INTO tk_service (id_tk_service, name, tag, description, type, config_file, log_cmd, service_name) VALUES
	(1, 'owserver', 'one-wire', 'The 1-Wire server through which the 1-Wire buses are read', 1, '/etc/owfs.conf',
		'journalctl -u owserver -n 200 --no-pager', 'owserver'),
	(2, 'ntp', 'time', 'The network time service that sets the board''s clock', 1, '/etc/ntp.conf',
		'journalctl -u ntp -n 200 --no-pager', 'ntp');

-- The log resource pages through the entries by time: a query on the time alone reads its page through this index
-- instead of walking the whole log.
CREATE INDEX lg_log_ts ON lg_log (ts);

2026-12-22 10:39:00
-- The credential parameters of the trend-log pushers that are in the catalogue are secrets: the FTP password
-- (parameter 17 of app 500) and the hub's connection string with its device key (parameter 5 of app 504). An app
-- installed later has its credential parameters marked over REST (PUT /bacnetws/apps/properties/<key>/secret).
UPDATE ap_app_property SET secret = 1 WHERE id_ap_app IN (SELECT id_ap_app FROM ap_app WHERE id_vendor = 4242
	AND ((app_id = 500 AND ap_app_property.id = 17) OR (app_id = 504 AND ap_app_property.id = 5)));

2026-12-22 10:40:00
-- The objects of a device by their identifier: the device list shows each device's instance (the instance of its
-- Device object) and a new object is checked against the identifiers its device serves, both without reading
-- every object of the device.
CREATE INDEX bn_device_object_identifier ON bn_device_object (id_bn_device, id_bn_object_type, instance_nr);

2026-12-22 11:00:00
-- A bus of the controller that the peripheral manager does not run: more enabled buses than one controller runs
-- (each has a thread of its own), or no thread left for it. The daemon runs on without it.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(621, 1, 3, 'BUS_LEFT_OUT', 'Bus {0} does not run: {1}',
		'{0} the id_dv_bus, {1} why: more enabled buses than the controller runs, or no thread available');

2026-12-23 14:45:00
-- The style sheet that a rendered report links when it has no style of its own: a URL whose path is
-- /apt/report/report.css (relative: served by the web root of the controller that renders the report).
CREATE TABLE rp_setting (
	id_rp_setting INTEGER PRIMARY KEY AUTOINCREMENT,
	style_url TEXT NOT NULL DEFAULT '/apt/report/report.css'
);
INSERT INTO rp_setting (id_rp_setting, style_url) VALUES (1, '/apt/report/report.css');

2026-12-24 10:40:00
-- The entries that every web request writes (its client, URI, path, query and method, the files sent, the
-- refusals of unknown and malformed requests) go to a log system of their own, below the daemon's, with a
-- rotation of its own: a flood of requests then pushes out earlier requests only, never the lock-outs,
-- security refusals and errors of the daemon's own log.
INSERT INTO lg_log_system (id_lg_log_system, id_parent_log_system, min_priority, max_logs, rotation, name, description)
	VALUES (2, 1, 7, 1000, '1000', 'Web Access', 'Entries that web requests write as they arrive and are answered');
UPDATE lg_log_def SET id_lg_log_system = 2 WHERE id_lg_log_def IN
	(3001, 3002, 3003, 3005, 3006, 3007, 3008, 3009, 3020, 3021, 3022, 3023, 3024, 3028, 3029, 3031, 3042, 3052, 3053);

2026-12-24 11:00:00
-- The standard BACnet engineering units with their kinds and shortcuts, which the extended properties and
-- the peripherals' unit list show. Generated by scripts/gen-bn-eng-units.py from the stack's name file and
-- db/bn_eng_units.txt: edit those and run the script with --update, never this block. Rows a database
-- holds already are kept.
INSERT OR IGNORE INTO bn_eng_unit_type (id_bn_eng_unit_type, name) VALUES
	(1, 'Acceleration'),
	(2, 'Area'),
	(3, 'Currency'),
	(4, 'Electrical'),
	(5, 'Energy'),
	(6, 'Enthalpy'),
	(7, 'Entropy'),
	(8, 'Force'),
	(9, 'Frequency'),
	(10, 'Humidity'),
	(11, 'Length'),
	(12, 'Light'),
	(13, 'Mass'),
	(14, 'Mass flow'),
	(15, 'Power'),
	(16, 'Pressure'),
	(17, 'Temperature'),
	(18, 'Time'),
	(19, 'Torque'),
	(20, 'Velocity'),
	(21, 'Volume'),
	(22, 'Volumetric flow'),
	(23, 'Other');
INSERT OR IGNORE INTO bn_eng_unit (id_bn_eng_unit, id_bn_eng_unit_type, name, shortcut) VALUES
	(0, 2, 'square-meters', 'm²'),
	(1, 2, 'square-feet', 'ft²'),
	(2, 4, 'milliamperes', 'mA'),
	(3, 4, 'amperes', 'A'),
	(4, 4, 'ohms', 'Ω'),
	(5, 4, 'volts', 'V'),
	(6, 4, 'kilovolts', 'kV'),
	(7, 4, 'megavolts', 'MV'),
	(8, 4, 'volt-amperes', 'VA'),
	(9, 4, 'kilovolt-amperes', 'kVA'),
	(10, 4, 'megavolt-amperes', 'MVA'),
	(11, 4, 'volt-amperes-reactive', 'var'),
	(12, 4, 'kilovolt-amperes-reactive', 'kvar'),
	(13, 4, 'megavolt-amperes-reactive', 'Mvar'),
	(14, 4, 'degrees-phase', '°'),
	(15, 4, 'power-factor', 'PF'),
	(16, 5, 'joules', 'J'),
	(17, 5, 'kilojoules', 'kJ'),
	(18, 5, 'watt-hours', 'Wh'),
	(19, 5, 'kilowatt-hours', 'kWh'),
	(20, 5, 'btus', 'BTU'),
	(21, 5, 'therms', 'thm'),
	(22, 5, 'ton-hours', 'ton·h'),
	(23, 6, 'joules-per-kilogram-dry-air', 'J/kg'),
	(24, 6, 'btus-per-pound-dry-air', 'BTU/lb'),
	(25, 9, 'cycles-per-hour', 'cph'),
	(26, 9, 'cycles-per-minute', 'cpm'),
	(27, 9, 'hertz', 'Hz'),
	(28, 10, 'grams-of-water-per-kilogram-dry-air', 'g/kg'),
	(29, 10, 'percent-relative-humidity', '%RH'),
	(30, 11, 'millimeters', 'mm'),
	(31, 11, 'meters', 'm'),
	(32, 11, 'inches', 'in'),
	(33, 11, 'feet', 'ft'),
	(34, 12, 'watts-per-square-foot', 'W/ft²'),
	(35, 12, 'watts-per-square-meter', 'W/m²'),
	(36, 12, 'lumens', 'lm'),
	(37, 12, 'luxes', 'lx'),
	(38, 12, 'foot-candles', 'fc'),
	(39, 13, 'kilograms', 'kg'),
	(40, 13, 'pounds-mass', 'lb'),
	(41, 13, 'tons', 't'),
	(42, 14, 'kilograms-per-second', 'kg/s'),
	(43, 14, 'kilograms-per-minute', 'kg/min'),
	(44, 14, 'kilograms-per-hour', 'kg/h'),
	(45, 14, 'pounds-mass-per-minute', 'lb/min'),
	(46, 14, 'pounds-mass-per-hour', 'lb/h'),
	(47, 15, 'watts', 'W'),
	(48, 15, 'kilowatts', 'kW'),
	(49, 15, 'megawatts', 'MW'),
	(50, 15, 'btus-per-hour', 'BTU/h'),
	(51, 15, 'horsepower', 'hp'),
	(52, 15, 'tons-refrigeration', 'TR'),
	(53, 16, 'pascals', 'Pa'),
	(54, 16, 'kilopascals', 'kPa'),
	(55, 16, 'bars', 'bar'),
	(56, 16, 'pounds-force-per-square-inch', 'psi'),
	(57, 16, 'centimeters-of-water', 'cmH₂O'),
	(58, 16, 'inches-of-water', 'inH₂O'),
	(59, 16, 'millimeters-of-mercury', 'mmHg'),
	(60, 16, 'centimeters-of-mercury', 'cmHg'),
	(61, 16, 'inches-of-mercury', 'inHg'),
	(62, 17, 'degrees-celsius', '°C'),
	(63, 17, 'degrees-kelvin', 'K'),
	(64, 17, 'degrees-fahrenheit', '°F'),
	(65, 17, 'degree-days-celsius', '°C·d'),
	(66, 17, 'degree-days-fahrenheit', '°F·d'),
	(67, 18, 'years', 'a'),
	(68, 18, 'months', 'mo'),
	(69, 18, 'weeks', 'wk'),
	(70, 18, 'days', 'd'),
	(71, 18, 'hours', 'h'),
	(72, 18, 'minutes', 'min'),
	(73, 18, 'seconds', 's'),
	(74, 20, 'meters-per-second', 'm/s'),
	(75, 20, 'kilometers-per-hour', 'km/h'),
	(76, 20, 'feet-per-second', 'ft/s'),
	(77, 20, 'feet-per-minute', 'ft/min'),
	(78, 20, 'miles-per-hour', 'mph'),
	(79, 21, 'cubic-feet', 'ft³'),
	(80, 21, 'cubic-meters', 'm³'),
	(81, 21, 'imperial-gallons', 'gal (imp)'),
	(82, 21, 'liters', 'l'),
	(83, 21, 'us-gallons', 'gal (US)'),
	(84, 22, 'cubic-feet-per-minute', 'ft³/min'),
	(85, 22, 'cubic-meters-per-second', 'm³/s'),
	(86, 22, 'imperial-gallons-per-minute', 'gal (imp)/min'),
	(87, 22, 'liters-per-second', 'l/s'),
	(88, 22, 'liters-per-minute', 'l/min'),
	(89, 22, 'us-gallons-per-minute', 'gal (US)/min'),
	(90, 23, 'degrees-angular', '°'),
	(91, 23, 'degrees-celsius-per-hour', '°C/h'),
	(92, 23, 'degrees-celsius-per-minute', '°C/min'),
	(93, 23, 'degrees-fahrenheit-per-hour', '°F/h'),
	(94, 23, 'degrees-fahrenheit-per-minute', '°F/min'),
	(95, 23, 'no-units', ''),
	(96, 23, 'parts-per-million', 'ppm'),
	(97, 23, 'parts-per-billion', 'ppb'),
	(98, 23, 'percent', '%'),
	(99, 23, 'percent-per-second', '%/s'),
	(100, 23, 'per-minute', '/min'),
	(101, 23, 'per-second', '/s'),
	(102, 23, 'psi-per-degree-fahrenheit', 'psi/°F'),
	(103, 23, 'radians', 'rad'),
	(104, 23, 'revolutions-per-minute', 'rpm'),
	(105, 3, 'currency1', '¤1'),
	(106, 3, 'currency2', '¤2'),
	(107, 3, 'currency3', '¤3'),
	(108, 3, 'currency4', '¤4'),
	(109, 3, 'currency5', '¤5'),
	(110, 3, 'currency6', '¤6'),
	(111, 3, 'currency7', '¤7'),
	(112, 3, 'currency8', '¤8'),
	(113, 3, 'currency9', '¤9'),
	(114, 3, 'currency10', '¤10'),
	(115, 2, 'square-inches', 'in²'),
	(116, 2, 'square-centimeters', 'cm²'),
	(117, 6, 'btus-per-pound', 'BTU/lb'),
	(118, 11, 'centimeters', 'cm'),
	(119, 14, 'pounds-mass-per-second', 'lb/s'),
	(120, 17, 'delta-degrees-fahrenheit', 'Δ°F'),
	(121, 17, 'delta-degrees-kelvin', 'ΔK'),
	(122, 4, 'kilohms', 'kΩ'),
	(123, 4, 'megohms', 'MΩ'),
	(124, 4, 'millivolts', 'mV'),
	(125, 6, 'kilojoules-per-kilogram', 'kJ/kg'),
	(126, 5, 'megajoules', 'MJ'),
	(127, 7, 'joules-per-degree-kelvin', 'J/K'),
	(128, 7, 'joules-per-kilogram-degree-kelvin', 'J/(kg·K)'),
	(129, 9, 'kilohertz', 'kHz'),
	(130, 9, 'megahertz', 'MHz'),
	(131, 9, 'per-hour', '/h'),
	(132, 15, 'milliwatts', 'mW'),
	(133, 16, 'hectopascals', 'hPa'),
	(134, 16, 'millibars', 'mbar'),
	(135, 22, 'cubic-meters-per-hour', 'm³/h'),
	(136, 22, 'liters-per-hour', 'l/h'),
	(137, 5, 'kilowatt-hours-per-square-meter', 'kWh/m²'),
	(138, 5, 'kilowatt-hours-per-square-foot', 'kWh/ft²'),
	(139, 5, 'megajoules-per-square-meter', 'MJ/m²'),
	(140, 5, 'megajoules-per-square-foot', 'MJ/ft²'),
	(141, 23, 'watts-per-square-meter-degree-kelvin', 'W/(m²·K)'),
	(142, 22, 'cubic-feet-per-second', 'ft³/s'),
	(143, 23, 'percent-obscuration-per-foot', '%obs/ft'),
	(144, 23, 'percent-obscuration-per-meter', '%obs/m'),
	(145, 4, 'milliohms', 'mΩ'),
	(146, 5, 'megawatt-hours', 'MWh'),
	(147, 5, 'kilo-btus', 'kBTU'),
	(148, 5, 'mega-btus', 'MBTU'),
	(149, 6, 'kilojoules-per-kilogram-dry-air', 'kJ/kg'),
	(150, 6, 'megajoules-per-kilogram-dry-air', 'MJ/kg'),
	(151, 7, 'kilojoules-per-degree-kelvin', 'kJ/K'),
	(152, 7, 'megajoules-per-degree-kelvin', 'MJ/K'),
	(153, 8, 'newton', 'N'),
	(154, 14, 'grams-per-second', 'g/s'),
	(155, 14, 'grams-per-minute', 'g/min'),
	(156, 14, 'tons-per-hour', 't/h'),
	(157, 15, 'kilo-btus-per-hour', 'kBTU/h'),
	(158, 18, 'hundredths-seconds', 'cs'),
	(159, 18, 'milliseconds', 'ms'),
	(160, 19, 'newton-meters', 'N·m'),
	(161, 20, 'millimeters-per-second', 'mm/s'),
	(162, 20, 'millimeters-per-minute', 'mm/min'),
	(163, 20, 'meters-per-minute', 'm/min'),
	(164, 20, 'meters-per-hour', 'm/h'),
	(165, 22, 'cubic-meters-per-minute', 'm³/min'),
	(166, 1, 'meters-per-second-per-second', 'm/s²'),
	(167, 4, 'amperes-per-meter', 'A/m'),
	(168, 4, 'amperes-per-square-meter', 'A/m²'),
	(169, 4, 'ampere-square-meters', 'A·m²'),
	(170, 4, 'farads', 'F'),
	(171, 4, 'henrys', 'H'),
	(172, 4, 'ohm-meters', 'Ω·m'),
	(173, 4, 'siemens', 'S'),
	(174, 4, 'siemens-per-meter', 'S/m'),
	(175, 4, 'teslas', 'T'),
	(176, 4, 'volts-per-degree-kelvin', 'V/K'),
	(177, 4, 'volts-per-meter', 'V/m'),
	(178, 4, 'webers', 'Wb'),
	(179, 12, 'candelas', 'cd'),
	(180, 12, 'candelas-per-square-meter', 'cd/m²'),
	(181, 17, 'degrees-kelvin-per-hour', 'K/h'),
	(182, 17, 'degrees-kelvin-per-minute', 'K/min'),
	(183, 23, 'joule-seconds', 'J·s'),
	(184, 23, 'radians-per-second', 'rad/s'),
	(185, 23, 'square-meters-per-newton', 'm²/N'),
	(186, 23, 'kilograms-per-cubic-meter', 'kg/m³'),
	(187, 23, 'newton-seconds', 'N·s'),
	(188, 23, 'newtons-per-meter', 'N/m'),
	(189, 23, 'watts-per-meter-per-degree-kelvin', 'W/(m·K)'),
	(190, 4, 'micro-siemens', 'µS'),
	(191, 22, 'cubic-feet-per-hour', 'ft³/h'),
	(192, 22, 'us-gallons-per-hour', 'gal (US)/h'),
	(193, 11, 'kilometers', 'km'),
	(194, 11, 'micrometers', 'µm'),
	(195, 13, 'grams', 'g'),
	(196, 13, 'milligrams', 'mg'),
	(197, 21, 'milliliters', 'ml'),
	(198, 22, 'milliliters-per-second', 'ml/s'),
	(199, 23, 'decibels', 'dB'),
	(200, 4, 'decibels-millivolt', 'dBmV'),
	(201, 4, 'decibels-volt', 'dBV'),
	(202, 4, 'millisiemens', 'mS'),
	(203, 5, 'watt-hours-reactive', 'varh'),
	(204, 5, 'kilowatt-hours-reactive', 'kvarh'),
	(205, 5, 'megawatt-hours-reactive', 'Mvarh'),
	(206, 16, 'millimeters-of-water', 'mmH₂O'),
	(207, 23, 'per-mille', '‰'),
	(208, 23, 'grams-per-gram', 'g/g'),
	(209, 23, 'kilograms-per-kilogram', 'kg/kg'),
	(210, 23, 'grams-per-kilogram', 'g/kg'),
	(211, 23, 'milligrams-per-gram', 'mg/g'),
	(212, 23, 'milligrams-per-kilogram', 'mg/kg'),
	(213, 23, 'grams-per-milliliter', 'g/ml'),
	(214, 23, 'grams-per-liter', 'g/l'),
	(215, 23, 'milligrams-per-liter', 'mg/l'),
	(216, 23, 'micrograms-per-liter', 'µg/l'),
	(217, 23, 'grams-per-cubic-meter', 'g/m³'),
	(218, 23, 'milligrams-per-cubic-meter', 'mg/m³'),
	(219, 23, 'micrograms-per-cubic-meter', 'µg/m³'),
	(220, 23, 'nanograms-per-cubic-meter', 'ng/m³'),
	(221, 23, 'grams-per-cubic-centimeter', 'g/cm³'),
	(222, 23, 'becquerels', 'Bq'),
	(223, 23, 'kilobecquerels', 'kBq'),
	(224, 23, 'megabecquerels', 'MBq'),
	(225, 23, 'gray', 'Gy'),
	(226, 23, 'milligray', 'mGy'),
	(227, 23, 'microgray', 'µGy'),
	(228, 23, 'sieverts', 'Sv'),
	(229, 23, 'millisieverts', 'mSv'),
	(230, 23, 'microsieverts', 'µSv'),
	(231, 23, 'microsieverts-per-hour', 'µSv/h'),
	(232, 23, 'decibels-a', 'dB(A)'),
	(233, 23, 'nephelometric-turbidity-unit', 'NTU'),
	(234, 23, 'ph', 'pH'),
	(235, 23, 'grams-per-square-meter', 'g/m²'),
	(236, 23, 'minutes-per-degree-kelvin', 'min/K'),
	(237, 4, 'ohm-meter-squared-per-meter', 'Ω·m²/m'),
	(238, 4, 'ampere-seconds', 'A·s'),
	(239, 5, 'volt-ampere-hours', 'VAh'),
	(240, 5, 'kilovolt-ampere-hours', 'kVAh'),
	(241, 5, 'megavolt-ampere-hours', 'MVAh'),
	(242, 5, 'volt-ampere-hours-reactive', 'varh'),
	(243, 5, 'kilovolt-ampere-hours-reactive', 'kvarh'),
	(244, 5, 'megavolt-ampere-hours-reactive', 'Mvarh'),
	(245, 4, 'volt-square-hours', 'V²·h'),
	(246, 4, 'ampere-square-hours', 'A²·h'),
	(247, 15, 'joule-per-hours', 'J/h'),
	(248, 22, 'cubic-feet-per-day', 'ft³/d'),
	(249, 22, 'cubic-meters-per-day', 'm³/d'),
	(250, 5, 'watt-hours-per-cubic-meter', 'Wh/m³'),
	(251, 5, 'joules-per-cubic-meter', 'J/m³'),
	(252, 23, 'mole-percent', 'mol%'),
	(253, 23, 'pascal-seconds', 'Pa·s'),
	(254, 22, 'million-standard-cubic-feet-per-minute', 'MMSCFM'),
	(47808, 22, 'standard-cubic-feet-per-day', 'SCFD'),
	(47809, 22, 'million-standard-cubic-feet-per-day', 'MMSCFD'),
	(47810, 22, 'thousand-cubic-feet-per-day', 'MCFD'),
	(47811, 22, 'thousand-standard-cubic-feet-per-day', 'MSCFD'),
	(47812, 14, 'pounds-mass-per-day', 'lb/d'),
	(47814, 23, 'millirems', 'mrem'),
	(47815, 23, 'millirems-per-hour', 'mrem/h'),
	(47816, 23, 'degrees-lovibond', '°L'),
	(47817, 23, 'alcohol-by-volume', '%ABV'),
	(47818, 23, 'international-bittering-units', 'IBU'),
	(47819, 23, 'european-bitterness-units', 'EBU'),
	(47820, 23, 'degrees-plato', '°P'),
	(47821, 23, 'specific-gravity', 'SG'),
	(47822, 23, 'european-brewing-convention', '°EBC');

2026-12-25 09:20:00
-- A refused token request is logged once per client and minute, with the client and the number refused since
-- the client's last entry: a flood of token requests writes one entry a minute, not one per request.
UPDATE lg_log_def SET text = 'Token request refused: {0} (client {1}, {2} refused since its last entry)',
	description = '{0} the reason, "Possible brute force password attack. To many token requests!", {1} the IP address of the client, {2} the requests refused since the last entry for that client'
	WHERE id_lg_log_def = 3050;

2026-12-25 12:00:00
-- A file system without space (or failing) under the database: the daemon goes on serving, refuses writes
-- and keeps the pending ones until the space is back. Both the start and the end of it are logged once.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(120, 1, 2, 'DATABASE_STORAGE_FAULT', 'The database cannot be written: {0}; writes are refused and the pending changes kept until there is space',
		'{0} the reason: no space left on the file system of the database, or the error of the commit'),
	(121, 1, 4, 'DATABASE_STORAGE_RECOVERED', 'The database can be written again; the pending changes are stored and writes are taken',
		'No parameters');

2026-12-26 08:00:00
-- The listener settings from which the web server last started every listener that they switch on: a start
-- on stored settings that cannot bind a port or load the key and certificate falls back to them, and logs it.
CREATE TABLE tk_http_working (
	id_tk_http_working INTEGER PRIMARY KEY,
	use_http INTEGER NOT NULL,
	http_port INTEGER NOT NULL,
	use_https INTEGER NOT NULL,
	https_port INTEGER NOT NULL,
	ssl_private_key_file TEXT NOT NULL,
	ssl_certificate_file TEXT NOT NULL
);
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(3047, 1, 2, 'WS_LISTENER_SETTINGS_FALLBACK',
		'Web server listeners did not start from the stored HTTP settings ({0}); the last settings that worked run: HTTP {1}, HTTPS {2}',
		'{0} why the stored settings did not start, {1} the port of the plain listener or "off", {2} the port of the secure listener or "off"');

2026-12-26 10:00:00
-- A stored value that does not read at the start, and an object that cannot be started, are logged and left out:
-- the rest of the device is served.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(1531, 1, 3, 'BN_STORED_VALUE_UNREADABLE',
		'bn_device_object_property {0}: stored value of property {1} of object {2},{3} does not read ("{4}": {5}); the object is served without it',
		'{0} the row, {1} the property, {2} the object type, {3} the instance, {4} the stored text (control characters escaped, at most 64 bytes), {5} the reason'),
	(1532, 1, 3, 'BN_OBJECT_NOT_STARTED', 'bn_device_object {0} (object {1},{2}) not started: {3}',
		'{0} the object row, {1} the object type, {2} the instance, {3} the reason');
-- A trend log counts its records itself, the total as the current count: a stored total that is no count (NULL, as
-- the demo rows write it) is replaced at the start by the count the log starts with.
UPDATE bn_properties_in_object SET empty_allowed = 1 WHERE id_bn_property_type = 145
	AND id_bn_object_type IN (SELECT id_bn_object_type FROM bn_properties_in_object WHERE id_bn_property_type = 141
		AND managed_internally = 2);

2026-12-26 10:58:00
-- A start on a database that was missing or empty (a first installation) or that names no active controller runs
-- without any worker: the log says so, as the console does.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(109, 1, 3, 'DATABASE_NEW', 'The database was missing or empty and was made anew from the revision script; it holds no configuration',
		'No parameters'),
	(110, 1, 3, 'NO_CONTROLLER', 'No active controller is configured: no bus, BACnet, web service or app runs',
		'No parameters');

2026-12-26 12:00:00
-- A bus whose far end (its server, gateway or line) stops answering, and its end: once per change, for the bus.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(622, 1, 3, 'BUS_SILENT', 'Bus {0} does not answer: {1}; its ports keep their last values with reliability communication failure',
		'{0} the dv_bus id, {1} what does not answer'),
	(623, 1, 5, 'BUS_ANSWERS_AGAIN', 'Bus {0} answers again',
		'{0} the dv_bus id');

2026-12-27 09:00:00
-- Failed credential checks are logged once a minute per account, whatever the address, with their number:
-- guesses spread over many addresses leave a trace, and a flood of them writes one entry a minute. A COV
-- callback that nobody answers is logged the same way, once a minute per callback.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(3057, 1, 4, 'WS_LOGIN_FAILED', 'Failed credential check for {0}, the last from {1} ({2} failed since its last entry)',
		'{0} the account: its kind and its name when it is a configured one, else its kind and "(unknown)", {1} the IP address of the client that failed last, {2} the failed checks since the last entry for that account'),
	(3058, 1, 3, 'WS_COV_DELIVERY_FAILED', 'COV delivery to {0} failed: {1} ({2} failed since its last entry)',
		'{0} the callback (scheme, host, port and path), {1} the error, {2} the deliveries to that callback that failed since its last entry');

2026-12-27 13:00:00
-- A port whose transfers keep failing (a server that is gone, a line without its device) is logged when it
-- starts failing, then every ten minutes with the count of the failed transfers left out, and once when it
-- works again.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(624, 1, 4, 'BUS_PORT_STILL_FAILING', 'Port {1} of bus {0} keeps failing: {2} failed transfers since its last entry',
		'{0} the dv_bus id, {1} the dv_port id, {2} the failed transfers of the port not logged since its last entry'),
	(625, 1, 5, 'BUS_PORT_WORKS_AGAIN', 'Port {1} of bus {0} works again after {2} failed transfers',
		'{0} the dv_bus id, {1} the dv_port id, {2} the failed transfers of the port before it worked again');
-- A trend-log file whose check at start cannot back it up is used as it is.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(1540, 1, 3, 'BN_TL_BACKUP_FAILED', 'Trend log {0}: its file holds fewer records than counted, but the backup {1} failed: {2}; the file is used as it is',
		'{0} the bn_device_object id of the trend log, {1} the path of the backup file, {2} the error');

2026-12-28 09:00:00
-- An M-Bus line that takes no parity (a pseudo-terminal) runs 8N1 instead of 8E1, and says so when it opens.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(547, 1, 4, 'MBUS_LINE_NO_PARITY', 'The M-Bus line {0} takes no parity: it runs at {1} baud with 8 data bits, no parity and one stop bit',
		'{0} the device path of the bus, {1} the baud rate');

2026-12-28 12:00:00
-- A web file that is not found is logged with the client's address on a line of its own: the line break is
-- the definition's, so that the path, the client's text, keeps every control character escaped.
UPDATE lg_log_def SET text = 'Web file not found: {0}' || char(10) || 'From: {1}',
	description = '{0} the cleaned path, {1} the address and port of the client'
	WHERE id_lg_log_def = 3009;

2026-12-28 13:00:00
-- What a start leaves out of the configuration, and why: the web service then runs (in safe mode where the
-- BACnet side it serves does not), so that the configuration can be mended over it.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(111, 1, 3, 'START_LEFT_OUT', '{0} is not started: {1} ({2})',
		'{0} the worker the start-up modules ask for, {1} why it does not run, {2} what more is known of it (the error)'),
	(112, 1, 3, 'START_WEB_SAFE_MODE', 'The web service runs in safe mode (configuration only): {0}',
		'{0} why the configured workers do not serve'),
	(113, 1, 3, 'START_ORPHAN_CONTROLLER', 'No active controller is its own parent: controller {0}, whose parent {1} names no controller, runs',
		'{0} the dv_controller id that runs, {1} its id_parent (NULL without one)'),
	(114, 1, 3, 'START_LOG_SYSTEM_RESTORED', 'The log system''s row could not be read ({0}) and was restored as made at installation',
		'{0} why the row could not be read'),
	(115, 1, 5, 'DATABASE_REVISED', 'The database was revised: {0} block(s) of the revision script applied ({1})',
		'{0} the number of blocks, {1} their dates');

2026-12-28 13:40:00
-- A device that announces itself from another address than the one it is bound to (a second device with its
-- instance, or the device after a move) is logged; the client keeps the binding until requests to it fail.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(2004, 1, 4, 'BN_CLIENT_DUPLICATE_DEVICE', 'BACnet device {0} announced itself from {1} while bound at {2}; the binding is kept until the device does not answer there',
		'{0} the device instance, {1} the address of the I-Am, {2} the address the device is bound to');

2026-12-28 14:00:00
-- A first start on listener settings that cannot run: no settings worked before, those of a new database run.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(3048, 1, 2, 'WS_LISTENER_SETTINGS_AS_INSTALLED',
		'Web server listeners did not start from the stored HTTP settings ({0}) and none worked before; those of a new database run: HTTP {1}, HTTPS {2}',
		'{0} why the stored settings did not start, {1} the port of the plain listener or "off", {2} the port of the secure listener or "off"');

2026-12-28 14:06:08
-- One kind of entry does not push the others out of the log: the entries of a definition that a minute leaves out
-- (repeats of an entry stored once, and those past the bound of the minute) are counted in one entry.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(116, 1, 5, 'LOG_ENTRY_REPEATED', '{0} more entries of definition {1} within a minute, not stored one by one: {2}',
		'{0} the entries left out, {1} the definition, {2} the parameters of the entry they repeat, or "(each with other parameters)" for those past the bound of the minute');

2026-12-28 15:00:00
-- Failed credential checks hold back further checks instead of locking out: an address for itself, an account
-- only for the addresses it has not logged in from. The start of a hold is logged with the failures that started it.
UPDATE lg_log_def SET text = 'Client {0} held back after {1} failed credential checks: its credentials are not checked for a while',
	description = '{0} the IP address of the client, {1} the failed checks that started the hold'
	WHERE id_lg_log_def = 3051;
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(3059, 1, 4, 'WS_ACCOUNT_HELD_BACK', 'Logins for {0} from addresses it has not logged in from are held back for {1} s after {2} failed credential checks',
		'{0} the account: its kind and its name when it is a configured one, else its kind and "(unknown)", {1} the seconds until the next check, {2} the failed checks that started the hold');

2026-12-28 15:10:00
-- Active_COV_Subscriptions is a list that ReadRange reads by position, as Device_Address_Binding.
UPDATE bn_properties_in_object SET list_request_types = 1 WHERE id_bn_object_type = 8 AND id_bn_property_type = 152;

2026-12-29 01:40:00
-- A secure listener that cannot start from the stored settings (or that they switch off) runs on a pair that the web
-- server makes for itself, so that a token can be had over TLS; a settings row deleted by hand is put back, and damaged
-- columns of the token issuer's row serve the values of a new database until they are written.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(3060, 1, 2, 'WS_LISTENER_OWN_PAIR',
		'Web server secure listener runs on port {0} with a pair of its own, certificate {1} (SHA-256 fingerprint {2}:{3}): {4}',
		'{0} the port of the secure listener, {1} the certificate file of the pair (its key "fallback-key.pem" beside it), {2} and {3} the first and the last 16 octets of the SHA-256 fingerprint of the certificate, {4} why the secure listener does not run on the configured pair'),
	(3061, 1, 3, 'WS_ISSUER_SETTINGS_SEED_VALUES',
		'The token issuer''s settings in tk_auth_int do not read in {0}: the values of a new database serve for them ({1}); the row is left as stored',
		'{0} the columns that do not read, {1} each with the value that serves for it'),
	(3062, 1, 3, 'WS_SETTINGS_ROW_RESTORED', 'The settings row of {0} was missing: it is put back with {1}',
		'{0} the table, {1} "the last settings that worked" or "the values of a new database"');

2026-12-29 02:00:00
-- The addresses that each account of the web service logged in from (the last 16): an account is held back for
-- guesses made elsewhere only at addresses it does not know, so they are kept across restarts.
CREATE TABLE tk_auth_known_client (
	id_tk_auth_known_client INTEGER PRIMARY KEY AUTOINCREMENT,
	account TEXT NOT NULL,
	address TEXT NOT NULL,
	logged_in TEXT NOT NULL,
	UNIQUE (account, address)
);
UPDATE lg_log_def SET text = 'Logins for {0} from addresses it has not logged in from and without its device credential are held back for {1} s after {2} failed credential checks'
	WHERE id_lg_log_def = 3059;
UPDATE lg_log_def SET description = '{0} the IP address of the client, or the device credential (its first characters) and the address it was presented from, {1} the failed checks that started the hold'
	WHERE id_lg_log_def = 3051;

2026-12-29 03:30:00
-- A systemd watchdog period that the daemon's start cannot be fed within (a unit edited by hand).
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(117, 1, 3, 'WATCHDOG_PERIOD_SHORT', 'The systemd watchdog period of {0} ms is below the {1} ms that a start of the daemon is fed within; systemd may end the start before its first heartbeat',
		'{0} the period of the unit in milliseconds, {1} the shortest period the web service writes');

2026-12-29 04:40:00
-- An M-Bus answer of another meter than the one asked (another primary address, or another secondary address in
-- the header of a selected meter's data) is not taken; the request is repeated.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(548, 1, 4, 'MBUS_OTHER_METER', 'M-Bus address {0} was answered to request kind {1} by another meter ({2}); the request is repeated',
		'{0} the address asked (253 for the meter selected by its secondary address), {1} the request kind, {2} the primary address that answered, or the secondary address in the answer''s header');

2026-12-29 05:00:00
-- The web server's connections under a crowd: those closed to make room for newcomers at the limit of open
-- connections, and those refused, counted in one entry a minute at most for each kind.
INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(3063, 1, 5, 'WS_CONNECTIONS_CLOSED_FOR_NEWCOMERS', '{0} web connections closed to make room for newcomers at the limit of {1} open connections, the last for {2}',
		'{0} the connections closed since the last entry of this kind (the first of a crowd is written at once, then one a minute at most), {1} the limit of open connections of both listeners, {2} the IP address of the last newcomer'),
	(3064, 1, 4, 'WS_CONNECTIONS_REFUSED', '{0} new web connections refused: {1}; the last from {2}',
		'{0} the connections refused for this reason since its last entry (the first is written at once, then one a minute at most), {1} the reason: "its address holds its N" (as many as one address may), "all N are open, none may make room" or "no descriptor left", {2} the IP address of the last refused');
