-- Demo rows for scripts/demo.sh, applied to a database freshly revised from db/dbRevisions.sql: one active
-- controller with its BACnet device 4242 and a few objects that show the object classes, a 1-Wire bus with one
-- temperature sensor that an Analog Input serves, its start-up modules and its watchdog with one systemd step.

INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (1, 'Demo controller', 1, 1);

-- The controller's own BACnet device, its Device object (instance 4242) and the demo objects: a commandable
-- Analog Value (a setpoint), an Analog Value that a client can take out of service, a commandable Binary
-- Value and a commandable Multi-state Value. The value objects report changes of value (cov_enabled).
INSERT INTO bn_device (id_bn_device, id_bn_gw, id_dv_controller, max_commit_timeout_sec, enabled, template)
	VALUES (1, NULL, 1, 30, 1, 0);
INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, cov_enabled, enabled)
	VALUES
	(1, 1, 8, 4242, 0, 1),
	(2, 1, 2, 1, 1, 1),
	(3, 1, 2, 2, 1, 1),
	(4, 1, 5, 1, 1, 1),
	(5, 1, 19, 1, 1, 1),
	(10, 1, 0, 1, 1, 1);

-- The properties of the objects, by the standard names of the catalogue (the row keys of bn_properties_in_object
-- follow from the object's type and the property), with their stored texts: "NULL" where the object class
-- computes the value, lists and arrays of primitives joined by "|". Units 62 are degrees Celsius. A property
-- that the object's type does not have finds no catalogue row, and the insert fails on the missing key.
CREATE TEMP TABLE demo_property (id_bn_device_object INTEGER, property TEXT, value TEXT);
INSERT INTO demo_property (id_bn_device_object, property, value) VALUES
	(1, 'object-identifier', '8,4242'),
	(1, 'object-name', 'Demo controller 4242'),
	(1, 'object-type', '8'),
	(1, 'system-status', NULL),
	(1, 'vendor-name', 'Tovak demo'),
	(1, 'vendor-identifier', '4242'),
	(1, 'model-name', 'Tovak'),
	(1, 'firmware-revision', '1.0'),
	(1, 'application-software-version', '1.0'),
	(1, 'location', 'Demo lab'),
	(1, 'description', 'The demo controller'),
	(1, 'protocol-version', NULL),
	(1, 'protocol-revision', NULL),
	(1, 'protocol-services-supported', NULL),
	(1, 'protocol-object-types-supported', NULL),
	(1, 'object-list', NULL),
	(1, 'max-apdu-length-accepted', NULL),
	(1, 'segmentation-supported', NULL),
	(1, 'local-time', NULL),
	(1, 'local-date', NULL),
	(1, 'utc-offset', NULL),
	(1, 'daylight-savings-status', NULL),
	(1, 'apdu-timeout', '3000'),
	(1, 'number-of-apdu-retries', '3'),
	(1, 'device-address-binding', NULL),
	(1, 'database-revision', '1'),
	(1, 'active-cov-subscriptions', NULL),
	(1, 'property-list', NULL),

	(2, 'object-identifier', '2,1'),
	(2, 'object-name', 'Room setpoint'),
	(2, 'object-type', '2'),
	(2, 'description', 'Room temperature setpoint, commandable'),
	(2, 'present-value', '21'),
	(2, 'status-flags', NULL),
	(2, 'event-state', '0'),
	(2, 'reliability', '0'),
	(2, 'out-of-service', '0'),
	(2, 'units', '62'),
	(2, 'priority-array', NULL),
	(2, 'relinquish-default', '21'),
	(2, 'cov-increment', '0.5'),
	(2, 'property-list', NULL),

	(3, 'object-identifier', '2,2'),
	(3, 'object-name', 'Outdoor temperature'),
	(3, 'object-type', '2'),
	(3, 'description', 'Outdoor temperature; written by a client while out of service'),
	(3, 'present-value', '8.5'),
	(3, 'status-flags', NULL),
	(3, 'event-state', '0'),
	(3, 'reliability', '0'),
	(3, 'out-of-service', '0'),
	(3, 'units', '62'),
	(3, 'cov-increment', '0.2'),
	(3, 'property-list', NULL),

	(4, 'object-identifier', '5,1'),
	(4, 'object-name', 'Pump enable'),
	(4, 'object-type', '5'),
	(4, 'description', 'Circulation pump, commandable'),
	(4, 'present-value', '0'),
	(4, 'status-flags', NULL),
	(4, 'event-state', '0'),
	(4, 'reliability', '0'),
	(4, 'out-of-service', '0'),
	(4, 'inactive-text', 'Off'),
	(4, 'active-text', 'On'),
	(4, 'priority-array', NULL),
	(4, 'relinquish-default', '0'),
	(4, 'property-list', NULL),

	(5, 'object-identifier', '19,1'),
	(5, 'object-name', 'Operating mode'),
	(5, 'object-type', '19'),
	(5, 'description', 'Operating mode of the ventilation, commandable'),
	(5, 'present-value', '1'),
	(5, 'status-flags', NULL),
	(5, 'event-state', '0'),
	(5, 'reliability', '0'),
	(5, 'out-of-service', '0'),
	(5, 'number-of-states', '3'),
	(5, 'state-text', 'Off|Day|Night'),
	(5, 'priority-array', NULL),
	(5, 'relinquish-default', '1'),
	(5, 'property-list', NULL),

	(10, 'object-identifier', '0,1'),
	(10, 'object-name', 'Room temperature'),
	(10, 'object-type', '0'),
	(10, 'description', 'Room temperature from the 1-Wire sensor'),
	(10, 'present-value', '0'),
	(10, 'status-flags', NULL),
	(10, 'event-state', '0'),
	(10, 'reliability', '0'),
	(10, 'out-of-service', '0'),
	(10, 'units', '62'),
	(10, 'cov-increment', '0.5'),
	(10, 'property-list', NULL);

INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, value)
	SELECT d.id_bn_device_object, c.id_bn_properties_in_object, d.value
	FROM demo_property d
	LEFT JOIN bn_device_object o ON o.id_bn_device_object = d.id_bn_device_object
	LEFT JOIN bn_property_type p ON p.name = d.property
	LEFT JOIN bn_properties_in_object c ON c.id_bn_object_type = o.id_bn_object_type
		AND c.id_bn_property_type = p.id_bn_property_type
	ORDER BY d.rowid;
