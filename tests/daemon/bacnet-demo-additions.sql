-- What the BACnet process test adds to the demo configuration of db/demo.sql: a routed device 5001 with one
-- Analog Value behind the gateway to network 1001 of the demo device (on a bus that is not started), and the
-- password that ReinitializeDevice and DeviceCommunicationControl ask for. The demo keeps peers from setting the
-- clock; here time synchronisations go to the clock setter the test names, as on a board.

INSERT INTO dv_bus (id_dv_bus, bus_id, id_dv_bus_type, id_dv_controller, name, enabled) VALUES (1, 0, 1, 1, 'Not started', 0);
INSERT INTO bn_device (id_bn_device, id_bn_gw, id_dv_controller, max_commit_timeout_sec, enabled, template)
	VALUES (2, 1, 1, 30, 1, 0);
INSERT INTO bn_gw (id_bn_gw, id_bn_device, name, dnet, id_dv_bus, enabled) VALUES (1, 1, 'Routed devices', 1001, 1, 1);

INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, cov_enabled, enabled)
	VALUES
	(6, 2, 8, 5001, 0, 1),
	(7, 2, 2, 1, 1, 1);

CREATE TEMP TABLE routed_property (id_bn_device_object INTEGER, property TEXT, value TEXT);
INSERT INTO routed_property (id_bn_device_object, property, value) VALUES
	(6, 'object-identifier', '8,5001'),
	(6, 'object-name', 'Routed device 5001'),
	(6, 'object-type', '8'),
	(6, 'system-status', NULL),
	(6, 'vendor-name', 'Tovak demo'),
	(6, 'vendor-identifier', '4242'),
	(6, 'model-name', 'Tovak routed'),
	(6, 'firmware-revision', '1.0'),
	(6, 'application-software-version', '1.0'),
	(6, 'protocol-version', NULL),
	(6, 'protocol-revision', NULL),
	(6, 'protocol-services-supported', NULL),
	(6, 'protocol-object-types-supported', NULL),
	(6, 'object-list', NULL),
	(6, 'max-apdu-length-accepted', NULL),
	(6, 'segmentation-supported', NULL),
	(6, 'apdu-timeout', '3000'),
	(6, 'number-of-apdu-retries', '3'),
	(6, 'device-address-binding', NULL),
	(6, 'database-revision', '1'),
	(6, 'property-list', NULL),

	(7, 'object-identifier', '2,1'),
	(7, 'object-name', 'Routed setpoint'),
	(7, 'object-type', '2'),
	(7, 'present-value', '5'),
	(7, 'status-flags', NULL),
	(7, 'event-state', '0'),
	(7, 'reliability', '0'),
	(7, 'out-of-service', '0'),
	(7, 'units', '62'),
	(7, 'priority-array', NULL),
	(7, 'relinquish-default', '5'),
	(7, 'property-list', NULL);

INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, value)
	SELECT d.id_bn_device_object, c.id_bn_properties_in_object, d.value
	FROM routed_property d
	LEFT JOIN bn_device_object o ON o.id_bn_device_object = d.id_bn_device_object
	LEFT JOIN bn_property_type p ON p.name = d.property
	LEFT JOIN bn_properties_in_object c ON c.id_bn_object_type = o.id_bn_object_type
		AND c.id_bn_property_type = p.id_bn_property_type
	ORDER BY d.rowid;
DROP TABLE routed_property;

-- The test's own clock setter takes the time synchronisations, which the demo leaves to the machine's clock.
UPDATE bn_server_setting SET reinit_password = 'Tovak-reinit', dcc_password = 'Tovak-reinit', time_sync_sets_clock = 1
	WHERE id_bn_server_setting = 1;
