2026-12-16 05:00:00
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