DROP TABLE demo_property;

-- A 1-Wire bus (type 5) on an OWFS server with one DS18B20-like temperature sensor (family 28), polled every 2 s;
-- the Analog Input above follows its port. scripts/demo.sh starts owserver with simulated devices on a free
-- loopback port and writes that address and the sensor's 1-Wire id over the placeholders here.
INSERT INTO dv_vendor (id_dv_vendor, id_vendor, name) VALUES (1, 1, 'Demo sensors');
INSERT INTO dv_product (id_dv_product, id_dv_vendor, id_product, id_dv_bus_type, name)
	VALUES (1, 1, 1, 5, 'Temperature sensor');
INSERT INTO dv_property (id_dv_property, id_dv_product, property_id, name, buffer_size) VALUES (1, 1, 1, 'temperature', 4);
INSERT INTO dv_bus (id_dv_bus, bus_id, id_dv_bus_type, id_dv_controller, name, enabled, id_dv_bus_topology)
	VALUES (2, 1, 5, 1, '1-Wire demo bus', 1, 1);
INSERT INTO dv_device (id_dv_device, id_dv_product, id_dv_bus, name, template, enabled)
	VALUES (1, 1, 2, 'Room sensor', 0, 1);
INSERT INTO dv_port (id_dv_port, id_dv_device, id_dv_property, id_dv_port_parent, id_dv_port_set, name, enabled)
	VALUES (1, 1, 1, 1, 1, 'Room temperature', 1);
-- The owserver address (4) of the bus, the 1-Wire id (52) of the device; the port's data type real (105), no
-- offset (107) and scale 1 (108), polled (109) every 2000 ms (110) and published on every change (112).
INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_bus, value) VALUES (4, 2, '127.0.0.1:4304');
INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (52, 1, '28.000000000000');
INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_port, value) VALUES
	(105, 1, '4'), (107, 1, '0'), (108, 1, '1'), (109, 1, '1'), (110, 1, '2000'), (112, 1, '0');
UPDATE bn_device_object_property SET id_dv_port = 1
	WHERE id_bn_device_object = 10 AND id_bn_properties_in_object = (SELECT c.id_bn_properties_in_object
		FROM bn_properties_in_object c JOIN bn_property_type p ON p.id_bn_property_type = c.id_bn_property_type
		WHERE c.id_bn_object_type = 0 AND p.name = 'present-value');

-- Start-up modules: the BACnet server with its client (101, 102), the web server (104) and the app manager (105).
INSERT INTO ap_app_instance (id_ap_app, id_dv_controller, instance_nr, name, start_at_startup)
	SELECT id_ap_app, 1, 1, name, 1 FROM ap_app WHERE type = 1 AND app_id IN (101, 102, 104, 105);

-- The watchdog: a sanity round every 30 s, answers within 10 s, then the systemd watchdog step (type 1), which
-- takes its period from the service unit and stays silent outside systemd.
INSERT INTO ap_watchdog (id_ap_watchdog, id_dv_controller, active, name, description, frequency_sec, subscribers_timeout_sec)
	VALUES (1, 1, 1, 'Demo watchdog', 'Checks every worker of the demo', 30, 10);
INSERT INTO ap_watchdog_shutdown_method (id_ap_watchdog, "order", type, heartbeat_ms, timout_shutdown_fail_ms)
	VALUES (1, 1, 1, 0, 0);

-- BACnet device management and time: the demo runs on a developer's machine, whose clock no peer on the network
-- may set (a board keeps time_sync_sets_clock at 1); ReinitializeDevice and a DeviceCommunicationControl that
-- disables are refused while no password is set, so the demo sets one to try them with.
UPDATE bn_server_setting SET time_sync_sets_clock = 0, reinit_password = 'Tovak-demo-dm', dcc_password = 'Tovak-demo-dm'
	WHERE id_bn_server_setting = 1;

-- A report over the demo's own device 4242: one row (the device), three columns (the setpoint, the outdoor
-- temperature and the room sensor's reading, each with its unit), one lookup per cell. Rendered live at
-- /bacnetws/reports/reports/demo (or ?html-report=true for the page a browser sorts).
INSERT INTO rp_report (id_rp_report, key_identifier, type, name, tag, style, include_units)
	VALUES (1, 'demo', 0, 'Demo controller', 'Values of the demo device, read live', NULL, 1);
INSERT INTO rp_report_row (id_rp_report_row, id_rp_report, key_identifier, name, tag, sort_order)
	VALUES (1, 1, '4242', 'Demo controller', NULL, 1);
INSERT INTO rp_report_column (id_rp_report_column, id_rp_report, key_identifier, name, tag, sort_order) VALUES
	(1, 1, 'setpoint', 'Room setpoint', NULL, 1),
	(2, 1, 'outdoor', 'Outdoor temperature', NULL, 2),
	(3, 1, 'sensor', 'Room sensor', NULL, 3);
INSERT INTO rp_report_lookup (id_rp_report_lookup, id_rp_report_row, id_rp_report_column, key_identifier, last_ts, last_value)
	VALUES
	(1, 1, 1, '2,1,85', NULL, NULL),
	(2, 1, 2, '2,2,85', NULL, NULL),
	(3, 1, 3, '0,1,85', NULL, NULL);
